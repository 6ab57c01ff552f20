#include "src/stg25_Cryptel/SandglassDoor.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

namespace {
float DoorCos(std::int32_t a) { return kwGetCosine(static_cast<Angle>(a)); }
} // namespace

float SandglassDoorOpening(const SandglassDoorTiming& t, std::int32_t counter, float s) {
    return (1.0f - DoorCos(counter * t.openStep)) * 48.0f * s;
}

float SandglassDoorCloseStart(const SandglassDoorTiming& t, float runTime) {
    return runTime * 0.0667f + static_cast<float>(t.openCounts);
}

float SandglassDoorRattle(const SandglassDoorTiming& t, std::int32_t counter, float s, float amplitude) {
    return 48.0f * s + DoorCos((counter - t.openCounts) * 0x8000) * amplitude;
}

SandglassDoorClosing SandglassDoorClose(const SandglassDoorTiming& t, std::int32_t counter, float runTime, float s) {
    SandglassDoorClosing c = {};
    const float start = SandglassDoorCloseStart(t, runTime);
    const float span = std::trunc(runTime - start);
    c.step = span / 16.0f;
    c.into = static_cast<std::int32_t>(static_cast<float>(counter) - start);
    c.steps = static_cast<std::int32_t>(c.step);
    std::int32_t period = c.steps;
    if (period < 15) period = std::max(static_cast<std::int32_t>(2.0f * c.step), 15);
    c.dust = c.into % period == 0;
    // A run too short to leave a closing span (a step of 0 or less) has no
    // steps to sink through: the door is shut rather than divided by 0.
    if (!(c.step > 0.0f)) {
        c.drop = 48.0f * s;
        c.offset = 0.0f;
        return c;
    }
    const float e = static_cast<float>(c.into);
    const float q = std::trunc(e / c.step);
    const float r = e - std::floor(e / c.step) * c.step;
    c.drop = 3.0f * s * q + 3.0f * s * (1.0f - DoorCos(static_cast<std::int32_t>(r / c.step * 16384.0f)));
    c.offset = std::max(48.0f * s - c.drop, 0.0f);
    return c;
}

// ---- Sight tests ------------------------------------------------------------------------------

int DoorSightCrossesUprightLocal(const KwVector& p, const KwVector& c, float s) {
    if (!((p.z < 0.0f && c.z > 0.0f) || (p.z > 0.0f && c.z < 0.0f))) return 0;
    const float t = -c.z / (p.z - c.z);
    const float x = c.x + (p.x - c.x) * t, y = c.y + (p.y - c.y) * t;
    const float half = 25.0f * s + 5.0f;
    return x > -half && x < half && y > -10.0f && y < 50.0f * s ? 1 : 0;
}

int DoorSightCrossesFlatLocal(const KwVector& p, const KwVector& c, float s) {
    if (!((p.y < 0.0f && c.y > 0.0f) || (p.y > 0.0f && c.y < 0.0f))) return 0;
    const float t = -c.y / (p.y - c.y);
    const float x = c.x + (p.x - c.x) * t, z = c.z + (p.z - c.z) * t;
    const float half = 25.0f * s + 5.0f;
    return x > -half && x < half && z > -half && z < half ? 1 : 0;
}

int KeyDoorSightLocal(const KwVector& p, const KwVector& c) {
    if (c.z == p.z || c.z * p.z > 0.0f) return 0;
    const float t = -c.z / (p.z - c.z);
    const float x = c.x + (p.x - c.x) * t, y = c.y + (p.y - c.y) * t;
    return x > -30.0f && x < 30.0f && y > -10.0f && y < 50.0f ? 1 : 0;
}

KwVector DoorLocalPoint(const KwVector& world, const KwVector& at, std::int32_t yaw) {
    const float dx = world.x - at.x, dy = world.y - at.y, dz = world.z - at.z;
    // Turn by minus the yaw about y.
    const float sn = kwGetSine(static_cast<Angle>(-yaw)), cs = kwGetCosine(static_cast<Angle>(-yaw));
    return {dx * cs + dz * sn, dy, -dx * sn + dz * cs};
}

namespace {
// The player and camera of the screen being drawn, in the door's frame.
bool DoorSightPoints(Task* door, KwVector& p, KwVector& c) {
    if (!door || !door->work) return false;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    const TaskWork* pw = PlayerTaskWorks[screen];
    const CameraView* view = CameraViews[screen];
    if (!pw || !view) return false;
    const TaskWork* w = door->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    p = DoorLocalPoint({pw->position.x, pw->position.y, pw->position.z}, at, w->rotation[1]);
    c = DoorLocalPoint(view->pos, at, w->rotation[1]);
    return true;
}
} // namespace

int DoorSightCrossesUpright(Task* door) {
    KwVector p, c;
    return DoorSightPoints(door, p, c) ? DoorSightCrossesUprightLocal(p, c, door->work->scale.x) : 0;
}

int DoorSightCrossesFlat(Task* door) {
    KwVector p, c;
    return DoorSightPoints(door, p, c) ? DoorSightCrossesFlatLocal(p, c, door->work->scale.x) : 0;
}

int KeyDoorSeeThrough(Task* door) {
    KwVector p, c;
    return DoorSightPoints(door, p, c) ? KeyDoorSightLocal(p, c) : 0;
}

// ---- Collision child, shake, loudness ---------------------------------------------------------

void DoorChildExec(Task* child) {
    const Task* parent = child ? child->parent : nullptr;
    if (!parent || !parent->work || !child->work) return;
    child->work->position = parent->work->position;
    child->work->rotation[1] = parent->work->rotation[1];
    ColliRegister(child);
}

float DoorShakeStrength(float d) { return d > 1.0f ? 8.0f / d : 8.0f; }

namespace {
float DoorDistanceTo(const TaskWork* a, const TaskWork* b) {
    const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
                dz = a->position.z - b->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DoorShakeCamera(int player, float s) {
    CameraBlock& camera = CameraBlocks[player];
    if (camera.shakeMode != 0 && camera.shakeTimer > 0 && s < camera.shakeAmplitude) return;
    camera.shakeAmplitude = s;
    camera.shakeMode = 1;
    camera.shakeTimer = 2;
}
} // namespace

void DoorShake(Task* door) {
    if (!door || !door->work || !PlayerTaskWorks[0]) return;
    int player = 0;
    float d = DoorDistanceTo(door->work, PlayerTaskWorks[0]);
    if (TwoPlayerMode && PlayerTaskWorks[1]) {
        const float d1 = DoorDistanceTo(door->work, PlayerTaskWorks[1]);
        if (d1 < d) {
            d = d1;
            player = 1;
        }
    }
    DoorShakeCamera(player, DoorShakeStrength(d));
}

void KeyDoorShake(Task* door) {
    if (!door || !door->work || !PlayerTaskWorks[0]) return;
    DoorShakeCamera(0, DoorShakeStrength(DoorDistanceTo(door->work, PlayerTaskWorks[0])));
}

int NearestPlayerLoudness(const Task* task, float range, int* volume) {
    if (!task || !task->work || range <= 0.0f) return 0;
    int found = 0, best = 0;
    for (int p = 0; p < (TwoPlayerMode ? 2 : 1); ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const float d = DoorDistanceTo(task->work, pw);
        if (d > range) continue;
        const int v = static_cast<int>((range - d) * 150.0f / range - 90.0f);
        if (!found || v > best) best = v;
        found = 1;
    }
    if (found && volume) *volume = best;
    return found;
}

void LoudnessSe(Task* owner, float range) {
    int v = 0;
    if (!NearestPlayerLoudness(owner, range, &v)) return;
    SeRequest(2, owner, 0, 0);
    SeSetVolume(owner, -1, v);
}

void LoudnessSeTimed(Task* owner, const void* token, int frames, float range) {
    int v = 0;
    if (!NearestPlayerLoudness(owner, range, &v)) return;
    SeRequestTimed(0x1016, token, 1, 0, frames);
    SeSetVolume(token, -1, v);
}
