/*
 * Nulls three work slots without freeing them, and copies the sub-mode out when both ends exist.
 */
#include "src/stg22_Whirlix/KazDecor.h"

#include "src/set/SetStatus.h"
#include "src/task/Task.h"

void KazDestruct(Task* task) {
    if (!task) return;
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
    task->auxWork = nullptr;
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
}
