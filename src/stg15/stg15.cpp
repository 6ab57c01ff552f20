// Stage 15's module: the start and end on stage 12's objects, textures and
// background exec, with stage 51's music start and the stage's own sky and sea.
#include "src/stg15/Stage15.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg51/Stage51.h"
#include "src/texture/TexArchive.h"

namespace {
std::int32_t Stage15Exec() { return 0; }
} // namespace

ModuleRecord Stage15Record = {{'S', 'T', 'G', '1', '5', ' ', ' ', ' '}, 0, Stage15Start, Stage15End, Stage15Exec};

namespace {

TexListEntry Stage15ObjEntries[16] = {};
TexList Stage15ObjList = {{Stage15ObjEntries, 16}};
// The common effects and objects and the stage's own pictures; stage 12's
// archive for its objects; the land's list linked with them.
TexArchivePair Stage15ObjArchives[] = {{"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"objtex_stg15p", &Stage15ObjList},
                                       {"objtex_stg12", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
constexpr int Stage15LandArchive = 4;
TexArchivePair Stage15BgArchives[] = {{"bgtex15", nullptr}, {nullptr, nullptr}};
TexList* Stage15SeaGroup[] = {nullptr, nullptr};
TexList* const* Stage15BgGroups[] = {Stage15SeaGroup, nullptr};

int Stage15Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
bool Stage15Skipped(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }
KwVector Stage15Camera(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

} // namespace

void Stage15Register() { ModuleRegister("stg15", &Stage15Record, Stage15Select); }

void Stage15Select() { ModuleRecordSet(&Stage15Record); }

void Stage15SkyDisplay(Task*) {
    const int screen = Stage15Screen();
    if (Stage15Skipped(screen)) return;
    kwSetFogEnable(0);
    ArmorithSkyAt(Stage15Camera(screen));
    kwSetFogEnable(1);
}

void Stage15SeaDisplay(Task*) {
    const int screen = Stage15Screen();
    if (Stage15Skipped(screen)) return;
    const KwVector eye = Stage15Camera(screen);
    kwSetFogEnable(0);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, SeaDepth, eye.z);
    kwSetTextureList(ArmorithSeaTexList());
    Stage15SeaDraw(ClockFrameCount, eye.x, eye.z);
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void Stage15Start() {
    StageMusicTaskCreate(&Stage51MusicRule);
    StageLandStartAs(15, {Stage12DrawDistance, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx15"));
    if (!land) RuntimeDiagnostic("Stage 15: the data library holds no \"texlist_landtx15\".\n");
    ArmorithTexturesBind();
    Stage15ObjArchives[3].list = static_cast<TexList*>(ArmorithObjTexList());
    Stage15ObjArchives[Stage15LandArchive].list = land;
    Stage15BgArchives[0].list = static_cast<TexList*>(ArmorithBgTexList());
    Stage15SeaGroup[0] = static_cast<TexList*>(ArmorithSeaTexList());
    StageTexturesLoad(Stage15ObjArchives, ObjectTexGroups(), Stage15BgArchives, Stage15BgGroups);
    // The same two files in every mode.
    StagePlacementStart(&Stage12ObjectList, "set0015_s.bin", "set0015_u.bin", 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    // No colour block: the light file alone sets the scene's lights.
    LightScreen = 0;
    LightPlayer[0] = LightPlayer[1] = 0;
    LightObject = 2;
    LightFileLoad("stg15_light.bin");
    ArmorithBackgroundCreate(Stage15SkyDisplay, Stage15SeaDisplay);
    StageFallDeathStart(Stage12Zones);
    ArmorithHooksFogTextsStart(15, "stg15_fog.bin");
    if (PlayerTaskWorks[1]) BrokenDownSmokeCreate(1);
}

void Stage15End() {
    ArmorithHooksFogTextsEnd();
    StageTexturesRelease(Stage15ObjArchives, ObjectTexGroups(), Stage15BgArchives, Stage15BgGroups);
    StagePlacementEnd();
    StageLandEnd();
}
