// The ghost boss fight's module: the record, the object list, the start and
// end, the first frame that creates the boss and the arena's edge.
#include "src/BossGloomsby/BossGloomsby.h"

#include "src/BossWardmech/BossWardmech.h"

#include "graphics/kw/KwDrawState.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/Camera/CameraArea.h"
#include "src/StageModule/StageModule.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <iterator>

const float GloomsbyArenaCentre[4] = {200.0f, -40.0f, 0.0f, 200.0f};

namespace {

std::int32_t GloomsbyExec();

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;

constexpr int GloomsbyObjectRows = 48;
// The shared objects and enemies of every boss list (the small ghost's row
// "E GHOST" among them), then the arena's own four rows.
constexpr ObjectListRow GloomsbyOwnRows[GloomsbyObjectRows - WmechSharedRowCount] = {
    {W3, 2, 0x1, 4000000.0f, cryptel::SANDGLASS, "SANDGLASS"},
    {W3, 2, 0x1, 4000000.0f, GloombDoorInit, "DOOR"},
    {W2, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {W3, 2, 0x2, 0.0f, ObjectMessenger, "MSGER"},
};
ObjectListRow GloomsbyRows[GloomsbyObjectRows] = {};
const bool GloomsbyRowsBuilt = [] {
    std::copy(WmechSharedRows, WmechSharedRows + WmechSharedRowCount, GloomsbyRows);
    std::copy(std::begin(GloomsbyOwnRows), std::end(GloomsbyOwnRows), GloomsbyRows + WmechSharedRowCount);
    return true;
}();

TexArchivePair GloomsbyArchives[] = {{"efftex_common", &EffectCommonTexList},
                                     {"objtex_common", &ObjectCommonTexList},
                                     {nullptr, nullptr}};

const LightEntry GloomsbyLightRoom = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f};
const LightEntry GloomsbyLightBoss = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
const LightEntry GloomsbyLightFlash = {{0.0f, 0.707f, 0.707f}, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};

const StageMotionRow GloomsbyMotionRows[1] = {{-1, 0, nullptr}};

bool GloomsbyLandStarted = false;

void GloomsbyArenaExec(Task*) { GloomsbyKeepPlayerInArena(); }

void GloomsbyClearColour() { kwSetBackgroundColor(0x00BBBBFFu, 0xFF3333FFu, 0x003333FFu); }

} // namespace

const ObjectList GloomsbyObjectList = {GloomsbyObjectRows, GloomsbyRows};

ModuleRecord GloomsbyModuleRecord = {{'G', 'L', 'O', 'O', 'M', 'S', 'B', 'Y'}, 0, GloomsbyInit, GloomsbyFree,
                                     GloomsbyExec};

void GloomsbySelect() { ModuleRecordSet(&GloomsbyModuleRecord); }

void GloomsbyRegister() { ModuleRegister("boss_gloomsby", &GloomsbyModuleRecord, GloomsbySelect); }

void GloomsbyInit() {
    // 1: the land, lit by the point lights.
    GloomsbyLandStarted = false;
    if (LandTable* land = DataDllLookupLandTable("objLandTableBossGloomsby")) {
        LandPointLighting = 1;
        LandManagerInitLit(land);
        GloomsbyLandStarted = true;
    } else {
        RuntimeDiagnostic("Gloomsby: the data library holds no \"objLandTableBossGloomsby\".\n");
    }
    // 2: the clear colour.
    GloomsbyClearColour();
    // 3: the placement pair.
    StagePlacementStart(&GloomsbyObjectList, "set_b_Gloomsby_s.bin", "set_b_Gloomsby_u.bin", 512);
    // 4: the camera data and the particles.
    CameraDataLoad();
    StageParticleCoreStart();
    // 5: the lights: 0-2 the room, 3 and 9 the boss, 4 the boss's hit flash.
    StageLightsStart(GloomsbyLightRoom, GloomsbyLightRoom, nullptr);
    for (int n : {0, 1, 2}) LightSetEntry(n, &GloomsbyLightRoom);
    for (int n : {3, 9}) LightSetEntry(n, &GloomsbyLightBoss);
    LightSetEntry(4, &GloomsbyLightFlash);
    // 6: the scattered rings, only into an empty slot.
    StageMotionsRegister(GloomsbyMotionRows);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    // 7: the textures.
    StageTexturesLoad(GloomsbyArchives, ObjectTexGroups(), nullptr, nullptr);
    // 8-10: the music, the guide texts, the sounds.
    StageMusicVolumeStart();
    StageMusicStart("boss_02a.adx");
    StageHintsStart(63, false);
    StageSoundBankLoad("se_ac_gsb.mlt", nullptr);
    // 11-13: the clear colour again, no enemies yet, the module hooks.
    GloomsbyClearColour();
    for (std::uint8_t& count : EnemyGroupCounts) count = 0;
    StageModuleHooksFill();
}

void GloomsbyFree() {
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    StageTexturesRelease(GloomsbyArchives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageHintsEnd();
    StageMotionsRelease(GloomsbyMotionRows);
    kwSetBackgroundColor(0, 0, 0);
    if (GloomsbyLandStarted) StageLandEnd();
    GloomsbyLandStarted = false;
}

namespace {

// The first frame creates the boss; every later one keeps the lead in the arena.
std::int32_t GloomsbyExec() {
    const KwVector start = {0.0f, -40.0f, 0.0f};
    if (!GloomsbyCurrent) GloomsbyCreate(&start, 0, GloomsbyArenaCentre);
    if (SubProgramTask) SubProgramTask->exec = GloomsbyArenaExec;
    return 0;
}

} // namespace

void GloomsbyKeepInArena(float* x, float* z) {
    const float dx = *x - GloombCentreX, dz = *z - GloombCentreZ;
    const float d = std::sqrt(dx * dx + dz * dz);
    // d is above the radius here, so never 0.
    if (d > GloombKeepRadius) {
        *x = GloombCentreX + dx / d * GloombKeepRadius;
        *z = GloombCentreZ + dz / d * GloombKeepRadius;
    }
}

void GloomsbyKeepPlayerInArena() {
    TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return;
    float x = p1->position.x, z = p1->position.z;
    GloomsbyKeepInArena(&x, &z);
    p1->position.x = x;
    p1->position.z = z;
}
