#pragma once
// Stage 03's lifts (OLVRANU and its kin): the shared movable-land destructor
// that other stages' moving solids use too.

struct Task;

// Removes the task's dynamic land entry and gives back its movable-land slot
// (the node kept in the second work slot), then clears the node and offset
// slots (second and fourth).
void OlvranuFree(Task* task);
