// The frame of the sidekick's and the villain's per-frame tasks: how an
// update decides and how it registers the collision shapes.
#include "src/figure/tavik/OnFoot.h"

#include "src/c_colli/Collision.h"

#include "graphics/kw/KwVectorMath.h"

void OnFootDecide(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style) {
    PlayerCommonActions(task, work, velocity, cw);
    if (work->mode != 55 && work->mode != 57) {
        OnFootActions(work, velocity, cw, style);
    } else if ((work->flags & PlayerStatusForced) && work->subMode == 36) {
        work->flags &= ~0x3C;
        cw->powerFlags &= ~0xC003;
        PlayerStand(work, velocity, cw);
    }
}

void OnFootRegister(Task* task, TaskWork* work, CharacterWork* cw, void (*shapes)(TaskWork* work, CharacterWork* cw)) {
    const int row = cw->motion.requestedRow;
    if (row == 54 || row == 85 || work->mode == 54) return;
    shapes(work, cw);
    if (!work->collision) return;
    ColliRegister(task);
    ColliSetRadius(task, VecLength(cw->localVelocity) + cw->physics.height);
}
