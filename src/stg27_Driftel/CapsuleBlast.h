#pragma once
// Stage 27's capsule-bomb pieces that other stages share: the growing damage
// sphere of the blast and the destructor that keeps a burst bomb burst across a
// despawn. First versions, built from what the neighbouring stages ask of them;
// stage 27's own module completes its capsule bomb around them.
struct Task;

// The blast: its radius (the TaskWork's scale x, also the first shape's extent)
// grows by 1.5 each update with the collision registered; past 80 the task ends.
void DmgColExec(Task* task);
inline constexpr float DmgColGrowth = 1.5f;
inline constexpr float DmgColLastRadius = 80.0f;

// Destructor: a task with a placement status whose mode byte is 2 (burst)
// leaves the status's saved state at 1.
void SaveBurstStateOnFree(Task* task);
