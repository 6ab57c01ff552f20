// Stage 50's module: stage 44's objects, lights, sounds, gravity and
// background on the two-player land, one truck on the stage's path and a sky
// that stays at the origin; no stage motion.
#include "src/stg50_Warpmire2P/Stage50.h"

#include "src/Camera/CameraArea.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/stg44_Warpmire/Stage44.h"

// Runs stage 44's shared code with stage 50's own data. The start copies stage 44's object rows,
// adjusts one, links the land's texture lists and then hands the state record to the common start;
// the frame hook and the end pass that same record on. A control task keeps one truck alive as its
// child, and a background task steps the fog and draws the sky for each screen. The handles of
// both tasks live in this file and are cleared by the tasks' destructors.
ModuleRecord Stage50Record = {{'S', 'T', 'G', '5', '0', ' ', ' ', ' '}, 0, Stage50Start, Stage50End, Stage50FrameHook};

Task* Stage50ControlTask = nullptr;
Task* Stage50BgTask = nullptr;

namespace {

// Writable because the rows are copied from stage 44 at run time; they are all zero until
// Stage50ObjectList has run.
ObjectListRow Stage50Rows[Stage44ObjectRows];
ObjectList Stage50List = {Stage44ObjectRows, Stage50Rows};

// Stage 44's object list, stage 50's own; the common effects and objects;
// the animated land's list; the land's list linked at the start.
TexListEntry Stage50Entries[3][64] = {};
// The second list serves both archive arrays: the object array loads it by name, and the
// background array refers to it again without a name.
TexList Stage50Lists[3] = {{Stage50Entries[0], 64}, {Stage50Entries[1], 64}, {Stage50Entries[2], 64}};
TexListEntry Stage50UvEntries[16] = {};
// Stands in when the data library has no list for the animated land, so slot 4 below never holds
// null.
TexList Stage50UvFallback = {{Stage50UvEntries, 16}};
// Stage50Start writes slots 4 and 5, so an archive inserted before them means changing those
// indices as well.
TexArchivePair Stage50ObjArchives[] = {{"objtex_stg44", &Stage50Lists[0]},
                                       {"objtex_stg50", &Stage50Lists[1]},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {"landtx50_uv", &Stage50UvFallback},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
TexArchivePair Stage50BgArchives[] = {
    {"bgtex44", &Stage50Lists[2]}, {nullptr, &Stage50Lists[1]}, {nullptr, nullptr}, {nullptr, nullptr}};

KillZoneRow Stage50Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};
// A list with no path in it; the truck gets its path directly from WarpmireRidePath.
PathData* Stage50NoPaths[1] = {nullptr};

// Clears the handle just when it still names this task, so an old task freed late cannot wipe the
// handle of a newer one.
void ControlTaskDestructor(Task* task) {
    if (Stage50ControlTask == task) Stage50ControlTask = nullptr;
}

// Ties the shared code to this stage: it carries the addresses of the two handles and the control
// task's exec and destructor.
WarpmireStageState Stage50State = {50, &Stage50ControlTask, Stage50ObjSetManExec, ControlTaskDestructor,
                                   &Stage50BgTask, nullptr, {}, EfCrashDefaultTuning};

void Stage50BgExec(Task*) { WarpmireBgStep(Stage50State.fogs, "uvcinfo_stg50", "uvcCount_stg50"); }

void Stage50BgDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (WarpmireScreenHidden(DisplayHide, screen)) return;
    Warpmire2PSkyDraw();
}

// The task is known in two places, and both must forget it, or one would keep pointing at a freed
// task.
void Stage50BgFree(Task* task) {
    if (Stage50BgTask == task) Stage50BgTask = nullptr;
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}

} // namespace

// Copies the rows afresh on each call and then adjusts row 59, so edits made to the copy elsewhere
// are lost at the next call. The index is a position in stage 44's list; reordering that list
// would apply the change to another object.
const ObjectList& Stage50ObjectList() {
    const ObjectListRow* rows44 = Stage44Rows();
    for (int i = 0; i < Stage44ObjectRows; ++i) Stage50Rows[i] = rows44[i];
    // The cat wakes nearer in the arena.
    Stage50Rows[59].clipFlags = 0x4;
    // A squared distance: 1000 units.
    Stage50Rows[59].spawnDistSq = 1000000.0f;
    return Stage50List;
}

void Stage50Register() { ModuleRegister("stg50", &Stage50Record, Stage50Select); }

void Stage50Select() { ModuleRecordSet(&Stage50Record); }

std::int32_t Stage50FrameHook() {
    WarpmireHookRun(Stage50State);
    return 0;
}

// Runs again and again but creates a truck just while the task has no child. If creation fails,
// the next run tries once more.
void Stage50ObjSetManExec(Task* task) {
    if (task->child) return;
    Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TruckInit, task);
    if (!child) return;
    // Stage 50's path has the shape of stage 44's first truck path.
    child->userData.pointer = const_cast<PathData*>(WarpmireRidePath(0));
    if (child->work) child->work->id = 3;
    // Runs the truck's first step at once; the path and the id have to be in place before it.
    child->exec(child);
}

void Stage50Start() {
    const LandTable* table = LandTableLookup(50);
    // The land table's draw distance is used if stage 50 has an entry, otherwise 6000.
    StageLandStartAs(50, {table ? table->drawDistance : 6000.0f, 1.0f, false, 128});
    EpTaskCreate(128, nullptr);
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx50"));
    // A missing land list is reported, but the start goes on with null in both land slots.
    if (!land) RuntimeDiagnostic("Stage 50: the data library holds no \"texlist_landtx50\".\n");
    auto* uv = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx50_uv"));
    Stage50ObjArchives[4].list = uv ? uv : &Stage50UvFallback;
    Stage50ObjArchives[5].list = land;
    Stage50BgArchives[2].list = land;
    StageTexturesLoad(Stage50ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StageTexturesLoad(nullptr, nullptr, Stage50BgArchives, nullptr);
    StagePlacementStart(&Stage50ObjectList(), nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(WarpmireLightA, WarpmireLightB, "stg50_light.bin");
    StageMusicVolumeStart();
    StageMusicStart(WarpmireMusic);
    PathManagerInit(Stage50NoPaths);
    // The handle and the replaced functions are set just if the task exists; the destructor is
    // what later clears the handle.
    if (Task* bg = StageBackgroundCreate(Stage50BgDisplay)) {
        bg->exec = Stage50BgExec;
        bg->destructor = Stage50BgFree;
        Stage50BgTask = bg;
    }
    StageFallDeathStart(Stage50Zones);
    WarpmireStartCommon(Stage50State);
}

// The shared part, started last, is ended first. One call then releases both archive arrays, which
// the start loaded in two.
void Stage50End() {
    WarpmireEndCommon(Stage50State);
    StageParticleCoreEnd();
    StageTexturesRelease(Stage50ObjArchives, ObjectTexGroups(), Stage50BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
}
