#include "src/stg13_Lorneck/NoControlZone.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

int NoconZoneCount = 0;
Task* NoconManager = nullptr;

namespace {

// The manager's flag word (its task's spare word): bit 1 the first player is in
// a zone, bit 2 the second.
constexpr int ZonePlayers = 2;

// Level 0 runs after the pad step and before the players: the buttons the zones
// flagged last update are taken from them for this one.
void NoconTaskExec(Task* task) {
    const std::intptr_t flagged = task->userData.word;
    for (int p = 0; p < ZonePlayers; ++p) {
        if (!(flagged & (1 << p))) continue;
        JumpHeld[p] = JumpPressed[p] = JumpReleased[p] = 0;
        ActionHeld[p] = ActionPressed[p] = ActionReleased[p] = 0;
    }
    task->userData.word = 0;
}

void NoconTaskDestructor(Task* task) {
    if (NoconManager == task) NoconManager = nullptr;
}

void NoconZoneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const KwVector centre = {w->position.x, w->position.y, w->position.z};
    std::intptr_t inside = 0;
    for (int p = 0; p < ZonePlayers; ++p) {
        KwVector at;
        KwAngles turn;
        if (!PlayerGetHistory(p, 0, &at, &turn)) continue;
        // Strictly inside: a player exactly at the radius keeps control.
        if (kwGetPointDistance(&at, &centre) < w->scale.x) inside |= 1 << p;
    }
    if (NoconManager) NoconManager->userData.word |= inside;
}

void NoconZoneDestructor(Task*) {
    --NoconZoneCount;
    if (NoconManager && NoconZoneCount <= 0) TaskFree(NoconManager);
}

} // namespace

void NOINPCOL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ++NoconZoneCount;
    task->display = EmptyFunc;
    task->exec = NoconZoneExec;
    task->destructor = NoconZoneDestructor;
    if (!NoconManager) {
        NoconManager = TaskCreate(0, NoconTaskExec, "NoconTask");
        if (NoconManager) {
            NoconManager->destructor = NoconTaskDestructor;
            NoconManager->userData.word = 0;
        }
    }
}
