// Stage 15's module: the start and end on stage 12's objects, textures and
// background exec, with stage 51's music start and the stage's own sky and sea.
#include "src/stg15/Stage15.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/olvran/Olvran.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjLight.h"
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
#include "src/score/Score.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg51/Stage51.h"
#include "src/texture/TexArchive.h"

namespace {
// Nothing to do per frame at module level; the sky and sea are drawn through the display functions
// given to the background.
std::int32_t Stage15Exec() { return 0; }
} // namespace

ModuleRecord Stage15Record = {{'S', 'T', 'G', '1', '5', ' ', ' ', ' '}, 0, Stage15Start, Stage15End, Stage15Exec};

namespace {

// The same work-block combinations as in stage 14's list; a row's function may only use the blocks
// its row asks for.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The walkers' figure target (FIG_AI) is stage 12's small figure.
constexpr ObjectListRow Stage15Rows[Stage15ObjectRows] = {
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
    {W2, 2, 0x0004, 0.0f, ObjectDynamite, "DYNAMITE"},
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
    {W6, 2, 0x0001, 1440000.0f, PedestalInit, "GRBDAI"},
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
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0000, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"},
    {W2, 2, 0x0004, 0.0f, YolmExec, "E YOLM"},
    {W2, 2, 0x0004, 0.0f, QevExec, "E QEV"},
    {W2, 2, 0x0004, 0.0f, OvExec, "E OV"},
    {W2, 2, 0x0004, 0.0f, ZuvekExec, "E ZUVEK"},
    {W2, 2, 0x0005, 4000000.0f, OlvranExec, "E OLVRAN"},
    {W2, 2, 0x0000, 0.0f, OlvranSwitchExec, "E SW OLVRANC"},
    {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"},
    {W6, 2, 0x0001, 250000.0f, ObjectArFigOv, "FIG_AI"},
    {W6, 2, 0x0001, 2250000.0f, ObjectArFigEne, "FIG_ENE"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShut, "SHUT"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArShutS, "SHUTS"},
    {W6, 2, 0x0001, 640000.0f, ObjectArStopper, "STOPPER"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignal, "SIGNAL"},
    {W2, 2, 0x0001, 4000000.0f, ObjectArRader, "RADER"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContA, "CONTA"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContB, "CONTB"},
    {W6, 2, 0x0001, 640000.0f, ObjectArContC, "CONTC"},
    {W6, 2, 0x0001, 640000.0f, ObjectArTruck, "TRUCK"},
    {W2, 2, 0x0001, 2560000.0f, ObjectArWall, "WALL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLight, "LIGHT"},
    {W2, 2, 0x0001, 9000000.0f, ObjectArSign, "DUMMY"},
    {W2, 2, 0x0000, 0.0f, ObjectArSign, "SIGN"},
    {W2, 2, 0x0001, 1000000.0f, ObjectArRaders, "RADERS"},
    {W2, 2, 0x0001, 640000.0f, ObjectArSignl, "SIGNL"},
    {W2, 2, 0x0000, 0.0f, ObjectArLightW, "LIGHTW"},
};

// Sixteen empty entries, kept in static storage because the list below points at them. The 16 in
// the list has to match this array's size.
TexListEntry Stage15ObjEntries[16] = {};
TexList Stage15ObjList = {{Stage15ObjEntries, 16}};
// The common effects and objects and the stage's own pictures; stage 12's
// archive for its objects; the land's list linked with them.
TexArchivePair Stage15ObjArchives[] = {{"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"objtex_stg15p", &Stage15ObjList},
                                       {"objtex_stg12", nullptr},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the nameless entry just before the closing one, filled with the land's list.
// Stage15Start also addresses the entry before it by the plain number 3, so inserting an archive
// higher up means changing both.
constexpr int Stage15LandArchive = 4;
TexArchivePair Stage15BgArchives[] = {{"bgtex15", nullptr}, {nullptr, nullptr}};
// Slot 0 is filled by Stage15Start and the null after it ends the group.
TexList* Stage15SeaGroup[] = {nullptr, nullptr};
// Holds the address of the group, not its content, so the list stored into Stage15SeaGroup later
// is visible through this table without touching it.
TexList* const* Stage15BgGroups[] = {Stage15SeaGroup, nullptr};

// Falls back to screen 0 while no hook is set.
int Stage15Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
// Screen 0 is hidden by bit 0 and every other screen by bit 1: with DisplayHide at 2, screen 0 is
// still drawn and screen 1 is not.
bool Stage15Skipped(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }
// Gives a usable position in every case: an index outside the table reads view 0, and a view that
// does not exist yields the origin. The sky and the sea both take their centre from here, so they
// agree on where the eye is.
KwVector Stage15Camera(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

} // namespace

// The count is the same constant that sizes the row array, so the two cannot drift apart; a
// forgotten row would instead show up as an empty one at the end.
const ObjectList Stage15ObjectList = {Stage15ObjectRows, Stage15Rows};

void Stage15Register() { ModuleRegister("stg15", &Stage15Record, Stage15Select); }

void Stage15Select() { ModuleRecordSet(&Stage15Record); }

// The hidden test comes before the fog switch, so an early return leaves fog as it was. After
// drawing, fog is switched on regardless of its earlier state.
void Stage15SkyDisplay(Task*) {
    const int screen = Stage15Screen();
    if (Stage15Skipped(screen)) return;
    kwSetFogEnable(0);
    ArmorithSkyAt(Stage15Camera(screen));
    kwSetFogEnable(1);
}

// Runs once for each screen drawn and advances nothing itself: colours and texture follow from the
// frame number alone, so two screens drawn on the same frame show the same stage of the animation,
// each around its own eye.
void Stage15SeaDisplay(Task*) {
    const int screen = Stage15Screen();
    if (Stage15Skipped(screen)) return;
    const KwVector eye = Stage15Camera(screen);
    kwSetFogEnable(0);
    kwPushMatrixStack();
    // The grid follows the eye on x and z only; its height stays at SeaDepth, so the water does
    // not rise with the camera.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, SeaDepth, eye.z);
    kwSetTextureList(ArmorithSeaTexList());
    // The eye is passed a second time because the matrix moves only what is drawn, while ripples
    // are stored in world coordinates. With the eye at x = 300, the vertex at -2000 is tested
    // against the ripples at -1700.
    Stage15SeaDraw(ClockFrameCount, eye.x, eye.z);
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

// The texture tables are completed before the load, and the players must already exist, since the
// last step looks at player 2's work. A missing land list is reported and the start goes on with a
// null entry.
void Stage15Start() {
    StageMusicTaskCreate(&Stage51MusicRule);
    // Uses stage 12's draw distance directly, where stage 14 reads its own from the land table.
    StageLandStartAs(15, {Stage12DrawDistance, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx15"));
    if (!land) RuntimeDiagnostic("Stage 15: the data library holds no \"texlist_landtx15\".\n");
    // Runs ahead of the Armorith list calls below, whose results go into the tables.
    ArmorithTexturesBind();
    // Entry 3 is the stage 12 archive, whose list pointer is null until this line.
    Stage15ObjArchives[3].list = static_cast<TexList*>(ArmorithObjTexList());
    Stage15ObjArchives[Stage15LandArchive].list = land;
    Stage15BgArchives[0].list = static_cast<TexList*>(ArmorithBgTexList());
    // Must be stored before the load, which reaches it through Stage15BgGroups. It is the same
    // list that Stage15SeaDisplay selects when drawing.
    Stage15SeaGroup[0] = static_cast<TexList*>(ArmorithSeaTexList());
    StageTexturesLoad(Stage15ObjArchives, ObjectTexGroups(), Stage15BgArchives, Stage15BgGroups);
    // The same two files in every mode.
    StagePlacementStart(&Stage15ObjectList, "set0015_s.bin", "set0015_u.bin", 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    // No colour block: the light file alone sets the scene's lights.
    LightScreen = 0;
    // Both players share index 0 while objects use 2; the indices are set before the light file is
    // loaded.
    LightPlayer[0] = LightPlayer[1] = 0;
    LightObject = 2;
    LightFileLoad("stg15_light.bin");
    // Only the two display functions are this stage's own; the rest of the background comes from
    // stage 12.
    ArmorithBackgroundCreate(Stage15SkyDisplay, Stage15SeaDisplay);
    // Stage 12's zone rows are used as they stand, so a change to them also changes where players
    // fall to their death here.
    StageFallDeathStart(Stage12Zones);
    ArmorithHooksFogTextsStart(15, "stg15_fog.bin");
    // Created for player index 1 only, and only if that player's work exists at this moment; a
    // player 2 added later would not get it from here.
    if (PlayerTaskWorks[1]) BrokenDownSmokeCreate(1);
}

// ArmorithHooksFogTextsEnd is the counterpart of the call near the end of Stage15Start, so hooks,
// fog and texts need no separate steps here, unlike in Stage14End.
void Stage15End() {
    ArmorithHooksFogTextsEnd();
    // Takes the same four arguments as the load, so the lists written into the tables at the start
    // must still be there.
    StageTexturesRelease(Stage15ObjArchives, ObjectTexGroups(), Stage15BgArchives, Stage15BgGroups);
    StagePlacementEnd();
    StageLandEnd();
}
