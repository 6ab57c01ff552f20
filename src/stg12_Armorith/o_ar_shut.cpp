// Stage 12's barriers: the shutters (SHUT, the narrower SHUTS) that close a
// passage until the last dynamite of their group has gone off, then burst and
// never come back; the fixed wall (WALL); and the stopper block (STOPPER),
// land with a blinking lamp.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"

#include <cmath>

namespace {

// The three shapes below differ in the height of their centre and in their three sizes; x and z of
// the centre stay 0, so a box sits on its object's own vertical axis.
constexpr CollisionShape ArBox(float y, float a, float b, float c) {
    return {0, ColliFormBox, 0x77, 0, 0, {0.0f, y, 0.0f}, a, b, c, 0, 0, 0, 0};
}
const CollisionShape ShutShape[1] = {ArBox(30, 50, 30, 1)};
const CollisionShape ShutSShape[1] = {ArBox(30, 30, 30, 1)};
const CollisionShape WallShape[1] = {ArBox(20, 50, 40, 5)};

// Shared by the shutters and the wall. The push and pop keep this placement out of whatever is
// drawn next, and a turn of 0 is skipped because it would change nothing. Just rotation[1] is
// applied: on a shutter rotation[0] holds the dynamite group, not an angle.
void ArModelDisplay(Task* task, ArmorithModelId id) {
    const TaskWork* w = task->work;
    kwSetTextureList(ArmorithObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(ArmorithModel(id));
    kwPopMatrixStack();
}

void ShutDisplay(Task* task) { ArModelDisplay(task, ArShutter); }
void ShutSDisplay(Task* task) { ArModelDisplay(task, ArShutterSmall); }
void WallDisplay(Task* task) { ArModelDisplay(task, ArWall); }

// The burst: five panels of the shutter thrown from where it stood.
void ShutBurst(Task* task, bool small) {
    TaskWork* w = task->work;
    const float floor = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    // Static, so the panels outlive the call that hands them over; one array serves both widths
    // and is refilled by each burst.
    static EfCrash3DPart parts[5];
    const float width = small ? 12.0f : 20.0f;
    // The panels are centred on the shutter: a width of 20 gives x offsets -40, -20, 0, 20 and 40,
    // a width of 12 gives -24 to 24. The heights repeat after 10, 18 and 26, so the last two are
    // 10 and 18 again.
    for (int i = 0; i < 5; ++i)
        parts[i] = {ArmorithObjTexList(), ArmorithModel(ArFragment),
                    {(static_cast<float>(i) - 2.0f) * width, 10.0f + 8.0f * static_cast<float>(i % 3), 0.0f},
                    {0, 0, 0}};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector v = {0.0f, 0.7f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 5, 1.2f, 0.7f, floor, &v, 0x2040u | EfCrashGcModel);
}

// A closed shutter registers its collision and watches its group. Once burst it is in mode 1,
// registers nothing and counts id up: from 0, six updates bring it to 6, the seventh clears the
// placement's flags, and the run after that is TaskFree.
void ShutterExec(Task* task, bool small) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 1) {
        w->subMode |= 0x80u;
        if (w->id > 5) {
            if (task->setStatus)
                task->setStatus->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
            // The free is left to the next run of exec, so the task is not released while this
            // function is still working on it.
            task->exec = TaskFree;
        } else {
            ++w->id;
        }
        return;
    }
    // The wide shutter registers before the group test, so its collision is still there in the
    // update in which it bursts; the narrow one registers after the test and drops out at once.
    if (!small) ColliRegister(task);
    // The low byte of rotation[0] is the group, so 0x0105 gives 5. Group 0 means no group, and
    // such a shutter stays closed.
    const std::uint32_t group = static_cast<std::uint32_t>(w->rotation[0]) & 0xFFu;
    if (group != 0 && DynamiteGroupCount(group) == 0) {
        ShutBurst(task, small);
        if (!small) ScoreAdd(20);
        // Besides starting the countdown, mode 1 is what CameraShutterDestructor looks for when it
        // records the burst.
        w->mode = 1;
        return;
    }
    if (small) ColliRegister(task);
}

void ShutExec(Task* task) { ShutterExec(task, false); }
void ShutSExec(Task* task) { ShutterExec(task, true); }

void ShutterInit(Task* task, bool small) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = small ? ShutSExec : ShutExec;
    task->display = small ? ShutSDisplay : ShutDisplay;
    task->destructor = CameraShutterDestructor;
    TaskWork* w = task->work;
    ColliInit(task, small ? ShutSShape : ShutShape, 1, 4);
    const std::int32_t angles[3] = {0, w->rotation[1], 0};
    const float half[3] = {small ? 70.0f : 110.0f, 60.0f, 1.0f};
    ComObjColliBoxChildCreate(task, angles, half);
    // A burst recorded earlier puts the new task straight into mode 1, past the group test, so no
    // panels fly and no score is added a second time.
    if (task->setStatus && task->setStatus->state != 0) w->mode = 1;
}

void WallExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // With a timer other than 0 the wall is still drawn but registers no collision.
    if (task->work->timer == 0 && task->work->collision) ColliRegister(task);
}

// The stopper's own block: its land object and the land model's world centre.
struct StopperBlock {
    // A copy for this stopper alone, since turn and position differ between stoppers. The land
    // system is given its address, so the block must stay allocated until DynamicLandRemove.
    KwObject land;
    KwVector centre;
};

StopperBlock* StopperOf(const Task* task) { return static_cast<StopperBlock*>(task->userData.pointer); }

void StopperExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    StopperBlock* b = StopperOf(task);
    if (!b || !b->land.model) return;
    TaskWork* w = task->work;
    if (PlayerInSphere(&b->centre, ArmorithLandRadius(ArLandStopper) + 15.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void StopperDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(ArmorithObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(ArmorithModel(ArStopper));
    // The lamp is a separate model so that it can take a colour of its own; the shared frame clock
    // keeps the stoppers blinking in step.
    EpDrawModelColor(ArmorithModel(ArStopperLamp), StopperLampColour(ClockFrameCount));
    kwPopMatrixStack();
}

void StopperDestructor(Task* task) {
    StopperBlock* b = StopperOf(task);
    if (!b) return;
    // The land object lies inside the block, so it has to be taken out of the land system before
    // the memory goes.
    if (b->land.model) DynamicLandRemove(task, &b->land);
    MemFree(b, "o_ar_shut", 1);
    task->userData.pointer = nullptr;
}

} // namespace

// Carries a burst over to the next time the shutter is placed: ShutterInit reads this state. A
// shutter that goes away unburst leaves the state alone and comes back closed.
void CameraShutterDestructor(Task* task) {
    if (task->setStatus && task->work && task->work->mode == 1) task->setStatus->state = 1;
}

// A cycle of 48 frames: remainders 0 to 20 give grey (21 frames), 21 to 47 white (27 frames).
// Frame 68 leaves 20 and is grey, frame 69 leaves 21 and is white.
std::uint32_t StopperLampColour(std::uint32_t frame) { return frame % 48u > 20u ? 0xFFFFFFFFu : 0xFF808080u; }

void ObjectArShut(Task* task) { ShutterInit(task, false); }
void ObjectArShutS(Task* task) { ShutterInit(task, true); }

void ObjectArWall(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 4;
    task->exec = WallExec;
    task->display = WallDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, WallShape, 1, 4);
}

void ObjectArStopper(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* b = static_cast<StopperBlock*>(MemCalloc(1, sizeof(StopperBlock), "o_ar_shut", 1));
    // Without memory the task keeps the functions it had, so no stopper function ever runs on a
    // missing block.
    if (!b) return;
    task->userData.pointer = b;
    const TaskWork* w = task->work;
    b->land = *ArmorithLand(ArLandStopper);
    b->land.flags &= ~0x3u;
    b->land.angles[0] = b->land.angles[2] = 0;
    b->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    b->land.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(FixedLandClass(ArmorithLandRadius(ArLandStopper)), &b->land, task);
    // The model's centre (-0.1, 5.5, 0) turned and moved into the world.
    const float s = kwGetSine(static_cast<Angle>(w->rotation[1])), c = kwGetCosine(static_cast<Angle>(w->rotation[1]));
    const KwVector local = {-0.1f, 5.5f, 0.0f};
    // The turn about y, with local.z at 0: at a sine of 1 and a cosine of 0 the offset becomes (0,
    // 5.5, 0.1). It is worked out once, so a stopper moved later would need it again.
    b->centre = {w->position.x + local.x * c + local.z * s, w->position.y + local.y,
                 w->position.z - local.x * s + local.z * c};
    task->display = StopperDisplay;
    task->exec = StopperExec;
    task->destructor = StopperDestructor;
}
