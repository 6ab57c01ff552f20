// PATHGHOST: the ghost that flies the path enemy's paths once a player has
// entered its trigger sphere.
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/ghost/GhostInternal.h"

#include "graphics/kw/KwMisc.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Runs a ghost that waits undrawn, flies a path when a player comes near and fades out when hit.
// Set-up unpacks the placement's scale into trigger offset and speed, then reuses the scale for
// drawing. PathGhostExec switches on the mode: the trigger test starts the flight, the shared path
// enemy code moves the ghost, and PathGhostDamage sends it to the fade. The parts hang on the
// task's user data and belong to it until PathGhostDestructor frees them.
constexpr const char* PathGhostSource = "e_pathghost";

// Truncation goes toward zero, so the sign survives: -12.05 gives -0.05.
float PathGhostFraction(float v) { return v - std::trunc(v); }

void PathGhostSetUpTask(Task* task) {
    TaskWork* w = task->work;
    auto* g = static_cast<GhostWork*>(MemCalloc(1, sizeof(GhostWork), PathGhostSource, 189));
    // Without memory the mode stays PathGhostSetUp, so the next exec tries again.
    if (!g) return;
    task->userData.pointer = g;
    task->destructor = PathGhostDestructor;
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    // The trigger centre's offset and the flight speed, before the flight's set-up reads the rest.
    e->centreOffset[0] = std::trunc(w->scale.x);
    e->centreOffset[1] = std::trunc(w->scale.y);
    e->centreOffset[2] = std::trunc(w->scale.z);
    // One number carries two settings: a scale z of 30.15 means an offset of 30 and a speed of
    // 1.5. The sign belongs to the offset alone, and the speed stays below 10.
    const float speed = std::fabs(PathGhostFraction(w->scale.z) * 10.0f);
    if (!PathEnemySetUpPath(task, e)) return;
    // Stored after the path set-up, so this speed stands whatever that call left in the record.
    PathEnemyDataOf(e)->speed = speed;
    const CollisionShape shape = {0, ColliFormSphere, 0x77, 0x21, 0x400u, {0.0f, 5.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 3);
    GhostAlpha(e) = 0.0f;
    GhostMakeParts(g, GhostSetC, 0, 0.9f, 0x3000, 0xbcc);
    // The placement values have been read by now. Scale y becomes the drawn stretch and must start
    // at 1, or the ghost would appear distorted.
    w->scale.x = w->scale.y = 1.0f;
    w->mode = PathGhostWait;
    task->display = PathGhostDisplay;
    GhostTexLoad();
}

// Mode 1: a player within the trigger sphere around home + the offset.
bool PathGhostTriggered(Task* task, EnemyWork* e) {
    const float r = PathEnemyDataOf(e)->triggerRadius;
    const float cx = e->home[0] + e->centreOffset[0], cy = e->home[1] + e->centreOffset[1],
                cz = e->home[2] + e->centreOffset[2];
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorkAt(p);
        // An empty player slot is skipped. A player exactly on the sphere's surface does not
        // trigger it, and the first one found inside ends the search.
        if (!pw) continue;
        const float dx = pw->position.x - cx, dy = pw->position.y - cy, dz = pw->position.z - cz;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= r) continue;
        task->work->mode = PathGhostOnPath;
        // From now on it no longer depends on its placement.
        if (SetStatus* status = task->setStatus)
            status->flags = static_cast<std::uint16_t>(status->flags & ~(SetStatusActive | SetStatusAlive));
        return true;
    }
    return false;
}

PathEnemyFlight PathGhostFlight(EnemyWork* e) {
    // Path 4 never banks.
    return {PathEnemyDataOf(e)->speed, e->kindByte0 != 4, PathEnemyFacing::Movement, 3.0f};
}

// Called after the movement step, so the hit place saved as home is this frame's position. The
// mode changes to PathGhostFade here, which callers check before counting the timer that was just
// cleared.
void PathGhostDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return;
    if (!GameFreeze && (e->flags & EW_CAUGHT)) {
        const KwVector scale = {0.09f, 0.09f, 0.09f};
        const KwVector offset = {0.0f, -18.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, GhostPartNode(GhostSetC, 0), GhostTexList(0), &scale, &offset);
    }
    w->mode = PathGhostFade;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    e->home[0] = w->position.x;
    e->home[1] = w->position.y;
    e->home[2] = w->position.z;
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? PathGhostPoints * 2 : PathGhostPoints);
    EnemyDefeat(w, e);
}

} // namespace

void PathGhostDestructor(Task* task) {
    if (GhostWork* g = PathGhostWorkOf(task)) {
        // The parts go first, because the record about to be freed holds the only pointers used to
        // release them.
        GhostFreeParts(g);
        MemFree(g, PathGhostSource, 189);
        task->userData.pointer = nullptr;
    }
    OrpelDestructor(task);
}

void PathGhostExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // A ghost on its path is exempt from the range check, since the flight may take it far from
    // its placement. Waiting, drifting, hovering and fading ghosts are still checked.
    if (w->mode != PathGhostSetUp && w->mode != PathGhostOnPath && ObjectRangeCheckDefault(task)) return;
    if (w->mode == PathGhostSetUp) {
        PathGhostSetUpTask(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    GhostWork* g = PathGhostWorkOf(task);
    if (!e || !g || w->mode >= PathGhostRemove) {
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case PathGhostWait:
        // The first flight step happens in the same frame as the trigger. Waiting returns early,
        // so nothing is registered for collision and the parts do not wobble until the next exec.
        if (PathGhostTriggered(task, e)) PathEnemyFly(task, e, PathGhostFlight(e));
        return;
    case PathGhostOnPath:
    case PathGhostDrift:
        PathEnemyFly(task, e, PathGhostFlight(e));
        PathGhostDamage(task, e);
        if (w->mode != PathGhostFade && !GameFreeze) ++w->timer;
        break;
    case PathGhostHover:
        if (!GameFreeze) PathEnemyHover(w, e);
        PathGhostDamage(task, e);
        if (w->mode != PathGhostFade && !GameFreeze) ++w->timer;
        break;
    case PathGhostFade: {
        float& alpha = GhostAlpha(e);
        // From 0 at 0.02 a frame the fade lasts about 50 frames, and the height grows to roughly
        // 2.5 times. The game freeze does not pause it. The mode then changes, and the following
        // exec deletes the task.
        if (alpha > -1.0f) {
            alpha -= 0.02f;
            w->scale.y += 0.03f;
        } else {
            w->mode = PathGhostRemove;
        }
        break;
    }
    default: break;
    }
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        for (VertexDeformerWork* d : g->deformers)
            if (d) UpdateVertexDeformer(d);
    }
    // The mode is read after the switch, so a ghost hit in this very frame is already left out.
    if (w->mode != PathGhostFade) ColliRegister(task);
}
