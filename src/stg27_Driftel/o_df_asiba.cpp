// The floating steps STEP and LASTSTEP (StepPlatform.h).
#include "src/stg27_Driftel/StepPlatform.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/StageModule/StageModule.h"
#include "src/stg27_Driftel/PlacementInt.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Builds, moves, draws and frees the floating steps of two stages, with a table row per family for
// the differences. StepInit allocates the record, adds the solid land and makes the child tasks.
// StepExec then runs in a fixed order: who stands on the step, the carry's hold or release, the
// motion, the carry's start and counters, and last the displacement handed to the riders. The
// task's position holds the path without the bob; the bob is kept in the record and added for the
// land, the collision child and the drawing, so these agree.
constexpr CollisionShape StepBox(float x, float y, float z, float a, float b, float c) {
    return {0, ColliFormBox, 0x77, 0, 0, {x, y, z}, a, b, c, 0, 0, 0, 0};
}

// How a family hangs its collision shapes: under a relight child (stage 27),
// directly below itself (stage 24's STEP), or not at all.
enum StepChildren : std::uint8_t { StepChildRelight, StepChildColli, StepChildNone };

struct StepFamilyRow {
    CollisionShape shapes[3];
    int shapeCount;
    DriftelModelId body, glow;  // glow DfModelCount: none
    bool last;                  // LASTSTEP: carries the character
    bool turbane;               // stage 24's rules
    StepChildren children;
    float panelClose;           // how far the panels close in
    std::int32_t moveHum;       // updates the moving sound is kept alive
};

// Indexed by StepFamily, so the rows must keep the order of the enum.
const StepFamilyRow StepFamilies[StepFamilyCount] = {
    {{StepBox(19, 5.5f, 0, 2.5f, 5.5f, 21), StepBox(-19, 5.5f, 0, 2.5f, 5.5f, 21), StepBox(0, -8, 0, 15, 5, 15)},
     3, DfStepBody, DfStepGlow, false, false, StepChildRelight, 0.0f, 30},
    {{StepBox(0, -6, 0, 15, 5, 15), {}, {}}, 1, DfLastStepBody, DfLastStepGlow, true, false, StepChildRelight, 6.25f, 30},
    {{StepBox(19, 5.5f, 0, 2.5f, 5.5f, 21), StepBox(-19, 5.5f, 0, 2.5f, 5.5f, 21), {}},
     2, DfStepBody, DfModelCount, false, true, StepChildColli, 0.0f, 5},
    {{}, 0, DfStepBBody, DfModelCount, false, true, StepChildNone, 0.0f, 5},
    {{}, 0, DfLastStepBody, DfModelCount, true, true, StepChildNone, 10.75f, 5},
};

// The counter stops here. A STEP keeps it in the id byte, where counting on without a cap would
// wrap to 0 and make a long-empty step look freshly stood on.
constexpr std::int32_t StoodMost = 125;
// The panels are fully closed at 60, so the last five counts change nothing on the way up and hold
// them shut for a moment on the way down.
constexpr std::int32_t PanelMost = 65;
constexpr std::int32_t EngineMost = 50;

// The low four bits, folded onto 0..5: 9 and 15 both give mode 3. Mode 0 has no case in StepExec,
// so such a step just bobs.
int StepMode(const TaskWork* w) { return (w->rotation[0] & 0xF) % 6; }
// The second byte sets how near its home a player must come to call the lift. Its lowest bit is
// also the one StepRidesLift tests, so a stage 24 LASTSTEP that rides the lift has a K of at least
// 1.
int StepCallK(const TaskWork* w) { return (w->rotation[0] >> 8) & 0xFF; }
// Stage 24's LASTSTEP: bit 8 set rides with the lift, clear with the engine.
bool StepRidesLift(const TaskWork* w) { return (w->rotation[0] & 0x100) != 0; }

const StepFamilyRow& RowOf(const StepWork* s) { return StepFamilies[s->family]; }

void StoodSet(Task* task, std::int32_t c) {
    if (RowOf(StepWorkOf(task)).last) task->userData.word = c;
    else task->work->id = static_cast<std::uint8_t>(c);
}

bool PlayerOnGroundOf(int player, const Task* task) {
    const TaskWork* pw = PlayerTaskWorks[player];
    const CharacterWork* cw = PlayerCharacterWorks[player];
    return pw && cw && (pw->flags & PlayerStatusGround) && cw->groundObject == task;
}

// Stage 24's LASTSTEP lets go once the ride is over: with the lift when it
// rides with it, else once the engine has wound down.
bool TbRideOver(const TaskWork* w, const StepWork* s) {
    return StepRidesLift(w) ? !(w->subMode & StepMoving) : s->engine == 0;
}

// The carry of a LASTSTEP before the step moves: hold player 1 in the middle,
// or set it down once the ride is over.
void CarryBefore(Task* task, StepWork* s) {
    TaskWork* w = task->work;
    const bool turbane = RowOf(s).turbane;
    if (w->subMode & StepCarrying) {
        TaskWork* pw = PlayerTaskWorks[0];
        // The timer passes 120 in two ways. Stage 27's is held at 64 during the ride and set to
        // 127 by CarryAfter once the lift stops, so release comes on the next update. Stage 24's
        // counts up to 127, so release needs both more than 120 updates and the end of the ride.
        if (s->carryTimer > 120 && (!turbane || TbRideOver(w, s))) {
            w->subMode &= static_cast<std::uint8_t>(~StepCarrying);
            const float above = turbane ? 1.0f : 3.0f;
            const KwVector at = {w->position.x, w->position.y + above + s->bob, w->position.z};
            if (pw) {
                PlayerSetPosition(0, at.x, at.y, at.z);
                PlayerForceAction(0, 15, 0);
                if (!turbane) PlayerSetPosition(0, at.x, at.y, at.z);
            }
        } else if (pw) {
            PlayerForceAction(0, 9, 0);
            const KwVector to = {w->position.x, w->position.y + 1.0f + s->bob, w->position.z};
            // Closes 35% of the remaining gap per update, so the character glides in rather than
            // jumps: 10 units off becomes 6.5, then 4.225.
            PlayerSetPosition(0, pw->position.x + (to.x - pw->position.x) * 0.35f,
                              pw->position.y + (to.y - pw->position.y) * 0.35f,
                              pw->position.z + (to.z - pw->position.z) * 0.35f);
            // The wrap to 16 signed bits picks the shorter way round. With step and player both at
            // heading 0 the difference 0xC000 becomes -16384, a quarter turn back instead of three
            // quarters forward, and this update turns by -5734.
            const auto diff = static_cast<std::int16_t>(
                static_cast<std::uint16_t>(0xC000 - w->rotation[1] - pw->rotation[1]));
            pw->rotation[1] += static_cast<std::int32_t>(static_cast<float>(diff) * 0.35f);
        }
        // Counts up on the releasing update too; the panels start down on the next one.
        s->panel = std::min(s->panel + 1, PanelMost);
    } else {
        s->panel = std::max(s->panel - 1, 0);
    }
}

void CarryAfter(Task* task, StepWork* s, bool stood, bool started) {
    TaskWork* w = task->work;
    if (RowOf(s).turbane) {
        // Time spent standing before the ride starts counts towards the 120 updates that
        // CarryBefore asks for; stepping off before the carry begins resets it.
        if (stood || (w->subMode & StepCarrying)) {
            task->userData.word = 0;
            s->carryTimer = std::min(s->carryTimer + 1, 127);
            // The exact opposite of TbRideOver, so a character just set down is not caught again
            // until the lift or the engine runs anew.
            const bool ride = StepRidesLift(w) ? (w->subMode & StepMoving) != 0 : s->engine != 0;
            if (!(w->subMode & StepCarrying) && ride) {
                w->subMode |= StepCarrying;
                if (PlayerTaskWorks[0]) PlayerForceAction(0, 9, 0);
                SeRequest(23, nullptr, 1, 127);
            }
        } else {
            s->carryTimer = 0;
            task->userData.word = std::min<std::intptr_t>(task->userData.word + 1, StoodMost);
        }
        return;
    }
    if (w->subMode & StepCarrying) {
        task->userData.word = 0;
        // The cap of 64 lies below the release threshold of 120, so a ride of any length cannot
        // end early; the next line lifts the timer past it once the lift has stopped.
        s->carryTimer = std::min(s->carryTimer + 1, 64);
        if (!(w->subMode & StepMoving)) s->carryTimer = 127;
        return;
    }
    s->carryTimer = 0;
    if (stood) {
        task->userData.word = 0;
        // Started is true for the ride out and the ride back, so a character standing here is
        // carried either way.
        if (started && (w->subMode & StepMoving)) {
            w->subMode |= StepCarrying;
            if (PlayerTaskWorks[0]) PlayerForceAction(0, 9, 0);
        }
    } else {
        task->userData.word = std::min<std::intptr_t>(task->userData.word + 1, StoodMost);
    }
}

void StepExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    StepWork* s = StepWorkOf(task);
    if (!s) return;
    TaskWork* w = task->work;
    const StepFamilyRow& row = RowOf(s);
    const bool last = row.last;
    const bool driftelStep = s->family == StepFamilyStep;
    const bool driftelLast = s->family == StepFamilyLastStep;
    const int mode = StepMode(w);
    const float here[3] = {w->position.x, w->position.y, w->position.z};
    if (!driftelLast)
        SeRequestAtTimed(10, here, driftelStep && s->relight ? static_cast<SeOwner>(s->relight) : task, 1, 0, 120);
    bool stood = PlayerOnGroundOf(0, task);
    if (driftelLast && s->colli && s->colli->work && s->colli->work->collision) {
        ColliHitCursorReset();
        if (ColliFindPlayerHit(s->colli)) stood = true;
    }
    if (driftelStep && PlayerOnObject(1, task)) stood = true;
    // A ride in progress must not read as a new landing. CarryAfter also holds the counter at 0
    // while carrying, so after being set down the character has to be off the step for more than
    // 30 updates before standing on it sends it again.
    if (driftelLast && (w->subMode & (StepMoving | StepCarrying))) stood = false;
    const bool nearAxis = driftelStep && std::sqrt(s->base.x * s->base.x + s->base.z * s->base.z) < 50.0f;
    if (s->family == StepFamilyTbLastStep) {
        const bool running = StepHooks.engineRunning && StepHooks.engineRunning();
        // The ramp gives the engine a tail: from a full 50 it takes 50 updates of standstill to
        // reach 0, and until then TbRideOver keeps the character held.
        s->engine = running ? std::min(s->engine + 1, EngineMost) : std::max(s->engine - 1, 0);
    }
    // Runs before the motion, so it places the character by the step's position and bob of the
    // previous update.
    if (last) CarryBefore(task, s);
    // Read before this update changes it, so a landing still sees how long the step was empty: 40
    // updates away give c = 40 and count as a landing, and the next update sees 0.
    const std::int32_t c = StepStoodCounter(task);
    KwVector old = {w->position.x, w->position.y, w->position.z};
    bool started = false;
    switch (mode) {
    case 1:
    case 2:
    case 3: {
        const float f = StepShuttleFraction(mode, w->scale.x, w->scale.y, w->scale.z, ClockFrameCount);
        if (mode == 1) {
            w->position.y = s->base.y + f * w->scale.x;
        } else if (mode == 2) {
            s->fraction = f;
            const KwVector d = DriftelTurnY({f * w->scale.x, 0.0f, 0.0f}, w->rotation[2]);
            w->position = {s->base.x + d.x, s->base.y + d.y, s->base.z + d.z};
        } else {
            // The quarter turn in 65536ths of a circle: a fraction of 0.5 is 45 degrees, or 8192.
            s->swing = static_cast<std::int32_t>(f * 90.0f * 65536.0f / 360.0f);
            // StepInit put the pivot one radius from home along rotation[2]. The half turn 0x8000
            // points back from there, so fraction 0 stands at home.
            const KwVector d = DriftelTurnY({w->scale.x, 0.0f, 0.0f}, w->rotation[2] + 0x8000 + s->swing);
            w->position = {s->pivot.x + d.x, s->pivot.y + d.y, s->pivot.z + d.z};
        }
        break;
    }
    case 4:
    case 5: {
        const float reach = 20.0f * static_cast<float>(StepCallK(w) + 1);
        const KwVector base = s->base;
        // Measured round the step's home and not where it is now, so a player waiting at the
        // bottom can fetch a raised lift. K 0 reaches 20 units, K 4 reaches 100.
        const bool called = PlayerInSphere(&base, reach) != 0;
        const bool landing = stood && c > 30;
        // A step standing on the world's axis is called back, never sent back by a landing.
        const bool back = c > 30 && ((stood && !(nearAxis && mode == 4)) || called);
        // Stage 27's LASTSTEP waits while its panels are partly up. The ride starts with them at
        // 0, stands still for counts 1 to 29 and moves from 30, when they are at full height. The
        // same wait holds on the way down.
        const bool frozen = driftelLast && !(s->panel == 0 || s->panel >= 30);
        const float u = w->scale.y + 0.1f;
        float y = w->position.y;
        const StepLiftResult r =
            StepLiftMove(mode, w->subMode, y, s->base.y, w->scale.x, u, landing, back, frozen);
        w->position.y = y;
        started = r.started;
        if (!last) {
            if (w->subMode & StepMoving) SeRequestAtTimed(17, here, task, 1, 0, row.moveHum);
            if (r.arrived) {
                SeRequest(20, nullptr, 1, 0);
                // A STEP has no carry, so its timer counts down to the stop sound instead. It is
                // decremented this same update, so sound 18 follows nine updates after arrival.
                s->carryTimer = 10;
            }
            if (r.started) VibRequest(0, 20, 0, 3);
            StoodSet(task, stood ? 0 : std::min(c + 1, StoodMost));
        }
        break;
    }
    default:
        break;
    }
    if (last) CarryAfter(task, s, stood, started);
    if (!last && s->carryTimer > 0 && --s->carryTimer == 0) SeRequest(18, nullptr, 1, 0);
    // Must come before the bob is replaced below: old then holds the full height of the last
    // update, and the riders' displacement covers path and bob together.
    old.y += s->bob;
    const float distance = std::sqrt(s->base.x * s->base.x + s->base.y * s->base.y + s->base.z * s->base.z);
    s->bob = nearAxis ? 0.0f : StepBob(distance, ClockFrameCount);
    const KwVector at = {w->position.x, w->position.y + s->bob, w->position.z};
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        const KwVector d = {at.x - old.x, at.y - old.y, at.z - old.z};
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) {
                carry->player[p].displacement = d;
                // Riders are moved but not turned, even by a step that swings.
                carry->player[p].rotationDelta[0] = carry->player[p].rotationDelta[1] =
                    carry->player[p].rotationDelta[2] = 0;
            }
    }
    s->land.position = at;
    const float near = row.turbane && !last ? StepLandRadius(s->family) + 20.0f : 80.0f;
    if (PlayerInSphere(&at, near)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    if (s->relight && s->relight->work) s->relight->work->position = {at.x, w->position.y + 5.0f, at.z};
    if (s->colli && s->colli->work) {
        s->colli->work->position = {at.x, at.y, at.z};
        s->colli->work->rotation[0] = s->colli->work->rotation[2] = 0;
        s->colli->work->rotation[1] = w->rotation[1];
    }
}

void StepDraw(KwGcModel* model) { EpDrawModel(model); }

void StepDisplay(Task* task) {
    StepWork* s = StepWorkOf(task);
    if (!s) return;
    const TaskWork* w = task->work;
    const StepFamilyRow& row = RowOf(s);
    kwSetTextureList(DriftelObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Uses the same height as the land node, so what is seen and what is stood on match.
    kwTranslateMatrix(m, w->position.x, w->position.y + s->bob, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    StepDraw(DriftelModel(row.body));
    if (row.glow != DfModelCount) {
        kwSetFogEnable(0);
        StepDraw(DriftelModel(row.glow));
        kwSetFogEnable(1);
    }
    if (row.last && s->panel > 0) {
        const StepPanelPlace p = StepPanelAt(s->panel, row.panelClose);
        for (const float side : {1.0f, -1.0f}) {
            // Each panel starts again from the step's own matrix; without the push the second
            // would be placed relative to the first.
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), side * p.x, p.y, 0.0f);
            StepDraw(DriftelModel(DfCarryPanel));
            kwPopMatrixStack();
        }
    }
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void StepDestructor(Task* task) {
    StepWork* s = StepWorkOf(task);
    if (!s) return;
    // The land node lies inside the record, so it has to leave the dynamic land before the memory
    // is freed.
    if (s->registered && s->land.model) DynamicLandRemove(task, &s->land);
    MemFree(s, "o_df_asiba", 1);
    task->velocityWork = nullptr;
}

void StepInit(Task* task, StepFamily family) {
    if (ObjectRangeCheckDefault(task)) return;
    // Zeroed memory gives the panel, engine, bob and timers their starting values. If the
    // allocation fails the task is left without the step's handlers.
    auto* s = static_cast<StepWork*>(MemCalloc(1, sizeof(StepWork), "o_df_asiba", 1));
    if (!s) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->exec = StepExec;
    task->display = StepDisplay;
    task->destructor = StepDestructor;
    TaskWork* w = task->work;
    w->mode = 0;
    s->family = family;
    s->base = {w->position.x, w->position.y, w->position.z};
    s->pivot = s->base;
    // Below a radius of 0.1 the pivot stays at home.
    if (!(w->scale.x < 0.1f)) {
        const KwVector d = DriftelTurnY({w->scale.x, 0.0f, 0.0f}, w->rotation[2]);
        s->pivot = {s->base.x + d.x, s->base.y + d.y, s->base.z + d.z};
    }
    const StepFamilyRow& row = StepFamilies[family];
    // A copy of the family's node, so that this step can set its own flags, heading and position
    // without disturbing the others.
    s->land = *StepLandNode(family);
    s->land.flags &= ~0x3u;
    if (!row.last) {
        s->land.flags |= 0x10u;
        s->land.child = s->land.sibling = nullptr;
    }
    s->land.angles[0] = s->land.angles[2] = 0;
    s->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    s->land.position = s->base;
    DynamicLandAdd(0x08000001u | LandSizeClass(StepLandRadius(family) + 15.0f, LandSizeWide), &s->land, task);
    s->registered = true;
    const int mode = StepMode(w);
    // Starts the counter well over 30, so the very first landing on a new lift counts.
    if (!row.last && (mode == 4 || mode == 5)) w->id = 120;
    for (int i = 0; i < row.shapeCount; ++i) s->shapes[i] = row.shapes[i];
    if (row.children == StepChildColli) {
        s->colli = ComObjColliChildCreate(task, s->shapes, row.shapeCount, 0);
        if (s->colli && s->colli->work) {
            s->colli->work->rotation[0] = s->colli->work->rotation[2] = 0;
            s->colli->work->rotation[1] = w->rotation[1];
        }
        return;
    }
    if (row.children != StepChildRelight) return;
    s->relight = LightRequestChildCreate(task);
    if (s->relight && s->relight->work) {
        s->relight->work->position = {w->position.x, w->position.y + 5.0f, w->position.z};
        // The collision child hangs below the relight child, so without the latter there is none.
        // StepExec therefore checks both pointers.
        s->colli = ComObjColliChildCreate(s->relight, s->shapes, row.shapeCount, 0);
        if (s->colli && s->colli->work) {
            s->colli->work->rotation[0] = s->colli->work->rotation[2] = 0;
            s->colli->work->rotation[1] = w->rotation[1];
        }
    }
}

} // namespace

StepWork* StepWorkOf(const Task* task) {
    return task ? reinterpret_cast<StepWork*>(task->velocityWork) : nullptr;
}

std::int32_t StepStoodCounter(const Task* task) {
    const StepWork* s = StepWorkOf(task);
    if (!s) return 0;
    return RowOf(s).last ? static_cast<std::int32_t>(task->userData.word) : task->work->id;
}

// The first 30 counts raise the panels from -4 to 0, the next 30 close them in. With closeBy 6.25,
// count 15 gives (10.75, -2), count 45 gives (7.625, 0), and 60 or more gives (4.5, 0).
StepPanelPlace StepPanelAt(std::int32_t c, float closeBy) {
    const float u = std::min(static_cast<float>(c) / 30.0f, 2.0f);
    if (u <= 1.0f) return {10.75f, -4.0f + 4.0f * u};
    return {10.75f - closeBy * (u - 1.0f), 0.0f};
}

void ObjectDfStep(Task* task) { StepInit(task, StepFamilyStep); }
void ObjectDfLastStep(Task* task) { StepInit(task, StepFamilyLastStep); }
void ObjectTbStep(Task* task) { StepInit(task, StepFamilyTbStep); }
void ObjectTbStepB(Task* task) { StepInit(task, StepFamilyTbStepB); }
void ObjectTbLastStep(Task* task) { StepInit(task, StepFamilyTbLastStep); }

StepStageHooks StepHooks = {};
