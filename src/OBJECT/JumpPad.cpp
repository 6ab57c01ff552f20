// The big jump pad, a slab of land that launches whoever stands on it in its
// facing direction for 21 frames, and the three-axis spring, which snaps a
// touching player onto its axis and fires it along it.
#include "src/OBJECT/StageObjectsInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Both objects make their record on an early update and then keep a cooldown per player, used in
// opposite ways. For the pad it counts out a launch, with PadLaunch repeated on each update until
// it runs down. For the spring it blocks a new launch until the player has been clear for a while.
// The launch settings come from the work's scale: the pad reads all three axes, the spring only x.
// The pad also owns a piece of moving land whose node has to follow it.
const char JumpPadSourceFile[] = "JumpPad";

// ---- The pad's slab: a 40 x 40 square of land, its top at the pad's height ----------------
KwVector PadPoints[4] = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20}};
std::uint16_t PadIndices[4] = {0, 1, 2, 3};
KwBasicMeshSet PadMeshSet = {kKwBasicQuads, 1, PadIndices, nullptr, nullptr, nullptr, nullptr, 4};
KwBasicMaterial PadMaterial = {0xFF8080FFu, 0, 0, 0, kKwBasicDoubleSided};
KwBasicModel PadLandModel = {PadPoints, nullptr, 4, &PadMeshSet, &PadMaterial, 1, 1, {0, 0, 0}, 28.3f};

struct BigJumpWork {
    JumpPadWork pad;
    MovableLandSlot* slot;
};

float PadReach() { return PadLandModel.radius + 32.0f; }

// Scale x is the forward speed and scale z the upward speed on top of 3.2. The sign of the lock
// time from scale y picks the branch: a negative time only knocks the player back, with its
// absolute value, while zero or more also puts the player into subMode 5.
void PadLaunch(Task* task, int p, const std::uint8_t cooldown) {
    const TaskWork* w = task->work;
    const std::int32_t t = JumpPadLockTime(w->scale.y);
    const KwVector v = {w->scale.x, w->scale.z + 3.2f, 0.0f};
    const Angle angles[3] = {0, w->rotation[1] + 0x8000, 0};
    if (t < 0) {
        PlayerKnockBack(p, &v, angles, static_cast<std::uint16_t>(-t));
    } else {
        TaskWork* pw = PlayerTaskWorks[p];
        // A player who already has flag 0x1000 with PlayerForceStand is left alone; otherwise the
        // pad would overwrite that request.
        if (pw && !((pw->flags & 0x1000) && pw->subMode == PlayerForceStand)) {
            PlayerKnockBack(p, &v, angles, static_cast<std::uint16_t>(t));
            pw->flags |= 0x1000;
            pw->subMode = 5;
        }
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtOrMove(0x1003, at, task, 0, 120);
    if (cooldown == 20) VibRequest(p, 0, 15, 4);
}

// ---- The three-axis spring ------------------------------------------------------------------
CollisionShape ThreeSpringShape[1] = {{0, ColliFormOrientedCylinder, 0x77, 0, 0, {0, 5, 5}, 6.0f, 23.0f, 0, 0, 0, 0, 0x4000}};

void ThreeSpringLaunch(Task* task, int p) {
    const TaskWork* w = task->work;
    KwMatrix m, inverse;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    StageMatrixZXY(&m, &at, w->rotation);
    kwInvertMatrix(&m, &inverse);
    KwVector latest, q;
    if (!PlayerGetHistory(p, 0, &latest, nullptr)) return;
    // In the spring's own space the launch axis is local y, so the pull works on plain
    // coordinates: y goes up by 5 and the distance of z from 8 shrinks to 30 percent, so z 18
    // becomes 11. Local x is kept.
    kwTransformPoint(&inverse, &q, &latest, 0);
    q.y += 5.0f;
    q.z = 8.0f + (q.z - 8.0f) * 0.3f;
    KwVector world;
    kwTransformPoint(&m, &world, &q, 0);
    PlayerSetPosition(p, world.x, world.y, world.z);
    const KwVector v = {0.0f, w->scale.x + 5.0f, 0.0f};
    const Angle angles[3] = {w->rotation[0], w->rotation[1] + 0x8000, w->rotation[2]};
    PlayerBounceBack(p, &v, angles);
    SeRequest(0x1000, nullptr, 0, 0);
    VibRequest(p, 0, 15, 4);
}

} // namespace

// Rounds up, which is toward zero for negatives: 20.3 gives 21, -20.3 gives -20, and -0.5 gives 0,
// which PadLaunch treats as not negative.
std::int32_t JumpPadLockTime(float scaleY) { return static_cast<std::int32_t>(std::ceil(scaleY)); }

JumpPadWork* JumpPadWorkOf(Task* task) { return StageRecordOf<JumpPadWork>(task); }

void BigJumpExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        BigJumpWork* b = StageRecordMake<BigJumpWork>(task, JumpPadSourceFile);
        if (!b) return;
        task->display = BigJumpDisplay;
        task->destructor = BigJumpDestruct;
        w->mode = 1;
        b->slot = LandObjectAlloc();
        if (b->slot) {
            KwObject& node = b->slot->node;
            node = KwObject{};
            node.flags = 0x17u & ~3u;
            node.model = &PadLandModel;
            node.form = KwModelForm::Basic;
            node.scale = {1, 1, 1};
            const float r = PadReach();
            // The size class follows the reach: 28.3 + 32 is 60.3, which falls in the band above
            // 30 and takes 0x40000000.
            const std::uint32_t size = r > 200.0f ? 0u : r > 100.0f ? 0x20000000u : r > 30.0f ? 0x40000000u : 0x60000000u;
            node.position = {w->position.x, w->position.y, w->position.z};
            for (int i = 0; i < 3; ++i) node.angles[i] = w->rotation[i];
            DynamicLandAdd(0x101u | size, &node, task);
        }
        b->pad.cooldown[0] = b->pad.cooldown[1] = 0;
        return;
    }
    if (w->mode != 1) {
        w->mode = 0;
        return;
    }
    BigJumpWork* b = StageRecordOf<BigJumpWork>(task);
    if (b->slot) {
        b->slot->node.position = {w->position.x, w->position.y, w->position.z};
        for (int i = 0; i < 3; ++i) b->slot->node.angles[i] = w->rotation[i];
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, PadReach())) {
        w->flags |= 0x100;
        for (int p = 0; p < 2; ++p) {
            std::uint8_t& c = b->pad.cooldown[p];
            // The trigger launches once with 20 and the following updates launch with 20 down to
            // 1, 21 launches in all, whether or not the player still stands on the pad.
            if (c > 0) {
                PadLaunch(task, p, c);
                --c;
                continue;
            }
            const TaskWork* pw = PlayerTaskWorks[p];
            const CharacterWork* cw = PlayerCharacterWorks[p];
            if (pw && cw && (pw->flags & 3) && (cw->groundObject == task || cw->carrierObject == task)) {
                c = 20;
                PadLaunch(task, p, c);
            }
        }
    } else {
        w->flags &= static_cast<std::uint16_t>(~0x100);
        // When the sphere test finds nobody, a running launch is cut short and the next contact
        // can fire the pad at once.
        b->pad.cooldown[0] = b->pad.cooldown[1] = 0;
    }
}

void BigJumpDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    StageModelDraw(StageModel::PadBody);
    StageModelDraw(StageModel::PadArrow);
    kwPopMatrixStack();
}

void BigJumpDestruct(Task* task) {
    if (BigJumpWork* b = StageRecordOf<BigJumpWork>(task)) {
        if (b->slot) {
            // The land has to be withdrawn while its node is still valid, since the node lives
            // inside the slot.
            DynamicLandRemove(task, &b->slot->node);
            LandObjectFree(b->slot);
        }
    }
    StageRecordFree(task, JumpPadSourceFile);
}

void ThreeSpringExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    JumpPadWork* s = JumpPadWorkOf(task);
    if (!s) {
        s = StageRecordMake<JumpPadWork>(task, JumpPadSourceFile);
        if (!s) return;
        task->display = ThreeSpringDisplay;
        task->destructor = ThreeSpringDestruct;
        if (ColliInitShared(task, ThreeSpringShape, 1, 4)) w->collision->flags |= ColliRecTarget;
    }
    if (CollisionHit* hit = ColliFindPlayerHit(task)) {
        const int p = PlayerIndexOfTask(hit->other);
        if (p >= 0 && p < 2) {
            if (s->cooldown[p] == 0) {
                s->headVelocity = 1.0f;
                s->headOffset = 0.0f;
                ThreeSpringLaunch(task, p);
            }
            // Each touch refreshes the cooldown, so a player who stays in contact is launched
            // once; nine updates without a touch bring it back to 0.
            s->cooldown[p] = 10;
        }
    }
    for (std::uint8_t& c : s->cooldown)
        if (c > 0) --c;
    ColliRegister(task);
    // A damped oscillation: the head is pulled back by a quarter of its offset and loses 5 percent
    // of its speed. From the launch values 1 and 0 the offset goes to 0.95, then to about 1.63.
    s->headVelocity = (s->headVelocity - 0.25f * s->headOffset) * 0.95f;
    s->headOffset += s->headVelocity;
}

void ThreeSpringDisplay(Task* task) {
    const TaskWork* w = task->work;
    const JumpPadWork* s = JumpPadWorkOf(task);
    const float o = s ? std::fabs(s->headOffset) : 0.0f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The same Z, X, Y order as the launch matrix, so the drawn spring points where it fires.
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1]);
    StageModelDraw(StageModel::SpringBase);
    kwTranslateMatrix(m, 0.0f, o, o);
    StageModelDraw(StageModel::SpringTop);
    kwPopMatrixStack();
}

void ThreeSpringDestruct(Task* task) { StageRecordFree(task, JumpPadSourceFile); }
