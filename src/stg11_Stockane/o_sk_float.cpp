// Stage 11's moving platforms: the elevator (ELV) with its rails between two
// stops, the retractable bridge (BRIDGE) that slides out to meet a parked
// elevator, and the vertical lift (MLIFT). Each is solid land through a
// dynamic land node, bobs on four sines and a spring, and writes its motion of
// the update into the carry records of the players.
#include "src/stg11_Stockane/Stage11.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg11_Stockane/StockaneShared.h"

#include <algorithm>
#include <cmath>

// Filled by SkElvInit, cleared by PlatformDestruct and searched by BridgeElevatorNear. The slots
// only point at tasks and do not own them.
Task* StockaneElevators[StockaneElevatorSlots] = {};

namespace {

constexpr const char* SkFloatSource = "o_sk_float";

struct Wobble {
    std::int32_t step;
    float amplitude;
};
constexpr Wobble ElvRows[4] = {{11261, 0.11f}, {3728, 0.15f}, {229, 0.2f}, {41, 0.3f}};
constexpr Wobble BridgeRows[4] = {{12432, 0.12f}, {3728, 0.15f}, {240, 0.19f}, {19, 0.5f}};
constexpr Wobble LiftRows[4] = {{12432, 0.1f}, {3728, 0.14f}, {240, 0.15f}, {19, 0.3f}};

float WobbleSum(const Wobble (&rows)[4], std::uint32_t count) {
    float sum = 0.0f;
    // The count is masked to 16 bits so the signed product cannot overflow: the largest, 65535 *
    // 12432 = 814731120, still fits in 32 bits.
    for (const Wobble& r : rows)
        sum += kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(count & 0xFFFFu) * r.step)) * r.amplitude;
    return sum;
}

constexpr CollisionShape Rail(float x, float z, float a, float c) {
    return {0, ColliFormBox, 0x77, 0, 0, {x, 4.75f, z}, a, 4.75f, c, 0, 0, 0, 0};
}
// The order matters: ElvShapes_ moves shapes 0 to 2 with railGate and shape 3, the exit side, with
// doorGate.
constexpr CollisionShape ElvShapes[4] = {Rail(0, -39, 39, 1), Rail(0, 39, 39, 1), Rail(-39, 0, 1, 39),
                                         Rail(39, 0, 1, 37)};
constexpr CollisionShape LiftShape = {0, ColliFormBox, 0x77, 0, 0x400u, {0, 0.5f, 0}, 19, 0.5f, 19, 0, 0, 0, 0};

void PlatformDestruct(Task* task);


// Adds a damped spring to the wobble; callers start it by writing bobVelocity. The velocity is
// updated from the old displacement first. From rest with a kick of 0.5, the displacement goes to
// 0.47 and then, with velocity 0.4418 - 0.235 = 0.2068, to 0.6768.
void Bob(PlatformWork* p, float wobble) {
    p->bob = wobble;
    p->bobVelocity = p->bobVelocity * 0.94f - p->bobDisplacement * 0.5f;
    p->bobDisplacement += p->bobVelocity;
    p->bob += p->bobDisplacement;
}

// Moves toward the goal by at most `step`; true on arrival.
bool MoveToward(TaskWork* w, const KwVector& goal, float step) {
    const float dx = goal.x - w->position.x, dy = goal.y - w->position.y, dz = goal.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Snaps exactly onto the goal, so rounding leaves no remainder. It also catches a distance of
    // zero before the division below. A goal 1.0 away with step 0.3 is reached on the fourth call.
    if (d <= step) {
        w->position = {goal.x, goal.y, goal.z};
        return true;
    }
    const float k = step / d;
    w->position = {w->position.x + dx * k, w->position.y + dy * k, w->position.z + dz * k};
    return false;
}

// What the platform moved this update, for every present player.
void Ride(Task* task, const KwVector& before, float bobBefore, const PlatformWork* p) {
    const TaskWork* w = task->work;
    CarryRecords* carry = CarryRecordsOf(task);
    if (!carry) return;
    // The height includes the change in bob, so riders follow the wobble and the spring as well as
    // the travel.
    const KwVector d = {w->position.x - before.x, (w->position.y - before.y) + (p->bob - bobBefore),
                        w->position.z - before.z};
    for (int i = 0; i < 2; ++i) {
        // Player slots are taken to fill from 0, so the first empty one ends the loop.
        if (!PlayerTaskWorks[i]) break;
        CarryRecord& r = carry->player[i];
        // Platforms only shift and do not turn, so any rotation left in the record is cleared.
        for (Angle& a : r.rotationDelta) a = 0;
        r.displacement = d;
    }
}

void NearFlag(TaskWork* w, const PlatformWork* p) {
    const float radius = LandNodeRadius(p->land);
    KwVector centre = p->land.position;
    // Only the basic model form is read for a centre offset; for other forms the sphere sits on
    // the node's own position.
    if (p->land.model && p->land.form == KwModelForm::Basic) {
        const KwVector c = static_cast<const KwBasicModel*>(p->land.model)->centre;
        centre = {centre.x + c.x, centre.y + c.y, centre.z + c.z};
    }
    if (p->land.model && PlayerInSphere(&centre, radius + 15.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// Called at init and again on each update, so a platform that found the land list full is retried
// later. The registered flag prevents a second entry and tells PlatformDestruct whether there is
// one to remove. The list is given a pointer into this record, so the record has to outlive the
// entry.
void LandEnter(Task* task, PlatformWork* p) {
    if (p->registered || !p->land.model || !DynamicLandList || DynamicLandCount >= DynamicLandMax) return;
    DynamicLandAdd(0x08000001u | LandSizeClass(LandNodeRadius(p->land) + 15.0f, LandSizeWide), &p->land, task);
    p->registered = true;
}

int Rider(Task* task) {
    // Returns the lowest player index standing on the task, or -1 when nobody is, so callers must
    // test the sign and not for zero.
    for (int i = 0; i < 2; ++i) {
        if (!PlayerTaskWorks[i]) break;
        if (PlayerOnObject(i, task)) return i;
    }
    return -1;
}

void PlatformSound(Task* task, int id, int frames) { SeRequestTimed(id, task->work, 1, 0, frames); }

void Dust(const TaskWork* w, const KwVector& at, float hx, float hz, float size, float density, float speed,
          bool fast) {
    const Angle angles[3] = {0, StockaneFacing(w), 0};
    if (fast) DustPtclBoxRingFast(&at, hx, hz, angles, size, density, speed);
    else DustPtclBoxRing(&at, hx, hz, angles, size, density, speed);
}

// Shared first half of the three init functions. On null the caller must return without touching
// the task further: it was out of range, or the allocation failed and the task is set to free
// itself.
PlatformWork* PlatformAlloc(Task* task) {
    if (StockaneOutOfRange(task)) return nullptr;
    auto* p = static_cast<PlatformWork*>(MemCalloc(1, sizeof(PlatformWork), SkFloatSource, 1));
    if (!p) {
        task->exec = TaskFree;
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(p);
    // The destructor also serves as the type mark that PlatformWorkOf checks, so it is set
    // together with auxWork.
    task->destructor = PlatformDestruct;
    TaskWork* w = task->work;
    w->mode = 1;
    // Recorded before the init functions move a restored platform to its far stop; afterwards the
    // placement position would be lost.
    p->home = StockaneAt(w);
    return p;
}

// Needs the final w->position, so the init functions place the platform first. The drop has to
// match the offset the update handler uses for the land node: -40 for the elevator, 0 for the
// bridge, 3 for the lift.
void LandFrom(Task* task, PlatformWork* p, StockaneLandId id, float drop) {
    const TaskWork* w = task->work;
    // A copy for this platform, since its position, angles and flags are changed below and later
    // on each update.
    p->land = *StockaneLand(id);
    p->land.flags &= ~3u;
    p->land.angles[0] = p->land.angles[2] = 0;
    p->land.angles[1] = StockaneFacing(w);
    p->land.scale = {1.0f, 1.0f, 1.0f};
    p->land.position = {w->position.x, w->position.y + drop, w->position.z};
    LandEnter(task, p);
}

// ---- ELV -------------------------------------------------------------------------------------------------

void RideVibration(Task* task) {
    const TaskWork* w = task->work;
    // The first pulse comes at 25, the first multiple of 25 above 15, then at 50, 75 and so on.
    if (w->timer <= 15 || w->timer % 25 != 0) return;
    for (int i = 0; i < 2; ++i) {
        const TaskWork* pw = PlayerTaskWorks[i];
        if (!pw) break;
        if ((pw->flags & 1u) && PlayerOnObject(i, task)) VibRequest(i, 1, 12, 1);
    }
}

void ElvTravel(Task* task, PlatformWork* p) {
    TaskWork* w = task->work;
    p->railGate = std::min(p->railGate + 0.2f, 0.0f);
    p->doorGate = std::min(p->doorGate + 0.2f, 0.0f);
    // The elevator stays put until both gates are fully up. ElvExec holds the timer back by the
    // same test, so it is still 0 on the first moving update and the departure rumble below fires
    // once.
    if (p->railGate < 0.0f || p->doorGate < 0.0f) return;
    if (w->timer == 0) VibRequest(0, 0, 20, 6);
    // The outward stop is stored in the work's scale, which serves as a position here.
    const KwVector goal = w->mode == 1 ? KwVector{w->scale.x, w->scale.y, w->scale.z} : p->home;
    if (!MoveToward(w, goal, 0.3f)) {
        PlatformSound(task, 12, 20);
        RideVibration(task);
        return;
    }
    w->mode = w->mode == 1 ? 2 : 1;
    // With bit 0 of rotation[0] set the elevator makes a single trip. No branch leaves sub-mode 2:
    // ElvExec sends it to ElvIdle, which returns before looking for riders.
    w->subMode = (w->rotation[0] & 1) ? 2 : 0;
    w->timer = 0;
    p->bobVelocity = 0.5f;
    Dust(w, StockaneAt(w), 42.0f, 40.0f, 7.0f, 0.7f, 0.15f, false);
    PlatformSound(task, 13, 60);
    PlatformSound(task, 0x1021, 60);
}

void ElvIdle(Task* task, PlatformWork* p) {
    TaskWork* w = task->work;
    // At the home stop (mode 1) all rails go down; at the far stop only the exit rail does, and
    // the other three stay up.
    const bool lowering = w->mode == 1 ? (p->railGate > ElvGateDown || p->doorGate > ElvGateDown)
                                       : p->doorGate > ElvGateDown;
    if (lowering) {
        if (w->mode == 1) p->railGate = std::max(p->railGate - 0.2f, ElvGateDown);
        p->doorGate = std::max(p->doorGate - 0.2f, ElvGateDown);
        const bool done = w->mode == 1 ? (p->railGate <= ElvGateDown && p->doorGate <= ElvGateDown)
                                       : p->doorGate <= ElvGateDown;
        if (!done) return;
        // Reached only on the update that finishes the lowering; from the next one on, the block
        // is skipped.
        SeRequest(3, w, 1, 0);
    }
    if (w->subMode != 0) return;
    const int rider = Rider(task);
    // The work's id counts updates without a rider, up to PlatformCalm. Only a boarding after a
    // full count starts a trip, and any rider resets it. Someone who stays aboard after arrival
    // therefore does not set it off again until the deck has been empty long enough.
    if (rider < 0) {
        if (w->id < PlatformCalm) ++w->id;
        return;
    }
    if (w->id >= PlatformCalm) {
        w->subMode = 1;
        p->bobVelocity = -0.3f;
        Dust(w, StockaneAt(w), 40.0f, 40.0f, 5.0f, 0.5f, 0.1f, true);
        SeRequest(2, w, 1, 0);
        VibRequest(rider, 0, 15, 2);
    }
    w->id = 0;
}

void ElvShapes_(Task* task, const PlatformWork* p) {
    CollisionRecord* r = task->work->collision;
    if (!r || r->shapeCount < 4) return;
    // Gate offsets are 0 when up, so with no bob the centre is at 4.25, replacing the 4.75 from
    // the table.
    for (int i = 0; i < 4; ++i) r->shapes[i].centre.y = (i == 3 ? p->doorGate : p->railGate) + p->bob + 4.25f;
    // The exact comparison works because the lowering clamps to this same constant.
    if (p->doorGate == ElvGateDown) r->shapes[3].flags |= 0x10u;
    else r->shapes[3].flags &= ~0x10u;
    ColliRegister(task);
}

void ElvExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    LandEnter(task, p);
    // Position and bob are taken before anything moves; Ride needs both old values to work out
    // what to pass on to the players.
    const KwVector before = StockaneAt(w);
    const float bobBefore = p->bob;
    if (w->subMode == 1) ElvTravel(task, p);
    else ElvIdle(task, p);
    // The timer also drives the wobble, so a parked elevator stops swaying and only the spring
    // goes on settling.
    if (w->subMode == 1 && p->railGate >= 0.0f && p->doorGate >= 0.0f) ++w->timer;
    Bob(p, SkElvWobble(w->timer));
    Ride(task, before, bobBefore, p);
    // The land node follows last, after travel and bob are both final, so the solid surface
    // matches what is drawn.
    p->land.position = {w->position.x, w->position.y - 40.0f + p->bob, w->position.z};
    NearFlag(w, p);
    ElvShapes_(task, p);
}

void ElvDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(StockaneTexList());
    KwMatrix* m = StockanePush(w->position.x, w->position.y + p->bob, w->position.z, StockaneFacing(w));
    EpDrawModel(StockaneModel(SkElvDeck));
    // The extra push keeps the exit rail's shift out of the matrix used for the other rails, which
    // have their own height.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, p->doorGate, 0.0f);
    EpDrawModel(StockaneModel(SkElvExitRail));
    kwPopMatrixStack();
    kwTranslateMatrix(m, 0.0f, p->railGate, 0.0f);
    EpDrawModel(StockaneModel(SkElvRails));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// ---- BRIDGE ----------------------------------------------------------------------------------------------

void BridgeExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    LandEnter(task, p);
    const KwVector before = StockaneAt(w);
    const float bobBefore = p->bob;
    const KwVector deck = StockaneFramePoint(w, {-67.5f, 0.0f, 0.0f});
    if (w->subMode == 1) {
        // The mode names the stop being left, so mode 1 heads for the far point and mode 2 for
        // home. It flips only on arrival.
        if (MoveToward(w, w->mode == 1 ? p->far : p->home, 8.0f)) {
            Dust(w, StockaneFramePoint(w, {-67.5f, 0.0f, 0.0f}), 128.0f, 33.0f, 7.0f, 0.7f, 0.1f, true);
            w->subMode = 0;
            w->mode = w->mode == 1 ? 2 : 1;
            p->bobVelocity = 0.3f;
        } else {
            PlatformSound(task, 4, 10);
        }
    } else if (w->subMode == 0) {
        // An elevator that is travelling does not count as near, so the bridge wants to retract as
        // soon as the ride begins, before the elevator has left its reach.
        const bool near = BridgeElevatorNear(p->far) != nullptr;
        if ((near && w->mode == 1) || (!near && w->mode == 2)) {
            // The id grows only while the bridge already matches the elevator: retracted with none
            // near, or extended with one. A mismatch starts a slide if the count is full, and
            // resets it either way.
            if (w->id >= PlatformCalm) {
                Dust(w, deck, 135.0f, 33.0f, 7.0f, 0.7f, 0.1f, true);
                w->subMode = 1;
                p->bobVelocity = -0.15f;
            }
            w->id = 0;
        } else if (w->id < PlatformCalm) {
            ++w->id;
        }
    }
    if (w->subMode == 1) ++w->timer;
    Bob(p, SkBridgeWobble(w->timer));
    Ride(task, before, bobBefore, p);
    p->land.position = {w->position.x, w->position.y + p->bob, w->position.z};
    NearFlag(w, p);
}

void BridgeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    kwSetTextureList(StockaneTexList());
    StockanePush(w->position.x, w->position.y + p->bob, w->position.z, StockaneFacing(w));
    EpDrawModel(StockaneModel(SkBridge));
    kwPopMatrixStack();
}

// ---- MLIFT -----------------------------------------------------------------------------------------------

void LiftStart(Task* task, PlatformWork* p) {
    TaskWork* w = task->work;
    ObjDustSquare(task, 7.0f, 0.7f);
    p->bobVelocity = -0.15f;
    w->subMode = 1;
    // Rumbles only when leaving home, which takes a rider; the return trip starts with the deck
    // empty.
    if (w->mode == 1) VibRequest(0, 2, 15, 2);
    p->rideCount = 0;
    w->id = 0;
}

void LiftExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    LandEnter(task, p);
    const KwVector before = StockaneAt(w);
    const float bobBefore = p->bob;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if (w->subMode == 1) {
        if (MoveToward(w, w->mode == 1 ? p->far : p->home, 0.5f)) {
            ObjDustSquare(task, 7.0f, 0.7f);
            SeRequestAtTimed(0x1021, at, w, 1, 100, 60);
            w->subMode = 0;
            w->mode = w->mode == 1 ? 2 : 1;
            p->bobVelocity = 0.3f;
        } else {
            SeRequestAtTimed(0x1020, at, w, 1, 100, 3);
        }
    } else if (w->subMode == 0) {
        if (Rider(task) >= 0) {
            p->rideCount = std::min(p->rideCount + 1, 10000);
            // A small dip and dust for the first update of a boarding, when the lift had been
            // empty for more than 30. It must read the id before it is reset below.
            if (p->rideCount == 1 && w->id > 30 && w->mode == 1) {
                ObjDustSquare(task, 3.0f, 0.7f);
                p->bobVelocity = -0.08f;
            }
            w->id = 0;
            // A rider has to stay for 31 updates in a row, since stepping off sets rideCount back
            // to 0.
            if (w->mode == 1 && p->rideCount > 30) LiftStart(task, p);
        } else {
            p->rideCount = 0;
            ++w->id;  // a byte: wraps at 256
            // At the far stop the lift waits for riders to leave and goes home on the 91st empty
            // update.
            if (w->mode == 2 && w->id > 90) LiftStart(task, p);
        }
    }
    if (w->subMode == 1) ++w->timer;
    Bob(p, SkLiftWobble(w->timer));
    Ride(task, before, bobBefore, p);
    p->land.position = {w->position.x, w->position.y + p->bob + 3.0f, w->position.z};
    NearFlag(w, p);
    if (CollisionRecord* r = w->collision; r && r->shapeCount > 0) {
        // Centre and half height are equal, so the box keeps its bottom at 0 and its top at bob +
        // 1.5. With a bob of 0.5 both are 1.0 and the box spans 0 to 2. The radius depends on
        // these sizes and is recalculated.
        const float half = (p->bob + 1.5f) * 0.5f;
        r->shapes[0].centre.y = half;
        r->shapes[0].b = half;
        ColliCalcRadius(task);
    }
    ColliRegister(task);
}

void LiftDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PlatformWork* p = PlatformWorkOf(task);
    if (!p) return;
    kwSetTextureList(StockaneTexList());
    // The base is drawn at the home position, so it stays behind while the deck travels.
    KwMatrix* m = StockanePush(p->home.x, p->home.y, p->home.z, StockaneFacing(w));
    EpDrawModel(StockaneModel(SkLiftBase));
    kwPopMatrixStack();
    kwPushMatrixStack();
    m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + p->bob, w->position.z);
    if (StockaneFacing(w) != 0) kwRotateMatrixY(m, StockaneFacing(w));
    EpDrawModel(StockaneModel(SkLiftDeck));
    kwPopMatrixStack();
}

// ---- End ---------------------------------------------------------------------------------------------------

void PlatformDestruct(Task* task) {
    // Drops the elevator from the table so that BridgeElevatorNear cannot follow a freed task.
    // Bridges and lifts hold no slot and pass through unchanged.
    for (Task*& e : StockaneElevators)
        if (e == task) e = nullptr;
    auto* p = reinterpret_cast<PlatformWork*>(task->auxWork);
    if (const TaskWork* w = task->work) {
        // Bit 0 records the far stop. As the mode changes only on arrival, a platform removed in
        // mid-trip comes back at the stop it left.
        std::uint8_t saved = w->mode == 2 ? 1 : 0;
        if (task->exec == ElvExec && w->subMode == 2) saved |= 2;
        StockaneSave(task, saved);
    }
    if (p) {
        // The land list points into this record, so the entry has to go before the memory does.
        if (p->registered) DynamicLandRemove(task, &p->land);
        MemFree(p, SkFloatSource, 2);
    }
    task->auxWork = nullptr;
}

} // namespace

PlatformWork* PlatformWorkOf(const Task* task) {
    // Gives null for any task that does not carry the platform destructor, whose auxWork would
    // have another layout.
    return task && task->destructor == PlatformDestruct ? reinterpret_cast<PlatformWork*>(task->auxWork) : nullptr;
}

float SkElvWobble(std::uint32_t count) { return WobbleSum(ElvRows, count); }
float SkBridgeWobble(std::uint32_t count) { return WobbleSum(BridgeRows, count); }
float SkLiftWobble(std::uint32_t count) { return WobbleSum(LiftRows, count); }

Task* BridgeElevatorNear(const KwVector& far) {
    Task* best = nullptr;
    float bestDistance = 0.0f;
    for (Task* e : StockaneElevators) {
        // Skips empty slots, dying tasks and elevators on the move. One that has finished its
        // single trip (sub-mode 2) still counts as parked.
        if (!e || !e->work || TaskIsDying(e) || e->work->subMode == 1) continue;
        const TaskVector& at = e->work->position;
        const float dx = at.x - far.x, dy = at.y - far.y, dz = at.z - far.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d >= BridgeReach) continue;
        if (!best || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

void SkElvInit(Task* task) {
    PlatformWork* p = PlatformAlloc(task);
    if (!p) return;
    TaskWork* w = task->work;
    task->exec = ElvExec;
    task->display = ElvDisplay;
    // Starts with a full calm count, so the first boarding sets the elevator off without a wait.
    w->id = PlatformCalm;
    if (task->setStatus) {
        const std::uint8_t saved = StockaneSaved(task);
        if (saved & 1) w->mode = 2;
        if (saved & 2) w->subMode = 2;
    }
    const KwVector at = w->mode == 2 ? KwVector{w->scale.x, w->scale.y, w->scale.z} : p->home;
    w->position = {at.x, at.y, at.z};
    LandFrom(task, p, SkLandElv, -40.0f);
    // Both gates start at the bottom, so ElvIdle has nothing to lower and plays no sound on
    // arrival in the stage.
    p->railGate = p->doorGate = ElvGateDown;
    ColliInit(task, ElvShapes, 4, 4);
    // With all slots taken the elevator still runs, but no bridge will find it.
    for (Task*& e : StockaneElevators)
        if (!e) {
            e = task;
            break;
        }
}

void SkBridgeInit(Task* task) {
    PlatformWork* p = PlatformAlloc(task);
    if (!p) return;
    TaskWork* w = task->work;
    task->exec = BridgeExec;
    task->display = BridgeDisplay;
    w->id = PlatformCalm;
    // Worked out while the work still holds the placement position; further down it may be moved
    // to this very point.
    p->far = StockaneFramePoint(w, {-140.0f, 0.0f, 0.0f});
    if (task->setStatus && (StockaneSaved(task) & 1)) w->mode = 2;
    const KwVector at = w->mode == 2 ? p->far : p->home;
    w->position = {at.x, at.y, at.z};
    LandFrom(task, p, SkLandBridge, 0.0f);
}

void SkMLiftInit(Task* task) {
    PlatformWork* p = PlatformAlloc(task);
    if (!p) return;
    TaskWork* w = task->work;
    task->exec = LiftExec;
    task->display = LiftDisplay;
    // A lift restored at its far stop reaches 91 on its first empty update and goes straight home.
    w->id = 90;
    p->rideCount = 0;
    // The scale's x gives the travel, with 20 added: a value of 80 puts the far stop 100 above
    // home.
    p->far = {p->home.x, p->home.y + w->scale.x + 20.0f, p->home.z};
    if (task->setStatus && (StockaneSaved(task) & 1)) w->mode = 2;
    const KwVector at = w->mode == 2 ? p->far : p->home;
    w->position = {at.x, at.y, at.z};
    w->rotation[0] = w->rotation[2] = 0;
    LandFrom(task, p, SkLandLift, 3.0f);
    ColliInit(task, &LiftShape, 1, 4);
}
