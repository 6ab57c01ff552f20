// Stage 30's rocket pads (STROCKET): a pad loads a rocket, raises it and, once
// a player stands by, makes the player grab it; the rocket turns toward the
// target the placement gives, fires and carries its rider there at 9 units a
// frame, bursting on arrival, and the pad loads the next one. A pad may wait
// for a numbered switch before it arms.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg30_Orbitane/Stage30Models.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs two linked state machines: a pad that cycles through idle, armed and aiming, and a child
// rocket that waits, is launched and flies. PadIdleStep creates and parks the rocket, PadArmedStep
// raises it, PadLaunch writes rider and target into the rocket's own work, and PadAimingStep turns
// it and lets go. From then on the rocket works from its own id, mode and scale while the pad
// starts over with a new child. The rocket still looks up its pad through StRocketPadOf every
// frame, so the pad has to outlive its children.
constexpr const char* RocketSourceFile = "o_ob_rocket";
// Angles run 65536 to a full turn, so a quarter turn of pi/2 becomes 16384, or 0x4000.
constexpr float RocketUnitsPerRadian = 65536.0f / 6.283185307179586f;
constexpr std::int32_t RocketTurnStep = 0x300;

float RocketRandom() { return static_cast<float>(GameRand()) / 32768.0f; }
// Folding a difference into -32768..32767 picks the shorter way round: from 0x1000 to 0xF000 the
// difference 0xE000 becomes -0x2000.
std::int32_t RocketSigned(std::int32_t a) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a & 0xFFFF)); }
KwVector RocketAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

const CollisionShape StRocketShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0xE6, 0x800600, {4.5f, 9.4f, 0}, 2.4f, 6.0f, 0, 0, 0, 0, 0x4000},
    {0, ColliFormSphere, 0x77, 0x00, 0x800200, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0x4000},
};

bool PadSteep(const TaskWork* pad) { return pad->subMode == StRocketSteep; }

// The heading and elevation from one point toward another, in angle units.
void RocketAim(const KwVector& from, const TaskVector& to, std::int32_t* heading, std::int32_t* elevation) {
    // Heading 0 points along +x, and the minus sign makes +z a negative heading. The elevation is
    // masked to 0..0xFFFF, so a target 45 degrees below reads 0xE000; StRocketInit relies on this
    // when it tests for a steep climb. The heading is left unmasked, so differences go through
    // RocketSigned.
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    *heading = static_cast<std::int32_t>(-std::atan2(dz, dx) * RocketUnitsPerRadian);
    *elevation = static_cast<std::int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * RocketUnitsPerRadian) & 0xFFFF;
}

// A point along the pad's own x axis.
KwVector PadAlong(const TaskWork* pad, float distance) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(pad->rotation[1]));
    const KwVector local = {distance, 0.0f, 0.0f};
    KwVector out{};
    kwTransformPoint(&m, &out, &local, 1);
    return out;
}

// The rocket standing on the pad: at the pad (beside it on a steep pad), just
// under its top, facing the target's heading, unridden.
void RocketOnPad(Task* pad, TaskWork* r) {
    const TaskWork* w = pad->work;
    const bool steep = PadSteep(w);
    KwVector at = RocketAt(w);
    if (steep) {
        const KwVector side = PadAlong(w, 10.0f);
        at = {at.x + side.x, at.y + side.y, at.z + side.z};
    }
    r->position = {at.x, at.y - 1.5f, at.z};
    r->rotation[0] = 0;
    r->rotation[1] = w->rotation[1];
    r->rotation[2] = steep ? 0x4000 : 0;
    r->id = StRocketNoRider;
}

// The nearest player within 60 of the pad, as its number + 1; 0 when none.
int PadNearPlayer(const TaskWork* w) {
    const KwVector at = RocketAt(w);
    const int n = PlayerNearest(&at);
    const TaskWork* p = PlayerTaskWorkAt(n);
    if (!p) return 0;
    const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
    return dx * dx + dy * dy + dz * dz <= 60.0f * 60.0f ? n + 1 : 0;
}

void PadIdleStep(Task* task, StRocketPad* pad) {
    TaskWork* w = task->work;
    if (!pad->rocket) pad->rocket = TaskCreateChild(TaskWithWork, StRocketRocketInit, task);
    if (pad->rocket && pad->rocket->work) RocketOnPad(task, pad->rocket->work);
    pad->frame = 0.0f;
    pad->progress = 0.0f;
    // Bit 0 of rotation[0] makes the pad wait, and the low five bits of rotation[2] choose one of
    // 32 switch entries. Without the bit the pad arms on its first idle step.
    if (!(w->rotation[0] & 1) || (SwitchTable[w->rotation[2] & 0x1F] & SwitchOn)) {
        w->mode = StRocketArmed;
        SeRequest(0x1005, nullptr, 0, 0);
    }
}

void PadLaunch(Task* task, StRocketPad* pad, int player) {
    TaskWork* w = task->work;
    TaskWork* r = pad->rocket->work;
    // The target is copied because the pad drops its pointer at firing, and the rocket then flies
    // by its own scale.
    r->scale = w->scale;
    r->id = static_cast<std::uint8_t>(player);
    r->mode = StRocketLaunched;
    PlayerForceAction(player, 9, 76);
    // A count above 0 exempts the pad from the range check in StRocketExec, so it remains as
    // parent of a rocket in flight.
    ++pad->launches;
    w->mode = StRocketAiming;
    w->timer = 0;
    if (TaskWork* pw = PlayerTaskWorkAt(player)) {
        pw->rotation[0] = pw->rotation[2] = 0;
        pw->rotation[1] = r->rotation[1];
    }
    // A nonzero id keeps the aiming step running during GameFreeze; PadAimingStep clears it when
    // the rocket fires.
    w->id = 1;
}

void PadArmedStep(Task* task, StRocketPad* pad, bool frozen, int near) {
    if (!frozen) {
        // Progress climbs 0.5, 1.0, 1.5, so the third unfrozen frame gets past the test below. Set
        // back to 1, it passes again on each later unfrozen frame, while a frozen frame adds
        // nothing and stops there.
        pad->progress += 0.5f;
        if (near)
            if (CharacterWork* cw = PlayerCharacterWorks[near - 1]) cw->controlLockTimer = 5;
    }
    if (pad->progress <= 1.0f) return;
    pad->progress = 1.0f;
    if (!pad->rocket || !pad->rocket->work) return;
    TaskWork* r = pad->rocket->work;
    // From 1.5 below the pad to 8 above it is 9.5 units, or 19 steps of 0.5. Then frame counts 3,
    // 6, 9 and is held at 7, where the rocket waits until a player is near.
    const float stand = task->work->position.y + 8.0f;
    if (!frozen) r->position.y += 0.5f;
    if (r->position.y < stand) return;
    r->position.y = stand;
    if (!frozen) pad->frame += 3.0f;
    if (pad->frame < 7.0f) return;
    pad->frame = 7.0f;
    if (near) PadLaunch(task, pad, near - 1);
}

void PadAimingStep(Task* task, StRocketPad* pad) {
    TaskWork* w = task->work;
    if (!pad->rocket || !pad->rocket->work) {
        w->mode = StRocketIdle;
        return;
    }
    TaskWork* r = pad->rocket->work;
    std::int32_t heading = 0, elevation = 0;
    RocketAim(RocketAt(r), r->scale, &heading, &elevation);
    // The heading first; the elevation only once the heading is right.
    const std::int32_t turn = RocketSigned(heading - r->rotation[1]);
    // A remainder under 0x300 is taken whole, so the turn ends exactly on the heading: 1000 units
    // go as 768, then 232, and the elevation starts on the next frame. The onTarget test needs
    // that exact end, as it compares with 0.
    if (turn != 0) r->rotation[1] += std::clamp(turn, -RocketTurnStep, RocketTurnStep);
    else r->rotation[2] += std::clamp(RocketSigned(elevation - r->rotation[2]), -RocketTurnStep, RocketTurnStep);
    r->position.y = w->position.y + 8.0f;
    if (RocketRandom() < 0.6f) {
        const KwMatrix m = RocketNozzleFrame(r, PadSteep(w));
        const KwVector nozzle = {0.0f, -0.3f, 0.0f}, down = {0.0f, -2.7f, 0.0f};
        KwVector at{}, v{};
        kwTransformPoint(&m, &at, &nozzle, 0);
        kwTransformPoint(&m, &v, &down, 1);
        v.x += (RocketRandom() - 0.5f) * 0.8f;
        v.y += (RocketRandom() - 0.5f) * 0.8f;
        v.z += (RocketRandom() - 0.5f) * 0.8f;
        const float size = 2.0f + RocketRandom();
        ThrustPtclCreateFast(&at, &v, size, 3.0f + RocketRandom() + w->position.y);
    }
    // Even a rocket already on target waits: timer has to reach 8, and progress, left at 1 by
    // PadArmedStep, then needs two frames on target to fall to 0. The earliest firing is the ninth
    // aiming step.
    ++w->timer;
    const bool onTarget = RocketSigned(heading - r->rotation[1]) == 0 && RocketSigned(elevation - r->rotation[2]) == 0;
    if (!onTarget || w->timer <= 7) return;
    pad->progress -= 0.5f;
    if (pad->progress > 0.0f) return;
    pad->progress = 0.0f;
    PlayerForceAction(r->id, 9, 77);
    w->mode = StRocketIdle;
    w->timer = 0;
    // Flying mode makes the rocket move, and subMode 1 lets it go on through GameFreeze. Clearing
    // pad->rocket makes the next idle step create a replacement and keeps the pad from
    // repositioning the one in flight.
    r->mode = StRocketFlying;
    r->subMode = 1;
    pad->rocket = nullptr;
    w->id = 0;
}

void RocketFly(Task* rocket, const TaskWork* pad, std::intptr_t frames) {
    TaskWork* r = rocket->work;
    const KwVector d = {r->scale.x - r->position.x, r->scale.y - r->position.y, r->scale.z - r->position.z};
    const KwVector step = StRocketStep(d);
    r->position.x += step.x;
    r->position.y += step.y;
    r->position.z += step.z;
    if (frames % 19 == 0) VibRequest(r->id, 1, 60, 1);
    const KwMatrix m = RocketNozzleFrame(r, PadSteep(pad));
    const KwVector nozzle = {0.0f, -0.2f, 0.0f};
    KwVector at{};
    kwTransformPoint(&m, &at, &nozzle, 0);
    KwVector v = {step.x * (0.5f + 0.5f * RocketRandom()), step.y * (0.5f + 0.5f * RocketRandom()),
                  step.z * (0.5f + 0.5f * RocketRandom())};
    v.x += (RocketRandom() - 0.5f) * 0.25f;
    v.y += (RocketRandom() - 0.5f) * 0.25f;
    v.z += (RocketRandom() - 0.5f) * 0.25f;
    if (Particle* p = ThrustPtclCreate(&at, &v, 3.5f + RocketRandom() * 3.0f)) p->colour = 0xa0ffffffu;
}

// The rider hangs under the rocket, facing along it.
void RocketCarry(Task* rocket) {
    const TaskWork* r = rocket->work;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(r->rotation[1]));
    const KwVector hang = {0.0f, -0.2f, 0.0f};
    KwVector off{};
    kwTransformPoint(&m, &off, &hang, 1);
    PlayerSetPosition(r->id, r->position.x + off.x, r->position.y + off.y, r->position.z + off.z);
    PlayerSetRotation(r->id, 0, static_cast<Angle>(-r->rotation[1]), 0);
    SeRequestTimed(0x1019, rocket, 1, 0, 30);
}

} // namespace

// The exec pointer serves as the type check for velocityWork: until StRocketInit has installed
// StRocketExec, or for another kind of task, the result is null. Giving a pad a different exec
// would also keep StRocketFree from finding the block.
StRocketPad* StRocketPadOf(Task* task) {
    return task && task->exec == StRocketExec ? reinterpret_cast<StRocketPad*>(task->velocityWork) : nullptr;
}

KwVector StRocketStep(const KwVector& toTarget) {
    const float length = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    // The negated test also catches a NaN length, and a positive speed keeps the division away
    // from 0. At a speed of 9, {0, 27, 36} has length 45, so k is 0.2 and the step {0, 5.4, 7.2}.
    if (!(length >= StRocketSpeed)) return {0.0f, 0.0f, 0.0f};
    const float k = StRocketSpeed / length;
    return {toTarget.x * k, toTarget.y * k, toTarget.z * k};
}

void StRocketInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* pad = static_cast<StRocketPad*>(MemCalloc(1, sizeof(StRocketPad), RocketSourceFile, 1));
    if (!pad) return;
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(pad);
    task->exec = StRocketExec;
    task->display = StRocketDisplay;
    task->destructor = StRocketFree;
    w->mode = StRocketIdle;
    pad->rocket = nullptr;
    std::int32_t heading = 0, elevation = 0;
    RocketAim(RocketAt(w), w->scale, &heading, &elevation);
    // The placement's own rotation[1] is replaced by the heading to the target point held in
    // scale. Steep means a climb of more than 45 degrees; downward targets read above 0x8000 and
    // are excluded.
    w->rotation[1] = heading;
    if (elevation > 0x2000 && elevation < 0x8000) w->subMode = StRocketSteep;
    const Angle turn[3] = {0, static_cast<Angle>(heading), 0};
    Stage30LandEnter(task, &pad->land, &pad->model, Stage30Models().padLand.model, RocketAt(w), turn, 0x101u, 5.0f);
    w->rotation[0] &= 1;
    w->rotation[2] &= 0x1F;
    pad->frame = pad->progress = 0.0f;
    pad->launches = 0;
}

void StRocketExec(Task* task) {
    StRocketPad* pad = StRocketPadOf(task);
    if (!pad) return;
    if (pad->launches <= 0 && ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const int near = PadNearPlayer(w);
    const bool frozen = GameFreeze != 0;
    // GameFreeze halts an idle pad, but an armed one still runs with its own frozen checks, and so
    // does one whose rocket has a rider.
    if (!frozen || w->mode == StRocketArmed || w->id != 0) {
        switch (w->mode) {
        case StRocketIdle: PadIdleStep(task, pad); break;
        case StRocketArmed: PadArmedStep(task, pad, frozen, near); break;
        case StRocketAiming: PadAimingStep(task, pad); break;
        default: w->mode = StRocketIdle; break;
        }
    }
    const KwVector at = RocketAt(w);
    if (PlayerInSphere(&at, pad->model.radius + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void StRocketDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!StRocketPadOf(task)) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    EpDrawModel(&Stage30Models().pad.model);
    kwPopMatrixStack();
}

void StRocketFree(Task* task) {
    StRocketPad* pad = StRocketPadOf(task);
    if (!pad) return;
    // The order matters: the land node sits inside the pad block, and StRocketRocketFree may write
    // pad->rocket through its parent, so both have to be dealt with before the block is freed.
    DynamicLandRemove(task, &pad->land);
    TaskFreeChildren(task);
    MemFree(pad, RocketSourceFile, 2);
    task->velocityWork = nullptr;
}

void StRocketRocketInit(Task* rocket) {
    Task* parent = rocket->parent;
    // The pad sets itself up first; until then the rocket waits.
    if (!StRocketPadOf(parent) || !rocket->work) return;
    const TaskWork* w = parent->work;
    ColliInit(rocket, StRocketShapes, 2, 4);
    const bool steep = PadSteep(w);
    if (CollisionRecord* rec = rocket->work->collision) {
        // The low two bits of attack stay clear while nobody rides; StRocketRocketExec sets them
        // to 2 from the eleventh ridden frame.
        rec->shapes[0].attack &= static_cast<std::uint8_t>(~3u);
        if (steep) rec->shapes[0].centre.y = -9.4f;
    }
    rocket->exec = StRocketRocketExec;
    rocket->display = StRocketRocketDisplay;
    rocket->destructor = StRocketRocketFree;
    RocketOnPad(parent, rocket->work);
    rocket->work->position.y += 1.5f;
    rocket->work->mode = StRocketWaiting;
    rocket->work->subMode = 0;
    rocket->userData.word = 0;
}

void StRocketRocketExec(Task* rocket) {
    const StRocketPad* pad = StRocketPadOf(rocket->parent);
    TaskWork* r = rocket->work;
    if (!pad || !r) return;
    CollisionRecord* rec = r->collision;
    if (r->id == StRocketNoRider) {
        ColliShapeEnable(rocket, 1);
        if (rec) rec->shapes[0].attack &= static_cast<std::uint8_t>(~3u);
        ColliRegister(rocket);
        return;
    }
    if (!r->subMode && GameFreeze) return;
    const std::intptr_t frames = ++rocket->userData.word;
    if (r->mode == StRocketFlying) {
        const KwVector d = {r->scale.x - r->position.x, r->scale.y - r->position.y, r->scale.z - r->position.z};
        // Arrival is tested before the move: with less than one step to go, StRocketStep would
        // return zero and the rocket would hang there. After TaskFree the function must return
        // without touching r.
        if (d.x * d.x + d.y * d.y + d.z * d.z < StRocketSpeed * StRocketSpeed) {
            const KwVector at = RocketAt(r), still = {0.0f, 0.0f, 0.0f};
            BombPtclCreate(&at, &still, 15.0f);
            TaskFree(rocket);
            return;
        }
        RocketFly(rocket, rocket->parent->work, frames);
    }
    ColliShapeDisable(rocket, 1);
    if (frames > 10 && rec) rec->shapes[0].attack = static_cast<std::uint8_t>((rec->shapes[0].attack & ~3u) | 2u);
    // Follows RocketFly so that the rider is put at the position reached this frame, not the one
    // before.
    RocketCarry(rocket);
    ColliRegister(rocket);
}

void StRocketRocketDisplay(Task* rocket) {
    const StRocketPad* pad = StRocketPadOf(rocket->parent);
    const TaskWork* r = rocket->work;
    if (!pad || !r) return;
    const bool steep = PadSteep(rocket->parent->work);
    KwMatrix m = RocketNozzleFrame(r, steep);
    if (steep) kwRotateMatrixY(&m, 0x8000);
    kwPushMatrixStack();
    kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), &m);
    EpDrawModel(&Stage30Models().rocket.model);
    kwPopMatrixStack();
}

void StRocketRocketFree(Task* rocket) {
    TaskWork* r = rocket->work;
    // A rider carried to the end (or to the stage's end) is let go.
    if (r && r->mode == StRocketFlying && r->id != StRocketNoRider) PlayerForceAction(r->id, 15, 0);
    // After firing, pad->rocket may already hold the next rocket, so it is cleared only when it
    // still points to this one.
    if (StRocketPad* pad = StRocketPadOf(rocket->parent))
        if (pad->rocket == rocket) pad->rocket = nullptr;
}
