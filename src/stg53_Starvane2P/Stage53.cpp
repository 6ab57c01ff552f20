// Stage 53's module: stage 43's objects, lights, sounds and sky on the
// two-player land, with no carts and the music at the start pose's cue.
#include "src/stg53_Starvane2P/Stage53.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg43_Starvane/Stage43.h"
#include "src/stg43_Starvane/Stage43Models.h"

namespace {
// Sets up stage 43's setting for two players on a land of its own. The start clears the cart
// flags, loads textures, places a patched copy of stage 43's rows and creates a background task
// with an update and two draw passes. The update looks at the fall watcher's child tasks and
// throws bomb particles from a player whose miss task is running; the draw passes show the sky on
// screens that are not hidden. The end undoes the hooks, textures, placement, land and motions.
std::int32_t Stage53Exec() { return 0; }
} // namespace

ModuleRecord Stage53Record = {{'S', 'T', 'G', '5', '3', ' ', ' ', ' '}, 0, Stage53Start, Stage53End, Stage53Exec};

const StageMusicRule Stage53MusicRule = {"s_tarv.adx", 0, 0, 14};

namespace {

ObjectListRow Stage53Rows[Stage53ObjectRows];
ObjectList Stage53List = {Stage53ObjectRows, Stage53Rows};

// The first object list array holds the land's list in its sixteenth entry.
TexArchivePair Stage53ObjArchives[] = {{"objtex_stg43", nullptr},
                                       {"objtex_stg53", nullptr},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},  // the land's list, linked at the start
                                       {nullptr, nullptr}};
TexArchivePair Stage53BgArchives[] = {{"bgtex53", nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
TexListEntry Stage53Entries[3][64] = {};
// List 0 serves the stage 43 objects, list 1 this stage's objects and list 2 the background.
TexList Stage53Lists[3] = {{Stage53Entries[0], 64}, {Stage53Entries[1], 64}, {Stage53Entries[2], 64}};

KillZoneRow Stage53Zones[2] = {};
PathData* Stage53Paths[1] = {nullptr};

// The player number of a miss task (the first byte of its fourth work area).
struct MissPlayerView {
    std::uint8_t player;
};

void BurningMiss(int player, const Task* miss) {
    // Filters out a null task, a child that runs something else and a miss task without its aux
    // work, so the caller may pass either child unchecked.
    if (!miss || miss->exec != GamePlayerMissed || !miss->auxWork) return;
    if (TaskWorkView<MissPlayerView>(miss->auxWork)->player != player) return;
    // Not tested here: Stage53BgExec has already found this player's work to be present.
    const TaskWork* pw = PlayerTaskWorks[player];
    const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
    KwVector velocity = {0.0f, 0.0f, 0.0f};
    if (PlayerVelocityWorks[player]) velocity = PlayerVelocityOf(PlayerVelocityWorks[player])->velocity;
    // The last argument starts at 3 and grows with the random number: a GameRand of 16384 gives 3
    // + 3.5 * 0.5 = 4.75.
    BombPtclCreate(&at, &velocity, 3.0f + 3.5f * static_cast<float>(GameRand()) / 32768.0f);
}

int Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

} // namespace

const ObjectList& Stage53ObjectList() {
    const ObjectListRow* rows43 = Stage43Rows();
    for (int i = 0; i < Stage43ObjectRows; ++i) Stage53Rows[i] = rows43[i];
    // Objects that do nothing in this stage keep only their range check.
    for (int row : {31, 56, 57}) Stage53Rows[row].init = RangeCheckOnlyObject;
    // Written after the copy, so the last row is this generator whatever the loop left there.
    Stage53Rows[77] = {TaskWithWork, 2, 0x0, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"};
    return Stage53List;
}

bool Starvane2PScreenHidden(int setting, int screen) {
    // Settings 1 and 2 hide screen 0 and screen 1, 3 hides both, and other values hide neither.
    return setting == 3 || (setting == 1 && screen == 0) || (setting == 2 && screen == 1);
}

void Stage53Register() { ModuleRegister("stg53", &Stage53Record, Stage53Select); }

void Stage53Select() { ModuleRecordSet(&Stage53Record); }

void Stage53BgExec(Task*) {
    Task* watcher = KillZoneWatcherTask;
    if (!watcher || !watcher->child) return;
    const Task* first = watcher->child;
    // The children form a ring: a lone child has itself as next, and without this test it would be
    // handled twice.
    const Task* second = first->next != first ? first->next : nullptr;
    for (int p = 0; p < 2; ++p) {
        // Ends the whole update at the first absent player; if just player 1 is absent, player 0
        // has been served by then.
        if (!PlayerTaskWorks[p]) return;
        BurningMiss(p, first);
        // Both children are tried for each player, since the miss task itself says whose it is and
        // its place in the ring does not.
        BurningMiss(p, second);
    }
}

void Starvane2PBgDisplay(Task*) {
    if (Starvane2PScreenHidden(DisplayHide, Screen())) return;
    Starvane2PSkyDraw();
}

void Starvane2PBgDisplaySorted(Task*) {
    if (Starvane2PScreenHidden(DisplayHide, Screen())) return;
    Starvane2PSkyDraw();
}

void Stage53Start() {
    // No carts here: the gates show no stale ride of an earlier stage 43.
    CartRidingFlags[0] = CartRidingFlags[1] = 0;
    if (!DemoMode) StageMusicTaskCreate(&Stage53MusicRule);
    // The table's own draw distance (the stage gives none of its own).
    const LandTable* table = LandTableLookup(53);
    StageLandStartAs(53, {table ? table->drawDistance : 4000.0f, 1.0f, true, 128});
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx53"));
    if (!land) RuntimeDiagnostic("Stage 53: the data library holds no \"texlist_landtx53\".\n");
    Stage53ObjArchives[0].list = &Stage53Lists[0];
    Stage53ObjArchives[1].list = &Stage53Lists[1];
    Stage53ObjArchives[4].list = land;
    Stage53BgArchives[0].list = &Stage53Lists[2];
    // Reuses the list that the object archives pair with "objtex_stg53"; this row has no archive
    // name, and the object set is loaded before the background set.
    Stage53BgArchives[1].list = &Stage53Lists[1];
    StageTexturesLoad(Stage53ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StageTexturesLoad(nullptr, nullptr, Stage53BgArchives, nullptr);
    StagePlacementStart(&Stage53ObjectList(), nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(StarvaneLightA, StarvaneLightB, "stg43_light.bin");
    PathManagerInit(Stage53Paths);
    // Without a background task the stage runs on with neither the sky nor the particles of the
    // miss tasks.
    if (Task* bg = StageBackgroundCreate(Starvane2PBgDisplay)) {
        bg->exec = Stage53BgExec;
        bg->displaySorted = Starvane2PBgDisplaySorted;
    }
    // Filled here because the node comes from the model set at run time; the null row after it
    // ends the table.
    Stage53Zones[0] = {0x3FFFFu, &Stage43Models().fallZones[0].node};
    Stage53Zones[1] = {0, nullptr};
    StageFallDeathStart(Stage53Zones);
    StarvaneMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    FogtaskManCreate("stg53_fog.bin", &StageFogRecord);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    EfObjLightCreate();
    StageHintsStart(53, false);
    StageModuleHooksFill();
    StageSoundBankLoad("se_ac_zv.mlt", &Stage43SeTable);
}

void Stage53End() {
    StageHintsEnd();
    EfObjLightFree();
    FogtaskManFree();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // One call covers both sets that the start loaded in two.
    StageTexturesRelease(Stage53ObjArchives, ObjectTexGroups(), Stage53BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    StarvaneMotionsUnregister();
}
