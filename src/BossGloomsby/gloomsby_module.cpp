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
#include "src/stg25_Cryptel/Stage25.h"
#include "src/boss/RivalBattle.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The module's own texture lists: the doors' objects, the boss model (mouth,
// tooth, tongue, body and eye pictures and a beam), the fire (ten fire-bowl
// frames, sixteen explosion frames, sixteen flame frames) and the title card
// (the name's letters and its bars).
TexListEntry GloomsbyObjEntries[1] = {{"dz_ghostceilingdoor", 0, nullptr}};
TexList GloomsbyObjTexList = {{GloomsbyObjEntries, 1}};
} // namespace

TexListEntry GloomsbyModelEntries[GloomsbyModelTextures] = {
    {"gb_mouth", 0, nullptr}, {"gb_tooth", 0, nullptr}, {"gb_tongue", 0, nullptr},
    {"gb_body", 0, nullptr},  {"gb_body2", 0, nullptr}, {"gb_eye", 0, nullptr},
    {"gb_eye2", 0, nullptr},  {"gb_eye3", 0, nullptr},  {"gb_beam", 0, nullptr}};
TexList GloomsbyModelTexList = {{GloomsbyModelEntries, GloomsbyModelTextures}};
TexListEntry GloomsbyEffectEntries[GloomsbyEffectTextures] = {};
TexList GloomsbyEffectTexList = {{GloomsbyEffectEntries, GloomsbyEffectTextures}};
TexListEntry GloomsbyTitleEntries[GloomsbyTitleTextures] = {};
TexList GloomsbyTitleTexList = {{GloomsbyTitleEntries, GloomsbyTitleTextures}};

namespace {

// The effect and title lists' names, made once: numbered frames and bars.
const bool GloomsbyNamesMade = [] {
    static char effect[GloomsbyEffectTextures][20];
    for (int i = 0; i < GloomsbyEffectTextures; ++i) {
        if (i < 10)
            std::snprintf(effect[i], sizeof effect[i], "gfireb%d", i);
        else
            std::snprintf(effect[i], sizeof effect[i], "%s%02d", i < 26 ? "gexpb" : "ghf", i < 26 ? i - 10 : i - 26);
        GloomsbyEffectEntries[i].name = effect[i];
    }
    static char title[GloomsbyTitleTextures][16];
    static const char* const letters[7] = {"g", "l", "o", "m", "s", "b", "y"};
    for (int i = 0; i < GloomsbyTitleTextures; ++i) {
        if (i >= 1 && i <= 7)
            std::snprintf(title[i], sizeof title[i], "tt_gb_%s", letters[i - 1]);
        else
            std::snprintf(title[i], sizeof title[i], "tt_gb_bar%02d", i == 0 ? 0 : i - 7);
        GloomsbyTitleEntries[i].name = title[i];
    }
    return true;
}();

// The archive list, then the module's three lists loaded on their own.
TexArchivePair GloomsbyArchives[6] = {{"efftex_common", &EffectCommonTexList},
                                      {"objtex_common", &ObjectCommonTexList},
                                      {"objtex_bossgloomb", &GloomsbyObjTexList},
                                      {"boss_pwguage_tex", &BossPowerGuageTexList},
                                      {"objtex_stg25", nullptr},
                                      {nullptr, nullptr}};
constexpr int GloomsbyStg25Archive = 4;
const TexArchivePair GloomsbyOwnArchives[3] = {{"modeltex_bossgloomb", &GloomsbyModelTexList},
                                               {"efftex_bossgloomb", &GloomsbyEffectTexList},
                                               {"titletex_bossgloomb", &GloomsbyTitleTexList}};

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
    // 7: the textures: the archive list (stage 25's objects for the
    // hourglass), then the module's own lists.
    GloomsbyArchives[GloomsbyStg25Archive].list = static_cast<TexList*>(CryptelObjectTexList());
    StageTexturesLoad(GloomsbyArchives, ObjectTexGroups(), nullptr, nullptr);
    for (const TexArchivePair& own : GloomsbyOwnArchives) TexArchiveLoad(own.name, own.list);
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
    for (const TexArchivePair& own : GloomsbyOwnArchives) TexListRelease(own.list);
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
