// The laser fence LAZER (Lazer.h).
#include "src/stg22_Whirlix/o_wx_lazer.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg27_Driftel/PlacementInt.h"
#include "src/stg34_BastrelTavik/Bastrel.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a laser fence as either a hazard or a wall, chosen by bit 0 of angle X. LazerFenceSetUp
// gives a harmful fence one child sphere per present player and a solid one a box;
// LazerFenceUpdate then moves the spheres, looks for touches and registers the fence's own
// collision. Drawing works apart from collision and takes the beams' moving segments from the
// frame clock through LazerSpanAt. Both sides read the placement's scale: x for width, y for
// spacing, z for the beam count.
const CollisionShape TouchSphere = {0, ColliFormSphere, 0x70, 0xE3, 0x400, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
// Form 4 with the fence's angles in its extra words.
const CollisionShape WallBox = {0, ColliFormSlope, 0x77, 0xE3, 0x8400, {0, 0, 0}, 1.0f, 1.0f, 2.5f, 0, 0, 0, 0};

// The beam (10 long on x) and the two emitters, data of the program.
struct LazerModels {
    GcColourModel beam, emitterA, emitterB;
    LazerModels() {
        beam.Box(-5.0f, -0.6f, -0.6f, 5.0f, 0.6f, 0.6f, 0xFF3030FFu);
        emitterA.Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0x505868FFu);
        emitterB.Box(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f, 0x505868FFu);
    }
};
LazerModels& Models() {
    static LazerModels models;
    return models;
}

// Angle X carries a flag here instead of a turn, which is why neither FenceMatrix nor the display
// rotates by it.
bool Solid(const TaskWork* w) { return (w->rotation[0] & 1) != 0; }

// Must apply the same translation and Y-then-Z turn as WxLazerDisplay, or the spheres would leave
// the drawn plane.
void FenceMatrix(const TaskWork* w, KwMatrix* m) {
    *m = kwIdentityMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
}

void ChildrenCreate(Task* task) {
    for (int p = 0; p < 2; ++p) {
        if (!PlayerTaskWorks[p]) continue;
        Task* child = TaskCreateChild(TaskWithWork, PoisonColi, task);
        if (!child || !child->work) continue;
        ColliInit(child, &TouchSphere, 1, 2);
        child->work->id = static_cast<std::uint8_t>(p);
        child->work->position = task->work->position;
        if (child->work->collision) child->work->collision->flags &= static_cast<std::uint16_t>(~0x40u);
    }
}

void WxLazerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LazerFenceUpdate(task, 0);
}

void WxLazerDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::int32_t n = LazerBeams(w->scale.z);
    const float pitch = w->scale.y + 10.0f, half = w->scale.x;
    KwFogSettings& fog = kwFogSettings();
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    // Starts at the lowest beam so that the stack is centred on the fence: 3 beams with pitch 20
    // run from -20 to 20.
    kwTranslateMatrix(m, 0.0f, -pitch * static_cast<float>(n - 1) * 0.5f, 0.0f);
    // Fog is off for the whole fence and on again after the loop; the enable flag changes even
    // when the lock holds back kwSetFog.
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    for (std::int32_t j = 0; j < n && j < 64; ++j) {
        const auto f = static_cast<std::int32_t>(ClockFrameCount) + 20 * j;
        const LazerSpan seg = LazerSpanAt(half, f, GameFreeze != 0);
        kwPushMatrixStack();
        KwMatrix* b = kwGetCurrentMatrix();
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), (seg.s + seg.e) * 0.5f, 0.0f, 0.0f);
        // The beam model is 10 long, so a tenth of the span is its scale: -18 to 18 gives 3.6.
        kwScaleCurrentMatrix((seg.e - seg.s) * 0.1f, 1.0f, 1.0f);
        EpDrawModel(&Models().beam.model);
        kwPopMatrixStack();
        kwTranslateMatrix(b, half, 0.0f, 0.0f);
        EpDrawModel(&Models().emitterA.model);
        kwTranslateMatrix(b, -2.0f * half, 0.0f, 0.0f);
        EpDrawModel(&Models().emitterB.model);
        kwPopMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, pitch, 0.0f);
    }
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    kwPopMatrixStack();
}

void WxLazerDestructor(Task* task) {
    if (task->velocityWork) MemFree(task->velocityWork, "o_wx_lazer", 1);
    task->velocityWork = nullptr;
}

} // namespace

std::int32_t LazerBeams(float scaleZ) { return std::max(PlacementTrunc(scaleZ), 1); }

// Slides a segment of centre a and half length b along the beam and cuts it to the beam's ends.
// Even and odd frames show two segments half a cycle apart. With w = 30 and f = 0, m is 120, r is
// 60 and a is 0, so the span is -18 to 18; at f = 1, a is -55 and both ends are cut to -30, which
// leaves no length.
LazerSpan LazerSpanAt(float w, std::int32_t f, bool frozen) {
    float a, b;
    if (frozen) {
        a = 2.0f * w - 10.0f;
        b = w - 12.0f;
    } else {
        // The minimum of 1 keeps the remainders below from dividing by zero; adding m before the
        // second remainder keeps r from 0 to m - 1 even for a negative f.
        const std::int64_t m = std::max<std::int64_t>(1, PlacementTrunc(4.0f * w));
        const std::int64_t five = 5 * static_cast<std::int64_t>(f);
        const std::int64_t r = (f & 1) ? ((five % m) + m) % m : (((m / 2 + five) % m) + m) % m;
        a = static_cast<float>(r) - 2.0f * w;
        b = (f & 1) ? w - 10.0f : w - 12.0f;
    }
    const float e = std::max(std::min(a + b, w), -w);
    const float s = std::max(std::min(a - b, w), -w);
    return {s, e};
}

LazerPoint LazerClamp(float px, float py, float scaleX, float scaleY, std::int32_t beams) {
    // For scaleX 30, scaleY 10 and 3 beams the limits are 34 sideways and 22.5 up and down.
    // std::clamp needs both limits to be 0 or more.
    const float hi = beams <= 1 ? 2.5f : (scaleY + 5.0f) * static_cast<float>(beams) * 0.5f;
    const float half = (2.0f * scaleX + 8.0f) * 0.5f;
    return {std::clamp(px, -half, half), std::clamp(py, -hi, hi)};
}

void LazerFenceUpdate(Task* task, std::int32_t volume) {
    TaskWork* w = task->work;
    if (GameFreeze) {
        // The early return also leaves a solid fence unregistered while play is frozen. The
        // spheres come back through the creation branch below once play goes on.
        if (task->child) TaskFreeChildren(task);
        return;
    }
    if (task->child) {
        KwMatrix m, inverse;
        FenceMatrix(w, &m);
        kwInvertMatrix(&m, &inverse);
        const std::int32_t n = LazerBeams(w->scale.z);
        Task* head = task->child;
        // The children form a ring, so the walk ends when next is the head again.
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next) {
            if (!c->work || TaskIsDying(c)) continue;
            const TaskWork* pw = PlayerTaskWorks[c->work->id & 1];
            if (!pw) continue;
            const KwVector world = {pw->position.x, pw->position.y, pw->position.z};
            KwVector local;
            // In the fence's own frame the nearest point needs only a clamp and z = 0; m then
            // carries it back to the world.
            kwTransformPoint(&inverse, &local, &world, 0);
            const LazerPoint q = LazerClamp(local.x, local.y, w->scale.x, w->scale.y, n);
            const KwVector plane = {q.x, q.y, 0.0f};
            KwVector at;
            kwTransformPoint(&m, &at, &plane, 0);
            c->work->position = {at.x, at.y, at.z};
        }
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next) {
            if (!c->work || TaskIsDying(c) || !PlayerTaskWorks[c->work->id & 1]) continue;
            ColliHitCursorReset();
            if (const CollisionHit* hit = ColliFindPlayerHit(c); hit && hit->other) {
                SeRequestTimed(15, c, 1, 0, 120);
                if (volume) SeSetVolume(c, 15, volume);
            }
        }
    } else if (!Solid(w)) {
        ChildrenCreate(task);
    }
    if (w->collision) ColliRegister(task);
}

void LazerFenceSetUp(Task* task) {
    TaskWork* w = task->work;
    if (!Solid(w)) {
        ChildrenCreate(task);
        return;
    }
    ColliInit(task, &WallBox, 1, 4);
    if (CollisionRecord* c = w->collision; c && c->shapes) {
        const std::int32_t n = LazerBeams(w->scale.z);
        // Half extents: scale x 30, scale y 10 and 3 beams give 40 by 30. The radius is worked out
        // after them because it depends on the sizes.
        c->shapes[0].a = (w->scale.x + 50.0f) * 0.5f;
        c->shapes[0].b = (w->scale.y + 10.0f) * static_cast<float>(n) * 0.5f;
        c->shapes[0].c = 2.5f;
        c->shapes[0].angY = w->rotation[1];
        c->shapes[0].angZ = w->rotation[2];
        ColliCalcRadius(task);
    }
}

void ObjectWxLazer(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    void* node = MemCalloc(1, sizeof(KwObject), "o_wx_lazer", 1);
    if (!node) return;
    task->velocityWork = static_cast<VelocityWork*>(node);
    task->exec = WxLazerExec;
    task->display = WxLazerDisplay;
    task->destructor = WxLazerDestructor;
    LazerFenceSetUp(task);
}
