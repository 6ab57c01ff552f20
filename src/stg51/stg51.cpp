// Stage 51's module: the start and end in the stage's order of the shared
// steps, on stage 12's object list, textures, background and fall zone.
#include "src/stg51/Stage51.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/texture/TexArchive.h"

namespace {
// Sets up a two-player stage almost wholly from stage 12's parts. Registration hands the module
// table a select function, which sets the record that carries the start and end. The start links
// the texture lists into shared arrays, loads them and brings up placement, camera, lights,
// background and fall zone; the end releases through the same arrays. In between, the background
// passes draw sky and sea round the camera of the screen in hand.
std::int32_t Stage51Exec() { return 0; }
} // namespace

ModuleRecord Stage51Record = {{'S', 'T', 'G', '5', '1', ' ', ' ', ' '}, 0, Stage51Start, Stage51End, Stage51Exec};

const StageMusicRule Stage51MusicRule = {Stage51Music, 0, 1, 29};

namespace {

TexListEntry Stage51ObjEntries[64] = {};
TexList Stage51ObjList = {{Stage51ObjEntries, 64}};
// Stage 12's archive, its own, the common effects and objects, the land's list.
TexArchivePair Stage51ObjArchives[] = {{"objtex_stg12", nullptr},
                                       {"objtex_stg51", &Stage51ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the first empty row above, which the start fills with the land's list; the row after it
// stays null and closes the array. Rows added ahead of it move this index.
constexpr int Stage51LandArchive = 4;
TexArchivePair Stage51BgArchives[] = {{"bgtex12", nullptr}, {nullptr, nullptr}};
TexList* Stage51SeaGroup[] = {nullptr, nullptr};
// This holds a pointer to the sea array, so the start can fill that array's first slot later
// without touching this one.
TexList* const* Stage51BgGroups[] = {Stage51SeaGroup, nullptr};

int PlankorScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Value 1 hides screen 0 and value 2 the other, so 3 hides both.
bool PlankorSkipped(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

// An index outside the camera blocks falls back to view 0, and a missing view gives the origin.
KwVector PlankorCamera(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

} // namespace

void Stage51Register() { ModuleRegister("stg51", &Stage51Record, Stage51Select); }

void Stage51Select() { ModuleRecordSet(&Stage51Record); }

namespace {

} // namespace

void PlankorSkyDisplay(Task*) {
    const int screen = PlankorScreen();
    if (PlankorSkipped(screen)) return;
    kwSetFogEnable(0);
    ArmorithSkyAt(PlankorCamera(screen));
    kwSetFogEnable(1);
}

void PlankorSeaPass(Task*) {
    const int screen = PlankorScreen();
    if (PlankorSkipped(screen)) return;
    kwSetFogEnable(0);
    ArmorithSeaAt(PlankorCamera(screen));
    kwSetFogEnable(1);
}

void Stage51Start() {
    StageMusicTaskCreate(&Stage51MusicRule);
    StageLandStartAs(51, {Stage12DrawDistance, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx51"));
    if (!land) RuntimeDiagnostic("Stage 51: the data library holds no \"texlist_landtx51\".\n");
    ArmorithTexturesBind();
    Stage51ObjArchives[0].list = static_cast<TexList*>(ArmorithObjTexList());
    Stage51ObjArchives[Stage51LandArchive].list = land;
    Stage51BgArchives[0].list = static_cast<TexList*>(ArmorithBgTexList());
    Stage51SeaGroup[0] = static_cast<TexList*>(ArmorithSeaTexList());
    // Has to follow the assignments above: on a first start the rows for stage 12, the land, the
    // background and the sea hold null until then.
    StageTexturesLoad(Stage51ObjArchives, ObjectTexGroups(), Stage51BgArchives, Stage51BgGroups);
    StagePlacementStart(&Stage12ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg51_light.bin");
    ArmorithBackgroundCreate(PlankorSkyDisplay, PlankorSeaPass);
    StageFallDeathStart(Stage12Zones);
    ArmorithHooksFogTextsStart(51, "stg51_fog.bin");
}

void Stage51End() {
    ArmorithHooksFogTextsEnd();
    // Takes the same arrays as the load, so the lists linked at the start must still be in place
    // here.
    StageTexturesRelease(Stage51ObjArchives, ObjectTexGroups(), Stage51BgArchives, Stage51BgGroups);
    StagePlacementEnd();
    StageLandEnd();
}
