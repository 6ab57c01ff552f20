#pragma once
// The exec of the standable store boxes of the tomb and the base: the land
// slot (held in the task's user word) is solid while a player is near.
struct Task;

inline constexpr float StoreNearRadius = 67.8f;
// Out-of-range test; TaskWork flag 0x100 while a player is within 67.8 of the
// land slot's position (of the box's own without a slot), else cleared.
void StoreExec(Task* task);
