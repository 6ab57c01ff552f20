/*
 * Runs one update of a carryable object: the range check can end it at once, a carried object
 * follows its holder's angles, and the physics step comes last.
 */
#include "src/stg28_Tombrel/Pyramid.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

void PyramidExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->flags & ComObjCarried) {
        const int p = ComObjHeldByPlayer(task);
        if ((p == 0 || p == 1) && PlayerTaskWorks[p]) {
            const TaskWork* holder = PlayerTaskWorks[p];
            w->rotation[0] = holder->rotation[0];
            w->rotation[1] = 0x4000 - holder->rotation[1];
            w->rotation[2] = holder->rotation[2];
        }
        if (task->setStatus && task->setStatus->state == 0) {
            // Set before the draw, so a failed draw is not repeated at a later pick-up.
            task->setStatus->state = 1;
            const int n = w->id >> 4;
            // For n = 3 the limit is 0.35: a draw of 9000 (0.27) releases, 16384 (0.5) does not.
            if (n != 0 && static_cast<float>(n) * 0.1f + 0.05f > static_cast<float>(GameRand()) / 32768.0f)
                MinimalPopOut((w->id & 0xF) % 3, w->position.x, w->position.y + 3.0f, w->position.z);
        }
    }
    ComObjPhysMove(task);
}
