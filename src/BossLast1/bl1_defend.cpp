// The shield flash where the player touches a final boss: a controller that
// makes one growing shell and a ring of sparks for 40 frames.
#include "src/BossLast1/BossLast1Fight.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

#include <cmath>

// Plays a short flash at a contact point. A controller counts down 40 updates, asks for the shell
// on its first one and drops sparks in a ring about its direction until the count reaches 10;
// shell and sparks then run and free themselves. BL1DefendGuard is set when a shell is made and
// cleared when the controller is destroyed, and in between new controllers and shells are refused
// with null. Sparks do not check it.
Task* BL1DefendGuard = nullptr;

namespace {

// Keeps the direction and replaces the length: (0, 3, 4) at length 2 gives (0, 1.2, 1.6). A
// negative length reverses it, and a zero vector returns zero instead of dividing by zero.
KwVector Scaled(const KwVector& v, float length) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l <= 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / l * length, v.y / l * length, v.z / l * length};
}

// Two angles are enough to aim along a vector, so the Y rotation is zeroed.
void Angles(TaskWork* w, const KwVector& v) {
    Angle z = 0, x = 0;
    VectorToAnglesZX(v.x, v.y, v.z, &z, &x);
    w->rotation[0] = x;
    w->rotation[1] = 0;
    w->rotation[2] = z;
}

// The controller keeps its direction in the three floats after the position.
KwVector CtlDirection(const Task* t) { return {t->work->scale.x, t->work->scale.y, t->work->scale.z}; }

} // namespace

Task* BL1DefendCtlCreate(const KwVector* p, const KwVector* v) {
    if (BL1DefendGuard || !p) return nullptr;
    Task* t = TaskCreateWithWork(3, "BL1DefendCtlExec", BL1DefendCtlExec, TaskWithWork);
    if (!t || !t->work) return nullptr;
    // Without a direction the flash points straight up.
    const KwVector d = v ? *v : KwVector{0.0f, 1.0f, 0.0f};
    t->work->position = {p->x, p->y, p->z};
    t->work->scale = {d.x, d.y, d.z};
    Angles(t->work, d);
    t->work->timer = 40;
    t->destructor = BL1DefendCtlDestroy;
    return t;
}

void BL1DefendCtlDestroy(Task*) { BL1DefendGuard = nullptr; }

void BL1DefendCtlExec(Task* t) {
    TaskWork* w = t->work;
    if (!w) return;
    if (w->timer == 0) {
        // Swapping exec for TaskFree frees the task on its next run, not in the middle of this
        // one.
        t->exec = TaskFree;
        return;
    }
    const KwVector p = {w->position.x, w->position.y, w->position.z};
    const KwVector v = CtlDirection(t);
    if (w->timer == 40) BL1DefendCreate(&p, &v, 0);
    if (w->timer == 36) BL1DefendCreate(&p, &v, 1);
    // Covers counts 40 to 11, so about ten sparks appear if the frame counter moves by one per
    // update.
    if (w->timer > 10 && GameFrameCount % 3 == 0) {
        const Angle a = static_cast<Angle>(BL1Random() * 65536.0f);
        const KwVector base = Scaled(v, 2.0f);
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixY(&m, a);
        kwRotateMatrixX(&m, w->rotation[0]);
        kwRotateMatrixZ(&m, w->rotation[2]);
        // The ring's radius is 4 to just under 5, and its centre lies 2 units along the direction
        // from the contact point.
        const KwVector local = {4.0f + BL1Random(), 0.0f, 0.0f};
        KwVector out{};
        kwTransformPoint(&m, &out, &local, 1);
        const KwVector at = {p.x + base.x + out.x, p.y + base.y + out.y, p.z + base.z + out.z};
        BL1DefendPikaCreate(&at);
    }
    --w->timer;
}

Task* BL1DefendCreate(const KwVector* p, const KwVector* v, int variant) {
    if (BL1DefendGuard || !p) return nullptr;
    Task* t = TaskCreateWithWork(3, "BL1DefendExec", BL1DefendExec, TaskWithWork);
    if (!t || !t->work) return nullptr;
    const KwVector d = v ? *v : KwVector{0.0f, 1.0f, 0.0f};
    KwVector at = *p;
    if (variant == 1) {
        const KwVector back = Scaled(d, -2.0f);
        at = {at.x + back.x, at.y + back.y, at.z + back.z};
    }
    t->work->position = {at.x, at.y, at.z};
    Angles(t->work, d);
    // These are working values, not a scale per axis: x is the drawn size and z runs down to end
    // the shell.
    t->work->scale = {0.3f, 0.0f, 0.8f};
    t->work->id = 0;
    t->work->timer = 2;
    t->display = BL1DefendDisplay;
    BL1DefendGuard = t;
    return t;
}

// The id steps once every 2 updates and reaches 7 after 14. From then on z loses 0.1 per update,
// and the task is freed once it falls below 0.1. The size grows by 0.02 per update throughout.
void BL1DefendExec(Task* t) {
    TaskWork* w = t->work;
    if (!w || BL1Frozen()) return;
    if (w->id < 7) {
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) {
            ++w->id;
            w->timer = 2;
        }
    } else {
        w->scale.z -= 0.1f;
        if (w->scale.z < 0.1f) {
            t->exec = TaskFree;
            return;
        }
    }
    w->scale.x += 0.02f;
    w->scale.y += 0.66f;
    if (w->scale.y >= 5.0f) w->scale.y -= 5.0f;
}

void BL1DefendDisplay(Task* t) {
    const TaskWork* w = t->work;
    if (!w) return;
    LightSelect(9);
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    const float s = w->scale.x;
    // The model is stretched along its z axis: the starting size 0.3 gives 0.96, 0.96 and 1.44.
    kwScaleCurrentMatrix(0.8f * s * 4.0f, 0.8f * s * 4.0f, 1.2f * s * 4.0f);
    kwSetTextureList(BL1BossTexList());
    kwResetChunkDrawState();
    kwDrawChunkModelLists(BL1ShellModel());
    kwPopMatrixStack();
    LightSelect(LightObject);
}

Task* BL1DefendPikaCreate(const KwVector* position) {
    if (!position) return nullptr;
    Task* t = TaskCreateWithWork(3, "BL1DefendPikaExec", BL1DefendPikaExec, TaskWithWork);
    if (!t || !t->work) return nullptr;
    t->work->position = {position->x, position->y, position->z};
    t->work->id = 8;
    t->work->timer = 2;
    // x is a random size from 0.25 to just under 0.75, and y is the remaining life.
    t->work->scale = {0.25f + BL1Random() * 0.5f, 1.0f, 0.0f};
    t->display = BL1DefendPikaDisplay;
    return t;
}

void BL1DefendPikaExec(Task* t) {
    TaskWork* w = t->work;
    if (!w || BL1Frozen()) return;
    // The timer is only counted down while the id is below 13, so the id stops there.
    if (w->id < 13 && --w->timer == 0) {
        ++w->id;
        w->timer = 2;
    }
    // Life falls from 1 by 0.06 per update, so the spark is handed to TaskFree on its 16th update,
    // at about 0.04.
    w->scale.y -= 0.06f;
    if (w->scale.y < 0.05f) t->exec = TaskFree;
}

void BL1DefendPikaDisplay(Task* t) {
    const TaskWork* w = t->work;
    if (!w || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    const float s = w->scale.x * 0.109f * 8.0f;
    kwScaleCurrentMatrix(s, s, s);
    kwResetChunkDrawState();
    kwDrawChunkModelLists(BL1GlowModel());
    kwPopMatrixStack();
}
