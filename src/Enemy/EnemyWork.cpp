// STAND-IN until the enemies' own set-up (enemies I): the common enemy record's
// allocation and release as the object framework's child parts use them.
#include "src/Enemy/Enemy.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"

namespace {
const char EnemyWorkSourceFile[] = "EnemyWork";
} // namespace

EnemyWork* EnemyWorkInit(Task* task) {
    if (!task) return nullptr;
    auto* e = static_cast<EnemyWork*>(MemCalloc(1, sizeof(EnemyWork), EnemyWorkSourceFile, 1));
    if (!e) {
        task->exec = TaskFree;
        return nullptr;
    }
    e->attackerPlayer = -1;
    task->velocityWork = reinterpret_cast<VelocityWork*>(e);
    return e;
}

void EnemyDestructor(Task* task) {
    EnemyWork* e = EnemyWorkOf(task);
    if (!e) return;
    e->holder = nullptr;
    MemFree(e, EnemyWorkSourceFile, 2);
    task->velocityWork = nullptr;
}

void EnemyWorkRelease(Task* task) {
    if (!task) return;
    EnemyDestructor(task);
    task->extraWork = nullptr;
}

void ObjStaticWorkDestruct(Task* task) {
    if (!task) return;
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
}

void dmyEnemy(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->timer > 0) --w->timer;
    if (w->timer != 0) return;
    w->timer = static_cast<std::uint16_t>(8.0f * (GameRand() / 32768.0f) + 6.0f);
    if (static_cast<std::int8_t>(w->subMode) <= 0) {
        task->exec = TaskFree;
        return;
    }
    --w->subMode;
}
