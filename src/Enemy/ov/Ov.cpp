// The OV robot.
#include "src/Enemy/ov/Ov.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Capt/EnemyCapt.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs one robot enemy in ten variants through a shared state machine. OvExec sets the task up on
// its first call, then hands each call to the step routine for the current mode, which turns or
// moves the robot, applies damage and starts its weapon. Steps and animation talk through the
// motion record: a step writes the request and reads back the current entry and frame to time its
// shots. Damage can change the mode in the middle of a step, so steps look at the mode again
// before going on. OvDisplay draws the robot and records where its glow sits, which OvExec later
// uses to place the light.
Task* OvTexKeeper = nullptr;

namespace {

KwTexName OvTexNames[3] = {{"ov_body", 0, nullptr}, {"ov_gun", 0, nullptr}, {"ov_shield", 0, nullptr}};
KwTexList OvTexList = {OvTexNames, 3};

// Order matters: shape 0, the box, is the one raised on standing up and disabled on defeat.
const CollisionShape OvShapes[2] = {
    {0, ColliFormBox, 0x07, 0x21, 0x400u, {0.0f, 25.0f, 0.0f}, 3.0f, 6.0f, 7.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 10.0f, 0.0f}, 4.0f, 10.0f, 0.0f, 0, 0, 0, 0},
};
// Larger box for the shield variant: 5, 8, 11 against 3, 6, 7. The cylinder keeps its size.
const CollisionShape OvShieldShapes[2] = {
    {0, ColliFormBox, 0x77, 0x21, 0x400u, {0.0f, 22.0f, 0.0f}, 5.0f, 8.0f, 11.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0x21, 0x8400u, {0.0f, 10.0f, 0.0f}, 4.0f, 10.0f, 0.0f, 0, 0, 0, 0},
};
// The two heights of the box's centre. The standing one equals the y already in OvShapes, so only
// variants that start crouched need to change it.
constexpr float OvStandingHeight = 25.0f;
constexpr float OvCrouchedHeight = 10.0f;

// Motion entries.
enum : std::int8_t {
    // These values index the motion table, and its rows name their successors by the same numbers,
    // so the order here and there must stay in step.
    OvLand = 0,
    OvCrouch = 1,
    OvStandUp = 2,
    OvStand = 3,
    OvCharge = 4,
    OvFire = 5,
    OvStep = 6,
    OvStride = 7,
    OvHover = 8,
    OvFlyCharge = 9,
    OvFlyFire = 10,
    OvShieldStart = 11,
    OvShieldCharge = 12,
    OvShieldFire = 13,
    OvDeflect = 14,
    OvShieldIdle = 15,
    OvShieldWalk = 16,
};

// Per variant: weapon, first mode, model (0 gun, 1 laser, 2 shield), first motion entry.
struct OvVariantRow {
    // OvWalkStep tests bullets before laser, and capture is read only for loading textures; which
    // bullet is fired depends on the variant number instead.
    bool bullets, laser, capture;
    std::uint8_t firstMode, model;
    std::int8_t entry;
};
// Indexed by variant. Rows 6, 7 and 8 carry the same weapon and model as rows 0, 2 and 4, because
// OvDropStep turns the former into the latter on landing.
const OvVariantRow OvVariants[10] = {
    {true, false, false, OvSleep, 0, OvCrouch},     {true, false, false, OvFlyIdle, 0, OvHover},
    {false, true, false, OvSleep, 1, OvCrouch},     {false, true, false, OvFlyIdle, 1, OvHover},
    {true, false, true, OvSleep, 0, OvCrouch},      {false, true, false, OvWalk, 2, OvShieldIdle},
    {true, false, false, OvWaitHigh, 0, OvHover},   {false, true, false, OvWaitHigh, 1, OvHover},
    {true, false, true, OvWaitHigh, 0, OvHover},    {false, false, false, OvPassive, 0, OvStand},
};

// Gun flyer and laser flyer. Set-up, turning and sound depend on this test, so a new flying
// variant must be added here.
bool OvFlyer(std::uint8_t v) { return v == 1 || v == 3; }

// The three models (gun, laser, shield): a body with its weapon and one light
// node that carries the glow; their pieces and the motion table.
struct OvModels {
    // The nodes and tables point at models and motions inside this same struct, so an instance
    // must not be copied or moved once it is built.
    EnemyChunkModel bodies[3], weapons[3], lamp, parts[3];
    KwObject roots[3]{}, weaponNodes[3]{}, lightNodes[3]{};
    KwModel* pieces[3][5] = {};
    KwMotion motions[17]{};
    EnemyMotionEntry table[17]{};
};

// Builds everything on the first call and returns the same static object afterwards. The lamp's
// vertex list doubles as the mark that building has been done.
OvModels& OvModel() {
    static OvModels m;
    if (m.lamp.model.vertexList) return m;
    const KwVector one = {1.0f, 1.0f, 1.0f};
    EnemyBoxModelBuild(m.lamp, {1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 3; ++i) {
        EnemyBoxModelBuild(m.bodies[i], {6.0f, 10.0f, 7.0f + i}, {0.0f, 15.0f, 0.0f});
        EnemyBoxModelBuild(m.weapons[i], {6.0f, 1.5f, 1.5f + i}, {14.0f, 0.0f, 0.0f});
        EnemyBoxModelBuild(m.parts[i], {2.0f + i, 2.0f, 2.0f});
        KwObject& root = m.roots[i];
        root.model = &m.bodies[i].model;
        root.scale = one;
        root.child = &m.weaponNodes[i];
        m.weaponNodes[i].model = &m.weapons[i].model;
        m.weaponNodes[i].scale = one;
        m.weaponNodes[i].position = {0.0f, 23.0f, 4.0f};
        m.weaponNodes[i].sibling = &m.lightNodes[i];
        m.lightNodes[i].model = &m.lamp.model;
        m.lightNodes[i].scale = one;
        m.lightNodes[i].position = {-3.0f, 22.0f, 0.0f};
        // The three models share the same loose parts and add their own weapon as the fourth
        // piece; the fifth entry stays null.
        for (int k = 0; k < 3; ++k) m.pieces[i][k] = &m.parts[k].model;
        m.pieces[i][3] = &m.weapons[i].model;
    }
    struct Row {
        std::uint32_t frames;
        std::uint16_t mode;
        std::int8_t next;
        float blend, speed;
    };
    // Columns are frame count, play mode, following entry, blend and speed. A charge entry names
    // itself as successor, so leaving it takes a request, while the fire entries lead back to
    // standing, hovering or the shield idle by themselves.
    static constexpr Row rows[17] = {
        {14, EnemyMotionOnceNext, 3, 1.0f, 0.15f},      {13, EnemyMotionWrapOnly, 1, 0.125f, 0.17f},
        {13, EnemyMotionOnceNext, 3, 0.125f, 0.17f},    {4, EnemyMotionLoop, 3, 0.125f, 0.1f},
        {4, EnemyMotionWrapOnly, 4, 0.125f, 0.1f},      {8, EnemyMotionOnceNext, 3, 1.0f, 0.15f},
        {5, EnemyMotionLoop, 6, 0.125f, 0.08f},         {9, EnemyMotionOnceNext, 6, 0.125f, 0.16f},
        {3, EnemyMotionLoop, 8, 0.125f, 0.08f},         {3, EnemyMotionWrapOnly, 9, 0.125f, 0.16f},
        {9, EnemyMotionOnceNext, 8, 1.0f, 0.16f},       {2, EnemyMotionOnceNext, 12, 0.125f, 0.08f},
        {11, EnemyMotionWrapOnly, 12, 1.0f, 0.08f},     {11, EnemyMotionOnceNext, 15, 1.0f, 0.15f},
        {5, EnemyMotionOnceNext, 15, 0.5f, 0.2f},       {4, EnemyMotionLoop, 15, 0.125f, 0.08f},
        {8, EnemyMotionLoop, 16, 0.125f, 0.16f},
    };
    for (int i = 0; i < 17; ++i) {
        m.motions[i] = EnemyStillMotion(rows[i].frames);
        m.table[i] = {&m.motions[i], rows[i].mode, rows[i].next, rows[i].blend, rows[i].speed};
    }
    return m;
}

// While one OV is drawn: its record and the view the draw began with.
struct OvDrawScratch {
    // The node hook receives only a node, so OvDisplay passes the rest through this shared record.
    // A null e means that no OV is being drawn.
    EnemyWork* e = nullptr;
    const KwObject* light = nullptr;
    BodyPointFrame frame{};
};
OvDrawScratch OvDrawing;

// A view laid over the enemy's scratch area. The two unused words hold their place so that the
// countdown stays 12 bytes in.
struct OvWords {
    float acceleration;
    std::uint32_t unused[2];
    std::int32_t wanderCountdown;
};
OvWords* OvWordsOf(EnemyWork* e) { return EnemyKindView<OvWords>(e->scratch); }

KwVector OvPoint(const TaskWork* w, KwVector local) {
    KwVector out;
    OrpelBodyPoint(w, &local, &out);
    return out;
}

// Narrows the result to player 0 or 1, with -1 for nobody.
int OvTarget(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    return p == 0 || p == 1 ? p : -1;
}

void OvSetFlag(TaskWork* w, std::uint16_t flag, bool on) {
    w->flags = on ? static_cast<std::uint16_t>(w->flags | flag) : static_cast<std::uint16_t>(w->flags & ~flag);
}

// Compares squared distances on the ground plane, so height does not count and no root is needed.
// During a freeze the flag keeps its last value.
void OvTerritory(TaskWork* w, const EnemyWork* e) {
    if (GameFreeze) return;
    const float dx = w->position.x - e->home[0], dz = w->position.z - e->home[2];
    OvSetFlag(w, OvOutside, dx * dx + dz * dz > e->nearRangeSq);
}

// A shield robot that is being held counts the player as near whatever the distance.
void OvPlayerTest(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OvSetFlag(w, OvPlayerNear, EnemyPlayerInRangeOfCentre(e) || (w->subMode == OvShielded && e->holder));
}

// A negative shape number ends the hit list early. Hits whose collision kind is 0 are passed over.
bool OvHitByNonPlayer(const TaskWork* w) {
    const CollisionRecord* rec = w->collision;
    if (!rec) return false;
    for (const CollisionHit& h : rec->hits) {
        if (h.otherShape < 0) break;
        const Task* o = h.other;
        if (o && o->work && o->work->collision && o->work->collision->kind != 0) return true;
    }
    return false;
}

// Turns toward the player in range, else toward its wander target (a new one
// now and then while outside its territory, and all the time for the flyers).
void OvTurn(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    const int p = OvTarget(w);
    if ((w->flags & OvPlayerNear) && p >= 0) {
        EnemyTurnToPlayer(e, w, p);
        return;
    }
    const bool flyer = OvFlyer(w->subMode);
    if ((w->flags & OvOutside) || flyer) {
        OvWords* words = OvWordsOf(e);
        // The countdown is decremented before the collision is looked at, so it runs on every
        // pass. A flyer that bumps into something picks a new direction at once instead of waiting
        // it out.
        if (--words->wanderCountdown <= 0 || (flyer && OvHitByNonPlayer(w))) {
            QevNewWanderTarget(w, e);
            // Between 60 and 240 passes until the next change; a random value of 0.5 gives 150.
            words->wanderCountdown = 60 + static_cast<std::int32_t>(EnemyRandomUnit() * 180.0f);
        }
    }
    // Reached only without a player to face. It turns by at most turnStep, so a new target angle
    // is approached over several frames.
    w->rotation[1] = StepAngleToward(e->targetAngle, e->turnStep, static_cast<Angle>(w->rotation[1]));
}

// Held fire (false) when no player lives.
bool OvAim(const TaskWork* w, const EnemyWork* e, const KwVector& muzzle, float out[3]) {
    // The speed goes in along x, the robot's forward axis, and the aiming call works on that
    // vector. The const_cast serves only to read the value.
    out[0] = OvDataOf(const_cast<EnemyWork*>(e))->shotSpeed;
    out[1] = out[2] = 0.0f;
    return OrpelAimLaser(&muzzle, w, out);
}

// Does nothing if aiming fails, but the callers count the shot all the same, so a burst still runs
// to its end.
void OvFireBullet(Task* task, EnemyWork* e, bool capture) {
    TaskWork* w = task->work;
    const KwVector local = w->subMode == 1 ? KwVector{22.6f, 23.1f, 3.0f} : KwVector{20.0f, 26.5f, 4.7f};
    const KwVector muzzle = OvPoint(w, local);
    float v[3];
    if (!OvAim(w, e, muzzle, v)) return;
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    if (capture)
        EnemyCapturingBulletCreate(task, at, v);
    else
        EnemyBulletCreate(task, 1, at, v);
}

void OvFireLaser(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const KwVector local = w->subMode == 3 ? KwVector{20.4f, 20.4f, 3.6f} : KwVector{20.4f, 22.4f, 4.8f};
    const KwVector muzzle = OvPoint(w, local);
    float v[3];
    if (!OvAim(w, e, muzzle, v)) return;
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    // The byte is stored signed but meant unsigned: 200 is held as -56 and the cast brings it back
    // to 200 before it becomes a float.
    EnemyLaserCreate(task, at, static_cast<float>(static_cast<std::uint8_t>(e->kindByte1)), v);
}

bool OvInShotWindow(const EnemyWork* e, std::int8_t entry) {
    return e->motion.current == entry && e->motion.frame >= 1.0f && e->motion.frame < 1.16f;
}

std::uint16_t OvWait(const EnemyWork* e) { return static_cast<std::uint16_t>(e->kindWord); }
// The timer a walker starts with once up: its first shot comes 60 frames later.
std::uint16_t OvWakeTimer(const EnemyWork* e) { return static_cast<std::uint16_t>(std::max(0, e->kindWord - 60)); }

// Drops the damage flag and the recorded hits along with the mode change, so the blow just turned
// aside is not counted again on the next pass. Timer and shot count restart too, which cancels a
// burst.
void OvRecoilStart(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    e->motion.request = OvDeflect;
    w->flags &= static_cast<std::uint16_t>(~0x4);
    w->timer = 0;
    w->id = 0;
    w->mode = OvRecoil;
    e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
    ColliResetHits(task);
}

KwObject* OvRootOf(std::uint8_t variant) { return &OvModel().roots[OvVariants[variant].model]; }

// Sets the mode first; callers of OvDamage rely on it to see that the robot is finished. The task
// itself is deleted on the next OvExec call.
void OvDefeat(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    w->mode = OvDefeated;
    if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].flags |= ColliShapeDisabled;
    w->timer = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    EnemyBreakApart(w, OvModel().pieces[OvVariants[w->subMode].model], &OvTexList);
    const std::uint32_t points = w->subMode == OvShielded ? OvPoints * 2 : OvPoints;
    // The two doublings multiply: a shield robot beaten by an attack action gives four times
    // OvPoints.
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? points * 2 : points);
    EnemyDefeat(w, e);
}

// Decides between capture, defeat and recoil. Only the shield class can survive, and only when
// held without a collision hit or when a player touches it without attacking or being invincible.
void OvDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return;
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.12f, 0.12f, 0.12f};
        const KwVector offset = {0.0f, -17.0f, -5.0f};
        EnemyBallCreate(e->attackerPlayer, OvRootOf(w->subMode), &OvTexList, &scale, &offset);
        OvDefeat(task, e);
        return;
    }
    // OvWalkStep takes the shield class away while the laser charges or fires, so in that span a
    // blow defeats the robot like the others.
    if (w->objectClass != OvShieldClass || GameFreeze) {
        OvDefeat(task, e);
        return;
    }
    const bool hit = ColliWasHit(task) != 0;
    if (e->holder && !hit) {
        OvRecoilStart(task, e);
        return;
    }
    const CollisionRecord* rec = w->collision;
    // The hit count may exceed the stored slots, so it is capped before use. No hits gives -1,
    // which leaves other null and ends in defeat below.
    const int last = rec ? std::min<int>(rec->hitCount, ColliHitSlots) - 1 : -1;
    Task* other = last >= 0 ? rec->hits[last].other : nullptr;
    const int player = other ? PlayerIndexOfTask(other) : -1;
    if (!hit || !other || PlayerAttackOrInvincibleHit(other) || (player != 0 && player != 1)) {
        OvDefeat(task, e);
        return;
    }
    // The shield throws the touching player back.
    ColliHitCursorReset();
    // The cursor was reset just before, so the search starts from the first hit and not from where
    // an earlier search stopped.
    if (Task* p = ColliGetPlayerHitTask(task)) {
        const int who = PlayerIndexOfTask(p);
        const KwVector v = {-2.5f, 1.0f, 0.0f};
        // Adds three quarters of a turn to the robot's heading and wraps to 16 bits: 0x8000 +
        // 0xC000 becomes 0x4000.
        const Angle angles[3] = {0, static_cast<Angle>(static_cast<std::uint16_t>(w->rotation[1] + 0xC000)), 0};
        PlayerKnockBack(who, &v, angles, 0);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x401F, at, nullptr, 0, 10);
        VibRequest(who, 0, 7, 3);
    }
    OvRecoilStart(task, e);
}

void OvFlyMove(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    float& speed = e->velocity[0];
    // After a bump the speed is -1 and recovers slowly, about 50 frames up to -0.5, then about 15
    // more at 0.1 per frame to full speed. The robot thus backs well away before coming forward
    // again.
    const float acc = speed < -0.5f ? 0.01f : 0.1f;
    OvWordsOf(e)->acceleration = acc;
    ColliHitCursorReset();
    if (ColliFindPlayerHit(task))
        speed = -1.0f;
    else
        speed = std::clamp(speed + acc, -1.0f, 1.0f);
    const Angle heading = static_cast<Angle>(w->rotation[1]);
    // Heading 0 points along +x and z falls as the angle grows, hence the minus sign on the next
    // line.
    w->position.x += kwGetCosine(heading) * speed;
    w->position.z -= kwGetSine(heading) * speed;
    // The bob comes out for the land responses and goes back in after.
    w->position.y -= kwGetSine(e->kindAngle);
    // Taken off with the old angle and put back with the new one, so the height changes by the
    // difference alone. At 0x300 a frame, a full 16-bit turn takes about 85 frames.
    e->kindAngle = static_cast<Angle>(e->kindAngle + 0x300);
    w->position.y += e->velocity[1];
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    w->position.y += kwGetSine(e->kindAngle);
    OrpelHoverSettle(e->velocity[1], (e->flags & EW_ON_FLOOR) != 0);
    // The range is stored squared, so the root gives back the radius that keeps the flyer near
    // home.
    EnemyClampToHome(e, w, std::sqrt(e->nearRangeSq));
}

// One centre jet and two splayed to the sides, all behind the robot and blowing backwards and
// down. Points and directions are given in body space and turned with the robot on each call.
void OvJets(const TaskWork* w) {
    if (GameFreeze) return;
    static constexpr KwVector points[3] = {{-7.0f, 25.0f, 0.0f}, {-6.5f, 23.0f, -5.0f}, {-6.5f, 23.0f, 5.0f}};
    static constexpr KwVector dirs[3] = {{-1.2f, -0.3f, 0.0f}, {-1.0f, -0.7f, -0.5f}, {-1.0f, -0.7f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        KwVector at, d;
        OrpelBodyPoint(w, &points[i], &at);
        OrpelBodyDirection(w, &dirs[i], &d);
        const float p[3] = {at.x, at.y, at.z};
        const float v[3] = {d.x, d.y, d.z};
        EnemyJetCreate(nullptr, p, 1, v);
    }
}

// Damage comes last, so a robot struck on the very frame it wakes ends up defeated and not
// walking.
void OvSleepStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OvPlayerTest(task, e);
    ++w->timer;
    if (w->flags & OvPlayerNear) {
        e->motion.request = OvStandUp;
        w->mode = OvWalk;
        w->timer = OvWakeTimer(e);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x400C, at, nullptr, 0, 110);
    }
    OvDamage(task, e);
}

void OvBulletWalk(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // Consumes the caught flag and restarts the wait, so no new shot follows directly on a catch.
    if (w->flags & EnemyCaptCaughtFlag) {
        w->flags &= static_cast<std::uint16_t>(~EnemyCaptCaughtFlag);
        w->timer = 0;
    }
    // Losing the player drops a half-finished burst; the full wait applies again when one returns.
    if (!(w->flags & OvPlayerNear)) {
        w->timer = 0;
        w->id = 0;
        return;
    }
    const std::int8_t cur = e->motion.current;
    // The timer stays above the wait during a burst, so each return to standing or stepping asks
    // for the next shot. This overrides the idle or step request OvWalkStep made earlier in the
    // same pass.
    if (w->timer > OvWait(e) && (cur == OvStand || cur == OvStep)) e->motion.request = OvFire;
    if (!OvInShotWindow(e, OvFire)) return;
    const auto burst = static_cast<std::uint8_t>(e->kindByte1);
    const TaskWork* pw = PlayerTaskWorkAt(OvTarget(w));
    // The capturing variant switches to plain bullets while its target is already in the captured
    // action.
    if (w->subMode == 0 || (pw && pw->mode == EnemyCaptPlayerAction)) {
        OvFireBullet(task, e, false);
        ++w->id;
    } else {
        OvFireBullet(task, e, true);
        // A capturing shot uses up the whole burst, so the reset below follows at once. A plain
        // burst of 3 needs three passes through the fire motion.
        w->id = burst;
    }
    if (w->id >= burst) {
        w->id = 0;
        w->timer = 0;
    }
}

// Each pass moves the weapon one stage on, according to the motion now playing. The plain walker
// creates its laser as it asks for the charge motion; the shield robot first plays its start
// motion and creates the laser near that motion's end.
void OvLaserWalk(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!(w->flags & OvPlayerNear)) w->timer = 0;
    // Cleared after OvWalkStep has read it for the shield, so the flag counts on a later pass only
    // if it has been raised again in between.
    w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
    if (w->timer <= OvWait(e)) return;
    switch (e->motion.current) {
    case OvStand:
    case OvStep:
        e->motion.request = OvCharge;
        OvFireLaser(task, e);
        break;
    case OvShieldIdle:
    case OvShieldWalk:
        e->motion.request = OvShieldStart;
        break;
    case OvShieldStart:
        if (e->motion.events & EnemyMotionEventNearEnd) OvFireLaser(task, e);
        break;
    case OvShieldCharge:
        e->motion.request = OvShieldFire;
        // Restarting the timer here closes the cycle: the full wait must pass before the next
        // charge.
        w->timer = 0;
        break;
    case OvCharge:
        e->motion.request = OvFire;
        w->timer = 0;
        break;
    default:
        break;
    }
}

// Order matters: turning sets an idle or walk request, damage may end the pass, and the weapon
// routine comes last so that its request wins.
void OvWalkStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t v = w->subMode;
    OvPlayerTest(task, e);
    EnemyMotion& m = e->motion;
    if (m.request == OvStandUp && w->collision && w->collision->shapeCount > 0) {
        float& y = w->collision->shapes[0].centre.y;
        // Lifts the box along with the body while standing up is still requested: from 10 to 25 in
        // steps of 0.4 takes 38 passes.
        y = StepFloatToward(y, OvStandingHeight, 0.4f);
    }
    const bool shield = v == OvShielded;
    const std::int8_t walk = shield ? OvShieldWalk : OvStep;
    const std::int8_t idle = shield ? OvShieldIdle : OvStand;
    const std::int8_t fire = shield ? OvShieldFire : OvFire;
    // Turning is barred from the start of a fire motion until frame 1.15, close to the end of the
    // shot window, so the robot holds its heading while it shoots.
    if (m.current == walk || m.current == idle || (m.current == fire && m.frame > 1.15f)) {
        const Angle before = static_cast<Angle>(w->rotation[1]);
        OvTurn(task, e);
        const int moved = std::abs(GetAngleDifference(static_cast<Angle>(w->rotation[1]), before));
        // The legs move only while the body turns noticeably; less than 32 angle units in a pass
        // counts as standing still.
        m.request = moved < 32 ? idle : walk;
    }
    OvDamage(task, e);
    // Damage may have led to defeat or recoil, and neither may go on to fire.
    if (w->mode != OvWalk) return;
    ++w->timer;
    if (shield) {
        // Shield class and kind flag always change together. Both are set after this pass's damage
        // check, so they take effect on the next one.
        const bool down = m.current == OvShieldFire || (w->flags & EnemyLaserChargeFlag);
        w->objectClass = down ? 0 : OvShieldClass;
        e->flags = down ? static_cast<std::uint16_t>(e->flags | EW_KIND_FLAG)
                        : static_cast<std::uint16_t>(e->flags & ~EW_KIND_FLAG);
    }
    // A burst of 0 makes variant 0 harmless, while variant 4 still gets its capturing shot.
    if (OvVariants[v].bullets && (v != 0 || e->kindByte1 != 0))
        OvBulletWalk(task, e);
    else if (OvVariants[v].laser)
        OvLaserWalk(task, e);
}

void OvFlyStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t v = w->subMode;
    OvTerritory(w, e);
    OvSetFlag(w, OvPlayerNear, EnemyPlayerInRangeOfHome(e) != 0);
    const bool charging = v == 3 && (w->flags & EnemyLaserChargeFlag);
    // The laser flyer hangs still while charging in attack mode, which keeps its heading fixed.
    // The flag must be read here, before it is cleared further down.
    if (!(w->mode == OvFlyAttack && charging)) {
        OvTurn(task, e);
        OvFlyMove(task, e);
    }
    OvJets(w);
    OvDamage(task, e);
    if (w->mode != OvFlyIdle && w->mode != OvFlyAttack) return;
    ++w->timer;
    if (w->mode == OvFlyIdle) {
        if (w->flags & OvPlayerNear) {
            w->mode = OvFlyAttack;
            // Attack starts with a zero timer, so the flyer waits its full time before the first
            // shot, unlike a waking walker.
            w->timer = 0;
            w->id = 0;
        }
        return;
    }
    EnemyMotion& m = e->motion;
    if (v == 1) {
        if (e->kindByte1 == 0) return;
        if (!(w->flags & OvPlayerNear)) {
            w->mode = OvFlyIdle;
            return;
        }
        // Asks for a shot only from the hover motion; the fire entry returns there by itself, so a
        // burst repeats until the count is reached.
        if (w->timer > OvWait(e) && m.current == OvHover) m.request = OvFlyFire;
        if (OvInShotWindow(e, OvFlyFire)) {
            OvFireBullet(task, e, false);
            ++w->id;
        }
        if (w->id >= static_cast<std::uint8_t>(e->kindByte1)) {
            w->id = 0;
            w->timer = 0;
        }
        return;
    }
    w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
    if (!(w->flags & OvPlayerNear)) {
        w->mode = OvFlyIdle;
        return;
    }
    if (w->timer <= OvWait(e)) return;
    if (m.current == OvHover) {
        m.request = OvFlyCharge;
        OvFireLaser(task, e);
    } else if (m.current == OvFlyCharge) {
        m.request = OvFlyFire;
        w->timer = 0;
    }
}

// Until a player comes into range the robot hangs unseen: OvDisplay skips it and OvExec does not
// register its collision.
void OvWaitHighStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (EnemyPlayerInRange(e, w)) {
        w->flags |= OvPlayerNear;
        w->mode = OvDrop;
    }
    ++w->timer;
    OvDamage(task, e);
}

void OvDropStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OvPlayerTest(task, e);
    OvTurn(task, e);
    EnemyMotion& m = e->motion;
    if (!GameFreeze) {
        w->position.y += e->velocity[1];
        EnemyLandProbe(w, e);
        EnemyHitCeiling(e, w);
        EnemyHitFloor(e, w);
        EnemyHitWall(e, w);
        // Starting from 0, the first pass gives -1, then 0.1 more each pass down to -3. Once the
        // landing motion takes over from hovering, the fall stops.
        e->velocity[1] = m.current == OvHover ? std::clamp(e->velocity[1] - 0.1f, -3.0f, -1.0f) : 0.0f;
    }
    ++w->timer;
    // Testing both the current and the requested motion makes dust and sound happen once, since
    // the request changes right here.
    if ((e->flags & EW_ON_FLOOR) && m.current == OvHover && m.request == OvHover) {
        m.request = OvLand;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        DustPtclCircle(&at, 8.0f, 4.0f, 8);
        const float pos[3] = {at.x, at.y, at.z};
        SeRequestAt(0x400B, pos, nullptr, 0, 100);
    }
    if (m.current == OvStand) {
        // Landed: from now on the plain walker it stands for.
        w->mode = OvWalk;
        // 6, 7 and 8 become 0, 2 and 4. Those pairs use the same model, so the motion set-up stays
        // valid.
        w->subMode = static_cast<std::uint8_t>((w->subMode - 6) * 2);
        w->timer = OvWakeTimer(e);
    }
    OvDamage(task, e);
}

void OvRecoilStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OvPlayerTest(task, e);
    OvTurn(task, e);
    ++w->timer;
    // The timer was zeroed on entry, so the robot walks again on the seventh pass, with a fresh
    // wait before its next laser.
    if (w->timer > 6) {
        w->mode = OvWalk;
        w->timer = 0;
    }
    OvDamage(task, e);
}

// Plays a sound when the motion passes one of two foot-down frames: 1 and 3 for the step, 2 and 6
// for the longer walks. Fading motions are silent because their frame count belongs to a blend.
void OvFootsteps(const TaskWork* w, const EnemyWork* e, float before) {
    const EnemyMotion& m = e->motion;
    if (m.mode == EnemyMotionFading) return;
    const float a = m.current == OvStep ? 1.0f : 2.0f, b = m.current == OvStep ? 3.0f : 6.0f;
    if (m.current != OvStep && m.current != OvStride && m.current != OvShieldWalk) return;
    const float now = m.frame;
    // Compares the frames before and after stepping, so a fractional advance still triggers
    // exactly once: 0.96 to 1.04 passes 1.
    const auto passes = [&](float f) { return before < f && now >= f; };
    if (!passes(a) && !passes(b)) return;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0x400B, at, nullptr, 0, -10);
}

// Reads its settings out of the placed object's rotation and scale, then overwrites those fields
// with values for play. The reads must therefore stay ahead of the resets. If no enemy record can
// be had, the mode remains OvInit.
void OvSetUp(Task* task) {
    TaskWork* w = task->work;
    const std::uint8_t v = OvVariant(w->scale.x);
    w->subMode = v;
    EnemyWork* e = nullptr;
    if (v == OvPassiveVariant) {
        // Grouped by hand, off the hunt list.
        e = EnemyWorkInit(task);
        if (!e) return;
        // The low byte of the heading carries the group: 0x4003 means group 3 and leaves a heading
        // of 0x4000.
        e->groupId = static_cast<std::uint8_t>(w->rotation[1] & 0xFF);
        w->rotation[1] &= 0xFF00;
        ++EnemyGroupCounts[e->groupId];
        e->flags |= EW_IN_GROUP;
    } else {
        e = EnemyWorkInitGroup(task);
        if (!e) return;
    }
    if (v == OvShielded)
        ColliInit(task, OvShieldShapes, 2, 3);
    else
        ColliInit(task, OvShapes, 2, 3);
    const OvVariantRow& row = OvVariants[v];
    const auto low = static_cast<std::int8_t>(w->rotation[0] & 0xFF);
    if (v == OvPassiveVariant) {
        e->kindByte1 = 0;
        e->kindWord = 0x7FFF;
    } else if (row.bullets) {
        e->kindByte1 = low;
        // Bullet users wait at least 60 frames: a setting of 45 becomes 60. Laser users take
        // theirs as given.
        e->kindWord = static_cast<std::int16_t>(std::max<std::int32_t>(static_cast<std::int16_t>(w->rotation[2]), 60));
        EnemyBulletTexLoad();
        if (row.capture) EnemyCapturingBulletTexLoad();
    } else {
        e->kindByte1 = low;
        e->kindWord = static_cast<std::int16_t>(w->rotation[2]);
        EnemyLaserTexLoad();
    }
    OvData* d = OvDataOf(e);
    d->shotSpeed = w->scale.y;
    w->scale.y = 2.0f;
    // The tilt angles carried settings, so they are cleared once these are stored.
    w->rotation[0] = w->rotation[2] = 0;
    EnemySetCentreFromParam(w, e);
    // A scale.z of 40.7 gives a range of 100, stored as 10000 for the squared comparisons.
    const float range = std::trunc(w->scale.z) + 60.0f;
    e->nearRangeSq = e->sightRangeSq = range * range;
    e->velocity[0] = 1.0f;
    e->turnStep = 0x800;
    if (v >= 5) e->probeBottom = -6.0f;
    if (OvFlyer(v)) {
        e->probeBottom = -12.0f;
        e->floorFriction = 0.9999f;
    }
    if (v >= 6) e->floorBounce = 0.0f;
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    OvModels& m = OvModel();
    EnemyMotionSetup(&e->motion, m.table, 17, &m.roots[row.model], row.entry);
    w->mode = row.firstMode;
    if (v == OvShielded) w->objectClass = OvShieldClass;
    // Variants that start asleep are crouched, so the box is lowered to match; OvWalkStep raises
    // it again.
    if ((v == 0 || v == 2 || v == 4) && w->collision && w->collision->shapeCount > 0)
        w->collision->shapes[0].centre.y = OvCrouchedHeight;
    if (OvFlyer(v)) SeLoopOnTask(task, 0x401C, -15);
    EnemyMotionStep(&e->motion);
    e->flags |= 0x14;
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.5f;
    // A starting value at the light node's own offset, since the drawing hook updates the glow
    // only once the robot is drawn.
    const KwVector glow = OvPoint(w, {-3.0f, 22.0f, 0.0f});
    d->glow[0] = glow.x;
    d->glow[1] = glow.y;
    d->glow[2] = glow.z;
    // An object already marked gone gets no display routine, and OvExec frees it on the next call.
    const SetStatus* status = task->setStatus;
    if (status && (status->flags & OvGoneForGood))
        w->mode = OvRemove;
    else
        task->display = OvDisplay;
    task->destructor = OrpelDestructor;
    EnemyJetTexLoad();
    EnemyTexKeep(&OvTexKeeper, &OvTexList, "E_OVTEX");
}

} // namespace

// Fractions are cut, so 9.7 gives 9. Values outside 0 to 9, and NaN, fall back to variant 0, which
// keeps the table index in range.
std::uint8_t OvVariant(float parameterX) {
    const float v = std::trunc(parameterX);
    return v >= 0.0f && v <= 9.0f ? static_cast<std::uint8_t>(v) : 0;
}

void OvExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The range check is skipped before set-up, when there is no finished enemy to remove.
    if (w->mode != OvInit && ObjectRangeCheckDefault(task)) return;
    if (task->setStatus && (task->setStatus->flags & OvGoneForGood) && w->mode != OvInit) {
        task->exec = TaskFree;
        return;
    }
    if (w->mode == OvInit) {
        OvSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    // Relies on OvDefeated and the modes after it being numbered above the live ones.
    if (!e || w->mode >= OvDefeated) {
        // The mark stays on the placement record, so a passive robot once beaten removes itself
        // when that placement is loaded again.
        if (e && w->mode == OvDefeated && w->subMode == OvPassiveVariant && task->setStatus)
            task->setStatus->flags |= OvGoneForGood;
        w->mode = OvRemove;
        ObjectDeletePermanent(task);
        return;
    }
    const std::uint8_t mode = w->mode;
    switch (mode) {
    case OvSleep:
        OvSleepStep(task, e);
        break;
    case OvWalk:
        OvWalkStep(task, e);
        break;
    case OvFlyIdle:
    case OvFlyAttack:
        OvFlyStep(task, e);
        break;
    case OvWaitHigh:
        OvWaitHighStep(task, e);
        break;
    case OvDrop:
        OvDropStep(task, e);
        break;
    case OvRecoil:
        OvRecoilStep(task, e);
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
        // Leaves before the collision is registered, so a recoiling robot offers no new contact
        // until it walks again.
        return;
    case OvPassive:
        OvDamage(task, e);
        if (w->mode != OvDefeated) ++w->timer;
        break;
    default:
        break;
    }
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        // Taken before the motion advances; OvFootsteps needs both ends of the step.
        const float before = e->motion.frame;
        EnemyMotionStep(&e->motion);
        OvFootsteps(w, e, before);
        if (w->flags & OvPlayerNear) {
            const bool bright = w->mode == OvDrop || e->motion.current == OvStandUp;
            // Uses the glow position from the latest draw, or the one from set-up if there was
            // none yet.
            EnemyLightCreate(task, OvDataOf(e)->glow, bright ? 4 : 3);
        }
    }
    if (w->mode != OvWaitHigh && w->mode != OvDefeated) ColliRegister(task);
}

// Runs for the nodes drawn, but acts only on the light node of the model in use. The point is
// taken through the frame saved at the start of the draw.
void OvLightNodeHook(KwObject* node) {
    if (!OvDrawing.e || !node || node != OvDrawing.light) return;
    const KwVector p = OvDrawing.frame.Point({-3.0f, 0.0f, 0.0f});
    float* glow = OvDataOf(OvDrawing.e)->glow;
    glow[0] = p.x;
    glow[1] = p.y;
    glow[2] = p.z;
}

void OvDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(8);
    if (w->mode != OvWaitHigh) {
        OvDrawing.e = e;
        OvDrawing.light = &OvModel().lightNodes[OvVariants[w->subMode].model];
        // Must come before the robot's own translation and rotation, so the saved frame holds the
        // view alone.
        OvDrawing.frame.Begin();
        kwSetNodeHook(OvLightNodeHook);
        if (kwPushMatrixStack()) {
            KwMatrix* mx = kwGetCurrentMatrix();
            kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
            // The quarter turn lines the model up with the heading used for movement.
            kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
            kwSetTextureList(&OvTexList);
            EnemyMotionDraw(&e->motion);
            kwPopMatrixStack();
        }
        // The hook is global, so it is removed before anything else is drawn.
        kwSetNodeHook(nullptr);
        OvDrawing.e = nullptr;
        EnemyDrawShade(e, w);
    }
    LightSelect(LightObject);
}
