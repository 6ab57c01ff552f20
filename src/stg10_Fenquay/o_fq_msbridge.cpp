// Stage 10's gantry walkways (MSBRILONG, MSBRISHORT, MSBRIMINI, MSBRISLOPE),
// solid only while a player is near and gone while the missile lifts off,
// and the harbour's fixed scenery: the radar mast with its turning dish, the
// cover plate, four static models and the trigger spheres (BCOL), whose
// second kind ends the missile's flight early.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"

namespace {

// A bridge is set up once and then steered by two tests: how close a player is, and how far the
// missile's lift-off has got. ObjectMsBridge copies a land record into the task's own block,
// registers it and stores a world-space centre; BridgeExec then switches land flag 0x100 while
// BridgeDisp draws or skips the model. Both ask FqBridgesHidden, which reads the missile task's
// mode and timer. BcolExec writes those same two fields when its second kind fires, so a trigger
// sphere can also bring hidden bridges back. The radar keeps its turning angle in the work timer.
constexpr const char* BridgeSource = "o_fq_msbridge";

constexpr CollisionShape Rail(float x, float y, float z, float a, float b, float c, std::uint8_t form = ColliFormBox,
                              std::int32_t ax = 0, std::int32_t ay = 0, std::int32_t az = 0) {
    return {0, form, 0x77, 0xE0, 0x2000, {x, y, z}, a, b, c, 0, ax, ay, az};
}

// In the three straight tables z and c hold the same value (120, 41.5, 20); keep them equal when
// resizing a bridge.
CollisionShape LongRails[2] = {Rail(16.5f, 14.75f, 120, 3.5f, 4.75f, 120), Rail(-16, 14.75f, 120, 3, 4.75f, 120)};
CollisionShape ShortRails[2] = {Rail(16.5f, 14.75f, 41.5f, 3.5f, 4.75f, 41.5f),
                                Rail(-16, 14.75f, 41.5f, 3, 4.75f, 41.5f)};
CollisionShape MiniRails[2] = {Rail(16.5f, 14.75f, 20, 3.5f, 4.75f, 20), Rail(-16, 14.75f, 20, 3, 4.75f, 20)};
// The two slope pieces are turned 0x4000 about Y and -6241 about Z, which is 90 and about -34
// degrees at 65536 units a turn.
CollisionShape SlopeRails[6] = {
    Rail(-16.5f, 165.15f, 233.72f, 3.75f, 5.2f, 9.25f),
    Rail(-16.5f, 16.05f, 5, 3.75f, 9.05f, 5),
    Rail(16.5f, 16.05f, 5, 3.75f, 9.05f, 5),
    Rail(-16.5f, 90.1685f, 118.726f, 138, 8, 3.75f, ColliFormSlope, 0, 0x4000, -6241),
    Rail(16.5f, 90.1685f, 118.726f, 138, 8, 3.75f, ColliFormSlope, 0, 0x4000, -6241),
    Rail(16.5f, 165.15f, 233.725f, 3.75f, 8.2f, 6.25f),
};

CollisionShape DammyShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, -100, 0}, 70, 60, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 250, 0}, 40, 250, 0, 0, 0, 0, 0},
};
CollisionShape CbriShapes[1] = {Rail(0, 5, 0, 12, 5, 0.6f)};

FqBridgeWork* BridgeOf(const Task* task) { return static_cast<FqBridgeWork*>(task->userData.pointer); }

void BridgeExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    FqBridgeWork* b = BridgeOf(task);
    TaskWork* w = task->work;
    if (b && b->land.model) {
        // The flag is decided afresh each frame, so it drops as soon as the player leaves the
        // sphere or the missile's timer passes the limit.
        if (PlayerInSphere(&b->centre, b->nearRadius) && !FqBridgesHidden()) w->flags |= 0x100u;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
    if (w->collision) ColliRegister(task);
}

void BridgeDisp(Task* task) {
    const FqBridgeWork* b = BridgeOf(task);
    if (!b) return;
    kwSetTextureList(b->texList);
    // This return comes before the matrix push, so a hidden bridge leaves the stack balanced.
    if (FqBridgesHidden()) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(b->model);
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void BridgeDestruct(Task* task) {
    FqBridgeWork* b = BridgeOf(task);
    // The registered land record lies inside the block freed next, so it has to leave the land
    // system first.
    if (b && b->land.model) DynamicLandRemove(task, &b->land);
    MemFree(b, BridgeSource, 1);
    task->userData.pointer = nullptr;
}

void ObjectMsBridge(Task* task, FenquayModelId model, FenquayLandId land, CollisionShape* shapes, int count) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* b = static_cast<FqBridgeWork*>(MemCalloc(1, sizeof(FqBridgeWork), BridgeSource, 1));
    // Without a block no handlers are installed, so BridgeExec and BridgeDisp do not run for this
    // task.
    if (!b) return;
    task->userData.pointer = b;
    TaskWork* w = task->work;
    b->model = FenquayModel(model);
    b->texList = FenquayObjTexList();
    task->exec = BridgeExec;
    task->display = BridgeDisp;
    task->destructor = BridgeDestruct;
    w->mode = 0;
    // The record is copied by value because position, angles and flags are then set for this one
    // bridge; the stage's shared record stays as it was.
    b->land = *FenquayLand(land);
    b->land.flags &= ~0x3u;
    b->land.position = {w->position.x, w->position.y, w->position.z};
    b->land.angles[0] = b->land.angles[2] = 0;
    b->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    const float radius = FenquayLandRadius(land);
    // The 50 units of margin make the bridge solid before the player reaches it: a land radius of
    // 100 gives a test radius of 150.
    b->nearRadius = radius + 50.0f;
    DynamicLandAdd(FqLandFlags(0x801u, b->nearRadius), &b->land, task);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    // The land's centre is local to the model, so it is turned by the heading and then moved to
    // the placement. This happens once; a bridge moved later would still be tested at its old
    // centre.
    const KwVector c = FenquayLandCentre(land);
    kwTransformPoint(&m, &b->centre, &c, 0);
    if (shapes) ColliInit(task, shapes, count, 4);
}

void RaderExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // For the radar rotation[1] is a turning speed, not a heading. The 16-bit sum wraps at a full
    // turn, and negative speeds work too: -256 masks to 0xFF00, and 0x0100 + 0xFF00 wraps to 0.
    w->timer = static_cast<std::uint16_t>(w->timer + (w->rotation[1] & 0xFFFF));
}

void RaderDisp(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwDrawGcModel(FenquayModel(FqRaderMast));
    // The matrix still stands at the mast's foot, so this lifts the dish 74.5 above it; the turn
    // that follows affects the dish alone.
    kwTranslateMatrix(m, 0.0f, 74.5f, 0.0f);
    if (w->timer) kwRotateMatrixY(m, static_cast<Angle>(w->timer));
    kwDrawGcModel(FenquayModel(FqRaderDish));
    kwPopMatrixStack();
}

void StaticModel(Task* task, FenquayModelId model, CollisionShape* shapes, int count) {
    ComObjColliChildSetup(task, 4, FenquayObjTexList(), FenquayModel(model), shapes, count);
}

void BcolExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode != 0) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The result is the player number plus one, with 0 for nobody, hence the subtraction below.
    const int hit = PlayerInSphere(&at, w->scale.x + 10.0f);
    if (!hit) return;
    // Marking the sphere as used first makes it fire once, even where the task lives on, as the
    // first kind does.
    w->mode = 1;
    const int player = hit - 1;
    // Bit 0 of rotation[0] selects the kind; it is not used as an angle here.
    if (!(w->rotation[0] & 1)) {
        PlayerForceAction(player, 15, 0);
        return;
    }
    PlayerForceAction(player, 0x22, 0);
    if (task->setStatus) ObjectDeletePermanent(task);
    else task->exec = TaskMarkFree;
    // Only the missile's work is touched from here on, since this task has already been given up.
    // A missile already ending keeps its timer.
    if (TaskWork* mw = FenquayMissile ? FenquayMissile->work : nullptr; mw && mw->mode != FqEnding) {
        mw->mode = FqEnding;
        mw->timer = 0;
    }
}

} // namespace

// The size class is only added to the caller's bits. Callers pass the same padded radius that
// their exec tests against the player.
std::uint32_t FqLandFlags(std::uint32_t base, float radius) { return base | LandSizeClass(radius, LandSizeWide); }

bool FqBridgesHidden() {
    const TaskWork* m = FenquayMissile ? FenquayMissile->work : nullptr;
    // Hiding starts at timer 45 of either mode; with no missile the bridges stay visible.
    return m && (m->mode == FqRising || m->mode == FqLeaving) && m->timer > 44;
}

// The last argument must match the table's length: two for the straight bridges, six for the
// slope.
void ObjectMsBriLong(Task* task) { ObjectMsBridge(task, FqBriLong, FqLandBriLong, LongRails, 2); }
void ObjectMsBriShort(Task* task) { ObjectMsBridge(task, FqBriShort, FqLandBriShort, ShortRails, 2); }
void ObjectMsBriMini(Task* task) { ObjectMsBridge(task, FqBriMini, FqLandBriMini, MiniRails, 2); }
void ObjectMsBriSlope(Task* task) { ObjectMsBridge(task, FqBriSlope, FqLandBriSlope, SlopeRails, 6); }

void ObjectRader(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RaderExec;
    task->display = RaderDisp;
    task->destructor = EmptyFunc;
}

void ObjectCover(Task* task) {
    ComObjLandObjSetup(task, FenquayObjTexList(), FenquayModel(FqCover), nullptr, 0, FenquayLand(FqLandCover), 4);
}

void ObjectDammy(Task* task) { StaticModel(task, FqDammy, DammyShapes, 2); }
void ObjectCbri(Task* task) { StaticModel(task, FqCbri, CbriShapes, 1); }
void ObjectNet(Task* task) { StaticModel(task, FqNet, nullptr, 0); }
void ObjectIsland(Task* task) { StaticModel(task, FqIsland, nullptr, 0); }

void ObjectBcol(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = BcolExec;
    task->destructor = EmptyFunc;
}
