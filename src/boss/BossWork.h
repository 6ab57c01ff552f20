#pragma once
// What every boss shares: its record in the boss task's fourth work slot, the
// record's allocation and release, the look point of the boss cameras and the
// guide robot's hint after a restart; and the watch through which the health
// gauge and the voice cues read a boss's health without outliving it.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

struct MoveWork;
struct MotionCtrl;

// The boss's record. The task owns it (freed with the task's fourth work
// slot); BossWorkFree releases what hangs from it.
struct BossWork {
    // Free per-boss state: the guard robots keep the missiles or shots left in
    // byte 1 and the strafing passes left in byte 2.
    std::uint8_t bytes[8];
    MoveWork* move;     // the task's second work slot, or null when the boss moves itself
    MotionCtrl* motion; // zeroed with the record; the boss sets it up from its motion table
    void* extra;        // the boss-specific work, from the game allocator, or null
    Task* gauge;        // the health gauge
    Task* companion;    // one more task of the fight (the guard robots' intro overlay)
    KwVector lookPoint; // what the boss cameras look at, set every frame by the boss
    float health;       // hit points left; the gauge and the voice cues watch it
};

// The record of a boss task (its fourth work slot), or null.
inline BossWork* BossWorkOf(Task* task) { return task ? reinterpret_cast<BossWork*>(task->auxWork) : nullptr; }

// Allocates the zeroed record into the task's fourth slot; with the flag a
// MoveWork too (also the task's second slot); then the MotionCtrl block.
// Null (and nothing left allocated) when any of them cannot be had.
BossWork* BossWorkAlloc(Task* task, int withMove);
BossWork* BossWorkAllocWithMove(Task* task);
// size zeroed bytes as the record's extra work; null (extra unchanged) for a
// null record or a failed allocation.
void* BossWorkAllocExtra(BossWork* record, std::size_t size);
// The boss destructor's last step: frees extra, motion and the move work (and
// clears the task's second slot), clearing each; ends the gauge and every
// other watcher of the health. A second call frees nothing more.
void BossWorkFree(Task* task);
// look point = position + offset.
void BossSetCameraPoint(const KwVector* offset, BossWork* record, const KwVector* position);
// After the r-th restart of the stage (r >= 1) the guide robot brings hint
// min(n - 1, r - 1) over the player (20 higher), as a child of the parent or
// at the top level; nothing on the first try or for n < 1.
Task* BossHintMessenger(int n, int player, Task* parent);

// The health watch: a task that reads a boss's health (the gauge, the voice
// cues) opens a watch on it and reads it through the handle every frame; once
// the boss's record is freed the handle reads null and the watcher ends
// itself. -1 when every watch is taken (the watcher then reads the value
// directly, as before). Closing a handle twice or a stale one does nothing.
std::int32_t BossWatchOpen(const float* value);
const float* BossWatchValue(std::int32_t handle);
void BossWatchClose(std::int32_t handle);
// Ends the watches of values inside [begin, end): BossWorkFree's step.
void BossWatchEndRange(const void* begin, const void* end);
