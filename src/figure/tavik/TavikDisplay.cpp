// The speed family's display: the posed model with its level of detail, the
// node callbacks that record the body points and the attachment matrices, the
// upgrade attachments, the ground shade, the late passes, the afterimage and
// the destructor.
#include "src/figure/tavik/TavikInternal.h"
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// ---- Node roles ----------------------------------------------------------------------------

// The slots of one role per member: the lead's and the rival's full, medium and
// low models, the pink girl's and the metal double's one model (-1: none).
struct TavikRole {
    // Index 0 is the full model, 1 the medium and 2 the low one; whichever detail level is drawn,
    // its node fills the same role.
    int lead[3];
    int rival[3];
    int pink;
    int metal;
};

enum TavikRoleIndex {
    RoleHand1, RoleBodyTurn, RoleArm, RoleOtherArm, RolePoint4, RolePoint5, RoleRightHand, RoleLeftHand,
    RoleFoot1, RoleFoot2, RoleCount
};
// The rows must stay in the order of TavikRoleIndex, because the role number is the index.
const TavikRole TavikRoles[RoleCount] = {
    {{1, 32, 49}, {66, 105, 124}, 396, 419},   // hand point 1
    {{2, 33, 50}, {67, 106, 125}, 397, 419},   // body turn
    {{17, 44, 61}, {82, 117, 136}, 412, 434},  // arm turn
    {{18, 45, 62}, {83, 118, 137}, 413, 435},  // other arm turn
    {{3, 34, 51}, {68, 107, 126}, 398, 421},   // point 4
    {{8, 37, 54}, {73, 110, 129}, 403, 425},   // point 5
    {{15, 42, 59}, {80, 115, 134}, 410, 432},  // right hand
    {{16, 43, 60}, {81, 116, 135}, 411, 433},  // left hand
    {{9, 38, 55}, {74, 111, 130}, 404, 426},   // foot 1
    {{10, 39, 56}, {75, 112, 131}, 405, 427},  // foot 2
};

// The saved matrices the attachments draw at.
enum TavikSaved { SaveA, SaveB, SaveC, SaveD, SaveE, SaveF, SaveG, SaveH, SaveI, SaveJ, SaveCount };
// Some slots also appear in the role table: the rival's 74 and 75 are both foot points and places
// where flames are drawn.
const TavikRole TavikMatrixRoles[SaveCount] = {
    {{23, 46, 63}, {88, 121, 140}, 416, 440},  // A
    {{24, 47, 64}, {89, 122, 141}, 417, 441},  // B
    {{11, 40, 57}, {-1, -1, -1}, -1, -1},      // C
    {{12, 41, 58}, {77, 114, 133}, 407, 429},  // D
    {{-1, -1, -1}, {76, 113, 132}, -1, 428},   // E
    {{-1, -1, -1}, {74, 111, 130}, -1, -1},    // F (the rival's feet)
    {{-1, -1, -1}, {75, 112, 131}, -1, -1},    // G
    {{-1, -1, -1}, {90, 119, 138}, -1, -1},    // H (the rival's jets)
    {{-1, -1, -1}, {91, 120, 139}, -1, -1},    // I
    {{-1, -1, -1}, {-1, -1, -1}, -1, 418},     // J (the metal double's body root)
};

// One state is shared by all drawing of this family and is pointed at one player at a time. The
// saved matrices stay valid after tw is cleared, and NoctelLatePass reads them later.
struct TavikDrawState {
    TavikWork* tw;
    BodyPointFrame frame;
    KwMatrix saved[SaveCount];
};
TavikDrawState TavikDrawing = {};

bool TavikRoleMatches(const TavikRole& role, const TavikWork* tw, const KwObject* node) {
    // Nodes are recognised by address, and a slot of -1 never matches.
    auto is = [node](int slot) { return slot >= 0 && PlayerSlotModel(slot) == node; };
    switch (tw->modelKind) {
    case TavikKindPink: return is(role.pink);
    case TavikKindMetal: return is(role.metal);
    default: {
        // Kinds other than pink and metal are told apart by characterId: zero uses the lead's
        // slots, nonzero the rival's.
        const int* slots = tw->characterId != 0 ? role.rival : role.lead;
        return is(slots[0]) || is(slots[1]) || is(slots[2]);
    }
    }
}

// The hand point's extra node: the first child of the second model.
bool TavikSecondModelChild(const TavikWork* tw, const KwObject* node) {
    if (tw->modelKind == TavikKindMetal) return false;
    const int slot = tw->modelKind == TavikKindPink ? 401 : tw->characterId != 0 ? 71 : 6;
    const KwObject* second = PlayerSlotModel(slot);
    return second && second->child == node;
}

// Points go to entries 0 to 6 and axes to 11 to 19. Each hand has two axes; for entries 2 to 6 the
// axis is stored 13 places further on, so point 4 pairs with axis 17.
void TavikRecordPoint(int entry) { TavikDrawing.tw->bodyPoints[entry] = TavikDrawing.frame.Point(); }
void TavikRecordAxis(int entry, KwVector axis) { TavikDrawing.tw->bodyPoints[entry] = TavikDrawing.frame.Axis(axis); }

Angle TavikHeldTurn(const TavikWork* tw) {
    return TaskCarryAngle(tw->heldObject);
}

void TavikActRole(int role) {
    TavikWork* tw = TavikDrawing.tw;
    const TaskWork* work = PlayerTaskWorkAt(tw->playerNumber);
    switch (role) {
    case RoleHand1:
        TavikRecordPoint(6);
        TavikRecordAxis(19, {1.0f, 0.0f, 0.0f});
        break;
    case RoleBodyTurn:
        // The turn applies to the running action alone; a zero angle skips the matrix work.
        if (work && work->mode == 1 && tw->bodyTurnAngle != 0) kwRotateMatrixXOrCurrent(tw->bodyTurnAngle, nullptr);
        break;
    case RoleArm:
    case RoleOtherArm:
        // The arms turn by the same carry angle in opposite directions, so they close on the held
        // object from both sides.
        if (work && (work->flags & PlayerStatusHolding))
            kwRotateMatrixXOrCurrent(role == RoleArm ? TavikHeldTurn(tw) : -TavikHeldTurn(tw), nullptr);
        break;
    case RolePoint4:
        TavikRecordPoint(4);
        TavikRecordAxis(17, {1.0f, 0.0f, 0.0f});
        break;
    case RolePoint5:
        TavikRecordPoint(5);
        TavikRecordAxis(18, {1.0f, 0.0f, 0.0f});
        break;
    case RoleRightHand:
        TavikRecordPoint(0);
        TavikRecordAxis(11, {0.0f, 0.0f, 1.0f});
        TavikRecordAxis(13, {0.0f, -1.0f, 0.0f});
        break;
    case RoleLeftHand:
        TavikRecordPoint(1);
        // The left hand records the opposite z direction to the right hand, while the downward
        // axis is the same for both.
        TavikRecordAxis(12, {0.0f, 0.0f, -1.0f});
        TavikRecordAxis(14, {0.0f, -1.0f, 0.0f});
        break;
    case RoleFoot1:
        TavikRecordPoint(2);
        TavikRecordAxis(15, {-1.0f, 0.0f, 0.0f});
        break;
    case RoleFoot2:
        TavikRecordPoint(3);
        TavikRecordAxis(16, {-1.0f, 0.0f, 0.0f});
        break;
    default:
        break;
    }
}

void TavikNodeRoles(KwObject* node) {
    TavikWork* tw = TavikDrawing.tw;
    // No player is set outside TavikDisplay, so a node reached then records nothing.
    if (!tw) return;
    for (int role = 0; role < RoleCount; ++role) {
        const bool match = TavikRoleMatches(TavikRoles[role], tw, node) ||
                           (role == RoleHand1 && TavikSecondModelChild(tw, node));
        if (!match) continue;
        TavikActRole(role);
        // The metal double's body turn shares the hand point's node.
        if (role == RoleHand1 && tw->modelKind == TavikKindMetal) TavikActRole(RoleBodyTurn);
        // A node acts in its first matching role only, so the order of the roles decides if a node
        // could match twice.
        break;
    }
    // This pass is separate from the roles because one node may need both, as the rival's feet do.
    for (int saved = 0; saved < SaveCount; ++saved)
        if (TavikRoleMatches(TavikMatrixRoles[saved], tw, node))
            kwCopyCurrentMatrix(&TavikDrawing.saved[saved]);
    // The jets are drawn after every player's display: this one is kept with the player.
    if (TavikRoleMatches(TavikMatrixRoles[SaveJ], tw, node)) kwCopyCurrentMatrix(&tw->jetMatrix);
}

} // namespace

void TavikNodeCallback(KwObject* node) { TavikNodeRoles(node); }
void NoctelNodeCallback(KwObject* node) { TavikNodeRoles(node); }
void YsaNodeCallback(KwObject* node) { TavikNodeRoles(node); }
void MetalTavikNodeCallback(KwObject* node) { TavikNodeRoles(node); }

// ---- Model choice ------------------------------------------------------------------------------

int TavikDetailModel(int model, float distance, bool posed) {
    // The victory pose is always shown with the model it was given.
    if (posed) return model;
    const int medium = model == 0 ? 31 : model == 65 ? 104 : -1;
    const int low = model == 0 ? 48 : model == 65 ? 123 : -1;
    // Reduced models exist only for 0 and 65, and both levels must be loaded; otherwise the given
    // model is kept.
    if (medium < 0 || !PlayerSlotModel(medium) || !PlayerSlotModel(low)) return model;
    // At distance 160 the low model is drawn, at 120 the medium one. At exactly 100 the full model
    // is drawn, or the medium one in a two-player game.
    if (distance > 150.0f) return low;
    if (distance > 100.0f) return medium;
    return TwoPlayerMode ? medium : model;
}

const MotionLinkRow* TavikDrawRow(const PlayerMotionState* state, int row) {
    const MotionLinkRow* link = PlayerMotionRow(state, row);
    // The row its motion number names: a number past the table draws the row's own motion.
    const MotionLinkRow* named = link ? PlayerMotionRow(state, link->motionNumber) : nullptr;
    return named ? named : link;
}

namespace {

bool TavikPoseShows(int player) { return VictoryPoseMask && (VictoryPoseMask & (1u << player)); }
// With a mask of 2, player 1 is posed and player 0 is hidden. With a mask of 0 neither test is
// true, so normal play is unaffected.
bool TavikPoseShowsOther(int player) { return VictoryPoseMask && !(VictoryPoseMask & (1u << player)); }
// Bit 2 of the timer hides the body for two counts out of four: 0 and 1 show it, 2 and 3 do not.
bool TavikBlinking(const TaskWork* work) { return (work->timer & 2) && !VictoryPoseMask; }

// Translate, rotate and scale to the player; the rolled body squashed on the ground.
void TavikPlace(const TaskWork* work, const TavikWork* tw) {
    const KwVector at = {work->position.x, work->position.y, work->position.z};
    kwTranslateCurrentMatrixByVector(&at);
    // In the victory pose only the heading is applied, so the player stands upright whatever slope
    // the pose began on.
    if (TavikPoseShows(tw->playerNumber)) {
        kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    } else {
        // The order z, x, y must be kept, since matrix rotations do not commute. TavikAfterimage
        // uses the same order so that its image lines up with the body.
        kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
        kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
        // Row 11 is the spin charge. The body is lowered by 1, then tilted about a point 5 units
        // up: the shift to that point, the turn and the shift back belong together.
        if (tw->motion.currentRow == 11 && TavikGrounded(work)) {
            KwMatrix* m = kwGetCurrentMatrix();
            kwTranslateMatrix(m, 0.0f, -1.0f, 0.0f);
            kwTranslateMatrix(m, 0.0f, 5.0f, 0.0f);
            kwRotateMatrixZOrCurrent(0x2000, nullptr);
            kwTranslateMatrix(m, 0.0f, -5.0f, 0.0f);
            kwScaleCurrentMatrix(0.7f, 1.1f, 0.8f);
        }
    }
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

// The row drawn and its model: row 30 (the ball) while in ball form on some frames.
int TavikShownRow(const TaskWork* work, const TavikWork* tw) {
    // The mask 0x11 tests bits 1 and 16 of the charge count. Counts 2 and 32 show the normal row,
    // 3 shows the ball, and 16 to 31 show it without flicker.
    if ((work->flags & TavikBall) && tw->modelKind != TavikKindMetal && (tw->chargeFrames & 0x11)) return 30;
    return tw->motion.currentRow;
}

void TavikDrawBody(const TaskWork* work, TavikWork* tw, bool shade, float distance) {
    const MotionLinkRow* stand = PlayerMotionRow(&tw->motion, 0);
    // If the mini-event pose has drawn the body, nothing more is drawn here.
    if (stand && OnFootDrawMiniEventPose(work, tw, PlayerSlotModel(stand->modelNumber))) return;
    const int row = TavikShownRow(work, tw);
    const MotionLinkRow* link = PlayerMotionRow(&tw->motion, row);
    if (!link) return;
    int model = link->modelNumber;
    if (shade) {
        // The shade always prefers the low model, whatever the distance, and keeps the row's own
        // model if the low one is not loaded.
        const int low = model == 0 ? 48 : model == 65 ? 123 : -1;
        if (low >= 0 && PlayerSlotModel(low)) model = low;
    } else {
        model = TavikDetailModel(model, distance, TavikPoseShows(tw->playerNumber));
    }
    OnFootDrawPosed(tw->motion, PlayerSlotModel(model), row);
}

// Overwrites the current matrix, so the caller must have pushed the stack first. With tree set the
// children are drawn too; otherwise just the node's own model.
void TavikDrawAt(TavikSaved saved, int slot, bool tree) {
    KwObject* object = PlayerSlotModel(slot);
    if (!object) return;
    *kwGetCurrentMatrix() = TavikDrawing.saved[saved];
    if (tree) kwDrawChunkObject(object);
    else if (object->model) kwDrawChunkModel(static_cast<KwModel*>(object->model));
}

void TavikAttachments(const TavikWork* tw) {
    if (!kwPushMatrixStack()) return;
    const std::uint32_t bits = tw->upgradeBits;
    // Either bit shows the attachment, and bit 0x8 picks slot 25 over 100 when both are set.
    if (bits & 0x40008) TavikDrawAt(SaveB, (bits & 0x8) ? 25 : 100, false);
    if (bits & 0x10) TavikDrawAt(SaveA, 26, false);
    if (bits & 0x4) TavikDrawAt(SaveA, 27, true);
    if (bits & 0x1) {
        TavikDrawAt(SaveD, 14, true);
        TavikDrawAt(SaveC, 13, true);
    }
    if (bits & 0x10000) {
        TavikDrawAt(SaveD, 79, true);
        TavikDrawAt(SaveE, 78, true);
    }
    kwPopMatrixStack();
}

KwObject* TavikDeformedNode(const TavikWork* tw) {
    if (!tw->deformer) return nullptr;
    // Kinds other than lead and pink share slot 86. The deformed node is the first child of the
    // slot's model.
    const int slot = tw->modelKind == TavikKindLead ? 21 : tw->modelKind == TavikKindPink ? 414 : 86;
    KwObject* holder = PlayerSlotModel(slot);
    return holder ? holder->child : nullptr;
}

bool TavikCulled(const TaskWork* work, const TavikWork* tw) {
    // The view test applies only when another player's screen is being drawn; on their own screen
    // a player is not culled by it. The 50.0 leaves a margin around the position.
    if (SplitScreen && CameraCurrentScreen != tw->playerNumber) {
        const KwVector at = TavikPos(work);
        if (CameraOutOfView(&at, 50.0f)) return true;
    }
    return TavikPoseShowsOther(tw->playerNumber);
}

void TavikReleaseList(TexList* list) {
    if (!list) return;
    // The textures are released before the list that describes them is freed.
    TexListRelease(list);
    MemFree(list, TavikSourceFile, 600);
}

struct TavikKeeperWork {
    TexList* list;
    std::intptr_t updates;
};

// Textures released by a destructor on stage 3 and loaded again for the
// player that takes the slot: owned by a task that ends with the stage.
void TavikReloadHolderEnd(Task* task) {
    TavikReleaseList(static_cast<TexList*>(task->userData.pointer));
    task->userData.pointer = nullptr;
}

// The task has no work of its own per update; it exists so that its destructor releases the
// textures.
void TavikReloadHolderExec(Task*) {}

// Afterimages draw from the member's textures for their 20 updates: a
// member that ends hands its list to a keeper that releases it once the last
// of them is gone (or at the stage end, with every task).
constexpr std::intptr_t TavikAfterimageLife = 20;

void TavikTextureKeeperExec(Task* task) {
    auto* keeper = TaskWorkView<TavikKeeperWork>(task->auxWork);
    // The count is raised before the test, so updates 1 to 20 keep the textures and update 21 ends
    // the keeper.
    if (++keeper->updates > TavikAfterimageLife) TaskMarkFree(task);
}

void TavikTextureKeeperEnd(Task* task) {
    auto* keeper = TaskWorkView<TavikKeeperWork>(task->auxWork);
    TavikReleaseList(keeper->list);
    keeper->list = nullptr;
}

void TavikKeepTexturesForAfterimages(TexList* list) {
    if (!list) return;
    Task* keeper = TaskCreateWithWork(3, "TavikTextureKeeper", TavikTextureKeeperExec, TaskWithAuxWork);
    // Without a keeper the list is released at once, since nothing else would own it any longer.
    if (!keeper) return TavikReleaseList(list);
    *TaskWorkView<TavikKeeperWork>(keeper->auxWork) = {list, 0};
    keeper->destructor = TavikTextureKeeperEnd;
}

} // namespace

// The trail of a ground combo step (with the trail upgrades, once an update of
// the step): the step's pose left behind where the player stands, to fade.
void TavikComboTrailEffectCreate(int player) {
    Task* self = PlayerTaskAt(player);
    TavikWork* tw = self ? TavikWorkOf(self) : nullptr;
    if (!tw || !self->work) return;
    const int row = tw->motion.currentRow;
    const MotionLinkRow* link = PlayerMotionRow(&tw->motion, row);
    KwObject* model = link ? PlayerSlotModel(link->modelNumber) : nullptr;
    if (!model || !kwPushMatrixStack()) return;
    // The same placement as the live body is used, so the trail image matches the pose it was
    // taken from.
    TavikPlace(self->work, tw);
    const MotionLinkRow* drawn = TavikDrawRow(&tw->motion, row);
    CreatePlayerAfterimage(model, drawn ? PlayerMotionOfRow(drawn) : nullptr, tw->modelTextures, tw->motion.frame,
                           player);
    kwPopMatrixStack();
}

void TavikDisplay(Task* task) {
    TaskWork* work = task->work;
    TavikWork* tw = TavikWorkOf(task);
    if (!work || !tw || TavikCulled(work, tw)) return;
    // The masks, control flags, texture list, light and node hook changed below are all put back
    // at the end, so later drawing is not affected.
    SaveConstantAttrMasks();
    kwConstantAttrOrMask &= ~0x200u;
    kwDrawControlFlags |= OnFootLightBits(tw->playerNumber);
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForDisplay(tw->playerNumber, CameraCurrentScreen);
    TavikDrawing.frame.Begin();
    // The frame and the player must be set before the hook, as the callbacks read both during the
    // draw.
    TavikDrawing.tw = tw;
    kwSetNodeHook(tw->modelKind == TavikKindPink    ? YsaNodeCallback
                  : tw->modelKind == TavikKindMetal ? MetalTavikNodeCallback
                  : tw->characterId != 0            ? NoctelNodeCallback
                                                    : TavikNodeCallback);
    // On a blinking update no nodes are visited, so the body points and saved matrices keep their
    // earlier values.
    if (!TavikBlinking(work) && kwPushMatrixStack()) {
        if (tw->modelTextures) kwSetTextureList(tw->modelTextures);
        TavikPlace(work, tw);
        KwObject* deformed = TavikDeformedNode(tw);
        void* ownModel = deformed ? deformed->model : nullptr;
        // The deformed copy replaces the node's model for this draw only and is swapped back
        // below, because slot models are looked up globally and not per player.
        if (deformed && tw->deformer->copy) deformed->model = tw->deformer->copy->model;
        float distance = 0.0f;
        // In a demo, or without a camera view, the distance stays 0 and counts as nearest.
        if (!DemoMode && CameraViews[CameraCurrentScreen & 3]) {
            const KwVector at = TavikPos(work);
            distance = VecLength(VecSub(CameraViews[CameraCurrentScreen & 3]->pos, at));
        }
        TavikDrawBody(work, tw, false, distance);
        // The ball has none of the nodes that carry attachments, so they are left out while row 30
        // is shown.
        if (TavikShownRow(work, tw) != 30) TavikAttachments(tw);
        if (deformed) deformed->model = ownModel;
        kwPopMatrixStack();
    }
    kwSetNodeHook(nullptr);
    // Clearing the player switches node recording off for any model drawn later.
    TavikDrawing.tw = nullptr;
    kwDrawControlFlags &= ~0x2400u;
    RestoreConstantAttrMasks();
    kwSetTextureList(previous);
    LightSelect(0);
    // This must follow the drawing, because the hands have just been recorded; on a blinking
    // update the last recorded hands are used.
    TavikPlaceHeldObject(tw);
}

void TavikShadePass(Task* task) {
    TaskWork* work = task->work;
    TavikWork* tw = TavikWorkOf(task);
    if (!work || !tw || !tw->shade.owner) return;
    const KwVector at = TavikPos(work);
    Angle tilt = 0, lean = 0;
    bool leaning = false;
    // Without a usable ground normal, or in mode 18, null angles are passed and the shade is not
    // tilted.
    if (VecLength(tw->groundNormal) > 0.1f && work->mode != 18) {
        KwVector up = {0.0f, 1.0f, 0.0f};
        CalcVectorLocalToWorld(work, &up);
        // The player's up vector is turned into the world: its horizontal direction gives the
        // lean, and its height gives the tilt below.
        lean = static_cast<Angle>(std::atan2(up.x, up.z) * kAnglePerRadian);
        // The tilt starts once the body is nearly sideways. An up.y of 0.1 gives acos(1), no tilt;
        // -0.45 gives 90 degrees and -1 gives 180. The fmin keeps rounding from pushing the
        // argument above 1.
        if (up.y <= 0.1f) tilt = static_cast<Angle>(std::acos(std::fmin(1.0f, (up.y + 0.45f) / 0.55f)) * kAnglePerRadian);
        leaning = true;
    }
    // The shade render pushes the view it draws with; the pass pops it again.
    ShadeTextureRender(128, &at, &tw->shadeMatrix, leaning ? &tilt : nullptr, leaning ? &lean : nullptr,
                       tw->shade.owner);
    if (!TavikBlinking(work)) {
        if (tw->modelTextures) kwSetTextureList(tw->modelTextures);
        if (kwPushMatrixStack()) {
            TavikPlace(work, tw);
            // The distance is unused when the shade is drawn, so 0 is passed.
            TavikDrawBody(work, tw, true, 0.0f);
            kwPopMatrixStack();
        }
    }
    // The render target is closed even on a blinking update, when nothing was drawn into it.
    kwEndRenderToTexture();
    kwPopMatrixStack();
    if (!TavikPoseShowsOther(tw->playerNumber))
        PointLightAdd(&at, 1, 50.0f, &tw->shade, 0, &tw->shadeMatrix);
}

void TavikLatePass(Task* task) {
    TaskWork* work = task->work;
    TavikWork* tw = TavikWorkOf(task);
    if (!work || !tw || TavikCulled(work, tw)) return;
    const int action = work->mode;
    // Actions 61 to 63 are the normal combo steps and 66 to 68 the fast ones; the aura is shown
    // during these with either upgrade bit.
    const bool combo = (action >= 61 && action <= 63) || (action >= 66 && action <= 68);
    if ((tw->upgradeBits & 0x40008) && combo) AuraModelDraw(tw->playerNumber);
    if (tw->modelKind == TavikKindMetal && action == 87 && tw->motion.requestedRow == 244)
        MetalJetModelsDraw(tw->playerNumber);
}

void NoctelLatePass(Task* task) {
    TaskWork* work = task->work;
    TavikWork* tw = TavikWorkOf(task);
    if (!work || !tw || TavikCulled(work, tw)) return;
    const int row = tw->motion.currentRow;
    // Slot 92 stands for the whole set of flame models: if it is empty, none is drawn.
    if (tw->modelKind == TavikKindRival && PlayerSlotModel(92) && row >= 8 && row <= 10 && kwPushMatrixStack()) {
        // The flames are the rival's own models, textured from its list like its
        // attachments: the late pass runs after other tasks changed the current list.
        KwTexList* previous = kwCurrentTextureList();
        if (tw->modelTextures) kwSetTextureList(tw->modelTextures);
        // The flames alternate between two models: an even frame gives 1 and draws 93, 97, 95 and
        // 99, an odd frame 92, 96, 94 and 98.
        const int odd = GameFrameCount & 1 ? 0 : 1;
        TavikDrawAt(SaveG, 92 + odd, true);
        TavikDrawAt(SaveF, 96 + odd, true);
        TavikDrawAt(SaveI, 94 + odd, true);
        TavikDrawAt(SaveH, 98 + odd, true);
        kwSetTextureList(previous);
        kwPopMatrixStack();
    }
    const int action = work->mode;
    const bool combo = (action >= 61 && action <= 63) || (action >= 66 && action <= 68);
    if ((tw->upgradeBits & 0x40008) && combo) AuraModelDraw(tw->playerNumber);
}

void TavikAfterimage(CharacterWork* cw, CharacterWork* second, TaskWork* work) {
    // An image is left every other frame, by character 0 only, and it needs the ball model in slot
    // 30.
    if ((GameFrameCount & 1) || cw->characterId != 0 || !PlayerSlotModel(30) || !work) return;
    if (!kwPushMatrixStack()) return;
    const KwVector at = TavikPos(work);
    kwTranslateCurrentMatrixByVector(&at);
    kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    // The textures come from the second work and the player number from the first. A two-player
    // game leaves no images.
    if (!TwoPlayerMode)
        CreatePlayerAfterimage(PlayerSlotModel(30), nullptr, TavikOf(second)->modelTextures, 0.0f, cw->playerNumber);
    kwPopMatrixStack();
}

void TavikDestruct(Task* task) {
    TavikWork* tw = TavikWorkOf(task);
    if (!tw) return;
    if (tw->deformer) FreeVertexDeformer(tw->deformer);
    tw->deformer = nullptr;
    PlayerTeardownWork(tw);
    if (task->work) SeStopByOwner(task->work);
    // Ownership of the list passes to the keeper here; the pointer is cleared next so that this
    // work no longer refers to it.
    TavikKeepTexturesForAfterimages(tw->modelTextures);
    tw->modelTextures = nullptr;
    if (TavikStage() == 3 && GameState == 16) {
        // The slot's next player draws from the lead's textures: keep them
        // loaded until the stage ends.
        Task* holder = TaskCreateWithWork(1, "TavikTextures", TavikReloadHolderExec, 0);
        // The textures are loaded only if the holder exists, so there is always a destructor to
        // release them.
        if (holder) {
            holder->userData.pointer = TexListFromArchive("TAVIKTEX");
            holder->destructor = TavikReloadHolderEnd;
        }
    }
    CharacterEffTexRelease(tw->modelKind);
    PlayerModelFileFree(tw->modelFile);
    PlayerMotionFileFree(tw->motionFile);
    // The file pointers are cleared after freeing so that no later use of this work can reach
    // them.
    tw->modelFile = nullptr;
    tw->motionFile = nullptr;
}
