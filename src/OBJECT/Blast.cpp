// Explosion blasts: spheres growing by 10 a frame to their final radius; every
// enemy inside one is damaged. One manager task grows and draws them all and
// offers the enemies the blast test while any blast runs.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/OBJECT/Object.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// Keeps explosion blasts in a linked list whose head sits in the user data of one manager task.
// ExplosionBlastAdd creates that task on demand and installs the test hook; ExpManExec then grows
// each blast, drops those past their final radius and frees the task once the list is empty. The
// display and ExplosionBlastTest walk the same list.
const char BlastSourceFile[] = "Blast";

ExplosionBlast*& BlastHead(Task* task) { return *reinterpret_cast<ExplosionBlast**>(&task->userData.pointer); }

} // namespace

Task* ExplosionBlastManager = nullptr;

ExplosionBlast* ExplosionBlastList() { return ExplosionBlastManager ? BlastHead(ExplosionBlastManager) : nullptr; }

ExplosionBlast* ExplosionBlastAdd(const KwVector* centre, float finalRadius) {
    if (!centre) return nullptr;
    if (!ExplosionBlastManager) {
        Task* task = TaskCreateWithWork(3, "ExpManExec", ExpManExec, TaskWithWork);
        if (!task) return nullptr;
        if (!task->work) {
            TaskFree(task);
            return nullptr;
        }
        task->display = ExplosionBlastDisplay;
        task->destructor = ExplosionBlastDestruct;
        ExplosionBlastManager = task;
    }
    // If this allocation fails, a manager just made stays with an empty list, and ExpManExec frees
    // it on its next update.
    auto* blast = static_cast<ExplosionBlast*>(MemCalloc(1, sizeof(ExplosionBlast), BlastSourceFile, 1));
    if (!blast) return nullptr;
    *blast = {*centre, 0.0f, finalRadius, BlastHead(ExplosionBlastManager)};
    BlastHead(ExplosionBlastManager) = blast;
    // A hook that is already set stays in place.
    if (!BlastTestHook) BlastTestHook = ExplosionBlastTest;
    return blast;
}

// With 500 the blast lasts through fifty growth steps and is freed on the 51st.
void ExplosionBlastHook(const KwVector* position) { ExplosionBlastAdd(position, 500.0f); }

std::int32_t ExplosionBlastTest(const KwVector* position) {
    if (!position) return 0;
    for (const ExplosionBlast* b = ExplosionBlastList(); b; b = b->next) {
        const float dx = b->centre.x - position->x, dy = b->centre.y - position->y, dz = b->centre.z - position->z;
        const float sq = dx * dx + dy * dy + dz * dz;
        const float d = sq < 0.025f ? 0.0f : std::sqrt(sq);
        // The comparison is strict, so a new blast of radius 0 hits nothing until it has grown
        // once, not even at its centre.
        if (d < b->radius) return 1;
    }
    return 0;
}

void ExpManExec(Task* task) {
    // link points at the pointer that leads to the current blast, so the head and the inner
    // entries unlink alike.
    ExplosionBlast** link = &BlastHead(task);
    while (ExplosionBlast* b = *link) {
        b->radius += 10.0f;
        if (b->radius > b->finalRadius) {
            *link = b->next;
            MemFree(b, BlastSourceFile, 2);
        } else {
            link = &b->next;
        }
    }
    if (!BlastHead(task)) TaskFree(task);
}

void ExplosionBlastDisplay(Task* task) {
    if (!StageHooks.fireSphere) return;
    for (const ExplosionBlast* b = BlastHead(task); b; b = b->next) {
        const float t = b->finalRadius > 0.0f ? b->radius / b->finalRadius : 1.0f;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, b->centre.x, b->centre.y, b->centre.z);
        kwRotateMatrixY(m, static_cast<Angle>(ClockFrameCount * 288u));
        StageHooks.fireSphere(b->radius, t);
        kwPopMatrixStack();
    }
}

void ExplosionBlastDestruct(Task* task) {
    while (ExplosionBlast* b = BlastHead(task)) {
        BlastHead(task) = b->next;
        MemFree(b, BlastSourceFile, 3);
    }
    if (ExplosionBlastManager == task) ExplosionBlastManager = nullptr;
    // Clears the hook only while it still holds this test, leaving another one alone.
    if (BlastTestHook == ExplosionBlastTest) BlastTestHook = nullptr;
}
