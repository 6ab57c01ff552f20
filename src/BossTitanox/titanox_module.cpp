// The first Titanox fight's module: the record, the object list, the start
// and end in the fight's own order of the shared steps, the first frame that
// builds the fight, the arena boundary and the pulsing background.
#include "src/BossTitanox/BossTitanox.h"
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/Camera/CameraArea.h"
#include "src/boss/RivalBattle.h"
#include "src/texture/TexArchive.h"

#include <cmath>

float TitanoxArenaRadius = TitanoxRadiusHigh;

namespace {

std::int32_t TitanoxModuleExec();

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W10 = TaskWithWork | TaskWithAuxWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The sample objects of the first rows are placed by no arena file: their
// rows keep placement by the range check alone.
constexpr TaskFunc NoSampleObject = RangeCheckOnlyObject;

constexpr ObjectListRow TitanoxRows[TitanoxObjectRows] = {
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE S"},
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE M"},
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE L"},
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLESW"},
    {W2, 2, 0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0, 0.0f, Ring, "RING"},
    {W2, 2, 0, 0.0f, RingLineInit, "RINGLINE"},
    {W2, 2, 0, 0.0f, RingCircleInit, "RINGCIRC"},
    {W2, 2, 0, 0.0f, SpringExec, "SPRINGA"},
    {W2, 2, 0, 0.0f, SpringBExec, "SPRINGB"},
    {W2, 2, 0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0, 0.0f, DashPanelExec, "KASOKU"},
    {W10, 2, 0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x1, 1000000.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0, 0.0f, ObjectItemBalloon, "BALLOON"},
    {W2, 2, 0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0, 0.0f, ObjectRocketLauncher, "ROCKETK"},
    {W6, 2, 0, 0.0f, RocketMissileInit, "MISSSILE"},
    {W6, 2, 0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x1, 100000000.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W2, 2, 0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x2, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W14, 2, 0x1, 1000000.0f, UgokidaiInit, "UGOKIDAI"},
};

// The archive list: the shared effect and object textures, the boss's
// objects, the gauge, then the boss's own list linked by name only.
TexArchivePair TitanoxArchives[] = {{"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"objtex_titanox", nullptr},
                                    {"boss_pwguage_tex", &BossPowerGuageTexList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
constexpr int TitanoxObjArchive = 2;
constexpr int TitanoxBossArchive = 4;
constexpr int TitanoxArchiveRows = 5;
// The rows that are loaded: the list without the rows whose texture list
// the data library lacks, so that one missing list loses only its own row.
TexArchivePair TitanoxArchivesLoaded[TitanoxArchiveRows + 1] = {};
TexArchivePair TitanoxBgArchives[] = {{"bgbosstitanox", nullptr}, {nullptr, nullptr}};
TexList* TitanoxBgGroup[] = {nullptr, nullptr, nullptr};
TexList* const* TitanoxBgGroups[] = {TitanoxBgGroup, nullptr};
KwTexList* TitanoxTitleTexList = nullptr;

// Sheet 5: the boss's sounds 0 to 12.
const SeDescriptor TitanoxSeRows[13] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
                                        {5, 12, 0, 0, 0}};
const SeTable TitanoxSeTable = {13, TitanoxSeRows};

const LightEntry TitanoxLightWhite = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
const LightEntry TitanoxLightGrey = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 0.7f, 0.7f, 0.7f};

const StageMotionRow TitanoxMotionRows[1] = {{-1, 0, nullptr}};

// The manager task's exec from the second frame on.
void TitanoxBoundaryForward(Task* task) { TitanoxArenaBoundary(task); }

} // namespace

const ObjectList TitanoxObjectList = {TitanoxObjectRows, TitanoxRows};

ModuleRecord TitanoxModuleRecord = {{'T', 'I', 'T', 'A', 'N', 'O', 'X', ' '},
                                    0,
                                    TitanoxModuleStart,
                                    TitanoxModuleEnd,
                                    TitanoxModuleExec};

void TitanoxSelect() { ModuleRecordSet(&TitanoxModuleRecord); }

void TitanoxRegister() { ModuleRegister("boss_titanox", &TitanoxModuleRecord, TitanoxSelect); }

namespace {

// The module's per-frame function: the sub-program manager runs it; the
// first frame builds the fight and hands the manager to the boundary.
std::int32_t TitanoxModuleExec() {
    if (SubProgramTask) TitanoxModuleFirstFrame(SubProgramTask);
    return 0;
}

void TitanoxArchivesBind() {
    TitanoxArchives[TitanoxObjArchive].list = static_cast<TexList*>(DataDllLookupTexList("texlist_objtex_titanox"));
    TitanoxArchives[TitanoxBossArchive].list = static_cast<TexList*>(DataDllLookupTexList("texlist_bosstx_titanox"));
    TitanoxArchivesKeepLoadable(TitanoxArchives, TitanoxArchiveRows, TitanoxArchivesLoaded);
    TitanoxBgArchives[0].list = static_cast<TexList*>(TitanoxBgTexList());
    TitanoxBgGroup[0] = static_cast<TexList*>(TitanoxPillarTexList());
    TitanoxBgGroup[1] = static_cast<TexList*>(TitanoxSandTexList());
}

} // namespace

void TitanoxArchivesKeepLoadable(const TexArchivePair* rows, int count, TexArchivePair* loaded) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!rows[i].list) {
            if (rows[i].name)
                RuntimeDiagnostic("Titanox: no texture list for archive \"%s\"; its row is skipped.\n", rows[i].name);
            continue;
        }
        loaded[n++] = rows[i];
    }
    loaded[n] = {nullptr, nullptr};
}

void TitanoxModuleStart() {
    // 1: the land, lit by the point lights.
    if (LandTable* land = DataDllLookupLandTable("objLandTableBossTitanox")) {
        LandPointLighting = 1;
        LandManagerInitLit(land);
    } else {
        RuntimeDiagnostic("Titanox: the data library holds no \"objLandTableBossTitanox\".\n");
    }
    // 2-3: the archives, then the background's.
    TitanoxArchivesBind();
    StageTexturesLoad(TitanoxArchivesLoaded, ObjectTexGroups(), TitanoxBgArchives, TitanoxBgGroups);
    // 4: the placement pair.
    StagePlacementStart(&TitanoxObjectList, "set_b_Titanox_s.bin", "set_b_Titanox_u.bin", 512);
    // 5-6: particles and the scene lights (no light file).
    StageParticleCoreStart();
    StageLightsStart(TitanoxLightWhite, TitanoxLightGrey, nullptr);
    LightSetEntry(2, &TitanoxLightGrey);
    // 7-9: the fall, the stage motions, the scattered rings.
    StageFallDeathStart(TitanoxFallZones());
    StageMotionsRegister(TitanoxMotionRows);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    // 10: the title card's textures.
    TitanoxTitleTexList = DataDllLookupTexList("texlist_titletex_titanox");
    if (TitanoxTitleTexList) TexArchiveLoad("titletex_titanox", TitanoxTitleTexList);
    // 11: the shared smoke.
    if (!SmokeTasks[0]) SmokeCreate(0);
    // 12-13: the music.
    StageMusicVolumeStart();
    StageMusicStart("boss_02b.adx");
    // 14-15: the guide texts and the background.
    StageHintsStart(64, false);
    StageBackgroundCreate(TitanoxBgDisplay);
    // 16: no enemies yet.
    for (std::uint8_t& count : EnemyGroupCounts) count = 0;
    // 17-18: the module hooks and the explosion textures.
    StageModuleHooksFill();
    ExplosionTexLoad();
    // 19-20: the bank, and the camera data last.
    StageSoundBankLoad("se_ac_ttx.mlt", &TitanoxSeTable);
    CameraDataLoad();
    TitanoxArenaRadius = TitanoxRadiusHigh;
}

void TitanoxModuleEnd() {
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    StageTexturesRelease(TitanoxArchivesLoaded, ObjectTexGroups(), TitanoxBgArchives, TitanoxBgGroups);
    if (TitanoxTitleTexList) TexListRelease(TitanoxTitleTexList);
    TitanoxTitleTexList = nullptr;
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(TitanoxMotionRows);
    StageHintsEnd();
    for (Task*& platform : TitanoxPlatforms) platform = nullptr;
    for (Task*& lift : TitanoxLifts) lift = nullptr;
}

void TitanoxModuleFirstFrame(Task* manager) {
    const KwVector origin = {0.0f, 0.0f, 0.0f};
    TitanoxBossCreate(&origin);
    TitanoxLiftsCreate();
    TitanoxPlatformsCreate();
    TitanoxPlatformsStartState();
    TitanoxArenaRadius = TitanoxRadiusHigh;
    if (manager) {
        manager->exec = TitanoxBoundaryForward;
        manager->userData.pointer = nullptr;
    }
}

float TitanoxBoundaryStep(float radius, float* x, float y, float* z) {
    const float d = std::sqrt(*x * *x + *z * *z);
    if (radius == TitanoxRadiusHigh) {
        if (y < 120.0f) radius = TitanoxRadiusLow;
    } else if (y >= 120.0f && d < TitanoxRadiusHigh) {
        radius = TitanoxRadiusHigh;
    }
    // d is above the radius, so never 0 here.
    if (d > radius) {
        *x *= radius / d;
        *z *= radius / d;
    }
    return radius;
}

void TitanoxArenaBoundary(Task*) {
    TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return;
    float x = p1->position.x, z = p1->position.z;
    TitanoxArenaRadius = TitanoxBoundaryStep(TitanoxArenaRadius, &x, p1->position.y, &z);
    if (x != p1->position.x || z != p1->position.z) {
        p1->position.x = x;
        p1->position.z = z;
    }
}

float TitanoxPulse(std::uint32_t frameCounter) {
    const std::uint32_t c = frameCounter % 60;
    return c < 5 ? static_cast<float>(c) * 0.25f : static_cast<float>(59 - c) / 54.0f;
}

void TitanoxBgDisplay(Task*) {
    float a = TitanoxPulse(GameFrameCount);
    if (a > 1.0f) a = 1.0f;
    const auto alpha = static_cast<std::uint32_t>(a * 255.0f);
    kwSetTextureList(TitanoxPillarTexList());
    TitanoxPillarDraw(alpha);
    kwSetTextureList(TitanoxSandTexList());
    KwModel* sand = TitanoxSandModel();
    if (sand) kwDrawChunkModel(sand);
}
