// Stage 44's module: the record, the 93-row object list, the start and end
// with the hunt's tables and the three fog records, the per-frame hook that
// makes the control task and works out every player's gravity, and the
// control task that sets the trucks and the box platform on their paths.
#include "src/stg44_Warpmire/Stage44.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/akahige/Akahige.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg22_Whirlix/Stage22.h"
#include "src/stg32_Stellith/Stage32.h"

#include <array>
#include <cmath>
#include <vector>

// The record gives the module system three ways in: a start that loads and installs everything, an
// end that undoes it, and a hook run every frame. The start sets up land, textures, placements,
// lights, music and background, then leaves the hunt, hooks, fog and tuning to
// WarpmireStartCommon, which keeps what must be given back in Stage44State. The hook recreates the
// control task whenever its pointer is null and refreshes the gravity record of each player
// present. The control task in turn creates the moving platforms as its children. Start and end
// must be called in pairs, because the end restores values the start saved.
ModuleRecord Stage44Record = {{'S', 'T', 'G', '4', '4', ' ', ' ', ' '}, 0, Stage44Start, Stage44End, WarpmireFrameHook};

// WarpmireHookRun sets this through the state's pointer and ControlTaskDestructor clears it. Null
// means that the next hook run makes a new task.
Task* WarpmireControlTask = nullptr;

namespace {

// These shorten the first column of the object table, which names the work blocks a row's task
// has: the plain work in every case, with velocity, extra or auxiliary work added.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr TaskFunc NotYetBuilt = RangeCheckOnlyObject;

// The fourth column is non-zero exactly in the rows whose flags have bit 0 set, so the two must be
// changed together. Some rows share a function and differ only in these values: DvStageInit serves
// STAGE with 640000 and STAGE_F with 3240000.
constexpr ObjectListRow Stage44RowTable[Stage44ObjectRows] = {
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
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 19360000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0005, 416260.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0004, 0.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0001, 9000000.0f, GravSwExec, "GRAV_SW"},
    {W6, 2, 0x0001, 2250000.0f, ObjectAirCont, "AIRCONT"},
    {W2, 2, 0x0001, 250000.0f, ObjectIron3, "IRON3"},
    {W2, 2, 0x0001, 250000.0f, ObjectSolid3, "SOLID3"},
    // The stage's own rows.
    {W6, 2, 0x0001, 3240000.0f, DvShutInit, "SHUT"},
    {W2, 2, 0x0001, 160000.0f, DvFireBallInit, "FIREBALL"},
    {W6, 2, 0x0001, 640000.0f, DvDmkInit, "DMK"},
    {W2, 2, 0x0001, 640000.0f, DvOreInit, "ORE"},
    {W2, 2, 0x0001, 640000.0f, DvSlInit, "SL"},
    {W6, 2, 0x0001, 640000.0f, DvAshibaInit, "ASHIBA"},
    {W6, 2, 0x0001, 640000.0f, DvStageInit, "STAGE"},
    {W3, 2, 0x0001, 640000.0f, PicInit, "PIC"},
    {W2, 2, 0x0001, 640000.0f, DvFb2Init, "FB2"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, DvPoleInit, "POLE"},
    {W6, 2, 0x0001, 3240000.0f, DvPlanterInit, "PLANTER"},
    {W2, 2, 0x0001, 810000.0f, LightSwitchExec, "LIGHT SW F"},
    {W2, 2, 0x0000, 0.0f, ObjectHazBomb, "O HAZ BOMB"},
    {W2, 2, 0x0001, 3240000.0f, DvLineInit, "LINE"},
    {W2, 2, 0x0000, 0.0f, ObjectSlContWood, "SLCONTWOOD"},
    {W2, 2, 0x0000, 0.0f, FenceExec, "FENCE"},
    {W2, 2, 0x0004, 0.0f, VorraExec, "E VORRA"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0004, 0.0f, AkahigeExec, "E AKAHIGE"},
    {W6, 2, 0x0001, 3240000.0f, DvStageInit, "STAGE_F"},
};

// Object archives: the stage's own, the common effects and objects, the
// animated land's list, then the land's list (linked, not loaded).
TexListEntry Stage44ObjEntries[64] = {};
TexList Stage44ObjList = {{Stage44ObjEntries, 64}};
TexListEntry Stage44UvEntries[16] = {};
// This list stands in when the data library has no list for the animated land, so slot 3 has a
// list in either case.
TexList Stage44UvFallback = {{Stage44UvEntries, 16}};
// These two numbers are positions in Stage44ObjArchives and must follow any change to its order,
// because Stage44Start writes the lists through them.
constexpr int Stage44UvArchive = 3;
constexpr int Stage44LandArchive = 4;
// The first of the two empty rows is filled at the start with the land's list but keeps its null
// name; the second stays empty and closes the table.
TexArchivePair Stage44ObjArchives[] = {{"objtex_stg44", &Stage44ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx44_uv", &Stage44UvFallback},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
TexListEntry Stage44BgEntries[64] = {};
TexList Stage44BgList = {{Stage44BgEntries, 64}};
// Row 1 receives the land's list at the start, and the last row stays empty as the end of the
// table.
TexArchivePair Stage44BgArchives[] = {{"bgtex44", &Stage44BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

// Bank 5's object sounds (the horn heard to 2000), bank 6's three gravity hums.
const SeDescriptor Stage44SeDescriptors[Stage44SeRows] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 2000}, {5, 5, 0, 0, 0},  {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0},
    {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0},   {5, 14, 0, 0, 0}, {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0},
    {6, 0, 2, 2, 0},  {6, 1, 2, 2, 0},    {6, 2, 2, 2, 0},
};

// The stage's one motion (62 nodes) comes with the stage's files.
StageMotionRow Stage44Motions[2] = {{WarpmireMotionSlot, 62, nullptr}, {-1, 0, nullptr}};

// The fall-out zone's model is the stage's data; the sample carries none (the
// miss comes from the fall-out height).
KillZoneRow Stage44Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};
// The stage has no paths of this kind, so the path manager gets a list that holds nothing but its
// closing null.
PathData* Stage44NoPaths[1] = {nullptr};

// The hunt: the common 148 hiding places.
constexpr std::array<HintRow, WarpmireHintRows + 1> WarpmireHintTable = HuntPlaceHintTable();

// The pieces' eight closed paths: their point counts are the stage's; the
// sample lays each out as a ring round a spot of the planetoids.
struct WarpmirePathRow {
    // The number of points on the ring, three floats each in the built table.
    std::int16_t count;
    float radius;
    float x, y, z;
};
constexpr WarpmirePathRow WarpmirePathRows[WarpmireHuntPathCount] = {
    {121, 80.0f, 0.0f, 60.0f, 0.0f},      {51, 40.0f, 1000.0f, 60.0f, 0.0f},  {41, 30.0f, -150.0f, 40.0f, 150.0f},
    {161, 90.0f, 0.0f, -200.0f, 330.0f},  {161, 90.0f, 0.0f, -460.0f, 0.0f},  {41, 30.0f, 150.0f, 40.0f, -150.0f},
    {51, 40.0f, 1300.0f, 60.0f, 0.0f},    {81, 60.0f, -600.0f, 60.0f, 0.0f}};

// Owns the points of all the paths. The paths point into the vectors and the list points at the
// paths, so a copied object would still refer to the original; one global instance is used and
// handed out by address.
struct WarpmireHuntPaths {
    std::vector<float> points[WarpmireHuntPathCount];
    StagePath paths[WarpmireHuntPathCount];
    const StagePath* list[WarpmireHuntPathCount + 1];
    bool built = false;
    void Build() {
        // The build happens once per run of the program. A later start of the stage reuses the
        // same points, so the pointers already handed out stay good.
        if (built) return;
        built = true;
        for (int p = 0; p < WarpmireHuntPathCount; ++p) {
            const WarpmirePathRow& r = WarpmirePathRows[p];
            points[p].resize(static_cast<std::size_t>(3 * r.count));
            for (int i = 0; i < r.count; ++i) {
                // Dividing by the count and not by count - 1 keeps the last point from repeating
                // the first. With 121 points the step is about 2.98 degrees and the last point
                // lies at about 357, leaving one step to close the ring.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(r.count);
                points[p][3 * i] = r.x + r.radius * std::cos(a);
                points[p][3 * i + 1] = r.y;
                points[p][3 * i + 2] = r.z + r.radius * std::sin(a);
            }
            // The length is the circumference of the circle, not the sum of the straight pieces:
            // for radius 80 it is about 502.65, against 502.60 along the 121 chords. The cast
            // reads the flat floats as rows of x, y and z.
            paths[p] = {0, r.count, 6.2831853f * r.radius, reinterpret_cast<const float(*)[3]>(points[p].data())};
            list[p] = &paths[p];
        }
        // The list has one entry more than there are paths, to hold this closing null.
        list[WarpmireHuntPathCount] = nullptr;
    }
};
WarpmireHuntPaths WarpmireHuntPathSet;

void ControlTaskDestructor(Task* task) {
    // The pointer is cleared only if it still names this task, so the end of an older task cannot
    // wipe out a newer one.
    if (WarpmireControlTask == task) WarpmireControlTask = nullptr;
}

} // namespace

const ObjectList Stage44ObjectList = {Stage44ObjectRows, Stage44RowTable};
const ObjectListRow* Stage44Rows() { return Stage44RowTable; }
const SeTable Stage44SeTable = {Stage44SeRows, Stage44SeDescriptors};
// The two lights share a direction and a white colour and differ only in the two values between
// them.
const LightEntry WarpmireLightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry WarpmireLightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The state holds the addresses of the control and background task pointers, not their values, so
// code working through it sees every later change. The tuning starts as the default and is
// overwritten by WarpmireStartCommon with the values in force at that moment.
WarpmireStageState Stage44State = {44, &WarpmireControlTask, Stage44ObjSetManExec, ControlTaskDestructor,
                                   &Stage44BgTask, nullptr, {}, EfCrashDefaultTuning};

void Stage44Register() { ModuleRegister("stg44", &Stage44Record, Stage44Select); }

void Stage44Select() { ModuleRecordSet(&Stage44Record); }

// ---- Gravity ----

KwVector WarpmireGravityFrom(const ForceFieldResult& field) {
    // Bit 0 tells whether a field acts at this place. Without one the result is straight down and
    // not a zero vector, so the player still has a direction to fall in.
    if (field.flags & 1) return field.direction;
    return {0.0f, -1.0f, 0.0f};
}

bool WarpmireTurnShakes(const KwVector& before, const KwVector& after) {
    // For directions of length 1 the dot product is the cosine of the angle between them, and 0.7
    // lies near 45.6 degrees. A turn of 40 degrees gives 0.77 and passes quietly, while one of 50
    // gives 0.64 and shakes.
    return before.x * after.x + before.y * after.y + before.z * after.z < 0.7f;
}

bool WarpmireGravityStep(int player, const KwVector& at, GravityRecord& record) {
    // The old direction is copied first because the record is overwritten below. It comes from the
    // previous run, so a sudden flip shakes the pad, while a slow turn of 5 degrees a frame does
    // not.
    const KwVector before = record.direction;
    ForceFieldResult field{};
    ForceFieldSum(&at, &field);
    const KwVector g = WarpmireGravityFrom(field);
    const bool shakes = WarpmireTurnShakes(before, g);
    if (shakes) VibRequest(player, 1, 40, 1);
    record.direction = g;
    // The angles are worked out from the same vector that was just stored, so direction and angles
    // in the record agree.
    const WhirlixGravityAngles a = WhirlixAnglesOf(g);
    record.angleX = static_cast<Angle>(a.x);
    record.angleZ = static_cast<Angle>(a.z);
    return shakes;
}

// ---- The hook and the control task ----

void WarpmireHookRun(WarpmireStageState& state) {
    // This runs every frame but creates the task only while the pointer is null. If the task or
    // its work cannot be allocated, the pointer stays null and the next frame tries again.
    if (!*state.controlTask) {
        if (Task* task = TaskCreate(2, state.controlExec, "ObjSetManExec")) {
            task->work = TaskAllocData1();
            if (!task->work) {
                // A task without work is given back at once. Its destructor is not installed yet
                // and the pointer has not been published, so nothing else has to be undone.
                TaskFree(task);
            } else {
                task->destructor = state.controlDestructor;
                *state.controlTask = task;
                // The platforms are there from the first frame.
                state.controlExec(task);
            }
        }
    }
    // The low hum while player 1 is down near the planet (only with a player 1).
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (p1 && p1->position.y < 500.0f) {
        const CameraView* view = CameraViews[0];
        // The sound follows the camera in x and z but stays at height 160, so it fades as the
        // camera climbs and not as it moves sideways. Without a camera view it sits over the
        // origin.
        const float at[3] = {view ? view->pos.x : 0.0f, 160.0f, view ? view->pos.z : 0.0f};
        SeRequestAtTimed(12, at, *state.controlTask, 1, 127, 30);
    }
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        // An absent player's record is left as it was. The first player writes Gravity and the
        // second Gravity2, so the two can fall in different directions.
        if (!pw) continue;
        WarpmireGravityStep(p, {pw->position.x, pw->position.y, pw->position.z}, p == 0 ? Gravity : Gravity2);
    }
}

std::int32_t WarpmireFrameHook() {
    WarpmireHookRun(Stage44State);
    return 0;
}

void Stage44ObjSetManExec(Task* task) {
    // The function is the task's exec as well as being called once by hand from the hook. The test
    // makes the later runs do nothing while at least one platform exists.
    if (task->child) return;
    struct Member {
        TaskFunc init;
        int path;
        std::uint8_t piece;
    };
    // Two trucks take ride paths 0 and 1 with pieces 3 and 2, and the box platform takes path 2
    // with piece 1.
    static constexpr Member members[3] = {{TruckInit, 0, 3}, {TruckInit, 1, 2}, {BoxPlatformInit, 2, 1}};
    for (const Member& m : members) {
        Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, m.init, task);
        if (!child) continue;
        // The path and the piece number are stored before the child's function runs below, so that
        // it can read them. The cast is needed because userData holds a pointer to non-const data.
        child->userData.pointer = const_cast<PathData*>(WarpmireRidePath(m.path));
        if (child->work) child->work->id = m.piece;
        // Running the function by hand sets the platform up in this same frame instead of at the
        // child's first turn in the task list.
        child->exec(child);
    }
}

void WarpmireMotionsRegister() { StageMotionsRegister(Stage44Motions); }

void WarpmireMotionsUnregister() { StageMotionsRelease(Stage44Motions); }

// ---- Start and end ----

void WarpmireStartCommon(WarpmireStageState& state) {
    // Every hook installed here has its removal in WarpmireEndCommon. A new one needs a line in
    // both places, or it would stay installed after the stage.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    // The hunt: the hints of every hiding place, their texts, the pieces' paths.
    CurrentHintTable = WarpmireHintTable.data();
    char name[16];
    std::snprintf(name, sizeof name, "eh%04d", state.stage);
    // The loaded texts belong to the state until WarpmireEndCommon frees them.
    state.hints = HintMessageLoad(name);
    // The paths must be built before the table is set on the next line, as the list holds null
    // pointers until then.
    WarpmireHuntPathSet.Build();
    StagePathTable = {WarpmireHuntPathCount, WarpmireHuntPathSet.list};
    // The fog is switched on here, before the guide texts.
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // A locked fog keeps its current values, though it is switched on all the same.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(state.stage, true);
    StageModuleHooksFill();
    // No fog, fog A above and fog B below, blended by the background task.
    FogtaskManCreateEmpty();
    // All three records start with the fog pushed out to FogOffDistance. Record 0 stays like that
    // and is the fogless one; records 1 and 2 are the targets of the two file loads.
    for (FogFile& f : state.fogs) {
        f = FogFile{};
        f.farZ = FogOffDistance;
    }
    // The name buffer is used again here. stg44_fogA.bin has 14 characters, so with its closing
    // zero it fits the 16 bytes, but a longer name would be cut off.
    std::snprintf(name, sizeof name, "stg%02d_fogA.bin", state.stage);
    FogFileLoad(name, &state.fogs[1]);
    std::snprintf(name, sizeof name, "stg%02d_fogB.bin", state.stage);
    FogFileLoad(name, &state.fogs[2]);
    StageSoundBankLoad("se_ac_wp.mlt", &Stage44SeTable);
    EnemyBombTexLoad();
    // The old tuning has to be saved before the stage's own replaces it. A second start without an
    // end between them would save the stage's own values and lose the earlier ones.
    state.tuningBefore = EfCrash3DTuning;
    EfCrash3DTuning = WarpmireCrashTuning;
}

void WarpmireEndCommon(WarpmireStageState& state) {
    StageFogEnd();
    if (state.hints) HintMessageFree(state.hints);
    // Clearing the pointer keeps a second call from freeing the texts twice.
    state.hints = nullptr;
    // A count of -1 with a null list marks that no path table is set, so nothing reads the hunt's
    // paths after the stage.
    StagePathTable = {-1, nullptr};
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHintsEnd();
    // The fragments and both players' gravity are this stage's: the next
    // stage gets back what was there.
    EfCrash3DTuning = state.tuningBefore;
    GravityReset();
}

void Stage44Start() {
    // Without a table entry for the stage, the draw distance falls back to 6000.
    const LandTable* table = LandTableLookup(44);
    StageLandStartAs(44, {table ? table->drawDistance : 6000.0f, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx44"));
    // A missing land list is reported but does not stop the start: the null is stored in both
    // archive tables below.
    if (!land) RuntimeDiagnostic("Stage 44: the data library holds no \"texlist_landtx44\".\n");
    auto* uv = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx44_uv"));
    // The lists are written in before the textures load, since StageTexturesLoad is handed these
    // tables. They are looked up again at each start, so nothing is kept from an earlier one.
    Stage44ObjArchives[Stage44UvArchive].list = uv ? uv : &Stage44UvFallback;
    Stage44ObjArchives[Stage44LandArchive].list = land;
    Stage44BgArchives[1].list = land;
    StageTexturesLoad(Stage44ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StageTexturesLoad(nullptr, nullptr, Stage44BgArchives, nullptr);
    StagePlacementStart(&Stage44ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(WarpmireLightA, WarpmireLightB, "stg44_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(WarpmireMusic);
    PathManagerInit(Stage44NoPaths);
    // If the background task cannot be made, the stage goes on without it and Stage44BgTask is not
    // set.
    if (Task* bg = StageBackgroundCreate(WarpmireBgDisplay)) {
        bg->exec = Stage44BgExec;
        bg->displaySorted = WarpmireBgDisplaySorted;
        bg->destructor = [](Task* task) {
            // Two globals may point at this task, and each is cleared only if it still does, so a
            // background made later is not lost.
            if (Stage44BgTask == task) Stage44BgTask = nullptr;
            if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
        };
        Stage44BgTask = bg;
    }
    StageFallDeathStart(Stage44Zones);
    WarpmireMotionsRegister();
    // The shared part comes last, and Stage44End calls its counterpart first, so the hooks and
    // hunt tables are gone before the textures and the land are released.
    WarpmireStartCommon(Stage44State);
}

void Stage44End() {
    WarpmireEndCommon(Stage44State);
    StageParticleCoreEnd();
    // One call releases both archive tables, although they were loaded by two.
    StageTexturesRelease(Stage44ObjArchives, ObjectTexGroups(), Stage44BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    WarpmireMotionsUnregister();
}
