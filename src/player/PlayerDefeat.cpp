// The watcher that settles a stage opponent's defeat: an opponent (a class-3
// player) lying defeated (actions 56 and 57) for more than 120 frames is
// flagged beaten and the stage is cleared for the other player.
#include "src/player/PlayerCore.h"

#include "src/misc/Misc.h"
#include "src/player/Player.h"

namespace {

void PlayerDefeatTask(Task* task) {
    TaskWork* w = task->work;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!player || !cw || player->objectClass != 3) continue;
        std::int32_t& lying = w->rotation[p];
        lying = (player->mode == 56 || player->mode == 57) ? lying + 1 : 0;
        if (lying > 120 && !(cw->powerFlags & PlayerPowerDead)) {
            cw->powerFlags |= PlayerPowerDead;
            StageClear(1 - p);
        }
    }
}

} // namespace

Task* PlayerDefeatTaskCreate() { return TaskCreateWithWork(1, "PlayerDefeatTask", PlayerDefeatTask, TaskWithWork); }
