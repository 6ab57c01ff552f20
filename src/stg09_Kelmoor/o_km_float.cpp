// Stage 09's floating platforms: the bridge that crosses the channel when the
// elevators call it, the lift that rises under a rider, and the elevator whose
// railings rise before it travels. Each is solid land through a dynamic land
// node, bobs on four sines and a spring, and writes its motion of the update
// into the carry records of the players it holds.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg11_Stockane/StockaneShared.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored as a byte in objectClass by KmFloatInit and read back by KfKind. The values also index
// KmFloatSource, so the two must keep the same order.
enum KmFloatKind : std::uint8_t { KmBridgeKind, KmLiftKind, KmElvKind };

// One term of the bob: k is the angle added per tick of the clock, where 0x10000 is a full turn,
// and a is the height of the swing. With k = 0xF0 (240) a swing takes about 273 ticks; with 0x13
// (19) it takes about 3449.
struct KmSine {
    std::uint32_t k;
    float a;
};
// The four amplitudes add up to 0.96, so the sines alone can't move the bridge further than that
// from its position; the spring comes on top.
constexpr KmSine KmBridgeBob[4] = {{0x3090, 0.12f}, {0xE90, 0.15f}, {0xF0, 0.19f}, {0x13, 0.5f}};
constexpr KmSine KmLiftBob[4] = {{0x3090, 0.10f}, {0xE90, 0.14f}, {0xF0, 0.15f}, {0x13, 0.30f}};
constexpr KmSine KmElvBob[4] = {{0x2BFD, 0.11f}, {0xE90, 0.15f}, {0xE5, 0.20f}, {0x29, 0.30f}};

constexpr const char* KmFloatSource[3] = {"o_km_bridge", "o_km_lift", "o_km_elv"};

// The elevator's six railing boxes: A's three, then B's three.
constexpr CollisionShape KmRail(float x, float y, float z, float a, float b, float c) {
    return {0, ColliFormBox, 0x77, 0, 0x2000, {x, y, z}, a, b, c, 0, 0, 0, 0};
}
// KmElvCollision moves entries 0 to 2 with railing A and 3 to 5 with railing B, so the order
// matters. It also overwrites the y centres given here on each update that reaches it.
constexpr CollisionShape KmElvShapes[6] = {
    KmRail(10, 4.75f, -39, 34, 4.75f, 1),   KmRail(10, 4.75f, 39, 34, 4.75f, 1),
    KmRail(39, 4.75f, 0, 1, 4.75f, 37),     KmRail(-39, 18.15f, 0, 1, 18.15f, 39),
    KmRail(-29, 18.15f, 39, 10, 18.15f, 1), KmRail(-29, 18.15f, -39, 10, 18.15f, 1)};

KmFloatKind KfKind(const Task* task) { return static_cast<KmFloatKind>(task->work->objectClass); }

KwVector KmAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// The model pointer may be read as a KwBasicModel only if the node's form says Basic, hence the
// test before the cast. Anything else counts as radius 0.
float KmModelRadius(const KwObject* node) {
    if (!node || !node->model || node->form != KwModelForm::Basic) return 0.0f;
    return static_cast<const KwBasicModel*>(node->model)->radius;
}

KwVector KmModelCentre(const KwObject* node) {
    if (!node || !node->model || node->form != KwModelForm::Basic) return {0.0f, 0.0f, 0.0f};
    return static_cast<const KwBasicModel*>(node->model)->centre;
}

float KmBobSines(const KmSine (&terms)[4], std::uint16_t clock) {
    float sum = 0.0f;
    // The product is cut to 16 bits, which is a whole number of turns. As k is an integer, the sum
    // also runs on without a jump when the 16-bit clock wraps from 65535 to 0.
    for (const KmSine& t : terms) sum += kwGetSine(static_cast<Angle>((t.k * clock) & 0xFFFFu)) * t.a;
    return sum;
}

// The bob of this update: the four sines, then the spring.
void KmBob(KelmoorFloat* f, const KmSine (&terms)[4], std::uint16_t clock) {
    f->bob = KmBobSines(terms, clock);
    // The speed is damped and pulled back by the old displacement first, then added to it. A kick
    // of -0.15 from rest gives speed -0.141 and spring -0.141, then speed -0.062 and spring
    // -0.203, and on the third update the speed turns positive. Callers start a dip or a hop just
    // by setting bobSpeed.
    f->bobSpeed = f->bobSpeed * 0.94f - f->spring * 0.5f;
    f->spring += f->bobSpeed;
    f->bob += f->spring;
}

// Moves the position toward the target by at most `step`; true on arrival.
bool KmMoveToward(TaskWork* w, const KwVector& target, float step) {
    const float dx = target.x - w->position.x, dy = target.y - w->position.y, dz = target.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Landing exactly on the target stops rounding errors from building up over many trips. The
    // test also catches a distance of 0, which would otherwise divide by zero below.
    if (d <= step) {
        w->position = {target.x, target.y, target.z};
        return true;
    }
    const float t = step / d;
    w->position.x += dx * t;
    w->position.y += dy * t;
    w->position.z += dz * t;
    return false;
}

// The land node's offset below the position: the elevator's stands 40 lower.
float KmNodeDrop(KmFloatKind kind) { return kind == KmElvKind ? 40.0f : kind == KmLiftKind ? -3.0f : 0.0f; }

// Puts the land node where the platform is seen, bob included; w->position itself stays free of
// the bob. For a lift at y = 100 with no bob the node stands at 103, the height at which
// KmLiftDisplay draws it.
void KmNodePlace(Task* task, KelmoorFloat* f) {
    const TaskWork* w = task->work;
    f->node.position = {w->position.x, w->position.y - KmNodeDrop(KfKind(task)) + f->bob, w->position.z};
}

// The carry: what the node moved this update, for every present player.
void KmCarry(Task* task, KelmoorFloat* f) {
    // Must run once per update, after the move and KmBob: the displacement is the difference from
    // the node position of the last call, so it holds both travel and bob. A second call in the
    // same update would overwrite it with zero.
    const KwVector before = f->lastNode;
    KmNodePlace(task, f);
    const KwVector d = {f->node.position.x - before.x, f->node.position.y - before.y, f->node.position.z - before.z};
    // Kept up to date even when there are no carry records, so that a later update doesn't hand
    // out several updates' motion at once.
    f->lastNode = f->node.position;
    CarryRecords* carry = CarryRecordsOf(task);
    if (!carry) return;
    for (int p = 0; p < 2; ++p) {
        if (!PlayerTaskWorks[p]) continue;
        CarryRecord& r = carry->player[p];
        // The platforms keep their heading while they move, so there is no turn to pass on.
        for (Angle& a : r.rotationDelta) a = 0;
        r.displacement = d;
    }
}

// Sets or clears flag 0x100 by whether a player is inside the model's bounding sphere widened by
// extra. The sphere is built from the node, so this belongs after KmCarry. Adding the model's
// centre matters for the elevator: its box is centred 37 above a node that stands 40 below the
// position.
void KmNearFlag(Task* task, const KelmoorFloat* f, float extra) {
    TaskWork* w = task->work;
    const KwVector c = KmModelCentre(&f->node);
    KwVector centre = {f->node.position.x + c.x, f->node.position.y + c.y, f->node.position.z + c.z};
    if (f->node.model && PlayerInSphere(&centre, KmModelRadius(&f->node) + extra)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// Called again on each update in range, so a platform that found the list absent or full gets in
// once there is room. The registered flag keeps it from being entered twice and tells the
// destructor whether there is an entry to remove.
void KmLandEnter(Task* task, KelmoorFloat* f) {
    if (f->registered || !f->node.model) return;
    if (!DynamicLandList || DynamicLandCount >= DynamicLandMax) return;
    DynamicLandAdd(0x08000001u | LandSizeClass(KmModelRadius(&f->node) + 15.0f, LandSizeWide), &f->node, task);
    f->registered = true;
}

void KmFloatDestructor(Task* task) {
    // Read straight from auxWork, since KelmoorFloatOf depends on the destructor slot, which is
    // already cleared by now.
    auto* f = reinterpret_cast<KelmoorFloat*>(task->auxWork);
    const TaskWork* w = task->work;
    // Empties this task's slot in the shared list, so that no pointer to a dead task stays there.
    for (Task*& mover : KelmoorMovers)
        if (mover == task) mover = nullptr;
    // Bit 0 is the far station, bit 1 the held state, so an elevator held at the far end saves 3.
    // The mode flips on arrival, so a platform removed in mid-travel is saved at the station it
    // left.
    if (w) KelmoorSave(task, static_cast<std::uint8_t>((w->subMode == 2 ? 2 : 0) + (w->mode == 2 ? 1 : 0)));
    if (f) {
        // The land list was given the address of the node inside this record, so the entry has to
        // go before the memory is freed.
        if (f->registered) DynamicLandRemove(task, &f->node);
        MemFree(f, KmFloatSource[w ? KfKind(task) : 0], 2);
    }
    task->auxWork = nullptr;
}

void KfDust(const TaskWork* w, const KwVector& local, float hx, float hz, float speed, float density, float size,
            bool fast) {
    // The offset is in the platform's own frame and is turned by its heading, as is the ring
    // itself.
    const KwVector at = KelmoorFramePoint(w, local);
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    if (fast) DustPtclBoxRingFast(&at, hx, hz, angles, speed, density, size);
    else DustPtclBoxRing(&at, hx, hz, angles, speed, density, size);
}

void KfSound(Task* task, int id, int volume, int frames) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(id, at, task, 1, volume, frames);
}

// ---- The bridge ------------------------------------------------------------------------------------

// Player 1 on the platform's local +x side; no player 1, no crossing.
bool KmPlayerOnPlusSide(const TaskWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return false;
    const float dx = p->position.x - w->position.x, dz = p->position.z - w->position.z;
    const Angle h = static_cast<Angle>(w->rotation[1]);
    // The local x of a point turned by the heading about y.
    return dx * kwGetCosine(h) - dz * kwGetSine(h) > 0.0f;
}

// Mode is the station (1 start, 2 far) and subMode the activity (0 waiting, 1 crossing). While
// crossing, mode still names the station left behind, and so picks the target. The closing order
// is fixed: KmBob before KmCarry, which places the node with the new bob, and KmNearFlag last, as
// it reads that node.
void KmBridgeExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    auto* f = KelmoorFloatOf(task);
    if (!f) return;
    KmLandEnter(task, f);
    if (w->subMode == 1) {
        const KwVector& target = w->mode == 1 ? f->far : f->start;
        // The stations lie 140 apart, so at 1.5 per update a crossing ends on the 94th: 93 steps
        // cover 139.5 and the last 0.5 is snapped.
        if (KmMoveToward(w, target, 1.5f)) {
            KfDust(w, {-67.5f, 0.0f, 0.0f}, 128.0f, 33.0f, 7.0f, 0.7f, 0.1f, true);
            w->subMode = 0;
            w->mode = w->mode == 1 ? 2 : 1;
            f->bobSpeed = 0.3f;
        }
    } else if (w->subMode == 0) {
        const bool moverNear = KelmoorWaitingMoverNear(KmAt(w));
        // The bridge wants to go out while a waiting mover is near and to come back when none is.
        const bool wants = (moverNear && w->mode == 1) || (!moverNear && w->mode == 2);
        if (wants) {
            // The id field counts updates without such a wish, up to 120. KmFloatInit starts it at
            // 120, so the first wish passes this test at once.
            if (w->id > 119 && KmPlayerOnPlusSide(w)) {
                KfDust(w, {-67.5f, 0.0f, 0.0f}, 135.0f, 33.0f, 7.0f, 0.7f, 0.1f, true);
                w->subMode = 1;
                f->bobSpeed = -0.15f;
            }
            w->id = 0;
        } else if (w->id < 120) {
            ++w->id;
        }
    }
    // The clock stands still at a station, which freezes the sines at their last value; the spring
    // goes on settling there.
    if (w->subMode != 0) ++w->timer;
    KmBob(f, KmBridgeBob, w->timer);
    KmCarry(task, f);
    KmNearFlag(task, f, 15.0f);
}

void KmBridgeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KelmoorFloat* f = KelmoorFloatOf(task);
    if (!f) return;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(KelmoorTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + f->bob, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(KelmoorModel(KmBridge));
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

// ---- The lift --------------------------------------------------------------------------------------

// The lift's square ring: stage 11's lift ring (the size is the given value).
void KmLiftDust(Task* task, float size) { ObjDustSquare(task, size, 0.7f); }

// Waits in subMode 0 and travels in subMode 1, with mode as the station, as on the bridge. At the
// start a rider sends it up; at the far end it returns once it has been empty long enough. Here id
// counts empty updates and stand counts updates with a rider; each resets the other.
void KmLiftExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    auto* f = KelmoorFloatOf(task);
    if (!f) return;
    KmLandEnter(task, f);
    if (w->subMode == 0) {
        int rider = -1;
        // Player 0 wins if both stand on the lift; the rider's index also picks who gets the
        // vibration.
        for (int p = 0; p < 2 && rider < 0; ++p)
            if (PlayerOnObject(p, task)) rider = p;
        if (rider >= 0) {
            if (f->stand < 10000) ++f->stand;
            // A small dip and dust answer the first step onto a lift that has been empty for more
            // than 30 updates, so hopping off and on doesn't repeat them.
            if (f->stand == 1 && w->id > 30 && w->mode == 1) {
                KmLiftDust(task, 3.0f);
                f->bobSpeed = -0.08f;
            }
            w->id = 0;
        } else {
            f->stand = 0;
            ++w->id;  // a byte: wraps at 256
        }
        // Leaving the start takes 31 updates in a row with a rider, as one empty update sets stand
        // back to 0. Leaving the far end takes 91 empty ones, well before the byte can wrap.
        if ((w->mode == 1 && f->stand >= 31) || (w->mode == 2 && w->id >= 91)) {
            KmLiftDust(task, 7.0f);
            if (w->mode == 1 && rider >= 0) VibRequest(rider, 10, 30, 2);
            w->subMode = 1;
            f->bobSpeed = -0.15f;
            f->stand = 0;
            w->id = 0;
        }
    } else if (w->subMode == 1) {
        const KwVector& target = w->mode == 1 ? f->far : f->start;
        // With scale.x = 80 the climb is 100 units, which takes about 200 updates at this step.
        if (KmMoveToward(w, target, 0.5f)) {
            KmLiftDust(task, 7.0f);
            w->subMode = 0;
            w->mode = w->mode == 1 ? 2 : 1;
            KfSound(task, 0x1021, 100, 60);
            f->bobSpeed = 0.3f;
        } else {
            KfSound(task, 0x1020, 100, w->mode == 1 ? 3 : 60);
        }
    }
    if (w->subMode != 0) ++w->timer;
    KmBob(f, KmLiftBob, w->timer);
    KmCarry(task, f);
    KmNearFlag(task, f, 15.0f);
}

void KmLiftDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KelmoorFloat* f = KelmoorFloatOf(task);
    if (!f) return;
    const Angle h = static_cast<Angle>(w->rotation[1]);
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(KelmoorTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The shaft stays at the start position without bob; only the platform below follows the
    // motion.
    kwTranslateMatrix(m, f->start.x, f->start.y, f->start.z);
    if (h != 0) kwRotateMatrixY(m, h);
    EpDrawModel(KelmoorModel(KmLiftShaft));
    kwPopMatrixStack();
    kwPushMatrixStack();
    m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + f->bob + 3.0f, w->position.z);
    if (h != 0) kwRotateMatrixY(m, h);
    EpDrawModel(KelmoorModel(KmLift));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// ---- The elevator ----------------------------------------------------------------------------------

KwVector KmElvDestination(const TaskWork* w) { return {w->scale.x, w->scale.y, w->scale.z}; }

// Runs whenever the elevator isn't travelling. At the start station both railings sink, at the far
// one just B. The early returns hold back the boarding test until they are down, so a ride can't
// begin while a railing is still sinking.
void KmElvSinkRailings(Task* task, KelmoorFloat* f) {
    TaskWork* w = task->work;
    if (w->mode == 1) {
        if (f->railA > KelmoorRailADown || f->railB > KelmoorRailBDown) {
            f->railA = std::max(f->railA - 0.2f, KelmoorRailADown);
            f->railB = std::max(f->railB - 0.2f, KelmoorRailBDown);
            // Reached just on the update in which the last railing touches down, since the next
            // one skips this branch; the sound is therefore requested once.
            if (f->railA <= KelmoorRailADown && f->railB <= KelmoorRailBDown) KfSound(task, 0x1021, 0, 60);
            return;
        }
    } else if (f->railB > KelmoorRailBDown) {
        f->railB = std::max(f->railB - 0.2f, KelmoorRailBDown);
        if (f->railB <= KelmoorRailBDown) KfSound(task, 0x1021, 0, 60);
        return;
    }
    // A held elevator (subMode 2) lowers its railings but goes no further, so riders can't start
    // it.
    if (w->subMode != 0) return;
    int rider = -1;
    for (int p = 0; p < 2 && rider < 0; ++p)
        if (PlayerOnObject(p, task)) rider = p;
    if (rider < 0) {
        if (w->id < 120) ++w->id;
        return;
    }
    // A ride needs 120 empty updates before someone steps on. As id is cleared while a rider
    // stands here, passengers who stay aboard after arrival don't send the elevator straight back.
    if (w->id > 119) {
        w->subMode = 1;
        f->bobSpeed = -0.3f;
        KfDust(w, {0.0f, 0.0f, 0.0f}, 40.0f, 40.0f, 5.0f, 0.5f, 0.1f, true);
        KfSound(task, 6, 0, 60);
        VibRequest(rider, 10, 30, 2);
    }
    w->id = 0;
}

void KmElvTravel(Task* task, KelmoorFloat* f) {
    TaskWork* w = task->work;
    f->railA = std::min(f->railA + 0.2f, 0.0f);
    f->railB = std::min(f->railB + 0.32f, 0.0f);
    // The cabin waits until both railings are fully up. They rise at different rates, and the
    // clamp to 0 lets the quicker one wait for the other.
    if (f->railA < 0.0f || f->railB < 0.0f) return;
    // KmElvExec starts counting after this call once both railings are up, so timer is 0 on the
    // first moving update and this stronger vibration comes once per ride.
    if (w->timer == 0)
        for (int p = 0; p < 2; ++p)
            if (PlayerOnObject(p, task)) VibRequest(p, 10, 30, 6);
    // The destination is a world position held in the placement's scale fields, so the heading has
    // no part in it and f->far stays unused for this kind.
    const KwVector target = w->mode == 1 ? KmElvDestination(w) : f->start;
    if (!KmMoveToward(w, target, 0.6f)) {
        KfSound(task, 0x0A, 0, 20);
        // Riders feel a pulse at 18, 36, 54 and so on; the first test keeps out 0, which is also a
        // multiple of 18.
        if (w->timer > 15 && w->timer % 18 == 0)
            for (int p = 0; p < 2; ++p)
                if (PlayerOnObject(p, task)) VibRequest(p, 10, 30, 1);
        return;
    }
    w->mode = w->mode == 1 ? 2 : 1;
    // Bit 0 of rotation[0] makes the ride one-way: subMode 2 holds the elevator here, and the
    // saved state restores the hold after a respawn.
    w->subMode = (w->rotation[0] & 1) ? 2 : 0;
    w->timer = 0;
    f->bobSpeed = 0.5f;
    KfDust(w, {0.0f, 0.0f, 0.0f}, 42.0f, 40.0f, 7.0f, 0.7f, 0.15f, false);
    KfSound(task, 0x0B, 0, 60);
    KfSound(task, 0x1021, 0, 60);
}

void KmElvCollision(Task* task, const KelmoorFloat* f) {
    CollisionRecord* record = task->work->collision;
    if (!record || record->shapeCount < 6) return;
    // The shapes are placed from w->position, which lacks the bob, so it is added here to keep the
    // railings level with the drawn cabin.
    for (int i = 0; i < 3; ++i) record->shapes[i].centre.y = f->bob + f->railA + 4.25f;
    for (int i = 3; i < 6; ++i) {
        CollisionShape& s = record->shapes[i];
        s.centre.y = f->bob + f->railB + 17.65f;
        // Railing B fully down is switched off.
        if (f->railB == KelmoorRailBDown) s.flags |= ColliShapeDisabled;
        else s.flags &= ~ColliShapeDisabled;
    }
    ColliRegister(task);
}

// The railings and travel come first, as the clock, the carry and the collision below all use
// their results. The clock runs only with both railings up, so the sines rest while they rise
// before a ride.
void KmElvExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    auto* f = KelmoorFloatOf(task);
    if (!f) return;
    KmLandEnter(task, f);
    if (w->subMode != 1) KmElvSinkRailings(task, f);
    else KmElvTravel(task, f);
    if (w->subMode != 0 && f->railA >= 0.0f && f->railB >= 0.0f) ++w->timer;
    KmBob(f, KmElvBob, w->timer);
    KmCarry(task, f);
    KmNearFlag(task, f, 30.0f);
    KmElvCollision(task, f);
}

void KmElvDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KelmoorFloat* f = KelmoorFloatOf(task);
    if (!f) return;
    kwSetTextureList(KelmoorTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + f->bob, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(KelmoorModel(KmElvCabin));
    kwTranslateMatrix(m, 0.0f, f->railA, 0.0f);
    EpDrawModel(KelmoorModel(KmElvRailA));
    // The matrix already holds railing A's offset, so only the difference is added. With A at -5
    // and B at -20 this moves a further -15.
    kwTranslateMatrix(m, 0.0f, f->railB - f->railA, 0.0f);
    EpDrawModel(KelmoorModel(KmElvRailB));
    kwPopMatrixStack();
}

// ---- Shared init -----------------------------------------------------------------------------------

KelmoorFloat* KmFloatInit(Task* task, KmFloatKind kind) {
    if (KelmoorOutOfRange(task)) return nullptr;
    TaskWork* w = task->work;
    auto* f = static_cast<KelmoorFloat*>(MemCalloc(1, sizeof(KelmoorFloat), KmFloatSource[kind], 1));
    // Leaving before the destructor is set means KelmoorFloatOf won't take this task for a
    // platform.
    if (!f) return nullptr;
    task->auxWork = reinterpret_cast<AuxWork*>(f);
    task->destructor = KmFloatDestructor;
    w->objectClass = kind;
    w->mode = 1;
    f->start = KmAt(w);
    // The counters start nearly or fully run out: the bridge and elevator can go at once, and a
    // lift restored at its far end returns on its first empty update.
    w->id = kind == KmLiftKind ? 90 : 120;
    return f;
}

// The restore of a respawn (bit 0: at the far station, bit 1: held), then the
// land node from its template.
void KmFloatPlace(Task* task, KelmoorFloat* f, const KwVector& far, KelmoorLandId land) {
    TaskWork* w = task->work;
    if (task->setStatus) {
        const std::uint8_t saved = KelmoorSaved(task);
        // A saved 3 gives mode 2 and subMode 2, the far station and held; 0 gives mode 1, waiting
        // at the start.
        w->mode = static_cast<std::uint8_t>(1 + (saved & 1));
        if (saved & 2) w->subMode = 2;
    }
    const KwVector at = w->mode == 2 ? far : f->start;
    w->position = {at.x, at.y, at.z};
    // A copy, because the template is shared: position, angles and flags are changed per platform,
    // while the model behind it stays common.
    f->node = *KelmoorLand(land);
    f->node.flags &= ~3u;
    f->node.angles[0] = f->node.angles[2] = 0;
    f->node.angles[1] = static_cast<Angle>(w->rotation[1]);
    KmNodePlace(task, f);
    // Without this the first KmCarry would measure from a stale point and could throw the players
    // by the platform's whole distance from it.
    f->lastNode = f->node.position;
    KmLandEnter(task, f);
}

} // namespace

// The destructor doubles as the type mark: auxWork is read as a KelmoorFloat only for tasks set up
// by KmFloatInit, and other tasks or null give null.
KelmoorFloat* KelmoorFloatOf(const Task* task) {
    return task && task->destructor == KmFloatDestructor ? reinterpret_cast<KelmoorFloat*>(task->auxWork) : nullptr;
}

void ObjectKmBridge(Task* task) {
    KelmoorFloat* f = KmFloatInit(task, KmBridgeKind);
    if (!f) return;
    f->far = KelmoorFramePoint(task->work, {-140.0f, 0.0f, 0.0f});
    task->exec = KmBridgeExec;
    task->display = KmBridgeDisplay;
    KmFloatPlace(task, f, f->far, KmLandBridge);
}

void ObjectKmLift(Task* task) {
    KelmoorFloat* f = KmFloatInit(task, KmLiftKind);
    if (!f) return;
    // The climb is straight up, 20 more than the placement's scale.x, so the heading doesn't
    // affect it.
    f->far = KelmoorFramePoint(task->work, {0.0f, task->work->scale.x + 20.0f, 0.0f});
    task->exec = KmLiftExec;
    task->display = KmLiftDisplay;
    KmFloatPlace(task, f, f->far, KmLandLift);
}

void ObjectKmElv(Task* task) {
    KelmoorFloat* f = KmFloatInit(task, KmElvKind);
    if (!f) return;
    task->exec = KmElvExec;
    task->display = KmElvDisplay;
    KmFloatPlace(task, f, KmElvDestination(task->work), KmLandElv);
    // Railing A starts down, B up (it sinks on the first updates).
    f->railA = KelmoorRailADown;
    f->railB = 0.0f;
    ColliInit(task, KmElvShapes, 6, 4);
    for (Task*& mover : KelmoorMovers)
        if (!mover) {
            // Takes the first free slot; with none free the elevator still runs but isn't listed.
            // KmFloatDestructor empties the slot again.
            mover = task;
            break;
        }
}
