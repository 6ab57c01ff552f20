// STAND-IN for the front end's emblem award display, until its award screen is
// built: the display shows nothing and has finished after its first run, so the
// emblem award module that starts it returns to the front end at once.
#include "src/FrontEnd.h"

#include "src/task/Task.h"

std::int32_t EmblemAwardBusy = 0;

namespace {

void getEmblemExec(Task* task) {
    EmblemAwardBusy = 0;
    TaskMarkFree(task);
}

} // namespace

void CreateGetEmblem() {
    EmblemAwardBusy = TaskCreate(1, getEmblemExec, "getEmblemExec") ? 1 : 0;
}
