// Stage 10's module: the record, the object list, the stage's tables and the
// start and end in the order of the stage frame with the harbour's values.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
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
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

namespace {
// The frame's per-frame function: the fog manager kept alive.
std::int32_t Stage10Exec() {
    FogtaskKeepAlive();
    return 0;
}
} // namespace

// The tag is spelled as eight single characters, the name padded with three spaces, because a
// string literal would add a terminating null. After it come the start, end and per-frame
// functions, in that order.
ModuleRecord Stage10Record = {{'S', 'T', 'G', '1', '0', ' ', ' ', ' '}, 0, Stage10Start, Stage10End, Stage10Exec};

// Both records are zero until Stage10Start passes them to the fog start, where this one is paired
// with stg10_fog.bin and FenquayFogB with stg10_fogB.bin.
FogFile FenquayFogNormal = {};
FogFile FenquayFogB = {};

namespace {

// These four masks fill the first column of the object rows and choose the work blocks a row's
// task has. All of them include TaskWithWork; the others add velocity, extra or auxiliary work on
// top.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The fourth column is a squared distance, so 1000000 stands for 1000 units, 2250000 for 1500 and
// 640000 for 800. Apart from the PLIMB row, every row with a distance also has bit 0x0001 in the
// third column. FQCONT, SIGNAL and FQCONT0 each have a second row ending in _F, with the same
// function but that bit and a distance of 1000000. The bound is fixed: a surplus row fails to
// compile, but a missing one leaves a zeroed row with a null function at the end.
constexpr ObjectListRow Stage10Rows[Stage10ObjectRows] = {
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
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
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
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0x0001, 2250000.0f, ObjectFqMissile, "FQMISSILE"},
    {W6, 2, 0x0000, 0.0f, ObjectFqCont, "FQCONT"},
    {W6, 2, 0x0000, 0.0f, ObjectFqContB, "FQCONTB"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W6, 2, 0x0001, 4000000.0f, ObjectMsBriLong, "MSBRILONG"},
    {W6, 2, 0x0001, 4000000.0f, ObjectMsBriShort, "MSBRISHORT"},
    {W6, 2, 0x0001, 3240000.0f, ObjectMsBriMini, "MSBRIMINI"},
    {W6, 2, 0x0001, 3240000.0f, ObjectMsBriSlope, "MSBRISLOPE"},
    {W6, 2, 0x0000, 0.0f, ObjectFqSlider, "FQSLIDER"},
    {W6, 2, 0x0001, 2250000.0f, ObjectCover, "COVER"},
    {W2, 2, 0x0001, 4000000.0f, ObjectRader, "RADER"},
    {W2, 2, 0x0000, 0.0f, ObjectSignal, "SIGNAL"},
    {W2, 2, 0x0001, 2250000.0f, ObjectCbri, "CBRI"},
    {W2, 2, 0x0001, 6250000.0f, ObjectDammy, "DAMMY"},
    {W2, 2, 0x0000, 0.0f, ObjectBcol, "BCOL"},
    {W6, 2, 0x0000, 0.0f, ObjectFqCont0, "FQCONT0"},
    {W2, 2, 0x0001, 2250000.0f, ObjectBoab, "BOAB"},
    {W2, 2, 0x0001, 1000000.0f, ObjectStopper, "STOPPER"},
    {W3, 2, 0x0000, 0.0f, ObjectPic, "PIC"},
    {W6, 2, 0x0000, 0.0f, ObjectTruck, "TRUCK"},
    {W2, 2, 0x0000, 0.0f, ObjectNet, "NET"},
    {W2, 2, 0x0001, 2250000.0f, ObjectKamome, "KAMOME"},
    {W6, 2, 0x0001, 1000000.0f, ObjectFqCont, "FQCONT_F"},
    {W2, 2, 0x0001, 1000000.0f, ObjectSignal, "SIGNAL_F"},
    {W6, 2, 0x0001, 1000000.0f, ObjectFqCont0, "FQCONT0_F"},
    {W2, 2, 0x0001, 9000000.0f, ObjectIsland, "ISLAND"},
    {W6, 2, 0x0001, 4000000.0f, ObjectTank, "TANK"},
    {W2, 2, 0x0004, 4000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W3, 2, 0x0001, 640000.0f, ObjectBoardInit, "BOARD"},
    {W2, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
};

// The object archives (the stage's 31 pictures, the common effects and
// objects, the land's own list lent at the end) and the background's (the two
// background pictures, then the sea's twenty).
TexArchivePair Stage10ObjArchives[] = {{"objtex_stg10", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the first blank row in Stage10ObjArchives, which Stage10Start fills with the land's
// list. It must move if an archive is added or removed before it, and one blank row must remain
// after it.
constexpr int Stage10LandArchive = 3;
// The list pointer is null here because it comes from a function call; Stage10Start sets it before
// the textures are loaded.
TexArchivePair Stage10BgArchives[] = {{"bgtex10", nullptr}, {nullptr, nullptr}};
// Only slot 0 is ever filled, with the sea's list. The two slots after it stay null.
TexList* Stage10BgGroup[] = {nullptr, nullptr, nullptr};
// This holds the address of the group, not a copy, so the sea list written into slot 0 at start is
// seen through this table without touching it.
TexList* const* Stage10BgGroups[] = {Stage10BgGroup, nullptr};

// Rows 0 to 9 on cue sheet 5; then sheet 6's three.
const SeDescriptor Stage10SeRows[13] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {6, 0, 0, 2, 0}, {6, 1, 2, 0, 0},
                                        {6, 2, 0, 0, 0}};

// The two entries differ only in their fourth and fifth values: 1.0 and 0.45 here, 0.5 and 0.43 in
// the second.
constexpr LightEntry Stage10LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage10LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Returns null after reporting when the table is absent, so the caller has to test the result
// before using it.
const StageMotionRow* FenquayMotionRows() {
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg10");
    if (!rows) RuntimeDiagnostic("Stage 10: the data library holds no \"header_stg10\"; no stage motions.\n");
    return rows;
}

} // namespace

const ObjectList Stage10ObjectList = {Stage10ObjectRows, Stage10Rows};
// The 13 is written by hand here and in the array bound, so both must change together when a cue
// row is added.
const SeTable Stage10SeTable = {13, Stage10SeRows};

// Gives the module table the name, the record and the select function; nothing of the stage is
// loaded until Stage10Start runs.
void Stage10Register() { ModuleRegister("stg10", &Stage10Record, Stage10Select); }

void Stage10Select() { ModuleRecordSet(&Stage10Record); }

void FenquayMotionsRegister() {
    if (const StageMotionRow* rows = FenquayMotionRows()) StageMotionsRegister(rows);
}

// Looks the rows up again instead of keeping the pointer from registration, and calls the data
// library directly, so a missing table is passed over here without a second message.
void FenquayMotionsUnregister() {
    if (const StageMotionRow* rows = DataDllLookupMotionRows("header_stg10")) StageMotionsRelease(rows);
}

void Stage10Start() {
    // Stage 10 must have an options entry, since the result is dereferenced at once. Only the
    // queue capacity is read from it.
    const StageFrameOptions& options = *StageFrameOptionsOf(10);
    StageLandStartAs(10, {0.0f, 1.0f, true, options.queueCapacity});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx10"));
    // A missing land list is reported but does not stop the start: null goes into the land row,
    // which then looks the same as the blank row that closes the table.
    if (!land) RuntimeDiagnostic("Stage 10: the data library holds no \"texlist_landtx10\".\n");
    // The list pointers from here to the sea's must all be in place before StageTexturesLoad,
    // which receives the tables they are stored in.
    Stage10ObjArchives[0].list = static_cast<TexList*>(FenquayObjTexList());
    Stage10ObjArchives[Stage10LandArchive].list = land;
    Stage10BgArchives[0].list = static_cast<TexList*>(FenquayBgTexList());
    Stage10BgGroup[0] = static_cast<TexList*>(FenquaySeaTexList());
    StageTexturesLoad(Stage10ObjArchives, ObjectTexGroups(), Stage10BgArchives, Stage10BgGroups);
    StagePlacementStart(&Stage10ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage10LightA, Stage10LightB, "stg10_light.bin");
    StageMusicFadeInStart(FenquayMusic1, nullptr, nullptr);
    // Without a path list the path manager is not initialised and the start carries on.
    if (PathData** paths = DataDllLookupPathList("pathList0010")) PathManagerInit(paths);
    // The task is created with its display function alone; the per-frame function and the sorted
    // display are set afterwards. If creation fails, the footstep child is left out too, as it
    // needs this task as its parent.
    if (Task* bg = StageBackgroundCreate(FenquayBgDisp)) {
        bg->exec = FenquayBgExec;
        bg->displaySorted = FenquayBgDispSorted;
        StageFootstepChildCreate(bg, 0, 4, 3);
    }
    StageFallDeathStart(Stage10Zones);
    FenquayMotionsRegister();
    // Each of the three hooks installed here is removed in Stage10End with the same function, so a
    // change to one side needs the same change on the other.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // The file names and records are matched by index, and the 2 passed with them must equal the
    // length of both arrays.
    const char* const fogFiles[2] = {"stg10_fog.bin", "stg10_fogB.bin"};
    FogFile* const records[2] = {&FenquayFogNormal, &FenquayFogB};
    StageFogVariantsStartOff(fogFiles, records, 2);
    StageHintsStart(10, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_fq.mlt", &Stage10SeTable);
}

// Undoes the start, though not in strict reverse: hints and fog go first, while the land is ended
// only after the textures are released and the placement has ended.
void Stage10End() {
    StageHintsEnd();
    StageFogEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    // The splash hook is taken out before SplashTexRelease, so the effect can no longer be reached
    // through it once its textures are gone.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageParticleCoreEnd();
    // Takes the same four tables as the load, so their contents must not change while the stage
    // runs. The pointers stay in the tables afterwards and the next start overwrites them.
    StageTexturesRelease(Stage10ObjArchives, ObjectTexGroups(), Stage10BgArchives, Stage10BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    FenquayMotionsUnregister();
    // This count is a global that outlives the stage, and Stage10Start does not set it, so it is
    // cleared here for the next run.
    FenquayRippleCount = 0;
}
