// The QEV robot.
#include "src/Enemy/qev/Qev.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

Task* QevTexKeeper = nullptr;
Task* QevTexKeeperT = nullptr;

namespace {

KwTexName QevTexNames[2] = {{"qev_body", 0, nullptr}, {"qev_tread", 0, nullptr}};
KwTexList QevTexList = {QevTexNames, 2};
KwTexName QevTexNamesT[2] = {{"qev_t_body", 0, nullptr}, {"qev_t_tread", 0, nullptr}};
KwTexList QevTexListT = {QevTexNamesT, 2};

// A variant takes the first two or all three of these, so the order matters. Shape 0 must stay the
// main body, because QevExec rewrites its solid mask on each active step.
const CollisionShape QevShapes[3] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x400u, {0.0f, 6.5f, 0.0f}, 12.0f, 6.5f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {14.0f, 6.5f, 0.0f}, 2.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x07, 0x26, 0x400u, {0.0f, 17.0f, 0.0f}, 12.0f, 7.0f, 12.0f, 0, 0, 0, 0},
};
const CollisionShape QevHeavyShape[1] = {
    {0, ColliFormCylinder, 0x07, 0x29, 0x8400u, {0.0f, 6.5f, 0.0f}, 12.0f, 6.5f, 0.0f, 0, 0, 0, 0},
};

// Per variant: collision shapes, first mode, wander and dash motion entries, jets.
struct QevVariantRow {
    // How many of QevShapes the variant uses, counted from the front.
    int shapes;
    std::uint8_t firstMode;
    // Indexes into QevModels::table; the wander entry is also the one the robot starts on.
    std::int8_t wander, dash;
    bool jets;
    KwVector jet;       // one of the mirrored nozzles (z mirrored)
    // Direction of the flame in the robot's own axes; QevJets turns it by the robot's rotation.
    KwVector jetAim;
    std::uint8_t jetKind;
};
const QevVariantRow QevVariants[5] = {
    {2, QevWander, 0, 1, true, {-17.0f, 12.0f, 8.0f}, {-1.2f, 0.5f, 0.0f}, 0},
    {3, QevWander, 7, 8, true, {-14.9f, 7.1f, 8.6f}, {-0.5f, 0.0f, 0.0f}, 2},
    {2, QevPassive, 0, 1, false, {}, {}, 0},
    {2, QevBomber, 2, 4, false, {}, {}, 0},
    {1, QevWander, 5, 6, true, {-15.0f, 7.5f, 8.8f}, {-0.5f, 0.0f, 0.0f}, 2},
};
// Index of the throw in the motion table; that row plays once and then goes on to row 2, the
// bomber's resting motion.
constexpr std::int8_t QevThrow = 3;
// cos(0x1000): floors steeper than 22.5 degrees.
constexpr float QevSteepFloor = 0.92387953f;

// Four bodies on treads (model A for variant 1, B the bomber, C the heavy,
// D the others), their pieces, and the motion table.
struct QevModels {
    EnemyChunkModel bodies[4], treads, turret, parts[3];
    KwObject roots[4]{}, treadNodes[4][2]{}, turretNode{};
    OrpelUvScroll treadScroll;
    // Three of the four slots in a row are filled. The last stays null, since the break-up call is
    // given no count.
    KwModel* pieces[4][4] = {};
    KwMotion motions[5]{};
    EnemyMotionEntry table[9]{};
};

// Builds the shared models on the first call and returns the same object afterwards. The treads'
// vertex list doubles as the built mark. Nodes, pieces and table rows point at other members, so
// the object has to stay where it is.
QevModels& QevModel() {
    static QevModels m;
    if (m.treads.model.vertexList) return m;
    const KwVector one = {1.0f, 1.0f, 1.0f};
    static constexpr KwVector halves[4] = {{12.0f, 5.0f, 10.0f}, {11.0f, 6.0f, 10.0f}, {13.0f, 6.5f, 11.0f},
                                           {12.0f, 5.0f, 9.0f}};
    for (int i = 0; i < 4; ++i) EnemyBoxModelBuild(m.bodies[i], halves[i], {0.0f, 9.0f, 0.0f});
    // A textured tread: its texture runs around it as it rolls.
    EnemyBallModelBuild(m.treads, 3.0f, 2, 8, true);
    // One tread model serves all the robots, so its texture offset is set again from the robot's
    // own uvV just before each draw.
    OrpelUvScrollBuild(m.treadScroll, &m.treads.model, 0, 0, 1);
    EnemyBoxModelBuild(m.turret, {3.0f, 3.0f, 3.0f}, {8.7f, 22.0f, 0.0f});
    for (int i = 0; i < 3; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 1.5f, 2.5f});
    for (int i = 0; i < 4; ++i) {
        m.roots[i].model = &m.bodies[i].model;
        m.roots[i].scale = one;
        m.roots[i].child = &m.treadNodes[i][0];
        for (int s = 0; s < 2; ++s) {
            KwObject& n = m.treadNodes[i][s];
            n.model = &m.treads.model;
            n.scale = one;
            n.scale = {4.3f, 1.0f, 0.7f};  // the round tread stretched along the body
            n.position = {0.0f, 3.0f, s == 0 ? 10.0f : -10.0f};
        }
        // The root has one child link, so the second tread hangs on the first as its sibling.
        m.treadNodes[i][0].sibling = &m.treadNodes[i][1];
        for (int k = 0; k < 3; ++k) m.pieces[i][k] = &m.parts[k].model;
    }
    // Only root 1, the bomber's, carries the turret, chained behind its second tread; the other
    // chains end there.
    m.treadNodes[1][1].sibling = &m.turretNode;
    m.turretNode.model = &m.turret.model;
    m.turretNode.scale = one;
    const std::uint32_t frames[5] = {2, 2, 5, 2, 2};  // treads A, bomber B, throw C, heavy D, E
    for (int i = 0; i < 5; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    // A row holds the motion, how it plays, the row that follows, a blend value and the frames
    // advanced per step. Looping rows name themselves as the next one. The throw's speed of 0.14
    // is tied to the release window in QevBomberStep.
    const EnemyMotionEntry rows[9] = {
        {&m.motions[0], EnemyMotionLoop, 0, 1.0f, 0.33f}, {&m.motions[0], EnemyMotionLoop, 1, 1.0f, 0.75f},
        {&m.motions[1], EnemyMotionLoop, 2, 1.0f, 0.16f}, {&m.motions[2], EnemyMotionOnceNext, 2, 1.0f, 0.14f},
        {&m.motions[1], EnemyMotionLoop, 4, 1.0f, 0.45f}, {&m.motions[3], EnemyMotionLoop, 5, 1.0f, 0.16f},
        {&m.motions[3], EnemyMotionLoop, 6, 1.0f, 0.45f}, {&m.motions[4], EnemyMotionLoop, 7, 1.0f, 0.16f},
        {&m.motions[4], EnemyMotionLoop, 8, 1.0f, 0.45f},
    };
    std::copy(rows, rows + 9, m.table);
    return m;
}

// Variant 1 model A, the bomber B, the heavy C, the others D.
int QevModelIndex(std::uint8_t variant) { return variant == 1 ? 0 : variant == 3 ? 1 : variant == 4 ? 2 : 3; }
KwTexList* QevTexOf(std::uint8_t variant) { return variant == 1 ? &QevTexListT : &QevTexList; }

// Flat unit vector of the heading: 0 faces +x and a quarter turn, 0x4000, faces -z.
KwVector QevForward(const TaskWork* w) { return {kwGetCosine(w->rotation[1]), 0.0f, -kwGetSine(w->rotation[1])}; }

// A normal of all zeros means no floor was found and doesn't count as steep. Otherwise the slope
// is steep when the normal's y is below cos 22.5 degrees: 0.90 is steep, 0.95 is not.
bool QevSteep(const EnemyWork* e) {
    const float* n = e->groundNormal;
    return (n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f) && n[1] < QevSteepFloor;
}

// The heavy keeps the flag until it stands on a floor gentler than 22.5 degrees. A zero normal
// also keeps it, unlike in QevSteep. Other variants drop it at once.
void QevClearNotLanded(const TaskWork* w, EnemyWork* e) {
    if (w->subMode == QevHeavy && !(e->groundNormal[1] > QevSteepFloor)) return;
    e->flags &= static_cast<std::uint16_t>(~EW_NOT_LANDED);
}

// The nearest player 0 or 1, else -1.
int QevTarget(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    return p == 0 || p == 1 ? p : -1;
}

bool QevHitBySolid(const TaskWork* w) {
    const CollisionRecord* rec = w->collision;
    if (!rec) return false;
    // Hits are packed from the front, so the first one with a negative otherShape ends the list.
    for (const CollisionHit& h : rec->hits) {
        if (h.otherShape < 0) break;
        const Task* o = h.other;
        if (o && o->work && o->work->collision && o->work->collision->kind == 4) return true;
    }
    return false;
}

// Moves the robot one step along its heading, then tests land, ceiling, floor and walls at the new
// place. velocity[0] is the speed along the heading, velocity[1] the vertical speed and
// velocity[2] the acceleration along the heading, which the mode steps set beforehand. The probes
// also run while the game is frozen.
void QevMove(TaskWork* w, EnemyWork* e) {
    if (!(e->flags & EW_ON_FLOOR) || (w->subMode == QevHeavy && QevSteep(e))) {
        // Off the ground: it drops until a floor holds it.
        if (!GameFreeze) w->position.y -= 2.0f;
        e->flags &= static_cast<std::uint16_t>(~EW_KEEP_ON_LEDGE);
        w->mode = QevFall;
    } else if (!GameFreeze) {
        float& speed = e->velocity[0];
        float& acc = e->velocity[2];
        // While rolling backward a negative acceleration is turned round, so one brake value slows
        // both directions. After a recoil, -0.15 becomes +0.15 and lifts the speed from -3.4
        // towards zero.
        if (speed < 0.0f && acc < 0.0f) acc = -acc;
        const float was = speed;
        speed += acc;
        // Braking from forward speed stops at zero for one step instead of crossing over: 0.1 with
        // -0.15 gives 0, not -0.05.
        if (was > 0.0f && speed < 0.0f) speed = 0.0f;
        speed = std::clamp(speed, -3.4f, 3.4f);
        // Gravity of 0.4 with one percent drag: from rest the vertical speed goes to -0.4, then
        // -0.796.
        e->velocity[1] -= e->velocity[1] * 0.01f + 0.4f;
        const KwVector f = QevForward(w);
        w->position.x += f.x * speed;
        w->position.z += f.z * speed;
        w->position.y += e->velocity[1];
    }
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
}

// Handles the heavy's contact with a player when it took no damage: either the player's attack
// pushes the robot away or the robot throws the player back. It also switches the attack bits of
// shape 0.
void QevKnockBack(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const CollisionRecord* rec = w->collision;
    // hitCount is capped at the number of slots before the last stored hit is picked.
    const int last = rec ? std::min<int>(rec->hitCount, ColliHitSlots) - 1 : -1;
    const Task* other = last >= 0 ? rec->hits[last].other : nullptr;
    const int player = other ? PlayerIndexOfTask(other) : -1;
    if (player != -1) {
        const TaskWork* pw = PlayerTaskWorkAt(player);
        int id = -1, kind = 0;
        PlayerIdentity(player, id, kind);
        const int action = pw ? pw->mode : 0;
        if (((id == 0 || id == 1) && action >= 61 && action <= 68) || (id == 4 && action >= 71 && action <= 76)) {
            // The attack pushes it away.
            e->velocity[0] = -8.0f;
            w->mode = QevRecoil;
            EnemyAngleToPlayer(w, player, e);
            w->rotation[1] = e->targetAngle;
        } else if (pw && !(pw->flags & 3) && (player == 0 || player == 1)) {
            const KwVector v = {-2.5f, 1.8f, 0.0f};
            const Angle angles[3] = {0, static_cast<Angle>(static_cast<std::uint16_t>(w->rotation[1] + 0xC000)), 0};
            PlayerKnockBack(player, &v, angles, 0);
            // Takes away the attack bits for five calls, this one included: the count runs 5, 4,
            // 3, 2, 1 and the sixth call sets them again. This keeps one contact from throwing the
            // player on successive steps.
            w->id = 5;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x401F, at, nullptr, 0, 10);
            VibRequest(player, 0, 7, 3);
        }
    }
    if (!rec || rec->shapeCount < 1) return;
    std::uint8_t& attack = rec->shapes[0].attack;
    if (w->id > 0) {
        --w->id;
        attack = static_cast<std::uint8_t>(attack & ~3);
    } else {
        // Only the low two bits belong to this switch; the rest of the attack value is kept.
        attack = static_cast<std::uint8_t>((attack & ~3) | 1);
    }
}

// Turns a damaging hit into a defeat with score. The robot isn't removed here: QevExec breaks it
// apart and deletes it on the next step, when it finds the mode QevDefeated.
void QevDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) {
        if (w->subMode == QevHeavy) QevKnockBack(task, e);
        return;
    }
    w->mode = QevDefeated;
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? QevPoints * 2 : QevPoints);
    EnemyDefeat(w, e);
    // A caught robot also appears inside a ball, drawn from the variant's own root at 0.13 of its
    // size.
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.13f, 0.13f, 0.13f};
        const KwVector offset = {0.0f, -10.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &QevModel().roots[QevModelIndex(w->subMode)], QevTexOf(w->subMode), &scale,
                        &offset);
    }
}

// Rolls slowly around home and looks for a player to charge. The tests go in order of rank: a
// solid obstacle first, then the way back home, and only then a player, so a robot outside its
// territory doesn't start a charge.
void QevWanderStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const QevVariantRow& row = QevVariants[w->subMode];
    e->velocity[2] = 0.02f;
    // Capped before QevMove adds the acceleration, so from rest it takes 15 steps of 0.02 to reach
    // 0.3, and the speed used tops out at 0.32.
    e->velocity[0] = std::min(e->velocity[0], 0.3f);
    e->turnStep = 0;
    if (QevHitBySolid(w)) {
        // Goes back to the last stored place, out of the obstacle, before it picks a new target
        // and turns on the spot.
        w->position.x = e->lastPos[0];
        w->position.z = e->lastPos[2];
        QevNewWanderTarget(w, e);
        w->mode = QevTurn;
        w->timer = 0;
        return;
    }
    const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
    // Measured in all three axes from home, which keeps the placed height and not the ground
    // height.
    if ((e->flags & EW_NOT_LANDED) || dx * dx + dy * dy + dz * dz > e->nearRangeSq) {
        QevClearNotLanded(w, e);
        // Above 0x800, or 11.25 degrees, it stops to turn; a smaller error is corrected while
        // rolling.
        if (EnemyTurnToHome(e, w) > 0x800) w->mode = QevTurn;
        return;
    }
    const int p = QevTarget(w);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) return;
    const float h = pw->position.y - w->position.y;
    // The height gap is tested by itself against the sight range, and the player must also be
    // within the territory around home.
    if (!(h * h < e->sightRangeSq) || !EnemyPlayerInRangeOfHome(e)) return;
    w->timer = 0;
    w->mode = QevWindUp;
    e->motion.request = row.dash;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // On screen the dash aims at where the player stands now, not where the player will be when
    // the wind-up ends. Off screen it aims at one of four spots near the player.
    if (EnemyPointOnScreen(&at)) {
        e->target[0] = pw->position.x;
        e->target[1] = pw->position.y;
        e->target[2] = pw->position.z;
    } else {
        // The mask folds a random value of exactly 1.0, which would give 4, back to 0.
        EnemyTargetNearPlayer(p, static_cast<int>(EnemyRandomUnit() * 4.0f) & 3, e);
    }
    const float pos[3] = {at.x, at.y, at.z};
    SeRequestAt(0x401D, pos, nullptr, 0, -10);
}

// Turns on the spot at 240 units a step, about 1.3 degrees. A half turn takes 129 steps: after 128
// the gap is exactly 0x800, which is not yet below the limit.
void QevTurnStep(TaskWork* w, EnemyWork* e) {
    e->velocity[0] = 0.0f;
    e->turnStep = 240;
    if (!GameFreeze) w->rotation[1] = StepAngleToward(e->targetAngle, 240, w->rotation[1]);
    // Wandering again once it faces the target within 0x800 either way.
    if (std::abs(GetAngleDifference(e->targetAngle, w->rotation[1])) < 0x800) {
        w->mode = QevWander;
        w->timer = 0;
    }
    // Tested after the return to wandering so that the fall wins for a heavy that has not landed.
    if (w->subMode == QevHeavy && (e->flags & EW_NOT_LANDED)) {
        w->mode = QevFall;
        e->flags &= static_cast<std::uint16_t>(~EW_KEEP_ON_LEDGE);
    }
}

// Faces the player for QevWindUpFrames steps before the dash. The sound loop started at the end
// runs until QevDashStep stops it.
void QevWindUpStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (EnemyPlayerInRangeOfHome(e)) {
        // Together with the rules in QevMove this rocks the robot on the spot: from 0 the speed
        // goes to -0.5, then the turned acceleration brings it back to 0, and so on.
        e->velocity[2] = -0.5f;
    } else {
        e->velocity[2] = 0.0f;
        e->velocity[0] = 0.0f;
    }
    e->turnStep = 0x300;
    const int p = QevTarget(w);
    if (p >= 0 && !GameFreeze) EnemyTurnToPlayer(e, w, p);
    if (w->timer >= QevWindUpFrames) {
        w->mode = QevDash;
        w->timer = 0;
        SeLoopOnTask(task, 0x401E, -10);
    }
}

// Charges at the stored target. The turn of 0x40 a step, about a third of a degree, keeps the path
// nearly straight, and at 0.1 a step the speed reaches the 3.4 limit in 34 steps from rest.
void QevDashStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    e->turnStep = 0x40;
    if (!GameFreeze) EnemyTurnToTarget(e, w);
    e->velocity[2] = 0.1f;
    bool passed = false;
    if (const TaskWork* pw = PlayerTaskWorkAt(0)) {
        const KwVector f = QevForward(w);
        // The sign of the dot product with the heading tells ahead from behind: facing +x at x
        // 100, a player at x 90 gives -10, so the robot has gone past.
        passed = (pw->position.x - w->position.x) * f.x + (pw->position.z - w->position.z) * f.z < 0.0f;
    }
    if (passed || w->timer > QevDashFrames) {
        w->mode = QevBrake;
        w->timer = 0;
        e->motion.request = QevVariants[w->subMode].wander;
        SeStopByOwner(task);
    }
}

// Slows both the brake after a dash and the recoil; QevMove turns the acceleration round for the
// backward case. From 3.4 either way it takes 20 moves to come within 0.5, where the speed is set
// to zero.
void QevSlowDown(TaskWork* w, EnemyWork* e) {
    e->turnStep = 0;
    e->velocity[2] = -0.15f;
    if (!(e->velocity[0] > -0.5f && e->velocity[0] < 0.5f)) return;
    e->velocity[0] = e->velocity[2] = 0.0f;
    // A brake ends with a fresh target and a turn towards it. A recoil goes back to wandering, but
    // only once the robot has landed; until then it stays in recoil and may roll off a ledge.
    if (w->mode == QevBrake) {
        QevNewWanderTarget(w, e);
        w->mode = QevTurn;
        w->timer = 0;
    } else if (e->flags & EW_NOT_LANDED) {
        e->flags &= static_cast<std::uint16_t>(~EW_KEEP_ON_LEDGE);
    } else {
        w->mode = QevWander;
    }
}

void QevBomberStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    e->turnStep = 0x300;
    const int p = QevTarget(w);
    if (p >= 0 && !GameFreeze) EnemyTurnToPlayer(e, w, p);
    // kindWord is the placed wait in steps, read as unsigned. A throw under way is left to finish
    // before another is asked for.
    if (w->timer > static_cast<std::uint16_t>(e->kindWord) && e->motion.current != QevThrow)
        e->motion.request = QevThrow;
    // The window is as wide as one motion step of the throw, 0.14 frames, so a running throw falls
    // into it once. Change the two together.
    if (e->motion.current == QevThrow && e->motion.frame >= 3.0f && e->motion.frame < 3.14f) {
        // Just above the turret, whose box is centred at height 22 with a half size of 3.
        const KwVector hand = {8.7f, 25.1f, 0.0f};
        KwVector at;
        OrpelBodyPoint(w, &hand, &at);
        const float pos[3] = {at.x, at.y, at.z};
        EnemyBombCreate(nullptr, pos, static_cast<std::uint8_t>(e->kindByte1), EnemyBombThrow);
        // The wait for the next bomb counts from the release, not from the start of the throw.
        w->timer = 0;
        SeRequestAt(0x4003, pos, nullptr, 0, 90);
    }
}

// Makes two flames on each unfrozen step of the wind-up and the dash. The aim is turned once and
// shared; only the z of the nozzle is mirrored.
void QevJets(Task* task) {
    TaskWork* w = task->work;
    const QevVariantRow& row = QevVariants[w->subMode];
    if (!row.jets || GameFreeze) return;
    KwVector d;
    PathEnemyTurnVector(w, &row.jetAim, &d);
    const float v[3] = {d.x, d.y, d.z};
    for (float side : {1.0f, -1.0f}) {
        const KwVector nozzle = {row.jet.x, row.jet.y, row.jet.z * side};
        KwVector at;
        PathEnemyLocalToWorld(w, &nozzle, &at);
        const float p[3] = {at.x, at.y, at.z};
        EnemyJetCreate(task, p, row.jetKind, v);
    }
}

// Reads the placement and readies the robot. Scale and rotation arrive as parameters: scale x is
// the variant, scale z widens the territory, and for the bomber rotation x is the bomb kind and
// scale y the wait.
void QevSetUp(Task* task) {
    TaskWork* w = task->work;
    const std::uint8_t variant = QevVariant(w->scale.x);
    w->subMode = variant;
    EnemyWork* e = variant == QevHeavy ? EnemyWorkInit(task) : EnemyWorkInitGroup(task);
    // The mode is still QevInit here, so the set-up runs again on the next step.
    if (!e) return;
    const QevVariantRow& row = QevVariants[variant];
    if (variant == QevHeavy)
        ColliInit(task, QevHeavyShape, 1, 3);
    else
        ColliInit(task, QevShapes, row.shapes, 3);
    if (variant == 3) {
        const int kind = w->rotation[0] & 0xFF;
        // Only the low byte counts, and kinds above 4 become 0: 0x103 gives 3, 0x105 gives 0.
        e->kindByte1 = static_cast<std::int8_t>(kind <= 4 ? kind : 0);
        e->kindWord = static_cast<std::int16_t>(std::trunc(w->scale.y));
        EnemyBombTexLoad();
    }
    w->mode = row.firstMode;
    // The territory radius is 80 plus scale z, kept squared: a scale z of 120 gives 200, stored as
    // 40000.
    const float range = w->scale.z + 80.0f;
    e->sightRangeSq = e->nearRangeSq = range * range;
    e->probeOffset[0] = e->probeOffset[2] = 0.0f;
    e->probeOffset[1] = 8.0f;
    e->probeTop = 6.0f;
    e->wallRadius = 18.0f;
    e->probeBottom = -9.0f;
    e->floorBounce = 0.2f;
    e->floorFriction = 1.0f;
    if (variant == QevHeavy) e->ledgeDrop = 1.0f;
    e->flags |= 0x13 | EW_EXPLODE;
    e->shadeSize = 14.0f;
    e->shadeAspect = 1.0f;
    // Reads x, y and z as three floats in a row.
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    // Placed above the ground: it stands on it; home keeps the placed height.
    const float ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    // -1000000 is the answer when no ground is found; the placed height then stays.
    if (ground != -1000000.0f) w->position.y = ground;
    // The placement's values in these two have been read by now and must not tilt the drawn robot.
    w->rotation[0] = w->rotation[2] = 0;
    QevModels& m = QevModel();
    EnemyMotionSetup(&e->motion, m.table, 9, &m.roots[QevModelIndex(variant)], row.wander);
    if (row.jets) EnemyJetTexLoad();
    if (variant == 1)
        EnemyTexKeep(&QevTexKeeperT, &QevTexListT, "E_T_QEVTEX");
    else
        EnemyTexKeep(&QevTexKeeper, &QevTexList, "E_QEVTEX");
    task->display = QevDisplay;
    task->destructor = OrpelDestructor;
}

// The range check, skipped while a player stays within the spawn distance of home.
bool QevOutOfRange(Task* task, const EnemyWork* e) {
    const SetStatus* status = task->setStatus;
    // Without a set entry the distance is 410 units, squared.
    const float rangeSq = status ? status->rangeSq : 168100.0f;
    if (e) {
        // A range of zero or less becomes 0, so no player counts as near and the plain range check
        // decides.
        const float r = rangeSq > 0.0f ? std::sqrt(rangeSq) : 0.0f;
        for (int p = 0; p < 2; ++p) {
            const TaskWork* pw = PlayerTaskWorkAt(p);
            if (!pw) continue;
            const float dx = pw->position.x - e->home[0], dy = pw->position.y - e->home[1],
                        dz = pw->position.z - e->home[2];
            if (dx * dx + dy * dy + dz * dz < r * r) return false;
        }
    }
    return ObjectRangeCheck(task, rangeSq) != 0;
}

} // namespace

std::uint8_t QevVariant(float parameterX) {
    // NaN fails both comparisons and gives 0; 4.9 is cut to 4 and stays valid.
    const float v = std::trunc(parameterX);
    return v >= 0.0f && v <= 4.0f ? static_cast<std::uint8_t>(v) : 0;
}

void QevNewWanderTarget(const TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    const float r = std::sqrt(e->nearRangeSq);
    // Up to a tenth of the radius to either side of home on each axis: with a radius of 80, at
    // most 8 units.
    e->target[0] = e->home[0] + (EnemyRandomUnit() - 0.5f) * r * 0.2f;
    e->target[2] = e->home[2] + (EnemyRandomUnit() - 0.5f) * r * 0.2f;
    e->target[1] = e->home[1];
    e->targetAngle = EnemyHeading(e->target[0] - work->position.x, e->target[2] - work->position.z);
}

// Runs one step: the mode's own code sets speed and turn, then movement, damage and jets follow,
// then the collision mask, the motion and the registration. A robot without enemy work does
// nothing after the set-up.
void QevExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    EnemyWork* e = EnemyWorkOf(task);
    if (w->mode != QevInit && QevOutOfRange(task, e)) return;
    if (w->mode == QevInit) {
        QevSetUp(task);
        return;
    }
    if (!e) return;
    // The mode steps may change w->mode, so the mode at the start of the step is kept to decide on
    // movement and jets. A dash that has just turned into a brake still moves and flames once
    // more.
    const std::uint8_t mode = w->mode;
    switch (mode) {
    case QevWander:
        QevWanderStep(task, e);
        break;
    case QevTurn:
        QevTurnStep(w, e);
        break;
    case QevWindUp:
        QevWindUpStep(task, e);
        break;
    case QevDash:
        QevDashStep(task, e);
        break;
    case QevBrake:
    case QevRecoil:
        QevSlowDown(w, e);
        break;
    case QevBomber:
        QevBomberStep(task, e);
        QevDamage(task, e);
        break;
    case QevPassive:
        QevDamage(task, e);
        break;
    case QevFall:
        QevMove(w, e);
        QevClearNotLanded(w, e);
        QevDamage(task, e);
        // Damage may have changed the mode just above, so the landing counts only if the robot is
        // still falling. It also needs a floor gentler than 22.5 degrees.
        if (w->mode == QevFall && (e->flags & EW_ON_FLOOR) && e->groundNormal[1] > QevSteepFloor) w->mode = QevWander;
        break;
    case QevDefeated:
        // Runs on the step after the defeat and returns before the collision is registered again.
        EnemyBreakApart(w, QevModel().pieces[QevModelIndex(w->subMode)], QevTexOf(w->subMode));
        ObjectDeletePermanent(task);
        return;
    default:
        break;
    }
    // Covers wander to brake, and recoil. The bomber and the passive variant stand still, and the
    // fall has already moved in its own case.
    if (mode <= QevBrake || mode == QevRecoil) {
        if (w->mode != QevDefeated) QevMove(w, e);
        QevDamage(task, e);
        if (mode == QevWindUp || mode == QevDash) QevJets(task);
    }
    ++w->timer;
    if (CollisionRecord* rec = w->collision; rec && rec->shapeCount > 0) {
        std::uint8_t& mask = rec->shapes[0].solidMask;
        // These mask bits are on only while a robot other than the heavy turns on the spot. They
        // are set before ColliRegister at the end of the step.
        mask = (w->mode == QevTurn && w->subMode != QevHeavy) ? (mask | 0x70) : (mask & ~0x70);
    }
    // Wander, turn and recoil read the not-landed flag in their own steps, so it is left for them.
    if (w->mode != QevWander && w->mode != QevTurn && w->mode != QevRecoil) QevClearNotLanded(w, e);
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        // Rolls the tread texture with the speed, 32 units per unit moved and cut to a whole
        // number: 0.3 gives 9, 3.4 gives 108.
        e->uvV = static_cast<std::int16_t>(e->uvV - static_cast<std::int16_t>(e->velocity[0] * 32.0f));
        EnemyMotionStep(&e->motion);
    }
    ColliRegister(task);
}

void QevDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Tested with a margin of 30 around the robot, before any light or matrix is changed.
    if (CameraOutOfView(&at, 30.0f)) return;
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, at.x, at.y, at.z);
        kwRotateMatrixZ(mx, w->rotation[2]);
        kwRotateMatrixX(mx, w->rotation[0]);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(QevTexOf(w->subMode));
        QevModels& m = QevModel();
        // Must come right before the draw, since the previous robot left its own offset in the
        // shared tread model.
        OrpelUvScrollOffset(m.treadScroll, &m.treads.model, 0, e->uvV);
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    EnemyDrawShade(e, w);
    // Puts the object light back for whatever is drawn next.
    LightSelect(LightObject);
}
