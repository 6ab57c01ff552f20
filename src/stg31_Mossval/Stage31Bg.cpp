// Stage 31's background: a sky that moves with the camera and turns slowly,
// scrolling water far below, the land's five-picture animated table and its
// scrolling table.
#include "src/stg31_Mossval/Stage31.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/score/Score.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/texture/TexArchive.h"

Task* Stage31BgTask = nullptr;

namespace {

struct SkyModels {
    GcColourModel sky[4], water;
    SkyModels() {
        // Four walls of sky round the camera.
        sky[0].Box(-3000.0f, -600.0f, -3000.0f, 3000.0f, 3000.0f, -2900.0f, 0x70A8E0FFu);
        sky[1].Box(-3000.0f, -600.0f, 2900.0f, 3000.0f, 3000.0f, 3000.0f, 0x70A8E0FFu);
        sky[2].Box(-3000.0f, -600.0f, -3000.0f, -2900.0f, 3000.0f, 3000.0f, 0x80B0E8FFu);
        sky[3].Box(2900.0f, -600.0f, -3000.0f, 3000.0f, 3000.0f, 3000.0f, 0x80B0E8FFu);
        water.Box(-3000.0f, -810.0f, -3000.0f, 3000.0f, -800.0f, 3000.0f, 0x2060A0FFu);
    }
};
SkyModels& Sky() {
    static SkyModels models;
    return models;
}

// The one-picture list the animated land draws with.
KwTexName AniName[1] = {};
KwTexList AniList = {AniName, 1};

} // namespace

int Stage31AniFrame(std::uint32_t frame, std::uint32_t count) {
    if (count == 0) return 0;
    const std::uint32_t entry = (frame / 10u) % 5u;
    // A list shorter than the five pictures holds its last one.
    return static_cast<int>(entry < count ? entry : count - 1);
}

void Stage31BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (DisplayHide & (screen == 0 ? 1 : 2)) return;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    kwSetFogEnable(0);
    kwPushMatrixStack();
    if (camera) kwTranslateMatrix(kwGetCurrentMatrix(), camera->pos.x, 0.0f, camera->pos.z);
    kwPushMatrixStack();
    if (const auto turn = static_cast<Angle>(ClockFrameCount * 6u)) kwRotateMatrixYOrCurrent(turn, nullptr);
    for (GcColourModel& wall : Sky().sky) kwDrawGcModel(&wall.model);
    kwPopMatrixStack();
    EpDrawModelUV(&Sky().water.model, 0, static_cast<std::int16_t>((-5 * static_cast<std::int32_t>(ClockFrameCount)) & 0x1FF));
    kwPopMatrixStack();
    if (LandTable* ani = DataDllLookupChunkLandTable("objLandTable0031_ani")) {
        if (KwTexList* frames = DataDllLookupTexList("texlist_landtx31_ani"); frames && frames->count > 0) {
            AniName[0] = frames->textures[Stage31AniFrame(ClockFrameCount, frames->count)];
            ani->texList = static_cast<TexList*>(&AniList);
            LandTableDraw(ani);
            ani->texList = nullptr;
        }
    }
    kwSetFogEnable(1);
    // The library's tables hold chunk models, which the scrolled land draw
    // does not take: the scrolling table is drawn as it stands.
    if (LandTable* uv = DataDllLookupChunkLandTable("objLandTable0031_uv")) {
        if (!uv->texList) uv->texList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx31_uv"));
        LandTableDraw(uv);
    }
}

void Stage31BgFree(Task* task) {
    if (Stage31BgTask == task) Stage31BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}
