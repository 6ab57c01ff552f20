// Stage 40's background task: meteors launched around the camera, the land's
// scrolling and pulsing pieces, fire on players who fall out of the course; and
// the sky of two turning bodies and two far layers with the second, scrolling
// land table drawn after it.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/stg40_Pursane/Stage40Models.h"

#include <algorithm>

// Launches meteors, steps the land's texture scrolling, sets fire to dead players and draws the
// sky. Stage40BgExec runs the three update jobs in turn; the two display passes share
// Stage40SkyDraw and draw nothing on a screen that DisplayHide switches off. The opaque pass
// narrows kwGcDrawParts for the sky and must widen it again before the scrolling land table is
// drawn. BgRows remembers how many scroll rows decode, so the search for that number runs again
// only when the library's count entry or its value changes.
Task* Stage40BgTask = nullptr;

namespace {

// Dividing by 32768 maps a draw of 0..32767 to 0 up to just under 1, so the scaled ranges below
// exclude their upper end.
float BgRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The animation table's rows as the library really holds them: the stored
// count is cut to the rows that decode, found once per data library.
struct ScrollRows {
    // Address of the library's count entry, used only as an identity to compare and never read
    // through.
    const void* library = nullptr;
    // Counts are clamped to 0 or more, so -1 matches none of them and the first call has to
    // search.
    std::int32_t stored = -1;
    std::int32_t rows = 0;
};
ScrollRows BgRows;

// Runs only while the kill zone watcher has a child. The loop ends at the first player slot
// without its works, and each dead player gets one new particle per update, carrying the player's
// velocity, or zero when there is no velocity work.
void BgBurningFallers() {
    Task* watcher = KillZoneWatcherTask;
    if (!watcher || !watcher->child) return;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* player = PlayerTaskWorks[p];
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (!player || !cw) return;
        if (!(cw->powerFlags & PlayerPowerDead)) continue;
        const KwVector at = {player->position.x, player->position.y, player->position.z};
        KwVector velocity = {0.0f, 0.0f, 0.0f};
        if (PlayerVelocityWorks[p]) velocity = PlayerVelocityOf(PlayerVelocityWorks[p])->velocity;
        BombPtclCreate(&at, &velocity, 3.0f + BgRandom() * 3.5f);
    }
}

// Bit 1 hides screen 0 and bit 2 hides any other: a DisplayHide of 2 leaves screen 0 drawn.
bool BgScreenHidden() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    return (DisplayHide & (screen == 0 ? 1 : 2)) != 0;
}

// A body turning about the pivot below the sky's centre plus its own place.
void BgBody(KwGcModel* model, const KwVector& place, Angle x, Angle y, bool scaleFirst) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
    kwTranslateMatrix(kwGetCurrentMatrix(), place.x, place.y, place.z);
    kwRotateMatrixXOrCurrent(x, nullptr);
    kwRotateMatrixYOrCurrent(y, nullptr);
    // The order decides how far the pivot offset reaches. Scaling last gives 2p - place, scaling
    // first 2(p - place): with a place of y 288.756, a model point at y 0 lands at -288.756 or at
    // -577.512 before the turns.
    if (scaleFirst) {
        kwTranslateMatrix(kwGetCurrentMatrix(), -place.x, -place.y, -place.z);
        kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
    } else {
        kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
        kwTranslateMatrix(kwGetCurrentMatrix(), -place.x, -place.y, -place.z);
    }
    kwDrawGcModel(model);
    kwPopMatrixStack();
}

} // namespace

Task* Stage40MeteorLaunch() {
    if (!CameraViews[0] || GameFreeze) return nullptr;
    if (!(BgRandom() < 0.1f)) return nullptr;
    // Turned about y below, this offset puts the meteor on a ring 3000 to 3500 from the camera and
    // 2500 above it.
    const KwVector local = {3000.0f + 500.0f * BgRandom(), 2500.0f, 0.0f};
    const CameraView* view = CameraViews[0];
    // With a second camera, about half of the launches centre on it.
    if (CameraViews[1] && BgRandom() > 0.5f) view = CameraViews[1];
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, view->pos.x, view->pos.y, view->pos.z);
    kwRotateMatrixY(&m, AngleFromDegrees(BgRandom() * 720.0f));
    KwVector at;
    kwTransformPoint(&m, &at, &local, 0);
    Task* task = TaskCreateWithWork(2, "ObjectMeteoFall_stg40", Stage40MeteorFallInit, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->position = {at.x, at.y, at.z};
    const float vz = 40.0f * (2.0f * BgRandom() - 1.0f);
    const float vx = 40.0f * (2.0f * BgRandom() - 1.0f);
    // The scale field carries the drawn vx and vz here, not a size. Each lies between -40 and 40:
    // a draw of 0.75 gives 40 * (1.5 - 1) = 20.
    w->scale = {vx, -50.0f, vz};
    w->rotation[2] = 100;
    return task;
}

std::int32_t Stage40ScrollRows() {
    const std::int32_t* count = DataDllLookupInt32("uvcCount_stg40");
    const std::int32_t stored = count ? std::clamp(*count, 0, Stage30ScrollMax) : 0;
    const void* library = count;
    if (BgRows.library == library && BgRows.stored == stored) return BgRows.rows;
    // Stored before the search, so the mismatch message below appears once for a given library and
    // count, not on every update.
    BgRows = {library, stored, 0};
    // The largest count up to the stored one whose rows all decode.
    std::int32_t lo = 0, hi = stored;
    // Rows up to lo decode and counts above hi fail. Rounding mid up keeps the loop moving: with
    // lo 4 and hi 5 it tries 5, where rounding down would try 4 for ever. For 8 stored and 5 good
    // rows it tries 4, 6 and 5, and ends at 5.
    while (lo < hi) {
        const std::int32_t mid = (lo + hi + 1) / 2;
        if (DataDllLookupUvScrolls("uvcinfo_stg40", static_cast<std::uint32_t>(mid))) lo = mid;
        else hi = mid - 1;
    }
    if (lo < stored)
        RuntimeDiagnostic("Stage 40: \"uvcCount_stg40\" says %d rows, \"uvcinfo_stg40\" holds %d: %d animate.\n",
                          stored, lo, lo);
    BgRows.rows = lo;
    return lo;
}

void Stage40BgExec(Task*) {
    Stage40MeteorLaunch();
    const std::int32_t rows = Stage40ScrollRows();
    if (rows > 0)
        if (DataUvScroll* entries = DataDllLookupUvScrolls("uvcinfo_stg40", static_cast<std::uint32_t>(rows)))
            Stage30ScrollTableStep(entries, rows, ClockFrameCount);
    BgBurningFallers();
}

// Clears each global only if it still names this task, so a background task registered since then
// keeps its place.
void Stage40BgExecFree(Task* task) {
    if (Stage40BgTask == task) Stage40BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

void Stage40SkyDraw() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A screen number outside the camera blocks falls back to camera 0; without a camera the sky
    // centres on the origin.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    Stage40ModelSet& models = Stage40Models();
    KwFogSettings& fog = kwFogSettings();
    // Fog is off for the sky and on again at the end, whatever it was before. A locked fog skips
    // the kwSetFog calls, but the enable flag still changes.
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    // With 65536 units to a turn, body A goes round y once in 32768 frames and body B in 16384.
    // The 0x3000 starts both tilted by 67.5 degrees about x.
    const auto frame = static_cast<Angle>(ClockFrameCount);
    BgBody(&models.bodyA.model, models.bodyAPlace, static_cast<Angle>(frame + 0x3000), static_cast<Angle>(frame * 2),
           false);
    BgBody(&models.bodyB.model, models.bodyBPlace, static_cast<Angle>(frame * 2 + 0x3000),
           static_cast<Angle>(frame * 4), true);
    // The inner push keeps the lift of 1500 and the 1.6 widening on farC; farD is drawn from the
    // plain camera position.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1500.0f, 0.0f);
    kwScaleCurrentMatrix(1.6f, 1.0f, 1.6f);
    kwDrawGcModel(&models.farC.model);
    kwPopMatrixStack();
    kwDrawGcModel(&models.farD.model);
    kwPopMatrixStack();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void Stage40BgDisplay(Task*) {
    if (BgScreenHidden()) return;
    // The sky's opaque meshes here; its translucent ones in the sorted pass.
    kwGcDrawParts = kKwGcPartsOpaque;
    Stage40SkyDraw();
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    if (LandTable* table = DataDllLookupChunkLandTable("objLandTable0040_uv")) {
        // A table that names no list of its own draws with the scrolling land's.
        if (!table->texList) table->texList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx40_uv"));
        LandTableDraw(table);
    }
}

// Sets no part mask of its own, so the sky draws whichever parts kwGcDrawParts allows at that
// moment.
void Stage40BgSortedDisplay(Task*) {
    if (BgScreenHidden()) return;
    Stage40SkyDraw();
}
