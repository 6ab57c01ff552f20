/*
 * WindLift reads the player and the updraft, and WindLiftAt turns the numbers alone into the lift.
 */
#include "src/stg16_Gorrack/WindLift.h"

#include "graphics/kw/KwMatrix.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

float WindLiftAt(unsigned frame, float rise, float height) {
    if (!(height != 0.0f)) return 0.0f;
    const float pulse = (kwGetCosine(static_cast<Angle>(frame * 1024u)) + 1.0f) * 0.25f + 0.5f;
    // At half height the push is 1.0 * 0.175, so the lift swings between 0.0875 and 0.175.
    return pulse * (1.5f - rise / height) * 0.175f;
}

float WindLift(const Task* task, int player) {
    if (!task || !task->work || player < 0 || player > 1) return 0.0f;
    const TaskWork* p = PlayerTaskWorks[player];
    if (!p) return 0.0f;
    return WindLiftAt(ClockFrameCount, p->position.y - task->work->position.y, task->work->scale.y);
}
