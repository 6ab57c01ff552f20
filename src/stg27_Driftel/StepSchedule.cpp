// The floating steps' shared schedules (StepSchedule.h).
#include "src/stg27_Driftel/StepSchedule.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <algorithm>

// Turns a placement's three scale values and the stage clock into places along a step's path, and
// runs the lift's small state machine. A timing function gives half a cycle and its pause, and
// StepFraction maps a frame onto 0..1 from them. Those results depend on their arguments alone, so
// equal placements stay together with no stored state. StepLiftMove differs: it changes the
// caller's height and state bits in place.
StepTiming StepShuttleTiming(float scaleX, float scaleY, float scaleZ) {
    const float v = std::max(scaleY + 0.1f, 0.01f);
    const std::int32_t w = PlacementTrunc(scaleZ + 0.1f);
    return {PlacementTrunc(scaleX / v + static_cast<float>(w)), w};
}

StepTiming StepSwingTiming(float scaleX, float scaleY, float scaleZ) {
    // No radius: no circle to follow (the degrees per update would divide by zero).
    if (scaleX == 0.0f) return {0, 0};
    // Degrees per update from rim speed over circumference: radius 100 and speed 1.9 give 2 / 628
    // * 360 = 1.146, so the quarter turn takes 78.5 updates before the pause is added.
    float d = (scaleY + 0.1f) / (2.0f * 3.14f * scaleX) * 360.0f;
    if (!(d >= 0.1f)) d = 0.1f;
    const std::int32_t w = PlacementTrunc(scaleZ + 0.1f);
    return {PlacementTrunc(90.0f / d + static_cast<float>(w)), w};
}

float StepFraction(std::uint32_t frame, StepTiming timing) {
    const std::int64_t t = timing.h, n = timing.w;
    if (t <= 0) return 0.0f;
    // With h 50 and w 10, p 0 to 9 rests at 0, p 30 gives 20 / 40 = 0.5, p 50 to 59 rests at 1 and
    // p 80 is halfway back.
    const std::int64_t p = static_cast<std::int64_t>(frame) % (2 * t);
    float f;
    if (p < t) {
        f = p < n || t == n ? 0.0f : static_cast<float>(p - n) / static_cast<float>(t - n);
    } else {
        const std::int64_t q = p - t;
        f = q < n || t == n ? 1.0f : 1.0f - static_cast<float>(q - n) / static_cast<float>(t - n);
    }
    if (!(f >= 0.0f)) f = 0.0f;
    return std::min(f, 1.0f);
}

float StepBob(float homeDistance, std::uint32_t frame) {
    const auto base = static_cast<std::uint32_t>(PlacementTrunc(homeDistance));
    // 512 of 65536 angle units per update make one wave every 128 updates, 3 units either way.
    return 3.0f * kwGetSine(static_cast<Angle>(((base + frame) * 512u) & 0xFFFFu));
}

std::int32_t StepShuttlePeriod(int mode, float scaleX, float scaleY, float scaleZ) {
    return (mode == 3 ? StepSwingTiming(scaleX, scaleY, scaleZ) : StepShuttleTiming(scaleX, scaleY, scaleZ)).h;
}

float StepShuttleFraction(int mode, float scaleX, float scaleY, float scaleZ, std::uint32_t frame) {
    return StepFraction(frame, mode == 3 ? StepSwingTiming(scaleX, scaleY, scaleZ)
                                         : StepShuttleTiming(scaleX, scaleY, scaleZ));
}

StepLiftResult StepLiftMove(int mode, std::uint8_t& state, float& y, float baseY, float travel, float u,
                            bool freshLanding, bool callBack, bool frozen) {
    StepLiftResult r = {false, false};
    const bool rising = mode == 4;
    const float far = rising ? baseY + travel : baseY - travel;
    const std::uint8_t lift = state & (StepRaised | StepMoving);
    // Bits outside the lift pair, such as StepCarrying, pass through untouched.
    const std::uint8_t keep = state & static_cast<std::uint8_t>(~(StepRaised | StepMoving));
    std::uint8_t next = lift;
    if (lift == 0) {
        if (freshLanding) {
            next = StepMoving;
            r.started = true;
        }
    } else if (lift == StepMoving) {
        if (!frozen) {
            y += rising ? u : -u;
            // The test is strict, so landing exactly on the end costs one more update: travel 10
            // at 2 per update arrives on the sixth, clamped to 10.
            if (rising ? y > far : y < far) {
                y = far;
                next = StepRaised;
                r.arrived = true;
            }
        }
    } else if (lift == StepRaised) {
        if (callBack) {
            next = StepRaised | StepMoving;
            r.started = true;
        }
    } else if (!frozen) {
        y += rising ? -u : u;
        if (rising ? y < baseY : y > baseY) {
            y = baseY;
            next = 0;
            r.arrived = true;
        }
    }
    state = static_cast<std::uint8_t>(keep | next);
    return r;
}
