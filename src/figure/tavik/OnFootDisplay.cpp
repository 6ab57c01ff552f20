// The display steps the sidekick and the villain share: the frame around the
// body draw, the body placed and posed, and the ground shade.
#include "src/figure/tavik/OnFoot.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/misc/MiniEvent.h"
#include "src/texture/TexArchive.h"

// Entries 1 and 5 of LightPlayer give no bits, other values give both bits of 0x2400. The index is
// masked with 1, so player 2 reads entry 0. The display scope's destructor clears and restores the
// same mask, so the two must change together.
std::uint32_t OnFootLightBits(int player) {
    const int selector = LightPlayer[player & 1];
    return selector == 1 || selector == 5 ? 0u : 0x2400u;
}

OnFootDisplayScope::OnFootDisplayScope(int player, void (*hook)(KwObject*), bool clearLightBits)
    : previous_(kwCurrentTextureList()), drawControl_(kwDrawControlFlags), clearLightBits_(clearLightBits) {
    // The masks are saved before bit 0x200 is cleared, so the restore in the destructor brings
    // that bit back as it was.
    SaveConstantAttrMasks();
    kwConstantAttrOrMask &= ~0x200u;
    kwDrawControlFlags |= OnFootLightBits(player);
    LightSelectForDisplay(player, CameraCurrentScreen);
    kwSetNodeHook(hook);
}

OnFootDisplayScope::~OnFootDisplayScope() {
    kwSetNodeHook(nullptr);
    // Both light bits are dropped first, then taken from the saved flags unless the scope was told
    // to leave them clear. Saved flags of 0x0400 come back as 0x0400 even though the constructor
    // set 0x2400; other bits changed during the draw stay changed.
    kwDrawControlFlags = (kwDrawControlFlags & ~0x2400u) | (clearLightBits_ ? 0u : drawControl_ & 0x2400u);
    RestoreConstantAttrMasks();
    kwSetTextureList(previous_);
    LightSelect(0);
}

bool OnFootDrawMiniEventPose(const TaskWork* work, const CharacterWork* cw, KwObject* model) {
    if (work->mode != 54 || !cw->miniEventParts) return false;
    PlayerPartsHide(cw->playerNumber);
    if (model) {
        const MotionLinkRow* stand = PlayerMotionRow(&cw->motion, 0);
        const KwMotion* motion = stand ? PlayerMotionOfRow(stand) : nullptr;
        // The frame comes from the mini event, not from the character's motion state, so the pose
        // keeps the event's time.
        if (motion) kwDrawMotion(motion, model, MiniEvent.frame);
        else kwDrawChunkObject(model);
    }
    PlayerPartsDraw(cw->playerNumber);
    return true;
}

void OnFootDrawPosed(const PlayerMotionState& m, KwObject* object, int row) {
    if (!object) return;
    // A blend in progress wins over the row's own motion; a row with no motion still draws the
    // unposed model.
    if (m.playState == 2 && m.blend) {
        kwDrawMotion(&m.blend->motion, object, m.frame);
        return;
    }
    const MotionLinkRow* drawn = TavikDrawRow(&m, row);
    const KwMotion* motion = drawn ? PlayerMotionOfRow(drawn) : nullptr;
    if (motion) kwDrawMotion(motion, object, m.frame);
    else kwDrawChunkObject(object);
}

int OnFootRowModel(const CharacterWork* cw, int fallback) {
    const MotionLinkRow* link = PlayerMotionRow(&cw->motion, cw->motion.currentRow);
    return link ? link->modelNumber : fallback;
}

void OnFootPlace(const TaskWork* work) {
    const KwVector at = OnFootPos(work);
    kwTranslateCurrentMatrixByVector(&at);
    if (work->rotation[2]) kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
    if (work->rotation[0]) kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    // The heading is turned as 0x8000 minus the angle: 0x2000 turns by 0x6000, and 0x8000 gives
    // zero and skips the call. The turns follow the translation in the order Z, X, Y, and another
    // order would give another pose.
    if (0x8000 - work->rotation[1]) kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
}

void OnFootDrawBody(const TaskWork* work, const CharacterWork* cw, TexList* textures, int model,
                    void (*place)(const TaskWork* work, const CharacterWork* cw)) {
    // Leaving before the push keeps the matrix stack balanced, and a failed push returns without a
    // pop for the same reason.
    if (OnFootBlinking(work)) return;
    if (textures) kwSetTextureList(textures);
    if (!kwPushMatrixStack()) return;
    place(work, cw);
    if (!OnFootDrawMiniEventPose(work, cw, PlayerSlotModel(model)))
        OnFootDrawPosed(cw->motion, PlayerSlotModel(model), cw->motion.currentRow);
    kwPopMatrixStack();
}

void OnFootShadePass(const TaskWork* work, CharacterWork* cw, void (*draw)(const TaskWork* work, CharacterWork* cw)) {
    // The position is taken once, so the shade render and the light added after it use the same
    // point.
    const KwVector at = OnFootPos(work);
    // The shade render pushes the view it draws with; the pass pops it again.
    ShadeTextureRender(128, &at, &cw->shadeMatrix, nullptr, nullptr, cw->shade.owner);
    draw(work, cw);
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 1, 50.0f, &cw->shade, 0, &cw->shadeMatrix);
}
