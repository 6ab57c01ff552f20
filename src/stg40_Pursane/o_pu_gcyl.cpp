// Stage 40's gravity cylinders: near a cylinder a player's gravity points at
// its axis, so the player runs on its side and underneath while its turn
// carries him along. Each cylinder keeps one zone per player; one manager per
// player gives the player to the zone with the lowest priority number and
// gives normal gravity back once no zone holds him. The fittings are solid
// and the spark clusters hurt while a player is near.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg40_Pursane/Stage40Models.h"

#include <algorithm>
#include <cmath>

// Turns a player's gravity toward a cylinder's axis and carries him round with it. Each zone tests
// its player in the cylinder's own frame and enters its priority number as a claim with that
// player's manager. The manager moves the lowest claim into the winner's place, and on the next
// pass the zone with that number sets the gravity and adds the carry. GCylCarryApplied stops a
// second zone from moving the same player before the manager clears it. Fittings and sparks stand
// apart from this and only share the drawing and collision helpers.
Task* ManGCylTasks[2] = {};
bool GCylCarryApplied[2] = {};

namespace {

constexpr float GCylPi2 = 6.2831853f;

// The two sizes are starting values; GravityCylinderZoneInit writes the zone's scale over them,
// and the exec rewrites code and flags while the zone runs.
const CollisionShape ZoneShape = {0x11, ColliFormOrientedCylinder, 0x77, 0xE0, 0x302200u, {0, 0, 0},
                                  GCylInner, GCylHalfLength, 0, 0, 0, 0, 0};
const CollisionShape PartsShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {36.0f, 0, 0}, 8.0f, 23.0f, 0, 0, 0, 0, 0};
const CollisionShape SparkShape = {0, ColliFormSphere, 0x70, 0xE2, 0x400u, {0, 0, 0}, 12.0f, 0, 0, 0, 0, 0, 0};
CollisionShape SparkShapes[1] = {SparkShape};

// Hurt points in the cluster's own frame. Four of the ten share x and z with the drawn sparks'
// places, so the cluster hurts in more spots than it shows sparks.
constexpr KwVector SparkPoints[10] = {{-38.7f, 0, -37.9f}, {-48.3f, 0, -24.2f}, {-28.3f, 0, -24.0f}, {10.5f, 0, -53.6f},
                                      {-13.8f, 0, -34.5f}, {-8.5f, 0, -53.4f},  {-54.2f, 0, -6.7f},  {4.4f, 0, -37.1f},
                                      {-24.2f, 0, -48.6f}, {-36.7f, 0, -7.3f}};

GravityRecord& GravityOf(int player) { return player == 1 ? Gravity2 : Gravity; }

// Leaves out rotation[0], which holds the turning speed and not a tilt. GravityCylinderZoneExec
// undoes this matrix step by step, so a change here needs the same change there.
KwMatrix ZoneMatrix(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    return m;
}

// The low byte of rotation[1] is the priority, not part of the heading: 0x4005 means heading
// 0x4000 with priority 5.
Angle CylHeading(const TaskWork* w) { return static_cast<Angle>(w->rotation[1] & ~0xFF); }

// The zones of a cylinder: one for player 1, and one for player 2 under it
// when player 2 plays.
void ZonesCreate(Task* cylinder) {
    const TaskWork* cw = cylinder->work;
    Task* parent = cylinder;
    for (int player = 0; player < 2; ++player) {
        // Player 2 is looked for only here, when the zones are made.
        if (player == 1 && !PlayerTaskWorks[1]) return;
        Task* zone = TaskCreateChild(TaskWithWork, GravityCylinderZoneInit, parent);
        if (!zone || !zone->work) return;
        TaskWork* w = zone->work;
        w->position = cw->position;
        for (int i = 0; i < 3; ++i) w->rotation[i] = cw->rotation[i];
        // Only z survives from the placement's scale: it is the outer radius of the field. The
        // next two lines fix x and y.
        w->scale = cw->scale;
        w->scale.x = GCylInner;
        w->scale.y = GCylHalfLength;
        w->mode = static_cast<std::uint8_t>(player);
        // Player 2's zone hangs under player 1's, so in the zone code a task with a child is the
        // first of a pair.
        parent = zone;
    }
}

// Two numbers in one word: the low half is the lowest priority claimed since the manager last ran,
// the high half the winner it took from the claims before that.
std::uint32_t& ClaimWord(Task* manager) { return *reinterpret_cast<std::uint32_t*>(&manager->userData.word); }

} // namespace

void GCylManagerCreateFor(int player) {
    if (ManGCylTasks[player]) return;
    Task* manager = TaskCreateWithWork(0, "ManGCylExecutor", ManGCylExecutor, TaskWithWork);
    if (!manager) return;
    if (!manager->work) {
        TaskFree(manager);
        return;
    }
    // The destructor empties the slot in ManGCylTasks, so a later zone can make a new manager.
    manager->destructor = ManGCylFree;
    manager->userData.word = GCylClaimNone;
    manager->work->subMode = static_cast<std::uint8_t>(player);
    ManGCylTasks[player] = manager;
}

void GravityReset2(int player) {
    GravityRecord& g = GravityOf(player);
    g.direction = {0.0f, -1.0f, 0.0f};
    g.angleX = 0;
    g.angleZ = 0;
}

// ---- Cylinders ---------------------------------------------------------------------------------

void PugCyl0Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // This function sets no exec, so it may run again on later updates; the child test keeps it
    // from adding more zones each time.
    if (!task->child) ZonesCreate(task);
    task->userData.word = 0;
    task->display = PugCylDisplay;
    task->displaySorted = PugCylSortedDisplay;
}

void PugCyl1Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ZonesCreate(task);
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, CylHeading(w));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    Angle x = 0, y = 0, z = 0;
    // The solid child takes x, y and z angles, so heading and tilt are combined in a matrix first
    // and read back in that form.
    MatrixToAnglesZYX(&m, &x, &y, &z);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const std::int32_t turn[3] = {x, y, z};
    ComObjLandChildCreateAt(task, &Stage40Models().cylSolid.node, &at, turn);
    task->userData.word = 1;
    task->display = PugCylDisplay;
    task->displaySorted = PugCylSortedDisplay;
    // Replaces this function as the exec, so the zones and the solid body are made once.
    task->exec = ObjectRangeColliExec;
}

namespace {
void CylPlace(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(CylHeading(w), nullptr);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    // The turn per frame is a tenth of the signed 16-bit rotation[0], cut toward zero: 1000 gives
    // 100 units a frame, and values from -9 to 9 give no turn at all.
    const auto speed = static_cast<std::int32_t>(0.1f * static_cast<float>(static_cast<std::int16_t>(w->rotation[0])));
    kwRotateMatrixYOrCurrent(static_cast<Angle>(-static_cast<std::int32_t>(ClockFrameCount) * speed), nullptr);
}
} // namespace

void PugCylDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int kind = task->userData.word ? 1 : 0;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    CylPlace(w);
    kwDrawGcModel(&models.cylBody[kind].model);
    kwSetTextureList(Stage40ObjectTexList());
    CnkTexQuadModel& ring = models.cylRing[kind];
    std::uint16_t& number = ring.polygons[ring.textureWord];
    // Keeps the top two bits of the texture word and changes only the picture number, which moves
    // on every second frame and repeats after 16. For kind 0 at frame 10 it is 7 + 5 = 12.
    number = static_cast<std::uint16_t>((number & 0xC000u) | ((kind ? 8u : 7u) + (ClockFrameCount / 2u) % 8u));
    kwDrawChunkModel(&ring.model);
    // Comes on top of the cylinder's own turn and applies only to the outer part: 512 units a
    // frame is one round in 128 frames.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(512u * ClockFrameCount), nullptr);
    kwDrawGcModel(&models.cylOuter[kind].model);
    kwPopMatrixStack();
}

void PugCylSortedDisplay(Task* task) {
    kwPushMatrixStack();
    CylPlace(task->work);
    kwDrawGcModel(&Stage40Models().cylBody[task->userData.word ? 1 : 0].model);
    kwPopMatrixStack();
}

// ---- Zones and managers ------------------------------------------------------------------------

void GravityCylinderZoneInit(Task* task) {
    TaskWork* w = task->work;
    const int player = w->mode & 1;
    GCylManagerCreateFor(player);
    // Priority and turning speed are packed into the rotation, so both must be read out before the
    // lines below clear those bits.
    w->subMode = static_cast<std::uint8_t>(w->rotation[1] & 0xFF);
    w->timer = static_cast<std::uint16_t>(w->rotation[0] & 0xFFFF);
    w->rotation[0] = 0;
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    // A zone that has a child gets no shape, so of a pair only player 2's zone has one.
    if (!task->child && ColliInit(task, &ZoneShape, 1, 4) && w->collision && w->collision->shapeCount > 0) {
        w->collision->shapes[0].a = w->scale.x;
        w->collision->shapes[0].b = w->scale.y;
        // The sizes have just changed, so the radius has to be worked out again from them.
        ColliCalcRadius(task);
    }
    task->exec = GravityCylinderZoneExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
}

void GravityCylinderZoneExec(Task* task) {
    TaskWork* w = task->work;
    const int player = w->mode & 1;
    const std::uint8_t priority = w->subMode;
    Task* manager = ManGCylTasks[player];
    // The winner comes from claims made before the manager last ran, so a zone's own claim takes
    // effect one pass later. Without a manager the number is 0xFF.
    const std::uint32_t winner = manager ? (ClaimWord(manager) >> 16) & 0xFF : 0xFF;
    const float halfLength = std::fabs(w->scale.y);
    const float outer = std::fabs(w->scale.z);
    bool inside = false, setGravity = false;
    // The player is looked for before its collision shape is read.
    if (const TaskWork* pw = PlayerTaskWorks[player]) {
        KwVector centre = {pw->position.x, pw->position.y, pw->position.z};
        // Uses the middle of the player's first collision shape where there is one, and the plain
        // position otherwise.
        if (pw->collision && pw->collision->shapes && pw->collision->shapeCount > 0) {
            const KwVector at = centre;
            ColliBodyCentre(&at, &pw->collision->shapes[0], &centre);
        }
        const KwMatrix m = ZoneMatrix(w);
        // The zone's frame undone: turned back about z, then y, then moved back.
        KwMatrix inverse = kwIdentityMatrix();
        kwRotateMatrixZ(&inverse, static_cast<Angle>(-w->rotation[2]));
        kwRotateMatrixY(&inverse, static_cast<Angle>(-w->rotation[1]));
        kwTranslateMatrix(&inverse, -w->position.x, -w->position.y, -w->position.z);
        KwVector l;
        kwTransformPoint(&inverse, &l, &centre, 0);
        // The cylinder's axis is the local y axis, so x and z alone give the distance from it.
        const float r = std::sqrt(l.x * l.x + l.z * l.z);
        // With scale.x at 30 the field starts at 25, the radius of the body, and ends short of the
        // outer radius.
        inside = w->scale.x - 5.0f < r && r < outer;
        // A zone that already holds the player reaches 13.5 further at the +y end only. At l.y =
        // 85 a held player stays, since 85 is below 91.5, but a new one is not caught, since 85 is
        // above 78.
        const bool onAxis = std::fabs(l.y) <= halfLength || (w->id > 0 && l.y > 0.0f && l.y <= halfLength + GCylHeldLift);
        if (inside && onAxis) {
            // Only a lower number replaces a claim, so the order in which zones run doesn't
            // matter: claims of 5 and 3 leave 3 either way.
            if (manager && priority < (ClaimWord(manager) & 0xFFFF))
                ClaimWord(manager) = (ClaimWord(manager) & 0xFFFF0000u) | priority;
            // Zones may share a number; the carry flag then lets the first one that moved the
            // player keep him for this pass.
            if (winner == priority && !GCylCarryApplied[player]) {
                const KwVector towardLocal = {-l.x, 0.0f, -l.z};
                KwVector d;
                kwTransformVector(&towardLocal, &d, &m);
                const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (len > 0.0f) {
                    d = {d.x / len, d.y / len, d.z / len};
                    GravityRecord& g = GravityOf(player);
                    g.direction = d;
                    // Both angles are zero for straight down, matching GravityReset2. Gravity
                    // along +x gives atan2(-1, 0), a quarter turn, so angleZ comes out at about
                    // 0x4000.
                    g.angleX = static_cast<Angle>(static_cast<std::int32_t>(std::asin(-d.z) * 65536.0f / GCylPi2));
                    g.angleZ = static_cast<Angle>(static_cast<std::int32_t>(std::atan2(-d.x, -d.y) * -65536.0f / GCylPi2));
                    setGravity = true;
                }
                CharacterWork* cw = PlayerCharacterWorks[player];
                Task* hit = ColliGetPlayerHitTask(task);
                // Gravity turns anywhere in the field, but the carry also needs the collision to
                // report this very player as the one touching the zone.
                if (setGravity && PlayerTasks[player] && cw && hit == PlayerTasks[player]) {
                    const auto a = static_cast<Angle>(w->timer);
                    const float ca = kwGetCosine(a), sa = kwGetSine(a);
                    // The turned point minus the point itself, so this is a step and not a place.
                    // For l = (30, 0) in x and z and a quarter turn it gives (-30, 30), which
                    // leads to (0, 30).
                    const KwVector stepLocal = {l.x * (ca - 1.0f) - l.z * sa, 0.0f, l.z * (ca - 1.0f) + l.x * sa};
                    KwVector step;
                    kwTransformVector(&stepLocal, &step, &m);
                    // Added to what carryMove already holds, so other carries of this update are
                    // kept. The extra 0.1 along d draws the player toward the axis.
                    cw->carryMove = {cw->carryMove.x + step.x + 0.1f * d.x, cw->carryMove.y + step.y + 0.1f * d.y,
                                     cw->carryMove.z + step.z + 0.1f * d.z};
                    GCylCarryApplied[player] = true;
                }
            }
        }
        // Only player 1's zone asks for the sound, so a pair does not ask twice. It is placed at
        // the point of the axis nearest to him: for l.y = 100 that is the end at 78.
        if (player == 0) {
            const KwVector nearest = {0.0f, std::clamp(l.y, -halfLength, halfLength), 0.0f};
            KwVector p;
            kwTransformPoint(&m, &p, &nearest, 0);
            if (PlayerInSphere(&p, 300.0f)) {
                const float where[3] = {p.x, p.y, p.z};
                // The owner is this function's address, the same for all cylinders, and not the
                // single task.
                SeRequestAtTimed(0, where, reinterpret_cast<SeOwner>(&GravityCylinderZoneExec), 1, 0, 80);
            }
        }
    }
    const bool held = (winner == priority || GCylCarryApplied[player]) && inside && !PlayerTaskWorks[1];
    // Counts the updates in a row that the player is held, in one-player play only. The stop at
    // 100 keeps the byte from wrapping round to 0, which would read as not held.
    w->id = held ? static_cast<std::uint8_t>(std::min(w->id + 1, 100)) : 0;
    if (task->child) return;
    CollisionRecord* record = w->collision;
    if (!record || !record->shapes || record->shapeCount < 1) return;
    CollisionShape& shape = record->shapes[0];
    if (PlayerTaskWorks[1]) {
        shape.code = 0x11;
    } else if (w->id < 2) {
        // Up to the first held update the shape has code 0. From the second on it has code 0x11,
        // and flag 0x10 is set whenever this pass did not turn the gravity.
        shape.code = 0;
        shape.flags &= ~0x10u;
    } else {
        shape.code = 0x11;
        if (setGravity) shape.flags &= ~0x10u;
        else shape.flags |= 0x10u;
    }
    ColliRegister(task);
}

void ManGCylExecutor(Task* task) {
    const int player = task->work ? task->work->subMode & 1 : 0;
    std::uint32_t& claim = ClaimWord(task);
    // Priorities fit in one byte, so a low half above 0xFF means that no zone has claimed the
    // player since the last run.
    if ((claim & 0xFFFF) > 0xFF) GravityReset2(player);
    // The shift drops the old winner, puts the lowest claim in its place and opens a new round:
    // 0x01000005 becomes 0x00050100.
    claim = (claim << 16) | 0x100u;
    GCylCarryApplied[player] = false;
}

void ManGCylFree(Task* task) {
    for (Task*& slot : ManGCylTasks)
        if (slot == task) slot = nullptr;
}

// ---- Fittings and sparks -----------------------------------------------------------------------

void PugCylPartsInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = PoisonColi;
    task->display = PugCylPartsDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &PartsShape, 1, 4);
}

void PugCylPartsDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // The turns go z, x, y here, unlike the cylinders' y, z. The spark cluster uses the same order
    // as this.
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    EpDrawModel(&Stage40Models().cylParts.model);
    kwPopMatrixStack();
}

void PugCylSparkInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = PugCylSparkExec;
    task->display = PugCylSparkDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &SparkShape, 1, 4);
}

void PugCylSparkExec(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 150.0f)) {
        // The ten hurt points are made once per approach and stay until no player is within 150.
        if (!task->child) {
            // Must use the same order of turns as PugCylSparkDisplay, or the hurt points would no
            // longer lie on the drawn cluster.
            KwMatrix m = kwIdentityMatrix();
            kwTranslateMatrix(&m, at.x, at.y, at.z);
            kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
            kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
            kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
            for (const KwVector& point : SparkPoints) {
                Task* child = ComObjColliChildCreate(task, SparkShapes, 1, 0);
                // A child that can't be made is left out and the other points are still tried. It
                // is not tried again until the whole group has been freed.
                if (!child || !child->work) continue;
                KwVector p;
                kwTransformPoint(&m, &p, &point, 0);
                child->work->position = {p.x, p.y, p.z};
            }
        }
    } else if (task->child) {
        TaskFreeChildren(task);
    }
    const float where[3] = {at.x, at.y, at.z};
    // Asked for on every update, near or far; no distance test is made here.
    SeRequestAtTimed(1, where, task, 1, 0, 30);
}

void PugCylSparkDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage40ModelSet& models = Stage40Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    EpDrawModel(&models.sparkBody.model);
    for (int i = 0; i < 4; ++i) {
        kwPushMatrixStack();
        const KwVector& p = models.sparkPlaces[i];
        kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y, p.z);
        if (i == 0) {
            // The texture moves 32 units a frame and starts again after 16 frames, so the offset
            // runs from 0 to 480.
            EpDrawModelUV(&models.spark[i].model, static_cast<std::int16_t>((ClockFrameCount % 16u) * 32u), 0);
        } else {
            // The other sparks turn to face the view about x.
            const KwVector up = {0.0f, 1.0f, 0.0f};
            KwVector seen;
            // Takes the spark's up direction through the current matrix to find how far it already
            // leans about x as drawn.
            kwTransformVector(&up, &seen, kwGetCurrentMatrix());
            const auto face = static_cast<std::int32_t>(std::atan2(seen.z, seen.y) * 65536.0f / GCylPi2);
            // A quarter turn is added to the lean: an upright spark has face 0 and turns by
            // 0x4000, one whose up points along +z turns by 0x8000.
            kwRotateMatrixXOrCurrent(static_cast<Angle>(0x4000 + face), nullptr);
            EpDrawModelUV(&models.spark[i].model, static_cast<std::int16_t>((ClockFrameCount % 16u) * 32u), 0);
        }
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}
