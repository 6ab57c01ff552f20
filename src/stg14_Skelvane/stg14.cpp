// Stage 14's module: the record, the object list, the start and end in the
// frame's steps, the two-player music cue and the background task (the sky
// around the camera and the ambient sounds near the players).
#include "src/stg14_Skelvane/Stage14.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/plimb/Plimb.h"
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
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/texture/TexArchive.h"

// Assembles stage 14 from shared stage services and takes it apart again. The record below carries
// the start, end and frame step, and Stage14Select installs it once the module has been
// registered. Stage14Start writes run-time texture lists into the archive tables, loads from them
// and then brings up placement, lights, music, fall zones, hooks, fog and sounds. Stage14End hands
// the same tables and the same hook functions back, so neither may change between the two. The sky
// and the ambient sounds run apart from this, in a background task that the start creates.
ModuleRecord Stage14Record = {{'S', 'T', 'G', '1', '4', ' ', ' ', ' '}, 0, Stage14Start, Stage14End, Stage14Exec};
// Set by Stage14Start when the background task could be created and cleared by that task's own
// destructor, so it does not outlast the task.
Task* Stage14Background = nullptr;

namespace {

// Work blocks a row's task is created with. A row must ask for what its function touches:
// WindSetUp writes task->work, so both wind rows need at least TaskWithWork.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The array bound is fixed by Stage14ObjectRows: one row too many fails to compile, but one too
// few compiles and leaves an empty row at the end. In this table the float is non-zero exactly
// where flag bit 0x0001 is set. One function may serve several rows: ROBJ, ROBJ_S and ROBJ_M
// differ only in flag and float.
constexpr ObjectListRow Stage14Rows[Stage14ObjectRows] = {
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
    {W2, 2, 0x0001, 640000.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x0004, 0.0f, ObjectGem, "GEM"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0000, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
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
    {W2, 2, 0x0000, 0.0f, AnimalSpotExec, "WSMMLS"},
    {W2, 2, 0x0000, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x0000, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W6, 2, 0x0001, 1000000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W6, 2, 0x0001, 1000000.0f, KxJumpRamp, "TJUMPDAI"},
    {W2, 2, 0x0001, 250000.0f, KxWind, "WIND"},
    {W6, 2, 0x0001, 1000000.0f, KxHammer, "HAMMER"},
    {W6, 2, 0x0001, 1000000.0f, KxHammer2, "HAMMER2"},
    {W2, 2, 0x0001, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRAN"},
    {W2, 2, 0x0001, 250000.0f, KxWind2, "WIND2"},
    {W2, 2, 0x0000, 0.0f, SxIronBar, "IRONBAR"},
    {W2, 2, 0x0001, 1000000.0f, KxPole, "POLE"},
    {W6, 2, 0x0001, 2250000.0f, KxTollgate, "TOLLGATE"},
    {W2, 2, 0x0001, 1000000.0f, KxForked, "FORKED"},
    {W2, 2, 0x0001, 640000.0f, KxRoadBlock, "RBLK"},
    {W2, 2, 0x0001, 1440000.0f, KxRoadObj, "ROBJ"},
    {W2, 2, 0x0001, 1000000.0f, GLIGHT, "GLIGHT"},
    {W2, 2, 0x0001, 4000000.0f, KxAirship, "AIRSHIP"},
    {W2, 2, 0x0001, 6250000.0f, KxQuorin, "QUORIN"},
    {W2, 2, 0x0001, 1000000.0f, RLIGHT, "RLIGHT"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0001, 490000.0f, PANEL, "PANEL"},
    {W2, 2, 0x0001, 640000.0f, FUN, "FUN"},
    {W2, 2, 0x0001, 640000.0f, KxArrow, "ARROW"},
    {W2, 2, 0x0001, 640000.0f, KxPoster, "POSTER"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0005, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, 640000.0f, KxArrowH3, "ARROWH3"},
    {W2, 2, 0x0000, 0.0f, KxRoadObj, "ROBJ_S"},
    {W2, 2, 0x0001, 640000.0f, KxRoadObj, "ROBJ_M"},
    {W2, 2, 0x0000, 0.0f, SCOL, "SCOL"},
    {W6, 2, 0x0001, 1000000.0f, SLANE, "SLANE"},
    {W2, 2, 0x0001, 640000.0f, KxRailBlock, "RBR"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0001, 7840000.0f, KxSeToppu, "SE_TOPPU"},
    {W3, 2, 0x0001, 160000.0f, KxPic, "PIC"},
    {W2, 2, 0x0001, 1000000.0f, NOINPCOL, "NOINPCOL"},
};

// The null list pointers of named entries are filled by Stage14Start, because those lists are
// known only at run time. The last entry closes the table.
TexArchivePair Stage14ObjArchives[] = {{"objtex_stg14", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the nameless entry that receives the land's list. It has to stay directly before the
// closing entry; a new archive inserted above it moves this number.
constexpr int Stage14LandArchive = 3;
TexArchivePair Stage14BgArchives[] = {{"bgtex14", nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage14LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage14LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The bank's nine descriptors {code, 0}: sheet 5 effects 0 to 4, sheet 6 effects 0 to 3.
const SeDescriptor Stage14SeRows[9] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0},
                                       {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}, {6, 2, 0, 0, 0}, {6, 3, 0, 0, 0}};

// The hook may be unset, in which case everything counts as screen 0.
int Stage14Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Looked up afresh on each call: the start registers the rows and the end releases them. When the
// header is missing both callers skip their step, and the message appears once for each.
const StageMotionRow* Stage14Motions() {
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg14");
    if (!rows) RuntimeDiagnostic("Stage 14: the data library holds no \"header_stg14\"; no stage motions.\n");
    return rows;
}

// A table pointer of this stage's own; the rules below hand out its address, so the lane code can
// reach the pointer itself.
Task** SkelvaneShakeTable = nullptr;
// The mask keeps the result within 0 to 15, matching the sixteen slots in the rules, for negative
// input too: 18 gives slot 2 and -1 gives slot 15. Lanes whose values differ by a multiple of 16
// share a slot.
int SkelvaneSlotOf(std::int32_t rotationX) { return rotationX & 15; }

} // namespace

// Stage 14's lanes: sixteen slots of their own (rotation x AND 15), the
// sub-mode byte naming the last player inside, effect 1 for the rumble with
// no owner, effects 2 and 3 for the landings and no swing sound.
const ShakeLaneRules SkelvaneLaneRules = {"o_kx_shakelane", &SkelvaneShakeTable, 16, SkelvaneSlotOf, true, 1, false,
                                          2, 3, -1};

const ObjectList Stage14ObjectList = {Stage14ObjectRows, Stage14Rows};
// The count has to follow the number of rows in Stage14SeRows.
const SeTable Stage14SeTable = {9, Stage14SeRows};
const StageMusicRule Stage14MusicRule = {Stage14TwoPlayerMusic, 0, 0, 30};
// One row more than there are zones, for the closing row. Static storage keeps the rows valid
// after Stage14Start returns.
KillZoneRow Stage14ZoneRows[Stage14ZoneCount + 1] = {};

// The stage has no per-frame work of its own: its fall zones catch the falls.
std::int32_t Stage14Exec() { return 0; }

void Stage14Register() { ModuleRegister("stg14", &Stage14Record, Stage14Select); }

void Stage14Select() { ModuleRecordSet(&Stage14Record); }

// A missing land table, land texture list, path list or motion header does not stop the start;
// only the part that depends on it is left out or gets a default. Tables are filled before the
// call that receives them, and the lane rules and models are in place before the placement starts.
void Stage14Start() {
    // The land keeps the draw distance its table holds, in a queue of 256.
    const LandTable* table = LandTableLookup(14);
    // Without a land table the draw distance falls back to 0.
    StageLandStartAs(14, {table ? table->drawDistance : 0.0f, 1.0f, true, 256});
    LandBlockMapLoad("SKELVANE.BMP", Stage14BlockColours, Stage14BlockRows, &Stage14BlockOrigin, &Stage14BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx14"));
    if (!land) RuntimeDiagnostic("Stage 14: the data library holds no \"texlist_landtx14\".\n");
    // These writes must come before StageTexturesLoad, which is given the tables. Stage14End
    // passes the same arrays, so the release sees the pointers stored here.
    Stage14ObjArchives[0].list = static_cast<TexList*>(SkelvaneObjectTexList());
    Stage14ObjArchives[Stage14LandArchive].list = land;
    Stage14BgArchives[0].list = static_cast<TexList*>(SkelvaneSkyTexList());
    StageTexturesLoad(Stage14ObjArchives, ObjectTexGroups(), Stage14BgArchives, nullptr);
    // The warning lights, panels, fans and glow lights are stage 17's objects
    // with stage 17's looks; then the lanes take stage 14's rules and looks.
    DorvickModelsBind();
    // Set before StagePlacementStart, so no placed object runs without this stage's rules.
    ShakeLaneRuleSet = &SkelvaneLaneRules;
    SkelvaneModelsBind();
    StagePlacementStart(&Stage14ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage14LightA, Stage14LightB, "stg14_light.bin");
    // Music: the fade-in whatever the mode; one player (or the demo) plays
    // now, two players wait for the start poses' cue.
    BgmFadeIn(0);
    if (TwoPlayerMode && !DemoMode) StageMusicTaskCreate(&Stage14MusicRule);
    else StageMusicFadeInStart(Stage14Music, nullptr, Stage14DemoShortForm);
    // Paths are optional here: a missing list is passed over without a message.
    if (PathData** paths = DataDllLookupPathList("pathList0014")) PathManagerInit(paths);
    // Exec, destructor and the global pointer are set together, and only for a task that exists;
    // the destructor is what later clears the pointer.
    if (Task* bg = StageBackgroundCreate(Stage14SkyDisplay)) {
        bg->exec = Stage14BgExec;
        bg->destructor = Stage14BgDestructor;
        Stage14Background = bg;
    }
    // Rebuilt on every start because the zone models come from a call. Each zone gets the same
    // mask, the low 18 bits set, and the {0, nullptr} row after the last zone ends the list.
    for (int i = 0; i < Stage14ZoneCount; ++i) Stage14ZoneRows[i] = {0x3FFFFu, SkelvaneFallZone(i)};
    Stage14ZoneRows[Stage14ZoneCount] = {0, nullptr};
    StageFallDeathStart(Stage14ZoneRows);
    if (const StageMotionRow* rows = Stage14Motions()) StageMotionsRegister(rows);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    FogtaskManCreate("stg14_fog.bin", &StageFogRecord);
    // Fog stays on for the whole stage; Stage14SkyDisplay relies on this when it switches fog back
    // on.
    kwSetFogEnable(1);
    StageHintsStart(14, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_kx.mlt", &Stage14SeTable);
}

// The background task is not ended here; its own destructor resets Stage14Background.
void Stage14End() {
    StageHintsEnd();
    FogtaskManFree();
    kwSetFogEnable(0);
    // Removal names the same function that was installed, so these two lines must change together
    // with the installs in Stage14Start.
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage14ObjArchives, ObjectTexGroups(), Stage14BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    LandBlockMapFree();
    if (const StageMotionRow* rows = Stage14Motions()) StageMotionsRelease(rows);
    // Left set, the rule pointer would still name stage 14's rules after the stage is gone.
    ShakeLaneLookSet = nullptr;
    ShakeLaneRuleSet = nullptr;
}

// ---- Background ------------------------------------------------------------------------------------

void Stage14BgExec(Task*) {
    // No player 1 means no sound, even if player 2 is present.
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return;
    // Drawn on every call, whether or not a sound follows. The test below passes for r up to 1638,
    // because 1639 / 32768 is just over 0.05; for a 15-bit draw that is about one frame in twenty.
    const int r = GameRand();
    if (!(static_cast<float>(r) / 32768.0f < 0.05f)) return;
    // With two players the frame's parity chooses: even frames use player 1, odd frames player 2.
    const TaskWork* at = PlayerTaskWorks[1] ? PlayerTaskWorks[GameFrameCount & 1u] : p1;
    float point[3] = {at->position.x, at->position.y, at->position.z};
    // Each axis gets its own draw, so the point lies in a cube about the player: a draw of 0
    // shifts by -265, 16384 by 0 and 32767 by almost +265.
    for (float& v : point) v += (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 530.0f;
    SeRequestAt(7, point, nullptr, 0, 0);
}

void Stage14SkyDisplay(Task*) {
    const int screen = Stage14Screen();
    // Bit 0 hides screen 0 and bit 1 any other screen. Returning here leaves fog and matrix stack
    // untouched.
    if ((DisplayHide & (screen == 0 ? 1 : 2)) != 0) return;
    // A screen number outside the camera table uses view 0, and a missing view puts the sky at the
    // origin.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwSetFogEnable(0);
    kwPushMatrixStack();
    // Moving the sky to the eye keeps it at a constant distance, however far the camera travels.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwSetTextureList(SkelvaneSkyTexList());
    kwDrawGcObject(SkelvaneSky());
    kwPopMatrixStack();
    // Switches fog on outright rather than restoring an earlier state.
    kwSetFogEnable(1);
}

// The comparison keeps a task that ends late from wiping the pointer to a newer one.
void Stage14BgDestructor(Task* task) {
    if (Stage14Background == task) Stage14Background = nullptr;
}
