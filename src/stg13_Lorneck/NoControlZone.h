#pragma once
// Stage 13's no-control zone (NOINPCOL), placed by the object lists of several
// stages: an invisible sphere in which a player's jump and action buttons are
// ignored. All zones of a stage share one manager task, NoconTask, at level 0,
// which cancels the buttons of the players the zones reported in the update
// before.

struct Task;

// Object-list init NOINPCOL: the zone centre is the work's position, its radius
// the scale's x. When the range check keeps it, the zone is counted, draws
// nothing, and the manager is made when none exists.
void NOINPCOL(Task* task);

// The number of live zones and the manager (null when none); a new stage
// starts with neither.
extern int NoconZoneCount;
extern Task* NoconManager;
