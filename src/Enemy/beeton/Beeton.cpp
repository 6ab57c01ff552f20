// The BEETON flying gunner.
#include "src/Enemy/beeton/Beeton.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

// Runs a flying enemy as a state machine: BeetonExec takes it from waiting through flying in,
// hovering and leaving to defeat, and BeetonDisplay draws it from one model shared between
// instances. The first Exec call runs BeetonSetUp, which unpacks the placement's rotation and
// scale into shot count, delay and ranges, then reuses those fields as live state. Drawing feeds
// back into logic: a node hook records the nozzle points and exhaust vectors, and a later Exec
// leaves jet puffs from them, so they are seeded before the first draw.
Task* BeetonTexKeeper = nullptr;

namespace {

const char BeetonSourcePath[] = "..\\..\\src\\Enemy\\Beeton\\e_beeton.c";

KwTexName BeetonTexNames[5] = {{"beeton_body", 0, nullptr}, {"beeton_wing", 0, nullptr}, {"beeton_eye", 0, nullptr},
                               {"beeton_gun", 0, nullptr},  {"beeton_jet", 0, nullptr}};
} // namespace

KwTexList BeetonTexList = {BeetonTexNames, 5};

namespace {

const CollisionShape BeetonShapes[1] = {
    {0, ColliFormSphere, 0x77, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

constexpr KwVector BeetonNozzlePoints[2] = {{4.9f, -3.3f, -3.9f}, {-4.9f, -3.3f, -3.9f}};
constexpr KwVector BeetonMuzzle = {4.0f, -13.4f, 0.0f};

// Nodes point at the models and table rows at the motions inside this same object, so it must stay
// in place; a copy would still point into the original.
struct BeetonModels {
    EnemyChunkModel body, gun, nozzle, parts[2];
    KwObject root{}, gunNode{}, nozzleNodes[2]{};
    KwModel* pieces[3] = {};
    KwMotion motions[4]{};
    EnemyMotionEntry table[4]{};
};

// Builds the shared model on first use. The body is built first and its vertexList serves as the
// "already built" mark, so later calls return at once.
BeetonModels& BeetonModel() {
    static BeetonModels m;
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {6.0f, 4.0f, 6.0f});
    EnemyBoxModelBuild(m.gun, {1.0f, 5.0f, 1.0f}, {0.0f, -5.0f, 0.0f});
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 1.5f, 1.5f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.gunNode;
    m.gunNode.model = &m.gun.model;
    m.gunNode.scale = {1.0f, 1.0f, 1.0f};
    m.gunNode.position = {0.0f, -3.0f, 4.0f};
    // The two engine nozzles sit where the root's hook takes the jet points.
    EnemyBoxModelBuild(m.nozzle, {1.2f, 1.2f, 1.6f});
    m.gunNode.sibling = &m.nozzleNodes[0];
    for (int i = 0; i < 2; ++i) {
        m.nozzleNodes[i].model = &m.nozzle.model;
        m.nozzleNodes[i].scale = {1.0f, 1.0f, 1.0f};
        m.nozzleNodes[i].position = BeetonNozzlePoints[i];
        m.nozzleNodes[i].sibling = i == 0 ? &m.nozzleNodes[1] : nullptr;
    }
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    const std::uint32_t frames[4] = {4, 3, 4, 3};
    for (int i = 0; i < 4; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    // Flying, arriving (then the shooting hover), leaving.
    m.table[0] = {&m.motions[0], EnemyMotionLoop, 0, 0.125f, 0.15f};
    m.table[1] = {&m.motions[1], EnemyMotionOnceNext, 2, 0.125f, 0.1f};
    m.table[2] = {&m.motions[2], EnemyMotionLoop, 2, 0.125f, 0.15f};
    m.table[3] = {&m.motions[3], EnemyMotionOnceNext, 0, 0.125f, 0.1f};
    return m;
}

// Carries one instance's data to the node hook, which receives nothing but the node. A null
// nozzles pointer means no BEETON is being drawn and turns the hook off.
struct BeetonDrawState {
    BeetonNozzles* nozzles = nullptr;
    float speed = 0.0f;
    BodyPointFrame frame{};
};
BeetonDrawState BeetonDrawing;

// Exhaust along the model's own x axis, changing sign with speed: -0.4 at rest, 0 at speed 0.8 and
// 0.6 at the 2.0 cap set in BeetonFlight.
KwVector BeetonExhaust(float speed) { return {0.5f * speed - 0.4f, 0.0f, 0.0f}; }

// Acts on the root node, since the nozzle points are given in the root's space; the result goes to
// the drawn instance's own record.
void BeetonNodeHook(KwObject* node) {
    BeetonNozzles* n = BeetonDrawing.nozzles;
    if (!n || node != &BeetonModel().root) return;
    const KwVector exhaust = BeetonExhaust(BeetonDrawing.speed);
    for (int i = 0; i < 2; ++i) {
        n->point[i] = BeetonDrawing.frame.Point(BeetonNozzlePoints[i]);
        n->exhaust[i] = BeetonDrawing.frame.Axis(exhaust);
    }
}

bool BeetonFrozen() { return GameFreeze != 0; }

void BeetonSetFlag(TaskWork* w, bool on) {
    if (on)
        w->flags |= BeetonPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~BeetonPlayerNear);
}

// Moves along baseHeading, not the current facing, so turning to a player in the hover does not
// bend the path. The hover uses it too: its speed and acceleration are set to zero, which leaves
// the bob alone.
void BeetonFlight(TaskWork* w, EnemyWork* e) {
    if (BeetonFrozen()) return;
    BeetonData* d = BeetonDataOf(e);
    e->velocity[0] = std::min(e->velocity[0] + RobotAcceleration(e, 0), 2.0f);
    w->position.x += kwGetCosine(d->baseHeading) * e->velocity[0];
    w->position.z -= kwGetSine(d->baseHeading) * e->velocity[0];
    // Last frame's bob is taken out before the angle advances and the new one is added, so the
    // offsets do not pile up. A step of 0x300 in a 0x10000 turn gives a bob of about 85 frames.
    w->position.y -= kwGetSine(e->kindAngle) * w->scale.y;
    e->kindAngle += 0x300;
    w->position.y += kwGetSine(e->kindAngle) * w->scale.y;
}

// Returns true when this call defeated the enemy. It has then already changed the mode, so a
// caller must not set another mode afterwards.
bool BeetonDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    w->mode = BeetonDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    BeetonModels& m = BeetonModel();
    EnemyBreakApart(w, m.pieces, &BeetonTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? 200 : 100);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.17f, 0.17f, 0.17f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &BeetonTexList, &scale, &offset);
    }
    return true;
}

// One hover frame: find out whether a player is near, turn, bob, take damage, then either leave or
// work through the burst. In this mode the timer counts the pause before a burst, id the shots
// fired and subMode the gap between shots.
void BeetonHoverStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    BeetonSetFlag(w, EnemyPlayerInRangeOfHome(e) != 0);
    if (!BeetonFrozen() && (w->flags & BeetonPlayerNear)) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const int p = EnemyNearestLivePlayer(&at);
        if (p == 0 || p == 1) EnemyTurnToPlayer(e, w, p);
    }
    BeetonFlight(w, e);
    // Leaves early so that the steps below cannot replace the defeated mode with BeetonLeave.
    if (BeetonDamageCheck(task, e)) return;
    if (!BeetonFrozen()) ++w->timer;
    if (!(w->flags & BeetonPlayerNear)) {
        w->timer = 0;
        e->motion.request = BeetonEntryLeave;
        w->mode = BeetonLeave;
        e->velocity[0] = 0.0f;
        RobotSetAcceleration(e, 0, 0.1f);
        return;
    }
    const int shots = static_cast<std::uint8_t>(e->kindByte1);
    // A shot count of 0 means it does not fire. The motion test holds the burst back until the
    // arriving motion has run into the shooting loop.
    if (shots > 0 && w->timer > static_cast<std::uint16_t>(e->kindWord) && e->motion.current == BeetonEntryShoot) {
        // subMode is read as signed and has to drop below zero: from 40 it takes 41 frames to
        // reach -1, so shots within a burst come 42 frames apart.
        if (static_cast<std::int8_t>(w->subMode) < 0) {
            BeetonFire(task);
            ++w->id;
            w->subMode = 40;
        } else {
            --w->subMode;
        }
        // Clearing the timer starts the pause again. The count goes up even if BeetonFire found no
        // target, so a burst still ends.
        if (w->id >= shots) {
            w->id = 0;
            w->timer = 0;
        }
    }
}

void BeetonSetUp(Task* task) {
    TaskWork* w = task->work;
    auto* n = static_cast<BeetonNozzles*>(MemCalloc(1, sizeof(BeetonNozzles), BeetonSourcePath, 198));
    // The mode is still BeetonInit here, so the next Exec tries the set-up again.
    if (!n) return;
    task->auxWork = reinterpret_cast<AuxWork*>(n);
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    ColliInit(task, BeetonShapes, 1, 3);
    e->kindByte1 = static_cast<std::int8_t>(w->rotation[0] & 0xFF);
    // The floor of 60 also keeps the kindWord - 60 timer start on arrival from going below zero.
    e->kindWord = static_cast<std::int16_t>(std::max(60, static_cast<int>(static_cast<std::int16_t>(w->rotation[2]))));
    w->rotation[0] = w->rotation[2] = 0;
    BeetonData* d = BeetonDataOf(e);
    d->bulletSpeed = 5.0f;
    // Must be read before scale.y becomes 1.0, which from then on is the height of the bob.
    d->hoverRange = w->scale.y;
    BeetonModels& m = BeetonModel();
    EnemyBulletTexLoad();
    d->baseHeading = w->rotation[1] & ~0xFF;
    w->rotation[1] = d->baseHeading;
    w->scale.y = 1.0f;
    EnemySetCentreFromParam(w, e);
    e->sightRangeSq = 3600.0f;
    e->viewHalfAngle = 0x71C7;
    // Range for the waiting mode; a scale.z of 40 gives 100, stored as 10000. The fly-in replaces
    // it with one made from hoverRange.
    const float range = w->scale.z + 60.0f;
    e->nearRangeSq = range * range;
    e->turnStep = 0x800;
    e->velocity[0] = 0.0f;
    e->flags |= EW_EXPLODE | EW_FREE_ANIMAL;
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.5f;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    EnemyMotionSetup(&e->motion, m.table, 4, &m.root, BeetonEntryFly);
    w->mode = BeetonWait;
    e->motion.request = BeetonEntryFly;
    EnemyMotionStep(&e->motion);
    task->display = BeetonDisplay;
    task->destructor = OrpelDestructor;
    EnemyJetTexLoad();
    EnemyTexKeep(&BeetonTexKeeper, &BeetonTexList, "E_BEETONTEX");
    // The nozzles are written while the body is drawn; until then the puffs
    // leave from where the body at rest puts them.
    BeetonSeedNozzles(task);
}

} // namespace

// Repeats the translation and the quarter-turned heading that BeetonDisplay uses, so the two must
// change together. It needs the position, heading and speed to be set already.
void BeetonSeedNozzles(Task* task) {
    BeetonNozzles* n = BeetonNozzlesOf(task);
    EnemyWork* e = EnemyWorkOf(task);
    if (!n || !e || !task->work) return;
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, w->rotation[1] + 0x4000);
    const KwVector exhaust = BeetonExhaust(e->velocity[0]);
    for (int i = 0; i < 2; ++i) {
        kwTransformPoint(&m, &n->point[i], &BeetonNozzlePoints[i], 0);
        kwTransformPoint(&m, &n->exhaust[i], &exhaust, 1);
    }
}

bool BeetonFire(Task* task) {
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || !task->work) return false;
    const TaskWork* w = task->work;
    KwVector muzzle;
    OrpelBodyPoint(w, &BeetonMuzzle, &muzzle);
    KwVector d;
    if (!EnemyAimAtPlayer(muzzle, 0.0f, &d)) return false;
    // Used when the aim vector has no length and so gives no direction: -0x3000, or 67.5 degrees
    // down, along the body's heading.
    Angle pitch = static_cast<Angle>(0xD000 - 0x10000), heading = w->rotation[1];
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) {
        pitch = EnemyAimPitch(d, 0);
        // The shot may stray at most 0x800 (11.25 degrees) from the facing, so a player off to the
        // side is missed until the body has turned.
        heading = EnemyAngleWithin(EnemyAimHeading(d), w->rotation[1], 0x800);
    }
    // Downward only: a player above the muzzle gets a level shot.
    if (pitch < -0x4000) pitch = -0x4000;
    if (pitch > 0) pitch = 0;
    float v[3];
    EnemyShotVelocity(BeetonDataOf(e)->bulletSpeed, pitch, heading, v);
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    EnemyBulletCreate(task, 1, at, v);
    return true;
}

void BeetonExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == BeetonInit) {
        BeetonSetUp(task);
        return;
    }
    // The fly-in is exempt because it starts scale.x away from the placed point.
    if (w->mode != BeetonFlyIn && ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    BeetonNozzles* n = BeetonNozzlesOf(task);
    if (!e || !n || w->mode == BeetonRemove) {
        ObjectDeletePermanent(task);
        return;
    }
    BeetonData* d = BeetonDataOf(e);
    switch (w->mode) {
    case BeetonWait:
        BeetonSetFlag(w, EnemyPlayerInRangeOfCentre(e) != 0);
        if (!BeetonFrozen()) ++w->timer;
        if (w->flags & BeetonPlayerNear) {
            w->mode = BeetonFlyIn;
            w->timer = 0;
            const float r = d->hoverRange + 60.0f;
            e->nearRangeSq = r * r;
            // Steps back against the flight direction: with heading 0 and scale.x 100 it starts
            // 100 lower in x, and BeetonFlight brings it back along +x.
            w->position.x -= kwGetCosine(d->baseHeading) * w->scale.x;
            w->position.z += kwGetSine(d->baseHeading) * w->scale.x;
            e->velocity[0] = 0.0f;
            RobotSetAcceleration(e, 0, 0.1f);
        }
        break;
    case BeetonFlyIn:
        if (!BeetonFrozen()) {
            ++w->timer;
            BeetonFlight(w, e);
            const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
            // Arrival means being closer than one frame's travel, since an exact hit is unlikely;
            // at full speed that is under 2 units, and the position is then snapped.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < e->velocity[0]) {
                w->position = {e->home[0], e->home[1], e->home[2]};
                e->motion.request = BeetonEntryArrive;
                w->mode = BeetonHover;
                // Starts the pause 60 short of its end: with a kindWord of 90 the timer begins at
                // 30, and the first burst becomes due on the 61st hover frame.
                w->timer = static_cast<std::uint16_t>(e->kindWord - 60);
                e->velocity[0] = 0.0f;
                RobotSetAcceleration(e, 0, 0.0f);
            }
        }
        BeetonDamageCheck(task, e);
        break;
    case BeetonHover:
        BeetonHoverStep(task, e);
        break;
    case BeetonLeave:
        if (!BeetonFrozen()) {
            ++w->timer;
            w->rotation[1] = StepAngleToward(d->baseHeading, 0x800, w->rotation[1]);
            // The 16-bit cast wraps the difference, so headings 0x100 and 0xFF00 are 0x200 apart.
            // It flies off once nearly back on baseHeading.
            const auto gap = static_cast<std::int16_t>(static_cast<std::uint16_t>(w->rotation[1] - d->baseHeading));
            if (std::abs(gap) < 0x800) BeetonFlight(w, e);
        }
        BeetonDamageCheck(task, e);
        break;
    default:  // defeated: removed next frame
        w->mode = BeetonRemove;
        break;
    }
    if (!BeetonFrozen()) {
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
        for (int i = 0; i < 2; ++i) {
            const float at[3] = {n->point[i].x, n->point[i].y, n->point[i].z};
            const float v[3] = {n->exhaust[i].x, n->exhaust[i].y, n->exhaust[i].z};
            EnemyJetCreate(nullptr, at, 2, v);
        }
    }
    // Tests the mode after the switch, so an enemy defeated this frame is already left out of
    // collision.
    if (w->mode != BeetonWait && w->mode < BeetonDefeated) ColliRegister(task);
}

void BeetonDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    BeetonNozzles* n = BeetonNozzlesOf(task);
    if (!w || !e || !n) return;
    LightSelect(8);
    if (w->mode != BeetonWait) {
        BeetonDrawing.nozzles = n;
        BeetonDrawing.speed = e->velocity[0];
        // Started before the body's own transform is pushed, so the frame is taken from the
        // surrounding matrix.
        BeetonDrawing.frame.Begin();
        kwSetNodeHook(BeetonNodeHook);
        if (kwPushMatrixStack()) {
            KwMatrix* mx = kwGetCurrentMatrix();
            kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
            kwSetTextureList(&BeetonTexList);
            EnemyMotionDraw(&e->motion);
            kwPopMatrixStack();
        }
        kwSetNodeHook(nullptr);
        BeetonDrawing.nozzles = nullptr;
        EnemyDrawShade(e, w);
    }
    LightSelect(LightObject);
}
