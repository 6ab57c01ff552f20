// The ORPEL core.
#include "src/Enemy/orpel/Orpel.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Runs the hovering core as a state machine: setup turns the placement's scale and rotation into
// settings, then watching and launching alternate until damage ends it. Watching moves the core
// and either fires the laser battery or, once, switches to launch mode as the signal for its pods;
// a pod later answers through a flag in the core's work, which sends the core back to watching.
// Both steps check damage themselves, and a defeated core is deleted on its next exec. The kinds
// share one set of models, built on first use.
Task* OrpelTexKeeper = nullptr;

namespace {

KwTexName OrpelTexNames[2] = {{"orpel_core", 0, nullptr}, {"orpel_pod", 0, nullptr}};

// The core: a cylinder body and a sphere around its jets; the second shape is
// out of the way of the pods in front.
const CollisionShape OrpelShapes[2] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, -8.0f, 0.0f}, 12.0f, 16.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {-24.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

constexpr std::uint32_t OrpelPoints[4] = {100, 200, 300, 100};

// The four cores (one more ring of pod mounts each; the laser core with
// three barrels), their break-apart pieces.
struct OrpelModels {
    EnemyChunkModel core[4], ring, barrel, parts[3];
    KwObject roots[4]{}, rings[4][2]{}, barrels[3]{};
    // Room for the laser kind's three parts, its barrel and the closing null.
    KwModel* pieces[4][5] = {};
};

// Builds the set on the first call and hands out the same one afterwards; a vertex list on the
// first core marks it as built. The objects point at each other by address, so the set must never
// be moved or copied.
OrpelModels& OrpelModel() {
    static OrpelModels m;
    if (m.core[0].model.vertexList) return m;
    const KwVector one = {1.0f, 1.0f, 1.0f};
    // The sizes come out as 12, 13.5, 15 and 12 again for kinds 0 to 3.
    for (int k = 0; k < 4; ++k) EnemyBallModelBuild(m.core[k], 12.0f + 1.5f * static_cast<float>(k % 3), 6, 8, true);
    EnemyBoxModelBuild(m.ring, {3.0f, 14.0f, 14.0f});
    EnemyBoxModelBuild(m.barrel, {6.0f, 1.5f, 1.5f}, {6.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i) EnemyBoxModelBuild(m.parts[i], {2.5f + i, 2.0f, 2.0f});
    for (int k = 0; k < 4; ++k) {
        KwObject& root = m.roots[k];
        root.model = &m.core[k].model;
        root.scale = one;
        // Kind 1 gets one ring at x -16.1 and kind 2 a second at -33.1, the same x values as the
        // pod mounts. The first ring hangs on the root as its child, the second on the first as
        // its sibling.
        const int rings = k == 1 ? 1 : k == 2 ? 2 : 0;
        for (int r = 0; r < rings; ++r) {
            KwObject& n = m.rings[k][r];
            n.model = &m.ring.model;
            n.scale = one;
            n.position = {-16.1f - 17.0f * static_cast<float>(r), 0.0f, 0.0f};
            if (r == 0)
                root.child = &n;
            else
                m.rings[k][r - 1].sibling = &n;
        }
        int n = 0;
        for (int i = 0; i < 3; ++i) m.pieces[k][n++] = &m.parts[i].model;
        if (k == OrpelLaserKind) m.pieces[k][n++] = &m.barrel.model;
        m.pieces[k][n] = nullptr;
    }
    // These must match OrpelMuzzles, which the volley fires from, or the drawn barrels and the
    // shots drift apart.
    static constexpr KwVector muzzles[3] = {{2.0f, -13.9f, 0.0f}, {2.0f, 7.0f, 12.1f}, {2.0f, 7.0f, -12.1f}};
    for (int i = 0; i < 3; ++i) {
        KwObject& b = m.barrels[i];
        b.model = &m.barrel.model;
        b.scale = one;
        // A barrel's origin lies 12 behind its muzzle, so at x -10 for a muzzle at 2.
        b.position = {muzzles[i].x - 12.0f, muzzles[i].y, muzzles[i].z};
        b.sibling = i < 2 ? &m.barrels[i + 1] : nullptr;
    }
    m.roots[OrpelLaserKind].child = &m.barrels[0];
    return m;
}

constexpr KwVector OrpelMuzzles[3] = {{2.0f, -13.9f, 0.0f}, {2.0f, 7.0f, 12.1f}, {2.0f, 7.0f, -12.1f}};

// Keeps the sign: 2.25 gives 0.25 and -2.25 gives -0.25, so a caller that wants a size takes the
// absolute value.
float OrpelFraction(float v) { return v - std::trunc(v); }

// The speed is kept as the bits of a float inside kindData and copied out to avoid an aliased
// read. OrpelSetUp stores it for the laser kind alone.
float OrpelLaserSpeed(const EnemyWork* e) {
    float f;
    std::memcpy(&f, &e->kindData[3], sizeof f);
    return f;
}

// With a placement status record the answer carries over to a later spawn of the core; without
// one, only kindByte0 of this spawn remembers.
bool OrpelPodsWent(const Task* task, const EnemyWork* e) {
    return task->setStatus ? (task->setStatus->flags & OrpelPodsGone) != 0 : e->kindByte0 != 0;
}

void OrpelMarkPodsGone(Task* task, EnemyWork* e) {
    e->kindByte0 = 1;
    if (task->setStatus) task->setStatus->flags |= OrpelPodsGone;
}

// Reads the placement's parameters, then reuses some of the same fields, so the order matters.
// False means that the patrol record or the enemy work could not be made, and the caller then
// creates no pods.
bool OrpelSetUp(Task* task) {
    TaskWork* w = task->work;
    auto* patrol = static_cast<OrpelPatrol*>(MemCalloc(1, sizeof(OrpelPatrol), "e_orpel", 252));
    if (!patrol) {
        // This runs inside the task's own exec, so the freeing is left to the next call.
        task->exec = TaskFree;
        return false;
    }
    // OrpelPatrolOf reads this field, and the pods reach the box through it.
    task->auxWork = reinterpret_cast<AuxWork*>(patrol);
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return false;
    // The whole part of scale.x picks the kind and a zero fraction turns the shade on: 2.0 is kind
    // 2 with a shade, 2.5 kind 2 without.
    const std::uint8_t kind = OrpelKind(w->scale.x);
    w->subMode = kind;
    ColliInit(task, OrpelShapes, 2, 3);
    if (kind == OrpelLaserKind) {
        // For the laser kind scale.y is the shot speed, so the home range is fixed. Rotation z
        // gives the wait in steps, and the low byte of rotation x a value handed to each laser.
        RobotSetHomeRange(e, 60.0f);
        e->kindByte1 = static_cast<std::int8_t>(w->rotation[0] & 0xFF);
        e->kindWord = static_cast<std::int16_t>(w->rotation[2] & 0xFFFF);
        const float speed = w->scale.y;
        std::memcpy(&e->kindData[3], &speed, sizeof speed);
        EnemyLaserTexLoad();
    } else {
        RobotSetHomeRange(e, w->scale.y + 60.0f);
        const auto ax = static_cast<std::uint16_t>(w->rotation[0]), az = static_cast<std::uint16_t>(w->rotation[2]);
        if (ax != 0 && az != 0) {
            // Each angle packs two bytes, both doubled: the high one moves the box's centre, the
            // low one is its half-width. With ax = 0x0A14, hx is 20 and lx is 40, so the box runs
            // from 20 below the placement's x to 60 above it.
            const float hx = 2.0f * static_cast<float>(ax >> 8), lx = 2.0f * static_cast<float>(ax & 0xFF);
            const float hz = 2.0f * static_cast<float>(az >> 8), lz = 2.0f * static_cast<float>(az & 0xFF);
            patrol->box = 1;
            patrol->xMax = w->position.x + hx + lx;
            patrol->xMin = w->position.x + hx - lx;
            patrol->zMax = w->position.z + hz + lz;
            patrol->zMin = w->position.z + hz - lz;
            // The fractions of scale.y and scale.z give the height above and the depth below, 200
            // units to the whole: a scale.y of 50.25 allows 50 units upward, while the full value
            // also sets the home range.
            patrol->yMax = w->position.y + 200.0f * std::fabs(OrpelFraction(w->scale.y));
            patrol->yMin = w->position.y - 200.0f * std::fabs(OrpelFraction(w->scale.z));
        }
    }
    const bool shade = OrpelFraction(w->scale.x) == 0.0f;
    // From here scale.y and rotations x and z no longer hold parameters. scale.z still does, and
    // the sight range below needs it: 40 gives a range of 100, stored squared as 10000.
    w->scale.y = 2.0f;
    w->rotation[0] = w->rotation[2] = 0;
    e->viewHalfAngle = 29127;
    const float range = w->scale.z + 60.0f;
    e->sightRangeSq = e->nearRangeSq = range * range;
    e->turnStep = 768;
    e->velocity[0] = 0.4f;
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    EnemyJetTexLoad();
    // home[1] is the base height that the hover in OrpelWatchStep swings around.
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    w->mode = OrpelWatch;
    if (shade) {
        // The pods read this id too, to decide whether to draw their own shades.
        w->id = 1;
        e->shadeSize = 12.0f;
        e->shadeAspect = 1.8f;
    }
    e->motion.object = &OrpelModel().roots[kind];
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    task->display = OrpelDisplay;
    task->destructor = OrpelDestructor;
    ExplosionTexLoad();
    EnemyTexKeep(&OrpelTexKeeper, &OrpelTexList, "E_ORPETEX");
    return true;
}

// Emits this step's jets from body-frame points turned into world space, with a weaker push while
// launching, returning home or near a player. A home range smaller than 10 either way gives no
// jets.
void OrpelJets(Task* task, EnemyWork* e, bool launching) {
    TaskWork* w = task->work;
    if (GameFreeze || std::fabs(RobotHomeRange(e)) < 10.0f) return;
    const bool weak = launching || (w->flags & (RobotReturning | RobotPlayerNear));
    const KwVector local = {weak ? -0.3f : -0.7f, 0.0f, 0.0f};
    KwVector d;
    OrpelBodyDirection(w, &local, &d);
    const float v[3] = {d.x, d.y, d.z};
    auto jet = [&](KwVector at, std::uint8_t kind) {
        KwVector p;
        OrpelBodyPoint(w, &at, &p);
        const float pos[3] = {p.x, p.y, p.z};
        EnemyJetCreate(nullptr, pos, kind, v);
    };
    jet({launching ? -27.0f : -30.0f, 0.0f, 0.0f}, 0);
    // The three side jets belong to the kinds without rings.
    if (w->subMode == 0 || w->subMode == OrpelLaserKind) {
        jet({-15.0f, 14.0f, 0.0f}, 1);
        jet({-15.0f, -7.0f, -13.0f}, 1);
        jet({-15.0f, -7.0f, 13.0f}, 1);
    }
}

// Fires from each muzzle in turn with its own aim, so the three shots converge; a muzzle that gets
// no aim is skipped.
void OrpelVolley(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    for (const KwVector& muzzle : OrpelMuzzles) {
        KwVector at;
        OrpelBodyPoint(w, &muzzle, &at);
        // The aim takes the speed from v[0] and overwrites the array, so it is filled afresh for
        // each muzzle.
        float v[3] = {OrpelLaserSpeed(e), 0.0f, 0.0f};
        if (!OrpelAimLaser(&at, w, v)) continue;
        const float p[3] = {at.x, at.y, at.z};
        // kindByte1 is signed; going through an unsigned byte turns a stored -56 back into 200.
        EnemyLaserCreate(task, p, static_cast<float>(static_cast<std::uint8_t>(e->kindByte1)), v);
    }
}

// A hit that only the pods' own blast made while no player is behind it.
bool OrpelOwnBlast(Task* task, const EnemyWork* e) {
    if (e->attackerPlayer != -1) return false;
    // The hit search runs on a shared cursor, so it is reset before and after to let the next
    // search start fresh.
    ColliHitCursorReset();
    const CollisionHit* h = ColliFindKind1Hit(task);
    ColliHitCursorReset();
    return h && h->other && h->other->work && h->other->work->objectClass == 6;
}

// Ends the core when it was damaged or when a pod on its mount blew up and set OrpelDefeatedFlag.
// True tells the caller to do nothing more this step.
bool OrpelDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e) && !(w->flags & OrpelDefeatedFlag)) return false;
    if (!(w->flags & OrpelDefeatedFlag) && OrpelOwnBlast(task, e)) {
        // Dropping the hit means clearing it in both flag words. A core already flagged by a pod
        // skips this test, so it can't be spared here.
        w->flags &= static_cast<std::uint16_t>(~0x4);
        e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
        return false;
    }
    w->mode = OrpelDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    OrpelModels& m = OrpelModel();
    const std::uint8_t kind = w->subMode;
    EnemyBreakApart(w, m.pieces[kind], &OrpelTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? OrpelPoints[kind] * 2 : OrpelPoints[kind]);
    EnemyDefeat(w, e);
    // Each pod checks this flag on its core and frees itself, including those already in flight.
    w->flags |= OrpelDefeatedFlag;
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.1f, 0.1f, 0.1f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.roots[kind], &OrpelTexList, &scale, &offset);
    }
    return true;
}

// One step of watching: leash, turn, patrol and bob come first, then damage, then the attack, so
// that a core defeated in this step launches nothing.
void OrpelWatchStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OrpelHomeLeash(w, e);
    if (EnemyPlayerInRangeOfHome(e))
        w->flags |= RobotPlayerNear;
    else
        w->flags &= static_cast<std::uint16_t>(~RobotPlayerNear);
    EnemyTurnHomeOrPlayer(w, e);
    // With pods still aboard, the core stops patrolling while a player is near and only turns;
    // once they are gone it patrols regardless.
    if (!(w->flags & RobotPlayerNear) || OrpelPodsWent(task, e)) EnemyHoverPatrolMove(e, w);
    if (!GameFreeze) {
        // At 512 a step a full circle of 65536 takes 128 steps. The height is worked out from home
        // each time, so the bobbing can't drift.
        e->kindAngle += 512;
        w->position.y = e->home[1] + 2.0f * kwGetSine(e->kindAngle);
    }
    OrpelJets(task, e, false);
    if (OrpelDamage(task, e)) return;
    if (!GameFreeze) ++w->timer;
    if (w->subMode == OrpelLaserKind) {
        // The wait only builds up while a player stays near; leaving starts it over.
        if (!(w->flags & RobotPlayerNear)) w->timer = 0;
        // A raised charge flag is used up here and puts off the volley by this step.
        if (w->flags & EnemyLaserChargeFlag) {
            w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
            return;
        }
        // The wait is read as unsigned, so values above 32767 survive the signed field. A wait of
        // 120 fires when the timer reaches 121.
        if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
            w->mode = OrpelLaunch;
            w->timer = 0;
            OrpelVolley(task, e);
        }
        return;
    }
    if (OrpelPodsWent(task, e) || !(w->flags & RobotPlayerNear)) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The direction stays zero without a live player or with one straight above or below, which
    // makes facing 0 and holds the launch.
    float dx = 0.0f, dz = 0.0f;
    if (const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(&at))) {
        dx = pw->position.x - at.x;
        dz = pw->position.z - at.z;
        const float l = std::sqrt(dx * dx + dz * dz);
        if (l > 0.0f) {
            dx /= l;
            dz /= l;
        } else {
            dx = dz = 0.0f;
        }
    }
    // The dot product of the flat direction to the player with the body's forward axis, (cos,
    // -sin) in x and z. 0.906 is the cosine of about 25 degrees, so the player must be within that
    // angle to either side.
    const float facing = dx * kwGetCosine(w->rotation[1]) - dz * kwGetSine(w->rotation[1]);
    if (facing > 0.906f) {
        w->mode = OrpelLaunch;
        w->timer = 0;
        // The mode change is what releases the pods; the mark keeps this branch from being taken
        // again.
        OrpelMarkPodsGone(task, e);
    }
}

// Holds the core still, without patrol or turning, until the laser pause runs out or a pod reports
// back. Damage is checked before the freeze test, so it counts even while the game is frozen.
void OrpelLaunchStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (OrpelDamage(task, e) || GameFreeze) return;
    ++w->timer;
    OrpelJets(task, e, true);
    if (w->subMode == OrpelLaserKind) {
        if (w->flags & EnemyLaserChargeFlag) {
            w->flags &= static_cast<std::uint16_t>(~EnemyLaserChargeFlag);
        } else if (w->timer >= static_cast<std::uint16_t>(e->kindWord)) {
            w->mode = OrpelWatch;
            w->timer = 0;
        }
        return;
    }
    // A pod raises this flag when it starts homing, so the first to get there ends the launch for
    // the core.
    if (w->flags & OrpelPodFlown) {
        w->flags &= static_cast<std::uint16_t>(~OrpelPodFlown);
        w->timer = 0;
        w->mode = OrpelWatch;
    }
}

} // namespace

KwTexList OrpelTexList = {OrpelTexNames, 2};

// The result always fits the four-entry tables: 2.9 gives 2, -0.5 truncates to zero, and a NaN
// fails both comparisons and gives 0.
std::uint8_t OrpelKind(float parameterX) {
    const float k = std::trunc(parameterX);
    return (k >= 0.0f && k <= 3.0f) ? static_cast<std::uint8_t>(k) : 0;
}

// This is also how many rows of OrpelPodMounts a kind uses, so it must not exceed 9.
int OrpelPodCount(std::uint8_t kind) { return kind == 1 ? 6 : kind == 2 ? 9 : 3; }

void OrpelExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The range check is left out during init, so setup runs before it can end a call.
    if (w->mode != OrpelInit && ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    switch (w->mode) {
    case OrpelInit:
        // The enemy work is fetched again because e was read before OrpelSetUp made it.
        if (OrpelSetUp(task) && !OrpelPodsWent(task, EnemyWorkOf(task))) OrpelPodsCreate(task);
        return;
    case OrpelWatch:
        if (e) OrpelWatchStep(task, e);
        break;
    case OrpelLaunch:
        if (e) OrpelLaunchStep(task, e);
        break;
    // A defeated core ends up here on its next call, since OrpelDefeated has no case of its own.
    default:
        w->mode = OrpelRemove;
        ObjectDeletePermanent(task);
        return;
    }
    if (!e) return;
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        if (w->flags & RobotPlayerNear) {
            const KwVector glow = {2.7f, -1.5f, 0.0f};
            KwVector at;
            OrpelBodyPoint(w, &glow, &at);
            const float p[3] = {at.x, at.y, at.z};
            EnemyLightCreate(task, p, 2);
        }
        // The step above may have just defeated the core, so the mode is tested again before the
        // sound and the collision registration.
        if (w->mode != OrpelDefeated) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtOrMove(0x4011, at, w, 50, 80);
        }
    }
    if (w->mode != OrpelDefeated) ColliRegister(task);
}

void OrpelDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e || !e->motion.object) return;
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        // 16384 is a quarter of the 65536 circle; the turn is added for drawing only and the
        // stored heading stays as it is.
        kwRotateMatrixY(mx, w->rotation[1] + 16384);
        kwSetTextureList(&OrpelTexList);
        kwDrawChunkObject(e->motion.object);
        kwPopMatrixStack();
    }
    if (w->id == 1) EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
