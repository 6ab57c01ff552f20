// Stage 56's module: the start hands stage 29's land to the depth-sorted land
// queue, loads stage 29's textures, placement list, light, fog and texts, and
// puts up the orbital sky; the end undoes it.
#include "src/stg56/Stage56.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/boss/RivalBattle.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/texture/TexArchive.h"

// Runs a battle on assets that belong to stage 29, so the code is largely tables that point at
// them and calls that pass them on. The record holds the start and the end and leaves its
// per-frame slot null. The start fills the null list pointers of the background tables before it
// loads textures from them, and the end releases through the same arrays, so both must keep naming
// the same ones. Each hook the start installs is taken out by the end with the same function.
ModuleRecord Stage56Record = {{'S', 'T', 'G', '5', '6', ' ', ' ', ' '}, 0, Stage56Start, Stage56End, nullptr};

// The lone row is the same zero row that closes stage 58's zone table: an end mark with no zone
// before it.
const KillZoneRow Stage56FallZones[1] = {{0, nullptr}};

namespace {

constexpr SeDescriptor Stage56SeRows[10] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                            {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                            {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}};

constexpr LightEntry Stage56LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage56LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

TexArchivePair Stage56ObjArchives[] = {{"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"boss_pwguage_tex", &BossPowerGuageTexList},
                                       {"objtex_stg29", nullptr},
                                       {nullptr, nullptr}};
// The background archive holds the earth's pictures and both nebulas'.
TexArchivePair Stage56BgArchives[] = {{"bgtex29", nullptr}, {nullptr, nullptr}};
// Slots 0 and 1 receive the two debris lists at the start; slot 2 stays null and ends the group.
TexList* Stage56BgGroup[] = {nullptr, nullptr, nullptr};
TexList* const* Stage56BgGroups[] = {Stage56BgGroup, nullptr};

PathData* Stage56NoPaths[1] = {nullptr};

} // namespace

// The 10 is written by hand and must match the length of the row array.
const SeTable Stage56SeTable = {10, Stage56SeRows};

void Stage56Select() { ModuleRecordSet(&Stage56Record); }

void Stage56Register() { ModuleRegister("stg56", &Stage56Record, Stage56Select); }

void Stage56BgDisplay(Task* task) {
    // Stage 29's sky: the earth 3700 above each screen's camera and the two
    // nebulas turning on the frame counter, skipped on a hidden screen.
    Stg29BgDisplay(task);
}

void Stage56Start() {
    // A missing table is not fatal: it is reported, the land table and the band light are left
    // unset, and the start goes on.
    if (LandTable* table = LandTableLookup(29)) {
        EpLandTableSet(128, table);
        EpBandLight = 1;
    } else {
        RuntimeDiagnostic("Stage 56: the data library holds no \"%s\"; the stage runs without land.\n", Stg29LandName);
    }
    // These pointers come from calls, so they must be stored before StageTexturesLoad is handed
    // the tables below.
    Stage56BgArchives[0].list = static_cast<TexList*>(Stg29EarthTexList());
    Stage56BgGroup[0] = static_cast<TexList*>(Stg29DebrisTexList(0));
    Stage56BgGroup[1] = static_cast<TexList*>(Stg29DebrisTexList(1));
    StageTexturesLoad(Stage56ObjArchives, ObjectTexGroups(), Stage56BgArchives, Stage56BgGroups);
    StagePlacementStart(&Stg29ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage56LightA, Stage56LightB, "stg29_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(Stg29Music);
    kwSetBackgroundColor(0xff001020u, 0xff001020u, 0xff001020u);
    // The list holds just its null end entry, so the path manager gets an empty list and not a
    // null pointer.
    PathManagerInit(Stage56NoPaths);
    StageBackgroundCreate(Stage56BgDisplay);
    StageFallDeathStart(Stage56FallZones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogFileStart("stg29_fog.bin");
    EfObjLightCreate();
    StageHintsStart(29, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_tq.mlt", &Stage56SeTable);
}

void Stage56End() {
    StageHintsEnd();
    EfObjLightFree();
    StageFogEnd();
    // The renderer's own fog switch is turned off as well, after the stage's fog has ended.
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage56ObjArchives, ObjectTexGroups(), Stage56BgArchives, Stage56BgGroups);
    StagePlacementEnd();
    StageLandEnd();
}
