// Stage 54's module: the record, the 73-row object list, the zone tree of
// the clip task, the four walls, the ring of red lights and the start and end
// in the stage frame's order.
#include "src/stg54_Tombrel2P/Stage54.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/e1000/E1000.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/saru/Saru.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/GcColourModel.h"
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
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelTorch.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Sets up and draws a two-player battle stage on stage 28's objects, torches and motions. The
// start installs the clip function, gives the land manager its own copy of the land table, loads
// textures, places the objects, creates the background task and the four walls, and locks the fog
// off; the end releases textures, placement and land and unlocks the fog. While the stage runs,
// the clip function turns a camera position into one land block bit, and the two background passes
// read the land block mask to decide whether the torch hall is drawn for the screen in hand.
std::int32_t Stage54Exec() { return 0; }
} // namespace

ModuleRecord Stage54Record = {{'S', 'T', 'G', '5', '4', ' ', ' ', ' '}, 0, Stage54Start, Stage54End, Stage54Exec};

const StageMusicRule Stage54MusicRule = {"btl_tr.adx", 0, 1, 57};

Task* Stage54WallTasks[4] = {};

namespace stage54 {

constexpr std::uint8_t W2 = TaskWithWork;
constexpr std::uint8_t W3 = TaskWithWork | TaskWithVelocityWork;
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;
// These masks say which work areas a task is created with, so a row must name each area its object
// uses; the crusher's row, for one, adds extra work.
constexpr std::uint8_t W14 = TaskWithWork | TaskWithExtraWork | TaskWithAuxWork;

// The rings stand where other stages have other objects.
constexpr ObjectListRow Rows[Stage54ObjectRows] = {
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x20, 0.0f, RingLineInit, "RING_LINEAR"},
    {W2, 2, 0x20, 0.0f, RingCircleInit, "RING_CIRCLE"},
    {W2, 2, 0x0, 0.0f, SpringExec, "SPRA"},
    {W2, 2, 0x0, 0.0f, SpringBExec, "SPRB"},
    {W2, 2, 0x0, 0.0f, ThreeSpringExec, "3SPRING"},
    {W6, 2, 0x1, 640000.0f, BigJumpExec, "BIGJUMP"},
    {W2, 2, 0x1, 640000.0f, DashPanelExec, "KASOKU"},
    {W14, 2, 0x0, 0.0f, SavePointExec, "SAVEPOINT"},
    {W2, 2, 0x0, 0.0f, ObjectSwitch, "SWITCH"},
    {W2, 2, 0x30, 0.0f, ItemBoxExec, "ITEMBOX"},
    {W2, 2, 0x30, 0.0f, ItemBoxAirExec, "ITEMBOXAIR"},
    {W2, 2, 0x30, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
    {W2, 2, 0x0, 0.0f, LevelUpExec, "LEVUPDAI"},
    {W2, 2, 0x0, 0.0f, GoalRingInit, "GOALRING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, RopeReelExec, "UDREEL"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, ContWoodInit, "CONTWOOD"},
    {W2, 2, 0x0, 0.0f, ObjectIronContainer, "CONTIRON"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W3, 2, 0x0, 0.0f, ObjectMessenger, "MSGER"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, SolidBoxInit, "SOLIDBOX"},
    {W2, 2, 0x2, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, 0x0, 0.0f, SoapZoneExec, "SOAP SW"},
    {W2, 2, 0x0, 0.0f, ObjectSkullLying, "SKULL"},
    {W3, 2, 0x0, 0.0f, ObjectSkullObj, "PSKULL"},
    {W2, 2, 0x0, 0.0f, PetPipeExec, "LUMOPIPE"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, ObjectPetContainer, "CONTLUMO"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x20, 0.0f, GdRingLineInit, "KDDRNGL"},
    {W2, 2, 0x20, 0.0f, GdRingCircleInit, "KDDRNGC"},
    {W2, 2, 0x0, 0.0f, LinkedSpringInit, "KDSPRING"},
    {W2, 2, 0x0, 0.0f, LinkedSpringBInit, "KDSPRINGB"},
    {W2, 2, 0x0, 0.0f, ColliSphereExec, "SPHERE"},
    {W2, 2, 0x0, 0.0f, ColliCylinderExec, "CCYL"},
    {W2, 2, 0x0, 0.0f, ColliCubeExec, "CCUBE"},
    {W2, 2, 0x0, 0.0f, ColliWallExec, "CWALL"},
    {W2, 2, 0x0, 0.0f, ColliCircleExec, "CCIRCLE"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W6, 2, 0x0, 0.0f, ObjectCrusher, "BUNCHIN"},
    {W2, 2, 0x0, 0.0f, ObjectIronBall, "IRONBALL2"},
    {W2, 2, 0x4, 0.0f, GhostExec, "E GHOST"},
    {W2, 2, 0x4, 0.0f, SaruExec, "E SARU"},
    {W2, 2, 0x5, 640000.0f, E1000Exec, "E 1000"},
    {W2, 2, 0x5, 1000000.0f, Ring, "E PATH"},
    {W2, 2, 0x4, 0.0f, GoldExec, "E GOLD"},
    {W2, 2, 0x10, 0.0f, Ring, "RING"},
    {W2, 2, 0x0, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, 0x0, 0.0f, SwRingLineInit, "SWDRNGL"},
    {W2, 2, 0x0, 0.0f, SwRingCircleInit, "SWDRNGC"},
    {W2, 2, 0x1, 1000000.0f, WALL, "WALL"},
    {W2, 2, 0x1, 25000000.0f, CHIMNEY, "CHIMNEY"},
    {W2, 2, 0x1, 6250000.0f, NEON, "NEON"},
    {W2, 2, 0x1, 1000000.0f, FIREPOT, "FIREPOT"},
    {W2, 2, 0x0, 0.0f, TombrelWarpInit, "WARP"},
    {W2, 2, 0x1, 25000000.0f, Stage54Ship, "SHIP"},
    {W2, 2, 0x1, 1000000.0f, GLightSwInit, "G LIGHT SW"},
    {W2, 2, 0x0, 0.0f, LinkZoneExec, "LINKLINK"},
};

// Stage 28's flame frames are shared: its fire pots burn here too.
TexArchivePair Archives[] = {{"efftex_common", &EffectCommonTexList},
                             {"objtex_common", &ObjectCommonTexList},
                             {"stg28_fire_red", static_cast<TexList*>(TombrelFireTexList())},
                             {nullptr, nullptr},
                             {nullptr, nullptr}};
// Position of the land's row in the array above, filled by the start; the null row after it ends
// the array.
constexpr int LandArchive = 3;

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Sheet 5 cues 0 to 9, then sheet 6 cue 0.
const SeDescriptor SeRows[11] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                 {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0},
                                 {5, 8, 0, 0, 0}, {5, 9, 0, 0, 0}, {6, 0, 0, 0, 0}};
const SeTable SeTableRows = {11, SeRows};

PathData* NoPaths[1] = {nullptr};
const KillZoneRow Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// The land manager is given the address of this copy, so it lives outside the start function;
// changing the copy leaves the library's table as it was.
struct Saved {
    LandTable land{};
};
Saved State;

// The walls' boxes: attribute code 0, the bytes 0x77 and 0x0C, mask 0x2000.
CollisionShape WallShape(const Stage54WallBox& box) {
    return {0, ColliFormBox, 0x77, 0x0C, 0x2000u, {0, 0, 0}, box.a, box.b, box.c, 0, 0, 0, 0};
}
CollisionShape WallShapes[4];

void WallGone(Task* task) {
    // The camera area belongs to the wall, so its row is zeroed when the task goes. A wall whose
    // area could not be added holds null here.
    if (auto* row = static_cast<CameraSetRow*>(task->userData.pointer)) std::memset(row, 0, sizeof(CameraSetRow));
    task->userData.pointer = nullptr;
    // Stage54WallTasks must not keep a pointer to a task that is gone.
    for (Task*& t : Stage54WallTasks)
        if (t == task) t = nullptr;
}

void WallsCreate() {
    for (int i = 0; i < 4; ++i) {
        const Stage54WallBox& box = Stage54Walls[i];
        Task* task = TaskCreateWithWork(1, "ColiExec", PoisonColi, TaskWithWork);
        // A wall whose task cannot be made is left out, and the others are still tried.
        if (!task) continue;
        task->destructor = WallGone;
        task->work->position = {box.position.x, box.position.y, box.position.z};
        WallShapes[i] = WallShape(box);
        ColliInit(task, &WallShapes[i], 1, 4);
        // Word 0 is the number 3; words 1 to 9 take the bits of the nine floats below, in the
        // order position, angles, sizes.
        std::uint32_t words[10] = {3};
        const float values[9] = {box.position.x, box.position.y, box.position.z, 0.0f, 0.0f, 0.0f, box.a, box.b, box.c};
        std::memcpy(&words[1], values, sizeof values);
        // Angles 0: their words are the bits of 0.0f, which are 0 as well.
        task->userData.pointer = CameraAddCollisionArea(words);
        // Recorded under the wall's own index, so entry i belongs to box i even if another wall is
        // missing.
        Stage54WallTasks[i] = task;
    }
}

// Program data: the ring of red lights round the arena's middle, and the
// glow drawn at each (a flat square in the glow's red, its brightness by its
// step of the sixteen-step blink).
constexpr int RedLights = 12;
constexpr KwVector RedRingCentre = {9600.0f, -28900.0f, 11320.0f};
constexpr float RedRingRadius = 420.0f;
// Holds sixteen brightness steps of one glow square and the fixed places of the twelve lights,
// built together once through Looks.
struct RedLightLooks {
    CnkColourModel glow[16];
    KwVector at[RedLights];
    RedLightLooks() {
        for (int k = 0; k < 16; ++k) {
            // Brightness falls from 255 at step 0 to 255 - 180 = 75 at step 15. Green is an eighth
            // of it, so step 0 has red 255 and green 31, and step 15 red 75 and green 9.
            const auto level = static_cast<std::uint32_t>(255 - 12 * k);
            const std::vector<KwVector> pts = {{-6, -6, 0}, {6, -6, 0}, {-6, 6, 0}, {6, 6, 0}};
            // The second index run winds the other way and gives the square a back face.
            glow[k].Build(pts, 0xFF000000u | (level << 16) | ((level / 8) << 8), {{0, 1, 2, 3}, {1, 0, 3, 2}}, 9.0f);
        }
        for (int i = 0; i < RedLights; ++i) {
            // Lights stand 30 degrees apart: light 0 is at x 10020, z 11320, and light 3 at x
            // 9600, z 11740, both at y -28860.
            const float a = 6.2831853f * static_cast<float>(i) / RedLights;
            at[i] = {RedRingCentre.x + RedRingRadius * std::cos(a), RedRingCentre.y + 40.0f,
                     RedRingCentre.z + RedRingRadius * std::sin(a)};
        }
    }
};
RedLightLooks& Looks() {
    // Built on the first draw and then reused, which spares making sixteen models each frame.
    static RedLightLooks looks;
    return looks;
}

// The first argument is ignored, so the zone depends on the camera's x and z alone.
std::uint32_t Clip(int, const KwVector& camera) { return Stage54ZoneOf(camera.x, camera.z); }

// Program data: the chimneys that stand round the yard in the background,
// each erupting in its turn.
constexpr KwVector Chimneys[5] = {{-700.0f, -60.0f, -900.0f}, {-250.0f, -60.0f, -1100.0f}, {250.0f, -60.0f, -1150.0f},
                                  {700.0f, -60.0f, -950.0f},   {1000.0f, -60.0f, -500.0f}};

// Program data: the torches only this stage has, on the hall's end wall.
const KwObject* OwnTorchTree() {
    static const auto tree = [] {
        struct Tree {
            KwObject root{};
            KwObject torches[3]{};
        } t;
        for (int i = 0; i < 3; ++i) {
            // x runs 9900, 10070, 10240, all past 9840, where Stage54ZoneOf returns the 0x100 that
            // TorchHallShown tests.
            t.torches[i].position = {9900.0f + 170.0f * static_cast<float>(i), -28900.0f, 12180.0f};
            t.torches[i].angles[1] = static_cast<Angle>(0x8000);
            t.torches[i].scale = {1.0f, 1.0f, 1.0f};
            t.torches[i].sibling = i < 2 ? &t.torches[i + 1] : nullptr;
        }
        t.root.scale = {1.0f, 1.0f, 1.0f};
        t.root.child = &t.torches[0];
        return t;
    }();
    return &tree.root;
}

// The background's first update makes stage 28's torch fires hurt; its own
// torches only burn.
void BgFirstExec(Task* task) {
    TombrelTorchFireColli(TombrelTorchTree());
    // Replaces itself, so the fire collision is set up once for the background task.
    task->exec = EmptyFunc;
}

// Screen 1 has its own mask and other numbers use mask 0. The bit 0x100 is the zone from x 9840
// upward.
bool TorchHallShown(int screen) { return (LandBlockMask[screen == 1 ? 1 : 0] & 0x100u) != 0; }

} // namespace stage54

const ObjectList Stage54ObjectList = {Stage54ObjectRows, stage54::Rows};

void Stage54Select() { ModuleRecordSet(&Stage54Record); }

void Stage54Register() { ModuleRegister("stg54", &Stage54Record, Stage54Select); }

// Gives exactly one bit, and the order of the tests matters, as each relies on those before it
// having failed. The point (7000, 8000) gets past the first four tests and the 6700 limit and
// returns 0x40 below 7500; (5000, 8000) returns 0x10, and with z at 9300 it returns 0x20. A limit
// itself belongs to the higher side, so x 9840 gives 0x100.
std::uint32_t Stage54ZoneOf(float x, float z) {
    if (x < -1250.0f) return 0x200;
    if (z < 4900.0f) return 0x2;
    if (x < 1560.0f) return 0x4;
    if (z < 7500.0f) return 0x8;
    if (x < 6700.0f) return z >= 9300.0f ? 0x20 : 0x10;
    if (x < 7500.0f) return 0x40;
    if (x < 9840.0f) return 0x80;
    return 0x100;
}

CameraSetRow* Stage54WallArea(const Task* wall) {
    return wall ? static_cast<CameraSetRow*>(wall->userData.pointer) : nullptr;
}

void Stage54BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // 1 hides screen 0, 2 hides screen 1 and 3 hides both.
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    for (int i = 0; i < 5; ++i)
        TombrelChimneyDraw(stage54::Chimneys[i], 0, 1.5f, ChimneyBackgroundPhase(ClockFrameCount, i));
    // The chimneys above are drawn whatever the zone; the torches need the hall to be in this
    // screen's land mask.
    if (!stage54::TorchHallShown(screen)) return;
    TombrelTorchFlashDraw(TombrelTorchTree(), ClockFrameCount);
    TombrelTorchFlashDraw(stage54::OwnTorchTree(), ClockFrameCount);
}

void Stage54BgLateDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    stage54::RedLightLooks& looks = stage54::Looks();
    KwFogSettings& fog = kwFogSettings();
    // Read first, since the next call asks for mode 0 and the restore below needs the old one.
    const std::int32_t mode = fog.mode;
    // With the fog off, distant glows keep their full colour.
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    for (int i = 0; i < stage54::RedLights; ++i) {
        // The limit is a squared distance, 1000 times 1000. The skip comes before the push, so the
        // matrix stack stays level.
        if (!CameraDistCheck(&looks.at[i], 1000000.0f)) continue;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, looks.at[i].x, looks.at[i].y, looks.at[i].z);
        // In front of the eye only, turned to face it.
        if (m->m[11] < 0.0f) {
            // The translation (m[3], m[7], m[11]) is kept and the rotation becomes the identity,
            // which lays the square parallel to the screen.
            const KwMatrix facing = {{1, 0, 0, m->m[3], 0, 1, 0, m->m[7], 0, 0, 1, m->m[11]}};
            *m = facing;
            // Each light runs five steps behind the one before: at frame 10 light 2 is at step 0,
            // the brightest, and light 0 at step 10, level 135.
            kwDrawChunkModel(&looks.glow[Stage54RedLightTexture(ClockFrameCount, i)].model);
        }
        kwPopMatrixStack();
    }
    // While the start's lock holds, the fog is left off.
    if (!fog.lock) kwSetFog(mode, fog.nearZ, fog.farZ, fog.colour);
    if (!stage54::TorchHallShown(screen)) return;
    TombrelTorchFlameDraw(TombrelTorchTree(), ClockFrameCount);
    TombrelTorchFlameDraw(stage54::OwnTorchTree(), ClockFrameCount);
}

void Stage54Start() {
    if (Task* clip = StageClearColourAndClip(0, 0, 0, stage54::Clip)) (void)clip;
    StageMusicTaskCreate(&Stage54MusicRule);
    // A copy of the library's table, drawn to 10000 whatever its own distance.
    if (LandTable* table = LandTableLookup(54)) {
        stage54::State.land = *table;
        stage54::State.land.drawDistance = Stage54DrawDistance;
        LandPointLighting = 1;
        LandManagerInit(&stage54::State.land);
    } else {
        RuntimeDiagnostic("Stage 54: the data library holds no land table; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx54"));
    if (!land) RuntimeDiagnostic("Stage 54: the data library holds no \"texlist_landtx54\".\n");
    stage54::Archives[stage54::LandArchive].list = land;
    StageTexturesLoad(stage54::Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage54ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(stage54::LightA, stage54::LightB, "stg54_light.bin");
    PathManagerInit(stage54::NoPaths);
    // If no task comes back, the chimneys, lights and torches are missing but the start continues.
    if (Task* bg = StageBackgroundCreate(Stage54BgDisplay)) {
        bg->displayLate = Stage54BgLateDisplay;
        bg->exec = stage54::BgFirstExec;
    }
    stage54::WallsCreate();
    StageFallDeathStart(stage54::Zones);
    TombrelMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    // No fog file: the fog stays off, locked, for the stage.
    KwFogSettings& fog = kwFogSettings();
    // The lock makes the late pass skip its fog restore; Stage54End clears it again.
    fog.lock = 1;
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    EfObjLightCreate();
    StageHintsStart(54, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_tr.mlt", &stage54::SeTableRows);
}

// The walls need no step here: WallGone clears each one's camera area when its task goes.
void Stage54End() {
    StageHintsEnd();
    EfObjLightFree();
    // Without this, a later stage that tests the lock before applying its fog would skip that
    // step.
    kwFogSettings().lock = 0;
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(stage54::Archives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    TombrelMotionsUnregister();
}
