// Stage 13's truck: a tractor with a trailer that waits until a player comes
// near, then drives its own path behind the players, its speed tied to its
// distance from player 1, swerving toward player 1's track, leaving the road at
// crests and landing hard, rocking on its springs, throwing player 1 forward at
// a touch, and crashing to rest into a wreck when its path runs out.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/Trail.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg13_Lorneck/PathWalk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* TruckSourceFile = "o_lk_truck";
// A full turn is 65536 angle units, so one degree is 65536 / 360 of them; the next constant is the
// same for radians, 65536 / 2π.
constexpr float TkDegreeUnits = 182.04445f;
constexpr float TkRadianUnits = 10430.38f;
constexpr std::uint32_t TruckShadeSize = 64;

// The three node positions the motion uses: front axle, rear body and hitch.
constexpr float FrontAxleZ = -24.75f, RearBodyZ = -143.1f, HitchZ = -154.0f;

// Templates only. TRUCK copies both rows into its own work, because TruckChildUpdate rewrites the
// attack bits, heading and centre on each driving update.
const CollisionShape TruckBodyRows[2] = {
    {0, ColliFormBox, 0x70, 0xEF, 0x108020u, {0.0f, 0.0f, -200.0f}, 250.0f, 400.0f, 210.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0xEF, 0x108028u, {0.0f, 0.0f, -200.0f}, 250.0f, 400.0f, 195.0f, 0, 0, 0, 0}};
CollisionShape TruckWreckRow[1] = {
    {0, ColliFormBox, 0x77, 0x00, 0x8u, {0.0f, -100.0f, -130.0f}, 250.0f, 260.0f, 160.0f, 0, 0, 0, 0}};

// The wave sums are taken as degrees: ObjectTruckExec multiplies them by 182.04 to get angle units
// for pitch, heading and roll.
constexpr WaveTerm WobbleX[3] = {{520, 0.51f}, {67, 1.02f}, {8, 1.19f}};
constexpr WaveTerm WobbleY[3] = {{142, 0.17f}, {14, 0.306f}, {1, 0.34f}};
constexpr WaveTerm WobbleZ[3] = {{488, 0.476f}, {78, 0.714f}, {5, 0.714f}};

// The order matters: ObjectTruckDisplayLamps blinks the first four and keeps the last two steady.
constexpr KwVector TruckLamps[TruckLampCount] = {{-31.0f, 79.5f, -71.25f}, {31.0f, 79.5f, -71.25f},
                                                 {50.0f, 22.5f, -0.25f},   {-50.0f, 22.5f, -0.25f},
                                                 {-42.0f, 11.5f, 16.75f},  {42.0f, 11.5f, 16.75f}};
const ComObjTrailStyle TruckTrailStyle = {1, 3.8f, 2.5f, 0x50FFA060u, 0x03505030u, nullptr, 0};
const ComObjTrailStyle TruckTrailPlain = {0, 3.8f, 2.5f, 0x50FFA060u, 0x03505030u, nullptr, 0};

float TruckRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// A float count of angle units truncated to an int (0 for a value that is not
// a number; held to the 32-bit range).
std::int32_t TkUnits(float v) {
    // The test is negated so that a NaN, which fails both comparisons, is caught too. Anything at
    // or beyond two billion either way also becomes 0, which keeps the cast below within what an
    // int can hold.
    if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
    return static_cast<std::int32_t>(v);
}

// Wraps an angle difference to the short way round. From 0xFF00 to 0x0100 the plain difference is
// -65024, and the low 16 bits read as signed give +512.
std::int32_t TkSigned16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

KwVector TkAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KwVector TkSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KwVector TkMul(const KwVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float TkLen(const KwVector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Replaces each target with the angle to take this update: the current angle plus a share of the
// shortest difference, held to a limit. With divisor 3 and limit 1456, a gap of 300 moves 100, and
// a gap of 9000 moves 1456 rather than 3000. The division truncates, so a gap smaller than the
// divisor no longer moves.
void TkAngleStep(std::int32_t current[3], std::int32_t target[3], const int divisor[3], const int limit[3]) {
    for (int i = 0; i < 3; ++i) {
        std::int32_t d = TkSigned16(target[i] - current[i]) / divisor[i];
        d = std::clamp(d, -limit[i], limit[i]);
        target[i] = current[i] + d;
    }
}

// A point of the path carried into the world by the truck's path placement.
KwVector TkPathToWorld(const TruckWork* t, const KwVector& p) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, t->pathOffset.x, t->pathOffset.y, t->pathOffset.z);
    kwRotateMatrixY(&m, static_cast<Angle>(t->pathHeading));
    // Taking the centre off first makes the heading turn the path about its own centre; the offset
    // then puts that centre in the world.
    const KwVector local = TkSub(p, t->pathCentre);
    KwVector out;
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}
// Turns without moving, since a direction must not pick up the path's offset.
KwVector TkPathDirToWorld(const TruckWork* t, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(t->pathHeading));
    KwVector out;
    kwTransformPoint(&m, &out, &v, 0);
    return out;
}

KwVector TkAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// Uses the same Y, X, Z order as TruckFrame, so a vector given in the truck's own axes comes out
// the way the truck is drawn.
KwVector TkTurned(const KwVector& v, std::int32_t heading, std::int32_t pitch, std::int32_t roll) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(heading));
    kwRotateMatrixX(&m, static_cast<Angle>(pitch));
    kwRotateMatrixZ(&m, static_cast<Angle>(roll));
    KwVector out;
    kwTransformPoint(&m, &out, &v, 0);
    return out;
}

// A dying child counts as no child, so the callers don't read or move a collision task that is on
// its way out.
Task* TruckChild(Task* task) { return task->child && !TaskIsDying(task->child) ? task->child : nullptr; }

// The look-ahead point of a hit: 1 when it lies past the path's end.
bool TruckLookAhead(const TruckWork* t, float distance, KwVector* out) {
    // The walk uses copies of the segment and fraction; passing the truck's own would move it
    // along its path each time it looks ahead.
    std::int32_t index = t->segment;
    float fraction = t->fraction;
    KwVector p{};
    const int end = PathMoveAlong(t->path, &index, &fraction, distance, &p);
    *out = TkPathToWorld(t, p);
    return end != 0;
}

void TruckPlayerHit(Task* task, TruckWork* t) {
    TaskWork* w = task->work;
    Task* child = TruckChild(task);
    // The speed test also covers a truck still rolling back from an earlier hit, because its speed
    // is then negative. No further throw happens until it drives forward again.
    if (!child || !child->work || !child->work->collision || t->view.speed < 0.1f) return;
    const CollisionRecord* rec = child->work->collision;
    Task* p1 = PlayerTasks[0];
    bool counted = false;
    for (int i = 0; i < rec->hitCount && i < ColliHitSlots && !counted; ++i) {
        if (rec->hits[i].otherShape < 0) break;
        counted = (p1 && rec->hits[i].other == p1) || t->cooldown != 0;
    }
    // A hit while the cooldown runs may be anything's: the throw needs player 1.
    TaskWork* pw = PlayerTaskWorks[0];
    if (!counted || !pw) return;
    const float sx = w->scale.x;
    KwVector ahead;
    // Looks ahead by the mean of base and current speed over 120 updates: 8 and 10 give 9 x 120 =
    // 1080 units. If the path ends before that, there is no point to aim at and the player is
    // thrown along the truck's own facing.
    if (TruckLookAhead(t, (sx + t->view.speed) * 0.5f * 120.0f, &ahead)) {
        const KwVector v = TkTurned({0.0f, 0.0f, t->view.speed + 10.0f}, w->rotation[1], w->rotation[0], w->rotation[2]);
        PlayerSetAnglesByVector(0, v.x, 0.1f, v.z);
        PlayerSetVelocity(0, v.x, v.y + 1.0f, v.z);
    } else {
        KwVector d = TkSub(ahead, TkAt(pw));
        // Keeps the throw level or slightly upward, even when the road ahead drops away.
        d.y = std::clamp(d.y, 0.0f, 1.0f);
        if (t->view.speed > 0.0f) {
            // The player's heading is measured from another axis than atan2(x, z): a throw along
            // +Z gives 0x4000 and one along +X gives about 0.
            pw->rotation[1] = 0x4000 - TkUnits(std::atan2(d.x, d.z) * TkRadianUnits);
            const float len = TkLen(d);
            // Rescales the throw to a length of 3 plus a twentieth of the truck's speed, so 3.5 at
            // speed 10. A zero vector is left alone to avoid dividing by zero.
            if (len > 0.0f) d = TkMul(d, (t->view.speed * 0.05f + 3.0f) / len);
            PlayerSetPosition(0, pw->position.x, pw->position.y + 10.0f, pw->position.z + d.z);
            PlayerSetVelocity(0, d.x, d.y + 1.0f, d.z);
            // The truck recoils: speed 10 becomes -3. TruckGroundSpeed later brings it forward
            // again.
            t->view.speed = -std::fabs(t->view.speed) * 0.1f - 2.0f;
        }
    }
    FlashManagerCreateEx(pw->position.x, pw->position.y, pw->position.z, 6.0f, 0, -8.0f);
    t->cooldown = 10;
    t->hitThisFrame = 1;
    // A new hit while already recovering leaves the mode and hitLevel alone, so the recovery isn't
    // restarted.
    if (w->mode == TruckDriving) {
        w->mode = TruckJustHit;
        t->hitLevel = 1.0f;
    }
}

// Rocks the wreck like a damped spring against a stop. crashDisplacement adds up the speed and
// pulls it back by a twentieth; once it would pass zero it is set to zero and the speed turns back
// at 80 percent. Starting at -5, the displacement is -5 and the speed becomes (-5 + 0.25) x 0.97,
// about -4.61.
void TruckCrashSpin(Task* task, TruckWork* t) {
    TaskWork* w = task->work;
    float& speed = t->view.speed;
    t->crashDisplacement += speed;
    speed -= t->crashDisplacement * 0.05f;
    if (t->crashDisplacement > 0.0f) {
        t->crashDisplacement = 0.0f;
        speed = -std::fabs(speed) * 0.8f;
    }
    speed *= 0.97f;
    const std::int32_t old = w->rotation[1];
    // The absolute speed is used, so the heading keeps turning the same way on both swings, while
    // the trailer turns the other way at a fifth of the rate.
    w->rotation[1] += TkUnits(std::fabs(speed) * 0.7f * TkDegreeUnits);
    t->trailer[1] -= TkUnits(std::fabs(speed) * 0.14f * TkDegreeUnits);
    w->rotation[2] -= TkUnits(std::fabs(speed) * 0.1f * TkDegreeUnits);
    const KwVector pivot = {0.0f, 20.0f, -70.0f};
    // Shifts the position by the difference between the old and new places of the pivot, so the
    // wreck turns about a point 70 units behind its origin instead of about the origin.
    const KwVector a = TkTurned(pivot, old, 0, 0), b = TkTurned(pivot, w->rotation[1], 0, 0);
    w->position.x += a.x - b.x;
    w->position.y += a.y - b.y;
    w->position.z += a.z - b.z;
}

void TruckCrash(Task* task, TruckWork* t) {
    TaskWork* w = task->work;
    t->view.speed = std::min(t->view.speed, 5.0f);
    KwMatrix frame = kwIdentityMatrix();
    kwTranslateMatrix(&frame, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&frame, static_cast<Angle>(w->rotation[1]));
    for (int i = 0; i < 18; ++i) {
        // 0x71C is ten degrees, so the 18 puffs cover 0 to 170 degrees: the upper half of an
        // ellipse 75 units to each side and 28.5 high, each pulled inward by a random share.
        const Angle a = static_cast<Angle>(i * 0x71C);
        const float r = TruckRandom();
        const KwVector local = {kwGetCosine(a) * 75.0f * r, kwGetSine(a) * 75.0f * 0.38f * r, 10.0f};
        KwVector at;
        kwTransformPoint(&frame, &at, &local, 0);
        const KwVector v = TkTurned({TruckRandom() > 0.5f ? 0.5f : -0.5f, -0.1f, TruckRandom() * 5.0f + t->view.speed},
                                  w->rotation[1], 0, 0);
        DustPtclCreate(&at, &v, 10.0f + TruckRandom() * 10.0f);
    }
    w->mode = TruckCrashed;
    t->crashDisplacement = 0.0f;
    // Made negative only now, because the dust above still needs the forward speed. From here on
    // TruckCrashSpin uses it as the recoil, starting from zero displacement.
    t->view.speed = -std::fabs(t->view.speed);
    SeRequest(13, nullptr, 0, 0);
    const KwVector at = TkAt(w);
    EsShakeRadCreate(&at, 650.0f, 10.0f);
    if (!DemoMode) VibRequest(0, 25, 1, 2);
    // The driving body's collision task is handed TaskFree as its next step and a single wreck box
    // takes over, level and with only the truck's heading. The driving shapes are not updated
    // after this.
    if (Task* child = TruckChild(task)) child->exec = TaskFree;
    if (Task* wreck = ComObjColliChildCreate(task, TruckWreckRow, 1, 0)) {
        if (wreck->work) {
            wreck->work->position = w->position;
            wreck->work->rotation[0] = 0;
            wreck->work->rotation[1] = w->rotation[1];
            wreck->work->rotation[2] = 0;
        }
    }
}

void TruckExhaust(Task* task, const TruckWork* t) {
    const TaskWork* w = task->work;
    const bool odd = (GameFrameCount & 1u) != 0;
    const float r = TruckRandom();
    const KwVector carried = {0.0f, t->velocity.y, 0.0f};
    KwMatrix m = kwIdentityMatrix();
    // The same random number picks both the frame here and the particle below, so the two tests
    // must stay alike. About 70 percent of the calls puff from 170 units up on the body, following
    // its height. The rest raise dust at road level, and only while the body is low, at -3.5 or
    // less.
    if (r < 0.7f) {
        kwTranslateMatrix(&m, w->position.x, w->position.y + t->height - 5.0f, w->position.z);
    } else if (t->height <= -3.5f) {
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    } else {
        return;
    }
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    KwVector at;
    if (r < 0.7f) {
        const KwVector local = {odd ? -43.0f : 43.0f, 170.0f, -110.0f};
        kwTransformPoint(&m, &at, &local, 0);
        const KwVector v = TkAdd(carried, {0.0f, 3.3f, 0.0f});
        SnowPtclCreateSmall(&at, &v, 1.2f + TruckRandom());
    } else {
        const KwVector local = {odd ? -53.0f : 53.0f, 0.0f, -13.0f};
        kwTransformPoint(&m, &at, &local, 0);
        const KwVector v = TkAdd(carried, {odd ? -0.8f : 0.8f, 0.3f, 0.0f});
        DustPtclCreateFast(&at, &v, 5.0f + TruckRandom() * 3.0f);
    }
}

void TruckChildUpdate(Task* task, TruckWork* t) {
    Task* child = TruckChild(task);
    if (!child || !child->work || !child->work->collision) return;
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    // The box centre lies 200 units behind the truck's origin and is turned by the heading only,
    // so pitch and roll don't tip the box.
    const KwVector back = {0.0f, 0.0f, -200.0f};
    KwVector centre;
    kwTransformPoint(&m, &centre, &back, 0);
    for (CollisionShape& s : t->bodyShapes) {
        // On the ground the body strikes with full strength; in the air it only blocks.
        if (task->work->subMode) s.attack = static_cast<std::uint8_t>(s.attack & ~0x03);
        else s.attack = static_cast<std::uint8_t>(s.attack | 0x03);
        s.angY = w->rotation[1];
        s.centre = centre;
    }
    child->work->position = w->position;
    // Comes last because the radius has to be worked out from the centres just written.
    ColliCalcRadius(child);
}

// Steps the damped springs of body and cab. Index 0 is the sideways shift, 1 the height and 2 the
// roll in degrees. The shift moves first, then the velocity is damped and pulled toward zero: a
// rear shift of 10 at rest gets velocity -0.2 and moves to 9.8 on the next update.
void TruckSprings(TruckWork* t) {
    for (int i = 0; i < 3; ++i) t->rearSway[i] += t->rearSwayVelocity[i];
    t->rearSwayVelocity[0] = t->rearSwayVelocity[0] * 0.985f - t->rearSway[0] * 0.02f;
    t->rearSwayVelocity[1] = t->rearSwayVelocity[1] * 0.988f - t->rearSway[1] * 0.018f;
    t->rearSwayVelocity[2] = t->rearSwayVelocity[2] * 0.985f - t->rearSway[2] * 0.02f;
    for (int i = 0; i < 3; ++i) t->cabSway[i] += t->cabSwayVelocity[i];
    t->cabSwayVelocity[0] = t->cabSwayVelocity[0] * 0.98f - t->cabSway[0] * 0.019f;
    t->cabSwayVelocity[1] = t->cabSwayVelocity[1] * 0.985f - t->cabSway[1] * 0.016f;
    t->cabSwayVelocity[2] = t->cabSwayVelocity[2] * 0.98f - t->cabSway[2] * 0.019f;
    t->bounceVelocity = t->bounceVelocity * 0.98f - t->bounceOffset * 0.06f;
    t->bounceOffset += t->bounceVelocity;
    // Below zero only the velocity is turned upward, at 90 percent; the offset itself isn't reset
    // and climbs back over the next updates.
    if (t->bounceOffset < 0.0f) t->bounceVelocity = std::fabs(t->bounceVelocity) * 0.9f;
}

void TruckLanding(Task* task, TruckWork* t) {
    const TaskWork* w = task->work;
    float& vy = t->velocity.y;
    // The caller comes here only while the body is falling, so this makes the speed upward: -4
    // becomes 2.8. A wreck gets this bounce too, but none of the sound, shaking or sway below.
    vy = -vy * 0.7f;
    if (w->mode == TruckCrashed) return;
    if (vy > 1.0f) {
        SeRequestAt(7, &w->position.x, nullptr, 0, 20);
        const KwVector at = TkAt(w);
        EsShakeRadCreate(&at, 600.0f, vy * 0.7f + 0.5f);
        if (const TaskWork* pw = PlayerTaskWorks[0]) {
            const float dist = TkLen(TkSub(TkAt(pw), at));
            // The strength fades to nothing at 600 units and turns negative beyond, which matches
            // neither request. With a bounce of 2.8 at 300 units it is 0.5 x 2.46 = 1.23, so the
            // first kind at strength 1. Above 4 the second kind starts again from 1.
            const float v = std::min((1.0f - dist / 600.0f) * (vy * 0.7f + 0.5f), 6.0f);
            if (v >= 1.0f && v <= 4.0f) VibRequest(0, 30, 0, static_cast<int>(v));
            else if (v > 4.0f) VibRequest(0, 35, 1, static_cast<int>(v - 3.0f));
        }
    }
    t->bounceVelocity = vy * 0.5f;
    // The kick replaces the roll velocity and keeps its direction; a velocity of exactly zero
    // counts as negative.
    t->cabSwayVelocity[2] = (t->cabSwayVelocity[2] > 0.0f ? 0.01f : -0.01f) * vy;
    t->rearSwayVelocity[2] = (t->rearSwayVelocity[2] > 0.0f ? 0.01f : -0.01f) * vy;
}

// Measures to where player 1 was 8 updates ago, or to where he is now if there is no such history.
// With no player at all the distance is huge, which the speed rules treat as far away.
float PlayerOneDistance(const KwVector& from) {
    KwVector p;
    if (!PlayerGetHistory(0, 8, &p, nullptr)) {
        const TaskWork* pw = PlayerTaskWorks[0];
        if (!pw) return 1.0e9f;
        p = TkAt(pw);
    }
    return TkLen(TkSub(p, from));
}

void TruckEngineSound(Task* task, const TruckWork* t) {
    const float s = std::clamp((std::fabs(t->view.speed) - 5.0f) * 0.25f, 0.0f, 1.0f);
    // Pitch climbs between speeds 5 and 9: at 7 the share is 0.5 and the pitch 0. The clamp trims
    // the ends, where the sum would reach 16384 either way.
    const int pitch = std::clamp(-16384 + static_cast<int>(s * 32768.0f), -16383, 16383);
    SeRequestAtTimed(10, &task->work->position.x, task->work, 1, 20, 10);
    SeSetPitch(task->work, -1, pitch);
}

// ---- Drawing --------------------------------------------------------------------------------------

// About a model's centre: translate there, rotate Y, X, Z, translate back.
void TkAboutCentre(const KwGcModel& model, std::int32_t y, std::int32_t x, std::int32_t z) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, model.centre.x, model.centre.y, model.centre.z);
    kwRotateMatrixY(m, static_cast<Angle>(y));
    kwRotateMatrixX(m, static_cast<Angle>(x));
    kwRotateMatrixZ(m, static_cast<Angle>(z));
    kwTranslateMatrix(m, -model.centre.x, -model.centre.y, -model.centre.z);
}

void TruckFrame(const TaskWork* w, const TruckWork* t) {
    KwMatrix* m = kwGetCurrentMatrix();
    // height is measured from the road and 0 draws the body 5 units above it.
    // ObjectTruckDisplayTopView repeats this sum, so a change here has to be made there as well.
    kwTranslateMatrix(m, w->position.x, w->position.y + t->height + 10.0f - 5.0f + t->lift, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
}

void TkDrawPiece(LorneckPiece& piece, std::uint32_t colour, bool tinted) {
    if (tinted) EpDrawModelColor(&piece.look.model, colour);
    else EpDrawModel(&piece.look.model);
}

// The truck's parts in the current frame; a shade draws them all in black.
void TruckDrawParts(const TaskWork* w, const TruckWork* t, bool shade) {
    TruckModelSet& m = LorneckTruckModels();
    const std::uint32_t black = 0xFF000000u;
    kwPushMatrixStack();
    // The shells are drawn inside this frame and so take on the cab's wobble. They must come
    // before the pop.
    TkAboutCentre(m.parts[TruckCab].look.model, t->wobble[1][1], t->wobble[1][0], t->wobble[1][2]);
    for (int s = TruckShell1; s <= TruckShell3; ++s) {
        kwPushMatrixStack();
        const KwVector& p = m.parts[s].node.position;
        kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y, p.z);
        TkDrawPiece(m.parts[s], black, shade);
        kwPopMatrixStack();
    }
    TkDrawPiece(m.parts[TruckCab], black, shade);
    kwPopMatrixStack();
    // The front axle part, on the cab's sway.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), t->cabSway[0], t->cabSway[1], 0.0f);
    const KwVector& fa = m.parts[TruckFrontAxle].node.position;
    kwTranslateMatrix(kwGetCurrentMatrix(), fa.x, fa.y, fa.z);
    TkAboutCentre(m.parts[TruckFrontAxle].look.model, t->wobble[0][1], t->wobble[0][0],
                t->wobble[0][2] + TkUnits(t->cabSway[2] * TkDegreeUnits));
    TkDrawPiece(m.parts[TruckFrontAxle], black, shade);
    kwPopMatrixStack();
    // The shade leaves out the front spring part and the rear body.
    if (!shade) {
        kwPushMatrixStack();
        const KwVector& sf = m.parts[TruckSpringFront].node.position;
        kwTranslateMatrix(kwGetCurrentMatrix(), sf.x, sf.y, sf.z);
        // Only this part takes bounceOffset; the axle above shares its sway but not the bounce.
        kwTranslateMatrix(kwGetCurrentMatrix(), t->cabSway[0], t->bounceOffset + t->cabSway[1], 0.0f);
        TkAboutCentre(m.parts[TruckSpringFront].look.model, t->wobble[0][1], t->wobble[0][0],
                    t->wobble[0][2] + TkUnits(t->cabSway[2] * TkDegreeUnits));
        TkDrawPiece(m.parts[TruckSpringFront], black, false);
        kwPopMatrixStack();
        kwPushMatrixStack();
        const KwVector& rb = m.parts[TruckRearBody].node.position;
        kwTranslateMatrix(kwGetCurrentMatrix(), rb.x, rb.y, rb.z);
        kwTranslateMatrix(kwGetCurrentMatrix(), t->rearSway[0], t->rearSway[1], 0.0f);
        TkAboutCentre(m.parts[TruckRearBody].look.model, t->wobble[2][1], t->wobble[2][0],
                    t->wobble[2][2] + TkUnits(t->rearSway[2] * TkDegreeUnits));
        TkDrawPiece(m.parts[TruckRearBody], black, false);
        kwPopMatrixStack();
    }
    // The trailer at its hitch.
    kwPushMatrixStack();
    const KwVector& hitch = m.parts[TruckTrailer].node.position;
    kwTranslateMatrix(kwGetCurrentMatrix(), hitch.x, hitch.y, hitch.z);
    // The trailer's angles are stored relative to the tractor, whose rotation is already in the
    // matrix.
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(t->trailer[1]));
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(t->trailer[0]));
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(t->trailer[2]));
    // An inner frame keeps the trailer's wobble off its wheels, which are drawn after it is
    // popped.
    kwPushMatrixStack();
    TkAboutCentre(m.parts[TruckTrailer].look.model, t->wobble[3][1], t->wobble[3][0], t->wobble[3][2]);
    TkDrawPiece(m.parts[TruckTrailer], black, shade);
    kwPopMatrixStack();
    // Cancels the body's movement on its springs. At height -10 the wheels drop by 0 and at height
    // 0 by 10, both ending 5 units below the truck's position before lift and tilt. Above 0 the
    // drop stays at 10, so the wheels leave the road with the body.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -std::min(t->height + 10.0f, 10.0f), 0.0f);
    for (int s = TruckWheelTrailer1; s <= TruckWheelTrailer2; ++s) {
        kwPushMatrixStack();
        const KwVector& p = m.parts[s].node.position;
        kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y, p.z);
        kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->timer));
        TkDrawPiece(m.parts[s], black, shade);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    // The tractor's wheels, lowered while the body is pressed down.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -std::min(t->height + 10.0f, 10.0f), 0.0f);
    for (int s = TruckWheelFront; s <= TruckWheelRear; ++s) {
        kwPushMatrixStack();
        const KwVector& p = m.parts[s].node.position;
        kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y, p.z);
        kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->timer));
        TkDrawPiece(m.parts[s], black, shade);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

int TruckScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

} // namespace

// ---- Public helpers ---------------------------------------------------------------------------------

void TruckAngleStepGround(const std::int32_t current[3], std::int32_t target[3]) {
    // On the ground pitch and heading close a third of the gap per update, by at most about 8
    // degrees, and roll an eighth, by at most about 2. In the air the limits are far smaller, so
    // the truck keeps its attitude.
    static const int divisor[3] = {3, 3, 8}, limit[3] = {1456, 1456, 364};
    std::int32_t c[3] = {current[0], current[1], current[2]};
    TkAngleStep(c, target, divisor, limit);
}

void TruckAngleStepAir(const std::int32_t current[3], std::int32_t target[3]) {
    static const int divisor[3] = {20, 8, 10}, limit[3] = {91, 236, 91};
    std::int32_t c[3] = {current[0], current[1], current[2]};
    TkAngleStep(c, target, divisor, limit);
}

// Picks the next speed from the distance to player 1. Beyond 150 units the truck gains 1.5 percent
// per update up to a cap; close behind it brakes, and otherwise it drifts toward sx. In mission5
// with sx 10, speed 6 and distance 100, 6 is above 4.3, so the result is 5.82.
float TruckGroundSpeed(float speed, float sx, float dist, bool mission5, int controlLock) {
    // A negative speed counts as zero here and the added 0.01 gets a standing truck moving, since
    // a percentage of nothing would stay nothing.
    if (dist > 150.0f) return std::min((std::max(speed, 0.0f) + 0.01f) * 1.015f, mission5 ? 14.0f : 12.0f);
    if (mission5) {
        if (speed >= 5.0f) {
            if (dist < 120.0f && speed > 0.43f * sx) return speed * 0.97f;
            return speed + (sx - speed) * 0.015f;
        }
        if (dist > 120.0f && controlLock == 0) return speed + (sx - speed) * 0.025f;
        return speed;
    }
    if (speed >= 0.01f) {
        if (dist < 138.0f && speed > 0.38f * sx) return speed * 0.95f;
        return speed + (sx - speed) * 0.01f;
    }
    // A stopped or recoiling truck moves off again only when the player is over 138 units away and
    // has his controls back; until then the speed is returned unchanged, even if it is negative.
    if (dist > 138.0f && controlLock == 0) return speed + (sx - speed) * 0.02f;
    return speed;
}

// In the air the truck mostly coasts: between the near and far distances it loses 1 percent per
// update. It brakes harder when close and gains speed only when far behind, up to 12 in either
// mission.
float TruckAirSpeed(float speed, float sx, float dist, bool mission5) {
    const float nearDist = mission5 ? 120.0f : 138.0f, farDist = mission5 ? 250.0f : 300.0f;
    if (dist < nearDist && speed > 0.38f * sx) return speed * 0.95f;
    if (dist <= farDist) return speed * 0.99f;
    return std::min((speed + 0.01f) * 1.015f, 12.0f);
}

// Moves the path position forward by advance, then samples points behind it to get the pose. Front
// and rear points lie 29.7 and 171.72 units back, the trailer's 274.8. Angles and centre are in
// path space; the caller adds the path's heading and makes the trailer's angles relative.
int TruckPoseFromPath(const PathData* path, std::int32_t* index, float* fraction, float tractorOffset,
                      float trailerOffset, float advance, KwVector* centre, std::int32_t angles[3],
                      std::int32_t* trailerAngles, KwVector* side) {
    KwVector nose{};
    const int end = PathMoveAlong(path, index, fraction, advance, &nose);
    // Works on copies, so the sampling behind the nose leaves the caller's path position where the
    // advance put it.
    auto along = [&](float distance) {
        std::int32_t i = *index;
        float f = *fraction;
        KwVector p = nose;
        PathMoveAlong(path, &i, &f, distance, &p);
        return p;
    };
    const KwVector b = along(1.2f * FrontAxleZ), c = along(1.2f * RearBodyZ);
    const KwVector d = trailerAngles ? along(1.2f * HitchZ - 90.0f) : c;
    const KwVector e = TkSub(b, c), f = TkSub(c, d);
    // The side vectors: the axes turned by a quarter turn about Y, level.
    KwVector se = {e.z, 0.0f, -e.x}, sf = {f.z, 0.0f, -f.x};
    // Handed out before scaling, so its length is the level distance between front and rear
    // points. Callers have to divide that out.
    if (side) *side = se;
    const float le = std::sqrt(se.x * se.x + se.z * se.z), lf = std::sqrt(sf.x * sf.x + sf.z * sf.z);
    // Two points with no level distance between them give no side direction; the offset is then
    // dropped instead of dividing by zero.
    se = le > 0.0f ? TkMul(se, tractorOffset / le) : KwVector{0.0f, 0.0f, 0.0f};
    sf = lf > 0.0f ? TkMul(sf, trailerOffset / lf) : KwVector{0.0f, 0.0f, 0.0f};
    // Uphill gives a negative pitch: a rise of 10 over 100 is about -1039 units. Heading 0 faces
    // +Z and a quarter turn faces +X.
    angles[0] = TkUnits(std::atan2(-e.y, std::sqrt(e.x * e.x + e.z * e.z)) * TkRadianUnits);
    angles[1] = TkUnits(std::atan2(e.x, e.z) * TkRadianUnits);
    angles[2] = 0;
    *centre = TkAdd(TkAdd(c, TkMul(e, 0.5f)), se);
    if (trailerAngles) {
        // Each end carries its own sideways offset, so a trailer lagging behind the tractor
        // swings. A difference of 10 over the roughly 103 units between the points is about 5.5
        // degrees.
        const KwVector g = TkSub(TkAdd(c, se), TkAdd(d, sf));
        trailerAngles[0] = TkUnits(std::atan2(-g.y, std::sqrt(g.x * g.x + g.z * g.z)) * TkRadianUnits);
        trailerAngles[1] = TkUnits(std::atan2(g.x, g.z) * TkRadianUnits);
        trailerAngles[2] = 0;
    }
    return end;
}

TruckWork* TruckWorkOf(Task* task) { return task ? static_cast<TruckWork*>(task->userData.pointer) : nullptr; }

void TruckBodyMatrixUpdate(Task* task) {
    TruckWork* t = TruckWorkOf(task);
    if (!t) return;
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    // The published frame sits 100 units behind the truck's origin and leaves out roll.
    kwTranslateMatrix(&m, 0.0f, 0.0f, -100.0f);
    t->view.body = m;
    // Must be renewed together with body, or the two would no longer undo each other.
    t->view.inverse = LorneckRigidInverse(m);
}

// Needs the path, its centre, offset and heading set first. An advance of zero reads the pose
// without moving the truck along.
void TruckPlaceOnPath(Task* task) {
    TruckWork* t = TruckWorkOf(task);
    TaskWork* w = task->work;
    KwVector centre;
    std::int32_t angles[3];
    TruckPoseFromPath(t->path, &t->segment, &t->fraction, t->tractorOffset, t->trailerOffset, 0.0f, &centre, angles,
                      t->trailer, nullptr);
    w->rotation[0] = angles[0];
    w->rotation[1] = angles[1] + t->pathHeading;
    w->rotation[2] = angles[2];
    // Both sets of angles are still in path space here, so the path's heading drops out and the
    // difference is the trailer's angle against the tractor.
    t->trailer[0] -= angles[0];
    t->trailer[1] -= angles[1];
    const KwVector at = TkPathToWorld(t, centre);
    w->position = {at.x, at.y, at.z};
    // Starting with equal positions keeps the first update from seeing a vertical jump that never
    // took place.
    t->previous = at;
}

void TRUCK(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector home = TkAt(w);
    // scale.y is the trigger distance. Until a player is inside it, nothing is allocated and the
    // task's functions stay as they were.
    if (!PlayerInSphere(&home, w->scale.y)) return;
    auto* t = static_cast<TruckWork*>(MemCalloc(1, sizeof(TruckWork), TruckSourceFile, 1191));
    if (!t) return;
    task->userData.pointer = t;
    task->exec = ObjectTruckExec;
    task->display = ObjectTruckDisplay;
    task->displayLate = ObjectTruckDisplayLamps;
    task->displayShade = ObjectTruckDisplayTopView;
    task->destructor = ObjectTruckDestructor;
    TopViewTexCreate(&t->shade, TruckShadeSize);
    t->path = &TruckPath;
    PathBoundsCentre(t->path, &t->pathCentre);
    // With the offset equal to the centre and no heading, TkPathToWorld gives path points back
    // unchanged.
    t->pathOffset = t->pathCentre;
    t->pathHeading = 0;
    t->segment = 1;
    t->fraction = 0.0f;
    t->bodyShapes[0] = TruckBodyRows[0];
    t->bodyShapes[1] = TruckBodyRows[1];
    TruckPlaceOnPath(task);
    // Starts a settling count of ten updates, during which ObjectTruckExec takes the path pose
    // without easing and ignores crests.
    w->id = 10;
    w->mode = TruckDriving;
    t->view.speed = 1.2f * w->scale.x;
    if (Task* child = ComObjColliChildCreate(task, t->bodyShapes, 2, 0)) {
        if (child->work) {
            child->work->position = {home.x, home.y, home.z};
            child->work->rotation[1] = w->rotation[1];
        }
    }
    CurrentTruck = &t->view;
    for (ComObjTrail*& trail : t->trails) trail = ComObjTrailAlloc(15);
    TruckBodyMatrixUpdate(task);
    // Points into the truck's own work, so the destructor clears it when that memory goes.
    task->extraWork = reinterpret_cast<ExtraWork*>(&t->view.body);
}

void ObjectTruckExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TruckWork* t = TruckWorkOf(task);
    TaskWork* w = task->work;
    if (!t) return;
    t->hitThisFrame = 0;
    if (t->cooldown) --t->cooldown;
    // Runs before the state step, so a hit found now already moves on to recovering in this
    // update.
    TruckPlayerHit(task, t);
    // The state step.
    switch (w->mode) {
    case TruckJustHit:
        t->hitLevel = 1.0f;
        w->mode = TruckRecovering;
        break;
    case TruckRecovering:
        // The level falls from 1 to 0 in about 300 updates. TruckExhaust stays off until it is
        // under 0.5, roughly half that time.
        t->hitLevel -= 1.0f / 300.0f;
        if (t->hitLevel < 0.0f) {
            t->hitLevel = 0.0f;
            w->mode = TruckDriving;
        }
        break;
    case TruckCrashed: TruckCrashSpin(task, t); break;
    default: break;
    }
    const bool crashed = w->mode == TruckCrashed;
    const bool settling = w->id != 0;
    // The pose after this update's advance.
    KwVector centre, side;
    std::int32_t target[3], trailerTarget[3];
    const int end = TruckPoseFromPath(t->path, &t->segment, &t->fraction, t->tractorOffset, t->trailerOffset,
                                      t->view.speed, &centre, target, trailerTarget, &side);
    centre = TkPathToWorld(t, centre);
    side = TkPathDirToWorld(t, side);
    target[1] += t->pathHeading;
    trailerTarget[1] += t->pathHeading;
    // Pitch and heading of the trailer are made relative to the tractor, as t->trailer stores them
    // and the drawing expects.
    trailerTarget[0] -= target[0];
    trailerTarget[1] -= target[1];
    // Toward player 1's track of 30 updates ago.
    float lateral = 0.0f;
    KwVector back;
    // Steering toward the player is considered only while the truck rolls by no more than about
    // one degree and the history reaches back far enough; otherwise lateral stays 0.
    if (TkSigned16(w->rotation[2]) >= -181 && TkSigned16(w->rotation[2]) <= 181 && PlayerGetHistory(0, 30, &back, nullptr)) {
        const float ls = side.x * side.x + side.y * side.y + side.z * side.z;
        if (ls > 0.0f) {
            const KwVector rel = TkSub(back, centre);
            // Projects the player's old position onto the side vector. That vector isn't of unit
            // length, hence the division by its square. The result is the sideways distance, at
            // most 41, with its sign taken from k.
            const float k = (rel.x * side.x + rel.y * side.y + rel.z * side.z) / ls;
            const KwVector n = TkMul(side, k);
            lateral = std::min(TkLen(n), 41.0f);
            if (k < 0.0f) lateral = -lateral;
        }
    }
    if (!settling) {
        // The lean is twice the turn wanted in this update. The trailer's share has the tractor's
        // lean taken off, because its roll is added on top of the tractor's.
        const std::int32_t lean = 2 * TkSigned16(target[1] - w->rotation[1]);
        target[2] = lean;
        trailerTarget[2] = 2 * TkSigned16(trailerTarget[1] - t->trailer[1]) - lean;
        if (t->height <= 1.0f) {
            TruckAngleStepGround(w->rotation, target);
            TruckAngleStepGround(t->trailer, trailerTarget);
        } else {
            TruckAngleStepAir(w->rotation, target);
            TruckAngleStepAir(t->trailer, trailerTarget);
        }
    }
    const KwVector position = TkAt(w);
    // Turns the wheels by 1.2 degrees per unit travelled: 10 units add 2184. Sixteen bits are one
    // full turn, so wrapping round is harmless to the wheel angle.
    if (!crashed) w->timer = static_cast<std::uint16_t>(w->timer + TkUnits(TkLen(TkSub(centre, position)) * 1.2f * 182.04f));
    // The wobble is driven by the wheel angle, so it runs with distance and not with time. In the
    // air the last angles are held.
    if (t->height < 1.0f) {
        const std::uint32_t time = w->timer / 60u;
        const std::uint32_t offsets[4] = {737280u, 491520u, 245760u, 0u};  // front, cab, rear, trailer
        for (int set = 0; set < 4; ++set) {
            t->wobble[set][0] = TkUnits(WaveSum3(time + offsets[set], WobbleX) * 182.04f);
            t->wobble[set][1] = TkUnits(WaveSum3(time + offsets[set], WobbleY) * 182.04f);
            t->wobble[set][2] = TkUnits(WaveSum3(time + offsets[set], WobbleZ) * 182.04f);
        }
    }
    const float dist = PlayerOneDistance(position);
    // Vertical motion: a crest throws the body up, the road pulls it back.
    const float a = (centre.y - position.y) - (position.y - t->previous.y);
    if (!settling) {
        // a is the road's rise in this update less the truck's rise in the last one. If the road
        // rose 2 and now rises 0.5, a is -1.5 and the body gains 1.5 upward. Past segment 6 this
        // happens only with player 1 within 300 units; the springs are pushed either way.
        if (a < 0.0f && (t->segment <= 6 || dist < 300.0f)) t->velocity.y -= a;
        t->cabSwayVelocity[1] += 0.2f * a;
        t->rearSwayVelocity[1] += 0.15f * a;
        t->bounceVelocity += 0.06f * a;
    }
    t->velocity.y -= 0.1f;
    // Below zero the road pushes back by a hundredth of the depth, which balances the pull of 0.1
    // at height -10. Falling past that point counts as a landing.
    if (t->height < 0.0f) t->velocity.y -= t->height * 0.01f;
    if (t->height < -10.0f && t->velocity.y < 0.0f) TruckLanding(task, t);
    t->velocity.y *= 0.99f;
    t->height += t->velocity.y;
    TruckSprings(t);
    // Raises a strongly rolled truck: the sum is above zero only past 30 degrees of roll and
    // reaches 5 at 90.
    t->lift = std::max(0.0f, 10.0f * std::fabs(kwGetSine(static_cast<Angle>(w->rotation[2]))) - 5.0f);
    t->scrollV = static_cast<std::int16_t>(TkUnits((TkLen(position) + std::fabs(t->height)) * 7.0f));
    // Stores the place held before this update's move; the crest test above needs the old value,
    // so this can't come earlier.
    t->previous = position;
    if (crashed) {
        lateral *= 0.95f;
        t->trailerOffset += (lateral - t->trailerOffset) * 0.08f;
        t->tractorOffset += (lateral - t->tractorOffset) * 0.5f;
    } else {
        w->rotation[0] = target[0];
        w->rotation[1] = target[1];
        w->rotation[2] = target[2];
        for (int i = 0; i < 3; ++i) t->trailer[i] = trailerTarget[i];
        w->position = {centre.x, centre.y, centre.z};
        const float sx = w->scale.x;
        const bool mission5 = MissionNumber == 4;
        // Going airborne takes a height of 60, but once there the truck stays airborne until it is
        // below 1. At height 40 it is therefore still driving on the way up and still flying on
        // the way down.
        const bool air = t->height >= 1.0f && (w->subMode || t->height >= 60.0f);
        if (air && !settling) {
            t->view.speed = TruckAirSpeed(t->view.speed, sx, dist, mission5);
            w->subMode = 1;
        } else {
            if (settling) t->view.speed = sx;
            const CharacterWork* cw = PlayerCharacterWorks[0];
            t->view.speed = TruckGroundSpeed(t->view.speed, sx, dist, mission5, cw ? cw->controlLockTimer : 0);
            // subMode still being set marks the first ground update after a flight: both springs
            // are sent upward with half again their speed. It has to be read before it is cleared
            // below.
            if (w->subMode) {
                t->cabSwayVelocity[1] = std::fabs(t->cabSwayVelocity[1]) * 1.5f;
                t->rearSwayVelocity[1] = std::fabs(t->rearSwayVelocity[1]) * 1.5f;
            }
            // The truck slides at most half a unit sideways per update: a gap of 41 asks for 12.3
            // and gets 0.5. The trailer closes only 1 percent of its gap, and that lag makes it
            // swing.
            const float steer = std::clamp((lateral - t->tractorOffset) * 0.3f, -0.5f, 0.5f);
            t->cabSwayVelocity[0] -= 0.01f * steer;
            t->rearSwayVelocity[0] -= 0.0063f * steer;
            t->tractorOffset += steer;
            t->trailerOffset += (t->tractorOffset - t->trailerOffset) * 0.01f;
            w->subMode = 0;
        }
        TruckEngineSound(task, t);
    }
    if (w->id) --w->id;
    // The crash comes before the exhaust and child update, since it changes the mode both are
    // tested against and has already given up the driving body.
    if (end && w->mode != TruckCrashed) TruckCrash(task, t);
    if (w->mode != TruckCrashed) {
        if (t->hitLevel < 0.5f) TruckExhaust(task, t);
        TruckChildUpdate(task, t);
    }
    TruckBodyMatrixUpdate(task);
}

void ObjectTruckDisplay(Task* task) {
    const TruckWork* t = TruckWorkOf(task);
    if (!t) return;
    const TaskWork* w = task->work;
    // The two texture lists make the painted lights flash; a wreck stays on the second one.
    const bool lit = w->mode != TruckCrashed && BlinkFadeRatio(50, 8, 20) > 0.5f;
    kwSetTextureList(lit ? LorneckTruckLight1 : LorneckTruckLight2);
    kwPushMatrixStack();
    TruckFrame(w, t);
    TruckDrawParts(w, t, false);
    kwPopMatrixStack();
}

void ObjectTruckDisplayLamps(Task* task) {
    TruckWork* t = TruckWorkOf(task);
    if (!t) return;
    const TaskWork* w = task->work;
    TruckModelSet& m = LorneckTruckModels();
    kwPushMatrixStack();
    TruckFrame(w, t);
    GcModelDrawUVOffset(&m.glass.look.model, 0, t->scrollV);
    // The matrix is copied before the pop because the lamps and trails below set it again for each
    // draw.
    KwMatrix frame = *kwGetCurrentMatrix();
    kwPopMatrixStack();
    // The glass is drawn on every screen and on the wreck, but lamps and trails only on screen 0
    // while driving. Returning here, before fog is switched off, leaves the fog setting untouched.
    if (TruckScreen() != 0 || w->mode == TruckCrashed) return;
    const float blink = BlinkFadeRatio(50, 8, 0);
    EffFogSwitch(false);
    kwSetTextureList(&EffectCommonTexList);
    for (int i = 0; i < TruckLampCount; ++i) {
        KwVector view;
        kwTransformPoint(&frame, &view, &TruckLamps[i], 0);
        const KwVector& lamp = TruckLamps[i];
        const bool blinking = i < 4;
        const std::uint32_t colour = blinking ? ColorLerp(0x10FFFFFFu, 0xFFFFFFFFu, blink) : 0xFFFFFFFFu;
        // The sprite turns 3 degrees for each unit of distance in the drawing frame, so the glare
        // rotates as the lamp comes nearer or moves off.
        const Angle roll = AngleFromDegrees(3.0 * TkLen(view));
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = frame;
        SpriteDrawTex(0, &lamp, roll, 18.0f, 18.0f, colour, 0, 0.0f);
        kwPopMatrixStack();
        // A copy, so the blinking head colour isn't written into the style shared by the lamps. As
        // the blink fades, the head goes over to the tail's colour.
        ComObjTrailStyle style = blinking ? TruckTrailStyle : TruckTrailPlain;
        if (blinking) style.headColour = ColorLerp(TruckTrailStyle.tailColour, TruckTrailStyle.headColour, blink);
        if (t->trails[i]) {
            kwPushMatrixStack();
            *kwGetCurrentMatrix() = frame;
            ComObjTrailDraw(&style, t->trails[i], &lamp);
            kwPopMatrixStack();
        }
    }
    EffFogSwitch(true);
}

void ObjectTruckDisplayTopView(Task* task) {
    TruckWork* t = TruckWorkOf(task);
    if (!t || !t->shade.target) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + t->height + 10.0f - 5.0f + t->lift, w->position.z};
    // The last factor follows the body's height: 0 at -10, 0.5 at 40 and 1 from 90 upward.
    TopViewTexRenderBegin(&t->shade, 7.0f, 1.0f, std::clamp((t->height + 10.0f) / 100.0f, 0.0f, 1.0f), &at);
    kwSetTextureList(LorneckTruckLight1);
    kwPushMatrixStack();
    TruckFrame(w, t);
    TruckDrawParts(w, t, true);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    // Added after rendering has ended, so the light carries the silhouette and projection of this
    // update.
    PointLightAdd(&at, 2, 250.0f, &t->shade.light, 0, &t->shade.projection);
}

void ObjectTruckDestructor(Task* task) {
    TruckWork* t = TruckWorkOf(task);
    if (!t) return;
    // The trails are separate allocations reached only through this record, so they have to go
    // before it is freed.
    for (ComObjTrail*& trail : t->trails) {
        if (trail) ComObjTrailFree(&TruckTrailStyle, trail);
        trail = nullptr;
    }
    TopViewTexRelease(&t->shade);
    // Another truck may have published itself since: only this one's view goes.
    if (CurrentTruck == &t->view) CurrentTruck = nullptr;
    MemFree(t, TruckSourceFile, 1286);
    task->userData.pointer = nullptr;
    task->extraWork = nullptr;
}
