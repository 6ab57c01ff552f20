// Stage 24's module: the record, the object list, the fall zones, the sound
// rows, and the start and end in the stage's own order of the shared steps.
#include "src/stg24_Turbane/Stage24.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg24_Turbane/o_tb_tbcont.h"
#include "src/stg22_Whirlix/Stage22.h"
#include "src/stg27_Driftel/Shutter.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/StepPlatform.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The name is eight separate characters padded with spaces and has no terminating zero, so it
// cannot be used as a C string.
ModuleRecord Stage24Record = {{'S', 'T', 'G', '2', '4', ' ', ' ', ' '}, 0, Stage24Start, Stage24End, TurbaneModuleExec};
// Zero until Stage24Start loads the stage's fog file into it.
FogFile TurbaneFogA = {};

namespace {

// Short names for the first column of Stage24Rows, which says which work blocks an object's task
// has: W the plain work, WV also the velocity work, WE the extra work, WEA the extra and the
// auxiliary work.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array size is fixed by Stage24ObjectRows: a row too many does not compile, while a row too
// few leaves a zero-filled row at the end. One handler may stand under several names with other
// values, as ObjectTbStep does for STEP with 360000 and for STEP_FAR with 1000000.
constexpr ObjectListRow Stage24Rows[Stage24ObjectRows] = {
    {W, 2, 0x10, 0.0f, Ring, "RING   "},
    {W, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0, 0.0f, SpringExec, "SPRA   "},
    {W, 2, 0x0, 0.0f, SpringBExec, "SPRB   "},
    {W, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W, 2, 0x0, 0.0f, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W, 2, 0x1, 1210000.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x4, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x1, 1000000.0f, ObjectCage, "ORI"},
    {W, 2, 0x5, 160000.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x1, 360000.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x1, 360000.0f, ObjectIronContainer, "CONTIRON"},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x1, 90000.0f, ObjectMessenger, "MSGER"},
    {WV, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x1, 250000.0f, SolidBoxInit, "SOLIDBOX"},
    {W, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {WV, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x1, 1000000.0f, PedestalInit, "GRBDAI"},
    {WE, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0, 0.0f, MODMOD, "MODMOD "},
    {W, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x2, 0.0f, LensFlareInit, "EFLENSF0"},
    {WE, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x4, 0.0f, VorraExec, "E VORRA"},
    {W, 2, 0x5, 490000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x4, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x4, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {WE, 2, 0x1, 640000.0f, ObjectTbBridge, "BRIDGE"},
    {WE, 2, 0x1, 640000.0f, ObjectTbHatchA, "HATCH_A"},
    {WE, 2, 0x1, 640000.0f, ObjectTbHatchB, "HATCH_B"},
    {WE, 2, 0x1, 360000.0f, ObjectTbStep, "STEP"},
    {W, 2, 0x1, 1000000.0f, ObjectTbWind, "WIND"},
    {W, 2, 0x1, 1000000.0f, ObjectTbWind2, "WIND2"},
    {WE, 2, 0x1, 640000.0f, ObjectTbBridgeDyna, "BRIDGE_DYNA"},
    {WE, 2, 0x1, 1000000.0f, ObjectTbEngine, "DORYOKURO"},
    {W, 2, 0x0, 0.0f, ObjectTbShutter, "SHUTTER"},
    {W, 2, 0x1, 360000.0f, ObjectTbMujinGun, "MUJINGUN"},
    {W, 2, 0x1, 1000000.0f, ObjectDfKazObj, "KAZOBJ"},
    {WE, 2, 0x1, 1000000.0f, ObjectTbLastStep, "LASTSTEP"},
    {W, 2, 0x1, 360000.0f, ObjectDfCamV, "CAMV"},
    {W, 2, 0x1, 360000.0f, ObjectDfCamH, "CAMH"},
    {W, 2, 0x1, 1440000.0f, ObjectTbCapsuleBomb, "CAPSULEBOMB_FAR"},
    {W, 2, 0x1, 360000.0f, ObjectTbLampOrange, "L_ORANGE"},
    {W, 2, 0x1, 360000.0f, ObjectTbLampBlue, "L_BLUE"},
    {W, 2, 0x1, 1000000.0f, ObjectTbCont, "TBCONT"},
    {W, 2, 0x0, 0.0f, ObjectWxDitch, "DITCH"},
    {W, 2, 0x1, 640000.0f, ObjectTbMachine, "MACHINE"},
    {WE, 2, 0x0, 0.0f, ObjectWxLazer, "LAZER"},
    {W, 2, 0x4, 0.0f, PathVorraExec, "E PATHVORRA"},
    {WE, 2, 0x1, 360000.0f, ObjectTbStepB, "STEPB"},
    {W, 2, 0x1, 360000.0f, ObjectTbTank, "TANK"},
    {W, 2, 0x1, 360000.0f, ObjectTbCapsuleBomb, "CAPSULEBOMB"},
    {W, 2, 0x1, 1000000.0f, ObjectTbShutter, "SHUTTER_FAR"},
    {WE, 2, 0x1, 1000000.0f, ObjectTbStep, "STEP_FAR"},
    {WE, 2, 0x1, 1000000.0f, ObjectTbStepB, "STEPB_FAR"},
};

// The archives: the background's (the two land layers' lists are linked to
// it), the objects' (stage 24's own, the common effects and objects) with the
// land's own list lent at the end.
// The background archive's twenty, named so that the land layers' lists link
// to them: the sky's two, the five light frames and the thirteen poison frames.
TexListEntry Stage24BgEntries[20] = {
    {"spacenbg128", 0, nullptr},  {"spacenbg64", 0, nullptr},   {"tx_light001", 0, nullptr},
    {"tx_light002", 0, nullptr},  {"tx_light003", 0, nullptr},  {"tx_light004", 0, nullptr},
    {"tx_light005", 0, nullptr},  {"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr},
    {"tx_poison003", 0, nullptr}, {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr},
    {"tx_poison006", 0, nullptr}, {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr},
    {"tx_poison009", 0, nullptr}, {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr},
    {"tx_poison012", 0, nullptr}, {"tx_poison013", 0, nullptr}};
// The 20 repeats the size of Stage24BgEntries, so both must change together.
TexList Stage24BgList = {{Stage24BgEntries, 20}};
TexArchivePair Stage24BgArchives[] = {{"bgtex24", &Stage24BgList}, {nullptr, nullptr}};
// Slots 2 and 3 receive land texture lists in Stage24Start. The array is writable because it is
// rebuilt at each start.
TexList* Stage24BgGroup[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
TexList* const* Stage24BgGroups[] = {Stage24BgGroup, nullptr};
// The first row's list is known only at run time and is set in Stage24Start. The fourth row gets a
// list there but keeps its null name, as its textures come with the land; the fifth stays null in
// both fields.
TexArchivePair Stage24ObjArchives[] = {{"objtex_stg24", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the row in Stage24ObjArchives that takes the land's list; it must follow that row if
// archives are added before it.
constexpr int Stage24LandArchive = 3;

// Rows 0-20 on sheet 5, 21-23 sheet 5's 23-25, 24-28 on sheet 6; four of
// those play as positioned loops.
const SeDescriptor Stage24SeRows[29] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},  {5, 5, 0, 0, 0},
    {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
    {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0}, {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0},
    {5, 18, 0, 0, 0}, {5, 19, 0, 0, 0}, {5, 20, 0, 0, 0}, {5, 23, 0, 0, 0}, {5, 24, 0, 0, 0}, {5, 25, 0, 0, 0},
    {6, 0, 2, 2, 0},  {6, 1, 2, 2, 0},  {6, 2, 2, 2, 0},  {6, 3, 0, 0, 0},  {6, 4, 2, 2, 0}};

// The fall zones: one or two flat quads each (the second at its own height).
struct TbZone {
    // The mesh set, model and node below point at members of the same zone, so a zone must stay
    // where it was built: a copy would still point into the original.
    KwVector points[8];
    std::uint16_t indices[8];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    // The x, y2 and z values are offsets from `at`, which becomes the node's position. Leaving out
    // the last three arguments makes z2 and z3 equal, which means one quad.
    TbZone(KwVector at, float x0, float x1, float z0, float z1, float z2 = 0, float z3 = 0, float y2 = 0) {
        // A second quad exists only when its z range has a positive length; equal or reversed
        // bounds drop it.
        const bool two = z3 > z2;
        points[0] = {x0, 0, z0};
        points[1] = {x1, 0, z0};
        points[2] = {x0, 0, z1};
        points[3] = {x1, 0, z1};
        // The second quad shares the x range of the first but has its own z range and height.
        // These four points are filled even for a single quad, where the counts below keep them
        // out of the model.
        points[4] = {x0, y2, z2};
        points[5] = {x1, y2, z2};
        points[6] = {x0, y2, z3};
        points[7] = {x1, y2, z3};
        // The points already stand in drawing order, so each index is its own number.
        for (std::uint16_t i = 0; i < 8; ++i) indices[i] = i;
        const std::uint16_t quads = two ? 2 : 1;
        // The vertex count follows the number of quads: 4 for one, 8 for two.
        meshSet = {kKwBasicQuads, quads, indices, nullptr, nullptr, nullptr, nullptr, static_cast<std::uint16_t>(4 * quads)};
        // Double-sided, so the winding of the corners does not decide which side counts.
        material = {0, 0, 0, 0, kKwBasicDoubleSided};
        // The radius is the distance from the local origin to the farthest point in use. The first
        // zone's farthest corner is (-370, 0, -250), which gives about 446.5. Unused points are
        // left out, as they could make the radius too large.
        float r = 0.0f;
        for (int i = 0; i < 4 * quads; ++i)
            r = std::max(r, std::sqrt(points[i].x * points[i].x + points[i].y * points[i].y + points[i].z * points[i].z));
        model = {points, nullptr, static_cast<std::uint16_t>(4 * quads), &meshSet, &material, 1, 1, {0, 0, 0}, r};
        node.flags = 0x16u;
        // Points into this same object, which is why the zones live in a static array and are
        // built in place there.
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.position = at;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};
TbZone Zones[5] = {
    {{170, -1986, -9150}, -370, 230, -250, 250},
    {{-1780, 746, -5200}, -500, 350, -140, 140},
    {{-2220.867f, 284.406f, -6089.803f}, -680, 720, -2810, -1036.667f, -243.3333f, 500, 400},
    {{-650, 118, -3000}, -500, 500, -1400, -546.6667f, -203.3333f, 500, 300},
    {{-945, 699, -9150}, -920, 695, -925, 870},
};

// The row count 13 is written again in the LandBlockMapLoad call of Stage24Start, so a new row
// needs both changed.
const LandColourRow Stage24BlockColours[13] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFFFFFF00u, 0x18432}, {0xFFFF0000u, 0xD826},  {0xFFFF00FFu, 0x30104},
    {0xFF00FFFFu, 0x830C},      {0xFFFF7D00u, 0x6008},  {0xFF0000FFu, 0x218},   {0xFF007D00u, 0x20C10},
    {0xFF7D007Du, 0x10860},     {0xFF7D0000u, 0x3040},  {0xFF007D7Du, 0x610C0}, {0xFF00FF00u, 0x4600},
    {0xFF00007Du, 0x2180}};

// Builds the background task in steps and publishes it only when it is complete. If the task or
// its work memory cannot be had, the stage goes on without a background.
void Stage24BackgroundCreate() {
    Task* bg = TaskCreate(1, TurbaneBgExec, "BgExec");
    if (!bg) return;
    bg->work = TaskAllocData1();
    if (!bg->work) {
        // A task without work memory must not stay behind, because its exec was already set by
        // TaskCreate.
        TaskFree(bg);
        return;
    }
    bg->display = TurbaneBgDisplay;
    bg->displaySorted = TurbaneBgSortedDisplay;
    bg->destructor = TurbaneBgDestruct;
    // Set last, so a failed creation never leaves a pointer to a freed task here.
    CurrentStageState.background = bg;
}

} // namespace

// Pairs the rows with their count, so the placement code needs no end marker in the table.
const ObjectList Stage24ObjectList = {Stage24ObjectRows, Stage24Rows};
// The 29 must equal the length of Stage24SeRows.
const SeTable Stage24SeTable = {29, Stage24SeRows};
// One row for each entry of Zones, closed by a row with a null node. The node addresses stay valid
// throughout the program, as Zones is static.
const KillZoneRow Stage24Zones[6] = {{0x3FFFFu, &Zones[0].node}, {0x3FFFFu, &Zones[1].node},
                                     {0x3FFFFu, &Zones[2].node}, {0x3FFFFu, &Zones[3].node},
                                     {0x3FFFFu, &Zones[4].node}, {0, nullptr}};

// Registration only ties the name to the record and to Stage24Select; no stage data is loaded
// here.
void Stage24Register() { ModuleRegister("stg24", &Stage24Record, Stage24Select); }

void Stage24Select() { ModuleRecordSet(&Stage24Record); }

// Brings the stage up: land and texture lists first, then placement, lights, music, background and
// fall zones, then hooks, fog and sound. What is installed here has its counterpart in Stage24End,
// so a step added here usually needs one there.
void Stage24Start() {
    // The shared task pointers are cleared before any object is placed, so that nothing left from
    // an earlier run is taken for a live task.
    TurbaneControlTask = nullptr;
    TurbaneEngineTask = TurbaneCoreTask = nullptr;
    // Lets the step platforms ask this stage whether its engine runs; Stage24End clears the hook
    // again.
    StepHooks.engineRunning = TurbaneEngineRunning;
    StageLandStartAs(24, {0.0f, 1.0f, true, 128});
    // Both vectors have y 0: the block map is laid out flat over x and z.
    const KwVector origin = {-3216.0f, 0.0f, 419.2031f}, cell = {19.80198f, 0.0f, 19.92032f};
    LandBlockMapLoad("TURBANE.BMP", Stage24BlockColours, 13, &origin, &cell);
    // The group is static and keeps its contents between runs, so old list pointers are wiped
    // before the new ones go in.
    std::fill(std::begin(Stage24BgGroup), std::end(Stage24BgGroup), nullptr);
    Stage24BgGroup[2] = StageLandTexList(24, "texlist_landtx24_Poison");
    Stage24BgGroup[3] = StageLandTexList(24, "texlist_landtx24_uv");
    // Called after slots 2 and 3 are set, so that it works on the finished group.
    StageTexGroupClose(Stage24BgGroup);
    // Both object list pointers must be in place before the second StageTexturesLoad call, which
    // reads this table.
    Stage24ObjArchives[0].list = static_cast<TexList*>(TurbaneObjTexList());
    Stage24ObjArchives[Stage24LandArchive].list = StageLandTexList(24, "texlist_landtx24");
    // The background pair and the object pair are loaded in separate calls, background first;
    // Stage24End hands back both in a single call.
    StageTexturesLoad(nullptr, nullptr, Stage24BgArchives, Stage24BgGroups);
    StageTexturesLoad(Stage24ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage24ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg24_light.bin");
    StageMusicFadeInStart(Stage24Music, nullptr, nullptr);
    Stage24BackgroundCreate();
    StageFallDeathStart(Stage24Zones);
    // The motion rows belong to stage 12 and are shared; Stage24End must release the same table.
    StageMotionsRegister(Stage12MotionRows);
    // Each hook is installed with the address of its function, and Stage24End passes the same
    // address to remove it. A function changed here must be changed there as well.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    kwSetFogEnable(1);
    StageHintsStart(24, true);
    BrokenDownSmokeCreate(0);
    StageModuleHooksFill();
    FogtaskManCreateEmpty();
    // Fills TurbaneFogA, after the fog has been enabled and the fog task created.
    FogFileLoad("stg24_fogA.bin", &TurbaneFogA);
    ExplosionTexLoad();
    StageSoundBankLoad("se_ac_tb.mlt", &Stage24SeTable);
}

// Takes down what Stage24Start set up, though not in exact reverse order. The fog task goes first,
// before fog is switched off.
void Stage24End() {
    FogtaskManFree();
    kwSetFogEnable(0);
    StageHintsEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // The archive and group tables still hold lists lent by the land, so this release comes before
    // StageLandEnd.
    StageTexturesRelease(Stage24ObjArchives, ObjectTexGroups(), Stage24BgArchives, Stage24BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage12MotionRows);
    // Clears the pointers to this stage's tasks, so that code running after the stage finds null
    // and not an old address.
    TurbaneControlTask = nullptr;
    TurbaneEngineTask = TurbaneCoreTask = nullptr;
    // Resets the whole hook set, including engineRunning, so that step platforms elsewhere do not
    // call into this stage.
    StepHooks = {};
}
