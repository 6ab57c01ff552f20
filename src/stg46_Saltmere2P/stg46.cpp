// Stage 46's module: the record, the 100-row object list on the lagoon's
// objects, the start and end in the order of the stage frame, the per-screen
// clip and fog tasks, the hunt on the lagoon's tables and the twelve motions
// that stage 49 shares.
#include "src/stg46_Saltmere2P/Stage46.h"

#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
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
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg18_Saltmere/SaltmereArea.h"
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/texture/TexArchive.h"

#include <array>

// The name fills eight characters with blanks and has no terminator, so it cannot be read as a C
// string.
ModuleRecord Stage46Record = {{'S', 'T', 'G', '4', '6', ' ', ' ', ' '}, 0, Stage46Start, Stage46End, Stage46Exec};

// Filled from the fog file at the start and handed to FogSet by the fog display whenever a
// screen's camera is under water.
FogFile Stage46FogRecord = {};
// Owned by this module: loaded at the start, and freed either at the end or by the next start.
HintFile* Stage46HuntHints = nullptr;
Task* Stage46FogTask = nullptr;
// This pointer and the two backdrop ones are cleared by their tasks' own destructors, so they do
// not outlive the tasks.
Task* Stage46BgTask = nullptr;
Task* Stage46Bg2Task = nullptr;
Task* Stage46Bg3Task = nullptr;

// Two runs of six, 117 to 122 and 182 to 187. MotionRows copies them in this order.
const std::int16_t Stage46MotionSlots[Stage46MotionCount] = {117, 118, 119, 120, 121, 122, 182, 183, 184, 185, 186, 187};

namespace {

// Each row's flags must cover the work blocks its object uses. BUTTERFLY and LIGHTING, for
// instance, read the task's work without a null test, so their rows need at least W2.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WA = TaskWithWork | TaskWithAuxWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The RING rows stand where other stages have their own objects.
constexpr ObjectListRow Stage46Rows[Stage46ObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 0
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},  // 1
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},  // 2
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA"},  // 3
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB"},  // 4
    {W2, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},  // 5
    {W6, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP"},  // 6
    {W2, 2, 0x0, 0.0f, DashPanelExec, "KASOKU"},  // 7
    {W14, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},  // 8
    {W2, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH"},  // 9
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},  // 10
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},  // 11
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},  // 12
    {W2, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},  // 13
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},  // 14
    {W2, 2, 0x84, 0.0f, ObjectGem, "GEM"},  // 15
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},  // 16
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},  // 17
    {W2, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},  // 18
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},  // 19
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},  // 20
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},  // 21
    {W6, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},  // 22
    {W2, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},  // 23
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},  // 24
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 25
    {W3, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},  // 26
    {W2, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},  // 27
    {W2, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},  // 28
    {W2, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},  // 29
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},  // 30
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},  // 31
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},  // 32
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 33
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 34
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},  // 35
    {W2, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},  // 36
    {W6, 2, 0x1, 640000.0f, PedestalInit, "GRBDAI"},  // 37
    {W6, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},  // 38
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},  // 39
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},  // 40
    {W2, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},  // 41
    {W2, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},  // 42
    {W2, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},  // 43
    {W2, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},  // 44
    {W2, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},  // 45
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},  // 46
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},  // 47
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},  // 48
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},  // 49
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},  // 50
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD"},  // 51
    {W2, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},  // 52
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 53
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},  // 54
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},  // 55
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},  // 56
    {W2, 2, 0x4, 0.0f, QevExec, "E QEV"},  // 57
    {W2, 2, 0x5, 6250000.0f, OvExec, "E OV"},  // 58
    {W2, 2, 0x5, 6250000.0f, ZuvekExec, "E ZUVEK"},  // 59
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 60
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 61
    {WA, 2, 0x0, 0.0f, ObjectSmWind, "WIND"},  // 62
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 63
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 64
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 65
    {W2, 2, 0x0, 0.0f, ObjectSmPlant2, "PLANT2"},  // 66
    {W2, 2, 0x0, 0.0f, ObjectSmPlant3, "PLANT3"},  // 67
    {W2, 2, 0x0, 0.0f, ObjectSmPool, "POOL"},  // 68
    {W2, 2, 0x1, 1000000.0f, ObjectSmWarp, "WARP"},  // 69
    {W2, 2, 0x0, 0.0f, ObjectSmCanoe, "CANOE"},  // 70
    {W2, 2, 0x1, 640000.0f, ObjectSmPalm, "PALM"},  // 71
    {W2, 2, 0x0, 0.0f, ObjectSmSasa, "SASA"},  // 72
    {W2, 2, 0x0, 0.0f, ObjectSmLeaf, "LEAF"},  // 73
    {W2, 2, 0x0, 0.0f, ObjectSmFlower, "FLOWER"},  // 74
    {W2, 2, 0x0, 0.0f, ObjectSmChin, "CHIN"},  // 75
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 76
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 77
    {W2, 2, 0x0, 0.0f, ObjectSmTsubo, "TSUBO"},  // 78
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 79
    {W3, 2, 0x0, 0.0f, ObjectSmMiniTsubo, "MINITSUBO"},  // 80
    {WA, 2, 0x0, 0.0f, ObjectSmFish, "FISH"},  // 81
    {W2, 2, 0x1, 90000.0f, BUTTERFLY, "BUTTERFLY"},  // 82
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},  // 83
    {W2, 2, 0x10, 0.0f, Ring, "RING"},  // 84
    {W2, 2, 0x0, 0.0f, ObjectSmStake, "STAKE"},  // 85
    {W2, 2, 0x0, 0.0f, ObjectSmShelf, "SHELF"},  // 86
    {W2, 2, 0x0, 0.0f, ObjectSmCont, "SMCONT"},  // 87
    {W2, 2, 0x4, 0.0f, YolmExec, "E YOLM"},  // 88
    {W2, 2, 0x31, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},  // 89
    {W2, 2, 0x11, 90000.0f, SgRingExec, "SG_RING"},  // 90
    {W2, 2, 0x1, 90000.0f, SgSpringExec, "SG_SPRA"},  // 91
    {W2, 2, 0x1, 90000.0f, SgSpringBExec, "SG_SPRB"},  // 92
    {W2, 2, 0x1, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},  // 93
    {W2, 2, 0x85, 16000000.0f, ObjectGem, "GEM_F"},  // 94
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX2_B"},  // 95
    {W2, 2, 0x1, 1000000.0f, GLightSwInit, "G LIGHT SW"},  // 96
    {W2, 2, 0x0, 0.0f, ObjectSmWarp, "WARP_N"},  // 97
    {W2, 2, 0x0, 0.0f, LIGHTING, "LIGHTING"},  // 98
    {W2, 2, 0x1, 360000.0f, BUTTERFLY, "BUTTERFLY_F"},  // 99
};

// The archives: the lagoon's objects, the common effects and objects, the
// sheets' animation, then the land's own list; the lagoon's background pair.
TexArchivePair Stage46Archives[] = {{"levupdai_tmtex", nullptr},
                                    {"objtex_stg18", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"stg18_suimenanim", nullptr},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// The row for the land's textures, whose name stays null and whose list the start fills in; the
// empty row after it closes the table. The start also writes rows 0, 1 and 4 by number, so a new
// archive put in front shifts them all.
constexpr int Stage46LandArchive = 5;
TexArchivePair Stage46BgArchives[] = {{"bgtex18", nullptr}, {nullptr, nullptr}};

// The two lights differ only in their second and third values: 1.0 and 0.45 here, 0.5 and 0.43 in
// the other.
constexpr LightEntry Stage46LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage46LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// One fall zone for every character; its model is stage data the sample
// does not carry (the lagoon's floors catch every fall).
KillZoneRow Stage46Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// The lagoon's bank: the objects' sounds on sheet 5, the waves and the bird on 6.
const SeDescriptor Stage46SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {6, 0, 0, 2, 0}, {6, 1, 0, 0, 0}};
// The count has to follow the rows above: nine on sheet 5 and two on sheet 6.
const SeTable Stage46SeTable = {11, Stage46SeRows};

// The twelve motions (62 nodes) come with the stage's files; the rows keep
// their slots and node counts.
struct MotionRows {
    // One row more than there are motions, for the closing row with slot -1.
    StageMotionRow rows[Stage46MotionCount + 1];
    MotionRows() {
        // The motion pointer is null in each row; only slot and node count are set here.
        for (int i = 0; i < Stage46MotionCount; ++i) rows[i] = {Stage46MotionSlots[i], 62, nullptr};
        rows[Stage46MotionCount] = {-1, 0, nullptr};
    }
};
// Registering and releasing both pass this one array, so it has to live as long as the program.
MotionRows Stage46Motions;

// A path list holding nothing but its closing null: the path manager is started with no paths.
PathData* Stage46NoPaths[1] = {nullptr};

// The hunt: the common 148 hiding places.
constexpr std::array<HintRow, HuntPlaceRows + 1> Stage46HintTable = HuntPlaceHintTable();

// Cleared by the start and set by the first exec, so each start of the stage gets its backdrops
// once.
bool Stage46Started = false;

void Stage46BgDestruct(Task* task) {
    if (Stage46BgTask == task) Stage46BgTask = nullptr;
}

// Updates the screen's block mask and returns the value just written. The water's displays and the
// waterfall's sound read the same array, so they follow the area chosen here. The position passed
// in is not used.
std::uint32_t Stage46Clip(int screen, const KwVector&) {
    SaltmereSetBlockMask(screen);
    return LandBlockMask[screen];
}

} // namespace

// The count and the table's size come from one constant, so a row added or dropped must change
// that constant too.
const ObjectList Stage46ObjectList = {Stage46ObjectRows, Stage46Rows};

void Stage46Select() { ModuleRecordSet(&Stage46Record); }

// The select function goes along with the record, so choosing the stage by name makes this record
// the current one.
void Stage46Register() { ModuleRegister("stg46", &Stage46Record, Stage46Select); }

void StageMotionsRegister46() { StageMotionsRegister(Stage46Motions.rows); }

void StageMotionsRelease46() { StageMotionsRelease(Stage46Motions.rows); }

// Creates the backdrops on the first run after a start. The flag is set before the calls and their
// results are ignored, so a failed creation is not tried again on later frames.
std::int32_t Stage46Exec() {
    if (!Stage46Started) {
        // Once: the rock and the waterfall (the stage runs on without either).
        Stage46Started = true;
        Saltmere2PBg2Create();
        Saltmere2PBg3Create();
    }
    return 0;
}

// Brings the stage up step by step; what it installs, loads or registers is taken down by
// Stage46End. The order matters where one step fills what the next reads, as with the archive
// lists and the hint tables.
void Stage46Start() {
    Stage46Started = false;
    // The clip task at level 0 runs before every display: each screen's mask
    // is its own camera's area.
    BgClipCreate(Stage46Clip);
    // The land is started under the number 46, the same number its texture list is asked for
    // below.
    StageLandStartAs(46, {3000.0f, 1.0f, false, 0});
    // The list pointers are written at run time because they come from function calls; they must
    // be in place before StageTexturesLoad walks the tables.
    Stage46Archives[0].list = SaltmereLevelUpTexListEntry();
    Stage46Archives[1].list = SaltmereObjectTexListEntry();
    Stage46Archives[4].list = SaltmereSheetTexListEntry();
    Stage46Archives[Stage46LandArchive].list = StageLandTexList(46, "texlist_landtx46");
    Stage46BgArchives[0].list = SaltmereBgTexListEntry();
    // Stage46End releases with the same four arguments, so a change here has to be made there as
    // well.
    StageTexturesLoad(Stage46Archives, ObjectTexGroups(), Stage46BgArchives, nullptr);
    StagePlacementStart(&Stage46ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage46LightA, Stage46LightB, "stg46_light.bin");
    StageMusicVolumeStart();
    // The lagoon's own music serves this stage too, with a separate track in demo mode.
    StageMusicStart(DemoMode ? Stage18DemoMusic : Stage18Music);
    PathManagerInit(Stage46NoPaths);
    // The task is only a carrier: its display sets the fog anew for each screen drawn, which one
    // fog setting per frame could not do.
    StageFogTaskCreate(Saltmere2PFogDisplay, &Stage46FogTask);
    // Without a background task the stage goes on, only without water surfaces and pool.
    if (Task* bg = StageBackgroundCreate(Saltmere2PBgDisplay)) {
        // The water is drawn in the depth-sorted pass.
        bg->display = nullptr;
        // The plain display is emptied first, or the water would be drawn in both passes.
        bg->displaySorted = Saltmere2PBgDisplay;
        bg->destructor = Stage46BgDestruct;
        Stage46BgTask = bg;
    }
    StageFallDeathStart(Stage46Zones);
    StageMotionsRegister46();
    // Each hook installed here is removed in Stage46End with the same slot and function; a new one
    // needs both lines.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    // The splash textures belong to the hook just installed and are released only after that hook
    // is removed.
    SplashTexLoad();
    FogFileLoad("stg18_fog.bin", &Stage46FogRecord);
    // Fog begins switched off; the fog display turns it on for a screen once its camera is under
    // water.
    StageFogStateAtStart(StageFogAtStart::Off);
    SandyCreate(0);
    // Points into a constant table, so nothing is freed later; the end only clears the pointer.
    CurrentHintTable = Stage46HintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    if (Stage46HuntHints) HintMessageFree(Stage46HuntHints);
    Stage46HuntHints = HintMessageLoad("eh0018");
    // The path count and the array come from the lagoon as a pair. They are set, like the hint
    // table and message file, before StageHintsStart.
    StagePathTable = {SaltmereHuntPathCount, SaltmereHuntPaths()};
    StageHintsStart(46, true);
    StageModuleHooksFill();
    // The bank is the lagoon's and so is the row order; the table passed with it says which sheet
    // and sound each row means.
    StageSoundBankLoad("se_ac_sm.mlt", &Stage46SeTable);
    // Last: the land keeps the masks the clip task writes.
    StageBlockMapFlagSet();
}

// Takes the stage down, starting with the hints so that their tables and message file can go after
// them.
void Stage46End() {
    StageHintsEnd();
    // The count of -1 with a null array marks that no path table is set.
    StagePathTable = {-1, nullptr};
    // A file that failed to load is not freed.
    if (Stage46HuntHints) HintMessageFree(Stage46HuntHints);
    // Cleared after the free, so the next start does not free the same file again.
    Stage46HuntHints = nullptr;
    CurrentHintTable = nullptr;
    StageFogEnd();
    // If a camera was above the water on the last frame the lock is still ours, and it would stay
    // shut after the stage.
    Saltmere2PFogLockRelease();
    // The hook goes before its textures, so no splash can be asked for through it once they are
    // released.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    // The tables still hold the list pointers written at the start, and those tell the release
    // what to let go.
    StageTexturesRelease(Stage46Archives, ObjectTexGroups(), Stage46BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    // Takes the twelve motion slots back through the same rows that registered them, closing row
    // included.
    StageMotionsRelease46();
    // Marks the land blocks as absent once the land itself has been ended.
    LandBlocks.present = 0;
}
