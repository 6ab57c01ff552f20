// STAND-IN until OrpelPodFollow, OrpelPodSurface, OrpelPodBlastLarge and OrpelPodBlastSmall land (Enemies III: path enemy, ORPEL, QEV, OV, YOLM, GOLD)
#include "src/Enemy/akahige/Akahige.h"

#include "src/c_colli/Collision.h"
#include "src/score/Score.h"

// Helpers for a pod tied to a core, which is its parent task: OrpelPodFollow holds it at an offset
// of the core's body, OrpelPodSurface finds what it runs into, and the two blast calls share one
// step that grows and then ends its explosion.
void OrpelPodFollow(Task* pod, const KwVector* offset) {
    Task* core = pod ? pod->parent : nullptr;
    if (!core || !core->work || !pod->work || !offset) return;
    KwVector at;
    OrpelBodyPoint(core->work, offset, &at);
    pod->work->position = {at.x, at.y, at.z};
    pod->work->rotation[1] = core->work->rotation[1];
}

void OrpelPodSurface(TaskWork* work, EnemyWork* e, const AkahigePatrolBox* box) {
    if (!work || !e) return;
    if (!box || !box->hasBox) {
        EnemyLandProbe(work, e);
        EnemyHitCeiling(e, work);
        EnemyHitFloor(e, work);
        EnemyHitWall(e, work);
        return;
    }
    // The flags are made afresh on each call, so leaving a limit clears its mark. A point exactly
    // on a limit is still inside.
    e->flags &= static_cast<std::uint16_t>(~(EW_HIT_CEILING | EW_ON_FLOOR | EW_HIT_WALL));
    const TaskVector& p = work->position;
    if (p.x > box->xMax || p.x < box->xMin || p.z > box->zMax || p.z < box->zMin) e->flags |= EW_HIT_WALL;
    if (p.y > box->yMax) e->flags |= EW_HIT_CEILING;
    if (p.y < box->yMin) e->flags |= EW_ON_FLOOR;
}

namespace {

void OrpelPodBlastStep(Task* pod, float step, float top) {
    TaskWork* w = pod->work;
    if (!w || GameFreeze) return;
    if (w->scale.x < top) {
        w->scale.x += step;
        if (CollisionRecord* rec = w->collision) {
            // Shape and record radius grow with the visible size so that the hit area keeps up.
            if (rec->shapeCount > 1) rec->shapes[1].a += step;
            rec->radius += step;
        }
    } else {
        // After full size, scale Y serves as a countdown: from 1 it takes about 40 steps to pass
        // -1.
        w->scale.y -= 0.05f;
        if (w->scale.y < -1.0f) w->mode = 5;
    }
    w->rotation[1] += 256;
}

} // namespace

void OrpelPodBlastLarge(Task* pod) { OrpelPodBlastStep(pod, 1.0f, 25.0f); }
void OrpelPodBlastSmall(Task* pod) { OrpelPodBlastStep(pod, 0.04f, 6.0f); }
