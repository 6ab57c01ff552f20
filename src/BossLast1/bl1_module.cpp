// The first last boss's stage module "LASTBS1 ": the start that loads the
// liquid arena, the end that releases it, the first frame that creates the
// boss, the arena boundary and the animated liquid surface.
#include "src/BossLast1/BossLast1Fight.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <string>

// Runs the boss arena as a stage. The module record gives the stage system a start that loads
// land, objects, lights, textures and sound, an end that undoes this, and an exec that creates the
// boss and puts the boundary and water handlers on SubProgramTask. The boundary pass reads the
// player's position and the boss's mode, gets a verdict from a rule function that moves nobody
// itself, and then applies it. The texture slots filled at start are shared by the water and title
// code, and hold null before start and after end.
float BL1ArenaRadius = 345.0f;

namespace {

// Shorthands for the first column of the object table below.
constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
constexpr std::uint8_t W10 = TaskWithWork | TaskWithAuxWork;

// The sample objects of the first rows are placed by no arena file.
constexpr TaskFunc NoSampleObject = RangeCheckOnlyObject;

// The size 48 is written again in BossLast1Objects, so both must change together. Leaving a row
// out would still compile, but would fill the tail with null functions and names.
constexpr ObjectListRow BossLast1Rows[48] = {
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE S"},   {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE M"},
    {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLE L"},   {W3, 2, 0, 0.0f, NoSampleObject, "SAMPLESW"},
    {W2, 2, 0, 0.0f, LightSwitchExec, "LIGHT SW"},  {W2, 2, 0, 0.0f, MODMOD, "MODMOD"},
    {W2, 2, 0, 0.0f, Ring, "RING"},                 {W2, 2, 0, 0.0f, RingLineInit, "RINGLINE"},
    {W2, 2, 0, 0.0f, RingCircleInit, "RINGCIRC"},   {W2, 2, 0, 0.0f, SpringExec, "SPRINGA"},
    {W2, 2, 0, 0.0f, SpringBExec, "SPRINGB"},       {W2, 2, 0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W2, 2, 0, 0.0f, DashPanelExec, "KASOKU"},      {W10, 2, 0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0, 0.0f, ObjectSwitch, "SWITCH"},       {W2, 2, 0, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x1, 1000000.0f, ItemBoxAirExec, "ITEMBOXAIR"}, {W2, 2, 0, 0.0f, ObjectItemBalloon, "BALLOON"},
    {W2, 2, 0, 0.0f, ObjectIronBall, "IRONBALL2"},  {W6, 2, 0, 0.0f, BigJumpExec, "BIGJUMP"},
    {W6, 2, 0, 0.0f, ObjectRocketLauncher, "ROCKETK"}, {W6, 2, 0, 0.0f, RocketMissileInit, "MISSSILE"},
    {W6, 2, 0, 0.0f, ObjectCrusher, "BUNCHIN"},     {W2, 2, 0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0, 0.0f, ObjectCage, "ORI"},            {W2, 2, 0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0, 0.0f, ObjectIronContainer, "CONTIRON"}, {W2, 2, 0, 0.0f, ObjectSkullLying, "SKULL"},
    {W2, 2, 0x1, 100000000.0f, RopeReelExec, "UDREEL"}, {W2, 2, 0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0, 0.0f, ObjectGem, "GEM"},             {W2, 2, 0, 0.0f, ObjectDynamite, "DYNAMITE"},
    {W2, 2, 0, 0.0f, LevelUpExec, "LEVUPDAI"},      {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},              {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},              {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},              {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},              {W2, 2, 0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0, 0.0f, StopDashZoneExec, "STOPLSD"},  {W2, 2, 0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
    {W2, 2, 0x2, 0.0f, DummyObjectExec, "DMYOBJ"},  {W2, 2, 0x2, 0.0f, ENESPARK, "ENESPARK"},
    {W3, 2, 0, 0.0f, ObjectMessenger, "MSGER"},     {W2, 2, 0x2, 0.0f, DummyObjectExec, "DMYOBJ"},
};
const ObjectList BossLast1Objects = {48, BossLast1Rows};

const LightEntry Light0 = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
const LightEntry Light1 = {{0.0f, 0.707f, 0.707f}, 0.3f, 0.6f, 1.0f, 1.0f, 1.0f};
const LightEntry Light9 = {{1.0f, 0.707f, 0.0f}, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
// Entry 6 is the light the orb's display selects while it draws, before it goes back to entry 0.
const LightEntry Light6 = {{0.0f, 0.707f, 0.707f}, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};

// Sheet 5: the fight's twenty sounds, the stage bank.
const SeDescriptor BossLast1SeRows[20] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},
    {5, 5, 0, 0, 0},  {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},
    {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0}, {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0},
    {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0}, {5, 18, 0, 0, 0}, {5, 19, 0, 0, 0}};
// The count must match the rows above, whose second column runs from 0 to 19.
const SeTable BossLast1SeTable = {20, BossLast1SeRows};

// Names no motion. The same table goes to the register call at start and the release call at end.
const StageMotionRow BossLast1MotionRows[1] = {{-1, 0, nullptr}};

// The null pair closes the list. Start and end pass this same table, so what is loaded is also
// what is freed.
TexArchivePair BossLast1Archives[] = {{"efftex_common", &EffectCommonTexList},
                                      {"objtex_common", &ObjectCommonTexList},
                                      {nullptr, nullptr}};

// The fight's five lists, each loaded when the data library names it.
const char* const FightLists[5] = {"efftex_bosslast1", "efftex2_bosslast1", "modeltex_bosslast1",
                                   "watertex_bosslast1", "titletex_bosslast1"};
// Runs parallel to FightLists: slot 3 is the water's list and slot 4 the title's. A slot stays
// null when the data library lacks that list, so readers must test it.
KwTexList* FightListRecords[5] = {};

// Without a SubProgramTask nothing happens, not even the boss's creation. With one, the
// first-frame function replaces that task's exec and display.
std::int32_t BossLast1ModuleExec() {
    if (SubProgramTask) BossLast1ModuleFirstFrame(SubProgramTask);
    return 0;
}

} // namespace

// The tag is eight separate characters padded with a space, with no terminating zero, so it can't
// be used as a C string.
ModuleRecord BossLast1ModuleRecord = {{'L', 'A', 'S', 'T', 'B', 'S', '1', ' '},
                                      0,
                                      BossLast1ModuleStart,
                                      BossLast1ModuleEnd,
                                      BossLast1ModuleExec};

namespace {
void BossLast1Select() { ModuleRecordSet(&BossLast1ModuleRecord); }
} // namespace

void BossLast1Register() { ModuleRegister("boss_last1", &BossLast1ModuleRecord, BossLast1Select); }

// Builds each lookup key from the archive name, so slot 3 asks for "texlist_watertex_bosslast1".
// When the lookup gives null the archive is not loaded either, and the other lists still get their
// turn.
void BossLast1TexturesLoad() {
    for (int i = 0; i < 5; ++i) {
        const std::string key = std::string("texlist_") + FightLists[i];
        FightListRecords[i] = DataDllLookupTexList(key.c_str());
        if (FightListRecords[i]) TexArchiveLoad(FightLists[i], FightListRecords[i]);
    }
}

// A missing land table is only reported; the rest of the setup still runs. Hooks, lists and tables
// set up here have their counterparts in BossLast1ModuleEnd, so an addition to one usually needs a
// matching line in the other.
void BossLast1ModuleStart() {
    if (LandTable* land = DataDllLookupLandTable("objLandTableBossLast1")) {
        LandPointLighting = 1;
        LandManagerInitLit(land);
    } else {
        RuntimeDiagnostic("BossLast1: the data library holds no \"objLandTableBossLast1\".\n");
    }
    // 0x33 * 3 is 153, the same for all three channels, which gives a mid grey.
    kwSetBackgroundColor(0x33 * 3, 0x33 * 3, 0x33 * 3);
    StagePlacementStart(&BossLast1Objects, "set_b_Last1_s.bin", "set_b_Last1_u.bin", 512);
    StageParticleCoreStart();
    LightSetEntry(0, &Light0);
    LightSetEntry(1, &Light1);
    // Entries 1 and 2 share the values of Light1.
    LightSetEntry(2, &Light1);
    LightSetEntry(9, &Light9);
    LightSetEntry(6, &Light6);
    LightPlayer[0] = LightPlayer[1] = 0;
    LightExtra[0] = LightExtra[1] = 2;
    LightFileLoad("stgbl1_light.bin");
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    TexArchiveListLoad(BossLast1Archives, ObjectTexGroups());
    BossLast1TexturesLoad();
    StageMotionsRegister(BossLast1MotionRows);
    StageMusicVolumeStart();
    StageMusicStart("boss_06.adx");
    // The loop variable is a reference, so the global counts themselves are cleared and none carry
    // over from an earlier stage.
    for (std::uint8_t& count : EnemyGroupCounts) count = 0;
    StageModuleHooksFill();
    CameraDataLoad();
    StageHintsStart(65, false);
    StageHookInstall(StageHooks.splash, &SplashEffect);
    SplashTexLoad();
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageSoundBankLoad("se_ac_lb1.mlt", &BossLast1SeTable);
    BL1ArenaCentre = {0.0f, -3.0f, 0.0f};
    // The radius is a writable global whose initialiser runs only once, at program start, so each
    // start of the stage sets it again.
    BL1ArenaRadius = 345.0f;
}

KwTexList* LB1TitleTexList() { return FightListRecords[4]; }

// Releases what the start set up. The order differs from a strict reversal of the start, so check
// dependencies before moving a line.
void BossLast1ModuleEnd() {
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    TexArchiveListFree(BossLast1Archives, ObjectTexGroups());
    // Taking each slot by reference lets the loop null it after release, so later readers see an
    // absent list rather than a stale pointer.
    for (KwTexList*& list : FightListRecords) {
        if (list) TexListRelease(list);
        list = nullptr;
    }
    StageLandEnd();
    StagePlacementEnd();
    StageHintsEnd();
    StageHookRemove(StageHooks.splash, &SplashEffect);
    SplashTexRelease();
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageMotionsRelease(BossLast1MotionRows);
    // Also clears the loaded flag, so the next call of BL1BossTexList loads the textures by name
    // again.
    BL1TexturesRelease();
    // The body points are global and would otherwise bring this fight's last positions into the
    // next one.
    std::fill(std::begin(BL1BodyPoints), std::end(BL1BodyPoints), KwVector{0.0f, 0.0f, 0.0f});
}

// A failed boss creation is only reported. The handlers are installed all the same, and the
// boundary then works with boss mode -1.
void BossLast1ModuleFirstFrame(Task* task) {
    if (!LastBoss1Create()) RuntimeDiagnostic("BossLast1: the boss cannot be had; the arena runs without it.\n");
    if (task) {
        task->exec = BossLast1ArenaBoundaryExec;
        task->display = BossLast1WaterDisplay;
    }
}

void BossLast1ArenaBoundaryExec(Task*) { BossLast1ArenaBoundary(); }

// Returns 0 to leave the player alone, 1 after writing a clamped x and z, and 2 to kill. The
// coordinates change only with result 1.
int BossLast1BoundaryRule(float* x, float* z, int motionRow, int playerMode, int bossMode) {
    // The height is a fixed 6, not the player's own. It brings the horizontal limit to about
    // 344.95 for a radius of 345, and keeps d at 6 or more, so the division below can't be by
    // zero.
    const float ox = *x - BL1ArenaCentre.x, oz = *z - BL1ArenaCentre.z, oy = 6.0f;
    const float d = std::sqrt(ox * ox + oy * oy + oz * oz);
    // Motion row 202 is never clamped. It matters only within 50 of the rim point (0, 345): at (0,
    // 360) d is about 360.05, so the result is 2 unless the boss is in LB1Death or the player in
    // mode 0x39, while at (0, 340) it is 0.
    if (motionRow == 202) {
        const float nx = *x, nz = *z - 345.0f;
        if (std::sqrt(nx * nx + nz * nz) >= 50.0f || playerMode == 0x39) return 0;
        return d > BL1ArenaRadius && bossMode != LB1Death ? 2 : 0;
    }
    // Outside the radius the offset is scaled back along its own direction: from the centre, x =
    // 400 and z = 0 give d of about 400.04 and a new x of about 344.96.
    if (d <= BL1ArenaRadius) return 0;
    *x = BL1ArenaCentre.x + ox / d * 345.0f;
    *z = BL1ArenaCentre.z + oz / d * 345.0f;
    return 1;
}

// Works on copies of x and z, so the player moves only through PlayerSetPosition, which gets the
// old height back. Only player 0 is checked, and -1 stands for having no boss.
void BossLast1ArenaBoundary() {
    TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    float x = p->position.x, z = p->position.z;
    const int bossMode = BL1BossTask && BL1BossTask->work ? BL1BossTask->work->mode : -1;
    switch (BossLast1BoundaryRule(&x, &z, LB1PlayerMotionRow(), p->mode, bossMode)) {
    case 1: PlayerSetPosition(0, x, p->position.y, z); break;
    case 2:
        PlayerKill(0);
        PlayerControl[0] = 0;
        break;
    default: break;
    }
}

// Keeps bit 0x4000 of the word and replaces the rest with the clock modulo 16: word 0x4003 at
// clock 37 gives 0x4005.
std::uint32_t BossLast1LiquidFrame(std::uint32_t word, std::uint32_t clock) { return (word & 0x4000u) | (clock % 16u); }

void BossLast1WaterDisplay(Task*) {
    KwObject* tree = BL1LiquidTree();
    KwObject* surface = tree ? tree->child : nullptr;
    auto* model = surface ? static_cast<KwModel*>(surface->model) : nullptr;
    // Without the water list the boss's own textures are used, and the modulo by 1 below then pins
    // the index at 0.
    kwSetTextureList(FightListRecords[3] ? FightListRecords[3] : BL1BossTexList());
    if (model && model->polygonList) {
        // The texture word of the surface's material: its animation frame.
        std::uint16_t& word = model->polygonList[1];
        word = static_cast<std::uint16_t>(BossLast1LiquidFrame(word, GameFrameCount) % (FightListRecords[3] ? 16u : 1u));
    }
    // A failed push leaves before any drawing, so the pop at the end always matches a push that
    // succeeded.
    if (!kwPushMatrixStack()) return;
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, 0.0f);
    kwResetChunkDrawState();
    kwWalkObjectTree(tree, kwDrawChunkModel);
    kwPopMatrixStack();
}
