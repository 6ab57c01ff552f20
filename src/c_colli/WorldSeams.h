#pragma once
// STAND-INS: the services of the camera, the counters and the land that object
// placement, collision and the simple object physics read. The player services
// they read are in the one player seam, src/c_colli/PlayerSeams.h.
//
// None of those subsystems exists on this branch yet. Each function here stands
// for the owner's real service with just the behaviour the world code relies on;
// when the owner lands, the call sites switch to the real service and this file
// goes away. The Seam... setters are for tests (and the headless runs) to fill.
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/PlayerSeams.h"

struct Task;
struct TaskWork;

namespace worldseam {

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
