// STAND-IN: the kindergarten's rooms and message bar, until the garden places
// build them. Each room suspends player 1 once and gives the pads back; the
// other rooms return to the hall after a second; the hall walks a short visit
// (the classroom, then the fortune teller), then hands player 1 and the pet back
// and sends the player to the lobby.
#include "src/Lumo/Lumo.h"

#include "src/main_gc/PadRecords.h"

namespace {

constexpr int KinderRoomStay = 60;

const std::uint32_t* KinderBarList = nullptr;
int KinderBarCount = 0;

void KinderRoomEnter(TaskWork* work) {
    if (work->mode != 0) return;
    work->mode = 1;
    AL_SuspendPlayerOnce();
    GameInputActive = 1;
}

void KinderOtherRoom(Task* task, std::int32_t room) {
    TaskWork* work = task->work;
    if (!work) return;
    KinderRoomEnter(work);
    if (work->mode == 1 && ++work->timer >= KinderRoomStay) {
        AlgKinderRequestRoom(0, room);
        work->mode = 2;
    }
}

} // namespace

void AlgKinderHoExec(Task* task) {
    TaskWork* work = task->work;
    if (!work) return;
    KinderRoomEnter(work);
    ++work->timer;
    if (work->mode == 1 && work->timer >= KinderRoomStay / 2) {
        // The value is the room the player comes back from.
        if (AlgKinder.currentValue == 0 || AlgKinder.currentValue == 3) {
            AlgKinderRequestRoom(AlgKinder.currentValue == 0 ? 3 : 8, 0);
            work->mode = 2;
        } else {
            AlgKinderResumePlayer();
            work->mode = 3;
            work->timer = 0;
        }
    } else if (work->mode == 3 && work->timer >= KinderRoomStay) {
        AlgKinder.flags |= KinderLeave;
        work->mode = 4;
    }
}

void AlgKinderCoExec(Task* task) { KinderOtherRoom(task, 1); }
void AlgKinderBlExec(Task* task) { KinderOtherRoom(task, 2); }
void AlgKinderClExec(Task* task) { KinderOtherRoom(task, 3); }
void AlgKinderHeExec(Task* task) { KinderOtherRoom(task, 4); }
void AlgKinderPrExec(Task* task) { KinderOtherRoom(task, 6); }
void AlgKinderFoExec(Task* task) { KinderOtherRoom(task, 8); }

void AlgKinderMessageBarStart(const std::uint32_t* colours, int count) {
    KinderBarList = colours;
    KinderBarCount = count;
}

void AlgKinderMessageBarEnd() {
    KinderBarList = nullptr;
    KinderBarCount = 0;
}
