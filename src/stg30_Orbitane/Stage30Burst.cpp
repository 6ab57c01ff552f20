// Stage 30's bursts: debris that tumbles through the debris field, rolls over
// the ground, bounces off walls, knocks players about and leaves puffs where it
// touches down. Kind 0 is the large generator piece, kinds 1 to 3 small pieces
// with a limited life.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30Models.h"

#include <cmath>

// Counts the bursts that hold a record: BurstInit raises it once the allocation succeeds, and
// BurstFree lowers it only while a record is attached.
int Stage30BurstCount = 0;

namespace {

constexpr const char* BurstSourceFile = "o_ob_burst";
// The silhouette's render target: a small square is enough for a dark shape.
constexpr std::uint32_t BurstSilhouetteSize = 64;

float BurstRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The offset serves twice: its length becomes the collision radius, and its turned height tells
// BurstRoll when the piece touches the ground.
struct BurstKind {
    KwVector offset;
    float damping;
};
constexpr BurstKind BurstKinds[4] = {{{80.0f, 80.0f, 35.0f}, 0.993f},
                                     {{25.0f, 5.0f, 25.0f}, 0.996f},
                                     {{11.0f, 3.0f, 20.0f}, 0.997f},
                                     {{10.0f, 20.0f, 5.0f}, 0.998f}};
// The 500 here and the 50 below are only starting radii; BurstInit puts the length of the kind's
// offset in their place, about 118.4 for kind 0.
const CollisionShape BurstBigShape = {0, 4, 0x77, 0xe2, 0x8400, {0, 0, 0}, 500.0f, 1000.0f, 30.0f, 0, 0, 0x3000, 0};
const CollisionShape BurstSmallShape = {0, ColliFormSphere, 0, 0, 0x8000, {0, 0, 0}, 50.0f, 0, 0, 0, 0, 0, 0};

// The mask keeps the kind within 0 to 3, so it can index the kind table and the models whatever
// the placement holds; 5.0 gives kind 1.
int BurstKindOf(const TaskWork* w) { return static_cast<int>(w->scale.x) & 3; }

float BurstLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

KwVector BurstAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// A fresh record is zeroed, so this is true until a probe has found a floor.
bool BurstFloorMissing(const BurstRecord* b) { return b->query.side[GroundMinusY].hit == 0; }

// A timer of 0 means no time limit, which is why the check for the last frames starts at 1.
bool BurstLimited(const TaskWork* w) { return w->timer != 0; }
bool BurstLastFrames(const TaskWork* w) { return w->timer >= 1 && w->timer <= 29; }

// Throws a small piece from the burst towards player one. The child is set up here at once,
// because its record must exist before a velocity can be stored; BurstInit also moves it on to
// BurstExec, so it is not set up twice.
void BurstThrow(Task* task) {
    const TaskWork* w = task->work;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return;
    Task* child = TaskCreateWithWork(2, "ObjectBurst", ObjectBurst, TaskWithWork);
    if (!child) return;
    TaskWork* cw = child->work;
    cw->position = {w->position.x, w->position.y + 5.0f, w->position.z};
    cw->scale = w->scale;
    for (int i = 0; i < 3; ++i) cw->rotation[i] = w->rotation[i];
    // Picks kind 1, 2 or 3, and must come before BurstInit, which reads the kind to choose shape
    // and damping. A random 0.5 gives 50, then 50 % 3 + 1 = 3.
    cw->scale.x = static_cast<float>(static_cast<int>(BurstRandom() * 100.0f) % 3 + 1);
    cw->timer = static_cast<std::uint16_t>(300 + static_cast<int>(BurstRandom() * 150.0f));
    if (!BurstInit(child)) return;
    const KwVector jitter = {2.0f * BurstRandom() - 1.0f, 2.0f * BurstRandom() - 1.0f, 2.0f * BurstRandom() - 1.0f};
    BurstRecordOf(child)->velocity =
        BurstThrowVelocity(BurstAt(w), BurstAt(p1), BurstRecordOf(task)->velocity, jitter, 3.0f + BurstRandom() * 6.0f);
    // Skips the wait for a player to come near. The start delay copied from the parent in scale.z
    // still applies.
    cw->mode = 1;
}

// The ground plane's frame: world to local and back.
KwMatrix BurstGroundToLocal(const BurstRecord* b) {
    // Exact inverse of BurstGroundToWorld: that one goes translate, X, Z, so this one goes Z, X,
    // translate with each value negated. Change both together.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZYX(static_cast<Angle>(-b->groundZ), 0, static_cast<Angle>(-b->groundX), &m);
    kwTranslateMatrix(&m, -b->groundPoint.x, -b->groundPoint.y, -b->groundPoint.z);
    return m;
}
KwMatrix BurstGroundToWorld(const BurstRecord* b) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, b->groundPoint.x, b->groundPoint.y, b->groundPoint.z);
    // Two calls, since a single ZYX call would combine the two turns in the opposite order and no
    // longer match the inverse above.
    kwRotateMatrixZYX(0, 0, b->groundX, &m);
    kwRotateMatrixZYX(b->groundZ, 0, 0, &m);
    return m;
}

// Works in the ground plane's frame, where height above a slope is simply local y. A piece below
// its contact height is lifted onto the plane and given a spin that suits its speed; position and
// velocity are then turned back to world space, touching or not.
void BurstRoll(Task* task, BurstRecord* b) {
    TaskWork* w = task->work;
    const KwMatrix toLocal = BurstGroundToLocal(b);
    const KwMatrix toWorld = BurstGroundToWorld(b);
    const KwVector at = BurstAt(w);
    KwVector local, localV, turned;
    kwTransformPoint(&toLocal, &local, &at, 0);
    kwTransformPoint(&toLocal, &localV, &b->velocity, 1);
    kwTransformPoint(&b->orientation, &turned, &b->offset, 1);
    // Contact height follows the tumble: kind 1 lying flat gives 5 + 10 = 15, but more when it
    // stands on edge.
    const float contact = std::fabs(turned.y) + 10.0f;
    if (local.y < contact) {
        const Angle heading = AngleFromUnits(std::atan2(b->velocity.x, b->velocity.z) * 65536.0 / 6.283185307179586);
        const Angle h = static_cast<Angle>(-w->rotation[1] - heading);
        const float speed = std::sqrt(b->velocity.x * b->velocity.x + b->velocity.z * b->velocity.z);
        // One full turn per 157 units travelled: a speed of 15.7 rolls a tenth of a turn, about
        // 6554 angle units, each frame.
        const Angle roll = AngleFromUnits(speed / 157.0f * 65536.0f);
        // Turning by h, rolling about X and turning back by h gives a roll about a level axis set
        // by the heading. The result is kept as angles for BurstExec to apply on the next moving
        // frame.
        KwMatrix r = kwIdentityMatrix();
        if (h) kwRotateMatrixY(&r, h);
        if (roll) kwRotateMatrixX(&r, roll);
        if (h) kwRotateMatrixY(&r, static_cast<Angle>(-h));
        Angle ax = 0, ay = 0, az = 0;
        MatrixToAnglesZYX(&r, &ax, &ay, &az);
        b->spin[0] = ax;
        b->spin[1] = ay;
        b->spin[2] = az;
        local.y = contact;
        // Speed into the ground is dropped, not reflected; about one contact in a hundred gives a
        // small hop instead.
        localV.y = BurstRandom() < 0.01f ? 3.0f : 0.0f;
        // Refilled on each frame of contact, so up to five puffs can still appear after the piece
        // has left the ground.
        b->puffs = 5;
    }
    KwVector back;
    kwTransformPoint(&toWorld, &back, &local, 0);
    w->position = {back.x, back.y, back.z};
    kwTransformPoint(&toWorld, &b->velocity, &localV, 1);
    if (b->puffs != 0) {
        // One random value decides both whether a puff appears and its last argument, so with r
        // below 0.5 that argument stays between 3.0 and 4.5.
        const float r = BurstRandom();
        if (r < 0.5f && PlayerInSphere(&back, 200.0f)) {
            KwVector ground = {local.x, local.y - contact, local.z};
            KwVector puffAt;
            kwTransformPoint(&toWorld, &puffAt, &ground, 0);
            if (BurstKindOf(w) == 0) puffAt.x += (r - 0.5f) * 100.0f;
            BombPtclCreate(&puffAt, &b->velocity, 3.0f + r * 3.0f);
            --b->puffs;
        }
    }
}

// Pushes the piece's centre back to a wall plane it has crossed and turns that velocity component
// away from the wall at 70 percent. Taking the absolute value first means a piece already leaving
// is not sent back. With the low x wall at 100, a piece at 95 moving at -10 ends at 100 moving at
// 7.
void BurstWalls(TaskWork* w, BurstRecord* b) {
    const GroundQuery& q = b->query;
    // The callers pass a comparison as the normal, so it arrives as 1 or 0 and tells whether the
    // surface faces the piece squarely enough.
    auto usable = [&](int side, float normal) {
        const LandSurfaceHit& hit = q.side[side];
        return hit.hit != 0 && normal && !(hit.flags & 0x1000u);
    };
    const LandSurfaceHit& mx = q.side[GroundMinusX];
    const LandSurfaceHit& px = q.side[GroundPlusX];
    const LandSurfaceHit& mz = q.side[GroundMinusZ];
    const LandSurfaceHit& pz = q.side[GroundPlusZ];
    if (usable(GroundMinusX, mx.normal.x > 0.9f) && w->position.x < mx.coordinate) {
        w->position.x = mx.coordinate;
        b->velocity.x = std::fabs(b->velocity.x) * 0.7f;
    }
    if (usable(GroundPlusX, px.normal.x < -0.9f) && w->position.x > px.coordinate) {
        w->position.x = px.coordinate;
        b->velocity.x = -std::fabs(b->velocity.x) * 0.7f;
    }
    if (usable(GroundMinusZ, mz.normal.z > 0.9f) && w->position.z < mz.coordinate) {
        w->position.z = mz.coordinate;
        b->velocity.z = std::fabs(b->velocity.z) * 0.7f;
    }
    if (usable(GroundPlusZ, pz.normal.z < -0.9f) && w->position.z > pz.coordinate) {
        w->position.z = pz.coordinate;
        b->velocity.z = -std::fabs(b->velocity.z) * 0.7f;
    }
}

// Bit 1 of the clock hides the piece for two frames out of every four during its last 29 frames.
bool BurstBlinkHidden(const TaskWork* w) { return BurstLastFrames(w) && !(ClockFrameCount & 2u); }

// Shown this frame: not blinked out, and a small piece within the view's depth.
// The main display counts the frames it is not (once a frame, not per pass).
bool BurstShown(Task* task, BurstRecord* b, const KwGcModel* model, bool count) {
    const TaskWork* w = task->work;
    if (BurstBlinkHidden(w)) return false;
    const KwVector at = BurstAt(w);
    // The large piece skips the depth test. The count made here lets BurstExec drop small pieces
    // early; a blinked-out frame has already returned and leaves it unchanged.
    const bool inView = BurstKindOf(w) == 0 || ViewDepthInRange(&at, model->radius + 30.0f, 800.0f);
    if (count) b->offScreen = inView ? 0 : b->offScreen + 1;
    return inView;
}

// The model at the burst, tumbled by its orientation about the model's centre.
void BurstPlace(const TaskWork* w, const BurstRecord* b, const KwGcModel* model) {
    // The last call acts on the model first: its centre moves to the origin, then it is turned,
    // then carried to its place. Another order would swing it around the wrong point.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), &b->orientation);
    kwTranslateMatrix(kwGetCurrentMatrix(), -model->centre.x, -model->centre.y, -model->centre.z);
}

} // namespace

// Base velocity plus jitter plus a pull of the given speed along the line to the target. With the
// target 30 away in x and 40 in z, the distance is 50, and a speed of 5 adds 3 and 4.
KwVector BurstThrowVelocity(const KwVector& from, const KwVector& target, const KwVector& base, const KwVector& jitter,
                            float speed) {
    KwVector v = {base.x + jitter.x, base.y + jitter.y, base.z + jitter.z};
    const KwVector d = {target.x - from.x, target.y - from.y, target.z - from.z};
    const float distance = BurstLength(d);
    // Thrown from where the player stands: no direction to pull in.
    if (!(distance > 0.0f)) return v;
    v.x += d.x * speed / distance;
    v.y += d.y * speed / distance;
    v.z += d.z * speed / distance;
    return v;
}

// The task's velocityWork slot holds the burst record, so nothing may read it as a real
// VelocityWork while the burst lives.
BurstRecord* BurstRecordOf(Task* task) { return task ? reinterpret_cast<BurstRecord*>(task->velocityWork) : nullptr; }

// If the allocation fails, exec is left as it was, so a task still running this function tries
// again on its next run.
void ObjectBurst(Task* task) { BurstInit(task); }

// Returns 0 with the task untouched when there is no memory, otherwise 1. The zeroed record
// matters: it starts with no velocity, no spin and no floor, which makes the probe below cast its
// rays.
int BurstInit(Task* task) {
    auto* b = static_cast<BurstRecord*>(MemCalloc(1, sizeof(BurstRecord), BurstSourceFile, 1));
    if (!b) return 0;
    task->velocityWork = reinterpret_cast<VelocityWork*>(b);
    task->exec = BurstExec;
    task->display = BurstDisplay;
    task->displayShade = BurstSilhouetteDisplay;
    task->destructor = BurstFree;
    TopViewTexCreate(&b->silhouette, BurstSilhouetteSize);
    ++Stage30BurstCount;
    TaskWork* w = task->work;
    const int kind = BurstKindOf(w);
    const BurstKind& k = BurstKinds[kind];
    ColliInit(task, kind == 0 ? &BurstBigShape : &BurstSmallShape, 1, 4);
    if (w->collision && w->collision->shapeCount > 0) {
        w->collision->shapes[0].a = BurstLength(k.offset);
        ColliCalcRadius(task);
    }
    b->orientation = kwIdentityMatrix();
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), &b->orientation);
    // Fallback plane, level and at player one's ground height, used until the probe finds
    // something better.
    if (const TaskWork* p1 = PlayerTaskWorks[0]) {
        const CharacterWork* cw = PlayerCharacterWorks[0];
        b->groundPoint = {p1->position.x, cw ? cw->groundHeight : p1->position.y, p1->position.z};
    }
    BurstGroundProbe(task);
    b->offset = k.offset;
    b->damping = k.damping;
    return 1;
}

// Rays are cast only while no floor is known. After that the stored hits are reused, and a call
// just moves the plane's point to the burst's x and z at the stored floor height.
void BurstGroundProbe(Task* task) {
    BurstRecord* b = BurstRecordOf(task);
    if (!b) return;
    const TaskWork* w = task->work;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (BurstFloorMissing(b)) {
        // The large piece looks for the floor under player one, a small piece from 30 above where
        // its velocity takes it next.
        if (BurstKindOf(w) == 0 && p1) b->query.point = {p1->position.x, p1->position.y + 10.0f, p1->position.z};
        else b->query.point = {w->position.x + b->velocity.x, w->position.y + 30.0f, w->position.z + b->velocity.z};
        LandRaySixDir(&b->query);
    }
    const LandSurfaceHit& floor = b->query.side[GroundMinusY];
    if (floor.hit) {
        b->groundPoint = {w->position.x, floor.coordinate, w->position.z};
        b->groundX = floor.angleX;
        b->groundZ = floor.angleZ;
    } else if (p1 && (p1->flags & PlayerStatusGround)) {
        const CharacterWork* cw = PlayerCharacterWorks[0];
        b->groundPoint = {p1->position.x, cw ? cw->groundHeight : p1->position.y, p1->position.z};
        b->groundX = static_cast<Angle>(p1->rotation[0]);
        b->groundZ = static_cast<Angle>(p1->rotation[2]);
    }
}

// Each frame passes the gates first (freeze, player position, trigger, delay), then changes the
// velocity, moves, and resolves walls before ground. A freeze also stops the lifetime.
void BurstExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    BurstRecord* b = BurstRecordOf(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!b) return;
    if (p1 && p1->position.z < 7500.0f) {
        TaskFree(task);
        return;
    }
    const KwVector at = BurstAt(w);
    // Mode 0 waits until a player is within scale.y + 10, then the mode stays 1.
    if (w->mode == 0) {
        if (!PlayerInSphere(&at, w->scale.y + 10.0f)) return;
        w->mode = 1;
    }
    const int kind = BurstKindOf(w);
    if (BurstFloorMissing(b) || (kind == 0 && ClockFrameCount % 10 == 0)) BurstGroundProbe(task);
    // With scale.z at 30, thirty runs pass without movement or collision, and the piece moves on
    // the next.
    if (b->delay < static_cast<std::int32_t>(w->scale.z)) {
        ++b->delay;
        return;
    }
    if (PlayerInSphere(&at, BurstLength(b->offset) + 150.0f))
        b->spinTimer = kind == 0 ? 50 + static_cast<int>(BurstRandom() * 30.0f) : static_cast<int>(BurstRandom() * 10.0f);
    // Gravity comes before damping, so falling speed levels off: for kind 0 near 0.12 * 0.993 /
    // 0.007, about 17 per frame.
    b->velocity.y -= 0.12f;
    b->velocity = {b->velocity.x * b->damping, b->velocity.y * b->damping, b->velocity.z * b->damping};
    if (BurstLastFrames(w)) b->velocity = {b->velocity.x * 0.98f, b->velocity.y * 0.98f, b->velocity.z * 0.98f};
    // Only a large piece not already moving towards positive z reacts. A z speed of -10 becomes 2,
    // and the test then fails while that speed stays positive.
    if (kind == 0 && ColliGetPlayerHitTask(task) && !(b->velocity.z > 0.0f) && p1) {
        FlashManagerCreateEx(p1->position.x, p1->position.y, p1->position.z, 8.0f, 0, -8.0f);
        b->velocity.z = std::fabs(b->velocity.z) * 0.2f;
        b->spinTimer = 120;
    }
    // Despite its name, spinTimer brakes z movement by a tenth per frame and leaves the spin
    // alone.
    if (b->spinTimer > 0) {
        b->velocity.z *= 0.9f;
        --b->spinTimer;
    }
    kwRotateMatrixZYX(static_cast<Angle>(b->spin[2]), static_cast<Angle>(b->spin[1]), static_cast<Angle>(b->spin[0]),
                      &b->orientation);
    // Truncation takes at least one unit from any nonzero spin, so it does reach zero: 50 becomes
    // 49, and 1 becomes 0.
    for (std::int32_t& s : b->spin) s = static_cast<std::int32_t>(static_cast<float>(s) * 0.99f);
    w->position.x += b->velocity.x;
    w->position.y += b->velocity.y;
    w->position.z += b->velocity.z;
    BurstWalls(w, b);
    BurstRoll(task, b);
    // Unlimited pieces must leave here, since lowering an unsigned timer of 0 would wrap it round.
    if (!BurstLimited(w)) {
        ColliRegister(task);
        if (kind == 0 && BurstRandom() < 0.03f) BurstThrow(task);
        return;
    }
    --w->timer;
    if (w->timer > 0 && b->offScreen < 11) {
        ColliRegister(task);
        return;
    }
    // Reached when the time is up or after 11 frames out of view. Nothing may use the record after
    // this.
    TaskFree(task);
}

void BurstDisplay(Task* task) {
    const TaskWork* w = task->work;
    BurstRecord* b = BurstRecordOf(task);
    if (!b) return;
    KwGcModel* model = &Stage30Models().burst[BurstKindOf(w)].model;
    if (!BurstShown(task, b, model, true)) return;
    kwPushMatrixStack();
    BurstPlace(w, b, model);
    // Fog is off for this draw only; each change needs a refresh to take effect, and fog is left
    // enabled afterwards.
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    EpDrawModel(model);
    fog.enable = 1;
    kwRefreshFog();
    kwPopMatrixStack();
}

// Draws the piece in black into its own texture, then hands that texture to a point light. The
// drawing has to end before the light is added.
void BurstSilhouetteDisplay(Task* task) {
    const TaskWork* w = task->work;
    BurstRecord* b = BurstRecordOf(task);
    if (!b) return;
    KwGcModel* model = &Stage30Models().burst[BurstKindOf(w)].model;
    if (!BurstShown(task, b, model, false)) return;
    const KwVector at = BurstAt(w);
    TopViewTexRenderBegin(&b->silhouette, std::fmax(model->radius / 20.0f, 1.0f), 0.65f, 0.0f, &at);
    kwPushMatrixStack();
    BurstPlace(w, b, model);
    GcModelDrawColorMul(model, 0xff000000u);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    PointLightAdd(&at, 2, model->radius + 10.0f, &b->silhouette.light, 0, &b->silhouette.projection);
}

// Clearing the slot makes a second call do nothing, so the count drops once per record.
void BurstFree(Task* task) {
    if (BurstRecord* b = BurstRecordOf(task)) {
        kwDeleteObject(b->silhouette.target);
        b->silhouette.target = b->silhouette.light.texture = nullptr;
        MemFree(b, BurstSourceFile, 2);
        task->velocityWork = nullptr;
        --Stage30BurstCount;
    }
}
