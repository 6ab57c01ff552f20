// Stage 04's module: start, end, the per-frame rain sound, the background (sky,
// inner background and rain curtain, lowered in the low area), the stage's
// player motions and the object list.
#include "src/stg04_Brumel/Stage04.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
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
#include "src/StageModule/BgmStart.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg04_Brumel/BrumelInternal.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/texture/TexArchive.h"

// The three callbacks are start, end and the rain sound step. BrumelSelect makes this record the
// current one, and its name is padded with spaces to eight characters.
ModuleRecord BrumelRecord = {{'S', 'T', 'G', '0', '4', ' ', ' ', ' '}, 0, BrumelInit, BrumelFree, BrumelRainSound};

// One slot per player, filled through the address that BrumelInit hands to AmeCreate. A slot stays
// null when that player is absent, so readers must test it.
Task* BrumelRainTasks[2] = {};
Task* BrumelObjLightTask = nullptr;

namespace {

// Each set names the work blocks a row's task is given. W2 has the plain work only, W3 adds
// velocity work, W6 extra work, and WA both extra and auxiliary work. A routine that uses one of
// the added blocks needs a set that includes it.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t WA = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// Ranges in the object list are stored squared, so Sq(800) puts 640000 in the row. Being
// constexpr, it lets the whole table be built at compile time.
constexpr float Sq(float d) { return d * d; }

// Every row with bit 0x1 in its third column carries a squared range in the fourth, and every
// other row leaves that at 0. Change the two together. More rows than BrumelObjectRows will not
// compile, while fewer would leave zeroed rows without a routine at the end.
constexpr ObjectListRow BrumelRows[BrumelObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0, 0.0f, DashPanelExec, "KASOKU"},
    {WA, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x2, 0.0f, BrumelRollVine, "ROLTUTA"},
    {W2, 2, 0x0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0x0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W2, 2, 0x4, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W6, 2, 0x1, Sq(800), BrumelOLVRANU, "OLVRANU"},
    {W6, 2, 0x1, Sq(800), SLGATE, "SLGATE"},
    {W6, 2, 0x0, 0.0f, TOBOKU, "TOBOKU"},
    {W2, 2, 0x2, 0.0f, BrumelBungeeVine, "BANGIETUTA"},
    {W2, 2, 0x0, 0.0f, BrumelJP, "JP"},
    {W2, 2, 0x1, Sq(1400), BrumelJP_FAR, "JP_FAR"},
    {W6, 2, 0x0, 0.0f, BrumelJO, "JO"},
    {W6, 2, 0x1, Sq(1400), BrumelJO_FAR, "JO_FAR"},
    {W2, 2, 0x2, 0.0f, YOKOTUTA, "YOKOTUTA"},
    {W2, 2, 0x2, 0.0f, TATETUTA, "TATETUTA"},
    {W6, 2, 0x1, Sq(800), TOBOKU_FAR, "TOBOKU_FAR"},
    {W6, 2, 0x1, Sq(800), BrumelOLVRANUK, "OLVRANUK"},
    {W2, 2, 0x1, Sq(800), RUSMATU, "RUSMATU"},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0, 0.0f, ObjectGem, "GEM"},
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
    {W2, 2, 0x4, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x4, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {W6, 2, 0x1, Sq(1000), PedestalInit, "GRBDAI"},
    {W6, 2, 0x0, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x4, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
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
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x4, 0.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x5, Sq(1000), PathEnemyExec, "E PATH"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W3, 2, 0x1, Sq(400), BrumelPIC, "PIC"},
    {W2, 2, 0x1, Sq(500), SAKU, "SAKU"},
    {W2, 2, 0x1, Sq(3000), TAKI, "TAKI"},
    {W6, 2, 0x1, Sq(2000), BrumelBOXOLVRANU, "BOXOLVRANU"},
    {W2, 2, 0x0, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W2, 2, 0x0, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W6, 2, 0x1, Sq(500), JO2, "JO2"},
    {W6, 2, 0x1, Sq(1400), JO2_FAR, "JO2_FAR"},
    {W2, 2, 0x0, 0.0f, NOINPCOL, "NOINPCOL"},
};

// The first pair: the stage's objects, the common lists, the land list; the
// second: the background's.
TexArchivePair BrumelArchives[] = {{"objtex_stg04", nullptr},
                                   {"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {"landtx04", nullptr},
                                   {nullptr, nullptr}};
// Index of the "landtx04" pair above. BrumelInit writes the land list there at run time, so
// reordering the pairs means changing this number too.
constexpr int PairLand = 3;
// These names repeat entries of BgEntries. The textures start null, and BrumelInit links the list
// to the background list once that is loaded.
TexListEntry SkyTexEntries[3] = {{"T_tolverynbg", 0, nullptr}, {"T_tolverynbg2", 0, nullptr}, {"tolvery64_6", 0, nullptr}};
TexList SkyTexList = {{SkyTexEntries, 3}};
TexListEntry InnerTexEntries[2] = {{"T_tolverynbg3", 0, nullptr}, {"T_tolverynbg4", 0, nullptr}};
TexList InnerTexList = {{InnerTexEntries, 2}};
// The order is the order of the animation: BrumelCurtainFrame's result is used as an index into
// this array.
TexListEntry CurtainTexEntries[10] = {
    {"tx_whiterain001", 0, nullptr}, {"tx_whiterain002", 0, nullptr}, {"tx_whiterain003", 0, nullptr},
    {"tx_whiterain004", 0, nullptr}, {"tx_whiterain005", 0, nullptr}, {"tx_whiterain006", 0, nullptr},
    {"tx_whiterain007", 0, nullptr}, {"tx_whiterain008", 0, nullptr}, {"tx_whiterain009", 0, nullptr},
    {"tx_whiterain010", 0, nullptr}};
TexList CurtainTexList = {{CurtainTexEntries, 10}};
// The curtain's one-entry list: one frame of the ten at a time.
TexList CurtainFrameList = {{CurtainTexEntries, 1}};
// The background archive in its order: sky, inner background, the curtain's ten frames.
TexListEntry BgEntries[15] = {{"T_tolverynbg", 0, nullptr},    {"T_tolverynbg2", 0, nullptr},   {"tolvery64_6", 0, nullptr},
                              {"T_tolverynbg3", 0, nullptr},   {"T_tolverynbg4", 0, nullptr},   {"tx_whiterain001", 0, nullptr},
                              {"tx_whiterain002", 0, nullptr}, {"tx_whiterain003", 0, nullptr}, {"tx_whiterain004", 0, nullptr},
                              {"tx_whiterain005", 0, nullptr}, {"tx_whiterain006", 0, nullptr}, {"tx_whiterain007", 0, nullptr},
                              {"tx_whiterain008", 0, nullptr}, {"tx_whiterain009", 0, nullptr}, {"tx_whiterain010", 0, nullptr}};
// The 15 entries are 3 for the sky, 2 for the inner background and 10 for the curtain, the same
// split as the three lists linked to it.
TexList BgTexList = {{BgEntries, 15}};
TexArchivePair BrumelBgArchives[] = {{"bgtex04", &BgTexList}, {nullptr, nullptr}};

// Bank 5 cues 0 to 4 (the vines and the torch), bank 6 cue 0 (the rain).
const SeDescriptor BrumelSeRows[6] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0},
                                      {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0}, {6, 0, 1, 2, 2}};

// Centres of the two fall zones. Their model reaches 600 units either way in x and z and lies 59
// to 60 below its point, so the first zone covers x 2845 to 4045 at a height of about -2324.
constexpr KwVector ZoneAt[2] = {{3445.0f, -2265.0f, -1830.0f}, {12085.0f, -3599.0f, -6835.0f}};
// Two zones and an end row. BrumelInit fills them, because the zone objects exist only after their
// models are built.
KillZoneRow BrumelZones[3] = {};

// The three paths (kind 1), high above the forest where no runner meets them.
constexpr int BrumelPathCount = 3;
constexpr float PathLengths[BrumelPathCount] = {1269.75f, 1580.94f, 1580.94f};
// Points and rows have static storage because PathRows points into PathPoints and the path manager
// is handed pointers to the rows.
PathPoint1 PathPoints[BrumelPathCount][3];
PathData PathRows[BrumelPathCount];
// The extra slot holds the null that ends the list.
PathData* BrumelPaths[BrumelPathCount + 1] = {};

// Lays each path as a straight line along x with three evenly spaced points. Path 0 gets a step of
// 634.875, so its points are at x 0, 634.875 and 1269.75 at height 9000; each further path lies 50
// higher.
void PathsBuild() {
    for (int i = 0; i < BrumelPathCount; ++i) {
        const float step = PathLengths[i] * 0.5f;
        // The third value is the distance to the next point, so the last point has 0.
        for (int n = 0; n < 3; ++n)
            PathPoints[i][n] = {0, 16384, n < 2 ? step : 0.0f, step * static_cast<float>(n),
                                9000.0f + 50.0f * static_cast<float>(i), 0.0f};
        // The 3 must match the number of points written above.
        PathRows[i] = {1, 3, PathLengths[i], PathPoints[i], PathCtrlNearPoint};
        BrumelPaths[i] = &PathRows[i];
    }
    BrumelPaths[BrumelPathCount] = nullptr;
}

// Finds the motion rows by name on every call. A missing table is reported and gives null, which
// both callers take as nothing to do, so the stage still runs without its motions.
const StageMotionRow* BrumelMotionRows() {
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg04");
    if (!rows) RuntimeDiagnostic("Stage 4: the data library holds no \"header_stg04\"; no stage motions.\n");
    return rows;
}

// The two lights differ only in their fourth value, 1.0 here and 0.5 in LightB.
constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// Used only in two-player mode. It is kept at file scope because the music task is given its
// address.
StageMusicRule BrumelMusicRule = {BrumelBattleMusic, 0, BrumelMusicStepKind, BrumelMusicStepFrame};

// The rain sound's owner: the module's own key.
const char RainSoundKey = 0;

// Without a hook installed, everything counts as screen 0.
int CurrentScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
// Bit 1 of DisplayHide hides screen 0 and bit 2 hides the other screen.
bool ScreenHidden(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

// The camera of the screen with the background's drop of its low-area bit.
KwVector BgOrigin(const Task* task, int screen) {
    // A screen number out of range falls back to the first camera, and a missing camera to the
    // origin, so drawing always has a position.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector c = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    // BrumelBgExec keeps this bit, one per screen. Masking the screen with 1 holds the shift to
    // those two bits.
    const bool low = (task->work->mode & (1u << (screen & 1))) != 0;
    // Only x and z follow the camera. The height is 0 or the fixed drop, so the background does
    // not rise and fall with the view.
    return {c.x, low ? BrumelLowDrop : 0.0f, c.z};
}

} // namespace

const ObjectList BrumelObjectList = {BrumelObjectRows, BrumelRows};

// The list is refilled on each call, and its fifth slot stays null to end it. The order matters:
// BrumelInit skips the first two groups, the shared effect and ring ones, when it empties the
// textures.
TexList* const* const* BrumelObjectTexGroups() {
    static TexList* const* groups[5] = {};
    groups[0] = EffectTexGroup();
    groups[1] = RingTexGroup();
    groups[2] = BrumelPropTexGroup();
    groups[3] = BrumelSwingTexGroup();
    return groups;
}
const SeTable BrumelSeTable = {6, BrumelSeRows};

void BrumelRegister() { ModuleRegister("stg04", &BrumelRecord, BrumelSelect); }

void BrumelSelect() { ModuleRecordSet(&BrumelRecord); }

// Only the address serves as the key; the value behind it does not matter.
const void* BrumelRainSoundOwner() { return &RainSoundKey; }

std::int32_t BrumelRainSound() {
    SeRequestTimed(BrumelRainSe, BrumelRainSoundOwner(), 1, 0, 10);
    return 0;
}

void BrumelMotionsRegister() {
    if (const StageMotionRow* rows = BrumelMotionRows()) StageMotionsRegister(rows);
}

void BrumelMotionsUnregister() {
    if (const StageMotionRow* rows = BrumelMotionRows()) StageMotionsRelease(rows);
}

// Both limits are strict and both must hold. BrumelBgExec passes the camera's position, not the
// player's.
bool BrumelLowArea(float x, float y) { return x > BrumelLowAreaX && y < BrumelLowAreaY; }

// Each picture is held for two counts and the cycle takes 20: counts 0 and 1 give 0, count 19
// gives 9, count 20 gives 0 again. The result stays within the ten curtain entries.
int BrumelCurtainFrame(std::uint32_t frame) { return static_cast<int>((frame / 2u) % 10u); }

// Runs the background's state once per update for both screens, so the display functions only read
// it and the two views turn alike.
void BrumelBgExec(Task* task) {
    TaskWork* w = task->work;
    for (int s = 0; s < 2; ++s) {
        // Stops at the first missing camera, which leaves the later bits as they were.
        if (!CameraViews[s]) break;
        const KwVector c = CameraViews[s]->pos;
        const auto bit = static_cast<std::uint8_t>(1u << s);
        if (BrumelLowArea(c.x, c.y)) w->mode |= bit;
        else w->mode &= static_cast<std::uint8_t>(~bit);
    }
    if (++w->timer >= 14) w->timer = 0;
    // The curtain turns 8 angle units per update, a full turn in 8192 updates; the inner
    // background turns 6, so the two drift apart.
    w->rotation[1] += 8;
    w->rotation[0] += 6;
}

void BrumelBgDisplay(Task* task) {
    const int screen = CurrentScreen();
    // Leaves before fog or matrix is touched, so nothing has to be restored.
    if (ScreenHidden(screen)) return;
    const KwVector at = BgOrigin(task, screen);
    // The sky's walls stand 20000 units out, where fog could cover them. It is switched on again
    // at the end for whatever is drawn next.
    kwSetFogEnable(0);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwSetTextureList(&SkyTexList);
    kwDrawChunkModel(BrumelSkyModel());
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void BrumelBgDisplaySorted(Task* task) {
    const int screen = CurrentScreen();
    if (ScreenHidden(screen)) return;
    const TaskWork* w = task->work;
    const KwVector at = BgOrigin(task, screen);
    kwSetFogEnable(0);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwSetTextureList(&InnerTexList);
    // This inner push keeps the forest's turn from adding to the curtain's, which has its own
    // angle.
    kwPushMatrixStack();
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    kwDrawChunkModel(BrumelInnerModel());
    kwPopMatrixStack();
    // Points the one-entry list at the current picture, so the sheets' single texture changes
    // without touching the models.
    CurtainFrameList.textures = CurtainTexEntries + BrumelCurtainFrame(GameFrameCount);
    kwSetTextureList(&CurtainFrameList);
    if (w->rotation[1] != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwResetChunkDrawState();
    // The root has no model of its own; the walk draws its four child sheets, set a quarter turn
    // apart around the camera.
    kwWalkObjectTree(BrumelCurtainTree(), kwDrawChunkModelCallback);
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void BrumelInit() {
    // With two players the music is run by this rule's task; alone, it is started further down
    // instead.
    if (TwoPlayerMode) StageMusicTaskCreate(&BrumelMusicRule);
    // The table may be missing, in which case a draw distance of 28000 is used.
    const LandTable* table = LandTableLookup(4);
    StageLandStartAs(4, {table ? table->drawDistance : 28000.0f, 1.0f, true, 128});
    LandBlockMapLoad("Brumel.Bmp", BrumelBlockColours, BrumelBlockRows, &BrumelBlockOrigin, &BrumelBlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx04"));
    if (!land) RuntimeDiagnostic("Stage 4: the data library holds no \"texlist_landtx04\".\n");
    // Both open lists must be in place before StageTexturesLoad reads the pairs. A missing land
    // list is reported and leaves that pair's list null.
    BrumelArchives[0].list = BrumelTexListEntry();
    BrumelArchives[PairLand].list = land;
    // Stage 03's objects share their list with stage 03, which loads its own
    // archive into it in order: empty it before linking, so that nothing of a
    // stage played before stays in the entries this archive lacks.
    for (TexList* const* const* group = BrumelObjectTexGroups() + 2; *group; ++group)
        for (TexList* const* list = *group; *list; ++list)
            for (std::uint32_t i = 0; i < (*list)->count; ++i) (*list)->textures[i] = {(*list)->textures[i].name, 0, nullptr};
    StageTexturesLoad(BrumelArchives, BrumelObjectTexGroups(), BrumelBgArchives, nullptr);
    // The linking comes after the load, since these smaller lists take their textures from the two
    // big ones filled there.
    TexListLink(BrumelRainTexList(), BrumelTexListEntry());
    TexListLink(BrumelTorchTexList(), BrumelTexListEntry());
    TexListLink(&SkyTexList, &BgTexList);
    TexListLink(&InnerTexList, &BgTexList);
    TexListLink(&CurtainTexList, &BgTexList);
    StagePlacementStart(&BrumelObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(LightA, LightB, "stg04_light.bin");
    if (!TwoPlayerMode) {
        StageMusicVolumeStart();
        StageMusicStart(BrumelMusic);
    }
    // The table must be built first, as until then its first slot is null, which marks an empty
    // list.
    PathsBuild();
    PathManagerInit(BrumelPaths);
    // The creator takes only the plain display function, so the update and the sorted drawing are
    // attached here, if there is a task at all.
    if (Task* bg = StageBackgroundCreate(BrumelBgDisplay)) {
        bg->exec = BrumelBgExec;
        bg->displaySorted = BrumelBgDisplaySorted;
    }
    for (int i = 0; i < 2; ++i) {
        KwObject* zone = BrumelFallZone(i);
        zone->position = ZoneAt[i];
        BrumelZones[i] = {0x203FFFFu, zone};
    }
    // The row without an object ends the list.
    BrumelZones[2] = {0, nullptr};
    StageFallDeathStart(BrumelZones);
    BrumelMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    // Takes the splash hook only when it is free, and loads the splash textures only then.
    // BrumelFree tests for the same function before releasing them.
    if (!StageHooks.splash) {
        StageHooks.splash = &SplashEffect;
        SplashTexLoad();
    }
    StageFogFileStartOff("stg04_fog.bin");
    BrumelObjLightTask = EfObjLightCreate();
    StageHintsStart(4, true);
    StageModuleHooksFill();
    // Creates rain only when both slots are empty, so running tasks are not overwritten and lost.
    // The drop count per player depends on whether the screen is shared.
    if (!BrumelRainTasks[0] && !BrumelRainTasks[1]) {
        const int count = TwoPlayerMode ? AmeDropsShared : AmeDropsAlone;
        for (int p = 0; p < 2; ++p)
            if (PlayerTaskWorks[p]) AmeCreate(p, count, &BrumelRainTasks[p]);
    }
    StageSoundBankLoad("se_ac_bu.mlt", &BrumelSeTable);
}

void BrumelFree() {
    kwSetFog(0, 0.0f, 10.0f, 0);
    StageFogEnd();
    // The loop variable is a reference, so setting it to null clears the global slot itself.
    for (Task*& rain : BrumelRainTasks) {
        Task* task = rain;
        // The global lets go before the buffers are released.
        rain = nullptr;
        if (task) TaskFree(task);
    }
    StageHintsEnd();
    EfObjLightFree();
    BrumelObjLightTask = nullptr;
    // Another owner's splash hook is left alone, together with its textures.
    if (StageHooks.splash == &SplashEffect) {
        StageHooks.splash = nullptr;
        SplashTexRelease();
    }
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    // Passes the same pairs and groups as the load in BrumelInit; a change to one call has to be
    // made in the other.
    StageTexturesRelease(BrumelArchives, BrumelObjectTexGroups(), BrumelBgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    BrumelMotionsUnregister();
}
