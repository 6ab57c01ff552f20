// The small character effects: crash stars out of a crashed or hurt body,
// confusion stars circling the head, powder points, foot streaks of a
// runner, muzzle flashes and speed lines. Each is a task with a tiny work
// record that ends by itself.
#include "src/OBJECT/EffectCommon.h"

#include "src/Kwutil/KwLine3D.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <cstring>

namespace {

// ---- Stars ----
// TaskWork: timer the counter, rotation x, y, z, position; scale the velocity;
// id the variant; subMode the player slot.

void StarDraw(Task* task) {
    const TaskWork* w = task->work;
    EffFogSwitch(false);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
        // Turning by the camera's yaw first makes the flat star face the viewer; the z turn then
        // rolls it within that plane.
        kwRotateMatrixY(m, EffCameraAngles().y);
        kwRotateMatrixZ(m, w->rotation[2]);
        if (KwGcModel* gc = EffectModel(w->id ? EffectModelCrashStar1 : EffectModelCrashStar0)) kwDrawGcModel(gc);
        kwPopMatrixStack();
    }
    // Stands outside the push test, so fog comes back on even when the matrix stack could not be
    // pushed.
    EffFogSwitch(true);
}

void CrashStar(Task* task) {
    if (ObjectRangeCheck(task, 168100.0f)) return;
    TaskWork* w = task->work;
    // Counts before testing, so a star starting at 0 moves for ten steps and is freed on the
    // eleventh.
    if (++w->timer > 10) {
        TaskMarkFree(task);
        return;
    }
    // 0x1000 is a sixteenth of a turn, so the star rolls 22.5 degrees per step.
    w->rotation[2] = AngleFromUnits(static_cast<double>(w->rotation[2]) + 0x1000);
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
}

// Common start of both star kinds. The slot goes into subMode, where ConfuStar looks it up again
// on each step; the drawing function is left to the callers.
Task* StarNew(const char* name, TaskFunc exec, int slot) {
    Task* task = EffTaskNew(3, name, exec);
    if (!task) return nullptr;
    task->work->subMode = static_cast<std::uint8_t>(slot);
    task->destructor = EmptyFunc;
    return task;
}

void CrashStarEffect(int slot) {
    const TaskWork* pw = PlayerTaskWorkAt(slot);
    if (!pw) return;
    KwVector centre = {pw->position.x, pw->position.y, pw->position.z};
    // Stars start from the centre of the body's first collision shape. Without shapes the centre
    // keeps the player's own position.
    if (pw->collision && pw->collision->shapes && pw->collision->shapeCount) ColliShapeWorldPos(pw, 0, &centre);
    for (int i = 0; i < 6; ++i) {
        Task* task = StarNew("CrashStar", CrashStar, slot);
        if (!task) return;
        TaskWork* w = task->work;
        // Picks one of 32 headings, each 0x800 or 11.25 degrees apart: a random value of 0.5 gives
        // 16 * 0x800 = 0x8000, half a turn.
        w->rotation[1] = static_cast<Angle>(32.0f * EffRandom()) * 0x800;
        w->rotation[0] = 0x10000 - static_cast<Angle>(0x3000 * EffRandom());
        w->id = EffRandom() < 0.5f ? 0 : 1;
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, w->rotation[1]);
        kwRotateMatrixX(&m, w->rotation[0]);
        const KwVector out = {2.0f, 0.0f, 0.0f};
        KwVector v;
        kwTransformPoint(&m, &v, &out, 1);
        // The scale field carries the velocity. Turning a vector of length 2 keeps its length, so
        // each star covers 2 units per step, or 20 in its ten moves.
        w->scale = {v.x, v.y, v.z};
        w->position = {centre.x, centre.y, centre.z};
        task->displayLate = StarDraw;
    }
}

// Keeps no life of its own: the star stays as long as the player exists and the confusion timer
// runs, and it frees itself on the first step that finds either gone.
void ConfuStar(Task* task) {
    TaskWork* w = task->work;
    const CharacterWork* cw = w->subMode < PlayerArraySize ? PlayerCharacterWorks[w->subMode] : nullptr;
    if (!cw || cw->confusionTimer == 0) {
        TaskMarkFree(task);
        return;
    }
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    // Turned about the vertical, this arm draws a circle of radius 3 that lies 3 units above the
    // head point.
    const KwVector arm = {3.0f, 3.0f, 0.0f};
    KwVector at;
    kwTransformPoint(&m, &at, &arm, 1);
    const KwVector head = cw->bodyPoints[4];
    w->position = {head.x + at.x, head.y + at.y, head.z + at.z};
    // 0x800 per step takes 32 steps for one full circle.
    w->rotation[1] = AngleFromUnits(static_cast<double>(w->rotation[1]) + 0x800);
    // The drawing function is attached only after a position has been worked out, so a new star is
    // not drawn before its first step.
    task->displayLate = StarDraw;
}

void ConfuStarEffect(int slot) {
    for (int i = 0; i < 3; ++i) {
        Task* task = StarNew("ConfuStar", ConfuStar, slot);
        if (!task) return;
        TaskWork* w = task->work;
        // The three start angles are drawn independently, so stars may sit unevenly or share a
        // place on the circle.
        w->rotation[1] = static_cast<Angle>(32.0f * EffRandom()) * 0x800;
        w->rotation[2] = static_cast<Angle>(0x3000 * EffRandom());
        w->id = EffRandom() < 0.5f ? 0 : 1;
    }
}

// ---- Powder ----

struct PowderWork {
    std::uint8_t flags;
    std::uint8_t slot;
    std::int16_t life;
    std::uint32_t colour;
    KwVector position;
    KwVector velocity;
};

PowderWork* PowderOf(Task* task) { return TaskWorkView<PowderWork>(task->extraWork); }

void PowderDisplay(Task* task) {
    const PowderWork* p = PowderOf(task);
    AddLine3DPoint(&p->position, &p->colour, 3);
}

void PowderExecute(Task* task) {
    PowderWork* p = PowderOf(task);
    // The old value is tested and the new one stored, so a life of 14 gives 14 moves and the task
    // is freed on the 15th call. A point also ends early when its player's task is gone.
    const std::int16_t life = p->life--;
    if (!PlayerTaskAt(p->slot) || life <= 0) {
        TaskMarkFree(task);
        return;
    }
    p->position = EffAdd(p->position, p->velocity);
    // Gravity is added after the move, so the first step uses the launch velocity unchanged.
    // Following GravityDirection keeps the fall right where down is not the y axis.
    p->velocity = EffAdd(p->velocity, EffScale(GravityDirection(), 0.04f));
}

struct PowderShade {
    std::uint32_t colour;
    std::int16_t life;
};

// Makes one task per point. If a task cannot be made it stops there, and the points already made
// live on.
void PowderEffect(int count, const KwVector* position, const KwVector* velocity, int slot) {
    const int stage = static_cast<std::int16_t>(StageNumber);
    // Colour and life are paired and taken in turn by i % 4, so a burst mixes short and long
    // lives: in the snow set every fourth point lasts 90 steps and the others 44 or 60.
    static constexpr PowderShade snow[4] = {{0xFFE0E0E0u, 44}, {0xFFD8D8F0u, 60}, {0xFFE0E0E0u, 44}, {0xFFE0D8E8u, 90}};
    static constexpr PowderShade leaf[4] = {{0xFF046010u, 14}, {0xFF008010u, 30}, {0xFF046010u, 14}, {0xFF003000u, 60}};
    static constexpr PowderShade spark[4] = {{0xFFFF9060u, 14}, {0xFFFF9070u, 30}, {0xFFFF9060u, 14}, {0xFFFFA090u, 60}};
    for (int i = 0; i < count; ++i) {
        Task* task = EffTaskNew(3, "PowderExecute", PowderExecute, TaskWithExtraWork);
        if (!task) return;
        PowderWork* p = PowderOf(task);
        p->slot = static_cast<std::uint8_t>(slot);
        // Scatters the start by up to a quarter unit either way on each axis, so the points do not
        // begin on one spot.
        p->position = {position->x + (0.5f - EffRandom()) * 0.5f, position->y + (0.5f - EffRandom()) * 0.5f,
                       position->z + (0.5f - EffRandom()) * 0.5f};
        p->velocity = *velocity;
        const PowderShade* shades = spark;
        if (stage == 52) {
            // The snow stage spreads less: up to 0.2 sideways and 0.3 upward, against 0.5 and 0.5
            // for the other stages.
            p->velocity = EffAdd(p->velocity, {(0.5f - EffRandom()) * 0.4f, EffRandom() * 0.3f, (0.5f - EffRandom()) * 0.4f});
            shades = snow;
        } else {
            p->velocity = EffAdd(p->velocity, {0.5f - EffRandom(), EffRandom() * 0.5f, 0.5f - EffRandom()});
            if (stage == 3 || stage == 4) shades = leaf;
        }
        p->colour = shades[i % 4].colour;
        p->life = shades[i % 4].life;
        task->displayLate = PowderDisplay;
        task->destructor = EmptyFunc;
    }
}

// ---- Foot streaks ----

struct StreakWork {
    std::uint8_t foot;       // 0 the first foot point, 1 the second, 2 frozen
    std::uint8_t slot;
    std::int16_t counter;
    std::uint32_t colour;
    float spare;
    KwVector oldFoot, oldMiddle, newFoot, newMiddle;
};
// The streak record is larger than a work slot: it is allocated for the task
// and kept in its last word.
StreakWork* StreakOf(Task* task) { return reinterpret_cast<StreakWork*>(task->userData.pointer); }

// The record was allocated apart from the task, so it must be released here. Clearing the pointer
// keeps a stale address out of the task's last word.
void StreakDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "ef_wave", 1);
    task->userData.pointer = nullptr;
}

// The first draw also finishes the strip. It reads where the foot is now, stores that as the new
// end and sets foot to 2, after which both ends stay put and WaveExecute may narrow the strip.
void WaveDisplay(Task* task) {
    StreakWork* s = StreakOf(task);
    const CharacterWork* cw = s->slot < PlayerArraySize ? PlayerCharacterWorks[s->slot] : nullptr;
    if (s->foot != 2 && cw) {
        s->newFoot = cw->bodyPoints[s->foot == 0 ? 2 : 3];
        // The inner edge lies 30 percent of the way from the foot to body point 6. With the foot
        // at height 0 and that point at 5, the edge is at 1.5.
        s->newMiddle = EffAdd(EffScale(s->newFoot, 0.7f), EffScale(cw->bodyPoints[6], 0.3f));
        s->foot = 2;
    }
    // The strip's two edges: the foot's path and the middle's path.
    const KwVector feet[2] = {s->oldFoot, s->newFoot};
    const KwVector middles[2] = {s->oldMiddle, s->newMiddle};
    AddLine3DPoint(feet, &s->colour, 1);
    AddLine3DPoint(middles, &s->colour, 1);
    const int stage = static_cast<std::int16_t>(StageNumber);
    const TaskWork* pw = PlayerTaskWorkAt(s->slot);
    // The kick-up model shows only while the counter is 1, that is between the first and second
    // execution, and not on stages 3 and 4.
    if (s->counter == 1 && stage != 3 && stage != 4 && pw && kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, s->newFoot.x, s->newFoot.y, s->newFoot.z);
        kwRotateMatrixZ(m, pw->rotation[2]);
        kwRotateMatrixX(m, pw->rotation[0]);
        const bool forward = !cw || cw->localVelocity.x >= 0.0f;
        // Moving backward leaves out the half turn of 0x8000, so the kick-up faces the other way.
        // A missing character counts as moving forward.
        kwRotateMatrixY(m, forward ? 0x8000 - pw->rotation[1] : -pw->rotation[1]);
        const std::uint32_t phase = GameFrameCount % 4;
        // Over four frames the models run 0, 1, 0, 2, since phases 0 and 2 share the first one.
        const int model = phase == 1 ? EffectModelKickUp1 : phase == 3 ? EffectModelKickUp2 : EffectModelKickUp0;
        if (KwGcModel* gc = EffectModel(model)) kwDrawGcModel(gc);
        kwPopMatrixStack();
    }
}

void WaveExecute(Task* task) {
    StreakWork* s = StreakOf(task);
    const CharacterWork* cw = s->slot < PlayerArraySize ? PlayerCharacterWorks[s->slot] : nullptr;
    // The counter rises before the test, so a streak gets seven fading steps and is freed on the
    // eighth call.
    if (!cw || ++s->counter >= 8) {
        TaskMarkFree(task);
        return;
    }
    const std::uint32_t alpha = s->colour >> 24;
    // Only the top byte changes. It falls by 31 per step, from 255 to 38 after seven steps; the
    // comparison is needed because the value is unsigned and would wrap below zero.
    s->colour = (s->colour & 0x00FFFFFFu) | ((alpha > 31 ? alpha - 31 : 0) << 24);
    if (s->foot == 2) {
        // Each step moves the inner edge 30 percent closer to the foot edge, so the strip's width
        // shrinks to 0.7 of itself and the streak thins out while it fades.
        s->oldMiddle = EffAdd(EffScale(s->oldMiddle, 0.7f), EffScale(s->oldFoot, 0.3f));
        s->newMiddle = EffAdd(EffScale(s->newMiddle, 0.7f), EffScale(s->newFoot, 0.3f));
    }
}

// Makes one short strip per foot. A longer trail needs repeated calls, because each strip covers
// just the movement between this call and its first draw.
void WaveEffect(int slot) {
    const CharacterWork* cw = slot >= 0 && slot < PlayerArraySize ? PlayerCharacterWorks[slot] : nullptr;
    if (!cw) return;
    for (std::uint8_t foot = 0; foot < 2; ++foot) {
        Task* task = TaskCreate(3, WaveExecute, "WaveExecute");
        if (!task) return;
        auto* s = static_cast<StreakWork*>(MemCalloc(1, sizeof(StreakWork), "ef_wave", 2));
        if (!s) {
            // The record is attached to the task further down, so on this path only the task has
            // to be freed.
            TaskFree(task);
            return;
        }
        task->userData.pointer = s;
        task->destructor = StreakDestruct;
        task->displayLate = WaveDisplay;
        s->foot = foot;
        s->slot = static_cast<std::uint8_t>(slot);
        s->colour = 0xFF908080u;
        s->oldFoot = cw->bodyPoints[foot == 0 ? 2 : 3];
        s->oldMiddle = EffAdd(EffScale(s->oldFoot, 0.7f), EffScale(cw->bodyPoints[6], 0.3f));
        // Both ends start equal, so if the character is gone before the first draw the strip has
        // no length instead of reaching to the origin.
        s->newFoot = s->oldFoot;
        s->newMiddle = s->oldMiddle;
    }
}

// ---- Gunfire ----

void GunfireDisplay(Task* task) {
    const TaskWork* w = task->work;
    EffFogSwitch(false);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(m, w->rotation[1]);
        kwRotateMatrixX(m, w->rotation[0]);
        kwScaleCurrentMatrix(w->scale.x, w->scale.y, w->scale.z);
        // Ids 0 and 2 share one model and 1 and 3 another; 4 is the bullet flash, set only by
        // GunfireBulletEffect.
        const int model = (w->id == 0 || w->id == 2) ? EffectModelGunfire0 : w->id == 4 ? EffectModelGunfire2
                                                                                         : EffectModelGunfire1;
        if (KwGcModel* gc = EffectModel(model)) kwDrawGcModel(gc);
        kwPopMatrixStack();
    }
    EffFogSwitch(true);
}

void GunfireExecute(Task* task) {
    // Tests the old value: a flash starting at 0 is freed on its third call, one starting at 2 on
    // its first. The small and bullet flashes use this to be shorter.
    if (task->work->timer++ > 1) TaskMarkFree(task);
}

Task* GunfireNew(const KwVector* position, float low, float high) {
    Task* task = EffTaskNew(3, "GunfireExecute", GunfireExecute);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    // Each axis gets its own random size between low and high, so flashes differ in shape too. For
    // 0.7 to 1.2, a random value of 0.5 gives 0.95.
    w->scale = {low + (high - low) * EffRandom(), low + (high - low) * EffRandom(), low + (high - low) * EffRandom()};
    task->displayLate = GunfireDisplay;
    task->destructor = EmptyFunc;
    return task;
}

void GunfireAim(Task* task, const KwVector* direction) {
    KwAngles a{};
    GetVectorAngles(direction, &a, nullptr);
    task->work->rotation[1] = a.y;
    task->work->rotation[0] = a.x;
    // The result lies between 0 and 3, so an aimed flash cannot take the bullet model's id 4.
    task->work->id = static_cast<std::uint8_t>((GameFrameCount + static_cast<std::uint32_t>(4.0f * EffRandom())) % 4);
}

void GunfireEffect(const KwVector* position, const KwVector* direction) {
    if (Task* task = GunfireNew(position, 0.7f, 1.2f)) GunfireAim(task, direction);
}

void GunfireSmallEffect(const KwVector* position, const KwVector* direction) {
    if (Task* task = GunfireNew(position, 0.5f, 0.9f)) {
        GunfireAim(task, direction);
        task->work->timer = 2;
    }
}

void GunfireBulletEffect(const KwVector* position) {
    if (Task* task = GunfireNew(position, 0.5f, 0.9f)) {
        // No direction is passed in, so the flash gets a random yaw and pitch over the full turn.
        task->work->rotation[0] = static_cast<Angle>(65536.0f * EffRandom());
        task->work->rotation[1] = static_cast<Angle>(65536.0f * EffRandom());
        task->work->id = 4;
        task->work->timer = 2;
    }
}

// ---- Speed lines ----

struct LineWork {
    std::uint8_t flags;
    std::uint8_t slot;
    std::int16_t life;
    std::uint32_t colour;
    KwVector start, end;
};

LineWork* LineOf(Task* task) { return TaskWorkView<LineWork>(task->extraWork); }

void LineDisplay(Task* task) {
    const LineWork* l = LineOf(task);
    const KwVector segment[2] = {l->start, l->end};
    AddLine3DPoint(segment, &l->colour, 2);
}

void LineExecute(Task* task) {
    LineWork* l = LineOf(task);
    // With a life of 2 the line survives two calls and is freed on the third. It does not move in
    // between.
    const std::int16_t life = l->life--;
    if (!PlayerTaskAt(l->slot) || life <= 0) TaskMarkFree(task);
}

void LineEffect(int slot, int count, const KwVector* position, const KwVector* velocity) {
    const float length = EffLength(*velocity);
    const float s = std::sqrt(length);
    // A still player would give a division by zero, so the direction becomes a zero vector and the
    // lines lose their backward pull.
    const KwVector u = length > 0.0f ? EffScale(*velocity, 1.0f / length) : KwVector{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        Task* task = EffTaskNew(3, "LineExecute", LineExecute, TaskWithExtraWork);
        if (!task) return;
        LineWork* l = LineOf(task);
        // A random offset of up to 3 units per axis. It both places the line and gives the
        // direction in which it spreads outward.
        const KwVector d = {(0.5f - EffRandom()) * 6.0f, (0.5f - EffRandom()) * 6.0f, (0.5f - EffRandom()) * 6.0f};
        l->slot = static_cast<std::uint8_t>(slot);
        l->start = EffAdd(EffAdd(*position, *velocity), d);
        // The end goes outward by the offset times the root of the speed, then 2 to 6 units back
        // against the motion. At speed 4 the root is 2, so an offset of 1 starts 1 unit out and
        // ends 3 units out, trailing behind.
        l->end = EffSub(EffAdd(l->start, EffScale(d, s)), EffScale(u, 2.0f + 4.0f * EffRandom()));
        l->life = 2;
        l->colour = 0x30B0B0B0u;
        task->displayLate = LineDisplay;
        task->destructor = EmptyFunc;
    }
}

} // namespace

// The effect functions above are local to this unit, so other code reaches them through these
// hooks. This must run before an effect is asked for through them.
void CharacterEffectsConnect() {
    CharacterEffectHooks.crashStar = CrashStarEffect;
    CharacterEffectHooks.confuStar = ConfuStarEffect;
    CharacterEffectHooks.powder = PowderEffect;
    CharacterEffectHooks.wave = WaveEffect;
    CharacterEffectHooks.gunfire = GunfireEffect;
    CharacterEffectHooks.gunfireSmall = GunfireSmallEffect;
    CharacterEffectHooks.gunfireBullet = GunfireBulletEffect;
    CharacterEffectHooks.line = LineEffect;
    CharacterEffectHooks.nBarrier = NBarrierEffectCreate;
    CharacterEffectHooks.tBarrier = TBarrierEffectCreate;
    CharacterEffectHooks.muteki = MutekiEffectCreate;
}
