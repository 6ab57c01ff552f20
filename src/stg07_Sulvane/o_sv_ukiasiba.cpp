// The floating scaffold: it rides the water surface within the vertical range
// of its placement, bobs and tilts when a player lands or stands on it, sends
// ripples with a splash sound while it bobs, and carries a standing player.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

constexpr float SvRaftAngleScale = 65536.0f / 6.2831853f;

std::uint8_t& SvRaftCountdown(TaskWork* w, int player) { return reinterpret_cast<std::uint8_t*>(&w->timer)[player]; }

// A world point in the scaffold's frame: minus its position, then turned by
// minus its Z, Y and X angles.
KwVector SvRaftLocal(const KwVector& p, const KwVector& at, const Angle angles[3]) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixX(&m, -angles[0]);
    kwRotateMatrixY(&m, -angles[1]);
    kwRotateMatrixZ(&m, -angles[2]);
    kwTranslateMatrix(&m, -at.x, -at.y, -at.z);
    KwVector out = {};
    kwTransformPoint(&m, &out, &p, 0);
    return out;
}

KwVector SvRaftWorld(const KwVector& local, const KwVector& at, const Angle angles[3]) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, at.x, at.y, at.z);
    kwRotateMatrixZYX(angles[2], angles[1], angles[0], &m);
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

KwVector SvRaftPosition(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

void SvRaftExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    UkiasibaState& s = work->raft;
    SulvaneLandRetry(&work->land, task, LandFlagMoving);
    // 1. Who stands on the scaffold, who has just landed.
    bool landed[2] = {false, false}, standing[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        std::uint8_t& countdown = SvRaftCountdown(w, i);
        if (countdown > 0) --countdown;
        const TaskWork* pw = PlayerTaskWorks[i];
        const CharacterWork* cw = PlayerCharacterWorks[i];
        if (!pw || !cw || !(pw->flags & 1u) || cw->groundObject != task) continue;
        landed[i] = countdown == 0;
        countdown = 30;
        standing[i] = true;
    }
    // 2. Pushes: a landing once, a standing player every frame.
    for (int i = 0; i < 2; ++i) {
        if (!standing[i]) continue;
        const TaskWork* pw = PlayerTaskWorks[i];
        UkiasibaPush(task, {pw->position.x, pw->position.y, pw->position.z}, landed[i] ? 0.05f : 0.002f);
    }
    // 3-7. Follow the water within the limits, on springs.
    const KwVector at = SvRaftPosition(w);
    const float h = SuimenGetHeight(&at);
    const float vprev = s.vy;
    s.dx += s.vx;
    float y = s.dy + s.vy;
    s.dz += s.vz;
    if (y + h > s.upper) {
        y = s.upper - h;
        s.vx = s.vy = s.vz = 0.0f;
    } else if (y + h < s.lower) {
        y = s.lower - h;
        s.vx = s.vy = s.vz = 0.0f;
    }
    s.vx = 0.95f * s.vx - 0.025f * s.dx;
    float lift = (y + 5.0f) / 10.0f;
    lift = lift < 0.0f ? 0.0f : (lift > 1.0f ? 1.0f : lift);
    s.vy = 0.95f * s.vy - (0.025f * (1.0f - lift) * y + 0.07f);
    s.vz = 0.95f * s.vz - 0.025f * s.dz;
    const Angle oldAngles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    const KwVector oldAt = at;
    w->position.y = y + h;
    // 8. Ripples while it bobs after a landing, at most four.
    if (landed[0] || landed[1]) {
        w->id = 0;
    } else if (w->id < 4 && ((vprev >= 0.0f && s.vy < 0.0f) || (vprev <= 0.0f && s.vy > 0.0f))) {
        const KwVector ripple = {w->position.x, h, w->position.z};
        const KwVector params = {0.03f, 0.0f, 11.0f};
        ObjectWaterrippleCreate(&ripple, &params, 4.5f);
        SeRequest(3, task, 0, 0);
        ++w->id;
    }
    s.dy = y;
    // 10. The tilt.
    w->rotation[2] = static_cast<std::int32_t>(std::atan2(s.dx, std::sqrt(s.dz * s.dz + 400.0f)) * SvRaftAngleScale);
    w->rotation[0] = static_cast<std::int32_t>(std::atan2(-s.dz, 20.0f) * SvRaftAngleScale);
    // 11. What this frame's motion does to each player standing on it.
    const KwVector newAt = SvRaftPosition(w);
    const Angle newAngles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        for (int i = 0; i < 2; ++i) {
            const TaskWork* pw = PlayerTaskWorks[i];
            if (!pw) break;
            const KwVector p = {pw->position.x, pw->position.y, pw->position.z};
            const KwVector moved = SvRaftWorld(SvRaftLocal(p, oldAt, oldAngles), newAt, newAngles);
            KwVector d = {moved.x - p.x, moved.y - p.y, moved.z - p.z};
            CarryRecord& r = carry->player[i];
            // A resting scaffold must not creep the player along.
            if (d.x * d.x + d.y * d.y + d.z * d.z < 0.0001f) {
                d = {0.0f, 0.0f, 0.0f};
                for (Angle& a : r.rotationDelta) a = 0;
            } else {
                for (int k = 0; k < 3; ++k) r.rotationDelta[k] = newAngles[k] - oldAngles[k];
            }
            r.displacement = d;
        }
    }
    // 12. The land object follows.
    work->land.node.position = {w->position.x, w->position.y - SulvaneLandModelCentre(&work->land.node).y,
                                w->position.z};
    for (int k = 0; k < 3; ++k) work->land.node.angles[k] = w->rotation[k];
    work->land.centre = newAt;
    SulvaneLandNearFlag(task, &work->land);
}

void SvRaftDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->rotation);
    SulvaneDrawModel(SulvaneModel(SvScaffold).drawn, true);
    kwPopMatrixStack();
}

} // namespace

UkiasibaState* UkiasibaStateOf(Task* task) {
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    return work ? &work->raft : nullptr;
}

void UkiasibaPush(Task* task, const KwVector& p, float k) {
    UkiasibaState* s = UkiasibaStateOf(task);
    if (!s) return;
    const TaskWork* w = task->work;
    const Angle angles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    const KwVector l = SvRaftLocal(p, SvRaftPosition(w), angles);
    const float q = l.y;
    const float h = std::sqrt(l.x * l.x + l.z * l.z);
    // A player right above the centre pushes straight down: no sideways share to divide out.
    if (h > 0.0f) {
        const float f = (1.0f - q) * k / h;
        s->vx += f * l.x;
        s->vz += f * l.z;
    }
    s->vy -= q * k;
}

void ObjectSvUkiasiba(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkCreate(task, SvScaffold, w->rotation, LandFlagMoving);
    if (!work) return;
    work->land.node.flags = (work->land.node.flags & ~7u) | 0x20u;
    work->land.node.scale = {1.0f, 1.0f, 1.0f};
    task->exec = SvRaftExec;
    task->display = SvRaftDisplay;
    w->subMode = 0;
    work->raft.upper = w->position.y + w->scale.y;
    work->raft.lower = w->position.y - w->scale.y;
    w->id = 4;
}
