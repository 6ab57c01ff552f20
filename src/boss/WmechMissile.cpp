// The guard robots' missiles: hanging in the rack until launched, a kick
// sideways out of the rack, a cubic curve to where the player stood, a smoke
// trail, and an explosion on the floor, outside the arena or on contact; the
// launch burst and the missile smoke segments.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves missile tasks through their phases and leaves bursts and smoke behind. While mode is 0 the
// update copies the tube's position and the robot's angles; WmechMissileLaunch stores a fixed
// target and sets mode 1, after which each update moves the missile, turns it to face its movement
// and then looks for hits. An explosion puts TaskFree in the task's exec, and that value marks the
// missile as finished for the other functions. Smoke segments are not children of the missile, so
// the trail can outlast it.
constexpr const char* MissileSource = "b_wmech_missile";
constexpr int MissileSmokeRows = 16;

const CollisionShape MissileShape = {
    0, ColliFormSphere, 0, 0xA7, 0x600, {0.0f, 2.0f, 3.5f}, 4.0f, 6.0f, 0.0f, 0, 0, 0, 0x4000};

WmechMissileWork* MissileOf(Task* task) { return reinterpret_cast<WmechMissileWork*>(task->velocityWork); }

// Flight and collision can both call this in one update; the test lets only the first call make
// the sound and the explosion.
void MissileExplode(Task* task) {
    if (task->exec == TaskFree) return;
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4019, at, nullptr, 0, 60);
    const KwVector p = WmechKw(w->position);
    ExplosionCreate(&p, 4);
    task->exec = TaskFree;
}

// Cubic Bezier curve over the four points at c: t = 0 gives c[0] and t = 1 gives c[3]. At 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8, so the inner points pull the path without generally lying on
// it.
KwVector Bezier(const KwVector* c, float t) {
    const float s = 1.0f - t;
    const float a = s * s * s, b = 3.0f * t * s * s, d = 3.0f * t * t * s, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y,
            a * c[0].z + b * c[1].z + d * c[2].z + e * c[3].z};
}

void MissileFlight(Task* task) {
    TaskWork* w = task->work;
    WmechMissileWork* m = MissileOf(task);
    // The position before the move has to be kept: the facing, the smoke segment and the speed
    // after the curve all come from the difference to it.
    const KwVector p = WmechKw(w->position);
    const float s = m->speed;
    if (w->subMode == 0) {
        w->timer = 5;
        // At yaw 0 the turned vector is (-1, -1, 1), a diagonal between forward and one side; y is
        // dropped, so the kick keeps its height. rotation[1] still holds the launch heading here,
        // as the facing is written only further down.
        const KwVector d = WmechTurnY({-1.0f, -1.0f, -1.0f}, w->rotation[1] + 0x4000);
        m->velocity = {0.8f * s * d.x, 0.0f, 0.8f * s * d.z};
        // The burst multiplies this direction by fixed distances, so it needs unit length.
        const KwVector n = EffToLength(m->velocity, 1.0f);
        WmechLaunchBurstCreate(task, &p, &n);
        // The next test is not an else, so the first kick step follows in this same update.
        w->subMode = 1;
    }
    if (w->subMode == 1) {
        w->position.x += m->velocity.x;
        w->position.z += m->velocity.z;
        // The test sees the value before the decrement, so a timer of 5 gives six kick steps
        // before the curve is laid out.
        if (w->timer-- == 0) {
            const KwVector at = WmechKw(w->position);
            const KwVector toTarget = EffSub(m->target, at);
            // Half the way to the target, swung about y by yawOffset, gives the first inner point;
            // the second lies halfway from there to the target. Without an offset and with the
            // target 100 units off, they lie at 50 and 75 on the straight line.
            const KwVector h = WmechTurnY(EffScale(toTarget, 0.5f), m->yawOffset);
            const KwVector mid = EffAdd(at, h);
            m->control[0] = at;
            m->control[1] = mid;
            m->control[2] = EffSub(mid, EffScale(EffSub(mid, m->target), 0.5f));
            m->control[3] = m->target;
            const float distance = EffLength(toTarget);
            m->t = 0.0f;
            if (distance > s) {
                // The step is measured on the straight distance: speed 2 over 100 units gives
                // 0.02, so about 50 updates. A swung path is longer and is flown faster on
                // average.
                m->dt = s / distance;
            } else {
                // A target at (or within one step of) the kicked point has no
                // curve to fly (its step would be unbounded, and the missile
                // would hang there): straight on at the kick's speed.
                m->dt = 0.0f;
                m->t = 2.0f;
            }
            w->subMode = 2;
        }
    } else if (w->subMode == 2) {
        if (m->t <= 1.0f) {
            w->position = WmechTv(Bezier(m->control, m->t));
            m->t += m->dt;
            // The last step on the curve becomes the velocity, so the missile flies straight on
            // past the target until the floor, the rim or a hit ends it.
            if (m->t > 1.0f) m->velocity = EffSub(WmechKw(w->position), p);
        } else {
            w->position = {w->position.x + m->velocity.x, w->position.y + m->velocity.y,
                           w->position.z + m->velocity.z};
        }
        const KwVector now = WmechKw(w->position);
        WmechMSmokeCreate(&p, &now);
    }
    const KwVector d = EffSub(WmechKw(w->position), p);
    // 10430.38 is 32768 / pi and turns radians into angle units: movement along +x gives about
    // 0x4000. The pitch is negated, so climbing makes rotation[0] negative.
    w->rotation[1] = static_cast<Angle>(std::atan2(d.x, d.z) * 10430.38f);
    w->rotation[0] = static_cast<Angle>(-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 10430.38f);
    // scale.x holds the arena radius: with 200 the missile explodes beyond 240 units from the
    // origin. Comparing squares saves a root.
    const float r = w->scale.x + 40.0f;
    if (w->position.y <= 0.0f || w->position.x * w->position.x + w->position.z * w->position.z > r * r)
        MissileExplode(task);
}

void MissileCollision(Task* task) {
    bool hit = ColliFindPlayerHit(task) != nullptr;
    while (!hit) {
        // Relies on each call giving a further hit. Hits without another party are passed over,
        // and the loop ends at the first that has one or when none are left.
        CollisionHit* h = ColliFindObjectHit(task);
        if (!h) break;
        hit = h->other != nullptr;
    }
    if (hit) MissileExplode(task);
    // Comes after the earlier hits have been read. WmechMissileExec returns before this while the
    // missile hangs in the rack, so only a launched missile is registered here.
    ColliRegister(task);
}

// ---- Launch burst: TaskWork mode, timer the counter, position; the
// direction in the second slot.

void LaunchBurstExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    const KwVector n = *reinterpret_cast<const KwVector*>(task->velocityWork);
    const KwVector zero = {0.0f, 0.0f, 0.0f};
    // The first update throws particles and sparks ahead along the direction; the later ones work
    // behind the start point and throw them backward.
    if (w->mode == 0) {
        const KwVector at = {w->position.x + 7.5f * n.x, w->position.y, w->position.z + 7.5f * n.z};
        BurstParticleCreate(&at, &zero, 2.0f);
        const KwVector v = {1.5f * n.x, 0.0f, 1.5f * n.z};
        for (int i = 0; i < 2; ++i) SpSparkCreate(&at, &v, 0.0f, -100000.0f);
        w->mode = 1;
        return;
    }
    // A timer of 5 gives four updates of back blast, and the fifth ends the task. Testing for 0
    // first keeps the counter from being taken below it.
    if (w->timer == 0 || --w->timer == 0) {
        task->exec = TaskFree;
        return;
    }
    const KwVector at = {w->position.x - 4.0f * n.x, w->position.y, w->position.z - 4.0f * n.z};
    // The factor lies between 1.5 and 3, so the backward sparks vary in speed.
    const float k = 1.5f + 1.5f * WmechRandUnit();
    const KwVector spark = EffScale(n, -k);
    SpSparkCreate(&at, &spark, 0.0f, -100000.0f);
    const KwVector sink = EffScale(n, -0.3f);
    DustPtclSink(&at, &sink, 3.0f);
    BurstParticleCreate(&at, &zero, 2.0f);
}

// ---- Missile smoke ----

// One smoke quad's four strip corners.
void SmokeQuad(KwTexturedVertex* q, float half, bool upright, float length, float v0, float v1) {
    const std::uint32_t c = 0xFFFFFFFFu;
    if (upright) {
        q[0] = {0.0f, half, 0.0f, 0.0f, v0, c};
        q[1] = {0.0f, -half, 0.0f, 0.0f, v1, c};
        q[2] = {0.0f, half, length, 1.0f, v0, c};
        q[3] = {0.0f, -half, length, 1.0f, v1, c};
    } else {
        q[0] = {-half, 0.0f, 0.0f, 0.0f, v0, c};
        q[1] = {half, 0.0f, 0.0f, 0.0f, v1, c};
        q[2] = {-half, 0.0f, length, 1.0f, v0, c};
        q[3] = {half, 0.0f, length, 1.0f, v1, c};
    }
}

// The flat and the upright quad of a trail as one strip: the second joined by
// repeating the first's last corner and its own first, two empty triangles that
// keep its winding. One draw in place of two, each with its own state setup.
void SmokeCross(float half, float length, float v0, float v1) {
    KwTexturedVertex strip[10];
    SmokeQuad(strip, half, false, length, v0, v1);
    SmokeQuad(strip + 6, half, true, length, v0, v1);
    // The quads fill entries 0 to 3 and 6 to 9, so both must be written before the two joining
    // entries are copied from them.
    strip[4] = strip[3];
    strip[5] = strip[6];
    kwDrawTexturedStrip(strip, 10);
}

} // namespace

Task* WmechMissileCreate(Task* robot, const KwVector* tube, const std::int32_t* robotAngles, float arenaRadius) {
    if (!robot || !tube || !robotAngles) return nullptr;
    Task* task = WmechChildWithRecord(robot, WmechMissileExec, sizeof(WmechMissileWork), MissileSource, 90);
    if (!task) return nullptr;
    WmechMissileWork* m = MissileOf(task);
    // Both pointers are kept and read again on each update in the rack, the angles once more at
    // launch, so what they point to must stay valid until then.
    m->tube = tube;
    m->robotAngles = robotAngles;
    TaskWork* w = task->work;
    w->mode = 0;
    w->objectClass = 6;
    w->position = WmechTv(*tube);
    w->scale.x = arenaRadius;
    if (ColliInit(task, &MissileShape, 1, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    task->display = WmechMissileDisp;
    return task;
}

void WmechMissileLaunch(Task* missile, float x, float y, float z, std::int32_t yawOffset, float speed) {
    // A missile already due to be freed is refused, so it makes no launch sound.
    if (!missile || !missile->work || !missile->velocityWork || missile->exec == TaskFree) return;
    WmechMissileWork* m = MissileOf(missile);
    TaskWork* w = missile->work;
    // The kick takes its side from these angles. From here on the robot's turning no longer
    // affects the missile.
    for (int i = 0; i < 3; ++i) w->rotation[i] = m->robotAngles[i];
    m->target = {x, y, z};
    m->speed = speed;
    m->yawOffset = yawOffset;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x4000, at, nullptr, 0, 60);
    w->mode = 1;
    w->subMode = 0;
}

void WmechMissileExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    WmechMissileWork* m = MissileOf(task);
    if (w->mode == 0) {
        w->position = WmechTv(*m->tube);
        for (int i = 0; i < 3; ++i) w->rotation[i] = m->robotAngles[i];
        return;
    }
    MissileFlight(task);
    MissileCollision(task);
}

void WmechMissileDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y - 0.8f, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    // This fixed quarter turn comes last, so it acts on the model before the flight angles do.
    kwRotateMatrixY(m, 0x4000);
    kwResetChunkDrawState();
    kwDrawChunkModel(WmechMissileModel());
    kwPopMatrixStack();
}

Task* WmechLaunchBurstCreate(Task* missile, const KwVector* position, const KwVector* direction) {
    if (!position || !direction) return nullptr;
    Task* task = WmechChildWithRecord(missile, LaunchBurstExec, sizeof(KwVector), MissileSource, 300);
    if (!task) return nullptr;
    *reinterpret_cast<KwVector*>(task->velocityWork) = *direction;
    TaskWork* w = task->work;
    // The place is copied, so the burst stays where the kick began while the missile moves on.
    w->position = WmechTv(*position);
    w->mode = 0;
    w->timer = 5;
    return task;
}

Task* WmechMSmokeCreate(const KwVector* start, const KwVector* end) {
    if (!start || !end) return nullptr;
    Task* task = TaskCreateWithWork(3, "BossWmechMSmokeCExec", BossWmechMSmokeCExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->timer = 0;
    w->position = WmechTv(*start);
    const KwVector d = EffSub(*end, *start);
    KwAngles a = {0, 0, 0};
    DirectionToAngles(&d, &a);
    w->rotation[0] = a.x;
    w->rotation[1] = a.y;
    w->rotation[2] = a.z;
    // The segment is a fifth longer than the step it covers, so it reaches into the next one: 10
    // units are drawn as 12.
    w->scale.x = 1.2f * EffLength(d);
    task->display = WmechMSmokeDisp;
    task->destructor = EmptyFunc;
    return task;
}

void BossWmechMSmokeCExec(Task* task) {
    if (GameFreeze) return;
    if (++task->work->timer > 19) task->exec = TaskFree;
}

void WmechMSmokeDisp(Task* task) {
    const TaskWork* w = task->work;
    // Leaving here, before any drawing state is changed, means a failed push has nothing to undo.
    if (!kwPushMatrixStack()) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    kwSetTextureList(&WmechEffTexList);
    kwSetTextureIndex(1);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    // The 16 rows are spread over 20 frames: timer 10 gives row 8, with v from 0.5 to 0.5625. The
    // timer reaches 20 on the update that ends the task, which would give row 16, so the row is
    // held at 15.
    const int row = std::min(static_cast<int>(0.8f * static_cast<float>(w->timer)), MissileSmokeRows - 1);
    const float v0 = static_cast<float>(row) / MissileSmokeRows, v1 = static_cast<float>(row + 1) / MissileSmokeRows;
    SmokeCross(0.6f, w->scale.x, v0, v1);
    kwPopMatrixStack();
    EffFogSwitch(true);
}
