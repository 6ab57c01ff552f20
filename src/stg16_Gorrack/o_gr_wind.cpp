// The wind currents: invisible columns of rising air. A player inside is
// lifted by a pulse that weakens with height, drawn toward the axis of a cone,
// switched into the wind action after a while or when rising fast, and feels
// the pad on entering. Each column that is not fixed blows rock debris from
// its foot (o_gr_flyingrock.cpp) and owns the pieces.
#include "src/stg16_Gorrack/GorrackWind.h"

#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg16_Gorrack/WindLift.h"
#include "src/stg34_BastrelTavik/VibSlight.h"

#include <algorithm>
#include <cmath>

namespace {

inline constexpr std::uint8_t WindFixed = 1;

// Gathers the placement fields the shape tests need. It is rebuilt from the task on every use, so
// nothing is stored that could go out of date.
GorrackWindShape ShapeOf(const TaskWork* w) {
    return {w->position.y, w->scale.y, w->scale.x, w->scale.z, (w->rotation[0] & WindFixed) != 0};
}

// The column owns its debris. Each FlyingRockFree must unlink the piece from the list, since the
// loop runs until the head is null, and the column's block goes last.
void WindDestruct(Task* task) {
    GorrackWindWork* ww = GorrackWindWorkOf(task);
    if (!ww) return;
    while (ww->head) FlyingRockFree(ww->head);
    MemFree(ww, __FILE__, __LINE__);
    task->userData.pointer = nullptr;
}

void WindDisp(Task* task) {
    const GorrackWindWork* ww = GorrackWindWorkOf(task);
    if (!ww) return;
    for (FlyingRock* r = ww->head; r; r = FlyingRockNext(r)) FlyingRockDraw(r);
}

// One player's frame in the column (step 2 of the exec).
void WindPlayer(Task* task, GorrackWindWork* ww, int p) {
    // Works on one player in a fixed order: inside test, entry rumble, push, forced wind action,
    // then the speed limits, which have to come last to hold for whatever was set before.
    TaskWork* w = task->work;
    TaskWork* pw = PlayerTaskWorks[p];
    CharacterWork* cw = PlayerCharacterWorks[p];
    VelocityWork* vw = PlayerVelocityWorks[p];
    if (!pw) return;
    const std::uint32_t bit = 1u << p;
    // The column's own work fields hold the rising counters, subMode for player 1 and id for
    // player 2; the inside flags sit as two bits in rotation[2].
    std::uint8_t& counter = p == 0 ? w->subMode : w->id;
    const GorrackWindShape shape = ShapeOf(w);
    const float dx = pw->position.x - w->position.x, dz = pw->position.z - w->position.z;
    const float sum = dx * dx + dz * dz;
    const float d = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    const bool cone = GorrackWindIsCone(shape, pw->position.y);
    const bool inside = cone ? GorrackWindInCone(shape, pw->position.y, d) : GorrackWindInCylinder(shape, pw->position.y, d);
    if (!inside) {
        w->rotation[2] &= ~static_cast<std::int32_t>(bit);
        counter = 0;
        return;
    }
    // The bit is still clear only on the frame of entry, so the rumble comes once per visit and
    // again after leaving and returning.
    if (!(w->rotation[2] & static_cast<std::int32_t>(bit))) VibRequest(p, 0, 10, 6);
    w->rotation[2] |= static_cast<std::int32_t>(bit);
    const float lift = WindLift(task, p);
    float pushX = 0.0f, pushZ = 0.0f;
    if (cone) {
        const float apex = w->position.y + GorrackWindApex(shape);
        KwVector v = {w->position.x - pw->position.x, apex - pw->position.y, w->position.z - pw->position.z};
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Level with the apex (or on it) there is no way up: no push.
        if (len > 0.0f && v.y != 0.0f) {
            // Pulls sideways in proportion to the slope toward the apex. A player 10 units off the
            // axis and 100 below the apex with a lift of 0.1 gets 2.5 * 0.1 * 10 / 100 = 0.025.
            pushX = 2.5f * lift * v.x / v.y;
            pushZ = 2.5f * lift * v.z / v.y;
        }
    }
    PlayerVelocityView* velocity = vw ? PlayerVelocityOf(vw) : nullptr;
    // In mode 78 the sideways speed is removed and the vertical speed damped by a tenth each
    // frame, leaving movement to the push.
    if (pw->mode == 78 && velocity) PlayerSetVelocity(p, 0.0f, 0.9f * velocity->velocity.y, 0.0f);
    const bool jumpHeld = (PadStates[p].held & PadA) != 0;
    const bool rising = pw->mode == 6 || pw->mode == 78 || (pw->mode == 59 && cw && cw->localVelocity.x < 0.3f);
    // The sum is made as an int and held at 127, so the byte cannot wrap back to 0 during a long
    // ride.
    if (rising) counter = static_cast<std::uint8_t>(std::min(counter + 1, 127));
    else if (!jumpHeld) counter = 0;
    // Either an upward speed above 2 or 30 counted frames brings on the wind action. With the
    // button held the counter is kept, so the request is repeated on the next frame.
    if ((velocity && velocity->velocity.y > 2.0f) || counter >= 30) {
        PlayerForceAction(p, PlayerForceWind, 0);
        if (!jumpHeld) counter = 0;
    }
    if (velocity) {
        // A player in mode 59 whose sub-mode is not the wind action gets a slightly stronger lift
        // and no pull to the axis.
        if (pw->mode == 59 && pw->subMode != PlayerForceWind) {
            velocity->push = {0.0f, 1.1f * lift, 0.0f};
        } else {
            velocity->push = cone ? KwVector{pushX, lift, pushZ} : KwVector{0.0f, lift, 0.0f};
            if (pw->mode == 10) {
                const float last = p == 0 ? ww->y1Last : ww->y2Last;
                // Compares with the height stored at the end of the previous exec, so only a
                // player rising less than 2 units in a frame gets the slight rumble.
                const bool slow = pw->position.y - last < 2.0f;
                bool fields = true;
                if (p == 0 && cw) {
                    const float f1 = cw->motion.frame, f2 = cw->motion.previousFrame;
                    // Player 1's rumble is also tied to the animation: in a cone it comes as the
                    // frame passes zero, in a cylinder while the frame is exactly zero. Player 2
                    // has no such condition.
                    fields = cone ? (f2 <= 0.0f && f1 > 0.0f) : f1 == 0.0f;
                }
                if (slow && fields) GorrackVibSlight(p);
            }
        }
        velocity->velocity.y = std::min(velocity->velocity.y, 3.0f);
        // Limits the push however strong the pulse is: a lift of 0.2 is cut to 0.175.
        velocity->push.y = std::min(velocity->push.y, 0.175f);
    }
    if (pw->position.y > 1110.0f) pw->position.y = 1110.0f;
}

} // namespace

GorrackWindWork* GorrackWindWorkOf(const Task* task) {
    return task ? static_cast<GorrackWindWork*>(task->userData.pointer) : nullptr;
}

int GorrackWindDebrisLive(const Task* wind) { return wind && wind->work ? wind->work->timer : 0; }

int GorrackWindDebrisChildren(const Task* wind) {
    const GorrackWindWork* ww = GorrackWindWorkOf(wind);
    return ww ? ww->children : 0;
}

FlyingRock* FlyingRockHead(const Task* wind) {
    const GorrackWindWork* ww = GorrackWindWorkOf(wind);
    return ww ? ww->head : nullptr;
}

void GorrackVibSlight(int player) { VibSlightCreate(player); }

// Prepares a column: owns a zeroed block and clears the work fields that WindPlayer and the debris
// count use, since the placement may have left values in them.
void ObjectGrWind(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* ww = static_cast<GorrackWindWork*>(MemCalloc(1, sizeof(GorrackWindWork), __FILE__, __LINE__));
    if (!ww) return;
    task->userData.pointer = ww;
    task->exec = GorrackWindExec;
    task->display = WindDisp;
    task->destructor = WindDestruct;
    TaskWork* w = task->work;
    w->subMode = 0;
    w->id = 0;
    w->timer = 0;
    w->rotation[2] = 0;
    // Both heights start equal to the player's own, so the first frame sees no jump from zero.
    if (const TaskWork* p1 = PlayerTaskWorks[0]) ww->y1Before = ww->y1Last = p1->position.y;
    if (TwoPlayerMode)
        if (const TaskWork* p2 = PlayerTaskWorks[1]) ww->y2Before = ww->y2Last = p2->position.y;
}

// Players come first, debris next and the height record last; recording earlier would make every
// rise seen by WindPlayer zero.
void GorrackWindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    GorrackWindWork* ww = GorrackWindWorkOf(task);
    if (!ww) return;
    TaskWork* w = task->work;
    const int players = TwoPlayerMode ? 2 : 1;
    for (int p = 0; p < players; ++p) WindPlayer(task, ww, p);
    // Debris from the foot while the column is not fixed.
    if (!(w->rotation[0] & WindFixed) && w->timer - ww->children < FlyingRockLimit &&
        GorrackRandom() < (TwoPlayerMode ? 0.15f : 0.4f)) {
        const float r1 = w->scale.z;
        // The cosine of a random angle within a quarter turn favours the rim: a random 0.5 still
        // gives about 0.71 of the radius. The radius is drawn in by 5 units when it is wide
        // enough.
        const float r = (r1 > 5.0f ? r1 - 5.0f : r1) *
                        kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(GorrackRandom() * 16384.0f)));
        const Angle a = static_cast<Angle>(static_cast<std::int32_t>(GorrackRandom() * 65536.0f));
        // Pieces start 40 units below the foot, spread around the axis.
        const KwVector at = {w->position.x + kwGetCosine(a) * r, w->position.y - 40.0f, w->position.z + kwGetSine(a) * r};
        FlyingRockSpawn(&at, task);
    }
    // A piece may free itself: take the next link first.
    for (FlyingRock* r = ww->head; r;) {
        FlyingRock* next = FlyingRockNext(r);
        FlyingRockMove(r);
        r = next;
    }
    if (const TaskWork* p1 = PlayerTaskWorks[0])
        if (p1->position.y != ww->y1Last) {
            // Updated only when the height changed, so y1Before keeps the last differing height
            // even while the player hangs still.
            ww->y1Before = ww->y1Last;
            ww->y1Last = p1->position.y;
        }
    if (TwoPlayerMode)
        if (const TaskWork* p2 = PlayerTaskWorks[1])
            if (p2->position.y != ww->y2Last) {
                ww->y2Before = ww->y2Last;
                ww->y2Last = p2->position.y;
            }
}
