// STAND-IN: the kindergarten's principal's and fortune teller's rooms, until
// the garden places build them.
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

void AlgKinderPrExec(Task* task) { KinderOtherRoom(task, 4); }
void AlgKinderFoExec(Task* task) { KinderOtherRoom(task, 6); }
