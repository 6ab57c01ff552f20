// Stage 05's module: start, end, the per-frame work that keeps the fall rescue
// running, and the night sky with its two turning cloud layers.
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgerText.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg05_Gravick/GravickModels.h"
#include "src/task/Task.h"

#include <algorithm>

// The module record gives the stage its start, end and per-frame entry points. Stage05Start loads
// the stage's data and installs its hooks, and Stage05End takes them down again. Stage05Exec
// creates one manager task, which steps a small fall rescue state for two players, both states
// packed into its work timer. Stage05BgDisplay is handed over at start and draws the sky and
// clouds around the camera, switching fog off before and on after.
ModuleRecord Stage05Record = {{'S', 'T', 'G', '0', '5', ' ', ' ', ' '}, 0, Stage05Start, Stage05End, Stage05Exec};

Task* ObjSetManTask = nullptr;

namespace {

// The archives and the lists they load into.
TexListEntry Stg05ObjEntries[3][64] = {};
TexList Stg05ObjLists[3] = {{Stg05ObjEntries[0], 64}, {Stg05ObjEntries[1], 64}, {Stg05ObjEntries[2], 64}};
TexListEntry Stg05BgEntries[64] = {};
TexList Stg05BgList = {{Stg05BgEntries, 64}};
// Each archive name is paired with the list it fills, and a null pair ends the table. Start and
// end pass the same tables, so what is loaded is also what is released.
const TexArchivePair Stg05ObjArchives[] = {{"objtex_stg05", &Stg05ObjLists[0]},
                                           {"efftex_common", &EffectCommonTexList},
                                           {"objtex_common", &ObjectCommonTexList},
                                           {nullptr, nullptr}};
const TexArchivePair Stg05BgArchives[] = {{"bgtex05", &Stg05BgList}, {nullptr, nullptr}};

// Entry A; entry B is the same with half the diffuse light.
constexpr LightEntry Stg05LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry Stg05LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.3f, 1.0f, 1.0f, 1.0f};

// Every character that falls into the pit dies in the zone inside it.
KillZoneRow Stg05Zones[2] = {{0x3ffffu, nullptr}, {0, nullptr}};

// The stage motion of slot 86: 16 frames over the 62 nodes it names, each
// node without keys (it holds the pose it has).
struct Stg05MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
// Zero initialised: each node has null keys and a count of 0.
Stg05MotionNode Stg05MotionNodes[62] = {};
KwMotion Stg05Motion = {Stg05MotionNodes, 16, kKwMotionAngles, 1, 62};
const StageMotionRow Stg05Motions[] = {{86, 62, &Stg05Motion}, {-1, 0, nullptr}};

// The hiding places and their three hints (message numbers of "eh0005").
const HintRow Stg05Hints[] = {{1, 0, {0, 1, 2}},  {1, 1, {3, 4, 5}},  {3, 0, {6, 7, 8}},
                              {0, 0, {9, 10, 11}}, {7, 2, {12, 13, 14}}, {HintTableEnd, 0, {0, 0, 0}}};

// The five gem sets of the stage: where the placed pieces of each set lie.
const HuntTarget Stg05GemSet0[] = {{1, 0, {-300.0f, 10.0f, 300.0f}}, {3, 0, {400.0f, 10.0f, -250.0f}},
                                   {0, 0, {-500.0f, 10.0f, -400.0f}}, {HuntSlotEmpty, 0, {0, 0, 0}}};
// A set that begins with its end marker, shared by the four sets that have no targets.
const HuntTarget Stg05GemSetEnd[] = {{HuntSlotEmpty, 0, {0, 0, 0}}};
const HuntTarget* const Stg05GemSets[5] = {Stg05GemSet0, Stg05GemSetEnd, Stg05GemSetEnd, Stg05GemSetEnd,
                                           Stg05GemSetEnd};

// The common stage bank's rows for this stage's bank.
const SeDescriptor Stg05SeRows[8] = {{5, 0, 1, 0, 0}, {5, 1, 1, 0, 0}, {5, 2, 1, 0, 0}, {5, 3, 1, 0, 0},
                                     {5, 4, 1, 0, 0}, {5, 5, 1, 0, 0}, {5, 6, 1, 0, 0}, {5, 7, 1, 0, 0}};
// The count must match the number of rows above.
const SeTable Stg05SeTable = {8, Stg05SeRows};

// The enable field is always cleared, but the renderer is told only while the settings are not
// locked.
void Stg05FogOff() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

void Stg05BlendNormal() {
    // Keeps the low 26 bits of the attributes and replaces the upper six. Without a current
    // texture context nothing is changed.
    if (KwTextureContext* c = kwCurrentTextureContext) c->attributes = (c->attributes & 0x03FFFFFFu) | 0x94000000u;
}

// Steps one player's rescue: 0 is idle, 1 to 127 is lifting, and RescueSpent waits for a reset. A
// slot without player work is left alone.
void RescuePlayer(Task* manager, int player) {
    TaskWork* work = PlayerTaskWorks[player];
    if (!work) return;
    std::uint8_t state = RescueState(manager, player);
    const float height = work->position.y;
    // The rescue starts below a height of -1482; at -1490, for example, the sum is 10, which is
    // under 18. The fall speed is zeroed first so that the push does not have to fight it. State 1
    // also passes into the lifting branch in this same call.
    if (state == 0 && height + 1500.0f < 18.0f) {
        state = 1;
        PlayerSetVelocity(player, 0.0f, 0.0f, 0.0f);
        VibRequestByTime(player, 5, 38, 12);
    }
    if (state >= 1 && state <= 127) {
        // Below state 10 only the count advances, which gives the push time to act before the
        // speed is tested.
        if (state < 10) {
            ++state;
        } else {
            ++state;
            VelocityWork* vw = PlayerVelocityWorks[player];
            const float up = vw ? PlayerVelocityOf(vw)->velocity.y : 0.0f;
            // The lift ends once the player moves downward again or the count passes 120. Without
            // velocity work the speed reads as 0, so only the count can end it. The push below is
            // still given on this last step.
            if (state > 120 || up < 0.0f) state = RescueSpent;
        }
        const KwVector push = {0.0f, RescueLift(height), 0.0f};
        PlayerWindAction(player, &push);
    } else if (state == RescueSpent) {
        const int action = work->mode;
        // Only action 1 or an action from 59 to 77 rearms the rescue. Until then another fall gets
        // no lift.
        if (action == 1 || (action >= 59 && action <= 77)) state = 0;
    }
    RescueStateSet(manager, player, state);
}

} // namespace

void RescueStateSet(Task* manager, int player, std::uint8_t state) {
    if (!manager || !manager->work) return;
    const int shift = player * 8;
    // Each player has one byte of the 16-bit timer, player 0 the low one and player 1 the high
    // one. Setting player 1 to 7 in 0x0305 gives 0x0705, with player 0's 5 untouched. Only players
    // 0 and 1 fit.
    manager->work->timer =
        static_cast<std::uint16_t>((manager->work->timer & ~(0xFFu << shift)) | (static_cast<unsigned>(state) << shift));
}

// The push weakens with height: 0.25 at -1500 and 0.125 at -1400. The divisor never drops below 1,
// so the result cannot exceed 25 or divide by zero, however deep the fall.
float RescueLift(float height) { return 25.0f / std::max(1.0f, height + 1500.0f + 100.0f); }

std::uint8_t RescueState(const Task* manager, int player) {
    if (!manager || !manager->work) return 0;
    // The cast drops the other player's byte. Without a manager or its work the state reads as
    // idle.
    return static_cast<std::uint8_t>(manager->work->timer >> (player * 8));
}

KwTexList* GravickObjectTexList() { return &Stg05ObjLists[0]; }

void Stage05Select() { ModuleRecordSet(&Stage05Record); }

void Stage05Register() { ModuleRegister("stg05", &Stage05Record, Stage05Select); }

void Stage05Start() {
    if (LandTable* table = LandTableLookup(5)) {
        // Handing the table over copies its header: the distance and list go in first.
        table->drawDistance = 3000.0f;
        // If the lookup finds nothing, the table keeps the list it already has.
        if (auto* list = DataDllLookupTexList("texlist_landtx05"))
            table->texList = static_cast<TexList*>(list);
        LandManagerInitLit(table);
    } else {
        RuntimeDiagnostic("Stage 5: the data library holds no land table; the stage runs without land.\n");
    }
    StageTexturesLoad(Stg05ObjArchives, ObjectTexGroups(), Stg05BgArchives, nullptr);
    StagePlacementStart(&Stage05ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    SceneVector = {0.0f, 1.0f, 0.0f};
    StageLightsStart(Stg05LightA, Stg05LightB, "stg05_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("g_ravi.adx");
    StageBackgroundCreate(Stage05BgDisplay);
    // The zone's model is known only at run time, so it is filled in before the table is handed
    // over. The row with the null model ends the table.
    Stg05Zones[0].model = &GravickModels().fallZone.node;
    StageFallDeathStart(Stg05Zones);
    GravickMotionsRegister();
    // Each hook installed here needs a matching removal, with the same function, in Stage05End.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.gemPiece, &GemSpawnHook);
    StageHookInstall(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookInstall(StageHooks.explosion, &ExplosionBlastHook);
    StageHookInstall(StageHooks.skull, &SkullSpawn);
    StageHookInstall(StageHooks.flash, &FlashManagerCreateEx);
    FogtaskManCreate("stg05_fog.bin", &StageFogRecord);
    Stg05FogOff();
    EfObjLightCreate();
    // The hint table, messages and gem sets are in place before StageHintsStart is called.
    // Stage05End keeps the mirror order, ending the hints before it clears these pointers.
    CurrentHintTable = Stg05Hints;
    HintMessageLoad("eh0005");
    GemPieceSets = Stg05GemSets;
    GemSetNumber = 5;
    StageHintsStart(5, true);
    SmokeCreate(0);
    if (TwoPlayerMode) SmokeCreate(1);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_gv.mlt", &Stg05SeTable);
}

void Stage05End() {
    StageHintsEnd();
    HintMessageFree(CurrentHintFile);
    GemSetNumber = -1;
    GemPieceSets = nullptr;
    CurrentHintTable = nullptr;
    EfObjLightFree();
    FogtaskManFree();
    Stg05FogOff();
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.gemPiece, &GemSpawnHook);
    StageHookRemove(StageHooks.gemFoundSign, &GemGetSignSpawn);
    StageHookRemove(StageHooks.explosion, &ExplosionBlastHook);
    StageHookRemove(StageHooks.skull, &SkullSpawn);
    StageHookRemove(StageHooks.flash, &FlashManagerCreateEx);
    StageParticleCoreEnd();
    StageTexturesRelease(Stg05ObjArchives, ObjectTexGroups(), Stg05BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    GravickMotionsUnregister();
}

std::int32_t Stage05Exec() {
    // One manager at a time. If creating it or its work fails, the pointer stays null and the next
    // call tries again.
    if (ObjSetManTask) return 0;
    Task* task = TaskCreate(2, ObjSetManExec, "ObjSetManExec");
    if (!task) return 0;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return 0;
    }
    task->destructor = ObjSetManExecFree;
    ObjSetManTask = task;
    // The first step runs here directly, after the work and destructor are set.
    ObjSetManExec(task);
    return 0;
}

void ObjSetManExecFree(Task* task) {
    // The comparison keeps the freeing of some other task from clearing the pointer to the current
    // manager. Once it is null, Stage05Exec can create a new one.
    if (ObjSetManTask == task) ObjSetManTask = nullptr;
}

void ObjSetManExec(Task* task) {
    // After the stage is cleared both rescue states stay frozen, and no further push is given.
    if (StageCleared == 1 || !task->work) return;
    RescuePlayer(task, 0);
    RescuePlayer(task, 1);
}

void GravickMotionsRegister() { StageMotionsRegister(Stg05Motions); }

void GravickMotionsUnregister() { StageMotionsRelease(Stg05Motions); }

void Stage05BgDisplay(Task*) {
    GravickModelSet& m = GravickModels();
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // A screen number out of range falls back to view 0, and a missing camera to the origin.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    const KwVector eye = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
    const Angle frame = static_cast<Angle>(ClockFrameCount);
    Stg05FogOff();
    kwSetTextureList(&Stg05BgList);
    kwPushMatrixStack();
    // The sky follows the eye in x and z, so walking never brings its edge nearer. Its height
    // stays at 0.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, 0.0f, eye.z);
    kwDrawGcModel(&m.sky.model);
    const std::uint32_t flags = kwDrawControlFlags;
    kwPushMatrixStack();
    kwRotateMatrixYOrCurrent(2 * frame, nullptr);
    // These bits stay set for both cloud layers, and the saved flags come back after the second.
    kwDrawControlFlags = flags | 0x2500u;
    kwDrawGcModel(&m.cloud[0].model);
    Stg05BlendNormal();
    kwPopMatrixStack();
    kwPushMatrixStack();
    // The first layer's matrix has been popped, so this turn starts from the sky's matrix and does
    // not add to the first. After 100 frames the layers stand at 200 and 500 angle units.
    kwRotateMatrixYOrCurrent(5 * frame, nullptr);
    kwDrawGcModel(&m.cloud[1].model);
    kwDrawControlFlags = flags;
    Stg05BlendNormal();
    kwPopMatrixStack();
    kwPopMatrixStack();
    KwFogSettings& fog = kwFogSettings();
    // Fog comes back on only after the sky and clouds are drawn, so they stay clear of it while
    // later drawing can use it.
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}
