// The SetObject task: spawning placed objects near the players, the range check
// that despawns them, re-arming and restarts, and the ring total.
#include "src/set/SetObject.h"

#include "src/Camera/Camera.h"
#include "src/player/Player.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <cmath>
#include <cstring>

SetStatus SetStatusTable[SetStatusTableSize];
std::int16_t SetStatusCount = 0;
const ObjectList* SetObjectListCurrent = nullptr;
SetFile* SetFileCurrent = nullptr;
Task* SetObjectTask = nullptr;
std::uint8_t SetFirstPassDone = 0;

namespace {

const char SetObjectSource[] = "..\\..\\src\\set.c";
constexpr float SetDefaultSpawnDistSq = 160000.0f; // 400 units
// Used where no stored range can be read: for tasks without a status record and while a saved
// transform is attached.
constexpr float SetDefaultDespawnDistSq = 168100.0f; // 410 units

// Setting the count to zero is what disarms the table: its records stay as they were, but the
// spawn, re-arm and restart loops then visit none.
void SetPlacementStateClear() {
    SetObjectListCurrent = nullptr;
    SetFileCurrent = nullptr;
    SetStatusCount = 0;
    SetObjectTask = nullptr;
    SetFirstPassDone = 0;
}

void SetObjectDestructor(Task*) { SetPlacementStateClear(); }

float SetDistSq(const float a[3], const TaskVector& b) {
    const float dx = a[0] - b.x, dy = a[1] - b.y, dz = a[2] - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// saved and rangeSq share storage, so the flag has to be tested before the pointer is used.
// Nulling the pointer overwrites rangeSq as well; a caller that goes on using the record must
// store a new range.
void SetFreeSaved(SetStatus& status) {
    if ((status.flags & SetStatusSaved) && status.saved) MemFree(status.saved, SetObjectSource, 560);
    status.saved = nullptr;
    status.flags = static_cast<std::uint16_t>(status.flags & ~SetStatusSaved);
}

void SetSpawnPass(bool twoPlayers) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    const TaskWork* refA = p1 ? p1 : CameraTaskWorkPtr;
    if (!refA) return;
    const TaskWork* refB = twoPlayers ? PlayerTaskWorks[1] : nullptr;
    const ObjectList* list = SetObjectListCurrent;
    if (!list || !list->rows) return;

    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatus& status = SetStatusTable[i];
        if (!(status.flags & SetStatusActive) || (status.flags & SetStatusAlive) || !status.entry) continue;
        const SetEntry& entry = *status.entry;
        // Bit 15 is masked off, so ids 0x0003 and 0x8003 both pick row 3.
        const std::uint32_t rowIndex = entry.id & 0x7FFFu;
        if (rowIndex >= list->count) continue;
        const ObjectListRow& row = list->rows[rowIndex];
        float d;
        if (row.clipFlags & ObjectClipOwnDistance)
            d = row.spawnDistSq;
        else if (row.clipFlags & ObjectClipAlways)
            d = -100.0f;
        else
            d = SetDefaultSpawnDistSq;
        const bool skipRange =
            (row.clipFlags & ObjectClipAlways) || ((row.clipFlags & ObjectClipFirstPass) && !SetFirstPassDone);
        if (!skipRange) {
            const float* where = entry.pos;
            // An object that saved its transform is tested where it was left, not where the file
            // placed it.
            if ((status.flags & SetStatusSaved) && status.saved)
                where = static_cast<const SetSavedTransform*>(status.saved)->position;
            const bool near = SetDistSq(where, refA->position) <= d || (refB && SetDistSq(where, refB->position) <= d);
            if (!near) continue;
        }
        Task* task = TaskCreateWithWork(row.level, row.name, row.init, row.workFlags);
        // On failure the record is untouched, so the next pass tries again.
        if (!task) continue;
        ++status.spawnCount;
        status.flags |= SetStatusAlive;
        task->setStatus = &status;
        if (TaskWork* w = task->work) {
            if ((status.flags & SetStatusSaved) && status.saved) {
                const auto* saved = static_cast<const SetSavedTransform*>(status.saved);
                std::memcpy(w->rotation, saved->rotation, sizeof w->rotation);
                w->position = {saved->position[0], saved->position[1], saved->position[2]};
                w->scale = {saved->scale[0], saved->scale[1], saved->scale[2]};
                // The transform is used once; freeing it here, before the range is stored below,
                // releases the shared storage.
                SetFreeSaved(status);
            } else {
                w->rotation[0] = entry.rotX;
                w->rotation[1] = entry.rotY;
                w->rotation[2] = entry.rotZ;
                w->position = {entry.pos[0], entry.pos[1], entry.pos[2]};
                w->scale = {entry.param[0], entry.param[1], entry.param[2]};
            }
        }
        status.task = task;
        // The 100 squared units extra keep an object at the spawn edge from flickering: 160000
        // becomes 160100, about 400.1 units. The -100 of ObjectClipAlways becomes 0, which
        // ObjectRangeCheck reads as no limit. With a transform still attached the storage holds
        // its pointer and must not be overwritten.
        if (!(status.flags & SetStatusSaved)) status.rangeSq = d + 100.0f;
    }
}

bool SetWithin(const TaskWork* ref, const TaskVector& p, float r) {
    // A missing reference counts as out of range, so an absent second player keeps nothing alive.
    if (!ref) return false;
    const float dx = p.x - ref->position.x, dy = p.y - ref->position.y, dz = p.z - ref->position.z;
    return dx * dx + dy * dy + dz * dz <= r;
}

} // namespace

// Returns 0 with the placement state cleared when the task cannot be created. The records point
// into file->entries, so the file must outlive the placement; a null file gives a running task
// with nothing to spawn.
int SetObjectInit(const ObjectList* list, SetFile* file) {
    std::memset(SetStatusTable, 0, sizeof SetStatusTable);
    if (SetObjectTask) {
        // A second init replaces the first task; its destructor would clear the new state.
        SetObjectTask->destructor = nullptr;
        TaskFree(SetObjectTask);
    }
    SetPlacementStateClear();
    Task* task = TaskCreateWithWork(0, "SetObject", SetObjectExec, TaskWithWork);
    if (!task) return 0;
    task->destructor = SetObjectDestructor;
    SetObjectTask = task;
    SetObjectListCurrent = list;
    SetFileCurrent = file;
    const std::uint32_t count = file ? file->count : 0;
    // Entries past the limit get no record: a file with 2000 rows has rows 0 to 1534 placed.
    const int inUse = count < SetStatusMaxInUse ? static_cast<int>(count) : SetStatusMaxInUse;
    for (int i = 0; i < inUse; ++i) {
        SetStatus& status = SetStatusTable[i];
        status.flags = static_cast<std::uint16_t>((status.flags & ~(SetStatusObject4 | SetStatusObject40)) |
                                                  SetStatusActive);
        status.entry = &file->entries[i];
        status.spawnCount = 0;
        status.state = 0;
    }
    SetStatusCount = static_cast<std::int16_t>(inUse);
    SetRingTotalCount();
    // SetObjectExec does nothing until the mode is 1, so this comes last.
    task->work->mode = 1;
    return 1;
}

void SetObjectKill() {
    if (SetObjectTask) TaskFree(SetObjectTask);
    SetPlacementStateClear();
}

void SetObjectExec(Task* task) {
    if (!task->work || task->work->mode != 1) return;
    SetSpawnPass(PlayerTaskWorks[1] != nullptr);
    SetFirstPassDone = 1;
}

// One reference within range is enough to keep the object. Returns 1 when it has been told to end,
// so the caller can skip the rest of its frame.
int ObjectRangeCheck(Task* task, float rangeSq) {
    if (!task || !task->work) return 0;
    if (task->setStatus && (task->setStatus->flags & SetStatusKeepAlive)) return 0;
    if (rangeSq == 0.0f) return 0;
    const TaskVector& p = task->work->position;
    // A recorded or played demo leaves the players alone as the reference.
    if (!DemoMode && SetWithin(CameraTaskWorkPtr, p, rangeSq)) return 0;
    if (SetWithin(PlayerTaskWorks[0], p, rangeSq)) return 0;
    if (SetWithin(PlayerTaskWorks[1], p, rangeSq)) return 0;
    // The task is not freed on the spot; its next exec call does it, so the caller can still use
    // the task on return.
    task->exec = TaskFree;
    return 1;
}

int ObjectRangeCheckDefault(Task* task) {
    if (!task) return 0;
    SetStatus* status = task->setStatus;
    const float range = (status && !(status->flags & SetStatusSaved)) ? status->rangeSq : SetDefaultDespawnDistSq;
    return ObjectRangeCheck(task, status ? range : SetDefaultDespawnDistSq);
}

// Without the active bit the spawn pass skips the entry until SetStatusRearm or a restart sets the
// bit again.
void ObjectDeletePermanent(Task* task) {
    if (!task) return;
    if (SetStatus* status = task->setStatus)
        status->flags = static_cast<std::uint16_t>(status->flags & ~(SetStatusActive | SetStatusAlive));
    task->exec = TaskFree;
}

int ObjectSetState(Task* task) { return (task && task->setStatus) ? task->setStatus->state : 0; }

void SetStatusRearm() {
    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatus& status = SetStatusTable[i];
        if (status.flags & SetStatusNoRearm) continue;
        // The alive bit is kept, so an object that still exists is not created twice.
        status.flags = static_cast<std::uint16_t>((status.flags & ~SetStatusObject4) | SetStatusActive);
        status.state = 0;
    }
    SetFirstPassDone = 0;
}

namespace {
// Unlike re-arming, this drops the alive bit, so a task still running would get a twin on the next
// pass. The transform is freed first because SetFreeSaved needs the flag that the next statement
// wipes.
void SetStatusRestartWith(std::uint16_t keepMask) {
    for (int i = 0; i < SetStatusCount; ++i) {
        SetStatus& status = SetStatusTable[i];
        SetFreeSaved(status);
        status.flags = static_cast<std::uint16_t>(SetStatusActive | (status.flags & keepMask));
        status.state = 0;
    }
    SetFirstPassDone = 0;
}
} // namespace

void SetStatusRestart() { SetStatusRestartWith(0); }
void SetStatusRestartKeep() { SetStatusRestartWith(SetStatusKeepRestart); }

void SetRingTotalCount() {
    int total = RestartRingTotal;
    const ObjectList* list = SetObjectListCurrent;
    const SetFile* file = SetFileCurrent;
    if (list && list->rows && file) {
        for (std::uint32_t i = 0; i < file->count; ++i) {
            const SetEntry& e = file->entries[i];
            const std::uint32_t rowIndex = e.id & 0x7FFFu;
            if (rowIndex >= list->count) continue;
            switch (list->rows[rowIndex].clipFlags & ObjectClipRingClass) {
            case 0x10: total += 1; break;
            case 0x20: {
                // Truncated toward zero, then held to 1..8 (a broken value cannot run away).
                const float z = e.param[2];
                // 3.9 gives 3, 0.5 gives 1 and 12 gives 8; NaN fails both comparisons and gives 1.
                int n = (z >= 1.0f && z < 9.0f) ? static_cast<int>(z) : (z >= 9.0f ? 8 : 1);
                total += n;
                break;
            }
            case 0x30: {
                const float x = e.param[0];
                // The range is tested before the cast because converting a float too large for int
                // is undefined. 3.7 becomes 3 and adds 10; 2 adds nothing.
                const int n = (x > -2.0f && x < 5.0f) ? static_cast<int>(x) : 0;
                total += n == 1 ? 5 : n == 3 ? 10 : n == 4 ? 20 : 0;
                break;
            }
            default: break;
            }
        }
    }
    StageRingTotalSet(total);
}
