// The ghost boss's cameras: the intro camera that orbits the boss, the
// boss-point camera that follows the fight from the intro's end, and the
// eight anchor points round the arena from which the camera moves start.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/main_gc/GameMemory.h"

namespace {

constexpr const char* IntroSource = "gloomb_camera";

// The intro's cut: how often the view cuts to the small ghost, how long it
// holds there and how long the orbit runs between, and the small ghost's view.
struct GloombIntroCameraWork {
    std::uint8_t repeats;
    std::uint16_t hold, pause;
    KwVector target, eye;
};

GloombIntroCameraWork* IntroOf(Task* camera) {
    return camera ? static_cast<GloombIntroCameraWork*>(camera->userData.pointer) : nullptr;
}

void EasySetWrite(const KwVector& eye, const KwVector& target) {
    CameraWork& c = CameraEasySet[0];
    c.calc = c.collide = c.manualAllowed = 0;
    c.ang[2] = 0;
    c.pos = eye;
    c.target = target;
}

void IntroCameraExec(Task* camera) {
    GloombIntroCameraWork* c = IntroOf(camera);
    TaskWork* w = camera->work;
    if (!c || !w) return;
    if (w->mode == 0) {
        w->timer = 240;
        w->mode = 2;
    }
    if (w->mode == 2) {
        if (w->timer) {
            --w->timer;
        } else if (c->repeats) {
            // The cut: the small ghost seen from beside it, one level above the orbit.
            w->mode = 3;
            w->timer = c->pause;
            CameraSetAdjust(0, CameraTopLevel(0), 0);
            EasySetWrite(c->eye, c->target);
            CameraPushMode(0, CamEasySet);
            --c->repeats;
        } else {
            w->mode = 4;
        }
    } else if (w->mode == 3) {
        if (w->timer) {
            --w->timer;
        } else {
            const int top = CameraTopLevel(0);
            CameraSetAdjust(0, top, 0);
            CameraReleaseMode(0, top);
            w->timer = c->hold;
            w->mode = 2;
        }
    }
}

void IntroCameraDestroy(Task* task) {
    if (GloombIntroCameraWork* c = IntroOf(task)) MemFree(c, IntroSource, 356);
    task->userData.pointer = nullptr;
    // A stage that ends resets its cameras itself.
    if (TaskLevelsFreeing) return;
    // Only an orbit still on top is taken away; another camera on top stays.
    if (CameraGetMode(0, CameraTopLevel(0)) == CamBossInit) CameraPopMode(0);
}

// The user camera: a fixed eye looking at a followed point, kept here (a copy
// the boss refreshes), so a followed small ghost that is freed leaves nothing dangling.
struct GloombUserCamera {
    KwVector eye, followed;
} UserCamera;

void UserCameraFunc(CameraBlock*, CameraEntry*) {
    CameraWorking.pos = UserCamera.eye;
    CameraWorking.target = {UserCamera.followed.x, UserCamera.followed.y + 5.0f, UserCamera.followed.z};
    CameraWorking.ang[0] = CameraWorking.ang[1] = CameraWorking.ang[2] = 0;
    CameraWorking.calc = CameraWorking.collide = CameraWorking.manualAllowed = 0;
}

} // namespace

void GloombUserCameraSet(const KwVector& followed, const KwVector& eye, int adjust) {
    UserCamera = {eye, followed};
    const int top = CameraTopLevel(0);
    CameraSetAdjust(0, top, static_cast<std::uint32_t>(adjust));
    CameraSetUserFunc(0, top + 1, UserCameraFunc);
}

void GloombUserCameraFollow(const KwVector& followed) { UserCamera.followed = followed; }

void GloombUserCameraRelease(int adjust) {
    const int top = CameraTopLevel(0);
    CameraSetAdjust(0, top, static_cast<std::uint32_t>(adjust));
    CameraReleaseMode(0, top);
}

void GloombHiddenCameraStart(Task* boss) {
    BossWork* bw = BossWorkOf(boss);
    if (!bw) return;
    static KwVector centre = {GloombCentreX, GloombFloor, GloombCentreZ};
    const BossKlamathRecord record = {&bw->lookPoint, &centre, 60.0f, 40.0f, 10, 1, 1, 0.3f};
    CameraPushBossKlamath(0, record);
    CameraSetAdjust(0, CameraTopLevel(0), 5);
}

void GloombTopCameraRelease() { CameraReleaseMode(0, CameraTopLevel(0)); }

void GloombFightCameraTune(float height, float distance, float approach) {
    CameraSetBossPointGoals(0, height, distance, approach);
}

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

Task* GloombIntroCameraCreate(Task* boss, const KwVector* lookTarget, std::int32_t angle) {
    BossWork* bw = BossWorkOf(boss);
    if (!bw || !boss->work) return nullptr;
    Task* camera = TaskCreateChild(TaskWithWork, IntroCameraExec, boss);
    if (!camera) return nullptr;
    auto* c = static_cast<GloombIntroCameraWork*>(MemCalloc(1, sizeof(GloombIntroCameraWork), IntroSource, 348));
    if (!c || !camera->work) {
        if (c) MemFree(c, IntroSource, 348);
        TaskFree(camera);
        return nullptr;
    }
    camera->name = "GloombIntroCamera";
    camera->userData.pointer = c;
    camera->destructor = IntroCameraDestroy;
    // One cut to the small ghost: after the orbit's first 241 frames it is
    // shown for 51 frames, then the orbit comes back for good.
    c->repeats = 1;
    c->hold = 20;
    c->pause = 50;
    // The orbit about the look point: a full sweep at 220 out and 130 up.
    const BossInitRecord init = {1.0f, boss->work->rotation[1] - 0xA000, &bw->lookPoint, 220.0f, 130.0f, 0x6000};
    CameraPushBossInit(0, init);
    // The small ghost seen from 150 away along the angle, 30 over the floor.
    const KwVector at = lookTarget ? *lookTarget : KwVector{boss->work->position.x, boss->work->position.y, boss->work->position.z};
    const Angle a = static_cast<Angle>(angle);
    c->target = at;
    c->eye = {at.x + 150.0f * kwGetSine(a), GloombFloor + 30.0f, at.z + 150.0f * kwGetCosine(a)};
    camera->work->mode = 0;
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
