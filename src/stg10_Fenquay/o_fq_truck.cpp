// Stage 10's moving land: the truck (TRUCK) and the three containers
// (FQCONT, FQCONT0, FQCONTB). Each body runs to and fro on a straight stretch
// of its placement, accelerating away from one end; the truck and the first
// two containers bounce against the stop for 31 frames, FQCONTB rests 32
// frames at each end. A player standing on one is carried by its movement.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>

namespace {

// Each carrier's movement is one signed offset along a local axis, and everything else follows
// from it. RailExec lets FqRailStep advance that offset, turns it by the placement's heading, and
// hands the result to the collision child, the land record and the carried players. RailDisp
// applies the same offset through the matrix, so model, land and collision agree. The task's
// position stays at the middle of the stretch, while mode holds the direction and timer the stage
// of the stop.
constexpr const char* RailSource = "o_fq_truck";
// The timer is tested before it is raised. A bounce starts at 1 and ends at 31, giving 31 frames;
// FQCONTB starts at 0 on arrival, giving 32.
constexpr int BounceFrames = 30;

struct RailKindRow {
    FenquayLandId land;
    FenquayModelId model;
    CollisionShape box;
};

constexpr CollisionShape RailBox(float x, float y, float z, float a, float b, float c) {
    return {0, ColliFormBox, 0x77, 0x00, 0, {x, y, z}, a, b, c, 0, 0, 0, 0};
}

// Rows are picked by FqRailKind, so their order must match that enum.
const RailKindRow RailKinds[4] = {
    {FqLandTruck, FqTruckBody, RailBox(0, 4, 0, 13, 5, 18)},
    {FqLandCont, FqCont, RailBox(0, 10, 0, 8, 10, 8)},
    {FqLandCont0, FqCont0, RailBox(0, 0, -10, 23, 2, 8)},
    {FqLandContB, FqContB, RailBox(0, 0, 0, 8, 2, 10)},
};

// The carrier's own record with its writable collision shape.
struct RailRecord {
    // This must stay the first member: the task stores the address of the whole record, and
    // FqRailWorkOf reads it as an FqRailWork.
    FqRailWork work;
    CollisionShape box[1];
};

// Turns a local vector about Y; at a quarter turn (0, 0, 10) becomes (10, 0, 0). It must agree
// with kwRotateMatrixY, or the land would part from the drawn model.
KwVector RailTurnY(const KwVector& v, std::int32_t angle) {
    const float s = kwGetSine(static_cast<Angle>(angle)), c = kwGetCosine(static_cast<Angle>(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// FQCONT0 travels along its local x, the others along z. The reference lets callers move the body
// directly.
float& Along(FqRailWork* r) { return r->kind == FqRailCont0 ? r->offset.x : r->offset.z; }

// Running toward the end at `e` in direction d (+1 or -1): the speed grows and
// the body stops at the end; true on arrival.
bool RunToward(FqRailWork* r, float top, float e, float d) {
    float& p = Along(r);
    // A tenth of the top speed is added each frame, so full speed takes ten frames from rest. The
    // speed is kept on arrival because the bounce starts from it.
    r->speed = std::min(r->speed + top * 0.1f, top);
    p += d * r->speed;
    if (d > 0.0f ? p > e : p < e) {
        p = e;
        return true;
    }
    return false;
}

void RailExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    FqRailWork* r = FqRailWorkOf(task);
    if (!r) return;
    TaskWork* w = task->work;
    // Copied before the step, which changes the offset in place; the difference is what the riders
    // are moved by.
    const KwVector old = r->offset;
    const int sound = FqRailStep(w, r);
    if (sound >= 0) {
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(sound, at, nullptr, 0, 0);
    }
    const KwVector base = {w->position.x, w->position.y, w->position.z};
    const KwVector turned = RailTurnY(r->offset, w->rotation[1]);
    const KwVector body = {base.x + turned.x, base.y + turned.y, base.z + turned.z};
    if (r->colliChild && r->colliChild->work) r->colliChild->work->position = {body.x, body.y, body.z};
    if (r->land.model) {
        r->land.position = body;
        // Only the change of offset is turned, giving the riders this frame's movement in world
        // space. The body does not rotate, hence the zero rotation deltas.
        const KwVector moved = RailTurnY({r->offset.x - old.x, r->offset.y - old.y, r->offset.z - old.z}, w->rotation[1]);
        if (CarryRecords* carry = CarryRecordsOf(task))
            for (CarryRecord& c : carry->player) {
                c.displacement = moved;
                c.rotationDelta[0] = c.rotationDelta[1] = c.rotationDelta[2] = 0;
            }
        const FenquayLandId land = RailKinds[r->kind].land;
        const KwVector lc = FenquayLandCentre(land);
        // Unlike a bridge's centre, this one moves with the body and has to be worked out every
        // frame.
        const KwVector cc = RailTurnY({lc.x + r->offset.x, lc.y + r->offset.y, lc.z + r->offset.z}, w->rotation[1]);
        const KwVector centre = {base.x + cc.x, base.y + cc.y, base.z + cc.z};
        if (PlayerInSphere(&centre, FenquayLandRadius(land) + 5.0f)) w->flags |= 0x100u;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
}

void RailDisp(Task* task) {
    const FqRailWork* r = FqRailWorkOf(task);
    if (!r) return;
    const TaskWork* w = task->work;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Applied after the heading, so the body slides along its own turned axis.
    kwTranslateMatrix(m, r->offset.x, r->offset.y, r->offset.z);
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(FenquayModel(RailKinds[r->kind].model));
    kwDrawControlFlags &= ~0x2400u;
    if (r->kind == FqRailTruck) {
        EpDrawModelColor(FenquayModel(FqTruckLamp), FqLampColour(ClockFrameCount));
        for (const KwVector axle : {KwVector{0.0f, 4.3f, 8.9f}, KwVector{0.0f, 5.7f, -13.0f}}) {
            // Each axle gets its own matrix level, so the second is placed from the body and not
            // from the first axle.
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), axle.x, axle.y, axle.z);
            if (r->wheelAngle) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(r->wheelAngle));
            EpDrawModel(FenquayModel(FqTruckAxle));
            kwPopMatrixStack();
        }
    }
    kwPopMatrixStack();
}

void RailDestruct(Task* task) {
    FqRailWork* r = FqRailWorkOf(task);
    // Unregister the land while its record still exists; the free below releases the whole
    // RailRecord through its first member.
    if (r && r->land.model) DynamicLandRemove(task, &r->land);
    MemFree(r, RailSource, 1);
    task->userData.pointer = nullptr;
}

void RailInit(Task* task, FqRailKind kind) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* record = static_cast<RailRecord*>(MemCalloc(1, sizeof(RailRecord), RailSource, 1));
    if (!record) return;
    task->userData.pointer = record;
    FqRailWork* r = &record->work;
    const RailKindRow& row = RailKinds[kind];
    r->kind = kind;
    task->exec = RailExec;
    task->display = RailDisp;
    task->destructor = RailDestruct;
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 0;
    r->land = *FenquayLand(row.land);
    r->land.flags &= ~0x3u;
    r->land.angles[0] = r->land.angles[2] = 0;
    r->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    r->land.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(FqLandFlags(0x08000001u, FenquayLandRadius(row.land) + 5.0f), &r->land, task);
    // The table is const, so the collision child is given a writable copy that lives as long as
    // the record.
    record->box[0] = row.box;
    r->colliChild = ComObjColliChildCreate(task, record->box, 1, 0);
    if (r->colliChild && r->colliChild->work) {
        r->colliChild->work->position = w->position;
        // The rotation is copied only here; RailExec later updates just the child's position, as
        // the heading is constant.
        for (int i = 0; i < 3; ++i) r->colliChild->work->rotation[i] = w->rotation[i];
    }
    r->speed = 0.0f;
}

} // namespace

FqRailWork* FqRailWorkOf(const Task* task) { return task ? static_cast<FqRailWork*>(task->userData.pointer) : nullptr; }

// Over 48 frames the lamp is grey for 0 to 20 and white for 21 to 47: frame 68 gives 20, grey, and
// frame 69 gives 21, white.
std::uint32_t FqLampColour(std::uint32_t frame) { return frame % 48 > 20 ? 0xFFFFFFFFu : 0xFF808080u; }
std::uint32_t FqSignalColour(std::uint32_t frame) { return frame % 40 < 20 ? 0xFFFFFFFFu : 0xFF808080u; }

int FqRailStep(TaskWork* w, FqRailWork* r) {
    const float sx = w->scale.x;
    // The added 0.1 keeps a carrier moving when its placement gives a speed of 0.
    const float top = w->scale.y + 0.1f;
    const bool loud = r->kind != FqRailTruck && sx > 10.0f;
    // Modes 0 and 1 both run toward +sx and mode 2 toward -sx. A new carrier starts in the middle,
    // so its first run is half as long as the later ones.
    const float d = w->mode == 2 ? -1.0f : 1.0f;
    const float e = d * sx;
    float& p = Along(r);
    int sound = -1;
    const auto turn = [&](int leaving) {
        w->mode = w->mode == 2 ? 1 : 2;
        w->timer = 0;
        if (loud) sound = leaving;
    };
    const int leaving = d > 0.0f ? 1 : 0;
    if (r->kind == FqRailContB) {
        r->speed = std::min(r->speed + top * 0.1f, top);
        p += d * r->speed;
        // While resting, the body still gains a little speed each frame, oversteps the end and is
        // put back here; that is what keeps the timer counting.
        if (d > 0.0f ? p > e : p < e) {
            p = e;
            r->speed = 0.0f;
            if (w->timer == 0 && loud) sound = 2;
            const bool done = w->timer > BounceFrames;
            ++w->timer;
            if (done) turn(leaving);
        }
        return sound;
    }
    if (w->timer == 0) {
        if (RunToward(r, top, e, d)) {
            w->timer = 1;
            if (loud) sound = 2;
        }
        // Seven degrees of wheel per unit of speed, backward on the way back.
        if (r->kind == FqRailTruck) r->wheelAngle += static_cast<std::int32_t>(r->speed * 7.0f * 182.04444f * d);
        return sound;
    }
    p += d * r->speed;
    if (d > 0.0f ? p > e : p < e) {
        p = e;
        // The speed is measured along d. Hitting the stop at 2 sends the body back at -1.2.
        r->speed = -r->speed * 0.6f;
    } else {
        // Damping plus a pull toward the stop. With e at 50 and p at 48.8, a speed of -1.2 becomes
        // -1.104 + 0.72 = -0.384, and soon turns forward again.
        r->speed = r->speed * 0.92f + (e - p) * d * 0.6f;
    }
    const bool done = w->timer > BounceFrames;
    // Raised before turn() resets it; the other way round, the next run would start at 1 and be
    // taken for a bounce.
    ++w->timer;
    if (done) {
        r->speed = 0.0f;
        turn(leaving);
    }
    return sound;
}

void ObjectTruck(Task* task) { RailInit(task, FqRailTruck); }
void ObjectFqCont(Task* task) { RailInit(task, FqRailCont); }
void ObjectFqCont0(Task* task) { RailInit(task, FqRailCont0); }
void ObjectFqContB(Task* task) { RailInit(task, FqRailContB); }
