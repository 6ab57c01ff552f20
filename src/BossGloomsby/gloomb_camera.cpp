// The ghost boss's cameras: the intro camera that orbits the boss, the
// boss-point camera that follows the fight from the intro's end, and the
// eight anchor points round the arena from which the camera moves start.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"

namespace {

void IntroCameraDestroy(Task* task) {
    (void)task;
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
