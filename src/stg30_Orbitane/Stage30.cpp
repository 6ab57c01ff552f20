// Stage 30's module: start, end, the object list and the stage's tables.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgerText.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cstring>

namespace {
// The stage has no per-frame work of its own.
std::int32_t Stage30Exec() { return 0; }
} // namespace

// The three functions are the module's start, end and per-frame entries. Stage30Select makes this
// record the current one, and Stage30Register hands both to the module table.
ModuleRecord Stage30Record = {{'S', 'T', 'G', '3', '0', ' ', ' ', ' '}, 0, Stage30Start, Stage30End, Stage30Exec};


namespace {

// Short names for the sets of work blocks a task gets, so the table below stays in columns. Each
// of them includes the basic work; W14 is W6 with the aux work added.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Objects of other families that no stage of ours has built yet keep their
// placement by the range check.
constexpr TaskFunc NotYetBuilt = RangeCheckOnlyObject;

// The array size comes from Stage30.h. A row too many does not compile, but a row too few leaves a
// zeroed row with a null function at the end, so change the count with the table. Some names share
// one function and differ only in the numbers before it: OBSTAGE has 1000000 and OBSTAGE_FAR has
// 6250000, both with ObStageInit.
constexpr ObjectListRow Stage30Rows[Stage30ObjectRows] = {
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
    {W2, 2, 0x0001, 1210000.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0001, 1210000.0f, ObjectDynamite, "DYNAMITE"},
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
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0000, 0.0f, NotYetBuilt, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, NotYetBuilt, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, NotYetBuilt, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, NotYetBuilt, "KDITEMBOX"},
    {W2, 2, 0x0020, 0.0f, NotYetBuilt, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, NotYetBuilt, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "KDSPRINGB"},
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
    {W2, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W2, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W6, 2, 0x0001, 1000000.0f, GlindInit, "GLIND"},
    {W2, 2, 0x0001, 1000000.0f, GlindRbInit, "GLINDRB"},
    {W2, 2, 0x0000, 0.0f, MeteorMoveInit, "METEO_MOVE"},
    {W2, 2, 0x0000, 0.0f, MeteorSetInit, "METEO_SET"},
    {W6, 2, 0x0001, 1000000.0f, ObStageInit, "OBSTAGE"},
    {W6, 2, 0x0001, 1000000.0f, GlindBInit, "GLIND_B"},
    {W6, 2, 0x0000, 0.0f, StRocketInit, "STROCKET"},
    {W2, 2, 0x0001, 1000000.0f, SignEndInit, "SIGNEND"},
    {W6, 2, 0x0001, 6250000.0f, ObStageInit, "OBSTAGE_FAR"},
    {W2, 2, 0x0001, 2250000.0f, RingKazInit, "RINGKAZ"},
    {W2, 2, 0x0001, 360000.0f, ArrowInit, "ARROW"},
    {W2, 2, 0x0001, 9000000.0f, ObjectBurst, "BURST"},
    {W2, 2, 0x0001, 640000.0f, SignEndeInit, "SIGNENDE"},
    {W2, 2, 0x0001, 640000.0f, LightBarInit, "LIGHTBAR"},
    {W2, 2, 0x0001, 6250000.0f, MeteorMoveInit, "METEO_MOVE_FAR"},
    {W2, 2, 0x0001, 6250000.0f, MeteorSetInit, "METEO_SET_FAR"},
    {W2, 2, 0x0001, 1000000.0f, SignShipInit, "SIGNSHIP"},
    {W2, 2, 0x0001, 1000000.0f, SignTrickInit, "SIGNTRICK"},
    {W3, 2, 0x0000, 0.0f, PicInit, "PIC"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0000, 0.0f, SeTunnelInit, "SE_TUNNEL"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
};

// Object archives: the stage's own, the common effects and objects, the
// scrolling land's and the level-up platform's; the land's own list last
// (linked, not loaded). The start puts the data library's two land lists into
// their entries; the scrolling land's entry keeps a list of its own when the
// library has none.
TexListEntry Stage30ObjEntries[5][64] = {};
// Each list pairs its own 64 entries with that same count, so the two numbers must be changed
// together.
TexList Stage30ObjLists[5] = {{Stage30ObjEntries[0], 64},
                              {Stage30ObjEntries[1], 64},
                              {Stage30ObjEntries[2], 64},
                              {Stage30ObjEntries[3], 64},
                              {Stage30ObjEntries[4], 64}};
// These two are positions in Stage30ObjArchives below, which the start writes through. Adding or
// moving an archive there means changing them too: 3 is the scrolling land's pair, 5 the first
// nameless one.
constexpr int Stage30UvArchive = 3;
constexpr int Stage30LandArchive = 5;
// Not const, because Stage30Start replaces the list pointers of entries 3 and 5. A pair without a
// list ends the array. Entry 5 can therefore be either the land's list or the end, and entry 6
// stays empty so that there is still an end once entry 5 is filled.
TexArchivePair Stage30ObjArchives[] = {{"objtex_stg30", &Stage30ObjLists[0]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx30_uv", &Stage30ObjLists[3]},
                                       {"levupdai_tmtex", &Stage30ObjLists[4]},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};

// The data library's land texture list of that name, or null with one line.
TexList* Stage30LandTexList(const char* name) {
    // The result still belongs to the data library; only the pointer is handed on. A missing list
    // is reported but does not stop the start, so each caller has to cope with null in its own
    // way.
    auto* list = static_cast<TexList*>(DataDllLookupTexList(name));
    if (!list) RuntimeDiagnostic("Stage 30: the data library holds no \"%s\".\n", name);
    return list;
}
TexListEntry Stage30BgEntries[64] = {};
TexList Stage30BgList = {{Stage30BgEntries, 64}};
const TexArchivePair Stage30BgArchives[] = {{"bgtex30", &Stage30BgList}, {nullptr, nullptr}};

const LightEntry Stage30LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage30LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Eleven rows, the same number that Stage30SeTable gives beside the pointer. Adding a row means
// changing both, or the bank load will not be told of it.
const SeDescriptor Stage30SeRows[11] = {{5, 0, 0, 0, 0},   {5, 1, 0, 0, 0}, {5, 2, 0, 0, 900}, {5, 3, 0, 0, 900},
                                        {5, 4, 0, 0, 0},   {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0},   {5, 7, 0, 0, 800},
                                        {5, 8, 0, 0, 0},   {6, 0, 0, 0, 0}, {6, 1, 2, 0, 0}};

// The stage's motion for slot 86 (program data: 62 nodes, 16 frames).
KwMotion Stage30Motion = {nullptr, 16, 0, 0, 0};
// The row with slot -1 ends the table. Registering and releasing both walk this one table, so what
// the start puts in is what the end takes out.
const StageMotionRow Stage30Motions[] = {{Stage30MotionSlot, 62, &Stage30Motion}, {-1, 0, nullptr}};

// The stage has no falling zones of its own: the fall-death watcher only
// follows the players' miss tasks.
const KillZoneRow Stage30Zones[1] = {{0, nullptr}};

} // namespace

const ObjectList Stage30ObjectList = {Stage30ObjectRows, Stage30Rows};
const SeTable Stage30SeTable = {11, Stage30SeRows};
// Records A and B are filled from their files by the start, and FogCurrent keeps pointers to them,
// so they have to live as long as the stage does. The no-fog record has no file; the start builds
// it in code.
FogFile Stage30FogA = {};
FogFile Stage30FogB = {};
FogFile Stage30NoFog = {};

const TexArchivePair* Stage30ObjectArchives() { return Stage30ObjArchives; }

void Stage30Register() { ModuleRegister("stg30", &Stage30Record, Stage30Select); }

void Stage30Select() { ModuleRecordSet(&Stage30Record); }

// Read while the land is being started, so TwoPlayerMode must be settled before Stage30Start runs;
// a later change does not reach the land through this function.
float Stage30DrawDistance() { return TwoPlayerMode ? 3000.0f : 4000.0f; }

void OrbitaneMotionsRegister() { StageMotionsRegister(Stage30Motions); }

void OrbitaneMotionsUnregister() { StageMotionsRelease(Stage30Motions); }

// Builds the stage in dependent steps: land first, then the texture lists, then the placement of
// objects, then background, hooks and fog. What it registers, installs or loads here is mostly
// undone by Stage30End, so a new step usually needs its counterpart there.
void Stage30Start() {
    // The draw distance goes in before the land is handed over: the hand-over
    // copies the header.
    StageLandStart(30, Stage30DrawDistance(), true);
    LandBlockMapLoad("ORBITANE.BMP", Stage30BlockColours, Stage30BlockRows, &Stage30BlockOrigin, &Stage30BlockCell);
    // The lookups must come before StageTexturesLoad, which reads the patched array. The scrolling
    // land's entry may not stay null: a pair without a list ends the array, so the level-up
    // platform's archive behind it would be left out. Hence the stage's own list as the second
    // choice.
    TexList* uv = Stage30LandTexList(Stage30UvTexListName);
    Stage30ObjArchives[Stage30UvArchive].list = uv ? uv : &Stage30ObjLists[Stage30UvArchive];
    // Without the land's list the nameless entry ends the archive list.
    Stage30ObjArchives[Stage30LandArchive].list = Stage30LandTexList("texlist_landtx30");
    // Both land entries must be settled by now. Stage30End passes the same four arguments to the
    // release, so the array has to stay as it is here until then.
    StageTexturesLoad(Stage30ObjArchives, ObjectTexGroups(), Stage30BgArchives, nullptr);
    StagePlacementStart(&Stage30ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage30LightA, Stage30LightB, "stg30_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("o_rbit.adx");
    // The background task gets its display function at creation and the rest by hand. If no task
    // could be had, the stage still starts, but without sky, scrolling land, meteors, debris field
    // or fog blend, since BgExec drives or draws them. Stage30BgTask is kept until
    // Stage30BgExecFree clears it.
    if (Task* bg = StageBackgroundCreate(Stage30BgDisplay)) {
        bg->exec = BgExec;
        bg->displaySorted = Stage30SkySortedDisplay;
        bg->destructor = Stage30BgExecFree;
        Stage30BgTask = bg;
    }
    StageFallDeathStart(Stage30Zones);
    OrbitaneMotionsRegister();
    // Lets shared code scatter rings and show item panels through hooks while this stage runs. The
    // end removes each hook with the same function it was installed with, so the pairs must stay
    // matched.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // The enable flag is set in any case, but the fog values go to the renderer only when the
    // settings are not locked, so a lock held elsewhere keeps its fog.
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(30, true);
    StageModuleHooksFill();
    FogtaskManCreateEmpty();
    FogFileLoad("stg30_fogA.bin", &Stage30FogA);
    FogFileLoad("stg30_fogB.bin", &Stage30FogB);
    // Cleared first so that no values of an earlier run stay behind, then given the far distance
    // that stands for fog switched off.
    std::memset(&Stage30NoFog, 0, sizeof Stage30NoFog);
    Stage30NoFog.farZ = FogOffDistance;
    StageSoundBankLoad("se_ac_ob.mlt", &Stage30SeTable);
    // Starts with a blend of 0, the same value BgFogBlend gives while the debris field's step
    // counter is 0. From then on the background task rewrites all three fields each frame.
    FogCurrent.a = &Stage30FogA;
    FogCurrent.b = &Stage30FogB;
    FogCurrent.blend = 0.0f;
    EfCrash3DTuning = {0.99f, 0.038f, 90, 30.0f};
}

// Takes down what the start set up, fog and hints first. Textures go before the placement and the
// land. The background task is not touched here; its destructor clears Stage30BgTask.
void Stage30End() {
    StageFogEnd();
    StageHintsEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // The array still holds the land lists that the start wrote into it, so the release sees the
    // same entries as the load did.
    StageTexturesRelease(Stage30ObjArchives, ObjectTexGroups(), Stage30BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    OrbitaneMotionsUnregister();
}
