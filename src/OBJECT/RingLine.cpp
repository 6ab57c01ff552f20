// Ring lines and circles: one placement standing for up to eight rings. The
// group lays the rings out once, keeps one ring task per uncollected ring,
// remembers collected rings across despawning (in its placement status's
// saved byte) and removes itself until the stage restarts once all are taken.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/set/SetObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Lays out up to eight ring positions from one placement and keeps a ring task at each position
// whose slot is not marked taken. The init step restores the count and the saved taken bits, then
// computes the positions, because the layout needs the count. Each exec step fills empty slots and
// removes the group once no slot is left. Rings report back through their linked slots, so the
// destructor unlinks them before it frees the memory that holds those slots.
const char RingGroupSourceFile[] = "RingLine";

int RingGroupCount(const TaskWork* w) { return w->id; }

// Allocates the work; the count and the collected rings from before.
RingGroupWork* RingGroupAlloc(Task* task) {
    RingGroupWork* g = StageRecordMake<RingGroupWork>(task, RingGroupSourceFile);
    if (!g) return nullptr;
    RingGroupRestore(task, g->slots);
    return g;
}

// Exec and destructor are set before the allocation. If it fails, both find no work and return,
// and the init functions skip the layout.
bool RingGroupStart(Task* task) {
    if (ObjectRangeCheckDefault(task)) return false;
    task->exec = RingGroupExec;
    task->destructor = RingGroupDestruct;
    return RingGroupAlloc(task) != nullptr;
}

void RingGroupLayout(Task* task, bool circle) {
    TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2] & 0xFFFF));
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] & 0xFFFF));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0] & 0xFFFF));
    // The arc is in angle units, 65536 to the full turn: scale.y 0 gives a full circle, -0.5 gives
    // 32768, a half circle. A negative arc selects the line layout.
    const auto arc = static_cast<std::int32_t>((w->scale.y + 1.0f) * 360.0f * 65536.0f / 360.0f);
    RingGroupLayOut(m, w, circle ? arc : -1, RingGroupWorkOf(task)->positions);
}

} // namespace

RingGroupWork* RingGroupWorkOf(Task* task) { return StageRecordOf<RingGroupWork>(task); }

void RingGroupRestore(Task* task, RingGroupSlot slots[8]) {
    TaskWork* w = task->work;
    const float z = std::trunc(w->scale.z);
    // The fraction is dropped before clamping to 1..8, so 5.9 gives five rings and 0 gives one.
    w->id = static_cast<std::uint8_t>(z < 1.0f ? 1 : z > 8.0f ? 8 : z);
    const std::uint8_t saved = task->setStatus ? task->setStatus->state : 0;
    // Slot 0 sits in the top bit, matching the order in which RingGroupRelease packs them: 0xA0
    // marks slots 0 and 2 as taken.
    for (int i = 0; i < 8; ++i)
        if (saved & (1u << (7 - i))) slots[i].state = 2;
}

void RingGroupLayOut(const KwMatrix& m, const TaskWork* w, std::int32_t arc, KwVector points[8]) {
    const int count = w->id < 1 ? 1 : w->id > 8 ? 8 : w->id;
    const auto angleSin = [](std::int32_t a) { return std::sin(a * 6.2831853f / 65536.0f); };
    const auto angleCos = [](std::int32_t a) { return std::cos(a * 6.2831853f / 65536.0f); };
    for (int i = 0; i < count; ++i) {
        KwVector local;
        if (arc < 0) {
            // The line follows a quarter sine wave but stops one step short of its peak: with four
            // rings the last is at 12288, about 0.92 of scale.y.
            const std::int32_t step = 16384 / count;
            local = {0.0f, angleSin(i * step) * w->scale.y, -i * (w->scale.x + 10.0f)};
        } else {
            // Dividing by the count, not count - 1, keeps the last ring of a full circle off the
            // first: eight rings stand 8192 apart.
            const std::int32_t step = arc / count;
            const float r = w->scale.x + 10.0f;
            local = {0.0f, r * angleSin(i * step), r * angleCos(i * step)};
        }
        kwTransformPoint(&m, &points[i], &local, 0);
    }
}

Task* RingGroupMakeRing(RingGroupSlot& slot, const KwVector& at) {
    Task* ring = TaskCreate(1, Ring, "Ring");
    if (!ring) return nullptr;
    ring->work = TaskAllocData1();
    if (!ring->work) {
        TaskFree(ring);
        return nullptr;
    }
    slot.state = 0;
    ring->work->position = {at.x, at.y, at.z};
    // Freed before its first frame, it still gives its slot back.
    ring->destructor = RingDestruct;
    if (ring->work->mode == 0) {
        // Without its link the ring could not tell its group what became of it.
        if (!RingLinkToGroup(ring, &slot)) {
            TaskFree(ring);
            return nullptr;
        }
        slot.ring = ring;
        ring->work->mode = 2;
    }
    return ring;
}

void RingGroupRelease(Task* task, RingGroupSlot slots[8]) {
    for (int i = 0; i < 8; ++i) {
        RingGroupSlot& slot = slots[i];
        if (!slot.ring) continue;
        Task* ring = slot.ring;
        slot.state &= ~1u;
        slot.ring = nullptr;
        // Unlinked first, so the ring holds no slot of this group when its own exec later frees
        // it.
        RingUnlinkFromGroup(ring);
        ring->exec = TaskFree;
    }
    std::uint8_t saved = 0;
    for (int i = 0; i < 8; ++i) saved = static_cast<std::uint8_t>(saved << 1 | ((slots[i].state >> 1) & 1));
    if (task->setStatus) task->setStatus->state = saved;
}

void RingLineInit(Task* task) {
    if (RingGroupStart(task)) RingGroupLayout(task, false);
}

void RingCircleInit(Task* task) {
    if (RingGroupStart(task)) RingGroupLayout(task, true);
}

void RingGroupExec(Task* task) {
    RingGroupWork* g = RingGroupWorkOf(task);
    if (!g) return;
    TaskWork* w = task->work;
    const int count = RingGroupCount(w);
    const bool anyRing = std::any_of(g->slots, g->slots + count, [](const RingGroupSlot& s) { return s.ring; });
    // The range check is skipped while a ring exists.
    if (!anyRing && ObjectRangeCheckDefault(task)) return;
    int live = 0;
    for (int i = 0; i < count; ++i) {
        RingGroupSlot& slot = g->slots[i];
        if (slot.state & 2) continue;
        // A ring that could not be made still counts as live, so the group stays and tries again
        // next step.
        if (!slot.ring) RingGroupMakeRing(slot, g->positions[i]);
        if (!(slot.state & 2)) ++live;
    }
    if (live == 0) ObjectDeletePermanent(task);
}

void RingGroupDestruct(Task* task) {
    RingGroupWork* g = RingGroupWorkOf(task);
    if (!g) return;
    RingGroupRelease(task, g->slots);
    StageRecordFree(task, RingGroupSourceFile);
}
