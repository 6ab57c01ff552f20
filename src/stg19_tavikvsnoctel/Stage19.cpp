// Stage 19's module: the arena start and end, the follow camera's point, and
// the jungle background (stage 03's sky and water with the arena's own water
// frames).
#include "src/stg19_tavikvsnoctel/Stage19.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/plimb/Plimb.h"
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
#include "src/Text/MsgerText.h"
#include "src/boss/RivalBattle.h"
#include "src/figure/tavik/Tavik.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

// The name is padded with spaces to eight characters. Stg19Register and Stg19Select both pass on
// this record's address, so it has to stay a global that lives as long as the program.
ModuleRecord Stg19Record = {{'S', 'T', 'G', '1', '9', ' ', ' ', ' '}, 0, Stg19Start, Stg19End, Stg19FollowHook};

// A mode of 0 means the follow camera still has to be pushed, 1 that it has been. The camera's
// record holds the address of the point, so the point must not live on a stack.
Stg19FollowState Stg19Follow = {};

namespace {

// Tells whether a camera mode is anywhere on a player's stack, not just on top. Without a camera
// task it answers true, which keeps Stg19FollowHook from resetting its mode and pushing again.
bool CameraStackHolds(int player, std::uint32_t mode) {
    const CameraBlock& block = CameraBlocks[player];
    if (!CameraTask) return true;  // no cameras to follow with yet
    // The top is an index, not a count, so the walk includes it: a top of 2 checks levels 0, 1 and
    // 2. The bound of 16 ends the walk whatever top holds.
    for (int level = 0; level <= block.top && level < 16; ++level)
        if (block.modes[level].mode == mode) return true;
    return false;
}

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;

// The rows below store their distances squared: Sq(800) gives 640000.
constexpr float Sq(float d) { return d * d; }

// The common objects, stage 03's forest pieces and the guide robot. The arena
// places none of the three stage-03 rows that have no object of their own; they
// only watch their range.
constexpr ObjectListRow Stg19Rows[Stg19ObjectRows] = {
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x1, Sq(800), Ring, "RING"},
    {W2, 2, 0x1, Sq(800), RingLineInit, "RINGLINE"},
    {W2, 2, 0x1, Sq(800), RingCircleInit, "RINGCIRC"},
    {W2, 2, 0x0, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0, 0.0f, StopDashZoneExec, "STOPLSD"},
    {W2, 2, 0x2, 0.0f, ROLTUTAT, "ROLTUTAT"},
    {W3, 2, 0x0, 0.0f, RangeCheckOnlyObject, "RAISLOU"},
    {W6, 2, 0x2, 0.0f, KARAMI, "KARAMI"},
    {W6, 2, 0x0, 0.0f, TOBOKU, "TOBOKU"},
    {W3, 2, 0x0, 0.0f, ObjectSkullStatic, "DMY SKULL"},
    {W2, 2, 0x0, 0.0f, JP, "JP"},
    {W2, 2, 0x1, Sq(1400), JP_FAR, "JP_FAR"},
    {W6, 2, 0x0, 0.0f, JO, "JO"},
    {W6, 2, 0x1, Sq(1400), JO_FAR, "JO_FAR"},
    {W2, 2, 0x1, Sq(2000), TESTWOOD, "TESTWOOD"},
    {W6, 2, 0x0, 0.0f, TOBOKU_FAR, "TOBOKU_FAR"},
    {W3, 2, 0x0, 0.0f, RangeCheckOnlyObject, "RAISLOUK"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0, 0.0f, SearchBoxExec, "SCHBOX"},
    {W2, 2, 0x0, 0.0f, ObjectHintBox, "HINTBOX"},
    {W2, 2, 0x0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x5, Sq(1000), PlimbExec, "PLIMB THE CAT"},
    {W2, 2, 0x0, 0.0f, SAKU, "SAKU"},
};

// The water frames tx_jungle001 .. tx_jungle014 and the two sky textures.
TexListEntry WaterEntries[Stg19WaterFrames] = {
    {"tx_jungle001", 0, nullptr}, {"tx_jungle002", 0, nullptr}, {"tx_jungle003", 0, nullptr},
    {"tx_jungle004", 0, nullptr}, {"tx_jungle005", 0, nullptr}, {"tx_jungle006", 0, nullptr},
    {"tx_jungle007", 0, nullptr}, {"tx_jungle008", 0, nullptr}, {"tx_jungle009", 0, nullptr},
    {"tx_jungle010", 0, nullptr}, {"tx_jungle011", 0, nullptr}, {"tx_jungle012", 0, nullptr},
    {"tx_jungle013", 0, nullptr}, {"tx_jungle014", 0, nullptr}};
// Filled from landtx19_suimen through ObjectArchives, although it is the background that draws
// with it. The order of the entries is the order of the animation, as Stg19BgExec picks a frame by
// its index.
TexList WaterList = {{WaterEntries, Stg19WaterFrames}};
TexListEntry SkyEntries[2] = {{"junglenbg", 0, nullptr}, {"junglenbg2", 0, nullptr}};
TexList SkyList = {{SkyEntries, 2}};

// The stage's objects draw from stage 03's object list, which this stage fills
// from its own archive.
TexArchivePair ObjectArchives[] = {{"objtex_stg19", nullptr},
                                   {"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {"boss_pwguage_tex", &BossPowerGuageTexList},
                                   {"landtx19_suimen", &WaterList},
                                   {nullptr, nullptr}};
const TexArchivePair BgArchives[] = {{"bgtex03", &SkyList}, {nullptr, nullptr}};

// Both lights share one vector of about unit length, tilted evenly between down and positive z.
// The second differs only in having 0.5 where the first has 1.0.
constexpr LightEntry LightA = {{0.0f, -0.707f, 0.707f}, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.0f, -0.707f, 0.707f}, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f};

// One fall zone under the whole arena (stage 03's sheet, widened), and the
// terminator. A fall off the clearing is a plain fall death: the sample arena
// has no river below it to slow the fall.
KillZoneRow FallZones[2] = {};

// Stage 03's effect cues serve the arena (bank 5, cues 0 to 9).
const SeDescriptor SeRows[10] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0}, {5, 4, 1, 0, 0},
                                 {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}, {5, 8, 1, 0, 0}, {5, 9, 1, 0, 0}};
// The count has to match the length of SeRows.
const SeTable SeTableRows = {10, SeRows};

} // namespace

const ObjectList Stg19ObjectList = {Stg19ObjectRows, Stg19Rows};

void Stg19Select() { ModuleRecordSet(&Stg19Record); }

void Stg19Register() { ModuleRegister("stg19", &Stg19Record, Stg19Select); }

// Brings the arena up in an order that matters in places: the opponent is loaded before its
// control task, tables are completed before the calls that read them, and the follow state is
// cleared at the end. Whatever is installed or loaded here has its counterpart in Stg19End.
void Stg19Start() {
    // The opponent: the rival against the lead, the lead against the rival;
    // any other player 1 fights nobody.
    const std::int32_t character = PlayerCharacter[0];
    if (character == 0) NoctelLoad(1);
    else if (character == 1) TavikLoad(1);
    // Tests the slot itself rather than the character, so with no opponent in it neither the
    // defeat task nor the control task is made.
    if (PlayerTaskWorks[1]) {
        PlayerSetStartPos(1);
        PlayerTaskWorks[1]->objectClass = 3;
        PlayerControl[1] = 0;
        PlayerDefeatTaskCreate();
        // Must follow the load: it reads the opponent's character record to set the health, attach
        // the gauge and choose the title textures.
        CreateControlNoctel();
    }
    StageLandStartAs(19, {3000.0f, 1.0f, true, 128});
    // This list comes from a function, so its row starts as null and is filled here, before the
    // load reads the table. The row stays filled for the release in Stg19End.
    ObjectArchives[0].list = TolveryTexListEntry();
    StageTexturesLoad(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementStart(&Stg19ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    if (Task* bg = StageBackgroundCreate(Stg19BgDisplay)) bg->exec = Stg19BgExec;
    StageLightsStart(LightA, LightB, nullptr);
    StageFogFileStart("stg19_fog.bin");
    // The zone is stage 03's own object, moved and stretched in place: 300 down, and three times
    // as wide in x and z. FallZones keeps the pointer rather than a copy, and both rows must be
    // written before StageFallDeathStart gets the table.
    KwObject* zone = TolveryFallZone(0);
    zone->position = {0.0f, -300.0f, 0.0f};
    zone->scale = {3.0f, 1.0f, 3.0f};
    FallZones[0] = {0x103FFFFu, zone};
    FallZones[1] = {0, nullptr};
    StageFallDeathStart(FallZones);
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // The splash hook is taken, and its textures loaded, only if nobody holds it yet.
    if (!StageHooks.splash) {
        StageHooks.splash = &SplashEffect;
        SplashTexLoad();
    }
    StageModuleHooksFill();
    StageMusicVolumeStart();
    StageMusicStart("BOSS_04.ADX");
    StageHintsStart(19, false);
    StageSoundBankLoad("se_ac_tq.mlt", &SeTableRows);
    Stg19Follow = {};
}

void Stg19End() {
    MsgerTextFree();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    // Comparing with our own function keeps a splash hook that belongs to someone else, and its
    // textures, untouched.
    if (StageHooks.splash == &SplashEffect) {
        StageHooks.splash = nullptr;
        SplashTexRelease();
    }
    StageFogEnd();
    kwSetFogEnable(0);
    StageParticleCoreEnd();
    // Takes the same four arguments as the load in Stg19Start, so the two calls must be changed
    // together.
    StageTexturesRelease(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    Stg19Follow = {};
}

// The three tests run in sequence, so one call can notice that the camera is gone, push it again
// and refresh the point. Mode 1 with CamBossPoint missing from the stack drops to 0, the next test
// pushes and returns it to 1, and the last one writes the position.
std::int32_t Stg19FollowHook() {
    // A restart starts player 1's cameras afresh: the follow camera goes on again.
    if (Stg19Follow.mode == 1 && !CameraStackHolds(0, CamBossPoint)) Stg19Follow.mode = 0;
    if (Stg19Follow.mode == 0) {
        BossPointRecord follow = {&Stg19Follow.point, 50.0f, 50.0f, 10, 1, 0, 0.5f, 20.0f, 0, 50.0f, 50.0f, 0.5f, 0};
        CameraPushBossPoint(0, follow);
        Stg19Follow.mode = 1;
    }
    if (Stg19Follow.mode == 1) {
        // The point sits 10 above player 2's position. With no player 2 it keeps its last value,
        // which is the origin after a fresh start.
        if (const TaskWork* p2 = PlayerTaskWorks[1])
            Stg19Follow.point = {p2->position.x, p2->position.y + 10.0f, p2->position.z};
    }
    return 0;
}

void Stg19BgExec(Task* task) {
    TaskWork* w = task->work;
    // Counts up before the test, so the timer stays within the list: after 13 comes 14, which
    // wraps to 0. Each call advances the water by one frame.
    if (++w->timer >= Stg19WaterFrames) w->timer = 0;
    TolveryWaterSetTexture(static_cast<std::uint16_t>(w->timer));
}

void Stg19BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Screen 0 is hidden by bit 1 of DisplayHide, any other screen by bit 2.
    if ((DisplayHide & (screen == 0 ? 1 : 2)) != 0) return;
    // A screen number outside the camera blocks falls back to view 0, and a missing view puts the
    // eye at the origin.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwSetFogEnable(1);
    kwSetTextureList(&SkyList);
    kwPushMatrixStack();
    // The background moves with the eye in x and z but keeps a fixed height, so the player can
    // never reach its edge. An eye at (100, 40, -20) places it at (100, Stg19SkyHeight, -20). The
    // water is drawn under the same matrix and travels along.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, Stg19SkyHeight, eye.z);
    kwDrawChunkModel(TolverySkyModel());
    // The frame index set by Stg19BgExec counts within this list, so it has to replace the sky's
    // list before the water is drawn.
    kwSetTextureList(&WaterList);
    kwDrawChunkModel(TolveryWaterModel());
    kwPopMatrixStack();
}
