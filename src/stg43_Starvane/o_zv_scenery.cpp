// Stage 43's scenery: the floating platforms (with an optional side piece),
// the rail gates that light while their cart carries the player, the bobbing
// end signs, the flowing indicators; and the launch arc of the second cart,
// which throws the player to the stage's landing point.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg43_Starvane/LandNearActive.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <cmath>

namespace {

// 65536 / (2 * pi), rounded; turns radians into angle units.
constexpr double ArcUnitsPerRadian = 10430.38;
const CollisionShape SignShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 20.0f, 0, 0, 0, 0, 0, 0};

// Node and model share one block, and the node points at the model beside it, so both live and end
// together. The block is kept in velocityWork.
struct ZvLandWork {
    KwObject node;
    KwBasicModel model;
};
ZvLandWork* ZvLandWorkOf(const Task* task) { return reinterpret_cast<ZvLandWork*>(task->velocityWork); }

// The object's land node over its own copy of the model, entered as dynamic land.
bool ZvLandEnter(Task* task, const LandBoxModel& box, std::uint32_t nodeFlags, const char* source, int line) {
    // On false the callers return before setting their handlers, so no display or destructor runs
    // on an object without land.
    auto* land = static_cast<ZvLandWork*>(MemCalloc(1, sizeof(ZvLandWork), source, line));
    if (!land) return false;
    const TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(land);
    land->model = box.model;
    // The copy has to come before the lines below, which replace the flags, model pointer, scale,
    // angles and links taken over from it.
    land->node = box.node;
    land->node.flags = nodeFlags;
    land->node.model = &land->model;
    land->node.form = KwModelForm::Basic;
    land->node.scale = {1.0f, 1.0f, 1.0f};
    land->node.angles[0] = land->node.angles[2] = 0;
    // Only the yaw is taken over, because these objects use rotation[0] for other things or leave
    // it out when drawing.
    land->node.angles[1] = w->rotation[1];
    land->node.position = {w->position.x, w->position.y, w->position.z};
    land->node.child = land->node.sibling = nullptr;
    DynamicLandAdd(1u | LandSizeClass(land->model.radius + 15.0f, LandSizeWide), &land->node, task);
    return true;
}

// Removes the land entry before freeing the block that holds its node. Clearing the pointer makes
// a second call do nothing.
void ZvLandFree(Task* task, const char* source, int line) {
    if (ZvLandWork* land = ZvLandWorkOf(task)) {
        if (land->node.model) DynamicLandRemove(task, &land->node);
        MemFree(land, source, line);
        task->velocityWork = nullptr;
    }
}

// Swings between white and a dark grey, with the sine moved from -1..1 to a blend of 0..1. The
// caller sets the pace by the angle it passes.
std::uint32_t Pulse(std::uint32_t angle) {
    return ColorLerp(0xFFFFFFFFu, 0xFF101010u, (kwGetSine(static_cast<Angle>(angle)) + 1.0f) * 0.5f);
}

// ---- STAGE ----

void ZvStageDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwPushMatrixStack();
    EpDrawModel(&models.stageBody.model);
    // At 768 units a frame the light pulses about once in 85 frames.
    EpDrawModelColor(&models.stageLight.model, Pulse(ClockFrameCount * 768u));
    // Here rotation[0] is no angle: its low bit says whether the platform has the side piece.
    // ZvStageInit tests the same bit before it makes the land for that piece.
    if (w->rotation[0] & 1) {
        kwRotateMatrixYOrCurrent(models.stageSideNode.angles[1], nullptr);
        EpDrawModel(&models.stageSide.model);
    }
    kwPopMatrixStack();
    kwPopMatrixStack();
}

void ZvStageDestructor(Task* task) { ZvLandFree(task, "o_zv_stage", 165); }

// ---- GATE ----

void ZvGateDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    // The mask keeps the shift within 0 to 511 for a falling counter too: -8 gives 504. At 8 per
    // update the pattern repeats after 64 updates.
    const auto shift = static_cast<std::int16_t>(ZvGateOf(task)->counter & 0x1FF);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    // Lit while its cart carries the player.
    if (w->mode != 0) EpDrawModelColor(&models.gateFrame.model, 0xFF60FF60u);
    else EpDrawModel(&models.gateFrame.model);
    EpDrawModelUV(&models.gateField.model, shift, shift);
    kwPopMatrixStack();
}

void ZvGateDestructor(Task* task) { ZvLandFree(task, "o_zv_gate", 151); }

// ---- SIGNEND, INDCTR ----

void SignEndZvDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    // The sign rides 5 units up and down, once in about 171 frames. Only the drawing moves; the
    // stored position, which the collision relies on, stays.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x,
                      w->position.y + 5.0f * kwGetSine(static_cast<Angle>(ClockFrameCount * 384u)), w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], kwGetCurrentMatrix());
    EpDrawModel(&models.sign.model);
    kwTranslateCurrentMatrixByVector(&models.signArrowPlace);
    // scale.x counts quarter turns of the arrow, with any fraction dropped: 1.9 turns it by
    // 0x4000.
    kwRotateMatrixZOrCurrent(static_cast<std::int32_t>(w->scale.x) * 0x4000, nullptr);
    EpDrawModelColor(&models.signArrow.model, Pulse(ClockFrameCount * 4096u));
    kwPopMatrixStack();
}

void IndctrDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    // scale.x chooses the model pair: below 1 the first, otherwise the second.
    const int variant = w->scale.x < 1.0f ? 0 : 1;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&models.indctrRoot[variant].model);
    // Moves the texture by 16 a frame and wraps at 512, so the flow repeats every 32 frames.
    EpDrawModelUV(&models.indctrChild[variant].model, 0, static_cast<std::int16_t>((ClockFrameCount * 16u) & 0x1FFu));
    kwPopMatrixStack();
}

// ---- The launch arc ----

void VorbJumpFree(Task* task) {
    if (VorbJumpWork* j = VorbJumpWorkOf(task)) {
        // Mode 2 means in flight. If the task ends in the middle of the arc the player must still
        // be let go; after a normal landing the mode is 0, and the action is not forced a second
        // time.
        if (task->work->mode == 2 && PlayerTaskWorks[j->player]) PlayerForceAction(j->player, 15, 0);
        MemFree(j, "o_zv_vorbjump", 181);
        task->velocityWork = nullptr;
    }
}

// Moves the player along the arc one frame per update, then hands him back with the speed he has
// at the end. It keeps just a frame counter, so an update that is skipped simply holds him in
// place.
void VorbJumpExec(Task* task) {
    TaskWork* w = task->work;
    VorbJumpWork* j = VorbJumpWorkOf(task);
    const int p = j->player;
    CharacterWork* cw = PlayerCharacterWorks[p];
    // Mode 0 arrives here after a landing or a refused start. The task is given over to TaskFree,
    // which runs in its place on the next update.
    if (StageCleared || w->mode == 0 || !PlayerTaskWorks[p] || !cw || (cw->powerFlags & PlayerPowerDead)) {
        task->exec = TaskFree;
        return;
    }
    // The task's flag bit 1: made during a time stop, it flies through it.
    if (FrozenPlayersMask) {
        if (!(task->userData.word & 2)) return;
    } else {
        // The exemption ends with the time stop it was made in, so a later stop holds this arc as
        // well.
        task->userData.word &= ~static_cast<std::intptr_t>(2);
    }
    // Frames 0 to flightFrames are both included, so the player is placed flightFrames + 1 times.
    if (j->frame <= j->flightFrames) {
        const auto f = static_cast<float>(j->frame);
        // Worked out from the fixed start point each time, so no rounding error builds up. With vy
        // 10 and gravity 0.5, frame 20 is 200 - 100 = 100 units above the start.
        const KwVector point = {w->position.x + f * j->vx, w->position.y + j->vy * f - 0.5f * j->gravity * f * f,
                                w->position.z + f * j->vz};
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, point.x, point.y, point.z);
        kwRotateMatrixY(&m, j->heading + 0x4000);
        // Half the present rising speed with its sign turned, so the tilt is milder than the true
        // path, level at the top and reversed on the way down.
        const float climb = -0.5f * (j->vy - j->gravity * f);
        kwRotateMatrixZ(&m, static_cast<Angle>(std::atan2(climb, std::sqrt(j->vx * j->vx + j->vz * j->vz)) *
                                               ArcUnitsPerRadian));
        // CalcAngleFromMatrix is given no matrix and works on the current one, so m is put on the
        // stack just for the call.
        kwPushMatrixStack();
        *kwGetCurrentMatrix() = m;
        KwAngles angles = {};
        CalcAngleFromMatrix(&angles);
        kwPopMatrixStack();
        TaskWork* pw = PlayerTaskWorks[p];
        pw->rotation[0] = static_cast<std::int32_t>(angles.x);
        pw->rotation[1] = 0x8000 - static_cast<std::int32_t>(angles.y);
        pw->rotation[2] = static_cast<std::int32_t>(angles.z);
        PlayerSetPosition(p, point.x, point.y, point.z);
        ++j->frame;
        return;
    }
    PlayerForceAction(p, 15, 0);
    // frame is flightFrames + 1 by now, so the falling speed carries on from the last placed point
    // without a jump.
    PlayerSetVelocity(p, j->vx, j->vy - j->gravity * static_cast<float>(j->frame), j->vz);
    // Makes the next update end the task, and tells VorbJumpFree that the player has already been
    // released.
    w->mode = 0;
}

// Each early return leaves exec alone, so the start is tried again on the next update until the
// stage is cleared no longer, the player exists and memory is had.
void VorbJumpStart(Task* task) {
    if (StageCleared) return;
    TaskWork* w = task->work;
    // The timer field carries the player's number; anything above 1 falls back to player 0.
    const int p = w->timer < 2 ? w->timer : 0;
    CharacterWork* cw = PlayerCharacterWorks[p];
    if (!PlayerTaskWorks[p] || !cw) return;
    auto* j = static_cast<VorbJumpWork*>(MemCalloc(1, sizeof(VorbJumpWork), "o_zv_vorbjump", 105));
    if (!j) return;
    // Stored together with the destructor before the arc is computed, so the block is freed also
    // when there is no flight.
    task->velocityWork = reinterpret_cast<VelocityWork*>(j);
    task->exec = VorbJumpExec;
    task->destructor = VorbJumpFree;
    j->player = p;
    const KwVector start = {w->position.x, w->position.y, w->position.z};
    const KwVector target = {w->scale.x, w->scale.y, w->scale.z};
    if (!VorbJumpArc(start, target, cw->physics.weight, j)) {
        // No gravity, no flight: the player is only let go.
        PlayerForceAction(p, 15, 0);
        // VorbJumpExec is already in place and ends the task when it sees this mode.
        w->mode = 0;
        return;
    }
    w->mode = 2;
    PlayerForceAction(p, 9, 0);
}

} // namespace

// The gate's counter lives in the task's userData, because velocityWork is taken by the land
// block.
ZvGateView* ZvGateOf(Task* task) { return TaskWorkView<ZvGateView>(&task->userData); }

void ZvStageInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    Stage43ModelSet& models = Stage43Models();
    if (!ZvLandEnter(task, models.stageLand, 0x14u, "o_zv_stage", 90)) return;
    TaskWork* w = task->work;
    task->exec = LandNearActiveExec;
    task->display = ZvStageDisplay;
    task->destructor = ZvStageDestructor;
    w->mode = 0;
    // The side piece gets its land as a child task at the same position, turned by its node's yaw
    // on top of the platform's, which matches how ZvStageDisplay draws it.
    if (w->rotation[0] & 1)
        if (Task* side = ComObjLandChildCreate2(task, &models.stageSideNode, 0))
            if (side->work) {
                side->work->position = w->position;
                side->work->rotation[1] = w->rotation[1] + models.stageSideNode.angles[1];
            }
}

void ZvGateInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!ZvLandEnter(task, Stage43Models().gateLand, 0x17u & ~3u, "o_zv_gate", 90)) return;
    task->exec = ZvGateExec;
    task->display = ZvGateDisplay;
    task->destructor = ZvGateDestructor;
    task->work->mode = 0;
    ZvGateOf(task)->counter = 0;
}

void ZvGateExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ZvGateView* g = ZvGateOf(task);
    // scale.x ties the gate to a cart: 1 or more means cart 1, less means cart 0. It also sets
    // which way the field pattern flows.
    if (w->scale.x >= 1.0f) {
        g->counter -= 8;
        w->mode = static_cast<std::uint8_t>(CartRidingFlags[1] != 0);
    } else {
        g->counter += 8;
        w->mode = static_cast<std::uint8_t>(CartRidingFlags[0] != 0);
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 50.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    const float where[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(17, where, task, 1, 30, 30);
}

void SignEndZvInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = SignEndZvDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &SignShape, 1, 4);
}

void IndctrInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = IndctrDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
}

// Runs the arc in a scratch block and copies over what this task needs. Gravity is stored in
// either case, but on false the speeds, the frame count and the heading are left untouched.
bool VorbJumpArc(const KwVector& start, const KwVector& target, float gravity, VorbJumpWork* out) {
    TavikJumpWork arc = {};
    const bool flies = TavikJumpArc(start, target, gravity, &arc);
    out->gravity = gravity;
    if (!flies) return false;
    out->vx = arc.vx;
    out->vy = arc.vy;
    out->vz = arc.vz;
    out->flightFrames = arc.flightFrames;
    out->heading = arc.heading;
    out->frame = 0;
    return true;
}

VorbJumpWork* VorbJumpWorkOf(const Task* task) {
    return task ? reinterpret_cast<VorbJumpWork*>(task->velocityWork) : nullptr;
}

// Only packs the request into the work: the start in position, the target in scale and player 0 in
// timer. VorbJumpStart reads these fields on its first run and computes the flight there. Returns
// null if the task or its work cannot be had.
Task* VorbJumpCreate(const KwVector* start) {
    Task* task = TaskCreate(2, VorbJumpStart, "ObjectVorbJump");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->position = {start->x, start->y, start->z};
    w->scale = {VorbJumpTarget.x, VorbJumpTarget.y, VorbJumpTarget.z};
    w->timer = 0;
    // Sets bit 1 when a time stop is already on, which is what lets VorbJumpExec go on flying
    // through it.
    task->userData.word = FrozenPlayersMask ? 2 : 0;
    return task;
}
