#pragma once
// The frame every rival battle's control shares. In a one-player rival battle
// the opponent is an ordinary character in player 2's slot that no pad drives:
// a level-0 control task writes player 2's stick and buttons each update exactly
// as a pad would (the pad layer clears them at the start of every update), runs
// the opening (pad and pause locks, title card, intro camera, voice, the guide
// robot after a retry), keeps the opponent's gauge alive and starts over when
// the battle restarts. Each stage's control keeps its own decision machine.
#include "src/task/Task.h"

#include <cstdint>

// The walker controls' record (stages 20 and 29), hung in the task's fourth
// work slot. Stage 19 and stage 33 keep records of their own layouts.
struct RivalControlWork {
    std::uint8_t phase;
    std::uint8_t hinted;  // 1 once the opening has considered the guide robot
    std::int16_t timer;   // updates in the phase
    std::int16_t limit;   // the phase ends when the timer exceeds it
    std::int16_t voiceCooldown;
    float gaugeValue;     // the opponent's health x 0.5, which the gauge watches
    float cameraPoint[3];
};
static_assert(sizeof(RivalControlWork) == 24);

// A fresh draw of the shared generator over 32768: 0 <= r < 1.
float RivalRandom();
// a + r x b, truncated, with a fresh r.
std::int16_t RivalRandomLength(int a, int b);
// The stick heading from `from` toward `to` in the pad's convention:
// 0x4000 - atan2(dx, dz) in 65,536ths of a turn.
std::int32_t RivalAngleToward(const TaskWork* from, const TaskWork* to);
// The horizontal distance between two players, and the three-dimensional one.
float RivalGroundDistance(const TaskWork* a, const TaskWork* b);
float RivalDistance(const TaskWork* a, const TaskWork* b);

// Player 2's input items for this update.
void RivalStick(std::int32_t angle, float strength);
void RivalPressJump();
void RivalHoldJump();
void RivalPressAction();
void RivalHoldAction();

// True while the control must do nothing at all: a mini event runs, play is
// frozen (bit value 2) or the stage is cleared.
bool RivalControlIdle();
// Whether player p lies dead (status flag 0x4000); false when it does not exist.
bool RivalPlayerDead(int player);
// Standing: bit 0 or 1 of the status word.
bool RivalStanding(const TaskWork* w);
// The restart of a battle is seen by the per-stage clock, which the stage
// start and every restart set to 0.
bool RivalClockRestarted();

// The opening's locks: neither player takes pad input and Start does not open
// the pause menu; the release gives player 1 its pad back (player 2 never).
void RivalOpeningLock();
void RivalOpeningRelease();
// The end of the opening's intro camera: player 1's top camera mode popped
// when it is the boss-intro mode (the opening pushed it over whatever the stage
// had), else nothing.
void RivalIntroCameraPop();
// The guide robot's hint for a number of retries: -1 (none) before any retry,
// 0 for one, 1 for two, 2 for more, plus 3 when player 1 is the second
// character of the pair.
int RivalHintNumber(int retries, bool secondCharacter);
// The opening's end: once per opening (hinted 0 -> 1), the flying guide robot
// from the point with the hint of RestartCount; no robot before a retry.
void RivalHintRobot(std::uint8_t* hinted, const float from[3], bool secondCharacter);
// The gauge is the control task's child: made again whenever it is missing while
// the watched health is above 0; freed on a restart.
void RivalGaugeKeep(Task* control, const float* watched, float health);
void RivalGaugeFree(Task* control);

// Stops the two voice channels for a line of priority 3, except a channel still
// busy with a line of priority 0 to 2.
void RivalVoicesStop();
// A steering heading toward a point of the ground plane from `from`.
std::int32_t RivalAngleTowardPoint(const TaskWork* from, float x, float z);
// Turns `heading` toward `goal` by at most `step` (the shorter way).
std::int32_t RivalTurnToward(std::int32_t heading, std::int32_t goal, std::int32_t step);
// The signed difference of two headings, -0x8000..0x7FFF.
std::int32_t RivalAngleDifference(std::int32_t a, std::int32_t b);
