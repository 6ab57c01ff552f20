// The human driving model (engine force, steering, drift, spin, booster and the
// engine's cues) and the course follower that drives the rivals and every kart
// whose race is over.
#include "src/Cart/Cart.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstdlib>

namespace {

// Moves karts by one function per driving state, which cartExecuter picks each frame. These
// functions change the position and leave velocity alone: KartSweepAndMove then measures velocity
// from the distance really covered, and the next frame builds on it. The heading in rotation[1] is
// the direction of travel, while driftAngle is how far the body is turned away from it. The states
// share phase: a re-press window in KartDrive, a step number in KartDriftStart and a grip count in
// KartDrift. Angles run 65,536 to a turn, about 182 to a degree.
constexpr float DegreeUnits = 182.044f;

// Booster cue pairs by kind 0..7 and the extra karts' rows 8..13.
constexpr std::int32_t KartBoostCues[14][2] = {{8, 9},  {6, 7},   {0, 1},   {4, 5},  {8, 9},   {10, 11}, {2, 3},
                                               {6, 7},  {0, 1},   {4, 5},   {-1, -1}, {10, 11}, {2, 3},  {-1, -1}};

float SpeedXZ(const KwVector& v) { return v.x == 0.0f && v.z == 0.0f ? 0.0f : std::sqrt(v.x * v.x + v.z * v.z); }

Angle AtanAngle(float y, float x) { return AngleFromUnits(std::atan2(y, x) * kKwAnglePerRadian); }

TaskWork* WorkOf(KartWork* k) { return k->task->work; }

// A plain count moved toward a target by at most `step` (no angle wrap).
std::int32_t StepCount(std::int32_t current, std::int32_t target, std::int32_t step) {
    if (current < target) return current + step < target ? current + step : target;
    return current - step > target ? current - step : target;
}

// The move of (0, 0, -distance) turned by the heading.
void MoveAlongHeading(KartWork* k, float distance) {
    TaskWork* w = WorkOf(k);
    const KwVector step = CourseTurn({0.0f, 0.0f, -distance}, w->rotation[1]);
    w->position.x += step.x;
    w->position.z += step.z;
}

void VerticalStep(KartWork* k) {
    TaskWork* w = WorkOf(k);
    // Gravity builds up although velocity is not changed here: the sweep measures the longer drop
    // as the new velocity.y, and the next frame adds gravity to that.
    if (k->velocity.y > 0.0f && k->grounded) w->position.y += k->velocity.y - k->params.gravity * 0.25f;
    else w->position.y += k->velocity.y - k->params.gravity;
}

void AirPitchStep(KartWork* k, bool capped) {
    if (k->grounded) {
        k->airPitch = StepCount(k->airPitch, 0, 364);
    } else {
        k->airPitch += 91;
        if (capped && k->airPitch > 0x2000) k->airPitch = 0x2000;
    }
}

float StickHalf(const KartWork* k) { return static_cast<float>(KartInputOf(k->playerSlot).stickX) * 0.5f; }

} // namespace

KwVector KartVelocityLean(int pad);

void KartHeadingFromVelocity(KartWork* k) {
    // A nearly still kart keeps its heading. Velocity (0, 0, -10) has the angle -0x4000 and so
    // gives heading 0, the -z direction MoveAlongHeading uses.
    if (std::fabs(k->velocity.z) >= 0.5f || std::fabs(k->velocity.x) >= 0.5f)
        WorkOf(k)->rotation[1] = static_cast<std::int16_t>(-0x4000 - AtanAngle(k->velocity.z, k->velocity.x));
}

void KartDrive(KartWork* k) {
    TaskWork* w = WorkOf(k);
    float m = 1.0f;
    // In two-player races a lower place brings stronger forces: rank 1 has a factor of 1.0, rank 2
    // of 1.2, rank 6 of 2.0.
    if (TwoPlayerMode && !CartStory) m = static_cast<float>(k->rank - 1) * 0.2f + 1.0f;
    k->driftAngle = 0;
    const float s = KartSteerMean(k->pad);
    w->rotation[1] += static_cast<Angle>(s * (0.9f / 127.0f) * -DegreeUnits);
    const float v = SpeedXZ(k->velocity);
    float force;
    if (k->accelerate) {
        // phase is held at 10 while the accelerator is up, so it stays above 0 for the first nine
        // frames after a new press; only in that window can a drift begin below.
        --k->phase;
        force = ((k->params.topSpeed - v) / k->params.topSpeed) * k->params.accel * m;
    } else {
        k->phase = 10;
        force = k->brake ? k->params.brake * m : k->params.coast;
    }
    MoveAlongHeading(k, v + force);
    VerticalStep(k);
    AirPitchStep(k, true);
    const KwVector d = CourseTurn(KartVelocityLean(k->pad), -w->rotation[1]);
    k->rollLean = static_cast<Angle>(d.x * -512.0f);
    k->pitchLean = d.x < -2.5f ? 640 : d.x > 2.5f ? -640 : static_cast<Angle>(d.z * -256.0f);
    // Releasing the accelerator at speed already raises the hop flag; the drift also needs the new
    // press and a raw stick value beyond 40, as StickHalf halves it.
    if (v > k->params.driftSpeed && k->phase > 0) {
        k->flags |= KartFlagHop;
        const float stick = StickHalf(k);
        if (k->accelerate && std::fabs(stick) > 20.0f) {
            k->state = KartDriftStarting;
            k->driftAngle = 0;
            k->driftSide = static_cast<std::int32_t>(stick);
            k->phase = 0;
        }
    }
}

// Swings the body out by 364 units on each of five frames, 1820 in all or about 10 degrees, while
// KartSlide carries the kart on without engine force.
void KartDriftStart(KartWork* k) {
    KartHeadingFromVelocity(k);
    constexpr Angle table[5] = {364, 364, 364, 364, 364};
    const int phase = k->phase < 0 ? 0 : k->phase > 4 ? 4 : k->phase;
    if (k->driftSide < 0) k->driftAngle += table[phase];
    else k->driftAngle -= table[phase];
    if (++k->phase > 4) {
        k->state = KartDrifting;
        k->phase = 0;
    }
    KartSlide(k);
    VerticalStep(k);
}

void KartDrift(KartWork* k) {
    TaskWork* w = WorkOf(k);
    const Angle old = w->rotation[1];
    KartHeadingFromVelocity(k);
    // The heading has just jumped to the travel direction, so driftAngle takes up the difference
    // and the body does not turn: heading 1000 to 1100 makes a driftAngle of 500 into 400, 1500 in
    // both cases.
    k->driftAngle += old - w->rotation[1];
    k->driftAngle -= static_cast<Angle>(StickHalf(k) * (2.0f / 127.0f) * DegreeUnits);
    KartSlide(k);
    // One frame of sideways slide restarts the count, so 20 gripping frames in a row end the
    // drift. KartSlide must have refreshed slide first.
    if (std::fabs(k->slide.x) >= 1.0f) {
        k->phase = 0;
    } else if (++k->phase >= 20) {
        k->state = KartDriving;
    }
    const float length = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.y * k->velocity.y +
                                   k->velocity.z * k->velocity.z);
    if ((k->velocity.x == 0.0f && k->velocity.y == 0.0f && k->velocity.z == 0.0f) ||
        length < k->params.driftSpeed * 0.5f)
        k->state = KartDriving;
    AirPitchStep(k, false);
    VerticalStep(k);
}

void KartSlide(KartWork* k) {
    TaskWork* w = WorkOf(k);
    const Angle body = w->rotation[1] + k->driftAngle;
    KwVector slide = CourseTurn({k->velocity.x, 0.0f, k->velocity.z}, -body);
    float length = std::sqrt(slide.x * slide.x + slide.z * slide.z);
    // Scaling only the lengthwise part and then restoring the old length turns the motion without
    // changing its speed: (3, 4) with a gain of 2 becomes (3, 8), then about (1.76, 4.68), again 5
    // long.
    slide.z *= k->params.driftGain;
    if (!k->accelerate) length *= 0.99f;
    const float now = std::sqrt(slide.x * slide.x + slide.z * slide.z);
    if (now > 0.0f) slide = {slide.x / now * length, 0.0f, slide.z / now * length};
    k->slide = slide;
    const KwVector world = CourseTurn(slide, body);
    w->position.x += world.x;
    w->position.z += world.z;
}

void KartDriftEnd(KartWork* k) {
    TaskWork* w = WorkOf(k);
    if (k->velocity.x != 0.0f || k->velocity.z != 0.0f) {
        w->rotation[1] = -0x4000 - AtanAngle(k->velocity.z, k->velocity.x);
        // Below 0x222, 3 degrees, the rest is dropped. Above it, half moves into the heading each
        // frame: 1600 goes to 800, then 400, and the third frame ends it. The 16-bit cast ignores
        // whole turns gathered in driftAngle.
        if (std::abs(static_cast<std::int16_t>(k->driftAngle)) < 0x222) {
            k->state = KartDriving;
            k->driftAngle = 0;
        } else {
            k->driftAngle /= 2;
            w->rotation[1] += k->driftAngle;
        }
    }
    w->rotation[1] += static_cast<Angle>(StickHalf(k) * (1.5f / 127.0f) * -DegreeUnits);
    const float v = SpeedXZ(k->velocity);
    float force;
    if (k->accelerate) force = ((k->params.topSpeed - v) / k->params.topSpeed) * k->params.accel;
    else force = k->brake ? k->params.brake : k->params.coast;
    MoveAlongHeading(k, v + force);
    VerticalStep(k);
    AirPitchStep(k, false);
}

void KartCrashCheck(KartWork* k, float speedBefore) {
    // velocity now holds what the sweep allowed, so this must follow KartSweepAndMove; losing more
    // than 2.5 in one frame counts as a crash.
    if (SpeedXZ(k->velocity) < speedBefore - 2.5f) {
        k->state = KartSpinning;
        k->spinSpeed = k->driftAngle > 0 ? 1820 : -1820;
        SeRequest(15, k->task, 0, 0);
        if (CartVariant == 0) VoiceRequest(2, 1693);
        else if (CartVariant == 1) VoiceRequest(2, 1321);
    }
}

void KartSpin(KartWork* k) {
    k->driftAngle += k->spinSpeed;
    const Angle before = k->spinSpeed;
    // Starting at 1820 and losing 18 a frame, the spin lasts 102 frames and makes about 1.4 turns.
    k->spinSpeed = StepCount(k->spinSpeed, 0, 18);
    if (k->spinSpeed == 0 || (before > 0) != (k->spinSpeed > 0)) {
        k->state = KartDriving;
        KartHeadingFromVelocity(k);
        k->driftAngle = 0;
    }
    MoveAlongHeading(k, SpeedXZ(k->velocity) * 0.98f);
    VerticalStep(k);
}

void KartBoost(KartWork* k) {
    const int pad = k->pad;
    if (pad < 0 || pad > 1) return;
    if (k->ringCount > 19) {
        KartBoosterReady[pad] = 1;
        k->ringCount = 0;
    }
    if (k->boostFrames > 0) {
        --k->boostFrames;
        // params is reloaded by cartExecuter each frame, so these factors do not pile up; they
        // count only if KartBoost runs before the drive step.
        k->params.accel *= 1.5f;
        k->params.topSpeed *= 1.5f;
        const TaskWork* w = WorkOf(k);
        const KwVector at = {w->position.x, w->position.y - 8.0f, w->position.z};
        PowderCreate(5, &at, &k->velocity, pad);
    } else if (KartBoosterReady[pad] && (KartInputOf(k->playerSlot).pressed & 0x200u)) {
        k->boostFrames = 120;
        KartBoosterReady[pad] = 0;
        const float length = std::sqrt(k->velocity.x * k->velocity.x + k->velocity.y * k->velocity.y +
                                       k->velocity.z * k->velocity.z);
        if (length > 0.0f) k->velocity = {k->velocity.x / length * 20.0f, k->velocity.y / length * 20.0f,
                                           k->velocity.z / length * 20.0f};
        KartBoostSound(k, 1);
        VibRequestByTime(pad, 50, 4, 120);
    }
}

int KartBoostSound(KartWork* k, int slot) {
    if (!k->human || k->kind >= 8) return 0;
    const int cue = KartBoostCues[KartCueRows[k->kind]][slot & 1];
    if (cue != -1) {
        // Called for its side effect of setting the echo before the cue is requested.
        KartInTunnel(k->task);
        SeRequest(cue, k->task, 0, 0);
    }
    return 1;
}

void KartEngineSound(KartWork* k) {
    if (!k->human) return;
    const KartExParam& row = KartExParams[k->kind];
    const TaskWork* w = WorkOf(k);
    const float* at = &w->position.x;
    // Each cue gets its own owner value from the task address and cue number, so stop and pitch
    // calls must build it the same way to reach the sound.
    const auto owner = [k](int cue) { return reinterpret_cast<SeOwner>(reinterpret_cast<std::uintptr_t>(k->task) ^
                                                                        static_cast<std::uintptr_t>(cue & 0xFFFF)); };
    const auto request = [&](int cue) {
        if (cue >= 0) SeRequestAtTimed(cue, at, owner(cue), 1, -20, 2);
    };
    const auto stop = [&](int cue) {
        if (cue >= 0) SeStop(owner(cue), cue);
    };
    const float speed = SpeedXZ(k->velocity);
    if (k->state <= KartDrifting) {
        const int tunnel = KartInTunnel(k->task);
        if (tunnel != k->engineCueState) {
            k->engineCueState = tunnel;
            stop(row.cueA);
            stop(row.cueB);
        } else if (k->accelerate) {
            request(row.cueA);
            if (k->state == KartDriving) stop(16);
            else stop(row.cueB);
        } else if (k->brake && speed > 3.0f) {
            request(row.cueB);
            stop(row.cueA);
        } else {
            stop(row.cueB);
            stop(row.cueA);
        }
        if (row.cueA >= 0) SeSetPitch(owner(row.cueA), row.cueA, static_cast<std::int16_t>(static_cast<int>(speed) * 256));
        if (k->state >= KartDriftEnding) request(16);
    } else if (k->state == KartGoalRun || k->state == KartDemoRun) {
        if (row.cueA >= 0) SeLoopAt(row.cueA, at, owner(row.cueA), -20);
    }
}

void CourseFollow(KartWork* k) {
    TaskWork* w = WorkOf(k);
    const int n = CartCourse.pointCount;
    if (n <= 0) return;
    const int target = ((k->targetPoint % n) + n) % n;
    const int lane = k->targetLane < 0 ? 0 : k->targetLane > 3 ? 3 : k->targetLane;
    const float dx = CartCourse.points[target].lane[lane][0] - w->position.x;
    const float dz = CartCourse.points[target].lane[lane][1] - w->position.z;
    const Angle a = AtanAngle(dz, dx);
    // The 16-bit cast gives the short way round. Within 2 degrees of the point the kart speeds up;
    // otherwise brake is added, with a floor of 0.01 that keeps it moving.
    const int error = std::abs(static_cast<std::int16_t>(k->courseHeading - a));
    const float top = CpuTopSpeed(k->rank, k->laps, k->playerSlot);
    if (error < 0x16C) {
        k->courseSpeed += k->params.accel;
        if (k->courseSpeed > top) k->courseSpeed = top;
    } else {
        k->courseSpeed += k->params.brake;
        if (k->courseSpeed < 0.01f) k->courseSpeed = 0.01f;
    }
    // The turn is limited to 6 degrees a frame: a bearing 3000 units off takes steps of 1092, 1092
    // and 816.
    const int diff = static_cast<std::int16_t>(a - k->courseHeading);
    if (diff >= -0x444 && diff <= 0x444) k->courseHeading = a;
    else k->courseHeading += diff > 0 ? 0x444 : -0x444;
    w->position.x += kwGetCosine(k->courseHeading) * k->courseSpeed;
    w->position.z += kwGetSine(k->courseHeading) * k->courseSpeed;
    w->position.y += k->velocity.y - k->params.gravity;
    if (target == (((k->coursePoint % n) + n) % n) || dx * dx + dz * dz < 400.0f) {
        k->previousPoint = target;
        k->previousLane = lane;
        k->targetPoint = target + 1 >= n ? 0 : target + 1;
        // A draw of 10000 gives 1.53, hence r = 1 and one lane down; r = 0 moves up, and other
        // values keep the lane.
        const int r = static_cast<int>(static_cast<float>(GameRand()) / 32768.0f * 5.0f);
        if (r == 0) ++k->targetLane;
        else if (r == 1) --k->targetLane;
        if (k->targetLane < 0) k->targetLane = 0;
        if (k->targetLane > 3) k->targetLane = 3;
    }
    if (k->grounded) k->lastGround = {w->position.x, w->position.y, w->position.z};
    // courseHeading counts from +x and rotation[1] from -z in the opposite sense; course angle
    // -0x4000 therefore becomes heading 0.
    w->rotation[1] = -0x4000 - k->courseHeading;
}
