// The menu backdrop (module screenEffect), the full-screen colour fade (module
// fadeManager) and the arc placement of menu items.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwViewport.h"
#include "platform/loading/Loading.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Draws the themed picture behind the menus, lays a plain colour over the whole screen, and works
// out where points of an arc land on screen. The first two run as tasks: an exec callback steps a
// level towards what the shown flag asks for, and a draw callback reads that level.
// ScreenEffectTheme ties the backdrop code together: it names the theme held, and at -1 the draw
// callback loads one itself. The arc functions keep no state here, but they leave the current
// matrix and the view camera changed.
ScreenEffectBlock ScreenEffectState = {};
float ScreenEffectAlpha = 0.0f;
std::int32_t ScreenEffectTheme = -1;
FadeManagerBlock FadeManagerState = {};
std::int32_t FadeManagerLevel = 0;
// Refilled to 30 by every exec call that finds the fade shown, so the colour stays for 30 more
// calls after shown is cleared and only then begins to fade.
std::int32_t FadeManagerHold = 0;

namespace {

TextureHolder* BackdropWidePicture = nullptr;
TextureHolder* BackdropSecondPicture = nullptr;
float BackdropModelAlpha = 0.0f;
std::int32_t BackdropMotionFrame = 0;

// The eight pictures of each menu theme, the same names for both language groups.
constexpr int BackdropThemeCount = 11;
// Indexed by theme in the same order as BackdropArchives. An archive name cannot be built from its
// stem: theme 9 is "grumb" here and "BG_grumbols" there.
const char* const BackdropThemeStems[BackdropThemeCount] = {"default", "noctel", "zirra",     "vorbex",
                                                            "liora",   "secretary", "kibbito", "ysa",
                                                            "rusko",   "grumb",  "tavik"};
const char* const BackdropArchives[BackdropThemeCount] = {"BG_default", "BG_noctel", "BG_zirra",   "BG_vorbex",
                                                          "BG_liora",   "BG_secretary", "BG_kibbito", "BG_ysa",
                                                          "BG_rusko",   "BG_grumbols", "BG_tavik"};
// Static storage, because the texture entries keep pointers into these names. The longest,
// "themebg_secretary_a", takes 20 of the 32 bytes with its terminator.
char BackdropNames[BackdropThemeCount][8][32] = {};
KwTexName BackdropEntries[BackdropThemeCount][8] = {};
KwTexList BackdropLists[BackdropThemeCount] = {};

// Builds a theme's list on first use; a non-null textures pointer marks it as built. The index is
// not checked, so callers must pass 0 to 10 and never the -1 that stands for no theme.
KwTexList* BackdropList(int theme) {
    if (!BackdropLists[theme].textures) {
        for (int i = 0; i < 8; ++i) {
            // The suffix runs from a to h: theme 3 with i = 2 gives "themebg_vorbex_c".
            std::snprintf(BackdropNames[theme][i], sizeof BackdropNames[theme][i], "themebg_%s_%c",
                          BackdropThemeStems[theme], 'a' + i);
            BackdropEntries[theme][i] = {BackdropNames[theme][i], 0, nullptr};
        }
        BackdropLists[theme] = {BackdropEntries[theme], 8};
    }
    return &BackdropLists[theme];
}

// The tiles of a 4:3 backdrop: four 256 x 256 and four 128 x 128, placed from their top left.
KwTexAnim BackdropTiles[8] = {
    {256, 256, 0, 0, 0, 0, 256, 256, 0, 0}, {256, 256, 0, 0, 0, 0, 256, 256, 1, 0},
    {256, 256, 0, 0, 0, 0, 256, 256, 2, 0}, {256, 256, 0, 0, 0, 0, 256, 256, 3, 0},
    {128, 128, 0, 0, 0, 0, 256, 256, 4, 0}, {128, 128, 0, 0, 0, 0, 256, 256, 5, 0},
    {128, 128, 0, 0, 0, 0, 256, 256, 6, 0}, {128, 128, 0, 0, 0, 0, 256, 256, 7, 0},
};
// Two columns of 256-unit tiles fill x 0 to 512 and one column of 128-unit tiles fills 512 to 640.
// The whole is 640 x 512, so on a 480-high screen the last 32 units fall below the edge.
const float BackdropTilePositions[8][2] = {{0, 0},   {0, 256},   {256, 0},   {256, 256},
                                           {512, 0}, {512, 128}, {512, 256}, {512, 384}};

// The clamp is what keeps the theme tables in bounds: a MenuTheme of -1 gives 0 and 15 gives 10.
int BackdropThemeNow() { return std::clamp<int>(MenuTheme, 0, BackdropThemeCount - 1); }

// The drawing state the menus change and put back around their pictures.
struct BackdropSavedState {
    float colour[4];
    std::uint32_t blend, andMask, orMask;
};
// The drawing state is global, so it is copied by value here. Each path that changes it after this
// call has to reach BackdropRestore, or later drawing inherits the change.
BackdropSavedState BackdropSave() {
    BackdropSavedState s{};
    std::memcpy(s.colour, kwConstantMaterialColour, sizeof s.colour);
    s.blend = kwMaterialBlendWord;
    s.andMask = kwConstantAttrAndMask;
    s.orMask = kwConstantAttrOrMask;
    return s;
}
void BackdropRestore(const BackdropSavedState& s) {
    std::memcpy(kwConstantMaterialColour, s.colour, sizeof s.colour);
    kwMaterialBlendWord = s.blend;
    kwConstantAttrAndMask = s.andMask;
    kwConstantAttrOrMask = s.orMask;
}

} // namespace

void MenuScreenSetUp() {
    ResetViewport();
    kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 12743);
}

// Width relative to 640 over height relative to 480, so 4:3 gives 1. At 1280 x 720 it is 2 / 1.5 =
// 1.333, where MenuScreenRatio gives 1.778. A result above 1 selects the wide picture.
float MenuScreenAspect() { return (huddraw::ScreenWidth() / 640.0f) / (huddraw::ScreenHeight() / 480.0f); }

float MenuScreenRatio() { return huddraw::ScreenWidth() / huddraw::ScreenHeight(); }

// ---- backdrop -----------------------------------------------------------------------------------

// The picture number callers pass says nothing about what is loaded: the theme
// and the screen's shape choose it.
void ScreenEffectLoadBackdrop(int) {
    const int theme = BackdropThemeNow();
    const int japanese = TextLanguage == 0 ? 1 : 0;
    if (MenuScreenAspect() > 1.0f) {
        char path[64];
        const int group = japanese ? 0 : 1;
        // Group 0 serves language 0 and group 1 the rest: theme 3 in language 2 reads
        // "/VKC/screenEffect_DLC_1/DLC_menu_1_3.dds".
        std::snprintf(path, sizeof path, "/VKC/screenEffect_DLC_%d/DLC_menu_%d_%d.dds", group, group, theme);
        TextureHolderDelete(BackdropWidePicture);
        BackdropWidePicture = nullptr;
        // Set whatever the load returns, so a null picture is not requested again on every draw;
        // the draw callback skips it instead.
        ScreenEffectTheme = theme;
        BackdropWidePicture = TextureLoadByPath(path);
        return;
    }
    if (ScreenEffectTheme == theme) return;
    // The old theme's textures go before the new index overwrites the only record of them. With -1
    // there is nothing to release, and the index would fall before the array.
    if (ScreenEffectTheme >= 0) kwReleaseTextureList(BackdropList(ScreenEffectTheme));
    ScreenEffectTheme = theme;
    char archive[32];
    std::snprintf(archive, sizeof archive, "%s%s", BackdropArchives[theme], japanese ? "" : "_e");
    TexArchiveLoad(archive, BackdropList(theme));
}

// Releases both the tile list and the pictures, because which of the two layouts was loaded is not
// recorded. The -1 set at the end makes a second call do nothing and lets the next draw load
// again.
void ScreenEffectFreeBackdrop() {
    if (ScreenEffectTheme < 0) return;
    kwReleaseTextureList(BackdropList(ScreenEffectTheme));
    TextureHolderDelete(BackdropWidePicture);
    TextureHolderDelete(BackdropSecondPicture);
    BackdropWidePicture = BackdropSecondPicture = nullptr;
    ScreenEffectTheme = -1;
}

void screenEffectExec(Task*) {
    ScreenEffectBlock& s = ScreenEffectState;
    s.head.busy = 0;
    // At 1/30 a call, a full fade takes about 30 calls. The busy flag, cleared just above, is set
    // again only while the level still moves.
    if (ApproachValue(&ScreenEffectAlpha, s.head.shown ? 1.0f : 0.0f, 1.0f / 30.0f)) s.head.busy = 1;
    s.modelMoving = ApproachValue(&BackdropModelAlpha, s.modelLayer ? 0.375f : 0.0f, 1.0f / 30.0f);
    if (++BackdropMotionFrame > 2999) BackdropMotionFrame = 0;
}

void ScreenEffectDrawBackdrop(Task*) {
    if (MenuScreenId == 0) return;
    if (ScreenEffectTheme == -1) {
        // The load runs with the tips flag at 0, and the earlier value is put back afterwards so
        // that this late load does not change it for others.
        const std::int32_t tips = LoadingTipsShown;
        LoadingTipsShown = 0;
        ScreenEffectLoadBackdrop(2);
        LoadingTipsShown = tips;
        MenuPromptSuppress = 0;
        MenuPromptSuppressPair = 0;
    }
    // An exact comparison works because ApproachValue lands on its target exactly. The test comes
    // after the load, so textures are fetched even while the backdrop is still fully faded.
    if (ScreenEffectAlpha == 0.0f) return;
    const float aspect = MenuScreenAspect();
    if (aspect <= 1.0f) {
        if (ScreenEffectTheme < 0) return;
        const BackdropSavedState saved = BackdropSave();
        for (float& channel : kwConstantMaterialColour) channel = ScreenEffectAlpha;
        KwSprite sprite{};
        sprite.scaleX = sprite.scaleY = 1.0f;
        sprite.texList = BackdropList(ScreenEffectTheme);
        sprite.anim = BackdropTiles;
        for (int i = 0; i < 8; ++i) {
            sprite.position = {BackdropTilePositions[i][0], BackdropTilePositions[i][1], 0.0f};
            // Drawn directly and not through MenuSpriteDraw, so the tiles never enter the sorted
            // sprite queue. Tile i uses frame i and position i.
            kwDrawSprite2D(i, &sprite, -12000.0f, 0x22u);
        }
        BackdropRestore(saved);
        return;
    }
    // A wide picture shows whole as soon as the fade has begun.
    if (!BackdropWidePicture) return;
    // Widened equally on both sides of x = 320: at aspect 1.333 it starts at -106.7 and is 853.3
    // wide. The texture is read to 853.3 / 1024 = 0.833 across and 480 / 512 = 0.9375 down.
    DrawScreenTexture(BackdropWidePicture, -320.0f * (aspect - 1.0f), 0.0f, 640.0f * aspect, 480.0f, 0.000122f, 0.0f,
                      0.0f, 640.0f * aspect / 1024.0f, 0.9375f, 0xFFFFFFFFu);
}

void ScreenEffectCreate() {
    std::memset(&ScreenEffectState, 0, sizeof ScreenEffectState);
    MenuTaskCreate("screenEffectExec", screenEffectExec, ScreenEffectDrawBackdrop, [](Task*) { ScreenEffectUnload(); });
    ScreenEffectReset();
}

void ScreenEffectReset() {
    MenuBlockClear(ScreenEffectState);
    // A backdrop still held (the pause menu's, or one the block forgot) is let go
    // before the theme is forgotten, so no texture is left behind.
    ScreenEffectFreeBackdrop();
    ScreenEffectAlpha = 0.0f;
    BackdropModelAlpha = 0.0f;
    ScreenEffectTheme = -1;
}

void ScreenEffectLoad() {
    if (ScreenEffectState.head.loaded) return;
    ScreenEffectLoadBackdrop(1);
    ScreenEffectState.head.loaded = 1;
}

// Acts only on a backdrop taken through ScreenEffectLoad. One loaded by the draw callback leaves
// the loaded flag at 0 and is let go by ScreenEffectReset.
void ScreenEffectUnload() {
    if (!ScreenEffectState.head.loaded) return;
    ScreenEffectFreeBackdrop();
    ScreenEffectState.head.loaded = 0;
}

// ---- fade manager --------------------------------------------------------------------------------

void fadeManagerExec(Task*) {
    FadeManagerBlock& s = FadeManagerState;
    s.head.busy = 0;
    if (s.head.shown) {
        FadeManagerHold = 30;
        if (FadeManagerLevel != 255) {
            // Steps of 8 reach 248 after 31 calls, and the 32nd is held to 255 so the level never
            // passes a byte.
            FadeManagerLevel = std::min(FadeManagerLevel + 8, 255);
            s.head.busy = 1;
        }
        return;
    }
    // While the hold runs down the level stands still and busy stays 0, so busy alone does not
    // tell that the colour has gone.
    if (FadeManagerHold > 0) {
        --FadeManagerHold;
        return;
    }
    if (FadeManagerLevel != 0) {
        FadeManagerLevel = std::max(FadeManagerLevel - 8, 0);
        s.head.busy = 1;
    }
}

void FadeManagerDraw(Task*) {
    if (FadeManagerLevel == 0) return;
    // The level replaces the top byte, so an alpha stored in the block's colour is ignored: colour
    // 0x00FF0000 at level 128 becomes 0x80FF0000.
    const std::uint32_t colour =
        (FadeManagerState.colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(std::clamp(FadeManagerLevel, 0, 255)) << 24;
    const float right = huddraw::ScreenWidth();
    const float bottom = huddraw::ScreenHeight();
    constexpr float z = -0.9f;
    const KwColorVertex quad[4] = {
        {-105.6f, 0.0f, z, colour}, {right, 0.0f, z, colour}, {-105.6f, bottom, z, colour}, {right, bottom, z, colour}};
    // Only the top six bits change; the mask keeps the other 26 bits of the word. The caller's
    // value is not put back after the quad.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwDrawPolygon2D(1, 4, quad);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
}

void FadeManagerCreate() {
    std::memset(&FadeManagerState, 0, sizeof FadeManagerState);
    MenuTaskCreate("fadeManagerExec", fadeManagerExec, FadeManagerDraw, [](Task*) { FadeManagerUnload(); });
}

// Only the flag changes: the fade draws plain coloured vertices and has no texture to fetch.
void FadeManagerLoad() { FadeManagerState.head.loaded = 1; }

void FadeManagerUnload() { FadeManagerState.head.loaded = 0; }

// ---- arc placement ---------------------------------------------------------------------------------

void MenuModelCamera(const KwVector& position) {
    KwCamera camera;
    kwInitCamera(&camera);
    camera.position = position;
    camera.direction = {0.0f, 0.0f, -1.0f};
    camera.roll = 0;
    // Angles count 65536 to a full turn, so 0x2AAA (10922) is 60 degrees.
    camera.viewAngle = 0x2AAA;
    camera.nearClip = -1.0f;
    camera.farClip = -60000.0f;
    kwSetViewFromCamera(&camera);
}

namespace {

void MenuArcProject(const KwVector& point, float eyeHeight, float* out) {
    MenuModelCamera({0.0f, eyeHeight, 0.0f});
    kwProjectToScreen(&point, out);
}

} // namespace

void MenuArcPoint(const MenuArc* arc, float t, float* out) {
    // Turns degrees into 65536ths of a turn: 65536 / 360 = 182.04444. With t = 0 the point lies at
    // z = radius, and with t = 90 at x = radius.
    const Angle angle = static_cast<Angle>((90.0f - t) * 182.04444f);
    const KwVector local = {kwGetCosine(angle) * arc->radius, 0.0f, kwGetSine(angle) * arc->radius};
    kwResetIdentityMatrix();
    if (arc->roll != 0) kwRotateMatrixZ(kwGetCurrentMatrix(), arc->roll);
    KwVector point{};
    kwTransformPoint(kwGetCurrentMatrix(), &point, &local, 0);
    point.z += arc->zOffset;
    float projected[2] = {0.0f, 0.0f};
    MenuArcProject(point, 2.0f, projected);
    // Slides from the projected point to the target as t goes from 0 to 180. With projected x 100,
    // target 300 and t = 45 the result is 100 + 45 * 200 / 180 = 150.
    out[0] = projected[0] + t * (arc->targetX - projected[0]) / 180.0f;
    out[1] = projected[1] + t * (arc->targetY - projected[1]) / 180.0f;
}

// Takes the same path round the circle as MenuArcPoint, since sin t equals cos(90 - t), but has no
// roll, no pull towards a target and a lower eye at 0.8.
void MenuArcPointFlat(const MenuArcFlat* arc, float t, float* out) {
    const Angle angle = static_cast<Angle>(t * 182.04444f);
    const KwVector point = {kwGetSine(angle) * arc->radius + arc->xOffset, 0.0f, kwGetCosine(angle) * arc->radius};
    kwResetIdentityMatrix();
    MenuArcProject(point, 0.8f, out);
}
