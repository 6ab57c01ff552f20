// The treasure hunters' display: the posed body with its deformed nodes, the
// node callbacks that record the body points and the attachment matrices, the
// upgrade attachments, Zirra's overlay, Vorra0's texture animation and second
// layer, the ground shade, and the held object placed at the hands.
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwVectorMath.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/texture/TexArchive.h"

#include <tuple>
#include <utility>

#include <cmath>

namespace {

// ---- Node roles ----------------------------------------------------------------------------

enum GrumbolDrawMember : int { MemberGrumbol, MemberUlvai, MemberZirra, MemberVorra0, MemberCount };

// Any kind other than the three named falls to MemberGrumbol, so the result is always a valid
// column of GrumbolRoleSlots.
int GrumbolMemberOf(const CharacterWork* cw) {
    switch (cw->modelKind) {
    case UlvaiKind: return MemberUlvai;
    case ZirraKind: return MemberZirra;
    case Vorra0Kind: return MemberVorra0;
    default: return MemberGrumbol;
    }
}

// The order here is the row order of GrumbolRoleSlots, so a new role needs its row inserted at the
// same place, ahead of RoleCount.
enum GrumbolRole : int {
    RolePoint6, RoleBodyTurn, RoleArm, RoleOtherArm, RolePoint4, RolePoint5, RoleRightHand, RoleLeftHand,
    RolePoint2, RolePoint3, RoleHead, RoleFourth, RoleCount
};
// The slot of each role by member (Grumbol, Ulvai, Zirra, Vorra0); -1: none.
constexpr int GrumbolRoleSlots[RoleCount][MemberCount] = {
    {143, 484, 172, 508}, {144, 485, 173, 509}, {154, 494, 184, 519}, {155, 495, 185, 520},
    {145, 486, 175, 511}, {149, 489, 179, 514}, {152, 492, 182, 517}, {153, 493, 183, 518},
    {150, 490, 180, 515}, {151, 491, 181, 516}, {160, 500, -1, -1},   {167, 502, -1, -1},
};

// The saved matrices the attachments draw at (O' is the shade pass's own O).
enum GrumbolSaved : int { SaveR, SaveL, SaveH, SaveK, SaveF, SaveG, SaveO, SaveOShade, SaveCount };

// Kept at file scope because the node hook is handed nothing but the node. The saved matrices are
// not cleared between draws: an entry keeps its last value until a walk passes the node that
// writes it, so read one only after the body has been drawn.
struct GrumbolDrawState {
    GrumbolsWork* gw;
    BodyPointFrame frame;
    KwMatrix saved[SaveCount];
};
GrumbolDrawState GrumbolDrawing = {};

// Needs GrumbolDrawing.gw set and frame.Begin() done, which holds while GrumbolDisplayMember has
// its hook installed.
void GrumbolRecordPoint(int entry) { GrumbolDrawing.gw->bodyPoints[entry] = GrumbolDrawing.frame.Point(); }
void GrumbolRecordAxis(int entry, KwVector axis) { GrumbolDrawing.gw->bodyPoints[entry] = GrumbolDrawing.frame.Axis(axis); }

Angle GrumbolHeldTurn(const GrumbolsWork* gw) {
    return TaskCarryAngle(gw->heldObject);
}

// Runs in the middle of a tree walk and works on the current matrix. The rotations change that
// matrix in place, without a push. Point n has its axis at entry n + 13 (point 0 at 13, point 6 at
// 19); the two hands add a second axis each at 11 and 12.
void GrumbolActRole(int role, int member) {
    GrumbolsWork* gw = GrumbolDrawing.gw;
    const TaskWork* work = PlayerTaskWorkAt(gw->playerNumber);
    // Zirra is left out because GrumbolNodeRoles fills SaveR and SaveL from slots 200 and 202 for
    // that member; saving here as well would let the hand nodes overwrite them, depending on walk
    // order.
    const bool handMatrices = member == MemberGrumbol || member == MemberUlvai;
    switch (role) {
    case RolePoint6:
        GrumbolRecordPoint(6);
        GrumbolRecordAxis(19, {1.0f, 0.0f, 0.0f});
        break;
    case RoleBodyTurn:
        if (work && work->mode == 1 && gw->bodyTurnAngle != 0) kwRotateMatrixXOrCurrent(gw->bodyTurnAngle, nullptr);
        break;
    case RoleArm:
    case RoleOtherArm:
        // The two arms take the same carry angle with opposite signs, so they turn in opposite
        // directions.
        if (work && (work->flags & PlayerStatusHolding))
            kwRotateMatrixXOrCurrent(role == RoleArm ? GrumbolHeldTurn(gw) : -GrumbolHeldTurn(gw), nullptr);
        break;
    case RolePoint4:
        GrumbolRecordPoint(4);
        GrumbolRecordAxis(17, {1.0f, 0.0f, 0.0f});
        break;
    case RolePoint5:
        GrumbolRecordPoint(5);
        GrumbolRecordAxis(18, {1.0f, 0.0f, 0.0f});
        break;
    case RoleRightHand:
        GrumbolRecordPoint(0);
        GrumbolRecordAxis(11, {0.0f, 0.0f, 1.0f});
        GrumbolRecordAxis(13, {0.0f, -1.0f, 0.0f});
        if (handMatrices) kwCopyCurrentMatrix(&GrumbolDrawing.saved[SaveR]);
        break;
    case RoleLeftHand:
        GrumbolRecordPoint(1);
        GrumbolRecordAxis(12, {0.0f, 0.0f, -1.0f});
        GrumbolRecordAxis(14, {0.0f, -1.0f, 0.0f});
        if (handMatrices) kwCopyCurrentMatrix(&GrumbolDrawing.saved[SaveL]);
        break;
    case RolePoint2:
        GrumbolRecordPoint(2);
        GrumbolRecordAxis(15, {0.0f, -1.0f, 0.0f});
        break;
    case RolePoint3:
        GrumbolRecordPoint(3);
        GrumbolRecordAxis(16, {0.0f, -1.0f, 0.0f});
        break;
    // Reached for Grumbol and Ulvai, whose slots are set in the table. Zirra gets SaveH from slot
    // 204 instead.
    case RoleHead: kwCopyCurrentMatrix(&GrumbolDrawing.saved[SaveH]); break;
    case RoleFourth: kwCopyCurrentMatrix(&GrumbolDrawing.saved[SaveK]); break;
    default: break;
    }
}

// Node hook of the display pass. It finds the node's role by comparing it with the model in each
// slot of the member's column, and stops at the first match, so a node acts in one role at most.
// Zirra's extra saves are looked up separately afterwards, so one of those nodes may also have a
// role.
void GrumbolNodeRoles(KwObject* node) {
    GrumbolsWork* gw = GrumbolDrawing.gw;
    if (!gw) return;
    const int member = GrumbolMemberOf(gw);
    for (int role = 0; role < RoleCount; ++role) {
        const int slot = GrumbolRoleSlots[role][member];
        // The negative test has to come first, since -1 marks a role the member lacks and is no
        // slot number.
        if (slot < 0 || PlayerSlotModel(slot) != node) continue;
        GrumbolActRole(role, member);
        break;
    }
    if (member != MemberZirra) return;
    static constexpr std::pair<int, GrumbolSaved> zirraSaved[] = {{191, SaveO}, {193, SaveF}, {197, SaveG},
                                                                  {200, SaveR}, {202, SaveL}, {204, SaveH}};
    for (const auto& [slot, saved] : zirraSaved) {
        if (PlayerSlotModel(slot) == node) kwCopyCurrentMatrix(&GrumbolDrawing.saved[saved]);
    }
}

// One bit per player. With a mask of 2, player 1 is shown and player 0 counts as the other; with a
// mask of 0 both tests are false. The first half of GrumbolPoseShowsOther is what keeps an empty
// mask from hiding everybody.
bool GrumbolPoseShows(int player) { return VictoryPoseMask && (VictoryPoseMask & (1u << player)); }
bool GrumbolPoseShowsOther(int player) {
    return VictoryPoseMask && !(VictoryPoseMask & (1u << player));
}
// Bit 1 of the timer gives a two-on, two-off rhythm: 0 and 1 draw, 2 and 3 skip, 4 and 5 draw
// again.
bool GrumbolBlinking(const TaskWork* work) { return (work->timer & 2) && !VictoryPoseMask; }
KwVector GrumbolAt(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }

// The body pose: at the body shape's centre (the position itself in the
// forced pose), turned by the rotation and by the glide's bank.
void GrumbolPose(const TaskWork* work, GrumbolsWork* gw) {
    KwVector at = GrumbolAt(work);
    if (work->mode != 18 && work->collision && work->collision->shapeCount > 0) {
        // Half the height along the body's own down axis: a height of 10 gives a local (0, -5, 0),
        // which is turned to world space so the offset follows the body's tilt. Without a
        // collision shape the plain position is used.
        KwVector down = {0.0f, -gw->physics.height * 0.5f, 0.0f};
        CalcVectorLocalToWorld(work, &down);
        at = VecAdd(work->collision->shapes[0].centre, down);
    }
    kwTranslateCurrentMatrixByVector(&at);
    // 0x8000 is half a turn, and the rotation counts backwards from it: a rotation of 0 gives
    // 0x8000, 0x1000 gives 0x7000.
    const Angle heading = static_cast<Angle>(0x8000 - work->rotation[1]);
    // The victory pose uses the heading alone, dropping tilt and bank so that the figure stands
    // upright.
    if (GrumbolPoseShows(gw->playerNumber)) {
        kwRotateMatrixYOrCurrent(heading, nullptr);
    } else {
        // Rotations do not commute, so the order Z, X, Y is part of the pose, and the bank below
        // has to follow the heading.
        kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
        kwRotateMatrixYOrCurrent(heading, nullptr);
        const int row = gw->motion.currentRow;
        if (row == 105) {
            Task* self = PlayerTaskAt(gw->playerNumber);
            const Angle target = self && self->velocityWork ? PlayerVelocityOf(self->velocityWork)->angles[1] : 0;
            // The 16-bit cast wraps the difference to the short way round. A target of 0x1000
            // against a rotation of 0xF000 gives 0x2000 rather than most of a full turn, and the
            // bank aims at its negative.
            const Angle turn = static_cast<Angle>(-static_cast<std::int16_t>(target - work->rotation[1]));
            // glideRoll is kept in the work and stepped on each call in this row. The display,
            // shade and late passes all come through here, so adding or dropping a pass changes
            // how quickly the bank builds up.
            gw->glideRoll = static_cast<std::int16_t>(StepAngleToward(turn, 0x800, gw->glideRoll));
            kwRotateMatrixXOrCurrent(gw->glideRoll, nullptr);
        } else if (row == 106) {
            const MotionLinkRow* link = PlayerMotionRow(&gw->motion, 106);
            const KwMotion* motion = link ? PlayerMotionOfRow(link) : nullptr;
            // Falling back to 1 avoids a division by zero when the motion is absent or has no
            // frames.
            const float n = motion && motion->frameCount ? static_cast<float>(motion->frameCount) : 1.0f;
            // Fades the bank out over the motion without changing glideRoll: at frame 5 of 20 the
            // factor is 0.75, so a roll of 0x800 is applied as 0x600.
            kwRotateMatrixXOrCurrent(static_cast<Angle>(gw->glideRoll * (1.0f - gw->motion.frame / n)), nullptr);
        }
    }
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

// The deformed nodes of a member and the deformers that replace their models.
struct GrumbolSwap {
    KwObject* node;
    VertexDeformerWork* deformer;
    // The model the node had before the swap, written back by GrumbolSwapOut.
    void* own;
};

// Collects the swaps without applying them and returns how many entries are filled. Call it before
// GrumbolSwapIn, or `own` would hold the deformed copy. Zirra can fill all three places, so a
// further deformer needs a larger array here and in the callers.
int GrumbolSwapsOf(GrumbolsWork* gw, GrumbolSwap (&swaps)[3]) {
    int n = 0;
    auto add = [&](int slot, bool child, VertexDeformerWork* d) {
        KwObject* object = PlayerSlotModel(slot);
        // With `child` set, the first child is the target; an object without a child gives null
        // and is skipped. Slot 174 is used both ways for Zirra, once for its child and once for
        // itself.
        KwObject* node = object && child ? object->child : object;
        if (node && d && d->copy) swaps[n++] = {node, d, node->model};
    };
    switch (gw->modelKind) {
    case GrumbolKind: add(156, true, gw->deformerA); break;
    case UlvaiKind: add(496, true, gw->deformerA); break;
    case ZirraKind:
        add(174, true, gw->deformerC);
        add(174, false, gw->deformerB);
        add(186, true, gw->deformerA);
        break;
    default: break;
    }
    return n;
}

// Slots are looked up without a player number, so the tree may be drawn for someone else too. The
// deformed model must therefore stay in it just for this draw, with GrumbolSwapOut called on the
// same array and count.
void GrumbolSwapIn(GrumbolSwap (&swaps)[3], int n) {
    for (int i = 0; i < n; ++i) swaps[i].node->model = swaps[i].deformer->copy->model;
}
void GrumbolSwapOut(GrumbolSwap (&swaps)[3], int n) {
    for (int i = n - 1; i >= 0; --i) swaps[i].node->model = swaps[i].own;
}

// Draws `object` posed by the current row (blending while the state blends).
void GrumbolDrawPosed(GrumbolsWork* gw, KwObject* object, int row) { OnFootDrawPosed(gw->motion, object, row); }

// The motion row decides the model as well as the movement; a row without a link draws nothing.
void GrumbolDrawBody(GrumbolsWork* gw) {
    const int row = gw->motion.currentRow;
    const MotionLinkRow* link = PlayerMotionRow(&gw->motion, row);
    if (link) GrumbolDrawPosed(gw, PlayerSlotModel(link->modelNumber), row);
}

// ---- Vorra0's texture animation ------------------------------------------------------------

// The two animated nodes of a tree: the first child of the root, and the node
// down the path below (c child, s sibling).
KwObject* GrumbolAnimatedNode(KwObject* root, int which) {
    if (!root) return nullptr;
    if (which == 0) return root->child;
    KwObject* node = root;
    for (const char step : "cccsccccsccssc") {
        // The loop over a string literal also visits its closing zero, which the first test
        // catches. A missing node ends the walk early and the result is null.
        if (!step || !node) break;
        node = step == 'c' ? node->child : node->sibling;
    }
    return node;
}

// Patches the texture word of the two nodes (word 7 and word 5 of their
// polygon lists) to texture t, keeping the two flag bits; a word past a
// node's list is left alone. Returns what was there for the restore.
struct GrumbolTexturePatch {
    // Null where nothing was patched, which is how the restore knows to skip it.
    std::uint16_t* word[2];
    std::uint16_t before[2];
};

GrumbolTexturePatch GrumbolTexturesSet(KwObject* root, int t) {
    GrumbolTexturePatch patch{};
    static constexpr std::uint32_t wordOf[2] = {7, 5};
    for (int i = 0; i < 2; ++i) {
        KwObject* node = GrumbolAnimatedNode(root, i);
        auto* model = node ? static_cast<KwModel*>(node->model) : nullptr;
        // Word 7 needs a list of at least eight words, word 5 at least six. A node that fails the
        // test leaves its entry null, while the other node can still be patched.
        if (!model || !model->polygonList || model->polygonWords <= wordOf[i]) continue;
        std::uint16_t* w = &model->polygonList[wordOf[i]];
        patch.word[i] = w;
        patch.before[i] = *w;
        *w = static_cast<std::uint16_t>((*w & 0xC000) | (t & 0x3FFF));
    }
    return patch;
}

// An empty patch does nothing here, and GrumbolDisplayMember relies on that by calling it for
// bodies that were never patched.
void GrumbolTexturesRestore(const GrumbolTexturePatch& patch) {
    for (int i = 0; i < 2; ++i) {
        if (patch.word[i]) *patch.word[i] = patch.before[i];
    }
}

// ---- Attachments ---------------------------------------------------------------------------

void GrumbolAt(GrumbolSaved saved) { *kwGetCurrentMatrix() = GrumbolDrawing.saved[saved]; }

// Overwrites the current matrix rather than pushing one, so the caller must already hold a pushed
// entry. An empty slot leaves the matrix untouched.
void GrumbolDrawTree(GrumbolSaved saved, int slot) {
    if (KwObject* object = PlayerSlotModel(slot)) {
        GrumbolAt(saved);
        kwDrawChunkObject(object);
    }
}

// Draws at whatever matrix is current; the caller places it with GrumbolAt first.
void GrumbolWalkTree(int slot) {
    if (KwObject* object = PlayerSlotModel(slot)) {
        kwResetChunkDrawState();
        kwWalkObjectTree(object, kwDrawChunkModelCallback);
    }
}

// The sunglasses' tilt: none on the eyes (0x2000), else the difference.
void GrumbolSunglassesTilt(const GrumbolsWork* gw) {
    if (gw->sunglassesAngle != 0x2000) kwRotateMatrixZOrCurrent(static_cast<Angle>(gw->sunglassesAngle - 0x2000), nullptr);
}

// Draws from the matrices saved while the body was walked, so it must follow GrumbolDrawBody in
// the same display. One push is enough because each piece replaces the whole matrix.
void GrumbolAttachments(const GrumbolsWork* gw) {
    if (!kwPushMatrixStack()) return;
    const std::uint32_t bits = gw->upgradeBits;
    KwObject* glasses = PlayerSlotModel(161);
    if ((bits & 0x800) && glasses) {
        GrumbolAt(SaveH);
        // The node's position is applied by hand and its model drawn alone, so that the tilt can
        // go in between and turn the glasses about their own origin.
        kwTranslateCurrentMatrixByVector(&glasses->position);
        GrumbolSunglassesTilt(gw);
        if (glasses->model) kwDrawChunkModel(static_cast<KwModel*>(glasses->model));
    }
    if (bits & 0x2000) {
        GrumbolAt(SaveK);
        GrumbolWalkTree(168);
    }
    // 0x1400 is 0x400 and 0x1000 together. Each bit has its own pair of pieces, and with both set
    // both pairs are drawn.
    if (bits & 0x1400) {
        if (bits & 0x400) GrumbolDrawTree(SaveR, 162);
        if (bits & 0x1000) GrumbolDrawTree(SaveR, 164);
        if (bits & 0x400) GrumbolDrawTree(SaveL, 163);
        if (bits & 0x1000) GrumbolDrawTree(SaveL, 165);
    }
    kwPopMatrixStack();
}

void ZirraAttachments(const GrumbolsWork* gw) {
    if (!kwPushMatrixStack()) return;
    const std::uint32_t bits = gw->upgradeBits;
    KwObject* glasses = PlayerSlotModel(205);
    if ((bits & 0x4000000) && glasses) {
        GrumbolAt(SaveH);
        if (glasses->model) kwDrawChunkModel(static_cast<KwModel*>(glasses->model));
        // The root model has been drawn untilted; just the child is moved to its place and tilted.
        if (KwObject* lens = glasses->child) {
            kwTranslateCurrentMatrixByVector(&lens->position);
            GrumbolSunglassesTilt(gw);
            if (lens->model) kwDrawChunkModel(static_cast<KwModel*>(lens->model));
        }
    }
    if (bits & 0x8000000) {
        GrumbolDrawTree(SaveR, 201);
        GrumbolDrawTree(SaveL, 203);
    }
    static constexpr std::tuple<GrumbolSaved, int, int> layered[] = {{SaveG, 196, 199}, {SaveF, 192, 195}};
    for (const auto& [saved, slot, under] : layered) {
        // Without the upper piece the one under it is skipped as well.
        if (!PlayerSlotModel(slot)) continue;
        if (bits & 0x2000000) GrumbolDrawTree(saved, under);
        // Needed even after the under piece, because that draw is optional and otherwise the
        // matrix would still be the one from an earlier attachment.
        GrumbolAt(saved);
        GrumbolWalkTree(slot);
    }
    kwPopMatrixStack();
}

// `at` picks the matrix, so the display and the shade pass can draw the same overlay from their
// own saved copy.
void ZirraOverlay(GrumbolsWork* gw, GrumbolSaved at) {
    KwObject* overlay = PlayerSlotModel(190);
    if (!overlay || !kwPushMatrixStack()) return;
    GrumbolAt(at);
    if (gw->overlayState == 2) {
        kwDrawBlendedShapeMotion(&gw->overlayBlend, overlay, &gw->overlayShapeBlend, gw->overlayFrame,
                                 kwDrawChunkModelCallback, 0);
    } else {
        const auto motion = [](int n) -> KwMotion* {
            // The bounds test covers both lookups: a row of -1 draws nothing, and on the last slot
            // the row + 1 lookup gives null instead of reading past the table.
            return n >= 0 && n < PlayerMotionSlots ? PlayerMotionTable[n].motion : nullptr;
        };
        if (KwMotion* m = motion(gw->overlayRow)) {
            kwDrawShapeMotion(m, overlay, motion(gw->overlayRow + 1), gw->overlayFrame, kwDrawChunkModelCallback, 0);
        }
    }
    kwPopMatrixStack();
}

// ---- The display functions -----------------------------------------------------------------

bool GrumbolCulled(const TaskWork* work, const GrumbolsWork* gw) {
    // On another player's screen the figure is tested against the view, and this branch returns
    // without looking at the victory pose. The view depth runs negative ahead of the camera, so
    // depths from -1000 to 0 are kept. The current matrix must still be the view, so call this
    // before any pose is applied.
    if (SplitScreen && CameraCurrentScreen != gw->playerNumber) {
        const KwVector at = GrumbolAt(work);
        if (CameraOutOfView(&at, 50.0f)) return true;
        KwVector inView{};
        kwTransformPoint(kwGetCurrentMatrix(), &inView, &at, 0);
        return inView.z > 0.0f || inView.z < -1000.0f;
    }
    return GrumbolPoseShowsOther(gw->playerNumber);
}

// Uses the points and axes the node hook recorded, so it runs after the body draw. On a
// blinked-out frame they are those of the last drawn one; a culled figure does not get here.
void GrumbolPlaceHeldObject(GrumbolsWork* gw, TaskWork* work) {
    Task* object = gw->heldObject;
    if (!object || !object->work || !(PlayerCheckHoldable(work, gw) & 0x200)) return;
    const float reach = gw->modelKind == ZirraKind ? 1.5f : gw->modelKind == Vorra0Kind ? 2.0f : 1.2f;
    const KwVector* bp = gw->bodyPoints;
    const int row = gw->motion.requestedRow;
    KwVector at;
    // In these rows the object sits at the right hand alone, offset along both of its axes.
    if (row >= 49 && row <= 52) {
        at = VecAdd(VecAdd(bp[0], VecScale(bp[11], 2.5f)), VecScale(bp[13], reach));
    } else {
        const KwVector d = VecAdd(bp[13], bp[14]);
        const float l = VecLength(d);
        // Midway between the hands, pushed out along the combined hand axis. Axes (1, 0, 0) and
        // (0, 1, 0) with a reach of 1.2 give an offset of about (0.85, 0.85, 0). If the axes
        // cancel, the length is 0 and the plain midpoint is used.
        at = VecAdd(VecScale(VecAdd(bp[0], bp[1]), 0.5f), l > 0.0f ? VecScale(d, reach / l) : KwVector{});
    }
    object->work->position = {at.x, at.y, at.z};
}

// The order matters: the hook is installed before the body is drawn, the body draw fills the
// points and matrices, and the overlay, attachments and held object then read them. Early returns
// belong above SaveConstantAttrMasks, since everything after it has to be undone at the end.
void GrumbolDisplayMember(Task* task) {
    TaskWork* work = task->work;
    GrumbolsWork* gw = GrumbolsWorkOf(task);
    if (!work || !gw) return;
    if (GrumbolCulled(work, gw)) return;
    const int member = GrumbolMemberOf(gw);
    SaveConstantAttrMasks();
    kwConstantAttrOrMask &= ~0x200u;
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForDisplay(gw->playerNumber, CameraCurrentScreen);
    GrumbolDrawing.frame.Begin();
    GrumbolDrawing.gw = gw;
    kwSetNodeHook(GrumbolNodeRoles);
    if (!GrumbolBlinking(work) && kwPushMatrixStack()) {
        if (gw->modelTextures) kwSetTextureList(gw->modelTextures);
        GrumbolPose(work, gw);
        GrumbolSwap swaps[3];
        const int n = GrumbolSwapsOf(gw, swaps);
        GrumbolSwapIn(swaps, n);
        const int row = gw->motion.currentRow;
        const MotionLinkRow* link = PlayerMotionRow(&gw->motion, row);
        // The fixed node path and word numbers are applied to the tree of slot 507 alone, so the
        // patch waits until the row really draws that model.
        const bool vorraBody = member == MemberVorra0 && link && link->modelNumber == 507;
        GrumbolTexturePatch patch{};
        // Each texture lasts two states: 0 and 1 give texture 2, 2 and 3 give 3, and 12 gives 8.
        if (vorraBody) patch = GrumbolTexturesSet(PlayerSlotModel(507), (gw->overlayState >> 1) + 2);
        const bool hidden = member == MemberVorra0 && ((work->mode == 54 && gw->miniEventParts) ||
                                                       (row == 180 && gw->motion.playState != 2));
        if (!hidden) GrumbolDrawBody(gw);
        GrumbolTexturesRestore(patch);
        GrumbolSwapOut(swaps, n);
        if (member == MemberZirra) ZirraOverlay(gw, SaveO);
        if (row != 30 && member == MemberGrumbol) GrumbolAttachments(gw);
        if (row != 30 && member == MemberZirra) ZirraAttachments(gw);
        kwPopMatrixStack();
    }
    RestoreConstantAttrMasks();
    // The hook must go before another task draws, and gw is cleared with it so that no later walk
    // can write into this player's points.
    kwSetNodeHook(nullptr);
    GrumbolDrawing.gw = nullptr;
    kwSetTextureList(previous);
    LightSelect(0);
    GrumbolPlaceHeldObject(gw, work);
}

// Draws the body into the shade texture, then hands that texture to PointLightAdd with the matrix
// it was rendered with. The body points are left as the display pass recorded them, because
// GrumbolNodeRoles is not installed here.
void GrumbolShade(Task* task, bool zirra) {
    TaskWork* work = task->work;
    GrumbolsWork* gw = GrumbolsWorkOf(task);
    if (!work || !gw || !gw->shade.owner) return;
    const int row = gw->motion.currentRow;
    if (!zirra && gw->modelKind == Vorra0Kind && (row == 179 || row == 180)) return;
    if (work->mode == 61 || work->mode == 62 || work->mode == 65 || work->mode == 66) return;
    const KwVector at = GrumbolAt(work);
    Angle tilt = 0, lean = 0;
    bool leaning = false;
    // A near-zero ground normal means no surface to lean on; null is then passed for both angles.
    if (VecLength(gw->groundNormal) > 0.1f) {
        KwVector up = {0.0f, 1.0f, 0.0f};
        CalcVectorLocalToWorld(work, &up);
        // The compass direction in which the body's up axis points.
        lean = static_cast<Angle>(std::atan2(up.x, up.z) * kAnglePerRadian);
        // Tilt starts from zero at up.y = 0.1 and grows as the body turns over: -0.175 gives
        // acos(0.5), or 60 degrees, and -1 gives 180. The upper clamp keeps rounding at the 0.1
        // end from taking acos out of its range.
        if (up.y <= 0.1f) tilt = static_cast<Angle>(std::acos(std::fmin(1.0f, (up.y + 0.45f) / 0.55f)) * kAnglePerRadian);
        leaning = true;
    }
    // The shade render pushes the view it draws with; the pass pops it again.
    const int size = !zirra && gw->modelKind == Vorra0Kind ? 256 : 128;
    ShadeTextureRender(size, &at, &gw->shadeMatrix, leaning ? &tilt : nullptr, leaning ? &lean : nullptr,
                       gw->shade.owner);
    // A blinked-out frame skips the body alone; the render begun above still has to be ended
    // below.
    if (!GrumbolBlinking(work) && kwPushMatrixStack()) {
        if (gw->modelTextures) kwSetTextureList(gw->modelTextures);
        GrumbolPose(work, gw);
        GrumbolSwap swaps[3];
        const int n = GrumbolSwapsOf(gw, swaps);
        GrumbolSwapIn(swaps, n);
        if (zirra) {
            GrumbolDrawing.gw = gw;
            // Saves into SaveOShade so that the display's SaveO is left alone. The lambda captures
            // nothing, as it works through the file-scope state.
            kwSetNodeHook([](KwObject* node) {
                if (node == PlayerSlotModel(191)) kwCopyCurrentMatrix(&GrumbolDrawing.saved[SaveOShade]);
            });
        }
        GrumbolDrawBody(gw);
        GrumbolSwapOut(swaps, n);
        if (zirra) {
            kwSetNodeHook(nullptr);
            ZirraOverlay(gw, SaveOShade);
            GrumbolDrawing.gw = nullptr;
        }
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    // While another player's victory pose is showing, the texture has been rendered but no shade
    // is added.
    if (!GrumbolPoseShowsOther(gw->playerNumber)) PointLightAdd(&at, 1, 50.0f, &gw->shade, 0, &gw->shadeMatrix);
}

} // namespace

// The four entry points share one body; what is drawn follows from modelKind, not from which of
// them was called.
void GrumbolDisplay(Task* task) { GrumbolDisplayMember(task); }
void UlvaiDisplay(Task* task) { GrumbolDisplayMember(task); }
void ZirraDisplay(Task* task) { GrumbolDisplayMember(task); }
void Vorra0Display(Task* task) { GrumbolDisplayMember(task); }
void GrumbolShadePass(Task* task) { GrumbolShade(task, false); }
void ZirraShadePass(Task* task) { GrumbolShade(task, true); }

// Draws the second layer in the same pose as the body, with no node hook, so no points or matrices
// are recorded.
void Vorra0LatePass(Task* task) {
    TaskWork* work = task->work;
    GrumbolsWork* gw = GrumbolsWorkOf(task);
    if (!work || !gw || GrumbolCulled(work, gw)) return;
    SaveConstantAttrMasks();
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForPlayer(gw->playerNumber);
    if (!GrumbolBlinking(work) && kwPushMatrixStack()) {
        if (gw->modelTextures) kwSetTextureList(gw->modelTextures);
        GrumbolPose(work, gw);
        if (!(work->mode == 54 && gw->miniEventParts)) {
            KwObject* layer = PlayerSlotModel(525);
            // Runs three textures ahead of the body and wraps within 2 to 8: state 0 gives 5 where
            // the body has 2, and state 8 gives (4 + 3) % 7 + 2 = 2 where the body has 6.
            const GrumbolTexturePatch patch = GrumbolTexturesSet(layer, ((gw->overlayState >> 1) + 3) % 7 + 2);
            const int row = gw->motion.currentRow;
            // Plays another row's motion on the model of slot 526 at the current row's frame,
            // which keeps the two in step.
            auto drawLinked = [&](int linkRow) {
                const MotionLinkRow* link = PlayerMotionRow(&gw->motion, linkRow);
                const KwMotion* m = link ? PlayerMotionOfRow(link) : nullptr;
                KwObject* extra = PlayerSlotModel(526);
                if (m && extra) kwDrawMotion(m, extra, gw->motion.frame);
            };
            // During a blend the mixed motion is drawn straight onto the layer, whichever row is
            // current, so the extra model of rows 179 and 180 is not drawn.
            if (gw->motion.playState == 2 && gw->motion.blend) {
                if (layer) kwDrawMotion(&gw->motion.blend->motion, layer, gw->motion.frame);
            } else if (row == 179) {
                GrumbolDrawPosed(gw, layer, 179);
                drawLinked(249);
            } else if (row == 180) {
                // Row 180 shows the extra model without the layer, where row 179 shows both.
                drawLinked(251);
            } else {
                GrumbolDrawPosed(gw, layer, row);
            }
            GrumbolTexturesRestore(patch);
        }
        kwPopMatrixStack();
    }
    RestoreConstantAttrMasks();
    kwSetTextureList(previous);
    LightSelect(0);
}
