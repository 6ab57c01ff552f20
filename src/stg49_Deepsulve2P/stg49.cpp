// Stage 49's module: start and end in the order of the stage frame with the
// stage's values, stage 07's background, water, debris and motions, and the
// per-screen choice of the underwater fog.
#include "src/stg49_Deepsulve2P/Stage49.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/Text/MsgerText.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Enters the stage in the module table, builds it from stage 07's parts and takes it down again.
// Selecting the module makes this record current, and the record carries the start, end and exec
// functions. The start fills the file-level tables (archive lists, paths, fog record) and hands
// them to the frame's steps; the end works through the same tables and handles, so the two must
// stay matched. While the stage runs, the fog display sets fog and debris anew for each drawn
// screen, because both screens share that state.
ModuleRecord Stage49Record = {{'S', 'T', 'G', '4', '9', ' ', ' ', ' '}, 0, Stage49Start, Stage49End, Stage49Exec};

// Zeroed until Stage49Start reads the fog file into it; from then on DeepsulveFogDisp hands it to
// FogSet whenever the drawn camera is under water.
FogFile Stage49FogRecord = {};
Task* Stage49FogTask = nullptr;
// Null means there is no debris at the moment: Stage49Start tests it before creating the task, and
// the fog display tests it before writing the task's mode.
Task* Stage49DebrisTask = nullptr;
HintFile* Stage49HuntHints = nullptr;

namespace {

// Short names for the rows' first column, the work blocks an object's task is created with. An
// object placed by two rows needs the same blocks in both, as MILUMP and milump do with WE.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Stage 07's objects under the stage's own rows. The work records are those
// stage 07's objects take; the lower-case rows at the end place objects of the
// rows above again with a short range.
constexpr ObjectListRow Stage49Rows[111] = {
    {W, 2, 0x10, 0.0f, Ring, "RING   "},
    {W, 2, 0x0, 0.0f, SpringExec, "SPRA   "},
    {W, 2, 0x0, 0.0f, SpringBExec, "SPRB   "},
    {W, 2, 0x0, 0.0f, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x4, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP   "},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W, 2, 0x0, 0.0f, MODMOD, "MODMOD "},
    {W, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x84, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {WV, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WE, 2, 0x0, 0.0f, PedestalInit, "GRBDAI"},
    {WV, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x5, 62500.0f, QevExec, "E QEV"},
    {W, 2, 0x5, 62500.0f, GhostExec, "E GHOST"},
    {W, 2, 0x5, 62500.0f, YolmExec, "E YOLM"},
    {WV, 2, 0x0, 0.0f, ObjectSkullObj, "KSKULL"},
    {WV, 2, 0x0, 0.0f, ObjectSvPic, "PIC"},
    {W, 2, 0x0, 0.0f, ObjectSvDrmcn, "DRMCN"},
    {W, 2, 0x0, 0.0f, ObjectSvFirejizoo, "FIRZIZ"},
    {W, 2, 0x0, 0.0f, ObjectBubbleVent, "BUBBLE"},
    {W, 2, 0x0, 0.0f, ObjectBubbleField, "BUBBLES"},
    {WE, 2, 0x0, 0.0f, ObjectSvUkiasiba, "UKIASIBA"},
    {WE, 2, 0x1, 1000000.0f, ObjectSvMimocl, "MIMOCL"},
    {W, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {WE, 2, 0x1, 1000000.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {WV, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {WE, 2, 0x1, 810000.0f, ObjectSvMikiln, "MIKILN"},
    {W, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {WE, 2, 0x1, 1000000.0f, ObjectSvMitool, "MITOOL"},
    {WE, 2, 0x0, 0.0f, ObjectSvMibar, "MIBAR"},
    {WE, 2, 0x0, 0.0f, ObjectSvMilift, "MILIFT"},
    {W, 2, 0x1, 1000000.0f, ObjectSvMiring, "MIRING"},
    {WE, 2, 0x0, 0.0f, ObjectSvMilump, "MILUMP"},
    {W, 2, 0x1, 810000.0f, ObjectSvMifence, "MIFENCE"},
    {W, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {WE, 2, 0x1, 1000000.0f, ObjectSvMiinfo, "MIINFO"},
    {WE, 2, 0x1, 1000000.0f, ObjectSvMiframe, "MIFRAME"},
    {WE, 2, 0x0, 0.0f, ObjectSvMiwood, "MIWOOD"},
    {W, 2, 0x0, 0.0f, ObjectSvMirail, "MIRAIL"},
    {W, 2, 0x1, 810000.0f, ObjectSvMilatti, "MILATTI"},
    {W, 2, 0x0, 0.0f, ObjectSvMizukusa, "MIZUKUSA"},
    {WE, 2, 0x1, 810000.0f, ObjectSvMitruck, "MITRUCK"},
    {W, 2, 0x1, 810000.0f, ObjectSvMitruckp, "MITRUCKP"},
    {W, 2, 0x0, 0.0f, ObjectSvMikusa, "MIKUSA"},
    {WE, 2, 0x0, 0.0f, ObjectSvMiwoody, "MIWOODY"},
    {W, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0, 0.0f, SgSpringExec, "SGSPRING"},
    {W, 2, 0x0, 0.0f, SgSpringBExec, "SGSPRINGB"},
    {W, 2, 0x0, 0.0f, SgSpringExec, "SGSPRING"},
    {W, 2, 0x0, 0.0f, SgSpringBExec, "SGSPRINGB"},
    {W, 2, 0x10, 0.0f, SgRingExec, "SGRING"},
    {W, 2, 0x30, 0.0f, SgItemBoxExec, "SGITEMBOX"},
    {W, 2, 0x0, 0.0f, SgSearchBoxInit, "SGSCHBOX"},
    {W, 2, 0x85, 1000000.0f, ObjectGem, "GEM_F"},
    {W, 2, 0x4, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W, 2, 0x5, 1000000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x5, 62500.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0, 0.0f, ObjectSvDoor, "SVDOOR"},
    {W, 2, 0x0, 0.0f, ObjectSvSign, "SIGN"},
    {W, 2, 0x0, 0.0f, ObjectSvNoColSkull, "NOCOLSKULL"},
    {W, 2, 0x1, 40000.0f, SearchBoxInit, "searchbox"},
    {W, 2, 0x1, 40000.0f, MinimalObjectInit, "minimal"},
    {W, 2, 0x1, 40000.0f, PetPipeExec, "lumopipe"},
    {W, 2, 0x1, 62500.0f, ContWoodInit, "contwood"},
    {W, 2, 0x1, 62500.0f, ObjectIronContainer, "contiron"},
    {W, 2, 0x1, 62500.0f, ObjectPetContainer, "contlumo"},
    {W, 2, 0x31, 40000.0f, ItemBoxAirExec, "itemboxair"},
    {W, 2, 0x1, 40000.0f, ObjectSvDrmcn, "drmcun"},
    {W, 2, 0x1, 40000.0f, ObjectSvFirejizoo, "firziz"},
    {WE, 2, 0x1, 40000.0f, ObjectSvMilump, "milump"},
    {W, 2, 0x1, 40000.0f, ObjectSvMifence, "mifence"},
    {WE, 2, 0x1, 40000.0f, ObjectSvMiwood, "miwood"},
    {W, 2, 0x1, 40000.0f, ObjectSvMirail, "mirail"},
    {W, 2, 0x1, 40000.0f, ObjectSvMizukusa, "mizukusa"},
    {WE, 2, 0x1, 40000.0f, ObjectSvMitruck, "mitruck"},
    {W, 2, 0x1, 40000.0f, ObjectSvMitruckp, "mitruckp"},
    {W, 2, 0x1, 40000.0f, ObjectSvMikusa, "mikusa"},
    {WE, 2, 0x1, 40000.0f, ObjectSvMiwoody, "miwoody"},};

// The archives: stage 07's objects, the stage's own four, the common effects and
// objects, stage 07's surface animation, then the land's own list.
TexListEntry Stage49OwnEntries[4] = {};
// The count repeats the size of the entry array above, so the two change together.
TexList Stage49OwnList = {{Stage49OwnEntries, 4}};
// Slots 0, 4 and 5 hold no list until Stage49Start links them. Slot 5 carries no file name, just
// the land's list, and the last pair stays null in both fields.
TexArchivePair Stage49Archives[7] = {{"objtex_stg07", nullptr},
                                     {"objtex_stg49", &Stage49OwnList},
                                     {"efftex_common", &EffectCommonTexList},
                                     {"objtex_common", &ObjectCommonTexList},
                                     {"stg07_suimenanim", nullptr},
                                     {nullptr, nullptr},
                                     {nullptr, nullptr}};
// Position of the land's list in the array above. An archive inserted before that slot shifts it,
// and this index has to follow.
constexpr int Stage49LandArchive = 5;

// Each row pairs an opaque colour of the water map with the value it stands for. The row count is
// passed to LandBlockMapLoad as a separate 5, so a new row needs that argument changed too.
constexpr LandColourRow Stage49BlockColours[5] = {{0xFF000000u, 0xFFFFFFFFu},
                                                   {0xFFFF0000u, 0x66u},
                                                   {0xFF06FF00u, 0xC0u},
                                                   {0xFFFF9C00u, 0x20u},
                                                   {0xFF2400FFu, 0x3Eu}};

// The mine bank's seven sounds on cue sheet 5.
const SeDescriptor Stage49SeRows[7] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                       {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}};
// The leading 7 is the number of rows and must follow the array.
const SeTable Stage49SeTable = {7, Stage49SeRows};

// The hunt's hiding places are stage data the sample stage does not have yet:
// the set file places the pieces directly.
const HintRow Stage49HintRows[1] = {{HintTableEnd, 0, {0, 0, 0}}};

// The hunt pieces' eight closed paths, the tunnels' stage data; the sample
// lays each out as a small ring over the flooded basin.
constexpr int Stage49HuntPaths = 8;
// Holds the points, the path records and the pointer list in one object. The records point into
// its own points and the list into its own records, so a copy would still refer to the original;
// it has to stay in one place while StagePathTable refers to it.
struct Stage49Paths {
    static constexpr int Points = 41;
    float points[Stage49HuntPaths][Points][3] = {};
    StagePath paths[Stage49HuntPaths] = {};
    // One entry longer than the paths, for the null that closes the list.
    const StagePath* list[Stage49HuntPaths + 1] = {};
    // Stays set after the stage ends, so a later start reuses the finished paths.
    bool built = false;
    // Lays out eight flat rings in two rows of four. All are computed from constants, so running
    // it once is enough, and it must have run before StagePathTable is given the list.
    void Build() {
        if (built) return;
        built = true;
        const float radius = 25.0f;
        for (int p = 0; p < Stage49HuntPaths; ++p) {
            // The remainder picks the column and the quotient the row. Path 5 has remainder 1 and
            // quotient 1, so its centre is x = -150 + 100 = -50 and z = 100 + 150 = 250. With
            // centres at least 100 apart and a radius of 25, neighbouring rings never touch.
            const float cx = -150.0f + 100.0f * static_cast<float>(p % 4);
            const float cz = 100.0f + 150.0f * static_cast<float>(p / 4);
            for (int i = 0; i < Points; ++i) {
                // Divides the turn by the number of points, not by one less, so the start point is
                // not repeated: the last sample, i = 40, lies at 40/41 of the turn, one step short
                // of the start.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(Points);
                points[p][i][0] = cx + radius * std::cos(a);
                points[p][i][1] = 60.0f;
                points[p][i][2] = cz + radius * std::sin(a);
            }
            // The length is the circumference of the full circle, about 157.08 for radius 25, so
            // it includes the step from the last point back to the first.
            paths[p] = {0, static_cast<std::int16_t>(Points), 6.2831853f * radius, points[p]};
            list[p] = &paths[p];
        }
        list[Stage49HuntPaths] = nullptr;
    }
};
Stage49Paths Stage49PathSet;

} // namespace

// The rows give distances squared: 40000 is 200 units, 62500 is 250, 810000 is 900 and 1000000 is
// 1000. The count is written by hand here and in the array's size; a row taken out without
// lowering both leaves a zeroed row, with no function, at the end of the counted range.
const ObjectList Stage49ObjectList = {111, Stage49Rows};

// Makes the record current and nothing more; the stage is built later, by the record's start
// function.
void Stage49Select() { ModuleRecordSet(&Stage49Record); }

// Hands over Stage49Select together with the record, so the table can make the stage current by
// its name.
void Stage49Register() { ModuleRegister("stg49", &Stage49Record, Stage49Select); }

// Has just the fog task to keep alive, since the stage's other running parts are tasks made by
// Stage49Start. The result is 0 every time.
std::int32_t Stage49Exec() {
    FogtaskKeepAlive();
    return 0;
}

// Land and texture lists come first, then placement, lights, music, tasks and hooks. What is
// created, loaded or installed here needs its counterpart in Stage49End. The frame options must
// hold an entry for stage 49, because the pointer is dereferenced at once.
void Stage49Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(49);
    // The first value is the draw distance, 3000 units; the queue capacity comes from the frame
    // options.
    StageLandStartAs(49, {3000.0f, 1.0f, true, options.queueCapacity});
    const KwVector origin = {-800.0f, 0.0f, 500.0f};
    // A map cell is 5.390625 units wide in x and z, so 64 cells cover exactly 345 units. The y
    // parts of origin and cell are zero.
    const KwVector cell = {5.390625f, 0.0f, 5.390625f};
    LandBlockMapLoad("WATER.BMP", Stage49BlockColours, 5, &origin, &cell);
    // Slots 0 and 4 borrow stage 07's own lists. These and the land slot must be linked before
    // StageTexturesLoad reads the array.
    Stage49Archives[0].list = SulvaneObjectTexListEntry();
    Stage49Archives[4].list = SulvaneSurfaceTexListEntry();
    Stage49Archives[Stage49LandArchive].list = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx49"));
    StageTexturesLoad(Stage49Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage49ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    // The two lights share colour and all other values except the fourth, 1.0 here and 0.5 in the
    // second.
    const LightEntry a = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
    const LightEntry b = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};
    StageLightsStart(a, b, "stg49_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("D_SULV.ADX");
    StageFogTaskCreate(DeepsulveFogDisp, &Stage49FogTask);
    // The background task gets an empty display, and its exec is replaced by stage 07's background
    // step. If no task could be created, the start goes on without one.
    if (Task* bg = StageBackgroundCreate(EmptyFunc)) bg->exec = Stage07BgExec;
    SulvaneMotionsRegister();
    // Seven hooks are pointed at the effect functions here. Stage49End names the same slot and
    // function to take each out again, so a hook added here needs its line there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // Fills the record that the fog display applies under water.
    FogFileLoad("stg49_fog.bin", &Stage49FogRecord);
    StageFogStateAtStart(options.fogAtStart);
    EfObjLightCreate();
    MuddyCreate(0);
    SuimenManagerCreate();
    // The guard keeps a debris task that is still held from being replaced, which would lose the
    // one handle through which Stage49End frees it.
    if (!Stage49DebrisTask) MizugomiCreate(&Stage49DebrisTask);
    StageHintsStart(49, true);
    // The table consists of its end mark alone, so a search finds no hint but still has a valid
    // table to read.
    CurrentHintTable = Stage49HintRows;
    StageHuntHintsStart(49, &Stage49HuntHints);
    // The paths have to be laid out first: until then the list handed over on the next line holds
    // null pointers.
    Stage49PathSet.Build();
    StagePathTable = {Stage49HuntPaths, Stage49PathSet.list};
    StageSmokeStart(options);
    // Player 0 gets a splash in either mode, player 1 just when two play.
    SplashCreate(0);
    if (TwoPlayerMode) SplashCreate(1);
    StageModuleHooksFill();
    // Clears the switches so that one pressed in an earlier stage does not count as pressed here.
    for (std::uint8_t& s : SwitchTable) s = 0;
    StageSoundBankLoad("se_ac_dp.mlt", &Stage49SeTable);
}

// Undoes Stage49Start in an order of its own: hints and tasks first, then hooks, then textures,
// placement and land, with stage 07's motions last.
void Stage49End() {
    StageHuntHintsEnd(&Stage49HuntHints);
    StageHintsEnd();
    StageTaskFreeHeld(&Stage49DebrisTask);
    // Drops the pointer into the path set and marks the table with a count of -1. The set itself
    // stays built for the next start.
    StagePathTable = {-1, nullptr};
    CurrentHintTable = nullptr;
    // The surface manager is held in a global of its own, not in a handle of this stage, and may
    // already be gone; hence the test.
    if (SuimenManagerTask) TaskFree(SuimenManagerTask);
    LandBlockMapFree();
    EfObjLightFree();
    StageFogEnd();
    // The splash hook comes out before the splash textures are released, so no splash can be
    // started through it without them.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    // Must get the array exactly as Stage49Start left it, with the lists linked into slots 0, 4
    // and 5.
    StageTexturesRelease(Stage49Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    SulvaneMotionsUnregister();
}

// The comparison is strict: with the surface at 60, an eye at 59.9 is under water and one at
// exactly 60 is above it.
bool DeepsulveCameraUnderWater(const KwVector& eye) {
    // Without a surface box under the camera the height is far below it.
    return eye.y < SuimenGetHeight(&eye);
}

// Both screens draw with one set of fog settings and one debris task, so each call sets everything
// for its own screen and relies on nothing the other left behind.
void DeepsulveFogDisp(Task* task) {
    // Without the hook there is a single screen, number 0.
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A number outside the camera blocks, such as -1, falls back to the first view instead of
    // indexing past the array.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    // Leaves before touching anything, so fog and debris keep the state of the last drawn screen.
    if (!camera || !task->work) return;
    KwFogSettings& fog = kwFogSettings();
    const bool under = DeepsulveCameraUnderWater(camera->pos);
    if (under) {
        // The lock must be opened before FogSet, because a screen drawn above water leaves it at
        // 1.
        fog.lock = 0;
        FogSet(&Stage49FogRecord);
    } else {
        fog.lock = 1;
        // Hands the current range and colour back unchanged; the leading 0 is what turns the fog
        // off.
        kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    }
    // The debris task's mode is 0 to show the debris and 1 to hide it, the reverse of the flag
    // written to this task's own work below.
    if (Stage49DebrisTask && Stage49DebrisTask->work) Stage49DebrisTask->work->mode = under ? 0 : 1;
    task->work->subMode = under ? 1 : 0;
}
