// Stage 29's module: the walker battle in space. The start loads the other
// walker as the opponent with its control, the round arena, the common
// objects and the capsule bombs, the earth-and-wrecks backdrop and the
// battle's music; the end undoes it.
#include "src/stg29_vwvsrw2/Stage29.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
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
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"

// Sets stage 29 up, takes it down, and does its per-frame camera and backdrop work. Stg29Select
// puts forward this record, which names the start, the end and the follow hook. Stg29Start loads
// the opponent before the control that steers it, then the land, textures, objects, lights and
// music; Stg29End releases the textures through the same tables and removes the installed hooks.
// WalkerBattleFollow carries the camera's state between hook calls and is cleared at both ends.
ModuleRecord Stg29Record = {{'S', 'T', 'G', '2', '9', ' ', ' ', ' '}, 0, Stg29Start, Stg29End, WalkerBattleFollowHook};

// Kept in static storage because the follow camera is given the address of its point.
WalkerBattleFollowState WalkerBattleFollow = {};

namespace {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;

} // namespace

const ObjectListRow WalkerBattleCommonRowTable[WalkerBattleCommonRows] = {
    {W2, 2, 0x0010, 0.0f, Ring, "RING"},
    {W2, 2, 0x0020, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x0020, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0000, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0000, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0000, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x0000, 0.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x0000, 0.0f, DashPanelExec, "KASOKU"},
    {W6, 2, 0x0000, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0000, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x0000, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x0030, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x0030, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x0030, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0000, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"},
    {W2, 2, 0x0000, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x0000, 0.0f, ObjectCage, "ORI"},
    {W2, 2, 0x0004, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0x0000, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0000, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x0000, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W6, 2, 0x0000, 0.0f, ObjectRocketLauncher, "ROCKET"},
    {W6, 2, 0x0000, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
    {W2, 2, 0x0000, 0.0f, ObjectHintBox, "HINTBOX"},
    {W3, 2, 0x0000, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x0000, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x0000, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0000, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0000, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0000, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0000, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x0000, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0x0000, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0000, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x0002, 0.0f, LensFlareInit, "EFLENSF0"},
    {W2, 2, 0x0000, 0.0f, LightSwitchExec, "LIGHT SW"},
};

namespace {

ObjectListRow Stg29Rows[Stg29ObjectRows] = {};

// The common rows, then the cat, the lock-on stop and the capsule bomb.
const ObjectListRow* Stg29RowsBuilt() {
    // Fills the rows while Stg29ObjectList is being initialised. The common table is defined
    // earlier in this same file, so its rows are ready by then; the indices 36 to 38 below follow
    // directly on its 36 rows, 0 to 35.
    for (int i = 0; i < WalkerBattleCommonRows; ++i) Stg29Rows[i] = WalkerBattleCommonRowTable[i];
    Stg29Rows[36] = {W2, 2, 0x0004, 640000.0f, PlimbExec, "PLIMB THE CAT"};
    Stg29Rows[37] = {W2, 2, 0x0001, 640000.0f, LockOnTargetExec, "STOPLOCKON"};
    Stg29Rows[38] = {W2, 2, 0x0001, 1440000.0f, CapsuleBombInit, "CAPSULEBOMB"};
    return Stg29Rows;
}

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// The common effects and objects, and the gauge's pictures: the battle makes
// the opponent's gauge, so its archive is loaded with the stage's.
TexArchivePair ObjectArchives[] = {{"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {"boss_pwguage_tex", &BossPowerGuageTexList},
                                   {nullptr, nullptr}};
// The background's list is empty here and is filled in by Stg29Start before the textures load. The
// null row ends the table.
TexArchivePair BgArchives[] = {{"bgtex29", nullptr}, {nullptr, nullptr}};

// No fall zone: the arena's keepers hold both walkers on it.
const KillZoneRow FallZones[1] = {{0, nullptr}};

// Looks through player 1's or 2's camera levels from 0 up to the top one, at most 16. Without a
// camera task it answers true, so the follow hook does not take a missing camera system for a lost
// camera.
bool CameraStackHolds(int player, std::uint32_t mode) {
    const CameraBlock& block = CameraBlocks[player];
    if (!CameraTask) return true;
    for (int level = 0; level <= block.top && level < 16; ++level)
        if (block.modes[level].mode == mode) return true;
    return false;
}

} // namespace

const ObjectList Stg29ObjectList = {Stg29ObjectRows, Stg29RowsBuilt()};

void Stg29Select() { ModuleRecordSet(&Stg29Record); }

void Stg29Register() { ModuleRegister("stg29", &Stg29Record, Stg29Select); }

// Picks the opponent from player 1's character: 7 loads one walker and 6 the other. The position,
// class and control settings come after the check because they need slot 1's task record.
bool WalkerBattleOpponentLoad() {
    const std::int32_t character = PlayerCharacter[0];
    if (character == 7) RuskoWalkerLoad(1);
    else if (character == 6) VorbexWalkerLoad(1);
    // For any other character nothing is loaded here, and an empty slot 1 then reports that there
    // is no opponent.
    if (!PlayerTaskWorks[1]) return false;
    PlayerSetStartPos(1);
    PlayerTaskWorks[1]->objectClass = 3;
    PlayerControl[1] = 0;
    return true;
}

void WalkerBattleSmokeStart() {
    BrokenDownSmokeCreate(0);
    BrokenDownSmokeCreate(1);
}

void Stg29Start() {
    // The control is made only after the opponent is loaded, since its creation reads slot 1's
    // character for the first gauge value and the title texture. Without an opponent neither the
    // defeat task nor the control is made.
    if (WalkerBattleOpponentLoad()) {
        PlayerDefeatTaskCreate();
        CreateControlRWalker2();
    }
    WalkerBattleSmokeStart();
    // The slot is shared, so a value left from before would hold back the first special.
    Stg29SpecialCooldown() = 0;
    StageLandStartAs(29, {3000.0f, 1.0f, true, 128});
    // Must come before StageTexturesLoad, which takes this table. The cast goes from the general
    // list type back to the TexList that the backdrop really defines.
    BgArchives[0].list = static_cast<TexList*>(Stg29EarthTexList());
    StageTexturesLoad(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementStart(&Stg29ObjectList, nullptr, nullptr, 512);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(LightA, LightB, nullptr);
    StageBackgroundCreate(Stg29BgDisplay);
    StageFallDeathStart(FallZones);
    // Each of these three hooks is removed in Stg29End with the same function, so a hook added
    // here needs its partner there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogFileStartOff("stg29_fog.bin");
    StageHintsStart(29, false);
    StageModuleHooksFill();
    ExplosionTexLoad();
    StageMusicVolumeStart();
    StageMusicStart(Stg29Music);
    // Mode 0 makes the next call of the follow hook push the camera.
    WalkerBattleFollow = {};
}

void Stg29End() {
    StageHintsEnd();
    StageFogEnd();
    kwSetFogEnable(0);
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same tables as the load, so what was loaded through them is what gets released.
    StageTexturesRelease(ObjectArchives, ObjectTexGroups(), BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    WalkerBattleFollow = {};
}

// The three checks run in order and may all act in one call: a camera gone from the stack turns
// mode 1 into 0, the push turns it back to 1, and the point is then written. The camera therefore
// has a fresh point in the very call that pushed it.
std::int32_t WalkerBattleFollowHook() {
    // A restart starts player 1's cameras afresh: the follow camera goes on again.
    if (WalkerBattleFollow.mode == 1 && !CameraStackHolds(0, CamBossPoint)) WalkerBattleFollow.mode = 0;
    if (WalkerBattleFollow.mode == 0) {
        const BossPointRecord follow = {&WalkerBattleFollow.point, 50.0f, 50.0f, 10, 1, 0, 0.5f, 20.0f, 0,
                                        50.0f, 50.0f, 0.5f, 0};
        CameraPushBossPoint(0, follow);
        WalkerBattleFollow.mode = 1;
    }
    if (WalkerBattleFollow.mode == 1) {
        // Without an opponent the point keeps its last value.
        if (const TaskWork* p2 = PlayerTaskWorks[1])
            WalkerBattleFollow.point = {p2->position.x, p2->position.y + 18.0f, p2->position.z};
    }
    return 0;
}

bool WalkerBattleBackdropHidden(int view) {
    // Value 1 hides view 0, 2 hides view 1, and 3 hides both. View 1 with the value 1 is therefore
    // still drawn.
    return (DisplayHide == 1 && view == 0) || (DisplayHide == 2 && view == 1) || DisplayHide == 3;
}

void Stg29BgDisplay(Task*) {
    // With no screen hook installed, drawing is taken to be for view 0.
    const int view = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (WalkerBattleBackdropHidden(view)) return;
    // A view number outside the camera table falls back to camera 0, which keeps the index in
    // range.
    const CameraView* camera = CameraViews[view >= 0 && view < CameraBlockCount ? view : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    kwPushMatrixStack();
    // Moving the backdrop to the eye keeps it at a constant distance, so walking about the arena
    // brings it no nearer. Without a camera it is drawn around the origin.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    kwSetTextureList(Stg29EarthTexList());
    // This inner level confines the earth's height and scale to the earth; the wrecks drawn after
    // the pop start again from the eye.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, Stg29EarthHeight, 0.0f);
    // Height is left unscaled, so the globe of radius 900 becomes 1440 in x and z but stays 900 in
    // y.
    kwScaleCurrentMatrix(Stg29EarthScale, 1.0f, Stg29EarthScale);
    kwDrawGcObject(Stg29Earth());
    kwPopMatrixStack();
    Stg29DebrisDraw(0, GameFrameCount);
    Stg29DebrisDraw(1, GameFrameCount);
    kwPopMatrixStack();
}
