// Stage 43's module: start, end, the per-frame hook with its control task
// that makes the two carts, the object list and the stage's tables.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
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
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <cmath>
#include <vector>

// The name is eight characters filled up with spaces, without a closing zero.
ModuleRecord Stage43Record = {{'S', 'T', 'G', '4', '3', ' ', ' ', ' '}, 0, Stage43Start, Stage43End, StarvaneFrameHook};

// The single control task, or null. The frame hook sets it and the task's own destructor clears
// it, so a task that has ended is replaced on the next frame.
Task* StarvaneControlTask = nullptr;

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;
constexpr TaskFunc NotYetBuilt = RangeCheckOnlyObject;

// The array takes its size from Stage43ObjectRows. A row added here needs that constant raised as
// well, or the table does not compile; a constant that is too large leaves zeroed rows at the end.
constexpr ObjectListRow Stage43RowTable[Stage43ObjectRows] = {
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
    {W2, 2, 0x0001, 1000000.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0005, 160000.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0001, 640000.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0001, 640000.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET   "},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, NotYetBuilt, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 250000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0005, 490000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0004, 0.0f, OrpelExec, "E ORPEL"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0004, 0.0f, PathVorraExec, "E PATHVORRA"},
    // The stage's own rows; the arrows are stage 30's, which they match.
    {W2, 2, 0x0000, 0.0f, ArrowInit, "ARROW"},
    {W6, 2, 0x0001, 640000.0f, ZvStageInit, "STAGE"},
    {W2, 2, 0x0000, 0.0f, DrillcolInit, "DRILLCOL"},
    {W2, 2, 0x0000, 0.0f, SignEndZvInit, "SIGNEND"},
    {W6, 2, 0x0000, 0.0f, ZvGateInit, "GATE"},
    {W2, 2, 0x0000, 0.0f, IndctrInit, "INDCTR"},
    {W6, 2, 0x0000, 0.0f, VulcanInit, "VULCAN"},
    {W2, 2, 0x0000, 0.0f, LockonInit, "LOCKON"},
    {W2, 2, 0x0000, 0.0f, ZvLazerInit, "LAZER"},
    {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"},
    {W2, 2, 0x0001, 640000.0f, MeteoBulletInit, "METEOBULLET"},
    {W2, 2, 0x0001, 640000.0f, MeteoBullet2Init, "METEOBULLET2"},
    {W2, 2, 0x0001, 640000.0f, LockonInit, "LOCKON_FAR"},
};

// Object archives: the stage's own, the common effects and objects, the
// scrolling land's (its own list), then the land's list (linked, not loaded).
TexListEntry Stage43ObjEntries[64] = {};
TexList Stage43ObjList = {{Stage43ObjEntries, 64}};
TexListEntry Stage43UvEntries[16] = {};
// Takes the place of the scrolling land's list when the data library does not hold one, so that
// archive row has a list to load into.
TexList Stage43UvFallback = {{Stage43UvEntries, 16}};
// Positions in Stage43ObjArchives counted from 0. They have to follow any change in the order of
// its rows, because Stage43Start writes the lists in through them.
constexpr int Stage43UvArchive = 3;
constexpr int Stage43LandArchive = 4;
// The fifth row is empty only until Stage43Start puts the land's list there; the sixth stays empty
// and ends the table.
TexArchivePair Stage43ObjArchives[] = {{"objtex_stg43", &Stage43ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx43_uv", &Stage43UvFallback},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
TexListEntry Stage43BgEntries[64] = {};
TexList Stage43BgList = {{Stage43BgEntries, 64}};
// The second row receives the land's list at the start, and the third ends the table.
TexArchivePair Stage43BgArchives[] = {{"bgtex43", &Stage43BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

// The second number of each row is the row's own index, 0 to 18.
const SeDescriptor Stage43SeDescriptors[Stage43SeRows] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},    {5, 3, 0, 0, 0},    {5, 4, 0, 0, 0},
    {5, 5, 0, 0, 0},  {5, 6, 0, 0, 2000}, {5, 7, 0, 0, 2000}, {5, 8, 0, 0, 2500}, {5, 9, 0, 0, 0},
    {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0}, {5, 12, 0, 0, 0},   {5, 13, 0, 0, 0},   {5, 14, 0, 0, 0},
    {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0},   {5, 18, 0, 0, 0},
};

// The stage's motion for slot 86 (program data).
KwMotion Stage43Motion = {nullptr, 16, 0, 0, 0};
// The row with slot -1 closes the table.
const StageMotionRow Stage43Motions[] = {{StarvaneMotionSlot, 33, &Stage43Motion}, {-1, 0, nullptr}};

// Seventeen zones and an empty closing row, filled in by Stage43Start because the nodes come from
// the stage's model set.
KillZoneRow Stage43Zones[18] = {};
// Holds the fragment settings found at the start of the stage until Stage43End puts them back.
EfCrashTuning Stage43TuningBefore = EfCrashDefaultTuning;

// ---- The cart paths (program data) ----

struct CartPathData {
    // The path points into this vector, so the vector must not be resized after building, and a
    // copy of the struct would still refer to the points of the original.
    std::vector<PathPoint1> points;
    PathData path{};
};

// An open kind-1 path of `count` points through the waypoints, evenly spaced
// by arc length, each point with its slope and heading toward the next.
void CartPathBuild(CartPathData& out, const std::vector<KwVector>& way, int count) {
    // Needs at least two waypoints and a count of at least 2, as the spacing divides by count - 1.
    // This list holds the distance travelled up to each waypoint.
    std::vector<float> along(way.size(), 0.0f);
    for (std::size_t k = 1; k < way.size(); ++k) {
        const float dx = way[k].x - way[k - 1].x, dy = way[k].y - way[k - 1].y, dz = way[k].z - way[k - 1].z;
        along[k] = along[k - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const float total = along.back();
    out.points.resize(static_cast<std::size_t>(count));
    // Kept from one point to the next: the distance only grows, so the search never has to go
    // back. It stops at the last stretch even if rounding carries the distance past the total.
    std::size_t seg = 1;
    for (int i = 0; i < count; ++i) {
        // The first point falls on the first waypoint and the last on the final one. Cart 0's way
        // is about 4710 long, so its 94 points lie about 50.6 apart.
        const float s = total * static_cast<float>(i) / static_cast<float>(count - 1);
        while (seg + 1 < way.size() && along[seg] < s) ++seg;
        const float span = along[seg] - along[seg - 1];
        // Two equal waypoints give a stretch of length 0; the point then stays at its start
        // instead of dividing by zero.
        const float t = span > 0.0f ? (s - along[seg - 1]) / span : 0.0f;
        PathPoint1& p = out.points[static_cast<std::size_t>(i)];
        p.x = way[seg - 1].x + (way[seg].x - way[seg - 1].x) * t;
        p.y = way[seg - 1].y + (way[seg].y - way[seg - 1].y) * t;
        p.z = way[seg - 1].z + (way[seg].z - way[seg - 1].z) * t;
    }
    // A second pass, because each point needs the finished position of the one after it. The last
    // point has none after it and repeats the step that led to it.
    for (int i = 0; i < count; ++i) {
        PathPoint1& p = out.points[static_cast<std::size_t>(i)];
        const PathPoint1& q = out.points[static_cast<std::size_t>(i + 1 < count ? i + 1 : i)];
        const PathPoint1& o = out.points[static_cast<std::size_t>(i + 1 < count ? i : i - 1)];
        const float dx = (i + 1 < count ? q.x - p.x : p.x - o.x), dy = (i + 1 < count ? q.y - p.y : p.y - o.y),
                    dz = (i + 1 < count ? q.z - p.z : p.z - o.z);
        const float flat = std::sqrt(dx * dx + dz * dz);
        p.length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // 10430.38 is 65536 / 2π, which turns radians into angle units. The sign makes a descent
        // positive: 45 degrees down gives about 8192.
        p.angleX = static_cast<std::int16_t>(-std::atan2(dy, flat) * 10430.38);
        p.angleY = 0;
    }
    // Taken after the resize above, so the pointer refers to the final storage.
    out.path = {1, static_cast<std::int16_t>(count), total, out.points.data(), nullptr};
}

// Builds both paths on the first call and keeps them for the rest of the program, so the pointers
// given to the carts stay valid across stage restarts.
CartPathData& CartPathOf(int cart) {
    static CartPathData paths[2];
    static bool built = false;
    if (!built) {
        built = true;
        // Cart 0 runs level out along +z, swings across and on to its end; cart 1
        // dives toward the far end of the course and levels out before its end.
        CartPathBuild(paths[0],
                      {{4425.5f, 3192.0f, -1000.0f}, {4425.5f, 3192.0f, 400.0f}, {5000.0f, 3100.0f, 1500.0f},
                       {5598.0f, 3192.0f, 2400.0f}, {5598.0f, 3192.0f, 3381.5f}},
                      94);
        // This way is about 20023 long, so the 99 points lie about 204 apart, four times as far as
        // on cart 0's path.
        CartPathBuild(paths[1],
                      {{6648.0f, 4342.0f, 9852.5f}, {6648.0f, 4342.0f, 11000.0f}, {5800.0f, 3000.0f, 16000.0f},
                       {4500.0f, 800.0f, 22000.0f}, {3548.0f, -1306.0f, 27600.0f}, {3548.0f, -1306.0f, 28650.0f}},
                      99);
    }
    // Only the lowest bit counts, which keeps the index at 0 or 1 whatever number is passed.
    return paths[cart & 1];
}

void ControlTaskDestructor(Task* task) {
    // The comparison keeps a task that is no longer the current one from clearing the pointer to
    // its successor.
    if (StarvaneControlTask == task) StarvaneControlTask = nullptr;
}

} // namespace

const ObjectList Stage43ObjectList = {Stage43ObjectRows, Stage43RowTable};
const ObjectListRow* Stage43Rows() { return Stage43RowTable; }
const SeTable Stage43SeTable = {Stage43SeRows, Stage43SeDescriptors};
const LightEntry StarvaneLightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
const LightEntry StarvaneLightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};
FogFile Stage43Fog = {};

const PathData* CartPath(int cart) { return &CartPathOf(cart).path; }

void Stage43Register() { ModuleRegister("stg43", &Stage43Record, Stage43Select); }

void Stage43Select() { ModuleRecordSet(&Stage43Record); }

// Makes the control task when there is none and otherwise does nothing. A failed creation leaves
// the pointer null, so the next frame tries again; the result is 0 in every case.
std::int32_t StarvaneFrameHook() {
    if (StarvaneControlTask) return 0;
    Task* task = TaskCreate(2, Stage43ObjSetManExec, "ObjSetManExec");
    if (!task) return 0;
    // The task is created without work, so the block is allocated here, and the task is freed
    // again if that fails.
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return 0;
    }
    task->destructor = ControlTaskDestructor;
    StarvaneControlTask = task;
    return 0;
}

// Makes the two carts as children and does nothing while at least one child is left. If only one
// could be created, the other is therefore not tried again until that one is gone.
void Stage43ObjSetManExec(Task* task) {
    if (task->child) return;
    for (int cart = 0; cart < 2; ++cart) {
        Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, PathCartInit, task);
        if (!child) continue;
        // PathCartInit gets the cart's number through the sub-mode and its path through the user
        // data, both written right after the creation.
        if (child->work) child->work->subMode = static_cast<std::uint8_t>(cart);
        child->userData.pointer = const_cast<PathData*>(CartPath(cart));
    }
}

void StarvaneMotionsRegister() { StageMotionsRegister(Stage43Motions); }

void StarvaneMotionsUnregister() { StageMotionsRelease(Stage43Motions); }

// Sets the stage up in order: land and texture lists first, then placements, camera, sound,
// background and fall zones, and last the hooks, fog and fragment settings. What is installed here
// and has to be undone belongs in Stage43End too.
void Stage43Start() {
    // A new stage's carts write the riding flags afresh.
    CartRidingFlags[0] = CartRidingFlags[1] = 0;
    // The table's own draw distance (the stage gives none of its own).
    const LandTable* table = LandTableLookup(43);
    // If the land table is not found, a draw distance of 4000 is used.
    StageLandStartAs(43, {table ? table->drawDistance : 4000.0f, 1.0f, true, 128});
    LandBlockMapLoad("STARVANE.BMP", Stage43BlockColours, Stage43BlockRows, &Stage43BlockOrigin, &Stage43BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx43"));
    // Only reported: the start goes on with a null list, which leaves the two land rows as empty
    // as the closing ones.
    if (!land) RuntimeDiagnostic("Stage 43: the data library holds no \"texlist_landtx43\".\n");
    auto* uv = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx43_uv"));
    // The lists have to be written into the archive tables before the two load calls below read
    // them.
    Stage43ObjArchives[Stage43UvArchive].list = uv ? uv : &Stage43UvFallback;
    Stage43ObjArchives[Stage43LandArchive].list = land;
    Stage43BgArchives[1].list = land;
    // The background pair first, then the object rows.
    StageTexturesLoad(nullptr, nullptr, Stage43BgArchives, nullptr);
    StageTexturesLoad(Stage43ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage43ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StarvaneLightA, StarvaneLightB, "stg43_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("s_tarv.adx");
    // The path manager gets an empty list, since the carts take their paths from CartPath.
    static PathData* noPaths[1] = {nullptr};
    PathManagerInit(noPaths);
    // If the task cannot be created, the stage runs on without a background.
    if (Task* bg = StageBackgroundCreate(StarvaneBgDisplay)) {
        bg->exec = Stage43BgExec;
        bg->displaySorted = StarvaneBgDisplaySorted;
        bg->destructor = Stage43BgFree;
        Stage43BgTask = bg;
    }
    Stage43ModelSet& models = Stage43Models();
    // The first three zones use 0x3FFFF; the other fourteen have the bit 0x4000000 in addition.
    // All of this has to be in place before StageFallDeathStart is given the table.
    for (int i = 0; i < 17; ++i) Stage43Zones[i] = {i < 3 ? 0x3FFFFu : 0x403FFFFu, &models.fallZones[i].node};
    Stage43Zones[17] = {0, nullptr};
    StageFallDeathStart(Stage43Zones);
    StarvaneMotionsRegister();
    // Each of the three hooks is taken out again in Stage43End with the same function, so a change
    // here needs its match there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // Fog is switched on either way, but the current mode, distances and colour are applied only
    // while the settings are not locked.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    StageHintsStart(43, true);
    StageModuleHooksFill();
    FogtaskManCreateEmpty();
    FogFileLoad("stg43_fogA.bin", &Stage43Fog);
    StageSoundBankLoad("se_ac_zv.mlt", &Stage43SeTable);
    // Created only when the first slot is empty, so smoke that already exists is not doubled.
    if (!BrokenDownSmokeTasks[0]) BrokenDownSmokeCreate(0);
    EnemyLaserTexLoad();
    // The old settings must be saved before the next line overwrites them, or Stage43End would
    // have nothing to give back.
    Stage43TuningBefore = EfCrash3DTuning;
    EfCrash3DTuning = Stage43CrashTuning;
}

// Takes down what Stage43Start put up, with the hooks removed before the particle core, textures,
// placements and land they may work with are released.
void Stage43End() {
    LightBombHook = nullptr;
    StageFogEnd();
    StageHintsEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // One call releases both tables, although the start loaded them in two. It uses the same
    // arrays, still holding the lists that were written in at the start.
    StageTexturesRelease(Stage43ObjArchives, ObjectTexGroups(), Stage43BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    StarvaneMotionsUnregister();
    // The fragment settings are this stage's: the next stage gets back what was there.
    EfCrash3DTuning = Stage43TuningBefore;
}
