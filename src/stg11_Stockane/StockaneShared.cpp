/*
 * Fades a flickering lamp, turns a siren, and supplies the destructors and dust ring that objects
 * reuse. The two update handlers return at once when the range check reports the task gone, before
 * they touch its work. Timers, modes and brightness live in that work, and the destructors carry
 * part of it over to the placement status.
 */
#include "src/stg11_Stockane/StockaneShared.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

namespace {

int SkRandomBelow(int n) { return static_cast<int>(static_cast<float>(GameRand()) / 32768.0f * static_cast<float>(n)); }

} // namespace

void SkFluoExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    float& brightness = w->scale.z;
    // Read before the count drops, so a timer of 1 is spent on one update and the phase changes on
    // the next.
    const bool expired = w->timer == 0;
    if (!expired) --w->timer;
    if (w->mode == 0) {
        brightness = brightness + 0.25f > 1.0f ? 1.0f : brightness + 0.25f;
        if (expired) {
            w->mode = 1;
            w->timer = static_cast<std::uint16_t>(1 + SkRandomBelow(2));
        }
    } else {
        brightness = brightness - 0.25f < 0.0f ? 0.0f : brightness - 0.25f;
        if (expired) {
            w->mode = 0;
            w->timer = static_cast<std::uint16_t>(1 + SkRandomBelow(100));
        }
    }
}

void SkSirenExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The cast wraps the sum at 16 bits: 0xFF00 + 0x460 becomes 0x360.
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x460);
    ColliRegister(task);
}

void ObjSaveSubModeDestruct(Task* task) {
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
}

void SkCamDestruct(Task* task) {
    TaskFreeChildren(task);
    if (task->setStatus && task->work && task->work->mode == 1) task->setStatus->state = 1;
}

void ObjDustSquare(Task* task, float size, float density) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 3.0f, w->position.z};
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    DustPtclBoxRingFast(&at, 18.0f, 18.0f, angles, size, density, 0.1f);
}
