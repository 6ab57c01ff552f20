// The dash panel: a plate in the floor that throws a player touching it on the
// ground forward along the panel's x axis with the controls locked. The same
// player is boosted again only after the cool-down (the lock time); the other
// player at once.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

const char DashPanelSourceFile[] = "DashPanel";

CollisionShape DashPanelShape[1] = {{0, ColliFormCapsule, 0x70, 0xE0, 0, {0, 0, 0}, 10.0f, 4.44f, 0, 0, 0x4000, 0, 0}};

struct DashPanelWork {
    std::int32_t cooldown;
};

} // namespace

// Zero or less means 60, and fractions round up: 45.2 gives 46.
std::int32_t DashPanelLockTime(float scaleY) {
    if (scaleY <= 0.0f) scaleY = 60.0f;
    return static_cast<std::int32_t>(std::ceil(scaleY));
}

std::int32_t DashPanelCooldown(Task* task) {
    const DashPanelWork* d = StageRecordOf<DashPanelWork>(task);
    return d ? d->cooldown : 0;
}

void DashPanelExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        // Without a record mode stays 0, so the next call tries the setup again.
        if (!StageRecordMake<DashPanelWork>(task, DashPanelSourceFile)) return;
        w->mode = 1;
        // 13 matches no player index, so the first contact passes whoever it is.
        w->subMode = 13;
        task->destructor = DashPanelDestruct;
        task->display = DashPanelDisplay;
        ColliInitShared(task, DashPanelShape, 1, 4);
        if (w->scale.x <= 0.0f) w->scale.x = 14.0f;
        if (w->scale.y <= 0.0f) w->scale.y = 60.0f;
        return;
    }
    if (w->mode != 1) return;
    DashPanelWork* d = StageRecordOf<DashPanelWork>(task);
    // Counted down before the test, so a cooldown of 1 already lets the player through in this
    // call.
    if (d->cooldown > 0) --d->cooldown;
    if (Task* t = ColliGetPlayerHitTask(task)) {
        // A hit task other than the second player's counts as the first player.
        const int p = (PlayerTasks[1] && t == PlayerTasks[1]) ? 1 : 0;
        const TaskWork* pw = PlayerTaskWorks[p];
        if (pw && (pw->flags & 1) && (d->cooldown == 0 || p != w->subMode)) {
            const std::int32_t lock = DashPanelLockTime(w->scale.y);
            d->cooldown = lock;
            const KwVector velocity = {w->scale.x, 0.0f, 0.0f};
            const Angle angles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
            PlayerKnockBack(p, &velocity, angles, static_cast<std::uint16_t>(lock));
            SeRequest(0x1003, nullptr, 0, 0);
            VibRequest(p, 0, 15, 4);
            w->subMode = static_cast<std::uint8_t>(p);
        }
    }
    ColliRegister(task);
}

void DashPanelDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwVector v;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    if (v.z > 30.0f) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    // The model is turned half a turn beyond the panel's own yaw.
    if (w->rotation[1] + 0x8000) kwRotateMatrixY(m, w->rotation[1] + 0x8000);
    StageModelDraw(StageModel::PanelArrow);
    StageModelDraw(StageModel::PanelBody);
    kwPopMatrixStack();
}

void DashPanelDestruct(Task* task) {
    StageRecordFree(task, DashPanelSourceFile);
    // In mode 1 DashPanelExec needs the record, so it is replaced as soon as the record is gone.
    task->exec = TaskFree;
}
