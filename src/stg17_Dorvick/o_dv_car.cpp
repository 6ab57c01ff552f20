// Stage 17's parked cars (o_dv_car): solid boxes that push the players out
// and, once hit, fly off as stage 13's tumbling wreck with this stage's
// numbers; police cars carry a siren and flashing beacons.
#include "src/stg17_Dorvick/Stage17Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwShadeVolume.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

using dorvick::At;
using dorvick::DegToAngle;
using dorvick::NodeModel;
using dorvick::Rand01;

const CarCrashStyle DvCarCrashStyle = {0.38f, 1.0f, 0.15f, 0.4f, true, true};
// Counts the cars destroyed, and its remainder by six picks the next crash sound's key.
std::int32_t DvCarCrashCount = 0;

namespace {

constexpr const char* DvCarSource = "o_dv_car";
// Crash sounds: six keys of their own, never a task's.
const char CrashKeys[6] = {};

// A car keeps this block in its task's velocityWork slot, so that slot must not be read as a
// velocity for a car.
struct CarWork {
    float bodyOffset;
};


// The kind lives in scale.z, where DvCarInit stores the final number. The clamp keeps the index
// inside the table whatever the field holds.
const CarKindRow& RowOf(const TaskWork* w) {
    const int k = std::clamp(static_cast<int>(w->scale.z), 0, DvCarKindCount - 1);
    return DvCarKindRows[k];
}

// Translation, then the turns about Y, X and Z; DvCarDisplay uses the same order, so the solid and
// the drawn car agree. There is no scale in it, which the rigid inverse in CarPush relies on.
KwMatrix CarFrame(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    return m;
}


// Players whose next body centre falls in the push box are moved out along
// the box's nearer side. Whether anybody touched it.
bool CarPush(Task* task, const CarKindRow& row) {
    TaskWork* w = task->work;
    const KwMatrix toWorld = CarFrame(w);
    const KwMatrix toCar = LorneckRigidInverse(toWorld);
    bool touched = false;
    for (int p = 0; p < 2; ++p) {
        TaskWork* pw = PlayerTaskWorks[p];
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!pw || !cw || !PlayerVelocityWorks[p]) continue;
        // The test point is the body centre plus this frame's velocity, so a player is caught
        // before entering the car. The centre comes from the first collision shape, or from the
        // position if there is none.
        const KwVector v = PlayerVelocityOf(PlayerVelocityWorks[p])->velocity;
        const KwVector centre =
            pw->collision && pw->collision->shapeCount > 0 ? pw->collision->shapes[0].centre : At(pw);
        const KwVector test = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
        KwVector l;
        kwTransformPoint(&toCar, &l, &test, 0);
        // Tested in the car's own axes, so the box turns with the car. The height gets 10 extra
        // units.
        if (!(std::fabs(l.x) < row.pushX && std::fabs(l.y) < row.pushY + 10.0f && std::fabs(l.z) < row.pushZ)) continue;
        // Set before the no-push test, so a car that pushes nobody still reports the contact,
        // which DvCarExec uses to decide on breaking.
        touched = true;
        if (w->subMode & 0x01) continue;
        // Leaves by the side with the least depth. In a 15 by 30 box, a point at x 12, z 25 is 3
        // deep in x and 5 in z, so x becomes 15; at x 5, z 28 it is z that becomes 30. A
        // coordinate of exactly 0 goes to the negative side.
        if (row.pushX - std::fabs(l.x) < row.pushZ - std::fabs(l.z)) l.x = l.x > 0.0f ? row.pushX : -row.pushX;
        else l.z = l.z > 0.0f ? row.pushZ : -row.pushZ;
        KwVector moved;
        kwTransformPoint(&toWorld, &moved, &l, 0);
        // The velocity is subtracted because the test point already contains it: velocity plus
        // this offset brings the centre to the box's side.
        KwVector offset = {moved.x - centre.x - v.x, moved.y - centre.y - v.y, moved.z - centre.z - v.z};
        // A tilted car's side can point downwards; dropping that part keeps the player from being
        // pushed into the road.
        if (offset.y < 0.0f) offset.y = 0.0f;
        cw->carryMove = offset;
    }
    return touched;
}

// Replaces the parked car with a flying wreck: works out the launch velocity, gives the reward,
// creates the wreck and the sound, then deletes the task. The caller must not use the car
// afterwards.
void CarDestroy(Task* task, int player, int kind, Task* hitter) {
    TaskWork* w = task->work;
    const CarKindRow& row = RowOf(w);
    const KwVector at = At(w);
    KwMatrix turn = kwIdentityMatrix();
    kwRotateMatrixY(&turn, static_cast<Angle>(w->rotation[1]));
    // Just half of the car's pitch tilts the launch direction, and its roll is left out.
    kwRotateMatrixX(&turn, static_cast<Angle>(w->rotation[0] / 2));
    const KwVector launch = {-0.5f, 2.3f, -0.01f};
    KwVector v;
    kwTransformPoint(&turn, &v, &launch, 1);
    // The slot can hold something other than a velocity, as it does for these cars, so it is read
    // as one just when auxWork is present too. A moving hitter passes on 30 percent of its
    // velocity.
    if (hitter && hitter->velocityWork && hitter->auxWork) {
        const KwVector hv = PlayerVelocityOf(hitter->velocityWork)->velocity;
        v = {v.x + hv.x * 0.3f, v.y + hv.y * 0.3f + 0.7f, v.z + hv.z * 0.3f};
    } else {
        v.y += 1.1f;
    }
    // A nearly vertical launch gets a random sideways direction. A level car with no hitter has
    // 0.2501 here, so it takes this path.
    if (v.x * v.x + v.z * v.z < 0.5f) {
        v.x = Rand01() - 0.5f;
        v.z = Rand01() - 0.5f;
    }
    if (kind == 0) v.y *= 0.7f;
    // The wreck goes up at 2 or more, even if the hitter was moving down. A level car with no
    // hitter has 2.3 + 1.1 = 3.4, or 2.38 after the cut for kind 0.
    v.y = std::max(std::fabs(v.y), 2.0f);
    v.x += Rand01() - 0.5f;
    v.z += Rand01() - 0.5f;
    CarHitReward(at, player);
    const KwVector pivot = {0.0f, row.pushY, 0.0f};
    const std::int32_t tilt[3] = {0, 0, 0};
    RoadCarCrashCreate(&row, at, w->rotation, v, pivot, tilt, kind, 0, &DvCarCrashStyle);
    const float where[3] = {at.x, at.y, at.z};
    // Six crashes in a row use six different keys, so their sounds are told apart; the seventh
    // takes the first key again.
    SeRequestAtTimed(Rand01() <= 0.5f ? 1 : 0, where, &CrashKeys[DvCarCrashCount % 6], 0, 60, 80);
    ++DvCarCrashCount;
    // Without a display the parked body cannot be drawn on top of its wreck. The shake below uses
    // the local copy of the position, not the deleted task's work.
    task->display = nullptr;
    ObjectDeletePermanent(task);
    EsShakeRadCreate(&at, 300.0f, 0.3f);
}

} // namespace

// One buffer shared by all cars. Each display call overwrites it, so it has to be drawn right
// after CarShadeBuild.
KwVector CarShadeVertices[CarShadeVertexCount] = {};
static_assert(CarShadeVertexCount == kKwShadeVolumeCorners, "the shade box is a shade volume's eight corners");

// Makes a slanted box: corners with bit 1 set form the top at the given height, the others the
// bottom, shrunk to 12 percent and shifted by 70 in x and z at y = -200. For half sizes 15 and 30,
// height 100 and no turn, corner 7 is (15, 100, 30) and corner 5 is (71.8, -200, 73.6).
void CarShadeBuild(float halfWidth, float halfLength, float height, const std::int32_t* rotation) {
    KwMatrix turn = kwIdentityMatrix();
    kwRotateMatrixY(&turn, static_cast<Angle>(rotation[1]));
    kwRotateMatrixX(&turn, static_cast<Angle>(rotation[0]));
    kwRotateMatrixZ(&turn, static_cast<Angle>(rotation[2]));
    for (int i = 0; i < CarShadeVertexCount; ++i) {
        const KwVector corner = {(i & 1) ? halfWidth : -halfWidth, height, (i & 4) ? halfLength : -halfLength};
        KwVector c;
        kwTransformPoint(&turn, &c, &corner, 1);
        if (i & 2) CarShadeVertices[i] = c;
        else CarShadeVertices[i] = {c.x * 0.12f + 70.0f, -200.0f, c.z * 0.12f + 70.0f};
    }
}

int DvCarKindOf(float scaleZ) {
    // A set file's value: a non-negative remainder, and no integer overflow
    // for values out of an integer's range.
    const float t = std::trunc(scaleZ + 0.1f);
    // Not-a-number and infinity become kind 0, which DvCarInit turns into a random car.
    if (!std::isfinite(t)) return 0;
    // The remainder is taken while still a float, so the value is already small when it becomes an
    // integer. A negative remainder is moved up by the kind count below.
    const int k = static_cast<int>(std::fmod(t, static_cast<float>(DvCarKindCount)));
    return k < 0 ? k + DvCarKindCount : k;
}

// Gives the named cars, 2 to 8, and not the random kinds 0 and 1. As 100 is not a multiple of 7,
// kinds 2 and 3 come up slightly more often: 15 of the 100 values against 14.
int CarRandomKind() { return static_cast<int>(Rand01() * 100.0f) % 7 + 2; }

void CARKAZ17(Task* task) {
    task->work->subMode = 0x04;
    task->exec = DvCarInit;
}

// Moves the collision spheres to the car's current place. With make false the caller must have the
// car's frame on the matrix stack.
void CarShapesUpdate(Task* task, bool make, const CarKindRow* row) {
    TaskWork* w = task->work;
    CollisionRecord* rec = w->collision;
    if (!rec || !row || !row->shapes) return;
    // The shapes hold world centres: each offset carried by the car's frame
    // (built now, or the one on the matrix stack).
    const KwMatrix frame = make ? CarFrame(w) : *kwGetCurrentMatrix();
    // The smaller count guards both arrays. The radius is worked out again afterwards because the
    // centres have moved.
    const int n = std::min<int>(rec->shapeCount, row->shapeCount);
    for (int i = 0; i < n; ++i) kwTransformPoint(&frame, &rec->shapes[i].centre, &row->shapes[i].centre, 0);
    ColliCalcRadius(task);
}

void DvCarInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Allocated before anything else changes, so a failed try leaves the task as it was for the
    // next one.
    auto* car = static_cast<CarWork*>(MemCalloc(1, sizeof(CarWork), DvCarSource, 1));
    if (!car) return;  // the init runs again next update
    task->velocityWork = reinterpret_cast<VelocityWork*>(car);
    car->bodyOffset = -1.5f;
    TaskWork* w = task->work;
    int kind = DvCarKindOf(w->scale.z);
    if (kind == 0) {
        w->subMode |= 0x20;
        kind = CarRandomKind();
    }
    // Written back so that RowOf finds the chosen car from now on; a random kind is drawn once,
    // here.
    w->scale.z = static_cast<float>(kind);
    const CarKindRow& row = DvCarKindRows[kind];
    // The row's flag or a non-zero scale.y turns pushing off. Adding 0.1 and cutting the fraction
    // makes 0.9 and above count as non-zero.
    if ((row.flags & DvCarNoPush) || static_cast<int>(w->scale.y + 0.1f) != 0) w->subMode |= 0x01;
    task->exec = DvCarExec;
    task->display = DvCarDisplay;
    task->destructor = DvCarDestructor;
    if (row.shapes) ColliInit(task, row.shapes, 3, 4);
    // The row's centres are offsets from the car, so they are moved into the world at once, before
    // the first update.
    CarShapesUpdate(task, true, &row);
    // The siren is a separate child task. Its subMode of 1 turns off its own range check, leaving
    // the parent to decide.
    if (row.flags & DvCarSiren) {
        if (Task* siren = TaskCreateChild(TaskWithWork, ObjectCarSirenInit, task)) {
            if (siren->work) {
                siren->work->position = w->position;
                siren->work->subMode = 1;
            }
        }
    }
}

// Clears the slot after freeing, so a second run finds nothing to free.
void DvCarDestructor(Task* task) {
    if (void* car = task->velocityWork) {
        MemFree(car, DvCarSource, 2);
        task->velocityWork = nullptr;
    }
}

// One update: range check, siren, then either the switched-off path or shapes, push, hit test and
// registration. The shapes must be moved before ColliRegister hands them on.
void DvCarExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const CarKindRow& row = RowOf(w);
    if (Task* siren = task->child; siren && siren->work) {
        siren->work->position = w->position;
        siren->work->subMode = 1;
    }
    // Counts updates up to 125. Hits are ignored for the first 20, so a car that appears in
    // contact with something does not break at once.
    if (w->id < 125) ++w->id;
    CollisionRecord* rec = w->collision;
    // DvCarDisplay sets this bit when the car is out of view range, so it reflects the last
    // display. The shapes are then disabled, and pushing and breaking are skipped.
    if (w->subMode & 0x10) {
        if (rec)
            for (int i = 0; i < rec->shapeCount; ++i) rec->shapes[i].flags |= ColliShapeDisabled;
        ColliRegister(task);
        return;
    }
    if (rec)
        for (int i = 0; i < rec->shapeCount; ++i) rec->shapes[i].flags &= ~ColliShapeDisabled;
    CarShapesUpdate(task, true, &row);
    const bool touched = CarPush(task, row);
    if (w->id > 20 && rec && ColliWasHit(task)) {
        // Without a touch in the push box, a hit by a player does not break the car, while a hit
        // by something else does.
        bool breaks = true;
        if (!touched) {
            const CollisionHit* hit = ColliFindPlayerHit(task);
            breaks = hit == nullptr;
        }
        // The hit search keeps a cursor; it is reset between searches so that each one starts from
        // the first hit.
        ColliHitCursorReset();
        if (breaks) {
            const CollisionHit* hit = ColliFindPlayerHit(task);
            Task* hitter = hit ? hit->other : nullptr;
            ColliHitCursorReset();
            int kind = -1;
            const int player = CarHitTest(task, &kind);
            ColliHitCursorReset();
            // Plain contact by a player, with no attack kind found, leaves a pushing car whole;
            // the same contact breaks a no-push car. An unset kind is passed on as 0. The return
            // skips registering a deleted task.
            if (!(kind < 0 && player >= 0 && !(w->subMode & 0x01))) {
                CarDestroy(task, player, kind < 0 ? 0 : kind, hitter);
                return;
            }
        }
    }
    ColliRegister(task);
}

// Turns a direction's depth part into white with matching alpha: 0.5 gives 127, or 0x7FFFFFFF. The
// sign is dropped, so it is as bright pointing away as towards the viewer.
void FacingAlphaAbs(const KwVector* direction, float* value, std::uint32_t* colour) {
    KwVector r;
    kwTransformPoint(kwGetCurrentMatrix(), &r, direction, 1);
    const float z = std::fabs(r.z);
    if (value) *value = z;
    const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(z * 255.0f), 0, 255));
    if (colour) *colour = a << 24 | 0x00FFFFFFu;
}

// As above, but a negative depth gives alpha 0, so the light shows from one side alone.
void FacingAlpha(const KwVector* direction, float* value, std::uint32_t* colour) {
    KwVector r;
    kwTransformPoint(kwGetCurrentMatrix(), &r, direction, 1);
    const float z = std::max(r.z, 0.0f);
    if (value) *value = z;
    const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(z * 255.0f), 0, 255));
    if (colour) *colour = a << 24 | 0x00FFFFFFu;
}

void DvCarDisplay(Task* task) {
    TaskWork* w = task->work;
    if (w->subMode & 0x80) return;
    const CarKindRow& row = RowOf(w);
    KwGcModel* body = NodeModel(row.bodyB);
    if (!body) return;
    const KwVector at = At(w);
    const float radius = body->radius;
    float depth = 0.0f;
    ViewDepthGet(&at, radius + 5.0f, &depth);
    if (!(depth >= -(radius + 5.0f) && depth <= 700.0f)) {
        // Tells the next DvCarExec to switch the collision off; it is cleared below once the car
        // is back in range.
        w->subMode |= 0x10;
        return;
    }
    w->subMode &= static_cast<std::uint8_t>(~0x10);
    const CameraView* camera = CameraViews[0];
    bool near = false;
    if (camera) {
        const float dx = camera->pos.x - at.x, dy = camera->pos.y - at.y, dz = camera->pos.z - at.z;
        near = dx * dx + dy * dy + dz * dz < (radius + 5.0f) * (radius + 5.0f);
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y - 0.5f, at.z);
    // The corners already include the car's turn, so the volume is drawn while the matrix holds
    // the translation alone; the rotations follow after it.
    CarShadeBuild(row.shadeHalfWidth, row.shadeHalfLength, row.value100, w->rotation);
    // The shade box darkens the road under the car; with the camera this close
    // it could stand inside the box, and only the see-through body is drawn.
    if (!near) kwDrawShadeVolume(CarShadeVertices, DvCarShadeColour);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwSetTextureList(row.texB);
    if (near) {
        // The near path draws the see-through body in place of the car and lights, and must undo
        // the matrix push itself.
        if (KwGcModel* ghost = NodeModel(row.wheels)) EpDrawModelColor(ghost, 0x60FFFFFFu);
        kwPopMatrixStack();
        return;
    }
    EpDrawModel(body);
    const KwObject* light = row.bodyB->child;
    if ((row.flags & (DvCarSiren | DvCarBeacon)) && light) {
        // Fog is off for the lights and goes back on at the end of this block, so no return may be
        // added in between.
        EffFogSwitch(false);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), light->position.x, light->position.y, light->position.z);
        if (KwGcModel* lm = NodeModel(light)) EpDrawModel(lm);
        kwPopMatrixStack();
        KwMatrix turn = kwIdentityMatrix();
        // 0x500 of 65536 per frame makes a full turn in about 51 frames.
        kwRotateMatrixY(&turn, static_cast<Angle>(GameFrameCount * 0x500u));
        // The two directions are a quarter turn apart, so one beacon is brightest while the other
        // is dark. As the sign is dropped, each one flashes twice per turn.
        const KwVector base[2] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
        const KwObject* lamp = light->sibling;
        for (int i = 0; i < 2 && lamp; ++i, lamp = lamp->sibling) {
            KwVector dir;
            kwTransformPoint(&turn, &dir, &base[i], 1);
            std::uint32_t colour = 0;
            FacingAlphaAbs(&dir, nullptr, &colour);
            const KwVector p = {lamp->position.x, lamp->position.y - 1.0f, lamp->position.z};
            kwSetTextureList(DorvickGlowTexList());
            SpriteDrawTex(i, &p, 0, 8.0f, 8.0f, colour, 0x41, 10.0f);
        }
        // The two lamps at the front, turned by how far they stand from the
        // middle of the view and bright when they face the camera.
        const KwVector lampsSiren[2] = {{-8.5f, 7.0f, 24.5f}, {8.5f, 7.0f, 24.5f}};
        const KwVector lampsBeacon[2] = {{4.0f, 4.0f, 17.0f}, {-4.0f, 4.0f, 17.0f}};
        const KwVector* lamps = (row.flags & DvCarSiren) ? lampsSiren : lampsBeacon;
        // Both front lamps point the same way, so one brightness serves the two.
        const KwVector back = {0.0f, 0.0f, -1.0f};
        std::uint32_t facing = 0;
        FacingAlpha(&back, nullptr, &facing);
        kwSetTextureList(DorvickGlowTexList());
        for (int i = 0; i < 2; ++i) {
            KwVector v;
            kwTransformPoint(kwGetCurrentMatrix(), &v, &lamps[i], 0);
            // Distance from the middle of the view, with depth counting almost nothing. The sprite
            // turns 3 degrees per unit: a reach of 30 gives 90 degrees.
            const float reach = std::sqrt(v.x * v.x + v.y * v.y + 0.000001f * v.z * v.z);
            SpriteDrawTex(0, &lamps[i], static_cast<Angle>(reach * 3.0f * DegToAngle), 8.0f, 8.0f, facing, 1, 10.0f);
        }
        EffFogSwitch(true);
    }
    kwPopMatrixStack();
}

// ---- The siren ------------------------------------------------------------------------------------

void ObjectCarSirenInit(Task* task) {
    if (!task->work->subMode && ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = ObjectCarSirenExec;
    task->work->mode = 0;
}

void ObjectCarSirenExec(Task* task) {
    TaskWork* w = task->work;
    if (!w->subMode && ObjectRangeCheckDefault(task)) return;
    SirenStep(w, 7);
}
