#pragma once
// The objects of the Bastrel stages (stage 34 and its neighbours): light zones,
// moving steps, sliding blocks with their poison faces, the shutter door, the
// time switch with its countdown, the laser fence and the electric pillars.
// Each object's schedule is a pure function of the frame counter and its
// placement, kept apart from the task code so that it can be checked alone.
#include "src/stg27_Driftel/StepSchedule.h"
#include "src/task/Task.h"

#include <cstdint>

struct CollisionRecord;

// ---- Light zones ("G LIGHT SW") ---------------------------------------------------------------

void GLightSwInit(Task* task);
void GLightSwExec(Task* task);
void ObjectGlobalLightManager(Task* task);
void GLightManagerExec(Task* task);
void GLightManagerFree(Task* task);
// Per player (1 and 2): touched this frame, touched the previous frame.
struct GLightZoneState {
    std::uint8_t touched[2];
    std::uint8_t previous[2];
};
extern GLightZoneState GLightZones;
extern Task* GLightManager;
// The scene light entry the zones give a player.
inline constexpr std::uint8_t GLightZoneLight = 5;
// One manager frame over the state: writes the players' new light into
// `selector` only where it changes (enter: 5, leave: the default light).
void GLightManagerStep(GLightZoneState& state, std::uint8_t defaultLight, std::uint8_t selector[2]);

// ---- Moving steps ("STEP", "STEPB") ----------------------------------------------------------

void StepInit(Task* task);
void StepBInit(Task* task);
void StepExec(Task* task);
void StepColliExec(Task* task);
void StepFree(Task* task);
// The movement mode of the x rotation (low four bits modulo 6).
inline int StepMode(std::int32_t rotationX) { return (rotationX & 15) % 6; }
// The end-to-end timing of the shuttles and the swing: half period h, pause w.
// Timings, fraction, bob and lift are the floating steps' of stages 27 and 24
// (src/stg27_Driftel/StepSchedule.h).

// ---- Sliding blocks ("BLOCK", "BLOCK2") and the poison colliders -------------------------------

void BlockInit(Task* task);
void Block2Init(Task* task);
void BlockExec(Task* task);
void Block2Exec(Task* task);
void BlockFree(Task* task);
void PoisonColi(Task* task);
// The block's schedule from its placement words.
struct BlockSchedule {
    std::uint32_t m;  // 4m frames of movement
    std::uint32_t w;  // then 4w frames of rest
    std::uint32_t q;  // phase offset, q/256 of a cycle
    float k;          // size factor (scale x + 1)
    float extra;      // scale z, extra travel
    bool reversed;    // odd whole part of scale y
};
BlockSchedule BlockScheduleOf(const TaskWork* work);
std::uint32_t BlockPhase(const BlockSchedule& s, std::uint32_t frame);
float BlockOffset(const BlockSchedule& s, std::uint32_t frame);
float Block2Offset(const BlockSchedule& s, std::uint32_t frame);
std::int32_t BlockGlowPeriod(const BlockSchedule& s);
// The glow level of a face at frame f (start frame s, period P); below 0: not drawn.
float BlockGlowLevel(std::uint32_t frame, std::int32_t start, std::int32_t period);

// ---- Shutter door ("SHUTTER") ------------------------------------------------------------------

void ShutterInit(Task* task);
void ShutterExec(Task* task);
void ShutterFree(Task* task);
// The door's modes, condition and see-through test are the sliding door's of
// stages 27, 24 and 22 (src/stg27_Driftel/Shutter.h), with this stage's
// doorway box (`SlideDoorFrontBastrel`), models and sounds.

// ---- Time switch ("BL SWITCH") and the countdown --------------------------------------------------

void BlSwitchInit(Task* task);
void BlSwitchHeadInit(Task* task);
void BlSwitchHeadExec(Task* task);
void BlSwitchFree(Task* task);
void CountDownTimerCreate();
void CountDownTimerManagerTaskExec(Task* task);
void CountDownTimerFree(Task* task);
struct CountDownState {
    std::int32_t remaining;  // T
    std::int32_t previous;   // T at the end of the previous frame
    std::uint8_t running;    // R
    std::int32_t ticks;      // K
    std::uint8_t lit;        // Q
    std::uint8_t lamp;       // L
    Task* manager;
};
extern CountDownState CountDown;
inline constexpr int CountDownTickSound = 0x800E;
inline constexpr int CountDownTimeUpSound = 0x1002;
// K for the remaining time and the phase.
std::int32_t CountDownTicks(std::int32_t remaining, std::uint8_t lit);
// One manager frame; the sound ids it plays go to `sounds` (at most 3, the count is
// returned) and the time-stop byte is written.
int CountDownStep(CountDownState& s, std::uint8_t& freeze, int sounds[3]);

// ---- Laser fence ("LAZER") ---------------------------------------------------------------------

void LazerInit(Task* task);
void LazerExec(Task* task);
void LazerFree(Task* task);
// The fence's rows, beams and trackers are the laser fence's of stages 22, 27
// and 24 (src/stg22_Whirlix/o_wx_lazer.h).

// ---- Electric pillars ("ELEPIL", "ELEPIL2") ---------------------------------------------------------

void ElePilInit(Task* task);
void ElePil2Init(Task* task);
// A glow texture coordinate moved into atlas column or row `cell` (0..3); the
// division truncates toward zero.
std::int16_t ElePilAtlasCoord(std::int16_t uv, std::uint32_t cell);
// Copies a glow polygon list with the coordinates moved to the atlas cell of frame
// f: eleven header words, then strips (count word; index, u, v per vertex) up to
// the end code 0xFF. Stops at the bounds of both buffers; returns the words written
// or -1 when the list does not fit or has no end.
int ElePilGlowCopy(const std::int16_t* list, int listWords, std::int16_t* out, int outWords, std::uint32_t frame);
