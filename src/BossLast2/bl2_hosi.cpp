// The star field around the viewer and the fight's small helpers: the push
// of the active player, the heading seen from the boss, the mirrored look
// point and the boss-point camera.
#include "src/BossLast2/BossLast2.h"
#include "src/BossLast2/BossLast2Internal.h"

#include "src/texture/TexArchive.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/boss/BossWork.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <cmath>

Task* LastBoss2StarTask = nullptr;

namespace {

constexpr const char* HosiSource = "BossLast2\\ef_b2_hosi";
constexpr float HosiRadius = 500.0f;

float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }

HosiWork* HosiWorkOf(Task* task) { return task ? reinterpret_cast<HosiWork*>(task->auxWork) : nullptr; }

// The boss-point camera's record lives as long as the camera keeps it.
BossPointRecord CameraRecord = {};
bool CameraPushed = false;

} // namespace

void BL2HosiStep(KwVector* stars, int count, KwVector* oldReference, const KwVector& reference, bool timeStopped,
              bool frozen) {
    KwVector shift = {oldReference->x - reference.x, oldReference->y - reference.y, oldReference->z - reference.z};
    if (!timeStopped) shift = {shift.x + 2.15f, shift.y + 2.0f, shift.z + 0.05f};
    *oldReference = reference;
    if (frozen || !stars) return;
    if (shift.x * shift.x + shift.y * shift.y + shift.z * shift.z >= 100.0f * 100.0f) return;
    const KwVector twice = {2.0f * shift.x, 2.0f * shift.y, 2.0f * shift.z};
    for (int i = 0; i < count; ++i) {
        KwVector& s = stars[i];
        const KwVector moved = {s.x + twice.x, s.y + twice.y, s.z + twice.z};
        if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > HosiRadius * HosiRadius)
            s = {twice.x - s.x, twice.y - s.y, twice.z - s.z};
        else
            s = moved;
    }
}

Task* BL2HosiCreate() {
    Task* task = TaskCreateWithWork(2, "HosiExec", BL2HosiExec, TaskWithWork);
    if (!task) return nullptr;
    auto* w = static_cast<HosiWork*>(MemCalloc(1, sizeof(HosiWork), HosiSource, 60));
    auto* stars = static_cast<KwVector*>(MemCalloc(HosiStarCount, sizeof(KwVector), HosiSource, 61));
    if (!w || !stars || !task->work) {
        if (w) MemFree(w, HosiSource, 63);
        if (stars) MemFree(stars, HosiSource, 64);
        TaskFree(task);
        return nullptr;
    }
    for (int i = 0; i < HosiStarCount; ++i) {
        // A random point within the radius: a random direction, a random length.
        KwVector d;
        float l2;
        do {
            d = {Rand01() * 2.0f - 1.0f, Rand01() * 2.0f - 1.0f, Rand01() * 2.0f - 1.0f};
            l2 = d.x * d.x + d.y * d.y + d.z * d.z;
        } while (l2 > 1.0f || l2 < 1e-6f);
        const float r = HosiRadius * Rand01() / std::sqrt(l2);
        stars[i] = {d.x * r, d.y * r, d.z * r};
    }
    w->stars = stars;
    w->count = HosiStarCount;
    w->holder = &LastBoss2StarTask;
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    task->display = BL2HosiDisplay;
    task->destructor = BL2HosiDestroy;
    KwVector reference{};
    LastBoss2StarReference(&reference, 0);
    task->work->position = {reference.x, reference.y, reference.z};
    return task;
}

void BL2HosiExec(Task* task) {
    HosiWork* w = HosiWorkOf(task);
    if (!w || !task->work) return;
    KwVector reference{};
    LastBoss2StarReference(&reference, 0);
    KwVector old = {task->work->position.x, task->work->position.y, task->work->position.z};
    BL2HosiStep(w->stars, w->count, &old, reference, ClockStopped != 0, task->work->mode != 0);
    task->work->position = {old.x, old.y, old.z};
}

void BL2HosiDisplay(Task* task) {
    HosiWork* w = HosiWorkOf(task);
    if (!w || !w->stars || !task->work || !kwPushMatrixStack()) return;
    kwSetTextureList(LB2EffectTexList());
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    kwTranslateMatrix(kwGetCurrentMatrix(), task->work->position.x, task->work->position.y, task->work->position.z);
    // Added onto the dark: source alpha onto one.
    const std::uint32_t blend = kwMaterialBlendWord;
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | 0x84000000u;
    SpriteChainDraw(w->stars, w->count, 0.0f, 2.5f, 2.5f, 0xFFFFFFFFu);
    kwMaterialBlendWord = blend;
    kwPopMatrixStack();
    kwRefreshFog();
}

void BL2HosiDestroy(Task* task) {
    HosiWork* w = HosiWorkOf(task);
    if (!w) return;
    if (w->stars) MemFree(w->stars, HosiSource, 120);
    if (w->holder && *w->holder == task) *w->holder = nullptr;
    MemFree(w, HosiSource, 122);
    task->auxWork = nullptr;
}

// ---- Helpers ----------------------------------------------------------------------------------

std::int32_t BossLast2HeadingTo(const KwVector& point) {
    const TaskWork* boss = LastBoss2BossTask ? LastBoss2BossTask->work : nullptr;
    const float bx = boss ? boss->position.x : 0.0f, bz = boss ? boss->position.z : 0.0f;
    const auto heading = static_cast<std::int32_t>(std::atan2(point.x - bx, point.z - bz) * -10430.38f);
    return -0x4000 - heading;
}

void BossLast2PushPlayer(const KwVector* direction, float speed) {
    const int p = LastBoss2ActivePlayer();
    const TaskWork* w = PlayerTaskWorks[p];
    if (!w) return;
    if (direction) {
        const float h = std::sqrt(direction->x * direction->x + direction->z * direction->z);
        const float k = h > 0.0f ? speed / h : 0.0f;
        PlayerSetVelocity(p, direction->x * k, direction->y, direction->z * k);
        return;
    }
    const float y = w->position.y > -100.0f ? -2.0f : 2.0f;
    PlayerSetVelocity(p, 0.0f, y, p == 0 ? speed : -speed);
}

namespace {

// The fight's two event motions (program data), one for each player's side:
// 72 frames that sweep in from high beside the arena down to behind the
// player's start, 400 out, looking between the player and the boss so that
// both stay in view the whole way. They end where the boss's own camera
// frames the player's side (260 behind the player, looking ahead of it), so
// the hand back to it does not jump. Player 2's side is player 1's turned to
// the other end of the arena.
struct LB2EventNode {
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(LB2EventNode) == kwMotionNodeTableBytes(2), "one camera node table");

const KwVectorKey LB2EventEye0[] = {{0, 300.0f, 190.0f, 620.0f}, {36, 170.0f, 110.0f, 680.0f}, {71, 0.0f, 40.0f, 660.0f}};
const KwVectorKey LB2EventEye1[] = {{0, -300.0f, 190.0f, -620.0f}, {36, -170.0f, 110.0f, -680.0f}, {71, 0.0f, 40.0f, -660.0f}};
const KwVectorKey LB2EventTarget0[] = {{0, 0.0f, 20.0f, 200.0f}, {71, 0.0f, 0.0f, 360.0f}};
const KwVectorKey LB2EventTarget1[] = {{0, 0.0f, 20.0f, -200.0f}, {71, 0.0f, 0.0f, -360.0f}};

LB2EventNode LB2EventNodes[2] = {
    {{const_cast<KwVectorKey*>(LB2EventEye0), const_cast<KwVectorKey*>(LB2EventTarget0)}, {3, 2}},
    {{const_cast<KwVectorKey*>(LB2EventEye1), const_cast<KwVectorKey*>(LB2EventTarget1)}, {3, 2}}};
KwMotion LB2EventMotions[2] = {{&LB2EventNodes[0], 72, kKwMotionPosition | kKwMotionTarget, 2, 1},
                               {&LB2EventNodes[1], 72, kKwMotionPosition | kKwMotionTarget, 2, 1}};
// The motions play in the arena's own frame.
KwVector LB2EventOrigin{};

} // namespace

const KwMotion* BossLast2CameraMotionRecord(int player) {
    return player == 0 || player == 1 ? &LB2EventMotions[player] : nullptr;
}

void BossLast2CameraMotion(int player, float speed) {
    const KwMotion* motion = BossLast2CameraMotionRecord(player);
    if (!motion) return;
    // A mode pushed above the event level would hide the motion.
    for (int level = 15; level > 13; --level)
        if (CameraTopLevel(0) == level) CameraReleaseMode(0, level);
    LB2EventOrigin = {0.0f, 0.0f, 0.0f};
    CameraMotionRecord record = {};
    record.speed = speed;
    record.motion = motion;
    record.origin = &LB2EventOrigin;
    CameraStartMotion(0, record);
}

void BossLast2CameraAdjust() { CameraSetAdjust(0, CameraTopLevel(0), 9); }

void BossLast2MirrorZ(const KwVector& v, KwVector* out, bool nearFlag) {
    if (!out) return;
    float z = -v.z;
    if (std::fabs(v.z) < 100.0f) z = nearFlag ? BossLast2MirrorNear : -120.0f;
    *out = {v.x, v.y, z};
}

void BossLast2CameraPoint(int player) {
    BossWork* b = BossWorkOf(LastBoss2BossTask);
    if (!b) return;
    CameraRecord = {};
    CameraRecord.point = &b->lookPoint;
    CameraRecord.distance = 260.0f;
    CameraRecord.height = 40.0f;
    CameraRecord.approach = 0.1f;
    CameraRecord.trackPlayer = static_cast<std::uint32_t>(player);
    CameraRecord.heightGoal = 40.0f;
    CameraRecord.distanceGoal = 260.0f;
    CameraRecord.approachGoal = 0.1f;
    CameraPushed = CameraPushBossPoint(0, CameraRecord) != 0;
}

void BossLast2CameraRelease() {
    // The pushed camera reads the boss's look point: it goes with the boss.
    if (!CameraPushed) return;
    CameraPushed = false;
    if (CameraBossPointWork[0] && CameraBossPointWork[0]->record.point == CameraRecord.point)
        CameraReleaseMode(0, CameraTopLevel(0));
    CameraRecord = {};
}
