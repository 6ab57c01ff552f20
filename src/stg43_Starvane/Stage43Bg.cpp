// Stage 43's background task: the land's scrolling and pulsing pieces, smoke
// on a first player who has fallen out; and the sky of two turning nebulae, a
// planet and a star dome around the camera, drawn without fog, with the
// second, scrolling land table drawn after it.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <algorithm>

Task* Stage43BgTask = nullptr;

namespace {

void FogOff() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

void FogOn() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void Nebula(KwGcModel* model, const KwVector& centre, Angle x, Angle y, bool scaleFirst) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), centre.x, centre.y, centre.z);
    kwRotateMatrixXOrCurrent(x, nullptr);
    kwRotateMatrixYOrCurrent(y, nullptr);
    if (scaleFirst) {
        kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
        kwTranslateMatrix(kwGetCurrentMatrix(), -centre.x, -centre.y, -centre.z);
    } else {
        kwTranslateMatrix(kwGetCurrentMatrix(), -centre.x, -centre.y, -centre.z);
        kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
    }
    kwDrawGcModel(model);
    kwPopMatrixStack();
}

void Nebula1() {
    Stage43ModelSet& m = Stage43Models();
    const std::uint32_t f = ClockFrameCount;
    Nebula(&m.nebula1.model, m.nebula1Centre, static_cast<Angle>(f + 0x3000u), static_cast<Angle>(f * 2u), false);
}

void Nebula2() {
    Stage43ModelSet& m = Stage43Models();
    const std::uint32_t f = ClockFrameCount;
    Nebula(&m.nebula2.model, m.nebula2Centre, static_cast<Angle>(f * 2u + 0x3000u), static_cast<Angle>(f * 4u), true);
}

void Planet() {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1500.0f, 0.0f);
    kwScaleCurrentMatrix(1.6f, 1.0f, 1.6f);
    kwDrawGcObject(&Stage43Models().planetNode);
    kwPopMatrixStack();
}

void Dome() {
    kwPushMatrixStack();
    kwDrawGcObject(&Stage43Models().domeNode);
    kwPopMatrixStack();
}

void SkyAroundCamera(void (*const* pieces)(), int count) {
    FogOff();
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    for (int i = 0; i < count; ++i) pieces[i]();
    kwPopMatrixStack();
    FogOn();
}

// The land animation table: its rows as the library holds them (looked up once
// per library; a missing table skips the step).
DataUvScroll* UvRows(std::int32_t* count) {
    const std::int32_t* stored = DataDllLookupInt32("uvcCount_stg43");
    const std::int32_t n = stored ? std::clamp(*stored, 0, Stage30ScrollMax) : 0;
    *count = n;
    return n > 0 ? DataDllLookupUvScrolls("uvcinfo_stg43", static_cast<std::uint32_t>(n)) : nullptr;
}

} // namespace

std::uint32_t StarvaneGlowColour(std::uint32_t frame) {
    return ColorLerp(0xFF101010u, 0xFFFFFFFFu, 0.5f + 0.5f * kwGetSine(static_cast<Angle>(frame * 512u)));
}

int StarvaneUvStep(DataUvScroll* rows, std::int32_t count, std::uint32_t frame) {
    // The rule is stage 30's: scroll (rate x (frame x 35)) & 0x1FF, or the glow colour.
    return Stage30ScrollTableStep(rows, count, frame);
}

void Stage43BgExec(Task*) {
    std::int32_t count = 0;
    if (DataUvScroll* rows = UvRows(&count)) StarvaneUvStep(rows, count, ClockFrameCount);
    // Player 1 smokes while his miss plays after a fall out of the stage.
    const TaskWork* p1 = PlayerTaskWorks[0];
    Task* watcher = KillZoneWatcherTask;
    if (p1 && watcher && watcher->child) {
        const KwVector at = {p1->position.x, p1->position.y, p1->position.z};
        KwVector velocity = {0.0f, 0.0f, 0.0f};
        if (PlayerVelocityWorks[0]) velocity = PlayerVelocityOf(PlayerVelocityWorks[0])->velocity;
        BombPtclCreate(&at, &velocity, 3.0f + 3.5f * static_cast<float>(GameRand()) / 32768.0f);
    }
}

void Stage43BgFree(Task* task) {
    if (Stage43BgTask == task) Stage43BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

void StarvaneSkyDraw() {
    static void (*const pieces[])() = {Nebula1, Nebula2, Planet, Dome};
    SkyAroundCamera(pieces, 4);
}

void Starvane2PSkyDraw() {
    static void (*const pieces[])() = {Planet, Dome, Nebula2, Nebula1};
    SkyAroundCamera(pieces, 4);
}

void StarvaneBgDisplay(Task*) {
    // The sky's opaque meshes here; its translucent ones in the sorted pass.
    kwGcDrawParts = kKwGcPartsOpaque;
    StarvaneSkyDraw();
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    if (LandTable* table = DataDllLookupChunkLandTable("objLandTable0043_uv")) {
        if (!table->texList) table->texList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx43_uv"));
        LandTableDraw(table);
    }
}

void StarvaneBgDisplaySorted(Task*) { StarvaneSkyDraw(); }
