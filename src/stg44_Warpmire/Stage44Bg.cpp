// Stage 44's background task: the fog blended from none toward fog A or B by
// the camera's pitch, the land's scrolling and pulsing pieces, smoke on a
// player who has fallen out; and the sky of a star dome, the planet, two
// turning nebulae and a meteor belt round the camera, drawn without fog, with
// the animated land table after it.
#include "src/stg44_Warpmire/Stage44.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/stg44_Warpmire/Stage44Models.h"

#include <algorithm>
#include <cmath>

Task* Stage44BgTask = nullptr;

namespace {

int Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

const CameraView* ScreenCamera() {
    const int screen = Screen();
    return CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
}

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

void Nebula(KwGcModel* model, const KwVector& centre, Angle x, Angle y, float scale) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), centre.x, centre.y, centre.z);
    kwRotateMatrixXOrCurrent(x, nullptr);
    kwRotateMatrixYOrCurrent(y, nullptr);
    kwScaleCurrentMatrix(scale, scale, scale);
    kwTranslateMatrix(kwGetCurrentMatrix(), -centre.x, -centre.y, -centre.z);
    kwDrawGcModel(model);
    kwPopMatrixStack();
}

void Nebulae(float scale) {
    Stage44ModelSet& m = Stage44Models();
    const std::uint32_t f = ClockFrameCount;
    Nebula(&m.nebula1.model, m.nebula1Centre, static_cast<Angle>(f + 0x3000u), static_cast<Angle>(f * 2u), scale);
    Nebula(&m.nebula2.model, m.nebula2Centre, static_cast<Angle>(f * 2u + 0x3000u), static_cast<Angle>(f * 2u), scale);
}

void Belt(float scale) {
    Stage44ModelSet& m = Stage44Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), m.beltCentre.x, m.beltCentre.y, m.beltCentre.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(ClockFrameCount * 2u), nullptr);
    kwScaleCurrentMatrix(scale, scale, scale);
    kwTranslateMatrix(kwGetCurrentMatrix(), -m.beltCentre.x, -m.beltCentre.y, -m.beltCentre.z);
    kwDrawGcModel(&m.belt.model);
    kwPopMatrixStack();
}

void DomeAndPlanet() {
    Stage44ModelSet& m = Stage44Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 6000.0f, 0.0f);
    kwDrawGcObject(&m.domeNode);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1500.0f, 0.0f);
    kwScaleCurrentMatrix(1.6f, 1.0f, 1.6f);
    kwDrawGcObject(&m.planetNode);
    kwPopMatrixStack();
}

// The player number of a miss task (the first byte of its fourth work area).
struct MissPlayerView {
    std::uint8_t player;
};

bool MissOf(int player, const Task* miss) {
    return miss && miss->exec == GamePlayerMissed && miss->auxWork &&
           TaskWorkView<MissPlayerView>(miss->auxWork)->player == player;
}

} // namespace

bool WarpmireScreenHidden(int setting, int screen) {
    return setting == 3 || (setting == 1 && screen == 0) || (setting == 2 && screen == 1);
}

WarpmireFogPick WarpmireFogFor(Angle pitch) {
    const float s = kwGetSine(pitch);
    return {s > 0.0f ? 1 : 2, std::fabs(s)};
}

int WarpmireUvStep(DataUvScroll* rows, std::int32_t count, std::uint32_t frame) {
    // Stage 30's rule (scroll or glow) with the scroll's time at frame x 8.
    return Stage30ScrollTableStep(rows, count, frame, 8u);
}

void WarpmireBgStep(FogFile* fogs, const char* uvInfo, const char* uvCount) {
    // Fog: none when level, fading toward A looking one way and B the other.
    if (const CameraView* view = ScreenCamera()) {
        const WarpmireFogPick pick = WarpmireFogFor(static_cast<Angle>(view->ang[0]));
        FogCurrent.a = &fogs[0];
        FogCurrent.b = &fogs[pick.to];
        FogCurrent.blend = pick.weight;
    }
    // The land's animated rows (skipped while the library holds none).
    const std::int32_t* stored = DataDllLookupInt32(uvCount);
    const std::int32_t n = stored ? std::clamp(*stored, 0, Stage30ScrollMax) : 0;
    if (DataUvScroll* rows = n > 0 ? DataDllLookupUvScrolls(uvInfo, static_cast<std::uint32_t>(n)) : nullptr)
        WarpmireUvStep(rows, n, ClockFrameCount);
    // A player who fell out smokes until his miss ends.
    Task* watcher = KillZoneWatcherTask;
    if (!watcher || !watcher->child) return;
    const Task* first = watcher->child;
    const Task* second = first->next != first ? first->next : nullptr;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) break;
        if (!MissOf(p, first) && !MissOf(p, second)) continue;
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        KwVector velocity = {0.0f, 0.0f, 0.0f};
        if (PlayerVelocityWorks[p]) velocity = PlayerVelocityOf(PlayerVelocityWorks[p])->velocity;
        BombPtclCreate(&at, &velocity, 3.0f + 3.5f * static_cast<float>(GameRand()) / 32768.0f);
    }
}

void Stage44BgExec(Task*) { WarpmireBgStep(Stage44State.fogs, "uvcinfo_stg44", "uvcCount_stg44"); }

void WarpmireSkyDraw() {
    FogOff();
    const CameraView* camera = ScreenCamera();
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    DomeAndPlanet();
    Nebulae(2.5f);
    if (!TwoPlayerMode) Belt(1.5f);
    kwPopMatrixStack();
    FogOn();
}

void Warpmire2PSkyDraw() {
    FogOff();
    kwPushMatrixStack();
    DomeAndPlanet();
    Nebulae(2.0f);
    Belt(1.0f);
    kwPopMatrixStack();
    FogOn();
}

void WarpmireBgDisplay(Task*) {
    if (WarpmireScreenHidden(DisplayHide, Screen())) return;
    // The sky's opaque meshes here; its translucent ones in the sorted pass.
    kwGcDrawParts = kKwGcPartsOpaque;
    WarpmireSkyDraw();
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    if (LandTable* table = DataDllLookupChunkLandTable("objLandTable0044_uv")) {
        if (!table->texList) table->texList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx44_uv"));
        LandTableDraw(table);
    }
}

void WarpmireBgDisplaySorted(Task*) {
    if (WarpmireScreenHidden(DisplayHide, Screen())) return;
    WarpmireSkyDraw();
}
