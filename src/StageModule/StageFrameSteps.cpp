/*
 * Picks the optional parts of a stage's frame from a table of rows and carries out the start and
 * end steps those parts need. A start looks up its row by stage number and passes it, or values
 * from it, to the step functions. Two steps leave state behind for their end: the hunt look keeps
 * the replaced GemStyle with a saved flag, and the fog task keeps the address of the caller's
 * handle so its destructor can clear it. The end steps accept a part that was not made, so they
 * can run after a partial start.
 */
#include "src/StageModule/StageFrameSteps.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>

namespace {

using L = StageLandKind;
using F = StageFogAtStart;
using X = StageFrameExec;
// Short names for the hint bits, which combine with or: E | G | B is 4 + 1 + 2 = 7.
constexpr std::uint8_t G = StageHintsGuide, B = StageHintsBox, E = StageHintsHunt;

// Which stage makes which optional part of the frame.
constexpr StageFrameOptions StageFrameRows[] = {
    // stage clear clip land capacity blockMap bgArch lights paths fogTask foot fall splash fogFiles fogMan fogAtStart
    //   objLights hints smoke broken smoke2P huntLook mapFlag exec
    {10, false, false, L::Queue, 256, false, true, true, true, false, 0, true, true, 2, false, F::Off,
     false, G, false, false, false, false, false, X::FogKeepAlive},
    {11, false, false, L::Queue, 128, true, false, true, false, false, -1, true, false, 2, false, F::Untouched,
     true, G | B, false, true, false, false, false, X::FogKeepAlive},
    {16, true, true, L::Manager, 0, false, true, true, true, false, -1, true, false, 0, false, F::Off,
     true, E | G | B, true, false, true, false, true, X::Own},
    {23, true, true, L::Manager, 0, false, true, false, true, false, -1, true, false, 0, true, F::Off,
     false, G, true, true, false, false, true, X::Empty},
    {25, true, true, L::Manager, 0, false, true, true, true, true, 0, true, true, 1, false, F::Off,
     true, E | G | B, true, false, false, true, true, X::FogKeepAlive},
    {26, true, true, L::Manager, 0, false, true, true, true, true, 0, true, true, 1, false, F::Off,
     true, E | G | B, true, false, false, true, true, X::Own},
    {28, false, true, L::Manager, 0, false, true, true, true, false, -1, true, false, 0, true, F::On,
     true, G, false, false, false, false, true, X::Empty},
    {49, false, false, L::Queue, 128, true, false, true, false, true, -1, false, true, 1, false, F::Untouched,
     true, G | B | E, true, false, true, false, false, X::FogKeepAlive},
    {59, true, true, L::Manager, 0, false, true, true, true, true, 0, true, true, 1, false, F::Off,
     true, E | G | B, true, false, false, true, true, X::FogKeepAlive},
    {55, false, false, L::Queue, 128, false, true, true, true, false, -1, true, false, 0, false, F::On,
     false, G | B, false, false, false, false, false, X::Own},
};

// The look the last one-player start replaced, put back by its end.
GemStyleRecord StageSavedHuntLook = {};
// True while StageSavedHuntLook holds a look to put back.
bool StageHuntLookSaved = false;

} // namespace

// The first matching row wins and the order of the rows does not matter. The pointer leads into
// the constant table, so it stays valid and must not be freed.
const StageFrameOptions* StageFrameOptionsOf(int stage) {
    for (const StageFrameOptions& row : StageFrameRows)
        if (row.stage == stage) return &row;
    return nullptr;
}

Task* StageClearColourAndClip(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, BgClipRule rule) {
    kwSetBackgroundColor(c0, c1, c2);
    return BgClipCreate(rule);
}

namespace {
// A destructor receives only the task, so the address of the handle from the latest create is kept
// here.
Task** StageFogTaskHandle = nullptr;
void StageFogTaskGone(Task* task) {
    // A handle that is already null or holds another task is left alone.
    if (StageFogTaskHandle && *StageFogTaskHandle == task) *StageFogTaskHandle = nullptr;
}
} // namespace

Task* StageFogTaskCreate(TaskFunc display, Task** handle) {
    Task* task = TaskCreate(0, EmptyFunc, "FogExec");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        // The destructor is not set yet, so this failure leaves the caller's handle as it was.
        TaskFree(task);
        return nullptr;
    }
    task->display = display;
    task->destructor = StageFogTaskGone;
    StageFogTaskHandle = handle;
    if (handle) *handle = task;
    return task;
}

Task* StageFootstepChildCreate(Task* background, int player, std::int32_t firstSound, std::int32_t secondSound) {
    // The footsteps hang on the background task as their parent, and creating that task can fail.
    if (!background) return nullptr;
    return ObjectAsiotoCreate(player, background, firstSound, secondSound);
}

void StageSmokeStart(const StageFrameOptions& options) {
    // Each create makes its task only while the player's slot is empty.
    if (options.smoke) SmokeCreate(0);
    // The second player's smoke also needs the smoke option itself, as in the rows of stages 16
    // and 49.
    if (options.smoke && options.smokeSecondPlayer && TwoPlayerMode) SmokeCreate(1);
    if (options.brokenDownSmoke) BrokenDownSmokeCreate(0);
}

void StageHuntHintsStart(int stage, HintFile** handle) {
    if (!handle) return;
    char name[16];
    // Clamping and the remainder keep the number at four digits: stage 16 gives "eh0016", a
    // negative stage "eh0000".
    std::snprintf(name, sizeof name, "eh%04d", stage < 0 ? 0 : stage % 10000);
    *handle = HintMessageLoad(name);
}

void StageHuntHintsEnd(HintFile** handle) {
    if (!handle || !*handle) return;
    HintMessageFree(*handle);
    *handle = nullptr;
}

void StageHuntLookSet(const GemStyleRecord& look) {
    if (TwoPlayerMode) return;
    // Only the first set saves. A repeated start without an end would otherwise save the stage's
    // own look as the one to restore.
    if (!StageHuntLookSaved) StageSavedHuntLook = GemStyle;
    StageHuntLookSaved = true;
    StageSubsystems.huntLookRestore = StageHuntLookRestore;
    GemStyle = look;
}

void StageHuntLookRestore() {
    if (!StageHuntLookSaved) return;
    GemStyle = StageSavedHuntLook;
    StageHuntLookSaved = false;
}

void StageBlockMapFlagSet() { LandBlocks.present = 1; }

void StageFogStateAtStart(StageFogAtStart state) {
    if (state == StageFogAtStart::Untouched) return;
    KwFogSettings& fog = kwFogSettings();
    const bool on = state == StageFogAtStart::On;
    fog.enable = on ? 1 : 0;
    // The lock holds back only this call; the enable flag above is written either way. Off passes
    // mode 0 with the stored distances and colour.
    if (!fog.lock) kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

void StageTaskFreeHeld(Task** handle) {
    if (!handle || !*handle) return;
    Task* task = *handle;
    *handle = nullptr;
    // The handle is cleared before the free, so a destructor that looks at it, such as
    // StageFogTaskGone, finds null and has nothing left to do.
    TaskFree(task);
}
