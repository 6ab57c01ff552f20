// "CLEAR SW" and "GOAL DOOR": a floor button that sinks under player 1 and
// stays down, and the door that waits for it, takes the camera, holds player 1
// on the button, opens and clears the stage.
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/boss/LandNodeObjectFree.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

// Two tasks share one signal: the switch publishes itself in ClearSwTask, and the door polls
// ClearSwState until it reads ClearSwThrown. Both are state machines that store the coming state
// in next and take it over at the start of the following exec. Each Init stays the task's exec
// until its work block is allocated, then swaps in the real exec, display and destructor. While
// the switch exists the door keeps copying its position, so the ending can go on without it.
Task* ClearSwTask = nullptr;

namespace {

constexpr const char* ClearSwSource = "o_bz_clearswitch";
constexpr const char* GoalDoorSource = "o_bz_goaldoor";
constexpr std::uint8_t ClearSwClass = 0x1a;

struct ClearSwWork {
    std::int32_t state;
    // -1 means no change is pending. MemCalloc leaves 0 here, so ClearSwInit has to write the -1.
    std::int32_t next;
    std::int32_t frames;
    // Height of the button against its placed position: 0 at rest, -3 when fully down.
    float depth;
    MovableLandSlot* node;
};

struct GoalDoorWork {
    std::int32_t state;
    std::int32_t next;
    std::int32_t motionFrame;
    // Serves twice: for the 120 frames before the motion starts and for the 120 before StageClear.
    std::int32_t timer;
    // Where the button was last seen: the door holds player 1 there even after
    // the switch has gone out of range and freed itself.
    KwVector switchAt;
    bool switchSeen;
};

// Accepts a null task because ClearSwState passes ClearSwTask, which is null while there is no
// switch.
ClearSwWork* ClearSwWorkOf(const Task* task) { return task ? reinterpret_cast<ClearSwWork*>(task->auxWork) : nullptr; }
GoalDoorWork* GoalDoorWorkOf(const Task* task) { return reinterpret_cast<GoalDoorWork*>(task->auxWork); }

// Gives both players' records the same vertical displacement. The still states write zero, since
// the last sinking step would otherwise stay in the records after the button has stopped.
void ClearSwCarry(Task* task, float down) {
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.displacement = {0.0f, down, 0.0f};
}

// Compares the class of the ground object, not its identity, so it depends on ClearSwInit setting
// objectClass.
bool PlayerOneOnSwitch() {
    const TaskWork* p = PlayerTaskWorks[0];
    const CharacterWork* cw = PlayerCharacterWorks[0];
    if (!p || !cw || !(p->flags & 0x1)) return false;
    const Task* under = cw->groundObject;
    return under && under->work && under->work->objectClass == ClearSwClass;
}

void ClearSwExec(Task* task) {
    ClearSwWork* s = ClearSwWorkOf(task);
    TaskWork* w = task->work;
    if (!s) return;
    if (s->next != -1) {
        s->state = s->next;
        s->next = -1;
        s->frames = 0;
    }
    switch (s->state) {
    case ClearSwWaiting:
        ClearSwCarry(task, 0.0f);
        if (PlayerOneOnSwitch()) s->next = ClearSwSinking;
        break;
    case ClearSwSinking: {
        const ClearSwSink sink = ClearSwSinkStep(s->depth);
        s->depth = sink.depth;
        if (sink.bottom) s->next = ClearSwThrown;
        // The records get exactly the distance the button moves in this frame, so a rider and the
        // solid top go down together.
        ClearSwCarry(task, -sink.step);
        if (s->node) s->node->node.position.y = s->depth + w->position.y;
        break;
    }
    default:
        ClearSwCarry(task, 0.0f);
        break;
    }
    ++s->frames;
    const KwVector top = s->node ? s->node->node.position : BzPosition(w);
    if (PlayerInSphere(&top, ClearSwReach)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void ClearSwDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ClearSwWork* s = ClearSwWorkOf(task);
    if (!s) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    SetDrawControlFlags(0x2400u);
    BzModelDraw(BzModel::ClearSwBase);
    // Added to the base's matrix after the base is drawn, so the button alone sinks.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, s->depth, 0.0f);
    BzModelDraw(BzModel::ClearSwButton);
    ClearDrawControlFlags(0x2400u);
    kwPopMatrixStack();
}

void ClearSwFree(Task* task) {
    // Another switch may have taken the pointer over; clearing it then would hide a live switch
    // from the door.
    if (ClearSwTask == task) ClearSwTask = nullptr;
    ClearSwWork* s = ClearSwWorkOf(task);
    if (!s) return;
    // Has to come before MemFree, because the slot pointer is stored inside the work block.
    LandNodeObjectFree(task, &s->node);
    MemFree(s, ClearSwSource, 353);
    task->auxWork = nullptr;
}

// ---- GOAL DOOR ----------------------------------------------------------------------------------

void GoalDoorHold(GoalDoorWork* d) {
    // Places him 15 above the switch's placed position, not above the sunken button. If no switch
    // was seen he is left where he is.
    if (d->switchSeen && PlayerTaskWorks[0]) PlayerSetPosition(0, d->switchAt.x, d->switchAt.y + 15.0f, d->switchAt.z);
}

void GoalDoorExec(Task* task) {
    GoalDoorWork* d = GoalDoorWorkOf(task);
    if (!d) return;
    if (ClearSwTask && ClearSwTask->work) {
        d->switchAt = BzPosition(ClearSwTask->work);
        d->switchSeen = true;
    }
    if (d->next != -1) {
        d->state = d->next;
        d->next = -1;
    }
    switch (d->state) {
    case 0:
        if (ClearSwState() == ClearSwThrown) {
            d->next = 1;
            PlayerControl[0] = 0;
            // The new mode goes one level above the current top, if that is still below 16. The
            // level is read again for CameraSetAdjust because the call before it may have raised
            // it.
            const int top = CameraTopLevel(0);
            if (top + 1 < 16) CameraSetMode(0, top + 1, CamEasySet);
            CameraSetAdjust(0, CameraTopLevel(0), 0);
            CameraWork& e = CameraEasySet[0];
            e.calc = 0;
            e.pos = {45.0f, 680.0f, -160.0f};
            e.target = {-65.0f, 680.0f, -345.0f};
            VoiceRequest(0, 1759);
        }
        break;
    case 1:
        GoalDoorHold(d);
        // The door stands closed for 120 frames while motionFrame stays 0, so the first sound
        // below falls on the first frame of motion.
        if (d->timer < 120) {
            ++d->timer;
            break;
        }
        if (d->motionFrame == 0) SeRequest(4, task, 1, 50);
        if (d->motionFrame == 135) SeRequest(3, task, 1, 50);
        if (d->motionFrame == 290) SeRequest(9, task, 1, 125);
        ++d->motionFrame;
        if (d->motionFrame >= GoalDoorMotionFrames - 1) {
            // The timer still holds 120 from the wait; without the reset StageClear would come on
            // the first frame of the next state.
            d->timer = 0;
            d->next = 2;
        }
        break;
    default:
        GoalDoorHold(d);
        ++d->timer;
        if (d->timer >= 120) StageClear(0);
        break;
    }
    if (d->state == 1 || d->state == 2) {
        // The address one byte into the task acts as a separate sound owner, so the volume set
        // below is not addressed to the task, which owns the one-shot sounds above.
        const char* owner = reinterpret_cast<const char*>(task) + 1;
        SeRequestTimed(0x16, owner, 1, 0, 10);
        SeSetVolume(owner, 0x16, 25);
    }
}

void GoalDoorDisplay(Task* task) {
    const GoalDoorWork* d = GoalDoorWorkOf(task);
    const TaskWork* w = task->work;
    if (!d) return;
    SetDrawControlFlags(0x2400u);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    // The opening motion lifts the leaf into the frame over its 300 frames.
    const float lift = d->state == 0 ? 0.0f : 78.0f * static_cast<float>(d->motionFrame) / (GoalDoorMotionFrames - 1);
    // At motionFrame 150 of 299 the lift is 78 * 150 / 299, about 39. It stays 0 through the wait
    // and 78 after the motion.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, lift, 0.0f);
    BzModelDraw(BzModel::GoalDoorLeaf);
    kwPopMatrixStack();
    ClearDrawControlFlags(0x2400u);
}

void GoalDoorFree(Task* task) {
    if (GoalDoorWork* d = GoalDoorWorkOf(task)) MemFree(d, GoalDoorSource, 318);
    task->auxWork = nullptr;
}

} // namespace

// -1 stands for no switch, so the door keeps waiting while none exists.
std::int32_t ClearSwState() {
    const ClearSwWork* s = ClearSwWorkOf(ClearSwTask);
    return s ? s->state : -1;
}

// From depth 0 the button goes to -0.6, -1.2, -1.8 and -2.4, and the fifth call returns -3 with
// bottom set. That last step is the distance really left, so the button cannot pass -3.
ClearSwSink ClearSwSinkStep(float depth) {
    const float d = depth - 0.6f;
    if (d > -3.0f) return {d, 0.6f, false};
    return {-3.0f, depth + 3.0f, true};
}

void ClearSwInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* s = static_cast<ClearSwWork*>(MemCalloc(1, sizeof(ClearSwWork), ClearSwSource, 327));
    if (!s) return;  // tried again next frame
    s->next = -1;
    task->auxWork = reinterpret_cast<AuxWork*>(s);
    TaskWork* w = task->work;
    task->exec = ClearSwExec;
    task->display = ClearSwDisplay;
    task->destructor = ClearSwFree;
    // A full slot table leaves the switch without its solid top, never with a
    // node it does not own.
    if (MovableLandSlot* slot = LandObjectAlloc()) {
        KwObject& node = slot->node;
        // Overwrites the whole node first, so nothing from an earlier user of the slot remains.
        node = KwObject{};
        node.flags = 0x17u & ~7u;
        node.model = &BzClearSwLand()->model;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
        node.angles[1] = w->rotation[1];
        node.position = BzPosition(w);
        DynamicLandAdd(0x48000001u, &node, task);
        s->node = slot;
    }
    w->objectClass = ClearSwClass;
    ClearSwTask = task;
}

void GoalDoorInit(Task* task) {
    auto* d = static_cast<GoalDoorWork*>(MemCalloc(1, sizeof(GoalDoorWork), GoalDoorSource, 298));
    if (!d) return;
    d->next = -1;
    task->auxWork = reinterpret_cast<AuxWork*>(d);
    task->exec = GoalDoorExec;
    task->display = GoalDoorDisplay;
    task->destructor = GoalDoorFree;
}
