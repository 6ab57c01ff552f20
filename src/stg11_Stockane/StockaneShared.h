#pragma once
// Stage 11's lamp, siren, camera and dust helpers that stage 09's objects
// share, and the destructor that keeps an object's sub-mode across respawns.
struct Task;

// The flickering fluorescent lamp (brightness in the work's scale z): lit for
// 1 to 100 updates, dark for 1 or 2, fading by 0.25 an update.
void SkFluoExec(Task* task);
// The warning siren: its beacon angle (the timer) turns 0x460 an update; its
// collision is registered.
void SkSirenExec(Task* task);
// With a placement status: its saved byte keeps the work's sub-mode.
void ObjSaveSubModeDestruct(Task* task);
// The security camera's: its children freed; a broken camera (mode 1) is
// remembered broken.
void SkCamDestruct(Task* task);
// A ring of fast dust puffs around the task's base (its position + (0, 3, 0),
// half sizes 18 by 18, turned by its Y angle) of the given puff size and
// density, speed 0.1.
void ObjDustSquare(Task* task, float size, float density);
