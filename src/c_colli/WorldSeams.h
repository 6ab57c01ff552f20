#pragma once
// STAND-INS: the services of the player subsystem, the camera, the counters and
// the land that object placement, collision and the simple object physics read.
//
// None of those subsystems exists on this branch yet. Each function here stands
// for the owner's real service with just the behaviour the world code relies on;
// when the owner lands, the call sites switch to the real service and this file
// goes away. The Seam... setters are for tests (and the headless runs) to fill.
#include "graphics/kw/KwMatrix.h"

struct Task;
struct TaskWork;

namespace worldseam {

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

// Test side: occupy slot `player` with a task (its TaskWork is the player's), or
// empty it with null. The slot's push, speed and history start at zero.
void SeamSetPlayer(int player, Task* task);
void SeamClearPlayers();
// The player's own start-of-update step: advance the history index, store the position.
void SeamPlayerHistoryAdvance(int player, const KwVector& position);
void SeamSetPlayerSpeed(int player, const KwVector& speed);

// ---- Camera ------------------------------------------------------------------------
// The camera task's work record (its position is the camera's), null without a camera.
TaskWork* CameraTaskWork();
void SeamSetCameraWork(TaskWork* work);

// ---- Counters -----------------------------------------------------------------------
// The ring total of earlier chained sections.
int RestartRingTotal();
void SeamSetRestartRingTotal(int total);
// StageRingTotal and the ring-total field of the counter record.
void SetStageRingTotal(int total);
int StageRingTotal();

// ---- In-game state ------------------------------------------------------------------
// The in-game state byte that the shared object-state reset clears.
void InGameSharedByteClear();

// ---- Land ---------------------------------------------------------------------------
// The land sphere cast of the object physics: the kw library's probe unless a
// test hands in its own land.
using LandSphereCastFn = int (*)(KwVector* centre, KwVector* displacement, KwAngles* angles, float radius);
int LandSphereCast(KwVector* centre, KwVector* displacement, KwAngles* angles, float radius);
void SeamSetLandSphereCast(LandSphereCastFn cast); // null: back to the kw probe

} // namespace worldseam
