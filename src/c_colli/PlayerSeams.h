#pragma once
// ============================================================================
// STAND-IN SEAM of the player subsystem, which is not built yet. Object
// placement, collision, the simple object physics, the land collision, the
// ground queries, the path controls and the move work all read the players
// through this one header; when the player subsystem lands, its own services
// replace the declarations here (and PlayerSeamsStandIn.cpp goes away).
// The Seam... setters are for tests and headless runs to fill the slots.
// ============================================================================
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct GroundProbe;
struct CharacterWork;

namespace playerseam {

// ---- Player arrays (player numbers 0..7; 0 = player 1, 1 = player 2) -----------
constexpr int PlayerSlots = 8;
// The player task of a slot, null when nobody occupies it.
Task* PlayerTask(int player);
// Its TaskWork (the entries of PlayerTaskWorks), null when absent.
TaskWork* PlayerTaskWork(int player);
// The player number the task stands for: the player's own task or a task below
// it; -1 for any other task.
int PlayerIndexOfTask(const Task* task);
// The player's collision push (a displacement its own movement step applies);
// null when the slot is empty.
KwVector* PlayerCollisionPush(int player);
// Length of the player's speed vector (0 when absent).
float PlayerSpeedLength(int player);
// The position-history entry before the newest (index - 1, modulo 256);
// false when the slot is empty.
bool PlayerHistoryPrevious(int player, KwVector* out);
// Overwrites the history entry `framesBack` before the newest; 1 when the player
// exists, else 0.
int PlayerSetHistoryPosition(int player, const KwVector& position, int framesBack);

// ---- Path controls: player records they read and the actions they ask for ----
struct PlayerPathState {
    std::int32_t actionTimer;  // the character record's forced-action frame counter
    std::int32_t stickStrength; // analog stick strength of the player's controller
    KwVector localVelocity;    // velocity in the player's own frame
    const void* path;          // path stored in the character record
    std::int32_t holdCounter;
    std::int32_t controlId;
    std::uint32_t bodyFlagsAbovePrev; // body ground probe: flags above from the previous probe
    float bodyGroundHeight;    // body ground probe: height below
    KwVector push;             // the character's push vector
    KwVector setVelocity;      // last PlayerSetVelocity
    std::int32_t lastAction;   // last path action asked for (17, 1, 31, 32, 35), 0 none
    float lastDistance;        // distance along given with it
};
// Players 0 and 1 (any other number reads player (number & 1)).
PlayerPathState* PlayerPath(int player);
void PlayerPathAction(int player, const void* path, int action, float distance);

// ---- Character record: ground probes, stick, water effects ------------------
// The two probes kept in the character work (under the body, ahead), words 28
// and 29 of its physics row.
struct CharacterProbeRecord {
    GroundProbe* body;
    GroundProbe* ahead;
    float physicsWord28;
    float physicsWord29;
};
CharacterProbeRecord CharacterProbes(CharacterWork* character);
// PlayerGetStickInput: true with the stick's heading when the stick is used.
bool PlayerGetStickInput(TaskWork* work, CharacterWork* character, Angle* heading);
void PlayerWaterRipple(CharacterWork* character, const KwVector& at);
void PlayerWaterSplash(CharacterWork* character, const KwVector& at);
// The stand-in's character record (a CharacterWork* handed to the stand-ins points at one).
struct CharacterStandIn {
    CharacterProbeRecord probes;
    bool stickUsed;
    Angle stickHeading;
    int ripples;
    int splashes;
    KwVector lastRipple;
};

// ---- Test side ----------------------------------------------------------------------
// Occupy slot `player` with a task (its TaskWork is the player's), or empty it
// with null. The slot's push, speed, history and work override start at zero.
void SeamSetPlayer(int player, Task* task);
// A player known only by its TaskWork (no task): PlayerTaskWork gives `work`
// while PlayerTask stays as it was. Null takes the override away.
void SeamSetPlayerWork(int player, TaskWork* work);
void SeamClearPlayers();
// The player's own start-of-update step: advance the history index, store the position.
void SeamPlayerHistoryAdvance(int player, const KwVector& position);
void SeamSetPlayerSpeed(int player, const KwVector& speed);

} // namespace playerseam
