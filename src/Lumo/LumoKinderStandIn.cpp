// STAND-IN: the kindergarten's black market and health centre, until the
// garden places build them.
// Each suspends player 1 once, gives the pads back and, after a second, returns
// to the corridor in front of its own door.
#include "src/Lumo/Lumo.h"

#include "src/main_gc/PadRecords.h"

namespace {

constexpr int KinderRoomStay = 60;

void KinderOtherRoom(Task* task, std::int32_t entry) {
    TaskWork* work = task->work;
    if (!work) return;
    if (work->mode == 0) {
        work->mode = 1;
        AL_SuspendPlayerOnce();
        GameInputActive = 1;
    }
    if (work->mode == 1 && ++work->timer >= KinderRoomStay) {
        AlgKinderRequestRoom(1, entry);
        work->mode = 2;
    }
}

} // namespace

void AlgKinderBlExec(Task* task) { KinderOtherRoom(task, 1); }
void AlgKinderHeExec(Task* task) { KinderOtherRoom(task, 5); }
