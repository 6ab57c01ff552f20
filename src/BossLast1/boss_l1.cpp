// The first last boss: its task and records, its body points and hit areas,
// what it does every frame besides its mode, how it answers the player's
// touch, how its attacks are chosen, and the arena's angle helpers.
#include "src/BossLast1/BossLast1Fight.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Raised to 1 by LastBoss1Contact when a touch hurts the player, not merely pushes. The walk,
// lunge, energy and spit modes poll it and answer with the pause mode. LastBoss1SetMode lowers it
// on a change to a mode other than pause or damage, so an old hit does not interrupt the next
// attack.
std::uint8_t LastBoss1Hurt = 0;

namespace {

constexpr const char* BL1BossSource = "BossLast1\\boss_l1";

// Attack rows per health 1 to 6.
constexpr std::int8_t AttackRows[6][4] = {
    {7, 5, -1, -1}, {1, 5, 6, -1}, {1, 5, 6, -1}, {1, 4, 2, -1}, {1, 3, 2, -1}, {0, 2, -1, -1},
};
// Indexed by attack code. Codes 3 to 5 share the energy mode and 6 and 7 the spit, so those modes
// read attackCode again to tell their variants apart. Codes 0 and 1 both walk, with 1 at the
// faster 1.3 factor. The -1 in an attack row is an end mark, not an index.
constexpr int CodeModes[8] = {LB1Walk2, LB1Walk2, LB1Glide, LB1Energy, LB1Energy, LB1Energy, LB1Spit, LB1Spit};

// The boss's 26 rows over its one 270-frame motion of the program.
struct BL1MotionStore {
    MotionTableRow rows[LB1MotionRows];
    BL1MotionStore() {
        KwMotion* m = const_cast<KwMotion*>(BL1BossMotion());
        // The next argument names the row that follows when this one runs out, or -1 for none. Row
        // 13 is the one row that chains, into row 14.
        auto row = [m](std::uint16_t mode, std::int32_t next, std::int32_t blend, float s, float e, float speed) {
            return MotionTableRow{m, mode, 0, next, blend, s, e, speed};
        };
        // The mode functions use these row numbers as literals, so rows cannot be reordered
        // without changing them too. Where two rows serve one action, such as 9 and 10 for the
        // glide, the second is requested while the boss is mirrored.
        rows[0] = row(3, -1, -15, 0, 269, 0.55f);
        rows[1] = rows[2] = row(0, -1, -60, 0, 31, 0.34f);
        // A walk code c plays row c + 3. Codes 0 and 2 thus run frames 0 to 63 forwards, while
        // codes 1 and 3 run the same frames backwards.
        rows[3] = rows[5] = row(0, -1, -60, 0, 63, 1.0f);
        rows[4] = rows[6] = row(0, -1, -60, 63, 0, -1.0f);
        rows[7] = rows[8] = row(3, -1, -60, 0, 31, 0.08f);
        rows[9] = rows[10] = row(0, -1, -60, 0, 63, 0.60f);
        rows[11] = rows[12] = row(3, -1, -60, 0, 31, 0.80f);
        rows[13] = row(6, 14, -60, 0, 70, 0.42f);
        rows[14] = row(3, -1, -60, 70, 89, 0.42f);
        rows[15] = row(0, -1, -10, 0, 31, 0.30f);
        rows[16] = row(3, -1, -60, 0, 63, 0.26f);
        rows[17] = rows[18] = row(3, -1, -60, 0, 64, 0.40f);
        rows[19] = row(3, -1, -20, 0, 159, 0.35f);
        // One energy shot is cut into three rows with touching ranges, 0 to 9, 9 to 17 and 17 to
        // 32, so that Energy can charge and release at the joins.
        rows[20] = rows[23] = row(3, -1, -60, 0, 9, 0.40f);
        rows[21] = rows[24] = row(3, -1, -60, 9, 17, 0.40f);
        rows[22] = rows[25] = row(3, -1, -60, 17, 32, 0.40f);
    }
};

BL1MotionStore& MotionStore() {
    // Built on the first call, so the motion pointer is fetched when the boss is first set up
    // rather than during static initialisation.
    static BL1MotionStore store;
    return store;
}

// Hit-area table: fixed shapes 0 to 4, 56 and 57; the rest follow body points.
struct BL1ShapeTable {
    CollisionShape shapes[LB1ShapeCount];
    BL1ShapeTable() {
        auto shape = [](std::uint8_t form, std::uint8_t attack, KwVector c, float a, float b) {
            return CollisionShape{0, form, 0x71, attack, ColliShapeAbsolute, c, a, b, 0.0f, 0, 0, 0, 0};
        };
        shapes[0] = shape(ColliFormCapsule, 0x2D, {0, 40, 0}, 95, 68);
        shapes[1] = shape(ColliFormCapsule, 0x2D, {90, 65, -20}, 48, 30);
        shapes[2] = shape(ColliFormCapsule, 0x2D, {-90, 65, -20}, 48, 30);
        // Shapes 3 and 4 are the two that LB1ShapesSolid marks solid during the spit that brings
        // the back platform.
        shapes[3] = shape(ColliFormCapsule, 0x2D, {0, 85, 0}, 75, 20);
        shapes[4] = shape(ColliFormCapsule, 0x2D, {0, 85, 0}, 75, 20);
        // Radii are spread by a remainder and stay from 15 to 60: shape 5 gives 35 % 46 = 35, so
        // 50. The low two bits of the attack byte are the harm level in LastBoss1ContactTest, 3
        // for shape 10 and 1 for the others here.
        for (int i = 5; i <= 34; ++i)
            shapes[i] = shape(ColliFormSphere, i == 10 ? 0x2F : 0x2D, {0, 0, 0}, 15.0f + static_cast<float>((i * 7) % 46), 0);
        // Attack 0x0C has zero in its low two bits, so a touch on these shapes can push the player
        // but cannot pass LastBoss1ContactTest. Radii stay from 30 to 80.
        for (int i = 35; i <= 55; ++i)
            shapes[i] = shape(ColliFormSphere, 0x0C, {0, 0, 0}, 30.0f + static_cast<float>((i * 11) % 51), 0);
        shapes[56] = shape(ColliFormSphere, 0x0C, {0, 50, -60}, 115, 0);
        shapes[57] = shape(ColliFormSphere, 0x0C, {0, 50, 40}, 115, 0);
    }
};

const BL1ShapeTable& ShapeTable() {
    static BL1ShapeTable table;
    return table;
}

// The follow rows: shape i follows a body point (-1 keeps its fixed centre).
std::int8_t FollowPoint(int shape) {
    // The fixed shapes at both ends of the table report -1, which LastBoss1Exec turns into the
    // boss's position plus the table centre.
    if (shape < 5 || shape > 55) return -1;
    if (shape == 5) return 3;
    if (shape == 6) return 4;
    // Points 6 to 31: the last shapes of the run share the last point (the
    // body has 32 points; shapes 33 and 34 would otherwise read past them).
    if (shape <= 34) return static_cast<std::int8_t>(std::min(shape - 1, BL1BodyPointCount - 1));
    // Shape 35 maps to point 9 and shape 52 to point 26, points that shapes 10 to 27 follow as
    // well.
    if (shape <= 52) return static_cast<std::int8_t>(shape - 26); // points 9 to 26
    static constexpr std::int8_t Last[3] = {1, 6, 7};
    return Last[shape - 53];
}

// The body of the program: each body point's place in the boss's own frame
// (point 5's side is -x), lifted and swung by the motion frame.
KwVector LocalPoint(int i, float frame) {
    // The swing stays within 6 units either way and repeats about every 31 motion frames, as 0.2
    // radians are added per frame.
    const float swing = std::sin(frame * 0.2f) * 6.0f;
    switch (i) {
    case 0: return {150.0f, 50.0f, 70.0f + swing};
    case 1: return {150.0f, 50.0f, -70.0f - swing};
    // The weak point stands proud of the body's push shapes: a homing
    // attack from the top of a glide reaches it.
    case 2: return {40.0f, 215.0f, 0.0f};
    // The absolute value makes these two points rise from height 0 and fall back to it, without
    // dipping under the boss's base.
    case 3: return {-70.0f, 0.0f + std::fabs(swing), 80.0f};
    case 4: return {-70.0f, 0.0f + std::fabs(swing), -80.0f};
    case 6: return {-110.0f, 85.0f + swing, 0.0f};
    case 7: return {-160.0f, 75.0f + swing, 0.0f};
    default: {
        // The remaining points stand on a ring of radius 90, 0.7 radians apart, at six heights
        // from 30 to 90. Point 5 also lands here, but LastBoss1Frame overwrites it afterwards.
        const float a = static_cast<float>(i) * 0.7f;
        return {std::cos(a) * 90.0f, 30.0f + static_cast<float>(i % 6) * 12.0f, std::sin(a) * 90.0f};
    }
    }
}

// Uses the same order of translation, Z, X and Y turns and extra quarter turn as LastBoss1Display.
// Change both together, or the hit areas and effects will no longer sit on the drawn body. The
// display's scale of 3 is not applied here, so local points are in world units.
KwVector BossTransform(const TaskWork* w, const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixY(&m, 0x4000);
    KwVector out{};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

void Retune(const void* owner, int id, int volume) { SeSetVolume(owner, id, volume); }

} // namespace

// Measures on the ground plane from the arena centre, where LastBoss1Create puts the boss; height
// is ignored. A null task counts as distance 0, which LastBoss1DistanceFactor turns into a neck
// blend of 0.
float LB1Distance(const TaskWork* p) {
    if (!p) return 0.0f;
    const float dx = p->position.x - BL1ArenaCentre.x, dz = p->position.z - BL1ArenaCentre.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Without a player the origin is returned, so callers can do their angle and distance work without
// a null check of their own.
KwVector LB1PlayerAt() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p ? KwVector{p->position.x, p->position.y, p->position.z} : KwVector{0, 0, 0};
}

// The boss task is the owner key for both calls, so the volume is set on this boss's own sound of
// that id.
void LB1Sound(Task* boss, int id, int frames, int volume) {
    SeRequestTimed(id, boss, 0, volume, frames);
    Retune(boss, id, volume);
}

// The task is not freed here: its exec becomes TaskFree, which takes effect when the task is next
// run. The caller's pointer is cleared at once, so later steps see the slot as empty, and a null
// task is accepted.
void LB1FreeTask(Task*& task) {
    if (task) task->exec = TaskFree;
    task = nullptr;
}

// ---- Arena helpers ----------------------------------------------------------------------------

std::int32_t BossAngleDiff(const KwVector* a, const KwVector* b) { return BL1ArenaAngleDelta(b, a); }

// Drops the sign of BossAngleDiff, for callers that ask how near two directions are and not on
// which side. Units are 65536 to a full turn, so 0x4000 is 90 degrees.
std::int32_t BossAngleAbsDiff(const KwVector* a, const KwVector* b) {
    const std::int32_t d = BossAngleDiff(a, b);
    return d < 0 ? -d : d;
}

// The offset keeps the height difference, but the returned distance leaves it out. With a null
// point the result is 0 and the offset is not written.
float BossArenaDistance(const KwVector* point, KwVector* offset) {
    if (!point) return 0.0f;
    const KwVector o = {point->x - BL1ArenaCentre.x, point->y - BL1ArenaCentre.y, point->z - BL1ArenaCentre.z};
    if (offset) *offset = o;
    return std::sqrt(o.x * o.x + o.z * o.z);
}

KwVector BossArenaPointAt(const KwVector* direction, float length) {
    // A missing direction becomes +z. The vector is scaled to unit length first, so length is in
    // world units whatever the caller passed; a zero vector is left as it is and yields the arena
    // centre itself.
    KwVector d = direction ? *direction : KwVector{0, 0, 1};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
    return {BL1ArenaCentre.x + d.x * length, BL1ArenaCentre.y + d.y * length, BL1ArenaCentre.z + d.z * length};
}

std::int32_t BossArenaHeading(const KwVector* point) {
    if (!point) return 0;
    const double x = point->x - BL1ArenaCentre.x, z = point->z - BL1ArenaCentre.z;
    // atan2 with x first measures from +z towards +x, and subtracting from 0x4000 makes +x heading
    // 0. A point due +x gives 0x4000 - 0x4000 = 0, and one due +z gives 0x4000.
    std::int32_t h = 0x4000 - static_cast<std::int32_t>(std::atan2(x, z) * 65536.0 / 6.283185307179586);
    const Task* boss = BL1BossTask;
    // A mirrored boss turns the heading by half a circle. With no boss, or one without work, the
    // mirrored answer is given, matching Mirrored in the mode code.
    if (!boss || !boss->work || (boss->work->flags & LB1Mirrored)) h += 0x8000;
    return h & 0xFFFF;
}

KwVector BossArenaLocalToWorld(std::int32_t angle, const KwVector* local) {
    KwVector p = local ? *local : KwVector{0, 0, 0};
    if (angle) {
        // Turns the point about the vertical axis before moving it to the arena centre. With angle
        // 0x4000 a local +z point ends up on +x.
        const float c = kwGetCosine(angle), s = kwGetSine(angle);
        p = {c * p.x + s * p.z, p.y, c * p.z - s * p.x};
    }
    return {p.x + BL1ArenaCentre.x, p.y + BL1ArenaCentre.y, p.z + BL1ArenaCentre.z};
}

// ---- Tables ---------------------------------------------------------------------------------------

const CollisionShape LastBoss1Shapes[LB1ShapeCount] = {};

const MotionTableRow* LastBoss1MotionTable() { return MotionStore().rows; }

const std::int8_t* LastBoss1AttackRow(float health) {
    // The health's integer part picks the row; one outside 1..6 takes the nearest.
    int h = static_cast<int>(health);
    // The clamp keeps the index within the six rows: health 0.5 truncates to 0 and is raised to 1,
    // giving row {7, 5}, while the starting health of 6 gives {0, 2}.
    if (h < 1) h = 1;
    if (h > 6) h = 6;
    return AttackRows[h - 1];
}

// An unknown code gives -1, which LastBoss1SetMode ignores, so a bad code leaves the current mode
// running.
int LastBoss1CodeMode(int code) { return code >= 0 && code < 8 ? CodeModes[code] : -1; }

LastBoss1Work* LastBoss1WorkOf(Task* boss) {
    // The boss's own record lives in the task's velocityWork slot under a cast, so that slot must
    // not be used as real velocity work on this task.
    return boss ? reinterpret_cast<LastBoss1Work*>(boss->velocityWork) : nullptr;
}

int LastBoss1ContactTest(const CollisionHit* hit, Task* task) {
    if (!hit || !task || !task->work || !task->work->collision || !hit->other || !hit->other->work ||
        !hit->other->work->collision)
        return 0;
    const CollisionRecord* mine = task->work->collision;
    const CollisionRecord* other = hit->other->work->collision;
    // Both shape numbers are checked against their records before they index the arrays; an
    // invalid one counts as no harm.
    if (hit->myShape < 0 || hit->myShape >= mine->shapeCount || hit->otherShape < 0 ||
        hit->otherShape >= other->shapeCount)
        return 0;
    // Harm is the low two bits of the boss shape's attack byte, guard is bits 2 and 3 of the
    // other's, and a tie protects. Attack 0x2D has harm 1 and hurts guard 0 alone; 0x2F has harm 3
    // and also hurts guards 1 and 2.
    const int guard = (other->shapes[hit->otherShape].attack >> 2) & 3;
    const int harm = mine->shapes[hit->myShape].attack & 3;
    return guard < harm ? 1 : 0;
}

float LastBoss1PushSpeed(int shape, bool motion202) {
    // The motion test comes first because it overrides the shape: a player in motion row 202 is
    // pushed at 7 even by shapes 21 to 26, which otherwise give 10.
    if (motion202) return 7.0f;
    if (shape >= 21 && shape <= 26) return 10.0f;
    if (shape == 9 || shape == 10 || (shape >= 14 && shape <= 20)) return 7.0f;
    return 5.0f;
}

float LastBoss1DistanceFactor(float distance) {
    if (distance <= 200.0f) return 0.0f;
    if (distance >= 400.0f) return 1.0f;
    // Rises in a straight line over the 200 units between the limits: distance 300 gives 100 *
    // 0.005 = 0.5.
    return (distance - 200.0f) * 0.005f;
}

float LastBoss1NeckEase(float blend, float target) {
    // Snapping when closer than one step stops the blend from swinging back and forth around the
    // target. A full change from 0 to 1 takes about 50 frames.
    if (std::fabs(target - blend) < 0.02f) return target;
    return blend + (target > blend ? 0.02f : -0.02f);
}

// ---- Pattern --------------------------------------------------------------------------------------

int LastBoss1PatternStart(Task* task) {
    BL1BossWork* e = BL1BossWorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!e || !b) return -1;
    // Restarts at the head of the row for the current health. Damage calls this after taking its
    // point, so a hit moves the boss to the new health's attacks.
    e->patternIndex = 0;
    e->attackCode = LastBoss1AttackRow(b->health)[0];
    return LastBoss1CodeMode(e->attackCode);
}

int LastBoss1PatternNext(Task* task) {
    BL1BossWork* e = BL1BossWorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!e || !b) return -1;
    const std::int8_t* row = LastBoss1AttackRow(b->health);
    int i = e->patternIndex + 1;
    // The range test must precede the row read. The index wraps at the end mark: with row {0, 2,
    // -1, -1}, index 1 moves to 2, reads -1 and returns to 0. An index of -1 left by
    // LastBoss1ForceAttack also advances to 0.
    if (i < 0 || i >= 4 || row[i] < 0) i = 0;
    e->patternIndex = static_cast<std::int8_t>(i);
    e->attackCode = row[i];
    return LastBoss1CodeMode(e->attackCode);
}

std::uint32_t LastBoss1GetPointHeading() {
    LastBoss1Work* w = LastBoss1WorkOf(BL1BossTask);
    return w ? static_cast<std::uint32_t>(w->pointHeading) & 0xFFFFu : 0u;
}

int LastBoss1ForceAttack(int code) {
    BL1BossWork* e = BL1BossWorkOf(BL1BossTask);
    if (!e || LastBoss1CodeMode(code) < 0) return -1;
    e->attackCode = static_cast<std::int8_t>(code);
    // Sets the pattern so that the following LastBoss1PatternNext begins at the row's first
    // attack. The mode itself is not changed here; the returned mode still has to go to
    // LastBoss1SetMode.
    e->patternIndex = -1;
    return LastBoss1CodeMode(code);
}

// ---- Mode changes ---------------------------------------------------------------------------------

void LastBoss1SetMode(Task* task, int mode) {
    TaskWork* w = task ? task->work : nullptr;
    BL1BossWork* e = BL1BossWorkOf(task);
    LastBoss1Work* own = LastBoss1WorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!w || !e || !own || !b || mode < 0) return;
    // An accepted mode change lets the neck ease again and asks LastBoss1Frame to choose the
    // mirrored side anew from where the player stands.
    w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
    e->sideFlags |= LB1SideFacing;
    const int current = w->mode;
    // Pause leaves early, so the hurt flag, the back platform and the solid shapes stay as they
    // are while the boss waits 120 frames. An interrupted walk or lunge comes back as LB1Walk3,
    // which keeps the remaining walk time.
    if (mode == LB1Pause) {
        e->returnMode = static_cast<std::uint8_t>(current);
        w->mode = LB1Pause;
        e->pauseTimer = 120;
        if (current == LB1Walk || current == LB1Lunge) e->returnMode = LB1Walk3;
        if (current == LB1Energy) RequestMotionCtrlChangeOver(b->motion, (w->flags & LB1Mirrored) ? 2 : 1, 30);
        return;
    }
    if (mode == LB1Damage) {
        // The egg manager is told to go to its mode 5 and its pointer is dropped, so FreeSpawns in
        // the damage mode finds nothing to free.
        if (current == LB1Spit && e->spawnTask) {
            if (e->spawnTask->work) e->spawnTask->work->mode = 5;
            e->spawnTask = nullptr;
        }
    } else {
        LastBoss1Hurt = 0;
    }
    if (current == LB1Spit) {
        LB1FreeTask(e->backPlatformTask);
        LB1ShapesSolid(task, false);
    }
    // LB1Walk2 and LB1Walk3 are requests, stored as LB1Walk. The first grants a fresh 900 frames,
    // the second continues with the timer as it stands.
    if (mode == LB1Walk2 || mode == LB1Walk3) {
        e->walkSpeedFactor = e->attackCode == 1 ? 1.3f : 1.0f;
        // Truncation happens before the doubling, so the speed is even: factor 1.0 gives 28.4,
        // then 28, then 56; factor 1.3 gives 36.9, then 36, then 72 angle units per frame.
        own->turnSpeed = 2 * static_cast<std::int32_t>(e->walkSpeedFactor / 64.0f * 1820.0f);
        if (mode == LB1Walk2) w->timer = 900;
        e->returnMode = static_cast<std::uint8_t>(current);
        w->mode = LB1Walk;
        w->subMode = 0;
        return;
    }
    e->returnMode = static_cast<std::uint8_t>(current);
    w->mode = static_cast<std::uint8_t>(mode);
    w->subMode = 0;
}

void LB1ShapesSolid(Task* boss, bool solid) {
    if (!boss || !boss->work || !boss->work->collision) return;
    for (int i = 3; i <= 4 && i < boss->work->collision->shapeCount; ++i) {
        CollisionShape& s = boss->work->collision->shapes[i];
        if (solid) s.flags |= ColliShapeSolidMarker;
        else s.flags &= ~ColliShapeSolidMarker;
    }
}

// ---- Creation -------------------------------------------------------------------------------------

Task* LastBoss1Create() {
    Task* task = TaskCreateWithWork(2, "LastBoss1Exec", LastBoss1Exec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    BossWork* b = BossWorkAlloc(task, 0);
    if (!b) {
        TaskFree(task);
        return nullptr;
    }
    // Set once the boss work exists. Failures above free the task directly; the one below hands it
    // to TaskFree through exec.
    task->destructor = LastBoss1Destroy;
    auto* e = static_cast<BL1BossWork*>(BossWorkAllocExtra(b, sizeof(BL1BossWork)));
    auto* own = static_cast<LastBoss1Work*>(MemCalloc(1, sizeof(LastBoss1Work), BL1BossSource, 1020));
    // Stored before the failure check, so LastBoss1Destroy can find and release it even when
    // another allocation failed.
    if (own) task->velocityWork = reinterpret_cast<VelocityWork*>(own);
    if (!e || !own || !BL1DrawSetUpBody()) {
        task->exec = TaskFree;
        return nullptr;
    }
    // The program's body places its points itself (LastBoss1Frame): the
    // drawing writes none.
    for (KwObject*& tagged : BL1Draw.tagged) tagged = nullptr;
    e->modelCopy = BL1Draw.draw;
    TaskWork* w = task->work;
    w->position = {BL1ArenaCentre.x, BL1ArenaCentre.y, BL1ArenaCentre.z};
    w->scale = {1.0f, 1.0f, 1.0f};
    w->rotation[1] = 0;
    w->mode = LB1Intro;
    w->subMode = 0;
    b->health = 6.0f;
    e->walkSpeedFactor = 1.0f;
    InitMotionCtrl(b->motion, LastBoss1MotionTable(), LB1MotionRows);
    SetMotionCtrlRow(b->motion, 0);
    if (ColliInit(task, ShapeTable().shapes, LB1ShapeCount, 3) && w->collision) {
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        ColliSetRadius(task, 400.0f);
    }
    // Places player 0 on the +x side: the sine of 0x4000 is 1 and the cosine 0, which gives (265,
    // 10, 0).
    const Angle a = 0x4000;
    PlayerSetPosition(0, kwGetSine(a) * 265.0f, 10.0f, kwGetCosine(a) * 265.0f);
    BL1BossTask = task;
    // The camera receives addresses inside the boss's work, so it must not outlive it;
    // LastBoss1Destroy retires the camera before releasing that work. The event camera functions
    // speak to it by writing cameraRequest.
    e->cameraTask = BL1CameraCreate(task, &e->cameraRequest, &b->lookPoint);
    // These helpers are given addresses in BL1BodyPoints, not positions, so what they point at
    // moves when LastBoss1Frame rewrites the array.
    e->weakPointTask = BL1OrbCreate(task, &BL1BodyPoints[2]);
    BL1SplashWatchCreate(task, &BL1BodyPoints[3], -56.0f);
    BL1SplashWatchCreate(task, &BL1BodyPoints[4], -56.0f);
    BL1PassSoundCreate(task, &BL1BodyPoints[1], &BL1BodyPoints[23]);
    w->flags &= static_cast<std::uint16_t>(~LB1Mirrored);
    LastBoss1Hurt = 0;
    // Fills the body points and heading once before the display is attached.
    LastBoss1Frame(task);
    task->display = LastBoss1Display;
    return task;
}

void LastBoss1Destroy(Task* task) {
    // Runs before BossWorkFree because the task pointers it needs are held in the boss's extra
    // work.
    if (BL1BossWork* e = BL1BossWorkOf(task)) {
        LB1FreeTask(e->glideTask);
        LB1FreeTask(e->cameraTask);
        e->modelCopy = nullptr;
    }
    BL1DrawRelease();
    if (task->velocityWork) MemFree(task->velocityWork, BL1BossSource, 1090);
    task->velocityWork = nullptr;
    BossWorkFree(task);
    if (BL1BossTask == task) BL1BossTask = nullptr;
    LastBoss1Hurt = 0;
}

// ---- Every frame ----------------------------------------------------------------------------------

void LastBoss1Frame(Task* task) {
    TaskWork* w = task->work;
    BL1BossWork* e = BL1BossWorkOf(task);
    LastBoss1Work* own = LastBoss1WorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!w || !e || !own || !b) return;
    const float frame = b->motion ? b->motion->frame : 0.0f;
    for (int i = 0; i < BL1BodyPointCount; ++i) BL1BodyPoints[i] = BossTransform(w, LocalPoint(i, frame));
    // Replaces the generic place of point 5 with one 300 units out on local -x. The heading and
    // the side tests take their direction from it, so this must come before them.
    BL1BodyPoints[5] = BossTransform(w, {-300.0f, 0.0f, 0.0f});
    // The mask folds negative angles into 0 to 0xFFFF: a quarter turn towards -x, -0x4000, becomes
    // 0xC000.
    own->pointHeading = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int32_t>(
            std::atan2(BL1BodyPoints[5].x - BL1ArenaCentre.x, BL1BodyPoints[5].z - BL1ArenaCentre.z) * 65536.0 /
            6.283185307179586)) & 0xFFFFu);
    Task* weak = e->weakPointTask;
    // The weak point reports a hit by its flag 0x4, or by its struck state.
    if (weak && weak->work && ((weak->work->flags & 0x4) || weak->work->mode == 1) && w->mode != LB1Damage &&
        w->mode != LB1Death) {
        w->flags &= static_cast<std::uint16_t>(~LB1NeckHeld);
        e->sideFlags |= LB1SideFacing;
        // Health is not lowered here but in the first step of the damage or death mode, on the
        // next mode step. More than one point left means damage; at 1 or less this hit is the
        // last.
        if (b->health > 1.0f) {
            w->flags |= LB1Hurting;
            // The mode is written directly here, so the spit's clean-up from LastBoss1SetMode has
            // to be repeated.
            if (w->mode == LB1Spit) {
                if (e->spawnTask && e->spawnTask->work) e->spawnTask->work->mode = 5;
                e->spawnTask = nullptr;
                LB1FreeTask(e->backPlatformTask);
                LB1ShapesSolid(task, false);
            }
            e->returnMode = w->mode;
            w->mode = LB1Damage;
        } else {
            LastBoss1Hurt = 0;
            e->returnMode = w->mode;
            w->mode = LB1Death;
        }
        w->subMode = 0;
    }
    const KwVector player = LB1PlayerAt();
    if (BossAngleDiff(&BL1BodyPoints[5], &player) < 0) e->sideFlags |= LB1SideNegative;
    else e->sideFlags &= static_cast<std::uint8_t>(~LB1SideNegative);
    // The side flag is renewed on each pass, but the mirror follows it only on request, and the
    // request is used up here. This keeps an attack from flipping over halfway when the player
    // crosses to the other side.
    if (e->sideFlags & LB1SideFacing) {
        if (e->sideFlags & LB1SideNegative) {
            w->flags |= LB1Mirrored;
            e->sideFlags |= LB1SideMirror;
        } else {
            w->flags &= static_cast<std::uint16_t>(~LB1Mirrored);
            e->sideFlags &= static_cast<std::uint8_t>(~LB1SideMirror);
        }
        e->sideFlags &= static_cast<std::uint8_t>(~LB1SideFacing);
    }
    // While the neck is held, as after an energy release, the blend stays frozen wherever the
    // player goes.
    if (!(w->flags & LB1NeckHeld))
        e->neckBlend = LastBoss1NeckEase(e->neckBlend, LastBoss1DistanceFactor(LB1Distance(PlayerTaskWorks[0])));
}

void LastBoss1Contact(Task* task) {
    BL1BossWork* e = BL1BossWorkOf(task);
    TaskWork* p = PlayerTaskWorks[0];
    CollisionHit* hit = ColliFindPlayerHit(task);
    if (!e || !hit || !p || !task->work->collision) return;
    if (p->mode == 0x39 || p->mode == 0x0F) return;
    // The cooldown runs down on frames with contact, not on frames apart. Set to 7, it swallows
    // the next seven contact frames, and the eighth can push again.
    if (e->contactCooldown > 0) {
        --e->contactCooldown;
        return;
    }
    const int shape = hit->myShape;
    if (shape < 0 || shape >= task->work->collision->shapeCount) return;
    const CollisionShape& s = task->work->collision->shapes[shape];
    const KwVector c = s.centre;
    const KwVector at = LB1PlayerAt();
    KwVector d = {at.x - c.x, at.y - c.y, at.z - c.z};
    float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A player exactly on the shape's centre has no direction, so straight up is used, which also
    // avoids dividing by zero.
    if (l <= 0.0f) {
        d = {0.0f, 1.0f, 0.0f};
        l = 1.0f;
    }
    // Puts the contact point 10 units beyond the player on the line from the shape's centre: at
    // distance 50, k is 1.2 and the point lies 60 out. The vector v is therefore at least about 10
    // long and can be normalised below.
    const float k = (l + 10.0f) / l;
    const KwVector contact = {c.x + d.x * k, c.y + d.y * k, c.z + d.z * k};
    const KwVector v = {contact.x - c.x, contact.y - c.y, contact.z - c.z};
    const bool m202 = LB1PlayerMotionRow() == 202;
    KwVector push;
    // High contacts push outwards from the arena centre and not from the shape.
    if (contact.y > 60.0f) {
        push = {contact.x - BL1ArenaCentre.x, 1.0f, contact.z - BL1ArenaCentre.z};
    } else if (m202) {
        const float h = std::sqrt(v.x * v.x + v.z * v.z);
        push = h > 0.0f ? KwVector{v.x / h, 2.0f, v.z / h} : KwVector{0.0f, 2.0f, 1.0f};
    } else if ((shape >= 21 && shape <= 26) || (shape == 10 && contact.y < 60.0f)) {
        // Pushes at a right angle to the boss's heading, towards the side the player is on.
        const Angle h = static_cast<Angle>(LastBoss1GetPointHeading()) +
                        ((e->sideFlags & LB1SideNegative) ? -0x4000 : 0x4000);
        push = {kwGetSine(h), 0.5f, kwGetCosine(h)};
    } else {
        const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        push = {v.x / n, v.y / n, v.z / n};
    }
    BL1DefendCtlCreate(&contact, &v);
    LB1Sound(task, 9, 30, 30);
    float speed = LastBoss1PushSpeed(shape, m202);
    if (m202) p->flags &= static_cast<std::uint16_t>(~0x2000u);
    float y = push.y;
    // A player near the ground gets extra lift. The vertical part is not multiplied by the push
    // speed; the horizontal part is normalised and scaled on its own.
    if (p->position.y < 12.0f) y += 2.0f;
    const float h = std::sqrt(push.x * push.x + push.z * push.z);
    const float hx = h > 0.0f ? push.x / h * speed : 0.0f, hz = h > 0.0f ? push.z / h * speed : 0.0f;
    PlayerSetVelocity(0, hx, y, hz);
    // The pad tuple (1, 7, 0, 1) of the request names the duration,
    // frequency and power for player 0.
    VibRequest(0, 7, 0, 1);
    // The push above applies to harmless touches too; this test alone decides whether the boss
    // pauses over it.
    if (LastBoss1ContactTest(hit, task) == 1) LastBoss1Hurt = 1;
    e->contactCooldown = 7;
}

int LB1PlayerMotionRow() {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return cw ? cw->motion.currentRow : -1;
}

void LastBoss1Exec(Task* task) {
    TaskWork* w = task->work;
    BL1BossWork* e = BL1BossWorkOf(task);
    BossWork* b = BossWorkOf(task);
    if (!w || !e || !b) return;
    e->modeCopy = w->mode;
    // A freeze stops everything, while a mini event still lets the animation run but skips modes,
    // contact and hit areas.
    if (GameFreeze) return;
    if (MiniEventRunning) {
        UpdateMotionCtrl(b->motion);
        return;
    }
    // The mode acts first, then the motion advances, then the body points are placed from the new
    // frame. Contact runs before the shape loop, so it measures against the centres written on the
    // previous pass.
    LastBoss1ModeStep(task);
    if (TaskIsDying(task)) return;
    UpdateMotionCtrl(b->motion);
    LastBoss1Frame(task);
    LastBoss1Contact(task);
    if (w->collision) {
        CollisionShape* shapes = w->collision->shapes;
        for (int i = 0; i < LB1ShapeCount && i < w->collision->shapeCount; ++i) {
            const std::int8_t point = FollowPoint(i);
            const CollisionShape& base = ShapeTable().shapes[i];
            // Fixed shapes follow the boss's position but not its rotation, so their offsets stay
            // aligned with the world axes.
            KwVector at = point < 0 ? KwVector{w->position.x + base.centre.x, w->position.y + base.centre.y,
                                               w->position.z + base.centre.z}
                                    : BL1BodyPoints[point];
            shapes[i].centre = at;
            // The obstacle list repeats the same centres and radii; Spit hands it to the egg
            // manager for attack code 6.
            BL1Obstacles[i].node = point;
            BL1Obstacles[i].result = at;
            BL1Obstacles[i].radius = base.a;
        }
        // During the entrance the shapes are updated but not registered, so the boss takes no part
        // in collision yet.
        if (w->mode != LB1Intro) ColliRegister(task);
    }
}

void LastBoss1Display(Task* task) {
    const TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    BL1BossWork* e = BL1BossWorkOf(task);
    // The push is tested last, so none of the other early exits can leave a matrix on the stack
    // without its pop.
    if (!w || !b || !e || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixY(m, 0x4000);
    // The program's body is a small box creature: drawn at the arena's scale.
    kwScaleCurrentMatrix(3.0f, 3.0f, 3.0f);
    kwSetTextureList(BL1BossTexList());
    // The body has a scene light of its own; the objects' light comes back after.
    LightSelect(8);
    BL1MotionDraw(b->motion, e->neckBlend);
    LightSelect(LightObject);
    kwPopMatrixStack();
}
