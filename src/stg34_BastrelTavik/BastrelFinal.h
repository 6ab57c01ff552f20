#pragma once
// The objects that end and guard the later Bastrel stages: the clear switch and
// the goal door it opens, the breakable goal door with its debris, the last
// step (the walker's foothold and lift), the capsule bomb in its tube and the
// unmanned gun with its homing shots. Stages 35 to 38 place them. Each
// object's rules are kept as small pure steps beside the task code so that
// they can be checked alone.
#include "src/task/Task.h"

#include <cstdint>

struct KwVector;
struct TexList;

// The Bastrel objects' own texture lists (null-ended), which a stage links to its archives.
TexList* const* BzTexLists();

// ---- Clear switch ("CLEAR SW") and goal door ("GOAL DOOR") --------------------------------------

void ClearSwInit(Task* task);
void GoalDoorInit(Task* task);
// The placed clear switch while it exists, else null.
extern Task* ClearSwTask;
// The switch work's states.
enum : std::int32_t { ClearSwWaiting = 0, ClearSwSinking = 1, ClearSwThrown = 2 };
// The state of the placed switch, or -1 without a switch (or without its work).
std::int32_t ClearSwState();
// One sinking frame: the new depth, the step the rider is carried down by, and
// whether the button reached its bottom (-3).
struct ClearSwSink {
    float depth;
    float step;
    bool bottom;
};
ClearSwSink ClearSwSinkStep(float depth);
inline constexpr float ClearSwReach = 23.1f;
inline constexpr std::int32_t GoalDoorMotionFrames = 300;

// ---- Breakable goal door ("GOALDOOR") --------------------------------------------------------------

void BalkanDoorInit(Task* task);
// What one frame's hit test of a door in states 0..2 did.
enum : std::uint8_t {
    DoorHitNone = 0,
    DoorHitCounted = 1,  // a hit counted, within a series
    DoorHitSeries = 2,   // the fourth hit: the door falls to its next state
};
// The hit test: cooldown and count as the door keeps them; `hit` is a hit this
// frame, `partnerClass` the hitter's object class (only 6, the walker's shots,
// counts).
std::uint8_t BalkanDoorHitStep(std::int32_t& cooldown, std::uint16_t& count, bool hit, int partnerClass);
inline constexpr std::int32_t BalkanDoorCooldown = 15;
inline constexpr std::int32_t BalkanDoorClearDelay = 120;
// The debris bursts of the door (children at level 7 under it).
void DoorDebrisExec(Task* task);

// ---- Last step ("LASTSTEP") -------------------------------------------------------------------------

void LastStepInit(Task* task);
// The kind of a placement's rotation X word (bits 0..3 modulo 6).
inline int LastStepKind(std::int32_t rotationX) { return (rotationX & 15) % 6; }
// The travel fraction of kinds 1 to 3 at frame t from the placement's scales;
// a schedule without a period (no travel, no speed, no radius) stands at 0.
float LastStepFraction(int kind, float scaleX, float scaleY, float scaleZ, std::uint32_t frame);
// The platform's lift bits (TaskWork sub-mode).
enum : std::uint8_t { LastStepFarEnd = 0x1, LastStepTravelling = 0x2, LastStepHolding = 0x4 };
inline constexpr std::int32_t LastStepFreeFrames = 31;

// ---- Capsule bomb ("CAPSULEBOMB") -------------------------------------------------------------------

void CapsuleBombInit(Task* task);
// One travelling frame of the capsule: the new height (the wait counter
// counts the frames spent at the far end).
float CapsuleBombTravel(float y, float home, float halfTravel, float speed, std::uint8_t wait, std::uint16_t& timer);
enum : std::uint8_t { CapsuleTravelling = 0, CapsuleFuse = 1, CapsuleBurst = 2 };
// The end marker's texture in its ten-entry list at a frame (the cycle runs
// past the list; it stops at its last entry).
int CapsuleMarkerTexture(std::uint32_t frame);

// ---- Unmanned gun ("MUJINGUN") and its shots ------------------------------------------------------

void MujinGunInit(Task* task);
void DrrTamaExec(Task* task);
// The chance per frame that a gun of that fire rate (scale x) fires.
float MujinGunFireChance(float scaleX);
// The aim after one turn toward the angle A (at most 128 units a frame).
std::int32_t MujinGunAimStep(std::int32_t aim, std::int32_t target);
// A shot: start, velocity, watch centre and radius; null when it cannot be made.
Task* DrrTamaCreate(const KwVector& start, const KwVector& velocity, const KwVector& centre, float radius);
