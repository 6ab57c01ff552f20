// Stage 13's road cars: columns of cars that a manager spawns along a route
// (CARMAN; CARMANC moves only while a player is near), parked cars (CARKAZ),
// their springs, banking and crest bounces, the push-out of players, and their
// destruction into a tumbling wreck.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg13_Lorneck/PathWalk.h"

#include <cmath>
#include <limits>

// Counts wrecks made by CarDestroy, which takes it modulo 6 to pick the sound key of the next
// crash.
std::int32_t CarCrashCount = 0;
// Null means there is no truck: CarTruckContact then reports no hit, so no car can be destroyed by
// one.
const LorneckTruckView* CurrentTruck = nullptr;

namespace {

constexpr const char* CarSourceFile = "o_lk_car";
// Angles are integers with 65536 to a full turn, so one radian is about 10430 units and one degree
// about 182.04.
constexpr float AngleUnitsPerRadian = 65536.0f / 6.2831853f;
// The crash sounds' owners: six keys of their own, so successive wrecks do not
// cut each other's sound short.
const char CarCrashSoundKeys[6] = {};

// Callers treat the result as a fraction from 0 up to 1, for percentage tests and table picks
// alike.
float CarRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// A float truncated toward zero into an int, held to the int range (0 for a
// value that is not a number).
std::int32_t CarTrunc(float v) {
    // Only a NaN differs from itself. It has to be caught first, because it would fail both range
    // tests below and reach the cast.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float outside the int range is
    // undefined in C++, so the limits are returned before the cast.
    if (v >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483520.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The second modulo brings negative remainders into 0..n-1, which makes the result usable as an
// index: -1 with n = 6 gives -1 + 6 = 5.
int NonNegativeMod(std::int32_t v, int n) { return static_cast<int>(((v % n) + n) % n); }

std::int32_t ToAngle(float radians) { return CarTrunc(radians * AngleUnitsPerRadian); }

// The kind is read from scale.y at each call, so a change of scale.y switches the row for later
// calls, while a reference taken earlier still names the old row.
const CarKindRow& CarRowOf(const TaskWork* w) { return CarKindRows[CarKindOf(w->scale.y)]; }

KwMatrix CarMatrix(const KwVector& at, const std::int32_t rotation[3]) { return LorneckFrame(at, rotation); }

KwVector TaskAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// A route point carried into the world by the car's route placement.
KwVector RouteToWorld(const RoadCarWork* car, const KwVector& p, bool placed) {
    // With placed set, the point is taken relative to the route's centre, turned by routeHeading
    // and moved to routeOffset. A car with CarWorldRoute has offset equal to centre and heading 0,
    // so its points come out where they went in.
    if (!placed) return p;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, car->routeOffset.x, car->routeOffset.y, car->routeOffset.z);
    kwRotateMatrixY(&m, static_cast<Angle>(car->routeHeading));
    const KwVector local = {p.x - car->routeCentre.x, p.y - car->routeCentre.y, p.z - car->routeCentre.z};
    KwVector out;
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

// True for the cars of CARMAN, whose route follows the manager's position and heading. CARMANC's
// cars carry both flags and give false.
bool RoutePlaced(const TaskWork* w) { return (w->subMode & CarFromManager) && !(w->subMode & CarWorldRoute); }

// Moves each angle a fraction of the way to its target, limited to cap units per call. With
// divisor 5 and cap 546, a difference of 8192 would give 1638 and is cut to 546.
void AngleStep(std::int32_t current[3], const std::int32_t target[3], const int divisor[3], const int cap[3]) {
    for (int i = 0; i < 3; ++i) {
        // Keeping the difference in signed 16 bits makes the turn go the short way round: from
        // 65000 to 500 it is +1036, not -64500.
        const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(target[i] - current[i]));
        // Integer division drops the rest, so a difference smaller than the divisor gives a step
        // of 0 and the angle stops just short of its target.
        std::int32_t step = d / divisor[i];
        if (step > cap[i]) step = cap[i];
        if (step < -cap[i]) step = -cap[i];
        current[i] += step;
    }
}

// Kind and the no-push flag of a (re)starting car, as the placement asks.
void CarKindSettle(TaskWork* w) {
    // Kinds 0 and 1 are requests for a random kind. The request is stored in subMode because
    // scale.y is overwritten below; a car that starts its route again therefore draws a new kind.
    const int kind = CarKindOf(w->scale.y);
    if (kind == 0) w->subMode |= CarRandomSedan;
    if (kind == 1) w->subMode |= CarRandomNoPush;
    // RoadCarRandomKind gives 6 to 11, so this request ends in rows 6 to 11 and the next one, with
    // 6 added, in rows 12 to 17.
    if (w->subMode & CarRandomSedan) w->scale.y = static_cast<float>(RoadCarRandomKind());
    if (w->subMode & CarRandomNoPush) w->scale.y = static_cast<float>(RoadCarRandomKind() + 6);
    const int now = CarKindOf(w->scale.y);
    // A parked car uses the row 12 places further on if the table has it: kind 7 becomes 19. Kinds
    // 2 and 3 keep their row. The shift is not idempotent, but parked cars pass here only once,
    // from RoadCarInit.
    if ((w->subMode & CarParked) && now != 2 && now != 3 && now + 12 < CarKindCount) w->scale.y = static_cast<float>(now + 12);
    if (CarRowOf(w).flags & CarKindNoPush) w->subMode |= CarNoPush;
}

// Puts the car at its current segment and fraction. Both must be set beforehand, and so must the
// kind, since the axle distances come from its row.
void CarRouteStart(Task* task) {
    TaskWork* w = task->work;
    RoadCarWork* car = RoadCarWorkOf(task);
    KwVector centre;
    std::int32_t angles[3];
    // A distance of 0 reads the place on the route without advancing along it.
    CarPlaceOnRoute(car->route, &car->segment, &car->fraction, CarRowOf(w), 0.0f, &centre, angles);
    const KwVector at = RouteToWorld(car, centre, RoutePlaced(w) || (w->subMode & CarWorldRoute));
    w->position = {at.x, at.y, at.z};
    w->rotation[0] = angles[0];
    w->rotation[1] = angles[1] + car->routeHeading;
    w->rotation[2] = angles[2];
    // Setting previous to the new place keeps the jump out of the next frame's wheel turn and road
    // rise.
    car->previous = at;
}

void RoadCarShapesUpdate(Task* task, bool makeTransform, const CarKindRow& row) {
    (void)row;
    TaskWork* w = task->work;
    if (makeTransform) {
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = CarMatrix(TaskAt(w), w->rotation);
        kwPopMatrixStack();
    }
    if (w->collision) ColliCalcRadius(task);
}

bool CarDrawnSomewhere(const RoadCarWork* car) {
    // Each screen owns one bit of notDrawn, and the car counts as undrawn only when all the
    // screens in use have set theirs. A new car starts with 0 and so counts as drawn.
    const std::uint32_t full = TwoPlayerMode ? 3u : 1u;
    return (car->notDrawn & full) != full;
}

struct CarContact {
    // Set even when the car does not push, because RoadCarExec uses the touch to decide whether a
    // hit may break the car.
    bool touched = false;
    int player = -1;
};

// Players inside the push box are moved out sideways (never forward while the
// car drives toward them) or along its length.
CarContact CarPushPlayers(Task* task, const CarKindRow& row, bool driving) {
    TaskWork* w = task->work;
    CarContact contact;
    const KwMatrix toWorld = CarMatrix(TaskAt(w), w->rotation);
    const KwMatrix toCar = LorneckRigidInverse(toWorld);
    for (int p = 0; p < 2; ++p) {
        TaskWork* pw = PlayerTaskWorks[p];
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!pw || !cw || !PlayerVelocityWorks[p]) continue;
        const KwVector v = PlayerVelocityOf(PlayerVelocityWorks[p])->velocity;
        // A player's body shape keeps its centre in the world.
        const KwVector centre =
            pw->collision && pw->collision->shapeCount > 0 ? pw->collision->shapes[0].centre : TaskAt(pw);
        // The test uses the place the player will reach with this frame's velocity, so a fast
        // player is met before sinking in.
        const KwVector test = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
        KwVector l;
        kwTransformPoint(&toCar, &l, &test, 0);
        if (!(std::fabs(l.x) < row.pushX && std::fabs(l.y) < row.pushY + 10.0f && std::fabs(l.z) < row.pushZ)) continue;
        contact.touched = true;
        contact.player = p;
        // The touch has been recorded by now; a car that does not push leaves the player's
        // movement alone and may break instead.
        if (w->subMode & CarNoPush) continue;
        // The player leaves by the nearer face. With half sizes 8 and 20, a player at x = 5, z =
        // -10 is 3 from the side and 10 from the rear, so x becomes 8. In front of a driving car
        // the side is taken whatever the depths.
        if ((driving && l.z > 0.0f) || row.pushX - std::fabs(l.x) < row.pushZ - std::fabs(l.z)) {
            l.x = l.x > 0.0f ? row.pushX : -row.pushX;
        } else {
            l.z = l.z > 0.0f ? row.pushZ : -row.pushZ;
        }
        KwVector moved;
        kwTransformPoint(&toWorld, &moved, &l, 0);
        // The velocity is subtracted as well, so that velocity and carryMove together bring the
        // centre exactly onto the face.
        KwVector offset = {moved.x - centre.x - v.x, moved.y - centre.y - v.y, moved.z - centre.z - v.z};
        // On a tilted car the way out can point downward; dropping that part keeps the player from
        // being pressed into the road.
        if (offset.y < 0.0f) offset.y = 0.0f;
        cw->carryMove = offset;
    }
    return contact;
}

// Two flying pieces from the debris kinds (a truck's wreck).
void CarDebris(const TaskWork* w, const KwVector& truckVelocity, float truckSpeed) {
    const DecoKindTable& debris = DecoKindTables[DecoDebris];
    int rows = 0;
    // The pick runs over the rows of all the tables, but only picks inside the debris table make a
    // piece. With 20 rows in all and 5 of them debris, about a quarter of the picks do.
    for (const DecoKindTable& t : DecoKindTables) rows += t.count;
    if (rows <= 0 || !debris.rows) return;
    for (const int life : {300, 330}) {
        const int pick = static_cast<int>(CarRandom() * 100.0f) % rows;
        if (pick >= debris.count || pick >= 9) continue;
        const DecoKindRow& row = debris.rows[pick];
        const KwVector size = {10.0f, 15.0f, 10.0f};
        const KwVector at = TaskAt(w);
        const std::int32_t angles[3] = {0, 0, 0};
        const float toCamera = CarRandom() * (truckSpeed * 0.5f + 1.0f);
        KwVector camera = {0.0f, 0.0f, 0.0f};
        if (CameraTaskWorkPtr) {
            camera = {CameraTaskWorkPtr->position.x - at.x, CameraTaskWorkPtr->position.y - at.y,
                      CameraTaskWorkPtr->position.z - at.z};
            const float l = std::sqrt(camera.x * camera.x + camera.y * camera.y + camera.z * camera.z);
            // A camera exactly at the car gives length 0; the zero vector avoids the division and
            // simply leaves out the pull toward the camera.
            camera = l > 0.0f ? KwVector{camera.x / l, camera.y / l, camera.z / l} : KwVector{0.0f, 0.0f, 0.0f};
        }
        // One and a half times the truck's velocity, a pull toward the camera, and scatter of up
        // to 1 either way sideways and 0 to 2 upward.
        const KwVector v = {truckVelocity.x * 1.5f + camera.x * toCamera + (CarRandom() - 0.5f) * 2.0f,
                            truckVelocity.y * 1.5f + camera.y * toCamera + CarRandom() * 2.0f,
                            truckVelocity.z * 1.5f + camera.z * toCamera + (CarRandom() - 0.5f) * 2.0f};
        CrashObjCreate(row.texList, row.object, &size, &at, angles, &v, life);
    }
}

// The wreck replaces the car; the car is gone for good.
void CarDestroy(Task* task, int player, int kind, bool byTruck, Task* hitter) {
    TaskWork* w = task->work;
    const CarKindRow& row = CarRowOf(w);
    const KwVector at = TaskAt(w);
    KwVector truckVelocity = {0.0f, 0.0f, 0.0f};
    float truckSpeed = 0.0f;
    if (byTruck && CurrentTruck) {
        truckSpeed = CurrentTruck->speed;
        // Elements 2, 6 and 10 are the third column of the body matrix, its forward z axis; scaled
        // by the speed they give the truck's velocity.
        truckVelocity = {CurrentTruck->body.m[2] * truckSpeed, CurrentTruck->body.m[6] * truckSpeed,
                         CurrentTruck->body.m[10] * truckSpeed};
        if (CarRandom() < 0.5f) CarDebris(w, truckVelocity, truckSpeed);
    }
    KwMatrix turn = kwIdentityMatrix();
    kwRotateMatrixY(&turn, static_cast<Angle>(w->rotation[1]));
    // Only half the car's pitch goes into the launch, so a car on a slope is thrown less askew
    // than it stands.
    kwRotateMatrixX(&turn, static_cast<Angle>(w->rotation[0] / 2));
    const KwVector launch = {-0.5f, 2.3f, -0.01f};
    KwVector v;
    kwTransformPoint(&turn, &v, &launch, 1);
    if (!byTruck) {
        // A hitter with both work blocks passes on nine tenths of its velocity and adds 0.38
        // upward; without one the wreck just gets 0.63 more lift.
        if (hitter && hitter->velocityWork && hitter->auxWork) {
            const KwVector hv = PlayerVelocityOf(hitter->velocityWork)->velocity;
            v = {v.x + hv.x * 0.9f, v.y + hv.y * 0.9f + 0.38f, v.z + hv.z * 0.9f};
        } else {
            v.y += 0.63f;
        }
        // Kind 0 hits keep 70 percent of the upward speed, which gives a lower and shorter flight.
        if (kind == 0) v.y *= 0.7f;
    } else {
        // About three in ten truck hits throw the wreck toward the camera. Dividing by l makes the
        // added speed independent of the distance: at most 0.3 of the truck's speed plus 2.
        if (CarRandom() < 0.3f && CameraTaskWorkPtr) {
            KwVector c = {CameraTaskWorkPtr->position.x - at.x, CameraTaskWorkPtr->position.y - at.y,
                          CameraTaskWorkPtr->position.z - at.z};
            const float l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
            const float s = l > 0.0f ? (truckSpeed * 0.3f + 2.0f) * CarRandom() / l : 0.0f;
            v = {v.x + c.x * s, v.y + c.y * s, v.z + c.z * s};
        }
        // Seven times in ten the wreck takes 0.92 of the truck's velocity, otherwise between 0.9
        // and 1.4 of it, so some wrecks fly ahead of the truck.
        const float scale = CarRandom() < 0.7f ? 0.92f : 0.9f + 0.5f * CarRandom();
        v = {v.x + truckVelocity.x * scale, v.y + truckVelocity.y * scale, v.z + truckVelocity.z * scale};
        v.y += CarRandom() < 0.2f ? 1.2f : 0.2f + CarRandom();
        v = {v.x + 2.0f * (CarRandom() - 0.5f), v.y + 2.0f * (CarRandom() - 0.5f), v.z + 2.0f * (CarRandom() - 0.5f)};
        // The first column of the body matrix is the truck's x axis, so each wreck also drifts one
        // unit per frame to that side.
        v = {v.x + CurrentTruck->body.m[0], v.y + CurrentTruck->body.m[4], v.z + CurrentTruck->body.m[8]};
    }
    // For a truck hit player is -1 and the call does nothing, so those wrecks earn no score.
    CarHitReward(at, player);
    const KwVector pivot = {0.0f, row.pushY, 0.0f};
    const std::int32_t tilt[3] = {0, 0, 0};
    RoadCarCrashCreate(&row, at, w->rotation, v, pivot, tilt, kind, byTruck ? 100 : 0);
    const float where[3] = {at.x, at.y, at.z};
    // The count is read before it is raised, so wrecks 0 to 5 use keys 0 to 5 and the seventh
    // takes key 0 again.
    SeRequestAtTimed(CarRandom() > 0.5f ? 3 : 4, where, &CarCrashSoundKeys[NonNegativeMod(CarCrashCount, 6)], 0, 60,
                     80);
    ++CarCrashCount;
    // With both display functions cleared, the old body cannot be drawn beside its wreck.
    task->display = nullptr;
    task->displaySorted = nullptr;
    // From here on only the local copy of the position is used. RoadCarExec likewise returns
    // straight after CarDestroy and does not touch the task again.
    ObjectDeletePermanent(task);
    EsShakeRadCreate(&at, 300.0f, 0.3f);
}

// The truck's box around a car: the car is hit and lifted onto the hood or
// pushed ahead.
bool CarTruckContact(TaskWork* w) {
    if (!CurrentTruck) return false;
    KwVector at = TaskAt(w);
    if (!TruckBoxPush(*CurrentTruck, &at)) return false;
    // The pushed position is stored before the car is destroyed, so the wreck starts outside the
    // truck's box and not within it.
    w->position = {at.x, at.y, at.z};
    return true;
}

} // namespace

// Builds translation, then yaw, pitch and roll, which means a local point is rolled first and
// yawed last. RoadCarDisplay turns its matrix in the same order; the two must agree or the drawn
// car and its push box would part.
KwMatrix LorneckFrame(const KwVector& at, const std::int32_t rotation[3]) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, at.x, at.y, at.z);
    kwRotateMatrixY(&m, static_cast<Angle>(rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(rotation[0]));
    kwRotateMatrixZ(&m, static_cast<Angle>(rotation[2]));
    return m;
}

// The inverse is the transposed rotation with the translation turned back and negated; elements 3,
// 7 and 11 hold the translation. This holds only for matrices without scale. A plain shift by (5,
// 0, 0) gives a shift by (-5, 0, 0).
KwMatrix LorneckRigidInverse(const KwMatrix& m) {
    KwMatrix r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) r.m[row * 4 + col] = m.m[col * 4 + row];
        r.m[row * 4 + 3] = -(m.m[row] * m.m[3] + m.m[4 + row] * m.m[7] + m.m[8 + row] * m.m[11]);
    }
    return r;
}

// The 0.1 makes up for a float stored slightly low: 2.9999 becomes 3.0999 and truncates to 3. The
// wrap keeps the index inside the table for any placement value.
int CarRouteOf(float scaleZ) { return NonNegativeMod(CarTrunc(scaleZ + 0.1f), CarRouteCount); }
int CarKindOf(float scaleY) { return NonNegativeMod(CarTrunc(scaleY + 0.1f), CarKindCount); }

// The car's own block lives in the task's velocityWork slot, so this is valid only for car tasks.
// It gives null before RoadCarInit has allocated the block and after the destructor has freed it.
RoadCarWork* RoadCarWorkOf(Task* task) {
    return task ? reinterpret_cast<RoadCarWork*>(task->velocityWork) : nullptr;
}
// Managers use the same slot for a different type; calling this on a car would misread its block.
CarManWork* CarManWorkOf(Task* task) { return task ? reinterpret_cast<CarManWork*>(task->velocityWork) : nullptr; }

// Returns false and leaves the point alone outside the box, whose half sizes are 250, 45 and 210.
// Inside, the point moves to the front or the top face, never to the sides or the rear.
bool TruckBoxPush(const LorneckTruckView& truck, KwVector* point) {
    const KwMatrix toTruck = LorneckRigidInverse(truck.body);
    KwVector l;
    kwTransformPoint(&toTruck, &l, point, 0);
    if (!(std::fabs(l.x) < 250.0f && std::fabs(l.y) < 45.0f && std::fabs(l.z) < 210.0f)) return false;
    // The nearer of the two faces wins: a point at y = 30, z = 100 is 15 below the top and 110
    // behind the front, so it is lifted to y = 45. Anything below the middle goes to the front.
    if (l.y < 0.0f || 210.0f - l.z < 45.0f - l.y) l.z = 210.0f;
    else l.y = 45.0f;
    kwTransformPoint(&truck.body, point, &l, 0);
    return true;
}

float RouteLength(const PathData* route) {
    // A missing route or one with fewer than two points has length 0, which makes the managers'
    // spacing 0 as well.
    if (!route || route->pointCount < 2 || !route->points) return 0.0f;
    const auto* p = static_cast<const PathPoint0*>(route->points);
    float total = 0.0f;
    for (int i = 0; i + 1 < route->pointCount; ++i) {
        const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y, dz = p[i + 1].z - p[i].z;
        const float sq = dx * dx + dy * dy + dz * dz;
        // Pieces shorter than about 0.16 units (0.158 squared is 0.025) add nothing, which leaves
        // out doubled points.
        if (sq >= 0.025f) total += std::sqrt(sq);
    }
    return total;
}

// Gives 6 to 11: a random 0.375 becomes 37, 37 % 6 is 1, and the result is 7.
int RoadCarRandomKind() { return static_cast<int>(CarRandom() * 100.0f) % 6 + 6; }

// Advances segment and fraction by distance, which may be negative, then sets the car between the
// route points under its two axles. On a bend it therefore lies along the chord, as a real car
// would. The return value is PathMoveAlong's report that the route ended.
int CarPlaceOnRoute(const PathData* route, std::int32_t* segment, float* fraction, const CarKindRow& row,
                    float distance, KwVector* centre, std::int32_t angles[3]) {
    KwVector at = {0.0f, 0.0f, 0.0f};
    const int ended = PathMoveAlong(route, segment, fraction, distance, &at);
    // The axles are looked up with copies, so that these probes do not move the car's own place on
    // the route.
    std::int32_t s = *segment;
    float f = *fraction;
    KwVector front = at, rear = at;
    PathMoveAlong(route, &s, &f, row.frontAxle, &front);
    // Starting again from the car's place makes the rear axle's distance count from there and not
    // from the front axle.
    s = *segment;
    f = *fraction;
    PathMoveAlong(route, &s, &f, row.rearAxle, &rear);
    *centre = {(front.x + rear.x) * 0.5f, (front.y + rear.y) * 0.5f, (front.z + rear.z) * 0.5f};
    const KwVector d = {front.x - rear.x, front.y - rear.y, front.z - rear.z};
    // A climb has a positive d.y and gives a negative pitch.
    angles[0] = ToAngle(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    // Heading 0 looks along +z, and a quarter turn, about 16384, along +x.
    angles[1] = ToAngle(std::atan2(d.x, d.z));
    angles[2] = 0;
    return ended;
}

void CarAngleStepGround(std::int32_t current[3], const std::int32_t target[3]) {
    // The caps are about 8 degrees of pitch, 3 of yaw and 2 of roll per frame, so a car on the
    // road follows its bends closely.
    static const int divisor[3] = {3, 5, 8}, cap[3] = {1456, 546, 364};
    AngleStep(current, target, divisor, cap);
}

void CarAngleStepAir(std::int32_t current[3], const std::int32_t target[3]) {
    // At about 0.6, 0.5 and 0.2 degrees per frame, a car in the air nearly keeps the attitude it
    // took off with.
    static const int divisor[3] = {10, 10, 18}, cap[3] = {109, 91, 36};
    AngleStep(current, target, divisor, cap);
}

// ---- Managers -------------------------------------------------------------------------------------

namespace {

// Shared start of both managers. Null means that the range check ended the task or that memory ran
// out, and the caller must return without spawning.
Task* CarManSetUp(Task* task, TaskFunc exec) {
    if (ObjectRangeCheckDefault(task)) return nullptr;
    auto* man = static_cast<CarManWork*>(MemCalloc(1, sizeof(CarManWork), CarSourceFile, 1));
    if (!man) return nullptr;
    task->velocityWork = reinterpret_cast<VelocityWork*>(man);
    task->display = EmptyFunc;
    // From now on the task runs this function and not the entry that spawns, so the column is made
    // once.
    task->exec = exec;
    task->destructor = CarManDestructor;
    TaskWork* w = task->work;
    man->route = &CarRoute[CarRouteOf(w->scale.z)];
    man->length = RouteLength(man->route);
    PathBoundsCentre(man->route, &man->routeCentre);
    return task;
}

// How many cars the column has: the count its placement kept (a stored 0 means
// every car was destroyed), else the placement's.
int CarManCount(Task* task) {
    const SetStatus* status = task->setStatus;
    if (status && (status->flags & SetStatusObject40)) return status->state;
    const std::int32_t n = CarTrunc(task->work->scale.y + 0.1f);
    // A placement's count is held to 0..64; 200 would give 64 cars.
    return n < 0 ? 0 : (n > 64 ? 64 : n);
}

// The car's start travels in borrowed fields: the segment in timer, the fraction in userData and
// the origin in subMode. RoadCarInit reads them in the same form, so the two must change together.
void CarManSpawn(Task* task, std::int32_t segment, float fraction, std::uint8_t flags) {
    const TaskWork* w = task->work;
    Task* child = TaskCreateChild(TaskWithWork, RoadCarInit, task);
    if (!child || !child->work) return;
    TaskWork* cw = child->work;
    cw->position = w->position;
    for (int i = 0; i < 3; ++i) cw->rotation[i] = w->rotation[i];
    cw->scale = w->scale;
    // The manager's scale.y holds the number of cars, so the kind comes from the low byte of its
    // first rotation.
    cw->scale.y = static_cast<float>(NonNegativeMod(w->rotation[0] & 0xFF, CarKindCount));
    cw->timer = static_cast<std::uint16_t>(segment);
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof fraction);
    // The raw bits are copied because the word is an integer; assigning the float would cut a
    // fraction such as 0.4 to 0.
    __builtin_memcpy(&bits, &fraction, sizeof bits);
    child->userData.word = bits;
    cw->subMode = static_cast<std::uint8_t>(cw->subMode | flags);
}

} // namespace

void CARMAN(Task* task) {
    if (!CarManSetUp(task, CarManExec)) return;
    CarManWork* man = CarManWorkOf(task);
    const int n = CarManCount(task);
    if (n <= 0) return;
    const CarKindRow& row = CarKindRows[NonNegativeMod(task->work->rotation[0] & 0xFF, CarKindCount)];
    // The extra 0.8 leaves room behind the last car. With length 580 and 5 cars the spacing is
    // 100: the last car starts between 400 and 430 and the first between 0 and 30.
    const float spacing = man->length / (static_cast<float>(n) + 0.8f);
    float previous = 0.0f;
    // The cars are placed from the far end back. The first move goes forward by the whole
    // distance, and later ones are negative differences from the car before.
    for (int i = n - 1; i >= 0; --i) {
        const float d = spacing * static_cast<float>(i) + spacing * CarRandom() * 0.3f;
        KwVector centre;
        std::int32_t angles[3];
        // Only the advanced segment and fraction matter here; each car works out its own centre
        // and angles in CarRouteStart.
        CarPlaceOnRoute(man->route, &man->segment, &man->fraction, row, d - previous, &centre, angles);
        previous = d;
        CarManSpawn(task, man->segment, man->fraction, CarFromManager);
    }
}

void CARMANC(Task* task) {
    if (!CarManSetUp(task, CarManCExec)) return;
    // Mode 1 holds the cars from their first frame, until CarManCExec finds a player within the
    // radius.
    task->work->mode = 1;
    CarManWork* man = CarManWorkOf(task);
    const int n = CarManCount(task);
    if (n <= 0) return;
    const CarKindRow& row = CarKindRows[NonNegativeMod(task->work->rotation[0] & 0xFF, CarKindCount)];
    const float spacing = man->length / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        KwVector centre;
        std::int32_t angles[3];
        // The move comes before each spawn, so with length 400 and 4 cars they start at 100, 200,
        // 300 and 400.
        CarPlaceOnRoute(man->route, &man->segment, &man->fraction, row, spacing, &centre, angles);
        CarManSpawn(task, man->segment, man->fraction, CarFromManager | CarWorldRoute);
    }
}

// The manager's range check also stands in for its cars, which skip their own while they carry
// CarFromManager.
void CarManExec(Task* task) { ObjectRangeCheckDefault(task); }

void CarManCExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = TaskAt(w);
    // The placement's third rotation serves as the radius, read as unsigned 16 bits, so large
    // values do not turn negative.
    const float radius = static_cast<float>(static_cast<std::uint16_t>(w->rotation[2]));
    // RoadCarExec reads this mode through the car's parent: 0 lets the cars drive, anything else
    // holds them.
    task->work->mode = PlayerInSphere(&at, radius) ? 0 : 1;
}

// Saves how many cars are left, so that CarManCount brings back only the survivors when the
// manager is created again.
void CarManDestructor(Task* task) {
    if (SetStatus* status = task->setStatus) {
        int n = 0;
        Task* head = task->child;
        // The children form a ring, so the walk stops when the next one would be the head again.
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
            if (!TaskIsDying(c) && c->exec != TaskFree) ++n;
        status->state = static_cast<std::uint8_t>(n);
        // The flag tells a stored 0, an emptied column, from a placement with nothing stored yet.
        status->flags = static_cast<std::uint16_t>(status->flags | SetStatusObject40);
    }
    if (CarManWork* man = CarManWorkOf(task)) {
        MemFree(man, CarSourceFile, 2);
        task->velocityWork = nullptr;
    }
}

// ---- Cars -----------------------------------------------------------------------------------------

void CARKAZ(Task* task) {
    // The flag has to be there before RoadCarInit, which chooses between route and parked setup by
    // it.
    task->work->subMode |= CarParked;
    // If RoadCarInit leaves early for want of memory, it runs again as the task's function; on
    // success it puts RoadCarExec in its place.
    task->exec = RoadCarInit;
    RoadCarInit(task);
}

void RoadCarInit(Task* task) {
    TaskWork* w = task->work;
    if (!(w->subMode & CarFromManager) && ObjectRangeCheckDefault(task)) return;
    auto* car = static_cast<RoadCarWork*>(MemCalloc(1, sizeof(RoadCarWork), CarSourceFile, 3));
    if (!car) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(car);
    // This may change scale.y, so it must come before the row is looked up.
    CarKindSettle(w);
    task->display = RoadCarDisplay;
    task->exec = RoadCarExec;
    task->destructor = RoadCarDestructor;
    const CarKindRow& row = CarRowOf(w);
    if (!(w->subMode & CarParked)) {
        car->route = &CarRoute[CarRouteOf(w->scale.z)];
        PathBoundsCentre(car->route, &car->routeCentre);
        if ((w->subMode & CarFromManager) && !(w->subMode & CarWorldRoute)) {
            const Task* manager = task->parent;
            const TaskWork* mw = manager ? manager->work : nullptr;
            // A car whose manager has no work block uses its own position as the route's place,
            // with heading 0.
            car->routeOffset = mw ? TaskAt(mw) : TaskAt(w);
            car->routeHeading = mw ? mw->rotation[1] : 0;
        } else if (w->subMode & CarWorldRoute) {
            // Offset equal to centre cancels out in RouteToWorld, since this route's points are
            // already in world coordinates.
            car->routeOffset = car->routeCentre;
        }
        if (w->subMode & CarFromManager) {
            car->segment = static_cast<std::int16_t>(w->timer);
            const auto bits = static_cast<std::uint32_t>(task->userData.word);
            __builtin_memcpy(&car->fraction, &bits, sizeof bits);
        }
        // The timer has handed over the segment and becomes the wheel angle, which starts at 0.
        w->timer = 0;
        CarRouteStart(task);
    } else {
        // A parked car has no speed, so its scale.x serves as a switch: any value that truncates
        // to nonzero makes it break rather than push.
        if (CarTrunc(w->scale.x + 0.1f) != 0) w->subMode |= CarNoPush;
        // Close to where the spring of a driving car comes to rest. Parked cars skip the spring
        // code, so the value stays.
        car->bounceHeight = -1.5f;
    }
    // Only driving cars of a reversing kind without CarKindList4 go to list 5; all others use list
    // 4.
    const bool list5 = (row.flags & CarKindReverses) && !(row.flags & CarKindList4) && !(w->subMode & CarParked);
    ColliInit(task, row.shapes, row.shapeCount, list5 ? 5 : 4);
    RoadCarShapesUpdate(task, true, row);
    // The car starts at full speed; mode 1 means it runs the route backward, hence the minus.
    car->speed = w->mode == 1 ? -w->scale.x : w->scale.x;
    task->userData.word = 0;
}

// Runs one frame: drive along the route, push players, test for the truck, then for other hits.
// Each hit that breaks the car returns at once, so only a surviving car is registered for
// collision.
void RoadCarExec(Task* task) {
    TaskWork* w = task->work;
    RoadCarWork* car = RoadCarWorkOf(task);
    if (!car) return;
    if (!(w->subMode & CarFromManager) && ObjectRangeCheckDefault(task)) return;
    const CarKindRow& row = CarRowOf(w);
    const Task* manager = (w->subMode & CarFromManager) ? task->parent : nullptr;
    const bool held = manager && manager->work && manager->work->mode != 0;
    const bool driving = !GameFreeze && !(w->subMode & CarParked) && !held;
    // This reflects the display calls made so far. Springs, banking and contact with players are
    // worked out only for a drawn car.
    const bool drawn = CarDrawnSomewhere(car);
    std::uint32_t& braking = car->braking;
    if (driving && car->route) {
        const float target = w->mode == 1 ? -w->scale.x : w->scale.x;
        // A car that has bounced to 8 or more brakes until it is back under 1. At height 5 it
        // still pulls on the way up, but brakes on the way down from 9.
        if (car->bounceHeight < 1.0f || (car->bounceHeight < 8.0f && !braking) || w->id < 3) {
            // Closes 1.2 percent of the gap per frame: at 8 with a target of 10, the speed becomes
            // 8.024.
            car->speed += (target - car->speed) * 0.012f;
            braking = 0;
        } else {
            car->speed *= 0.985f;
            braking = 1;
        }
        KwVector centre;
        std::int32_t angles[3];
        const int ended = CarPlaceOnRoute(car->route, &car->segment, &car->fraction, row, car->speed, &centre, angles);
        const KwVector at = RouteToWorld(car, centre, RoutePlaced(w) || (w->subMode & CarWorldRoute));
        std::int32_t routeAngles[3] = {angles[0], angles[1] + car->routeHeading, 0};
        // A car running the route backward is turned by half a circle, so that it still drives
        // nose first.
        if (w->mode == 1) routeAngles[1] += 0x8000;
        if (drawn) {
            const std::int32_t previousHeading = w->rotation[1];
            std::int32_t next[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
            // The first three frames after a start take the route's angles as they are; easing
            // from stale angles would show the car swinging round.
            if (w->id > 2) {
                if (car->bounceHeight <= 1.0f) CarAngleStepGround(next, routeAngles);
                else CarAngleStepAir(next, routeAngles);
                // The car leans by twice its turn in this frame: 100 units of heading give 200 of
                // roll. The signed 16 bits keep this right where the heading wraps.
                next[2] = 2 * static_cast<std::int16_t>(static_cast<std::uint16_t>(next[1] - previousHeading));
            } else {
                next[0] = routeAngles[0];
                next[1] = routeAngles[1];
                next[2] = 0;
            }
            const float moved = std::sqrt((at.x - car->previous.x) * (at.x - car->previous.x) +
                                          (at.z - car->previous.z) * (at.z - car->previous.z));
            // The wheel angle wraps in 16 bits (added unsigned: a jump cannot overflow).
            w->timer = static_cast<std::uint16_t>(
                w->timer + static_cast<std::uint32_t>(CarTrunc(moved * static_cast<float>(row.wheelFactor) * 182.04444f)));
            KwMatrix roll = kwIdentityMatrix();
            kwRotateMatrixZ(&roll, static_cast<Angle>(next[2]));
            const KwVector corner = {row.pushX, 0.0f, row.pushZ};
            KwVector turned;
            kwTransformPoint(&roll, &turned, &corner, 1);
            // This is how far the rolled box corner leaves the level, less 1. With pushX 20, a
            // roll of 6 degrees gives 2.09 - 1 = 1.09. The display raises the car by it so the low
            // side does not sink into the road.
            car->groundDrop = std::max(0.0f, std::fabs(turned.y) - 1.0f);
            static const WaveTerm sx[3] = {{24, 0.2f}, {14, 0.3f}, {3, 0.2f}};
            static const WaveTerm sy[3] = {{30, 0.09f}, {14, 0.08f}, {1, 0.05f}};
            static const WaveTerm sz[3] = {{29, 0.3f}, {9, 0.2f}, {2, 0.02f}};
            // The sway is driven by the wheel angle and not by time, so a car that stands still
            // does not rock.
            const std::uint32_t t = static_cast<std::uint32_t>(w->timer / 60);
            car->suspension[0] = CarTrunc(WaveSum3(t, sx) * 182.04444f);
            car->suspension[1] = CarTrunc(WaveSum3(t, sy) * 182.04444f);
            car->suspension[2] = CarTrunc(WaveSum3(t, sz) * 182.04444f);
            const float rise = at.y - car->previous.y;
            // Negative when the road starts to climb less or fall more steeply. The car keeps its
            // old upward motion: a rise of 0.5 followed by 0.1 gives 0.4 of bounce velocity.
            const float crest = rise - car->lastRise;
            car->lastRise = rise;
            if (crest < 0.0f && w->id > 2) car->bounceVelocity -= crest;
            car->bounceVelocity -= 0.052f;
            // Below the road a spring pushes back. It balances the 0.052 of gravity at a height of
            // about -1.49, where a car on even road settles.
            if (car->bounceHeight < 0.0f) car->bounceVelocity += -car->bounceHeight * 0.035f;
            // A car falling past -2 rebounds with three tenths of its speed: -1 becomes +0.3.
            if (car->bounceHeight < -2.0f && car->bounceVelocity < 0.0f) car->bounceVelocity *= -0.3f;
            car->bounceVelocity *= 0.99f;
            car->bounceHeight += car->bounceVelocity;
            for (int i = 0; i < 3; ++i) w->rotation[i] = next[i];
        } else {
            // An undrawn car snaps to the route and lets its bounce fade by 2 percent a frame.
            w->rotation[0] = routeAngles[0];
            w->rotation[1] = routeAngles[1];
            w->rotation[2] = 0;
            car->groundDrop = 0.0f;
            car->bounceVelocity *= 0.98f;
            car->velocity2 *= 0.98f;
            car->velocity3 *= 0.98f;
            car->bounceHeight *= 0.98f;
            // Kept current while undrawn, so that the first drawn frame does not take an old slope
            // for a crest.
            car->lastRise = at.y - car->previous.y;
        }
        // Stored only now, because the wheel turn and the rise above need the last frame's place.
        car->previous = at;
        w->position = {at.x, at.y, at.z};
        const float where[3] = {at.x, at.y, at.z};
        if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) && PlayerInSphere(&at, 300.0f))
            SeRequestAtTimed(9, where, task, 1, -20, 10);
        if (ended) {
            // A new count makes the next frames take the route's angles directly and shields the
            // car from ordinary hits for a while.
            w->id = 0;
            if (w->subMode & CarFromManager) w->subMode = static_cast<std::uint8_t>(w->subMode & ~CarHidden);
            // Kinds that do not reverse start again at the head of the route, with a new random
            // kind if one was asked for.
            if (!(row.flags & CarKindReverses)) {
                CarKindSettle(w);
                car->segment = 0;
                car->fraction = 0.01f;
                CarRouteStart(task);
            } else if (w->mode == 0) {
                // Only the mode changes; the speed then eases through zero to its new sign.
                w->mode = 1;
            }
        }
        if (w->mode == 1 && car->segment < 1 && !ended) w->mode = 0;
    }
    // Stops at 125, above every threshold tested here, so the count cannot wrap and make an old
    // car look new.
    if (w->id < 125) ++w->id;
    CarContact contact;
    if (!(w->subMode & CarHidden) && drawn) {
        // Undoes the disabling done at the end of the frame while the car was out of view.
        if (w->collision)
            for (int i = 0; i < w->collision->shapeCount; ++i) w->collision->shapes[i].flags &= ~ColliShapeDisabled;
        RoadCarShapesUpdate(task, false, row);
        contact = CarPushPlayers(task, row, driving && !(w->subMode & CarParked));
    }
    // Unlike the player contact, this is tested for undrawn cars too, so the truck clears cars
    // nobody sees.
    const bool truckHit = !(w->subMode & CarHidden) && CarTruckContact(w);
    if (truckHit) {
        CarDestroy(task, -1, 2, true, nullptr);
        return;
    }
    // After a start a car needs more than 20 frames before such a hit can break it; the truck is
    // not bound by this.
    if (drawn && w->id > 20 && ColliWasHit(task)) {
        // A player's hit without a touch of the push box leaves the car alone.
        bool breaks = contact.touched;
        if (!breaks) breaks = ColliFindPlayerHit(task) == nullptr;
        // The searches through the hits share a cursor, so it is reset before each new one to
        // begin at the first hit again.
        ColliHitCursorReset();
        if (breaks) {
            const CollisionHit* hit = ColliFindPlayerHit(task);
            Task* hitter = hit ? hit->other : nullptr;
            ColliHitCursorReset();
            int kind = -1;
            const int player = CarHitTest(task, &kind);
            ColliHitCursorReset();
            // A kind of 0 or more is a recognised attack and breaks the car whatever its flags.
            if (kind >= 0) {
                CarDestroy(task, player, kind, false, hitter);
                return;
            }
            // Without an attack the car still breaks if no player is behind the hit, or if it is a
            // car that does not push. Otherwise the player has just been pushed aside and the car
            // drives on.
            if (player < 0 || (w->subMode & CarNoPush)) {
                CarDestroy(task, player, 2, false, hitter);
                return;
            }
        }
    }
    // Shapes of an undrawn car are switched off, so nothing collides with it out of view.
    if (!drawn && w->collision)
        for (int i = 0; i < w->collision->shapeCount; ++i) w->collision->shapes[i].flags |= ColliShapeDisabled;
    ColliRegister(task);
}

void RoadCarDisplay(Task* task) {
    TaskWork* w = task->work;
    RoadCarWork* car = RoadCarWorkOf(task);
    if (!car || (w->subMode & CarHidden)) return;
    const CarKindRow& row = CarRowOf(w);
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const std::uint32_t bit = screen == 0 ? 1u : 2u;
    auto* bodyA = row.bodyA ? static_cast<KwGcModel*>(kwNodeConsoleModel(row.bodyA)) : nullptr;
    const float radius = bodyA ? bodyA->radius : 30.0f;
    const KwVector at = TaskAt(w);
    float depth = 0.0f;
    ViewDepthGet(&at, radius + 30.0f, &depth);
    // Written as a negated range so that a NaN depth also counts as out of view.
    if (!(depth >= -(radius + 30.0f) && depth <= 700.0f)) {
        car->notDrawn |= bit;
        return;
    }
    car->notDrawn &= ~bit;
    // Parked cars, cars bounced to 200 or higher and kinds without bodyB take the other branch,
    // with texB and, from a distance, bodyB.
    const bool normal = car->bounceHeight < 200.0f && row.bodyB && !(w->subMode & CarParked);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Bounce and drop go only into the drawing; w->position stays on the route, so collision does
    // not feel them.
    kwTranslateMatrix(m, at.x, at.y + car->bounceHeight + 1.0f + car->groundDrop, at.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] + car->suspension[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0] + car->suspension[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2] + car->suspension[2]));
    if (normal) {
        kwSetTextureList(row.texA);
        if (bodyA) {
            if (depth < radius) EpDrawModelColor(bodyA, 0x80FFFFFFu);
            else EpDrawModel(bodyA);
        }
    } else {
        kwSetTextureList(row.texB);
        if (depth >= radius && row.bodyB) EpDrawObject(row.bodyB);
        else if (bodyA) EpDrawModelColor(bodyA, 0x80FFFFFFu);
    }
    if (row.wheels && row.wheels->child) {
        // Just two axles are drawn, the first child and its sibling, each within its own matrix
        // push so that both are placed relative to the body.
        for (KwObject* axle : {row.wheels->child, row.wheels->child->sibling}) {
            if (!axle) continue;
            auto* wheel = static_cast<KwGcModel*>(kwNodeConsoleModel(axle));
            if (!wheel) continue;
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), axle->position.x, axle->position.y, axle->position.z);
            kwRotateMatrixX(kwGetCurrentMatrix(), w->timer);
            EpDrawModel(wheel);
            kwPopMatrixStack();
        }
    }
    kwPopMatrixStack();
}

void RoadCarDestructor(Task* task) {
    if (RoadCarWork* car = RoadCarWorkOf(task)) {
        MemFree(car, CarSourceFile, 4);
        task->velocityWork = nullptr;
    }
}

// ---- The hit test and the wreck's spin --------------------------------------------------------------

namespace {

// The player behind a task that hit the car, or -1 (a byte of another task's
// record is only taken when it names player 0 or 1).
int CarHitPlayerOf(Task* other) {
    if (!other || !other->work) return -1;
    int player = -1;
    const Task* parent = other->parent;
    if (parent && parent->work && parent->work->objectClass >= 1 && parent->work->objectClass <= 4) {
        if (parent->auxWork) player = reinterpret_cast<const CharacterWork*>(parent->auxWork)->playerNumber;
    } else if (!parent && other->work->objectClass == 5) {
        player = other->work->subMode;
    } else if (!parent && other->work->objectClass >= 1 && other->work->objectClass <= 4) {
        if (other->auxWork) player = reinterpret_cast<const CharacterWork*>(other->auxWork)->playerNumber;
    }
    return player == 0 || player == 1 ? player : -1;
}

} // namespace

// Returns the player behind the hit or -1, and sets kind to 0, 1 or 2 for an attack or -1 for
// none. The two are independent: a player can be returned with kind -1 after a mere touch.
int CarHitTest(Task* task, int* kind) {
    int k = -1;
    int player = -1;
    CollisionHit* hit = ColliFindPlayerHit(task);
    if (hit && hit->other) {
        player = CarHitPlayerOf(hit->other);
        const TaskWork* pw = player >= 0 ? PlayerTaskWorks[player] : nullptr;
        const CharacterWork* cw = player >= 0 ? PlayerCharacterWorks[player] : nullptr;
        const bool lead = cw && (cw->characterId == 0 || cw->characterId == 1);
        if (lead && pw && pw->mode >= 61 && pw->mode <= 68) {
            k = (pw->flags & 0x40008u) ? 2 : 1;
        } else if (lead && pw && pw->mode == 4) {
            // Mode 4 counts only for characters 0 and 1; for others just a hit with code 7 makes
            // an attack.
            k = 0;
        } else if (ColliFindHitByCode(task, 7)) {
            k = 1;
        }
        if (kind) *kind = k;
        return player;
    }
    if (ColliFindKind1Hit(task)) k = 0;
    else if (task->work && (task->work->flags & 4)) k = 1;
    if (kind) *kind = k;
    return -1;
}

// Picks a spin per frame that completes its turns during the flight, and returns the flight's
// length in frames.
int CarCrashSpin(CarCrashSpinWork* work, std::int32_t count, std::uint32_t kindFlags) {
    // Turning velocity and gravity back by the tilt makes y the direction away from the sloped
    // ground, so the flight ends when y is 0 again.
    KwMatrix inverse = kwIdentityMatrix();
    kwRotateMatrixY(&inverse, static_cast<Angle>(-work->tilt[1]));
    kwRotateMatrixX(&inverse, static_cast<Angle>(-work->tilt[0]));
    const KwVector gravity = {0.0f, -0.1f, 0.0f};
    KwVector v, g;
    kwTransformPoint(&inverse, &v, &work->velocity, 1);
    kwTransformPoint(&inverse, &g, &gravity, 1);
    // A gravity with nothing along the tilted y gives no flight: one frame.
    std::int32_t frames = g.y != 0.0f ? CarTrunc(-(v.y / (g.y * 0.5f))) : 1;
    // At least one frame, since the count divides the spin below and a downward velocity would
    // make it negative.
    if (frames < 1) frames = 1;
    int nx, ny, nz;
    if (kindFlags & CarKindLarge) {
        nx = 0;
        ny = 0;
        nz = 1;
    } else {
        // nx and nz count half turns and ny whole ones: 0 to 2, 0 to 1 and 0 to 2.
        nx = static_cast<int>(3.0f * CarRandom());
        ny = static_cast<int>(2.5f * CarRandom());
        nz = static_cast<int>(2.0f * CarRandom());
        // An odd sum of half turns about x and z lands the car on its roof. With 1 and 1 the sum
        // is even, so one of them becomes 2; whole turns about y do not matter.
        if ((nx + nz) % 2 == 0) {
            if (nx == 0 || CarRandom() < 0.5f) ++nx;
            else ++nz;
        }
    }
    if (count <= 0) {
        work->spin[0] = work->spin[1] = 0;
        // A plain half roll to either side: over 46 frames, 32768 / 46 is 712 units per frame.
        work->spin[2] = (CarRandom() < 0.5f ? 32768 : -32768) / frames;
    } else {
        if (CarRandom() < 0.5f) nx = -nx;
        if (CarRandom() < 0.5f) nz = -nz;
        // The total is offset by 1024 units plus up to 15 degrees, so the wreck does not come down
        // exactly flat. With nx = 1, no random part and 46 frames it is 31744 / 46 = 690.
        work->spin[0] = (nx * 32768 - CarTrunc(CarRandom() * 15.0f * 182.04444f) - 1024) / frames;
        work->spin[1] = (ny * 65536 - CarTrunc(CarRandom() * 10.0f * 182.04444f)) / frames;
        work->spin[2] = (nz * 32768 - CarTrunc(CarRandom() * 15.0f * 182.04444f) - 1024) / frames;
    }
    return frames;
}

// Gives the score, a flash and a small bounce. A player outside 0..1 or without a task gets
// nothing, which also covers hits with player -1.
void CarHitReward(const KwVector& at, int player) {
    if (player < 0 || player >= 2 || !PlayerTaskWorks[player]) return;
    ScoreAdd(20);
    const TaskWork* pw = PlayerTaskWorks[player];
    KwVector c = TaskAt(pw);
    float reach = 5.0f;
    if (pw->collision && pw->collision->shapeCount > 0) {
        c = pw->collision->shapes[0].centre;
        reach += pw->collision->shapes[0].a;
    }
    KwVector d = {at.x - c.x, at.y - c.y, at.z - c.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Scales the direction to reach, so the flash sits on the player's side facing the car. If
    // both centres coincide, d stays zero and the flash appears at the player's centre.
    if (l > 0.0f) d = {d.x * reach / l, d.y * reach / l, d.z * reach / l};
    FlashManagerCreate(c.x + d.x, c.y + d.y, c.z + d.z, 6.0f, 0);
    if (PlayerVelocityWorks[player]) {
        const KwVector pv = PlayerVelocityOf(PlayerVelocityWorks[player])->velocity;
        // The player loses a fifth of the velocity and gets 0.6 upward, a small hop off the car.
        PlayerSetVelocity(player, pv.x * 0.8f, pv.y * 0.8f + 0.6f, pv.z * 0.8f);
    }
}
