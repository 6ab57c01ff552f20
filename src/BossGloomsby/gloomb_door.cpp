// The arena's ceiling doors and hatches: each follows the hourglass of its
// id, opens over 12 counts when it starts running, rattles open, and from
// E = S x 0.0667 + 12 sinks shut in sixteen eased steps of 3; when the
// hourglass stops the door snaps shut and waits again.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/stg25_Cryptel/SandglassDoor.h"

#include <cmath>
#include <new>

namespace {

// Moves a door or hatch by the time that has passed in its hourglass. GloombDoorInit stores the
// rest place and hands the task to GloombDoorExec, which reads the hourglass, lets GloombDoorStep
// work out the offset and the next mode, and places the object. The modes run 0 waiting, 1
// opening, 2 rattling and 3 sinking, and a change chosen in one call takes effect in the next
// through the pending field. A separate task at the end gives the central column its solid body.
constexpr SandglassDoorTiming GloombDoorTiming = {12, 0x555};

struct GloombDoorWork {
    KwVector rest;
    // The mode to enter on the next call, or -1 for no change.
    std::int8_t pending;
};

GloombDoorWork* DoorWorkOf(Task* task) { return static_cast<GloombDoorWork*>(task->userData.pointer); }

// The boxes differ in their thin axis: the door's 5 lies along z, the hatch's along y.
const CollisionShape DoorShape = {0, ColliFormBox, 0x77, 0x0c, 0x2000, {0, 25, 5}, 25, 25, 5, 0, 0, 0, 0};
const CollisionShape HatchShape = {0, ColliFormBox, 0x77, 0x0c, 0x2000, {0, -5, 0}, 25, 5, 25, 0, 0, 0, 0};

void GloombDoorDestroy(Task* task) {
    delete DoorWorkOf(task);
    task->userData.pointer = nullptr;
}

} // namespace

GloombDoorFrame GloombDoorStep(int mode, float h, float shake, int running, float t, float runTime) {
    GloombDoorFrame f = {mode, h, shake, -1};
    if (mode != 0 && !running) {
        // The hourglass stopped: the door snaps shut and waits for the next run.
        f.h = 0.0f;
        // Pending 0 sends the door back to waiting, while h is already 0 in this same call.
        f.pending = 0;
        return f;
    }
    const float e = SandglassDoorCloseStart(GloombDoorTiming, runTime);
    switch (mode) {
    case 0:
        if (running) f.pending = 1;
        break;
    case 1:
        f.h = SandglassDoorOpening(GloombDoorTiming, static_cast<std::int32_t>(t), 1.0f);
        if (t >= 12.0f) {
            f.h = 48.0f;
            f.shake = 0.2f;
            f.pending = 2;
        }
        break;
    case 2:
        f.h = SandglassDoorRattle(GloombDoorTiming, static_cast<std::int32_t>(t), 1.0f, shake);
        f.shake = shake * 0.9f;
        if (t >= e) {
            f.h = 48.0f;
            f.pending = 3;
        }
        break;
    case 3: {
        const auto span = static_cast<std::int32_t>(std::trunc(runTime - e));
        const std::int32_t q = span / 16;
        // An hourglass too short to leave whole steps has nothing to sink through: shut.
        if (q <= 0) {
            f.h = 0.0f;
            break;
        }
        const auto u = static_cast<std::int32_t>(std::trunc(t - e));
        // The part of the current step that has passed, scaled to a quarter turn. With q = 10 and
        // u = 25 two steps are done and ease is 8192, so the cosine is 0.707 and f.h is 48 - (6 +
        // 0.88) = 41.12.
        const auto ease = static_cast<std::int32_t>(std::trunc(std::fmod(static_cast<float>(u), static_cast<float>(q)) /
                                                               static_cast<float>(q) * 16384.0f));
        f.h = 48.0f - (3.0f * static_cast<float>(u / q) + 3.0f * (1.0f - kwGetCosine(static_cast<Angle>(ease))));
        // The division to q drops the remainder, so u / q can pass 16: a span of 170 gives q = 10
        // and 17 at the end, which would put the door 3 below its rest place.
        if (f.h < 0.0f) f.h = 0.0f;
        break;
    }
    default: break;
    }
    return f;
}

void GloombDoorExec(Task* task) {
    GloombDoorWork* d = DoorWorkOf(task);
    if (!d || ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (d->pending >= 0) w->mode = static_cast<std::uint8_t>(d->pending);
    d->pending = -1;
    const std::int32_t id = w->rotation[2] & 0xFF;
    const Task* glass = SandglassFind(id);
    const int running = SandglassIsRunning(id);
    // The hourglass keeps its whole running time in scale.x; without an hourglass the step is told
    // that nothing runs.
    const float runTime = glass ? glass->work->scale.x : 0.0f;
    const float t = running ? runTime - SandglassTimeLeft(id) : 0.0f;
    const GloombDoorFrame f = GloombDoorStep(w->mode, w->scale.x, w->scale.y, glass ? running : 0, t, runTime);
    // The scale fields hold the offset and the shake from call to call, not a size, so
    // GloombDoorInit has to zero them.
    w->scale.x = f.h;
    w->scale.y = f.shake;
    d->pending = static_cast<std::int8_t>(f.pending);
    if (w->rotation[0] == 0) {
        // Placed from the rest position each time, so the offsets can't add up.
        w->position.y = d->rest.y + f.h;
    } else {
        w->position.x = d->rest.x + kwGetSine(static_cast<Angle>(w->rotation[1])) * f.h;
        w->position.z = d->rest.z + kwGetCosine(static_cast<Angle>(w->rotation[1])) * f.h;
    }
    if (w->collision) ColliRegister(task);
}

void GloombDoorInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* d = new (std::nothrow) GloombDoorWork{};
    if (!d) {
        TaskMarkFree(task);
        return;
    }
    TaskWork* w = task->work;
    d->rest = {w->position.x, w->position.y, w->position.z};
    d->pending = -1;
    task->userData.pointer = d;
    task->destructor = GloombDoorDestroy;
    task->exec = GloombDoorExec;
    ColliInit(task, w->rotation[0] == 0 ? &DoorShape : &HatchShape, 1, 1);
    w->scale.x = 0.0f;
    w->scale.y = 0.0f;
    w->mode = 0;
}

// ---- The central column's solid body ------------------------------------------------------------

namespace {

const CollisionShape ColumnShapes[2] = {
    {0, ColliFormCylinder, 0x71, 0x0c, 0x100028, {200, -20, 0}, 125, 40, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x71, 0x0c, 0x100028, {200, -85, 0}, 130, 40, 0, 0, 0, 0, 0},
};

} // namespace

void GloombColliExec(Task* task) {
    if (task->work && task->work->collision) ColliRegister(task);
}

Task* GloombColliCreate() {
    Task* task = TaskCreateWithWork(2, "GloombColliExec", GloombColliExec, TaskWithWork);
    if (!task) return nullptr;
    if (!ColliInit(task, ColumnShapes, 2, 4) || !task->work->collision) {
        TaskMarkFree(task);
        return nullptr;
    }
    task->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    ColliSetRadius(task, 1000.0f);
    return task;
}
