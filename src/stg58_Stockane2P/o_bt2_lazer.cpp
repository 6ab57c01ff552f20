// Stage 58's laser barrier: two emitters on a line with a flickering beam
// between them, the whole sweeping to and fro across the line (laid out by
// stage 08's laser geometry). The beam's capsule flashes where a player first
// touches it, and dust rises from that point for a while after the touch ends.
#include "src/stg58_Stockane2P/Stage58.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/set/SetObject.h"
#include "src/stg08_Vaultrin/Stage08.h"

#include <vector>

std::uint32_t BarrierLazerCount = 0;

namespace {

// The emitter nodes sit at (10, 0, 0) and (-10, 0, 0) of the laser's tree;
// the capsule's axis is turned a quarter about z, from node to node.
constexpr float NodeX = 10.0f;
const CollisionShape ShapeTable[3] = {
    {0, ColliFormSphere, 0x77, 0, 0x800200u, {NodeX, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0x800200u, {-NodeX, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0xE6, 0x800600u, {0, 0, 0}, 1.5f, 5.0f, 0, 0, 0, 0, 0x4000},
};

// Program data: an emitter (a squat block) and the beam, a thin bar from one
// node to the other.
struct LazerLooks {
    CnkColourModel emitter, beam;
    static void Box(CnkColourModel& m, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb,
                    float radius) {
        const std::vector<KwVector> pts = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                           {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
        m.Build(pts, argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}}, radius);
    }
    LazerLooks() {
        Box(emitter, -3.0f, -4.0f, -3.0f, 3.0f, 4.0f, 3.0f, 0xFF8890A0u, 6.0f);
        Box(beam, -NodeX, -0.8f, -0.8f, NodeX, 0.8f, 0.8f, 0xFFFF2020u, NodeX + 1.0f);
    }
};
LazerLooks& Looks() {
    static LazerLooks looks;
    return looks;
}

bool OutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

void LazerGone(Task* task) {
    LazerWork* l = BarrierLazerOf(task);
    if (!l) return;
    // The child shares the record's shapes: it goes first.
    if (l->child && !TaskIsDying(l->child)) TaskFree(l->child);
    task->velocityWork = nullptr;
    GAME_FREE(l);
}

// The display's frame: the position, turned about Y, Z and X, then the sweep.
void PushFrame(const TaskWork* w, const LazerWork* l) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwTranslateMatrix(m, 0.0f, 0.0f, l->sweep);
}

float Unit() { return static_cast<float>(GameRand()) / 32768.0f; }

} // namespace

LazerWork* BarrierLazerOf(const Task* task) {
    return task && task->destructor == LazerGone ? reinterpret_cast<LazerWork*>(task->velocityWork) : nullptr;
}

void LAZER(Task* task) {
    if (OutOfRange(task)) return;
    auto* l = static_cast<LazerWork*>(GAME_CALLOC(1, sizeof(LazerWork)));
    if (!l) return;
    for (int i = 0; i < 3; ++i) l->shapes[i] = ShapeTable[i];
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    ++BarrierLazerCount;
    TaskWork* w = task->work;
    w->mode = static_cast<std::uint8_t>(BarrierLazerCount & 1u);
    w->id = 0;
    w->timer = 0;
    task->exec = BarrierLazerExec;
    task->display = BarrierLazerDisplay;
    task->displayLate = BarrierLazerLateDisplay;
    task->destructor = LazerGone;
    LazerGeometryOf(w, l, GameFrameCount);
}

void BarrierLazerExec(Task* task) {
    if (OutOfRange(task)) return;
    TaskWork* w = task->work;
    LazerWork* l = BarrierLazerOf(task);
    if (!l) return;
    w->timer = static_cast<std::uint16_t>(w->timer + 1);
    LazerGeometryOf(w, l, GameFrameCount);
    if (l->child && TaskIsDying(l->child)) l->child = nullptr;
    const CollisionRecord* rec = l->child && l->child->work ? l->child->work->collision : nullptr;
    // A touch of the beam's capsule (the child's own shape 2) this update.
    const bool touched = rec && ColliWasHit(l->child) && rec->lastMyShape == 2;
    const int step = LazerSparkStep(w->id, touched);
    if (step == LazerFlash) {
        const Task* toucher = rec->hits[0].other;
        l->spark = toucher && toucher->work
                       ? KwVector{toucher->work->position.x, toucher->work->position.y, toucher->work->position.z}
                       : l->centre;
        FlashManagerCreateEx(l->spark.x, l->spark.y, l->spark.z, 8.0f, 2, 12.0f);
    } else if (step == LazerSpark) {
        const float u1 = Unit(), u2 = Unit(), u3 = Unit(), u4 = Unit();
        const KwVector v = {(u1 - 0.5f) * 0.1f, (u2 - 0.5f) * 0.1f + 0.3f, (u3 - 0.5f) * 0.1f};
        DustPtclCreateDepth(&l->spark, &v, u4 * 0.5f + 1.2f, 10.0f);
    }
    if (!l->child) l->child = ComObjColliChildCreate(task, l->shapes, 3, 1);
    if (l->child && l->child->work && l->child->work->collision) {
        TaskWork* cw = l->child->work;
        cw->position = {l->centre.x, l->centre.y, l->centre.z};
        cw->rotation[0] = 0;
        cw->rotation[1] = w->rotation[1];
        cw->rotation[2] = w->rotation[2];
        l->shapes[0].centre = l->endALocal;
        l->shapes[1].centre = l->endBLocal;
        l->shapes[2].b = l->endALocal.x;
        ColliCalcRadius(l->child);
    }
}

void BarrierLazerDisplay(Task* task) {
    const LazerWork* l = BarrierLazerOf(task);
    if (!l) return;
    const TaskWork* w = task->work;
    LazerLooks& looks = Looks();
    PushFrame(w, l);
    const auto spin = static_cast<Angle>(-128 * static_cast<std::int32_t>(w->timer));
    const KwVector* locals[2] = {&l->endALocal, &l->endBLocal};
    const KwVector* worlds[2] = {&l->endA, &l->endB};
    for (int e = 0; e < 2; ++e) {
        // Farther than 300 from the screen's camera: not drawn.
        if (!CameraDistCheck(worlds[e], 90000.0f)) continue;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, locals[e]->x, locals[e]->y, locals[e]->z);
        if (spin) kwRotateMatrixX(m, spin);
        kwDrawChunkModel(&looks.emitter.model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void BarrierLazerLateDisplay(Task* task) {
    const LazerWork* l = BarrierLazerOf(task);
    if (!l) return;
    const TaskWork* w = task->work;
    PushFrame(w, l);
    if (BarrierLazerBeamShown(w->mode, GameFrameCount)) {
        kwPushMatrixStack();
        kwScaleCurrentMatrix(w->scale.x + 1.0f, 1.0f, 1.0f);
        const auto spin = static_cast<Angle>(896 * static_cast<std::int32_t>(w->timer));
        if (spin) kwRotateMatrixX(kwGetCurrentMatrix(), spin);
        KwFogSettings& fog = kwFogSettings();
        fog.enable = 0;
        kwRefreshFog();
        kwDrawChunkModel(&Looks().beam.model);
        fog.enable = 1;
        kwRefreshFog();
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}
