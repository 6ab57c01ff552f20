// Stage 34's module: start, end, the first frame that opens the stage, the
// per-frame work after it, the section clip and the music watcher.
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Enemy/vorra/Vorra.h"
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
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SoundBank.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg13_Lorneck/NoControlZone.h"

#include <cmath>

// The name field is exactly eight characters, padded with spaces and without a terminating zero.
// Start and End bracket the stage, and Exec does the work between them.
ModuleRecord Stage34Record = {{'S', 'T', 'G', '3', '4', ' ', ' ', ' '}, 0, Stage34Start, Stage34End, Stage34Exec};

// All ones means no section has been chosen yet. Start and End both return to this value, and
// BgClip narrows it to a single bit.
std::uint32_t VisibleBlockBits = 0xFFFFFFFFu;
std::uint32_t PreviousBlockBits = 0xFFFFFFFFu;
std::intptr_t Stage34WatcherMarker = 0;
std::uint8_t Stage34GuideShown = 0;

namespace {

constexpr std::uint8_t W = TaskWithWork;
constexpr std::uint8_t WE = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WEA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr std::uint8_t WV = TaskWithWork | TaskWithVelocityWork;

// The bound is written out, so a removed row would leave a zeroed one with a null routine at the
// end instead of failing to compile. Change the 83 here and in Stage34ObjectList together.
constexpr ObjectListRow Stage34Rows[83] = {
    {W, 2, 0x0010, 0.0f, Ring, "RING   "},
    {W, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W, 2, 0x0000, 0.0f, SpringExec, "SPRA   "},
    {W, 2, 0x0000, 0.0f, SpringBExec, "SPRB   "},
    {W, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {WE, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP   "},
    {W, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU "},
    {WEA, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH   "},
    {W, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX   "},
    {W, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR   "},
    {W, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {WE, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {WE, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W, 2, 0x0000, 0.0f, SearchBoxExec, "SCHBOX"},
    {W, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {WV, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {WV, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W, 2, 0x0002, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {WV, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {WE, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {WE, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {WE, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W, 2, 0x0000, 0.0f, MODMOD, "MODMOD "},
    {W, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {WE, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W, 2, 0x0004, 0.0f, GhostExec, "E GHOST"},
    {W, 2, 0x0004, 0.0f, SaruExec, "E SARU"},
    {W, 2, 0x0004, 0.0f, E1000Exec, "E 1000"},
    {W, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W, 2, 0x0004, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W, 2, 0x0000, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W, 2, 0x0000, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W, 2, 0x0001, 1000000.0f, ElePilInit, "ELEPIL"},
    {W, 2, 0x0001, 1000000.0f, ElePil2Init, "ELEPIL2"},
    {WEA, 2, 0x0001, 360000.0f, BlockInit, "BLOCK"},
    {WEA, 2, 0x0001, 360000.0f, Block2Init, "BLOCK2"},
    {W, 2, 0x0001, 1000000.0f, ShutterInit, "SHUTTER"},
    {WE, 2, 0x0001, 1000000.0f, StepInit, "STEP"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {WE, 2, 0x0000, 0.0f, LazerInit, "LAZER"},
    {WE, 2, 0x0001, 1000000.0f, StepBInit, "STEPB"},
    {W, 2, 0x0002, 0.0f, BlSwitchInit, "BL SWITCH"},
    {W, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W, 2, 0x0005, 562500.0f, VorraExec, "E VORRA"},
    {W, 2, 0x0005, 562500.0f, PathVorraExec, "E PATHVORRA"},
    {W, 2, 0x0001, 1000000.0f, NOINPCOL, "NOINPCOL"},
};

// The archives and the lists they load into.
constexpr int Stage34ObjArchiveCount = 7;
TexListEntry Stage34ObjEntries[Stage34ObjArchiveCount][64] = {};
// Each list offers only the given number of its row's 64 entries: 16 and 8 for the two water
// archives, 13 for the last. The water accessors below return lists 4 and 5 by index, so the order
// matters.
TexList Stage34ObjLists[Stage34ObjArchiveCount] = {
    {Stage34ObjEntries[0], 64}, {Stage34ObjEntries[1], 64}, {Stage34ObjEntries[2], 64}, {Stage34ObjEntries[3], 64},
    {Stage34ObjEntries[4], 16}, {Stage34ObjEntries[5], 8},  {Stage34ObjEntries[6], 13}};
// Not const, because Start writes the land's list into the row at index Stage34ObjArchiveCount,
// the first one with a null name. A new archive must go before that row and raise the count;
// otherwise the land's list would replace a real archive's list. The last row stays null to end
// the array.
TexArchivePair Stage34ObjArchives[] = {{"objtex_stg34", &Stage34ObjLists[0]},
                                             {"objtex_bz_common", &Stage34ObjLists[1]},
                                             {"efftex_common", &EffectCommonTexList},
                                             {"objtex_common", &ObjectCommonTexList},
                                             {"stg34_water", &Stage34ObjLists[4]},
                                             {"stg34_water2", &Stage34ObjLists[5]},
                                             {"bz_poison", &Stage34ObjLists[6]},
                                             // The land's own list, linked and not loaded again.
                                             {nullptr, nullptr},
                                             {nullptr, nullptr}};
TexListEntry Stage34BgEntries[64] = {};
TexList Stage34BgList = {{Stage34BgEntries, 64}};
const TexArchivePair Stage34BgArchives[] = {{"bgtex34", &Stage34BgList}, {nullptr, nullptr}};

const LightEntry Stage34LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry Stage34LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The stage bank's descriptors: the stage's effects on cue sheet 5.
const SeDescriptor Stage34SeRows[24] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0},
    {5, 18, 1, 0, 0}, {5, 19, 1, 0, 0}, {5, 20, 1, 0, 0}, {5, 21, 1, 0, 0}, {5, 22, 1, 0, 0}, {5, 23, 1, 0, 0}};
// The count repeats the array bound above; keep the two equal when adding effects.
const SeTable Stage34SeTable = {24, Stage34SeRows};

// The objects' own lists, the shared effects' and the rings' lists, then the
// stage's object texture lists (a null-ended array of the data library),
// linked to every archive above; the group array ends with a null entry.
TexList* const* Stage34ObjGroups[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Every character leaving the course over one of the four fall zones misses.
constexpr std::uint32_t Stage34ZoneFlags = 0x803FFFFu;
constexpr const char* Stage34ZoneNames[4] = {"object_stg34_fallzone1", "object_stg34_fallzone2",
                                             "object_stg34_fallzone3", "object_stg34_fallzone4"};
// One row more than there are zone names, so a null row remains at the end even when all four
// zones are found.
KillZoneRow Stage34Zones[5] = {};

// The stage's two motions (program data: 62 nodes without keys, so a player
// posed by one holds the pose it has), 16 and 32 frames.
struct Stage34MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
// Both motions below point at this one array, so the 62 here must match their node counts and the
// counts in Stage34Motions.
Stage34MotionNode Stage34MotionNodes[62] = {};
KwMotion Stage34Motion16 = {Stage34MotionNodes, 16, kKwMotionAngles, 1, 62};
KwMotion Stage34Motion32 = {Stage34MotionNodes, 32, kKwMotionAngles, 1, 62};
// The row with slot -1 ends the table. Registering and releasing both take this same table, so
// they cover the same slots.
const StageMotionRow Stage34Motions[] = {{200, 62, &Stage34Motion16}, {202, 62, &Stage34Motion32}, {-1, 0, nullptr}};

// The zones the data library holds, in order; a missing one is left out.
void Stage34ZonesFill() {
    // Counts only the zones found, which keeps the rows free of gaps. If the second name is
    // missing, rows 0 to 2 hold zones 1, 3 and 4, and rows 3 and 4 are nulled.
    int n = 0;
    for (const char* name : Stage34ZoneNames) {
        KwObject* zone = DataDllLookupBasicObject(name);
        if (!zone) {
            RuntimeDiagnostic("Stage 34: the data library holds no \"%s\"; that fall zone is left out.\n", name);
            continue;
        }
        Stage34Zones[n++] = {Stage34ZoneFlags, zone};
    }
    // Also wipes rows left from an earlier start of the stage, whose objects may no longer be
    // valid.
    for (; n < 5; ++n) Stage34Zones[n] = {0, nullptr};
}

// Cleared by Start and set by the first Exec, so the opening work runs once for each start.
bool Stage34Opened = false;
// Owner keys of the module's ambient loops.
const char Stage34AmbientKeys[2] = {0, 0};

void Stage34GuideMessage(int number) { MsgerCreate(1, nullptr, nullptr, 0, number); }

// Runs as the watcher's destructor. The marker is cleared only while it still names this very
// task, so a value of -1 or a later watcher's address survives the end of an old one.
void Stage34WatcherGone(Task* task) {
    if (Stage34WatcherMarker == reinterpret_cast<std::intptr_t>(task)) Stage34WatcherMarker = 0;
}

// The opening work of the first frame, after Start has loaded the stage's data. A zero marker lets
// Stage34Frame create a watcher, and a cleared guide flag lets the second message appear again.
void Stage34Open() {
    Stage34CollidersCreate();
    StageMusicStart("b_astr_5.adx");
    Stage34WatcherMarker = 0;
    Stage34GuideShown = 0;
    Stage34GuideMessage(21);
}

} // namespace

const ObjectList Stage34ObjectList = {83, Stage34Rows};

void BastrelMotionsRegister() { StageMotionsRegister(Stage34Motions); }
void BastrelMotionsUnregister() { StageMotionsRelease(Stage34Motions); }

TexList* Stage34WaterTexList() { return &Stage34ObjLists[4]; }
TexList* Stage34Water2TexList() { return &Stage34ObjLists[5]; }

void Stage34Select() { ModuleRecordSet(&Stage34Record); }

void Stage34Register() { ModuleRegister("stg34", &Stage34Record, Stage34Select); }

// The bounds fall from test to test and the first match wins, so each test implies that z is below
// all earlier bounds. At z = -2000 the first two tests fail and the third holds; x then decides,
// -350 giving 0x0008 and -351 giving 0x0010. A new section must be inserted in order, and the
// masks used in Stage34Frame checked against it.
std::uint32_t Stage34SectionBits(float x, float z) {
    if (z >= -1250.0f) return 0x0002;
    if (z >= -1650.0f) return 0x0004;
    if (z >= -2150.0f) return x >= -350.0f ? 0x0008 : 0x0010;
    if (z >= -2450.0f) return 0x0020;
    if (z >= -2660.0f) return 0x0040;
    if (z >= -2940.0f) return 0x0080;
    if (z >= -3750.0f) return 0x0100;
    if (z >= -4800.0f) return 0x0200;
    if (z >= -5600.0f) return 0x0400;
    if (z >= -6700.0f) return 0x0800;
    if (z >= -8700.0f) return 0x1000;
    return 0x2000;
}

void BgClip(Task*) {
    // Saved before the new value is worked out, so that Stage34Frame can see the camera pass from
    // one section to the next.
    PreviousBlockBits = VisibleBlockBits;
    const CameraView* view = CameraViews[0];
    // Without a camera view the origin is used, which selects the first section, 0x0002.
    const KwVector at = view ? view->pos : KwVector{0.0f, 0.0f, 0.0f};
    VisibleBlockBits = Stage34SectionBits(at.x, at.z);
    // The land draws only the entries of the visible section.
    LandBlockMask[0] = LandBlockMask[1] = VisibleBlockBits;
}

std::int32_t Stage34AmbientVolume(std::uint32_t frame) {
    // 65536 angle units divided by 136.5333 give the cycle of 480 frames. The product is taken
    // through 64 bits because a large frame count would overflow 32 before the mask wraps it to
    // one turn.
    const Angle a = static_cast<Angle>(static_cast<std::int64_t>(static_cast<double>(frame) * 136.5333) & 0xFFFF);
    // Frame 0 gives 10, and the volume swings between about 30 near frame 120 and about -10 near
    // frame 360. The cast cuts toward zero, so -9.9 becomes -9.
    return static_cast<std::int32_t>(10.0f + 20.0f * kwGetSine(a));
}

// Works in two steps kept in subMode. At 0 it waits for the player to pass z = -3500 and stops the
// music; at 1 it waits for the landing on the shaft's floor and starts the last track. Going back
// above z = -3400 ends it at either step.
void Stage34MusicWatcher(Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    TaskWork* w = task->work;
    if (!p) return;
    if (p->position.z > -3400.0f) {
        // Back to "none", so that Stage34Frame creates a new watcher when the player passes -3400
        // again.
        Stage34WatcherMarker = 0;
        task->exec = TaskFree;
        return;
    }
    // The music stops 100 units beyond the point where the watcher is created. Between the two
    // bounds it only waits.
    if (w->subMode == 0) {
        if (p->position.z < -3500.0f) {
            BgmStop();
            w->subMode = 1;
        }
        return;
    }
    // Repeated on each run while the dive lasts, so control stays off even if something else turns
    // it on. It starts only after the music has stopped, since step 0 returns earlier.
    if (w->id) PlayerControl[0] = 0;
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // The floor counts as reached when the player is deep enough and less than 10 units from the
    // ground height: with ground at -800, a player at -795 passes and one at -788 does not. Until
    // the character work exists the test fails and is tried again on the next run.
    if (p->position.z < -3500.0f && p->position.y < -785.0f && cw && std::fabs(cw->groundHeight - p->position.y) < 10.0f) {
        // Given back whether or not this watcher had taken it.
        PlayerControl[0] = 1;
        BgmSetName("b_astr_6.adx");
        BgmPlay();
        // The task ends without its destructor, and the marker of -1 stops Stage34Frame from
        // creating another watcher until the stage is opened or started again.
        task->destructor = nullptr;
        task->exec = TaskFree;
        Stage34WatcherMarker = -1;
    }
}

// Runs from the second Exec call on. The watcher and the guide message are handled even while the
// game is frozen; only the ambient sounds wait for GameFreeze to clear.
void Stage34Frame() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (Stage34WatcherMarker == 0 && p && p->position.z < -3400.0f) {
        Task* watcher = TaskCreateWithWork(2, "Stage34MusicWatcher", Stage34MusicWatcher, TaskWithWork);
        // If the task could not be created, the marker stays 0 and the next frame tries again.
        if (watcher) {
            watcher->destructor = Stage34WatcherGone;
            Stage34WatcherMarker = reinterpret_cast<std::intptr_t>(watcher);
            // Entered in a fast dive: no control until the shaft's floor.
            VelocityWork* vw = PlayerVelocityWorks[0];
            // Decided once, at creation, and kept in the watcher's id. A missing velocity work
            // counts as not diving, and the speed must exceed 2 along -z.
            const bool diving = p->mode == 72 && vw && PlayerVelocityOf(vw)->velocity.z < -2.0f;
            watcher->work->id = diving ? 1 : 0;
            watcher->work->subMode = 0;
        }
    }
    if (!GameFreeze) {
        // 0xFE covers the section bits 0x0002 to 0x0080, that is, a camera at z = -2940 or nearer.
        // The deeper sections, from 0x0100 on, take the other branch. All ones, the value before
        // BgClip has run, also lands here.
        if (VisibleBlockBits & 0xFEu) {
            // The address of the key element identifies the loop, not its value, so the two loops
            // need separate elements although both hold 0.
            SeRequestTimed(19, &Stage34AmbientKeys[0], 1, 0, 10);
            SeSetVolume(&Stage34AmbientKeys[0], 19, -20);
        } else {
            SeRequestTimed(21, &Stage34AmbientKeys[1], 1, 0, 10);
            // Set anew each frame, as the volume follows the clock; the loop of the nearer
            // sections keeps a fixed -20.
            SeSetVolume(&Stage34AmbientKeys[1], 21, Stage34AmbientVolume(ClockFrameCount));
        }
    }
    // Catches the camera crossing z = -2940 going inward: the previous frame's bits hold 0x80 and
    // this frame's hold 0x100. The flag keeps the message from returning when the camera goes back
    // and crosses again.
    if (!Stage34GuideShown && (PreviousBlockBits & 0x80u) && (VisibleBlockBits & 0x100u)) {
        Stage34GuideMessage(22);
        Stage34GuideShown = 1;
    }
}

// The first call only opens the stage and returns, so Stage34Frame never runs on the same call as
// Stage34Open.
std::int32_t Stage34Exec() {
    if (!Stage34Opened) {
        Stage34Opened = true;
        Stage34Open();
        return 0;
    }
    Stage34Frame();
    return 0;
}

// Fills the shared tables before the calls that read them: the land's list and the groups before
// the texture load, the zones before the fall-death start. Missing land, paths, zones or texture
// lists do not stop the stage. What is set up here is undone in Stage34End, so a change to one
// usually needs its match in the other.
void Stage34Start() {
    Stage34Opened = false;
    Stage34WatcherMarker = 0;
    VisibleBlockBits = PreviousBlockBits = 0xFFFFFFFFu;
    if (Task* clip = TaskCreate(0, BgClip, "BgClip")) {
        clip->work = TaskAllocData1();
        // Without its work the clip task is dropped; the visible bits then stay at all ones and no
        // section is hidden.
        if (!clip->work) TaskFree(clip);
    }
    LandTable* land = DataDllLookupLandTable("objLandTable0034");
    if (land) LandManagerInitLit(land);
    else RuntimeDiagnostic("Stage 34: the data library holds no land table; the stage runs without land.\n");
    // Index 7 is the first null-named row, and this must be done before StageTexturesLoad reads
    // the array.
    Stage34ObjArchives[Stage34ObjArchiveCount].list = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx34"));
    Stage34ObjGroups[0] = BzTexLists();
    Stage34ObjGroups[1] = EffectTexGroup();
    Stage34ObjGroups[2] = RingTexGroup();
    // A null here ends the group array after three groups, so the load still goes on with the
    // shared ones. Slot 4 is never written and remains the end entry.
    Stage34ObjGroups[3] = reinterpret_cast<TexList* const*>(DataDllLookupTexLists("objTexlists_stg34"));
    if (!Stage34ObjGroups[3]) RuntimeDiagnostic("Stage 34: the data library holds no object texture lists.\n");
    StageTexturesLoad(Stage34ObjArchives, Stage34ObjGroups, Stage34BgArchives, nullptr);
    StagePlacementStart(&Stage34ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage34LightA, Stage34LightB, "stg34_light.bin");
    LightSwitchStageDefault = 0;
    if (PathData** paths = DataDllLookupPathList("pathList0034")) PathManagerInit(paths);
    Stage34BgCreate();
    Stage34ZonesFill();
    StageFallDeathStart(Stage34Zones);
    BastrelMotionsRegister();
    // Both hooks must be removed in Stage34End with the same slot and function.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    kwSuspendFog();
    EfObjLightCreate();
    StageHintsStart(34, false);
    StageModuleHooksFill();
    StageMusicVolumeStart();
    StageSoundBankLoad("se_ac_bl_tk.mlt", &Stage34SeTable);
}

// Takes down what Start set up. The texture release needs the same arrays as the load, including
// the land's list written into them, so they must not be changed in between.
void Stage34End() {
    MsgerTextFree();
    // The light manager's own destructor forgets it and frees its list.
    EfObjLightFree();
    StageFogEnd();
    kwFogSettings().lock = 0;
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage34ObjArchives, Stage34ObjGroups, Stage34BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    BastrelMotionsUnregister();
    // The land mask outlives the stage. Left at the last section's bit, it would hide blocks of a
    // later stage's land that sets no mask of its own.
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    VisibleBlockBits = PreviousBlockBits = 0xFFFFFFFFu;
}
