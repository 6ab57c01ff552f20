// STAND-IN until the bosses and rival battles land (title card, rival facing):
// the least the stage duels need of them.
#include "src/boss/RivalBattle.h"

#include "graphics/kw/KwMatrix.h"

#include <cmath>
#include <cstdint>

namespace {

void StandInTimedExec(Task* task) {
    if (!task->work) return;
    if (task->work->timer == 0) {
        TaskMarkFree(task);
        return;
    }
    --task->work->timer;
}

} // namespace

Task* CreateBossTitle(Task* parent, const BossTitleDesc* descriptor) {
    if (!descriptor) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork, StandInTimedExec, parent)
                        : TaskCreateWithWork(3, "BossTitle", StandInTimedExec, TaskWithWork);
    if (task && task->work) task->work->timer = static_cast<std::uint16_t>(descriptor->frames);
    return task;
}

bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b) {
    if (!a || !b || a->mode > 68) return false;
    const float dx = a->position.x - b->position.x;
    const float dz = a->position.z - b->position.z;
    const auto h = static_cast<std::int32_t>(-std::atan2(dx, dz) * 10430.38f);
    const auto d = static_cast<std::int16_t>(b->rotation[1] - h - 0x4000);
    return d > -0x5000 && d < 0x5000;
}

