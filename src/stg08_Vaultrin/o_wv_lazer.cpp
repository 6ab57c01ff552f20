// Stage 08's security lasers (LAZER): a beam between two spinning emitters
// that sweeps to and fro along its own z axis. Only near a player does the
// beam carry its collision child; a touch of the beam flashes, sounds and
// leaves sparks flying once the contact ends. A hum follows the nearest player.
#include "src/stg08_Vaultrin/Stage08.h"

#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// A laser runs through LazerExec: it places the beam for the frame, reads what its collision child
// touched, steps the sparks, then measures the nearest player to choose the hum and to keep or
// drop the child. Contact is read before the child is moved, so it belongs to the child's earlier
// position. What has to last sits in a LazerWork hung on the task, and the two display functions
// draw from it, one the emitters and one the beam.
constexpr const char* LazerSource = "o_wv_lazer";
// Templates copied into each laser's own shapes, since LazerExec rewrites them: the spheres move
// to the beam's ends and the capsule's b becomes the half length. Keep the order: contact is
// recognised by index 2, the capsule.
constexpr CollisionShape LazerShapes[3] = {
    {0, ColliFormSphere, 0x77, 0, 0x800200u, {0, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0x800200u, {0, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0xE6, 0x800600u, {0, 0, 0}, 1.5f, 5.0f, 0, 0, 0, 0, 0x4000}};

void LazerDestruct(Task* task);

// scale.x 0 gives 10 and scale.x 4 gives 50, so the emitters then stand 100 apart.
// LazerBeamDisplay stretches the beam by the same scale.x + 1.
float HalfLength(const TaskWork* w) { return 10.0f * (w->scale.x + 1.0f); }

float Length(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ChildDrop(LazerWork* l) {
    if (l->child) l->child->exec = TaskFree;
    l->child = nullptr;
}

void LazerExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    LazerWork* l = LazerWorkOf(task);
    if (!l) return;
    ++w->timer;
    LazerGeometry(task);
    // A child freed with its parent's ring (a dying parent) is not ours to keep.
    if (l->child && TaskIsDying(l->child)) l->child = nullptr;
    const CollisionRecord* rec = l->child && l->child->work ? l->child->work->collision : nullptr;
    const bool contact = rec && (rec->flags & ColliRecTouched) && rec->lastMyShape == 2;
    const int step = LazerSparkStep(w->id, contact);
    if (step == LazerFlash) {
        // A flash needs contact and contact needs rec, so rec is not null here. The later sparks
        // rise from this stored place even if the toucher has moved on.
        const Task* other = rec->hits[0].other;
        if (other && other->work) l->spark = {other->work->position.x, other->work->position.y, other->work->position.z};
        FlashManagerCreateEx(l->spark.x, l->spark.y, l->spark.z, 8.0f, 2, 12.0f);
        SeRequest(1, task, 0, 0);
    } else if (step == LazerSpark) {
        const KwVector v = {0.1f * (VaultrinRandom() - 0.5f), 0.1f * (VaultrinRandom() - 0.5f) + 0.3f,
                            0.1f * (VaultrinRandom() - 0.5f)};
        DustPtclCreateDepth(&l->spark, &v, 1.2f + 0.5f * VaultrinRandom(), 10.0f);
    }
    // The nearest player to the beam's line.
    KwLine line = {l->centre, {l->endA.x - l->endB.x, l->endA.y - l->endB.y, l->endA.z - l->endB.z}};
    float d = 1.0e30f;
    KwVector nearest = l->centre;
    // An empty player slot is skipped. With no player at all d stays 1.0e30 and fails both
    // distance tests below: no hum, and the child is dropped.
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        KwVector foot = {};
        const float dp = kwGetPointLineDistance(&line, &at, &foot);
        if (dp < d) {
            d = dp;
            nearest = foot;
        }
    }
    if (d < 200.0f) {
        const float span = Length(l->endA, l->endB);
        KwVector hum = nearest;
        if (span < Length(nearest, l->endA) + Length(nearest, l->endB))
            hum = Length(nearest, l->endA) <= Length(nearest, l->endB) ? l->endA : l->endB;
        const float pos[3] = {hum.x, hum.y, hum.z};
        SeRequestAtTimed(0, pos, task, 0, 0, 10);
    }
    if (d < 50.0f) {
        if (!l->child) l->child = ComObjColliChildCreate(task, l->shapes, 3, 1);
        if (l->child && l->child->work && l->child->work->collision) {
            TaskWork* cw = l->child->work;
            cw->position = {l->centre.x, l->centre.y, l->centre.z};
            // The X turn can stay 0: the shapes' centres lie on the x axis, which it does not
            // move, and its effect on the sweep is already in centre.
            cw->rotation[0] = 0;
            cw->rotation[1] = w->rotation[1];
            cw->rotation[2] = w->rotation[2];
            l->shapes[0].centre = l->endALocal;
            l->shapes[1].centre = l->endBLocal;
            l->shapes[2].b = HalfLength(w);
            ColliCalcRadius(l->child);
        }
    } else {
        ChildDrop(l);
    }
}

// The beam's frame: placed, turned Y, Z, X, moved along z by the sweep.
void BeamFrame(const TaskWork* w, const LazerWork* l) {
    // The turns must follow the order used in LazerGeometryOf, or the drawn beam parts from the
    // colliding one.
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwTranslateMatrix(m, 0.0f, 0.0f, l->sweep);
}

void LazerDisplay(Task* task) {
    const TaskWork* w = task->work;
    const LazerWork* l = LazerWorkOf(task);
    if (!l) return;
    kwPushMatrixStack();
    BeamFrame(w, l);
    kwSetTextureList(VaultrinTexList());
    const KwVector* locals[2] = {&l->endALocal, &l->endBLocal};
    const KwVector* worlds[2] = {&l->endA, &l->endB};
    for (int e = 0; e < 2; ++e) {
        if (!CameraDistCheck(worlds[e], 250000.0f)) continue;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), locals[e]->x, locals[e]->y, locals[e]->z);
        kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(-(static_cast<std::int32_t>(w->timer) * 0x80)));
        EpDrawModel(VaultrinModel(WvEmitter));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void LazerBeamDisplay(Task* task) {
    const TaskWork* w = task->work;
    const LazerWork* l = LazerWorkOf(task);
    // The beam is drawn on every second frame. A laser with mode 0 shows on odd frames and the
    // next one made, with mode 1, on even frames, so the two flicker in turn.
    if (!l || !((w->mode + GameFrameCount) & 1u)) return;
    kwPushMatrixStack();
    BeamFrame(w, l);
    kwScaleCurrentMatrix(w->scale.x + 1.0f, 1.0f, 1.0f);
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(static_cast<std::int32_t>(w->timer) * 0x380));
    {
        const VaultrinFogPause fogOff;
        EpDrawModel(VaultrinModel(WvBeam));
    }
    kwPopMatrixStack();
}

void LazerDestruct(Task* task) {
    if (auto* l = static_cast<LazerWork*>(task->userData.pointer)) MemFree(l, LazerSource, 2);
    task->userData.pointer = nullptr;
}

} // namespace

LazerWork* LazerWorkOf(const Task* task) {
    // The destructor serves as the type mark: until ObjectWvLazer has set it, or for another kind
    // of task, the answer is null.
    return task && task->destructor == LazerDestruct ? static_cast<LazerWork*>(task->userData.pointer) : nullptr;
}

// Contact fills the counter to 38 and flashes only if it was 0. After release, 38 down to 6 give
// 33 frames of sparks and 5 down to 1 five quiet ones; from 0 a new touch flashes again. A touch
// during the run-down refills it without a flash.
int LazerSparkStep(std::uint8_t& counter, bool contact) {
    if (contact) {
        const bool first = counter == 0;
        counter = 38;
        return first ? LazerFlash : LazerQuiet;
    }
    const int step = counter > 5 ? LazerSpark : LazerQuiet;
    if (counter > 0) --counter;
    return step;
}

void LazerGeometry(Task* task) {
    LazerWork* l = LazerWorkOf(task);
    if (l) LazerGeometryOf(task->work, l, GameFrameCount);
}

void LazerGeometryOf(const TaskWork* w, LazerWork* l, std::uint32_t frame) {
    if (!w || !l) return;
    // scale.z is degrees per frame, turned into 65536ths of a turn: 2 gives 364. scale.y is the
    // reach of the sweep to each side. The unsigned product wraps at a whole number of turns, so
    // the sweep does not jump.
    const auto k = static_cast<std::int32_t>(w->scale.z * 65536.0f / 360.0f);
    l->sweep = kwGetSine(static_cast<Angle>(static_cast<std::uint32_t>(k) * frame)) * w->scale.y;
    const float half = HalfLength(w);
    l->endALocal = {half, 0.0f, 0.0f};
    l->endBLocal = {-half, 0.0f, 0.0f};
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    // The ends are taken before the X turn, which would not move points on the x axis, and without
    // the sweep; centre alone carries it.
    kwTransformPoint(&m, &l->endA, &l->endALocal, 0);
    kwTransformPoint(&m, &l->endB, &l->endBLocal, 0);
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    l->beam = m;
    const KwVector mid = {0.0f, 0.0f, l->sweep};
    kwTransformPoint(&m, &l->centre, &mid, 0);
}

void ObjectWvLazer(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    auto* l = static_cast<LazerWork*>(MemCalloc(1, sizeof(LazerWork), LazerSource, 1));
    if (!l) return;
    for (int i = 0; i < 3; ++i) l->shapes[i] = LazerShapes[i];
    task->userData.pointer = l;
    ++VaultrinLaserCounter;
    task->work->mode = static_cast<std::uint8_t>(VaultrinLaserCounter & 1u);
    task->display = LazerDisplay;
    task->displaySorted = LazerBeamDisplay;
    task->exec = LazerExec;
    task->destructor = LazerDestruct;
    // LazerGeometry finds the work through LazerWorkOf, so it does nothing unless the destructor
    // is already set.
    LazerGeometry(task);
}
