// Stage 27's module: the record, the object list, the fall zones, the sound
// rows, and the start and end in the stage's own order of the shared steps.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg27_Driftel/Shutter.h"
#include "src/stg27_Driftel/StepPlatform.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// Ties the stage to the module system and supplies the tables it runs on. Registering hands over
// the record, selecting makes it current, and its start and end functions then bring the stage up
// and take it down. The start fills the texture tables from the land and object lists before
// loading them, then starts placement, background, fall zones, hooks and fog. The end undoes this
// with the same tables and function pointers, so whatever is installed in one needs its partner in
// the other.
ModuleRecord Stage27Record = {{'S', 'T', 'G', '2', '7', ' ', ' ', ' '}, 0, Stage27Start, Stage27End, DriftelModuleExec};

namespace {

// These flags name the blocks a row's task gets, and must cover what its function uses. SHUTTER
// has plain W although it uses the velocity slot, because SlideDoorInit puts its own block there
// and its destructor frees it.
constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The size comes from Stage27ObjectRows: a row too many does not compile, but a row too few leaves
// an empty one at the end with a null function. The nonzero floats are squares, such as 1440000
// for 1200 and 640000 for 800, so a changed distance has to be squared too.
constexpr ObjectListRow Stage27Rows[Stage27ObjectRows] = {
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
    {W, 2, 0x1, 1210000.0f, ObjectCage, "ORI"},
    {W, 2, 0x1, 1210000.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {WE, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {WE, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {WV, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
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
    {W, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W, 2, 0x4, 0.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x4, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W, 2, 0x4, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {WE, 2, 0x0, 0.0f, ObjectDfBridge, "BRIDGE"},
    {WE, 2, 0x0, 0.0f, ObjectWxLazer, "LAZER"},
    {W, 2, 0x0, 0.0f, ObjectDfFogCol, "FOGCOL"},
    {WE, 2, 0x1, 1000000.0f, ObjectDfStep, "STEP"},
    {W, 2, 0x0, 0.0f, ObjectDfBridgeDyna, "BRIDGE_DYNA"},
    {W, 2, 0x1, 1000000.0f, ObjectDfShutter, "SHUTTER"},
    {WE, 2, 0x1, 1000000.0f, ObjectDfLastStep, "LASTSTEP"},
    {W, 2, 0x0, 0.0f, ObjectDfCont, "CONT"},
    {W, 2, 0x0, 0.0f, ObjectDfCamV, "CAMV"},
    {W, 2, 0x0, 0.0f, ObjectDfCamH, "CAMH"},
    {W, 2, 0x1, 1440000.0f, ObjectDfCapsuleBomb, "CAPSULEBOMB"},
    {W, 2, 0x1, 1000000.0f, ObjectDfKazObj, "KAZOBJ"},
    {W, 2, 0x0, 0.0f, ObjectDfSpark, "SPARK"},
    {W, 2, 0x1, 1000000.0f, ObjectDfRedLampA, "REDLA"},
    {W, 2, 0x1, 1000000.0f, ObjectDfRedLampB, "REDLB"},
};

// The archives: the background's (the three land layers' lists are linked
// to it), the objects' (stage 27's own, the common effects and objects) with
// the land's own list lent at the end.
// The background archive's nineteen, named so that the land layers' lists
// link to them: the floor, the glow and fittings layers, the thirteen poison
// frames and the sky's three.
TexListEntry Stage27BgEntries[19] = {
    {"df_floor", 0, nullptr},     {"df_glow", 0, nullptr},      {"df_light", 0, nullptr},
    {"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr}, {"tx_poison003", 0, nullptr},
    {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr}, {"tx_poison006", 0, nullptr},
    {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr}, {"tx_poison009", 0, nullptr},
    {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr}, {"tx_poison012", 0, nullptr},
    {"tx_poison013", 0, nullptr}, {"et512_2", 0, nullptr},      {"miu256_wx001", 0, nullptr},
    {"df_sky", 0, nullptr}};
// The count must match the entry array, as must the row counts written out in the sound table and
// the colour map call.
TexList Stage27BgList = {{Stage27BgEntries, 19}};
TexArchivePair Stage27BgArchives[] = {{"bgtex27", &Stage27BgList}, {nullptr, nullptr}};
// Slots 2 to 4 are filled by the start with the land's poison, uv and light lists; the others are
// set to null.
TexList* Stage27BgGroup[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
TexList* const* Stage27BgGroups[] = {Stage27BgGroup, nullptr};
// The first list is null here because it comes from a function call, made in the start before the
// archives are loaded.
TexArchivePair Stage27ObjArchives[] = {{"objtex_stg27", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// The unnamed entry after the three archives. The start puts the land's list there, and the empty
// pair behind it stays as it is.
constexpr int Stage27LandArchive = 3;

// Rows 0-20 on sheet 5, 21-25 on sheet 6; four of those play as positioned loops.
const SeDescriptor Stage27SeRows[26] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},  {5, 5, 0, 0, 0},
    {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
    {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0}, {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0},
    {5, 18, 0, 0, 0}, {5, 19, 0, 0, 0}, {5, 20, 0, 0, 0}, {6, 0, 2, 2, 0},  {6, 1, 2, 2, 0},  {6, 2, 2, 2, 0},
    {6, 3, 0, 0, 0},  {6, 4, 2, 2, 0}};

// The four fall zones: flat quads under the pits.
struct DfZone {
    // The mesh set, model and node below point into this same object, so a zone must not be copied
    // or moved: the copy's pointers would still lead to the old one. The four zones are static
    // objects, which keeps the addresses good for the whole run.
    KwVector points[4];
    std::uint16_t indices[4];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel model{};
    KwObject node{};
    DfZone(KwVector at, float x0, float x1, float halfZ) {
        points[0] = {x0, 0, -halfZ};
        points[1] = {x1, 0, -halfZ};
        points[2] = {x0, 0, halfZ};
        points[3] = {x1, 0, halfZ};
        // The corners are already in the order the mesh wants, so the indices simply count 0 to 3.
        for (std::uint16_t i = 0; i < 4; ++i) indices[i] = i;
        meshSet = {kKwBasicQuads, 1, indices, nullptr, nullptr, nullptr, nullptr, 4};
        material = {0, 0, 0, 0, kKwBasicDoubleSided};
        // The distance from the node's origin to the farthest corner. Zone 1 has x from -1816 to
        // 2010 and halfZ 500, which gives about 2071. The sphere is centred at x 97, from where
        // the corners are about 1977 away, so it still holds the whole quad.
        const float r = std::sqrt(std::max(x0 * x0, x1 * x1) + halfZ * halfZ);
        model = {points, nullptr, 4, &meshSet, &material, 1, 1, {(x0 + x1) * 0.5f, 0, 0}, r};
        node.flags = 0x16u;
        node.model = &model;
        // The node takes the model by pointer, and form tells which model format stands behind it.
        node.form = KwModelForm::Basic;
        node.position = at;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};
DfZone Zone0({-597, -608, -2001}, -500, 500, 500);
DfZone Zone1({1190, -966, -2399}, -1816, 2010, 500);
DfZone Zone2({3636, 1432, -2400}, -500, 500, 500);
DfZone Zone3({-3, -491.4391f, -2}, -500, 500, 500);

const LandColourRow Stage27BlockColours[9] = {{0xFF000000u, 0xFFFFFFFFu}, {0xFFFF0000u, 0x222}, {0xFFFFFF00u, 0x666},
                                              {0xFF00FFFFu, 0x44},        {0xFF0000FFu, 0xCC},  {0xFFFF00FFu, 0x88},
                                              {0xFF00FF00u, 0x198},       {0xFFFF6400u, 0x110}, {0xFF006400u, 0x330}};

void Stage27BackgroundCreate() {
    Task* bg = TaskCreate(1, DriftelBgInit, "BgInit");
    if (!bg) return;
    bg->work = TaskAllocData1();
    // The work block is allocated apart from the task and may fail. The task is then freed and
    // CurrentStageState.background is left as it was, so only a task with its block and callbacks
    // is ever put there.
    if (!bg->work) {
        TaskFree(bg);
        return;
    }
    bg->display = DriftelBgDisplay;
    bg->displaySorted = DriftelBgSortedDisplay;
    bg->destructor = DriftelBgDestruct;
    CurrentStageState.background = bg;
}

} // namespace

const ObjectList Stage27ObjectList = {Stage27ObjectRows, Stage27Rows};
const SeTable Stage27SeTable = {26, Stage27SeRows};
// Only the addresses of the nodes are taken, and the null row closes the list.
const KillZoneRow Stage27Zones[5] = {
    {0x3FFFFu, &Zone0.node}, {0x3FFFFu, &Zone1.node}, {0x3FFFFu, &Zone2.node}, {0x3FFFFu, &Zone3.node}, {0, nullptr}};

void Stage27Register() { ModuleRegister("stg27", &Stage27Record, Stage27Select); }

void Stage27Select() { ModuleRecordSet(&Stage27Record); }

void Stage27Start() {
    ObjectsFogOffFlag = 1;
    // Fog zones and capsules add to this value, so anything left from an earlier run must go
    // before the first object updates. The relight requests and state are cleared for the same
    // reason.
    DriftelGlowAdd = 0.0f;
    DriftelRelightRequest[0] = DriftelRelightRequest[1] = 0;
    DriftelRelight = {};
    // The land comes first because the texture lists fetched below by name are asked of stage 27's
    // land.
    StageLandStartAs(27, {0.0f, 1.0f, true, 128});
    const KwVector origin = {-1850.0f, 0.0f, 343.6736f}, cell = {13.22896f, 0.0f, 13.06122f};
    LandBlockMapLoad("DRIFTEL.BMP", Stage27BlockColours, 9, &origin, &cell);
    // The table is static and outlives the stage, so a second start would otherwise find the lists
    // of the first. The group is closed only after slots 2 to 4 are set.
    std::fill(std::begin(Stage27BgGroup), std::end(Stage27BgGroup), nullptr);
    Stage27BgGroup[2] = StageLandTexList(27, "texlist_landtx27_poison");
    Stage27BgGroup[3] = StageLandTexList(27, "texlist_landtx27_uv");
    Stage27BgGroup[4] = StageLandTexList(27, "texlist_landtx27_light");
    StageTexGroupClose(Stage27BgGroup);
    // This and the land entry must be in place before the object archives are loaded below.
    Stage27ObjArchives[0].list = static_cast<TexList*>(DriftelObjTexList());
    Stage27ObjArchives[Stage27LandArchive].list = StageLandTexList(27, "texlist_landtx27");
    // Background and object textures are loaded in two calls, each with the other half null; the
    // end releases both halves in one.
    StageTexturesLoad(nullptr, nullptr, Stage27BgArchives, Stage27BgGroups);
    StageTexturesLoad(Stage27ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage27ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg27_light.bin");
    StageMusicFadeInStart(Stage27Music, nullptr, nullptr);
    Stage27BackgroundCreate();
    // Hands over the four quads built above; the table has to stay alive while the stage runs,
    // which its static storage ensures.
    StageFallDeathStart(Stage27Zones);
    StageMotionsRegister(Stage12MotionRows);
    // Each hook is installed with the address of a function, and the end must pass the same
    // address to remove it.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    kwSetFogEnable(1);
    StageHintsStart(27, true);
    StageModuleHooksFill();
    // Two fog settings are loaded, the second into DriftelFogB, beside the record given to the fog
    // manager.
    FogtaskManCreate("stg27_fog.bin", &StageFogRecord);
    FogFileLoad("stg27_fogB.bin", &DriftelFogB);
    LightBombHook = DriftelLightBombHook;
    // Needed by the capsules: ObjectDfCapsuleBomb does not load the explosion textures itself,
    // while ObjectTbCapsuleBomb does.
    ExplosionTexLoad();
    StageSoundBankLoad("se_ac_df.mlt", &Stage27SeTable);
}

void Stage27End() {
    // The common objects of every later stage would draw without fog if the
    // flag outlived the stage.
    ObjectsFogOffFlag = 0;
    // Cleared only if it is still this stage's function, so a hook set by someone else in the
    // meantime survives.
    if (LightBombHook == DriftelLightBombHook) LightBombHook = nullptr;
    FogtaskManFree();
    kwSetFogEnable(0);
    StageHintsEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Comes before StageLandEnd because both texture tables still hold lists that belong to the
    // land. Ending the land first would leave the release working on lists whose owner is gone.
    StageTexturesRelease(Stage27ObjArchives, ObjectTexGroups(), Stage27BgArchives, Stage27BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    // Must name the same rows that the start registered, here the ones shared with stage 12.
    StageMotionsRelease(Stage12MotionRows);
}
