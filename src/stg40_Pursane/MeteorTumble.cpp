/*
 * Turns a placed rock a little on two axes each update, with its collision still registered while
 * the game is frozen.
 */
#include "src/stg40_Pursane/MeteorTumble.h"

#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

namespace {

// Degrees to angle units, truncated toward zero.
std::int32_t DegreesToUnits(float degrees) { return static_cast<std::int32_t>(degrees * 182.04445f); }

} // namespace

void MeteorSpinExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    if (GameFreeze) return;
    TaskWork* w = task->work;
    // With scale y 0 the step is 0.36 x 182.04445 = 65.5, truncated to 65 units.
    w->rotation[0] += DegreesToUnits(w->scale.y + 0.36f);
    w->rotation[1] += DegreesToUnits(w->scale.z + 0.45f);
}
