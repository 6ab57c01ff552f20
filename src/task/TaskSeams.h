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

// The camera's current screen (CameraCurrentScreen of src/Camera/Camera.h). Not a
// stand-in: kept only for the land manager, which still reads the screen through
// this name; goes once it reads the camera directly.
int CameraCurrentScreen();

} // namespace rtseam
