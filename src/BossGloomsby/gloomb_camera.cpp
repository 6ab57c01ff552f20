// The ghost boss's cameras: the intro camera that orbits the boss, the
// boss-point camera that follows the fight from the intro's end, and the
// eight anchor points round the arena from which the camera moves start.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/main_gc/GameMemory.h"

namespace {

void IntroCameraDestroy(Task* task) {
    (void)task;
    // A stage that ends resets its cameras itself.
    if (TaskLevelsFreeing) return;
    // Only an orbit still on top is taken away; another camera on top stays.
    if (CameraGetMode(0, CameraTopLevel(0)) == CamBossInit) CameraPopMode(0);
}

} // namespace

void GloombCameraAnchorsBuild(KwVector anchors[GloombAnchorCount]) {
    const KwVector from = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < GloombAnchorCount; ++i) {
        GloombArenaRotate(&from, i * 8192, false, &anchors[i]);
        anchors[i].y = 140.0f;
    }
}

void GloombNearestAnchor(int count, const KwVector* anchors, const KwVector* point, KwVector* out) {
    if (count <= 0 || !anchors || !point || !out) return;
    int best = 0;
    float bestDistance = GloombFlatDistance(&anchors[0], point, nullptr);
    for (int i = 1; i < count; ++i) {
        const float d = GloombFlatDistance(&anchors[i], point, nullptr);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    *out = anchors[best];
}

Task* GloombIntroCameraCreate(Task* boss) {
    BossWork* bw = BossWorkOf(boss);
    if (!bw || !boss->work) return nullptr;
    Task* camera = TaskCreateChild(TaskWithWork, EmptyFunc, boss);
    if (!camera) return nullptr;
    camera->name = "GloombIntroCamera";
    camera->destructor = IntroCameraDestroy;
    // The orbit about the look point: a full sweep at 220 out and 130 up.
    const BossInitRecord init = {1.0f, boss->work->rotation[1] - 0xA000, &bw->lookPoint, 220.0f, 130.0f, 0x6000};
    CameraPushBossInit(0, init);
    return camera;
}

void GloombFightCameraStart(Task* boss) {
    BossWork* bw = BossWorkOf(boss);
    if (!bw) return;
    const BossPointRecord point = {&bw->lookPoint, 60.0f, 0.0f, 10, 1, 1, 1.0f, 0.0f, 0, 0.0f, 60.0f, 1.0f, 0};
    CameraPushBossPoint(0, point);
}

// ---- Camera moves ---------------------------------------------------------------------------

namespace {

constexpr const char* MoveSource = "gloomb_camera";

// The four points (target and eye at the start, target and eye at the end),
// the current target and eye and their steps.
struct GloombCameraMoveWork {
    KwVector points[4];
    KwVector target, eye, targetStep, eyeStep;
};

GloombCameraMoveWork* MoveOf(Task* move) { return move ? static_cast<GloombCameraMoveWork*>(move->userData.pointer) : nullptr; }

void EasySetWrite(const KwVector& eye, const KwVector& target) {
    CameraWork& c = CameraEasySet[0];
    c.calc = c.collide = c.manualAllowed = 0;
    c.ang[2] = 0;
    c.pos = eye;
    c.target = target;
}

void MoveExec(Task* move) {
    GloombCameraMoveWork* m = MoveOf(move);
    TaskWork* w = move->work;
    if (!m || !w || w->mode != 2) return;
    m->eye = {m->eye.x + m->eyeStep.x, m->eye.y + m->eyeStep.y, m->eye.z + m->eyeStep.z};
    m->target = {m->target.x + m->targetStep.x, m->target.y + m->targetStep.y, m->target.z + m->targetStep.z};
    if (w->timer == 0) {
        m->target = m->points[2];
        m->eye = m->points[3];
        w->mode = 3;
    } else {
        --w->timer;
    }
    EasySetWrite(m->eye, m->target);
}

void MoveDestroy(Task* move) {
    GloombCameraMoveWork* m = MoveOf(move);
    if (!m) return;
    MemFree(m, MoveSource, 162);
    move->userData.pointer = nullptr;
    if (TaskLevelsFreeing) return;
    const int top = CameraTopLevel(0);
    CameraSetAdjust(0, top, 5);
    if (top > 0) CameraSetAdjust(0, top - 1, 4);
    CameraReleaseMode(0, top);
}

} // namespace

Task* GloombCameraMoveCreate(Task* boss, const KwVector points[4]) {
    if (!boss || !points) return nullptr;
    Task* move = TaskCreateChild(TaskWithWork, MoveExec, boss);
    if (!move) return nullptr;
    auto* m = static_cast<GloombCameraMoveWork*>(MemCalloc(1, sizeof(GloombCameraMoveWork), MoveSource, 190));
    if (!m || !move->work) {
        if (m) MemFree(m, MoveSource, 190);
        TaskFree(move);
        return nullptr;
    }
    *m = GloombCameraMoveWork{};
    for (int i = 0; i < 4; ++i) m->points[i] = points[i];
    m->target = points[0];
    m->eye = points[1];
    move->name = "GloombCameraMove";
    move->userData.pointer = m;
    EasySetWrite(m->eye, m->target);
    CameraSetAdjust(0, CameraTopLevel(0), 0);
    CameraPushMode(0, CamEasySet);
    move->destructor = MoveDestroy;
    move->work->mode = 1;
    return move;
}

int GloombCameraMoveStart(Task* move, int frames) {
    GloombCameraMoveWork* m = MoveOf(move);
    if (!m || frames <= 0) return 0;
    const float n = static_cast<float>(frames);
    m->eyeStep = GloombStepVector(&m->points[1], &m->points[3], n);
    m->targetStep = GloombStepVector(&m->points[0], &m->points[2], n);
    move->work->timer = static_cast<std::uint16_t>(frames);
    move->work->mode = 2;
    return 1;
}

// From above the anchor nearest the point, turned by a, to the far view of the boss.
Task* GloombCameraMoveFromAnchor(Task* boss, const KwVector& near, std::int32_t a, const KwVector& endEye,
                                 const KwVector& endTarget) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w) return nullptr;
    KwVector anchor;
    GloombNearestAnchor(GloombAnchorCount, w->anchors, &near, &anchor);
    const Angle turn = static_cast<Angle>(a);
    const KwVector points[4] = {anchor,
                                {anchor.x + 20.0f * kwGetSine(turn), GloombFloor + 80.0f, anchor.z + 20.0f * kwGetCosine(turn)},
                                endTarget,
                                endEye};
    return GloombCameraMoveCreate(boss, points);
}
