// The warp flash of a rival's duel: a 60-frame effect task at a point (at the
// second player when none is given) that keeps the colour of the second
// player's character, the one who warps.
#include "src/figure/tavik/Tavik.h"

#include "src/player/Player.h"

namespace {

void SpeedFlashExec(Task* task) {
    if (!task->work) return;
    if (task->work->timer == 0) {
        TaskMarkFree(task);
        return;
    }
    --task->work->timer;
}

} // namespace

Task* SpeedFlashEffectCreate(const KwVector* position) {
    Task* task = TaskCreateWithWork(3, "SpeedFlash", SpeedFlashExec, TaskWithWork);
    if (!task || !task->work) return task;
    TaskWork* w = task->work;
    w->timer = 60;
    const CharacterWork* second = PlayerCharacterWorks[1];
    w->id = static_cast<std::uint8_t>(second ? second->characterId : 0);
    if (position) {
        w->position = {position->x, position->y, position->z};
    } else if (const TaskWork* p = PlayerTaskWorks[1]) {
        w->position = p->position;
    }
    return task;
}
