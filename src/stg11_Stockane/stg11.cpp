// Stage 11's module: start and end in the order of the stage frame with the
// stage's values, the background task (head lamp, alarm lights, siren and the
// opening voice), the shutter manager that holds the alarm state, the light
// bombs explosions leave, the stage motion and the object list.
#include "src/stg11_Stockane/Stage11.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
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
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/stg55/LightBomb.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <cmath>

// Selecting the stage makes this record current. It carries the start, end and per-frame functions
// defined further down.
ModuleRecord Stage11Record = {{'S', 'T', 'G', '1', '1', ' ', ' ', ' '}, 0, Stage11Start, Stage11End, Stage11Exec};

std::uint32_t StockaneSpecialLighting = 0;
// Stage11Start fills this only when it is empty, and StockaneBgDestruct empties it again only for
// the task it names.
Task* StockaneBgTask = nullptr;
// Filled on demand by ShutManCreate and emptied by the manager's own destructor, so a non-null
// handle means the alarm flags exist.
Task* ShutManHandle = nullptr;
FogFile StockaneFog = {};
FogFile StockaneFogB = {};

namespace {

// Masks of the work blocks a task gets beside its plain one. All four include TaskWithWork, so
// each placed object has at least that block.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;


// The array length is fixed by Stage11ObjectRows, the same count the list publishes: a surplus row
// does not compile, but a missing one leaves a zeroed row with a null exec at the end. Some execs
// appear in several rows that differ in their third and fourth values, as QevExec does with 0x4
// and 0, 0x5 and 360000, and 0x5 and 40000.
constexpr ObjectListRow Stage11Rows[Stage11ObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING   "},
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA   "},
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB   "},
    {W2, 2, 0x0, 0.0f, DashPanelExec, "KASOKU "},
    {W14, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x1, 4000000.0f, ObjectSwitch, "SWITCH   "},
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD "},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x4, 0.0f, ObjectGem, "GEM"},
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W6, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {W2, 2, 0x0, 0.0f, PedestalInit, "GRBDAI"},
    {W3, 2, 0x0, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x4, 0.0f, ZuvekExec, "E ZUVEK"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "KSKULL"},
    {W2, 2, 0x0, 0.0f, ObjectBubbleVent, "BUBBLE"},
    {W2, 2, 0x0, 0.0f, ObjectBubbleField, "BUBBLES"},
    {W2, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W6, 2, 0x1, 1000000.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W6, 2, 0x1, 490000.0f, SkElvInit, "ELV"},
    {W2, 2, 0x5, 640000.0f, SkSheltVInit, "SHELTV"},
    {W2, 2, 0x5, 640000.0f, SkSheltHInit, "SHELTH"},
    {W2, 2, 0x0, 0.0f, SkFenceLInit, "FENCEL"},
    {W2, 2, 0x0, 0.0f, SkFenceSInit, "FENCES"},
    {W6, 2, 0x1, 360000.0f, SkBridgeInit, "BRIDGE"},
    {W2, 2, 0x0, 0.0f, SkSirenInit, "SIREN"},
    {W2, 2, 0x0, 0.0f, SkFluoInit, "FLUO"},
    {W2, 2, 0x0, 0.0f, SkCamInit, "CAM"},
    {W6, 2, 0x0, 0.0f, SkMLiftInit, "MLIFT"},
    {W2, 2, 0x0, 0.0f, SkTankInit, "TANK"},
    {W2, 2, 0x0, 0.0f, SkMechaInit, "MECHA"},
    {W2, 2, 0x0, 0.0f, SkSignaInit, "SIGNA"},
    {W2, 2, 0x0, 0.0f, SkBombeInit, "BOMBE"},
    {W2, 2, 0x0, 0.0f, SkRocketMissileInit, "RMISSILE"},
    {W2, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x4, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x1, 3240000.0f, SkLSheltHInit, "LSHELTH"},
    {W2, 2, 0x1, 3240000.0f, SkLSheltVInit, "LSHELTV"},
    {W2, 2, 0x1, 640000.0f, SkSGoalInit, "SGOAL"},
    {W2, 2, 0x5, 360000.0f, YolmExec, "E YOLM_F"},
    {W2, 2, 0x5, 360000.0f, OvExec, "E OV_F"},
    {W2, 2, 0x5, 360000.0f, QevExec, "E QEV_F"},
    {W2, 2, 0x5, 360000.0f, ZuvekExec, "E ZUVEK_F"},
    {W2, 2, 0x5, 40000.0f, YolmExec, "E YOLM_N"},
    {W2, 2, 0x5, 40000.0f, OvExec, "E OV_N"},
    {W2, 2, 0x5, 40000.0f, QevExec, "E QEV_N"},
    {W2, 2, 0x5, 40000.0f, ZuvekExec, "E ZUVEK_N"},
    {W2, 2, 0x1, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x4, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x5, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0, 0.0f, SkSeInit, "SE"},
    {W2, 2, 0x0, 0.0f, SkRocketMissileInit, "MISSILE"},
    {W6, 2, 0x0, 0.0f, PANEL, "PANEL"},
};

// The archives and the lists they load into; the land's own list (linked, not
// loaded) put in by the start, then the end row.
TexArchivePair Stage11Archives[] = {{"objtex_stg11", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// Index of the first null row above. The start writes only this row's list, so the row after it
// still closes the table.
constexpr int Stage11LandArchive = 3;

// The two entries differ only in the value after the first triple, 1.0 here against 0.5 below.
constexpr LightEntry Stage11LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage11LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// The models stay null until Stage11Start fills the first three rows, which must happen before the
// table goes to StageFallDeathStart. The zeroed fourth row is left as it is.
KillZoneRow Stage11Zones[4] = {{0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 10 and 0x33 to 0x35; bank 6 cue 0.
const SeDescriptor Stage11SeRows[15] = {
    {5, 0, 1, 0, 0},    {5, 1, 1, 0, 0},    {5, 2, 1, 0, 0},    {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0},
    {5, 5, 1, 0, 0},    {5, 6, 1, 0, 0},    {5, 7, 1, 0, 0},    {5, 8, 1, 0, 0}, {5, 9, 1, 0, 0},
    {5, 10, 1, 0, 0},   {5, 0x33, 1, 0, 0}, {5, 0x34, 1, 0, 0}, {5, 0x35, 1, 0, 0}, {6, 0, 1, 0, 0}};

// The stage's motion row (slot 86, value 33) from the data library.
const StageMotionRow* StockaneMotionRows() {
    // The rows are looked up anew on each call and may be null, so both callers test the result
    // and then do without stage motion.
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg11");
    if (!rows) RuntimeDiagnostic("Stage 11: the data library holds no \"header_stg11\"; no stage motion.\n");
    return rows;
}

// The shutter manager keeps ShutterFlags in its spare word.
struct ShutManView {
    // Bit 0 records that the opening voice has been dealt with. The other bits are set and read by
    // number through ShutManSet and ShutManTest.
    std::uint32_t flags;
};

// The manager has nothing to do each frame. Its task exists to own the flags, which live exactly
// as long as it does.
void ShutManNoExec(Task*) {}

// A spot light written through the stage-55 light helper: direction and point
// already in view space.
void StockaneSpot(int n, const KwVector& at, const KwVector& direction, float degrees, const float attenuation[3],
                  const float colour[3]) {
    // The helper takes radians, so the degrees are converted here: 35 becomes about 0.611.
    LightSpotApply(n, at, direction, degrees * 3.14159265358979f / 180.0f, true, attenuation, colour);
}

KwVector Normalised(KwVector v) {
    // A zero vector comes back unchanged instead of being divided by its length. For (0, -0.2, 1)
    // the length is about 1.02, giving roughly (0, -0.196, 0.981).
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? KwVector{v.x / l, v.y / l, v.z / l} : v;
}

// The stage frame counter turns the warning lights: the turn of a count and
// a step, masked to 15 bits as the lights were made.
Angle AlarmTurn(std::uint32_t frame, std::int32_t step) {
    // The mask also brings negative products into 0 to 0x7FFF: frame 1 with step -1136 gives
    // 31632, and the value then falls each frame. With step 768, frame 42 gives 32256 and frame 43
    // wraps to 256.
    return static_cast<Angle>((static_cast<std::int32_t>(frame) * step) & 0x7FFF);
}

} // namespace

const ObjectList Stage11ObjectList = {Stage11ObjectRows, Stage11Rows};
// The 15 must match the length of Stage11SeRows.
const SeTable Stage11SeTable = {15, Stage11SeRows};

void Stage11Register() { ModuleRegister("stg11", &Stage11Record, Stage11Select); }

void Stage11Select() { ModuleRecordSet(&Stage11Record); }

std::int32_t Stage11Exec() {
    FogtaskKeepAlive();
    return 0;
}

// With no rows in the data library nothing is registered, and the matching release skips in the
// same way.
void StockaneMotionsRegister() {
    if (const StageMotionRow* rows = StockaneMotionRows()) StageMotionsRegister(rows);
}

// The pointer is not kept from the registration but looked up again, so the data library must
// still hold the rows when the stage ends.
void StockaneMotionsUnregister() {
    if (const StageMotionRow* rows = StockaneMotionRows()) StageMotionsRelease(rows);
}

// ---- The shutter manager ----------------------------------------------------------------------------

void ShutManCreate() {
    // A second call keeps the running manager, and with it the alarm bits already set.
    if (ShutManHandle) return;
    Task* task = TaskCreate(3, ShutManNoExec, "ShutManTask");
    if (!task) return;
    task->work = TaskAllocData1();
    task->auxWork = TaskAllocWork4();
    // If either block is missing the task is given up before its destructor and the handle are
    // set, so no half-built manager can be found through ShutManHandle.
    if (!task->work || !task->auxWork) {
        TaskFree(task);
        return;
    }
    // All alarms start silent, and the clear bit 0 makes the background task consider the opening
    // voice once.
    TaskWorkView<ShutManView>(task->auxWork)->flags = 0;
    task->destructor = ShutManDestruct;
    ShutManHandle = task;
}

void ShutManDestruct(Task* task) {
    // The comparison keeps the end of some other task from wiping the handle of the manager now in
    // use.
    if (ShutManHandle == task) ShutManHandle = nullptr;
}

// Creates the manager on first use and returns null when that fails. The pointer leads into the
// manager's own block, so fetch it afresh for each use, as the functions here do, rather than keep
// it past the task's life.
std::uint32_t* ShutterFlagsWord() {
    if (!ShutManHandle) ShutManCreate();
    if (!ShutManHandle || !ShutManHandle->auxWork) return nullptr;
    return &TaskWorkView<ShutManView>(ShutManHandle->auxWork)->flags;
}

// Without a manager the answer is 1, so a caller sees the bit as set. The bit number must lie
// between 0 and 31.
int ShutManTest(int bit) {
    const std::uint32_t* flags = ShutterFlagsWord();
    if (!flags) return 1;
    return (*flags >> bit) & 1u ? 1 : 0;
}

// Bits are only added here. An alarm is silenced by setting its zone's off bit, not by clearing
// the on bit. Without a manager the request is dropped.
void ShutManSet(int bit) {
    if (std::uint32_t* flags = ShutterFlagsWord()) *flags |= 1u << bit;
}

// Each zone sounds from its on bit until its off bit, and one sounding zone is enough. With A on,
// A off and B on set, the result is true because of B; once B off is set too it is false, and
// setting an on bit again changes nothing.
bool StockaneAlarmSounding(std::uint32_t flags) {
    const auto on = [flags](int bit) { return ((flags >> bit) & 1u) != 0; };
    return (on(ShutBitZoneAOn) && !on(ShutBitZoneAOff)) || (on(ShutBitZoneBOn) && !on(ShutBitZoneBOff));
}

// ---- The background task ----------------------------------------------------------------------------

void StockaneBgExec(Task* task) {
    std::uint32_t* flags = ShutterFlagsWord();
    if (!flags) return;
    // The siren is requested again at each multiple of the period for as long as a zone sounds, so
    // it needs no stop call. An alarm raised between two multiples is first heard at the next one.
    if (StockaneAlarmSounding(*flags) && GameFrameCount % StockaneSirenPeriod == 0)
        SeRequestTimed(5, task->work, 1, 0, StockaneSirenFrames);
    // The bit is set before the clock is tested, so the voice gets a single chance per manager.
    if (!(*flags & 1u)) {
        *flags |= 1u;
        // Only a clock still under ten frames counts as an opening. If the first run finds a later
        // time, the voice is skipped for good.
        if (PlayTime.minutes == 0 && PlayTime.seconds == 0 && PlayTime.frames < 10)
            VoiceRequest(0, StockaneOpeningVoice);
    }
}

void StockaneBgDisplay(Task*) {
    // The current matrix is taken as the view, so this must run while the camera's matrix is the
    // current one.
    const KwMatrix* view = kwGetCurrentMatrix();
    if (PlayerTaskWorks[0]) PlayerLampSpot(view, PlayerTaskWorks[0], -0.05f, 1, 0.00005833333f);
    const std::uint32_t* flags = ShutterFlagsWord();
    KwLightTable& lights = kwLightTable();
    if (!flags || !StockaneAlarmSounding(*flags)) {
        // 0xC covers lights 2 and 3. Both are put out first, then light 3 is switched back on if a
        // bomb owns it.
        lights.mask &= ~0xCu;
        // A light bomb holding slot 3 keeps it.
        if (!LightBombSlotFree(3)) lights.mask |= 0x8u;
        return;
    }
    const float attenuation[3] = {1.0f, 0.00125f, 0.0f};
    {
        // Starting from a copy of the view matrix makes this beam sweep round the world's vertical
        // axis, while its position, given in view space, moves with the camera.
        KwMatrix m = *view;
        const Angle turn = AlarmTurn(GameFrameCount, 768);
        if (turn != 0) kwRotateMatrixY(&m, turn);
        // The beam points about 11 degrees below the horizontal.
        const KwVector d = Normalised({0.0f, -0.2f, 1.0f});
        KwVector direction = {};
        kwTransformVector(&d, &direction, &m);
        const float colour[3] = {1.0f, 0.1f, 0.3f};
        // 100 ahead of the eye and 10 below it: ahead is -z in this view space.
        StockaneSpot(2, {0.0f, -10.0f, -100.0f}, direction, 35.0f, attenuation, colour);
    }
    // Light 3 is also a light-bomb slot: the alarm light yields while a bomb
    // holds it, so neither erases the other.
    if (LightBombSlotFree(3)) {
        // Starting from the identity instead, this beam turns relative to the camera. Its negative
        // step runs it against light 2, and faster.
        KwMatrix m = kwIdentityMatrix();
        const Angle turn = AlarmTurn(GameFrameCount, -1136);
        if (turn != 0) kwRotateMatrixY(&m, turn);
        const KwVector d = Normalised({0.0f, -0.1f, 1.0f});
        KwVector direction = {};
        kwTransformVector(&d, &direction, &m);
        const float colour[3] = {1.0f, 0.3f, 0.1f};
        StockaneSpot(3, {0.0f, -50.0f, 0.0f}, direction, 30.0f, attenuation, colour);
    }
}

void StockaneBgDestruct(Task* task) {
    // All four are put out here, light 3 included even if a bomb holds it, unlike in the display.
    kwLightTable().mask &= ~0x1Eu;  // lights 1 to 4
    // Both pointers are cleared only where they name this task, so a background task created since
    // keeps its place.
    if (StockaneBgTask == task) StockaneBgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

// ---- Light bombs --------------------------------------------------------------------------------------

void StockaneLightBombCreate(const KwVector* position, const KwVector* unused, float strength, float spare) {
    // The light-bomb tasks stand alone at level 3 here (no lamp task above them).
    Task* const parent = LightBombParent;
    // The creation below reads the shared parent, so it is emptied just for that call.
    LightBombParent = nullptr;
    Stage55LightBombCreate(position, unused, strength, spare);
    // The saved parent goes back, so that other users of the shared variable find it unchanged.
    LightBombParent = parent;
}

// ---- Start and end ----------------------------------------------------------------------------------

void Stage11Start() {
    // The options are used without a null test, so stage 11 must have an entry.
    const StageFrameOptions& options = *StageFrameOptionsOf(11);
    // These globals outlive a run of the stage. They are reset before the placement starts, so
    // that no object meets a handle or alarm count from an earlier run.
    for (Task*& elevator : StockaneElevators) elevator = nullptr;
    ShutterCameraHandle = nullptr;
    LargeShutterAlarm = 0;
    StageLandStartAs(11, {3000.0f, 1.0f, true, options.queueCapacity});
    StockaneSpecialLighting = 1;
    LandBlockMapLoad(Stage11BlockMapName, Stage11BlockColours, Stage11BlockRows, &Stage11BlockOrigin,
                     &Stage11BlockCell);
    // A missing list is reported but does not stop the start; the land's row in the archive table
    // then stays null.
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx11"));
    if (!land) RuntimeDiagnostic("Stage 11: the data library holds no \"texlist_landtx11\".\n");
    // Both list pointers must be in the table before StageTexturesLoad reads it. Stage11End passes
    // the same table to the release.
    Stage11Archives[0].list = StockaneTexListEntry();
    Stage11Archives[Stage11LandArchive].list = land;
    StageTexturesLoad(Stage11Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage11ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage11LightA, Stage11LightB, "stg11_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(Stage11Music);
    if (Task* bg = TaskCreate(1, StockaneBgExec, "BgExec")) {
        bg->work = TaskAllocData1();
        // The siren request passes this work block on, so a task without one is freed and the
        // stage runs without head lamp, alarm lights, siren and opening voice.
        if (!bg->work) {
            TaskFree(bg);
        } else {
            if (!StockaneBgTask) StockaneBgTask = bg;
            bg->display = StockaneBgDisplay;
            bg->destructor = StockaneBgDestruct;
        }
    }
    // Only the first three rows get a model; the loop must not reach the fourth.
    for (int i = 0; i < 3; ++i) Stage11Zones[i].model = StockaneFallZone(i);
    StageFallDeathStart(Stage11Zones);
    StockaneMotionsRegister();
    // Each of these three hooks has its matching removal in Stage11End, so a hook added here needs
    // one there too.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    // The two fog records are read; the start applies neither.
    FogFileLoad("stg11_fog.bin", &StockaneFog);
    FogFileLoad("stg11_fogB.bin", &StockaneFogB);
    EfObjLightCreate();
    StageHintsStart(11, true);
    StageSoundBankLoad("se_ac_bo.mlt", &Stage11SeTable);
    StageModuleHooksFill();
    StageSmokeStart(options);
    // From here on, explosions that go through the hook leave their light through
    // StockaneLightBombCreate.
    LightBombHook = StockaneLightBombCreate;
}

void Stage11End() {
    // The hook is emptied only if it still holds this stage's function, so another owner's entry
    // survives.
    if (LightBombHook == StockaneLightBombCreate) LightBombHook = nullptr;
    StageHintsEnd();
    LandBlockMapFree();
    EfObjLightFree();
    StageFogEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // The table and texture groups must be the ones the start loaded with.
    StageTexturesRelease(Stage11Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    StockaneMotionsUnregister();
    // The background task and the shutter manager are not freed in this function; their
    // destructors clear the handles when the tasks go.
    StockaneSpecialLighting = 0;
}
