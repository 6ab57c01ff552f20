// Stage 21's dynamite stands: one to eight stacked segments, each carrying
// two dynamite sticks that the walker's lock-on attack destroys one by one.
// A segment that has lost one stick pulses red and throws sparks; when the
// second goes, it breaks into fragments and shrinks to a stump, and every
// segment above drops onto what remains below, bouncing once with dust, a
// shake and a thud. The stand remembers its broken segments 0 to 3.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/Stage21.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstdlib>

namespace {

// Each stand owns one to eight segment tasks, and each intact segment up to two stick tasks. A hit
// stick sets its bit in the segment's subMode; when both bits are set the segment breaks and
// raises timer, which lowers the top it offers to the one above. Every segment compares its height
// with that top and falls when a gap opens, so a drop travels up the stack by itself. The stand
// only copies timer into its placement status, from which ObjectDnDai rebuilds the stack.
constexpr const char* DaiSource = "o_dn_dai";
constexpr std::uint32_t White = 0xFFFFFFFFu, Pink = 0xFFF0C0C0u, Red = 0xFFE08080u;

// A segment's position is its foot, so the centre sits at half of DaiIntactHeight here and half of
// DaiBrokenHeight in BrokenShape. Change the heights and the shapes together, or segments will
// stack at levels their collision does not match.
const CollisionShape IntactShape = {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0.0f, 35.0f, 0.0f}, 15.0f, 35.0f, 0, 0, 0, 0, 0};
const CollisionShape BrokenShape = {0, ColliFormCylinder, 0x77, 0x0C, 0x2000, {0.0f, 7.5f, 0.0f}, 15.0f, 7.5f, 0, 0, 0, 0, 0};
const CollisionShape StickShape = {12, ColliFormSphere, 0x77, 0, 0x800000, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

struct StandWork {
    std::int32_t count;
    Task* segments[8];
};

// A segment's own work in its VelocityWork.
struct SegmentView {
    // A segment also reuses plain TaskWork fields: rotation[0] is its index from the bottom, timer
    // is nonzero once it is broken, and the low two bits of subMode mark the sticks it has lost.
    DaiSpring spring;
    std::uint32_t colour;
    float t;
    std::int32_t tintState;
    float fallSpeed;
    // Mode to enter at the start of the next DaiSegmentExec, or -1 for no change. Zero is a real
    // mode, so clearing the record does not mean "no change".
    std::int32_t pending;
    Task* sticks[2];
};

StandWork* StandOf(Task* t) { return t ? static_cast<StandWork*>(t->userData.pointer) : nullptr; }
SegmentView* SegmentOf(Task* t) {
    return t && t->velocityWork ? TaskWorkView<SegmentView>(t->velocityWork) : nullptr;
}

bool Broken(const Task* segment) { return segment->work->timer != 0; }
float Top(const Task* segment) {
    return segment->work->position.y + (Broken(segment) ? DaiBrokenHeight : DaiIntactHeight);
}

// Null for index 0, which has nothing under it, and also once the stand's work has been released.
Task* Below(Task* segment) {
    StandWork* s = StandOf(segment->parent);
    const int i = segment->work->rotation[0];
    return s && i > 0 && i <= s->count ? s->segments[i - 1] : nullptr;
}

void StickInit(Task* task);

// Runs once both sticks are gone. It leaves timer alone, so the caller must set it afterwards, or
// the segment would count as intact and break again on the next update.
void SegmentBreak(Task* task) {
    TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 26.0f, w->position.z, nullptr);
    const KwVector centre = {w->position.x, w->position.y + 25.0f, w->position.z};
    const KwVector still = {0, 0, 0};
    int parts = 0;
    const EfCrash3DPart* tree = DunavelFragments(DnFragmentsDai, &parts);
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &centre, tree, parts, 1.2f, 0.6f, ground, &still, 0x70);
    const KwVector puff = {w->position.x, w->position.y + 35.0f, w->position.z};
    BombPtclCreate(&puff, &still, 24.0f);
    ColliFree(task);
    ColliInit(task, &BrokenShape, 1, 5);
    SegmentOf(task)->colour = Pink;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x8015, at, task, 0, 75);
}

// Resting, falling, settling on the segment below.
void SegmentMode(Task* task, SegmentView* v) {
    TaskWork* w = task->work;
    Task* below = Below(task);
    if (w->mode == 0) {
        // The compare is strict, so a segment resting exactly on the top below stays put. A break
        // lowers that top by 55, from 70 to 15 above the lower foot, and the fall begins one
        // update later through pending.
        if (below && Top(below) < w->position.y) v->pending = 1;
        return;
    }
    // Gravity comes first and drag second: from rest the first speed is -0.08 * 0.997 = -0.07976
    // per update.
    v->fallSpeed -= 0.08f;
    v->fallSpeed *= 0.997f;
    w->position.y += v->fallSpeed;
    // Read anew each update, because the segment below may itself be falling.
    const float top = below ? Top(below) : w->position.y;
    if (w->position.y > top) return;
    // Snapping to the exact top removes the overshoot and keeps the test in mode 0 from starting
    // another fall.
    w->position.y = top;
    if (w->mode == 2) {
        v->pending = 0;
        return;
    }
    // Mode 2 rises with 11 percent of the landing speed, so arriving at -3 gives 0.33 upward; the
    // second landing goes straight to rest.
    v->fallSpeed = -v->fallSpeed * 0.11f;
    const KwVector at = DnAt(w);
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    DustPtclBoxRing(&at, 5.0f, 5.0f, angles, 4.0f, 2.0f, 1.0f);
    v->pending = 2;
    // The thud shakes by the distance from player 1; at the segment itself the
    // full strength (no division by zero).
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const KwVector me = DnAt(p);
        const float d = kwGetPointDistance(&me, &at);
        CameraBlocks[0].shakeMode = 1;
        CameraBlocks[0].shakeTimer = 1;
        CameraBlocks[0].shakeAmplitude = d > 1.0f ? 40.0f / d : 40.0f;
    }
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(3, sound, reinterpret_cast<Task*>(reinterpret_cast<std::uintptr_t>(task) + 1), 0, 50, 90);
}

// Waits until a stick is lost, fades White to Pink once in about 20 updates, then swings between
// Pink and Red, about 30 updates out and 20 back. Each change of state resets t so the next fade
// starts at its first colour. It keeps running on a broken segment, whose display ignores the
// colour.
void SegmentTint(Task* task, SegmentView* v) {
    switch (v->tintState) {
    case 0:
        if (task->work->subMode != 0) {
            v->tintState = 1;
            v->t = 0.0f;
            v->colour = White;
        }
        break;
    case 1:
        v->t += 0.05f;
        if (v->t >= 1.0f) {
            v->t = 0.0f;
            v->colour = Pink;
            v->tintState = 2;
        } else {
            v->colour = ColorLerp(White, Pink, v->t);
        }
        break;
    case 2:
        v->t += 1.0f / 30.0f;
        if (v->t >= 1.0f) {
            v->t = 0.0f;
            v->colour = Red;
            v->tintState = 3;
        } else {
            v->colour = ColorLerp(Pink, Red, v->t);
        }
        break;
    default:
        v->t += 0.05f;
        if (v->t >= 1.0f) {
            v->t = 0.0f;
            v->colour = Pink;
            v->tintState = 2;
        } else {
            v->colour = ColorLerp(Red, Pink, v->t);
        }
        break;
    }
}

void SegmentDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SegmentView* v = SegmentOf(task);
    if (!v) return;
    // The parity of the whole part of the stand's scale.x picks the model set: 3.7 gives 3 % 2 =
    // 1.
    const int variant = static_cast<int>(std::fabs(task->parent->work->scale.x)) % 2;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Only the vertical spring offset is drawn, and it never enters position, so the wobble cannot
    // disturb the stacking.
    kwTranslateMatrix(m, 0.0f, v->spring.offset[1], 0.0f);
    if (!Broken(task)) {
        kwDrawChunkModel(DunavelCnk(static_cast<DnCnkId>(DnCnkDaiSegment0 + variant)));
        CnkModelDrawTintCopy(DunavelCnk(static_cast<DnCnkId>(DnCnkDaiTint0 + variant)), v->colour);
    } else {
        const std::uint32_t control = kwDrawControlFlags;
        kwDrawControlFlags |= 0x2400u;
        CnkModelDrawTintCopy(DunavelCnk(static_cast<DnCnkId>(DnCnkDaiBroken0 + variant)), 0xFFA0A0A0u);
        kwDrawControlFlags = control;
    }
    kwPopMatrixStack();
}

Task* StickCreate(Task* segment, int slot) {
    Task* s = TaskCreateChild(TaskWithWork, StickInit, segment);
    if (!s) return nullptr;
    s->work->id = static_cast<std::uint8_t>(slot);
    // No size is kept in scale here: it is the stick's offset from the segment's foot, which
    // DaiStickExec adds again each update so that the stick drops with its segment.
    s->work->scale = {0.0f, slot == 0 ? 35.0f : 50.0f, 0.0f};
    s->work->position = {segment->work->position.x, segment->work->position.y + s->work->scale.y,
                         segment->work->position.z};
    return s;
}

// Depends on timer and subMode, which ObjectDnDai fills in after creating the task: a stump gets
// no sticks, and a damaged segment gets only the one it still has.
void SegmentInit(Task* task) {
    task->exec = DaiSegmentExec;
    task->display = SegmentDisplay;
    task->destructor = EmptyFunc;
    SegmentView* v = SegmentOf(task);
    if (!v) {
        task->exec = TaskFree;
        return;
    }
    *v = {};
    TaskWork* w = task->work;
    if (Broken(task)) {
        ColliInit(task, &BrokenShape, 1, 5);
    } else {
        if (!(w->subMode & 1)) v->sticks[0] = StickCreate(task, 0);
        if (!(w->subMode & 2)) v->sticks[1] = StickCreate(task, 1);
        ColliInit(task, &IntactShape, 1, 5);
    }
    w->mode = 0;
    v->pending = -1;
    v->fallSpeed = 0.0f;
    v->colour = White;
    v->t = 0.0f;
    v->tintState = 0;
}


void StickInit(Task* task) {
    task->exec = DaiStickExec;
    task->destructor = EnemyWorkRelease;
    ColliInit(task, &StickShape, 1, 2);
    EnemyWorkInit(task);
    DaiStickExec(task);
}

void StandDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, 0.0f, 0.01f, 0.0f);
    kwDrawChunkModel(DunavelCnk(DnCnkDaiShade));
    kwPopMatrixStack();
}

void StandDestruct(Task* task) {
    if (StandWork* s = StandOf(task)) MemFree(s, DaiSource, 510);
    // With the pointer cleared, StandOf returns null, so Below and DaiSegment find nothing instead
    // of reading freed memory.
    task->userData.pointer = nullptr;
}

} // namespace

// Gives 1 to 8, matching the size of the segments array: 0 gives 1, 7 gives 8, and -9.5 gives 9 %
// 8 + 1 = 2.
int DaiSegmentCount(float scaleZ) { return static_cast<int>(std::fabs(scaleZ)) % 8 + 1; }

Task* DaiSegment(Task* stand, int i) {
    StandWork* s = StandOf(stand);
    return s && i >= 0 && i < s->count ? s->segments[i] : nullptr;
}

DaiSpring* DaiSpringOf(Task* segment) {
    SegmentView* v = SegmentOf(segment);
    return v ? &v->spring : nullptr;
}

Task* DaiStick(Task* segment, int slot) {
    SegmentView* v = SegmentOf(segment);
    if (!v || slot < 0 || slot > 1) return nullptr;
    Task* s = v->sticks[slot];
    return s && !TaskIsDying(s) ? s : nullptr;
}

void ObjectDnDai(Task* task) {
    if (DnRangeGone(task)) return;
    TaskWork* w = task->work;
    task->display = StandDisplay;
    task->exec = DaiStandExec;
    task->destructor = StandDestruct;
    w->id = 0;
    auto* s = static_cast<StandWork*>(MemCalloc(1, sizeof(StandWork), DaiSource, 468));
    if (!s) return;
    task->userData.pointer = s;
    const int count = DaiSegmentCount(w->scale.z);
    // The saved state holds two bits for each of the lowest four segments; with 0x30, segment 2
    // reads 3 and starts as a stump. Higher segments have no bits and start whole.
    const int saved = ObjectSetState(task);
    float h = w->position.y;
    for (int i = 0; i < count; ++i) {
        Task* seg = TaskCreateChild(TaskWithWork | TaskWithVelocityWork, SegmentInit, task);
        if (!seg) {
            TaskFree(task);
            return;
        }
        s->segments[i] = seg;
        s->count = i + 1;
        TaskWork* sw = seg->work;
        sw->rotation[0] = i;
        const int bits = i < 4 ? (saved >> (2 * i)) & 3 : 0;
        sw->timer = bits == 3 ? 1 : 0;
        sw->subMode = static_cast<std::uint8_t>(bits);
        sw->position = {w->position.x, h, w->position.z};
        sw->rotation[1] = w->rotation[1];
        // Heights follow the restored state, so nothing falls at the start: with segment 0 broken,
        // segment 1 starts 15 above the base and segment 2 at 85.
        h += sw->timer ? DaiBrokenHeight : DaiIntactHeight;
    }
    w->id = static_cast<std::uint8_t>(count);
}

void DaiStandExec(Task* task) {
    if (DnRangeGone(task)) return;
    StandWork* s = StandOf(task);
    if (!s || !task->setStatus) return;
    // Only a full break is stored, as both bits of the pair; one lost stick adds nothing here. The
    // limit of four exists because the next shift, 3 << 8, would fall outside the eight-bit state.
    for (int i = 0; i < s->count && i < 4; ++i)
        if (s->segments[i] && s->segments[i]->work->timer)
            task->setStatus->state = static_cast<std::uint8_t>(task->setStatus->state | (3 << (2 * i)));
}

void DaiSegmentExec(Task* task) {
    SegmentView* v = SegmentOf(task);
    if (!v) return;
    TaskWork* w = task->work;
    if (v->pending != -1) {
        w->mode = static_cast<std::uint8_t>(v->pending);
        v->pending = -1;
    }
    SegmentMode(task, v);
    const bool intact = !Broken(task);
    // Exactly one stick is lost here. The two sparks start on opposite sides, 16.5 from the axis
    // and so just outside the cylinder's radius of 15.
    if (intact && (w->subMode == 1 || w->subMode == 2) && DnRand() < 0.07f) {
        const Angle a = static_cast<Angle>(w->rotation[1] + 0x1000);
        const float s = kwGetSine(a), c = kwGetCosine(a);
        const KwVector p1 = {w->position.x + s * 16.5f, w->position.y + 42.0f, w->position.z + c * 16.5f};
        const KwVector v1 = {s * 0.2f, 0.3f, c * 0.2f};
        const KwVector p2 = {w->position.x - s * 16.5f, w->position.y + 42.0f, w->position.z - c * 16.5f};
        const KwVector v2 = {-s * 0.2f, 0.3f, -c * 0.2f};
        DustPtclCreateFast(&p1, &v1, 5.0f + DnRand());
        DustPtclCreateFast(&p2, &v2, 5.0f + DnRand());
    }
    // If both sticks go between two runs of this method, the segment breaks without ever pulsing.
    // The return skips registration for this update, so the stump's shape is first registered in
    // the next.
    if (intact && w->subMode == 3) {
        SegmentBreak(task);
        w->timer = 1;
        return;
    }
    ColliRegister(task);
    DaiSpring& sp = v->spring;
    // The offset moves first, then the speed is damped and pulled back by the new offset. A stick
    // hit adds 1 to a resting vertical speed, which gives offsets of 1.0, 1.18 and about 0.59 over
    // three updates.
    for (int k = 0; k < 3; ++k) sp.offset[k] += sp.speed[k];
    sp.speed[0] = sp.speed[0] * 0.82f - sp.offset[0] * 0.63f;
    sp.speed[1] = sp.speed[1] * 0.8f - sp.offset[1] * 0.62f;
    sp.speed[2] = sp.speed[2] * 0.82f - sp.offset[2] * 0.68f;
    SegmentTint(task, v);
}

void DaiStickExec(Task* task) {
    Task* segment = task->parent;
    TaskWork* w = task->work;
    w->position = {segment->work->position.x + w->scale.x, segment->work->position.y + w->scale.y,
                   segment->work->position.z + w->scale.z};
    if (!(w->flags & 4)) {
        ColliRegister(task);
        return;
    }
    segment->work->subMode = static_cast<std::uint8_t>(segment->work->subMode | (1 << w->id));
    const KwVector at = DnAt(w), still = {0, 0, 0};
    DustPtclCreate(&at, &still, 6.0f);
    FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
    if (SegmentView* v = SegmentOf(segment)) {
        v->spring.speed[1] += 1.0f;
        // Emptied before the task is freed on its next update, so DaiStick cannot hand out a stale
        // pointer.
        if (v->sticks[w->id & 1] == task) v->sticks[w->id & 1] = nullptr;
    }
    task->exec = TaskFree;
    const float sound[3] = {at.x, at.y, at.z};
    SeRequestAt(0x8015, sound, task, 0, 50);
}
