// Stage 06's module: the record, the object list, the start and end in the
// frame's steps, the rail paths, and the backdrop and cloud layers drawn
// around the camera.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/adx/Bgm.h"
#include "src/Text/MsgerText.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

namespace {
// The stage has no per-frame work of its own.
std::int32_t Stage06Exec() { return 0; }
} // namespace

// Ties the stage into the module system. Stage06Register enters this record under the stage's
// name, Stage06Select makes it the current one, and its Start and End entries build the stage and
// take it down. Start fills the file's tables that depend on run-time data (texture lists, rails,
// fall zones) before handing them to the shared managers, and End gives the same texture and
// motion tables back. In between, the stage draws through one background task, whose two display
// functions place the backdrop and the cloud layers by the same rule.
ModuleRecord Stage06Record = {{'S', 'T', 'G', '0', '6', ' ', ' ', ' '}, 0, Stage06Start, Stage06End, Stage06Exec};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array has a fixed size, so a row added here needs Stage06ObjectRows raised as well, and a
// row removed without lowering it leaves an empty one at the end. MOVENTF, MOTOOLF, MOASIBAF and
// TIMF run the same functions as the names without the F and differ only in the flag and the
// distance column, so a change to one of those functions reaches both rows.
constexpr ObjectListRow Stage06Rows[Stage06ObjectRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0000, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0000, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0000, 0.0f, SearchBoxInit, "SCHBOX"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0000, 0.0f, PNP, "PNP"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0000, 0.0f, TIM, "TIM"},
    // This stage's PSKULL is a placeholder kept by the range check alone.
    {W3, 2, 0x0000, 0.0f, RangeCheckOnlyObject, "PSKULL"},
    {W2, 2, 0x0000, 0.0f, DRMCN, "DRMCN"},
    {W2, 2, 0x0000, 0.0f, FIRZIZ, "FIRZIZ"},
    {W2, 2, 0x0000, 0.0f, MOTOOL, "MOTOOL"},
    {W6, 2, 0x0000, 0.0f, MOASIBA, "MOASIBA"},
    {W2, 2, 0x0000, 0.0f, WOODEAD, "WOODEAD"},
    {W2, 2, 0x0000, 0.0f, KAKASI, "KAKASI"},
    {W2, 2, 0x0000, 0.0f, KUSA, "KUSA"},
    {W2, 2, 0x0000, 0.0f, FENCE, "FENCE"},
    {W2, 2, 0x0000, 0.0f, RCROSS, "RCROSS"},
    {W6, 2, 0x0001, 810000.0f, RAILOBJA, "RAILOBJA"},
    {W2, 2, 0x0001, 810000.0f, RAILOBJBL, "RAILOBJBL"},
    {W2, 2, 0x0001, 810000.0f, RAILOBJBR, "RAILOBJBR"},
    {W6, 2, 0x0000, 0.0f, MOVENT, "MOVENT"},
    {W2, 2, 0x0000, 0.0f, MinimalObjectInit, "MINIMAL"},
    {W2, 2, 0x0001, 810000.0f, RAILOBJCL, "RAILOBJCL"},
    {W2, 2, 0x0001, 810000.0f, RAILOBJCR, "RAILOBJCR"},
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W6, 2, 0x0001, 810000.0f, MOVENT, "MOVENTF"},
    {W2, 2, 0x0001, 810000.0f, MOTOOL, "MOTOOLF"},
    {W6, 2, 0x0001, 810000.0f, MOASIBA, "MOASIBAF"},
    {W2, 2, 0x0001, 810000.0f, TIM, "TIMF"},
    {W6, 2, 0x0000, 0.0f, LinkedPlatformInit, "KDASIBA"},
    {W2, 2, 0x0004, 0.0f, LinkedWarpHoleInit, "KDWARPHOLE"},
    {W6, 2, 0x0000, 0.0f, DoorInit, "KDDOOR"},
    {W2, 2, 0x0030, 0.0f, LinkedItemBoxInit, "KDITEMBOX"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0020, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x0020, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0000, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W2, 2, 0x0004, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0005, 1690000.0f, CravenySwarmInit, "KAZANI"},
};

// Object archives: the stage's own, the common effects and objects, the
// level-up platform's, and a closing row without an archive that holds the
// land's list (linked, not loaded).
TexListEntry LevelUpThumbEntries[1] = {{"levupdai_th", 0, nullptr}};
TexList LevelUpThumbList = {{LevelUpThumbEntries, 1}};
// Index of the land's row in the table below, counted from 0. An archive inserted above that row
// needs this number raised, or Stage06Start would write the land's list into the wrong row.
constexpr int Stage06LandArchive = 4;
// The first row's list is null here because it is only known at run time; Stage06Start fills it,
// and the land's row, before the load. The last row is left empty to end the table.
TexArchivePair Stage06ObjArchives[] = {{"objtex_stg06", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"levupdai_thtex", &LevelUpThumbList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Filled and ended in the same way as the object archives: Stage06Start writes the list into row
// 0.
TexArchivePair Stage06BgArchives[] = {{"bgtex06", nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage06LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage06LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// The bank's six rows: cues 0 to 3 of sheet 5, cues 0 and 1 of sheet 6.
const SeDescriptor Stage06SeRows[6] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0},
                                       {5, 3, 0, 0, 0}, {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}};

// The stage's motion for slot 86 (program data: 62 nodes, 16 frames).
KwMotion Stage06Motion = {nullptr, 16, 0, 0, 0};

// One row more than there are zones, for the empty row that ends the list. Stage06Start fills it,
// since the nodes belong to the stage's model set.
KillZoneRow Stage06Zones[Stage06ZoneCount + 1] = {};

// Without a screen hook the drawing counts as screen 0.
int Stage06Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
// Bit 0 of DisplayHide hides screen 0 and bit 1 hides every other screen number.
bool Stage06ScreenHidden(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

// The translation of both background draws: the screen's camera across, its
// player's height (or the camera's) plus 400 up.
void Stage06BgPlace(int screen) {
    // A screen number outside the camera table falls back to camera 0, and a missing camera to the
    // origin, so the draw always has a position.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    // Following the camera in x and z keeps the backdrop equally far away wherever the camera
    // goes. With the player at height 50 it is placed at 450, whatever the camera's own height.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, Stage06BackdropHeight(screen, eye.y) + 400.0f, eye.z);
}

// ---- Rail paths (program data) -----------------------------------------------------------------

// Eighteen straight rails along +x, 3 above the meadow, which falls 0.12 a
// unit: the first two along the start of the run, the rest every 500 further on.
struct Stage06Rail {
    // The path data points at the points array beside it, so a copy of a rail would still refer to
    // the points of the original.
    PathPoint1 points[2];
    PathData data;
};
Stage06Rail Stage06Rails[Stage06PathCount];

// Fills the rails and the list of pointers to them. It has to run before PathManagerInit is given
// that list.
void Stage06RailsBuild() {
    for (int i = 0; i < Stage06PathCount; ++i) {
        // Rail 0 runs from x 300 to 700, rail 1 from 1100 to 1500, rail 2 from 2000 to 2300 and
        // rail 3 from 2500 to 2800, which leaves gaps of 200 between the later ones.
        const float x0 = i == 0 ? 300.0f : i == 1 ? 1100.0f : 2000.0f + 500.0f * static_cast<float>(i - 2);
        const float run = i < 2 ? 400.0f : 300.0f, drop = 0.12f * run;
        // The length is measured along the slope, not along x: a run of 400 drops 48 and is about
        // 402.9 long, a run of 300 drops 36 and is about 302.2 long.
        const float length = std::sqrt(run * run + drop * drop);
        // A rail along x leans by its angle about z (the slope); none about x.
        const auto slope = static_cast<std::int16_t>(-std::atan2(drop, run) * 65536.0f / 6.2831853f);
        Stage06Rail& rail = Stage06Rails[i];
        // Each point holds the distance to the next one, which is why the last holds 0. For rail 0
        // the heights are 3 - 36 = -33 at the start and 3 - 84 = -81 at the end, the drop of 48
        // found above.
        rail.points[0] = {0, slope, length, x0, 3.0f - 0.12f * x0, 0.0f};
        rail.points[1] = {0, slope, 0.0f, x0 + run, 3.0f - 0.12f * (x0 + run), 0.0f};
        rail.data = {1, 2, length, rail.points, PathCtrlOrientedUp};
        Stage06Paths[i] = &rail.data;
    }
    // The null entry ends the list and takes the extra place in Stage06Paths.
    Stage06Paths[Stage06PathCount] = nullptr;
}

} // namespace

const ObjectList Stage06ObjectList = {Stage06ObjectRows, Stage06Rows};
// The count is written by hand and has to match the number of rows in Stage06SeRows.
const SeTable Stage06SeTable = {6, Stage06SeRows};
// The row with -1 ends the table. The same table is registered in Stage06Start and released in
// Stage06End.
const StageMotionRow Stage06MotionRows[2] = {{86, 62, &Stage06Motion}, {-1, 0, nullptr}};
// Used only in a two-player game, where Stage06Start makes a music task from it instead of
// starting the music directly.
const StageMusicRule Stage06MusicRule = {Stage06Music, 0, 0, 0, Stage06MusicCountdown};
PathData* Stage06Paths[Stage06PathCount + 1] = {};

void Stage06Register() {
    ModuleRegister("stg06", &Stage06Record, Stage06Select);
}

void Stage06Select() { ModuleRecordSet(&Stage06Record); }

// Builds the stage in an order that matters in several places: texture lists are written into the
// archive tables before the load, the rails are built before the path manager gets them, and the
// fall zones are filled before they are started. What is installed here has its counterpart in
// Stage06End, so a new hook or table needs a line in both.
void Stage06Start() {
    if (TwoPlayerMode) StageMusicTaskCreate(&Stage06MusicRule);
    // No draw distance is written: the land keeps its table's.
    const LandTable* table = LandTableLookup(6);
    // If stage 6 has no land table, the draw distance passed on is 0.
    StageLandStartAs(6, {table ? table->drawDistance : 0.0f, 1.0f, true, 128});
    LandBlockMapLoad("CRAVENY.BMP", Stage06BlockColours, Stage06BlockRows, &Stage06BlockOrigin, &Stage06BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx06"));
    // A missing list is only reported. The start carries on and the land's row keeps a null list.
    if (!land) RuntimeDiagnostic("Stage 06: the data library holds no \"texlist_landtx06\".\n");
    CravenyModelsBind();
    Stage06ObjArchives[0].list = static_cast<TexList*>(CravenyObjectTexList());
    Stage06ObjArchives[Stage06LandArchive].list = land;
    Stage06BgArchives[0].list = static_cast<TexList*>(CravenyBackgroundTexList());
    // Both tables must be complete by now, and Stage06End passes the same four arguments to the
    // release.
    StageTexturesLoad(Stage06ObjArchives, ObjectTexGroups(), Stage06BgArchives, nullptr);
    StagePlacementStart(&Stage06ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage06LightA, Stage06LightB, "stg06_light.bin");
    // Two players get their music from the music task.
    if (!TwoPlayerMode) {
        BgmFadeIn(0);
        StageMusicStart(Stage06Music);
    }
    Stage06RailsBuild();
    PathManagerInit(Stage06Paths);
    // Backdrop and cloud layers share one task, the layers as its sorted pass. If the task cannot
    // be made, neither is drawn and the stage still starts.
    if (Task* bg = StageBackgroundCreate(Stage06BackdropDisplay)) bg->displaySorted = Stage06LayerDisplay;
    CravenyModelSet& models = CravenyModels();
    for (int i = 0; i < Stage06ZoneCount; ++i) Stage06Zones[i] = {0x3FFFFu, &models.fallZones[i].node};
    // Ends the zone list; it is written again at each start together with the rows before it.
    Stage06Zones[Stage06ZoneCount] = {0, nullptr};
    StageFallDeathStart(Stage06Zones);
    StageMotionsRegister(Stage06MotionRows);
    // Shared objects reach these effects through the hook slots, so each one installed here is
    // taken out again in Stage06End.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    GemHooksInstall();
    FogtaskManCreate("stg06_fog.bin", &StageFogRecord);
    kwSetFogEnable(0);
    EfObjLightCreate();
    StageHintsStart(6, false);
    // The landing dust of each player, made only when none exists.
    if (!SmokeTasks[0]) SmokeCreate(0);
    if (TwoPlayerMode && !SmokeTasks[1]) SmokeCreate(1);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_ck.mlt", &Stage06SeTable);
}

// Takes down what Stage06Start set up. The order is not a plain reversal: texts, lights, fog and
// hooks go first, then particles, textures, placements and land.
void Stage06End() {
    // Only the guide robot's texts: this stage loads no hint-box texts.
    MsgerTextFree();
    EfObjLightFree();
    FogtaskManFree();
    // Each slot is cleared only while it still holds this stage's function.
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    GemHooksRemove();
    StageParticleCoreEnd();
    // The archive tables still hold the lists that Stage06Start wrote into them, so the release
    // sees the same rows as the load did.
    StageTexturesRelease(Stage06ObjArchives, ObjectTexGroups(), Stage06BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    StageMotionsRelease(Stage06MotionRows);
}

// Gives the height the background follows: that of the screen's player, or the camera's height
// passed in when there is no such player. Screen numbers other than 0 and 1 use the first player.
float Stage06BackdropHeight(int screen, float cameraY) {
    // A screen whose player is not there (yet, or any more) keeps to its camera.
    const int player = screen >= 0 && screen < 2 ? screen : 0;
    const TaskWork* w = PlayerTaskWorks[player];
    return w ? w->position.y : cameraY;
}

void Stage06BackdropDisplay(Task*) {
    const int screen = Stage06Screen();
    // Leaves before fog or matrix is touched, so a hidden screen changes no drawing state.
    if (Stage06ScreenHidden(screen)) return;
    CravenyModelSet& m = CravenyModels();
    kwSetFogEnable(0);
    kwPushMatrixStack();
    Stage06BgPlace(screen);
    kwSetTextureList(CravenyBackdropTexList());
    kwDrawChunkModel(&m.backdrop.model);
    kwPopMatrixStack();
    // Fog is switched on here whatever it was before, so drawing that follows and wants no fog has
    // to turn it off itself.
    kwSetFogEnable(1);
}

// Draws the three cloud layers at the same place as the backdrop, one after another in table order
// and without fog.
void Stage06LayerDisplay(Task*) {
    const int screen = Stage06Screen();
    if (Stage06ScreenHidden(screen)) return;
    CravenyModelSet& m = CravenyModels();
    kwSetFogEnable(0);
    kwPushMatrixStack();
    Stage06BgPlace(screen);
    for (int i = 0; i < 3; ++i) {
        CravenyLayer& layer = m.layers[i];
        // Set inside the loop because each layer brings its own texture list.
        kwSetTextureList(layer.texList);
        // Only the first two layers scroll; the third stays still. The amount is worked out from
        // the frame count and not added up here, so two screens drawn at the same count ask for
        // the same scroll.
        if (i < 2) ModelUvScroll(&layer.scroll, &layer.look.model, 0, Stage06LayerScroll(i, ClockFrameCount));
        kwDrawChunkModel(&layer.look.model);
    }
    kwPopMatrixStack();
    kwSetFogEnable(1);
}
