// The lagoon's water as the camera sees it: under the surface the stage's fog
// and the flecks come on and the sheets are seen from below; above it the fog
// is suspended and the sheets are seen from above; the scrolling surfaces of
// the basins are drawn either way.
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/texture/TexArchive.h"

namespace {

// The graphics library's translucent settings for one group: draw-control bits
// 0x220 off and 0x810 on, full constant alpha, the strips' blend byte; all put
// back when the group ends.
struct SmTranslucent {
    // These initialisers run before the constructor's body, so they hold the settings as they were
    // before the group changed them.
    std::uint32_t control = kwDrawControlFlags, andMask = kwConstantAttrAndMask, orMask = kwConstantAttrOrMask;
    explicit SmTranslucent(std::uint32_t blendWord) {
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x810u;
        kwConstantAttrAndMask = 0xFFu;
        // Only the second byte of the word is used: 0x8000 gives 0x80 and 0x8300 gives 0x83.
        kwConstantAttrOrMask = (blendWord >> 8) & 0xFFu;
        SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ~SmTranslucent() {
        // The constant colour is not saved on entry; it is left at zero.
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
        kwConstantAttrAndMask = andMask;
        kwConstantAttrOrMask = orMask;
    }
    // A copy would put the old settings back a second time when it died, so copying is ruled out.
    SmTranslucent(const SmTranslucent&) = delete;
    SmTranslucent& operator=(const SmTranslucent&) = delete;
};

// A row is drawn when its bits share at least one with the land block mask, so one mask bit can
// bring up several sheets.
struct SmSheetRow {
    std::uint32_t bits;
    float x, y, z;
};
// With mask 0x400000 the second and third rows draw; with 0x400 the last three do.
constexpr SmSheetRow SmSheetsAbove[] = {{0x2, 200.0f, 0.0f, -70.0f},          {0x400000, 200.0f, 180.0f, 1180.0f},
                                        {0x600000, 10.0f, 180.0f, 970.0f},    {0x1C00, 200.0f, 180.0f, 1500.0f},
                                        {0xC00, -460.0f, 280.0f, 1450.0f},    {0x1400, 1080.0f, 245.0f, 1480.0f}};
constexpr SmSheetRow SmSheetsBelow[] = {{0x2, 200.0f, 0.0f, -70.0f},        {0x400000, 200.0f, 125.0f, 1220.0f},
                                        {0x200400, 200.0f, 150.0f, 1250.0f}, {0x200400, 200.0f, 130.0f, 1450.0f},
                                        {0x200000, 13.0f, 0.0f, 970.0f}};

// An out-of-range screen, or one without a view, falls back to view 0. That can be null too, so
// the caller must check.
const CameraView* SmCurrentView() {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    return CameraViews[screen] ? CameraViews[screen] : CameraViews[0];
}

// All sheets share one model, so its texture word is rewritten before each draw, keeping the top
// two bits. A null position draws the sheet at the current matrix, unmoved.
void SmSheetDraw(bool above, const float* at) {
    std::uint16_t* word = SaltmereSheetTextureWord();
    *word = static_cast<std::uint16_t>((*word & 0xC000u) |
                                       (static_cast<unsigned>(SaltmereSheetTexture(above, ClockFrameCount)) & 0x3FFFu));
    kwEnterChangedModel(SaltmereSheetModel());
    kwPushMatrixStack();
    if (at) kwTranslateMatrix(kwGetCurrentMatrix(), at[0], at[1], at[2]);
    kwDrawChunkModel(SaltmereSheetModel());
    kwPopMatrixStack();
}

void SaltmereSheetsAbove(std::uint32_t mask) {
    kwSetTextureList(SaltmereSheetTexListEntry());
    // Lives until the function returns, so every sheet of the loop is drawn under these settings.
    // The sheets seen from below are drawn without them.
    SmTranslucent translucent(0x8000u);
    for (const SmSheetRow& row : SmSheetsAbove) {
        if (!(mask & row.bits)) continue;
        const float at[3] = {row.x, row.y, row.z};
        SmSheetDraw(true, at);
    }
}

void SaltmereSheetsBelow(std::uint32_t mask) {
    kwSetTextureList(SaltmereSheetTexListEntry());
    for (const SmSheetRow& row : SmSheetsBelow) {
        if (!(mask & row.bits)) continue;
        const float at[3] = {row.x, row.y, row.z};
        SmSheetDraw(false, at);
    }
    if (mask & SaltmereAreaEast) SmSheetDraw(false, nullptr);
}

void SmSurfaceDraw(float x, float y, float z) {
    // The frame index moves every second clock frame and wraps after 32: clock 37 gives 18 & 15 =
    // 2.
    KwModel* model = SaltmereSurfaceModel(static_cast<int>((ClockFrameCount >> 1) & 15u));
    ModelUvAnimate(SaltmereSurfaceUv(), model, ClockFrameCount * 4u);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    CnkModelDrawTint(0x40FFFFFFu, model);
    kwPopMatrixStack();
}

// One group of scrolling sheets with the fog off and the translucent settings.
template <class Draw>
void SmSurfaceGroup(Draw draw) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    {
        // The inner block ends the translucent settings before the fog comes back. Fog is then
        // switched on whatever its state was on entry.
        SmTranslucent translucent(0x8300u);
        kwPushMatrixStack();
        draw();
        kwPopMatrixStack();
    }
    fog.enable = 1;
    kwRefreshFog();
}

void SaltmereSurfaces(std::uint32_t mask) {
    kwSetTextureList(SaltmereSurfaceTexList());
    if (mask & SaltmereAreaOutlet) SmSurfaceGroup([] { SmSurfaceDraw(200.0f, -72.5f, -70.0f); });
    if (mask & (SaltmereAreaTerrace | SaltmereAreaDeep)) {
        // The same surface is laid down twice in one place, so its blend is applied twice, unlike
        // the single one at z 1450.
        SmSurfaceGroup([] {
            SmSurfaceDraw(200.0f, 0.0f, 1220.0f);
            SmSurfaceDraw(200.0f, 0.0f, 1220.0f);
        });
        SmSurfaceGroup([] { SmSurfaceDraw(200.0f, 0.0f, 1450.0f); });
    }
}

void SmDebrisMode(std::uint8_t mode) {
    // The task's slot is cleared when the task goes, so both it and its work are checked; without
    // them the mode is dropped.
    if (SaltmereDebrisTask && SaltmereDebrisTask->work) SaltmereDebrisTask->work->mode = mode;
}

} // namespace

// Entries 0 to 14 of the 29-texture list are the view from below, 15 to 28 the view from above.
// Frame 30 gives 17 above and 0 below.
int SaltmereSheetTexture(bool above, std::uint32_t frame) {
    return above ? 15 + static_cast<int>(frame % 14u) : static_cast<int>(frame % 15u);
}

bool SaltmereCameraUnderWater() {
    const CameraView* view = SmCurrentView();
    if (!view) return false;
    const float level = SaltmereWaterLevel(0);
    // A camera exactly at the level counts as under. The near plane test also catches one slightly
    // higher whose view already cuts the surface. With no view the answer is false, so the water
    // is drawn as from above.
    return view->pos.y <= level || CameraNearPlaneBelowLevel(level);
}

bool SaltmereDebrisHiddenBelow(std::uint32_t area) {
    if (area == SaltmereAreaOutlet) return true;
    const TaskWork* p = PlayerTaskWorks[0];
    // The box goes by player 1's position, not the camera's, and its bounds are exclusive. With no
    // player 1 the flecks stay shown outside the outlet area.
    return p && p->position.x > 100.0f && p->position.x < 270.0f && p->position.z > 900.0f &&
           p->position.z < 1220.0f && p->position.y < 100.0f;
}

// The side is decided once per draw and sets fog, flecks and sheets together. The mask is screen
// 0's, though the camera tested is the current screen's.
void SaltmereWaterDraw(Task*) {
    const std::uint32_t mask = LandBlockMask[0];
    if (SaltmereCameraUnderWater()) {
        kwFogSettings().lock = 0;
        // The fog manager exists only from the hook's second update: until
        // then there is no record to point.
        if (FogManagerTask) {
            // The stage's fog alone: no second record and a blend of 0.
            FogCurrent.a = &SaltmereFog;
            FogCurrent.b = nullptr;
            FogCurrent.blend = 0.0f;
        }
        SmDebrisMode(SaltmereDebrisHiddenBelow(SaltmereCameraArea(0)) ? 1 : 0);
        SaltmereSheetsBelow(mask);
    } else {
        kwSuspendFog();
        SmDebrisMode(1);
        SaltmereSheetsAbove(mask);
    }
    // Drawn last on both paths, so these translucent surfaces blend over the sheets already there.
    SaltmereSurfaces(mask);
}
