/*
 * Keeps short-lived lights burning in the dark after blasts. A blast goes through the create
 * function, which feeds the nearest burning bomb or starts a task in a free slot. Each frame the
 * exec function moves the shown intensity toward the stored one, fades the stored one and marks
 * the task for freeing once it is too weak. The display function turns the shown value into cone
 * and colour and passes them to the same spot-light routine that the player's lamp uses. The
 * destructor switches the light off and gives the slot back.
 */
#include "src/stg55/LightBomb.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

LightBombSlots LightBombState = {};
Task* LightBombParent = nullptr;

namespace {

// The intensity lives in the task's spare word, a float.
struct LightBombView {
    float intensity;
};

// Reads through the spare word without a null test, so callers must have checked it first.
float& IntensityOf(Task* task) { return TaskWorkView<LightBombView>(task->auxWork)->intensity; }

bool SlotBusy(int n) { return (LightBombState.busy & (1u << n)) != 0; }

// Serves twice: a blast must add more than this to count, and a bomb that fades below it burns
// out. From 2.0, at 0.97 a frame, that takes 99 frames.
constexpr float LightBombLeast = 0.1f;
constexpr float LightBombFade = 0.97f;
// Feeding stops at 2.0, but LightBombStart stores the power it is given, so this bounds stronger
// starts.
constexpr float LightBombCap = 5.0f;
constexpr float LightBombHeight = 180.0f;

} // namespace

float LightBombIntensity(const Task* task) {
    return task && task->auxWork ? TaskWorkView<LightBombView>(const_cast<AuxWork*>(task->auxWork))->intensity : 0.0f;
}

// An intensity of 0.1 gives 5.5 degrees and 2.0 gives 53; above 3.48 the result passes 90.
float LightBombConeDegrees(float shown) { return 25.0f * shown + 3.0f; }

Task* LightBombNearest(const KwVector* position, float* distance) {
    Task* nearest = nullptr;
    // Also the search limit: with no bomb nearer than this, the distance comes back as 100000, so
    // callers must test the returned task instead.
    float best = 100000.0f;
    for (int n = LightBombFirstSlot; n < LightBombFirstSlot + LightBombSlotCount; ++n) {
        Task* t = LightBombState.tasks[n];
        if (!SlotBusy(n) || !t || !t->work) continue;
        const TaskVector& at = t->work->position;
        const float dx = at.x - position->x, dy = at.y - position->y, dz = at.z - position->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    if (distance) *distance = best;
    return nearest;
}

bool LightBombSlotFree(int slot) { return !SlotBusy(slot); }

int LightBombFreeSlot() {
    for (int n = LightBombFirstSlot; n < LightBombFirstSlot + LightBombSlotCount; ++n)
        if (!SlotBusy(n)) return n;
    return -1;
}

void LightBombFeed(Task* bomb, float strength) {
    if (!bomb || !bomb->auxWork) return;
    float& i = IntensityOf(bomb);
    // A bomb already above the limit is left as it is rather than pulled down; 1.5 fed with 0.8
    // becomes 2.0.
    if (i < LightBombMost) i = std::min(i + strength, LightBombMost);
}

float LightBombPower(const Task* task) { return LightBombIntensity(task); }

Task* LightBombStart(int slot, const KwVector* position, float power, Task* parent) {
    // Checks the range but not the busy bit, so the caller must pass a slot that is free.
    if (slot < LightBombFirstSlot || slot >= LightBombFirstSlot + LightBombSlotCount || !position) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork | TaskWithAuxWork, LightBombExec, parent)
                        : TaskCreateWithWork(3, "LightBombExec", LightBombExec, TaskWithWork | TaskWithAuxWork);
    if (!task) return nullptr;
    // The destructor is not set yet, so giving up here leaves the slot table untouched.
    if (!task->work || !task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    task->display = LightBombDisplay;
    task->destructor = Stage55LightBombDestruct;
    LightBombState.busy |= 1u << slot;
    // Exec, display and destructor find their light through this byte.
    task->work->subMode = static_cast<std::uint8_t>(slot);
    IntensityOf(task) = power;
    task->work->position = {position->x, position->y, position->z};
    LightBombState.tasks[slot] = task;
    return task;
}

void Stage55LightBombCreate(const KwVector* position, const KwVector*, float strength, float) {
    if (!position) return;
    const float added = 0.1f * strength;
    // The strength must exceed 1 to have an effect; 15 adds 1.5.
    if (added <= LightBombLeast) return;
    // The nearest burning bomb takes the blast.
    if (Task* nearest = LightBombNearest(position, nullptr)) {
        LightBombFeed(nearest, added);
        return;
    }
    const int slot = LightBombFreeSlot();
    if (slot < 0) return;
    LightBombStart(slot, position, std::min(added, LightBombMost), LightBombParent);
}

void LightBombExec(Task* task) {
    TaskWork* w = task->work;
    float& i = IntensityOf(task);
    // Covers half the remaining gap, using the intensity before this frame's fade. From a shown 0
    // with 2.0 stored, the light shows 1.0, then 1.47, so it swells instead of popping on.
    w->scale.x += (i - w->scale.x) * 0.5f;
    i *= LightBombFade;
    const int n = w->subMode;
    if (n < LightBombFirstSlot + LightBombSlotCount) {
        // Claims the slot again every frame, which also enters tasks that did not come through
        // LightBombStart.
        LightBombState.tasks[n] = task;
        LightBombState.busy |= 1u << n;
    }
    if (i > LightBombCap) i = LightBombCap;
    if (i < LightBombLeast) TaskMarkFree(task);
}

void LightBombDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int n = w->subMode;
    // The bound is the number of lights, not the bomb slots, because tasks of other stages may use
    // other lights.
    if (n >= kKwLightCount) return;
    const float shown = w->scale.x;
    const KwMatrix* view = kwGetCurrentMatrix();
    KwVector down = {0.0f, -1.0f, 0.0f};
    KwVector direction = {};
    kwTransformVector(&down, &direction, view);
    // Brightness stops at 1 while the cone goes on widening: a shown 2.0 has the full colour at 53
    // degrees, a shown 0.5 half of it at 15.5.
    const float c = std::min(shown, 1.0f);
    const KwVector point = {w->position.x, w->position.y + LightBombHeight, w->position.z};
    KwVector at = {};
    kwTransformPoint(view, &at, &point, 0);
    const float degrees = LightBombConeDegrees(shown);
    // Beyond 90 degrees (never in the dark arena, where S stays at most 2) the
    // light shines all round.
    const bool spot = degrees > 0.0f && degrees <= 90.0f;
    // Constant, linear and square distance terms; at 700 units the last two add 0.5 each, for a
    // sum of 2.
    const float attenuation[3] = {1.0f, 0.0007142857f, 0.0000010204081f};
    const float colour[3] = {c, c, 0.9f * c};
    LightSpotApply(n, at, direction, degrees * 3.14159265358979f / 180.0f, spot, attenuation, colour);
}

void LightSpotApply(int n, const KwVector& at, const KwVector& direction, float coneRadians, bool spot,
                    const float attenuation[3], const float colour[3]) {
    KwLightTable& lights = kwLightTable();
    if (n < 0 || n >= kKwLightCount || !lights.records[n]) return;
    const float cosine = std::cos(coneRadians);
    float* f = lights.records[n]->f;
    f[KwLightRecord::kAngleCoef] = spot ? 0.0f : 1.0f;
    // With the constant term 0, the falloff is x(x - cosine) / (1 - cosine) for an angle of cosine
    // x: 0 at the cone's edge and 1 on its axis. A spot needs a cone above zero, or the divisor
    // vanishes.
    f[KwLightRecord::kAngleCoef + 1] = spot ? -cosine / (1.0f - cosine) : 0.0f;
    f[KwLightRecord::kAngleCoef + 2] = spot ? 1.0f / (1.0f - cosine) : 0.0f;
    f[KwLightRecord::kConeCos] = cosine;
    for (int k = 0; k < 3; ++k) f[KwLightRecord::kDistCoef + k] = attenuation[k];
    lights.mask |= 1u << n;
    kwSetLightVector(n, direction.x, direction.y, direction.z);
    kwSetLightColor(n, colour[0], colour[1], colour[2]);
    f[KwLightRecord::kPosition] = at.x;
    f[KwLightRecord::kPosition + 1] = at.y;
    f[KwLightRecord::kPosition + 2] = at.z;
    // Comes last so that the upload sees the position, colour and coefficients written above.
    kwApplyLight(n);
}

void PlayerLampSpot(const KwMatrix* view, const TaskWork* w, float drop, int light, float quadratic) {
    if (!w || !view) return;
    KwVector d = {-1.0f, drop, 0.0f};
    // Cannot be zero, since x is -1. A drop of -0.2 gives about (-0.981, -0.196, 0).
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    d = {d.x / length, d.y / length, 0.0f};
    const Angle turn = static_cast<Angle>(0x8000 - w->rotation[1]);
    // A yaw of 0x8000 needs no turn, so the matrix work is skipped.
    if ((turn & 0xFFFF) != 0) {
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, turn);
        KwVector turned = {};
        kwTransformVector(&d, &turned, &m);
        d = turned;
    }
    KwVector direction = {};
    kwTransformVector(&d, &direction, view);
    const KwVector above = {w->position.x, w->position.y + 10.0f, w->position.z};
    KwVector at = {};
    kwTransformPoint(view, &at, &above, 0);
    // Direction has unit length and is already in view space, so this steps back exactly 8 units
    // along the beam.
    at = {at.x - 8.0f * direction.x, at.y - 8.0f * direction.y, at.z - 8.0f * direction.z};
    const float attenuation[3] = {1.0f, 0.0f, quadratic};
    const float colour[3] = {1.0f, 1.0f, 0.8f};
    LightSpotApply(light, at, direction, 0.6108652f, true, attenuation, colour);
}

void Stage55LightBombDestruct(Task* task) {
    // Without its work a task has no slot number; -1 makes the function leave the lights and slots
    // alone.
    const int n = task->work ? task->work->subMode : -1;
    if (n < 0 || n >= LightBombFirstSlot + LightBombSlotCount) return;
    kwLightTable().mask &= ~(1u << n);
    // Compared first so that an entry now naming another task is kept.
    if (LightBombState.tasks[n] == task) LightBombState.tasks[n] = nullptr;
    LightBombState.busy &= ~(1u << n);
}
