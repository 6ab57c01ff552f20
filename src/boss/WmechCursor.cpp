// The lock-on cursor of an aimed strafing pass and the rotary gun's fire
// along it: the cursor lies on the floor ahead of the robot within the gun's
// limits, follows player 1, damages what it touches and hits player 1 under
// the firing line; the controller under it fires tracers from the three
// barrels in turn with muzzle flashes, sparks and the gun's sound.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* CursorSource = "b_wmech_cursor";
constexpr const char* GunFireSource = "b_wmech_gunfire";

// The parameters of the gun's fire (one block for every robot).
constexpr int GunDrawStyle = 2;
// WmechGunCtrlExec compares before it counts up, so a value of 2 gives one shot in three frames:
// the timer is seen as 0, 1 and 2, fires on 2 and returns to 0.
constexpr int GunFireInterval = 2;
// Share of the whole path covered per frame. A shot that starts above the floor is at 0.98 of its
// path after 14 steps; the 15th takes it to 1.05, below the floor, where WmechGunBulletExec ends
// it.
constexpr float GunBulletStep = 0.07f;
constexpr float GunTailFactor = 0.4f;
// Both offsets are turned about the vertical axis by the barrel's angle, so the three barrels
// start on a circle of radius 2 around the muzzle and strike on one of radius 4 around the aim
// point.
constexpr KwVector GunBarrelStart = {2.0f, -0.2f, 0.0f};
constexpr KwVector GunBarrelEnd = {4.0f, 0.0f, 0.0f};
// A third of a turn, with 65536 units to the full turn: barrels 0, 1 and 2 stand at 0, 0x5555 and
// 0xAAAA.
constexpr std::int32_t GunBarrelPhase = 0x5555;
constexpr std::int32_t GunSpinStep = 0x1000;

const CollisionShape CursorShape = {0, ColliFormSphere, 0x70, 0xAF, 0, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0};

// Record kept behind the task's velocityWork pointer. The limits are copied, but position, angles
// and muzzle are borrowed pointers read on each run, so their owners must outlive the cursor.
// Index 1 of the limits bounds the yaw, upper[2] the pitch.
struct CursorWork {
    std::int32_t upper[3];
    std::int32_t lower[3];
    std::int32_t turnStep;
    float reach;
    const TaskVector* robotPosition;
    const std::int32_t* robotAngles;
    const KwVector* muzzle;
};
CursorWork* CursorOf(Task* task) { return reinterpret_cast<CursorWork*>(task->velocityWork); }

// Moves by at most step and lands exactly on the wanted angle: from 0x100 to 0x180 with step 0x40
// it gives 0x140, then 0x180, and then stays. The step must not be negative, or the clamp's bounds
// would be reversed.
std::int32_t StepToward(std::int32_t value, std::int32_t wanted, std::int32_t step) {
    const std::int32_t d = WmechSigned16(wanted - value);
    return value + std::clamp(d, -step, step);
}

// The yaw in rotation[1] is relative to the robot's heading, so the cursor swings with the robot
// even when its own angles rest. Pitch shortens the distance by its cosine: reach 100 at pitch
// 0x2000 (45 degrees) lands about 70.7 away. The height stays at 1.
void CursorPlace(TaskWork* w, const CursorWork* c) {
    const Angle a = c->robotAngles[1] + w->rotation[1];
    const float r = c->reach * kwGetCosine(w->rotation[2]);
    w->position = {c->robotPosition->x + r * kwGetSine(a), 1.0f, c->robotPosition->z + r * kwGetCosine(a)};
}

void CursorTrack(TaskWork* w, const CursorWork* c) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return;
    const float dx = p1->position.x - c->robotPosition->x, dz = p1->position.z - c->robotPosition->z;
    // The robot's heading is taken off so that the wanted yaw is in the same relative terms as
    // rotation[1] and its limits.
    const std::int32_t wanted = WmechSigned16(WmechAtan2(dx, dz) - c->robotAngles[1]);
    const std::int32_t yaw = StepToward(WmechSigned16(w->rotation[1]), wanted, c->turnStep);
    // Clamped after the step, so the yaw keeps inside the limits wherever player 1 stands; beyond
    // them the cursor waits at the edge.
    w->rotation[1] = std::clamp(yaw, c->lower[1], c->upper[1]);
    const float h = std::sqrt(dx * dx + dz * dz);
    // A player within reach gives pitch 0, which leaves the cursor at full reach. The pitch is set
    // at once in both branches, while the yaw is held to turnStep.
    if (h <= c->reach) {
        w->rotation[2] = 0;
    } else {
        const Angle pitch = WmechAtan2(c->robotPosition->y, h);
        w->rotation[2] = std::min(pitch, c->upper[2]);
    }
}

// Player 1 under the line from the muzzle down to the floor point below the cursor.
void CursorFiringLine(const TaskWork* w, const CursorWork* c) {
    TaskWork* p1 = PlayerTaskWorks[0];
    // A player higher than the muzzle cannot be under a line that falls from it, so the distance
    // is not even measured.
    if (!p1 || !c->muzzle || p1->position.y > c->muzzle->y) return;
    const KwVector floor = {w->position.x, 0.0f, w->position.z};
    const KwLine line = {floor, EffSub(*c->muzzle, floor)};
    const KwVector p = WmechKw(p1->position);
    // The line runs from the floor point in the direction of the muzzle; player 1 is marked when
    // closer than 10 to it, measured from the position point and not from a collision shape.
    if (kwGetPointLineDistance(&line, &p, nullptr) < 10.0f) p1->flags |= 0x0004;
}

// ---- Fire controller, bullets, flashes ----

struct GunCtrlWork {
    const KwVector* muzzle;
    const TaskVector* aim;
    // Points at rotation[0] of the cursor's work. The controller advances it, and CursorFlashDisp
    // reads the same field through its parent as the heading of the floor flashes.
    std::int32_t* spin;        // the cursor's barrel spin angle
    const KwVector* velocity;  // the robot's
    std::int32_t barrel;
    std::int32_t interval;
    std::int32_t timer;
};
GunCtrlWork* GunCtrlOf(Task* task) { return reinterpret_cast<GunCtrlWork*>(task->velocityWork); }

struct BulletWork {
    std::int32_t frame;
    const KwVector* muzzle;
    const TaskVector* aim;
    std::int32_t barrel;
    KwVector step;
    KwVector tail;
    // The shifted start and end of the shot, kept here: the muzzle and the
    // aim point belong to the robot and the cursor.
    KwVector start;
    KwVector end;
};
BulletWork* BulletOf(Task* task) { return reinterpret_cast<BulletWork*>(task->velocityWork); }

struct FlashWork {
    const KwVector* muzzle;
    KwVector offset;
};

struct CursorFlashWork {
    std::int32_t age;
    KwVector position;
    float size;
    float size2;
};

void DrawModelAt(KwModel* model, const KwVector& at, Angle heading, Angle pitch, const KwVector& scale) {
    // Nothing has been changed yet when the push fails, so the early return needs no pop; past
    // this point the pop at the end must be reached.
    if (!model || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, heading);
    kwRotateMatrixX(m, pitch);
    kwScaleCurrentMatrix(scale.x, scale.y, scale.z);
    kwResetChunkDrawState();
    kwDrawChunkModel(model);
    kwPopMatrixStack();
}

void BulletDisp(Task* task) {
    const BulletWork* b = BulletOf(task);
    if (!b || GunDrawStyle != 2) return;
    const KwVector d = {b->end.x - b->start.x, -b->start.y, b->end.z - b->start.z};
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const Angle heading = WmechAtan2(d.x, d.z);
    // 10430.38 is 65536 / (2 pi) and turns radians into angle units. The minus makes a falling
    // shot's pitch positive: 10 down over 10 along gives -pi/4, hence 0x2000.
    const Angle pitch = static_cast<Angle>(-std::atan2(d.y, flat) * 10430.38f);
    DrawModelAt(WmechTracerModel(), WmechKw(task->work->position), heading, pitch, {1.0f, 1.0f, 0.8f});
}

void GunFireDisp(Task* task) {
    const TaskWork* w = task->work;
    DrawModelAt(WmechFlashModel(w->mode & 1), WmechKw(w->position), w->rotation[1], w->rotation[0], WmechKw(w->scale));
}

void CursorFlashExec(Task* task) {
    if (GameFreeze) return;
    auto* f = reinterpret_cast<CursorFlashWork*>(task->velocityWork);
    // The age is tested before it is raised, so the flash lasts through ages 1, 2 and 3 and is
    // handed to TaskFree on the fourth run. CursorFlashDisp shows one model for each of these
    // ages.
    if (f->age++ >= 3) task->exec = TaskFree;
}

void CursorFlashDisp(Task* task) {
    const auto* f = reinterpret_cast<const CursorFlashWork*>(task->velocityWork);
    const int model = f->age <= 1 ? 0 : f->age == 2 ? 1 : 2;
    const Angle heading = task->parent && task->parent->work ? task->parent->work->rotation[0] : 0;
    DrawModelAt(WmechFlashModel(model), f->position, heading, 0, {f->size, f->size2, f->size});
}

} // namespace

// ---- The cursor ----

Task* WmechCursorCreate(const WmechCursorParams* params, Task* robot) {
    if (!params || !robot || !robot->work) return nullptr;
    Task* task = WmechChildWithRecord(robot, WmechCursorExec, sizeof(CursorWork), CursorSource, 108);
    if (!task) return nullptr;
    CursorWork* c = CursorOf(task);
    for (int i = 0; i < 3; ++i) {
        c->upper[i] = params->upper[i];
        c->lower[i] = params->lower[i];
    }
    c->turnStep = params->turnStep;
    c->reach = params->reach;
    // Addresses inside the robot's work, not copies: CursorPlace then follows the robot's walk and
    // turn with no update from outside.
    c->robotPosition = &robot->work->position;
    c->robotAngles = robot->work->rotation;
    c->muzzle = params->muzzle;
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 0;
    w->objectClass = 6;
    w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
    // Needs the reach and the robot pointers set above. It puts the cursor in place before its
    // shape is set up and before the first run.
    CursorPlace(w, c);
    if (ColliInit(task, &CursorShape, 1, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    task->display = WmechCursorDisp;
    return task;
}

void WmechCursorExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    const CursorWork* c = CursorOf(task);
    // Mode 1 hunts player 1. In another mode yaw and pitch return to 0 by turnStep per frame,
    // which brings the cursor back to straight ahead at full reach.
    if (w->mode == 1) {
        CursorTrack(w, c);
    } else {
        w->rotation[1] = StepToward(WmechSigned16(w->rotation[1]), 0, c->turnStep);
        w->rotation[2] = StepToward(WmechSigned16(w->rotation[2]), 0, c->turnStep);
    }
    // Must follow the angle changes and precede the rest: the collision entry, the firing line,
    // the sparks and the flash below all use this frame's position.
    CursorPlace(w, c);
    // Takes the hits one after another until none is left, so several objects touched in one frame
    // are all marked as damaged. The loop relies on ColliFindObjectHit giving null in the end.
    while (CollisionHit* hit = ColliFindObjectHit(task))
        if (hit->other && hit->other->work && hit->other->work->collision)
            hit->other->work->collision->flags |= ColliRecDamaged;
    ColliRegister(task);
    CursorFiringLine(w, c);
    const KwVector spark = WmechTurnY({1.0f, 0.5f, 0.0f}, static_cast<Angle>(65536.0f * WmechRandUnit()));
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    const float v[3] = {spark.x, spark.y, spark.z};
    SparkCreate(5, at, v);
    // Comes true on each sixth run: the timer is seen as 0 to 5, then set back to 0. The flash
    // copies the position, so it stays where it was laid while the cursor moves on.
    if (w->timer++ == 5) {
        WmechCursorFlashCreate(task, &w->position);
        w->timer = 0;
    }
}

void WmechCursorDisp(Task* task) {
    const TaskWork* w = task->work;
    DrawModelAt(WmechCursorModel(), WmechKw(w->position), 0, 0, {1.0f, 1.0f, 1.0f});
}

// ---- The rotary gun ----

void WmechGunCtrlCreate(Task* cursor, const WmechGunCtrlRecord* record) {
    if (!cursor || !cursor->work || !record) return;
    Task* task = WmechChildWithRecord(cursor, WmechGunCtrlExec, sizeof(GunCtrlWork), GunFireSource, 90);
    if (!task) return;
    GunCtrlWork* g = GunCtrlOf(task);
    g->muzzle = record->muzzle;
    g->aim = record->aim;
    g->spin = &cursor->work->rotation[0];
    g->velocity = record->velocity;
    g->interval = GunFireInterval;
}

void WmechGunCtrlExec(Task* task) {
    if (GameFreeze) return;
    GunCtrlWork* g = GunCtrlOf(task);
    // Without a muzzle or an aim point the whole run is skipped, including the barrel spin and the
    // sound.
    if (!g->muzzle || !g->aim) return;
    if (g->timer++ == g->interval) {
        g->timer = 0;
        WmechGunBulletCreate(task, g->muzzle, g->aim, g->barrel * GunBarrelPhase);
        const KwVector dir = EffToLength(EffSub(WmechKw(*g->aim), *g->muzzle), 1.0f);
        const float muzzle[3] = {g->muzzle->x, g->muzzle->y, g->muzzle->z};
        // A chance of 2 in 10 per shot for sparks; the flash and shot sound below have their own
        // chance of 1 in 3. Since shots come on each third frame, a flash appears about once in
        // nine frames.
        if (10.0f * WmechRandUnit() < 2.0f) {
            const float vx = g->velocity ? g->velocity->x : 0.0f, vz = g->velocity ? g->velocity->z : 0.0f;
            const float v[3] = {vx + 0.5f * dir.x, dir.y - 0.2f, vz};
            SparkCreate(6, muzzle, v);
        }
        if (3.0f * WmechRandUnit() < 1.0f) {
            const KwVector flashDir = WmechTurnY({0.0f, 0.0f, -1.0f}, *g->spin);
            const KwVector offset = {-2.0f, -0.1f, 0.0f};
            // The direction and the offset are locals and may be, as WmechGunFireCreate uses the
            // first during the call and copies the second. The muzzle is kept as a pointer and
            // must last.
            WmechGunFireCreate(g->muzzle, &flashDir, &offset);
            SeRequestAt(9, muzzle, nullptr, 0, 50);
        }
        g->barrel = (g->barrel + 1) % 3;
    }
    *g->spin += GunSpinStep;
    // Starting from 0 the spin takes the values 0x1000, 0x2000 and then 0, because 0x3000 is past
    // the limit.
    if (*g->spin > 0x24FF) *g->spin = 0;
    const float aim[3] = {g->aim->x, g->aim->y, g->aim->z};
    SeRepeatAt(10, aim, task, 1, 0, 5);
    SeAutoPan(task, 10);
}

Task* WmechGunBulletCreate(Task* controller, const KwVector* muzzle, const TaskVector* aim, std::int32_t barrelAngle) {
    if (!muzzle || !aim) return nullptr;
    Task* task = WmechChildWithRecord(controller, WmechGunBulletExec, sizeof(BulletWork), GunFireSource, 150);
    if (!task) return nullptr;
    BulletWork* b = BulletOf(task);
    b->muzzle = muzzle;
    b->aim = aim;
    b->barrel = barrelAngle;
    task->work->position = WmechTv(*muzzle);
    task->display = BulletDisp;
    return task;
}

void WmechGunBulletExec(Task* task) {
    if (GameFreeze) return;
    BulletWork* b = BulletOf(task);
    TaskWork* w = task->work;
    // Start and end are worked out anew on each run from the live muzzle and aim point, so a shot
    // in flight bends along when the robot or the cursor moves.
    b->start = EffAdd(*b->muzzle, WmechTurnY(GunBarrelStart, b->barrel));
    b->end = EffAdd(WmechKw(*b->aim), WmechTurnY(GunBarrelEnd, b->barrel));
    b->end.y = 0.0f;
    const KwVector span = {b->end.x - b->start.x, -b->start.y, b->end.z - b->start.z};
    b->step = EffScale(span, GunBulletStep);
    // The position comes from the frame count rather than from the last position, so the moving
    // ends add no drift. With the start 10 above the floor the height falls by 0.7 a frame: 0.2 at
    // frame 14, -0.5 at frame 15, where the shot ends.
    const KwVector at = EffAdd(b->start, EffScale(b->step, static_cast<float>(b->frame)));
    w->position = WmechTv(at);
    b->tail = EffAdd(at, EffScale(span, GunTailFactor));
    // The tail point lies 0.4 of the path ahead and passes the floor from frame 9 on (0.63 + 0.4 =
    // 1.03); from there it is held at the end point.
    if (b->tail.y < 0.0f) b->tail = b->end;
    ++b->frame;
    if (w->position.y < 0.0f) task->exec = TaskFree;
}

Task* WmechGunFireCreate(const KwVector* muzzle, const KwVector* direction, const KwVector* offset) {
    if (!muzzle || !direction || !offset) return nullptr;
    Task* task = TaskCreateWithWork(3, "WmechGunFireExecute", WmechGunFireExecute, TaskWithWork);
    if (!task) return nullptr;
    // The record is allocated apart from the task, so a failure here must free the task already
    // made. Zero-filled memory is then overwritten by the muzzle and offset below.
    auto* f = task->work ? static_cast<FlashWork*>(MemCalloc(1, sizeof(FlashWork), GunFireSource, 230)) : nullptr;
    if (!f) {
        TaskFree(task);
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(f);
    task->destructor = EmptyFunc;
    f->muzzle = muzzle;
    f->offset = *offset;
    TaskWork* w = task->work;
    w->position = WmechTv(*muzzle);
    w->scale = {0.6f + 0.6f * WmechRandUnit(), 0.6f + 0.6f * WmechRandUnit(), 0.6f + 0.6f * WmechRandUnit()};
    KwAngles a = {0, 0, 0};
    DirectionToAngles(direction, &a);
    w->rotation[0] = a.x;
    w->rotation[1] = a.y;
    // Chosen once here, so a flash keeps one look for its life. The value is 0 to 3, and
    // GunFireDisp uses its lowest bit to pick between two models.
    w->mode = static_cast<std::uint8_t>((GameFrameCount + static_cast<std::uint32_t>(4.0f * WmechRandUnit())) & 3u);
    task->display = GunFireDisp;
    return task;
}

void WmechGunFireExecute(Task* task) {
    if (GameFreeze) return;
    const auto* f = reinterpret_cast<const FlashWork*>(task->velocityWork);
    TaskWork* w = task->work;
    w->position = WmechTv(EffAdd(*f->muzzle, f->offset));
    // With the timer counted from 0, the third run ends the flash. Until then it is set to the
    // muzzle plus the offset on each run and so rides with the gun.
    if (w->timer++ > 1) task->exec = TaskFree;
}

Task* WmechCursorFlashCreate(Task* cursor, const TaskVector* position) {
    if (!position) return nullptr;
    Task* task = WmechChildWithRecord(cursor, CursorFlashExec, sizeof(CursorFlashWork), GunFireSource, 260);
    if (!task) return nullptr;
    auto* f = reinterpret_cast<CursorFlashWork*>(task->velocityWork);
    f->position = WmechKw(*position);
    f->size = 1.0f + WmechRandUnit();
    // The height scale is 0.7 of the width, so the flash keeps its flattened form at whatever size
    // between 1 and 2 was drawn.
    f->size2 = 0.7f * f->size;
    task->display = CursorFlashDisp;
    return task;
}
