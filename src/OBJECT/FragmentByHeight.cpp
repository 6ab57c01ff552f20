/*
 * Spreads one crash effect over several updates, so that a structure's lowest parts fly off first.
 * The entry function copies its input into a heap record, turns each part's height into a release
 * frame and hands the record to a task. The task's update compares those frames with a counter it
 * advances, and its destructor frees the record.
 */
#include "src/OBJECT/FragmentByHeight.h"

#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <algorithm>

namespace {

constexpr const char* ByHeightSource = "FragmentByHeight";

struct ByHeightRelease {
    Angle yAngle;
    KwVector position;
    KwVector velocity;
    float speed, spread, floor;
    std::uint32_t flags;
    int count;
    int frame;
    EfCrash3DPart* parts;
    int* delays;
};

ByHeightRelease* ReleaseOf(const Task* task) { return static_cast<ByHeightRelease*>(task->userData.pointer); }

void ByHeightExec(Task* task) {
    ByHeightRelease* r = ReleaseOf(task);
    if (!r) {
        TaskMarkFree(task);
        return;
    }
    // A part is released only in the one update whose counter equals its delay, so the counter
    // must move by exactly one per run; skipping a value would lose that part.
    int waiting = 0;
    for (int i = 0; i < r->count; ++i) {
        if (r->delays[i] == r->frame)
            EfCrash3DObject(r->yAngle, &r->position, &r->parts[i], 1, r->speed, r->spread, r->floor, &r->velocity,
                            r->flags);
        else if (r->delays[i] > r->frame)
            ++waiting;
    }
    ++r->frame;
    if (!waiting) TaskMarkFree(task);
}

void ByHeightGone(Task* task) {
    if (ByHeightRelease* r = ReleaseOf(task)) {
        MemFree(r->parts, ByHeightSource, 2);
        MemFree(r->delays, ByHeightSource, 3);
        MemFree(r, ByHeightSource, 1);
    }
    task->userData.pointer = nullptr;
}

} // namespace

void EfCrash3DObjectByHeight(Angle yAngle, const KwVector* position, const EfCrash3DPart* parts, int count,
                             float speed, float spread, float floor, const KwVector* velocity, std::uint32_t flags,
                             float heightStep) {
    if (!parts || count < 1 || !position) return;
    auto* r = static_cast<ByHeightRelease*>(MemCalloc(1, sizeof(ByHeightRelease), ByHeightSource, 1));
    if (!r) return;
    r->parts = static_cast<EfCrash3DPart*>(MemCalloc(static_cast<std::size_t>(count), sizeof(EfCrash3DPart),
                                                     ByHeightSource, 2));
    r->delays = static_cast<int*>(MemCalloc(static_cast<std::size_t>(count), sizeof(int), ByHeightSource, 3));
    Task* task = (r->parts && r->delays) ? TaskCreate(3, ByHeightExec, "EfCrashByHeight") : nullptr;
    if (!task) {
        MemFree(r->parts, ByHeightSource, 2);
        MemFree(r->delays, ByHeightSource, 3);
        MemFree(r, ByHeightSource, 1);
        return;
    }
    float lowest = parts[0].position.y;
    for (int i = 1; i < count; ++i) lowest = std::min(lowest, parts[i].position.y);
    for (int i = 0; i < count; ++i) {
        r->parts[i] = parts[i];
        const float above = parts[i].position.y - lowest;
        // The quotient is truncated to whole updates: with a step of 2, parts 0, 3 and 7 above the
        // lowest get delays 0, 1 and 3. The cap of 10000 keeps a tiny step from overflowing the
        // conversion to int.
        r->delays[i] = heightStep > 0.0f ? static_cast<int>(std::min(above / heightStep, 10000.0f)) : 0;
    }
    r->yAngle = yAngle;
    r->position = *position;
    r->velocity = velocity ? *velocity : KwVector{0.0f, 0.0f, 0.0f};
    r->speed = speed;
    r->spread = spread;
    r->floor = floor;
    r->flags = flags;
    r->count = count;
    task->userData.pointer = r;
    task->destructor = ByHeightGone;
    // Run once directly, so parts with delay 0 go off within this call; the record must be
    // complete and attached by now.
    ByHeightExec(task);
}
