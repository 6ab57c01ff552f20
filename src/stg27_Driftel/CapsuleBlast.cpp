/*
 * Each update DmgColExec widens the blast sphere before registering its collision and frees the
 * task past the limit, while SaveBurstStateOnFree records a burst bomb in its placement status.
 */
#include "src/stg27_Driftel/CapsuleBlast.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

void DmgColExec(Task* task) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w) return;
    w->scale.x += DmgColGrowth;
    if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].a = w->scale.x;
    ColliRegister(task);
    if (w->scale.x > DmgColLastRadius) task->exec = TaskFree;
}

void SaveBurstStateOnFree(Task* task) {
    if (task && task->setStatus && task->work && task->work->mode == 2) task->setStatus->state = 1;
}
