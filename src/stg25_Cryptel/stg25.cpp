// Stage 25's module: the record, the 96-row object list, the start and end in
// the order of the stage frame with the stage's values, and the motion pair.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/uni/Uni.h"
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
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/Camera/CameraArea.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/stg25_Cryptel/TombModels.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <array>

namespace {
// Declared ahead because the module record below needs its address, while the body stands further
// down with the other helpers.
std::int32_t Stage25Frame();
} // namespace

// Stage25Select and Stage25Register hand out the address of this one record, so it has to live as
// long as the program. The name fills eight characters, padded with spaces.
ModuleRecord Stage25Record = {{'S', 'T', 'G', '2', '5', ' ', ' ', ' '}, 0, Stage25Start, Stage25End, Stage25Frame};

Task* CryptelFogTask = nullptr;
// Set by Stage25Start only when the task was created, and cleared by that task's destructor, so
// other code must expect null here. The floor task's pointer follows the same rule.
Task* CryptelBgTask = nullptr;
Task* CryptelFloorTask = nullptr;
FogFile CryptelFog = {};
// Keeps its value between starts, which lets Stage25Start hand a file left from an earlier run to
// StageHuntHintsEnd before loading the next one.
HintFile* CryptelHuntHints = nullptr;

namespace {

// Short names for the sets of work areas that the object rows ask for in their first column. A
// task function that uses extra, velocity or aux work needs a row that asks for it.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W7 = TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork;
constexpr std::uint8_t W10 = TaskWithWork | TaskWithAuxWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array bound fixes the count that Stage25ObjectList reports. One row too many does not
// compile, but one too few would leave a zeroed row with a null function at the end, so the
// constant and the rows have to change together. Ring stands in two rows with the same values.
constexpr ObjectListRow Stage25Rows[Stage25ObjectRows] = {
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
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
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
    {W6, 2, 0x0000, 0.0f, PedestalInit, "GRBDAI"},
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
    {W7, 2, 0x0001, 1000000.0f, cryptel::SANDGLASS, "SANDGLASS"},
    {W7, 2, 0x0001, 1000000.0f, cryptel::DOOR, "DOOR"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0000, 0.0f, CryptelFirepotInit, "FIREPOT"},
    {W2, 2, 0x0001, 250000.0f, CryptelMouthInit, "MOUTH"},
    {W2, 2, 0x0000, 0.0f, CryptelTorchInit, "TORCH"},
    {W2, 2, 0x0000, 0.0f, CryptelTorch2Init, "TORCH2"},
    {W2, 2, 0x0000, 0.0f, MikoshiInit, "MIKOSHI"},
    {W2, 2, 0x0000, 0.0f, CryptelTreasureInit, "TREASURE"},
    {W2, 2, 0x0000, 0.0f, CryptelStoreInit, "STORE"},
    {W2, 2, 0x0000, 0.0f, CryptelPaintingInit, "PAINTING"},
    {W2, 2, 0x0000, 0.0f, FloorDecalInit, "SHADOW"},
    {W2, 2, 0x0001, 62500.0f, CryptelBatInit, "BAT"},
    {W2, 2, 0x0000, 0.0f, CryptelTaimatsuInit, "TAIMATSU"},
    {W2, 2, 0x0001, 360000.0f, CryptelWarpInit, "WARP"},
    {W2, 2, 0x0001, 360000.0f, CryptelWarp2Init, "WARP2"},
    {W2, 2, 0x0000, 0.0f, CryptelFanInit, "FAN"},
    {W2, 2, 0x0000, 0.0f, CryptelMechaInit, "MECHA"},
    {W2, 2, 0x0000, 0.0f, CryptelShaftInit, "SHAFT"},
    {W2, 2, 0x0000, 0.0f, CryptelSpinnerInit, "SPINNER"},
    {W3, 2, 0x0000, 0.0f, LionheadInit, "LIONHEAD"},
    {W2, 2, 0x0000, 0.0f, BiribiriInit, "BIRIBIRI"},
    {W2, 2, 0x0001, 250000.0f, cryptel::DOOR_LIGHT, "DOOR LIGHT"},
    {W2, 2, 0x0004, 0.0f, E1000Exec, "E 1000"},
    {W2, 2, 0x0004, 0.0f, GhostExec, "E GHOST"},
    {W10, 2, 0x0000, 0.0f, cryptel::MAP, "MAP"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0001, 160000.0f, ScorpionInit, "SCORPION"},
    {W2, 2, 0x0001, 90000.0f, CryptelBugInit, "BUG"},
    {W2, 2, 0x0004, 0.0f, UniExec, "E UNI"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0004, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W6, 2, 0x0000, 0.0f, DoorLyingInit, "DOORT"},
};

// The object archives: the stage's own, the common effects and objects, the
// three flame colours, the water's fourteen frames, the map, the container
// textures, then the land's own list lent at the end.
TexListEntry Stage25ObjEntries[48] = {{"miu32_mi001", 0, nullptr}};
TexList Stage25ObjList = {{Stage25ObjEntries, 48}};
// The first index is the colour in the order blue, green, red, as the archive rows below pair
// them. CryptelFireTexList uses the same index, so the order has to agree in all three places.
TexListEntry Stage25FireEntries[3][16] = {};
TexList Stage25FireLists[3] = {{{Stage25FireEntries[0], 16}}, {{Stage25FireEntries[1], 16}}, {{Stage25FireEntries[2], 16}}};
TexListEntry Stage25WaterEntries[14] = {};
TexList Stage25WaterList = {{Stage25WaterEntries, 14}};
// Besides the map itself, the hunt pieces use this one texture: CryptelHuntLook points all their
// looks at the list.
TexListEntry Stage25MapEntries[1] = {{"dz_ct_map01", 0, nullptr}};
TexList Stage25MapList = {{Stage25MapEntries, 1}};
// Row 9 has no archive name and receives the land's list at the start; row 10 stays empty after
// it. The rows are not const because Stage25Start writes into them.
TexArchivePair Stage25ObjArchives[] = {{"objtex_stg25", &Stage25ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"stg25_fire_blue", &Stage25FireLists[0]},
                                       {"stg25_fire_green", &Stage25FireLists[1]},
                                       {"stg25_fire_red", &Stage25FireLists[2]},
                                       {"stg25_water", &Stage25WaterList},
                                       {"stg25_map", &Stage25MapList},
                                       {"vorbconttex", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the nameless row in the table above, counted from 0: objtex_stg25 is 0 and vorbconttex
// is 8. An archive added before that row moves it, and this number must move along, or the land's
// list would overwrite another archive's.
constexpr int Stage25LandArchive = 9;
TexListEntry Stage25BgEntries[4] = {};
TexList Stage25BgList = {{Stage25BgEntries, 4}};
// Row 1 is the place for the land's list here, again followed by an empty row.
TexArchivePair Stage25BgArchives[] = {{"bgtex25", &Stage25BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage25LightA = {{0.2f, -1.0f, 0.3f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
// Differs from the first light only in the fourth value, 0.5 against 1.0; direction and the rest
// are equal.
constexpr LightEntry Stage25LightB = {{0.2f, -1.0f, 0.3f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// The first row's mask has bits 0 to 17 set; the zero row after it closes the list.
const KillZoneRow Stage25Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 10: the doors, the sandglass, the flames' crackle, the
// chamber's beat and circling hum, the bats, the basin's water.
const SeDescriptor Stage25SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {5, 10, 0, 0, 0}};
// The count is written by hand and must match the rows: a larger one would let a cue number read
// past the end of the array.
const SeTable Stage25SeTable = {11, Stage25SeRows};

// The stage's thirteen player motions (value 62 each) come with the stage's files.
StageMotionRow Stage25MotionRows[14] = {
    {86, 62, nullptr},  {117, 62, nullptr}, {118, 62, nullptr}, {119, 62, nullptr}, {120, 62, nullptr},
    {121, 62, nullptr}, {122, 62, nullptr}, {182, 62, nullptr}, {183, 62, nullptr}, {184, 62, nullptr},
    {185, 62, nullptr}, {186, 62, nullptr}, {187, 62, nullptr}, {-1, 0, nullptr}};

// The stage has no paths, but the path manager still gets a list, one that holds nothing but its
// closing null.
PathData* Stage25NoPaths[1] = {nullptr};

// Built at compile time with one row more than HuntPlaceRows. It is static, so the pointer that
// Stage25Start puts in CurrentHintTable stays valid until Stage25End clears it.
constexpr std::array<HintRow, HuntPlaceRows + 1> Stage25HintTable = HuntPlaceHintTable();

// Static because CryptelHuntLook returns a reference to it. Each call fills the same record again,
// so earlier references see the new values.
GemStyleRecord CryptelLook = {};

void Stage25BgGone(Task* task) {
    // The comparison matters if a newer background has already taken the pointer: the old task's
    // end must not wipe it.
    if (CryptelBgTask == task) CryptelBgTask = nullptr;
}
void Stage25FloorGone(Task* task) {
    // The same guard as for the background, so an old floor task cannot clear the pointer to its
    // successor.
    if (CryptelFloorTask == task) CryptelFloorTask = nullptr;
}

// Picks the blocks from the camera's position alone; the first argument makes no difference.
std::uint32_t Stage25Clip(int, const KwVector& camera) { return CryptelBlockOf(camera.x, camera.y, camera.z); }

std::int32_t Stage25Frame() {
    // The fog task's upkeep is the only work the module does per frame; placed objects and the
    // background run as tasks of their own.
    FogtaskKeepAlive();
    return 0;
}

} // namespace

const ObjectList Stage25ObjectList = {Stage25ObjectRows, Stage25Rows};

void Stage25Select() { ModuleRecordSet(&Stage25Record); }

void Stage25Register() { ModuleRegister("stg25", &Stage25Record, Stage25Select); }

// Registers the same table that CryptelMotionsUnregister releases. The motion number -1 in its
// last row marks the end, so new motions go before it.
void CryptelMotionsRegister() { StageMotionsRegister(Stage25MotionRows); }

void CryptelMotionsUnregister() { StageMotionsRelease(Stage25MotionRows); }

KwTexList* CryptelObjectTexList() { return &Stage25ObjList; }
KwTexList* CryptelWaterTexList() { return &Stage25WaterList; }
// A colour outside 0 to 2 falls back to list 0, the blue one: 2 gives red, while 3 and -1 give
// blue. No caller can index past the three lists.
KwTexList* CryptelFireTexList(int colour) { return &Stage25FireLists[colour < 0 || colour > 2 ? 0 : colour]; }
KwTexList* CryptelBgTexList() { return &Stage25BgList; }
KwTexList* CryptelMapTexList() { return &Stage25MapList; }

// Fills every look slot alike, so all hunt pieces share one fragment model and the map's texture
// whatever their kind. The model is looked up at the call and not at program start, so call it
// once the stage's models can be found.
const GemStyleRecord& CryptelHuntLook() {
    CryptelLook.flags = 0;
    for (int k = 0; k < GemLookCount; ++k) {
        CryptelLook.models[k] = TombCnkModel(TombCnkFragment1);
        CryptelLook.glint[k] = 1;
        CryptelLook.texLists[k] = &Stage25MapList;
    }
    CryptelLook.spinStep = 192;
    CryptelLook.bobAmplitude = 3.0f;
    CryptelLook.bobSpeed = 384;
    return CryptelLook;
}

// Brings the stage up in a fixed order: land first, then the textures that borrow its list, then
// placement, lights, music and the tasks. Much of what is installed here has its counterpart in
// Stage25End, so an addition in one usually needs its partner in the other.
void Stage25Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(25);
    // The task is created with the general clip setup and then gets the stage's own exec; if
    // creation fails, the start goes on without it.
    if (Task* clip = StageClearColourAndClip(0, 0, 0, Stage25Clip)) clip->exec = CryptelBgClip;
    StageLandStartAs(25, {3000.0f, 1.0f, false, 0});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx25"));
    // A missing list is only reported. The start goes on with null in both land rows.
    if (!land) RuntimeDiagnostic("Stage 25: the data library holds no \"texlist_landtx25\".\n");
    // The land's list is known only at run time, so it is written into both tables here. This has
    // to come before StageTexturesLoad, which reads the tables.
    Stage25ObjArchives[Stage25LandArchive].list = land;
    Stage25BgArchives[1].list = land;
    StageTexturesLoad(Stage25ObjArchives, ObjectTexGroups(), Stage25BgArchives, nullptr);
    StagePlacementStart(&Stage25ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage25LightA, Stage25LightB, "stg25_light.bin");
    // The first override row of the light file stands for the second too.
    LightTableEx[1] = LightTableEx[0];
    StageMusicVolumeStart();
    StageMusicStart(Stage25Music);
    PathManagerInit(Stage25NoPaths);
    StageFogTaskCreate(CryptelFogDisplay, &CryptelFogTask);
    // The footstep child hangs from the background task, so without a background there is no
    // footstep child either.
    if (Task* bg = StageBackgroundCreate(CryptelBgDisplay)) {
        bg->exec = CryptelBgExec;
        bg->destructor = Stage25BgGone;
        CryptelBgTask = bg;
        StageFootstepChildCreate(bg, options.footstepPlayer, 9, 9);
    }
    StageFallDeathStart(Stage25Zones);
    CryptelMotionsRegister();
    // Each hook installed here is removed in Stage25End with the same function. One left behind
    // would keep pointing at this stage's choice after the stage has ended.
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
    // Loads the textures for the splash hook installed just above; Stage25End removes that hook
    // first and then releases them.
    SplashTexLoad();
    FogFileLoad("stg25_fog.bin", &CryptelFog);
    StageFogStateAtStart(options.fogAtStart);
    EfObjLightCreate();
    CurrentHintTable = Stage25HintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    StageHuntHintsEnd(&CryptelHuntHints);
    StageHuntHintsStart(25, &CryptelHuntHints);
    StageHintsStart(25, true);
    StageSmokeStart(options);
    StageModuleHooksFill();
    StageHuntLookSet(CryptelHuntLook());
    StageSoundBankLoad("se_ac_ct.mlt", &Stage25SeTable);
    StageBlockMapFlagSet();
    // The destructor is set before the pointer is stored, so CryptelFloorTask never holds a task
    // that would not clear it.
    if (Task* floor = ObjectFloorCreate()) {
        floor->destructor = Stage25FloorGone;
        CryptelFloorTask = floor;
    }
}

// Undoes the start, though not in strict reverse: looks, hints, fog and hooks go first, then
// textures, placement and land. The background and floor tasks are not freed here; their
// destructors clear their pointers whenever they end.
void Stage25End() {
    StageHuntLookRestore();
    StageHintsEnd();
    StageHuntHintsEnd(&CryptelHuntHints);
    // The hint table belongs to this stage, so the shared pointer is dropped along with the hints
    // that used it.
    CurrentHintTable = nullptr;
    EfObjLightFree();
    StageFogEnd();
    // The fog task may have left fog changes locked above the water.
    kwFogSettings().lock = 0;
    StageFogStateAtStart(StageFogAtStart::Off);
    // The hook goes before its textures, so no new splash can be requested through it once they
    // are released.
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
    // Takes the same tables as the load. The land rows still point at the land's own list, so this
    // comes before StageLandEnd.
    StageTexturesRelease(Stage25ObjArchives, ObjectTexGroups(), Stage25BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    CryptelMotionsUnregister();
    // Block selection is global state. Clearing the flag and setting all 64 mask bits keeps the
    // next stage from inheriting the blocks this one had chosen.
    LandBlocks.present = 0;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}
