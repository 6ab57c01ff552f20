// Stage 26's module: the record, the 94-row object list, the start and end in
// the order of the stage frame with the stage's values, the hunt's tables and
// the per-frame function that brings the guards and the radar.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>
#include <vector>

// Stage26Select passes this record to the module system, and Stage26Register files it under
// "stg26". The name is padded with spaces to eight characters, and the three functions after it
// are the stage's start, end and per-frame step.
ModuleRecord Stage26Record = {{'S', 'T', 'G', '2', '6', ' ', ' ', ' '}, 0, Stage26Start, Stage26End, Stage26Frame};

// Stage26Start fills these task pointers. The debris pointer doubles as a guard, since a start
// that finds it set makes no second task, while the background pointer is cleared by Stage26BgGone
// when its task goes away.
Task* NestrunDebrisTask = nullptr;
Task* NestrunFogTask = nullptr;
Task* NestrunBgTask = nullptr;
FogFile NestrunFog = {};
// Holds the loaded hint file between start and end. Both Stage26Start, before it loads a new one,
// and Stage26End pass its address to StageHuntHintsEnd.
HintFile* NestrunHuntHints = nullptr;

namespace {

// Work blocks for a row's task. Each combination includes TaskWithWork; W3 adds the velocity
// block, W6 the extra block and W14 the extra and auxiliary blocks, so an object that needs
// another block must have its row changed too.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array size is fixed by Stage26ObjectRows, so rows and constant must change together: a
// missing row would leave a zeroed entry with no function. A name does not identify a row, since
// DMYOBJ is listed twice. The fourth value is nonzero exactly where bit 0 of the third is set, as
// with ORI (0x0001, 202500) and SG_RING (0x0011, 90000); the other rows keep 0.0.
constexpr ObjectListRow Stage26Rows[Stage26ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA   "},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB   "},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU "},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0084, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0001, 202500.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0000, 0.0f, NestrunFirePotInit, "FIREPOT"},
    {W2, 2, 0x0000, 0.0f, NestrunMouthInit, "MOUTH"},
    {W2, 2, 0x0000, 0.0f, NestrunTorchInit, "TORCH"},
    {W2, 2, 0x0000, 0.0f, NestrunTorch2Init, "TORCH2"},
    {W2, 2, 0x0000, 0.0f, NestrunTreasureInit, "TREASURE"},
    {W2, 2, 0x0000, 0.0f, NestrunStoreInit, "STORE"},
    {W2, 2, 0x0000, 0.0f, NestrunPaintingInit, "PAINTING"},
    {W2, 2, 0x0000, 0.0f, CoffinInit, "COFFIN"},
    {W2, 2, 0x0000, 0.0f, SnakePotInit, "SNAKEPOT"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, NestrunTaimatsuInit, "TAIMATSU"},
    {W2, 2, 0x0000, 0.0f, NestrunFanInit, "FAN"},
    {W2, 2, 0x0000, 0.0f, NestrunMechaInit, "MECHA"},
    {W2, 2, 0x0000, 0.0f, NestrunShaftInit, "SHAFT"},
    {W2, 2, 0x0000, 0.0f, NestrunSpinnerInit, "SPINNER"},
    {W2, 2, 0x0000, 0.0f, HideLightInit, "HIDELIGHT"},
    {W2, 2, 0x0000, 0.0f, HideColiInit, "HIDECOLI"},
    {W2, 2, 0x0000, 0.0f, PropellerInit, "PROPELLER"},
    {W2, 2, 0x0000, 0.0f, NorenInit, "NOREN"},
    {W2, 2, 0x0004, 0.0f, SaruExec, "E SARU"},
    {W2, 2, 0x0004, 0.0f, E1000Exec, "E 1000"},
    {W2, 2, 0x0004, 0.0f, GhostExec, "E GHOST"},
    {W2, 2, 0x0000, 0.0f, NestrunArrowInit, "ARROW"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0000, 0.0f, Propeller2Init, "PROPELLER2"},
    {W3, 2, 0x0000, 0.0f, VaseInit, "VASE"},
    {W2, 2, 0x0000, 0.0f, WarpColiInit, "WARPCOLI"},
    {W2, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0000, 0.0f, NestrunNoColSkullInit, "NOCOLSKULL"},
};

// The object archives: the stage's own, the common effects and objects, the
// three fire colours, the water's fourteen frames, the container textures,
// then the land's own list lent at the end.
TexListEntry Stage26ObjEntries[48] = {{"miu32_mi001", 0, nullptr}};
// Besides serving the first archive row, this list supplies the textures of the debris task and is
// what NestrunObjectTexList returns. The first entry is named here and the other 47 start zeroed.
TexList Stage26ObjList = {{Stage26ObjEntries, 48}};
TexListEntry Stage26FireEntries[3][16] = {};
// The index is the colour number that NestrunFireTexList takes: 0 blue, 1 green, 2 red, matching
// the order in which the archive rows below fill the lists.
TexList Stage26FireLists[3] = {{{Stage26FireEntries[0], 16}}, {{Stage26FireEntries[1], 16}}, {{Stage26FireEntries[2], 16}}};
TexListEntry Stage26WaterEntries[14] = {};
TexList Stage26WaterList = {{Stage26WaterEntries, 14}};
// The table is not constant because Stage26Start writes the land's list into the first of the two
// empty rows. The last row stays empty after it, so the table still ends in a null pair.
TexArchivePair Stage26ObjArchives[] = {{"objtex_stg26", &Stage26ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg26_fire_blue", &Stage26FireLists[0]},
                                       {"stg26_fire_green", &Stage26FireLists[1]},
                                       {"stg26_fire_red", &Stage26FireLists[2]},
                                       {"stg26_water", &Stage26WaterList},
                                       {"vorbconttex", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the row that receives the land's list. The eight named archives take rows 0 to 7, so a
// new archive placed before it must raise this number and keep an empty row behind.
constexpr int Stage26LandArchive = 8;
TexListEntry Stage26BgEntries[4] = {};
TexList Stage26BgList = {{Stage26BgEntries, 4}};
// Row 0 is the background's own archive, row 1 is filled with the land's list at start, and row 2
// remains the empty end.
TexArchivePair Stage26BgArchives[] = {{"bgtex26", &Stage26BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage26Light = {{0.2f, -1.0f, 0.3f}, 0.75f, 0.3f, 1.0f, 1.0f, 1.0f};

// One zone for every character; the fall-death model is the stage's data.
const KillZoneRow Stage26Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 8 (guards, radar, eyes, water), bank 6 cue 0 in voice
// class 2 (the machinery).
const SeDescriptor Stage26SeRows[10] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {6, 0, 0, 2, 0}};
// The count is written by hand, so a cue added to Stage26SeRows must raise both the array size and
// this 10.
const SeTable Stage26SeTable = {10, Stage26SeRows};

// The stage's fourteen player motions (value 0x3E each; slot 216 the hunter's
// hiding stand) come with the stage's files.
StageMotionRow Stage26MotionRows[15] = {
    {86, 0x3E, nullptr},  {216, 0x3E, nullptr}, {117, 0x3E, nullptr}, {118, 0x3E, nullptr}, {119, 0x3E, nullptr},
    {120, 0x3E, nullptr}, {121, 0x3E, nullptr}, {122, 0x3E, nullptr}, {182, 0x3E, nullptr}, {183, 0x3E, nullptr},
    {184, 0x3E, nullptr}, {185, 0x3E, nullptr}, {186, 0x3E, nullptr}, {187, 0x3E, nullptr}, {-1, 0, nullptr}};

// A list made of nothing but its null end, so the path manager starts without paths. The hunt's
// paths travel separately through StagePathTable.
PathData* Stage26NoPaths[1] = {nullptr};

// The hunt: the common 148 hiding places, the pieces' sixteen closed paths
// (the sample lays each out as a small ring round a spot of the base).
constexpr std::array<HintRow, HuntPlaceRows + 1> Stage26HintTable = HuntPlaceHintTable();
// Sizes the point, path and list arrays and is also the count published in StagePathTable. Build's
// layout puts four rings in a row, so 16 fills a four by four grid.
constexpr int Stage26HuntPaths = 16;
// Owns the ring data in three layers: list points into paths, and paths point into the points
// vectors. A copy would still point into the object it was copied from, so the single static
// instance below is meant to stay where it is.
struct Stage26Paths {
    std::vector<float> points[Stage26HuntPaths];
    StagePath paths[Stage26HuntPaths];
    const StagePath* list[Stage26HuntPaths + 1];
    bool built = false;
    // Runs once for the life of the program. A later stage start returns at the flag, which keeps
    // the pointers already handed to StagePathTable valid instead of resizing the vectors beneath
    // them.
    void Build() {
        if (built) return;
        built = true;
        for (int p = 0; p < Stage26HuntPaths; ++p) {
            const int count = 41;
            const float radius = 30.0f;
            // The remainder picks the column and the quotient the row, 300 units apart. Path 6 has
            // column 2 and row 1, which puts its centre at x = 150, z = -150.
            const float cx = -450.0f + 300.0f * static_cast<float>(p % 4);
            const float cz = -450.0f + 300.0f * static_cast<float>(p / 4);
            // The vector gets its full size before data() is taken below, because a later growth
            // could move the storage and leave the path with a stale pointer.
            points[p].resize(3 * count);
            for (int i = 0; i < count; ++i) {
                // The angle divides the full turn by the count, so the last point, at 40/41 of a
                // turn, does not repeat the first. The step from point 40 back to point 0 closes
                // the ring and is as long as the others.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
                points[p][3 * i] = cx + radius * std::cos(a);
                points[p][3 * i + 1] = 10.0f;
                points[p][3 * i + 2] = cz + radius * std::sin(a);
            }
            // The flat floats are viewed as x, y, z triples, 41 of them. The length given is the
            // circumference of the circle, about 188.5 for radius 30, so it covers the closing
            // step as well.
            paths[p] = {0, static_cast<std::int16_t>(count), 6.2831853f * radius,
                        reinterpret_cast<const float(*)[3]>(points[p].data())};
            list[p] = &paths[p];
        }
        // The null end takes the extra slot of list and is not part of the count of 16.
        list[Stage26HuntPaths] = nullptr;
    }
};
Stage26Paths Stage26PathSet;

// Tells Stage26Frame whether this run of the stage has had its guards set up. Stage26Start clears
// it, so a restart makes them anew.
bool Stage26GuardsMade = false;

// The comparison matters when a newer background has already taken the pointer: an older task
// destroyed late must not wipe it.
void Stage26BgGone(Task* task) {
    if (NestrunBgTask == task) NestrunBgTask = nullptr;
}

// The zone rule of the clip task.
std::uint32_t Stage26Clip(int, const KwVector& camera) { return NestrunZoneOf(camera.x, camera.y, camera.z); }

} // namespace

const ObjectList Stage26ObjectList = {Stage26ObjectRows, Stage26Rows};

void Stage26Select() { ModuleRecordSet(&Stage26Record); }

void Stage26Register() { ModuleRegister("stg26", &Stage26Record, Stage26Select); }

// Pairs with NestrunMotionsUnregister, which passes the same rows. The row with slot -1 marks the
// end of the table and has to stay last.
void NestrunMotionsRegister() { StageMotionsRegister(Stage26MotionRows); }

void NestrunMotionsUnregister() { StageMotionsRelease(Stage26MotionRows); }

KwTexList* NestrunObjectTexList() { return &Stage26ObjList; }
KwTexList* NestrunWaterTexList() { return &Stage26WaterList; }
// A colour outside 0 to 2 falls back to blue, so 5 or -1 returns list 0 instead of reading past
// the array.
KwTexList* NestrunFireTexList(int colour) { return &Stage26FireLists[colour < 0 || colour > 2 ? 0 : colour]; }

// The guards and radar are made on the first frame after a start rather than inside Stage26Start,
// so the whole setup has run by then. The flag is set before the two-player test, which means a
// two-player game skips them for the entire run and does not ask again.
std::int32_t Stage26Frame() {
    if (!Stage26GuardsMade) {
        Stage26GuardsMade = true;
        if (!TwoPlayerMode) {
            FogRaderCreate();
            RobotGuardsCreate();
        }
    }
    return 0;
}

// Brings the stage up in dependent steps: the land comes before the lookup of its texture list,
// that list goes into the archive tables before they are loaded, and the object list is placed
// after the textures. Hooks, hunt tables and sound follow, with the hiding managers last. Whatever
// is installed or published here needs its counterpart in Stage26End.
void Stage26Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(26);
    Stage26GuardsMade = false;
    // Stage26Clip gives the clip task a zone number worked out from the camera position, not from
    // the player's.
    StageClearColourAndClip(0, 0, 0, Stage26Clip);
    StageLandStartAs(26, {3000.0f, 1.0f, false, 0});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx26"));
    if (!land) RuntimeDiagnostic("Stage 26: the data library holds no \"texlist_landtx26\".\n");
    // Both tables must receive the land's list before StageTexturesLoad reads them. Set later,
    // their land rows would still be null on a first start or hold the previous run's pointer on a
    // restart.
    Stage26ObjArchives[Stage26LandArchive].list = land;
    Stage26BgArchives[1].list = land;
    StageTexturesLoad(Stage26ObjArchives, ObjectTexGroups(), Stage26BgArchives, nullptr);
    StagePlacementStart(&Stage26ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage26Light, Stage26Light, "stg26_light.bin");
    // The first override row of the light file stands for the second too.
    LightTableEx[1] = LightTableEx[0];
    StageMusicVolumeStart();
    StageMusicStart(Stage26Music);
    PathManagerInit(Stage26NoPaths);
    StageFogTaskCreate(NestrunFogSwitch, &NestrunFogTask);
    // If no background task is made, the stage goes on without it, and the water drawing and the
    // footstep child that hang on it are skipped too. The destructor is set before the pointer is
    // stored, so the pointer cannot outlast the task.
    if (Task* bg = StageBackgroundCreate(NestrunBgDisplay)) {
        bg->exec = NestrunBgExec;
        bg->displayLate = NestrunWaterDisplay;
        bg->destructor = Stage26BgGone;
        NestrunBgTask = bg;
        StageFootstepChildCreate(bg, options.footstepPlayer, 1, 1);
    }
    // Piston state is global and would otherwise carry over from the previous run.
    NestrunPistons = {};
    StageFallDeathStart(Stage26Zones);
    NestrunMotionsRegister();
    // Each hook installed from here on is removed in Stage26End with the same function, so a new
    // hook needs a line in both places.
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
    StageHookInstall(StageHooks.stageQuery, &NestrunHookHidingLight);
    // The rival hunter's stand asks the stage's hook while this stage runs.
    PlayerStageHookFlag = 1;
    FogFileLoad("stg26_fog.bin", &NestrunFog);
    StageFogStateAtStart(options.fogAtStart);
    // The texture is set just when a new task was made. With a debris task still held, the test
    // stops at the pointer and nothing is created or changed.
    if (!NestrunDebrisTask && MizugomiCreate(&NestrunDebrisTask))
        MizugomiTextureSet(NestrunDebrisTask, &Stage26ObjList);
    EfObjLightCreate();
    CurrentHintTable = Stage26HintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    StageHuntHintsEnd(&NestrunHuntHints);
    StageHuntHintsStart(26, &NestrunHuntHints);
    // The rings must exist before the table is published, since list holds nulls until the first
    // Build.
    Stage26PathSet.Build();
    StagePathTable = {Stage26HuntPaths, Stage26PathSet.list};
    StageHintsStart(26, true);
    StageSmokeStart(options);
    StageModuleHooksFill();
    StageHuntLookSet(NestrunHuntLook());
    StageSoundBankLoad("se_ac_nr.mlt", &Stage26SeTable);
    StageBlockMapFlagSet();
    NestrunHideManagersCreate();
}

// Undoes Stage26Start and resets the globals the stage has used, so that the next stage does not
// inherit its hooks, tables, alarm or hiding state.
void Stage26End() {
    StageHuntLookRestore();
    StageHintsEnd();
    StageHuntHintsEnd(&NestrunHuntHints);
    // A count of -1 with no list withdraws the hunt paths. The ring data itself stays in
    // Stage26PathSet for the next start.
    StagePathTable = {-1, nullptr};
    CurrentHintTable = nullptr;
    EfObjLightFree();
    // Handed over by address because the next start makes a debris task only if this pointer is
    // null.
    StageTaskFreeHeld(&NestrunDebrisTask);
    StageFogEnd();
    // The fog switch may have left fog changes locked above the water.
    kwFogSettings().lock = 0;
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHookRemove(StageHooks.stageQuery, &NestrunHookHidingLight);
    PlayerStageHookFlag = 0;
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
    // Takes the same tables as the load did. It comes before StageLandEnd because the land rows
    // still point at the land's own texture list.
    StageTexturesRelease(Stage26ObjArchives, ObjectTexGroups(), Stage26BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    NestrunMotionsUnregister();
    LandBlocks.present = 0;
    // Both mask words return to all ones, so no block bit cleared during this stage stays cleared
    // in the next.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    // Drops the robot pointers so that none of them outlives the stage.
    RobotTable[0] = RobotTable[1] = nullptr;
    NestrunAlarm = 0;
    // Clears the collected and the current hiding and darkness values of both player slots,
    // whether or not a second player took part.
    for (int p = 0; p < 2; ++p) {
        NestrunHideCollect[p] = NestrunHideCurrent[p] = 0;
        NestrunDarkCollect[p] = NestrunDarkCurrent[p] = 0;
    }
}
