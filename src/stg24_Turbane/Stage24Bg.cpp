// Stage 24's control code: the per-frame function (the control task kept
// alive, fog A pinned, the hatches' force fields applied to the players), the
// control task (the engine made near its site, the two voices at the voice
// site) and the background task (texture coordinates, two skies, the light
// and poison land layers).
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg24_Turbane/Stage24Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg27_Driftel/PlacementInt.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

// Null means no control task exists; TurbaneModuleExec tests it on each update and creates one
// when needed.
Task* TurbaneControlTask = nullptr;

namespace {

int ScreenDrawn() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// Clears the global only while it still names this task, so the next TurbaneModuleExec makes a
// replacement and never tests a pointer to a freed task.
void ControlDestruct(Task* task) {
    if (TurbaneControlTask == task) TurbaneControlTask = nullptr;
}

// The land layer drawn with a one-entry texture list pointing at frame k of
// its land list (clamped to the list's length); within 2000 in front.
void LayerDraw(const LandTable* table, const KwTexList* list, std::uint32_t k) {
    TexList one;
    // The list must hold at least one entry: with a count of 0 the unsigned bound would wrap and
    // clamp nothing. Both callers test the count first.
    one.textures = list->textures + std::min<std::uint32_t>(k, list->count - 1);
    one.count = 1;
    // The list and draw distance are changed on a copy, so the library's own table keeps its
    // values. The copy and its list live on the stack and are valid only during this call.
    LandTable copy = *table;
    copy.texList = &one;
    copy.drawDistance = 2000.0f;
    LandTableDraw(&copy);
}

} // namespace

// ---- The per-frame function and the control task ---------------------------------------------

void TurbaneForceApply(int player, const ForceFieldResult& r) {
    const TaskWork* pw = PlayerTaskWorks[player];
    if (!pw) return;
    // The flags are tested one by one, so a single result can do several things: flags of 6 both
    // push the player and then raise him by his own height.
    if (r.flags & 2u) PlayerSetPosition(player, pw->position.x + r.push.x, pw->position.y + r.push.y, pw->position.z + r.push.z);
    if (r.flags & 4u) PlayerSetPosition(player, pw->position.x, pw->position.y + PlayerHeight(player), pw->position.z);
    if (r.flags & 8u) {
        const CharacterWork* cw = PlayerCharacterWorks[player];
        const bool dead = cw && (cw->powerFlags & PlayerPowerDead);
        // A miss starts only when the watcher exists and has no child, and the player is not
        // already dead. A player without character work counts as not dead.
        if (KillZoneWatcherTask && !KillZoneWatcherTask->child && !dead) PlayerFallOutMiss(player);
    }
}

std::int32_t TurbaneModuleExec() {
    if (!TurbaneControlTask) {
        if (Task* t = TaskCreate(2, TurbaneObjSetManExec, "ObjSetManExec")) {
            t->work = TaskAllocData1();
            // TurbaneObjSetManExec reads the work without a check, so a task that got none is
            // freed at once. The global then stays null and the next update tries again.
            if (!t->work) {
                TaskFree(t);
            } else {
                t->destructor = ControlDestruct;
                TurbaneControlTask = t;
            }
        }
    }
    // Any other fog choice lasts at most this one update.
    FogCurrent = {&TurbaneFogA, nullptr, 0.0f};
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        // Cleared for each player, so flags and push from the first player's fields cannot carry
        // over to the second.
        ForceFieldResult r = {};
        ForceFieldSum(&at, &r);
        TurbaneForceApply(p, r);
    }
    return 0;
}

// The task's child is the one engine, and its timer runs the voices: 0 waits for player 1, any
// other value counts updates since he arrived.
void TurbaneObjSetManExec(Task* task) {
    TaskWork* w = task->work;
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (p1 && PlayerInSphere(&TurbaneEngineSite, TurbaneEngineRadius)) {
        if (!task->child) {
            // ObjectTbEngine does its set-up on its first run and places the core, parts and
            // turrets from this task's position and angles, so both are written right after
            // creation.
            if (Task* e = TaskCreateChild(TaskWithWork, ObjectTbEngine, task); e && e->work) {
                e->work->position = {TurbaneEngineSite.x, TurbaneEngineSite.y, TurbaneEngineSite.z};
                e->work->rotation[0] = e->work->rotation[1] = e->work->rotation[2] = 0;
            }
        }
    } else if (task->child) {
        // The engine is ended through its own exec, not freed from here. Coming back into the
        // sphere builds a new engine with its parts whole.
        task->child->exec = TaskFree;
    }
    if (w->timer == 0 && StorySequence == 1 && p1) {
        const float dx = p1->position.x - TurbaneVoiceSite.x, dz = p1->position.z - TurbaneVoiceSite.z;
        // A flat circle of radius 150 with a height band of 30 either way. The edge is outside:
        // offsets of 90 and 120 give exactly 22500 and do not trigger.
        if (dx * dx + dz * dz < 150.0f * 150.0f && std::fabs(p1->position.y - TurbaneVoiceSite.y) < 30.0f) w->timer = 1;
    }
    if (w->timer != 0) {
        // The first voice is requested in the same update that sets the timer to 1, the second 239
        // updates later.
        if (w->timer == 1) VoiceRequest(0, 205);
        if (w->timer == 240) VoiceRequest(0, 206);
        // Stopping at 10000 keeps the 16-bit timer from wrapping to 0, which would arm the voices
        // again.
        if (w->timer < 10000) ++w->timer;
    }
}

// ---- Background ----------------------------------------------------------------------------------

int TurbaneUvFrame(std::uint32_t frame) {
    // Runs forward and back through five frames, each held for two clock frames: 0 1 2 3 4 4 3 2
    // 1. At clock frame 12, k is 6 and the result is 3.
    const int k = static_cast<int>((frame / 2u) % 9u);
    return k >= 5 ? 9 - k : k;
}

// True within 180 units (the root of 32400) of the point on the ground plane, at any height.
bool TurbaneSkyHidden(float x, float z) {
    const float dx = x - -11.0f, dz = z - -9150.0f;
    return dx * dx + dz * dz < 32400.0f;
}

void TurbaneBgExec(Task* task) {
    if (task->work) ++task->work->timer;
    // The rows' count from the data library goes through the clamp; a table
    // missing from the library skips the step.
    if (const std::int32_t* count = DataDllLookupInt32("uvcdCount_stg24")) {
        const std::int32_t n = std::clamp(PlacementTrunc(static_cast<float>(*count)), 0, 256);
        if (n != *count) RuntimeDiagnostic("Stage 24: uvcdCount_stg24 holds %d rows; kept to %d.\n", static_cast<int>(*count), n);
        // A clamped count of 0 skips the lookup; otherwise the library is asked for just the
        // number of rows the step will walk.
        if (DataUvAnimRow* rows = n > 0 ? DataDllLookupUvAnimRows("uvcd_stg24", static_cast<std::uint32_t>(n)) : nullptr)
            TurbaneUvStep(rows, n, ClockFrameCount);
    }
}

// Returns how many rows were animated. Rows lacking an object, a model or an animation are passed
// over, and a null table gives 0.
int TurbaneUvStep(DataUvAnimRow* rows, std::int32_t count, std::uint32_t frame) {
    int moved = 0;
    for (std::int32_t i = 0; rows && i < count; ++i) {
        auto* model = rows[i].object ? static_cast<KwModel*>(kwNodeConsoleModel(rows[i].object)) : nullptr;
        if (!model || !rows[i].anim) continue;
        ModelUvAnimate(rows[i].anim, model, frame * 4u);
        ++moved;
    }
    return moved;
}

void TurbaneBgDisplay(Task*) {
    const int screen = ScreenDrawn();
    // A screen number outside the camera blocks falls back to the first view.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    if (camera && !TurbaneSkyHidden(camera->pos.x, camera->pos.z)) {
        // Fog is off for the sky only; it must be turned on again below, or whatever is drawn next
        // would go without it.
        kwSetFogEnable(0);
        kwResetChunkDrawState();
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        // Centring the domes on the camera keeps them at the same distance wherever it moves.
        kwTranslateMatrix(m, camera->pos.x, camera->pos.y, camera->pos.z);
        kwRotateMatrixX(m, static_cast<Angle>(ClockFrameCount + 0x3000u));
        // Each dome spins inside its own push, so both share the slow tilt about X but not each
        // other's turn. With 65536 units to a circle, the first goes round in 32768 frames, the
        // second in 16384.
        kwPushMatrixStack();
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(2u * ClockFrameCount));
        kwWalkObjectTree(TurbaneSky(0), kwDrawChunkModel);
        kwPopMatrixStack();
        kwPushMatrixStack();
        // Brings the second dome's radius of 3400 down to 2380 across, below the first dome's
        // 3000.
        kwScaleMatrix(kwGetCurrentMatrix(), 0.7f, 0.75f, 0.7f);
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x1000);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(4u * ClockFrameCount));
        kwWalkObjectTree(TurbaneSky(1), kwDrawChunkModel);
        kwPopMatrixStack();
        kwPopMatrixStack();
        kwSetFogEnable(1);
    }
    const KwTexList* uv = DataDllLookupTexList("texlist_landtx24_uv");
    const LandTable* table = DataDllLookupChunkLandTable("objLandTable0024_uv");
    if (uv && uv->count && table) {
        LayerDraw(table, uv, static_cast<std::uint32_t>(TurbaneUvFrame(ClockFrameCount)));
    }
}

void TurbaneBgSortedDisplay(Task*) {
    const KwTexList* poison = DataDllLookupTexList("texlist_landtx24_Poison");
    const LandTable* table = DataDllLookupChunkLandTable("objLandTable0024_Poison");
    if (!poison || !poison->count || !table) return;
    // Thirteen steps of two clock frames each, a loop of 26. A shorter list holds its last entry
    // through LayerDraw's clamp: with 8 entries, steps 8 to 12 show entry 7.
    LayerDraw(table, poison, (ClockFrameCount / 2u) % 13u);
}

// Leaves the stage's pointer alone if another background task has already taken the place.
void TurbaneBgDestruct(Task* task) {
    if (CurrentStageState.background == task) CurrentStageState.background = nullptr;
}
