// The boss's breath: puffs of dust that fly out from the mouth to their
// travel limit, then drift up and widen while they play their eight frames.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"

#include <cmath>

namespace {

// Each puff is one task whose record holds its shade, picture and distance flown, while its
// velocity sits in the task's velocity work. The two emit functions pick random spreads,
// BL1BreathEmit turns them into a start point and velocity, and BL1BreathCreate stores these in a
// new task. From then on BL1BreathExec moves the puff and BL1BreathDisp draws it from the same
// position, scale and frame. The frame clock runs through both phases of the movement, so the
// frames and not the distance end a puff.
struct BL1PuffWork {
    std::uint8_t type;   // 0 light, 1 dark
    std::uint8_t frame;  // 0 to 7
    float travelled;
    float limit;
};

struct BL1PuffMotion {
    KwVector velocity;
};

// Valid only for a task created with TaskWithVelocityWork, as BL1BreathCreate does; there is no
// null test here.
KwVector& BL1PuffVelocity(Task* task) { return TaskWorkView<BL1PuffMotion>(task->velocityWork)->velocity; }

void BL1BreathDisp(Task* task) {
    const TaskWork* w = task->work;
    const BL1PuffWork* p = BL1Record<BL1PuffWork>(task);
    // The shared dust list ("dust01" .. "dust08"), loaded with the stage's effects.
    if (!w || !p || !DustTexList || !kwPushMatrixStack()) return;
    const KwTexAnim frame = {32, 32, 16, 16, 0, 0, 256, 256, static_cast<std::int16_t>(p->frame), 0};
    // The scale is divided by the frame's 32, so a stored 14 draws at 0.4375 and a light puff's
    // 11.2 at 0.35.
    const KwSprite sprite = {{w->position.x, w->position.y, w->position.z}, w->scale.x / 32.0f, w->scale.y / 32.0f,
                             0, DustTexList, nullptr};
    KwSprite drawn = sprite;
    drawn.anim = const_cast<KwTexAnim*>(&frame);
    // Both kinds share one texture list; the constant colour alone makes type 0 light and the
    // other dark.
    const float colour = p->type == 0 ? 1.0f : 0.0f;
    SetConstantMaterialColor(1.0f, colour, colour, colour);
    kwSetAlphaBlend(1, 4, 5);
    kwDrawSprite3D(0, &drawn, 0x32);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwPopMatrixStack();
}

// One puff from the source along the direction's heading with a spread.
void BL1BreathEmit(const KwVector* direction, const KwVector* source, float reach, float spread, float dy, float s,
                   float vy, int type) {
    if (!direction || !source) return;
    // A full turn is 65536 and zero points along +z, so a direction of (1, 0, 0) gives about 16384
    // before the spread is added.
    const Angle heading =
        static_cast<Angle>(std::atan2(direction->x, direction->z) * 65536.0 / 6.283185307179586) +
        static_cast<Angle>(spread);
    const float d = 5.0f + 5.0f * BL1Random();
    const KwVector start = {source->x + kwGetSine(heading) * d, source->y + dy, source->z + kwGetCosine(heading) * d};
    const KwVector flat = {start.x - source->x, 0.0f, start.z - source->z};
    const float flatLength = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    KwVector velocity = flatLength > 0.0f ? EffScale(flat, s / flatLength) : KwVector{0.0f, 0.0f, 0.0f};
    velocity.y = vy;
    // The start already lies flatLength out from the source, so that part is taken off: a reach of
    // 100 with a start 7 out leaves 93 to fly.
    BL1BreathCreate(&start, reach - flatLength, type, &velocity);
}

} // namespace

Task* BL1BreathCreate(const KwVector* position, float limit, int type, const KwVector* velocity) {
    if (!position || !velocity) return nullptr;
    Task* task = TaskCreateWithWork(2, "BL1BreathExec", BL1BreathExec, TaskWithWork | TaskWithVelocityWork);
    if (!task) return nullptr;
    auto* p = static_cast<BL1PuffWork*>(BL1RecordAlloc(task, sizeof(BL1PuffWork), BL1SmokeSource, 191));
    if (!p) return nullptr;
    task->display = BL1BreathDisp;
    task->destructor = EmptyFunc;
    p->type = static_cast<std::uint8_t>(type ? 1 : 0);
    p->limit = limit;
    TaskWork* w = task->work;
    // objectClass serves as the reload value for the timer: eight frames of 6 updates give a life
    // of 48 updates.
    w->objectClass = 6;  // the frame length
    w->timer = 6;
    w->position = {position->x, position->y, position->z};
    w->scale.x = p->type == 0 ? 11.2f : 14.0f;
    w->scale.y = 14.0f;
    BL1PuffVelocity(task) = *velocity;
    return task;
}

void BL1BreathExec(Task* task) {
    TaskWork* w = task->work;
    BL1PuffWork* p = BL1Record<BL1PuffWork>(task);
    if (!w || !p || BL1Frozen()) return;
    KwVector& v = BL1PuffVelocity(task);
    if (w->subMode == 0) {
        w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
        p->travelled += kwGetVectorLength(&v);
        // Tested after the move, so the puff may pass its limit by part of a step; a limit of zero
        // or less ends the flight on the first update.
        if (p->travelled >= p->limit) w->subMode = 1;
    } else {
        v.x *= 0.95f;
        v.z *= 0.95f;
        v.y += 0.008f;
        w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
        // The width shrinks as the height grows, and the floor of 0.15 keeps it from reaching zero
        // or turning negative.
        w->scale.x = w->scale.x - 0.075f < 0.15f ? 0.15f : w->scale.x - 0.075f;
        w->scale.y += 0.075f;
    }
    if (w->timer > 0) --w->timer;
    if (w->timer == 0) {
        if (p->frame + 1 >= 8) {
            // The frame is held at 7 so that a draw before the task goes still uses the last
            // picture.
            p->frame = 7;
            TaskMarkFree(task);
        } else {
            ++p->frame;
            w->timer = w->objectClass;
        }
    }
}

void BL1BreathEmitLight(const KwVector* direction, const KwVector* source, float reach) {
    // A random value of 0.5 gives no spread, while 0 and 1 give 6144 to either side, or 33.75
    // degrees.
    BL1BreathEmit(direction, source, reach, 6144.0f - 12288.0f * BL1Random(), 15.0f + (5.0f - 10.0f * BL1Random()),
                  0.84f, 0.01f, 0);
}

void BL1BreathEmitDark(const KwVector* direction, const KwVector* source, float reach) {
    BL1BreathEmit(direction, source, reach, 12288.0f - 24576.0f * BL1Random(), 15.0f + (5.0f - 20.0f * BL1Random()),
                  1.2f, 0.05f, 1);
}
