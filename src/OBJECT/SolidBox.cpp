// The solid stack box: an unbreakable 20-unit block in the stack list. When a
// box below it breaks, the stack list raises its pending drop by 20 and it
// falls one level, keeping a collision box at its landing spot meanwhile and
// raising a ring of dust when it lands on the ground. The wooden crate falls
// the same way (StackBoxFallStep).
#include "src/OBJECT/ObjectPhysics.h"

#include "src/OBJECT/ObjPhysModels.h"
#include "src/set/SetObject.h"

#include <cmath>

namespace {

// Half sizes of 10 around a centre 10 up make a 20-unit cube standing on the task's position, so
// the position is the middle of the box's bottom.
CollisionShape SolidBoxShape = {0, ColliFormBox, 0x77, 0, 0, {0, 10, 0}, 10, 10, 10, 0, 0, 0, 0};

} // namespace

StackBoxWork* StackBoxWorkOf(Task* task) {
    return task && task->auxWork ? TaskWorkView<StackBoxWork>(task->auxWork) : nullptr;
}

bool StackBoxWorkMake(Task* task) {
    if (!task->auxWork) task->auxWork = TaskAllocWork4();
    if (!task->auxWork) return false;
    // LandNoGround marks the height as not found yet, which is what makes StackBoxFindGround go on
    // looking.
    StackBoxWorkOf(task)->ground = LandNoGround;
    return true;
}

// The scale fields hold the fall: y is the drop still to go, z the vertical speed, negative when
// falling. Adding to y elsewhere starts or lengthens a fall.
void StackBoxFallStep(Task* task, CollisionShape* shape) {
    TaskWork* w = task->work;
    if (w->scale.y > 0) {
        // The larger of the two negative values is the shorter step, so the box cannot pass its
        // landing height: with 0.05 left and a speed of -0.3 it moves 0.05 and the rest becomes
        // exactly 0.
        const float step = std::fmax(w->scale.z, -w->scale.y);
        w->position.y += step;
        w->scale.y += step;
        w->scale.z = w->scale.z * 0.99f - 0.08f;
        if (!task->child) ComObjColliChildCreate(task, shape, 1, 0);
        // Position minus the remaining drop is the landing spot, so the child box stays still
        // there while the crate or block comes down.
        if (Task* child = task->child; child && child->work)
            child->work->position = {w->position.x, w->position.y - w->scale.y, w->position.z};
    }
    if (w->scale.y <= 0 && task->child) TaskFreeChildren(task);
    // A speed left over with no drop remaining marks the landing step. Clearing it makes this run
    // once per fall.
    if (w->scale.y <= 0 && w->scale.z != 0) {
        w->scale.y = w->scale.z = 0;
        const StackBoxWork* s = StackBoxWorkOf(task);
        // Dust needs the known ground within 5 units; landing on another box, 20 units up, raises
        // none.
        if (s && std::fabs(w->position.y - s->ground) < 5.0f) {
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            DustPtclBoxRingFast(&at, 10, 10, w->rotation, 8, 1.2f, 0.5f);
        }
    }
}

void StackBoxFindGround(Task* task) {
    TaskWork* w = task->work;
    StackBoxWork* s = StackBoxWorkOf(task);
    // Looks only on every 32nd timer value, and no more once a height is found. The probe starts 5
    // units above the box's bottom.
    if (s && s->ground == LandNoGround && (w->timer & 0x1F) == 0)
        s->ground = LandGroundHeight(w->position.x, w->position.y + 5.0f, w->position.z, nullptr);
}

// Called once per step while a box breaks. From timer 0 it lowers the stack above on the second
// call and first returns true on the fourth, when the timer was 3.
bool StackBoxBreakingStep(Task* task) {
    TaskWork* w = task->work;
    const std::uint16_t before = w->timer;
    if (before == 1) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        ComObjStackLower(&at);
    }
    ++w->timer;
    return before > 2;
}

// On false the caller must stop, since the box has no work record, is out of range or has been
// marked for freeing.
bool StackBoxStart(Task* task, TaskFunc exec, CollisionShape* shape) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return false;
    if (!StackBoxWorkMake(task)) {
        TaskMarkFree(task);
        return false;
    }
    ObjPhysModelsBuild();
    task->exec = exec;
    task->destructor = ComObjStackUnregister;
    w->subMode = 0;
    w->scale.y = w->scale.z = 0;
    ColliInitShared(task, shape, 1, 4);
    ComObjStackRegister(task);
    return true;
}

void SolidBoxInit(Task* task) {
    if (!StackBoxStart(task, SolidBoxExec, &SolidBoxShape)) return;
    task->display = SolidBoxDisplay;
    task->work->rotation[0] = task->work->rotation[2] = 0;
}

void SolidBoxExec(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    // The fall comes before ColliRegister, so the collision is entered at this step's new
    // position.
    StackBoxFallStep(task, &SolidBoxShape);
    StackBoxFindGround(task);
    ColliRegister(task);
    ++w->timer;
}

void SolidBoxDisplay(Task* task) {
    TaskWork* w = task->work;
    if (!w || !ObjPhysModels.solidBox) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    EpDrawModel(ObjPhysModels.solidBox);
    kwPopMatrixStack();
}
