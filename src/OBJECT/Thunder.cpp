// Thunder bolts: five jagged bolts grow from above the victim down to it,
// spawning random side branches; each is drawn as short glowing segments
// that fade from light blue to black and ends in an explosion flash.
#include "src/OBJECT/TwoPlayerVisuals.h"

#include "src/Kwutil/KwLine3D.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

namespace {

// Grows lightning bolts as tasks that leave a trail of separate line-segment tasks. ThunderEffect
// starts five bolts; ThunderBoltStep moves a tip by up to 32 short steps per call, asking for a
// segment at each, and may start a shorter-lived branch through ThunderBoltCreate. The segments
// then live on their own, and ThunderLightStep dims and frees them whether or not the bolt still
// exists. Both kinds of task stand still while FrozenPlayersMask is non-zero.
constexpr const char* ThunderFile = "Thunder.cpp";

// The start, length and unit direction stay fixed after creation, while the tip moves and
// countdown falls with each unfrozen call. The colour is copied into each new segment.
struct ThunderBolt {
    std::int16_t countdown;
    float length;
    std::uint32_t colour;
    KwVector tip, end, start, direction;
};

struct ThunderLight {
    std::uint32_t colour;
    KwVector a, b;
};

template <class Record>
Record* ThunderRecord(Task* task) {
    return task ? reinterpret_cast<Record*>(task->auxWork) : nullptr;
}

// Creates a task with a zeroed record in auxWork, or neither: if the record can't be allocated the
// task is freed again. The Record type must match the one the exec function reads, as nothing
// checks it.
template <class Record>
Task* ThunderTask(int level, const char* name, TaskFunc exec, int line) {
    Task* task = TaskCreate(level, exec, name);
    if (!task) return nullptr;
    auto* record = static_cast<Record*>(MemCalloc(1, sizeof(Record), ThunderFile, line));
    if (!record) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(record);
    return task;
}

void ThunderFlash(const KwVector& at) {
    // The flash hook is optional; without it a bolt simply ends.
    if (StageHooks.flash) StageHooks.flash(at.x, at.y, at.z, 9.0f, 32, 6.0f);
}

void ThunderLightDraw(Task* task) {
    const ThunderLight* l = ThunderRecord<ThunderLight>(task);
    if (!l) return;
    const KwVector points[2] = {l->a, l->b};
    AddLine3DPoint(points, &l->colour, 2);
}

Task* ThunderLightCreate(const KwVector& a, const KwVector& b, std::uint32_t colour) {
    Task* task = ThunderTask<ThunderLight>(1, "EffectThunderLightExecutor", ThunderLightStep, 60);
    if (!task) return nullptr;
    ThunderLight* l = ThunderRecord<ThunderLight>(task);
    *l = {colour, a, b};
    task->displayLate = ThunderLightDraw;
    return task;
}

} // namespace

// Lowers blue by 4, green by 5 and red by 6, leaving alpha alone. Small values go straight to 0,
// since subtracting would wrap the unsigned number and light the channel up again.
std::uint32_t ThunderLightFade(std::uint32_t colour) {
    std::uint32_t blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
    blue = blue < 6 ? 0 : blue - 4;
    green = green < 7 ? 0 : green - 5;
    red = red <= 7 ? 0 : red - 6;
    return (colour & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

void ThunderLightStep(Task* task) {
    ThunderLight* l = ThunderRecord<ThunderLight>(task);
    if (!l) return TaskMarkFree(task);
    if (FrozenPlayersMask) return;
    // Blue alone decides the end because it runs out last in both bolt colours: from 0xE0 it takes
    // 56 steps, while red and green are gone by step 39. A new colour must keep to this or its
    // segments vanish early.
    if ((l->colour & 0xFF) == 0) {
        // Unhooks the drawing first, so the segment isn't drawn while it waits to be freed.
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    l->colour = ThunderLightFade(l->colour);
}

void ThunderBoltStep(Task* task) {
    ThunderBolt* b = ThunderRecord<ThunderBolt>(task);
    if (!b) return TaskMarkFree(task);
    if (FrozenPlayersMask) return;
    // Tests before decrementing, so a countdown of 5 gives five growing calls, and the sixth
    // flashes and ends the bolt.
    if (b->countdown-- <= 0) {
        ThunderFlash(b->tip);
        return TaskMarkFree(task);
    }
    for (int step = 0; step < 32; ++step) {
        // Shakes each unit step a little, which makes the bolt jagged while it still heads the
        // right way. At about 32 units per call, five calls cover some 160 units, enough for the
        // drop of about 100 in ThunderEffect.
        const KwVector jitter = {0.5f - EffRandom(), 0.5f - EffRandom(), 0.5f - EffRandom()};
        const KwVector next = EffAdd(EffAdd(b->tip, b->direction), jitter);
        Task* segment = ThunderLightCreate(b->tip, next, b->colour);
        b->tip = next;
        const KwVector along = EffSub(b->tip, b->start);
        // Measures progress along the straight line from the start, so sideways jitter doesn't
        // count as distance covered.
        const float progress =
            along.x * b->direction.x + along.y * b->direction.y + along.z * b->direction.z;
        if (progress > b->length) {
            // Drops the segment that overshoots the end. It may be null if its creation failed, in
            // which case the tip has moved on all the same.
            if (segment) {
                segment->displayLate = nullptr;
                TaskMarkFree(segment);
            }
            ThunderFlash(b->tip);
            // The task isn't freed here; it lives until its countdown runs out and can flash again
            // on later calls.
            return;
        }
    }
    if (EffRandom() > 0.6f) {
        const float reach = 30.0f * EffRandom();
        const KwVector branch = {b->tip.x + EffRandom() * reach, b->tip.y + EffRandom() * reach,
                                 b->tip.z + EffRandom() * reach};
        // Halving the countdown makes branching die out: a bolt at 4 gives a branch 2, and one at
        // 1 gives 0, which flashes and ends on its first unfrozen call.
        ThunderBoltCreate(&b->tip, &branch, b->countdown >> 1);
    }
}

namespace {

Task* ThunderBoltNew(const KwVector* start, const KwVector* end, int countdown, std::uint32_t colour) {
    if (!start || !end) return nullptr;
    Task* task = ThunderTask<ThunderBolt>(3, "EffectThunderExecutor", ThunderBoltStep, 120);
    if (!task) return nullptr;
    ThunderBolt* b = ThunderRecord<ThunderBolt>(task);
    b->countdown = static_cast<std::int16_t>(countdown);
    b->colour = colour;
    // Copies both points, so callers may pass locals, as ThunderEffect does.
    b->start = b->tip = *start;
    b->end = *end;
    b->length = EffLength(EffSub(*end, *start));
    b->direction = EffToLength(EffSub(*end, *start), 1.0f);
    return task;
}

} // namespace

Task* ThunderBoltCreate(const KwVector* start, const KwVector* end, int countdown) {
    return ThunderBoltNew(start, end, countdown, 0xFFA0C0E0u);
}

Task* ThunderBoltVioletCreate(const KwVector* start, const KwVector* end) {
    return ThunderBoltNew(start, end, 5, 0xFFC0A0E0u);
}

void ThunderEffect(int victim) {
    const TaskWork* vw = PlayerTaskWorkAt(victim);
    if (!vw) return;
    const KwVector g = {Gravity.direction.x, Gravity.direction.y, Gravity.direction.z};
    // Steps 100 units against gravity, so the bolts come from overhead whichever way gravity
    // points.
    const KwVector origin = EffSub({vw->position.x, vw->position.y, vw->position.z}, EffScale(g, 100.0f));
    // Pairs players 0 and 1 with each other. The bolts are violet if the other player's modelKind
    // is 15.
    const int attacker = victim ^ 1;
    const CharacterWork* aw = attacker < PlayerArraySize ? PlayerCharacterWorks[attacker] : nullptr;
    const bool violet = aw && aw->modelKind == 15;
    KwVector end;
    EffectTargetCentre(victim, &end);
    for (int i = 0; i < 5; ++i) {
        const KwVector start = {origin.x + (0.5f - EffRandom()) * 5.0f, origin.y + (0.5f - EffRandom()) * 5.0f,
                                origin.z + (0.5f - EffRandom()) * 5.0f};
        if (violet) ThunderBoltVioletCreate(&start, &end);
        else ThunderBoltCreate(&start, &end, 5);
    }
}
