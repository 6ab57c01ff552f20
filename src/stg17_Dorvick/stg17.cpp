// Stage 17's module: the record, the object list, the start and end in the
// frame's steps, the fall-out check and the sky drawn around the camera.
#include "src/stg17_Dorvick/Stage17.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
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
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/texture/TexArchive.h"

// The name is padded with blanks to eight characters. The function slots take start, end and step
// in that order, so the end routine stands before the per-frame one.
ModuleRecord Stage17Record = {{'S', 'T', 'G', '1', '7', ' ', ' ', ' '}, 0, Stage17Start, Stage17End, Stage17Exec};

namespace {

// Combinations of work-block flags for the first column of the object table; W15 is W14 with the
// velocity block added.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t W15 = W14 | TaskWithVelocityWork;

// The array's size is fixed by Stage17ObjectRows: one row too many fails to compile, while one too
// few leaves a zeroed row with no function at the end. Each row whose third column has bit 0x0001
// also carries a non-zero fourth value, the square of a round number, as 1210000 is 1100 x 1100.
// The Plimb row has such a value without that bit.
constexpr ObjectListRow Stage17Rows[Stage17ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0001, 1210000.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0001, 1210000.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0004, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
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
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W14, 2, 0x0001, 1000000.0f, HAMMER17, "HAMMER"},
    {W15, 2, 0x0001, 1000000.0f, HAMMER3, "HAMMER3"},
    {W2, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0001, 1000000.0f, CARKAZ17, "CARKAZ"},
    {W2, 2, 0x0002, 0.0f, SCOL, "SCOL"},
    {W6, 2, 0x0001, 1000000.0f, SLANE, "SLANE"},
    {W2, 2, 0x0001, 640000.0f, BUFFER, "BUFFER"},
    {W2, 2, 0x0001, 640000.0f, ROBJ, "ROBJ"},
    {W2, 2, 0x0001, 640000.0f, RLIGHT, "RLIGHT"},
    {W2, 2, 0x0001, 640000.0f, FUN, "FUN"},
    {W2, 2, 0x0001, 640000.0f, GLIGHT, "GLIGHT"},
    {W2, 2, 0x0001, 640000.0f, PANEL, "PANEL"},
    {W2, 2, 0x0001, 640000.0f, SB_S, "SB_S"},
    {W2, 2, 0x0001, 640000.0f, SB_L, "SB_L"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, 810000.0f, POLEOBJ, "POLEOBJ"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0001, 810000.0f, TREEST, "TREEST"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 810000.0f, GLIGHT2, "GLIGHT2"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W6, 2, 0x0001, 1000000.0f, SLANE2, "SLANE2"},
    {W2, 2, 0x0000, 0.0f, SE_KAZE17, "SE_KAZE"},
    {W2, 2, 0x0000, 0.0f, SE_TOPPU, "SE_TOPPU"},
};

// Not const, because Stage17Start writes the lists of the first and fourth pairs. The two common
// archives point at shared lists and need no filling.
TexArchivePair Stage17ObjArchives[] = {{"objtex_stg17", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the fourth pair, which has no archive name and gets only a list. It must move with that
// pair if a row is added before it.
constexpr int Stage17LandArchive = 3;
TexArchivePair Stage17BgArchives[] = {{"bgtex17", nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage17LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage17LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The bank's 17 descriptors on the stage's cue sheet.
const SeDescriptor Stage17SeRows[17] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}};

// The stage's motion 86: 16 frames over 33 nodes that hold their pose.
struct DvMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
// Zero initialisation is the whole content: no node has keys, so each has a null pointer and a
// count of 0.
DvMotionNode DvMotionNodes[33] = {};
// The closing 33 must equal the size of DvMotionNodes and the node count in Stage17MotionRows.
KwMotion DvMotion = {DvMotionNodes, 16, kKwMotionAngles, 1, 33};

// The hook may be unset, in which case drawing counts as being for screen 0.
int Stage17Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

} // namespace

const ObjectList Stage17ObjectList = {Stage17ObjectRows, Stage17Rows};
const SeTable Stage17SeTable = {17, Stage17SeRows};
// The row with -1 closes the table; the same table is handed over at start and at end.
const StageMotionRow Stage17MotionRows[2] = {{86, 33, &DvMotion}, {-1, 0, nullptr}};
// One element more than the zone count leaves room for the closing row with a null zone.
KillZoneRow Stage17Zones[Stage17ZoneCount + 1] = {};

// Registration only hands over the record and its selector; the record is set when Stage17Select
// runs.
void Stage17Register() { ModuleRegister("stg17", &Stage17Record, Stage17Select); }

void Stage17Select() { ModuleRecordSet(&Stage17Record); }

// The order matters in places: texture lists go into the archive arrays before StageTexturesLoad
// reads them, and the fall zones are filled before StageFallDeathStart receives them. What is
// installed here and needs undoing by the stage itself is undone in Stage17End.
void Stage17Start() {
    // The land keeps the draw distance its table holds.
    const LandTable* table = LandTableLookup(17);
    // Without a land table the draw distance passed is 0.
    StageLandStartAs(17, {table ? table->drawDistance : 0.0f, 1.0f, true, 128});
    LandBlockMapLoad("DORVICK.BMP", Stage17BlockColours, Stage17BlockRows, &Stage17BlockOrigin, &Stage17BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx17"));
    // A missing land list is only reported. The start goes on and the fourth archive pair keeps a
    // null list.
    if (!land) RuntimeDiagnostic("Stage 17: the data library holds no \"texlist_landtx17\".\n");
    Stage17ObjArchives[0].list = static_cast<TexList*>(DorvickObjectTexList());
    Stage17ObjArchives[Stage17LandArchive].list = land;
    Stage17BgArchives[0].list = static_cast<TexList*>(DorvickSkyTexList());
    StageTexturesLoad(Stage17ObjArchives, ObjectTexGroups(), Stage17BgArchives, nullptr);
    DorvickModelsBind();
    StagePlacementStart(&Stage17ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage17LightA, Stage17LightB, "stg17_light.bin");
    StageMusicFadeInStart(Stage17Music, Stage17TwoPlayerMusic, nullptr);
    // This stage has no paths, so the manager gets a list holding just the null end mark. It is
    // static so that the pointer stays valid after this function returns; the cast only drops the
    // array's const to fit the parameter.
    static PathData* const noPaths[1] = {nullptr};
    PathManagerInit(const_cast<PathData**>(noPaths));
    StageBackgroundCreate(Stage17SkyDisplay);
    // The first three zones get 0x3FFFF; the later ones get the same bits plus 0x4000000, giving
    // 0x403FFFF.
    for (int i = 0; i < Stage17ZoneCount; ++i) Stage17Zones[i] = {i < 3 ? 0x3FFFFu : 0x403FFFFu, DorvickFallZone(i)};
    // Written again on each start, so the table is closed whatever it held before.
    Stage17Zones[Stage17ZoneCount] = {0, nullptr};
    StageFallDeathStart(Stage17Zones);
    StageMotionsRegister(Stage17MotionRows);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    FogtaskManCreate("stg17_fog.bin", &StageFogRecord);
    kwSetFogEnable(1);
    StageHintsStart(17, true);
    // Slot 0 is tested first so that smoke which already exists is not created a second time.
    if (!BrokenDownSmokeTasks[0]) BrokenDownSmokeCreate(0);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_dv.mlt", &Stage17SeTable);
}

// The texture arrays passed here are the ones filled at start, so their entries must not be
// changed while the stage runs.
void Stage17End() {
    StageHintsEnd();
    FogtaskManFree();
    kwSetFogEnable(0);
    // Only the slots this stage filled are cleared: slot 10 (the fire sphere)
    // belongs to whoever filled it.
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    // Removal names the function that was installed, matching the pair given to StageHookInstall.
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage17ObjArchives, ObjectTexGroups(), Stage17BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    StageMotionsRelease(Stage17MotionRows);
    // Cleared so that no pointer from this stage is left for the next one to find.
    ShakeLaneLookSet = nullptr;
}

// The fall-out check is the only work in the stage's own step; objects, sky and fog run from what
// Stage17Start set up.
std::int32_t Stage17Exec() {
    StageFallOutCheck(Stage17FallOutHeight);
    return 0;
}

// Moving the sky with the camera keeps it at the same distance however far the player travels.
// With the eye at (100, 50, -20) the model is placed at (100, 936.52478, -20).
void Stage17SkyDisplay(Task*) {
    const int screen = Stage17Screen();
    // A screen number outside the camera array falls back to screen 0, and a missing camera to the
    // origin, so the sky is still drawn.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    // Fog is off only while the sky is drawn, since at its distance fog would tint it.
    kwSetFogEnable(0);
    // The push and pop keep the camera offset from reaching whatever is drawn next.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y + 886.52478f, eye.z);
    kwSetTextureList(DorvickSkyTexList());
    kwDrawGcObject(DorvickSky());
    kwPopMatrixStack();
    // Fog is switched on outright, not put back to an earlier state, which fits the stage because
    // Stage17Start turns it on.
    kwSetFogEnable(1);
}
