// Stage 21's toppling pillar: solid land until every registered dynamite of
// its group has exploded; then an opaque explosion bursts at its foot, forty
// chunks fly out, and the upper piece topples along its 160-frame motion. At
// the impact (frame 121) the land becomes the fallen pillar's. A pillar that
// has fallen comes back fallen.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/OpaqueExplosion.h"
#include "src/stg21_Dunavel/Stage21.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Takes a pillar through three modes: standing, falling and fallen. A change of mode is requested
// in subMode and adopted at the start of the next PillarExec, which starts the burst in mode 0 and
// hands mode 1 to PillarFalling. The fall is driven by one frame counter in PillarWork; the upper
// piece is a child task without work of its own that reads the counter through its parent and
// turns it into an angle. The chunks are another child with a separate block, and end themselves
// when the last one expires.
constexpr const char* PillarSource = "o_dn_pillar";
constexpr std::uint8_t PendingNone = 0xFF;

const CollisionShape UpperShape = {0, ColliFormCapsule, 0x77, 0x22, 0x400, {0.0f, 182.5f, 0.0f}, 24.0f, 156.0f, 0, 0, 0, 0, 0};

// The motion of the upper piece: a few keys of its turn about X (toward minus
// the facing), eased between them.
struct FallKey {
    float frame;
    float angle;
};
// Frames must rise strictly, because PillarFallAngle divides by the gap between neighbouring keys.
// 16384 is a quarter turn, lying flat; the dips to 15300 and 15900 after frame 121 are the
// rebounds.
constexpr FallKey FallKeys[] = {{0, 0},       {30, 400},    {54, 1800},   {70, 4200},  {100, 10500},
                                {121, 16384}, {128, 15300}, {134, 16384}, {140, 15900}, {146, 16384},
                                {159, 16384}};

struct PillarChunk {
    KwModel* model;
    std::uint32_t alive;
    KwVector position;
    std::int32_t rotation[3];
    KwVector scale;
    KwVector velocity;
    std::int32_t spin[3];
    std::int32_t age;
    std::int32_t lifetime;
};

struct DebrisWork {
    PillarChunk chunks[PillarChunks];
    // Must equal the number of chunks with alive set; DebrisExec ends the task when it reaches
    // zero.
    std::int32_t live;
};

DebrisWork* DebrisOf(Task* t) { return t ? static_cast<DebrisWork*>(t->userData.pointer) : nullptr; }

void LandFill(Task* task, MovableLandSlot* slot, DnLandId id) {
    const TaskWork* w = task->work;
    slot->node = *DunavelLand(id);
    slot->node.flags &= ~3u;
    slot->node.scale = {1.0f, 1.0f, 1.0f};
    slot->node.angles[0] = slot->node.angles[2] = 0;
    slot->node.angles[1] = static_cast<Angle>(w->rotation[1]);
    slot->node.position = DnAt(w);
    DynamicLandAdd(1, &slot->node, task);
}

// The land swapped to the fallen shape; without a free slot the old node is
// refilled in place.
void LandSwapFallen(Task* task, PillarWork* p) {
    // The new slot is asked for before the old one is given up, so a failure still leaves one to
    // use. The old node is removed in either case, which keeps a reused node from being added
    // twice.
    MovableLandSlot* next = LandObjectAlloc();
    if (p->slot) {
        DynamicLandRemove(task, &p->slot->node);
        if (next) LandObjectFree(p->slot);
        else next = p->slot;
    }
    p->slot = next;
    if (next) LandFill(task, next, DnLandPillarFallen);
}

KwVector Facing(const TaskWork* w, float along, float up) {
    const Angle a = static_cast<Angle>(w->rotation[1]);
    return {w->position.x + kwGetSine(a) * along, w->position.y + up, w->position.z + kwGetCosine(a) * along};
}

void Sound(Task* task, int id, int level) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 0, level);
}

void PillarFalling(Task* task, PillarWork* p) {
    TaskWork* w = task->work;
    const float f = p->frame;
    // True for one update per cue, as the frame rises by one: for cue 30, frame 29 fails 29 < 29,
    // 30 passes and 31 is past the end.
    auto at = [f](float n) { return n - 1.0f < f && f <= n; };
    const KwVector foot = DnAt(w);
    if (at(30)) {
        ShakeByDistance(&foot, 65.0f);
        Sound(task, 7, 120);
    } else if (at(54)) {
        Sound(task, 7, 60);
    } else if (at(70)) {
        Sound(task, 0, 120);
    } else if (at(121)) {
        // The piece falls toward minus the facing, so this shake is centred 360 units behind the
        // foot.
        const KwVector impact = Facing(w, -360.0f, 0.0f);
        ShakeByDistance(&impact, 70.0f);
        Sound(task, 7, 120);
        LandSwapFallen(task, p);
    } else if (at(134)) {
        ShakeByDistance(&foot, 65.0f);
        Sound(task, 7, 120);
    } else if (at(146)) {
        Sound(task, 7, 60);
    }
    // Advanced after the cues, so the first falling update still works on frame 0. Steps of
    // exactly 1 keep the frame a whole number, which the equality test in UpperExec relies on. The
    // clamp below then holds the last pose.
    p->frame += 1.0f;
    if (p->frame >= static_cast<float>(PillarFrames - 1)) {
        p->frame = static_cast<float>(PillarFrames - 1);
        w->subMode = 2;
    }
}

void PillarDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const std::uint32_t control = kwDrawControlFlags;
    if (w->mode == 2) kwDrawControlFlags |= 0x2400u;
    kwDrawGcModel(DunavelGc(w->mode == 0 ? DnGcPillarStanding : DnGcPillarStump));
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

void PillarDestruct(Task* task) {
    PillarWork* p = PillarWorkOf(task);
    if (!p) return;
    LandObjectTaskRelease(task, p->slot);
    MemFree(p, PillarSource, 1);
    task->userData.pointer = nullptr;
}

// ---- The upper piece ------------------------------------------------------------------------

void UpperExec(Task* task) {
    Task* base = task->parent;
    PillarWork* p = PillarWorkOf(base);
    if (!p) return;
    TaskWork* w = task->work;
    w->position = base->work->position;
    w->rotation[0] = -static_cast<std::int32_t>(PillarFallAngle(p->frame));
    w->rotation[1] = base->work->rotation[1];
    // The capsule takes part in collision for the one update of the impact.
    if (base->work->mode == 1 && p->frame == static_cast<float>(PillarLandingFrame)) ColliRegister(task);
}

void UpperDisplay(Task* task) {
    Task* base = task->parent;
    // While the pillar stands, PillarDisplay draws it whole, and the upper piece would appear
    // twice.
    if (!PillarWorkOf(base) || base->work->mode == 0) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    const TaskWork* w = task->work;
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Applied after the Y turn, so the piece tips about the pillar's own X axis whichever way it
    // faces.
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    const std::uint32_t control = kwDrawControlFlags;
    if (base->work->mode == 2) kwDrawControlFlags |= 0x2400u;
    kwDrawGcModel(DunavelGc(DnGcPillarUpper));
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

void UpperInit(Task* task) {
    Task* base = task->parent;
    task->exec = UpperExec;
    task->display = UpperDisplay;
    task->destructor = EmptyFunc;
    task->work->position = base->work->position;
    task->work->rotation[0] = task->work->rotation[2] = 0;
    task->work->rotation[1] = base->work->rotation[1];
    ColliInit(task, &UpperShape, 1, 4);
    // Gives the piece its pose before the first draw. It reads the base's work block, which
    // ObjectDnPillar stores before creating this child.
    UpperExec(task);
}

// ---- The chunks -----------------------------------------------------------------------------

void DebrisExec(Task* task) {
    DebrisWork* d = DebrisOf(task);
    if (!d) {
        task->exec = TaskFree;
        return;
    }
    for (PillarChunk& c : d->chunks) {
        if (!c.alive) continue;
        c.rotation[0] += c.spin[0];
        c.position.x += c.velocity.x;
        c.position.y += c.velocity.y;
        c.position.z += c.velocity.z;
        c.velocity.x *= 0.98f;
        c.rotation[1] += c.spin[1];
        // Fall and drag in one step: from rest the first update gives -0.0784, and the downward
        // speed can approach 3.92 but not pass it.
        c.velocity.y = (c.velocity.y - 0.08f) * 0.98f;
        c.rotation[2] += c.spin[2];
        c.velocity.z *= 0.98f;
        // The cast drops the fraction, so a slow spin still runs down to zero: 50 becomes 49, and
        // 1 becomes 0.
        for (std::int32_t& s : c.spin) s = static_cast<std::int32_t>(static_cast<float>(s) * 0.99f);
        if (++c.age >= c.lifetime) {
            c.alive = 0;
            --d->live;
        }
    }
    if (d->live < 1) task->exec = TaskFree;
}

void DebrisDisplay(Task* task) {
    DebrisWork* d = DebrisOf(task);
    if (!d) return;
    for (const PillarChunk& c : d->chunks) {
        if (!c.alive) continue;
        const float s = static_cast<float>(c.age) / static_cast<float>(c.lifetime);
        // Opacity is full for three quarters of the life, then falls to zero; the factor 4 makes
        // the two parts meet at 255. Grey darkens from the start. At age 36 of 45, alpha is about
        // 204 and grey about 51.
        const auto alpha = static_cast<std::uint32_t>(s < 0.75f ? 255.0f : 4.0f * (1.0f - s) * 255.0f);
        const auto grey = static_cast<std::uint32_t>((1.0f - s) * 255.0f);
        const std::uint32_t tint = alpha << 24 | grey << 16 | grey << 8 | grey;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, c.position.x, c.position.y, c.position.z);
        kwRotateMatrixZ(m, static_cast<Angle>(c.rotation[2]));
        kwRotateMatrixY(m, static_cast<Angle>(c.rotation[1]));
        kwRotateMatrixX(m, static_cast<Angle>(c.rotation[0]));
        const std::uint32_t control = kwDrawControlFlags;
        SaveConstantAttrMasks();
        kwDrawControlFlags |= 0x800u;
        kwConstantAttrAndMask &= 0xFFu;
        kwConstantAttrOrMask |= 0x800u;
        kwScaleCurrentMatrix(c.scale.x, c.scale.y, c.scale.z);
        CnkModelDrawTintCopy(c.model, tint);
        RestoreConstantAttrMasks();
        kwDrawControlFlags = control;
        kwPopMatrixStack();
    }
}

void DebrisDestruct(Task* task) {
    if (DebrisWork* d = DebrisOf(task)) MemFree(d, PillarSource, 1154);
    task->userData.pointer = nullptr;
}

} // namespace

// A task whose exec has been cleared counts as having no work, even if its pointer is still set.
PillarWork* PillarWorkOf(Task* pillar) {
    return pillar && pillar->exec != nullptr ? static_cast<PillarWork*>(pillar->userData.pointer) : nullptr;
}

// LandFill copies the template's model pointer into the node, so comparing pointers tells which
// shape is in place. Without a slot the answer is false, even for a fallen pillar.
bool PillarLandFallen(Task* pillar) {
    const PillarWork* p = PillarWorkOf(pillar);
    return p && p->slot && p->slot->node.model == DunavelLand(DnLandPillarFallen)->model;
}

// Interpolates in a straight line between the two keys around the frame: 42 is halfway from 30 to
// 54, giving 400 + 700 = 1100. Frames past the last key keep its angle.
Angle PillarFallAngle(float frame) {
    constexpr int n = sizeof FallKeys / sizeof FallKeys[0];
    if (frame <= FallKeys[0].frame) return 0;
    for (int i = 1; i < n; ++i) {
        if (frame > FallKeys[i].frame) continue;
        const FallKey& a = FallKeys[i - 1];
        const FallKey& b = FallKeys[i];
        const float t = (frame - a.frame) / (b.frame - a.frame);
        return static_cast<Angle>(std::lround(a.angle + (b.angle - a.angle) * t));
    }
    return static_cast<Angle>(FallKeys[n - 1].angle);
}

// Returns null when an argument, the task or its block is missing. PillarExec ignores the result,
// so the pillar falls even without chunks.
Task* PillarDebrisCreate(Task* pillar, const KwVector* p) {
    if (!pillar || !p) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, DebrisExec, pillar);
    if (!t) return nullptr;
    auto* d = static_cast<DebrisWork*>(MemCalloc(1, sizeof(DebrisWork), PillarSource, 1063));
    if (!d) {
        TaskFree(t);
        return nullptr;
    }
    t->userData.pointer = d;
    t->display = DebrisDisplay;
    t->destructor = DebrisDestruct;
    for (PillarChunk& c : d->chunks) {
        // The random angle spans half a turn, so its sine stays between 0 and 1 and favours the
        // upper end. That puts the yaw between 0x8000 and 0xC000 and the pitch between 5120 and
        // 12288.
        const auto yaw = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(DnRand() * 32768.0f)) * 16384.0f) ^ 0x8000);
        const auto pitch = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(DnRand() * 32768.0f)) * 7168.0f + 5120.0f));
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, yaw);
        kwRotateMatrixX(&m, pitch);
        const KwVector out = {0.0f, 0.0f, -22.5f * (0.9f + 0.2f * DnRand())};
        const KwVector speed = {0.0f, 0.0f, -1.6f * (0.9f + 0.2f * DnRand())};
        KwVector o, v;
        // Offset and velocity get the same turn, so a chunk leaves straight out from the burst
        // point. The matrix holds no translation, which would spoil the velocity.
        kwTransformPoint(&m, &o, &out, 1);
        kwTransformPoint(&m, &v, &speed, 1);
        c.position = {p->x + o.x, p->y + o.y, p->z + o.z};
        c.velocity = v;
        for (std::int32_t& r : c.rotation) r = static_cast<std::int32_t>(DnRand() * 65536.0f);
        for (std::int32_t& s : c.spin) {
            s = static_cast<std::int32_t>((0.8f + 0.4f * DnRand()) * 896.0f);
            if (DnRand() < 0.5f) s = -s;
        }
        const float f = (0.85f + 0.3f * DnRand()) * 0.55f;
        const float k = (0.9f + 0.2f * DnRand()) * f;
        c.scale = {k, k, k};
        c.age = 0;
        c.lifetime = 45;
        c.alive = 1;
        // The larger share, 57.5 in 100, takes one of three A models, smaller and faster; the rest
        // take one of two B models and keep the base values.
        if (DnRand() >= 0.425f) {
            c.model = DunavelCnk(static_cast<DnCnkId>(DnCnkChunkA0 + static_cast<int>(DnRand() * 3.0f)));
            c.velocity = {c.velocity.x * 1.275f, c.velocity.y * 1.275f, c.velocity.z * 1.275f};
            c.scale = {k * 0.8f, k * 0.8f, k * 0.8f};
        } else {
            c.model = DunavelCnk(static_cast<DnCnkId>(DnCnkChunkB0 + static_cast<int>(DnRand() * 2.0f)));
        }
    }
    d->live = PillarChunks;
    return t;
}

std::int32_t PillarDebrisLive(Task* debris) {
    const DebrisWork* d = DebrisOf(debris);
    return d ? d->live : 0;
}

void ObjectDnPillar(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    auto* p = static_cast<PillarWork*>(MemCalloc(1, sizeof(PillarWork), PillarSource, 1));
    if (!p) {
        task->exec = TaskFree;
        return;
    }
    task->userData.pointer = p;
    task->destructor = PillarDestruct;
    p->upper = TaskCreateChild(TaskWithWork, UpperInit, task);
    if (!p->upper) {
        task->exec = TaskFree;
        return;
    }
    task->display = PillarDisplay;
    task->exec = PillarExec;
    w->mode = 0;
    const bool fallen = task->setStatus && (task->setStatus->flags & SetStatusObject4);
    // Written as a request, which PillarExec adopts on its first update. The frame is set to the
    // end along with it, so the upper piece takes its final angle.
    w->subMode = fallen ? 2 : 0;
    p->frame = fallen ? static_cast<float>(PillarFrames - 1) : 0.0f;
    // Without a free slot the pillar stands without land.
    p->slot = LandObjectAlloc();
    if (p->slot) LandFill(task, p->slot, fallen ? DnLandPillarFallen : DnLandPillarStanding);
}

void PillarExec(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    PillarWork* p = PillarWorkOf(task);
    if (!p) return;
    // A request made in one update takes effect in the next, so on the update that starts the
    // burst the pillar is still drawn standing.
    if (w->subMode != PendingNone) {
        w->mode = w->subMode;
        w->subMode = PendingNone;
    }
    if (w->mode == 0) {
        // The low byte of rotation[2] is the group number. The count is no longer asked for once
        // mode leaves 0, so the burst happens once.
        if (DunavelDynamiteGroupCount(static_cast<std::uint32_t>(w->rotation[2] & 0xFF)) == 0) {
            const KwVector burst = Facing(w, 20.0f, 40.0f);
            EffectOpaqueExplosionCreate(&burst, 7.5f, 15.0f, 45.0f);
            ShakeByDistance(&burst, 60.0f);
            PillarDebrisCreate(task, &burst);
            // Recorded at the burst, not at the landing, so a pillar that is removed in mid-fall
            // comes back already down.
            if (task->setStatus) task->setStatus->flags |= SetStatusObject4;
            w->subMode = 1;
        }
    } else if (w->mode == 1) {
        PillarFalling(task, p);
    }
    const KwVector at = DnAt(w);
    if (PlayerInSphere(&at, 455.0f)) w->flags |= 0x100;
    else w->flags &= ~0x100;
}
