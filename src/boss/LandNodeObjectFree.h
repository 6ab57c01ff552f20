#pragma once
// The land-node release that the rival battles' moving solids and the Bastrel
// objects share in their destructors. First version: only what those callers
// need of it.

struct Task;
struct MovableLandSlot;

// When *node holds a movable-land slot: removes the owner's dynamic land entry
// of it, gives the slot back and clears *node. Nothing for a null node.
void LandNodeObjectFree(Task* owner, MovableLandSlot** node);
