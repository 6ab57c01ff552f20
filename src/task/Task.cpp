#include "src/task/Task.h"

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/RenderTypes.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"

#include <cmath>
#include <cstring>

Task* TaskLevelHeads[TaskLevelCount] = {};
TaskFunc TaskCallbackRunning = nullptr;
std::uint8_t DebugDisplaySwitch1 = 0;
TaskHookTable TaskHooks = {};

namespace {

const char TaskSourceFile[] = "..\\..\\src\\task.c";

// Every ring walk in progress keeps its cursor here, innermost first. TaskFree
// moves a cursor off a task that is being freed, so a walk never steps onto a
// freed task, whichever task an exec frees.
struct TaskWalkCursor {
    Task* current;   // the task whose function is running
    Task* successor; // the task the walk goes to next (null: the walk is over)
    Task* stop;      // the task at which the walk ends
    bool followStop; // a freed stop mark hands over to its successor (display walks)
    TaskWalkCursor* outer;
};
TaskWalkCursor* TaskWalkInnermost = nullptr;

struct TaskWalkScope {
    TaskWalkCursor cursor{};
    TaskWalkScope() {
        cursor.outer = TaskWalkInnermost;
        TaskWalkInnermost = &cursor;
    }
    ~TaskWalkScope() { TaskWalkInnermost = cursor.outer; }
    TaskWalkScope(const TaskWalkScope&) = delete;
    TaskWalkScope& operator=(const TaskWalkScope&) = delete;
};

void TaskWalkForget(Task* task) {
    Task* after = (task->next && task->next != task) ? task->next : nullptr;
    for (TaskWalkCursor* c = TaskWalkInnermost; c; c = c->outer) {
        if (c->successor == task) {
            // The walk was about to end at this task anyway when it was the stop mark,
            // and has nothing left once the ring leads straight back to the running task.
            c->successor = (task == c->stop || after == c->current) ? nullptr : after;
        }
        if (c->followStop && c->stop == task) c->stop = after;
    }
}

void TaskCall(TaskFunc fn, Task* task) {
    TaskCallbackRunning = fn;
    if (fn) fn(task);
    TaskCallbackRunning = nullptr;
}

template <class T>
T* TaskAllocZeroed(int line) {
    return static_cast<T*>(MemCalloc(1, sizeof(T), TaskSourceFile, line));
}

void TaskFreeEveryChild(Task* task) {
    while (Task* child = task->child) {
        TaskFree(child);
        if (task->child == child) break; // never spin on a child that would not go
    }
}

void TaskLinkAtTail(Task*& head, Task* task) {
    if (!head) {
        head = task;
        task->next = task;
        task->prev = task;
        return;
    }
    Task* tail = head->prev;
    task->next = head;
    task->prev = tail;
    tail->next = task;
    head->prev = task;
}

} // namespace

void EmptyFunc(Task*) {}

TaskWork* TaskAllocData1() { return TaskAllocZeroed<TaskWork>(167); }
VelocityWork* TaskAllocData2() { return TaskAllocZeroed<VelocityWork>(181); }
ExtraWork* TaskAllocWork3() { return TaskAllocZeroed<ExtraWork>(195); }
AuxWork* TaskAllocWork4() { return TaskAllocZeroed<AuxWork>(209); }

Task* TaskCreate(int level, TaskFunc exec, const char* name) {
    if (level < 0 || level >= TaskLevelCount) return nullptr;
    auto* task = static_cast<Task*>(MemCalloc(1, sizeof(Task), TaskSourceFile, 230));
    if (!task) return nullptr;
    task->exec = exec ? exec : EmptyFunc;
    task->name = name;
    if (level != TaskChildLevel) TaskLinkAtTail(TaskLevelHeads[level], task);
    return task;
}

Task* TaskCreateWithWork(int level, const char* name, TaskFunc exec, std::uint8_t flags) {
    Task* task = TaskCreate(level, exec, name);
    if (!task) return nullptr;
    bool ok = true;
    if (flags & TaskWithWork) ok = ok && (task->work = TaskAllocData1()) != nullptr;
    if (flags & TaskWithExtraWork) ok = ok && (task->extraWork = TaskAllocWork3()) != nullptr;
    if (flags & TaskWithVelocityWork) ok = ok && (task->velocityWork = TaskAllocData2()) != nullptr;
    if (flags & TaskWithAuxWork) ok = ok && (task->auxWork = TaskAllocWork4()) != nullptr;
    if (!ok) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

Task* TaskCreateChild(std::uint8_t flags, TaskFunc exec, Task* parent) {
    if (!parent) return nullptr;
    Task* task = TaskCreateWithWork(TaskChildLevel, nullptr, exec, flags);
    if (!task) return nullptr;
    TaskLinkAtTail(parent->child, task);
    task->parent = parent;
    if (task->work && parent->work) {
        std::memcpy(task->work->rotation, parent->work->rotation, sizeof task->work->rotation);
        task->work->position = parent->work->position;
    }
    return task;
}

void TaskFree(Task* task) {
    // A task already freed this frame (still readable until its release) is left alone,
    // also when its own destructor freed it.
    if (!task || MemGuardWord(task) == GuardFreed) return;
    // 1. The destructor first (taken off the task before the call, so a destructor that
    // frees its own task does not run again).
    TaskFunc destructor = task->destructor;
    task->destructor = nullptr;
    TaskCallbackRunning = destructor;
    if (destructor) destructor(task);
    if (MemGuardWord(task) == GuardFreed) {
        TaskCallbackRunning = nullptr;
        return;
    }

    // Walks in progress step past this task before its links go.
    TaskWalkForget(task);

    // 2. Remember the links; clear the functions.
    Task* next = task->next;
    Task* prev = task->prev;
    task->exec = nullptr;
    task->display = nullptr;
    task->destructor = nullptr;
    task->displayLate = nullptr;
    task->displaySorted = nullptr;
    task->displayOverFade = nullptr;
    task->displayTop = nullptr;
    task->displayShade = nullptr;

    // 3. Children go first.
    TaskFreeEveryChild(task);

    // 4. Unlink (a task never linked anywhere has no links).
    const bool linked = next && prev;
    if (linked) {
        next->prev = prev;
        prev->next = next;
    }

    // 5. Fix the ring's head.
    Task* successor = (linked && next != task) ? next : nullptr;
    if (task->parent) {
        if (task->parent->child == task) task->parent->child = successor;
    } else {
        for (Task*& head : TaskLevelHeads) {
            if (head == task) head = successor;
        }
    }

    // 6. Work records, collision record first.
    if (task->work) {
        if (task->work->collision && TaskHooks.freeCollision) TaskHooks.freeCollision(task);
        MemFree(task->work, TaskSourceFile, 402);
        task->work = nullptr;
    }
    if (task->extraWork) {
        MemFree(task->extraWork, TaskSourceFile, 409);
        task->extraWork = nullptr;
    }
    if (task->velocityWork) {
        MemFree(task->velocityWork, TaskSourceFile, 414);
        task->velocityWork = nullptr;
    }
    if (task->auxWork) {
        MemFree(task->auxWork, TaskSourceFile, 419);
        task->auxWork = nullptr;
    }

    // 7. A task spawned from a set file may be spawned again.
    if (task->setStatus) {
        if (TaskHooks.releaseSetStatus) TaskHooks.releaseSetStatus(task->setStatus);
        task->setStatus = nullptr;
    }

    // 8. The record itself; it stays readable until the deferred release.
    task->child = nullptr;
    task->parent = nullptr;
    task->prev = nullptr;
    task->next = nullptr;
    MemFree(task, TaskSourceFile, 437);

    // 9.
    TaskCallbackRunning = nullptr;
}

void TaskMarkFree(Task* task) {
    if (task) task->exec = TaskFree;
}

void TaskFreeChildren(Task* task) {
    if (!task) return;
    if (TaskCallbackRunning == TaskFreeChildren && task->exec == TaskFreeChildren) {
        // Running as the task's exec: wait for the children to go by themselves.
        if (!task->child) task->exec = TaskFree;
        return;
    }
    TaskFreeEveryChild(task);
}

void TaskRunChildren(Task* parent) {
    if (!parent || !parent->child) return;
    TaskWalkScope walk;
    Task* current = parent->child;
    for (;;) {
        Task* const head = parent->child;
        walk.cursor.current = current;
        walk.cursor.successor = current->next;
        walk.cursor.stop = head;
        TaskCall(current->exec, current);
        if (current->child) TaskRunChildren(current);
        Task* first = parent->child;
        Task* successor = walk.cursor.successor;
        if (!first || !successor) return;
        // A first child that freed itself hands the ring to its successor, which
        // has not run yet: the walk goes on instead of taking it for the wrap.
        const bool headGone = current == head && first != head;
        if (successor == first && !headGone) return;
        current = successor;
    }
}

void TaskRunLevel(int level) {
    if (level < 0 || level >= TaskLevelCount || !TaskLevelHeads[level]) return;
    TaskWalkScope walk;
    Task* current = TaskLevelHeads[level];
    walk.cursor.stop = current;
    for (;;) {
        walk.cursor.current = current;
        walk.cursor.successor = current->next;
        TaskCall(current->exec, current);
        if (current->child) TaskRunChildren(current);
        Task* successor = walk.cursor.successor;
        if (!successor || successor == walk.cursor.stop) return;
        Task* head = TaskLevelHeads[level];
        if (!head) return;
        walk.cursor.stop = head;
        current = successor;
    }
}

void TaskRunLevels() {
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
}

// ---------------------------------------------------------------------------
// Display passes

namespace {

using TaskPassField = TaskFunc Task::*;

void TaskDisplayRing(Task* head, TaskPassField pass);

void TaskDisplayOne(Task* task, TaskPassField pass) {
    if (TaskFunc fn = task->*pass) TaskCall(fn, task);
    if (task->child) TaskDisplayRing(task->child, pass);
}

// A plain walk over a ring (children right after their task), from the head back to it.
void TaskDisplayRing(Task* head, TaskPassField pass) {
    if (!head) return;
    TaskWalkScope walk;
    walk.cursor.stop = head;
    walk.cursor.followStop = true;
    Task* current = head;
    for (;;) {
        walk.cursor.current = current;
        walk.cursor.successor = current->next;
        TaskDisplayOne(current, pass);
        Task* successor = walk.cursor.successor;
        if (!successor || !walk.cursor.stop || successor == walk.cursor.stop) return;
        current = successor;
    }
}

void TaskDisplayPassLevels(TaskPassField pass, bool hidden) {
    TaskDisplayRing(TaskLevelHeads[0], pass);
    TaskDisplayRing(TaskLevelHeads[1], pass);
    if (hidden) return;
    for (int level = 2; level <= 5; ++level) TaskDisplayRing(TaskLevelHeads[level], pass);
}

void TaskQueueSortedLevel(Task* head) {
    if (!head) return;
    TaskWalkScope walk;
    walk.cursor.stop = head;
    walk.cursor.followStop = true;
    Task* current = head;
    for (;;) {
        walk.cursor.current = current;
        walk.cursor.successor = current->next;
        if (current->displaySorted && current->work && TaskHooks.queueTask) TaskHooks.queueTask(current, -1.0f);
        Task* successor = walk.cursor.successor;
        if (!successor || !walk.cursor.stop || successor == walk.cursor.stop) return;
        current = successor;
    }
}

// The drop shades are drawn flat: translucent black (alpha 0xC0) under a white
// ambient with every light off, no depth writes, no fog, through the forced shade
// programs. What the pass changes is put back afterwards.
struct TaskShadeSaved {
    std::uint32_t lightMask;
    std::int8_t fogEnable;
    bool haveColourWrites;
    std::uint32_t colourWrites;
    bool haveColours;
    float ambient[4];  // blue, green, red, alpha
    float material[4];
};

std::uint32_t TaskShadeArgbOf(const float* bgra) {
    std::uint32_t argb = 0;
    for (int i = 3; i >= 0; --i) {
        const float c = bgra[i] < 0.0f ? 0.0f : (bgra[i] > 1.0f ? 1.0f : bgra[i]);
        argb = (argb << 8) | static_cast<std::uint32_t>(std::lround(c * 255.0f));
    }
    return argb;
}

constexpr std::uint32_t TaskShadeColour = 0xC0000000u;
constexpr std::uint32_t TaskShadeAlphaWrite = 0x8u; // colour-write bit 3

TaskShadeSaved TaskShadeStateBegin() {
    TaskShadeSaved saved{};
    KwLightTable& lights = kwLightTable();
    saved.lightMask = lights.mask;
    saved.fogEnable = kwFogSettings().enable;
    if (KwRenderer* r = KwRendererInstance) {
        saved.haveColours = true;
        std::memcpy(saved.ambient, r->ambientColour, sizeof saved.ambient);
        std::memcpy(saved.material, r->materialColours[0], sizeof saved.material);
    }

    kwSetAmbientColor(1.0f, 1.0f, 1.0f);
    lights.mask = 0;
    kwSetMaterialColor(0, TaskShadeColour);
    kwSetAlphaBlend(1, 4, 5);
    kwSetTranslucentDepthState();
    if (Runix::RenderCore::RenderDevice* d = kwDrawDevice()) {
        saved.haveColourWrites = true;
        d->GetRenderState(Runix::RenderCore::kRsColorWriteEnable, &saved.colourWrites);
        d->SetRenderState(Runix::RenderCore::kRsColorWriteEnable, saved.colourWrites | TaskShadeAlphaWrite);
    }
    kwFogSettings().enable = 0;
    kwRefreshFog();
    kwBeginForcedShadePass();
    return saved;
}

void TaskShadeStateEnd(const TaskShadeSaved& saved) {
    kwEndForcedShadePass();
    kwFogSettings().enable = saved.fogEnable;
    kwRefreshFog();
    if (saved.haveColourWrites) {
        if (Runix::RenderCore::RenderDevice* d = kwDrawDevice())
            d->SetRenderState(Runix::RenderCore::kRsColorWriteEnable, saved.colourWrites);
    }
    kwSetOpaqueDepthState();
    kwApplyMaterialBlend(0);
    if (saved.haveColours) {
        kwSetMaterialColor(0, TaskShadeArgbOf(saved.material));
        kwSetColorConstant(TaskShadeArgbOf(saved.ambient));
    }
    kwLightTable().mask = saved.lightMask;
}

void TaskShadePass() {
    const TaskShadeSaved saved = TaskShadeStateBegin();
    for (int level = 0; level <= 5; ++level) TaskDisplayRing(TaskLevelHeads[level], &Task::displayShade);
    TaskShadeStateEnd(saved);
}

// Split screens draw the frame once per view; code that gathers for a whole frame
// (the 3D lines) empties its records only after the last view.
bool TaskViewIsLast = true;

void TaskDisplayBody() {
    const bool hidden = TaskLevelsHidden();

    // 1. Main pass.
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    TaskDisplayRing(TaskLevelHeads[0], &Task::display);
    kwGcDrawParts = kKwGcPartsOpaque;
    TaskDisplayRing(TaskLevelHeads[1], &Task::display);
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
    if (!hidden) {
        for (int level = 2; level <= 5; ++level) TaskDisplayRing(TaskLevelHeads[level], &Task::display);
    }

    // 2. Sorted pass, translucent meshes only.
    kwGcDrawParts = kKwGcPartsTranslucent;
    TaskDisplaySorted(TaskLevelHeads[0]);
    TaskDisplayRing(TaskLevelHeads[1], &Task::displaySorted);
    if (!hidden) {
        if (TaskHooks.queueCapacity && TaskHooks.queueCapacity() != 0) {
            for (int level = 2; level <= 5; ++level) TaskQueueSortedLevel(TaskLevelHeads[level]);
            if (TaskHooks.queueDraw) TaskHooks.queueDraw();
        } else {
            for (int level = 2; level <= 5; ++level) TaskDisplaySorted(TaskLevelHeads[level]);
        }
    }

    // 3. Late pass; 4. the fade; 5. over the fade; 6. top.
    TaskDisplayPassLevels(&Task::displayLate, hidden);
    if (TaskHooks.drawFade) TaskHooks.drawFade();
    TaskDisplayPassLevels(&Task::displayOverFade, hidden);
    TaskDisplayPassLevels(&Task::displayTop, hidden);

    // 7.
    kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
}

} // namespace

bool TaskLevelsHidden() {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    return DisplayHide == 3 || (DisplayHide == 1 && screen == 0) || (DisplayHide == 2 && screen == 1);
}

void TaskDisplaySorted(Task* head) {
    if (!head) return;
    // 1. Count the candidates of the ring (not their children).
    std::size_t count = 0;
    Task* t = head;
    do {
        if (t->displaySorted && t->work) ++count;
        t = t->next;
    } while (t && t != head);
    if (count == 0) return;

    // 2. Two arrays from the game allocator.
    auto* depths = static_cast<float*>(MemCalloc(count, sizeof(float), TaskSourceFile, 780));
    if (!depths) return;
    auto* tasks = static_cast<Task**>(MemCalloc(count, sizeof(Task*), TaskSourceFile, 781));
    if (!tasks) {
        MemFree(depths, TaskSourceFile, 784);
        return;
    }

    // 3. View-space depth of each.
    std::size_t n = 0;
    t = head;
    do {
        if (t->displaySorted && t->work && n < count) {
            const KwVector position = {t->work->position.x, t->work->position.y, t->work->position.z};
            KwVector view;
            kwTransformPoint(kwGetCurrentMatrix(), &view, &position, 0);
            depths[n] = view.z;
            tasks[n] = t;
            ++n;
        }
        t = t->next;
    } while (t && t != head);

    // 4. Bidirectional bubble sort by depth, ascending; equal depths keep ring order.
    std::size_t low = 0;
    std::size_t high = n ? n - 1 : 0;
    auto swap = [&](std::size_t a, std::size_t b) {
        const float d = depths[a];
        depths[a] = depths[b];
        depths[b] = d;
        Task* x = tasks[a];
        tasks[a] = tasks[b];
        tasks[b] = x;
    };
    while (low < high) {
        std::size_t last = low;
        for (std::size_t i = low; i < high; ++i) {
            if (depths[i] > depths[i + 1]) {
                swap(i, i + 1);
                last = i;
            }
        }
        high = last;
        last = high;
        for (std::size_t i = high; i > low; --i) {
            if (depths[i - 1] > depths[i]) {
                swap(i - 1, i);
                last = i;
            }
        }
        low = last;
    }

    // 5. Draw in order; each task's children right after it, unsorted. A task freed by
    // an earlier display function has lost its function and is skipped.
    for (std::size_t i = 0; i < n; ++i) {
        Task* task = tasks[i];
        if (task->displaySorted) task->displaySorted(task);
        if (task->child) TaskDisplayRing(task->child, &Task::displaySorted);
    }

    // 6.
    MemFree(tasks, TaskSourceFile, 835);
    MemFree(depths, TaskSourceFile, 836);
}

namespace {
// Opaque depth state, red, green and blue writes on, the library's buffer flip.
void TaskFrameBegin() {
    kwSetOpaqueDepthState();
    kwEnableColorWrite();
    kwFlipFrameBuffer();
}

// Source alpha / inverse source alpha in the current material's blend fields.
constexpr std::uint32_t TaskBlendFieldsMask = 0xFC000000u;
constexpr std::uint32_t TaskBlendSourceAlpha = 0x94000000u;
} // namespace

void TaskDisplayAll() {
    TaskViewIsLast = true;
    TaskFrameBegin();
    TaskShadePass();
    TaskDisplayBody();

    KwFogSettings& fog = kwFogSettings();
    const bool locked = fog.lock != 0;
    fog.enable = 0;
    if (!locked) kwRefreshFog();
    kwMaterialBlendWord = (kwMaterialBlendWord & ~TaskBlendFieldsMask) | TaskBlendSourceAlpha;
    if (DebugSwitch == 1 && DebugDisplaySwitch1 && TaskHooks.keepDebugRings) TaskHooks.keepDebugRings();
    fog.enable = 1;
    if (!locked) kwRefreshFog();
    // The lights this frame's objects registered served this frame only.
    if (TaskHooks.framePointLightsClear) TaskHooks.framePointLightsClear();
}

void TaskDisplayAll2P() {
    TaskFrameBegin();
    TaskShadePass();
    const int screens = TaskHooks.screenCount ? TaskHooks.screenCount() : 1;
    for (int screen = 0; screen < screens; ++screen) {
        if (TaskHooks.setCurrentScreen) TaskHooks.setCurrentScreen(screen);
        TaskViewIsLast = screen == screens - 1 || FullScreenFlag;
        TaskDisplayBody();
        if (FullScreenFlag) break;
    }
    TaskViewIsLast = true;
    if (TaskHooks.framePointLightsClear) TaskHooks.framePointLightsClear();
}

bool kwLine3DIsLastView() { return TaskViewIsLast; }

namespace {
void TaskFreeLevel(int level) {
    while (TaskLevelHeads[level]) TaskFree(TaskLevelHeads[level]);
}
} // namespace

std::uint8_t TaskLevelsFreeing = 0;

void TaskFreeStageLevels() {
    ++TaskLevelsFreeing;
    for (int level = 2; level <= 5; ++level) TaskFreeLevel(level);
    --TaskLevelsFreeing;
}

void TaskFreeAll() {
    ++TaskLevelsFreeing;
    for (int level = 0; level < TaskLevelCount; ++level) TaskFreeLevel(level);
    --TaskLevelsFreeing;
}
