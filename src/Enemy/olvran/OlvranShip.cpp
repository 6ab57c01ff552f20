// The OLVRAN aircraft.
#include "src/Enemy/olvran/Olvran.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Goes with a line number to MemCalloc as the label of the allocation in OlvranSetUp.
const char OlvranSourcePath[] = "..\\..\\src\\Enemy\\olvran\\e_olvran.c";

// Six spheres along the fuselage and the wings (the ship's forward is +x).
// Other enemies' records pass them by (0x80000), so the ship's own bombs,
// dropped from inside it, never strike it.
CollisionShape OlvranShipShape(float x, float z, float r, std::uint32_t mask) {
    return {0, ColliFormSphere, 0x07, 0x21, mask | 0x80000u, {x, 0.0f, z}, r, 0.0f, 0.0f, 0, 0, 0, 0};
}
// The first sphere is the only one whose mask also has the 0x8000 bit, and it is the one
// OlvranDamageCheck turns off on defeat, so it has to stay at index 0.
const CollisionShape OlvranShipShapes[6] = {
    OlvranShipShape(0.0f, 0.0f, 14.0f, 0x8400u),   OlvranShipShape(30.0f, 0.0f, 10.0f, 0x400u),
    OlvranShipShape(-30.0f, 0.0f, 10.0f, 0x400u),  OlvranShipShape(-60.0f, 0.0f, 8.0f, 0x400u),
    OlvranShipShape(-10.0f, 30.0f, 8.0f, 0x400u),  OlvranShipShape(-10.0f, -30.0f, 8.0f, 0x400u),
};

// The ship: a fuselage with two wings, a tail and two engines (six shapes);
// it faces +z in its model (the display turns it by its heading).
struct OlvranShipModels {
    // The two parts don't belong to the drawn tree. They are the loose pieces OlvranDamageCheck
    // hands to EnemyBreakApart.
    EnemyChunkModel hull, wing, tail, engine, parts[2];
    KwObject root{}, wings[2]{}, tailNode{}, engines[2]{};
    KwModel* pieces[3] = {};
};

OlvranShipModels& OlvranShipModel() {
    static OlvranShipModels m;
    // The tree and the piece list are built once, and the hull's vertex list serves as the mark.
    // Both display and defeat come through here, so either may be the first to build it.
    if (m.hull.model.vertexList) return m;
    EnemyBoxModelBuild(m.hull, {70.0f, 8.0f, 10.0f}, {-10.0f, 0.0f, 0.0f});
    EnemyBoxModelBuild(m.wing, {12.0f, 1.5f, 25.0f});
    EnemyBoxModelBuild(m.tail, {8.0f, 10.0f, 1.5f});
    EnemyBoxModelBuild(m.engine, {12.0f, 4.0f, 4.0f});
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {4.0f + 2 * i, 2.0f, 3.0f});
    m.root.model = &m.hull.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.wings[0];
    KwObject* chain[5] = {&m.wings[0], &m.wings[1], &m.tailNode, &m.engines[0], &m.engines[1]};
    const KwVector at[5] = {{-10.0f, 0.0f, 35.0f}, {-10.0f, 0.0f, -35.0f}, {-70.0f, 10.0f, 0.0f},
                            {-70.0f, 4.0f, 12.0f}, {-70.0f, 4.0f, -12.0f}};
    KwModel* models[5] = {&m.wing.model, &m.wing.model, &m.tail.model, &m.engine.model, &m.engine.model};
    for (int i = 0; i < 5; ++i) {
        chain[i]->model = models[i];
        chain[i]->scale = {1.0f, 1.0f, 1.0f};
        chain[i]->position = at[i];
        // The five parts hang below the hull as one sibling chain, which the last one ends with
        // null.
        chain[i]->sibling = i < 4 ? chain[i + 1] : nullptr;
    }
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    return m;
}

// The two built-in paths, laid out from the ship's start along +x: a long
// straight pass that sinks to the target height, and a banked turn to the left.
struct OlvranPaths {
    std::array<PathPoint2, 12> points[2]{};
    PathData data[2]{};
};

// Each point stores the distance to the next one, and the last stores 0. The straight path has 11
// stretches of about 150.05, for a total near 1650.6. The data keeps a pointer to the points, so
// they must outlive it, as the static table's do.
void OlvranPathFinish(PathData& data, PathPoint2* points, int count) {
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (i + 1 < count) {
            const float dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y,
                        dz = points[i + 1].z - points[i].z;
            points[i].length = std::sqrt(dx * dx + dy * dy + dz * dz);
        } else {
            points[i].length = 0.0f;
        }
        total += points[i].length;
    }
    data = {2, static_cast<std::int16_t>(count), total, points, nullptr};
}

OlvranPaths& OlvranPathTable() {
    static OlvranPaths p;
    // The finish calls at the end set this pointer, so it is null only until the table is filled.
    if (p.data[0].points) return p;
    for (int i = 0; i < 12; ++i) {
        PathPoint2& a = p.points[0][i];
        a = {{0.0f, 1.0f, 0.0f}, 0.0f, 150.0f * i, -4.0f * i, 0.0f};
        // The turn: a quarter circle of radius 700 after a straight start.
        PathPoint2& b = p.points[1][i];
        if (i < 3) {
            b = {{0.0f, 1.0f, 0.0f}, 0.0f, 150.0f * i, 0.0f, 0.0f};
        } else {
            // The angle runs from 0 at point 3 to a quarter circle at point 11, so the turn leads
            // from x 300, z 0 to x 1000, z 700. Point 7 lies halfway at 45 degrees, near x 795 and
            // z 205.
            const float t = (i - 3) / 8.0f * 1.5707963f;
            b = {{0.0f, 0.94f, 0.34f}, 0.0f, 300.0f + 700.0f * std::sin(t), 0.0f, 700.0f - 700.0f * std::cos(t)};
        }
    }
    OlvranPathFinish(p.data[0], p.points[0].data(), 12);
    OlvranPathFinish(p.data[1], p.points[1].data(), 12);
    return p;
}

bool OlvranFrozen() { return GameFreeze != 0; }
OlvranPathWork* OlvranPathOf(Task* task) { return reinterpret_cast<OlvranPathWork*>(task->auxWork); }
// These two scratch slots carry angles in place of the type they are declared with, so they must
// be read and written only through these accessors.
Angle& OlvranHoverHeading(EnemyWork* e) { return reinterpret_cast<Angle&>(e->scratch[3]); }
Angle& OlvranLayoutHeading(EnemyWork* e) { return reinterpret_cast<Angle&>(e->scratch[4]); }

void OlvranReleaseStatus(Task* task) {
    // A ship without a status record is let through. The launch and the removal both call this,
    // and clearing the bits a second time changes nothing.
    if (SetStatus* s = task->setStatus)
        s->flags = static_cast<std::uint16_t>(s->flags & ~(SetStatusActive | SetStatusAlive));
}

float OlvranSpeed(const EnemyWork* e) {
    return std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] + e->velocity[2] * e->velocity[2]);
}

// One step along the path; false at its end.
bool OlvranPathStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const PathData* path = OlvranPathOf(task) ? OlvranPathOf(task)->path : nullptr;
    OlvranData* d = OlvranDataOf(e);
    // The ship covers 25 units of path per step. The distance also goes up on the step that finds
    // the path at its end.
    d->flown += 25.0f;
    std::int32_t segment = 0;
    PathPosition at{};
    at.distance = d->flown;
    // The path counts as finished on entering its last stretch. With 12 points that is stretch 10,
    // so the straight pass is left after about 1500 of its 1650 units.
    if (!path || !PathFindSegment(path, d->flown, &segment) || segment >= path->pointCount - 2 ||
        !PathCalcPosition(path, &at))
        return false;
    // The layout turns about Y by the placement heading.
    const Angle turn = OlvranLayoutHeading(e);
    // The path is laid out along +x and turned here. A quarter turn has cosine 0 and sine 1, and
    // sends +x to -z.
    const float c = kwGetCosine(turn), s = kwGetSine(turn);
    const auto turned = [&](const KwVector& v) { return KwVector{c * v.x + s * v.z, v.y, c * v.z - s * v.x}; };
    const KwVector p = turned(at.position);
    // The world position isn't stored directly. The step leaves the difference as a velocity,
    // which OlvranMove adds; setting the position here as well would move the ship twice. The same
    // velocity is what the ship coasts or brakes on when the path ends.
    const KwVector world = {e->home[0] + p.x, e->home[1] + p.y, e->home[2] + p.z};
    // (The position is where the last step stored it.)
    e->velocity[0] = world.x - w->position.x;
    e->velocity[1] = world.y - w->position.y;
    e->velocity[2] = world.z - w->position.z;
    const KwVector dir = turned(at.direction);
    const KwVector up = turned(at.up);
    w->rotation[1] = EnemyAimHeading(dir);
    w->rotation[0] = EnemyAimPitch({dir.x, dir.y, dir.z}, 0);
    // The bank: how far the up direction leans to the ship's side.
    const float side = kwGetSine(w->rotation[1]) * up.x + kwGetCosine(w->rotation[1]) * up.z;
    // At heading 0 the side is the z part of the up direction, so the turn's 0.34 gives a bank of
    // about 20 degrees. The clamp keeps a value rounded just past 1 from turning the arcsine into
    // a NaN.
    w->rotation[2] = static_cast<Angle>(std::asin(std::clamp(side, -1.0f, 1.0f)) * kKwAnglePerRadian);
    return true;
}

void OlvranMove(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (OlvranFrozen()) return;
    float* v = e->velocity;
    switch (w->mode) {
    case OlvranFlyingPath:
        // At the end of the path the gunship slows down to go to its target, while the bombers fly
        // on with the last velocity.
        if (!OlvranPathStep(task, e)) w->mode = w->subMode == OlvranGunship ? OlvranBraking : OlvranFlyingOn;
        break;
    case OlvranBraking: {
        const float speed = OlvranSpeed(e);
        // Braking takes 0.2 off the speed per step and keeps the direction, so a ship at 25 needs
        // about 124 steps. Stopping below 0.3 keeps the factor above zero; a smaller speed could
        // turn it negative and send the ship backwards, and a speed of zero would divide by zero.
        if (speed < 0.3f) {
            v[0] = v[1] = v[2] = 0.0f;
            w->mode = OlvranApproach;
        } else {
            const float k = (speed - 0.2f) / speed;
            for (int i = 0; i < 3; ++i) v[i] *= k;
        }
        break;
    }
    case OlvranApproach: {
        const float d[3] = {e->target[0] - w->position.x, e->target[1] - w->position.y, e->target[2] - w->position.z};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The approach moves one unit per step, so anything nearer than that is within the next
        // step and the ship is put exactly on the target. The velocity must be cleared too, since
        // it is still added to the position below.
        if (len < 1.0f) {
            w->position = {e->target[0], e->target[1], e->target[2]};
            v[0] = v[1] = v[2] = 0.0f;
            w->mode = OlvranHovering;
            // The heading on arrival becomes the middle of the range the hovering ship may turn
            // in.
            OlvranHoverHeading(e) = w->rotation[1];
        } else {
            for (int i = 0; i < 3; ++i) v[i] = d[i] / len;
        }
        break;
    }
    default:
        break;
    }
    w->position.x += v[0];
    w->position.y += v[1];
    w->position.z += v[2];
}

void OlvranTurn(TaskWork* w, EnemyWork* e) {
    if (w->mode == OlvranHovering) {
        // The hovering ship turns to the player first and is then held within 2730 angle units
        // either side of its arrival heading, so it can't follow a player all the way round.
        if (!OlvranFrozen()) EnemyTurnToPlayer(e, w, 0);
        w->rotation[1] = EnemyAngleWithin(w->rotation[1], OlvranHoverHeading(e), 2730);
        return;
    }
    const KwVector v = {e->velocity[0], e->velocity[1], e->velocity[2]};
    // A velocity with no level part gives no heading, so the ship keeps the one it has.
    if (v.x == 0.0f && v.z == 0.0f) return;
    e->targetAngle = EnemyAimHeading(v);
    w->rotation[1] = StepAngleToward(e->targetAngle, e->turnStep, w->rotation[1]);
}

void OlvranTwinShot(Task* task) {
    static constexpr KwVector muzzles[2] = {{40.0f, 6.0f, 10.0f}, {40.0f, 6.0f, -10.0f}};
    for (const KwVector& local : muzzles) {
        KwVector muzzle;
        PathEnemyLocalToWorld(task->work, &local, &muzzle);
        float v[3] = {5.0f, 0.0f, 0.0f};
        // Without a living player the guns hold fire.
        if (!OrpelAimLaser(&muzzle, task->work, v)) return;
        const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
        // With the ship as parent, the bullets in flight hold back its removal.
        OlvranBulletCreate(task, at, v);
    }
}

// Counts up to a twin shot: the count runs on, and a shot empties it once it
// was above 8 while bit 6 of the timer is set.
void OlvranShotCount(Task* task, EnemyWork* e) {
    const TaskWork* w = task->work;
    // The test uses the count before the increase, so after a shot the tenth call is the first
    // that can fire. Bit 6 of the timer alternates between 64 steps set and 64 clear. While
    // hovering the count goes on through the clear part, so the next salvo starts as soon as the
    // bit is set again.
    const std::int16_t was = e->kindWord++;
    if (was > 8 && (w->timer & 0x40)) {
        OlvranTwinShot(task);
        // The count is emptied even when the guns held fire for want of a player.
        e->kindWord = 0;
    }
}

// The drop number goes on to OlvranBombAimPoint, which picks the near, middle or far landing point
// from it. The aim is the placement's target, the same point a gunship hovers at.
void OlvranDropBomb(Task* task, EnemyWork* e, int k) {
    const KwVector local = {4.0f, 0.0f, 0.0f};
    KwVector at;
    PathEnemyLocalToWorld(task->work, &local, &at);
    const float start[3] = {at.x, at.y, at.z};
    OlvranBombCreate(task, start, e->target, OlvranDataOf(e)->spread, k);
}

bool OlvranDamageCheck(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // True means the ship was defeated in this step, and the callers then return at once, so that
    // it neither shoots nor drops anything more.
    if (!EnemyCheckDamage(w, e)) return false;
    w->mode = OlvranDefeated;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    // The home was the origin of the path until now. The path is finished with once the ship is
    // defeated, so the place of defeat can take the slot.
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    OlvranShipModels& m = OlvranShipModel();
    EnemyBreakApart(w, m.pieces, &OlvranTexList);
    // A player who hit the ship with an attack action earns double points.
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? OlvranPoints * 2 : OlvranPoints);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.026f, 0.026f, 0.026f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &OlvranTexList, &scale, &offset);
    }
    return true;
}

void OlvranStep(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // Only the approach needs this turn. On the path OlvranPathStep sets the heading itself, and a
    // braking ship keeps its last one.
    if (w->mode == OlvranApproach) OlvranTurn(w, e);
    OlvranMove(task, e);
    if (OlvranDamageCheck(task, e)) return;
    if (!OlvranFrozen()) ++w->timer;
    if (w->mode == OlvranApproach && (w->timer & 0x40)) OlvranShotCount(task, e);
    // Only while still on the path: the step that ran off its end drops nothing.
    if (w->mode != OlvranFlyingPath || w->subMode == OlvranGunship) return;
    // The bomb schedule: drop points at the first drop distance, 140 and 280 beyond.
    const OlvranData* d = OlvranDataOf(e);
    // kindByte1 is the next drop point still to come. With the first drop at 300 the points are
    // 300, 440 and 580; the distance grows in steps of 25, so they are reached at 300, 450 and
    // 600. A point is used up even when this kind of ship drops nothing there.
    while (e->kindByte1 < 3 && d->flown >= d->firstDrop + 140.0f * e->kindByte1) {
        if (OlvranDropsAt(w->subMode, e->kindByte1)) OlvranDropBomb(task, e, e->kindByte1);
        ++e->kindByte1;
    }
}

void OlvranHover(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    OlvranTurn(w, e);
    if (!OlvranFrozen()) {
        e->kindAngle += 512;
        // The bob is set from the target height each time and not added to the last height, so it
        // stays within 5 units of it and doesn't drift.
        w->position.y = e->target[1] + 5.0f * kwGetSine(e->kindAngle);
    }
    // The hit test comes after the movement and before the shot count, so a ship defeated in this
    // step fires no last salvo.
    if (OlvranDamageCheck(task, e)) return;
    if (!OlvranFrozen()) ++w->timer;
    OlvranShotCount(task, e);
}

void OlvranJets(const TaskWork* w, const EnemyWork* e) {
    if (OlvranFrozen()) return;
    // The exhaust goes 1.2 slower than the ship along its forward axis, so it falls behind. At 25
    // units per step it moves at 23.8, and behind a hovering ship it blows backwards at 1.2.
    const KwVector exhaust = {OlvranSpeed(e) - 1.2f, 0.0f, 0.0f};
    KwVector dir;
    PathEnemyTurnVector(w, &exhaust, &dir);
    const float v[3] = {dir.x, dir.y, dir.z};
    for (float z : {12.0f, -12.0f}) {
        const KwVector nozzle = {-80.0f, 4.0f, z};
        KwVector at;
        PathEnemyLocalToWorld(w, &nozzle, &at);
        const float p[3] = {at.x, at.y, at.z};
        EnemyJetCreate(nullptr, p, 0, v);
    }
}

void OlvranEngine(TaskWork* w, int id) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeLoopAt(id, at, w, 127);
    SeSetPosition(w, id, at);
}

void OlvranSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInitGroup(task);
    if (!e) return;
    // The path work must exist before the rest is set, because OlvranExec takes a missing one
    // after set-up as a reason to remove the ship.
    auto* pw = static_cast<OlvranPathWork*>(MemCalloc(1, sizeof(OlvranPathWork), OlvranSourcePath, 249));
    if (!pw) {
        task->exec = TaskFree;
        return;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(pw);
    // The first placement angle is packed: bits 0 to 3 are the kind, 4 to 7 the path and 8 to 15
    // the path point of the first drop. 0x502 means kind 2 on the straight path with the first
    // drop at point 5, about 750 units along. It is copied because the angle is cleared below.
    const std::int32_t rx = w->rotation[0];
    w->subMode = OlvranKindOf(rx);
    e->kindByte0 = static_cast<std::int8_t>(OlvranPathChoiceOf(rx));
    pw->path = OlvranPath(e->kindByte0);
    OlvranData* d = OlvranDataOf(e);
    float first = 0.0f;
    // A point the path doesn't have makes the first drop distance 0, so the bombs start right
    // after launch.
    if (!PathDistanceToPoint(pw->path, static_cast<std::uint32_t>((rx >> 8) & 0xFF), &first)) first = 0.0f;
    d->firstDrop = first;
    ColliInit(task, OlvranShipShapes, 6, 3);
    d->flown = 0.0f;
    // The placement's scale is no size: it carries the world position of the target.
    e->target[0] = w->scale.x;
    e->target[1] = w->scale.y;
    e->target[2] = w->scale.z;
    // The spread is read as a signed 16-bit value, so 0xFFD8 means -40, which swaps the near and
    // far landing points.
    d->spread = static_cast<float>(static_cast<std::int16_t>(w->rotation[2]));
    // This number picks the bit of the trigger mask that launches the ship, so it has to match the
    // number of its switch.
    w->id = static_cast<std::uint8_t>(e->groupId & 0xF);
    // The placement heading is kept apart because each path step overwrites the rotation, while
    // the layout must go on turning by the original angle.
    OlvranLayoutHeading(e) = w->rotation[1];
    w->rotation[0] = w->rotation[2] = 0;
    e->turnStep = 1024;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    w->mode = OlvranWaiting;
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.2f;
    task->display = OlvranDisplay;
    task->destructor = EnemyDestructor;
    EnemyJetTexLoad();
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    if (w->subMode != OlvranGunship) ExplosionTexLoad();
    OlvranTexLoad();
}

} // namespace

// Any choice other than 1 gives the straight pass, so the result is never null.
const PathData* OlvranPath(int choice) { return &OlvranPathTable().data[choice == 1 ? 1 : 0]; }

// The drop numbers are those of OlvranBombAimPoint. Two bombs therefore fall on either side of the
// target, and a single one falls on the target itself.
bool OlvranDropsAt(int kind, int k) {
    switch (kind) {
    case OlvranBomberThree:
        return k >= 0 && k <= 2;
    case OlvranBomberTwo:
        return k == 0 || k == 2;
    case OlvranBomberOne:
        return k == 1;
    default:
        return false;
    }
}

std::uint8_t OlvranKindOf(std::int32_t rx) {
    const int kind = rx & 0xF;
    // Values from 4 to 15 name no kind and fall back to 0.
    return static_cast<std::uint8_t>(kind >= 4 ? 0 : kind);
}

std::uint8_t OlvranPathChoiceOf(std::int32_t rx) {
    const int choice = (rx >> 4) & 0xF;
    return static_cast<std::uint8_t>(choice >= 2 ? 0 : choice);
}

void OlvranExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The ship isn't removed by range before set-up, on its path, or while it still has bullets or
    // bombs as children.
    if (w->mode != OlvranInit && w->mode != OlvranFlyingPath && !task->child && ObjectRangeCheckDefault(task)) return;
    if (w->mode == OlvranInit) {
        OlvranSetUp(task);
        // Set-up takes a step of its own, and the trigger is first tested in the next one.
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    // After set-up both works are required by everything below. If either is missing the ship
    // gives up its status and removes itself.
    if (!e || !task->auxWork) {
        OlvranReleaseStatus(task);
        task->exec = TaskFree;
        return;
    }
    switch (w->mode) {
    case OlvranWaiting:
        // A waiting ship does no more than watch its trigger bit: it returns before the collision
        // is registered, and OlvranDisplay doesn't draw it.
        if (OlvranTriggerMask & (1u << (w->id & 0xF))) {
            w->mode = OlvranFlyingPath;
            OlvranReleaseStatus(task);
            // The first path step is made at once, so the ship is already 25 units along when it
            // is first drawn.
            OlvranMove(task, e);
        }
        return;
    case OlvranFlyingPath:
    case OlvranFlyingOn:
        OlvranStep(task, e);
        OlvranJets(w, e);
        // OlvranStep may have defeated the ship a moment ago, so the mode is tested again. The
        // comparison relies on the flying modes being numbered below OlvranDefeated.
        if (w->mode < OlvranDefeated) OlvranEngine(w, 0x4020);
        break;
    case OlvranBraking:
    case OlvranApproach:
        OlvranStep(task, e);
        OlvranJets(w, e);
        if (w->mode < OlvranDefeated) OlvranEngine(w, 0x4021);
        break;
    case OlvranHovering:
        OlvranHover(task, e);
        OlvranJets(w, e);
        if (w->mode < OlvranDefeated) OlvranEngine(w, 0x4021);
        break;
    case OlvranDefeated:
        // With no children left, this falls through and the ship goes in the same step. Otherwise
        // the new mode brings later steps to the default case, which looks again each time.
        w->mode = OlvranRemove;
        // The ship waits until its bullets and bombs are gone.
        if (task->child) return;
        [[fallthrough]];
    default:
        if (task->child) return;
        OlvranReleaseStatus(task);
        task->exec = TaskFree;
        return;
    }
    if (!OlvranFrozen()) EnemyStorePosition(e, w);
    // Registering comes last so that collision sees the position reached in this step.
    ColliRegister(task);
}

void OlvranDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    LightSelect(8);
    // A defeated ship isn't drawn, since its loose pieces have taken over. The push is tested
    // last, so it happens only when the matching pop will follow.
    if (w->mode != OlvranWaiting && w->mode < OlvranDefeated && kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        if (w->rotation[2]) kwRotateMatrixZ(mx, w->rotation[2]);
        if (w->rotation[0]) kwRotateMatrixX(mx, w->rotation[0]);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        kwSetTextureList(&OlvranTexList);
        kwWalkObjectTree(&OlvranShipModel().root, kwDrawChunkModelCallback);
        kwPopMatrixStack();
    }
    LightSelect(LightObject);
}
