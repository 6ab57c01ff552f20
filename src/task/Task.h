#pragma once
// The task system: everything that acts in the game is a Task.
//
// A task has an exec function run once per logic update, up to six display
// functions run in fixed drawing passes, an optional destructor and up to four
// work records. Tasks live in eight level rings (levels 0..7) or in the child
// ring of a parent. Levels 0..5 are run and drawn in order; level 6 is only
// freed by TaskFreeAll; level 7 is the child level (a task created there is
// linked under a parent by TaskCreateChild).
//
// All task memory comes from the game allocator, whose frees are deferred: a
// freed task stays readable (links and functions cleared) for the rest of the
// frame, which the run loop relies on.
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct Task;
struct SetStatus;
struct CollisionRecord;
using TaskFunc = void (*)(Task*);

// Three f32, the layout of the graphics library's vector.
struct TaskVector {
    float x, y, z;
};

// A task's main work record.
struct TaskWork {
    std::uint8_t mode;
    std::uint8_t subMode;
    std::uint8_t objectClass;
    std::uint8_t id;
    std::uint16_t flags;
    std::uint16_t timer;
    std::int32_t rotation[3];      // Angle values, 65,536 per turn
    TaskVector position;
    TaskVector scale;              // placed objects receive their placement parameters here
    CollisionRecord* collision;    // the task's collision record, or null
};

// The second, third and fourth work records are storage whose fields the owning
// kind of task defines. An owner reads them through its own view struct with
// TaskWorkView<View>(record), which checks that the view fits the storage.
struct alignas(16) VelocityWork {
    std::uint8_t storage[64];
};
struct alignas(16) ExtraWork {
    std::uint8_t storage[56];
};
struct alignas(16) AuxWork {
    std::uint32_t words[4];
};

// Pointer-free records keep at least the sizes the game gives them (64, 56, 16 bytes);
// alignment may round the storage up, never down.
static_assert(sizeof(VelocityWork) >= 64 && sizeof(ExtraWork) >= 56 && sizeof(AuxWork) == 16);

template <class View, class Storage>
View* TaskWorkView(Storage* record) {
    static_assert(sizeof(View) <= sizeof(Storage), "work view does not fit its record");
    static_assert(alignof(View) <= alignof(Storage), "work view needs more alignment than its record");
    static_assert(std::is_trivially_copyable_v<View>, "work views are plain records");
    return reinterpret_cast<View*>(record);
}

// A carried object tells the arms that carry it how far to turn about x: a
// 32-bit angle in the ninth word of its second work record (after its velocity,
// acceleration and two more words; `MoveWork` calls it the hold tilt). The
// carrying player's display reads it; the object's own code sets it.
inline constexpr std::size_t TaskCarryAngleOffset = 32;
struct TaskCarryView {
    std::uint32_t before[TaskCarryAngleOffset / 4];
    std::int32_t carryAngle;
};
inline std::int32_t TaskCarryAngle(const Task* task);
inline void TaskSetCarryAngle(Task* task, std::int32_t angle);

// A word for the task's owner: objects keep a pointer there, others a number.
union TaskUserData {
    void* pointer;
    std::intptr_t word;
};

struct Task {
    Task* next;
    Task* prev;
    Task* parent;
    Task* child;
    TaskFunc exec;
    TaskFunc display;
    TaskFunc destructor;
    TaskFunc displayLate;     // after the sorted pass, before the fade quad
    TaskFunc displaySorted;   // translucent parts, back to front
    TaskFunc displayOverFade; // drawn over the fade quad
    TaskFunc displayTop;      // the last pass
    TaskFunc displayShade;    // drop shades, drawn first
    SetStatus* setStatus;     // placement status of a task spawned from a set file
    TaskWork* work;
    VelocityWork* velocityWork; // or the owner's own record (EnemyWork, MoveWork)
    ExtraWork* extraWork;
    AuxWork* auxWork;           // or the owner's own record (CharacterWork, BossWork)
    const char* name;
    TaskUserData userData;
};

inline std::int32_t TaskCarryAngle(const Task* task) {
    return task && task->velocityWork ? TaskWorkView<TaskCarryView>(task->velocityWork)->carryAngle : 0;
}
inline void TaskSetCarryAngle(Task* task, std::int32_t angle) {
    if (task && task->velocityWork) TaskWorkView<TaskCarryView>(task->velocityWork)->carryAngle = angle;
}

constexpr int TaskLevelCount = 8;
constexpr int TaskChildLevel = 7;

// Flag bits of TaskCreateWithWork / TaskCreateChild.
enum : std::uint8_t {
    TaskWithVelocityWork = 0x1,
    TaskWithWork = 0x2,
    TaskWithExtraWork = 0x4,
    TaskWithAuxWork = 0x8,
};

// The eight level heads (null when a level is empty).
extern Task* TaskLevelHeads[TaskLevelCount];

// The function the task system is calling right now (exec, display or destructor), or
// null between calls. The screen fade reads it.
extern TaskFunc TaskCallbackRunning;

// The shared empty exec.
void EmptyFunc(Task* task);

Task* TaskCreate(int level, TaskFunc exec, const char* name);
Task* TaskCreateWithWork(int level, const char* name, TaskFunc exec, std::uint8_t flags);
Task* TaskCreateChild(std::uint8_t flags, TaskFunc exec, Task* parent);

TaskWork* TaskAllocData1();
VelocityWork* TaskAllocData2();
ExtraWork* TaskAllocWork3();
AuxWork* TaskAllocWork4();

// Frees the task at once (destructor, children, work records). Allowed from inside any
// exec, also on the running task itself and on any other task of the ring being run.
void TaskFree(Task* task);
// The task frees itself when its exec next runs.
void TaskMarkFree(Task* task);
// Called directly: frees every child. As an exec: waits until the task has no
// children, then marks it free.
void TaskFreeChildren(Task* task);

void TaskRunLevel(int level);
void TaskRunLevels();
void TaskRunChildren(Task* parent);

// One screen: depth and colour-write state, the buffer flip, the shade pass, the
// display body, then the fog and blend steps and the debug step.
void TaskDisplayAll();
// Split screen: the shade pass once, then the display body once per camera screen
// (only the first while the camera's full-screen flag is set). Before each body the
// camera's current screen becomes the screen drawn; the camera task's own display
// (level 0) sets up that screen's view.
void TaskDisplayAll2P();
void TaskDisplaySorted(Task* head);
// True while the per-screen setting hides levels 2 to 5 on the screen being drawn.
bool TaskLevelsHidden();

// The first debug display switch: the play frame toggles it while DebugSwitch is 1;
// while it is on, TaskDisplayAll keeps player 1's rings at 999.
extern std::uint8_t DebugDisplaySwitch1;

void TaskFreeStageLevels();
void TaskFreeAll();
// Nonzero while one of the two above frees whole levels (a stage ends or
// restarts): destructors that would act on other tasks leave them alone then.
extern std::uint8_t TaskLevelsFreeing;

// What the task system needs of the layers above it. The world fills the
// camera, collision and placement slots (WorldConnect), the game start the
// fade and the counters', the object framework its draw queue; an empty slot
// is skipped (no split screen: one screen, screen 0; no draw queue).
struct TaskHookTable {
    void (*freeCollision)(Task* task);           // the task's collision record
    void (*releaseSetStatus)(SetStatus* status); // the set entry may spawn again
    std::int32_t (*screenCount)();               // camera screens of the frame
    std::int32_t (*currentScreen)();             // the camera screen being drawn
    void (*setCurrentScreen)(std::int32_t screen);
    void (*drawFade)();                          // the screen fade, between the late and over-fade passes
    void (*keepDebugRings)();                    // DebugDisplaySwitch1: player 1's rings stay at 999
    void (*framePointLightsClear)();             // the frame's point lights, emptied once it is drawn
    // The object framework's depth-sorted draw queue (EpQueueTask, EpQueueDraw)
    // and its capacity; without it the sorted pass sorts the game levels itself.
    std::uint32_t (*queueCapacity)();
    void (*queueTask)(Task* task, float radius);
    void (*queueDraw)();
};
extern TaskHookTable TaskHooks;

// True while a task is being freed or is marked to free itself.
inline bool TaskIsDying(const Task* task) {
    return task->exec == TaskFree;
}
