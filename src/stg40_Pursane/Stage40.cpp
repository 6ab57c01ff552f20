// Stage 40's module: start, end, the object list and the stage's tables.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg40_Pursane/Stage40Models.h"

#include <cstring>

namespace {
// The stage has no per-frame work of its own.
std::int32_t Stage40Exec() { return 0; }
} // namespace

// The eight name characters are padded with spaces and carry no terminating zero.
ModuleRecord Stage40Record = {{'S', 'T', 'G', '4', '0', ' ', ' ', ' '}, 0, Stage40Start, Stage40End, Stage40Exec};

namespace {

// Sets of work blocks for the rows below. W3 pairs the basic work with velocity work, while W6 and
// W14 add the extra work and then the aux work.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Objects of other families that no stage of ours has built yet keep their
// placement by the range check.
constexpr TaskFunc NotYetBuilt = RangeCheckOnlyObject;

// Names do not tell rows apart: PIC stands twice with different init functions and different work
// sets. METEO_MOVE and METEO_MOVE_F are the reverse case, one init function under two names with
// different range settings. The number of rows has to agree with Stage40ObjectRows, since missing
// ones would be zeroed without an error.
constexpr ObjectListRow Stage40Rows[Stage40ObjectRows] = {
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
    {W2, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
    // The stage's own rows; the arrows, platforms, light bars and the scrolling
    // sign are stage 30's, which they match.
    {W2, 2, 0x0001, 360000.0f, ArrowInit, "ARROW"},
    {W2, 2, 0x0001, 2560000.0f, Stage40GlindRbInit, "GLINDRB"},
    {W6, 2, 0x0001, 2560000.0f, ObStageInit, "OBSTAGE"},
    {W2, 2, 0x0000, 0.0f, Stage40MeteorMoveInit, "METEO_MOVE"},
    {W2, 2, 0x0000, 0.0f, Stage40MeteorSetInit, "METEO_SET"},
    {W2, 2, 0x0001, 2560000.0f, PugCyl1Init, "PUG_CYL1"},
    {W2, 2, 0x0001, 2250000.0f, Stage40RingKazInit, "RINGKAZ"},
    {W2, 2, 0x0001, 640000.0f, LightBarInit, "LIGHTBAR"},
    {W2, 2, 0x0001, 1000000.0f, Stage40SignEndInit, "SIGNEND"},
    {W2, 2, 0x0001, 640000.0f, SignEndeInit, "SIGNENDE"},
    {W2, 2, 0x0001, 1000000.0f, FireBallInit, "FIREBALL"},
    {W2, 2, 0x0001, 2560000.0f, PugCyl0Init, "PUG_CYL0"},
    {W2, 2, 0x0001, 2560000.0f, PugCylPartsInit, "PUG_CYL_PARTS"},
    {W2, 2, 0x0001, 2560000.0f, PugCylSparkInit, "PUG_CYL_SPARK"},
    {W3, 2, 0x0000, 0.0f, Stage40PicPhysInit, "PIC"},
    {W2, 2, 0x0001, 1000000.0f, Stage40PicLitInit, "PIC"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0001, 1000000.0f, Stage40MeteorMoveInit, "METEO_MOVE_F"},
    {W2, 2, 0x0000, 0.0f, Stage40SeTunnelInit, "SE_TUNNEL"},
};

// Object archives: the stage's own, the common effects and objects, the
// scrolling land's and the level-up platform's; the land's own list closes
// both lists (linked, not loaded).
TexListEntry Stage40ObjEntries[5][64] = {};
// One list of 64 entries for each of up to five archives. Lists 1 and 2 are not used by the table
// below, where the common archives bring their own, so that the index of a list equals the index
// of its archive row.
TexList Stage40ObjLists[5] = {{Stage40ObjEntries[0], 64},
                              {Stage40ObjEntries[1], 64},
                              {Stage40ObjEntries[2], 64},
                              {Stage40ObjEntries[3], 64},
                              {Stage40ObjEntries[4], 64}};
// These two indexes name rows of the table below and must move with them. Row 3 has a file name
// and a list of its own, which Stage40Start may replace; row 5 is nameless and takes the land's
// list; row 6 stays null as the end.
constexpr int Stage40UvArchive = 3;
constexpr int Stage40LandArchive = 5;
TexArchivePair Stage40ObjArchives[] = {{"objtex_stg40", &Stage40ObjLists[0]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx40_uv", &Stage40ObjLists[3]},
                                       {"levupdai_tmtex", &Stage40ObjLists[4]},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
TexListEntry Stage40BgEntries[64] = {};
TexList Stage40BgList = {{Stage40BgEntries, 64}};
// Row 0 is the stage's own background archive, row 1 receives the land's list at the start, and
// row 2 ends the table.
TexArchivePair Stage40BgArchives[] = {{"bgtex40", &Stage40BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

// A missing list is reported and returned as null, and the caller decides what to do: the
// scrolling land falls back to a list of the stage's own, while the land's slot simply stays null.
TexList* Stage40LandTexList(const char* name) {
    auto* list = static_cast<TexList*>(DataDllLookupTexList(name));
    if (!list) RuntimeDiagnostic("Stage 40: the data library holds no \"%s\".\n", name);
    return list;
}

const LightEntry Stage40LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage40LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

const SeDescriptor Stage40SeDescriptors[Stage40SeRows] = {
    {5, 0, 0, 0, 800}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0},   {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0},
    {5, 5, 0, 0, 0},   {5, 6, 0, 0, 0}, {5, 7, 0, 0, 800}, {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0},
    {6, 0, 0, 0, 0},   {6, 1, 0, 0, 0}, {6, 2, 0, 0, 0},
};

// The stage's motion for slot 86 (program data: 62 nodes, 16 frames).
KwMotion Stage40Motion = {nullptr, 16, 0, 0, 0};
// Slot -1 ends the table. Start and end pass the same table, so what is registered is also what is
// released.
const StageMotionRow Stage40Motions[] = {{Stage40MotionSlot, 62, &Stage40Motion}, {-1, 0, nullptr}};

// Six zones and an end row. They are filled in at the start because the nodes belong to the
// stage's model set, which is fetched there.
KillZoneRow Stage40Zones[7] = {};

} // namespace

const ObjectList Stage40ObjectList = {Stage40ObjectRows, Stage40Rows};
const SeTable Stage40SeTable = {Stage40SeRows, Stage40SeDescriptors};
FogFile Stage40Fog = {};

// Hands out the list itself rather than its contents, so the pointer is the same before and after
// the textures are loaded.
KwTexList* Stage40ObjectTexList() { return &Stage40ObjLists[0]; }

// Walks a list that ends with a null pointer and returns how many paths it changed; a null list
// gives 0. Paths of kinds 1, 0 and 1 give 2, and the middle one keeps the control it had.
int Stage40PathsRailed(PathData** paths) {
    // The library holds no code: every rail path of the stage's list (kind 1)
    // gets the grind-rail control here.
    int railed = 0;
    for (PathData** p = paths; p && *p; ++p) {
        // Other kinds are passed over, so whatever control they came with is left as it is.
        if (PathKind(*p) != 1) continue;
        (*p)->control = PathCtrlOrientedUp;
        ++railed;
    }
    return railed;
}

void Stage40Register() { ModuleRegister("stg40", &Stage40Record, Stage40Select); }

void Stage40Select() { ModuleRecordSet(&Stage40Record); }

// Two-player mode draws 500 less far. The mode is read when the stage starts, so the value handed
// to the land does not follow a later change of mode.
float Stage40DrawDistance() { return TwoPlayerMode ? 3000.0f : 3500.0f; }

// Brings the stage up: the land first, then the texture tables and their load, then the placement,
// and after that paths, background, fall zones and hooks. Several steps fill a table that the next
// call reads, so they cannot be swapped freely. Missing texture lists, paths or a background task
// do not stop the start; the part that depends on them is skipped or replaced.
void Stage40Start() {
    // The draw distance goes in before the land is handed over: the hand-over
    // copies the header.
    StageLandStart(40, Stage40DrawDistance(), true);
    LandBlockMapLoad("PURSANE.BMP", Stage40BlockColours, Stage40BlockRows, &Stage40BlockOrigin, &Stage40BlockCell);
    TexList* uv = Stage40LandTexList("texlist_landtx40_uv");
    // This row has a file name, so its archive is loaded and needs a list to go into. Without the
    // library's list the stage's own empty one is put back, which also replaces a pointer left
    // from an earlier start.
    Stage40ObjArchives[Stage40UvArchive].list = uv ? uv : &Stage40ObjLists[Stage40UvArchive];
    // Without the land's list the nameless entry ends the archive lists.
    TexList* land = Stage40LandTexList("texlist_landtx40");
    // Both tables get the same pointer, and both must have it before StageTexturesLoad reads them.
    Stage40ObjArchives[Stage40LandArchive].list = land;
    Stage40BgArchives[1].list = land;
    StageTexturesLoad(Stage40ObjArchives, ObjectTexGroups(), Stage40BgArchives, nullptr);
    // No file names are given here, unlike stage 39, which names its own pair of placement files.
    StagePlacementStart(&Stage40ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage40LightA, Stage40LightB, "stg40_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("p_ursan.adx");
    // The rail control has to be in the paths before the path manager takes them over. If the
    // library holds no such list, neither step runs.
    if (PathData** paths = DataDllLookupPathList("pathList0040")) {
        Stage40PathsRailed(paths);
        PathManagerInit(paths);
    }
    // The created task comes with the display only, so the update, the sorted display and the
    // destructor are added by hand. If no task could be made, Stage40BgTask is left untouched.
    if (Task* bg = StageBackgroundCreate(Stage40BgDisplay)) {
        bg->exec = Stage40BgExec;
        bg->displaySorted = Stage40BgSortedDisplay;
        bg->destructor = Stage40BgExecFree;
        Stage40BgTask = bg;
    }
    // Taken by reference because the zone table keeps pointers into it: a local copy would leave
    // all six rows dangling once this function returns.
    Stage40ModelSet& models = Stage40Models();
    for (int i = 0; i < 6; ++i) Stage40Zones[i] = {0x3FFFFu, &models.fallZones[i].node};
    // The null row must be in place before StageFallDeathStart gets the table, as no count is
    // passed along.
    Stage40Zones[6] = {0, nullptr};
    StageFallDeathStart(Stage40Zones);
    StageMotionsRegister(Stage40Motions);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // Fog is enabled either way, but its mode, range and colour are only sent on when nothing has
    // locked them. The values are the ones already held in the settings.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(40, true);
    StageModuleHooksFill();
    FogtaskManCreate("stg40_fog.bin", &Stage40Fog);
    StageSoundBankLoad("se_ac_pu.mlt", &Stage40SeTable);
    // Assigned to a global that the crash effect shares with other stages, so each stage that
    // wants its own tuning has to set it at its start.
    EfCrash3DTuning = Stage40CrashTuning;
}

// Takes down what the start built. The hooks come off with the same functions that were installed.
void Stage40End() {
    StageFogEnd();
    StageHintsEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Uses the same tables as the load. Their land rows still point at the land's list, so this
    // comes before StageLandEnd.
    StageTexturesRelease(Stage40ObjArchives, ObjectTexGroups(), Stage40BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    // The block map was loaded after the land was started, and it is freed only after the land has
    // ended.
    LandBlockMapFree();
    StageMotionsRelease(Stage40Motions);
}
