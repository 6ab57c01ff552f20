#pragma once
// The task system's calls into services that are not built yet.
//
// STAND-INS: the object framework's depth-sorted draw queue. Each is replaced by a
// call to the owner's real service when that lands (then this file goes away). They
// live in their own namespace so they never collide with the real names.
#include <cstdint>

struct Task;

namespace rtseam {

// STAND-IN. Object framework: the depth-sorted draw queue (capacity 0: no queue, so
// the sorted pass sorts the game levels itself).
std::uint32_t DrawQueueCapacity();
void DrawQueueAddTask(Task* task, float radius);
void DrawQueueDraw();

} // namespace rtseam
