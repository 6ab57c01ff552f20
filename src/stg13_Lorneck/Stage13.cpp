// Stage 13's module: start, end, the per-frame start voice and fall-out check,
// the two-player music start, the object list, and the sky and far pieces drawn
// around the camera.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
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
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

// Stage13Register files this record under "stg13" and Stage13Select makes it current. Unlike stage
// 12's, its per-frame function has work to do: the start voice and the fall-out check.
ModuleRecord Stage13Record = {{'S', 'T', 'G', '1', '3', ' ', ' ', ' '}, 0, Stage13Start, Stage13End, Stage13Exec};

// Used just for a two-player game outside the demo, where Stage13Start hands its address to the
// music task; it therefore needs to live as long as the program does.
const StageMusicRule Stage13MusicRule = {Stage13Music, 10, 0, 0};

namespace {

// The sets of work blocks a row can ask for, all with the basic work in them. W3 adds the velocity
// work, W6 the extra work and W14 both the extra and the auxiliary work; a function that touches
// an added block needs the matching set in its row.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The bound Stage13ObjectRows is also the count in Stage13ObjectList, so a missing row would leave
// a zeroed one at the end. Several functions serve more than one row with other settings: CARMAN
// has 14440000 in one and 90000 as CARMAN_NEAR, and CARKAZ, SIGNS and RangeCheckOnlyObject appear
// twice as well. A change to one of these reaches both of its rows.
constexpr ObjectListRow Stage13Rows[Stage13ObjectRows] = {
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
    {W2, 2, 0x0002, 0.0f, DummyObjectExec, "DMYOBJ"},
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
    {W2, 2, 0x0000, 0.0f, RangeCheckOnlyObject, "LIGHT SW"},
    {W2, 2, 0x0000, 0.0f, BOARDCOL, "BOARDCOL"},
    {W2, 2, 0x0001, 14440000.0f, CARMAN, "CARMAN"},
    {W2, 2, 0x0001, 490000.0f, CARKAZ, "CARKAZ"},
    {W6, 2, 0x0001, 1000000.0f, TJUMPDAI, "TJUMPDAI"},
    {W6, 2, 0x0001, 640000.0f, HAMMER, "HAMMER"},
    {W2, 2, 0x0001, 16000000.0f, TRUCK, "TRUCK"},
    {W2, 2, 0x0000, 0.0f, IRONBAR, "IRONBAR"},
    {W2, 2, 0x0001, 1440000.0f, TREEST, "TREEST"},
    {W2, 2, 0x0000, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W2, 2, 0x0000, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W2, 2, 0x0000, 0.0f, RangeCheckOnlyObject, "TREENOCTELS"},
    {W2, 2, 0x0001, 1000000.0f, LAMP, "LAMP"},
    {W2, 2, 0x0001, 14440000.0f, CARMANC, "CARMANC"},
    {W2, 2, 0x0000, 0.0f, SIGNS, "SIGNS"},
    {W2, 2, 0x0001, 1000000.0f, SIGNS, "SIGNS_F"},
    {W2, 2, 0x0001, 4000000.0f, SBLG, "SBLG"},
    {W2, 2, 0x0001, 1000000.0f, ROADOBJ, "ROADOBJ"},
    {W2, 2, 0x0001, 640000.0f, PALM, "PALM"},
    {W3, 2, 0x0001, 640000.0f, BOARD, "BOARD"},
    {W2, 2, 0x0001, 490000.0f, CARKAZ, "CARKAZ_S"},
    {W2, 2, 0x0000, 0.0f, SLIDER, "SLIDER"},
    {W6, 2, 0x0000, 0.0f, GREEN_B, "GREEN_B"},
    {W2, 2, 0x0002, 0.0f, ADXCHG, "ADXCHG"},
    {W2, 2, 0x0001, 640000.0f, BAR, "BAR"},
    {W2, 2, 0x0001, 1000000.0f, FENCES, "FENCES"},
    {W2, 2, 0x0001, 1000000.0f, FENCEL, "FENCEL"},
    {W2, 2, 0x0005, 1000000.0f, PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0001, 1000000.0f, SIGNBOARD, "SIGNBOARD"},
    {W2, 2, 0x0001, 1000000.0f, POSTER, "POSTER"},
    {W2, 2, 0x0001, 1000000.0f, TREESTNB, "TREESTNB"},
    {W2, 2, 0x0001, 1000000.0f, POSTER3, "POSTER3"},
    {W2, 2, 0x0000, 0.0f, LinkZoneExec, "LINKLINK"},
    {W2, 2, 0x0005, 1000000.0f, PathEnemyExec, "E PATH"},
    {W2, 2, 0x0000, 0.0f, GUIDANCE, "GUIDANCE"},
    {W2, 2, 0x0004, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x0001, 1000000.0f, SARROW, "SARROW"},
    {W2, 2, 0x0001, 4000000.0f, TRBACK, "TRBACK"},
    {W2, 2, 0x0001, 90000.0f, CARMAN, "CARMAN_NEAR"},
    {W2, 2, 0x0000, 0.0f, SE_PATCAR, "SE_PATCAR"},
    {W2, 2, 0x0001, 4000000.0f, SE_KAZE, "SE_KAZE"},
    {W2, 2, 0x0001, 1000000.0f, POSTERM, "POSTERM"},
    {W2, 2, 0x0001, 1000000.0f, NOINPCOL, "NOINPCOL"},
    {W3, 2, 0x0000, 0.0f, PicInit, "PIC"},
};

// The archives and the lists they load into; the land's own list last (linked,
// not loaded), put in by the start.
TexArchivePair Stage13ObjArchives[] = {{"objtex_stg13", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// The first pair without an archive name in Stage13ObjArchives, where the land's list is linked
// in. The empty pair behind it ends the table, so an archive added before it shifts this index.
constexpr int Stage13LandArchive = 3;
// Stage13Start puts in the sky's list before loading. There are no texture groups beside it here,
// which is why load and release both pass null for them.
TexArchivePair Stage13BgArchives[] = {{"bgtex13", nullptr}, {nullptr, nullptr}};

constexpr LightEntry Stage13LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stage13LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Not const, because Stage13Start writes the models into the first three rows. The fourth, with a
// mask of 0 and no model, ends the table and must stay last.
KillZoneRow Stage13Zones[4] = {{0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0x3ffffu, nullptr}, {0, nullptr}};

// The bank's 18 descriptors on the stage's cue sheet.
const SeDescriptor Stage13SeRows[18] = {
    {5, 0, 1, 0, 0},  {5, 1, 1, 0, 0},  {5, 2, 1, 0, 0},  {5, 3, 1, 0, 0},  {5, 4, 1, 0, 0},  {5, 5, 1, 0, 0},
    {5, 6, 1, 0, 0},  {5, 7, 1, 0, 0},  {5, 8, 1, 0, 0},  {5, 9, 1, 0, 0},  {5, 10, 1, 0, 0}, {5, 11, 1, 0, 0},
    {5, 12, 1, 0, 0}, {5, 13, 1, 0, 0}, {5, 14, 1, 0, 0}, {5, 15, 1, 0, 0}, {5, 16, 1, 0, 0}, {5, 17, 1, 0, 0}};

// Looked up afresh for registering and for releasing, so no pointer is kept in between. When the
// header is missing each lookup reports it and returns null, and both callers then do nothing.
const StageMotionRow* LorneckMotionRows() {
    const StageMotionRow* rows = DataDllLookupMotionRows("header_stg13");
    if (!rows) RuntimeDiagnostic("Stage 13: the data library holds no \"header_stg13\"; no stage motions.\n");
    return rows;
}

} // namespace

const ObjectList Stage13ObjectList = {Stage13ObjectRows, Stage13Rows};
// The 18 is written out by hand and must follow the length of Stage13SeRows.
const SeTable Stage13SeTable = {18, Stage13SeRows};

void Stage13Register() { ModuleRegister("stg13", &Stage13Record, Stage13Select); }

void Stage13Select() { ModuleRecordSet(&Stage13Record); }

void LorneckMotionsRegister() {
    if (const StageMotionRow* rows = LorneckMotionRows()) StageMotionsRegister(rows);
}

void LorneckMotionsUnregister() {
    if (const StageMotionRow* rows = LorneckMotionRows()) StageMotionsRelease(rows);
}

// Sets the stage up in a fixed order: land and block map, textures, the tables the objects use,
// the placement itself, then camera, lights, music, paths, background, fall zones, motions, hooks,
// fog and sound. The tables filled along the way are file-wide, and Stage13End reads the texture
// ones again.
void Stage13Start() {
    // A demo played with two players gets no music task; the ordinary fade-in further down is
    // started in either case.
    if (TwoPlayerMode && !DemoMode) StageMusicTaskCreate(&Stage13MusicRule);
    StageLandStartAs(13, {Stage13DrawDistance, Stage13TwoPlayerFactor, true, Stage13QueueCapacity});
    // The block map is separate from the land started just above, and has its own release in
    // Stage13End.
    LandBlockMapLoad("LORNECK.BMP", Stage13BlockColours, Stage13BlockRows, &Stage13BlockOrigin, &Stage13BlockCell);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx13"));
    // The stage goes on without the land's list: slot 3 is then null, and the named archives
    // before it are still loaded.
    if (!land) RuntimeDiagnostic("Stage 13: the data library holds no \"texlist_landtx13\".\n");
    // These lists come from function calls, so the slots are null until now; they have to be
    // filled before StageTexturesLoad walks the tables.
    Stage13ObjArchives[0].list = static_cast<TexList*>(LorneckObjectTexList());
    Stage13ObjArchives[Stage13LandArchive].list = land;
    Stage13BgArchives[0].list = static_cast<TexList*>(LorneckSkyTexList());
    StageTexturesLoad(Stage13ObjArchives, ObjectTexGroups(), Stage13BgArchives, nullptr);
    // Both binds come before the placement, so the kind tables are ready before any car or
    // decoration can be placed.
    CarKindRowsBind();
    DecoKindTablesBind();
    StagePlacementStart(&Stage13ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(Stage13LightA, Stage13LightB, "stg13_light.bin");
    StageMusicFadeInStart(Stage13Music, nullptr, Stage13DemoShortForm);
    PathManagerInit(Stage13Paths);
    // The background needs two passes, and the creating call takes just the first; the sorted one
    // is added to the task afterwards. If no task could be made, there is nothing to add it to and
    // the stage runs without a background.
    if (Task* bg = StageBackgroundCreate(Stage13BgDisplay)) bg->displaySorted = Stage13BgSortedDisplay;
    // The loop stops at 3 to leave the closing row alone, and it runs before StageFallDeathStart
    // is given the table.
    for (int i = 0; i < 3; ++i) Stage13Zones[i].model = LorneckFallZone(i);
    StageFallDeathStart(Stage13Zones);
    LorneckMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    FogtaskManCreate("stg13_fog.bin", &StageFogRecord);
    // Fog is on in this stage from the start. Stage13BgDisplay relies on that: it turns fog off
    // for the sky and then on again without looking at the earlier setting.
    kwSetFogEnable(1);
    EfObjLightCreate();
    StageHintsStart(13, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_lk.mlt", &Stage13SeTable);
}

// Takes down what Stage13Start set up, beginning with hints, light, fog and hooks and going on to
// textures, placement and land. Each hook is removed with the function it was installed with, and
// the textures are released through the same tables, with null again for the groups.
void Stage13End() {
    StageHintsEnd();
    EfObjLightFree();
    FogtaskManFree();
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage13ObjArchives, ObjectTexGroups(), Stage13BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    // Freed after the land has ended, the reverse of the start, where the map is loaded after the
    // land.
    LandBlockMapFree();
    LorneckMotionsUnregister();
}

// Due while the play clock reads exactly 10 frames, in a one-player game of mission 0 outside the
// demo. Testing for equality makes the request a matter of one clock value: at frame 9 or 11 it is
// false, and nothing else records that the voice was asked for.
bool Stage13StartVoiceDue() {
    return !TwoPlayerMode && PlayTime.minutes == 0 && PlayTime.seconds == 0 && PlayTime.frames == 10 &&
           MissionNumber == 0 && !DemoMode;
}

// The fall-out check runs in each update, whether or not the voice is due.
std::int32_t Stage13Exec() {
    if (Stage13StartVoiceDue()) VoiceRequest(0, Stage13StartVoice);
    StageFallOutCheck(Stage13FallOutHeight);
    return 0;
}

// ---- Background ------------------------------------------------------------------------------------

namespace {

// Without the hook there is a single view, taken as screen 0.
int Stage13Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Screen 0 is hidden by bit 1 of DisplayHide and any other screen by bit 2, so a value of 2 hides
// the second view and leaves the first.
bool Stage13ScreenHidden(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }

// The five far pieces; the child of each turned to face the viewer.
void Stage13FarPiecesDraw(int screen) {
    LorneckModelSet& m = LorneckModels();
    // A screen number outside the table falls back to the first camera. An empty entry is allowed
    // for as well: the heading is then 0.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const std::int32_t heading = camera ? static_cast<std::int32_t>(camera->ang[1]) : 0;
    kwSetTextureList(LorneckSkyTexList());
    for (int i = 0; i < Stage13FarPieces; ++i) {
        KwVector view;
        // The point is taken through the current matrix to learn how far off it is in the view.
        // The sign is turned because what lies ahead of the viewer has a negative z, so -view.z
        // grows with distance.
        kwTransformPoint(kwGetCurrentMatrix(), &view, &Stage13FarPositions[i], 0);
        // Decided before the matrix is pushed, so skipping a piece leaves the stack balanced.
        if (!Stage13FarPieceShown(-view.z)) continue;
        const KwVector& p = Stage13FarPositions[i];
        kwPushMatrixStack();
        // Fetched after the push, so the changes below go to the new top matrix and vanish with
        // the pop.
        KwMatrix* top = kwGetCurrentMatrix();
        kwTranslateMatrix(top, p.x, p.y + 1.0f, p.z);
        kwRotateMatrixY(top, static_cast<Angle>(-16384));
        kwDrawGcModel(&m.farParent[i].look.model);
        // The child's position is applied after the parent's turn, so it is an offset in the
        // parent's turned frame, not in the world's.
        const KwVector& c = m.farChild[i].node.position;
        kwTranslateMatrix(top, c.x, c.y, c.z);
        // The 16384 cancels the parent's turn of -16384, both being about y, so the child ends up
        // turned by the camera's heading alone. With a heading of 8192, face is 24576, and -16384
        // + 24576 is 8192 again.
        const std::int32_t face = heading + 16384;
        if (static_cast<Angle>(face) != 0) kwRotateMatrixY(top, static_cast<Angle>(face));
        kwDrawGcModel(&m.farChild[i].look.model);
        kwPopMatrixStack();
    }
}

} // namespace

// Draws the sky and then the far pieces for one screen. The sky is moved to the camera's position,
// so it never comes nearer as the player travels; the far pieces stand at fixed places in the
// world.
void Stage13BgDisplay(Task*) {
    const int screen = Stage13Screen();
    if (Stage13ScreenHidden(screen)) return;
    LorneckModelSet& m = LorneckModels();
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    // With no camera the sky is drawn around the origin.
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwSetTextureList(LorneckSkyTexList());
    // The sky is drawn without fog, which comes back on for the rest.
    kwSetFogEnable(0);
    kwDrawGcObject(&m.sky.node);
    kwSetFogEnable(1);
    // The shift to the camera has to be undone here, or the far pieces would be moved along with
    // the viewer and their distance test would be wrong.
    kwPopMatrixStack();
    kwPushMatrixStack();
    Stage13FarPiecesDraw(screen);
    kwPopMatrixStack();
}

// The second pass of the background task, set as displaySorted in Stage13Start. It goes over the
// far pieces again with the same matrix and the same distance test, but leaves out the sky, which
// is drawn in the first pass alone.
void Stage13BgSortedDisplay(Task*) {
    const int screen = Stage13Screen();
    if (Stage13ScreenHidden(screen)) return;
    kwPushMatrixStack();
    Stage13FarPiecesDraw(screen);
    kwPopMatrixStack();
}
