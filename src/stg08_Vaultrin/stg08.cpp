// Stage 08's module: the record, the 85-row object list, the start and end,
// the per-frame hook (group switches, timed voices, fall-out) and the
// background task that keeps the clear colour, picks the fog record and draws
// the safe cards for a camera on the lower floor.
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwDrawState.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/DrawQueueLand.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <array>
#include <vector>

// The stage's life runs through three functions in the record: Stage08Start builds it,
// VaultrinHook steps it and Stage08End takes it down. Start fills table rows that are only known
// at run time just before handing those tables on, and End removes the hooks and restores the land
// flags that Start changed. Between them the background task reads a fog bit written elsewhere and
// points the fog at one of two records. For two players the land table is edited in place, which
// is why its old flags are saved here.
ModuleRecord Stage08Record = {{'S', 'T', 'G', '0', '8', ' ', ' ', ' '}, 0, Stage08Start, Stage08End, VaultrinHook};

// The current switch group, 0 to 2. Its switch is SwitchTable[group + 1], one slot higher.
std::int32_t VaultrinActiveGroup = 0;
// Set by Stage08Start and cleared by the task's own destructor. Its subMode holds the fog bit, so
// code outside the task must test the pointer first.
Task* VaultrinBgTask = nullptr;
// Lasers take their flicker phase from its lowest bit. Stage08Start sets it to 0, so the phases
// come out the same for the same order of creation.
std::uint32_t VaultrinLaserCounter = 0;
// Record A is the usual fog; B is used while the fog bit is set.
FogFile VaultrinFogA = {};
FogFile VaultrinFogB = {};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
// Every row of this stage clips by its own squared distance (90000 unless marked).
constexpr float D = 90000.0f;

// The array's size is Stage08ObjectRows, the same count the list hands out: too many rows do not
// compile, and too few would leave zeroed rows at the end that still count. Distances are squares,
// so 90000 means 300 and the laser's 1440000 means 1200.
constexpr ObjectListRow Stage08Rows[Stage08ObjectRows] = {
    {W2, 2, 0x0001, D, Ring, "RING"},
    {W2, 2, 0x0021, D, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0021, D, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0001, D, SpringExec, "SPRA"},
    {W2, 2, 0x0001, D, SpringBExec, "SPRB"},
    {W2, 2, 0x0001, D, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0001, D, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0001, D, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0001, D, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0001, D, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0031, D, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0031, D, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0031, D, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0001, D, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0001, D, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0085, D, ObjectGem, "GEM"},
    {W2, 2, 0x0001, 360000.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0001, 250000.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0001, D, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0001, 360000.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0001, 360000.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0001, D, ObjectRocketLauncher, "ROCKET"},
    {W6, 2, 0x0001, D, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0001, 250000.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0001, D, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0001, 62500.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0001, D, WeightPresserExec, "SSS"},
    {W2, 2, 0x0001, 360000.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0001, D, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0001, D, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0001, D, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0001, 40000.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0001, D, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0001, D, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0001, D, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0001, 360000.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0001, D, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 640000.0f, PedestalInit, "GRBDAI"},
    {W6, 2, 0x0001, D, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0005, D, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0001, D, DoorInit, "KDDOOR"},
    {W2, 2, 0x0031, D, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0021, D, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0021, D, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0001, D, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0001, D, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0001, D, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0001, D, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0001, D, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0001, D, ColliWallExec, "CWALL"},
    {W2, 2, 0x0001, D, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0001, D, MODMOD, "MODMOD"},
    {W2, 2, 0x0001, D, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, D, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0001, 360000.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0001, D, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0005, D, YolmExec, "E YOLM"},
    {W2, 2, 0x0005, D, QevExec, "E QEV"},
    {W2, 2, 0x0005, D, OvExec, "E OV"},
    {W2, 2, 0x0005, D, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0001, 1000000.0f, ObjectWvPanelArea, "PANELAREA"},
    {W2, 2, 0x0001, 1440000.0f, ObjectWvLazer, "LAZER"},
    {W2, 2, 0x0001, 640000.0f, ObjectWvTank, "TANK"},
    {W2, 2, 0x0001, D, ObjectWvBombe, "BOMBE"},
    {W6, 2, 0x0005, D, ObjectWvCashbox, "CASHBOX"},
    {W2, 2, 0x0001, 250000.0f, ObjectWvFun, "FUN"},
    {W2, 2, 0x0001, 1000000.0f, ObjectWvWind, "WIND"},
    {W2, 2, 0x0001, 40000.0f, RangeCheckOnlyObject, "REDLAMP"},
    {W2, 2, 0x0001, 40000.0f, ObjectWvLight, "LIGHT"},
    {W6, 2, 0x0001, 640000.0f, ObjectWvCont, "CONT"},
    {W3, 2, 0x0001, D, ObjectWvPic, "PIC"},
    {W2, 2, 0x0001, 360000.0f, ObjectWvFogSw, "FOGSW"},
    {W2, 2, 0x0001, D, ObjectWvMoney, "MONEY"},
    {W2, 2, 0x0005, D, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, D, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0005, 40000.0f, GoldExec, "E GOLD"},
    {W6, 2, 0x0001, 1000000.0f, ObjectWvDobjf, "DOBJF"},
    {W2, 2, 0x0001, 1000000.0f, ObjectWvWind2, "WIND2"},
    {W2, 2, 0x0031, D, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, D, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, D, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, D, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, D, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W6, 2, 0x0001, 1000000.0f, ObjectWvStage, "STAGE"},
};

// The archives: the stage's objects, the common effects and objects, then the
// land's own list (linked, not loaded), then the end row.
TexArchivePair Stage08Archives[] = {{"objtex_stg08", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// Index of the row whose list Stage08Start fills in while its name stays null. A row added ahead
// of it in Stage08Archives must move this number too.
constexpr int Stage08LandArchive = 3;

constexpr LightEntry Stage08LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage08LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The fall-death zone table: one row for every character, its model given at
// the start; the hook's fall-out below -1100 ends a fall the zone misses.
KillZoneRow Stage08Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0, 1, 2, 3 and 51; bank 6 cues 0 and 1.
const SeDescriptor Stage08SeRows[7] = {{5, 0, 0, 0, 0},  {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                       {5, 51, 0, 0, 0}, {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}};
// The 7 is written out by hand and must match the number of rows.
const SeTable Stage08SeTable = {7, Stage08SeRows};

// The stage's player motion (62 nodes) is stage data: the row keeps its slot
// and node count; the motion comes with the stage's files.
StageMotionRow Stage08MotionRows[2] = {{VaultrinMotionSlot, VaultrinMotionNodes, nullptr}, {-1, 0, nullptr}};

PathData* Stage08NoPaths[1] = {nullptr};

// The hunt: the common 148 hiding places and eight closed paths, each a small
// square round a spot of the vault (four points, 160 long).
constexpr std::array<HintRow, HuntPlaceRows + 1> VaultrinHintTable = HuntPlaceHintTable();
// Filled by StageHuntHintsStart and given back by StageHuntHintsEnd, which also runs before each
// new load.
HintFile* VaultrinHuntHints = nullptr;
// Half the side of a path square. The side is 40 and four sides make the 160 written in
// VaultrinPaths, so a change here must change those lengths too.
constexpr float P = 20.0f;
// Four spots, at x and z of (0, 0), (300, 0), (0, 300) and (-300, 0), each used twice: at height 5
// and again 300 lower, at -295.
constexpr float VaultrinPathPoints[VaultrinHuntPathCount][4][3] = {
    {{-P, 5, -P}, {P, 5, -P}, {P, 5, P}, {-P, 5, P}},
    {{300 - P, 5, -P}, {300 + P, 5, -P}, {300 + P, 5, P}, {300 - P, 5, P}},
    {{-P, 5, 300 - P}, {P, 5, 300 - P}, {P, 5, 300 + P}, {-P, 5, 300 + P}},
    {{-300 - P, 5, -P}, {-300 + P, 5, -P}, {-300 + P, 5, P}, {-300 - P, 5, P}},
    {{-P, -295, -P}, {P, -295, -P}, {P, -295, P}, {-P, -295, P}},
    {{300 - P, -295, -P}, {300 + P, -295, -P}, {300 + P, -295, P}, {300 - P, -295, P}},
    {{-P, -295, 300 - P}, {P, -295, 300 - P}, {P, -295, 300 + P}, {-P, -295, 300 + P}},
    {{-300 - P, -295, -P}, {-300 + P, -295, -P}, {-300 + P, -295, P}, {-300 - P, -295, P}}};
constexpr StagePath VaultrinPaths[VaultrinHuntPathCount] = {
    {0, 4, 160.0f, VaultrinPathPoints[0]}, {0, 4, 160.0f, VaultrinPathPoints[1]},
    {0, 4, 160.0f, VaultrinPathPoints[2]}, {0, 4, 160.0f, VaultrinPathPoints[3]},
    {0, 4, 160.0f, VaultrinPathPoints[4]}, {0, 4, 160.0f, VaultrinPathPoints[5]},
    {0, 4, 160.0f, VaultrinPathPoints[6]}, {0, 4, 160.0f, VaultrinPathPoints[7]}};
// Ends in null, though StagePathTable is given the count as well; a new path needs both
// VaultrinHuntPathCount and an entry here.
const StagePath* const VaultrinPathList[VaultrinHuntPathCount + 1] = {
    &VaultrinPaths[0], &VaultrinPaths[1], &VaultrinPaths[2], &VaultrinPaths[3],
    &VaultrinPaths[4], &VaultrinPaths[5], &VaultrinPaths[6], &VaultrinPaths[7], nullptr};

// The stage's look of the gem pieces: its own model, spinning 192 a frame and
// bobbing by 1.0 at 384 a frame.
GemStyleRecord VaultrinGemLook() {
    // Starting from the default record keeps the fields not set below. With 65536 units to a turn,
    // 192 a frame is a turn in about 341 frames, and 384 a bob in about 171.
    GemStyleRecord look = GemStyleDefault();
    look.flags = 0;
    look.spinStep = 192;
    look.bobAmplitude = 1.0f;
    look.bobSpeed = 384;
    return look;
}

// The land table's flags before the two-player marking.
LandTable* VaultrinMarkedTable = nullptr;
// Entry i holds the old flags of the marked table's entry i. It means something only while
// VaultrinMarkedTable is set.
std::vector<std::uint32_t> VaultrinSavedLandFlags;

} // namespace

const ObjectList Stage08ObjectList = {Stage08ObjectRows, Stage08Rows};

// Stage08Select is handed over, not called, so registering alone does not make this record the
// current one.
void Stage08Register() { ModuleRegister("stg08", &Stage08Record, Stage08Select); }

void Stage08Select() { ModuleRecordSet(&Stage08Record); }

void VaultrinMotionsRegister() { StageMotionsRegister(Stage08MotionRows); }

void VaultrinMotionsUnregister() { StageMotionsRelease(Stage08MotionRows); }

void VaultrinSwitchGroup(std::int32_t& active) {
    for (int i = 0; i < 3; ++i)
        if (i != active && (SwitchTable[i + 1] & 1u)) active = i;
    // Afterwards exactly one of the three slots has bit 0 set, and all three have bit 1; higher
    // bits are kept. With active 1 the low two bits of slots 1, 2 and 3 read 2, 3 and 2. active
    // must lie within 0 to 2 for this to hold.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t& s = SwitchTable[i + 1];
        s = static_cast<std::uint8_t>((s & ~1u) | (i == active ? 1u : 0u) | 2u);
    }
}

// Returns a voice number, or -1 for silence. The opening voice 2019 comes at frame 10; the rest
// need frame 0 of their second: 1:00 gives 2020, 4:00 gives 2023 and 4:55 gives 2024. The match is
// exact, so a time that is stepped over stays silent. Without minuteGate only the opening voice is
// left.
int VaultrinTimedVoice(int minutes, int seconds, int frames, bool minuteGate) {
    if (minutes == 0 && seconds == 0 && frames == 10) return 2019;
    if (!minuteGate || frames != 0) return -1;
    if (seconds == 0 && minutes >= 1 && minutes <= 4) return 2019 + minutes;
    if (minutes == 4 && seconds == 55) return 2024;
    return -1;
}

// A height exactly at VaultrinFloorY counts as the lower floor for camera and piece alike, so two
// things on the line are on the same floor.
bool VaultrinOtherFloor(float cameraY, float pieceY) {
    return (cameraY <= VaultrinFloorY && pieceY > VaultrinFloorY) ||
           (cameraY > VaultrinFloorY && pieceY <= VaultrinFloorY);
}

float VaultrinCameraY() {
    // A screen number outside the view table falls back to screen 0, and a missing view gives
    // height 0, so callers always get a number to compare.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    return view ? view->pos.y : 0.0f;
}

void VaultrinLandMarkLowerFloor(LandTable* table) {
    // Undoing an earlier marking first matters: marking twice in a row would otherwise save the
    // changed flags as the old ones.
    VaultrinLandRestore();
    // Play keeps to the low hall: its land picks its point lights from a
    // band that starts nearer its floor.
    EpBandLightRaise = VaultrinTwoPlayerLightRaise;
    // The light raise is already set at this point, so it applies even when there is no table to
    // mark. VaultrinLandRestore takes it back in that case too.
    if (!table || !table->entries || table->entryCount <= 0) return;
    VaultrinMarkedTable = table;
    VaultrinSavedLandFlags.resize(static_cast<std::size_t>(table->entryCount));
    for (int i = 0; i < table->entryCount; ++i) {
        LandEntry& e = table->entries[i];
        VaultrinSavedLandFlags[static_cast<std::size_t>(i)] = e.flags;
        const bool lower = e.centre.y <= VaultrinFloorY;
        // Entries with either of the two high bits show their floor in bit 0; the others show it
        // in LandFlagDrawn, unless 0x200 is set, which leaves them as they are. In both cases the
        // bit is set for a centre at or below VaultrinFloorY and cleared above it. The flags were
        // saved first for each entry, changed or not.
        if (e.flags & 0x60000000u) {
            e.flags = lower ? (e.flags | 1u) : (e.flags & ~1u);
        } else if (!(e.flags & 0x200u)) {
            e.flags = lower ? (e.flags | LandFlagDrawn) : (e.flags & ~LandFlagDrawn);
        }
    }
    // The queued land keeps its own copy of the flags it draws by.
    EpLandRecordFlagsRefresh(table);
}

// The table belongs to the data library and outlives the stage: the next
// start must find it as it was.
void VaultrinLandRestore() {
    EpBandLightRaise = EpBandLightRaiseDefault;
    if (VaultrinMarkedTable && VaultrinMarkedTable->entries) {
        // The smaller of the two counts keeps the loop inside both the table and the saved flags.
        const int n = std::min<int>(VaultrinMarkedTable->entryCount, static_cast<int>(VaultrinSavedLandFlags.size()));
        for (int i = 0; i < n; ++i) VaultrinMarkedTable->entries[i].flags = VaultrinSavedLandFlags[static_cast<std::size_t>(i)];
        EpLandRecordFlagsRefresh(VaultrinMarkedTable);
    }
    // With the pointer cleared, a second call only sets the light raise again, so the function can
    // be called when nothing is marked.
    VaultrinMarkedTable = nullptr;
    VaultrinSavedLandFlags.clear();
}

void VaultrinBgExec(Task* task) {
    kwSetClearColor(0x82, 0x82, 0x5A);
    // During clock frames 0 to 4 the bit is cleared just before it is read below, so the stage
    // opens with record A whatever a fog switch wrote.
    if (ClockFrameCount < 5) task->work->subMode &= static_cast<std::uint8_t>(~VaultrinFogBit);
    // The fog manager comes with the hook's first update: nothing to point
    // at the records before it.
    if (!FogManagerTask) return;
    // There is no second record and no blend, so a change of the bit swaps the fog from one frame
    // to the next.
    FogCurrent.a = (task->work->subMode & VaultrinFogBit) ? &VaultrinFogB : &VaultrinFogA;
    FogCurrent.b = nullptr;
    FogCurrent.blend = 0.0f;
}

void VaultrinBgDisplay(Task*) {
    // VaultrinCameraY reads the screen being drawn, so with two screens each decides for itself
    // whether the cards appear.
    if (VaultrinCameraY() <= VaultrinFloorY) CashboxCardDraw();
}

void VaultrinBgDestruct(Task* task) {
    // Each pointer is cleared only if it still names this task; one that already points to another
    // background task is left alone.
    if (VaultrinBgTask == task) VaultrinBgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

void Stage08Start() {
    VaultrinLaserCounter = 0;
    CashboxCardTableClear();
    StageLandStartAs(8, {3000.0f, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx08"));
    if (!land) RuntimeDiagnostic("Stage 8: the data library holds no \"texlist_landtx08\".\n");
    // Both lists must be in their rows before StageTexturesLoad walks them. A missing land list is
    // reported, but the start goes on with a null list in that row.
    Stage08Archives[0].list = VaultrinTexListEntry();
    Stage08Archives[Stage08LandArchive].list = land;
    StageTexturesLoad(Stage08Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage08ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage08LightA, Stage08LightB, "stg08_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(Stage08Music);
    PathManagerInit(Stage08NoPaths);
    // If the task cannot be made, the start carries on without it: the clear colour, the choice of
    // fog record and the cards are then not handled.
    if (Task* bg = StageBackgroundCreate(VaultrinBgDisplay)) {
        bg->exec = VaultrinBgExec;
        bg->destructor = VaultrinBgDestruct;
        if (!VaultrinBgTask) VaultrinBgTask = bg;
    }
    // The model is not known when the table is built, so it is filled in before
    // StageFallDeathStart is given the rows.
    Stage08Zones[0].model = VaultrinFallZone();
    StageFallDeathStart(Stage08Zones);
    VaultrinMotionsRegister();
    // Stage08End removes each of these four with the same function it is installed with here; a
    // hook added to one list needs its partner in the other.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    FogFileLoad("stg08_fog.bin", &VaultrinFogA);
    FogFileLoad("stg08_fogB.bin", &VaultrinFogB);
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHintsStart(8, true);
    StageModuleHooksFill();
    CurrentHintTable = VaultrinHintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    StageHuntHintsEnd(&VaultrinHuntHints);
    StageHuntHintsStart(8, &VaultrinHuntHints);
    StageHuntLookSet(VaultrinGemLook());
    StagePathTable = {VaultrinHuntPathCount, VaultrinPathList};
    StageSoundBankLoad("se_ac_wv.mlt", &Stage08SeTable);
    WhiteBreathCreate(0);
    if (TwoPlayerMode) {
        WhiteBreathCreate(1);
        // This edits the library's own table, so the flags stay changed until VaultrinLandRestore.
        // A null result from the lookup is accepted and marks nothing.
        VaultrinLandMarkLowerFloor(DataDllLookupLandTable("objLandTable0008"));
    }
}

void Stage08End() {
    // The flags go back before StageLandEnd closes the land, because restoring them also refreshes
    // the queued land's copies.
    VaultrinLandRestore();
    StageHuntLookRestore();
    StageHintsEnd();
    StageFogEnd();
    StageHuntHintsEnd(&VaultrinHuntHints);
    StagePathTable = {-1, nullptr};
    CurrentHintTable = nullptr;
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    // Takes the same archive rows and texture groups as the load in Stage08Start, including the
    // land row filled there.
    StageTexturesRelease(Stage08Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    VaultrinMotionsUnregister();
    CashboxCardTableClear();
    // The background task set the vault's colour directly; the screens after
    // the stage clear to black again.
    kwSetClearColor(0, 0, 0);
}

std::int32_t VaultrinHook() {
    // Comes first so that the fog manager is there for the background task, which leaves the fog
    // records alone without it.
    FogtaskManCreateEmpty();
    VaultrinSwitchGroup(VaultrinActiveGroup);
    // The timed voices belong to a single player in mission 0 outside the demo. The switch groups
    // above and the fall-out check below run in every mode.
    if (!TwoPlayerMode && MissionNumber == 0 && !DemoMode) {
        const int voice = VaultrinTimedVoice(PlayTime.minutes, PlayTime.seconds, PlayTime.frames, true);
        if (voice >= 0) VoiceRequest(0, voice);
    }
    StageFallOutCheck(VaultrinFallOutY);
    return 0;
}
