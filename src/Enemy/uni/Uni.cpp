// The UNI and GHORA walkers and their satellites.
#include "src/Enemy/uni/Uni.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwSprite.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs a walking enemy of two kinds and the four satellites that circle it. The first UniExec call
// sets the body up and creates the satellites as child tasks; later calls choose walking, turning
// or chasing from w->mode and pass through UniMove, which moves, collides and takes damage. A hit
// sets UniDefeated and the UniBurst flag, and the next UniExec call that gets past the range check
// breaks the body apart and deletes it. Satellites read their parent's work each frame for
// position, mode and that flag, so they must test that the parent still exists before using it.
Task* UniTexKeeper = nullptr;
Task* GhoraTexKeeper = nullptr;

namespace {

KwTexName UniTexNames[3] = {{"uni_body", 0, nullptr}, {"uni_eye", 0, nullptr}, {"uni_spike", 0, nullptr}};
// The order matters: UniFireballDisplay picks its puff by number, and the eight puff textures must
// stay at entries 4 to 11.
KwTexName GhoraTexNames[12] = {{"ghora_body", 0, nullptr}, {"ghora_eye", 0, nullptr}, {"ghora_fire", 0, nullptr},
                               {"ghora_fire2", 0, nullptr}, {"ghora_puff0", 0, nullptr}, {"ghora_puff1", 0, nullptr},
                               {"ghora_puff2", 0, nullptr}, {"ghora_puff3", 0, nullptr}, {"ghora_puff4", 0, nullptr},
                               {"ghora_puff5", 0, nullptr}, {"ghora_puff6", 0, nullptr}, {"ghora_puff7", 0, nullptr}};
} // namespace

KwTexList UniTexList = {UniTexNames, 3};
KwTexList GhoraTexList = {GhoraTexNames, 12};

namespace {
KwTexList* UniTexListOf(std::uint8_t kind) { return kind == UniKindGhora ? &GhoraTexList : &UniTexList; }

const CollisionShape UniShapes[1] = {
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
const CollisionShape UniSatShapes[1] = {
    {0, ColliFormSphere, 0x77, 0x21, 0x800400u, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Models shared by the bodies and satellites; the first index of bodies, eyes, parts and pieces is
// the kind. The objects hold pointers to models inside this same struct, so it must stay in place
// and be used by reference.
struct UniModels {
    EnemyChunkModel body[2], eye, spike, fire, parts[2][2];
    KwObject bodies[2]{}, eyes[2]{}, spikeRoot{}, fireRoot{};
    // Two pieces for each kind followed by a null entry; EnemyBreakApart gets the row without a
    // count.
    KwModel* pieces[2][3] = {};
    KwMotion spikeMotion{};
};

UniModels& UniModel() {
    static UniModels m;
    // The eye's vertex list doubles as the mark that everything was built, so later calls return
    // at once.
    if (m.eye.model.vertexList) return m;
    EnemyBallModelBuild(m.body[0], 6.0f, 4, 6);
    EnemyBallModelBuild(m.body[1], 6.5f, 4, 6);
    EnemyBoxModelBuild(m.eye, {1.0f, 1.5f, 0.5f});
    EnemyBallModelBuild(m.spike, 2.5f, 3, 6);
    EnemyBallModelBuild(m.fire, 3.0f, 3, 6, true);
    for (int k = 0; k < 2; ++k) {
        m.bodies[k].model = &m.body[k].model;
        m.bodies[k].scale = {1.0f, 1.0f, 1.0f};
        // The eye hangs under the body, so one walk of the tree draws both and the eye turns with
        // the body.
        m.bodies[k].child = &m.eyes[k];
        m.eyes[k].model = &m.eye.model;
        m.eyes[k].scale = {1.0f, 1.0f, 1.0f};
        m.eyes[k].position = {0.0f, 2.0f, 5.5f};
        for (int i = 0; i < 2; ++i) {
            EnemyBoxModelBuild(m.parts[k][i], {1.5f + i, 1.5f, 1.5f});
            m.pieces[k][i] = &m.parts[k][i].model;
        }
        m.pieces[k][2] = nullptr;
    }
    m.spikeRoot.model = &m.spike.model;
    m.spikeRoot.scale = {1.0f, 1.0f, 1.0f};
    m.fireRoot.model = &m.fire.model;
    m.fireRoot.scale = {1.0f, 1.0f, 1.0f};
    m.spikeMotion = EnemyStillMotion(8);
    return m;
}

// Six points of the body, with outward directions (+x forward), that puff while it chases.
struct UniPuffPoint {
    KwVector at, dir;
};
// Three pairs mirrored in x. All have negative z, while the eye sits at z 5.5, so the puffs leave
// from the side away from the eye.
constexpr UniPuffPoint UniPuffPoints[6] = {
    {{2.7f, 3.7f, -5.1f}, {0.2f, 0.2f, -0.2f}},  {{-2.7f, 3.7f, -5.1f}, {-0.2f, 0.2f, -0.2f}},
    {{5.6f, -0.1f, -3.2f}, {0.4f, 0.0f, -0.2f}}, {{-5.6f, -0.1f, -3.2f}, {-0.4f, 0.0f, -0.2f}},
    {{5.1f, -4.3f, -0.6f}, {0.2f, -0.2f, -0.2f}}, {{-5.1f, -4.3f, -0.6f}, {-0.2f, -0.2f, -0.2f}},
};

bool UniFrozen() { return GameFreeze != 0; }

// Squared, to be compared with nearRangeSq without a root. Height counts too, so a body far above
// or below its home can be out of range.
float UniDistSqFromHome(const TaskWork* w, const EnemyWork* e) {
    const float dx = w->position.x - e->home[0], dy = w->position.y - e->home[1], dz = w->position.z - e->home[2];
    return dx * dx + dy * dy + dz * dz;
}

// Shared by walking and chasing. The speed is capped before UniMove adds the 0.02, so a steady
// walk covers 0.42 a frame. When a limit is met, the body takes a new wander target, goes back to
// its last x and z and starts turning; y is left to the floor code.
void UniWalkCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    e->velocity[2] = 0.02f;
    e->velocity[0] = std::min(e->velocity[0], 0.4f);
    if ((e->flags & EW_NOT_LANDED) || UniDistSqFromHome(w, e) > e->nearRangeSq || ColliFindObjectHit(task)) {
        QevNewWanderTarget(w, e);
        w->mode = UniTurn;
        w->timer = 0;
        w->position.x = e->lastPos[0];
        w->position.z = e->lastPos[2];
    }
}

// Runs after UniWalkCheck in the walking state, so a player in sight turns a fresh UniTurn into a
// chase.
void UniNearCheck(TaskWork* w, EnemyWork* e) {
    if (UniDistSqFromHome(w, e) <= e->nearRangeSq && EnemyPlayerInSight(w, e)) {
        w->mode = UniChase;
        w->timer = 0;
    }
}

// Returns true when the body was defeated in this call, and UniMove then stops early. The body is
// not deleted here: UniBurst has to stay readable for the satellites, which puff and end when they
// see it.
bool UniDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    w->mode = UniDefeated;
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? 200 : 100);
    EnemyDefeat(w, e);
    w->flags |= UniBurst;
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.25f, 0.25f, 0.25f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        // The kind indexes the bodies directly, so the kind values must stay 0 and 1.
        EnemyBallCreate(e->attackerPlayer, &UniModel().bodies[w->subMode], UniTexListOf(w->subMode), &scale, &offset);
    }
    return true;
}

void UniMove(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!UniFrozen()) {
        float& speed = e->velocity[0];
        float& acc = e->velocity[2];
        // A negative acceleration is a brake: for backward motion it is flipped so that it still
        // works toward zero.
        if (speed < 0.0f && acc < 0.0f) acc = -acc;
        const float was = speed;
        speed += acc;
        // Braking stops forward motion at zero instead of reversing it: 0.01 with -0.02 gives
        // -0.01, which becomes 0.
        if (was > 0.0f && speed < 0.0f) speed = 0.0f;
        speed = std::clamp(speed, -3.4f, 3.4f);
        // Gravity with drag: from rest the fall speed goes 0, -0.4, -0.796 and nears -40, where
        // the drag cancels the 0.4.
        e->velocity[1] -= e->velocity[1] * 0.01f + 0.4f;
        // Angle 0 heads along +x and 0x4000 along -z, hence the minus on z.
        w->position.x += kwGetCosine(w->rotation[1]) * speed;
        w->position.y += e->velocity[1];
        w->position.z -= kwGetSine(w->rotation[1]) * speed;
    }
    // The probes and the damage check run in a freeze as well; only the motion above is held.
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    if (UniDamageCheck(task, e)) return;
    // The body sounds only while it has a child task. uvU serves as the counter: the sound comes
    // every 42 calls for GHORA and every 51 for the other kind.
    if (task->child) {
        ++e->uvU;
        const bool ghora = w->subMode == UniKindGhora;
        if (ghora ? e->uvU >= 42 : e->uvU > 50) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(ghora ? 0x4009 : 0x4008, at, nullptr, 0, 0);
            e->uvU = 0;
        }
    }
}

// One random number decides both whether to puff and where: below 0.6 its first decimal is the
// point, so 0.37 picks point 3. The min guards against a product that rounds up to 6.
void UniChasePuff(const TaskWork* w) {
    const float r = EnemyRandomUnit();
    if (r >= 0.6f) return;
    const UniPuffPoint& p = UniPuffPoints[std::min(5, static_cast<int>(r * 10.0f))];
    KwMatrix m = kwIdentityMatrix();
    // The same quarter turn as in UniDisplay, so the points stay on the drawn body.
    kwRotateMatrixY(&m, w->rotation[1] + 0x4000);
    KwVector at, dir;
    kwTransformPoint(&m, &at, &p.at, 0);
    kwTransformVector(&p.dir, &dir, &m);
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Brings each direction to length 0.4, since the table's vectors differ in length; a zero
    // vector gives no speed.
    const float k = len > 0.0f ? 0.4f / len : 0.0f;
    const KwVector pos = {w->position.x + at.x, w->position.y + at.y, w->position.z + at.z};
    const KwVector v = {dir.x * k, dir.y * k, dir.z * k};
    SnowPtclCreateSmall(&pos, &v, 0.11f);
}

void UniSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    // The placed scale carries settings: x chooses the kind and z widens the range.
    const std::uint8_t kind = UniKindOf(w->scale.x);
    w->subMode = kind;
    ColliInit(task, UniShapes, 1, 3);
    ColliSetRadius(task, 5.0f);
    w->mode = UniTurn;
    w->timer = 0;
    e->flags |= EW_KEEP_ON_LEDGE | EW_LEAN_TO_GROUND | EW_FREE_ANIMAL;
    e->shadeSize = 6.0f;
    e->shadeAspect = 1.0f;
    // A scale z of 20 gives a range of 100, stored as 10000 for the squared tests.
    const float range = w->scale.z + 80.0f;
    e->sightRangeSq = e->nearRangeSq = range * range;
    e->velocity[0] = e->velocity[2] = 0.0f;
    e->probeOffset[0] = 0.0f;
    e->probeOffset[1] = 10.0f;
    e->probeOffset[2] = 0.0f;
    e->turnStep = 0x180;
    e->probeTop = 12.0f;
    e->wallRadius = 18.0f;
    e->probeBottom = -20.0f;
    e->floorBounce = 0.2f;
    e->floorFriction = 1.0f;
    // The target equals the present heading, so the first UniTurn frame outside a freeze finds
    // nothing to turn and goes on to walking.
    e->targetAngle = w->rotation[1];
    // Home is taken before the drop to the ground, so it keeps the placed height. The loop relies
    // on x, y and z lying next to each other.
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    std::int32_t angles[3] = {0, 0, 0};
    const float ground = LandGroundHeight(w->position.x, w->position.y, w->position.z, angles);
    if (ground != -1000000.0f) w->position.y = ground;
    w->rotation[0] = w->rotation[2] = 0;
    e->motion.object = &UniModel().bodies[kind];
    e->flags |= EW_EXPLODE;
    if (kind == UniKindGhora)
        EnemyTexKeep(&GhoraTexKeeper, &GhoraTexList, "E_GHORATEX");
    else
        EnemyTexKeep(&UniTexKeeper, &UniTexList, "E_UNITEX");
    task->display = UniDisplay;
    task->destructor = EnemyDestructor;
    // Comes last because each satellite takes its first orbit point from the body's position,
    // which must be final by now.
    UniSatellitesCreate(task, kind);
}

// ---- Satellites ---------------------------------------------------------------------------

constexpr Angle UniSpikeStart[4][2] = {{0x1C00, 0x2000}, {0x1C00, 0xA000}, {-0x1C00, 0x6000}, {-0x1C00, 0xE000}};
// Pitch and yaw for each fireball: a level ring, a quarter turn apart.
constexpr Angle UniFireStart[4][2] = {{0, 0x2000}, {0, 0x6000}, {0, 0xA000}, {0, 0xE000}};

// The satellite's orbit point around its body; false when the parent is gone.
void UniOrbit(TaskWork* w, const TaskWork* body) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, w->rotation[1]);
    // For a satellite scale.x is the orbit radius, not a size.
    const KwVector local = {0.0f, 0.0f, w->scale.x};
    KwVector out;
    kwTransformPoint(&m, &out, &local, 0);
    w->position = {body->position.x + out.x, body->position.y + out.y, body->position.z + out.z};
}

void UniSatPuff(const TaskWork* w, const EnemyWork* e) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector v = e ? KwVector{e->velocity[0], e->velocity[1], e->velocity[2]} : KwVector{0.0f, 0.0f, 0.0f};
    BombPtclCreate(&at, &v, 6.0f);
}

// Steps 1 to 3 of a satellite: false (and the task set to free itself) when it ends.
bool UniSatAlive(Task* task) {
    // The null tests come first because the rest reads the parent's work. Burst is tested before
    // dying, so that satellites of a defeated body still puff when both hold; one that is merely
    // dying takes them away without a puff.
    Task* body = task->parent;
    if (!body || !body->work) {
        task->exec = TaskFree;
        return false;
    }
    if (body->work->flags & UniBurst) {
        UniSatPuff(task->work, EnemyWorkOf(task));
        task->exec = TaskFree;
        return false;
    }
    if (TaskIsDying(body)) {
        task->exec = TaskFree;
        return false;
    }
    return true;
}

void UniSatSetUp(Task* task, std::uint8_t index, const Angle start[2], bool fire) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    w->subMode = index;
    w->rotation[0] = start[0];
    w->rotation[1] = start[1];
    // The scale fields are reused: x is the orbit radius and, for spike balls, y is the motion
    // frame.
    w->scale.x = 12.0f;
    ColliInit(task, UniSatShapes, 1, 3);
    ColliSetRadius(task, 10.0f);
    if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    e->shadeAspect = 1.0f;
    e->bounceSpeed = 2.0f;
    // Only fireballs run the land and wall probes, so only they need the probe sizes and bounces.
    if (fire) {
        e->shadeSize = 3.0f;
        for (float& p : e->probeOffset) p = 0.0f;
        e->probeTop = 3.0f;
        e->wallRadius = 3.0f;
        e->probeBottom = -3.0f;
        e->wallBounce = 0.7f;
        e->floorBounce = 0.5f;
        e->floorFriction = 0.5f;
    } else {
        e->shadeSize = 4.0f;
    }
    if (task->parent && task->parent->work) UniOrbit(w, task->parent->work);
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    task->display = fire ? UniFireballDisplay : UniSpikeBallDisplay;
    task->destructor = EnemyDestructor;
}

void UniSatTail(Task* task, bool spike) {
    TaskWork* w = task->work;
    // Registered in a freeze too; only the timer and the spike's motion frame wait.
    ColliRegister(task);
    if (UniFrozen()) return;
    ++w->timer;
    if (spike) w->scale.y = UniSpikeFrameStep(w->scale.y, UniModel().spikeMotion.frameCount);
}

// The puff frames: one texture of the GHORA list each.
KwTexAnim UniPuffFrames[12] = {};

} // namespace

// The fraction is dropped, so 1.0 up to just under 2.0 gives GHORA and other values give UNI.
std::uint8_t UniKindOf(float scaleX) {
    const int k = static_cast<int>(scaleX);
    return k == 1 ? UniKindGhora : UniKindUni;
}

// Wraps over motionFrames - 1: with 8 frames the span is 7, and 6.95 steps to 7.03 and wraps to
// 0.03. A motion of one frame or none stays at 0.
float UniSpikeFrameStep(float frame, std::uint32_t motionFrames) {
    const float span = static_cast<float>(motionFrames) - 1.0f;
    if (!(span > 0.0f)) return 0.0f;
    const float f = frame + 0.08f;
    return f > span ? std::fmod(f, span) : f;
}

void UniSatellitesCreate(Task* body, std::uint8_t kind) {
    const bool fire = kind == UniKindGhora;
    for (int i = 0; i < 4; ++i) {
        Task* t = TaskCreateChild(TaskWithWork, fire ? UniFireballExec : UniSpikeBallExec, body);
        // A failed creation ends the loop, and the body carries on with the satellites it already
        // has.
        if (!t) return;
        if (!t->work) {
            TaskFree(t);
            return;
        }
        t->name = fire ? "UniFireball" : "UniSpikeBall";
        UniSatSetUp(t, static_cast<std::uint8_t>(3 - i), fire ? UniFireStart[i] : UniSpikeStart[i], fire);
    }
}

void UniExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == UniInit) {
        UniSetUp(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    EnemyWork* e = EnemyWorkOf(task);
    // Reached on a call after the defeat. A body without its enemy work is deleted too, but
    // without flying pieces.
    if (!e || w->mode == UniDefeated) {
        UniModels& m = UniModel();
        const std::uint8_t kind = w->subMode == UniKindGhora ? 1 : 0;
        if (e) EnemyBreakApart(w, m.pieces[kind], UniTexListOf(kind));
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case UniWalk:
        UniWalkCheck(task, e);
        UniNearCheck(w, e);
        UniMove(task, e);
        break;
    case UniTurn:
        if (!UniFrozen()) {
            // Cleared every frame, so UniMove can add no more than one step of acceleration during
            // the turn.
            e->velocity[0] = 0.0f;
            w->rotation[1] = StepAngleToward(e->targetAngle, 0x180, w->rotation[1]);
            if (static_cast<std::int16_t>(static_cast<std::uint16_t>(e->targetAngle - w->rotation[1])) < 0x800) {
                w->mode = UniWalk;
                w->timer = 0;
            }
        }
        UniNearCheck(w, e);
        UniMove(task, e);
        break;
    default: {  // chasing
        UniWalkCheck(task, e);
        // The result is the player's number plus one; 0 means none in sight.
        const int seen = EnemyPlayerInSight(w, e);
        if (!seen) {
            w->mode = UniWalk;
            w->timer = 0;
        } else if (!UniFrozen()) {
            EnemyTurnToPlayer(e, w, seen - 1);
        }
        UniMove(task, e);
        // The mode is tested again because UniMove may just have defeated the body.
        if (w->mode != UniDefeated && !UniFrozen()) UniChasePuff(w);
        break;
    }
    }
    ++w->timer;
    if (w->collision && w->collision->shapeCount > 0) {
        std::uint8_t& solid = w->collision->shapes[0].solidMask;
        // Bits 0x70 are set while turning and cleared otherwise, following the mode this frame
        // ended in.
        solid = static_cast<std::uint8_t>(w->mode == UniTurn ? (solid | 0x70) : (solid & ~0x70));
    }
    e->flags &= static_cast<std::uint16_t>(~EW_NOT_LANDED);
    if (!UniFrozen()) EnemyStorePosition(e, w);
    ColliRegister(task);
}

void UniDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e || !e->motion.object) return;
    LightSelect(8);
    kwSetTextureList(UniTexListOf(w->subMode));
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        // The models face +z while heading 0 moves along +x; the quarter turn lines them up.
        if (w->rotation[1] + 0x4000 != 0) kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwWalkObjectTree(e->motion.object, kwDrawChunkModelCallback);
        kwPopMatrixStack();
    }
    EnemyDrawShade(e, w);
    LightSelect(LightObject);
}

void UniSpikeBallExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || !UniSatAlive(task)) return;
    if (w->mode != UniSatOrbit) {
        task->exec = TaskFree;
        return;
    }
    UniOrbit(w, task->parent->work);
    // Stepped after the placement, so it shows next frame. A full circle takes about 102 frames.
    w->rotation[1] += 0x280;
    UniSatTail(task, true);
}

void UniFireballExec(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !UniSatAlive(task)) return;
    if (w->mode != UniSatOrbit || !e) {
        UniSatPuff(w, e);
        task->exec = TaskFree;
        return;
    }
    const TaskWork* body = task->parent->work;
    // The ring opens from 12 to 50 during a chase and closes again after it, 0.1 a frame, so the
    // full change takes about 380 frames.
    w->scale.x = StepFloatToward(w->scale.x, body->mode == UniChase ? 50.0f : 12.0f, 0.1f);
    UniOrbit(w, body);
    // rotation[2] keeps the yaw for drawing, taken from the angle just used for the position,
    // before that angle steps on.
    w->rotation[2] = w->rotation[1] + 0x4000;
    w->rotation[1] += 0x180;
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
    // A touch or a wall only marks the fireball as done; its next run makes the puff and frees the
    // task.
    if ((w->collision && (w->collision->flags & ColliRecTouched)) || (e->flags & EW_HIT_WALL)) {
        w->mode = UniSatDone;
    } else {
        e->uvV = static_cast<std::int16_t>(e->uvV + 0x18);
        // id is a byte used as a puff clock: 0 to 15 show the puff, then 16 jumps to a random
        // value from 192 to 240 and counts up until it wraps to 0. A jump to 192 gives the longest
        // pause.
        if (w->id == 16) w->id = static_cast<std::uint8_t>(std::lround(16.0f + 48.0f * EnemyRandomUnit() + 176.0f));
        ++w->id;
    }
    UniSatTail(task, false);
}

void UniSpikeBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    UniModels& m = UniModel();
    LightSelect(8);
    kwSetTextureList(&UniTexList);
    if (kwPushMatrixStack()) {
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        kwDrawMotion(&m.spikeMotion, &m.spikeRoot, w->scale.y);
        kwPopMatrixStack();
    }
    EnemyDrawShade(e, w);
    LightSelect(LightObject);
}

void UniFireballDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    UniModels& m = UniModel();
    LightSelect(8);
    // Fog is off for the whole fireball and must be switched on again at the end; the early
    // returns stand above this line.
    EffFogSwitch(false);
    kwSetTextureList(&GhoraTexList);
    if (kwPushMatrixStack()) {
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        // A scrolling flame: the u coordinates follow uvV in the model's pattern.
        const int b = e->uvV;
        const int pattern[3] = {b + 0x2F, b + 7, b + 0x97};
        // The fireballs share one model, so each writes its own u values just before drawing. With
        // b at 0x18 they are 0x47, 0x1F and 0xAF.
        EnemyUvURewrite(&m.fire.model, pattern, 3);
        kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[2]);
        kwWalkObjectTree(&m.fireRoot, kwDrawChunkModelCallback);
        kwPopMatrixStack();
    }
    if (w->id < 16) {
        for (int i = 0; i < 12; ++i) UniPuffFrames[i] = {16, 16, 8, 8, 0, 0, 255, 255, static_cast<std::int16_t>(i), 0};
        const std::uint32_t saved = kwMaterialBlendWord;
        // Replaces the top six bits of a shared blend word and keeps the rest; it is put back
        // after the sprite so later drawing is not affected.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        KwSprite puff = {{w->position.x, w->position.y + 2.5f, w->position.z}, 0.18f, 0.18f, 0, &GhoraTexList,
                         UniPuffFrames};
        // Each puff picture lasts two steps of id: 0 and 1 give entry 4, 14 and 15 give entry 11.
        kwDrawSprite3D(w->id / 2 + 4, &puff, 0x32u);
        kwMaterialBlendWord = saved;
    }
    EnemyDrawShade(e, w);
    LightSelect(LightObject);
    EffFogSwitch(true);
}
