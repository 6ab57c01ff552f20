// The path enemy.
#include "src/Enemy/path/PathEnemy.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

// Runs a machine that waits unseen at its placement, flies a fixed path once a player comes near,
// and then hovers or carries straight on until it is shot down. PathEnemyExec drives it by
// w->mode: the first call unpacks the placement into the work records, and later calls do the
// trigger test, then the flight step, then damage, effects and firing, and last the collision
// entry. Flight and firing meet in PathEnemyData, where the travelled distance both places the
// body on the path and opens the firing stretch. The flight functions outside the unnamed
// namespace take speed, banking, facing and bob from their caller, so they do not depend on the
// kind table here. The placement's rotation and scale words carry packed settings, so they must be
// read before set-up clears rotations X and Z.
Task* PathEnemyYolmTexKeeper = nullptr;
Task* PathEnemyZuvekTexKeeper = nullptr;

namespace {

// The kind record in the task's fourth work slot.
struct PathEnemyRecord {
    // Points into the static store behind PathEnemyPath, so this record does not own the path and
    // must not free it.
    const PathData* path;
};

KwTexName PathYolmTexNames[2] = {{"pathyolm_body", 0, nullptr}, {"pathyolm_eye", 0, nullptr}};
KwTexList PathYolmTexList = {PathYolmTexNames, 2};
KwTexName PathZuvekTexNames[2] = {{"pathzuvek_body", 0, nullptr}, {"pathzuvek_wing", 0, nullptr}};
KwTexList PathZuvekTexList = {PathZuvekTexNames, 2};

const CollisionShape PathHoverShapes[1] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 6.0f, 6.0f, 0.0f, 0, 0, 0, 0},
};
// The spheres and slopes come in pairs mirrored over z. The slopes sit at the wing positions of
// the model (-15, 23, +-19), and their angles 0x2000 and 0xE000 are the same tilt with opposite
// sign in 16 bits. Move a wing and its slope together.
const CollisionShape PathJetShapes[5] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x400u, {0.0f, 13.0f, 0.0f}, 10.0f, 14.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {-6.0f, 12.0f, 13.0f}, 9.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x21, 0x400u, {-6.0f, 12.0f, -13.0f}, 9.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSlope, 0x07, 0x21, 0x400u, {-15.0f, 23.0f, 19.0f}, 12.0f, 2.0f, 7.0f, 0, 0, 0x2000, 0},
    {0, ColliFormSlope, 0x07, 0x21, 0x400u, {-15.0f, 23.0f, -19.0f}, 12.0f, 2.0f, 7.0f, 0, 0, 0xE000, 0},
};

// What sets one kind apart. The muzzle is in the body's frame, where +x is forward, and the
// cooldown is a count of PathEnemyFire calls to which the placement's own delay is added.
struct PathEnemyKindRow {
    std::int8_t startEntry;
    float speed;
    KwVector muzzle;
    float shotSpeed;
    std::int16_t cooldown;
    PathEnemyFacing facing;
};
// Indexed by w->subMode without a range check. PathEnemyKind keeps that value in 0..3, so a new
// kind needs a row here as well as a wider limit there.
const PathEnemyKindRow PathEnemyKinds[4] = {
    {0, 2.5f, {7.5f, -9.2f, 0.0f}, 3.2f, 6, PathEnemyFacing::Player},
    {2, 2.5f, {-1.2f, -8.1f, 0.0f}, 0.0f, 30, PathEnemyFacing::Movement},
    {3, 5.0f, {15.6f, 11.5f, 0.0f}, 5.5f, 15, PathEnemyFacing::Movement},
    {4, 5.0f, {15.6f, 11.5f, 0.0f}, 5.5f, 15, PathEnemyFacing::Backward},
};
constexpr std::int8_t PathGunnerAim = 1;

// The bodies: the hovering one (gunner and bomber) and the jet; their
// break-apart pieces; one motion table for all (entry 0 the gunner's idle,
// 1 its aim-and-fire, 2..4 the bodies of kinds 1..3).
struct PathEnemyModels {
    EnemyChunkModel hoverBody, gun, bombBay, jetBody, wing, parts[3];
    KwObject gunner{}, gunNode{}, bomber{}, bayNode{}, jet{}, wings[2]{};
    KwModel* pieces[2][4] = {};
    KwMotion motions[3]{};
    EnemyMotionEntry table[5]{};
};

// Builds everything on the first call and uses the vertex list of the hovering body as the sign
// that this was done. The nodes, pieces and table rows point at other members of the same static
// object, so it must never be copied or moved.
PathEnemyModels& PathEnemyModel() {
    static PathEnemyModels m;
    if (m.hoverBody.model.vertexList) return m;
    EnemyBallModelBuild(m.hoverBody, 8.0f, 6, 8, true);
    EnemyBoxModelBuild(m.gun, {4.0f, 1.2f, 1.2f}, {4.0f, -9.2f, 0.0f});
    EnemyBoxModelBuild(m.bombBay, {3.0f, 2.0f, 3.0f}, {-1.2f, -7.0f, 0.0f});
    EnemyBoxModelBuild(m.jetBody, {16.0f, 8.0f, 8.0f}, {0.0f, 13.0f, 0.0f});
    EnemyBoxModelBuild(m.wing, {10.0f, 1.5f, 8.0f});
    for (int i = 0; i < 3; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 1.5f, 2.0f});
    const KwVector one = {1.0f, 1.0f, 1.0f};
    m.gunner.model = &m.hoverBody.model;
    m.gunner.scale = one;
    m.gunner.child = &m.gunNode;
    m.gunNode.model = &m.gun.model;
    m.gunNode.scale = one;
    m.bomber.model = &m.hoverBody.model;
    m.bomber.scale = one;
    m.bomber.child = &m.bayNode;
    m.bayNode.model = &m.bombBay.model;
    m.bayNode.scale = one;
    m.jet.model = &m.jetBody.model;
    m.jet.scale = one;
    m.jet.child = &m.wings[0];
    for (int i = 0; i < 2; ++i) {
        m.wings[i].model = &m.wing.model;
        m.wings[i].scale = one;
        m.wings[i].position = {-15.0f, 23.0f, i == 0 ? 19.0f : -19.0f};
    }
    m.wings[0].sibling = &m.wings[1];
    // Pieces: the hovering bodies' shell parts, the jet's parts and a wing.
    m.pieces[0][0] = &m.parts[0].model;
    m.pieces[0][1] = &m.parts[1].model;
    m.pieces[1][0] = &m.parts[2].model;
    m.pieces[1][1] = &m.wing.model;
    m.pieces[1][2] = &m.parts[1].model;
    m.motions[0] = EnemyStillMotion(4);  // idle and the bodies
    m.motions[1] = EnemyStillMotion(3);  // aim and fire
    m.motions[2] = EnemyStillMotion(4);
    // The aim entry plays once and names entry 0 as its follower, so the gunner drops back to idle
    // and has to request the aim again for its next shot. Entries 2 to 4 share one motion and name
    // themselves.
    const EnemyMotionEntry rows[5] = {
        {&m.motions[0], EnemyMotionLoop, 0, 1.0f, 0.5f},
        {&m.motions[1], EnemyMotionOnceNext, 0, 1.0f, 0.2f},
        {&m.motions[2], EnemyMotionLoop, 2, 1.0f, 0.5f},
        {&m.motions[2], EnemyMotionLoop, 3, 1.0f, 0.5f},
        {&m.motions[2], EnemyMotionLoop, 4, 1.0f, 0.5f},
    };
    std::copy(rows, rows + 5, m.table);
    return m;
}

KwObject* PathEnemyBody(std::uint8_t kind) {
    PathEnemyModels& m = PathEnemyModel();
    return kind == 0 ? &m.gunner : kind == 1 ? &m.bomber : &m.jet;
}

bool PathEnemyJetKind(std::uint8_t kind) { return kind >= 2; }

KwTexList* PathEnemyTexList(std::uint8_t kind) { return PathEnemyJetKind(kind) ? &PathZuvekTexList : &PathYolmTexList; }

// Keeps the sign: -1.25 gives -0.25. The callers therefore take fabs of the result before they use
// it as a setting.
float PathFraction(float v) { return v - std::trunc(v); }

KwVector PathEnemyAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// The matrix rotate Z x rotate X x rotate Y of the rotations (zero angles skipped).
KwMatrix PathEnemyTurn(const TaskWork* w) {
    // Shared by PathEnemyLocalToWorld and PathEnemyTurnVector. PathEnemyFly and PathEnemyFace
    // solve their angles for exactly this order, so changing it means changing them too.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, w->rotation[1]);
    return m;
}

Angle PathAngleOf(double radians) {
    // A NaN or infinity gives angle 0, because converting such a value to an integer is undefined
    // in C++.
    return std::isfinite(radians) ? static_cast<Angle>(radians * kKwAnglePerRadian) : 0;
}

// Rotation Y that faces the world direction `d` in the frame of rotations Z then X.
void PathEnemyFace(TaskWork* w, const KwVector& d) {
    // Undoes the tilt first: the direction is turned by the inverse of Z x X, which for a pure
    // rotation is its transpose, and the heading is then read in the flat plane of that frame.
    // Without tilt, a direction of (0, 0, -1) gives atan2(1, 0), a quarter turn. Rotations X and Z
    // must already hold their values for this step.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    KwMatrix inverse;
    kwTransposeRotation(&inverse, &m);
    KwVector local;
    kwTransformVector(&d, &local, &inverse);
    // A direction straight along the tilted up axis has no heading, so the old rotation Y stays.
    if (local.x == 0.0f && local.z == 0.0f) return;
    w->rotation[1] = static_cast<std::uint16_t>(PathAngleOf(std::atan2(-local.z, local.x)));
}

// The direction to the nearest live player, false without one.
bool PathEnemyToPlayer(const TaskWork* w, KwVector* out) {
    // On false, *out is left as it was. PathEnemyFly relies on this: without a live player its
    // direction still holds the movement.
    const KwVector at = PathEnemyAt(w);
    const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(&at));
    if (!pw) return false;
    *out = {pw->position.x - at.x, pw->position.y - at.y, pw->position.z - at.z};
    return true;
}

Angle PathStepToZero(Angle a) {
    // Reading the low 16 bits as signed makes the angle go back the shorter way: 0xE000 counts as
    // -0x2000 and rises to 0. Anything within 0x100 of level snaps to 0, so the step cannot
    // overshoot and swing to and fro.
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(a));
    if (s > 0x100) return s - 0x100;
    if (s < -0x100) return s + 0x100;
    return 0;
}

// The world point of a distance along the path (false past its ends).
bool PathEnemyPathPoint(const TaskWork* w, EnemyWork* e, const PathData* path, float distance, PathPosition* pos,
                        KwVector* world) {
    *pos = {};
    // The path is stored around the origin. A point is mirrored in x first, then turned by the
    // heading, then moved to home, so the mirror works in the path's own frame whatever the
    // heading is. This also means that home must stay at the placement for as long as the path is
    // flown.
    pos->distance = distance;
    if (!PathCalcPosition(path, pos)) return false;
    KwVector local = pos->position;
    if (w->id & PathEnemyMirror) local.x = -local.x;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, e->home[0], e->home[1], e->home[2]);
    kwRotateMatrixY(&m, PathEnemyDataOf(e)->heading);
    kwTransformPoint(&m, world, &local, 0);
    return true;
}

void PathEnemyPrepare(Task* task) {
    TaskWork* w = task->work;
    // The kind sits in the low bits of rotation X and has to be taken before PathEnemySetUpPath
    // sets that rotation to 0.
    const std::uint8_t kind = PathEnemyKind(w->rotation[0]);
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    w->subMode = kind;
    const float delayFraction = PathFraction(w->scale.z);
    // On failure the task's exec has already been replaced by TaskFree, so nothing more may be set
    // up here.
    if (!PathEnemySetUpPath(task, e)) return;
    if (PathEnemyJetKind(kind))
        ColliInit(task, PathJetShapes, 5, 3);
    else
        ColliInit(task, PathHoverShapes, 1, 3);
    // The hundredths of scale Z become an extra firing delay: 2.25 gives 25, and a gunner then
    // waits 25 + 6 = 31 calls between shots.
    e->uvU = static_cast<std::int16_t>(std::fabs(delayFraction * 100.0f));
    w->mode = PathEnemyHidden;
    PathEnemyModels& m = PathEnemyModel();
    EnemyMotionSetup(&e->motion, m.table, 5, PathEnemyBody(kind), PathEnemyKinds[kind].startEntry);
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.0f;
    if (kind == 1)
        EnemyBombTexLoad();
    else
        EnemyBulletTexLoad();
    EnemyMotionStep(&e->motion);
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    task->display = PathEnemyDisplay;
    task->destructor = EnemyDestructor;
    if (PathEnemyJetKind(kind))
        EnemyTexKeep(&PathEnemyZuvekTexKeeper, &PathZuvekTexList, "E_PATHZUVEKTEX");
    else
        EnemyTexKeep(&PathEnemyYolmTexKeeper, &PathYolmTexList, "E_PATHYOLMTEX");
    EnemyJetTexLoad();
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
}

bool PathEnemyDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return false;
    // The mode makes the next PathEnemyExec delete the task, and in the current one it keeps the
    // body out of the collision list.
    w->mode = PathEnemyHit;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    // Home moves from the placement to the spot of the hit. That is possible only because the
    // path, which is laid out around home, is not flown again after this.
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    PathEnemyModels& m = PathEnemyModel();
    EnemyBreakApart(w, m.pieces[PathEnemyJetKind(w->subMode) ? 1 : 0], PathEnemyTexList(w->subMode));
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? PathEnemyPoints * 2 : PathEnemyPoints);
    EnemyDefeat(w, e);
    return true;
}

void PathEnemyFireBullet(Task* task, const PathEnemyKindRow& row) {
    TaskWork* w = task->work;
    KwVector muzzle;
    PathEnemyLocalToWorld(w, &row.muzzle, &muzzle);
    float v[3] = {row.shotSpeed, 0.0f, 0.0f};
    // When this returns false no bullet is made, yet PathEnemyFire still starts the cooldown, so
    // the next try comes only after a full wait.
    if (!OrpelAimLaser(&muzzle, w, v)) return;
    const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
    EnemyBulletCreate(task, (w->id & PathEnemyShotsThroughLand) ? 0 : 1, at, v);
}

void PathEnemyFire(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const std::uint8_t kind = w->subMode;
    const PathEnemyKindRow& row = PathEnemyKinds[kind];
    // The wait is counted down here, one per call, and the shot comes on the call after it reaches
    // 0. With a cooldown of 15 and no extra delay, a jet fires on every 16th call inside its
    // stretch. Outside the stretch this function is not called, so the count stands still.
    if (e->kindWord >= 1) {
        --e->kindWord;
        return;
    }
    if (kind == 0) {
        // The gunner has to be in its aim motion before it can shoot. The request is repeated on
        // each call until the motion has changed, and no cooldown starts meanwhile.
        if (e->motion.current != PathGunnerAim) {
            e->motion.request = PathGunnerAim;
            return;
        }
        // The shot belongs to one moment of the aim motion. Should two calls fall into this
        // window, the second is held back by the cooldown set below, which is at least 6.
        if (e->motion.frame >= 1.0f && e->motion.frame < 1.2f) {
            PathEnemyFireBullet(task, row);
            e->kindWord = static_cast<std::int16_t>(e->uvU + row.cooldown);
        }
        return;
    }
    if (kind == 1) {
        KwVector muzzle;
        PathEnemyLocalToWorld(w, &row.muzzle, &muzzle);
        const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
        EnemyBombCreate(task, at, 1, EnemyBombDrop);
    } else {
        PathEnemyFireBullet(task, row);
    }
    e->kindWord = static_cast<std::int16_t>(e->uvU + row.cooldown);
}

void PathEnemyJets(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const bool backward = w->subMode == 3;
    // The length of the last displacement, which is the speed per step. The flames get 1.8 less
    // than that in the direction of flight, so they fall behind the machine: at speed 5 they move
    // at 3.2.
    const float s = std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] +
                              e->velocity[2] * e->velocity[2]);
    // The backward jet's +x points against its movement, so the sign is turned to keep the flames
    // moving the same way in the world. The nozzles below change ends for the same reason and stay
    // at the trailing side.
    const KwVector local = {backward ? 1.8f - s : s - 1.8f, 0.0f, 0.0f};
    KwVector d;
    PathEnemyTurnVector(w, &local, &d);
    const float v[3] = {d.x, d.y, d.z};
    const float x = backward ? 16.6f : -18.6f;
    for (float z : {13.5f, -13.5f}) {
        const KwVector nozzle = {x, 13.2f, z};
        KwVector at;
        PathEnemyLocalToWorld(w, &nozzle, &at);
        const float p[3] = {at.x, at.y, at.z};
        EnemyJetCreate(nullptr, p, 0, v);
    }
}

void PathEnemyLamps(Task* task) {
    TaskWork* w = task->work;
    static constexpr KwVector hover[2] = {{-3.0f, 1.9f, 17.8f}, {-3.0f, 1.9f, -17.8f}};
    static constexpr KwVector jet[3] = {{-19.8f, 23.1f, 34.0f}, {-19.8f, 23.1f, -34.0f}, {-24.8f, 23.1f, 0.0f}};
    const bool isJet = PathEnemyJetKind(w->subMode);
    const KwVector* lamps = isJet ? jet : hover;
    for (int i = 0; i < (isJet ? 3 : 2); ++i) {
        KwVector at;
        PathEnemyLocalToWorld(w, &lamps[i], &at);
        const float p[3] = {at.x, at.y, at.z};
        EnemyLightCreate(task, p, 0);
    }
}

// The damage test, and unless it hit: timer, jets, lamps and the firing.
void PathEnemyArmed(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // After a hit the machine must not fire or show effects any more, so this test comes before
    // all the rest.
    if (PathEnemyDamage(task, e)) return;
    if (!GameFreeze) {
        ++w->timer;
        if (PathEnemyJetKind(w->subMode)) PathEnemyJets(task, e);
    }
    // Bit 4 of the timer makes the lamps blink: 16 counts dark, then 16 counts lit. While the game
    // is frozen the timer stands, and the lamps keep their state.
    if (w->timer & 0x10) PathEnemyLamps(task);
    const PathEnemyData* d = PathEnemyDataOf(e);
    // Hovering fires without regard to the stretch, as the travelled distance no longer changes
    // there. It does not change in the straight flight after the path either, so that mode keeps
    // the answer this test gave when the path ended.
    if (w->mode == PathEnemyHovering || (d->fireStart <= d->travelled && d->travelled <= d->fireEnd))
        PathEnemyFire(task, e);
}

PathEnemyFlight PathEnemyFlightOf(const TaskWork* w, const EnemyWork* e) {
    const PathEnemyKindRow& row = PathEnemyKinds[w->subMode];
    // The bomber never banks, and neither does any kind on path 4, the full circle.
    const bool level = w->subMode == 1 || e->kindByte0 == 4;
    return {row.speed, !level, row.facing, 0.0f};
}

} // namespace

std::uint8_t PathEnemyKind(std::int32_t rotationX) {
    const auto k = static_cast<std::uint8_t>(rotationX & 0xF);
    return k >= 4 ? 0 : k;
}

const PathData* PathEnemyPathOf(const Task* task) {
    // The aux slot of the task carries a PathEnemyRecord under another type. Tasks that use this
    // must have gone through PathEnemySetUpPath, which puts it there.
    const auto* rec = task ? reinterpret_cast<const PathEnemyRecord*>(task->auxWork) : nullptr;
    return rec ? rec->path : nullptr;
}

bool PathEnemySetUpPath(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // The block has the size of AuxWork, the type the slot is declared with, and not that of the
    // smaller record stored in it.
    auto* rec = static_cast<PathEnemyRecord*>(MemCalloc(1, sizeof(AuxWork), "e_path", 1));
    if (!rec) {
        task->exec = TaskFree;
        return false;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(rec);
    // Both words are copied before they are cleared below. As an example, rotation X 0x4012 means
    // path 4, option byte 0x01 (stop at the end) and kind 2.
    const auto rotX = static_cast<std::uint16_t>(w->rotation[0]);
    const auto rotZ = static_cast<std::uint16_t>(w->rotation[2]);
    int index = rotX >> 12;
    if (index >= PathEnemyPathCount) index = 0;
    e->kindByte0 = static_cast<std::int8_t>(index);
    w->id = static_cast<std::uint8_t>(rotX >> 4);
    rec->path = PathEnemyPath(index);
    PathEnemyData* d = PathEnemyDataOf(e);
    // A point past the path gives distance 0.
    auto distanceTo = [&](std::uint32_t point) {
        float out = 0.0f;
        return PathDistanceToPoint(rec->path, point, &out) ? out : 0.0f;
    };
    // Points are turned into distances once, so the flight can compare plain numbers. Rotation Z
    // 0x0208 fires from point 2 to point 8.
    d->fireStart = distanceTo(rotZ >> 8);
    d->fireEnd = distanceTo(rotZ & 0xFF);
    // The hundredths of scale Y name the starting point: 3.25 starts at point 25.
    d->travelled = distanceTo(static_cast<std::uint32_t>(std::fabs(PathFraction(w->scale.y) * 100.0f)));
    // Lies between 10 and just under 410: a scale X of 2.5 gives 0.5 * 400 + 10 = 210. The 10
    // keeps a whole number from giving a radius of 0, which could never trigger.
    d->triggerRadius = std::fabs(PathFraction(w->scale.x) * 400.0f) + 10.0f;
    d->heading = static_cast<Angle>(static_cast<std::uint16_t>(w->rotation[1]) & 0xFF00);
    d->bob = 0;
    // These held settings and not angles. Left in place, they would tilt the body.
    w->rotation[0] = w->rotation[2] = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    // The first step's displacement starts from where the flight begins.
    PathPosition pos;
    KwVector start;
    if (PathEnemyPathPoint(w, e, rec->path, d->travelled, &pos, &start)) {
        e->lastPos[0] = start.x;
        e->lastPos[1] = start.y;
        e->lastPos[2] = start.z;
    } else {
        std::copy(e->home, e->home + 3, e->lastPos);
    }
    return true;
}

bool PathEnemyTriggered(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // Measured from w->position, which is still the placement while the machine is hidden. The
    // distance must be less than the radius, and player 0 is tested first.
    const float r = PathEnemyDataOf(e)->triggerRadius;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorkAt(p);
        if (!pw) continue;
        const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                    dz = pw->position.z - w->position.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= r) continue;
        w->mode = PathEnemyOnPath;
        // Once started it never comes back.
        if (SetStatus* status = task->setStatus)
            status->flags = static_cast<std::uint16_t>(status->flags & ~(SetStatusActive | SetStatusAlive));
        return true;
    }
    return false;
}

void PathEnemyFly(Task* task, EnemyWork* e, const PathEnemyFlight& flight) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    PathEnemyData* d = PathEnemyDataOf(e);
    const PathData* path = PathEnemyPathOf(task);
    if (w->mode == PathEnemyOnPath && path) {
        float speed = flight.speed;
        if ((w->id & PathEnemyStopAtEnd) && d->travelled > path->totalLength - 50.0f)
            speed = std::max((path->totalLength - d->travelled) * speed * 0.2f, 0.3f);
        d->travelled += speed;
        std::int32_t segment = 0;
        PathPosition pos;
        KwVector at;
        // Segment pointCount - 2 ends the path just as a failed lookup does, so path 0 with its 17
        // points is left at segment 15.
        if (PathFindSegment(path, d->travelled, &segment) && segment < path->pointCount - 2 &&
            PathEnemyPathPoint(w, e, path, d->travelled, &pos, &at)) {
            if (flight.bob != 0.0f) {
                at.y += kwGetSine(d->bob) * flight.bob;
                d->bob += 0x400;
            }
            w->position = {at.x, at.y, at.z};
            // The velocity is what the body really moved since lastPos, with mirror, heading and
            // bob included. The straight flight repeats the last one, so the machine leaves the
            // path without a jump in speed or direction, and the jets take their flame speed from
            // it.
            for (int k = 0; k < 3; ++k) e->velocity[k] = (&at.x)[k] - e->lastPos[k];
            if (flight.bank) {
                // Only the up axis is taken from the path's angles, and rotations X and Z are
                // solved from it. Under Z x X the up axis is (-sin z cos x, cos z cos x, sin x),
                // hence asin of up.z for X and the negated atan2 of up.x and up.y for Z. Rotation
                // Y is left to PathEnemyFace.
                KwMatrix m = kwIdentityMatrix();
                kwRotateMatrixY(&m, d->heading);
                kwRotateMatrixZ(&m, pos.angleY);
                kwRotateMatrixX(&m, pos.angleX);
                const KwVector y = {0.0f, 1.0f, 0.0f};
                KwVector up;
                kwTransformVector(&y, &up, &m);
                // Rounding can push up.z slightly past 1, where asin gives NaN; the clamp prevents
                // that.
                w->rotation[0] = static_cast<std::uint16_t>(PathAngleOf(std::asin(std::clamp(up.z, -1.0f, 1.0f))));
                w->rotation[2] = static_cast<std::uint16_t>(-PathAngleOf(std::atan2(up.x, up.y)));
            } else {
                w->rotation[0] = w->rotation[2] = 0;
            }
            KwVector dir = {e->velocity[0], e->velocity[1], e->velocity[2]};
            if (flight.facing == PathEnemyFacing::Backward) dir = {-dir.x, -dir.y, -dir.z};
            if (flight.facing == PathEnemyFacing::Player) PathEnemyToPlayer(w, &dir);
            // Has to follow the bank, because the heading is worked out in the frame of the new
            // rotations X and Z.
            PathEnemyFace(w, dir);
            return;
        }
        // There is no return here: with StraightOn the code below moves the body in this same
        // step, so it does not stand still for a frame at the path's end.
        w->mode = (w->id & PathEnemyStopAtEnd) ? PathEnemyHovering : PathEnemyStraightOn;
    }
    if (w->mode != PathEnemyStraightOn) return;
    w->position.x += e->velocity[0];
    w->position.y += e->velocity[1];
    w->position.z += e->velocity[2];
}

void PathEnemyHover(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    PathEnemyData* d = PathEnemyDataOf(e);
    // Adding a cosine step by step sums to a sine wave. At 0x400 a call one swing takes 64 calls
    // and reaches about 2 units up and down from where the hover began.
    work->position.y += kwGetCosine(d->bob) * 0.2f;
    d->bob += 0x400;
    // A bank of 0x2000 is level again after 32 calls. This comes before the facing, which depends
    // on both angles.
    work->rotation[0] = PathStepToZero(work->rotation[0]);
    work->rotation[2] = PathStepToZero(work->rotation[2]);
    KwVector dir;
    if (PathEnemyToPlayer(work, &dir)) PathEnemyFace(work, dir);
}

void PathEnemyLocalToWorld(const TaskWork* work, const KwVector* local, KwVector* out) {
    if (!work || !local || !out) return;
    const KwMatrix m = PathEnemyTurn(work);
    kwTransformPoint(&m, out, local, 1);
    out->x += work->position.x;
    out->y += work->position.y;
    out->z += work->position.z;
}

void PathEnemyTurnVector(const TaskWork* work, const KwVector* local, KwVector* out) {
    if (!work || !local || !out) return;
    const KwMatrix m = PathEnemyTurn(work);
    kwTransformVector(local, out, &m);
}

void PathEnemyExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The range check is left out on the path, which may lead far from the placement: path 2
    // already begins 900 units out in x.
    if (w->mode != PathEnemySetUp && w->mode != PathEnemyOnPath && ObjectRangeCheckDefault(task)) return;
    if (w->mode == PathEnemySetUp) {
        PathEnemyPrepare(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= PathEnemyHit) {
        // The frame after the hit: gone for good.
        w->mode = PathEnemyRemove;
        ObjectDeletePermanent(task);
        return;
    }
    if (w->mode == PathEnemyHidden) {
        // Hidden and out of every collision until a player comes near; then
        // the first path step at once.
        if (!PathEnemyTriggered(task, e)) return;
        PathEnemyFly(task, e, PathEnemyFlightOf(w, e));
    } else if (w->mode == PathEnemyHovering) {
        PathEnemyHover(w, e);
        PathEnemyArmed(task, e);
    } else {
        PathEnemyFly(task, e, PathEnemyFlightOf(w, e));
        PathEnemyArmed(task, e);
    }
    if (!GameFreeze) {
        // Stored after the flight step, which still needs the previous position in lastPos to get
        // its displacement.
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
    }
    if (w->mode != PathEnemyHit) ColliRegister(task);
}

void PathEnemyDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    // A hidden machine draws neither body nor shade.
    if (!w || !e || w->mode <= PathEnemyHidden) return;
    LightSelect(8);
    // The flag and a failed push skip only the body; the shade below is still drawn and the light
    // still set back.
    if (!(w->flags & PathEnemyNoDraw) && kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixZ(mx, w->rotation[2]);
        kwRotateMatrixX(mx, w->rotation[0]);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(PathEnemyTexList(w->subMode));
        EnemyMotionDraw(&e->motion);
        kwPopMatrixStack();
    }
    if ((w->id & PathEnemyShade) && !PathEnemyJetKind(w->subMode)) EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
