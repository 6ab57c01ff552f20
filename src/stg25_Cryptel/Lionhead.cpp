/*
 * Each frame a held prop is turned to suit the player carrying it, its first pick-up spends the
 * single chance to free an animal, and the common physics then moves it. CarryPotSetUp prepares
 * such props beforehand, including the record that physics works on.
 */
#include "src/stg25_Cryptel/Lionhead.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

// With n = 3 a draw below 0.35 succeeds; from n = 10 on the bound is at least 1.05, above the
// whole range of draws.
bool LionheadAnimalFreed(int n, float draw) { return n > 0 && static_cast<float>(n) * 0.1f + 0.05f > draw; }

void LionheadExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!w) return;
    const int p = (w->flags & 0x8000) ? ComObjHeldByPlayer(task) : -1;
    if (p >= 0 && PlayerTaskWorks[p]) {
        w->rotation[1] = static_cast<Angle>(0x4000 - PlayerTaskWorks[p]->rotation[1]);
        if (task->setStatus && task->setStatus->state == 0) {
            // Marked before the draw, so a failed draw also uses up the chance.
            task->setStatus->state = 1;
            const int n = w->id >> 4;
            if (n > 0 && LionheadAnimalFreed(n, static_cast<float>(GameRand()) / 32768.0f))
                MinimalPopOut((w->id & 15) % 3, w->position.x, w->position.y + 3.0f, w->position.z);
        }
    }
    ComObjPhysMove(task);
}

void CarryPotSetUp(Task* task, const CollisionShape* shapes, std::uint32_t carryAngle) {
    TaskWork* w = task->work;
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    ColliInit(task, shapes, 3, 4);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (ComObjWork* physics = ComObjWorkAlloc(&at)) {
        physics->groundBounce = 0.39f;
        physics->flags |= ComObjMayRest;
        task->extraWork = reinterpret_cast<ExtraWork*>(physics);
    }
    w->subMode = 0;
    TaskSetCarryAngle(task, static_cast<std::int32_t>(carryAngle));
}
