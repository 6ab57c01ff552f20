// STAND-IN for the front end's staff roll, until the ending screens are built:
// the roll keeps its task and scroll speed and draws nothing.
#include "src/FrontEnd.h"

#include "src/task/Task.h"

namespace {

Task* StaffRollTask = nullptr;
float StaffRollScroll = 0.0f;

void starffRollExec(Task*) {}

void StaffRollDestructor(Task*) { StaffRollTask = nullptr; }

} // namespace

void StaffRollStart() {
    if (StaffRollTask) return;
    StaffRollTask = TaskCreate(1, starffRollExec, "starffRollExec");
    if (StaffRollTask) StaffRollTask->destructor = StaffRollDestructor;
}

void StaffRollLoad(int) {}

void StaffRollEnd() {
    if (StaffRollTask) TaskFree(StaffRollTask);
    StaffRollScroll = 0.0f;
}

void StaffRollSpeedSet(float speed) { StaffRollScroll = speed; }

float StaffRollSpeed() { return StaffRollScroll; }
