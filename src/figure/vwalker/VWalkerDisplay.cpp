// The walkers' display: the body with its motion, the node callback that
// records the hardpoints the next update reads, the gun, bazooka, jet, armour,
// cannon and glow parts, the translucent second pass, the ground shade, the
// health gauge, and the lock markers, homing shots and blasts.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwViewport.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/player/BodyPoints.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// The model slots of one variant (-1: the variant has no such node or part).
struct WalkerSlots {
    // The node callback compares each node against the slots from body to nozzleR. WalkerIs
    // rejects -1 before any lookup, so a variant leaves out a node by storing -1.
    int body, sway, hip, footL, footR, keptHip, keptB, keptGun, arm, sight, nozzleL, nozzleR;
    int gun, gun2;                 // gun parts: mount, homing muzzle, gun muzzle from these
    int bazooka, shoulder, jets, armour, cannon, glow, seat, flame;
    int blastPieces;               // four animation frames from this slot
};

// The values follow the field order of WalkerSlots, so a field added or moved there must be
// matched in all four tables. Here gun is 276, which makes 277 its homing muzzle and 278 its gun
// muzzle; gun2 is 279, with 280 and 281 in the same roles.
const WalkerSlots WalkerVorbexSlots = {249, 250, 251, 253, 254, 256, 261, 264, 269, 271, 273, 275,
                                       276, 279, 287, 288, 289, 290, 282, 291, 292, 293, 520};
const WalkerSlots WalkerRuskoSlots = {294, 295, 296, 298, 299, 302, 303, 304, 314, 310, 306, 307,
                                      315, 318, 321, 322, 323, -1, -1, 324, 325, 326, 524};
const WalkerSlots WalkerLumoSlots = {443, 444, 445, 446, 447, 448, 449, 454, 452, 453, 450, 451,
                                     455, 458, -1, -1, 461, -1, -1, 462, 463, 464, 520};
const WalkerSlots WalkerDarkSlots = {466, 467, 468, 469, 470, 471, 472, 477, 475, 476, 473, 474,
                                     478, 481, -1, -1, 484, -1, -1, 485, 486, 487, 520};

// Any model kind without a case of its own falls back to the Vorbex slots, so a new variant needs
// both a table and a case here.
const WalkerSlots& WalkerSlotsOf(const CharacterWork* cw) {
    switch (cw->modelKind) {
    case WalkerKindRusko: return WalkerRuskoSlots;
    case WalkerKindLumo: return WalkerLumoSlots;
    case WalkerKindDark: return WalkerDarkSlots;
    default: return WalkerVorbexSlots;
    }
}

// These index the kept matrices. KeptCount sizes the array and must stay last.
enum WalkerKept { KeptHip, KeptBody, KeptB, KeptGun, KeptNozzleL, KeptNozzleR, KeptCount };

// One state serves all walkers. WalkerDisplay sets ww only while it draws, but the kept matrices
// outlive it: WalkerSecondPass builds on them, so it has to run after the same walker's
// WalkerDisplay and before another walker's.
struct WalkerDrawState {
    WalkerWork* ww;
    BodyPointFrame frame;
    KwMatrix kept[KeptCount];
};
WalkerDrawState WalkerDrawing = {};

// With no local offset this records the node's own origin. WalkerDisplay calls frame.Begin()
// before the first node is drawn, and both record helpers depend on that.
void WalkerRecordPoint(KwVector& out, KwVector local = {0.0f, 0.0f, 0.0f}) { out = WalkerDrawing.frame.Point(local); }
void WalkerRecordAxis(KwVector& out, KwVector local) { out = WalkerDrawing.frame.Axis(local); }

// A part drawn in one colour: the material colour replaces the model's own
// (the glow also adds onto what lies behind it); everything goes back after.
class WalkerTint {
public:
    // The flags, the blend word and all four colour components are saved before anything changes,
    // so the tint lasts exactly as long as the object's scope. Alpha comes first in the argument
    // list.
    WalkerTint(float a, float r, float g, float b, bool additive)
        : flags_(kwDrawControlFlags), blend_(kwMaterialBlendWord) {
        for (int i = 0; i < 4; ++i) colour_[i] = kwConstantMaterialColour[i];
        kwDrawControlFlags = (kwDrawControlFlags & ~kKwDrawAddColour) | kKwDrawGlobalColour;
        SetConstantMaterialColor(a, r, g, b);
        if (additive) kwSetAlphaBlend(1, 4, 1);
    }
    // The saved components go back in index order, which matches the alpha-first order of the
    // setter.
    ~WalkerTint() {
        SetConstantMaterialColor(colour_[0], colour_[1], colour_[2], colour_[3]);
        kwDrawControlFlags = flags_;
        kwMaterialBlendWord = blend_;
    }
    // A copy would restore the saved state a second time, possibly over a newer tint.
    WalkerTint(const WalkerTint&) = delete;
    WalkerTint& operator=(const WalkerTint&) = delete;

private:
    std::uint32_t flags_, blend_;
    float colour_[4];
};

// Markers, shots, blasts and the stage's own parts glow through the fog.
class WalkerFogOff {
public:
    // The fog state is read even when inactive, but an inactive object neither changes nor
    // restores it. That lets a caller decide by a flag without a second code path.
    explicit WalkerFogOff(bool active = true) : active_(active), on_(huddraw::FogOn()) {
        if (active_) huddraw::FogSet(false);
    }
    // This puts back the state that was found rather than simply turning fog on, so nested scopes
    // and stages without fog come out right.
    ~WalkerFogOff() {
        if (active_) huddraw::FogSet(on_);
    }
    WalkerFogOff(const WalkerFogOff&) = delete;
    WalkerFogOff& operator=(const WalkerFogOff&) = delete;

private:
    bool active_, on_;
};

// The sign test comes first, so a slot of -1 never matches and is never passed to PlayerSlotModel.
bool WalkerIs(const KwObject* node, int slot) { return slot >= 0 && PlayerSlotModel(slot) == node; }

// Runs for the nodes drawn while WalkerDisplay has the hook set, and matches each one by its
// model. Turns are applied to the current matrix before points, axes and kept matrices are taken
// from it, so these include the turn. Moving a record above its rotation would leave hardpoints
// and attached parts at the unturned pose.
void WalkerNodeRoles(KwObject* node) {
    WalkerWork* ww = WalkerDrawing.ww;
    if (!ww) return;
    const WalkerSlots& s = WalkerSlotsOf(ww);
    const TaskWork* work = PlayerTaskWorkAt(ww->playerNumber);
    if (WalkerIs(node, s.body)) {
        WalkerRecordPoint(WalkerPoint(ww, 6));
        WalkerRecordAxis(WalkerAxis(ww, 8), {1.0f, 0.0f, 0.0f});
        kwCopyCurrentMatrix(&WalkerDrawing.kept[KeptBody]);
    } else if (WalkerIs(node, s.sway)) {
        // The sway turn applies only in mode 1; in other modes the angle is ignored even if it is
        // still set.
        if (work && work->mode == 1 && ww->bodyTurnAngle) kwRotateMatrixXOrCurrent(ww->bodyTurnAngle, nullptr);
    } else if (WalkerIs(node, s.hip)) {
        // The torso yaw goes in first, so both hip points, both axes and the kept hip matrix turn
        // with the torso, and so do the jets, armour and seat drawn from that matrix.
        if (ww->torsoYaw) kwRotateMatrixYOrCurrent(ww->torsoYaw, nullptr);
        WalkerRecordPoint(WalkerPoint(ww, 4));
        WalkerRecordAxis(WalkerAxis(ww, 6), {1.0f, 0.0f, 0.0f});
        WalkerRecordPoint(WalkerPoint(ww, 10), {-10.0f, 0.0f, 0.0f});
        WalkerRecordAxis(WalkerAxis(ww, 12), {1.0f, 0.0f, 0.0f});
        kwCopyCurrentMatrix(&WalkerDrawing.kept[KeptHip]);
    } else if (WalkerIs(node, s.footL) || WalkerIs(node, s.footR)) {
        const bool left = WalkerIs(node, s.footL);
        WalkerRecordPoint(WalkerPoint(ww, left ? 2 : 3));
        // The foot axis points down the node's own y axis, so it tilts with the foot.
        WalkerRecordAxis(WalkerAxis(ww, left ? 4 : 5), {0.0f, -1.0f, 0.0f});
    } else if (WalkerIs(node, s.keptB)) {
        kwCopyCurrentMatrix(&WalkerDrawing.kept[KeptB]);
    } else if (WalkerIs(node, s.keptGun)) {
        kwCopyCurrentMatrix(&WalkerDrawing.kept[KeptGun]);
    } else if (WalkerIs(node, s.arm)) {
        WalkerRecordPoint(WalkerPoint(ww, 0));
        WalkerRecordAxis(WalkerAxis(ww, 0), {1.0f, 0.0f, 0.0f});
    } else if (WalkerIs(node, s.sight)) {
        // The aim runs 800 units along the sight's forward axis.
        WalkerRecordPoint(WalkerPoint(ww, 9));
        WalkerRecordAxis(WalkerAxis(ww, 11), {-800.0f, 0.0f, 0.0f});
    } else if (WalkerIs(node, s.nozzleL) || WalkerIs(node, s.nozzleR)) {
        const bool left = WalkerIs(node, s.nozzleL);
        WalkerRecordPoint(left ? ww->jetPointLeft : ww->jetPointRight);
        WalkerRecordAxis(left ? ww->jetAxisLeft : ww->jetAxisRight, {0.0f, -1.0f, 0.0f});
        // The nozzle matrices are kept for WalkerSecondPass, which places the flames on them.
        kwCopyCurrentMatrix(&WalkerDrawing.kept[left ? KeptNozzleL : KeptNozzleR]);
    } else {
        // WalkerParts draws either gun or gun2, so only the one on show records its muzzles, and
        // both write to the same points and axes.
        for (int gun : {s.gun, s.gun2}) {
            if (gun < 0) continue;
            if (WalkerIs(node, gun)) {
                // The barrel turns toward the next target and rocks with a launch.
                if (ww->gunYaw) kwRotateMatrixYOrCurrent(ww->gunYaw, nullptr);
                // The factor 9.5873799e-5 is 2*pi/65536 and turns an angle of 65536 units per turn
                // into radians. A launchAngle of 0x4000 gives a sine of 1 and so the full rock of
                // 0x800, or 11.25 degrees; at 0x8000 the barrel is level again.
                if (ww->launchAngle) kwRotateMatrixZOrCurrent(static_cast<Angle>(0x800 * std::sin(ww->launchAngle * 9.5873799e-5f)), nullptr);
                // Taken after the turns above, so the side axis follows the gun's yaw.
                WalkerRecordAxis(ww->gunSide, {0.0f, 0.0f, 1.0f});
            } else if (WalkerIs(node, gun + 1)) {
                WalkerRecordPoint(WalkerPoint(ww, 7));
                WalkerRecordAxis(WalkerAxis(ww, 9), {-1.0f, 0.0f, 0.0f});
            } else if (WalkerIs(node, gun + 2)) {
                WalkerRecordPoint(WalkerPoint(ww, 8));
                WalkerRecordAxis(WalkerAxis(ww, 10), {-1.0f, 0.0f, 0.0f});
            }
        }
    }
}

void WalkerNodeCallback(KwObject* node) { WalkerNodeRoles(node); }

// The mask holds one bit per player, and zero means no pose is running. With mask 2, player 1
// shows and player 0 counts as the other; with mask 0 both this test and the next are false and
// everyone draws as usual.
bool WalkerPoseShows(int player) { return VictoryPoseMask && (VictoryPoseMask & (1u << player)); }
bool WalkerPoseShowsOther(int player) { return VictoryPoseMask && !(VictoryPoseMask & (1u << player)); }
// Bit 1 of the timer hides the walker for two counts out of four: it shows at 0 and 1 and is gone
// at 2 and 3. A victory pose suppresses the blinking.
bool WalkerBlinking(const TaskWork* work) { return (work->timer & 2) && !VictoryPoseMask; }

// Builds the matrix as position, tilt, heading, scale. The order matters: the scale comes last so
// that it acts along the model's own axes, whatever the rotation.
void WalkerPlace(const TaskWork* work, const WalkerWork* ww) {
    KwVector at = WalkerPos(work);
    // In mode 51 the body follows its first collision shape instead of the task position, provided
    // that it has one.
    if (work->mode == 51 && work->collision && work->collision->shapeCount > 0) at = work->collision->shapes[0].centre;
    kwTranslateCurrentMatrixByVector(&at);
    // A walker in its victory pose stands upright: the z and x tilts are skipped and only the
    // heading is kept.
    if (!WalkerPoseShows(ww->playerNumber)) {
        kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    }
    // The heading is mirrored and offset by half a turn: a rotation of 0 becomes 0x8000, while
    // 0x4000 stays 0x4000.
    kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

// The current motion row picks the model, and nothing is drawn if the row or its model is missing.
// During a blend the mixed motion replaces the row's own, on the same model and at the same frame
// number.
void WalkerDrawBody(WalkerWork* ww) {
    const MotionLinkRow* link = PlayerMotionRow(&ww->motion, ww->motion.currentRow);
    KwObject* object = link ? PlayerSlotModel(link->modelNumber) : nullptr;
    if (!object) return;
    if (ww->motion.playState == 2 && ww->motion.blend) {
        kwDrawMotion(&ww->motion.blend->motion, object, ww->motion.frame);
        return;
    }
    kwDrawMotion(PlayerMotionOfRow(link), object, ww->motion.frame);
}

// A part drawn at a kept matrix, walked so the node callback sees its nodes.
void WalkerDrawPart(int slot, WalkerKept kept, float pushBack = 0.0f) {
    // A missing part ends the call before the push, so callers can ask for optional parts without
    // testing for them.
    KwObject* part = PlayerSlotModel(slot);
    if (!part || !kwPushMatrixStack()) return;
    *kwGetCurrentMatrix() = WalkerDrawing.kept[kept];
    // The shift is made after the kept matrix is loaded, so it runs along the part's own x axis
    // rather than the world's.
    if (pushBack != 0.0f) kwTranslateMatrix(kwGetCurrentMatrix(), pushBack, 0.0f, 0.0f);
    kwDrawMotion(nullptr, part, 0.0f);
    kwPopMatrixStack();
}

// The mask is chosen by characterId, not by model kind: character 7 tests the first mask and
// everyone else the second.
bool WalkerHasBits(const WalkerWork* ww, std::uint32_t vorbex, std::uint32_t rusko) {
    return (ww->upgradeBits & (ww->characterId == 7 ? vorbex : rusko)) != 0;
}

// Has to follow WalkerDrawBody, because the matrices the parts hang on are written by the node
// callback while the body is drawn.
void WalkerParts(WalkerWork* ww) {
    const WalkerSlots& s = WalkerSlotsOf(ww);
    const bool blast = WalkerHasBits(ww, WalkerVorbexBlast, WalkerRuskoBlast);
    // The blast gun is used only if its model is present; otherwise the plain gun is drawn even
    // with the upgrade.
    WalkerDrawPart(blast && PlayerSlotModel(s.gun2) ? s.gun2 : s.gun, KeptGun);
    // The bazooka and the shoulder piece share one mount, so exactly one of them is asked for. The
    // recoil shift is 1 - cos: 0 at rest, 1 unit at 0x4000 and 2 units at 0x8000.
    if (WalkerHasBits(ww, WalkerVorbexBazooka, WalkerRuskoBazooka))
        WalkerDrawPart(s.bazooka, KeptB, 1.0f - std::cos(ww->recoilAngle * 9.5873799e-5f));
    else
        WalkerDrawPart(s.shoulder, KeptB);
    if (WalkerHasBits(ww, WalkerVorbexHover, WalkerRuskoHover)) WalkerDrawPart(s.jets, KeptHip);
    if (ww->modelKind == WalkerKindVorbex) {
        if (ww->upgradeBits & WalkerVorbexArmour) WalkerDrawPart(s.armour, KeptHip);
        KwObject* cannon = PlayerSlotModel(s.cannon);
        const MotionLinkRow* row = PlayerMotionRow(&ww->motion, 130);
        // A cannonFrame of zero means that the cannon is stowed, and it is not drawn.
        if (cannon && ww->cannonFrame > 0.0f && kwPushMatrixStack()) {
            *kwGetCurrentMatrix() = WalkerDrawing.kept[KeptBody];
            // The frame is held at the last one of the motion: with 20 frames, a cannonFrame of 25
            // draws frame 19. Without the row the count is taken as 1, which leaves frame 0 and no
            // motion.
            const float last = static_cast<float>(row ? PlayerMotionFrames(row) : 1) - 1.0f;
            kwDrawMotion(row ? PlayerMotionOfRow(row) : nullptr, cannon, std::fmin(ww->cannonFrame, last));
            kwPopMatrixStack();
        }
    }
    // The glow strength serves as alpha and as all three colours, so the part fades in and out as
    // a whole. The tint ends with this block.
    if (ww->specialGlow > 0.0f && PlayerSlotModel(s.glow)) {
        const float g = ww->specialGlow;
        const WalkerTint tint(g, g, g, g, true);
        WalkerDrawPart(s.glow, KeptBody);
    }
}

} // namespace

// Sets the light, the recording frame, the current walker and the node hook, draws the body and
// then its parts, and undoes the shared state at the end. While the walker blinks out no node is
// visited, so the hardpoints and kept matrices hold the values of the last drawn frame.
void WalkerDisplay(Task* task) {
    TaskWork* work = task->work;
    WalkerWork* ww = WalkerWorkOf(task);
    if (!work || !ww || WalkerPoseShowsOther(ww->playerNumber)) return;
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForPlayer(ww->playerNumber);
    WalkerDrawing.frame.Begin();
    WalkerDrawing.ww = ww;
    kwSetNodeHook(WalkerNodeCallback);
    if (!WalkerBlinking(work) && kwPushMatrixStack()) {
        if (ww->bodyTextures) kwSetTextureList(ww->bodyTextures);
        WalkerPlace(work, ww);
        if (work->mode == 54 && ww->miniEventParts) {
            // The pose with an attachment: the replaceable parts give way to it.
            PlayerPartsHide(ww->playerNumber);
            WalkerDrawBody(ww);
            PlayerPartsDraw(ww->playerNumber);
        } else {
            WalkerDrawBody(ww);
        }
        WalkerParts(ww);
        kwPopMatrixStack();
    }
    // The hook is global. It is cleared before ww so that models drawn afterwards do not run this
    // callback.
    kwSetNodeHook(nullptr);
    WalkerDrawing.ww = nullptr;
    kwSetTextureList(previous);
    LightSelect(0);
}

// Draws from the matrices kept by WalkerDisplay and does not place the body again. It skips the
// same blink and pose cases, in which that display draws nothing and the matrices are not renewed.
void WalkerSecondPass(Task* task) {
    TaskWork* work = task->work;
    WalkerWork* ww = WalkerWorkOf(task);
    if (!work || !ww || WalkerPoseShowsOther(ww->playerNumber) || WalkerBlinking(work)) return;
    const WalkerSlots& s = WalkerSlotsOf(ww);
    KwTexList* previous = kwCurrentTextureList();
    if (ww->bodyTextures) kwSetTextureList(ww->bodyTextures);
    WalkerDrawPart(s.seat, KeptHip);
    // The flames show only while the hover motion is the current row, and its number depends on
    // the character.
    const int hoverRow = ww->characterId == 7 ? 127 : 179;
    if (ww->motion.currentRow == hoverRow && PlayerSlotModel(s.flame)) {
        static const float sizes[8] = {1.0f, 1.38f, 0.95f, 1.25f, 1.05f, 0.85f, 1.15f, 0.7f};
        for (int side = 0; side < 2; ++side) {
            if (!kwPushMatrixStack()) break;
            *kwGetCurrentMatrix() = WalkerDrawing.kept[side ? KeptNozzleR : KeptNozzleL];
            // The flames flicker through the table by frame count, the right one three entries
            // ahead so that the two do not pulse together. At frame 6 the left uses entry 6 (1.15)
            // and the right entry 1 (1.38).
            const float k = sizes[(GameFrameCount + (side ? 3 : 0)) & 7];
            kwScaleCurrentMatrix(k, k, k);
            kwDrawMotion(nullptr, PlayerSlotModel(s.flame), 0.0f);
            kwPopMatrixStack();
        }
    }
    if (ww->modelKind == WalkerKindVorbex && WalkerStage() == 27) {
        // The stage's own translucent parts of the villain's walker.
        const WalkerFogOff fogOff;
        WalkerDrawPart(284, KeptHip);
        WalkerDrawPart(285, KeptHip);
        WalkerDrawPart(286, KeptBody);
    }
    kwSetTextureList(previous);
}

// Draws the body into the shade texture between ShadeTextureRender and kwEndRenderToTexture, then
// adds the light entry that uses it. No node hook is set here, so hardpoints and kept matrices
// stay as WalkerDisplay left them. A blinking walker still renders the texture, just without a
// body.
void WalkerShadePass(Task* task) {
    TaskWork* work = task->work;
    WalkerWork* ww = WalkerWorkOf(task);
    if (!work || !ww || !ww->shade.owner) return;
    const KwVector at = WalkerPos(work);
    if (!kwPushMatrixStack()) return;
    ShadeTextureRender(256, &at, &ww->shadeMatrix, nullptr, nullptr, ww->shade.owner);
    if (!WalkerBlinking(work) && kwPushMatrixStack()) {
        if (ww->bodyTextures) kwSetTextureList(ww->bodyTextures);
        WalkerPlace(work, ww);
        WalkerDrawBody(ww);
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    // A walker hidden by another player's victory pose adds no shade to the ground.
    if (!WalkerPoseShowsOther(ww->playerNumber)) PointLightAdd(&at, 1, 50.0f, &ww->shade, 0, &ww->shadeMatrix);
}

void WalkerGaugePass(Task* task) {
    const WalkerWork* ww = WalkerWorkOf(task);
    if (ww && HudVisible) WalkerHealthGaugeDraw(ww->playerNumber);
}

// ---- Markers, shots and blasts ---------------------------------------------------------------

float WalkerMarkerScale(int frame) {
    static const float scales[8] = {1.0f, 3.0f, 2.0f, 1.7f, 1.4f, 1.2f, 1.1f, 1.0f};
    return scales[frame < 0 ? 0 : frame > 7 ? 7 : frame];
}

namespace {

KwTexAnim WalkerSpriteFrame(int texture) { return {32, 32, 16, 16, 0, 0, 256, 256, static_cast<std::int16_t>(texture), 0}; }

// Only markers whose target still has a collision shape, without the 0x800000 flag on the first
// one and not of class 8, take part in the numbering. Missing targets, work or records simply do
// not count.
bool WalkerMarkerCounts(const WalkerMarker* m) {
    const Task* target = m->target;
    const CollisionRecord* rec = target && target->work ? target->work->collision : nullptr;
    return rec && rec->shapeCount > 0 && !(rec->shapes[0].flags & 0x800000u) && target->work->objectClass != 8;
}

void WalkerMarkerSprites(const WalkerMarker* m, const WalkerWork* ww, const float* screen, float viewZ) {
    KwTexAnim frame = WalkerSpriteFrame(0);
    const float k = WalkerMarkerScale(m->frame);
    KwSprite sprite = {{screen[0], screen[1], 0.0f}, k, k, 0, ww->sharedTextures, &frame};
    // viewZ is negative in front of the camera, so farther targets get a lower depth: -100 gives
    // -3.01 and -1000 gives -3.1.
    const float z = viewZ * 0.0001f - 3.0f;
    kwDrawSprite2D(0, &sprite, z, kKwSpriteTranslucent2D);
    if (!WalkerMarkerCounts(m)) return;
    // The number is one more than the counted markers earlier in the chain, so with two before it
    // of which one counts, this marker shows 2. Every task in the chain must carry a marker, since
    // WalkerMarkerOf's result is used unchecked.
    int order = 1;
    bool later = false;
    for (Task* t = m->prev; t; t = WalkerMarkerOf(t)->prev) order += WalkerMarkerCounts(WalkerMarkerOf(t)) ? 1 : 0;
    for (Task* t = m->next; t; t = WalkerMarkerOf(t)->next) later = later || WalkerMarkerCounts(WalkerMarkerOf(t));
    // The second sprite sits 32 to the right of the target and the number 16 beyond that: a target
    // at x 100 gives 132 and 148.
    sprite.position.x += 32.0f;
    kwDrawSprite2D(0, &sprite, z, kKwSpriteTranslucent2D);
    NumberDesc number{};
    number.flags = 0;  // one digit below 10, two from 10 on
    number.layout = 0x80;
    number.max = 99;
    number.value = static_cast<std::uint32_t>(order);
    number.x = sprite.position.x + 16.0f;
    number.y = screen[1];
    number.scale = 1.0f;
    number.digitSize = 24;
    // The last counted marker's number shows red.
    number.colour = later ? 0xFFFFFFFFu : 0xFFFF4040u;
    DispNumber(number);
}

// Shared by plain markers and homing shots. It stays silent without a HUD, while the task is
// dying, in the first five frames and during a victory pose.
void WalkerMarkerDraw(Task* task, bool shot) {
    WalkerMarker* m = WalkerMarkerOf(task);
    if (!m || !HudVisible || WalkerDying(task) || GameFrameCount < 5 || VictoryPoseMask) return;
    const int p = m->owner;
    // The owner is range-checked before it indexes the array. The cast relies on the owner's
    // character work being a WalkerWork.
    const auto* ww = p >= 0 && p < PlayerArraySize ? static_cast<const WalkerWork*>(PlayerCharacterWorks[p]) : nullptr;
    if (!ww || !ww->sharedTextures) return;
    KwVector view{};
    kwTransformPoints(1, &m->targetPoint, &view);
    if (view.z >= 0.0f) return;  // behind the camera
    float screen[2] = {0.0f, 0.0f};
    kwProjectToScreen(&m->targetPoint, screen);
    // In split-screen play the sprites may reach past this player's half.
    const bool split = TwoPlayerMode != 0;
    // The viewport saved here must be restored on the way out, so no return may be added between
    // the two blocks.
    if (split) {
        SaveViewport();
        ResetViewport();
    }
    {
        // Over a homing shot the marker leaves the fog as it is.
        const WalkerFogOff fogOff(!shot);
        WalkerMarkerSprites(m, ww, screen, view.z);
    }
    if (split) RestoreViewport();
}

} // namespace

void WalkerMarkerDisplay(Task* task) { WalkerMarkerDraw(task, false); }

// Draws the shot's own sprite and then the lock marker. The HUD and pose tests sit in
// WalkerMarkerDraw, so they hide the marker but not the shot.
void WalkerShotDisplay(Task* task) {
    WalkerMarker* m = WalkerMarkerOf(task);
    TaskWork* work = task->work;
    if (!m || !work) return;
    const int p = m->owner;
    const auto* ww = p >= 0 && p < PlayerArraySize ? static_cast<const WalkerWork*>(PlayerCharacterWorks[p]) : nullptr;
    if (ww && ww->sharedTextures && kwPushMatrixStack()) {
        // The fog comes back at the end of this block, before the marker is drawn.
        const WalkerFogOff fogOff;
        const bool blast = (ww->upgradeBits & (WalkerVorbexBlast | WalkerRuskoBlast)) != 0;
        // Without a blast upgrade the shot uses texture 3; with one, Vorbex uses 51 and the other
        // kinds 4.
        KwTexAnim frame = WalkerSpriteFrame(!blast ? 3 : ww->modelKind == WalkerKindVorbex ? 51 : 4);
        KwSprite sprite = {WalkerPos(work), 0.25f, 0.25f, 0, ww->sharedTextures, &frame};
        kwDrawSprite3D(0, &sprite, kKwSpriteTranslucent);
        kwPopMatrixStack();
    }
    WalkerMarkerDraw(task, true);
}

// Opaque up to half size, then a straight fade to 48 at 0.82, where it stays. The slope meets both
// ends: 0.5 gives 255, 0.58 gives 203 and 0.82 gives 48.
int WalkerBlastAlpha(float ratio) {
    if (ratio < 0.5f) return 255;
    if (ratio > 0.82f) return 48;
    return static_cast<int>(std::lround((0.82f - ratio) * 207.0f / 0.32f + 48.0f));
}

void WalkerBlastDisplay(Task* task) {
    WalkerMarker* m = WalkerMarkerOf(task);
    TaskWork* work = task->work;
    // scale.x holds the blast's present radius and scale.y the size it is measured against, so a
    // zero or negative scale.y is turned away before the division.
    if (!m || !work || work->scale.y <= 0.0f) return;
    const int p = m->owner;
    const CharacterWork* cw = p >= 0 && p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!cw || !kwPushMatrixStack()) return;
    const float radius = work->scale.x;
    const float ratio = radius / work->scale.y;
    const WalkerFogOff fogOff;
    const KwVector at = WalkerPos(work);
    kwTranslateCurrentMatrixByVector(&at);
    if (StageHooks.fireSphere) StageHooks.fireSphere(radius, ratio);
    const WalkerSlots& s = WalkerSlotsOf(cw);
    // The low two bits of the task id pick one of four models: id 6 takes the third, which is slot
    // 522 for Vorbex and 526 for Rusko.
    KwObject* piece = PlayerSlotModel(s.blastPieces + (work->id & 3));
    if (piece) {
        struct Turn {
            Angle y0, x, z, y;
        };
        // Each row turns one of six copies of the same piece, applied in the order y0, x, z, y.
        // Rotations do not commute, so the calls below must keep that order.
        static const Turn turns[6] = {{0, 0x1000, 0xE800, 0xE000}, {0, 0x2000, 0x3000, 0xE000},
                                      {0x8000, 0xE000, 0x1000, 0xE000}, {0, -0x4000, 0xC000, 0xE000},
                                      {0x1000, 0x2800, 0xE000, 0xE000}, {0x4000, 0x4000, 0x3000, 0xE000}};
        static const float extra[6] = {5.0f, 0.0f, -6.0f, -15.0f, -15.0f, 5.0f};
        const WalkerTint tint(WalkerBlastAlpha(ratio) / 255.0f, 1.0f, 1.0f, 1.0f, false);
        for (int i = 0; i < 6; ++i) {
            if (!kwPushMatrixStack()) break;
            if (turns[i].y0) kwRotateMatrixYOrCurrent(turns[i].y0, nullptr);
            kwRotateMatrixXOrCurrent(turns[i].x, nullptr);
            kwRotateMatrixZOrCurrent(turns[i].z, nullptr);
            kwRotateMatrixYOrCurrent(turns[i].y, nullptr);
            // The copies differ in size, so they form layers: at radius 20 they are scaled to 35,
            // 30, 24, 15, 15 and 35.
            const float size = radius + extra[i] + 10.0f;
            kwScaleCurrentMatrix(size, size, size);
            kwDrawMotion(nullptr, piece, 0.0f);
            kwPopMatrixStack();
        }
    }
    kwPopMatrixStack();
}
