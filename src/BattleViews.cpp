// The two-player battle's views: battleA (menu module 19: the kind list, the
// join pages, the characters' labels and the win counters) and battleB (menu
// module 21: the stage table in level rows, the rules line and the rules
// panel). The battle screen writes their blocks; they animate and draw.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Animates and draws the battle setup from two state blocks. The screen writes what should be
// shown; battleAExec and battleBExec move alphas, camera and motion frames and panel offsets
// towards it and report through head.busy while a tracked movement is under way; the display tasks
// then draw from those values. Create clears the block and prepares the data, load brings in the
// textures and sets head.loaded, and nothing is drawn before that. The Anim blocks belong to the
// views and hold how far each fade, slide or turn has got.
BattleAState BattleAStateBlock = {};
BattleAAnimValues BattleAAnim = {};
// This pointer and the two below may be null. The scene tests them and goes without its
// characters, camera path or cursors.
const DataBattleChara* BattleACharaRecords = nullptr;
const KwMotion* BattleACameraMotions = nullptr;
KwObject* BattleACursorModels = nullptr;
BattleBState BattleBStateBlock = {};
BattleBValues BattleBAnim = {};

// Indexed by category (the battle kind less 1), level and cell. A cell holds the stage number, its
// frame in the grid, and the large picture's frame for text language 0 and for the others. Cells
// are packed from the left, and -1 marks the missing third one in levels 0 and 3. Kind 2, level 1,
// cell 0 is stage 46 with grid frame 20 and pictures 61 and 71.
const std::int32_t BattleBStageTable[3][4][3][4] = {
    {{{52, 8, 39, 49}, {54, 9, 40, 50}, {-1, -1, -1, -1}},
     {{13, 10, 41, 51}, {57, 11, 42, 52}, {4, 12, 43, 53}},
     {{3, 13, 44, 54}, {6, 14, 45, 55}, {14, 15, 46, 56}},
     {{30, 16, 47, 57}, {40, 17, 48, 58}, {-1, -1, -1, -1}}},
    {{{49, 18, 59, 69}, {50, 19, 60, 70}, {-1, -1, -1, -1}},
     {{46, 20, 61, 71}, {26, 21, 62, 72}, {8, 22, 63, 73}},
     {{41, 23, 64, 74}, {5, 24, 65, 75}, {32, 25, 66, 76}},
     {{59, 27, 68, 78}, {44, 26, 67, 77}, {-1, -1, -1, -1}}},
    {{{51, 28, 79, 89}, {47, 29, 80, 90}, {-1, -1, -1, -1}},
     {{15, 30, 81, 91}, {58, 31, 82, 92}, {48, 32, 83, 93}},
     {{39, 33, 84, 94}, {45, 34, 85, 95}, {53, 35, 86, 96}},
     {{56, 36, 87, 97}, {55, 37, 88, 98}, {-1, -1, -1, -1}}},
};

namespace {

// A change to the fields must keep the block at 404 bytes, or the build stops here.
static_assert(sizeof(BattleAState) == 101 * 4, "battleA's block has its word count");
static_assert(sizeof(BattleBState) == 22 * 4, "battleB's block has its word count");

// ---- battleA ------------------------------------------------------------------------------------
constexpr int BattleAFrameCount = 90;
TextureHolder* BattleAJoinPicture = nullptr;
// The scene's camera record: the camera motions fill in what they move.
KwCamera BattleASceneCamera = {};

KwTexList* BattleATexList() { return DataDllLookupTexList("texlist_batadvPlayer"); }
KwTexList* BattleACharaTexList() { return DataDllLookupTexList("texlist_batadvPlayerChara"); }

// The view's frames ("battleAPvrs" over "texlist_batadvPlayer"); no frames
// without both.
MenuFrameSet BattleAFrameSet() {
    // Without the list no frames are looked up and the pointer stays null, which battleACreate and
    // battleADisplay test before using it.
    KwTexList* list = BattleATexList();
    return {list, list ? DataDllLookupTexAnims("battleAPvrs", BattleAFrameCount) : nullptr, BattleAFrameCount};
}

void BattleAFrameDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(BattleAFrameSet(), frame, position, scale, scale, 0, flags);
}

// The same four indices have the larger tag scale in BattleAPlaces, so both places must agree when
// a character changes.
bool BattleALargeCharacter(int c) { return c == 2 || c == 3 || c == 10 || c == 11; }

// A motion's frame count, 0 without the character's record or the motion.
float BattleAMotionLength(int character, int motion) {
    // The 0 returned for missing data makes BattleAMotionWrap hold frame 0 and lets battleAExec
    // end phase 1 at its first step.
    if (!BattleACharaRecords || character < 0 || character >= BattleACharacterCount) return 0.0f;
    const KwMotion* m = BattleACharaRecords[character].motions[std::clamp(motion, 0, 2)];
    return m ? static_cast<float>(m->frameCount) : 0.0f;
}

// The camera motion of a battle kind, null without the table.
const KwMotion* BattleACameraMotion(int kind) {
    return BattleACameraMotions ? &BattleACameraMotions[std::clamp(kind, 0, BattleKindCount - 1)] : nullptr;
}

// Frame + speed wrapped by the motion's length; frame 0 when there is no
// motion (the original wrapped by a missing motion's count).
float BattleAMotionWrap(float frame, float length) {
    if (length <= 0.0f) return 0.0f;
    // fmod keeps the sign of its first argument, so a negative result is lifted by one length:
    // -0.5 in a motion of 10 frames becomes 9.5.
    frame = std::fmod(frame, length);
    return frame < 0.0f ? frame + length : frame;
}

// A piece of the join picture: where it goes (x, y, width, height in the 640 x
// 480 screen) and its texel rectangle (s0, t0, s1, t1).
struct BattleAJoinPiece {
    float x, y, width, height, s0, t0, s1, t1;
};
struct BattleAJoinQuads {
    BattleAJoinPiece title, press, readyA, readyB;
};
// Per text language; every language's picture holds its title across the top
// half, the press-start line below it and the two ready forms side by side
// along the bottom.
constexpr BattleAJoinQuads BattleAJoinLayout = {{160, 170, 320, 60, 0.0f, 0.0f, 1.0f, 0.5f},
                                                {200, 240, 240, 40, 0.0f, 0.5f, 1.0f, 0.75f},
                                                {200, 240, 240, 40, 0.0f, 0.75f, 0.5f, 1.0f},
                                                {200, 240, 240, 40, 0.5f, 0.75f, 1.0f, 1.0f}};
const BattleAJoinQuads BattleAJoinTable[6] = {BattleAJoinLayout, BattleAJoinLayout, BattleAJoinLayout,
                                              BattleAJoinLayout, BattleAJoinLayout, BattleAJoinLayout};

// In front of the view's backdrop and kind frames, as the screen's prompts are.
void BattleAJoinPieceDraw(const BattleAJoinPiece& piece, float alpha) {
    // Alpha runs from 0 to 255 here, unlike the 0 to 1 of MenuMaterialScope, so callers multiply
    // by 255.
    MenuAlphaQuadDraw(BattleAJoinPicture, piece.x, piece.y, piece.width, piece.height, 0.5f, piece.s0, piece.t0,
                      piece.s1, piece.t1, alpha);
}

// The label place of each player: the character's name, rating and text.
const float BattleALabelPlaces[2][2] = {{40.0f, 250.0f}, {400.0f, 250.0f}};

// Where each character stands in the scene, and its player tag: the anchor
// height above the character's root, the tag's offset (frame units, upward
// when negative) and its scale (scene units a frame unit). The big
// characters stand taller and carry larger tags.
struct BattleAPlace {
    float x, y, z, labelHeight, labelOffset, labelScale;
};
constexpr BattleAPlace BattleAPlaces[BattleACharacterCount] = {
    {-18.5f, 0, -4.5f, 11, -3, 0.05f}, {-14.5f, 0, 3, 11, -3, 0.05f},   {12, 0, -17, 24, -30, 0.09f},
    {11, 0, 17, 22, -30, 0.09f},       {-12, 0, -12, 11, -3, 0.05f},    {-14, 0, 12, 11, -3, 0.05f},
    {3, 0, -8, 11, -3, 0.05f},         {4, 0, 8, 11, -3, 0.05f},        {-2, 0, -2, 11, -3, 0.05f},
    {24.5f, 0, 1.5f, 11, -3, 0.05f},   {34.5f, 0, -8.5f, 22, -30, 0.09f}, {42, 0, 6, 22, -30, 0.09f},
    {-5, 0, 0, 11, -3, 0.05f},         {-5, 0, -18, 11, -3, 0.05f},     {-5, 0, 18, 11, -3, 0.05f},
};
// Holds each of the 15 indices once. A character left out would not be drawn and would get no tag
// anchor either.
constexpr int BattleADrawOrder[BattleACharacterCount] = {0, 1, 4, 5, 7, 8, 12, 13, 14, 6, 2, 3, 10, 11, 9};

// The scene's two lights: the lit one for the characters on offer, a dim one
// for the rest.
LightEntry BattleASceneLight(bool lit) {
    LightEntry light{};
    light.direction = {0.5f, -0.7f, -0.4f};
    light.intensity = lit ? 1.0f : 0.35f;
    light.ambient = lit ? 0.45f : 0.2f;
    light.red = light.green = light.blue = 1.0f;
    return light;
}

// The character `c` posed at its motion frame: the motion of its phase.
void BattleACharacterDraw(int c) {
    const DataBattleChara& row = BattleACharaRecords[c];
    // A character without a model leaves no anchor, so BattleATagOf later refuses it a tag.
    if (!row.object) return;
    const BattleAPlace& at = BattleAPlaces[c];
    // battleAExec moves the phase and frame on; here they are only read. If the phase has no
    // motion, the model is drawn at frame 0.
    const int phase = std::clamp<int>(BattleAAnim.motionPhase[c], 0, 2);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwDrawMotion(row.motions[phase], row.object, row.motions[phase] ? BattleAAnim.motionFrame[c] : 0.0f);
    kwPopMatrixStack();
}

// The tag anchors the node hook recorded while the characters were drawn:
// each character's point `labelHeight` above its root node in view space, so
// a tag follows its character's jumps and hops.
struct BattleAAnchor {
    KwVector view;
    bool recorded;
};
BattleAAnchor BattleAAnchors[BattleACharacterCount] = {};
// The node hook receives a node and not the character it belongs to, so BattleASceneDraw sets this
// before each draw. At -1 the hook does nothing.
int BattleAHookCharacter = -1;

void BattleALabelNodeHook(KwObject* node) {
    const int c = BattleAHookCharacter;
    // Only the character's root node is taken. The anchor is a fixed height in that node's space,
    // and recording it at a child would tie the tag to a limb.
    if (c < 0 || c >= BattleACharacterCount || !BattleACharaRecords || node != BattleACharaRecords[c].object) return;
    const KwVector local = {0.0f, BattleAPlaces[c].labelHeight, 0.0f};
    kwTransformPoint(kwGetCurrentMatrix(), &BattleAAnchors[c].view, &local, 0);
    BattleAAnchors[c].recorded = true;
}

// Over the character a player points at: the player's tag (its costume form
// while the costume is chosen), and while a costume is on offer the
// highlight and the turning ring, all at the character's tag scale.
void BattleAPlayerMarkDraw(int player, int c, const BattleATag& tag) {
    const BattleAState& s = BattleAStateBlock;
    const float alpha = BattleAAnim.labelAlpha[c];
    const bool costume = s.characters[c].costumeChosen != 0;
    // Other text languages have their own four tags a language.
    int frame = (costume ? 53 : 51) + player;
    // Languages 2 to 5 have four frames each from 74 on: the two plain tags, then the two costume
    // ones. Language 5 with the costume for the second player gives 74 + 12 + 2 + 1 = 89, the last
    // of the view's 90 frames.
    if (TextLanguage >= 2 && TextLanguage <= 5) frame = 74 + (TextLanguage - 2) * 4 + (costume ? 2 : 0) + player;
    MenuMaterialScope::Set(alpha);
    const float at[3] = {tag.x, tag.y, -60.0f};
    BattleAFrameDraw(frame, tag.scale, at, 0x22u);
    if (!s.characters[c].costumeAvailable) return;
    // The highlight and the ring sit just above the tag.
    const float highlight[3] = {tag.x, tag.y - 40.0f * tag.scale, -59.0f};
    BattleAFrameDraw(72, tag.scale, highlight, 0x22u);
    const std::uint32_t blend = kwMaterialBlendWord;
    // Keeps the low 26 bits and rewrites the six above them: 4 in the top three and 1 in the next
    // three for the ring. After the draw those next three become 5 and not their earlier value, so
    // later drawing gets a fixed blend whatever was set before.
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | (4u << 29) | (1u << 26);
    MenuFrameDraw(BattleAFrameSet(), 58, highlight, tag.scale, tag.scale, static_cast<Angle>(BattleAAnim.ringAngle),
                  0x22u);
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | (4u << 29) | (5u << 26);
}

// The 3D scene: the view from the kind's camera motion, the cursors under
// the characters the players point at, the characters in their order (the
// node hook noting each one's tag anchor), then the players' marks over them.
void BattleASceneDraw() {
    const BattleAState& s = BattleAStateBlock;
    BattleAAnimValues& a = BattleAAnim;
    if (const KwMotion* camera = BattleACameraMotion(a.cameraMotion))
        kwSetViewFromCameraMotion(&BattleASceneCamera, camera, a.cameraFrame);
    else
        kwSetViewFromCamera(&BattleASceneCamera);
    // The scene borrows light entries 0 and 1. They are put back after the characters, or later
    // drawing would be lit by the scene's lights.
    const LightEntry kept[2] = {LightTable[0], LightTable[1]};
    const LightEntry lit = BattleASceneLight(true), dim = BattleASceneLight(false);
    LightSetEntry(0, &lit);
    LightSetEntry(1, &dim);
    LightSelect(0);
    // The menus' sprites switch the renderer's model lighting off between
    // frames behind the chunk drawer's back: without a fresh chunk state the
    // models would keep it off and every character would show unlit.
    kwResetChunkDrawState();
    KwTexList* list = BattleACharaTexList();
    if (list) kwSetTextureList(list);
    if (BattleACursorModels) {
        // A choosing player's cursor turns: its plate one way, its block the other.
        for (int player = 0; player < 2; ++player) {
            if (s.playerState[player] != 0) continue;
            KwObject& cursor = BattleACursorModels[player];
            // The turn moves on here, in the draw, and not in battleAExec. 0x71C is about a 36th
            // of the 0x10000 circle, so a full turn takes some 36 draws; the mask wraps the angle.
            cursor.angles[1] = (cursor.angles[1] + 0x71C) & 0xFFFF;
            if (cursor.child) cursor.child->angles[1] = (cursor.child->angles[1] - 0x71C) & 0xFFFF;
        }
    }
    // The cursors appear once the camera has left its first frames, and the tags below follow the
    // same limit.
    if (BattleACursorModels && a.cameraFrame > 2.0f) {
        for (int player = 0; player < 2; ++player) {
            const int c = s.playerCursor[player];
            if (c < 0 || c >= BattleACharacterCount) continue;
            // A chosen player's cursor blinks every 16 frames.
            if (s.playerState[player] == 1 && !(FrontEndFrameCounter & 0x10u)) continue;
            const BattleAPlace& p = BattleAPlaces[c];
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), p.x, p.y - 1.0f, p.z);
            kwDrawMotion(nullptr, &BattleACursorModels[player], 0.0f);
            kwPopMatrixStack();
        }
    }
    // Anchors from the last draw are dropped first; a character that isn't drawn this time would
    // otherwise keep an old tag.
    for (BattleAAnchor& anchor : BattleAAnchors) anchor.recorded = false;
    if (BattleACharaRecords) {
        // The previous hook is put back after the loop, so models drawn later don't reach this
        // view's hook.
        const KwNodeHook previousHook = kwNodeHook;
        kwSetNodeHook(BattleALabelNodeHook);
        for (const int c : BattleADrawOrder) {
            LightSelect(s.characters[c].offered ? 0 : 1);
            BattleAHookCharacter = c;
            BattleACharacterDraw(c);
        }
        BattleAHookCharacter = -1;
        kwSetNodeHook(previousHook);
    }
    LightSetEntry(0, &kept[0]);
    LightSetEntry(1, &kept[1]);
    LightSelect(0);
    if (a.cameraFrame <= 2.0f || s.kindPanelShown) return;
    // The marks come after the characters because they are placed by the anchors those draws have
    // just recorded.
    for (int player = 0; player < 2; ++player) {
        BattleATag tag;
        const int c = s.playerCursor[player];
        if (BattleATagOf(c, &tag)) BattleAPlayerMarkDraw(player, c, tag);
    }
}

} // namespace

// Projects a character's recorded anchor to screen coordinates. It returns false for an index out
// of range, for a character with no anchor from the latest scene and for a point not in front of
// the camera; the tag is then left unwritten, so the result must be tested before use.
bool BattleATagOf(int c, BattleATag* tag) {
    if (c < 0 || c >= BattleACharacterCount || !BattleAAnchors[c].recorded) return false;
    // The anchor through the scene's projection onto the screen, and the size
    // of one scene unit there, which scales the tag like the scene around it.
    const KwVector& v = BattleAAnchors[c].view;
    const float* p = kwGetScreenProjection().m;
    // Every division below uses this value. The test is written as a negation so that it refuses
    // NaN as well as zero and negative values.
    const float w = v.z * p[11];
    // Behind the camera there is no tag to show.
    if (!(w > 0.0f)) return false;
    float viewport[4];
    kwGetViewportRect(viewport);
    // Pixels for one scene unit at the anchor's depth. With a viewport 480 high, p[5] = 2 and w =
    // 40 this is 0.5 * 480 * 2 / 40 = 12, so a labelScale of 0.05 gives a tag scale of 0.6, and a
    // labelOffset of -3 lifts the tag by 1.8 pixels.
    const float unit = 0.5f * viewport[3] * p[5] / w;
    const BattleAPlace& place = BattleAPlaces[c];
    tag->scale = place.labelScale * unit;
    tag->x = viewport[0] + (1.0f + v.x * p[0] / w) * viewport[2] * 0.5f;
    // y grows upward in view space and downward on the screen, hence the minus here against the
    // plus for x.
    tag->y = viewport[1] + (1.0f - v.y * p[5] / w) * viewport[3] * 0.5f + place.labelOffset * tag->scale;
    return true;
}

namespace {

// ---- battleB ------------------------------------------------------------------------------------
constexpr int BattleBFrameCount = 117;
KwTexAnim BattleBFrames[BattleBFrameCount] = {};
KwTexName BattleBNames[58] = {};
// The texture list points at BattleBNames, whose entries point into this text, so all three have
// to stay in place for as long as the list is used.
char BattleBNameText[58][24] = {};
KwTexList BattleBTexList = {BattleBNames, 58};
TextureHolder* BattleBRulesPicture = nullptr;

// The order is fixed because the frames refer to textures by index; a name put in the middle would
// shift the numbers of those after it. 8 fixed names, 12 for each of the three categories and 8
// stage select names make 52, which fits the 58 entries.
void BattleBNamesBuild() {
    static const char* const fixed[] = {"2p_arrow",  "2p_option_cursor", "2p_option_en",      "2p_option_jp",
                                        "2p_option_offbar", "2p_windowxx", "stageselect_cursor", "stageselect_secret"};
    int n = 0;
    for (const char* name : fixed) std::snprintf(BattleBNameText[n++], sizeof BattleBNameText[0], "%s", name);
    for (const char* category : {"hunt", "run", "shoot"}) {
        for (int level = 1; level <= 4; ++level)
            for (int part = 1; part <= 2; ++part)
                std::snprintf(BattleBNameText[n++], sizeof BattleBNameText[0], "%s_level%d_%02d", category, level, part);
        for (const char* name : {"name_en12", "name_en34", "name_jp12", "name_jp34"})
            std::snprintf(BattleBNameText[n++], sizeof BattleBNameText[0], "%s_%s", category, name);
    }
    for (const char* language : {"en", "jp"})
        for (int i = 1; i <= 4; ++i)
            std::snprintf(BattleBNameText[n++], sizeof BattleBNameText[0], "stageselect_%s%d", language, i);
    for (int i = 0; i < 58; ++i) BattleBNames[i] = {BattleBNameText[i], 0, nullptr};
}

// Frames: 0..7 the level titles (two per level), 8..37 the cells, 39..98 the
// stage pictures, 99..108 the rules line and panel, 109..116 rule values and
// cursors (114 the stage cursor).
void BattleBFramesBuild() {
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        BattleBFrames[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    // Gives each frame a size and a texture first, so that one which no later line sets, as with
    // 38, still has valid values.
    for (int i = 0; i < BattleBFrameCount; ++i) frame(i, 32, 32, 0);
    for (int i = 0; i < 8; ++i) frame(i, 120, 40, static_cast<std::int16_t>(8 + i));
    for (int i = 8; i <= 37; ++i) frame(i, 100, 64, static_cast<std::int16_t>(20 + (i - 8) % 12));
    for (int i = 39; i <= 98; ++i) frame(i, 200, 150, static_cast<std::int16_t>(32 + (i - 39) % 8));
    for (int i = 99; i <= 108; ++i) frame(i, 128, 32, 2);
    for (int i = 109; i <= 113; ++i) frame(i, 140, 28, 4);
    // Must follow the loop above, which covers 112 as well and would overwrite these values.
    frame(112, 136, 40, 1);
    frame(114, 110, 70, 6);
    for (int i = 115; i < BattleBFrameCount; ++i) frame(i, 140, 28, 5);
    MenuFramesCentre(BattleBFrames, 0, BattleBFrameCount - 1);
}

MenuFrameSet BattleBFrameSet() { return {&BattleBTexList, BattleBFrames, BattleBFrameCount}; }

void BattleBFrameDraw(int frame, float scaleX, float scaleY, const float* position) {
    MenuFrameDraw(BattleBFrameSet(), frame, position, scaleX, scaleY, 0, 0x22u);
}

bool BattleBTranslated() { return TextLanguage >= 2 && TextLanguage <= 5; }

// Takes a plain function pointer, so the lambdas passed in can't capture and have to read the
// view's globals instead. As with the ring in BattleAPlayerMarkDraw, the blend bits are left at a
// fixed value afterwards.
void BattleBBlendAdditive(void (*draw)()) {
    const std::uint32_t blend = kwMaterialBlendWord;
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | (4u << 29) | (1u << 26);
    draw();
    kwMaterialBlendWord = (blend & 0x03FFFFFFu) | (4u << 29) | (5u << 26);
}

} // namespace

// ---- battleA ------------------------------------------------------------------------------------------

float BattleAMotionSpeed(int character, int phase) {
    // The result is in motion frames per update. A large character runs at 0.4 in every phase; the
    // others do so in phase 1 only, and at 0.2 they need five updates for one motion frame.
    if (BattleALargeCharacter(character)) return 0.4f;
    return phase == 1 ? 0.4f : 0.2f;
}

// Frames 41 to 50 are the digits 0 to 9. Leading zeros are dropped, but a zero after a hundreds
// digit stays: 305 gives 44, 41, 46 and 7 gives only 48. The caller's array needs room for three,
// and at least one digit comes out, since 0 gives 41.
int BattleAWinDigits(std::int32_t wins, int* frames) {
    const int value = std::clamp(wins, 0, 999);
    int n = 0;
    const int hundreds = value / 100, tens = value / 10 % 10;
    if (hundreds) frames[n++] = 41 + hundreds;
    if (tens || hundreds) frames[n++] = 41 + tens;
    frames[n++] = 41 + value % 10;
    return n;
}

void battleACreate() {
    MenuBlockClear(BattleAStateBlock);
    MenuTaskCreate("battleAExec", battleAExec, battleADisplay, [](Task*) {
        TextureHolderDelete(BattleAJoinPicture);
        BattleAJoinPicture = nullptr;
        battleAUnload();
    });
    // Must come before the random motion frames below, as the reset clears BattleAAnim and would
    // wipe them out.
    battleAReset();
    BattleACharaRecords =
        static_cast<const DataBattleChara*>(DataDllLookupAs("_charaObject", DataKind::BattleChara, BattleACharacterCount));
    BattleACameraMotions = static_cast<const KwMotion*>(DataDllLookupAs("cameraMoion", DataKind::Motion, BattleKindCount, 1));
    BattleACursorModels = static_cast<KwObject*>(DataDllLookupAs("cursorObj", DataKind::ChunkObject, 2));
    if (KwTexAnim* frames = BattleAFrameSet().frames) {
        MenuFramesCentre(frames, 0, BattleAFrameCount - 1);
        for (int tile = 0; tile < 2; ++tile) {
            frames[tile].width = frames[tile].height = 512;
            frames[tile].tu2 = frames[tile].tv2 = 256;
        }
    }
    // Different starting frames keep the characters from moving in step. A frame past the end of
    // its motion is wrapped by battleAExec.
    for (float& frame : BattleAAnim.motionFrame) frame = static_cast<float>(GameRand()) / 32768.0f * 100.0f;
    if (BattleACursorModels)
        for (int player = 0; player < 2; ++player) BattleACursorModels[player].flags &= ~kKwObjectHidden;
}

void battleAReset() {
    MenuBlockClear(BattleAStateBlock);
    // Zero would pass as a real message and a real slot in the tests of battleADisplay, so none
    // has to be written as -1.
    BattleAStateBlock.message = -1;
    BattleAStateBlock.playerCursor[0] = BattleAStateBlock.playerCursor[1] = -1;
    BattleAAnim = {};
    // The stored defaults are optional; without them the values stay at zero.
    if (const void* start = DataDllLookupAs("battleADefault", DataKind::Words32, 51)) {
        std::memcpy(&BattleAAnim, start, sizeof BattleAAnim);
        // The stored word of the camera motion is one the view sets itself.
        BattleAAnim.cameraMotion = 0;
        // Brings a stored value of either sign into 0 to 1023, the range battleAExec keeps from
        // then on: -2 becomes 1022.
        BattleAAnim.scroll = (BattleAAnim.scroll % 1024 + 1024) % 1024;
    }
    // The scene's camera: at the origin, far distance -60000, view angle 0x2aaa.
    kwInitCamera(&BattleASceneCamera);
}

void battleALoad() {
    // A second call does nothing until battleAUnload has cleared the flag.
    if (BattleAStateBlock.head.loaded) return;
    char path[64];
    std::snprintf(path, sizeof path, KeyboardPrompts ? "/VKC/2PBattle/2P_pressstart_%d.dds"
                                                     : "/VKC/2PBattleK/2P_pressstart_%d.dds",
                  std::clamp<int>(TextLanguage, 0, 5));
    // Releases a picture still held before its pointer is replaced.
    TextureHolderDelete(BattleAJoinPicture);
    BattleAJoinPicture = TextureLoadByPath(path);
    if (KwTexList* list = BattleATexList()) TexArchiveLoad("batadvPlayer", list);
    if (KwTexList* list = BattleACharaTexList()) TexArchiveLoad("batadvPlayerChara", list);
    // Set last, because battleADisplay takes this flag as leave to draw.
    BattleAStateBlock.head.loaded = 1;
}

// Works only after a load and then clears the flag, so a repeated call doesn't release the texture
// lists twice. The task's clean-up relies on this, as the view may have been unloaded before.
void battleAUnload() {
    if (!BattleAStateBlock.head.loaded) return;
    if (KwTexList* list = BattleATexList()) kwReleaseTextureList(list);
    if (KwTexList* list = BattleACharaTexList()) kwReleaseTextureList(list);
    TextureHolderDelete(BattleAJoinPicture);
    BattleAJoinPicture = nullptr;
    BattleAStateBlock.head.loaded = 0;
}

// Moves the view one update towards the flags the screen has set. The busy flag is worked out at
// the end from what is still moving, and states 1, 6, 7 and 12 of the screen wait for it to clear
// before they go on.
void battleAExec(Task*) {
    BattleAState& s = BattleAStateBlock;
    BattleAAnimValues& a = BattleAAnim;
    s.head.busy = 0;
    // Clearing head.shown is enough to hide all the parts, but a caller that shows the view again
    // must set their flags anew.
    if (!s.head.shown) s.panelShown = s.sceneShown = s.kindPanelShown = s.labelsShown = 0;
    // 0x444 is about a 60th of the 0x10000 circle, so the ring turns once in some 60 updates.
    a.ringAngle = (a.ringAngle - 0x444) & 0xFFFF;
    a.scroll -= 2;
    if (a.scroll < 0) a.scroll += 1024;
    // Caps the shared counters themselves, since the display has room for three digits.
    for (std::int32_t& wins : TwoPlayerMatchWins) wins = std::min(wins, 999);
    constexpr float step = 1.0f / 30.0f;
    s.panelMoving = ApproachValue(&a.panelAlpha, s.panelShown ? 1.0f : 0.0f, step);
    // The kind list switches at once, while the backdrop above takes 30 updates to fade.
    a.kindPanelAlpha = s.kindPanelShown ? 1.0f : 0.0f;
    // The camera motion of the kind (kinds outside the table use the first);
    // without the motion the camera stays on frame 0.
    if (a.cameraFrame == 0.0f) a.cameraMotion = std::clamp<int>(s.battleKind, 0, BattleKindCount - 1);
    // The motion is chosen only at frame 0, so a change of kind can't throw the camera onto
    // another path halfway along.
    const KwMotion* camera = BattleACameraMotion(a.cameraMotion);
    const float cameraLast = camera && camera->frameCount > 0 ? static_cast<float>(camera->frameCount) - 1.0f : 0.0f;
    // Runs one frame per update towards the last frame while cameraRunning is set, and back to 0
    // when it is not. A motion of 60 frames stops at 59.
    s.sceneMoving = ApproachValue(&a.cameraFrame, s.cameraRunning ? cameraLast : 0.0f, 1.0f);
    for (int c = 0; c < BattleACharacterCount; ++c) {
        bool chosen = false;
        // A character counts as chosen while a cursor is on it and that player is ready. Either
        // player is enough.
        for (int p = 0; p < 2; ++p) chosen |= s.playerCursor[p] == c && s.playerState[p] == 1;
        float& frame = a.motionFrame[c];
        std::int32_t& phase = a.motionPhase[c];
        // Phase 0 is the waiting loop, phase 1 plays once after the choice, and phase 2 loops for
        // as long as the choice stands.
        if (chosen) {
            if (phase == 0) {
                frame = 0.0f;
                phase = 1;
            } else if (phase == 1) {
                frame += BattleAMotionSpeed(c, 1);
                // With 40 frames at 0.4 a step, this phase ends after about 98 steps, when the
                // frame passes 39.
                if (frame > BattleAMotionLength(c, 1) - 1.0f) {
                    frame = 0.0f;
                    phase = 2;
                }
            } else {
                frame = BattleAMotionWrap(frame + BattleAMotionSpeed(c, 2), BattleAMotionLength(c, 2));
            }
        } else {
            // When a choice is taken back, the frame is not set to 0 but wrapped into motion 0's
            // length. The speed of the old phase is used for this one step, which is why the phase
            // is cleared after it.
            frame = BattleAMotionWrap(frame + BattleAMotionSpeed(c, phase == 1 ? 1 : phase == 2 ? 2 : 0),
                                      BattleAMotionLength(c, 0));
            phase = 0;
        }
        // While the kind list is open all the characters fade in; after that only those on offer
        // stay.
        const float target = s.kindPanelShown || s.characters[c].offered ? 1.0f : 0.0f;
        // The |= keeps the camera's result from above, so sceneMoving stays set until the camera
        // and all the label fades are done.
        s.sceneMoving |= ApproachValue(&a.labelAlpha[c], target, step);
    }
    s.head.busy = s.kindPanelMoving || s.panelMoving || s.sceneMoving ? 1 : 0;
}

void battleADisplay(Task*) {
    const BattleAState& s = BattleAStateBlock;
    const BattleAAnimValues& a = BattleAAnim;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (a.panelAlpha != 0.0f) {
        MenuMaterialScope::Set(a.panelAlpha);
        // This is 1 on a 4:3 screen. Wider screens stretch the backdrop tiles and their positions
        // by the same factor, about 1.33 at 16:9.
        const float ratio = MenuScreenRatio() / (4.0f / 3.0f);
        for (int tile = 0; tile < 2; ++tile) {
            const float x = static_cast<float>((a.scroll + 1024 + tile * 512) % 1024) - 512.0f;
            const float at[3] = {(x + 256.0f) * ratio, 256.0f, -5000.0f};
            MenuFrameDraw(BattleAFrameSet(), tile, at, ratio, 1.0f, 0, 0x02u);
        }
        MenuMaterialScope::Set(0.5f * a.panelAlpha);
        const float strip[3] = {100.0f, 66.0f, -3000.0f};
        if (KwTexAnim* frames = BattleAFrameSet().frames) {
            const MenuStrip header = {frames, 2, 3, strip, BattleAFrameDraw};
            DrawSpriteStrip(&header);
        }
        MenuMaterialScope::Set(a.panelAlpha);
        for (int player = 0; player < 2; ++player) {
            int digits[3];
            const int count = BattleAWinDigits(TwoPlayerMatchWins[player], digits);
            // Each counter has a fixed left edge, and its digits follow 26 apart, so a longer
            // number grows to the right.
            float x = player == 0 ? 250.0f : 560.0f;
            for (int i = 0; i < count; ++i, x += 26.0f) {
                const float at[3] = {x, 66.0f, -2900.0f};
                BattleAFrameDraw(digits[i], 1.0f, at, 0x22u);
            }
        }
    }
    if (a.kindPanelAlpha != 0.0f) {
        if (s.joinPage == 0) {
            for (int kind = 0; kind < BattleKindCount; ++kind) {
                // A closed kind takes 0.3 and one away from the cursor 0.6, so a closed kind that
                // isn't selected is drawn at 0.18 of the panel's alpha.
                const float alpha = a.kindPanelAlpha * (s.kindOpen[kind] ? 1.0f : 0.3f);
                MenuMaterialScope::Set(alpha * (kind == s.battleKind ? 1.0f : 0.6f));
                const float at[3] = {110.0f + kind * 70.0f, 240.0f, -100.0f};
                BattleAFrameDraw(33 + kind, kind == s.battleKind ? 1.15f : 1.0f, at, 0x22u);
            }
        } else if (BattleAJoinPicture) {
            // The join pages' pieces of the picture by text language.
            const BattleAJoinQuads& quads = BattleAJoinTable[std::clamp<int>(TextLanguage, 0, 5)];
            const float alpha = a.kindPanelAlpha * 255.0f;
            BattleAJoinPieceDraw(quads.title, alpha);
            // State 13 runs joinCounter from 0 to 29, so this line blinks, 15 updates on and 15
            // off.
            if (s.joinPage == 1 && BattleScreen.joinCounter <= 14) BattleAJoinPieceDraw(quads.press, alpha);
            // joinForm is the second pad's confirmation, so the ready form changes when that
            // player accepts or takes it back.
            if (s.joinPage == 2) BattleAJoinPieceDraw(s.joinForm ? quads.readyB : quads.readyA, alpha);
        }
    }
    if (s.sceneShown) BattleASceneDraw();
    if (s.labelsShown) {
        for (int player = 0; player < 2; ++player) {
            const int c = s.playerCursor[player];
            if (c < 0 || c >= BattleACharacterCount) continue;
            const float x = BattleALabelPlaces[player][0], y = BattleALabelPlaces[player][1];
            const float alpha = a.labelAlpha[c];
            MenuMaterialScope::Set(0.5f * alpha);
            const float plate[3] = {x + 100.0f, y, -50.0f};
            // The plate lies one unit behind the name and is drawn at half its alpha. Without the
            // records the name is still drawn, but the plate, stars and text are left out.
            if (BattleACharaRecords) BattleAFrameDraw(BattleACharaRecords[c].plateFrame, 1.0f, plate, 0x22u);
            MenuMaterialScope::Set(alpha);
            const float name[3] = {x + 100.0f, y, -49.0f};
            // Gives frames 20 to 32; indices above 12 share the last one.
            BattleAFrameDraw(20 + std::min(c, 12), 1.0f, name, 0x22u);
            if (!BattleACharaRecords) continue;
            const DataBattleChara& record = BattleACharaRecords[c];
            // Keeps a stored rating within the five stars. A rating of 3 draws frame 56 three
            // times and frame 57 twice.
            const int rating = std::clamp(record.rating, 0, 5);
            for (int star = 0; star < 5; ++star) {
                const float at[3] = {x + 40.0f + star * 25.0f, y + 32.0f, -48.0f};
                MenuFrameDraw(BattleAFrameSet(), star < rating ? 56 : 57, at, 0.6f, 0.6f, 0, 0x22u);
            }
            for (int line = 0; line < 4; ++line) {
                const float at[3] = {x, y + 56.0f + line * 22.0f, -12.0f};
                MenuMessageDraw(record.textNumber + 1 + line, at, 0.8f);
            }
        }
    }
    // Not tied to head.shown or the panel flags: the stage select hides battleA and still shows
    // its help text through this message.
    if (s.message >= 0) {
        float scale = 1.0f;
        if (TextLanguage > 1 && s.message >= 708 && s.message <= 711) scale = 0.88f;
        if (TextLanguage > 1 && (s.message == 629 || s.message == 638)) scale = 0.85f;
        const float at[3] = {0.0f, 410.0f, -12.0f};
        MenuMessageDraw(s.message, at, scale);
    }
}

// ---- battleB ------------------------------------------------------------------------------------------

std::int32_t BattleBCell(int category, int level, int cell) {
    // Out-of-range arguments give the same -1 as an empty cell, so callers test only the sign.
    // Categories are battle kinds 1 to 3, and the other kinds have no stages. BattleBCell(1, 1, 2)
    // is stage 4.
    if (category < 1 || category > 3 || level < 0 || level > 3 || cell < 0 || cell > 2) return -1;
    return BattleBStageTable[category - 1][level][cell][0];
}

std::int32_t BattleBStageAt() {
    // Column 0, the random choice, becomes cell -1 and so gives -1 here.
    return BattleBCell(BattleAStateBlock.battleKind, BattleBStateBlock.levelRow, BattleBStateBlock.column - 1);
}

void battleBCreate() {
    MenuBlockClear(BattleBStateBlock);
    MenuTaskCreate("battleBExec", battleBExec, battleBDisplay, [](Task*) { battleBUnload(); });
    battleBReset();
    // battleB makes its names and frames in code, where battleA looks its own up in the data.
    BattleBNamesBuild();
    BattleBFramesBuild();
}

void battleBReset() {
    MenuBlockClear(BattleBStateBlock);
    // Both panels start 640 to the right, just off the screen, and the rules line starts
    // invisible, so the first showing slides and fades them in.
    BattleBAnim = {640.0f, 640.0f, 0.0f, 0, 0};
    BattleBStateBlock.levelRow = 0;
}

void battleBLoad() {
    if (BattleBStateBlock.head.loaded) return;
    TexArchiveLoad("battleB", &BattleBTexList);
    MenuLanguagePictureLoad(BattleBRulesPicture, "VKC\\2Poptions_%d\\2Poptions_%d.dds");
    BattleBStateBlock.head.loaded = 1;
}

void battleBUnload() {
    if (!BattleBStateBlock.head.loaded) return;
    TextureHolderDelete(BattleBRulesPicture);
    BattleBRulesPicture = nullptr;
    kwReleaseTextureList(&BattleBTexList);
    BattleBStateBlock.head.loaded = 0;
}

void battleBExec(Task*) {
    BattleBState& s = BattleBStateBlock;
    BattleBValues& a = BattleBAnim;
    if (!s.head.shown) s.stagePanelShown = s.rulesPanelShown = s.rulesLineShown = 0;
    // 640 at 64 / 3 per update takes 30 updates, the same time as the rules line's fade, so all
    // three movements can end together.
    constexpr float slide = 64.0f / 3.0f;
    // The stage panel leaves to the side slideDirection names, while the rules panel uses the
    // right side only.
    const float away = s.slideDirection == 0 ? 640.0f : -640.0f;
    s.stagePanelMoving = ApproachValue(&a.stagePanelX, s.stagePanelShown ? 0.0f : away, slide);
    s.rulesPanelMoving = ApproachValue(&a.rulesPanelX, s.rulesPanelShown ? 0.0f : 640.0f, slide);
    s.rulesLineMoving = ApproachValue(&a.rulesLineAlpha, s.rulesLineShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    // State 9 of the screen waits for this to clear before the characters can be chosen again.
    s.head.busy = s.rulesLineMoving || s.rulesPanelMoving || s.stagePanelMoving ? 1 : 0;
}

namespace {

void BattleBStagePanelDraw() {
    const BattleBState& s = BattleBStateBlock;
    BattleBValues& a = BattleBAnim;
    // Kinds without stages are clamped too, so the table index stays in range whatever kind is
    // set.
    const int category = std::clamp<int>(BattleAStateBlock.battleKind, 1, 3);
    // Only three of the four levels fit. The window's top and the cursor's line within it are kept
    // in BattleBAnim, since they have to last from one draw to the next.
    MenuListWindow window = {&a.windowTop, &a.windowRow, s.levelRow, 3};
    MenuListFollow(&window);
    // While the panel slides, no level is highlighted and the large picture is left out.
    const bool atRest = a.stagePanelX == 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int level = a.windowTop + i;
        if (level < 0 || level > 3) continue;
        const float y = 117.0f + 100.0f * static_cast<float>(i);
        const float x = 280.0f + a.stagePanelX;
        const bool cursorLevel = atRest && level == s.levelRow && !s.onRulesLine;
        // Column 0 brightens the level's title, as the cursor is then on the random choice;
        // columns 1 to 3 brighten a cell instead.
        MenuMaterialScope::Set(cursorLevel && s.column == 0 ? 1.0f : 0.5f);
        const float title[3] = {x - 190.0f, y, -100.0f};
        BattleBFrameDraw(level * 2 + (TextLanguage == 0 ? 0 : 1), 1.0f, 1.0f, title);
        if (cursorLevel && s.column == 0)
            BattleBBlendAdditive([] {
                const BattleBValues& v = BattleBAnim;
                const float at[3] = {280.0f + v.stagePanelX - 190.0f,
                                     117.0f + 100.0f * static_cast<float>(v.windowRow), -99.0f};
                BattleBFrameDraw(114, 1.2f, 0.7f, at);
            });
        for (int cell = 0; cell < 3; ++cell) {
            const std::int32_t* row = BattleBStageTable[category - 1][level][cell];
            // Cells are packed from the left, so the first missing one ends the level.
            if (row[0] < 0) break;
            MenuMaterialScope::Set(cursorLevel && s.column == cell + 1 ? 1.0f : 0.5f);
            const float at[3] = {x - 60.0f + 110.0f * static_cast<float>(cell), y, -100.0f};
            BattleBFrameDraw(row[1], 1.0f, 0.65f, at);
        }
    }
    if (atRest && s.column > 0 && !s.onRulesLine) {
        // Columns count from 1 and cells from 0. The test for column > 0 above keeps this index
        // from becoming -1.
        const std::int32_t* row = BattleBStageTable[category - 1][std::clamp(s.levelRow, 0, 3)][s.column - 1];
        if (row[0] >= 0) {
            MenuMaterialScope::Set(1.0f);
            const float at[3] = {MenuScreenRatio() <= 4.0f / 3.0f + 0.01f ? 500.0f : 520.0f, 240.0f, -90.0f};
            BattleBFrameDraw(TextLanguage == 0 ? row[2] : row[3], 0.6f, 0.6f, at);
        }
    }
    MenuMaterialScope::Set(1.0f);
    if (a.windowTop != 0) {
        const float at[3] = {280.0f + a.stagePanelX, 80.0f, -95.0f};
        BattleBFrameDraw(115, 0.5f, 0.5f, at);
    }
    // With rowCount at 4 the lower arrow shows only at windowTop 0, and the upper one as soon as
    // the window has moved down.
    if (a.windowTop < s.rowCount - 3) {
        const float at[3] = {280.0f + a.stagePanelX, 400.0f, -95.0f};
        BattleBFrameDraw(116, 0.5f, 0.5f, at);
    }
}

void BattleBRulesLineDraw() {
    const BattleBState& s = BattleBStateBlock;
    MenuMaterialScope::Set(BattleBAnim.rulesLineAlpha);
    if (BattleBTranslated() && BattleBRulesPicture) {
        // Subtracting half the width and height turns the centre used by the frames, 535 and 45,
        // into the quad's corner, so both forms sit in the same place. The first eighth of the
        // picture is the line under the cursor, the next eighth the plain one.
        MenuAlphaQuadDraw(BattleBRulesPicture, 535.0f - 64.0f, 45.0f - 16.0f, 128.0f, 32.0f, -1.0f / 81.0f, 0.0f,
                          s.onRulesLine ? 0.0f : 0.125f, 0.5f, s.onRulesLine ? 0.125f : 0.25f,
                          BattleBAnim.rulesLineAlpha * 255.0f);
    } else {
        const int base = TextLanguage == 0 ? 99 : 104;
        const float at[3] = {535.0f, 45.0f, -80.0f};
        BattleBFrameDraw(s.onRulesLine ? base + 1 : base, 1.0f, 1.0f, at);
    }
    if (s.onRulesLine)
        BattleBBlendAdditive([] {
            const float at[3] = {535.0f, 45.0f, -79.0f};
            BattleBFrameDraw(112, 1.0f, 1.0f, at);
        });
}

void BattleBRulesPanelDraw() {
    const BattleBState& s = BattleBStateBlock;
    const float x = 320.0f + BattleBAnim.rulesPanelX;
    MenuMaterialScope::Set(1.0f);
    const float title[3] = {x, 120.0f, -70.0f};
    BattleBFrameDraw(TextLanguage == 0 ? 103 : 108, 1.0f, 1.0f, title);
    for (int rule = 0; rule < 4; ++rule) {
        const float at[3] = {x, 170.0f + 40.0f * static_cast<float>(rule), -70.0f};
        // Rule 1 has no effect while rule 0 is set, as BattleRulesApply shows, so frame 111 at
        // half alpha stands in for its value.
        if (rule == 1 && s.rules[0] == 1) {
            MenuMaterialScope::Set(0.5f);
            BattleBFrameDraw(111, 1.0f, 1.0f, at);
            // Without this the rows below would stay at half alpha.
            MenuMaterialScope::Set(1.0f);
            continue;
        }
        // Frame 110 is a set rule and 109 a cleared one, the two values that left and right give
        // in BattleRulesPanel.
        BattleBFrameDraw(s.rules[rule] ? 110 : 109, 1.0f, 1.0f, at);
        if (s.ruleCursor == rule && !s.done) {
            const float over[3] = {at[0], at[1], -69.0f};
            BattleBFrameDraw(113, 1.0f, 1.0f, over);
        }
    }
    const float done[3] = {x, 340.0f, -70.0f};
    BattleBFrameDraw(107, 1.0f, 1.0f, done);
    // While done is set, the rules above draw no cursor, so only this line is highlighted.
    if (s.done)
        BattleBBlendAdditive([] {
            const float at[3] = {320.0f + BattleBAnim.rulesPanelX, 340.0f, -69.0f};
            BattleBFrameDraw(113, 1.0f, 1.0f, at);
        });
}

} // namespace

void battleBDisplay(Task*) {
    if (!BattleBStateBlock.head.loaded) return;
    const MenuMaterialScope saved;
    // An offset of 640 to either side is where a hidden panel rests, off the screen, so drawing it
    // is skipped there.
    if (BattleBAnim.stagePanelX > -640.0f && BattleBAnim.stagePanelX < 640.0f) BattleBStagePanelDraw();
    if (BattleBAnim.rulesLineAlpha != 0.0f) BattleBRulesLineDraw();
    if (BattleBAnim.rulesPanelX > -640.0f && BattleBAnim.rulesPanelX < 640.0f) BattleBRulesPanelDraw();
}
