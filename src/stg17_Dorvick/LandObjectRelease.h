#pragma once
// The land-object destructor that many moving solids share.

struct Task;

// Removes the task's dynamic land entry, gives back its movable-land slot (the
// node kept in the second work slot) and clears that slot.
void LandObjectRelease(Task* task);
