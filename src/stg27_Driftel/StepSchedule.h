#pragma once
// The floating steps' schedules every stage that places them shares (stages
// 27 and 24 here, stages 34, 35, 37 and 47 in src/stg34_BastrelTavik): the
// shuttle and swing timings on the stage clock, the gentle bob, and the lift
// that a landing sends and a call brings back. Each stage keeps its own models,
// sounds and riders.
#include <cstdint>

// Lift state bits in the TaskWork sub-mode.
enum : std::uint8_t { StepRaised = 0x1, StepMoving = 0x2, StepCarrying = 0x4 };

// Half a cycle h (updates) and its pause w at each end.
struct StepTiming {
    std::int32_t h;
    std::int32_t w;
};
// Shuttles: h = trunc(travel / max(0.01, speed + 0.1) + w) with w = trunc(pause + 0.1).
StepTiming StepShuttleTiming(float scaleX, float scaleY, float scaleZ);
// Swings through a quarter turn: the rim moves at the speed (degrees per update
// at least 0.1, pi taken as 3.14), h = trunc(90 / d + w). No radius: no schedule.
StepTiming StepSwingTiming(float scaleX, float scaleY, float scaleZ);
// The travel fraction 0..1 at a frame of the stage clock: rest w, travel, rest
// w, travel back. A schedule with h <= 0 stands at 0; h == w jumps end to end.
float StepFraction(std::uint32_t frame, StepTiming timing);
// The bob of a step at that distance from the world's origin (out of phase by it).
float StepBob(float homeDistance, std::uint32_t frame);

// The shuttle fraction f (0..1) of modes 1 to 3 at a frame of the stage clock,
// from the placement's scale (travel or radius, speed - 0.1, pause).
float StepShuttleFraction(int mode, float scaleX, float scaleY, float scaleZ, std::uint32_t frame);
// Its period T (half a cycle) in updates.
std::int32_t StepShuttlePeriod(int mode, float scaleX, float scaleY, float scaleZ);

// One lift update of modes 4 (rises) and 5 (sinks) on the height y: a fresh
// landing sends it, a call (callBack) brings it home; frozen: no motion. The
// sub-mode bits change in place; started and arrived report the moments.
struct StepLiftResult {
    bool started, arrived;
};
StepLiftResult StepLiftMove(int mode, std::uint8_t& state, float& y, float baseY, float travel, float speed,
                            bool freshLanding, bool callBack, bool frozen);
