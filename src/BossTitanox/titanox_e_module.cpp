// The second Titanox fight's module (stage 67): the villain's Titanox, fought
// in a walker in the same arena. Its record, its object list (the first
// fight's with enemies in the ring rows), the start and end in this fight's
// order of the shared steps, the first frame and the background. The arena
// boundary is the first fight's.
#include "src/BossTitanox/BossTitanox.h"
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/Camera/CameraArea.h"
#include "src/StageModule/StageModule.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

namespace {

std::int32_t TitanoxEModuleExec();

constexpr std::uint8_t EW2 = TaskWithWork;

// Rows 28 and 33 to 40 differ from the first fight's list: the lift at the
// default distance and the eight enemies where the rings were.
struct TitanoxERowsBuilder {
    ObjectListRow rows[TitanoxObjectRows];
    TitanoxERowsBuilder() {
        std::copy(TitanoxObjectList.rows, TitanoxObjectList.rows + TitanoxObjectRows, rows);
        rows[28].clipFlags = 0;
        rows[28].spawnDistSq = 0.0f;
        rows[33] = {EW2, 2, 0x4, 0.0f, YolmExec, "E YOLM"};
        rows[34] = {EW2, 2, 0x4, 0.0f, QevExec, "E QEV"};
        rows[35] = {EW2, 2, 0x4, 0.0f, OvExec, "E OV"};
        rows[36] = {EW2, 2, 0x4, 0.0f, ZuvekExec, "E ZUVEK"};
        rows[37] = {EW2, 2, 0x4, 0.0f, OrpelExec, "E ORPEL"};
        rows[38] = {EW2, 2, 0x1, 4000000.0f, OlvranExec, "E OLVRAN"};
        rows[39] = {EW2, 2, 0, 0.0f, OlvranSwitchExec, "E SW OLVRAN"};
        rows[40] = {EW2, 2, 0x4, 0.0f, GhostExec, "E GHOST"};
    }
};
const TitanoxERowsBuilder& TitanoxERows() {
    static const TitanoxERowsBuilder rows;
    return rows;
}

// The archive list: the shared effect and object textures, the boss's
// objects, the gauge, then the boss's own list linked by name only.
TexArchivePair TitanoxEArchives[] = {{"efftex_common", &EffectCommonTexList},
                                     {"objtex_common", &ObjectCommonTexList},
                                     {"objtex_titanox_e", nullptr},
                                     {"boss_pwguage_tex", &BossPowerGuageTexList},
                                     {nullptr, nullptr},
                                     {nullptr, nullptr}};
constexpr int TitanoxEArchiveRows = 5;
TexArchivePair TitanoxEArchivesLoaded[TitanoxEArchiveRows + 1] = {};
TexArchivePair TitanoxEBgArchives[] = {{"bgbosstitanoxe", nullptr}, {nullptr, nullptr}};
TexList* TitanoxEBgGroup[] = {nullptr, nullptr, nullptr};
TexList* const* TitanoxEBgGroups[] = {TitanoxEBgGroup, nullptr};
KwTexList* TitanoxETitleTexList = nullptr;

// Sheet 5 of the walker fight's bank: the boss's sounds 0 to 13.
const SeDescriptor TitanoxESeRows[14] = {{5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},
                                         {5, 4, 0, 0, 0},  {5, 5, 0, 0, 0},  {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},
                                         {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
                                         {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}};
const SeTable TitanoxESeTable = {14, TitanoxESeRows};

const LightEntry TitanoxELightWhite = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
const LightEntry TitanoxELightGrey = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 0.7f, 0.7f, 0.7f};

// The stage motion of the module: 33 nodes held in their pose over 64 frames.
struct TitanoxEMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(TitanoxEMotionNode) == kwMotionNodeTableBytes(1));
TitanoxEMotionNode TitanoxEStageMotionNodes[33] = {};
KwMotion TitanoxEStageMotion = {TitanoxEStageMotionNodes, 64, kKwMotionAngles, 1, 33};
const StageMotionRow TitanoxEMotionRows[2] = {{138, 33, &TitanoxEStageMotion}, {-1, 0, nullptr}};

void TitanoxEBoundaryForward(Task* task) { TitanoxArenaBoundary(task); }

} // namespace

const ObjectList TitanoxEObjectList = {TitanoxObjectRows, TitanoxERows().rows};

ModuleRecord TitanoxEModuleRecord = {{'T', 'I', 'T', 'A', 'N', 'O', 'X', 'E'},
                                     0,
                                     TitanoxEModuleStart,
                                     TitanoxEModuleEnd,
                                     TitanoxEModuleExec};

void TitanoxESelect() { ModuleRecordSet(&TitanoxEModuleRecord); }

void TitanoxERegister() { ModuleRegister("boss_titanoxE", &TitanoxEModuleRecord, TitanoxESelect); }

namespace {

std::int32_t TitanoxEModuleExec() {
    if (SubProgramTask) TitanoxEModuleFirstFrame(SubProgramTask);
    return 0;
}

} // namespace

void TitanoxEModuleStart() {
    // 1: the land, lit by the point lights.
    if (LandTable* land = DataDllLookupLandTable("objLandTableBossTitanoxE")) {
        LandPointLighting = 1;
        LandManagerInitLit(land);
    } else {
        RuntimeDiagnostic("Titanox: the data library holds no \"objLandTableBossTitanoxE\".\n");
    }
    // 2-3: the archives (a missing list loses only its own row), then the background's.
    TitanoxEArchives[2].list = static_cast<TexList*>(DataDllLookupTexList("texlist_objtex_titanox_e"));
    TitanoxEArchives[4].list = static_cast<TexList*>(DataDllLookupTexList("texlist_bosstx_titanox_e"));
    TitanoxArchivesKeepLoadable(TitanoxEArchives, TitanoxEArchiveRows, TitanoxEArchivesLoaded);
    TitanoxEBgArchives[0].list = static_cast<TexList*>(TitanoxBgTexList());
    TitanoxEBgGroup[0] = static_cast<TexList*>(TitanoxPillarTexList());
    TitanoxEBgGroup[1] = static_cast<TexList*>(TitanoxSandTexList());
    StageTexturesLoad(TitanoxEArchivesLoaded, ObjectTexGroups(), TitanoxEBgArchives, TitanoxEBgGroups);
    // 4: the placement pair.
    StagePlacementStart(&TitanoxEObjectList, "set_b_Titanox_e_s.bin", "set_b_Titanox_e_u.bin", 512);
    // 5-6: particles and the scene lights (no light file).
    StageParticleCoreStart();
    StageLightsStart(TitanoxELightWhite, TitanoxELightGrey, nullptr);
    LightSetEntry(2, &TitanoxELightGrey);
    // 7-9: the fall, the stage motions, the scattered rings and the walkers' fire sphere.
    StageFallDeathStart(TitanoxFallZones());
    StageMotionsRegister(TitanoxEMotionRows);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    // 10: the title card's textures (the first fight's).
    TitanoxETitleTexList = DataDllLookupTexList("texlist_titletex_titanox");
    if (TitanoxETitleTexList) TexArchiveLoad("titletex_titanox", TitanoxETitleTexList);
    // 11-12: the music.
    StageMusicVolumeStart();
    StageMusicStart("boss_02b.adx");
    // 13-14: the guide texts and the background.
    StageHintsStart(57, false);
    StageBackgroundCreate(TitanoxEBgDisplay);
    // 15: no enemies yet.
    for (std::uint8_t& count : EnemyGroupCounts) count = 0;
    // 16-17: the module hooks and the explosion textures.
    StageModuleHooksFill();
    ExplosionTexLoad();
    // 18-19: the shared broken-down smoke and smoke.
    if (!BrokenDownSmokeTasks[0]) BrokenDownSmokeCreate(0);
    if (!SmokeTasks[0]) SmokeCreate(0);
    // 20-21: the bank, and the camera data last.
    StageSoundBankLoad("se_ac_vxt.mlt", &TitanoxESeTable);
    CameraDataLoad();
    TitanoxArenaRadius = TitanoxRadiusHigh;
}

void TitanoxEModuleEnd() {
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    StageTexturesRelease(TitanoxEArchivesLoaded, ObjectTexGroups(), TitanoxEBgArchives, TitanoxEBgGroups);
    if (TitanoxETitleTexList) TexListRelease(TitanoxETitleTexList);
    TitanoxETitleTexList = nullptr;
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(TitanoxEMotionRows);
    StageHintsEnd();
    for (Task*& platform : TitanoxPlatforms) platform = nullptr;
    for (Task*& lift : TitanoxLifts) lift = nullptr;
}

void TitanoxEModuleFirstFrame(Task* manager) {
    const KwVector origin = {0.0f, 0.0f, 0.0f};
    TitanoxEBossCreate(&origin);
    TitanoxELiftsCreate();
    TitanoxEPlatformsCreate();
    TitanoxPlatformsStartState();
    TitanoxArenaRadius = TitanoxRadiusHigh;
    if (manager) {
        manager->exec = TitanoxEBoundaryForward;
        manager->userData.pointer = nullptr;
    }
}

void TitanoxELiftsCreate() { TitanoxLiftsCreateAt(255.0f, 8.0f); }

// The first fight's pulse, pillar and sand (drawn without render flags).
void TitanoxEBgDisplay(Task* task) { TitanoxBgDisplay(task); }
