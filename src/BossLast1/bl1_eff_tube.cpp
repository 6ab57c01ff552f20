// The tube: the placed object ENESPARK that draws a piece of tube, the
// emitter that sends a spark along a path every eleven updates, and the
// sparks that run from point to point to the path's end.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwSprite.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

namespace {

// Paths of fewer than two points have no segment; the point count is kept in
// 16 bits and a spark's index in a byte's worth of points.
constexpr int BL1TubeMinPoints = 2;
// Sparks are made by an emitter task and follow the point array of its path, while ENESPARK only
// sets up a placed tube and shares nothing with them but the texture list. BL1TubeEmitterCreate
// checks the path once, so its exec can hand the points on untested. Each spark then keeps its own
// pointer into that array, which must therefore outlive both emitter and sparks. All of the exec
// functions for emitter and sparks stand still while BL1Frozen is true.
constexpr int BL1TubeMaxPoints = 127;

// Index and point move on together: point is the start of the present segment and point + 1 its
// end. The distance is measured within that segment, and the direction is worked out anew only
// when the segment changes.
struct BL1SparkWork {
    float speed;
    float distance;
    std::uint16_t index;
    std::uint16_t count;
    std::int32_t spinX, spinY;
    KwVector direction;
    const PathPoint1* point;
};

// The path is borrowed and not freed here; the count is a copy of its point count.
struct BL1EmitterWork {
    std::uint16_t count;
    const PathData* path;
};

KwVector BL1PointAt(const PathPoint1* p) { return {p->x, p->y, p->z}; }

// Two points in the same place give a zero vector instead of a division by zero.
KwVector BL1Unit(const KwVector& v) {
    const float l = EffLength(v);
    return l > 0.0f ? EffScale(v, 1.0f / l) : KwVector{0.0f, 0.0f, 0.0f};
}

void BL1TubeDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !kwPushMatrixStack()) return;
    kwSetTextureList(BL1BossTexList());
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    kwResetChunkDrawState();
    // Any subMode other than zero selects the second tube model.
    kwDrawChunkModelLists(BL1TubeModel(w->subMode ? 1 : 0));
    kwPopMatrixStack();
}

void BL1TubeSparkDisp(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !kwPushMatrixStack()) return;
    // A glowing point of the boss list's "energy_ef01", turning as it runs.
    const KwTexAnim frame = {32, 32, 16, 16, 0, 0, 256, 256, 6, 0};
    KwSprite sprite = {{w->position.x, w->position.y, w->position.z}, 0.3f, 0.3f, w->rotation[1], BL1BossTexList(),
                       const_cast<KwTexAnim*>(&frame)};
    kwSetAlphaBlend(1, 4, 1);
    kwDrawSprite3D(0, &sprite, kKwSpriteRotate | kKwSpriteTranslucent);
    // Put the blend back after the glow, or the 1, 4, 1 setting would carry over into later draws.
    kwSetAlphaBlend(1, 4, 5);
    kwPopMatrixStack();
}

void BL1TubeEmitterExec(Task* task) {
    TaskWork* w = task->work;
    const BL1EmitterWork* e = BL1Record<BL1EmitterWork>(task);
    if (!w || !e || BL1Frozen()) return;
    // After a spark the timer is 10; ten updates bring it to 0 and the eleventh sends the next
    // one.
    if (w->timer == 0) {
        BL1TubeSparkCreate(task, e->path->points, e->count);
        w->timer = 10;
    } else {
        --w->timer;
    }
}

} // namespace

void ENESPARK(Task* task) {
    TaskWork* w = task ? task->work : nullptr;
    if (!w) return;
    if (ObjectRangeCheckDefault(task)) return;
    // Replacing exec makes this setup run once; while the range check returns true nothing is set
    // and the task comes back here.
    task->exec = RangeCheckOnlyObject;
    task->display = BL1TubeDisp;
    task->destructor = EmptyFunc;
}

Task* BL1TubeEmitterCreate(Task* parent, const PathData* path) {
    if (!parent || !path) return nullptr;
    // The sparks read the points as PathPoint1 and need a second point at once, so other kinds and
    // shorter paths are refused before a task exists.
    if (path->pointCount < BL1TubeMinPoints || path->pointCount > BL1TubeMaxPoints || !path->points ||
        PathKind(path) != 1) {
        RuntimeDiagnostic("BL1TubeEmitterCreate: a tube path of %d points (kind %d) carries no sparks",
                          path->pointCount, PathKind(path));
        return nullptr;
    }
    Task* task = TaskCreateChild(TaskWithWork, BL1TubeEmitterExec, parent);
    if (!task) return nullptr;
    task->name = "BL1TubeEmitterExec";
    auto* e = static_cast<BL1EmitterWork*>(BL1RecordAlloc(task, sizeof(BL1EmitterWork), BL1TubeSource, 308));
    if (!e) return nullptr;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    e->count = static_cast<std::uint16_t>(path->pointCount);
    e->path = path;
    // The first spark also waits, leaving on the eleventh update that is not frozen.
    task->work->timer = 10;
    return task;
}

// firstPoint must lead to count entries of PathPoint1, since the cast below cannot check the type.
Task* BL1TubeSparkCreate(Task* emitter, const void* firstPoint, int count) {
    if (!emitter || !firstPoint || count < BL1TubeMinPoints || count > BL1TubeMaxPoints) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, BL1TubeSparkExec, emitter);
    if (!task) return nullptr;
    auto* s = static_cast<BL1SparkWork*>(BL1RecordAlloc(task, sizeof(BL1SparkWork), BL1TubeSource, 218));
    if (!s) return nullptr;
    task->displayLate = BL1TubeSparkDisp;
    task->destructor = EmptyFunc;
    const auto* points = static_cast<const PathPoint1*>(firstPoint);
    s->speed = 3.0f;
    s->count = static_cast<std::uint16_t>(count);
    s->spinX = s->spinY = 0x1000;
    s->point = points;
    s->direction = BL1Unit(EffSub(BL1PointAt(&points[1]), BL1PointAt(&points[0])));
    task->work->position = {points[0].x, points[0].y, points[0].z};
    return task;
}

void BL1TubeSparkExec(Task* task) {
    TaskWork* w = task->work;
    BL1SparkWork* s = BL1Record<BL1SparkWork>(task);
    if (!w || !s || BL1Frozen()) return;
    s->distance += s->speed;
    if (s->distance > s->point->length) {
        ++s->index;
        // Four points make three segments, 0 to 2, so index 3 ends the spark. Leaving before point
        // moves on keeps point + 1 inside the array.
        if (s->index >= s->count - 1) {
            TaskMarkFree(task);
            return;
        }
        // The rest is carried over: with length 10 and speed 3 the distance goes 3, 6, 9, 12 and
        // the next segment starts at 2. The old length must be taken off before point changes.
        s->distance -= s->point->length;
        ++s->point;
        s->direction = BL1Unit(EffSub(BL1PointAt(s->point + 1), BL1PointAt(s->point)));
    }
    w->rotation[0] += s->spinX;
    w->rotation[1] += s->spinY;
    // Placed from the segment's start each time, so rounding errors do not add up along the path.
    const KwVector at = EffAdd(BL1PointAt(s->point), EffScale(s->direction, s->distance));
    w->position = {at.x, at.y, at.z};
}
