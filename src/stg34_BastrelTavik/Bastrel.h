#pragma once
// The objects of the Bastrel stages (stage 34 and its neighbours): light zones,
// moving steps, sliding blocks with their poison faces, the shutter door, the
// time switch with its countdown, the laser fence and the electric pillars.
// Each object's schedule is a pure function of the frame counter and its
// placement, kept apart from the task code so that it can be checked alone.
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
struct StepTiming {
    std::int32_t h;
    std::int32_t w;
};
// Modes 1 and 2: h = trunc(travel / max(0.01, speed + 0.1) + w). Mode 3: the swing's
// degrees per frame d (at least 0.1) and h = trunc(90 / d + w).
StepTiming StepShuttleTiming(float scaleX, float scaleY, float scaleZ);
StepTiming StepSwingTiming(float scaleX, float scaleY, float scaleZ);
// The travel fraction 0..1 at frame f; a schedule with h <= 0 (or h == w) stands at 0.
float StepFraction(std::uint32_t frame, StepTiming timing);
// The bob height of a step at that distance from the origin.
float StepBob(float homeDistance, std::uint32_t frame);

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
int ShutterCondition(Task* task);
struct ShutterWork {
    float closedLamp, busyLamp;
    float opening, lock;
    float settle[3];
    float speed[3];
};
// Sounds a state step asks for.
enum : std::uint8_t {
    ShutterSoundWarn = 1,   // sound 6 (opening starts)
    ShutterSoundOpen = 2,   // sound 7 (fully open)
    ShutterSoundClose = 4,  // sound 7 (fully closed)
};
// One frame of the door: the state (TaskWork mode), the frame count (timer), the
// work; kind 0..3 and the condition. Returns the sounds to play.
// The automatic door (kind 3) draws only its leaves, see-through, while it lies
// nearer the camera than the player whose screen is drawn (view-space z greater:
// the view looks down -z), except in a demo.
bool ShutterSeeThrough(int kind, bool demo, float doorViewZ, float playerViewZ);
inline constexpr std::uint32_t ShutterSeeThroughTint = 0x70FFFFFFu;
std::uint8_t ShutterStep(std::uint8_t& state, std::uint16_t& count, ShutterWork& work, int kind, bool condition);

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
// The tracking rectangle in the fence's frame: |x| <= halfX, |y| <= halfY.
struct LazerRect {
    float halfX;
    float halfY;
};
LazerRect LazerRectangle(float scaleX, float scaleY, std::int32_t rows);
// The number of rows of a scale z (at least 1).
std::int32_t LazerRows(float scaleZ);
// One beam segment: centre and half length, clamped to [-m, m]; x0 <= x1.
struct LazerSegment {
    float x0, x1;
};
LazerSegment LazerBeamSegment(float c, float w, float m);
// The segment of row counter t (stopped: the time stop's empty beam).
LazerSegment LazerBeamRow(float scaleX, std::uint32_t t, bool stopped);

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
