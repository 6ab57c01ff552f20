// The earth shake: each source is a damped spring that shakes the cameras of
// the screens within its radius; one manager adds up the sources' offsets per
// screen and hands them to the cameras once per update.
#include "src/OBJECT/EffectCommon.h"

#include "src/Camera/Camera.h"


// Shakes the cameras from point sources in the world. Each source task steps its own spring and
// passes an offset, weakened by distance, to EarthShakeAdd, which makes the single manager on
// demand and sums into it. The manager's step moves the sums into the camera blocks and ends the
// task once both are near zero; its destructor then zeroes the cameras' offsets.
Task* EarthShakeManager = nullptr;

namespace {

// The source's stiffness addition, in its fourth work record.
struct ShakeWork {
    float stiffness;
};
ShakeWork* ShakeWorkOf(Task* task) { return TaskWorkView<ShakeWork>(task->auxWork); }

// Held to 1 or 2, as the manager keeps just two sums: a count of 0 gives 1.
int ShakeScreens() {
    const int n = CameraScreenCount < 1 ? 1 : CameraScreenCount;
    return n > 2 ? 2 : n;
}

float LengthSquared(const TaskVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

} // namespace

// The strength becomes the spring's starting velocity in scale.x; scale.y is the displacement and
// scale.z the radius. The timer holds a yaw step of 768 to 895 units per update, not a lifetime.
Task* EsShakeRadCreate(const KwVector* position, float radius, float strength) {
    Task* task = EffTaskNew(3, "EsShakeRad", EsShakeRad, TaskWithWork | TaskWithAuxWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    w->scale = {strength, 0.0f, radius};
    w->rotation[1] = 0;
    w->timer = static_cast<std::uint16_t>(768 + static_cast<int>(128.0f * EffRandom()));
    ShakeWorkOf(task)->stiffness = 0.05f * EffRandom();
    return task;
}

void EsShakeRad(Task* task) {
    TaskWork* w = task->work;
    float& v = w->scale.x;
    float& d = w->scale.y;
    // The displacement takes the new velocity. From velocity 4 with no added stiffness it goes
    // 3.92, 5.80, 4.74, 1.34, then would drop below zero, so it stops at 0 and the velocity turns
    // upward at nine tenths.
    v = 0.98f * v - (ShakeWorkOf(task)->stiffness + 0.5f) * d;
    d += v;
    if (d < 0.0f) {
        d = 0.0f;
        v = 0.9f * std::fabs(v);
    }
    const KwVector centre = {w->position.x, w->position.y, w->position.z};
    for (int s = 0; s < ShakeScreens(); ++s) {
        const CameraView* view = CameraViews[s];
        if (!view) continue;
        const KwVector to = EffSub(view->pos, centre);
        const float squared = to.x * to.x + to.y * to.y + to.z * to.z;
        const float dist = squared < 0.025f ? 0.0f : std::sqrt(squared);
        // A zero radius cannot pass, which protects the division below. At half the radius the
        // offset is halved.
        if (!(dist < w->scale.z)) continue;
        const float f = 1.0f - dist / w->scale.z;
        const float side = 0.35f * f * std::fabs(v);
        KwVector offset = {side, f * d, side};
        if (w->rotation[1] != 0) {
            KwMatrix m = kwIdentityMatrix();
            kwRotateMatrixY(&m, w->rotation[1]);
            const KwVector local = offset;
            kwTransformPoint(&m, &offset, &local, 1);
        }
        EarthShakeAdd(s, &offset);
    }
    w->rotation[1] = AngleFromUnits(static_cast<double>(w->rotation[1]) + w->timer);
    if (std::fabs(v) < 0.1f) TaskMarkFree(task);
}

void EarthShakeAdd(int screen, const KwVector* offset) {
    if (!EarthShakeManager) {
        Task* task = EffTaskNew(3, "EarthShakeManExec", EarthShakeManExec);
        if (!task) return;
        task->destructor = EarthShakeManDestruct;
        EarthShakeManager = task;
    }
    // The manager borrows its position as the sum for screen 0 and its scale for the other screen.
    TaskVector& sum = screen == 0 ? EarthShakeManager->work->position : EarthShakeManager->work->scale;
    sum.x += offset->x;
    sum.y += offset->y;
    sum.z += offset->z;
}

void EarthShakeManExec(Task* task) {
    TaskWork* w = task->work;
    if (LengthSquared(w->position) >= 0.001f || LengthSquared(w->scale) >= 0.001f) {
        const int screens = ShakeScreens();
        if (screens >= 1) {
            CameraBlocks[0].shakeOffset = {w->position.x, w->position.y, w->position.z};
            w->position = {0.0f, 0.0f, 0.0f};
        }
        if (screens == 2) {
            CameraBlocks[1].shakeOffset = {w->scale.x, w->scale.y, w->scale.z};
            w->scale = {0.0f, 0.0f, 0.0f};
        }
        return;
    }
    TaskMarkFree(task);
}

void EarthShakeManDestruct(Task* task) {
    for (int s = 0; s < ShakeScreens(); ++s) {
        CameraBlocks[s].shakeOffset = {0.0f, 0.0f, 0.0f};
        CameraBlocks[s].shakeMode = 0;
    }
    // The comparison keeps a newer manager's pointer intact if another one is destroyed.
    if (EarthShakeManager == task) EarthShakeManager = nullptr;
}
