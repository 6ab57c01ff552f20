// The canyon's smaller objects: fans, signboards, plank platforms, poles,
// flags, a breakable box, a bone that can be carried and may hide a small
// animal, and the stage's lens flare with its nearest-member group. All of
// them live only in a player's half and leave by the range check.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/Lionhead.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The land slot of a standable fixture (in the task's user word).
MovableLandSlot*& SlotOf(Task* task) { return reinterpret_cast<MovableLandSlot*&>(task->userData.pointer); }

// Serves the plank and the pole, whose user word holds nothing but the land slot; the box keeps
// its slot in a BoxWork and has its own destructor.
void LandFixtureDestruct(Task* task) { LandObjectTaskRelease(task, SlotOf(task)); }

// Moves the current matrix only, so the caller pushes the stack first and adds its turns and scale
// afterwards, which then work about the object's own origin.
void Place(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
}


// ---- FAN ----------------------------------------------------------------------------------------------

int FanVariant(const TaskWork* w) { return static_cast<int>(std::trunc(std::fabs(w->scale.x))) % 2; }

void FanExec(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    const int near = PlayerInSphere(&at, 200.0f);
    // A result of 2 counts only in two-player mode, so the fan stays silent for it in a one-player
    // game.
    if (near == 1 || (near == 2 && TwoPlayerMode)) SeRequestOnTaskTimed(task, 8, 90, 15);
    // For a fan, rotation[2] is the blade's turn per frame, not a placement angle; the sum in the
    // user word is the blade's angle.
    task->userData.word += task->work->rotation[2];
}

// Base and blade both go through this transform, which keeps them aligned in their separate
// display passes.
void FanTransform(const TaskWork* w) {
    Place(w);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    // The scales are stored as an excess over 1, so 0 is the natural size. Scale y serves both x
    // and y because scale x already picks the variant.
    kwScaleCurrentMatrix(w->scale.y + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
}

void FanDisp(Task* task) {
    kwPushMatrixStack();
    FanTransform(task->work);
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().fanBase[FanVariant(task->work)].model());
    kwPopMatrixStack();
}

void FanDispLate(Task* task) {
    kwPushMatrixStack();
    FanTransform(task->work);
    // The spin comes after the shared transform, so it turns the blade about its own axis. As x
    // and y are scaled alike, the turning blade is not distorted. The mask keeps the growing sum
    // within one turn.
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(task->userData.word & 0xFFFF));
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().fanBlade[FanVariant(task->work)].model());
    kwPopMatrixStack();
}

// ---- BOARD, BOARD2, POLE ------------------------------------------------------------------------------

void BoardDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    Place(w);
    // The turns go on as z, x, y here, unlike the plank's single ZYX call; with more than one
    // angle set, another order would give another pose.
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), 0, 0, nullptr);
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // An odd whole part of scale y tips the board by a quarter turn: 1.7 is cut to 1 and tips it,
    // 2.3 is cut to 2 and does not.
    if (static_cast<int>(std::trunc(w->scale.y)) & 1) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(-0x4000));
    const KwVector s = {w->scale.x + 1.0f, w->scale.x + 1.0f, 1.0f};
    kwSetTextureList(GorrackObjTexList());
    // Scale z is a selector, not a size: -4.2 becomes 4.2, then 4, and 4 % 3 picks board 1. Taking
    // the absolute value first keeps the index from going negative.
    DrawChunkModelScaledXYZ(GorrackModels().board[static_cast<int>(std::trunc(std::fabs(w->scale.z))) % 3].model(), &s);
    kwPopMatrixStack();
}

int Board2Variant(const TaskWork* w) { return static_cast<int>(std::trunc(std::fabs(w->scale.z))) % 2; }

void Board2Exec(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    GorrackNearFlag(task->work, at, GorrackModels().board2[Board2Variant(w)].model()->radius + 10.0f);
}

void Board2Disp(Task* task) {
    const TaskWork* w = task->work;
    // These bits are global drawing state, so they are cleared again after the model; otherwise
    // later draws would inherit them.
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    Place(w);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), nullptr);
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.x + 1.0f, 1.0f);
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().board2[Board2Variant(w)].model());
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void PoleExec(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The radius follows both scales: with both at 0 it is 110.6382, with scale y at 1 it is
    // 211.2764.
    GorrackNearFlag(task->work, at, 100.6382f * (w->scale.x + 1.0f) * (w->scale.y + 1.0f) + 10.0f);
}

void PoleDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    Place(w);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // Scale x sets the thickness on both horizontal axes and scale y the length. ObjectGrPole
    // hands the same three factors to the land model, and the two must stay equal.
    const KwVector s = {w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f};
    kwSetTextureList(GorrackObjTexList());
    DrawChunkModelScaledXYZ(GorrackModels().pole.model(), &s);
    kwPopMatrixStack();
}

// ---- FLAG, FLAGLOW ------------------------------------------------------------------------------------

void FlagDrawWith(Task* task, GorrackShape* sets) {
    const TaskWork* w = task->work;
    // The flip-book of 24 frames shares one model per set in the program's
    // own data; the random start stays in the timer word for the stage's.
    kwPushMatrixStack();
    Place(w);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    kwSetTextureList(GorrackObjTexList());
    // Only the low bit of rotation[2] is used, as the choice between the two sets, so the index is
    // 0 or 1 for whatever value was placed.
    kwDrawChunkModel(sets[w->rotation[2] & 1].model());
    kwPopMatrixStack();
}

void FlagDisp(Task* task) { FlagDrawWith(task, GorrackModels().flag); }
void FlagLowDisp(Task* task) { FlagDrawWith(task, GorrackModels().flagLow); }

// Both flags are set up here and differ only in the display function. They draw in the late pass,
// and nothing is installed when the range check reports true.
void FlagStart(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->displayLate = display;
    task->work->timer = static_cast<std::uint16_t>(GorrackRandom() * 24.0f);
}

// ---- BOX -------------------------------------------------------------------------------------------------

struct BoxWork {
    // Null in a box that was created broken, as no land is claimed for it.
    MovableLandSlot* slot;
    // The mode to take at the next BoxExec, or 0xFF when no change is waiting.
    std::uint8_t pending;
};
BoxWork* BoxOf(const Task* task) { return static_cast<BoxWork*>(task->userData.pointer); }

void BoxDestruct(Task* task) {
    if (BoxWork* b = BoxOf(task)) {
        // The slot pointer lives inside the BoxWork, so it has to be released before that memory
        // is freed.
        LandObjectTaskRelease(task, b->slot);
        MemFree(b, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

// Does the one-time effects of breaking but leaves the mode to the caller, which sets it through
// the pending byte.
void BoxBreak(Task* task) {
    TaskWork* w = task->work;
    BoxWork* b = BoxOf(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    std::int32_t ground[3] = {};
    // The search starts one unit above the box's foot, and the height found goes to the crash
    // effect as the ground for its pieces.
    const float h = LandGroundHeight(at.x, at.y + 1.0f, at.z, ground);
    const KwVector v = {0.0f, 0.7f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, GorrackBoxParts(), 5, 0.8f, 0.4f, h, &v, 80);
    // The slot goes back now, once: the destructor finds it cleared.
    LandObjectTaskRelease(task, b->slot);
    // ObjectGrBox reads this state when the box is created again and then starts it broken.
    if (task->setStatus) task->setStatus->state = 1;
    SeRequest(6, task, 0, 0);
    SeSetVolume(task, -1, 100);
}

void BoxExec(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    TaskWork* w = task->work;
    BoxWork* b = BoxOf(task);
    if (!b) return;
    // A change asked for in one frame takes effect at the start of the next BoxExec. Until then
    // the mode stays 0, and BoxDisp goes on choosing the whole model.
    if (b->pending != 0xFF) {
        w->mode = b->pending;
        b->pending = 0xFF;
    }
    // A broken box stops here: no near flag, no hit test and no collision, while BoxDisp still
    // draws its remains.
    if (w->mode != 0) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    GorrackNearFlag(w, at, 36.0f);
    // The hit is read before the box registers again, so it belongs to an earlier registration.
    // The frame that breaks the box returns without registering, which takes it out of the
    // collision from then on.
    CollisionHit* hit = ColliWasHit(task) ? ColliFindPlayerHit(task) : nullptr;
    if (hit && hit->other && GorrackHunterAttackTouch(hit->other)) {
        BoxBreak(task);
        b->pending = 1;
        const int p = PlayerIndexOfTask(hit->other);
        // The index is checked because the hit may come from a task that is not one of the two
        // players.
        if (p >= 0 && p < 2) VibRequest(p, 0, 7, 3);
        return;
    }
    ColliRegister(task);
}

void BoxDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    Place(w);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(w->mode == 0 ? GorrackModels().box.model() : GorrackModels().boxBroken.model());
    kwPopMatrixStack();
}

// ---- BONE -------------------------------------------------------------------------------------------------

void BoneExec(Task* task) {
    // The half is tested before the shared carrying code, and the return keeps LionheadExec from
    // running on a task already marked to be freed.
    if (GorrackOtherHalf(&task->work->position)) {
        TaskMarkFree(task);
        return;
    }
    LionheadExec(task);
}

void BoneDisp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    Place(w);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().bone.model());
    kwPopMatrixStack();
}

// ---- EFLENSF0 ---------------------------------------------------------------------------------------------

Task* FlareGroup[6] = {};

// FlareDisp reads the other members through this group, so a flare that goes must clear its entry
// or a dangling pointer would stay behind. A flare outside the group matches no entry.
void FlareDestruct(Task* task) {
    for (Task*& slot : FlareGroup)
        if (slot == task) slot = nullptr;
}

// Left squared, since FlareDisp only compares the distances with each other. An index outside the
// camera blocks falls back to screen 0, and without a view every flare gets 0, so none counts as
// nearer.
float CameraDistanceSq(const TaskWork* w) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return 0.0f;
    const float dx = w->position.x - view->pos.x, dy = w->position.y - view->pos.y, dz = w->position.z - view->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

void FlareDisp(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // Whether flares show at all depends on the first player alone, even with two players.
    if (!p || !GorrackFlareShows(p->position.y, p->position.x, p->position.z)) return;
    const bool member = std::find(std::begin(FlareGroup), std::end(FlareGroup), task) != std::end(FlareGroup);
    if (member) {
        // A member gives way to one strictly nearer: at distances 50 and 30 the squares are 2500
        // and 900, and only the second draws. At equal distances both draw. A flare outside the
        // group skips the comparison.
        const float mine = CameraDistanceSq(task->work);
        for (Task* other : FlareGroup)
            if (other && other != task && other->work && CameraDistanceSq(other->work) < mine) return;
    }
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    LensFlareDraw(&at);
}

} // namespace

bool GorrackFlareShows(float playerY, float playerX, float playerZ) {
    if (playerY >= GorrackHalfHeight) return true;
    const float dx = playerX - GorrackShaftX, dz = playerZ - GorrackShaftZ;
    // 4900 is the square of a radius of 70 round the shaft, the edge included: offsets of 42 and
    // 56 give 1764 + 3136 = 4900 and still show the flare. The height comes first in the
    // parameters, before x and z.
    return dx * dx + dz * dz <= 4900.0f;
}

// 0 is whole and 1 broken; a missing task reads as whole. As the pending byte is applied later, a
// box just hit still reports 0 until its next BoxExec.
int GorrackBoxMode(const Task* task) { return task && task->work ? task->work->mode : 0; }

void ObjectGrFan(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    task->exec = FanExec;
    task->display = FanDisp;
    task->displayLate = FanDispLate;
    task->userData.word = 0;
}

void ObjectGrBoard(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    task->exec = GorrackPlainExec;
    task->display = BoardDisp;
}

void ObjectGrBoard2(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    const TaskWork* w = task->work;
    task->exec = Board2Exec;
    task->display = Board2Disp;
    task->destructor = LandFixtureDestruct;
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    // The land takes the same variant, scale and angles as Board2Disp; if either side changes
    // alone, hunters stand beside the plank they see.
    SlotOf(task) = GorrackLandClaim(task, GorrackModels().board2Land[Board2Variant(w)],
                                    {w->scale.x + 1.0f, w->scale.x + 1.0f, 1.0f}, angles, 0x40000001u, "plank");
}

void ObjectGrPole(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    const TaskWork* w = task->work;
    task->exec = PoleExec;
    task->display = PoleDisp;
    task->destructor = LandFixtureDestruct;
    // Only the turn about y is passed on, as PoleDisp applies no other.
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    SlotOf(task) = GorrackLandClaim(task, GorrackModels().poleLand, {w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.x + 1.0f},
                                    angles, 1u, "pole");
}

void ObjectGrFlag(Task* task) { FlagStart(task, FlagDisp); }
void ObjectGrFlagLow(Task* task) { FlagStart(task, FlagLowDisp); }

void ObjectGrBox(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    auto* b = static_cast<BoxWork*>(MemCalloc(1, sizeof(BoxWork), __FILE__, __LINE__));
    // Nothing is installed before the memory is there, so the box functions do not run on a task
    // without its BoxWork.
    if (!b) return;
    TaskWork* w = task->work;
    task->userData.pointer = b;
    task->exec = BoxExec;
    task->display = BoxDisp;
    task->destructor = BoxDestruct;
    // Has to be set by hand: the zeroed memory would read as a waiting mode 0, and the first
    // BoxExec would make a broken box whole again.
    b->pending = 0xFF;
    // A box broken once stays broken (no placement status: whole).
    if (task->setStatus && task->setStatus->state != 0) {
        // Leaves before the land claim and the collision setup, so a broken box can be walked
        // through and its slot stays null.
        w->mode = 1;
        return;
    }
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    b->slot = GorrackLandClaim(task, GorrackModels().boxLand, {1.0f, 1.0f, 1.0f}, angles, 0x40000001u, "box");
    const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, 9.0f, 0.0f}, 11.0f, 12.0f, 10.0f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    w->mode = 0;
}

void ObjectGrBone(Task* task) {
    if (GorrackHalfAndRange(task)) return;
    TaskWork* w = task->work;
    task->exec = BoneExec;
    task->display = BoneDisp;
    task->destructor = ComObjWorkFree;
    // For the bone, rotation[2] carries an id in its low byte and is no angle, which is why
    // BoneDisp turns the model about y only.
    w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    static const CollisionShape shapes[3] = {
        {0, ColliFormCylinder, 0x70, 0, 0x2400, {0, 2, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x27, 0, 0x2000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 3.8f, 0, 0, 0, 0, 0, 0}};
    ColliInit(task, shapes, 3, 4);
    if (task->velocityWork) ObjectSetHoldClass(w, 10);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (ComObjWork* physics = ComObjWorkAlloc(&at)) {
        physics->groundBounce = 0.39f;
        physics->flags |= ComObjMayRest;
        // The physics block hangs on the task's extra work, and ComObjWorkFree, set as the
        // destructor above, gives it back. If the allocation fails, the field is left as it was.
        task->extraWork = reinterpret_cast<ExtraWork*>(physics);
    }
    w->subMode = 0;
    TaskSetCarryAngle(task, 0xD80);
}

void ObjectGrLensFlare(Task* task) {
    task->exec = EmptyFunc;
    task->displayLate = FlareDisp;
    task->destructor = FlareDestruct;
    // An odd rotation[0] asks for a place in the group. When all six are taken the flare gets none
    // and is then drawn without regard to the others.
    if (!(task->work->rotation[0] & 1)) return;
    for (Task*& slot : FlareGroup)
        if (!slot) {
            slot = task;
            return;
        }
}
