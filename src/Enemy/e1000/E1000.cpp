// The E 1000 twin-barrel robot.
#include "src/Enemy/e1000/E1000.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs a robot in two kinds chosen at placement: a ground one that switches between idle and
// ready, and a flying one that switches between cruising and attacking. E1000Exec senses players,
// steers, moves, aims the barrels, takes damage and then lets E1000Burst decide on shots, which
// become bullets in E1000FireBarrel. E1000Display draws a shared model through a node hook that
// tilts the barrels and writes the muzzle points back to the robot's work, where the next Exec
// reads them for aiming and firing. E1000SeedMuzzles supplies those points before the first draw.
Task* E1000TexKeeper = nullptr;

namespace {

const char E1000SourcePath[] = "..\\..\\src\\Enemy\\e1000\\e_1000.c";

KwTexName E1000TexNames[3] = {{"e1000_body", 0, nullptr}, {"e1000_gun", 0, nullptr}, {"e1000_jet", 0, nullptr}};
} // namespace

KwTexList E1000TexList = {E1000TexNames, 3};

namespace {

const CollisionShape E1000Shapes[1] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 10.0f, 0.0f}, 4.0f, 10.0f, 0.0f, 0, 0, 0, 0},
};

// The body faces +z (the display turns it a quarter more than the heading).
// Each barrel's own +x points ahead; a muzzle node sits at its tip.
struct E1000Models {
    EnemyChunkModel body, barrel, thruster, parts[3];
    KwObject root{}, barrels[2]{}, muzzles[2]{}, thrusterNode{};
    KwModel* pieces[4] = {};
    KwMotion motions[8]{};
    EnemyMotionEntry table[8]{};
};

constexpr KwVector E1000BarrelAt[2] = {{3.5f, 12.0f, 2.0f}, {-3.5f, 12.0f, 2.0f}};
constexpr KwVector E1000MuzzleAt = {6.1f, 0.0f, 0.05f};

// Builds the shared model once, with the body's vertexList as the mark that it exists. The root's
// children form one sibling chain: first barrel, second barrel, thruster. The muzzle nodes have no
// model and serve to give the hook a position that follows the barrel's tilt.
E1000Models& E1000Model() {
    static E1000Models m;
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {6.0f, 8.0f, 6.0f}, {0.0f, 10.0f, 0.0f});
    EnemyBoxModelBuild(m.barrel, {3.0f, 0.8f, 0.8f}, {3.0f, 0.0f, 0.0f});
    EnemyBallModelBuild(m.thruster, 4.0f, 2, 4, true);
    for (int i = 0; i < 3; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 1.5f, 1.5f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.barrels[0];
    for (int i = 0; i < 2; ++i) {
        KwObject& b = m.barrels[i];
        b.model = &m.barrel.model;
        b.scale = {1.0f, 1.0f, 1.0f};
        b.position = E1000BarrelAt[i];
        // Turns the barrel's own +x onto the body's +z, which is ahead. E1000SeedMuzzles repeats
        // this angle.
        b.angles[1] = -0x4000;
        b.child = &m.muzzles[i];
        b.sibling = i == 0 ? &m.barrels[1] : &m.thrusterNode;
        KwObject& mz = m.muzzles[i];
        mz.scale = {1.0f, 1.0f, 1.0f};
        mz.position = E1000MuzzleAt;
    }
    m.thrusterNode.model = &m.thruster.model;
    m.thrusterNode.scale = {1.0f, 1.0f, 1.0f};
    m.thrusterNode.position = {0.0f, 1.0f, 0.0f};
    // Hidden in the normal tree draw; E1000Display draws the glow itself after the body, from the
    // matrix the hook kept.
    m.thrusterNode.flags = kKwObjectHidden;
    for (int i = 0; i < 3; ++i) m.pieces[i] = &m.parts[i].model;
    m.pieces[3] = nullptr;
    const std::uint32_t frames[8] = {4, 3, 4, 3, 3, 4, 4, 3};
    for (int i = 0; i < 8; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    // The third field is the entry that follows. Rows 0 to 4 belong to the ground kind and 5 to 7
    // to the flying one; the one-shot rows 3 and 7 fall back to the loops 2 and 6, which lets a
    // burst start the next shot.
    const EnemyMotionEntry rows[8] = {
        {&m.motions[0], EnemyMotionLoop, 0, 0.25f, 0.05f},
        {&m.motions[1], EnemyMotionOnceNext, 2, 0.125f, 0.11f},
        {&m.motions[2], EnemyMotionLoop, 2, 0.125f, 0.11f},
        {&m.motions[3], EnemyMotionOnceNext, 2, 1.0f, 0.11f},
        {&m.motions[4], EnemyMotionOnceNext, 0, 1.0f, 0.05f},
        {&m.motions[5], EnemyMotionLoop, 5, 0.125f, 0.11f},
        {&m.motions[6], EnemyMotionLoop, 6, 0.125f, 0.11f},
        {&m.motions[7], EnemyMotionOnceNext, 6, 1.0f, 0.11f},
    };
    std::copy(rows, rows + 8, m.table);
    return m;
}

// The thruster glow's texture-coordinate bases, scrolled by (uvU, uvV).
constexpr std::int16_t E1000ThrusterUv[10][2] = {{433, 202}, {512, 0},  {412, 224}, {362, 18}, {256, 255},
                                                 {256, 19},  {100, 224}, {150, 18}, {79, 202}, {0, 0}};

// What the node hook needs while one E 1000 is drawn.
struct E1000DrawState {
    // Null outside a draw, which makes the hook do nothing.
    E1000Work* work = nullptr;
    BodyPointFrame frame{};
    KwMatrix thrusterMatrix{};
    bool thrusterKept = false;
};
E1000DrawState E1000Drawing;

// Depends on a barrel being visited before its muzzle: the tilt is applied to the current matrix
// at the barrel, and the muzzle below it then records a point that includes it.
void E1000NodeHook(KwObject* node) {
    E1000Work* k = E1000Drawing.work;
    if (!k) return;
    E1000Models& m = E1000Model();
    if (node == &m.root) {
        k->headA = E1000Drawing.frame.Point({0.0f, 3.0f, 7.5f});
        k->headB = E1000Drawing.frame.Point({0.0f, 3.0f, 8.0f});
    } else if (node == &m.thrusterNode) {
        kwCopyCurrentMatrix(&E1000Drawing.thrusterMatrix);
        E1000Drawing.thrusterKept = true;
    } else if (node == &m.barrels[0] || node == &m.barrels[1]) {
        kwRotateMatrixZOrCurrent(-k->barrelPitch, nullptr);
    } else if (node == &m.muzzles[0]) {
        k->muzzle[0] = E1000Drawing.frame.Point();
    } else if (node == &m.muzzles[1]) {
        k->muzzle[1] = E1000Drawing.frame.Point();
    }
}

bool E1000Frozen() { return GameFreeze != 0; }

void E1000SetFlag(TaskWork* w, std::uint16_t flag, bool on) {
    if (on)
        w->flags |= flag;
    else
        w->flags &= static_cast<std::uint16_t>(~flag);
}

// Refreshes the flags that steering and firing read. With leash false E1000Outside is left as it
// was. With a scale.z of 40 the leash is 100 units, compared as squares to avoid a root.
void E1000Sense(TaskWork* w, EnemyWork* e, bool leash) {
    if (leash) {
        const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
        const float r = w->scale.z + 60.0f;
        E1000SetFlag(w, E1000Outside, dx * dx + dy * dy + dz * dz > r * r);
    }
    E1000SetFlag(w, E1000PlayerNear, EnemyPlayerInRangeOfHome(e) != 0);
}

// Picks one goal per frame in order of priority: back to home when outside the leash, then the
// nearest live player, then wandering.
void E1000Steer(Task* task, EnemyWork* e, E1000Work* k) {
    TaskWork* w = task->work;
    if (E1000Frozen()) return;
    if (w->flags & E1000Outside) {
        EnemyTurnToHome(e, w);
        return;
    }
    if (w->flags & E1000PlayerNear) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const int p = EnemyNearestLivePlayer(&at);
        if (p == 0 || p == 1) EnemyTurnToPlayer(e, w, p);
        return;
    }
    --k->wanderCount;
    // Keeps turning to the current wander target until the count runs out or something other than
    // a player is hit.
    if (k->wanderCount >= 0 && !EnemyHitByNonPlayer(task)) {
        w->rotation[1] = StepAngleToward(e->targetAngle, e->turnStep, w->rotation[1]);
        return;
    }
    QevNewWanderTarget(w, e);
    // Holds the new target for 60 frames plus a random share of 180; a random value of 0.5 gives
    // 150.
    k->wanderCount = static_cast<std::int16_t>(60 + static_cast<int>(EnemyRandomUnit() * 3.0f * 60.0f));
}

// Aims from the midpoint between the muzzles so that the barrels share one pitch. With no target
// the pitch stays where it was.
void E1000AimBarrels(TaskWork* w, E1000Work* k) {
    (void)w;
    const KwVector mid = {(k->muzzle[0].x + k->muzzle[1].x) * 0.5f, (k->muzzle[0].y + k->muzzle[1].y) * 0.5f,
                          (k->muzzle[0].z + k->muzzle[1].z) * 0.5f};
    KwVector d;
    if (!EnemyAimAtPlayer(mid, 0.0f, &d)) return;
    const Angle target = EnemyAimPitch(d, d.y < 0.0f ? -0x4000 : 0x4000);
    // Moves at most 0x200 per call, so a target 0x1000 away takes 8 calls. The clamp below then
    // stops the barrels at 56.25 degrees up or down.
    const Angle stepped = EnemyAngleWithin(target, k->barrelPitch, 0x200);
    k->barrelPitch = std::clamp<Angle>(stepped, -0x2800, 0x2800);
}

// Moves by velocity in the robot's own axes: 0 is ahead, 1 up and 2 sideways. Collision comes
// after the move, and the clamp to home comes last so that it has the final say on position.
void E1000Fly(TaskWork* w, EnemyWork* e) {
    if (E1000Frozen()) return;
    E1000Data* d = E1000DataOf(e);
    e->velocity[0] = std::clamp(e->velocity[0], 0.5f, 1.0f);
    const float c = kwGetCosine(w->rotation[1]), s = kwGetSine(w->rotation[1]);
    w->position.x += c * e->velocity[0] + s * e->velocity[2];
    w->position.y += e->velocity[1];
    w->position.z += c * e->velocity[2] - s * e->velocity[0];
    // The bob is taken out while the land is probed.
    w->position.y -= kwGetSine(d->bob) * w->scale.y;
    // Advanced between removing and adding the bob, so the land tests see the path without it and
    // the offset does not build up.
    d->bob += 0x300;
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    w->position.y += kwGetSine(d->bob) * w->scale.y;
    // True when the bottom line is at or under the ground: with probeBottom -6.4, a probe point at
    // 16.4 over ground at 10 just counts. Vertical speed then dies away by 5 percent a frame and
    // is cut to zero below 0.1; otherwise it falls faster by 0.05 a frame, down to -2.
    if (e->probe.point.y + e->probeBottom <= e->probe.side[GroundMinusY].coordinate) {
        e->velocity[1] *= 0.95f;
        if (std::fabs(e->velocity[1]) < 0.1f) e->velocity[1] = 0.0f;
    } else {
        e->velocity[1] = std::max(e->velocity[1] - 0.05f, -2.0f);
    }
    EnemyClampToHome(e, w, w->scale.z + 60.0f);
}

// Returns true when this call defeated the robot. The mode is E1000Hit from then on, and callers
// test for that before they start a burst or change mode.
bool E1000DamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    w->mode = E1000Hit;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    E1000Models& m = E1000Model();
    EnemyBreakApart(w, m.pieces, &E1000TexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? 400 : 200);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.17f, 0.17f, 0.17f};
        const KwVector offset = {0.0f, -11.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &E1000TexList, &scale, &offset);
    }
    return true;
}

// The burst: `ready` is the entry the fire entry returns to.
void E1000Burst(Task* task, EnemyWork* e, std::int8_t ready, std::int8_t fire, std::uint8_t back,
                std::int8_t backEntry) {
    TaskWork* w = task->work;
    // Comes before the range test, so a robot with no shots set does not drop back to its calmer
    // mode here.
    if (e->kindByte1 <= 0) return;
    // Drops the rest of an unfinished burst, so the next approach starts with a full count and a
    // full pause.
    if (!(w->flags & E1000PlayerNear)) {
        w->timer = 0;
        w->id = 0;
        e->motion.request = backEntry;
        w->mode = back;
        return;
    }
    if (w->timer <= static_cast<std::uint16_t>(e->kindWord)) return;
    if (e->motion.current == ready) {
        e->motion.request = fire;
    } else if (e->motion.current == fire && e->motion.frame >= 1.0f && e->motion.frame < 1.11f) {
        E1000FireBarrel(task, 0);
        E1000FireBarrel(task, 1);
        ++w->id;
        // id counts pairs, not bullets, so a count of 3 gives six bullets before the timer starts
        // the pause again.
        if (w->id >= static_cast<std::uint8_t>(e->kindByte1)) {
            w->id = 0;
            w->timer = 0;
        }
    }
}

// Skips the defeated mode, so the timer keeps the zero that E1000DamageCheck gave it.
void E1000Tick(TaskWork* w) {
    if (!E1000Frozen() && w->mode != E1000Hit) ++w->timer;
}

// Unpacks the placement and then reuses its fields, so the order of reads and resets matters. The
// display is installed near the end, once the work and motion it reads exist.
void E1000SetUp(Task* task) {
    TaskWork* w = task->work;
    auto* k = static_cast<E1000Work*>(MemCalloc(1, sizeof(E1000Work), E1000SourcePath, 207));
    // Leaves the mode at E1000Init, so the next Exec tries again.
    if (!k) return;
    task->auxWork = reinterpret_cast<AuxWork*>(k);
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    int kind = static_cast<int>(w->scale.x);
    // The cast drops the fraction, so 1.9 gives kind 1, the flyer; other results fall back to 0,
    // the ground kind.
    if (kind != 1) kind = 0;
    w->subMode = static_cast<std::uint8_t>(kind);
    ColliInit(task, E1000Shapes, 1, 3);
    ColliSetRadius(task, 22.0f);
    e->kindByte1 = static_cast<std::int8_t>(w->rotation[0] & 0xFF);
    // At least 60, so that the kindWord - 60 start used on leaving idle cannot go below zero.
    e->kindWord = static_cast<std::int16_t>(std::max(60, static_cast<int>(static_cast<std::int16_t>(w->rotation[2]))));
    // Has to be read before scale.y is set to 1.0, which is then the height of the bob in
    // E1000Fly.
    E1000DataOf(e)->bulletSpeed = w->scale.y;
    EnemyBulletTexLoad();
    w->scale.y = 1.0f;
    w->rotation[0] = w->rotation[2] = 0;
    const float r = w->scale.z + 60.0f;
    e->nearRangeSq = r * r;
    e->sightRangeSq = 3600.0f;
    e->viewHalfAngle = 0x71C7;
    e->turnStep = 0x800;
    e->velocity[0] = 1.0f;
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    E1000Models& m = E1000Model();
    if (kind == 1) {
        w->mode = E1000Cruise;
        e->probeBottom = -6.4f;
        EnemyMotionSetup(&e->motion, m.table, 8, &m.root, E1000EntryFlyIdle);
        e->motion.request = E1000EntryFlyIdle;
        SeLoopOnTask(task, 0x401C, -15);
    } else {
        w->mode = E1000Idle;
        EnemyMotionSetup(&e->motion, m.table, 8, &m.root, E1000EntryIdle);
        e->motion.request = E1000EntryIdle;
    }
    EnemyMotionStep(&e->motion);
    e->flags |= EW_EXPLODE | EW_FREE_ANIMAL;
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.5f;
    task->display = E1000Display;
    task->destructor = OrpelDestructor;
    EnemyJetTexLoad();
    EnemyTexKeep(&E1000TexKeeper, &E1000TexList, "E_1000TEX");
    // The muzzles are written while the body is drawn; until then the shots
    // leave from where the pose at rest puts them.
    E1000SeedMuzzles(task);
}

} // namespace

// Rebuilds by hand the chain of transforms the display gives a muzzle: position, quarter-turned
// heading, barrel offset, barrel turn, pitch, tip. The order must follow the node tree, or the
// first shots would start away from the barrels.
void E1000SeedMuzzles(Task* task) {
    E1000Work* k = E1000WorkOf(task);
    if (!task || !task->work || !k) return;
    const TaskWork* w = task->work;
    for (int i = 0; i < 2; ++i) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(&m, w->rotation[1] + 0x4000);
        kwTranslateMatrix(&m, E1000BarrelAt[i].x, E1000BarrelAt[i].y, E1000BarrelAt[i].z);
        kwRotateMatrixY(&m, -0x4000);
        if (k->barrelPitch) kwRotateMatrixZ(&m, -k->barrelPitch);
        kwTransformPoint(&m, &k->muzzle[i], &E1000MuzzleAt, 0);
    }
}

// Returns false, with no bullet, when there is no target. The barrels aim separately, with side
// offsets of 2.5 and -2.5, so a pair of shots does not share one line.
bool E1000FireBarrel(Task* task, int barrel) {
    EnemyWork* e = EnemyWorkOf(task);
    E1000Work* k = E1000WorkOf(task);
    if (!e || !k || !task->work) return false;
    const TaskWork* w = task->work;
    const KwVector muzzle = k->muzzle[barrel ? 1 : 0];
    KwVector d;
    if (!EnemyAimAtPlayer(muzzle, barrel ? -2.5f : 2.5f, &d)) return false;
    // Level and straight ahead, kept when the aim vector has no length and so gives no direction.
    Angle pitch = 0, heading = w->rotation[1];
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) {
        // The bullet may leave at most 0x1800 (33.75 degrees) off the drawn barrel: with level
        // barrels, a player at pitch 0x2000 is shot at with 0x1800.
        pitch = EnemyAngleWithin(EnemyAimPitch(d, 0), k->barrelPitch, 0x1800);
        heading = EnemyAngleWithin(EnemyAimHeading(d), w->rotation[1], 0x800);
    }
    float v[3];
    EnemyShotVelocity(E1000DataOf(e)->bulletSpeed, pitch, heading, v);
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    EnemyBulletCreate(task, 1, at, v);
    return true;
}

void E1000Exec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode != E1000Init && ObjectRangeCheckDefault(task)) return;
    if (w->mode == E1000Init) {
        E1000SetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    E1000Work* k = E1000WorkOf(task);
    // A defeated robot reaches this on the frame after the hit and is deleted here.
    if (!e || !k || w->mode >= E1000Hit) {
        w->mode = E1000Remove;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case E1000Idle:
        E1000Sense(w, e, false);
        E1000Tick(w);
        if (w->flags & E1000PlayerNear) {
            e->motion.request = E1000EntryRise;
            w->mode = E1000Ready;
            // The first burst comes early: with a kindWord of 90 the timer starts at 30, so it is
            // due after 61 counted frames, while the rise motion plays.
            w->timer = static_cast<std::uint16_t>(e->kindWord - 60);
        }
        E1000DamageCheck(task, e);
        break;
    case E1000Ready:
        E1000Sense(w, e, false);
        // Turns only in the ready loop, so the body holds its heading while it rises or fires.
        if (e->motion.current == E1000EntryReady) E1000Steer(task, e, k);
        E1000AimBarrels(w, k);
        E1000DamageCheck(task, e);
        E1000Tick(w);
        // The mode is tested again because the damage check above may have changed it; a burst
        // could otherwise overwrite the defeat.
        if (w->mode == E1000Ready) E1000Burst(task, e, E1000EntryReady, E1000EntryFire, E1000Idle, E1000EntryLower);
        break;
    case E1000Cruise:
        E1000Sense(w, e, true);
        // Scrolls the thruster glow; the display reads this value when it rewrites the texture
        // coordinates.
        e->uvV = static_cast<std::int16_t>(e->uvV - 0x22);
        E1000Tick(w);
        E1000Steer(task, e, k);
        E1000Fly(w, e);
        // Damage is checked first so that a defeat is not replaced by the attack mode. The timer
        // starts from zero here, so the flyer waits the full pause before its first burst.
        if (!E1000DamageCheck(task, e) && (w->flags & E1000PlayerNear)) {
            w->timer = 0;
            w->id = 0;
            e->motion.request = E1000EntryFlyReady;
            w->mode = E1000Attack;
        }
        break;
    default:  // attacking
        E1000Sense(w, e, true);
        e->uvV = static_cast<std::int16_t>(e->uvV - 0x22);
        E1000Steer(task, e, k);
        E1000Fly(w, e);
        E1000AimBarrels(w, k);
        E1000DamageCheck(task, e);
        E1000Tick(w);
        if (w->mode == E1000Attack)
            E1000Burst(task, e, E1000EntryFlyReady, E1000EntryFlyFire, E1000Cruise, E1000EntryFlyIdle);
        break;
    }
    if (!E1000Frozen()) {
        EnemyStorePosition(e, w);
        // Runs after the mode logic, so a motion requested above is seen in the same frame.
        EnemyMotionStep(&e->motion);
    }
    if (w->mode != E1000Hit) ColliRegister(task);
}

// Sets up the shared draw state, draws the body through the hook, then adds the flyer's glow. The
// state and hook are cleared afterwards so that later models do not write into this robot's work.
void E1000Display(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    E1000Work* k = E1000WorkOf(task);
    if (!w || !e || !k) return;
    E1000Models& m = E1000Model();
    LightSelect(8);
    E1000Drawing.work = k;
    E1000Drawing.thrusterKept = false;
    E1000Drawing.frame.Begin();
    kwSetNodeHook(E1000NodeHook);
    m.thrusterNode.flags |= kKwObjectHidden;
    const bool flying = e->motion.current >= E1000EntryFlyIdle;
    // The thruster model is shared, so its coordinates are rewritten from this robot's own scroll
    // just before it is drawn.
    if (flying) EnemyUvPairsRewrite(&m.thruster.model, E1000ThrusterUv, 10, e->uvU, e->uvV);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(&E1000TexList);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    // Without a matrix kept by the hook there is no place to draw the glow, so it is skipped.
    if (flying && E1000Drawing.thrusterKept && kwPushMatrixStack()) {
        *kwGetCurrentMatrix() = E1000Drawing.thrusterMatrix;
        kwDrawChunkModelCallback(&m.thruster.model);
        kwPopMatrixStack();
    }
    kwSetNodeHook(nullptr);
    E1000Drawing.work = nullptr;
    EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
