// The dragonfly swarm (KAZANI): 1 to 256 dragonflies wandering in a box around
// the placement, each steering toward its own goal with spurts of thrust,
// picking a new goal when near it or when its life runs out.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"

#include <algorithm>
#include <cmath>

namespace {

using tolvery::Rand;
using tolvery::UnitsPerDegree;
using tolvery::Wave;

float KazaniDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float KazaniLength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Moves an angle 30 percent of the way to another, at most 0.3 * limit a call. The 16-bit cast
// picks the short way round: from 0xF000 to 0x1000 the difference is +0x2000, cut to a limit of
// 0x444 (1092), which gives a step of 327. Differences under 4 truncate to no step, and the result
// is not wrapped back to 16 bits.
std::int32_t KazaniSmooth(std::int32_t from, std::int32_t to, std::int32_t limit) {
    const std::int32_t d = std::clamp<std::int32_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from)), -limit, limit);
    return from + static_cast<std::int32_t>(0.3f * static_cast<float>(d));
}

// The frame of one fly's body; false when it lies more than 25 units behind the camera.
bool FlyFrame(const TaskWork*, const KazaniFly& f, int i) {
    const KwVector p = {f.position[0], f.position[1], f.position[2]};
    KwVector view = {};
    kwTransformPoint(kwGetCurrentMatrix(), &view, &p, 0);
    // The test comes before the matrix is touched, so a rejected fly leaves the current matrix as
    // it was.
    if (view.z > 25.0f) return false;
    // Each index runs 55 frames ahead of the one before, so the flies do not bob in unison.
    // SwarmDraw uses the same offset for the wing beat.
    const std::uint32_t t = GameFrameCount + 55u * static_cast<std::uint32_t>(i);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, p.x, p.y + 12.0f * kwGetSine(Wave(256, t + 64)), p.z);
    kwRotateMatrixY(m, static_cast<Angle>(f.yaw));
    kwRotateMatrixX(m, static_cast<Angle>(static_cast<std::int32_t>(12.0f * UnitsPerDegree * kwGetSine(Wave(256, t))) -
                                          f.pitch - 0x200));
    kwRotateMatrixZ(m, static_cast<Angle>(f.roll + static_cast<std::int32_t>(15.0f * UnitsPerDegree * kwGetSine(Wave(224, t)))));
    return true;
}

void SwarmDraw(Task* task, bool wings) {
    const KazaniSwarm* s = KazaniSwarmOf(task);
    if (!s || !s->flies) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    // Fly positions and goals are relative to the placement and its Y turn, so this one frame
    // serves the whole swarm. rotation[0] is left out because it carries the fly count.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(TolveryTexList());
    for (int i = 0; i < s->count; ++i) {
        kwPushMatrixStack();
        if (FlyFrame(w, s->flies[i], i)) {
            if (!wings) {
                EpDrawModel(TolveryModel(TqDflyBody));
            } else {
                const std::uint32_t t = GameFrameCount + 55u * static_cast<std::uint32_t>(i);
                const auto beat = static_cast<std::int32_t>(20.0f * UnitsPerDegree * kwGetSine(Wave(0x2E00, t)));
                kwPushMatrixStack();
                kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(beat));
                kwDrawGcModel(TolveryModel(TqDflyWingA));
                kwPopMatrixStack();
                kwPushMatrixStack();
                kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(-beat));
                kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x8000));
                kwDrawGcModel(TolveryModel(TqDflyWingB));
                kwPopMatrixStack();
            }
        }
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void KazaniDisplay(Task* task) { SwarmDraw(task, false); }
void KazaniWingDisplay(Task* task) { SwarmDraw(task, true); }

void KazaniFree(Task* task) {
    if (KazaniSwarm* s = KazaniSwarmOf(task)) {
        // The fly array goes first, since its only pointer lives in the swarm block.
        MemFree(s->flies, __FILE__, __LINE__);
        MemFree(s, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

void KazaniExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (FrozenPlayersMask) return;
    const TaskWork* w = task->work;
    KazaniSwarm* s = KazaniSwarmOf(task);
    for (int i = 0; i < s->count; ++i) {
        KazaniFly& f = s->flies[i];
        // Taken before SwarmSteer gets the fly, so the smoothing at the end starts from last
        // frame's angles whatever the steering writes.
        const std::int32_t oldPitch = f.pitch, oldYaw = f.yaw, oldRoll = f.roll;
        const float ahead[3] = {f.position[0] + f.velocity[0], f.position[1] + f.velocity[1], f.position[2] + f.velocity[2]};
        // Measures how much closer one more step at the present velocity brings the fly: 100 units
        // from the goal and flying straight at it at speed 2 gives 2. Small or negative values
        // mean it is stalling or drifting away, which makes a new burst possible.
        const float approach = KazaniDistance(f.target, f.position) - KazaniDistance(f.target, ahead);
        if (f.burst != 0) {
            --f.burst;
            f.pull += 0.005f;
        }
        if (approach < 0.1f && Rand() < 0.1f && f.burst == 0) {
            // A draw of 0.5 gives 12 frames of burst. The frame that starts a burst skips the drag
            // below; the burst frames after it have drag again.
            f.burst = 6 + static_cast<std::int32_t>(Rand() * 12.0f);
        } else {
            f.velocity[0] *= 0.98f;
            f.velocity[1] *= 0.98f * 0.99f;
            f.velocity[2] *= 0.98f;
        }
        SwarmSteer(&f);
        // Without new additions pull halves in about 14 frames, so the 0.5 that each new goal adds
        // works as a push that fades.
        f.pull *= 0.95f;
        for (int k = 0; k < 3; ++k) f.position[k] += f.velocity[k];
        const float speed = KazaniLength(f.velocity);
        // The cap follows the move, so it limits the next frame's step. All three axes shrink by
        // one factor, which keeps the direction.
        if (speed > 3.0f)
            for (float& v : f.velocity) v *= 3.0f / speed;
        if (KazaniDistance(f.position, f.target) < 70.0f) {
            KazaniParticleReset(w, &f);
            // The count falls only on frames spent away from the goal. As the test reads it before
            // the decrement, a count of 120 lasts 120 checks and the next one picks a new goal.
            f.burst = static_cast<std::int32_t>(Rand() * 10.0f);
        } else if (f.retarget-- <= 0) {
            KazaniParticleReset(w, &f);
        }
        // A fly that hardly moves has no usable direction, so it keeps its old pitch and yaw.
        // Otherwise they follow the velocity, with 10430.4 turning radians into angle units and
        // the pitch held to about 20 degrees up or down.
        std::int32_t pitch = oldPitch, yaw = oldYaw;
        if (KazaniLength(f.velocity) > 0.001f) {
            const float flat = std::sqrt(f.velocity[0] * f.velocity[0] + f.velocity[2] * f.velocity[2]);
            pitch = std::clamp(static_cast<std::int32_t>(std::atan2(f.velocity[1], flat) * 10430.4f), -0xE38, 0xE38);
            yaw = static_cast<std::int32_t>(std::atan2(f.velocity[0], f.velocity[2]) * 10430.4f);
        }
        f.pitch = KazaniSmooth(oldPitch, pitch, 0x5B0);
        f.yaw = KazaniSmooth(oldYaw, yaw, 0x444);
        f.roll = KazaniSmooth(oldRoll, f.roll, 0x5B0);
    }
}

} // namespace

KazaniSwarm* KazaniSwarmOf(const Task* task) { return task ? static_cast<KazaniSwarm*>(task->userData.pointer) : nullptr; }

// Picks a goal in the placement's own space and renews the fly's push and lifetime. It leaves
// position, velocity and burst alone, so it can be used in mid-flight as well as at the start.
void KazaniParticleReset(const TaskWork* w, KazaniFly* f) {
    const float a = (Rand() - 0.5f) * 1.9f;
    const float b = (Rand() - 0.5f) * 2.0f;
    const auto k = static_cast<std::int32_t>(Rand() * 16.0f);
    KwMatrix m = kwIdentityMatrix();
    // Only quarter turns come out (k = 5 gives 0x4000), so a goal lies in one of two upright
    // planes crossing at the centre. Scaling after the turn lets each axis use its own extent of
    // the box.
    kwRotateMatrixY(&m, static_cast<Angle>((k * 0x4000) & 0xFFFF));
    const KwVector v = {0.0f, b, a};
    KwVector g = {};
    kwTransformVector(&v, &g, &m);
    f->target[0] = g.x * w->scale.x;
    f->target[1] = g.y * w->scale.y;
    f->target[2] = g.z * w->scale.z;
    f->pull += 0.5f + Rand() * 0.01f;
    f->retarget = 120 + static_cast<std::int32_t>(Rand() * 1000.0f);
}

void KAZANI(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* s = static_cast<KazaniSwarm*>(MemCalloc(1, sizeof(KazaniSwarm), __FILE__, __LINE__));
    if (!s) return;
    // The low byte of rotation[0] gives the count, less one: 0 makes one fly, 0xFF makes 256. The
    // added one also means the array is never empty.
    s->count = (w->rotation[0] & 0xFF) + 1;
    s->flies = static_cast<KazaniFly*>(MemCalloc(static_cast<std::size_t>(s->count), sizeof(KazaniFly), __FILE__, __LINE__));
    if (!s->flies) {
        // The init runs again at the next update.
        MemFree(s, __FILE__, __LINE__);
        return;
    }
    for (int i = 0; i < s->count; ++i) {
        KazaniFly& f = s->flies[i];
        KazaniParticleReset(w, &f);
        // Starting points spread wider than goals: a draw of 1 lands at 1.25 times the scale,
        // while goals reach about 1 times at most.
        f.position[0] = (Rand() - 0.5f) * 2.5f * w->scale.x;
        f.position[1] = (Rand() - 0.5f) * 2.5f * w->scale.y;
        f.position[2] = (Rand() - 0.5f) * 2.5f * w->scale.z;
        for (float& v : f.velocity) v = (Rand() - 0.5f) * 2.0f * 0.1f;
        f.burst = 20;
        f.pull += Rand() * 0.1f;
    }
    // The swarm is handed to the task only when it is complete, so the handlers set below never
    // see a half-built one.
    task->userData.pointer = s;
    task->exec = KazaniExec;
    task->display = KazaniDisplay;
    task->displaySorted = KazaniWingDisplay;
    task->destructor = KazaniFree;
    w->timer = 0;
}
