// The rail carriers of stage 12: the truck (TRUCK) and the flat carriers, bare
// (CONTB) or loaded with a container (CONTA, CONTC). Each runs back and forth
// on a straight rail as moving land the walker rides; the truck and the
// containers break under fire, give 20 points once and stay broken when they
// come back into range.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// The last three numbers are half sizes: the truck's 13, 5, 18 about y 4 reach from y -1 to 9 and
// over the same x and z as its land box.
constexpr CollisionShape ArBox(float x, float y, float z, float a, float b, float c) {
    return {0, ColliFormBox, 0x77, 0, 0, {x, y, z}, a, b, c, 0, 0, 0, 0};
}

// The table below is indexed directly by CarrierKind, so its rows must keep that enum's order. The
// margin is added to the land radius for the player-near test in CarrierFollow.
struct CarrierKindRow {
    ArmorithLandId land;
    float nearMargin;
    CollisionShape shapes[2];
    int shapeCount;
    bool alongX;  // CONTC's rail runs along its local x axis
};

const CarrierKindRow CarrierKinds[4] = {
    {ArLandTruck, 5.0f, {ArBox(0, 4, 0, 13, 5, 18), {}}, 1, false},
    {ArLandContA, 15.0f, {ArBox(0, 1, 0, 8, 2, 8), ArBox(0, 10, 0.75f, 9, 9, 9)}, 2, false},
    {ArLandContB, 5.0f, {ArBox(0, 0, 0, 8, 2, 10), {}}, 1, false},
    {ArLandContC, 15.0f, {ArBox(0, 1, -10, 18, 1, 8), ArBox(14.75f, 12, -10.75f, 9, 9, 9)}, 2, true},
};

// The carrier's own record with its writable collision shapes (a broken
// container switches its shape off).
struct CarrierRecord {
    // The work must stay the first member: userData holds the record's address, CarrierWorkOf
    // reads it as a CarrierWork, and the destructor and ContainerBreakStep cast it back to the
    // record.
    CarrierWork work;
    CollisionShape shapes[2];
};

// TaskWork's id serves as the break counter: 0 is intact, 1 is the step of the break, and it then
// climbs to these ceilings and stays there, so it never returns to 0.
constexpr std::uint8_t TruckBroken = 100;
constexpr std::uint8_t ContainerBroken = 60;

// A full turn is 65536 units. At a quarter turn the sine is 1 and the cosine 0, so an offset of
// (0, 0, 10) becomes (10, 0, 0).
KwVector TurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The task's own position stays fixed as the middle of the rail; what moves is the offset, kept in
// the rail's local axes and turned into the world here.
KwVector LandAt(const TaskWork* w, const CarrierWork* c) {
    const KwVector turned = TurnY(c->offset, w->rotation[1]);
    return {w->position.x + turned.x, w->position.y + turned.y, w->position.z + turned.z};
}

float Random01() { return static_cast<float>(GameRand()) / 32768.0f; }

// Has to run after the rail step and the bounce, since it turns the new offset into the land's
// position and takes the difference from the last place as the riders' displacement. The rail
// never turns its carrier, so the rotation deltas are zero.
void CarrierFollow(Task* task, CarrierWork* c) {
    TaskWork* w = task->work;
    const KwVector at = LandAt(w, c);
    const KwVector moved = {at.x - c->lastPlace.x, at.y - c->lastPlace.y, at.z - c->lastPlace.z};
    c->land.position = at;
    c->lastPlace = at;
    // Riders are carried by the displacement; both records say the same.
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        for (CarryRecord& r : carry->player) {
            r.displacement = moved;
            r.rotationDelta[0] = r.rotationDelta[1] = r.rotationDelta[2] = 0;
        }
    }
    const float margin = CarrierKinds[c->kind].nearMargin;
    const float radius = ArmorithLandRadius(CarrierKinds[c->kind].land);
    if (PlayerInSphere(&at, radius + margin)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// An id other than 0 is saved as set status 1, which CarrierInit reads as already broken; a bare
// carrier cannot break and saves nothing. The land must be taken out of the register before the
// memory goes, because the land object lies inside the record being freed.
void CarrierDestructor(Task* task) {
    CarrierWork* c = CarrierWorkOf(task);
    if (!c) return;
    if (task->setStatus && task->work && task->work->id != 0 && c->kind != CarrierContB) task->setStatus->state = 1;
    if (c->registered) DynamicLandRemove(task, &c->land);
    MemFree(reinterpret_cast<CarrierRecord*>(c), "o_ar_carrier", 1);
    task->userData.pointer = nullptr;
}

void CarrierRunningSe(Task* task, CarrierWork* c) {
    if (!CarrierRunningSound(c->kind)) return;
    const float at[3] = {c->land.position.x, c->land.position.y, c->land.position.z};
    if (c->kind == CarrierTruck) SeRequestAtTimed(0, at, task, 1, 0, 10);
    else SeRequestAtTimed(4, at, task, 1, 0, 5);
}

// The truck's break and the wreck's puffs.
void TruckBreakStep(Task* task, CarrierWork* c) {
    // A raised subMode starts the break. Moving id to 1 in the same step makes the score count
    // once, and freeing the hit child ends the truck's life as a target. The upward speed of 2 is
    // used by TruckBounce from the next step on.
    TaskWork* w = task->work;
    if (w->id == 0 && w->subMode) {
        c->verticalSpeed = 2.0f;
        w->id = 1;
        ScoreAdd(20);
        if (c->hitChild) {
            TaskFree(c->hitChild);
            c->hitChild = nullptr;
        }
    }
    if (w->id == 0) return;
    const KwVector body = c->land.position;
    if (w->id == 1) {
        const KwVector puffAt = {body.x, body.y + c->offset.y + 2.0f, body.z};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        BombPtclCreate(&puffAt, &still, 14.0f);
        // The body bursts into four pieces thrown up and along the travel.
        static EfCrash3DPart parts[4];
        // The pieces form a two by two block: x is -6 or 6, y is 4 for the first pair and 8 for
        // the second.
        for (int i = 0; i < 4; ++i)
            parts[i] = {ArmorithObjTexList(), ArmorithModel(ArFragment),
                        {static_cast<float>(i % 2) * 12.0f - 6.0f, 4.0f + 4.0f * static_cast<float>(i / 2), 0.0f},
                        {0, 0, 0}};
        // The stored speed is measured along the direction of travel, so it changes sign on the
        // way back (mode 2).
        const float along = w->mode == 2 ? -c->speed : c->speed;
        const KwVector v = {0.0f, 2.5f, along};
        EfCrash3DObjectEx(static_cast<Angle>(w->rotation[1]), &body, parts, 4, 0.4f, 0.8f, body.y + c->offset.y - 1.0f,
                          &v, 0x70u | EfCrashGcModel, 50.0f);
        const float at[3] = {body.x, body.y, body.z};
        SeRequestAt(1, at, task, 1, 0);
    } else if (Random01() < 0.5f && c->offset.y > 0.1f) {
        const KwVector dustAt = {body.x + (Random01() * 20.0f - 10.0f), body.y + c->offset.y + 1.0f + Random01() * 2.0f,
                                 body.z + (Random01() * 20.0f - 10.0f)};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        DustPtclCreate(&dustAt, &still, 10.0f);
    }
    // Leaves 1 at once, so the burst above happens in a single step; stopping at the ceiling keeps
    // the counter from wrapping back to intact.
    if (w->id < TruckBroken) ++w->id;
}

// Shape 1 is the container and shape 0 the flat carrier below it. Switching off shape 1 alone lets
// the carrier stay solid after the break.
void ContainerBreakStep(Task* task, CarrierWork* c) {
    TaskWork* w = task->work;
    auto* record = reinterpret_cast<CarrierRecord*>(c);
    if (c->colliChild && w->id == 0) {
        ColliHitCursorReset();
        const CollisionHit* hit = ColliFindKind1Hit(c->colliChild);
        if (hit && hit->other) {
            record->shapes[1].flags |= ColliShapeDisabled;
            w->subMode = 1;
        }
    }
    if (w->subMode && w->id == 0) {
        static EfCrash3DPart parts[12];
        // Spreads twelve pieces over the container: x steps through -6, 0, 6, y through 2, 8, 14,
        // and z is -3 or 3. Piece 7, for example, starts at (0, 8, -3).
        for (int i = 0; i < 12; ++i)
            parts[i] = {ArmorithObjTexList(), ArmorithModel(ArFragment),
                        {static_cast<float>(i % 3) * 6.0f - 6.0f, 2.0f + 6.0f * static_cast<float>(i / 4),
                         static_cast<float>((i / 3) % 2) * 6.0f - 3.0f},
                        {0, 0, 0}};
        const KwVector at = c->land.position;
        const KwVector v = {0.0f, 0.8f, 0.0f};
        // The lowest bit of rotation[0] is a setting here, not an angle: when set, the pieces get
        // the carrier's height as their floor, otherwise one 10000 lower, so that they drop past
        // the rail.
        const float floor = (w->rotation[0] & 1) ? at.y : at.y - 10000.0f;
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 12, 0.7f, 0.5f, floor, &v,
                        0x2030u | EfCrashGcModel);
        w->id = 1;
        ScoreAdd(20);
        const float se[3] = {at.x, at.y, at.z};
        SeRequestAtTimed(0x1010, se, task, 1, 0x7F, 80);
        return;
    }
    if (w->id != 0 && w->id < ContainerBroken) ++w->id;
}

// The order matters: the rail step and the bounce change the offset, and CarrierFollow turns it
// into a place last. The children, sounds and break effects in between therefore use the land
// position of the step before. Sound is requested only while the timer is 0, so a carrier waiting
// at the end of its rail is silent.
void CarrierExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    CarrierWork* c = CarrierWorkOf(task);
    if (!c) return;
    const bool intact = task->work->id == 0;
    if (task->work->timer == 0 && (c->kind != CarrierTruck || intact)) CarrierRunningSe(task, c);
    CarrierRailStep(task, c);
    if (c->kind == CarrierTruck) {
        TruckBounce(task, c);
        if (c->hitChild && c->hitChild->work) {
            // The truck's collision task hangs below its hit child, so both positions have to be
            // moved.
            c->hitChild->work->position = {c->land.position.x, c->land.position.y, c->land.position.z};
            if (Task* colli = c->hitChild->child; colli && colli->work) colli->work->position = c->hitChild->work->position;
        }
        TruckBreakStep(task, c);
    } else if (c->kind != CarrierContB) {
        if (c->colliChild && c->colliChild->work)
            c->colliChild->work->position = {c->land.position.x, c->land.position.y, c->land.position.z};
        ContainerBreakStep(task, c);
    } else if (c->colliChild && c->colliChild->work) {
        c->colliChild->work->position = {c->land.position.x, c->land.position.y, c->land.position.z};
    }
    CarrierFollow(task, c);
}

// The two control bits are cleared afterwards, not restored, so a caller that had set them itself
// would lose them.
void CarrierDraw(KwGcModel* model) {
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(model);
    kwDrawControlFlags &= ~0x2400u;
}

void CarrierDisplay(Task* task) {
    CarrierWork* c = CarrierWorkOf(task);
    if (!c) return;
    const TaskWork* w = task->work;
    kwSetTextureList(ArmorithObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const bool broken = w->id != 0;
    switch (c->kind) {
    case CarrierTruck: {
        // The height is left out of the matrix until the test below has passed; the origin carries
        // it instead, so the test still sees the truck's real height. A truck whose transformed z
        // is above 38 is not drawn.
        kwTranslateMatrix(m, c->offset.x, 0.0f, c->offset.z);
        KwVector view;
        const KwVector origin = {0.0f, c->offset.y, 0.0f};
        kwTransformPoint(m, &view, &origin, 0);
        if (view.z <= 38.0f) {
            kwTranslateMatrix(m, 0.0f, c->offset.y, 0.0f);
            CarrierDraw(ArmorithModel(ArTruckChassis));
            if (!broken) {
                CarrierDraw(ArmorithModel(ArTruckLoad));
            } else {
                // Moves the pivot to the origin, turns, and moves it back, so the wreck leans
                // about a point inside its body. A tilt of -1456, about -8 degrees, gives -4
                // degrees about z and 8 about x.
                kwPushMatrixStack();
                kwTranslateMatrix(kwGetCurrentMatrix(), 0.075f, 10.222f, -1.5086f);
                kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(c->tilt / 2));
                kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(-c->tilt));
                kwTranslateMatrix(kwGetCurrentMatrix(), -0.075f, -10.222f, 1.5086f);
                CarrierDraw(ArmorithModel(ArTruckWreck));
                kwPopMatrixStack();
            }
            // The lamp blinks in a cycle of 48 frames, grey for 21 and bright for 27; on a wreck
            // it stays grey.
            const bool grey = (ClockFrameCount % 48u) < 21u || broken;
            EpDrawModelColor(ArmorithModel(ArTruckLamp), grey ? 0xFF808080u : 0xFFFFFFFFu);
            if (!broken) {
                for (const KwVector axle : {KwVector{0.0f, 4.3f, 8.9f}, KwVector{0.0f, 5.7f, -13.0f}}) {
                    kwPushMatrixStack();
                    kwTranslateMatrix(kwGetCurrentMatrix(), axle.x, axle.y, axle.z);
                    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(c->wheelAngle));
                    EpDrawModel(ArmorithModel(ArTruckWheels));
                    kwPopMatrixStack();
                }
            }
        }
        break;
    }
    case CarrierContA:
    case CarrierContC:
        kwTranslateMatrix(m, c->offset.x, c->offset.y, c->offset.z);
        CarrierDraw(ArmorithModel(c->kind == CarrierContA ? ArCarrier : ArCarrierWide));
        // The container is still drawn while id is 1 to 4, so it vanishes a few steps after the
        // burst has started. One restored as broken starts at 10 and is not drawn at all.
        if (w->id < 5) CarrierDraw(ArmorithModel(c->kind == CarrierContA ? ArContainer : ArContainerWide));
        break;
    case CarrierContB:
        kwTranslateMatrix(m, c->offset.x, c->offset.y, c->offset.z);
        CarrierDraw(ArmorithModel(ArCarrier));
        break;
    }
    kwPopMatrixStack();
}

// A failed range check or allocation returns before exec is replaced, so the task keeps its
// starting function. The record must come zeroed: the zero offset puts the carrier at the middle
// of its rail, with no speed.
void CarrierInit(Task* task, CarrierKind kind) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* record = static_cast<CarrierRecord*>(MemCalloc(1, sizeof(CarrierRecord), "o_ar_carrier", 1));
    if (!record) return;
    task->userData.pointer = record;
    CarrierWork* c = &record->work;
    const CarrierKindRow& row = CarrierKinds[kind];
    c->kind = kind;
    task->exec = CarrierExec;
    task->display = CarrierDisplay;
    task->destructor = CarrierDestructor;
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 0;
    // A copy, since each carrier moves its own land while the model's node is shared.
    c->land = *ArmorithLand(row.land);
    c->land.flags &= ~0x3u;
    c->land.angles[0] = c->land.angles[2] = 0;
    c->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    c->land.position = LandAt(w, c);
    // Without this, the first CarrierFollow would measure from the zeroed place and hand the
    // riders the whole world position as one displacement.
    c->lastPlace = c->land.position;
    DynamicLandAdd(CarrierLandClass(ArmorithLandRadius(row.land)), &c->land, task);
    c->registered = true;
    // Copied out of the constant table because a container's shape flags are changed when it
    // breaks.
    for (int i = 0; i < row.shapeCount; ++i) record->shapes[i] = row.shapes[i];
    const bool wasBroken = task->setStatus && task->setStatus->state != 0;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    switch (kind) {
    case CarrierTruck:
        // With id at its ceiling the truck neither scores nor bursts again, and it gets no hit
        // child. The small downward speed keeps the saved tilt: the first bounce turns -0.1 into
        // 0.023 and gravity makes it -0.077, while TruckBounce changes the tilt only for a speed
        // above 0.
        if (wasBroken) {
            c->tilt = -1456;
            c->verticalSpeed = -0.1f;
            w->subMode = 1;
            w->id = TruckBroken;
            break;
        }
        c->hitChild = ComObjHitChildCreate(task, &at);
        if (c->hitChild) ComObjColliChildCreate(c->hitChild, record->shapes, 1, 0);
        break;
    case CarrierContA:
    case CarrierContC:
        if (wasBroken) {
            // Any id other than 0 blocks a second break and score, and 5 or more hides the
            // container.
            w->subMode = 1;
            w->id = 10;
            record->shapes[1].flags |= ColliShapeDisabled;
        }
        c->colliChild = ComObjColliChildCreate(task, record->shapes, 2, 0);
        break;
    case CarrierContB:
        c->colliChild = ComObjColliChildCreate(task, record->shapes, 1, 0);
        break;
    }
}

} // namespace

// Gives null for a null task and, after the destructor, for a task whose record is gone; callers
// test for it.
CarrierWork* CarrierWorkOf(const Task* task) {
    return task ? static_cast<CarrierWork*>(task->userData.pointer) : nullptr;
}

// Smaller lands get larger top bits, chosen from the radius plus 5. The truck's 27.41 becomes
// 32.41 and gives 0x48000001; CONTA's 16.44 becomes 21.44 and gives 0x68000001.
std::uint32_t CarrierLandClass(float radius) {
    const float r = radius + 5.0f;
    if (r > 200.0f) return 0x08000001u;
    if (r > 100.0f) return 0x28000001u;
    if (r > 30.0f) return 0x48000001u;
    return 0x68000001u;
}

// The same steps as CarrierLandClass without the 0x08000000 bit, and with a margin of 15: a radius
// of 20 counts as 35 here and gives 0x40000001.
std::uint32_t FixedLandClass(float radius) {
    const float r = radius + 15.0f;
    if (r > 200.0f) return 0x00000001u;
    if (r > 100.0f) return 0x20000001u;
    if (r > 30.0f) return 0x40000001u;
    return 0x60000001u;
}

// Loaded carriers run silently while the second player slot is filled; the truck and the bare
// carrier are heard either way.
bool CarrierRunningSound(CarrierKind kind) {
    if (kind == CarrierContA || kind == CarrierContC) return PlayerTaskWorks[1] == nullptr;
    return true;
}

// The set scale is settings, not size: x is the half length of the rail and y the top speed less
// 0.1. Mode 2 runs towards -x or -z, modes 0 and 1 the other way. A timer of 0 means running; from
// 1 to 31 the carrier settles at the rail's end, then it turns round.
void CarrierRailStep(Task* task, CarrierWork* c) {
    TaskWork* w = task->work;
    const float d = w->mode == 2 ? -1.0f : 1.0f;
    const float e = d * w->scale.x;
    const bool alongX = CarrierKinds[c->kind].alongX;
    float& p = alongX ? c->offset.x : c->offset.z;
    const float top = w->scale.y + 0.1f;
    const bool running = w->timer == 0 && (c->kind != CarrierTruck || w->id == 0);
    auto passed = [&] { return d > 0.0f ? p >= e : p <= e; };
    if (running) {
        // Full speed is reached in about ten steps: a scale.y of 1.9 gives a top of 2.0 and a gain
        // of 0.2 a step.
        c->speed = std::min(c->speed + 0.1f * top, top);
        p += d * c->speed;
        if (passed()) {
            // The speed is kept on arrival, as it drives the rebound in the steps that follow.
            p = e;
            w->timer = 1;
        }
        // Seven degrees for each unit of speed, at 182.0444 angle units a degree: a speed of 2
        // turns the wheels by 14 degrees, or 2548 units.
        if (c->kind == CarrierTruck)
            c->wheelAngle += static_cast<std::int32_t>(d) * static_cast<std::int32_t>(c->speed * 7.0f * 182.0444f);
        return;
    }
    if (w->timer == 0) return;  // a broken truck stands where it broke
    if (c->kind == CarrierContB) {
        c->speed = 0.0f;
    } else {
        // A damped spring against the end stop. Arriving at speed 2, the carrier is clamped to the
        // end and thrown back at -1.2; one step later it stands 1.2 short, and the pull of 0.6
        // times that distance brings the speed to -0.384, then to about 0.6 towards the end again.
        p += d * c->speed;
        if (!passed()) {
            c->speed = 0.92f * c->speed + 0.6f * (e - p) * d;
        } else {
            p = e;
            c->speed = -0.6f * c->speed;
        }
    }
    ++w->timer;
    if (w->timer > 31) {
        w->mode = w->mode == 2 ? 1 : 2;
        w->timer = 0;
        c->speed = 0.0f;
    }
}

// Height above the rail under a pull of 0.1 a step. A landing keeps 23 percent of the speed and
// sounds only when faster than 1.5. A resting truck also dips below 0 and is set back each step,
// so the 0.93 slows it constantly; the gain of a tenth of the top speed in CarrierRailStep makes
// up for that while it runs.
void TruckBounce(Task* task, CarrierWork* c) {
    c->offset.y += c->verticalSpeed;
    if (c->offset.y < 0.0f) {
        if (c->verticalSpeed < -1.5f) {
            const float at[3] = {c->land.position.x, c->land.position.y, c->land.position.z};
            SeRequestAt(2, at, task, 1, 0);
        }
        c->offset.y = 0.0f;
        c->verticalSpeed = std::fabs(c->verticalSpeed) * 0.23f;
        c->speed *= 0.93f;
    }
    c->verticalSpeed = c->verticalSpeed * 0.993f - 0.1f;
    // The tilt follows the upward speed of a wreck: 0 degrees at a speed of 2, reaching -8 degrees
    // (-1456 units) as the speed nears 0. It holds its last value while the wreck falls, and
    // CarrierInit restores that same end value.
    if (task->work->id != 0 && c->verticalSpeed > 0.0f)
        c->tilt = static_cast<std::int32_t>(std::sin((90.0f + 45.0f * c->verticalSpeed) * 0.017453292f) * -8.0f *
                                            182.0444f);
}

// The four entry points differ only in the kind, which selects the row of CarrierKinds and the
// branches taken later.
void ObjectArTruck(Task* task) { CarrierInit(task, CarrierTruck); }
void ObjectArContA(Task* task) { CarrierInit(task, CarrierContA); }
void ObjectArContB(Task* task) { CarrierInit(task, CarrierContB); }
void ObjectArContC(Task* task) { CarrierInit(task, CarrierContC); }
