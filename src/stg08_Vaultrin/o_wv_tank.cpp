// Stage 08's breakable tank (TANK): two attacks at least six frames apart
// break it. The first leaves it smoking, its lid jolted on stage 09's spring
// and pulsing in stage 09's red; the second bursts it for 20 points, for good.
#include "src/stg08_Vaultrin/Stage08.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/Stage09.h"

#include <cmath>

namespace {

// The tank's progress is held in the work's subMode: 0 whole, 1 smoking, 2 due to burst. TankExec
// acts on it each frame, and an attack that TankHitCounts accepts raises it by one and kicks the
// lid's spring. The destructor stores subMode in the set status and ObjectWvTank reads it back, so
// a damaged tank that went out of range returns damaged. Tint and spring live in a WvTankWork,
// which starts afresh each time.
constexpr const char* TankSource = "o_wv_tank";
constexpr CollisionShape TankShape = {0, ColliFormCylinder, 0x77, 0, 0, {0, 21.5f, 0}, 15, 21.5f, 0, 0, 0, 0, 0};

// The tank's own record: the lid's spring, and its tint kept as the colour it
// is (ARGB bits) beside the blend factor.
struct WvTankWork {
    KelmoorTankWobble lid;
    std::uint32_t tint;
    float blend;
};

void TankDestruct(Task* task);

WvTankWork* TankOf(const Task* task) {
    return task && task->destructor == TankDestruct ? static_cast<WvTankWork*>(task->userData.pointer) : nullptr;
}

void TankBurst(Task* task) {
    TaskWork* w = task->work;
    ScoreAdd(20);
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    EfCrash3DPart parts[6];
    // Six pieces stacked from y 6 to y 41 in steps of 7, each turned about 60 degrees past the one
    // below.
    for (int i = 0; i < 6; ++i)
        parts[i] = {VaultrinTexList(), VaultrinModel(WvTankPart),
                    {0.0f, 6.0f + 7.0f * static_cast<float>(i), 0.0f}, {0, static_cast<Angle>(i * 0x2AAA), 0}};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector up = {0.0f, 0.8f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 6, 0.9f, 0.5f, ground, &up, 0x70u | EfCrashGcModel);
    SeRequest(0x1022, task, 0, 0);
    // Gone for good: a burst tank never comes back in the same play.
    ObjectDeletePermanent(task);
}

void TankExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    WvTankWork* t = TankOf(task);
    if (!t) return;
    // The second hit only raises subMode, so the burst comes on the following run, before smoke,
    // spring or collision are touched again.
    if (w->subMode >= 2) {
        TankBurst(task);
        return;
    }
    // A whole tank makes no pass. A smoking one makes a single pass with i = 0, and a puff leaves
    // it only when the random draw is below 0.07.
    for (int i = 0; i < w->subMode; ++i) {
        if (VaultrinRandom() >= 0.07f) continue;
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] + i * 0x8000));
        const KwVector vent = {15.0f, 21.5f * static_cast<float>(i), 0.0f};
        KwVector at = {}, v = {};
        kwTransformPoint(&m, &at, &vent, 0);
        const KwVector drift = {0.15f, 0.24f, 0.0f};
        // The drift is a direction, so it is turned by a matrix without the tank's position; using
        // m would add that position to the speed.
        KwMatrix r = kwIdentityMatrix();
        kwRotateMatrixY(&r, static_cast<Angle>(w->rotation[1] + i * 0x8000));
        kwTransformPoint(&r, &v, &drift, 0);
        DustPtclSink(&at, &v, 3.0f + VaultrinRandom());
    }
    if (w->subMode > 0) KelmoorTankColourStep(w->mode, t->blend, t->tint);
    Task* toucher = ColliGetPlayerHitTask(task);
    const bool hit = toucher && PlayerAttackHit(task, toucher);
    // Called on frames without a hit too, because that is when it counts the gap.
    if (TankHitCounts(w->id, hit)) {
        t->lid.speed.y += 1.5f;
        ++w->subMode;
        SeRequest(0x1011, task, 0, 0);
    }
    KelmoorTankSpringStep(t->lid);
    ColliRegister(task);
}

void TankDisplay(Task* task) {
    const TaskWork* w = task->work;
    const WvTankWork* t = TankOf(task);
    if (!t) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(VaultrinTexList());
    EpDrawModel(VaultrinModel(WvTankBody));
    // The sign of the spring's y is dropped: offsets of 2 and -2 both draw the lid at -2.
    kwTranslateMatrix(m, t->lid.offset.x, -std::fabs(t->lid.offset.y), t->lid.offset.z);
    EpDrawModelColor(VaultrinModel(WvTankLid), t->tint);
    kwPopMatrixStack();
}

void TankDestruct(Task* task) {
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
    if (task->userData.pointer) MemFree(task->userData.pointer, TankSource, 2);
    task->userData.pointer = nullptr;
}

} // namespace

// sinceLast counts frames without a hit and stops at 120, short of the byte's wrap. A hit after
// six such frames counts (6 > 5), one after five does not. Any hit sets it back to 0, counted or
// not, so an attack that keeps touching counts once.
bool TankHitCounts(std::uint8_t& sinceLast, bool hit) {
    if (!hit) {
        if (sinceLast < 120) ++sinceLast;
        return false;
    }
    const bool counts = sinceLast > 5;
    sinceLast = 0;
    return counts;
}

void ObjectWvTank(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    auto* t = static_cast<WvTankWork*>(MemCalloc(1, sizeof(WvTankWork), TankSource, 1));
    if (!t) return;
    TaskWork* w = task->work;
    task->userData.pointer = t;
    task->display = TankDisplay;
    task->exec = TankExec;
    task->destructor = TankDestruct;
    w->subMode = task->setStatus ? task->setStatus->state : 0;
    // No hit yet: the first one always counts.
    w->id = 120;
    ColliInit(task, &TankShape, 1, 4);
    // TankDisplay uses the tint from the first frame, but TankExec steps it only after a hit; the
    // zero left by MemCalloc would not draw the lid in its plain colours.
    t->tint = 0xFFFFFFFFu;
    t->blend = 0.0f;
}
