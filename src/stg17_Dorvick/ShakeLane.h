#pragma once
// Shaking lanes: stretches of elevated road that shake with their controller,
// then break and fall, swing down once or rock while a player is near. The
// controller (SCOL) notices players in its sphere, runs the shake clock and
// shakes player 1's camera; each lane (SLANE, SLANE2) is solid dynamic land
// bound to one controller by a slot number. The stages that place them give
// the lanes their looks (ShakeLaneLookSet) before placement starts.
//
// CalcWaveSum is the wave behind every shake and bob here: the shaking lanes
// of other stages call it with their own tables.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct KwGcModel;
struct KwModel;
struct KwTexList;

// ---- The wave -------------------------------------------------------------------------------

struct WaveRow {
    std::int32_t multiplier;
    float amplitude;
};
inline constexpr int WaveRowCount = 4;
// Sum over the four rows of sine(multiplier x angle) x amplitude, the angle's
// low 16 bits only (the product wraps at a turn); 0 for angle 0.
float CalcWaveSum(std::int32_t angle, const WaveRow* table);
extern const WaveRow ShakeWaveCameraX[WaveRowCount];
extern const WaveRow ShakeWaveCameraY[WaveRowCount];
extern const WaveRow ShakeWaveCameraZ[WaveRowCount];
extern const WaveRow ShakeWaveLaneBob[WaveRowCount];

// ---- The controllers ------------------------------------------------------------------------

// 18 slots shared by every controller of the stage (0 to 16 used); allocated
// by the first registration, freed when the last controller leaves.
inline constexpr int ShakeColliderSlots = 18;
extern Task** ShakeColliderTable;

// What sets one stage's lanes apart: its own controller table and slot rule,
// what the controller's sub-mode byte says, the sounds and who feels the
// vibrations. The stage that places lanes sets ShakeLaneRuleSet with its
// looks (null: stage 17's rules).
struct ShakeLaneRules {
    const char* source;                 // the allocator's source name
    Task*** table;                      // the stage's controller table
    int slots;                          // its size
    int (*slotOf)(std::int32_t rotationX);
    // Sub-mode byte: the last player inside + 1, whose pad then vibrates
    // (else: 1 once triggered, and player 1's pad vibrates).
    bool subModeIsPlayer;
    int seRumble;
    bool rumbleOwnerKeys;               // rotating owner keys of their own (else no owner)
    int seLandFade, seLandRest;         // the landing sound into mode 4 and into mode 5
    int seSwing;                        // mode 6's, or -1
};
extern const ShakeLaneRules ShakeLaneRulesDorvick;
extern const ShakeLaneRules* ShakeLaneRuleSet;
const ShakeLaneRules& ShakeLaneRulesNow();
// Stores the task only in an empty slot: a second controller on a slot stays out.
void ShakeColliderRegister(Task* task, int slot);
void ShakeColliderUnregister(Task* task);
// The slot a placement names: (low byte of rotation x) mod 17.
inline int ShakeSlotOf(std::int32_t rotationX) { return (rotationX & 0xFF) % 17; }
// The controller of a slot (by the rules in force), or null.
Task* ShakeColliderAt(int slot);
// The controller a placement's rotation x names by the rules in force.
Task* ShakeColliderOf(std::int32_t rotationX);
// The player whose pad a controller's vibrations go to, or -1 for none.
int ShakeVibPlayer(const TaskWork* controller);

// Controller state in its TaskWork: mode = a player is inside this frame,
// subMode = triggered (never cleared; or the last player inside + 1), id =
// shake timer, timer = shake counter (the wave's phase and the lanes' clock);
// the task's user word is the lane-active word lanes set during a frame.
void SCOL(Task* task);
void ShakeColliderExec(Task* task);
void ShakeColliderDestructor(Task* task);
// One update of the shake clock: `active` = a lane reported this frame. The
// camera offset factor (timer / 60 before the step) comes back, 0 with no shake.
float ShakeClockStep(TaskWork* w, bool active);

// ---- The lanes ------------------------------------------------------------------------------

struct ShakeLaneLook {
    KwTexList* texList;
    KwGcModel* opaque;   // drawn while the lane is fully there
    KwModel* fading;     // chunk model drawn tinted while it fades
};
struct ShakeLaneLooks {
    ShakeLaneLook plain, lit;
    KwObject* markers;   // chain of six burst markers (child, then siblings)
    KwObject* deck;      // collision node: rails along the x edges
    KwObject* deckTurned;  // the same turned a quarter (kind 3)
};
// Set by the stage that places lanes, before placement; null: lanes stay out.
extern const ShakeLaneLooks* ShakeLaneLookSet;
// The sounds lanes ask for (the stage's bank).
inline constexpr int ShakeLaneSeRumble = 3, ShakeLaneSeSwing = 6;

enum ShakeLaneMode : std::uint8_t {
    LaneIdle = 0, LaneShaking = 1, LaneFalling = 2, LaneSettled = 3, LaneFading = 4, LaneResting = 5,
    LaneSwinging = 6, LaneRocking = 7
};
enum : std::uint32_t { LaneBitLit = 0x1, LaneBitBack = 0x2 };

struct LaneWork {
    KwObject node;        // the dynamic land node
    float fallSpeed;
    std::int32_t swing;   // angle units
    float alpha;
    float bob;
    float swingSpeed;     // degrees a frame
    float swingDegrees;
    // Own fields beyond the record's: what the placement says.
    float depth;          // remaining fall, signed as scale y (its sign is the fate)
    std::int32_t kind;
    std::int32_t tilt;    // SLANE2's fixed tilt about x
    std::int32_t heading;
    std::uint8_t second;  // an SLANE2: no landing sound, vibration or swing sound
    std::uint16_t wavePhase;
    std::uint8_t shake;   // frames of bobbing left
    float startY;         // where it was placed
};
LaneWork* LaneWorkOf(Task* task);
// The kinds: SLANE (rotation z & 15) mod 6, SLANE2 ((rotation x >> 12) & 15) mod 6.
inline int LaneKindOf(std::int32_t rotationZ) { return (rotationZ & 15) % 6; }
inline int Lane2KindOf(std::int32_t rotationX) { return ((rotationX >> 12) & 15) % 6; }
// The burst marker of a controller count (odd counts 57 to 77: 1 to 11), or
// -1; and the marker node of that number on the chain (null past its end).
int ShakeLaneBurstMarker(int count);
const KwObject* ShakeLaneMarker(int number);
// Whether the lit look shows in that mode with those state bits.
bool LaneLit(int mode, std::uint32_t bits);

void SLANE(Task* task);
void SLANE2(Task* task);
void ShakeLaneExec(Task* task);
void ShakeLaneDisplay(Task* task);
void ShakeLaneFadeDisplay(Task* task);
void ShakeLaneDestructor(Task* task);
// The mode step of one lane against its controller (no drawing, no land): the
// state machine and the tail, as the exec runs them.
void ShakeLaneStep(Task* task, Task* controller);
