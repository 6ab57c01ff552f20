/*
 * Drives the task system through its public calls and compares the order in which callbacks fire.
 * Tasks sit on one circular ring per level; callbacks append short strings to the shared RunLog,
 * and RingNames reads what is still linked, so a test can check both who ran and who is left.
 * Execution, freeing during a walk and child tasks come first, then the display passes and camera
 * views. Ring heads, log and screen settings are global, so Reset restores them around each test
 * and between the rows of several tables.
 */
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "platform/memory/DeferredFree.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/score/Score.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunLog;

class TaskSystem : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // The game's camera, placement, fade and counter services behind the task hooks.
        GameConnectLowerLayers();
        // Order matters here: freeing only queues the memory, the release then empties the queue,
        // and the log is cleared later because destructors set by tests write to it.
        TaskFreeAll();
        MemDeferredRelease(1);
        kwResetMatrixStack();  // the sorted pass reads depths under the current matrix
        RunLog.clear();
        DisplayHide = 0;
        FullScreenFlag = 0;
        CameraScreenCount = 1;
        CameraCurrentScreen = 0;
    }
};

void LogExec(Task* t) { RunLog.push_back(t->name ? t->name : "?"); }

// Walks the ring once from its head. The do-while is needed because the start is also the stopping
// point. Each task on the level must have a name, as a null one cannot become a string; children
// have none, but they hang off their parent instead of this ring.
std::vector<std::string> RingNames(int level) {
    std::vector<std::string> names;
    Task* head = TaskLevelHeads[level];
    if (!head) return names;
    Task* t = head;
    do {
        names.push_back(t->name);
        t = t->next;
    } while (t != head);
    return names;
}

// Per-test table of "when task X runs, it frees these tasks".
std::map<Task*, std::vector<Task*>> FreesOnRun;
// Makes the running task tear down the stage levels instead of consulting FreesOnRun.
bool FreeStageLevelsOnRun = false;

// Logs the task, then frees the victims registered for it. The entry is used once, so the second
// pass over the same tasks frees nothing more.
void FreeingExec(Task* t) {
    LogExec(t);
    if (FreeStageLevelsOnRun) {
        TaskFreeStageLevels();
        return;
    }
    auto it = FreesOnRun.find(t);
    if (it == FreesOnRun.end()) return;
    // Copied because erasing the entry destroys the list it holds.
    const std::vector<Task*> victims = it->second;
    FreesOnRun.erase(it);
    for (Task* v : victims) TaskFree(v);
}

// Each row runs four tasks on level 2, with some of them freeing others in mid-walk. In "frees the
// head and the task after it", B frees A and C: A has already run, C must be skipped, D still
// runs, and B and D are left. In "last frees the head", D removes the walk's starting point, and
// the walk must still end without running B a second time.
TEST_F(TaskSystem, ExecThatFreesAnyTaskOfItsRingNeverBreaksTheWalk) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<int>>> frees; // runner index -> freed indexes
        bool freeStageLevels;
        std::vector<std::string> ran;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"frees itself", {{1, {1}}}, false, {"A", "B", "C", "D"}, {"A", "C", "D"}},
        {"head frees itself", {{0, {0}}}, false, {"A", "B", "C", "D"}, {"B", "C", "D"}},
        {"frees the task after it", {{1, {2}}}, false, {"A", "B", "D"}, {"A", "B", "D"}},
        {"last frees the head", {{3, {0}}}, false, {"A", "B", "C", "D"}, {"B", "C", "D"}},
        {"frees the head and the task after it", {{1, {0, 2}}}, false, {"A", "B", "D"}, {"B", "D"}},
        {"frees the next two", {{0, {1, 2}}}, false, {"A", "D"}, {"A", "D"}},
        {"frees everything after it", {{1, {2, 3}}}, false, {"A", "B"}, {"A", "B"}},
        {"frees everyone else", {{2, {0, 1, 3}}}, false, {"A", "B", "C"}, {"C"}},
        {"frees the whole stage", {}, true, {"A"}, {}},
    };
    for (const Case& c : cases) {
        Reset();
        // The keys are addresses of tasks that Reset has just released, and a new task could get
        // the same address.
        FreesOnRun.clear();
        FreeStageLevelsOnRun = c.freeStageLevels;
        static const char* const names[] = {"A", "B", "C", "D"};
        Task* tasks[4];
        // The ring keeps creation order, so index 0 is the head and index 3 the last to run.
        for (int i = 0; i < 4; ++i) tasks[i] = TaskCreate(2, FreeingExec, names[i]);
        for (const auto& [runner, victims] : c.frees)
            for (int v : victims) FreesOnRun[tasks[runner]].push_back(tasks[v]);
        TaskRunLevel(2);
        FreeStageLevelsOnRun = false;
        EXPECT_EQ(RunLog, c.ran) << c.what;
        EXPECT_EQ(RingNames(2), c.left) << c.what;
        // The next pass runs exactly what is left.
        RunLog.clear();
        TaskRunLevel(2);
        EXPECT_EQ(RunLog, c.left) << c.what;
    }
}

TEST_F(TaskSystem, FreedTaskStaysReadableWithClearedLinksUntilTheDeferredRelease) {
    Task* a = TaskCreateWithWork(3, "A", LogExec, TaskWithWork);
    TaskCreate(3, LogExec, "B");
    // Fetched before the free, because TaskFree clears the field. Reading through both pointers
    // afterwards is valid only because the memory is still queued; a MemDeferredRelease before the
    // checks would make them dangle.
    TaskWork* work = a->work;
    TaskFree(a);
    EXPECT_EQ(MemGuardWord(a), GuardFreed);
    EXPECT_EQ(MemGuardWord(work), GuardFreed);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->exec, nullptr);
    EXPECT_EQ(a->work, nullptr);
    EXPECT_EQ(RingNames(3), std::vector<std::string>{"B"});
}

TEST_F(TaskSystem, TaskAloneInItsLevelFreeingItselfEmptiesTheLevel) {
    Task* t = TaskCreate(4, nullptr, "solo");
    // TaskFree has the signature of an exec function, so it can end a task directly. Here the walk
    // loses its head, its current task and its only member in one call.
    t->exec = TaskFree;
    TaskRunLevel(4);
    EXPECT_EQ(TaskLevelHeads[4], nullptr);
}

// Marking does not unlink: the task stays on its ring, reported as dying, until the next pass
// reaches it and removes it.
TEST_F(TaskSystem, MarkFreeEndsTheTaskAtItsNextRun) {
    Task* t = TaskCreate(2, LogExec, "marked");
    TaskMarkFree(t);
    EXPECT_TRUE(TaskIsDying(t));
    EXPECT_NE(TaskLevelHeads[2], nullptr);
    TaskRunLevels();
    EXPECT_EQ(TaskLevelHeads[2], nullptr);
}

// Uses its user word as a done flag, so it spawns in the first pass only and the second pass shows
// a steady order.
void SpawnSameAndLower(Task* t) {
    LogExec(t);
    if (t->userData.word == 0) {
        t->userData.word = 1;
        TaskCreate(3, LogExec, "same");
        TaskCreate(1, LogExec, "lower");
    }
}

// Levels run in ascending order and new tasks join the end of their ring. "same" is therefore
// still ahead of the walk on level 3, while level 1 has already been passed and "lower" waits for
// the next call, where it comes first.
TEST_F(TaskSystem, TaskCreatedDuringAPassRunsInItOnlyAtTheSameLevel) {
    TaskCreate(3, SpawnSameAndLower, "spawner");
    TaskCreate(3, LogExec, "other");
    TaskRunLevels();
    EXPECT_EQ(RunLog, (std::vector<std::string>{"spawner", "other", "same"}));
    RunLog.clear();
    TaskRunLevels();
    EXPECT_EQ(RunLog, (std::vector<std::string>{"lower", "spawner", "other", "same"}));
}

// Children are created without a name, so the user word identifies them in the log.
void ChildExec(Task* t) { RunLog.push_back(std::string("child") + std::to_string(t->userData.word)); }
void LogDestructor(Task* t) {
    RunLog.push_back(std::string("~") + (t->name ? t->name : "child" + std::to_string(t->userData.word)));
}

// Execution is depth first: child1, its own child 11, then child2. The destructors follow the same
// order, starting with the parent's, and freeing the parent takes the whole tree with it.
TEST_F(TaskSystem, ChildrenStartAtTheParentsPlaceRunAfterItAndDieFirst) {
    Task* parent = TaskCreateWithWork(2, "parent", LogExec, TaskWithWork);
    // Set before the children are created. Their work records must already hold these values
    // before any pass has run.
    parent->work->position = {1.0f, 2.0f, 3.0f};
    parent->work->rotation[1] = 0x4000;
    parent->destructor = LogDestructor;
    Task* c1 = TaskCreateChild(TaskWithWork, ChildExec, parent);
    Task* c2 = TaskCreateChild(TaskWithWork, ChildExec, parent);
    // Created without work flags, since it is needed only for its place in the order.
    Task* grandchild = TaskCreateChild(0, ChildExec, c1);
    c1->userData.word = 1;
    c2->userData.word = 2;
    grandchild->userData.word = 11;
    for (Task* c : {c1, c2, grandchild}) c->destructor = LogDestructor;

    EXPECT_EQ(c1->name, nullptr);
    EXPECT_EQ(c1->parent, parent);
    EXPECT_EQ(c2->work->position.z, 3.0f);
    EXPECT_EQ(c2->work->rotation[1], 0x4000);
    EXPECT_EQ(parent->child, c1);

    TaskRunLevels();
    EXPECT_EQ(RunLog, (std::vector<std::string>{"parent", "child1", "child11", "child2"}));
    RunLog.clear();
    TaskFree(parent);
    EXPECT_EQ(RunLog, (std::vector<std::string>{"~parent", "~child1", "~child11", "~child2"}));
    EXPECT_EQ(TaskLevelHeads[2], nullptr);
}

// A sibling ring of one links to itself, so the second test keeps a lone child from freeing
// itself.
void ChildFreesNextSibling(Task* t) {
    ChildExec(t);
    if (t->userData.word == 1 && t->next != t) TaskFree(t->next);
}

// Child 1 frees child 2 before the walk gets there, so the walk has to go on with child 3 instead
// of following the freed task's cleared link.
TEST_F(TaskSystem, ChildThatFreesTheChildAfterItDoesNotBreakTheChildWalk) {
    Task* parent = TaskCreate(2, LogExec, "parent");
    for (int i = 1; i <= 3; ++i) TaskCreateChild(0, ChildFreesNextSibling, parent)->userData.word = i;
    TaskRunLevels();
    EXPECT_EQ(RunLog, (std::vector<std::string>{"parent", "child1", "child3"}));
}

// TaskFreeChildren behaves differently when it is the running exec. With a child present the first
// pass leaves the parent alone, the second finds no children and marks the parent, and the third
// removes it. The direct call at the end frees the children immediately and leaves their parent
// linked.
TEST_F(TaskSystem, FreeChildrenAsExecWaitsForTheLastChild) {
    Task* parent = TaskCreate(2, TaskFreeChildren, "parent");
    Task* child = TaskCreateChild(0, ChildExec, parent);
    TaskRunLevels();
    EXPECT_EQ(TaskLevelHeads[2], parent);
    TaskFree(child);
    TaskRunLevels(); // no children: the parent marks itself
    EXPECT_EQ(TaskLevelHeads[2], parent);
    EXPECT_TRUE(TaskIsDying(parent));
    TaskRunLevels();
    EXPECT_EQ(TaskLevelHeads[2], nullptr);

    // Called directly it frees every child at once.
    Task* other = TaskCreate(2, LogExec, "other");
    for (int i = 0; i < 3; ++i) TaskCreateChild(0, ChildExec, other);
    TaskFreeChildren(other);
    EXPECT_EQ(other->child, nullptr);
}

TaskFunc SeenWhileRunning = nullptr;
// Reads the word from inside the callback, the one moment when it should be set.
void RecordCallbackWord(Task*) { SeenWhileRunning = TaskCallbackRunning; }

TEST_F(TaskSystem, CallbackWordHoldsTheRunningFunctionOnly) {
    Task* t = TaskCreate(0, RecordCallbackWord, "cb");
    TaskRunLevels();
    EXPECT_EQ(SeenWhileRunning, &RecordCallbackWord);
    EXPECT_EQ(TaskCallbackRunning, nullptr);
    t->display = RecordCallbackWord;
    // Cleared so that the value left by the exec pass cannot satisfy the check on the display
    // pass.
    SeenWhileRunning = nullptr;
    TaskDisplayAll();
    EXPECT_EQ(SeenWhileRunning, &RecordCallbackWord);
    EXPECT_EQ(TaskCallbackRunning, nullptr);
}

TEST_F(TaskSystem, WorkRecordsComeZeroedAndGuardedAsTheFlagsAsk) {
    // Three of the record kinds are requested, so extraWork must stay null. The null exec is
    // replaced by EmptyFunc, which lets a pass call it without a check.
    Task* t = TaskCreateWithWork(2, "w", nullptr, TaskWithWork | TaskWithVelocityWork | TaskWithAuxWork);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->exec, &EmptyFunc);
    ASSERT_NE(t->work, nullptr);
    ASSERT_NE(t->velocityWork, nullptr);
    ASSERT_NE(t->auxWork, nullptr);
    EXPECT_EQ(t->extraWork, nullptr);
    EXPECT_EQ(MemGuardWord(t->velocityWork), GuardLive);
    EXPECT_EQ(MemUsableSize(t->velocityWork), 64u);
    EXPECT_EQ(MemUsableSize(t->auxWork), 16u);
    for (std::uint8_t b : t->velocityWork->storage) ASSERT_EQ(b, 0);

    // An owner's view of the second record.
    struct MoverView {
        float speed[3];
        std::int32_t targetAngle;
    };
    // A view is the same storage seen as another type, not a copy: the speed written through this
    // pointer is read back through a second view. The type must fit the record, here 16 bytes in
    // 64.
    MoverView* view = TaskWorkView<MoverView>(t->velocityWork);
    view->speed[0] = 2.5f;
    EXPECT_EQ(TaskWorkView<MoverView>(t->velocityWork)->speed[0], 2.5f);
}

TEST_F(TaskSystem, FreeingASpawnedTaskClearsItsAliveBit) {
    SetStatus status{};
    // Bits on both sides of the alive bit are set to show that freeing clears that one and keeps
    // the rest. The task points at this local record, so it must be freed before the record goes
    // out of scope.
    status.flags = 0x8000 | SetStatusAlive | 0x0020;
    Task* t = TaskCreate(3, nullptr, "SetObject child");
    t->setStatus = &status;
    TaskFree(t);
    EXPECT_EQ(status.flags, 0x8000 | 0x0020);
}

// Teardown empties levels 2 to 5. Level 6 survives it along with 0 and 1, and goes only with
// TaskFreeAll.
TEST_F(TaskSystem, StageTeardownKeepsLevelsZeroAndOne) {
    for (int level = 0; level <= 6; ++level) TaskCreate(level, nullptr, "t");
    TaskFreeStageLevels();
    EXPECT_NE(TaskLevelHeads[0], nullptr);
    EXPECT_NE(TaskLevelHeads[1], nullptr);
    for (int level = 2; level <= 5; ++level) EXPECT_EQ(TaskLevelHeads[level], nullptr);
    EXPECT_NE(TaskLevelHeads[6], nullptr);
    TaskFreeAll();
    for (Task* head : TaskLevelHeads) EXPECT_EQ(head, nullptr);
}

// --- display passes

void LogPass(const char* pass, Task* t) {
    RunLog.push_back(std::string(pass) + ":" + t->name + ":" + std::to_string(kwGcDrawParts));
}
void ShadeFn(Task* t) { LogPass("shade", t); }
void DisplayFn(Task* t) { LogPass("main", t); }
void SortedFn(Task* t) { LogPass("sorted", t); }
void LateFn(Task* t) { LogPass("late", t); }
void OverFadeFn(Task* t) { LogPass("over", t); }
void TopFn(Task* t) { LogPass("top", t); }

// Hooks the task into all six passes. Without a work record it has no position and so no depth to
// sort by. The two creation functions take name and exec in opposite order.
Task* MakeDrawn(int level, const char* name, float z, bool withWork = true) {
    Task* t = withWork ? TaskCreateWithWork(level, name, nullptr, TaskWithWork) : TaskCreate(level, nullptr, name);
    if (withWork) t->work->position = {0.0f, 0.0f, z};
    t->displayShade = ShadeFn;
    t->display = DisplayFn;
    t->displaySorted = SortedFn;
    t->displayLate = LateFn;
    t->displayOverFade = OverFadeFn;
    t->displayTop = TopFn;
    return t;
}

// Passes are the outer loop and levels the inner one. Shade and main draw with mask 3, except that
// main on level 1 uses 1; from the sorted pass on the mask is 2. It must be back at 3 when the
// frame ends.
TEST_F(TaskSystem, OneScreenDrawsThePassesInTheirFixedOrderWithTheirMasks) {
    MakeDrawn(0, "L0", 1.0f);
    MakeDrawn(1, "L1", 1.0f);
    MakeDrawn(2, "L2", 1.0f);
    TaskDisplayAll();
    const std::vector<std::string> expected = {
        "shade:L0:3", "shade:L1:3", "shade:L2:3",
        "main:L0:3", "main:L1:1", "main:L2:3",
        "sorted:L0:2", "sorted:L1:2", "sorted:L2:2",
        "late:L0:2", "late:L1:2", "late:L2:2",
        "over:L0:2", "over:L1:2", "over:L2:2",
        "top:L0:2", "top:L1:2", "top:L2:2",
    };
    EXPECT_EQ(RunLog, expected);
    EXPECT_EQ(kwGcDrawParts, 3u);
}

// The order is ascending view-space z: 1, 1, 4, 9. The two equal depths keep their ring order, and
// the task without work is left out because it has no depth. The pass is called directly, so the
// mask is still the default 3.
TEST_F(TaskSystem, SortedPassDrawsBackToFrontKeepingRingOrderForEqualDepths) {
    MakeDrawn(0, "far", 9.0f);
    MakeDrawn(0, "nearA", 1.0f);
    MakeDrawn(0, "mid", 4.0f);
    MakeDrawn(0, "nearB", 1.0f);
    MakeDrawn(0, "noWork", 0.0f, false);
    RunLog.clear();
    TaskDisplaySorted(TaskLevelHeads[0]);
    EXPECT_EQ(RunLog, (std::vector<std::string>{"sorted:nearA:3", "sorted:nearB:3", "sorted:mid:3",
                                                "sorted:far:3"}));
}

// Level 1 skips the sorting: z values 9 and 1 stay in ring order and the task without work is
// drawn between them.
TEST_F(TaskSystem, SortedPassOfLevelOneIsAPlainWalkThatKeepsTasksWithoutWork) {
    MakeDrawn(1, "far", 9.0f);
    MakeDrawn(1, "noWork", 0.0f, false);
    MakeDrawn(1, "near", 1.0f);
    TaskDisplayAll();
    std::vector<std::string> sorted;
    for (const auto& line : RunLog)
        if (line.rfind("sorted:", 0) == 0) sorted.push_back(line);
    EXPECT_EQ(sorted, (std::vector<std::string>{"sorted:far:2", "sorted:noWork:2", "sorted:near:2"}));
}

// DisplayHide works as one bit per screen: 1 or 2 removes level 2 from one of the two views, 3
// from both, and level 0 is never affected. Full screen draws a single view, so both levels appear
// once.
TEST_F(TaskSystem, SplitScreenHidesGameLevelsOnTheScreensDisplayHideNames) {
    struct Case {
        std::uint8_t hide;
        std::uint8_t fullScreen;
        int mainsOfLevel0;
        int mainsOfLevel2;
    };
    const Case cases[] = {{0, 0, 2, 2}, {1, 0, 2, 1}, {2, 0, 2, 1}, {3, 0, 2, 0}, {0, 1, 1, 1}};
    for (const Case& c : cases) {
        Reset();
        MakeDrawn(0, "L0", 1.0f);
        MakeDrawn(2, "L2", 1.0f);
        DisplayHide = c.hide;
        FullScreenFlag = c.fullScreen;
        CameraScreenCount = 2;
        TaskDisplayAll2P();
        int l0 = 0, l2 = 0, shades = 0;
        for (const auto& line : RunLog) {
            // rfind with position 0 tests for a prefix, and the comparison adds 1 on a match.
            l0 += line.rfind("main:L0", 0) == 0;
            l2 += line.rfind("main:L2", 0) == 0;
            shades += line.rfind("shade:", 0) == 0;
        }
        EXPECT_EQ(l0, c.mainsOfLevel0) << "hide " << int(c.hide);
        EXPECT_EQ(l2, c.mainsOfLevel2) << "hide " << int(c.hide);
        // Two tasks with one shade call each, whatever the number of views; hiding level 2 does
        // not change it.
        EXPECT_EQ(shades, 2) << "the shade pass runs once per frame";
    }
}

TEST_F(TaskSystem, SortedPassDepthIsTheViewSpaceZUnderTheCurrentMatrix) {
    MakeDrawn(0, "a", 1.0f);
    MakeDrawn(0, "b", 5.0f);
    // Half a turn about y turns z around: b now lies nearer than a.
    ASSERT_EQ(kwPushMatrixStack(), 1);
    // A full turn is 0x10000, so 0x8000 turns z = 1 into -1 and z = 5 into -5. The lowest value is
    // drawn first, which puts b ahead of a. The push before it lets the pop restore the matrix for
    // later code.
    kwRotateMatrixY(kwGetCurrentMatrix(), 0x8000);
    TaskDisplaySorted(TaskLevelHeads[0]);
    kwPopMatrixStack();
    EXPECT_EQ(RunLog, (std::vector<std::string>{"sorted:b:3", "sorted:a:3"}));
}

// Records which camera screen is current during the draw and whether the line drawing takes this
// view as the frame's last.
void LogScreen(Task* t) {
    RunLog.push_back(std::string(t->name) + ":" + std::to_string(CameraCurrentScreen) +
                     (kwLine3DIsLastView() ? ":last" : ""));
}

TEST_F(TaskSystem, EachViewIsDrawnAsTheCameraScreenAndOnlyTheFramesLastViewSaysSo) {
    struct Case {
        int screens;
        std::uint8_t fullScreen;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {2, 0, {"v:0", "v:1:last"}},
        {2, 1, {"v:0:last"}},
        {4, 0, {"v:0", "v:1", "v:2", "v:3:last"}},
    };
    for (const Case& c : cases) {
        Reset();
        TaskCreate(2, nullptr, "v")->display = LogScreen;
        CameraScreenCount = c.screens;
        FullScreenFlag = c.fullScreen;
        TaskDisplayAll2P();
        EXPECT_EQ(RunLog, c.seen) << c.screens << " screens";
        // The flag stays set after the frame, so drawing outside the view loop also counts as the
        // last view.
        EXPECT_TRUE(kwLine3DIsLastView());
    }
    // One screen: its only view is the last.
    Reset();
    TaskCreate(2, nullptr, "v")->display = LogScreen;
    TaskDisplayAll();
    EXPECT_EQ(RunLog, std::vector<std::string>{"v:0:last"});
}

// The step runs as part of TaskDisplayAll. The live counter and its mirror are both set to 5
// beforehand, so a write that reached just one of them would show.
TEST_F(TaskSystem, DebugStepKeepsPlayerOnesRingsFullOnlyWithBothSwitches) {
    struct Case {
        std::uint32_t debug;
        std::uint8_t display;
        std::int16_t rings;
    };
    for (const Case& c : {Case{1, 1, 999}, Case{1, 0, 5}, Case{0, 1, 5}}) {
        Rings[0] = 5;
        CounterMirrorRecord.rings[0] = 5;
        DebugSwitch = c.debug;
        DebugDisplaySwitch1 = c.display;
        TaskDisplayAll();
        EXPECT_EQ(Rings[0], c.rings);
        EXPECT_EQ(CounterMirrorRecord.rings[0], c.rings);
    }
    // Reset does not cover these switches and counters, so they are put back by hand.
    DebugSwitch = 0;
    DebugDisplaySwitch1 = 0;
    Rings[0] = 0;
    CounterMirrorRecord.rings[0] = 0;
}

// Frees whatever is the head, unless that is the task itself, which would otherwise be freed while
// its own display function is running.
void DisplayFreesHead(Task* t) {
    LogPass("main", t);
    if (TaskLevelHeads[2] != t) TaskFree(TaskLevelHeads[2]);
}

// A is drawn, then B frees it, then C is drawn: three main calls. The walk has to stop after C
// although the task it started from is gone.
TEST_F(TaskSystem, DisplayFunctionFreeingTheHeadEndsTheWalkCleanly) {
    MakeDrawn(2, "A", 1.0f);
    MakeDrawn(2, "B", 1.0f)->display = DisplayFreesHead;
    MakeDrawn(2, "C", 1.0f);
    RunLog.clear();
    TaskDisplayAll();
    int mains = 0;
    for (const auto& line : RunLog) mains += line.rfind("main:", 0) == 0;
    EXPECT_EQ(mains, 3);
    EXPECT_EQ(RingNames(2), (std::vector<std::string>{"B", "C"}));
}

} // namespace

namespace {

// Re-enters TaskFree for a task that is already being freed.
void DestructorFreesItself(Task* t) { TaskFree(t); }

// A second free must add nothing to the queue, whether it comes after the first or from inside its
// destructor. Each of these tasks accounts for two blocks, itself and its work record, hence
// queued + 2. The first task is not released in between, so passing it again still reads valid
// memory.
TEST_F(TaskSystem, FreeingATaskTwiceQueuesItsMemoryOnce) {
    MemDeferredRelease(1);
    Task* t = TaskCreateWithWork(2, "twice", nullptr, TaskWithWork);
    TaskFree(t);
    const int queued = DeferredFreeCount();
    TaskFree(t);
    EXPECT_EQ(DeferredFreeCount(), queued);

    Task* self = TaskCreateWithWork(2, "self", nullptr, TaskWithWork);
    self->destructor = DestructorFreesItself;
    TaskFree(self);
    EXPECT_EQ(DeferredFreeCount(), queued + 2);
    EXPECT_EQ(TaskLevelHeads[2], nullptr);
}

} // namespace
