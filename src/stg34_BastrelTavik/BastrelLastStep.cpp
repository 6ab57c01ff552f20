// "LASTSTEP": the walker's foothold, solid through its own land node. It
// stands, shuttles, swings a quarter turn or works as a lift that clamps its
// rider (player 1) and pulls him to its centre while it travels.
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// LastStepExec runs in a fixed order: find a rider, hold or release player 1, move the step,
// update the counters, then pass the movement to the carry records and the land node. Kinds 1 to 3
// compute their position from the clock, while kinds 4 and 5 advance a lift through the Travelling
// and FarEnd bits of subMode. The Holding bit ties the player's pull and the clamps to the ride. A
// child task carries a collision box along with the step, so that touching it counts as riding
// too.
constexpr const char* LastStepSource = "o_bz_lastasiba";

struct LastStepWork {
    // Registered as land by address, so this block must stay in place until LastStepFree has
    // removed the node.
    KwObject node;
    KwVector start;
    KwVector pivot;
    std::int32_t swing;
    float bob;
    std::int32_t phase;
    float fraction;
    // Counts up to 64 during a ride and is set to 127 on arrival, which is what lets LastStepHold
    // release the player.
    std::int32_t hold;
    // Progress of the clamps: 1 to 30 raises them, 30 to 60 closes them, and it stops at 65. It
    // counts back down when nothing is held.
    std::int32_t clamp;
    Task* colli;
    bool landAdded;
};

LastStepWork* LastStepWorkOf(const Task* task) { return reinterpret_cast<LastStepWork*>(task->velocityWork); }

// Frames since the last rider, counted up to 125.
std::int32_t LastStepOff(const Task* task) { return static_cast<std::int32_t>(task->userData.word); }

void LastStepColliExec(Task* task) {
    Task* parent = task->parent;
    if (parent && parent->work && LastStepWorkOf(parent)) {
        const LastStepWork* s = LastStepWorkOf(parent);
        // Follows the node and not the parent's own position, so the box includes the bob.
        task->work->position = {s->node.position.x, s->node.position.y, s->node.position.z};
        task->work->rotation[1] = parent->work->rotation[1];
    }
    ColliRegister(task);
}

// Gives false during a ride, so a rider counts only while the step is at rest. Contact with the
// child's box is the second way in, and it is not limited to player 1.
bool LastStepRider(Task* task, const LastStepWork* s) {
    const TaskWork* w = task->work;
    if (w->subMode & (LastStepTravelling | LastStepHolding)) return false;
    const TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    if (p && cw && (p->flags & 0x1) && cw->groundObject == task) return true;
    if (s->colli) {
        const CollisionHit* hit = ColliFindPlayerHit(s->colli);
        return hit && hit->other;
    }
    return false;
}

// Only a rider on the lift is pulled: a player standing elsewhere (the lift
// started by player 2) stays where he is.
bool LastStepAboard(Task* task) {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return PlayerTaskWorks[0] && cw && cw->groundObject == task;
}

void LastStepHold(Task* task, LastStepWork* s) {
    TaskWork* w = task->work;
    if (w->subMode & LastStepHolding) {
        TaskWork* p = PlayerTaskWorks[0];
        if (s->hold <= 120) {
            if (p && LastStepAboard(task)) {
                PlayerForceAction(0, 9, 0);
                const KwVector to = {w->position.x, w->position.y + s->bob + 1.0f, w->position.z};
                // Closes 35 percent of the gap each frame: 10 units become 6.5, then about 4.2.
                PlayerSetPosition(0, to.x + 0.35f * (p->position.x - to.x), to.y + 0.35f * (p->position.y - to.y),
                                  to.z + 0.35f * (p->position.z - to.z));
                // The 16-bit cast turns him the shorter way round.
                const std::int16_t d = static_cast<std::int16_t>(-16384 - p->rotation[1] - w->rotation[1]);
                p->rotation[1] += static_cast<std::int32_t>(0.35f * d);
            }
        } else {
            w->subMode &= static_cast<std::uint8_t>(~LastStepHolding);
            if (p && LastStepAboard(task)) {
                PlayerSetPosition(0, w->position.x, w->position.y + 3.0f + s->bob, w->position.z);
                PlayerForceAction(0, 15, 0);
                PlayerSetPosition(0, w->position.x, w->position.y + 3.0f + s->bob, w->position.z);
            }
        }
        if (s->clamp == 60) SeRequest(0x10, nullptr, 0, 125);
        if (s->clamp < 65) ++s->clamp;
    } else if (s->clamp > 0) {
        --s->clamp;
    }
}

void LastStepLift(Task* task, LastStepWork* s, bool rider, float sign) {
    TaskWork* w = task->work;
    float speed = w->scale.y + 0.1f;
    // The lift waits while the clamps rise, 29 frames on a fresh start, and moves once the counter
    // reaches 30.
    const bool clamping = s->clamp > 0 && s->clamp < 30;
    const float far = s->start.y + sign * w->scale.x;
    const std::uint8_t bits = w->subMode & (LastStepFarEnd | LastStepTravelling);
    if (bits == LastStepTravelling) {
        if (!clamping) w->position.y += sign * speed;
        if ((sign > 0.0f && w->position.y > far) || (sign < 0.0f && w->position.y < far)) {
            // Snapping to the end keeps an overshoot from adding up over many trips.
            w->position.y = far;
            w->subMode = static_cast<std::uint8_t>((w->subMode & ~LastStepTravelling) | LastStepFarEnd);
        }
    } else if (bits == (LastStepFarEnd | LastStepTravelling)) {
        if (!clamping) w->position.y -= sign * speed;
        if ((sign > 0.0f && w->position.y < s->start.y) || (sign < 0.0f && w->position.y > s->start.y)) {
            w->position.y = s->start.y;
            w->subMode &= static_cast<std::uint8_t>(~(LastStepFarEnd | LastStepTravelling));
        }
    } else if (bits == 0) {
        // The step must have been empty for more than 30 frames before a rider can start it.
        // Someone who stays on after arriving keeps the count at 0 and is not sent straight back.
        if (rider && LastStepOff(task) > 30) w->subMode |= LastStepTravelling;
    } else if (LastStepOff(task) >= LastStepFreeFrames) {
        // The second byte of rotation[0] sets how near to the start a player must be to call the
        // lift back: 0 gives 20 units, 4 gives 100. The count ends at 125, so a larger
        // LastStepFreeFrames would keep the lift at its far end for good.
        const std::int32_t p = (w->rotation[0] >> 8) & 0xFF;
        const float call = 2.0f * (10.0f * static_cast<float>(p) + 10.0f);
        if (rider || PlayerInSphere(&s->start, call)) w->subMode |= LastStepTravelling;
    }
}

void LastStepExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    LastStepWork* s = LastStepWorkOf(task);
    if (!s) return;
    const bool rider = LastStepRider(task, s);
    LastStepHold(task, s);
    // Taken before any movement, as the carry displacement below is the difference from these two
    // values.
    const KwVector old = BzPosition(w);
    const float oldBob = s->bob;
    const std::uint32_t t = ClockFrameCount;
    const int kind = LastStepKind(w->rotation[0]);
    switch (kind) {
    case 1:
    case 2: {
        s->fraction = LastStepFraction(kind, w->scale.x, w->scale.y, w->scale.z, t);
        if (kind == 1) {
            w->position.y = s->start.y + w->scale.x * s->fraction;
        } else {
            // Here rotation[2] is the heading of the path and not a tilt.
            const KwVector d = BzTurnY({s->fraction * w->scale.x, 0.0f, 0.0f}, w->rotation[2]);
            w->position = {s->start.x + d.x, s->start.y + d.y, s->start.z + d.z};
        }
        break;
    }
    case 3: {
        // A swing without a radius has no circle to follow: it stands.
        if (w->scale.x == 0.0f) break;
        s->fraction = LastStepFraction(kind, w->scale.x, w->scale.y, w->scale.z, t);
        s->swing = static_cast<std::int32_t>(90.0f * s->fraction * 182.044f);
        // The added 32768 is half a turn. The pivot lies one radius from the start along
        // rotation[2], so looking back from it puts the step exactly on its start at fraction 0;
        // fraction 1 is a quarter turn further.
        const KwVector d = BzTurnY({w->scale.x, 0.0f, 0.0f}, static_cast<Angle>(s->swing + w->rotation[2] + 32768));
        w->position = {s->pivot.x + d.x, s->pivot.y + d.y, s->pivot.z + d.z};
        break;
    }
    case 4:
    case 5:
        LastStepLift(task, s, rider, kind == 4 ? 1.0f : -1.0f);
        break;
    default:
        break;
    }
    // Updated after LastStepLift on purpose: the lift needs the count from before this rider
    // stepped on, and a reset ahead of it would keep it from ever starting.
    std::int32_t off = LastStepOff(task);
    if (!(w->subMode & LastStepHolding)) {
        s->hold = 0;
        if (rider) {
            off = 0;
            if (w->subMode & LastStepTravelling) {
                // Set in the same frame as the departure. A lift called back without a rider does
                // not get this bit, so it travels with no hold and no closing clamps.
                w->subMode |= LastStepHolding;
                if (LastStepAboard(task)) PlayerForceAction(0, 9, 0);
            }
        } else if (off < 125) {
            ++off;
        }
    } else {
        off = 0;
        // Stops at 64, well under the limit of 120 in LastStepHold, so a long ride cannot release
        // the player early.
        if (s->hold < 64) ++s->hold;
        if (!(w->subMode & LastStepTravelling)) s->hold = 127;
    }
    task->userData.word = off;
    const float distance = std::sqrt(s->start.x * s->start.x + s->start.y * s->start.y + s->start.z * s->start.z);
    s->bob = StepBob(distance, t);
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        // Includes the change of the bob: from height 100 with bob 0.5 to height 101 with bob 0.3
        // the rider is moved by 0.8.
        const KwVector d = {w->position.x - old.x, w->position.y - (old.y + oldBob) + s->bob, w->position.z - old.z};
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) carry->player[p].displacement = d;
    }
    // The solid top gets the same bob as the drawn body, so feet and picture agree.
    s->node.position = {w->position.x, w->position.y + s->bob, w->position.z};
    if (PlayerInSphere(&s->node.position, 80.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void LastStepDisplay(Task* task) {
    const TaskWork* w = task->work;
    const LastStepWork* s = LastStepWorkOf(task);
    if (!s) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + s->bob, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    SetDrawControlFlags(0x2400u);
    BzModelDraw(BzModel::LastStepBody);
    // The glow is drawn without fog; the stage's own fog setting comes back after it.
    KwFogSettings& fog = kwFogSettings();
    const std::int8_t enable = fog.enable;
    fog.enable = 0;
    if (!fog.lock) kwRefreshFog();
    BzModelDraw(BzModel::LastStepGlow);
    fog.enable = enable;
    if (!fog.lock) kwRefreshFog();
    if (s->clamp > 0) {
        // At 15 the clamps are at height -2; at 45 they are up and have moved in from 10.75 to
        // 7.625. At 60 they stand at 4.5, the moment LastStepHold requests its sound.
        const float g = static_cast<float>(s->clamp) / 30.0f;
        float lx = -10.75f, rx = 10.75f, y = 0.0f;
        if (g <= 1.0f) {
            y = -4.0f + 4.0f * g;
        } else {
            const float h = g < 2.0f ? g : 2.0f;
            lx += 6.25f * (h - 1.0f);
            rx -= 6.25f * (h - 1.0f);
        }
        for (float x : {lx, rx}) {
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), x, y, 0.0f);
            BzModelDraw(BzModel::LastStepClamp);
            kwPopMatrixStack();
        }
    }
    ClearDrawControlFlags(0x2400u);
    kwPopMatrixStack();
}

void LastStepFree(Task* task) {
    LastStepWork* s = LastStepWorkOf(task);
    if (!s) return;
    // Must precede MemFree, because the registered node is part of the block being freed.
    if (s->landAdded) DynamicLandRemove(task, &s->node);
    MemFree(s, LastStepSource, 287);
    task->velocityWork = nullptr;
}

} // namespace

// Kind 3 reads the three scales as swing timing, the other kinds as shuttle timing.
float LastStepFraction(int kind, float scaleX, float scaleY, float scaleZ, std::uint32_t frame) {
    if (kind == 3) return StepFraction(frame, StepSwingTiming(scaleX, scaleY, scaleZ));
    return StepFraction(frame, StepShuttleTiming(scaleX, scaleY, scaleZ));
}

void LastStepInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* s = static_cast<LastStepWork*>(MemCalloc(1, sizeof(LastStepWork), LastStepSource, 194));
    // The exec has not been replaced yet, so the allocation is tried again on the next run.
    if (!s) return;
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->exec = LastStepExec;
    task->display = LastStepDisplay;
    task->destructor = LastStepFree;
    w->mode = 0;
    s->start = BzPosition(w);
    s->pivot = s->start;
    // One radius away from the start along rotation[2]; below 0.1 the pivot stays on the start
    // itself.
    if (w->scale.x >= 0.1f) {
        const KwVector arm = BzTurnY({w->scale.x, 0.0f, 0.0f}, w->rotation[2]);
        s->pivot = {s->start.x + arm.x, s->start.y + arm.y, s->start.z + arm.z};
    }
    LandBoxModel* box = BzLastStepLand();
    s->node.flags = 0x17u & ~3u;
    s->node.model = &box->model;
    s->node.form = KwModelForm::Basic;
    s->node.scale = {1.0f, 1.0f, 1.0f};
    s->node.angles[1] = w->rotation[1];
    s->node.position = s->start;
    const float r = box->model.radius + 15.0f;
    // Picks the size class from the reach: a model radius of 20 gives 35 and so 0x48000001.
    const std::uint32_t flags = r > 200.0f ? 0x08000001u : r > 100.0f ? 0x28000001u : r > 30.0f ? 0x48000001u : 0x68000001u;
    DynamicLandAdd(flags, &s->node, task);
    s->landAdded = true;
    task->userData.word = 0;
    Task* child = TaskCreateChild(TaskWithWork, LastStepColliExec, task);
    // The step still works without the child; LastStepRider then relies on the ground object
    // alone.
    if (!child) return;
    child->work->position = w->position;
    // In the parent these two hold the kind, the call distance and the heading, so they must not
    // tilt the box.
    child->work->rotation[0] = child->work->rotation[2] = 0;
    child->work->rotation[1] = w->rotation[1];
    const CollisionShape box2 = BzShape(ColliFormBox, 0x77, 0x00, 0, {0.0f, -6.0f, 0.0f}, 15.0f, 5.0f, 15.0f);
    ColliInit(child, &box2, 1, 4);
    s->colli = child;
}
