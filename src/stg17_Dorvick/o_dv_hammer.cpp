// Stage 17's presses (HAMMER, on stage 13's press cycle) and toppling slabs
// (HAMMER3, o_dv_hammer3): both solid dynamic land that carries the players.
#include "src/stg17_Dorvick/Stage17Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"

#include <algorithm>
#include <cmath>

namespace {

// Two kinds of moving land are driven here, each a dynamic land node that the task registers once
// and then moves in place. A press takes its height from the shared hammer cycle every update and
// hands the change in height to the carry records. A slab waits for its explosion, tips over an
// edge, rocks and comes to rest; a pending state in id is taken up at the start of the next
// update. The step changes only the motion values, the transform turns them into a matrix, and
// land, collision child and drawing all read that matrix.
constexpr const char* SlabSource = "o_dv_hammer3";
// Angle units per radian, 65536 / (2 * pi), for a full turn of 65536.
constexpr float RadToAngle = 10430.378f;
// Depth from the slab's axis to its pivot edge. With the half width of 12.5 the edge lies
// sqrt(156.25 + 468.75) = 25 from the axis, the arm used for the yaw swing.
constexpr float SlabEdge = 21.65064f;
// Distance from the slab's centre to its base edge seen from the side: 50 squared plus SlabEdge
// squared is 2500 + 468.75.
constexpr float SlabReach = 54.48624f;  // sqrt(2968.75)

// The press's own fields in its fourth work record.
struct PressAux {
    float offset;
    float ground;
    float radius;
};
// Null when the task has no fourth work record, so callers test the result before they use it.
PressAux* PressAuxOf(Task* task) { return task->auxWork ? TaskWorkView<PressAux>(task->auxWork) : nullptr; }

// The mask wraps sums and negative angles into one turn, so -4263 is looked up as 61273.
float SinA(std::int32_t a) { return kwGetSine(static_cast<Angle>(a & 0xFFFF)); }
float CosA(std::int32_t a) { return kwGetCosine(static_cast<Angle>(a & 0xFFFF)); }

std::uint32_t GlowColour() {
    // 512 units a frame is a full sine turn in 128 frames, and the absolute value halves that to a
    // 64-frame pulse. The blend factor runs from 0.5 at frame 0 to 1.0 at frame 32, so the glow
    // never goes out fully.
    const float f = std::fabs(SinA(static_cast<std::int32_t>(GameFrameCount * 512u))) * 0.5f + 0.5f;
    return ColorLerp(0x00000000u, 0xFFFFFFFFu, f);
}

void DrawGlow(KwGcModel* model) {
    // The flags are global draw state; they are put back afterwards so the glow's settings do not
    // reach the next model.
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags = (kwDrawControlFlags | 0x810u) & ~0x220u;
    EpDrawModelColor(model, GlowColour());
    kwDrawControlFlags = saved;
}

} // namespace

// ---- HAMMER ---------------------------------------------------------------------------------------

float DvHammerOffset(TaskWork* w, std::uint32_t frame) {
    // The stage's step is 12 bits of rotation z; the bits above are the shaft flag.
    TaskWork cycle = *w;
    cycle.rotation[2] = w->rotation[2] & 0xFFF;
    HammerCycle(&cycle, frame);
    w->mode = cycle.mode;
    w->timer = cycle.timer;
    w->id = cycle.id;
    return HammerStrokeOffset(&cycle);
}

void HAMMER17(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    PressAux* aux = PressAuxOf(task);
    MovableLandSlot* slot = LandObjectAlloc();
    // Both the land slot and the aux record are needed. A slot already taken is given back here,
    // because no destructor has been set yet.
    if (!slot || !aux) {
        if (slot) LandObjectFree(slot);
        task->exec = TaskFree;
        return;
    }
    task->exec = DvHammerExec;
    task->display = DvHammerDisplay;
    task->destructor = LandObjectRelease;
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    aux->offset = DvHammerOffset(w, GameFrameCount);
    // Placement scale is stored as an addition to 1, so a scale of 0 gives the model's own size.
    // The drawing uses the same a, b, a order.
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    KwObject& node = slot->node;
    // The shared land object is copied into the slot, so this press's scale, angles and position
    // do not alter the template.
    node = *dorvick::PressLand();
    node.flags &= ~0x7u;
    node.scale = {a, b, a};
    node.angles[0] = 0;
    node.angles[1] = w->rotation[1] & 0xFF00;
    node.angles[2] = 0;
    node.position = {w->position.x, w->position.y + aux->offset, w->position.z};
    // The larger scale factor is used so that the radius still covers the model when width and
    // height are scaled differently.
    aux->radius = dorvick::PressModel()->radius * std::max(a, b);
    if (w->rotation[2] & 0xF000) aux->ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    DynamicLandAdd(LandSizeClass(aux->radius, LandSizeWide) | 0x08000001u, &node, task);
}

void DvHammerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    PressAux* aux = PressAuxOf(task);
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork);
    if (!aux || !slot) return;
    aux->offset = DvHammerOffset(w, GameFrameCount);
    // The height is always rebuilt from the placement and the cycle offset, so no error builds up
    // from one update to the next.
    const float y = w->position.y + aux->offset;
    // The displacement is the new height minus the node's old one, so it must be taken before the
    // node is overwritten. A press going from 20 to 17 gives its riders -3.
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.displacement = {0.0f, y - slot->node.position.y, 0.0f};
    slot->node.position.y = y;
    if (w->rotation[2] & 0xF000) aux->ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, aux->radius + 10.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void DvHammerDisplay(Task* task) {
    const TaskWork* w = task->work;
    const PressAux* aux = PressAuxOf(task);
    if (!aux) return;
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + aux->offset, w->position.z);
    // The same masked angle is given to the land node at setup; the two must agree or the visible
    // press and its solid land part ways.
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1] & 0xFF00));
    kwScaleCurrentMatrix(a, b, a);
    kwSetTextureList(DorvickObjectTexList());
    EpDrawModel(dorvick::PressModel());
    DrawGlow(dorvick::PressGlow());
    kwPopMatrixStack();
    kwDrawControlFlags = saved;
}

// ---- HAMMER3 --------------------------------------------------------------------------------------

// The record lives in the task's user word: the placement gives the slab its
// own second work record, which stays the task system's.
SlabRecord* SlabRecordOf(Task* task) { return task ? static_cast<SlabRecord*>(task->userData.pointer) : nullptr; }

namespace {

// Moves the slab's collision child to the slab's current matrix and registers it only while the
// slab is tipping. The mode changes at the start of the slab's next update, so the state set on
// impact does not end the tipping mode at once.
void SlabColliExec(Task* task) {
    Task* slab = task->parent;
    SlabRecord* r = SlabRecordOf(slab);
    if (!r || !slab->work) return;
    if (slab->work->mode != SlabTipping) return;
    TaskWork* w = task->work;
    // Elements 3, 7 and 11 are the matrix's translation column.
    w->position = {r->matrix.m[3], r->matrix.m[7], r->matrix.m[11]};
    Angle x = 0, y = 0, z = 0;
    MatrixToAnglesZXY(&r->matrix, &x, &y, &z);
    w->rotation[0] = x;
    w->rotation[1] = y;
    w->rotation[2] = z;
    ColliRegister(task);
}

// Needs the slab's record to be in the user word already, since the child is stored there. If the
// child or its work cannot be made, the slab carries on without this collision.
void SlabCollisionCreate(Task* task, bool upright) {
    Task* child = TaskCreateChild(TaskWithWork, SlabColliExec, task);
    if (!child || !child->work) return;
    const TaskWork* w = task->work;
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    // The upright box stands on its base; the leaning one is a little thinner.
    CollisionShape box = {0, ColliFormBox, 0x77, 0x00, 0x400, {0.0f, 0.0f, 0.0f}, 12.5f, 50.0f, SlabEdge, 0, 0, 0, 0};
    if (!upright) box.a = 11.0f;
    box.a *= a;
    box.b *= b;
    box.c *= a;
    child->work->position = w->position;
    ColliInit(child, &box, 1, 4);
    if (child->work->collision) ColliCalcRadius(child);
    SlabRecordOf(task)->collision = child;
}

// Player 1's distance from the segment a-b.
float SegmentDistance(const KwVector& p, const KwVector& a, const KwVector& b) {
    // Projects the point onto the segment and clamps to its ends. len is the squared length; a
    // segment of zero length gives t = 0 and so the distance to a.
    const KwVector ab = {b.x - a.x, b.y - a.y, b.z - a.z}, ap = {p.x - a.x, p.y - a.y, p.z - a.z};
    const float len = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = len > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const KwVector d = {ap.x - ab.x * t, ap.y - ab.y * t, ap.z - ab.z * t};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void Hammer3Quake(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    SlabRecord* r = SlabRecordOf(task);
    if (!p || !r) return;
    const float b = task->work->scale.y + 1.0f;
    // The slab's matrix holds no scale, so the ends of its long axis are scaled here before they
    // are moved into the world.
    const KwVector lo = {0.0f, -50.0f * b, 0.0f}, hi = {0.0f, 50.0f * b, 0.0f};
    KwVector a, c;
    kwTransformPoint(&r->matrix, &a, &lo, 0);
    kwTransformPoint(&r->matrix, &c, &hi, 0);
    float strength = 0.0f;
    int power = 0;
    Hammer3QuakeOf(SegmentDistance({p->position.x, p->position.y, p->position.z}, a, c), &strength, &power);
    CameraBlock& camera = CameraBlocks[0];
    // A stronger shake already running is kept, and the rumble request is then skipped as well.
    if (camera.shakeMode != 0 && camera.shakeAmplitude > strength) return;
    camera.shakeMode = 1;
    camera.shakeTimer = 2;
    camera.shakeAmplitude = strength;
    VibRequest(0, 30, 1, power);
}

} // namespace

// Strength is 16 up to a distance of 8 and 128 / d beyond it, so 80 gives 1.6. Power stays 2 up to
// 160 and then falls as 320 / d cut to a whole number: 200 gives 1, and past 320 it is 0.
void Hammer3QuakeOf(float d, float* strength, int* power) {
    *strength = d <= 8.0f ? 16.0f : 16.0f / (d * 0.125f);
    *power = d > 160.0f ? static_cast<int>(2.0f / (d / 160.0f)) : 2;
}

void HAMMER3(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The record comes zeroed, so tip, yaw, their speeds and the slide start at 0 unless they are
    // set below. When the allocation fails, exec is left as it was.
    auto* r = static_cast<SlabRecord*>(MemCalloc(1, sizeof(SlabRecord), SlabSource, 1));
    if (!r) return;
    // Without a free land slot the slab cannot stand: it stays out.
    r->slot = LandObjectAlloc();
    if (!r->slot) {
        MemFree(r, SlabSource, 2);
        task->exec = TaskFree;
        return;
    }
    // Must come before the collision child is created and before the transform, as both find the
    // record through this word.
    task->userData.pointer = r;
    const std::int32_t lean = SlabLeanOf(w->rotation[0]);
    SlabCollisionCreate(task, lean < 2);
    task->exec = Hammer3Exec;
    task->display = Hammer3Display;
    task->destructor = Hammer3Destructor;
    w->id = 0xFF;  // no next state
    // A slab whose saved status says it has fallen starts out lying down. The status is set on
    // impact, so the fall is not played again when the slab is set up anew.
    if (task->setStatus && task->setStatus->state) {
        w->mode = SlabResting;
        r->motion.tip = 0x4000 - lean;
        r->motion.slideOffset = -9.0f;
    } else {
        w->mode = SlabWaiting;
        w->subMode = SlabYawSide | SlabNearEdge;
    }
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    KwObject& node = r->slot->node;
    node = *dorvick::SlabLand();
    node.flags &= ~0x7u;
    node.scale = {a, b, a};
    node.angles[1] = w->rotation[1];
    // The placement marks the base, while the model's origin is its centre, 50 * b higher. The
    // transform starts from the same point.
    node.position = {w->position.x, w->position.y + 50.0f * b, w->position.z};
    const float radius = dorvick::SlabModel()->radius * std::max(a, b);
    DynamicLandAdd(LandSizeClass(radius, LandSizeWide) | 0x08000001u, &node, task);
    Hammer3Transform(task);
    // Seeds the last angles from the first matrix, so the first update does not report the whole
    // starting pose as a turn to the players it carries.
    MatrixToAnglesZYX(&r->matrix, &r->lastAngles[0], &r->lastAngles[1], &r->lastAngles[2]);
}

void Hammer3Destructor(Task* task) {
    if (SlabRecord* r = SlabRecordOf(task)) {
        if (r->slot) {
            // The land must leave the dynamic list before its slot is freed, and the slot before
            // the record that holds its pointer. Clearing the user word afterwards makes later
            // record lookups return null.
            DynamicLandRemove(task, &r->slot->node);
            LandObjectFree(r->slot);
        }
        MemFree(r, SlabSource, 3);
        task->userData.pointer = nullptr;
    }
}

// Rebuilds the matrix from placement and motion on each call: centre, heading, slide, then tip and
// yaw about an edge. Tip is applied before yaw, so yaw turns the slab about a line along its own
// length. The side sign e cancels at yaw 0, so changing the yaw side there does not move the slab.
void Hammer3Transform(Task* task) {
    SlabRecord* r = SlabRecordOf(task);
    const TaskWork* w = task->work;
    if (!r) return;
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    const float e = (w->subMode & SlabYawSide) ? -12.5f * a : 12.5f * a, d = SlabEdge * a;
    const std::int32_t lean = SlabLeanOf(w->rotation[0]);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y + 50.0f * b, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(&m, 0.0f, 0.0f, -r->motion.slideOffset);
    // The near edge is the base edge the slab falls over. The other branch first lays the slab
    // down by the full rest angle, then turns it about its top edge by what remains. At tip = rest
    // and yaw 0 both give the same matrix, so swapping edges there makes no jump.
    if (w->subMode & SlabNearEdge) {
        kwTranslateMatrix(&m, e, -50.0f * b, d);
        kwRotateMatrixX(&m, static_cast<Angle>(r->motion.tip));
        kwRotateMatrixY(&m, static_cast<Angle>(r->motion.yaw));
        kwTranslateMatrix(&m, -e, 50.0f * b, -d);
    } else {
        kwTranslateMatrix(&m, e, -50.0f * b, d);
        kwRotateMatrixX(&m, static_cast<Angle>(0x4000 - lean));
        kwTranslateMatrix(&m, -e, 50.0f * b, -d);
        kwTranslateMatrix(&m, e, 50.0f * b, d);
        kwRotateMatrixX(&m, static_cast<Angle>(r->motion.tip - 0x4000 + lean));
        kwRotateMatrixY(&m, static_cast<Angle>(r->motion.yaw));
        kwTranslateMatrix(&m, -e, -50.0f * b, -d);
    }
    r->matrix = m;
}

void Hammer3Step(Task* task) {
    TaskWork* w = task->work;
    SlabRecord* r = SlabRecordOf(task);
    if (!r) return;
    SlabWork& s = r->motion;
    const std::int32_t lean = SlabLeanOf(w->rotation[0]);
    const std::int32_t rest = 0x4000 - lean;
    const float a = w->scale.x + 1.0f, b = w->scale.y + 1.0f;
    switch (w->mode) {
    case SlabWaiting: {
        const std::uint32_t group = static_cast<std::uint32_t>(w->rotation[2]) & 0xFF;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        // A nonzero group waits until its dynamite count is 0. Group 0 asks the blast hook about
        // this position, and without a hook the slab stays up.
        const bool falls = group ? DynamiteGroupCount(group) == 0 : (BlastTestHook && BlastTestHook(&at));
        if (falls) {
            // Tipping multiplies this by 0.75 before each use, so this part of the slide adds up
            // towards -3 * 0.75 / 0.25 = -9, the offset given to a slab that starts out fallen.
            s.slideSpeed = -3.0f;
            const KwVector top = {at.x, at.y + SlabEdge * a, at.z};
            const KwVector still = {0.0f, 0.0f, 0.0f};
            BombPtclCreateDepth(&top, &still, 40.0f * a, 1.1f * SlabEdge * a);
            w->id = SlabTipping;
        }
        break;
    }
    case SlabTipping: {
        // Speed comes from the height of the centre over the edge, not from the last speed. At tip
        // 4263 the angle is 32768, the centre is at its highest and the speed lowest, about 322 a
        // step; near tip 0x4000 it is about 350.
        const std::int32_t A = 28505 + s.tip;
        const float fall = std::max(0.0f, 4.5796f - 0.016f * SlabReach * (1.0f - CosA(A)));
        s.tipSpeed = static_cast<std::int32_t>(std::sqrt(fall) / SlabReach * RadToAngle);
        s.yawSpeed = 0;
        // Capping at rest makes the landing exact, so the test below fires even when a full step
        // would overshoot.
        std::int32_t next = std::min(s.tip + s.tipSpeed, rest);
        s.slideSpeed *= 0.75f;
        s.slideOffset += s.slideSpeed;
        s.slideOffset += (SinA(next) - SinA(s.tip)) * SlabReach * (static_cast<float>(A) / 16384.0f) * 0.025f;
        s.tip = next;
        if (s.tip >= rest) {
            // The quake measures from the matrix, which still holds the pose before this step, so
            // it is rebuilt first.
            Hammer3Transform(task);
            Hammer3Quake(task);
            // The slab rebounds with 85 percent of its speed, less with more lean: 350 becomes
            // -297 at lean 0.
            s.tipSpeed = static_cast<std::int32_t>(-static_cast<float>(s.tipSpeed) * 0.85f * CosA(lean));
            s.yawSpeed = 0;
            s.slideSpeed = 0.75f;
            if (lean == 0) {
                const float dist = 50.0f * b + SlabEdge * a + std::fabs(s.slideOffset);
                const Angle h = static_cast<Angle>(w->rotation[1]);
                const KwVector base = {w->position.x + dist * SinA(h), w->position.y, w->position.z + dist * CosA(h)};
                const Angle angles[3] = {0, h, 0};
                DustPtclBoxRing(&base, 12.5f * a, 50.0f * b, angles, 10.0f, 2.0f, 1.0f);
            }
            const float where[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(5, where, nullptr, 0, 25);
            if (task->setStatus) task->setStatus->state = 1;
            w->id = SlabRocking;
        }
        break;
    }
    case SlabRocking: {
        // The angle depends on the edge in use, so that the pull leads back to flat from either
        // side. At tip 0x4000 the near edge adds about 77 to the speed and the other edge takes
        // about 77 away.
        const std::int32_t A = (!(w->subMode & SlabNearEdge) && lean == 0) ? -4263 + s.tip : 28505 + s.tip;
        s.tipSpeed += static_cast<std::int32_t>(SinA(A) * -0.44f / SlabReach * RadToAngle);
        s.tip += s.tipSpeed;
        // Runs before this update's yaw step, so yaw, its speed and the pinned flag are those of
        // the previous update. A pinned yaw counts as still even when its speed is 64 or more.
        const auto restTest = [&] {
            if ((s.yaw <= 0 || s.yaw >= 0x2B00) && std::abs(s.tipSpeed) < 64 && (std::abs(s.yawSpeed) < 64 || s.yawPinned))
                w->id = SlabResting;
        };
        if (lean == 0) {
            // Passing flat changes the pivot to the other edge. Tip is set to exactly 0x4000 so
            // the two edge transforms agree, and the speed keeps its sign at 85 percent, which
            // lets the slab rock on.
            if ((w->subMode & SlabNearEdge) && s.tip > 0x4000) {
                s.tip = 0x4000;
                s.tipSpeed = static_cast<std::int32_t>(s.tipSpeed * 0.85f);
                w->subMode &= static_cast<std::uint8_t>(~SlabNearEdge);
                restTest();
            } else if (!(w->subMode & SlabNearEdge) && s.tip < 0x4000) {
                s.tip = 0x4000;
                s.tipSpeed = static_cast<std::int32_t>(s.tipSpeed * 0.85f);
                w->subMode |= SlabNearEdge;
                restTest();
            }
        } else if (s.tip > rest) {
            s.tip = rest;
            s.tipSpeed = static_cast<std::int32_t>(-s.tipSpeed * 0.6667f);
            restTest();
        }
        // The slab has swung back to upright; it is stopped there and both speeds are reversed at
        // 85 percent.
        if (s.tip < 0) {
            s.tip = 0;
            s.tipSpeed = static_cast<std::int32_t>(-s.tipSpeed * 0.85f);
            s.yawSpeed = static_cast<std::int32_t>(-s.yawSpeed * 0.85f);
            s.slideSpeed = 0.75f;
        }
        // Either side pulls yaw back to 0: at yaw 0 the speed changes by about -159 on one side
        // and +159 on the other.
        const std::int32_t B = (w->subMode & SlabYawSide) ? 21845 + s.yaw : -10923 + s.yaw;
        // Noted before the step: yaw counts as pinned only if it was 0 and is clamped to 0 again
        // in the same update.
        const bool flat = s.yaw == 0;
        s.yawSpeed += static_cast<std::int32_t>(SinA(B) * -0.44f / 25.0f * RadToAngle);
        s.yaw += s.yawSpeed;
        s.yawPinned = false;
        if ((w->subMode & SlabYawSide) && s.yaw < 0) {
            s.yaw = 0;
            s.yawSpeed = static_cast<std::int32_t>(s.yawSpeed * 0.85f);
            w->subMode &= static_cast<std::uint8_t>(~SlabYawSide);
            s.yawPinned = flat;
        } else if (!(w->subMode & SlabYawSide) && s.yaw > 0) {
            s.yaw = 0;
            s.yawSpeed = static_cast<std::int32_t>(s.yawSpeed * 0.85f);
            w->subMode |= SlabYawSide;
            s.yawPinned = flat;
        }
        if (s.tip <= 0 && (s.yaw <= 0 || s.yaw >= 0x2B00) && std::abs(s.tipSpeed) < 64) w->id = SlabResting;
        break;
    }
    case SlabResting:
    default:
        s.tip = rest;
        s.yaw = 0;
        break;
    }
}

void Hammer3Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    SlabRecord* r = SlabRecordOf(task);
    if (!r) return;
    // A state requested in the last update is taken up here; 0xFF means none is pending.
    if (w->id != 0xFF) {
        w->mode = w->id;
        w->id = 0xFF;
    }
    Hammer3Step(task);
    Hammer3Transform(task);
    KwObject& node = r->slot->node;
    node.position = {r->matrix.m[3], r->matrix.m[7], r->matrix.m[11]};
    Angle x = 0, y = 0, z = 0;
    MatrixToAnglesZYX(&r->matrix, &x, &y, &z);
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& c : carry->player) {
            // The deltas need the previous angles, so they are taken before lastAngles is
            // overwritten below.
            c.rotationDelta[0] = x - r->lastAngles[0];
            c.rotationDelta[1] = y - r->lastAngles[1];
            c.rotationDelta[2] = z - r->lastAngles[2];
        }
    node.angles[0] = x;
    node.angles[1] = y;
    node.angles[2] = z;
    r->lastAngles[0] = x;
    r->lastAngles[1] = y;
    r->lastAngles[2] = z;
    // The sphere is centred on the placement point and does not follow the slab as it falls.
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float radius = dorvick::SlabModel()->radius * std::max(w->scale.x + 1.0f, w->scale.y + 1.0f);
    if (PlayerInSphere(&at, radius + 10.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void Hammer3Display(Task* task) {
    SlabRecord* r = SlabRecordOf(task);
    if (!r) return;
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwMultiplyMatrix(m, m, &r->matrix);
    // The slab's matrix has no scale, so it is applied last, in the model's own axes.
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f);
    kwSetTextureList(DorvickObjectTexList());
    EpDrawModel(dorvick::SlabModel());
    DrawGlow(dorvick::SlabGlow());
    kwPopMatrixStack();
    kwDrawControlFlags = saved;
}
