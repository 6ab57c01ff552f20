// Stage 12's module: the record, the object list stages 12 and 51 share, the
// stage's tables, and the start and end in the stage's own order of the
// shared steps.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/zuvek/Zuvek.h"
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
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

namespace {
// The stage does everything in its tasks: its per-frame function is empty.
std::int32_t Stage12Exec() { return 0; }
} // namespace

// Stage12Register files this record under "stg12" and Stage12Select makes it the current one. The
// name is padded with spaces to eight characters.
ModuleRecord Stage12Record = {{'S', 'T', 'G', '1', '2', ' ', ' ', ' '}, 0, Stage12Start, Stage12End, Stage12Exec};

const LightEntry StageELightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry StageELightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

namespace {

// The sets of work blocks a row can ask for. The basic work is in all four; W3 adds the velocity
// work, W6 the extra work, and W14 the extra and the auxiliary work. A function that uses one of
// the added blocks needs a row that asks for it.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Stage12ObjectRows is both the bound here and the count in Stage12ObjectList: a row too many does
// not compile, while a row too few leaves a zeroed one with a null function at the end. Rows may
// share a function and differ in their settings, as DUMMY and SIGN do with ObjectArSign, so a
// change to that function reaches both.
constexpr ObjectListRow Stage12Rows[Stage12ObjectRows] = {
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
    {W2, 2, 0x0004, 0.0f, ObjectDynamite, "DYNAMITE"},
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
    {W6, 2, 0x0001, 1440000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W6, 2, 0x0001, 250000.0f, ObjectArFigOv, "FIG_OV"},
    {W6, 2, 0x0001, 2250000.0f, ObjectArFigEne, "FIG_ENE"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShut, "SHUT"},
    {W6, 2, 0x0001, 640000.0f, ObjectArStopper, "STOPPER"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignal, "SIGNAL"},
    {W2, 2, 0x0001, 4000000.0f, ObjectArRader, "RADER"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShutS, "SHUTS"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContA, "CONTA"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContB, "CONTB"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContC, "CONTC"},
    {W6, 2, 0x0001, 640000.0f, ObjectArTruck, "TRUCK"},
    {W2, 2, 0x0001, 2560000.0f, ObjectArWall, "WALL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLight, "LIGHT"},
    {W2, 2, 0x0001, 9000000.0f, ObjectArSign, "DUMMY"},
    {W2, 2, 0x0000, 0.0f, ObjectArSign, "SIGN"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArRaders, "RADERS"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignl, "SIGNL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLightW, "LIGHTW"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W6, 2, 0x0001, 250000.0f, ObjectArFigOv2, "FIG_OV2"},
    {W2, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
};

// The object archives (stage 12's own, the common effects and objects) and the
// background's (the sky's three pictures and the sea's twenty).
TexArchivePair Stage12ObjArchives[] = {{"objtex_stg12", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// The first pair without an archive name in Stage12ObjArchives. With no name there is nothing to
// load, so a list put here is merely linked. The pair behind it stays empty and ends the table; a
// new archive goes before this slot, and the index must move with it.
constexpr int Stage12LandArchive = 3;
// The list is null until ArmorithTexturesBind fills it in, because it comes from a function call
// and not from a constant address.
TexArchivePair Stage12BgArchives[] = {{"bgtex12", nullptr}, {nullptr, nullptr}};
// Slot 0 receives the sea's list at the start of the stage. The null behind it ends the group,
// just as the null in Stage12BgGroups ends the row of groups.
TexList* Stage12SeaGroup[] = {nullptr, nullptr};
TexList* const* Stage12BgGroups[] = {Stage12SeaGroup, nullptr};

// Bank 5 rows 0-4 and 51, bank 6 rows 0 and 1.
const SeDescriptor Stage12SeRows[8] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                       {5, 4, 0, 0, 0}, {5, 51, 0, 0, 0}, {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}};

// The stage's motion 86: 16 frames over 33 nodes that hold their pose.
struct ArMotionNode {
    // Null in all 33 nodes, with a count of 0, since ArMotionNodes is zero-initialised: there are
    // no keys to move a node.
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
ArMotionNode ArMotionNodes[33] = {};
// The closing 33 has to agree with the length of ArMotionNodes and with the node count in
// Stage12MotionRows; a larger number would lead past the end of the array.
KwMotion ArMotion = {ArMotionNodes, 16, kKwMotionAngles, 1, 33};

} // namespace

const ObjectList Stage12ObjectList = {Stage12ObjectRows, Stage12Rows};
// The 8 is written out by hand and must follow the length of Stage12SeRows.
const SeTable Stage12SeTable = {8, Stage12SeRows};
// The row with -1 and a null motion ends the table. The same table is registered at the start and
// released at the end.
const StageMotionRow Stage12MotionRows[2] = {{86, 33, &ArMotion}, {-1, 0, nullptr}};

void Stage12Register() { ModuleRegister("stg12", &Stage12Record, Stage12Select); }

void Stage12Select() { ModuleRecordSet(&Stage12Record); }

// Fills the slots that cannot be set when the tables are built. It has to run before
// StageTexturesLoad reads them, and the tables then keep the lists for StageTexturesRelease.
void ArmorithTexturesBind() {
    Stage12ObjArchives[0].list = static_cast<TexList*>(ArmorithObjTexList());
    Stage12BgArchives[0].list = static_cast<TexList*>(ArmorithBgTexList());
    Stage12SeaGroup[0] = static_cast<TexList*>(ArmorithSeaTexList());
}

namespace {

// Steps B, D and E: the land, its texture list put in beside the object
// archives (linked, not loaded), then the object and background archives.
void Stage12LandAndTextures() {
    StageLandStartAs(12, {Stage12DrawDistance, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx12"));
    // A missing list is reported but does not stop the stage: the slot then gets a null list and
    // the other archives are still loaded.
    if (!land) RuntimeDiagnostic("Stage 12: the data library holds no \"texlist_landtx12\".\n");
    ArmorithTexturesBind();
    Stage12ObjArchives[Stage12LandArchive].list = land;
    StageTexturesLoad(Stage12ObjArchives, ObjectTexGroups(), Stage12BgArchives, Stage12BgGroups);
}

} // namespace

// The land and the textures come first, so the lists are bound before the placement can bring in
// objects that draw with them. The steps from the hooks on are in a function of their own, which
// takes the stage number and the fog file as parameters.
void Stage12Start() {
    Stage12LandAndTextures();
    StagePlacementStart(&Stage12ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StageELightA, StageELightB, "stg12_light.bin");
    StageMusicFadeInStart(Stage12Music, nullptr, nullptr);
    ArmorithBackgroundCreate(ArmorithSkyDisplay, SeaDepthPass);
    StageFallDeathStart(Stage12Zones);
    StageMotionsRegister(Stage12MotionRows);
    ArmorithHooksFogTextsStart(12, "stg12_fog.bin");
}

// The stage number goes to the hints and the file name to the fog; the hooks, the splash textures
// and the sound bank are the same whatever the caller passes. Call ArmorithHooksFogTextsEnd to
// undo it.
void ArmorithHooksFogTextsStart(int stage, const char* fogFile) {
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    FogtaskManCreate(fogFile, &StageFogRecord);
    // Fog is switched off after its manager has been made, so the stage begins with it disabled.
    kwSetFogEnable(0);
    StageHintsStart(stage, true);
    StageModuleHooksFill();
    BrokenDownSmokeCreate(0);
    StageSoundBankLoad("se_ac_ar.mlt", &Stage12SeTable);
}

// Undoes ArmorithHooksFogTextsStart, but not in strict reverse. Each hook is removed with the very
// function that was installed, so the two lists have to be changed together.
void ArmorithHooksFogTextsEnd() {
    StageHintsEnd();
    FogtaskManFree();
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.splash, &SplashEffect);
    // The splash hook is gone by now, so no new splash can be asked for through it once its
    // textures are released.
    SplashTexRelease();
    // The particle core is ended here although ArmorithHooksFogTextsStart does not start it:
    // Stage12Start does so itself, and any other user of this pair needs to do the same.
    StageParticleCoreEnd();
}

// Hints, fog and hooks go first, then the textures, the placement, the land and the motions.
// StageTexturesRelease is given the same four tables as the load, with the lists still in their
// slots.
void Stage12End() {
    ArmorithHooksFogTextsEnd();
    StageTexturesRelease(Stage12ObjArchives, ObjectTexGroups(), Stage12BgArchives, Stage12BgGroups);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage12MotionRows);
}
