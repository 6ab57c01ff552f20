// Stage 18's module: the record, the 98-row object list, the start and end,
// the first-update hook that raises the far background, the lagoon's ambient
// sounds and the hunt's tables.
#include "src/stg18_Saltmere/Stage18Internal.h"
#include "src/stg18_Saltmere/SaltmereObjects.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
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
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg59_Cryptel2P/FogKeepAlive.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <cmath>
#include <vector>

// The name takes eight characters, filled up with spaces. The three functions are the stage's
// start, its end and the hook run on updates; Stage18Start must come before the hook, as it resets
// the hook's flag.
ModuleRecord Stage18Record = {{'S', 'T', 'G', '1', '8', ' ', ' ', ' '}, 0, Stage18Start, Stage18End, SaltmereHook};

// Filled by FogFileLoad in Stage18Start.
FogFile SaltmereFog = {};
// This pointer and the next hold the first task of their kind. They are set only while empty, and
// the task's own destructor clears them, so they do not outlive the task they name.
Task* SaltmereBgTask = nullptr;
Task* SaltmereBg2Task = nullptr;
// Filled through its address by MizugomiCreate and given up in Stage18End, unlike the two above,
// which rely on their destructors.
Task* SaltmereDebrisTask = nullptr;

namespace {

// These name the work records a row's task is given. The choice must match what the object reads:
// WIND needs WA because WindExec stops without the auxiliary record, while WARP manages with W2
// because ObjectSmWarp allocates its own.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WA = TaskWithWork | TaskWithAuxWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array has a fixed size, so one row too many does not compile, but a row too few would
// compile and leave a zeroed row with a null function at the end. Several rows may share one
// function, as WARP and WARP_N do with different numbers.
constexpr ObjectListRow Stage18Rows[Stage18ObjectRows] = {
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
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0084, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0001, 640000.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0001, 640000.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0001, 640000.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0001, 640000.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W3, 2, 0x0000, 0.0f, WeightPresserExec, "SSS"},
    {W2, 2, 0x0001, 640000.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0000, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0001, 360000.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 640000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0002, 0.0f, ObjectSmLensFlare, "EFLENSF0"},
    {W6, 2, 0x0001, 360000.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0005, 640000.0f, QevExec, "E QEV"},
    {W2, 2, 0x0005, 6250000.0f, OvExec, "E OV"},
    {W2, 2, 0x0005, 6250000.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0000, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W6, 2, 0x0001, 4000000.0f, ObjectSmKame, "KAME"},
    {WA, 2, 0x0000, 0.0f, ObjectSmWind, "WIND"},
    {W2, 2, 0x0000, 0.0f, ObjectSmSideWind, "SIDEWIND"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0000, 0.0f, ObjectSmPlant2, "PLANT2"},
    {W2, 2, 0x0000, 0.0f, ObjectSmPlant3, "PLANT3"},
    {W2, 2, 0x0001, 640000.0f, ObjectSmPool, "POOL"},
    {W2, 2, 0x0001, 1000000.0f, ObjectSmWarp, "WARP"},
    {W2, 2, 0x0000, 0.0f, ObjectSmCanoe, "CANOE"},
    {W2, 2, 0x0001, 640000.0f, ObjectSmPalm, "PALM"},
    {W2, 2, 0x0001, 640000.0f, ObjectSmSasa, "SASA"},
    {W2, 2, 0x0001, 360000.0f, ObjectSmLeaf, "LEAF"},
    {W2, 2, 0x0001, 360000.0f, ObjectSmFlower, "FLOWER"},
    {W2, 2, 0x0000, 0.0f, ObjectSmChin, "CHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectSmChin2, "CHIN2"},
    {W2, 2, 0x0000, 0.0f, ObjectSmChin3, "CHIN3"},
    {W2, 2, 0x0001, 360000.0f, ObjectSmTsubo, "TSUBO"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W3, 2, 0x0000, 0.0f, ObjectSmMiniTsubo, "MINITSUBO"},
    {WA, 2, 0x0000, 0.0f, ObjectSmFish, "FISH"},
    {W2, 2, 0x0001, 90000.0f, ObjectSmButterfly, "BUTTERFLY"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0000, 0.0f, ObjectSmStake, "STAKE"},
    {W2, 2, 0x0000, 0.0f, ObjectSmShelf, "SHELF"},
    {W2, 2, 0x0000, 0.0f, ObjectSmCont, "SMCONT"},
    {W2, 2, 0x0005, 640000.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0031, 90000.0f, SgItemBoxExec, "SG_ITEMBOX"},
    {W2, 2, 0x0011, 90000.0f, SgRingExec, "SG_RING"},
    {W2, 2, 0x0001, 90000.0f, SgSpringExec, "SG_SPRA"},
    {W2, 2, 0x0001, 90000.0f, SgSpringBExec, "SG_SPRB"},
    {W2, 2, 0x0001, 90000.0f, SgSearchBoxInit, "SG_SEARCHBOX"},
    {W2, 2, 0x0085, 16000000.0f, ObjectGem, "GEM_F"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX2_B"},
    {W2, 2, 0x0001, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x0001, 640000.0f, ObjectSmWarp, "WARP_N"},
};

// The archives: the stage's objects, the common effects and objects, the
// sheets' animation, then the land's own list; the background pair after.
TexArchivePair Stage18Archives[] = {{"levupdai_tmtex", nullptr},
                                    {"objtex_stg18", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"stg18_suimenanim", nullptr},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
// The index of the first nameless row above, which Stage18Start fills with the land's list; the
// row after it stays empty. Stage18Start also addresses rows 0, 1 and 4 by number, so inserting or
// moving a row means changing those indices too.
constexpr int Stage18LandArchive = 5;
// The list of row 0 is filled in by Stage18Start before the textures are loaded.
TexArchivePair Stage18BgArchives[] = {{"bgtex18", nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage18LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage18LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The fall-death zone table: one row for every character. The zone's model
// is stage data the sample does not carry yet (a box under the basins pushed
// the players about in the land collision), so the row stays empty.
KillZoneRow Stage18Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// Bank 5 cues 0 to 8 (the objects' sounds), bank 6 cues 0 and 1 (the waves in
// voice class 2, the bird).
const SeDescriptor Stage18SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                        {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                        {5, 8, 0, 0, 0}, {6, 0, 0, 2, 0}, {6, 1, 0, 0, 0}};
// The count must agree with the rows above. Sounds are asked for by row number: SaltmereBgExec
// uses 9 for the waves and 10 for the bird.
const SeTable Stage18SeTable = {11, Stage18SeRows};

// The stage's player motions (62 nodes each) are stage data: the rows keep
// their slots and node counts; the motions come with the stage's files.
StageMotionRow Stage18MotionRows[11] = {{211, 62, nullptr}, {212, 62, nullptr}, {215, 62, nullptr},
                                        {182, 62, nullptr}, {183, 62, nullptr}, {184, 62, nullptr},
                                        {185, 62, nullptr}, {186, 62, nullptr}, {187, 62, nullptr},
                                        {86, 62, nullptr},  {-1, 0, nullptr}};

// Holds only the closing null, so the path manager starts with no paths. The hunt's paths go
// through StagePathTable instead.
PathData* Stage18NoPaths[1] = {nullptr};

// The hunt: the common 148 hiding places.
constexpr std::array<HintRow, SaltmereHintRows + 1> SaltmereHintTable = HuntPlaceHintTable();
// Owned here: loaded in Stage18Start and freed in Stage18End, or by the next start if no end came
// between.
HintFile* SaltmereHuntHints = nullptr;

// The pieces' eight closed paths: their point counts and lengths are the
// stage's; the sample lays each out as a ring of that length round a spot of
// the lagoon.
struct SaltmerePathRow {
    // The number of points on the closed path; Build also divides the full turn by it, so it must
    // not be 0.
    std::int16_t count;
    // The length all the way round, including the leg from the last point back to the first.
    float length;
    // The centre of the ring; every point of a path lies at the same height y.
    float x, y, z;
};
constexpr SaltmerePathRow SaltmerePathRows[SaltmereHuntPathCount] = {
    {67, 364.45f, 200.0f, -40.0f, -70.0f},   {121, 642.81f, 650.0f, 20.0f, 200.0f},
    {51, 88.63f, 10.0f, 150.0f, 970.0f},     {41, 83.31f, 200.0f, 150.0f, 1250.0f},
    {121, 411.72f, 200.0f, 200.0f, 1500.0f}, {41, 180.73f, -460.0f, 260.0f, 1450.0f},
    {181, 347.86f, 1080.0f, 225.0f, 1480.0f}, {201, 1088.31f, 200.0f, 10.0f, 600.0f}};

// Three layers that point into each other: list into paths, and paths into the float vectors. A
// copy would still point into the original, and resizing a vector after Build would leave its path
// with a dead pointer. Nothing is built until the first request.
struct SaltmerePaths {
    std::vector<float> points[SaltmereHuntPathCount];
    StagePath paths[SaltmereHuntPathCount];
    const StagePath* list[SaltmereHuntPathCount + 1];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int p = 0; p < SaltmereHuntPathCount; ++p) {
            const SaltmerePathRow& r = SaltmerePathRows[p];
            // The radius of a regular polygon whose straight sides, not the arc, add up to the
            // length: the perimeter is 2 * n * R * sin(pi / n). The first row, 67 points and
            // 364.45 long, gives a radius of about 58.03.
            const float radius = r.length / (2.0f * r.count * std::sin(3.14159265f / r.count));
            points[p].resize(static_cast<std::size_t>(3 * r.count));
            for (int i = 0; i < r.count; ++i) {
                // The last point stops one step short of the full turn, so the first point is not
                // repeated and the closing leg is as long as the others.
                const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(r.count);
                points[p][3 * i] = r.x + radius * std::cos(a);
                points[p][3 * i + 1] = r.y;
                points[p][3 * i + 2] = r.z + radius * std::sin(a);
            }
            // The flat floats are read as rows of three, matching the x, y, z order written above.
            // The vector already has its final size, so the pointer stays good.
            paths[p] = {0, r.count, r.length, reinterpret_cast<const float(*)[3]>(points[p].data())};
            list[p] = &paths[p];
        }
        // The list is one longer than the path count to make room for this closing null.
        list[SaltmereHuntPathCount] = nullptr;
    }
};
// Lives as long as the program, so a restart of the stage hands out the same paths without
// building them again.
SaltmerePaths SaltmerePathSet;

// False from Stage18Start until the first run of the hook.
bool SaltmereHookStarted = false;

// The model is only moved, not turned or scaled. The push and pop keep that move from reaching
// whatever is drawn next.
void SaltmereBg2Disp(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwSetTextureList(SaltmereBackgroundTexList());
    kwDrawChunkModel(SaltmereBackgroundModel());
    kwPopMatrixStack();
}

void SaltmereBg2Destruct(Task* task) {
    // Compared first, because a second task of this kind is never stored; freeing it must not wipe
    // the pointer to the first.
    if (SaltmereBg2Task == task) SaltmereBg2Task = nullptr;
}

void SaltmereBgDestruct(Task* task) {
    if (SaltmereBgTask == task) SaltmereBgTask = nullptr;
}

// The task does nothing on update and only draws, in the sorted pass. If it cannot be created the
// stage runs without the far background, since the hook has already set its flag and does not try
// again.
void SaltmereBg2Create() {
    Task* task = TaskCreateWithWork(2, "Bg2Exec", EmptyFunc, TaskWithWork);
    if (!task) return;
    task->displaySorted = SaltmereBg2Disp;
    task->destructor = SaltmereBg2Destruct;
    task->work->position = {-438.0f, 320.0f, 1450.0f};
    if (!SaltmereBg2Task) SaltmereBg2Task = task;
}

} // namespace

const ObjectList Stage18ObjectList = {Stage18ObjectRows, Stage18Rows};

void Stage18Select() { ModuleRecordSet(&Stage18Record); }

void Stage18Register() { ModuleRegister("stg18", &Stage18Record, Stage18Select); }

// The first run after a start makes the far background and returns without touching the fog; later
// runs do nothing but the fog. The return value is 0 either way.
std::int32_t SaltmereHook() {
    if (!SaltmereHookStarted) {
        // Made once; from now on the hook only keeps the fog manager alive.
        SaltmereHookStarted = true;
        SaltmereBg2Create();
        return 0;
    }
    FogtaskKeepAlive();
    return 0;
}

// The first call builds the rings and later ones return the same list. The caller gets a view of
// storage kept here and must not free it.
const StagePath* const* SaltmereHuntPaths() {
    SaltmerePathSet.Build();
    return SaltmerePathSet.list;
}

void SaltmereMotionsRegister() { StageMotionsRegister(Stage18MotionRows); }

// Takes the same rows as the registration, so the two calls must stay a pair across start and end.
void SaltmereMotionsUnregister() { StageMotionsRelease(Stage18MotionRows); }

// A rectangle on the ground with its edges included; height plays no part. SaltmereBgExec uses it
// to choose between the waves and the bird.
bool SaltmereInSpringYard(float x, float z) { return x >= -90.0f && x <= 320.0f && z >= 860.0f && z <= 1215.0f; }

// Runs on the water's task and makes the ambient sounds, heard only while the camera is above the
// water level. The place that decides which sound plays is player 1's, not the camera's.
void SaltmereBgExec(Task* task) {
    const float level = SaltmereWaterLevel(0);
    // An index outside the camera blocks falls back to screen 0.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    const TaskWork* p1 = PlayerTaskWorks[0];
    // Without player 1 (or a camera) there is nothing to hear it from.
    if (!view || !p1 || !(view->pos.y > level)) return;
    if (!SaltmereInSpringYard(p1->position.x, p1->position.z)) {
        // Asked for again on every update spent outside the yard, with the volume set again each
        // time.
        SeRequestTimed(9, task, 0, 0, 10);
        SeSetVolume(task, -1, -20);
    } else if (ClockFrameCount % 90u == 0 && SaltmereRandom() < 0.25f) {
        // Reached only on frame counts divisible by 90, and then only when the random draw is
        // below 0.25, so the calls come at uneven gaps. On other frames no random number is drawn.
        SeRequest(10, task, 0, 0);
        SeSetVolume(task, -1, -20);
    }
}

// Brings the stage up in dependent steps: the texture lists are filled in before they are loaded,
// and what is installed or loaded here has its counterpart in Stage18End. An addition here usually
// needs one there.
void Stage18Start() {
    // Without this a restarted stage would not get its far background, as the hook would go
    // straight to the fog.
    SaltmereHookStarted = false;
    // For each screen the callback has the area mask worked out and returns it. The same
    // LandBlockMask entry decides whether the lens flares are drawn.
    BgClipCreate([](int screen, const KwVector&) {
        SaltmereSetBlockMask(screen);
        return LandBlockMask[screen];
    });
    StageLandStartAs(18, {3000.0f, 1.0f, false, 0});
    Stage18Archives[0].list = SaltmereLevelUpTexListEntry();
    Stage18Archives[1].list = SaltmereObjectTexListEntry();
    Stage18Archives[4].list = SaltmereSheetTexListEntry();
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx18"));
    // Only reported: the start goes on, with a null list in the land's row.
    if (!land) RuntimeDiagnostic("Stage 18: the data library holds no \"texlist_landtx18\".\n");
    Stage18Archives[Stage18LandArchive].list = land;
    Stage18BgArchives[0].list = SaltmereBgTexListEntry();
    // Has to follow the assignments above, which put the lists into both archive tables.
    // Stage18End releases with the same tables.
    StageTexturesLoad(Stage18Archives, ObjectTexGroups(), Stage18BgArchives, nullptr);
    StagePlacementStart(&Stage18ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage18LightA, Stage18LightB, "stg18_light.bin");
    StageMusicVolumeStart();
    // Demo mode has its own music.
    StageMusicStart(DemoMode ? Stage18DemoMusic : Stage18Music);
    PathManagerInit(Stage18NoPaths);
    if (Task* bg = StageBackgroundCreate(SaltmereWaterDraw)) {
        // The water is drawn in the depth-sorted pass, not the plain one.
        bg->display = nullptr;
        bg->displaySorted = SaltmereWaterDraw;
        // The ambient sounds ride on the water's task, so without that task the stage has neither
        // water nor waves.
        bg->exec = SaltmereBgExec;
        bg->destructor = SaltmereBgDestruct;
        if (!SaltmereBgTask) SaltmereBgTask = bg;
    }
    StageFallDeathStart(Stage18Zones);
    SaltmereMotionsRegister();
    // Each hook is installed with the very function Stage18End later passes to remove it. Objects
    // reach these effects only through the slots and may test them for null, as the warp hole does
    // before it throws its clods.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    // The fog file goes into the stage's record; the manager comes with the
    // hook's second update, and the water drawing applies the record under water.
    FogFileLoad("stg18_fog.bin", &SaltmereFog);
    StageFogStateAtStart(StageFogAtStart::Off);
    SandyCreate(0);
    // A debris task still held from before is kept rather than doubled, and the texture is set
    // only on one that was really created.
    if (!SaltmereDebrisTask && MizugomiCreate(&SaltmereDebrisTask)) {
        MizugomiTextureSet(SaltmereDebrisTask, SaltmereObjectTexListEntry());
    }
    // Points at the constant table in this module; Stage18End sets it back to null.
    CurrentHintTable = SaltmereHintTable.data();
    // A start without an end between (a restart) must not lose the last file.
    if (SaltmereHuntHints) HintMessageFree(SaltmereHuntHints);
    SaltmereHuntHints = HintMessageLoad("eh0018");
    // The count and the list belong together. This call is also what builds the rings on the first
    // start.
    StagePathTable = {SaltmereHuntPathCount, SaltmereHuntPaths()};
    StageHintsStart(18, true);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_sm.mlt", &Stage18SeTable);
    // Last: the land keeps the masks the clip task writes.
    StageBlockMapFlagSet();
}

// Undoes the start, though not in strict reverse order. The water and far background pointers are
// not touched here, because their tasks' destructors clear them.
void Stage18End() {
    // The hints are stopped before their file is freed and the tables they use are emptied.
    StageHintsEnd();
    if (SaltmereHuntHints) HintMessageFree(SaltmereHuntHints);
    SaltmereHuntHints = nullptr;
    // A count of -1 with a null list leaves no hunt paths behind.
    StagePathTable = {-1, nullptr};
    CurrentHintTable = nullptr;
    // Takes the address of the pointer, not just the task, since the next start creates debris
    // only if the pointer is null.
    StageTaskFreeHeld(&SaltmereDebrisTask);
    StageFogEnd();
    // The splash hook is taken out before its textures are released, so no new splash can be asked
    // for through the slot without them.
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageParticleCoreEnd();
    // The arguments mirror those of StageTexturesLoad; a table added to one call has to be added
    // to the other.
    StageTexturesRelease(Stage18Archives, ObjectTexGroups(), Stage18BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    SaltmereMotionsUnregister();
    LandBlocks.present = 0;
}
