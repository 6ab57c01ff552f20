/*
 * Builds stage 59 out of its own land, light file and hunt paths plus stage 25's textures, fog,
 * hints, motions and background. Registering ties the name stg59 to a module record, selecting
 * makes that record current, and the record carries the start, end and frame functions. Start
 * fills the archive tables before loading them, then creates tasks, installs hooks and points
 * shared globals at this file's tables. End removes the same hooks, releases the same archives and
 * resets those globals, so a change to one of the two usually needs its counterpart in the other.
 */
#include "src/stg59_Cryptel2P/Stage59.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>

namespace {
// Declared early because the record below takes its address before the definition.
std::int32_t Stage59Frame();
} // namespace

// The name field reads STG25, padded with spaces to eight characters, although the module is
// registered as stg59.
ModuleRecord Stage59Record = {{'S', 'T', 'G', '2', '5', ' ', ' ', ' '}, 0, Stage59Start, Stage59End, Stage59Frame};

namespace {

// Stage 25's archives with stage 59's land list lent at the end of each pair.
TexArchivePair Stage59ObjArchives[] = {{"objtex_stg25", nullptr},   {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg25_fire_blue", nullptr}, {"stg25_fire_green", nullptr},
                                       {"stg25_fire_red", nullptr},  {"stg25_water", nullptr},
                                       {"stg25_map", nullptr},       {"vorbconttex", nullptr},
                                       {nullptr, nullptr},           {nullptr, nullptr}};
// Index of the first unnamed pair, after the nine named archives at 0 to 8. Start writes the land
// list there and the empty pair at 10 stays last, so adding an archive means moving this index
// too.
constexpr int Stage59LandArchive = 9;
TexArchivePair Stage59BgArchives[] = {{"bgtex25", nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};

// A and B alike.
constexpr LightEntry Stage59Light = {{0.2f, -1.0f, 0.3f}, 0.75f, 0.3f, 1.0f, 1.0f, 1.0f};

const KillZoneRow Stage59Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 9, bank 6 cue 0.
const SeDescriptor Stage59SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {6, 0, 0, 0, 0}};
// The count must match the rows: ten of bank 5 and one of bank 6 make 11.
const SeTable Stage59SeTable = {11, Stage59SeRows};

PathData* Stage59NoPaths[1] = {nullptr};

// The hunt pieces' sixteen closed paths, the tomb's stage data; the sample
// lays each out as a small ring over the hall floor, four rows of four.
struct Stage59Paths {
    static constexpr int Points = 24;
    float points[Stage59HuntPaths][Points][3] = {};
    StagePath paths[Stage59HuntPaths] = {};
    const StagePath* list[Stage59HuntPaths + 1] = {};
    // The records point into this object's own arrays, so a copy would still refer to the
    // original's points. Use the one static instance in place.
    Stage59Paths() {
        const float radius = 30.0f;
        for (int p = 0; p < Stage59HuntPaths; ++p) {
            // Column comes from p % 4 and row from p / 4. Path 5 is column 1, row 1, so its centre
            // is x = -450 + 300 = -150 and z = 150 + 250 = 400.
            const float cx = -450.0f + 300.0f * static_cast<float>(p % 4);
            const float cz = 150.0f + 250.0f * static_cast<float>(p / 4);
            for (int i = 0; i < Points; ++i) {
                // Steps of 15 degrees: the last point, i = 23, sits at 345 degrees, so the first
                // point is not repeated at the end.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(Points);
                points[p][i][0] = cx + radius * std::cos(a);
                points[p][i][1] = 40.0f;
                points[p][i][2] = cz + radius * std::sin(a);
            }
            // The third value is the circle's circumference, about 188.5 for radius 30.
            paths[p] = {0, static_cast<std::int16_t>(Points), 6.2831853f * radius, points[p]};
            list[p] = &paths[p];
        }
        // The list has one slot more than there are paths, for this closing null.
        list[Stage59HuntPaths] = nullptr;
    }
};
const Stage59Paths Stage59PathSet;

// Stage 25's hint places.
constexpr std::array<HintRow, HuntPlaceRows + 1> Stage59HintTable = HuntPlaceHintTable();

// The first argument is ignored; the block depends on the camera position alone.
std::uint32_t Stage59Clip(int, const KwVector& camera) { return CryptelBlockOf(camera.x, camera.y, camera.z); }

// TaskFree runs this as the destructor. The comparison keeps a pointer that already names another
// background task from being wiped.
void Stage59BgGone(Task* task) {
    if (CryptelBgTask == task) CryptelBgTask = nullptr;
}
void Stage59FloorGone(Task* task) {
    if (CryptelFloorTask == task) CryptelFloorTask = nullptr;
}

std::int32_t Stage59Frame() {
    FogtaskKeepAlive();
    return 0;
}

} // namespace

void Stage59Select() { ModuleRecordSet(&Stage59Record); }

void Stage59Register() { ModuleRegister("stg59", &Stage59Record, Stage59Select); }

void Stage59Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(59);
    if (Task* clip = StageClearColourAndClip(0, 0, 0, Stage59Clip)) clip->exec = CryptelBgClip;
    // A missing land table is reported and start carries on, so later steps still run without
    // land.
    if (LandTable* table = LandTableLookup(59)) {
        LandPointLighting = 1;
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Stage 59: the data library holds no land table; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx59"));
    if (!land) RuntimeDiagnostic("Stage 59: the data library holds no \"texlist_landtx59\".\n");
    Stage59ObjArchives[0].list = static_cast<TexList*>(CryptelObjectTexList());
    // Slots 3, 4 and 5 are the blue, green and red fire archives, so c = 1 fills the green one.
    for (int c = 0; c < 3; ++c) Stage59ObjArchives[3 + c].list = static_cast<TexList*>(CryptelFireTexList(c));
    Stage59ObjArchives[6].list = static_cast<TexList*>(CryptelWaterTexList());
    Stage59ObjArchives[7].list = static_cast<TexList*>(CryptelMapTexList());
    // The same land list goes into both the object and background tables; it is null when the
    // lookup above failed.
    Stage59ObjArchives[Stage59LandArchive].list = land;
    Stage59BgArchives[0].list = static_cast<TexList*>(CryptelBgTexList());
    Stage59BgArchives[1].list = land;
    // Must come after the assignments above, since the tables hold null lists until then. Slots 1
    // and 2 already have theirs from the initialiser.
    StageTexturesLoad(Stage59ObjArchives, ObjectTexGroups(), Stage59BgArchives, nullptr);
    // No names: the base of stage 59, its two-player files in two-player play.
    StagePlacementStart(&Stage25ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage59Light, Stage59Light, "stg59_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(CryptelMusic);
    // The path manager gets an empty list; the hunt paths are handed over separately through
    // StagePathTable below.
    PathManagerInit(Stage59NoPaths);
    StageFogTaskCreate(CryptelFogDisplay, &CryptelFogTask);
    if (Task* bg = StageBackgroundCreate(CryptelBgDisplay)) {
        bg->exec = CryptelBgExec;
        // Clears the shared pointer when the task is freed, so CryptelBgTask never keeps naming a
        // freed background.
        bg->destructor = Stage59BgGone;
        CryptelBgTask = bg;
        StageFootstepChildCreate(bg, 0, 9, 9);
        StageFootstepChildCreate(bg, 1, 9, 9);
    }
    StageFallDeathStart(Stage59Zones);
    CryptelMotionsRegister();
    // Each hook installed from here on is removed in Stage59End by the same function address; add
    // or drop them in pairs.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.explosion, &ExplosionBlastHook);
    SkullHookInstall();
    StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    FogFileLoad("stg25_fog.bin", &CryptelFog);
    StageFogStateAtStart(options.fogAtStart);
    EfObjLightCreate();
    CurrentHintTable = Stage59HintTable.data();
    // Stores a pointer, not a copy. The path set is static, so it outlives the stage.
    StagePathTable = {Stage59HuntPaths, Stage59PathSet.list};
    // Ended before being started, on the same record that the stage's end passes.
    StageHuntHintsEnd(&CryptelHuntHints);
    // Hints are asked for under stage number 25, not 59, here and in the next call.
    StageHuntHintsStart(25, &CryptelHuntHints);
    StageHintsStart(25, true);
    StageSmokeStart(options);
    StageModuleHooksFill();
    // One-player play only; the end puts the look back either way.
    StageHuntLookSet(CryptelHuntLook());
    StageSoundBankLoad("se_ac_ct.mlt", &Stage59SeTable);
    StageBlockMapFlagSet();
    if (Task* floor = ObjectFloorCreate()) {
        // Same arrangement as the background: the destructor drops the shared pointer when the
        // floor task goes.
        floor->destructor = Stage59FloorGone;
        CryptelFloorTask = floor;
    }
}

void Stage59End() {
    StageHuntLookRestore();
    StageHintsEnd();
    StageHuntHintsEnd(&CryptelHuntHints);
    // Start pointed this at the stage's own hint table, so the reference is dropped with the
    // stage.
    CurrentHintTable = nullptr;
    // Replaces the count of 16 and the list with -1 and null, so no hunt path stays reachable
    // through the table.
    StagePathTable = {-1, nullptr};
    EfObjLightFree();
    StageFogEnd();
    // While the lock is nonzero, TaskDisplayAll skips its fog refreshes; clearing it lets them
    // happen again after this stage.
    kwFogSettings().lock = 0;
    StageFogStateAtStart(StageFogAtStart::Off);
    // The splash hook goes before its textures are released, so it cannot be called through the
    // table without them.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookRemove(StageHooks.explosion, &ExplosionBlastHook);
    SkullHookRemove();
    StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
    StageParticleCoreEnd();
    // Takes the same tables as the load in Stage59Start, with the lists that were filled in there.
    StageTexturesRelease(Stage59ObjArchives, ObjectTexGroups(), Stage59BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    CryptelMotionsUnregister();
    LandBlocks.present = 0;
    // Sets all 64 bits across the two mask words, leaving no block masked out for whatever runs
    // next.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}
