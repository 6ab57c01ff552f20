// The guard robot's weak point: one hittable capsule that follows the robot,
// a lock-on target while the robot is near the arena centre, harmless and
// untargetable after a hit until the robot restores it.
#include "src/boss/Wmech.h"

#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <cmath>

namespace {

// Builds a child task of the robot that copies the robot's position and angles through stored
// pointers, then registers its capsule for the collision pass. Two bits in the work flags carry
// its state: WmechPitActive follows the distance test against the range, and WmechPitHurt suspends
// that test. WmechPitHit sets the hurt bit and WmechPitReset clears it, so the two calls work as a
// pair around the exec routine.
constexpr const char* PitSource = "b_wmech_pit";
constexpr float PitRadius = 80.0f;

// One capsule per kind: attack 1, defence 0, damageable from the players' side.
const CollisionShape PitShapes[3] = {
    {0, ColliFormCapsule, 0x01, 0xA1, 0x600, {0.0f, 0.0f, 7.0f}, 6.5f, 2.5f, 0.0f, 0, 0, 0x5800, 0},
    {0, ColliFormCapsule, 0x01, 0xA1, 0x600, {0.0f, 0.0f, 8.0f}, 5.5f, 2.0f, 0.0f, 0x6000, 0, 0x6000, 0},
    {0, ColliFormCapsule, 0x01, 0xA1, 0x600, {0.0f, 3.0f, 10.0f}, 5.5f, 3.6f, 0.0f, 0, 0, 0x6000, 0},
};
const WmechLevelPair PitLevels = {1, 0};

// The fourth-slot block: what the weak point follows.
struct PitBlock {
    // Both pointers refer to the creator's data and are read on every run of the task, so that
    // data must outlive the weak point.
    const TaskVector* position;
    const std::int32_t* angles;
};
PitBlock* PitOf(Task* pit) { return pit ? reinterpret_cast<PitBlock*>(pit->auxWork) : nullptr; }

// Changes the work flag and the record's ColliRecTarget together; the exec routine reads the first
// and the collision pass the second, so they must agree.
void PitSetTarget(Task* pit, bool on) {
    TaskWork* w = pit->work;
    if (on) w->flags |= WmechPitActive;
    else w->flags &= static_cast<std::uint16_t>(~WmechPitActive);
    if (CollisionRecord* c = w->collision) {
        if (on) c->flags |= ColliRecTarget;
        else c->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
}

} // namespace

Task* WmechPitCreate(Task* robot, const WmechPitDesc* d) {
    if (!robot || !d) return nullptr;
    if (d->kind > 2) {
        // Only three shape rows exist.
        RuntimeDiagnostic("guard robot: a weak point of kind %d is refused (0 to 2)\n", d->kind);
        return nullptr;
    }
    Task* pit = TaskCreateChild(TaskWithWork, WmechPitExec, robot);
    if (!pit) return nullptr;
    auto* block = pit->work ? static_cast<PitBlock*>(MemCalloc(1, sizeof(PitBlock), PitSource, 114)) : nullptr;
    if (!block) {
        // Without its block the child cannot run, so its exec becomes TaskFree and the caller gets
        // null.
        pit->exec = TaskFree;
        return nullptr;
    }
    pit->auxWork = reinterpret_cast<AuxWork*>(block);
    block->position = d->position;
    block->angles = d->angles;
    pit->destructor = EmptyFunc;
    TaskWork* w = pit->work;
    w->id = d->kind;
    w->scale.x = d->range;
    ColliInit(pit, &PitShapes[d->kind], 1, 2);
    ColliSetRadius(pit, PitRadius);
    PitSetTarget(pit, true);
    return pit;
}

void WmechPitExec(Task* pit) {
    TaskWork* w = pit->work;
    const PitBlock* b = PitOf(pit);
    if (!w || !b) return;
    if (b->position) w->position = *b->position;
    if (b->angles)
        for (int i = 0; i < 3; ++i) w->rotation[i] = b->angles[i];
    // While hurt, the distance test is skipped; otherwise a robot within range would turn the
    // target back on in the next run.
    if (!(w->flags & WmechPitHurt)) {
        // Horizontal distance from the world origin, height ignored. At exactly the range neither
        // branch fires and the state stays.
        const float d = std::sqrt(w->position.x * w->position.x + w->position.z * w->position.z);
        const bool active = w->flags & WmechPitActive;
        if (active && d > w->scale.x) PitSetTarget(pit, false);
        else if (!active && d < w->scale.x) PitSetTarget(pit, true);
    }
    ColliRegister(pit);
}

void WmechPitHit(Task* pit) {
    if (!pit || !pit->work) return;
    WmechShapesHarmless(pit);
    PitSetTarget(pit, false);
    pit->work->flags |= WmechPitHurt;
}

void WmechPitReset(Task* pit) {
    if (!pit || !pit->work) return;
    // PitLevels holds one pair, which suffices because the record is set up with one shape.
    WmechShapesSetLevels(pit, &PitLevels);
    PitSetTarget(pit, true);
    ColliSetRadius(pit, PitRadius);
    pit->work->flags &= static_cast<std::uint16_t>(~WmechPitHurt);
}
