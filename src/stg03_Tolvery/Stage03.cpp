// Stage 03's module: start, end, the background (sky, water plane and the
// animated water texture), the stage's player motions, the fence and the
// object list.
#include "src/stg03_Tolvery/Stage03.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Kwutil/KwScreen.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/ObjLight.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/BgmStart.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg03_Tolvery/Olvranu.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

// Starts and ends a stage and draws its background. TolveryInit completes the archive table with
// lists from the data library, loads the textures, builds the paths and fall zones, and creates
// the background task; TolveryFree gives these back. Once per update TolveryBgExec sorts each
// camera's position into bits of the task's mode and advances the water texture. The two display
// functions then read the bits of the screen being drawn, one for the sky and one for the water.
// The record has no exec, so all running work is done by tasks.
ModuleRecord TolveryRecord = {{'S', 'T', 'G', '0', '3', ' ', ' ', ' '}, 0, TolveryInit, TolveryFree, nullptr};

// One task per player, null when there is none. TolveryInit creates new ones only when both slots
// are null, so TolveryFree has to clear them.
Task* TolveryHosiTasks[2] = {};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
// Used by the save point alone, which here gets an extra work block on top of the auxiliary one.
constexpr std::uint8_t WA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The distances in the rows are kept squared: Sq(600) stores 360000.
constexpr float Sq(float d) { return d * d; }

// TolveryObjectRows fixes the size. With too few rows the rest are empty yet still counted by
// TolveryObjectList, so the constant and the table must change together.
constexpr ObjectListRow TolveryRows[TolveryObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x1, Sq(600), SpringExec, "SPRA"},
    {W2, 2, 0x1, Sq(600), SpringBExec, "SPRB"},
    {W2, 2, 0x1, Sq(600), DashPanelExec, "KASOKU"},
    {WA, 2, 0x1, Sq(600), SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x1, Sq(600), ObjectSwitch, "SWITCH"},
    {W2, 2, 0x31, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x31, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x1, Sq(2000), ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x2, 0.0f, ROLTUTA, "ROLTUTA"},
    {W6, 2, 0x1, Sq(600), BigJumpExec, "BIGJUMP"},
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W2, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x2, 0.0f, ROLTUTAT, "ROLTUTAT"},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W6, 2, 0x1, Sq(800), OLVRANU, "OLVRANU"},
    {W6, 2, 0x1, Sq(5000), GAKE, "GAKE"},
    {W6, 2, 0x2, 0.0f, KARAMI, "KARAMI"},
    {W6, 2, 0x0, 0.0f, TOBOKU, "TOBOKU"},
    {W2, 2, 0x2, 0.0f, BANGIETUTA, "BANGIETUTA"},
    {W2, 2, 0x0, 0.0f, JP, "JP"},
    {W2, 2, 0x1, Sq(1400), JP_FAR, "JP_FAR"},
    {W6, 2, 0x0, 0.0f, JO, "JO"},
    {W6, 2, 0x1, Sq(1400), JO_FAR, "JO_FAR"},
    {W2, 2, 0x1, Sq(2000), TESTWOOD, "TESTWOOD"},
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W6, 2, 0x0, 0.0f, TOBOKU_FAR, "TOBOKU_FAR"},
    {W6, 2, 0x1, Sq(800), OLVRANUK, "OLVRANUK"},
    {W2, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x4, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x1, Sq(600), GoalRingInit, "GOALRING"},
    {W2, 2, 0x0, 0.0f, ObjectGem, "GEM"},
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x1, Sq(600), ThreeSpringExec, "3SPRING"},
    {W2, 2, 0x0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x1, Sq(600), ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x1, Sq(600), ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x1, Sq(600), LevelUpExec, "LEVUPDAI"},
    {W6, 2, 0x0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {W6, 2, 0x1, Sq(1000), PedestalInit, "GRBDAI"},
    {W6, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x30, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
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
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x4, Sq(1000), PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x5, Sq(1000), PathEnemyExec, "E PATH"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0, 0.0f, SAKU, "SAKU"},
    {W2, 2, 0x1, Sq(800), DFLY, "DFLY"},
    {W3, 2, 0x1, Sq(400), PIC, "PIC"},
    {W2, 2, 0x1, Sq(1500), KAZANI, "KAZANI"},
    {W6, 2, 0x1, Sq(2000), BOXOLVRANU, "BOXOLVRANU"},
    {W2, 2, 0x0, 0.0f, YAJI, "YAJI"},
    {W2, 2, 0x0, 0.0f, YAJI2, "YAJI2"},
    {W2, 2, 0x1, Sq(1000), WIND, "WIND"},
    {W2, 2, 0x1, Sq(1000), WIND2, "WIND2"},
    {W2, 2, 0x0, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W2, 2, 0x0, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W2, 2, 0x1, Sq(1000), GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x1, Sq(1000), TestTreeInit, "TEST"},
};

// The first pair: the stage's objects, the common lists, the land lists (the
// first two loaded into the data library's lists), the level-up pedestal's,
// the test tree's, and the land's complete list linked without a load. A list
// the data library lacks ends the pair at its row.
TexListEntry TestTexEntries[3] = {{"tolvery256_4", 0, nullptr}, {"tolvery256_6", 0, nullptr}, {"tolvery64_1", 0, nullptr}};
TexList TestTexList = {{TestTexEntries, 3}};
// The rows with a name but a null list are filled by TolveryInit before the load. Row 8 stays null
// as the end, since row 7 has no name but does receive a list.
TexArchivePair TolveryArchives[] = {{"objtex_stg03", nullptr},
                                    {"efftex_common", &EffectCommonTexList},
                                    {"objtex_common", &ObjectCommonTexList},
                                    {"landtx03", nullptr},
                                    {"landtx03_suimen", nullptr},
                                    {"levupdai_thtex", nullptr},
                                    {"testtex03", &TestTexList},
                                    {nullptr, nullptr},
                                    {nullptr, nullptr}};
TexListEntry SkyTexEntries[2] = {{"tolverynbg", 0, nullptr}, {"tolverynbg2", 0, nullptr}};
TexList SkyTexList = {{SkyTexEntries, 2}};
TexArchivePair TolveryBgArchives[] = {{"bgtex03", &SkyTexList}, {nullptr, nullptr}};
// Set at start and cleared at the end. It stays null if the data library lacks the list, so the
// water display tests it before use.
TexList* SuimenList = nullptr;
TexListEntry LevelUpThumbEntries[1] = {{"levupdai_th", 0, nullptr}};
TexList LevelUpThumbList = {{LevelUpThumbEntries, 1}};

// Row numbers in TolveryArchives. A row put in before one of them shifts it, and TolveryInit would
// then write a list into the wrong row.
constexpr int PairLandMain = 3, PairSuimen = 4, PairLevelUp = 5, PairComplete = 7;

// Bank 5 cues 0 to 9.
const SeDescriptor TolverySeRows[10] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0},
                                        {5, 4, 1, 0, 0}, {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0},
                                        {5, 8, 1, 0, 0}, {5, 9, 1, 0, 0}};

// The eight fall zones: the first five under the river (zone bit 25), the
// last three in the pools (bit 26).
struct ZoneRow {
    std::uint32_t mask;
    KwVector position;
    // Scales the zone along z only; the last pool is the one that is narrowed, to 0.4.
    float scaleZ;
};
// Each mask joins its zone bit with the low 18 bits: 0x2000000 + 0x3FFFF for the river, 0x4000000
// + 0x3FFFF for the pools.
constexpr ZoneRow ZoneRows[8] = {{0x203FFFFu, {1760.0f, -990.0f, 3010.0f}, 1.0f}, {0x203FFFFu, {6400.0f, -2332.0f, 7900.0f}, 1.0f},
                                 {0x203FFFFu, {0.0f, -990.0f, 95.0f}, 1.0f},       {0x203FFFFu, {1165.0f, -990.0f, 2350.0f}, 1.0f},
                                 {0x203FFFFu, {1760.0f, -990.0f, 3495.0f}, 1.0f},  {0x403FFFFu, {655.0f, 0.0f, 3074.0f}, 1.0f},
                                 {0x403FFFFu, {279.0f, 0.0f, 3002.0f}, 1.0f},      {0x403FFFFu, {569.0f, 0.0f, 3038.0f}, 0.4f}};
// Eight zones and an end row with mask 0. Filled at start because the nodes come from
// TolveryFallZone.
KillZoneRow TolveryZones[9] = {};

// The twelve paths (kind 1), lengths as the stage's: the first four under the
// first path control, the others under the second. Their points lie high
// above the forest where no player meets them.
constexpr int TolveryPathCount = 12;
constexpr float PathLengths[TolveryPathCount] = {1269.75f, 1269.75f, 1272.26f, 1580.94f, 1558.67f, 240.0f,
                                                 240.0f,   480.0f,   1015.54f, 364.86f,  1166.81f, 544.7f};
// Static because the path rows keep pointers to these points for as long as the paths are in use.
PathPoint1 PathPoints[TolveryPathCount][3];
PathData PathRows[TolveryPathCount];
// One place more than there are paths, for the null that ends the list.
PathData* TolveryPaths[TolveryPathCount + 1] = {};

// Lays each path as a straight run along +x. Path 5, 240 long, gets x 0, 120 and 240 at height
// 9250, with distances 120, 120 and 0. A later start writes the same values into the same storage.
void PathsBuild() {
    for (int i = 0; i < TolveryPathCount; ++i) {
        // Three points make two gaps, so each gap is half the length.
        const float step = PathLengths[i] * 0.5f;
        for (int n = 0; n < 3; ++n)
            PathPoints[i][n] = {0, 16384, n < 2 ? step : 0.0f, step * static_cast<float>(n),
                                9000.0f + 50.0f * static_cast<float>(i), 0.0f};
        PathRows[i] = {1, 3, PathLengths[i], PathPoints[i], i < 4 ? PathCtrlNearPoint : PathCtrlNearPointFast};
        TolveryPaths[i] = &PathRows[i];
    }
    TolveryPaths[TolveryPathCount] = nullptr;
}

// Looked up afresh for both registering and releasing, so the two get the same table as long as
// the library's answer does not change. A missing table is reported and the callers then do
// nothing.
const StageMotionRow* TolveryMotionRows() {
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg03");
    if (!rows) RuntimeDiagnostic("Stage 3: the data library holds no \"header_stg03\"; no stage motions.\n");
    return rows;
}

// Lives at file level because the fog task is given its address.
FogFile TolveryFog = {};
// Handed over in two-player games only; with one player TolveryInit starts the music directly.
StageMusicRule TolveryMusicRule = {TolveryMusic, 0, TolveryMusicStepKind, TolveryMusicStepFrame};

// Without the hook everything counts as screen 0.
int CurrentScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
// Bit 0 of DisplayHide hides screen 0, bit 1 hides any other screen.
bool ScreenHidden(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

// A screen number outside the camera blocks falls back to camera 0, and a missing camera gives the
// origin.
KwVector ScreenCamera(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

// Distance from a point to the line through `a` along `d`.
float LineDistance(const KwVector& p, const KwVector& a, const KwVector& d) {
    const KwVector v = {p.x - a.x, p.y - a.y, p.z - a.z};
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    // Dividing by the squared length means the direction need not have length 1. A zero direction
    // gives t = 0, and the result is then the plain distance to the point `a`.
    const float t = dd > 0.0f ? (v.x * d.x + v.y * d.y + v.z * d.z) / dd : 0.0f;
    const KwVector q = {v.x - d.x * t, v.y - d.y * t, v.z - d.z * t};
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

void SakuDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Y before Z, using the two angles that SAKU also gives to the collision shape.
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, w->scale.z + 1.0f);
    kwDrawGcModel(TolveryModel(TqSaku));
    kwPopMatrixStack();
}

// The unscaled shape. It is const and shared, so SAKU scales the task's own shape and leaves this
// one alone.
const CollisionShape SakuShape = {4, 4, 0x77, 0, 0x8000, {0.0f, 5.0f, 0.0f}, 25.0f, 6.0f, 1.5f, 0, 0, 0, 0};

} // namespace

const ObjectList TolveryObjectList = {TolveryObjectRows, TolveryRows};
// The 10 must match the size of TolverySeRows.
const SeTable TolverySeTable = {10, TolverySeRows};

void TolveryRegister() { ModuleRegister("stg03", &TolveryRecord, TolverySelect); }

void TolverySelect() { ModuleRecordSet(&TolveryRecord); }

void TolveryMotionsRegister() {
    if (const StageMotionRow* rows = TolveryMotionRows()) StageMotionsRegister(rows);
}

void TolveryMotionsUnregister() {
    if (const StageMotionRow* rows = TolveryMotionRows()) StageMotionsRelease(rows);
}

// The height plays no part. At z 5000 and x 4500 the answer is yes; at z 5000 and x 4000 it is yes
// only while bit 10 of the visible blocks is set; at z 4900 it is no whatever the rest.
bool TolveryHighArea(float x, float, float z, std::uint32_t visibleBlocks) {
    return z > 4940.249f && (x > 4420.394f || (visibleBlocks & 0x400u) != 0);
}

bool TolveryWaterHidden(float x, float y, float z) {
    const KwVector p = {x, y, z};
    // Measured to the endless line through the point, not to a piece of it, so the test holds for
    // 50 units around it in both directions.
    if (LineDistance(p, {-37.0f, -781.0f, 1840.0f}, {0.0f, 316.0f, -344.0f}) < 50.0f) return true;
    const float dx = x - 1009.0f, dy = y + 990.0f, dz = z - 2963.0f;
    // All three conditions must hold around the point (1009, -990, 2963). A camera 30 above it, at
    // y -960, hides the water; one 45 above, at y -945, is near enough but fails the height test.
    return std::sqrt(dx * dx + dy * dy + dz * dz) < 50.0f && y < -950.0f && x < 1017.0f;
}

void TolveryBgExec(Task* task) {
    TaskWork* w = task->work;
    for (int s = 0; s < 2; ++s) {
        // A screen without a camera keeps the bits it had.
        if (!CameraViews[s]) continue;
        const KwVector c = CameraViews[s]->pos;
        // Screen 0 uses bits 1 and 4 of the mode, screen 1 uses 2 and 8. The display functions
        // rebuild the same bits from the screen number.
        const auto high = static_cast<std::uint8_t>(1u << s), hidden = static_cast<std::uint8_t>(4u << s);
        if (TolveryHighArea(c.x, c.y, c.z, LandVisibleBlocks[s])) w->mode |= high;
        else w->mode &= static_cast<std::uint8_t>(~high);
        if (TolveryWaterHidden(c.x, c.y, c.z)) w->mode |= hidden;
        else w->mode &= static_cast<std::uint8_t>(~hidden);
    }
    // The timer is raised inside the condition, so it stands still while players are frozen.
    // Otherwise it runs from 0 to TolveryWaterFrames - 1 and starts over.
    if (!FrozenPlayersMask && ++w->timer >= TolveryWaterFrames) w->timer = 0;
    // Set on every update, frozen or not, so the texture always agrees with the timer.
    TolveryWaterSetTexture(w->timer);
}

void TolveryBgDisplay(Task* task) {
    const int screen = CurrentScreen();
    if (ScreenHidden(screen)) return;
    const KwVector eye = ScreenCamera(screen);
    // The & 1 keeps the shift within the two bits that TolveryBgExec writes.
    const bool high = (task->work->mode & (1u << (screen & 1))) != 0;
    // Fog is off for the sky and turned on again at the end. Each way out before this line leaves
    // the fog setting untouched.
    kwSetFogEnable(0);
    kwPushMatrixStack();
    kwSetTextureList(&SkyTexList);
    KwMatrix* m = kwGetCurrentMatrix();
    // The sky follows the camera in x and z, so it cannot be walked up to. Its height does not
    // follow: it comes from one of two fixed offsets.
    kwTranslateMatrix(m, eye.x, 0.0f, eye.z);
    kwTranslateMatrix(m, 0.0f, high ? TolverySkyLowered : TolverySkyNormal, 0.0f);
    kwDrawChunkModel(TolverySkyModel());
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void TolveryBgDisplaySorted(Task* task) {
    const int screen = CurrentScreen();
    if (ScreenHidden(screen)) return;
    const KwVector eye = ScreenCamera(screen);
    const std::uint8_t mode = task->work->mode;
    // The plane takes the same offset as the sky, so both sink together in the high area.
    const float offset = (mode & (1u << (screen & 1))) ? TolverySkyLowered : TolverySkyNormal;
    kwSetFogEnable(0);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, eye.x, 0.0f, eye.z);
    kwTranslateMatrix(m, 0.0f, offset, 0.0f);
    // Without the list the texture list set before stays in force and the water is still drawn.
    if (SuimenList) kwSetTextureList(SuimenList);
    // The plane is left out where TolveryBgExec marked it hidden, and also when the eye is not
    // above its height, which is the offset plus TolveryWaterHeight.
    if (!(mode & (4u << (screen & 1))) && eye.y > offset + TolveryWaterHeight) kwDrawChunkModel(TolveryWaterModel());
    kwPopMatrixStack();
    const KwObject* group = TolveryWaterPieces();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), group->position.x, group->position.y, group->position.z);
    // The second push makes a working copy of the group's matrix that one piece may change.
    kwPushMatrixStack();
    for (const KwObject* piece = group->child; piece; piece = piece->sibling) {
        KwVector view = {};
        // Gives the piece's place as the camera sees it. This is right only while the current
        // matrix is the plain group matrix.
        kwTransformPoint(kwGetCurrentMatrix(), &view, &piece->position, 0);
        const float depth = -view.z;
        // The view looks along -z, so depth grows forwards. A piece 500 ahead is drawn; one 350
        // behind or 1200 ahead is skipped. The margin of 300 keeps pieces whose centre is just
        // behind the camera.
        if (depth > -300.0f && depth < 1000.0f) {
            KwMatrix* pm = kwGetCurrentMatrix();
            kwTranslateMatrix(pm, piece->position.x, piece->position.y, piece->position.z);
            kwRotateMatrixZ(pm, piece->angles[2]);
            kwRotateMatrixY(pm, piece->angles[1]);
            kwRotateMatrixX(pm, piece->angles[0]);
            kwDrawChunkModel(static_cast<KwModel*>(piece->model));
            // Drops the drawn piece's changes and takes a new copy of the group matrix; without
            // this the pieces would add up their positions and turns.
            kwPopMatrixStack();
            kwPushMatrixStack();
        }
    }
    // Two pops for the two pushes: the working copy and the group's matrix.
    kwPopMatrixStack();
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void TolveryInit() {
    if (TwoPlayerMode) StageMusicTaskCreate(&TolveryMusicRule);
    // The draw distance comes from the land table if there is one, else 28000, which is also the
    // far clip distance set below.
    const LandTable* table = LandTableLookup(3);
    StageLandStartAs(3, {table ? table->drawDistance : 28000.0f, 1.0f, true, 255});
    LandBlockMapLoad("TOLVERY.BMP", TolveryBlockColours, TolveryBlockRows, &TolveryBlockOrigin, &TolveryBlockCell);
    auto* main = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx03_main"));
    SuimenList = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx03_suimen"));
    auto* complete = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx03"));
    // A missing list is only reported; the start goes on with a null in its row.
    if (!main || !SuimenList || !complete)
        RuntimeDiagnostic("Stage 3: the data library lacks one of the land texture lists \"texlist_landtx03\".\n");
    // These five rows have to be complete before StageTexturesLoad below walks the table.
    TolveryArchives[0].list = TolveryTexListEntry();
    TolveryArchives[PairLandMain].list = main;
    TolveryArchives[PairSuimen].list = SuimenList;
    TolveryArchives[PairLevelUp].list = &LevelUpThumbList;
    TolveryArchives[PairComplete].list = complete;
    StageTexturesLoad(nullptr, nullptr, TolveryBgArchives, nullptr);
    StageTexturesLoad(TolveryArchives, ObjectTexGroups(), nullptr, nullptr);
    // Comes after the load, as it links to the stage's list that the load has just dealt with.
    TexListLink(TolveryHosiTexList(), TolveryTexListEntry());
    // Passes no file names of its own, unlike stage 00.
    StagePlacementStart(&TolveryObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    LightFileLoad("stg03_light.bin");
    if (!TwoPlayerMode) {
        StageMusicVolumeStart();
        StageMusicStart(TolveryMusic);
    }
    // The far distance is much greater than the 3000 that TolveryFree puts back, for the wide
    // views of this land.
    kwSetClipDistances(-3.0f, -28000.0f);
    // Before this call in the first start TolveryPaths is all null, which the path manager would
    // see as an empty list.
    PathsBuild();
    PathManagerInit(TolveryPaths);
    // The task may not be created; the stage then runs without sky and water.
    if (Task* bg = StageBackgroundCreate(TolveryBgDisplay)) {
        bg->exec = TolveryBgExec;
        bg->displaySorted = TolveryBgDisplaySorted;
    }
    // The zones' nodes are placed and scaled in place, then paired with their masks. The end row
    // is written after the loop.
    for (int i = 0; i < 8; ++i) {
        KwObject* zone = TolveryFallZone(i);
        zone->position = ZoneRows[i].position;
        zone->scale = {1.0f, 1.0f, ZoneRows[i].scaleZ};
        TolveryZones[i] = {ZoneRows[i].mask, zone};
    }
    TolveryZones[8] = {0, nullptr};
    StageFallDeathStart(TolveryZones);
    TolveryMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    // The splash slot is taken only when it is free, and the texture is loaded only then.
    // TolveryFree makes the matching test, so it releases just what was loaded here.
    if (!StageHooks.splash) {
        StageHooks.splash = &SplashEffect;
        SplashTexLoad();
    }
    StageHintsStart(3, false);
    StageModuleHooksFill();
    // One splash for the first player, and a second in a two-player game.
    SplashCreate(0);
    if (TwoPlayerMode) SplashCreate(1);
    // Skipped when either task is still there, so no player gets two.
    if (!TolveryHosiTasks[0] && !TolveryHosiTasks[1]) {
        // With two players each gets fewer, 1000 instead of 1800, but the two together come to
        // 2000.
        const int count = TwoPlayerMode ? 1000 : 1800;
        // Players without task work get none, so the players must exist before this start runs.
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) HosiCreate(p, count, &TolveryHosiTasks[p]);
    }
    StageSoundBankLoad("se_ac_tq.mlt", &TolverySeTable);
    FogtaskManCreate("stg03_fog.bin", &TolveryFog);
}

void TolveryFree() {
    // The fog task goes before fog is switched off, so it cannot set the fog again afterwards.
    FogtaskManFree();
    kwSetFogEnable(0);
    // The loop variable is a reference, so the assignment clears the slot itself. A pointer left
    // here would keep the next start from creating new tasks.
    for (Task*& hosi : TolveryHosiTasks) {
        if (hosi) TaskFree(hosi);
        hosi = nullptr;
    }
    StageHintsEnd();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    // Only the stage's own function is taken out. If another one holds the slot, it stays and no
    // texture is released here.
    if (StageHooks.splash == &SplashEffect) {
        StageHooks.splash = nullptr;
        SplashTexRelease();
    }
    StageParticleCoreEnd();
    StageTexturesRelease(TolveryArchives, ObjectTexGroups(), nullptr, nullptr);
    // The background table was loaded through the third argument but is released through the
    // first.
    StageTexturesRelease(TolveryBgArchives, nullptr, nullptr, nullptr);
    // Placed objects end before the land, because a destructor such as OlvranuFree still removes
    // its entry from the land.
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    TolveryMotionsUnregister();
    // The stage's clip distances go back to the game's.
    kwSetClipDistances(-3.0f, -3000.0f);
    // The list belongs to the data library, so only the pointer is dropped.
    SuimenList = nullptr;
}

// Sets up a fence: a model that is drawn, plus a collision shape fitted to the placement's scale
// and angles.
void SAKU(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = SakuDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    // If no collision can be set up, the fence stays visible and keeps its exec, but the lines
    // below must not touch w->collision.
    if (!ColliInit(task, &SakuShape, 1, 4)) return;
    CollisionShape& s = w->collision->shapes[0];
    // Scales are kept as the difference from 1. A scale.y of 1 doubles the height: the centre goes
    // from 5 to 10 and b from 6 to 12, in step with the drawn model.
    s.centre.y *= w->scale.y + 1.0f;
    s.a *= w->scale.x + 1.0f;
    s.b *= w->scale.y + 1.0f;
    s.c *= w->scale.z + 1.0f;
    s.angY = w->rotation[1];
    s.angZ = w->rotation[2];
    // Has to come last, because the radius depends on the sizes and the centre just changed.
    ColliCalcRadius(task);
}
