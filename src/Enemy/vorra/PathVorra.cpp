// The path-flying Vorra: hidden until a player comes within its trigger
// radius, then gliding along its path, bobbing and banking, facing the
// nearest player and firing charged beam pairs over its firing stretch.
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// Flies a water-bodied Vorra along a path as a small state machine. PathVorraExec sets the object
// up on its first call, holds it hidden until PathEnemyTriggered answers, then moves it, tests it
// for damage and counts toward the next beam pair. The damage test has to come before firing,
// because a hit sets PathVorraHit and breaks the body through VorraBreak, and the next call
// deletes the object. The display reads the mode, motion frame and shimmer counter that Exec
// advances.
const CollisionShape PathVorraShapes[2] = {
    {0, ColliFormSphere, 0x77, 0x21, 0x080400u, {-2.0f, 25.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x2D, 0x000400u, {-5.0f, 13.0f, 0.0f}, 13.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// These must stay above the PathEnemy modes used here, since PathVorraExec retires the object on a
// plain mode >= PathVorraHit.
enum : std::uint8_t { PathVorraHit = 5, PathVorraGone = 6 };

// The table is static because the motion state keeps a pointer to it, and PathVorraDisplay reads
// entry 0 through that pointer later.
const EnemyMotionEntry* PathVorraTable() {
    static KwMotion still = EnemyStillMotion(20);
    static const EnemyMotionEntry table[1] = {{&still, EnemyMotionLoop, 0, 1.0f, 0.2f}};
    return table;
}

void PathVorraSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    // Only the fraction of scale Z is the speed: 12.5 gives 0.5 * 10 = 5, and -3.2 gives 2 after
    // fabs.
    const float speed = std::fabs((w->scale.z - std::trunc(w->scale.z)) * 10.0f);
    // The low four bits of rotation X, so a whole number from 0 to 15: 0x0013 gives 3.
    w->subMode = static_cast<std::uint8_t>(w->rotation[0] & 0xF);  // beam speed
    if (!PathEnemySetUpPath(task, e)) return;
    PathEnemyDataOf(e)->speed = speed;
    ColliInit(task, PathVorraShapes, 2, 3);
    e->kindByte1 = 32;
    w->mode = PathEnemyHidden;
    EnemyMotionSetup(&e->motion, PathVorraTable(), 1, VorraBody(VorraBodyWater), 0);
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.0f;
    EnemyLaserTexLoad();
    EnemyMotionStep(&e->motion);
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    task->display = PathVorraDisplay;
    task->destructor = EnemyDestructor;
    EnemyTexKeep(&VorraTexKeeper, VorraTexList(), "E_VORRATEX");
}

PathEnemyFlight PathVorraFlight(EnemyWork* e) {
    return {PathEnemyDataOf(e)->speed, true, PathEnemyFacing::Player, 3.0f};
}

void PathVorraBeams(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    for (float side : {1.5f, -1.5f}) {
        const KwVector local = {4.0f, 24.0f, side};
        KwVector muzzle;
        PathEnemyLocalToWorld(w, &local, &muzzle);
        float velocity[3] = {static_cast<float>(w->subMode), 0.0f, 0.0f};
        // Nobody to aim at: hold fire.
        if (!OrpelAimLaser(&muzzle, w, velocity)) return;
        const float at[3] = {muzzle.x, muzzle.y, muzzle.z};
        EnemyLaserCreateCharged(task, at, static_cast<float>(e->kindByte1), velocity);
    }
}

// One frame of the beam cooldown: a pair when it has run out.
void PathVorraFire(Task* task, EnemyWork* e) {
    // A pair sets the counter to 40; 40 calls bring it to 0 and the next one fires, so pairs lie
    // 41 calls apart. On the path it stands still outside the firing stretch, where nothing calls
    // this. It restarts even when PathVorraBeams found nobody to aim at.
    if (e->kindWord < 1) {
        PathVorraBeams(task, e);
        e->kindWord = PathVorraBeamPause;
    } else {
        --e->kindWord;
    }
}

// True means the object is defeated and the caller must not go on to fire. On an undamaged frame
// it knocks back a player touching the body, without sound.
bool PathVorraDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) {
        VorraShockPlayer(task, false);
        return false;
    }
    if ((e->flags & EW_CAUGHT) && !GameFreeze) {
        const KwVector scale = {0.09f, 0.09f, 0.09f};
        const KwVector offset = {0.0f, -18.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, VorraBody(VorraBodyWater), VorraTexList(), &scale, &offset);
    }
    w->mode = PathVorraHit;
    VorraBreak(task, e);
    return true;
}

} // namespace

void PathVorraExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // On the path and after a hit the range check is skipped, so the flight goes on far from the
    // players and a hit object still reaches the permanent delete below.
    if (w->mode != PathEnemySetUp && w->mode != PathEnemyOnPath && w->mode != PathVorraHit &&
        ObjectRangeCheckDefault(task))
        return;
    if (w->mode == PathEnemySetUp) {
        PathVorraSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= PathVorraHit) {
        // The frame after the hit: gone for good.
        w->mode = PathVorraGone;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case PathEnemyHidden:
        if (PathEnemyTriggered(task, e)) PathEnemyFly(task, e, PathVorraFlight(e));
        return;
    case PathEnemyOnPath:
    case PathEnemyStraightOn: {
        PathEnemyFly(task, e, PathVorraFlight(e));
        if (PathVorraDamage(task, e) || GameFreeze) break;
        ++w->timer;
        const PathEnemyData* d = PathEnemyDataOf(e);
        if (d->fireStart <= d->travelled && d->travelled <= d->fireEnd) PathVorraFire(task, e);
        break;
    }
    case PathEnemyHovering:
        PathEnemyHover(w, e);
        if (PathVorraDamage(task, e)) break;
        if (!GameFreeze) ++w->timer;
        PathVorraFire(task, e);
        break;
    default: break;
    }
    if (!GameFreeze && w->mode != PathVorraHit) {
        EnemyStorePosition(e, w);
        EnemyMotionStep(&e->motion);
        e->uvU = static_cast<std::int16_t>(e->uvU >= 12 ? 0 : e->uvU + 1);
    }
    // A frozen object still registers its shapes; one hit this frame does not, so the broken body
    // takes part in no further collision.
    if (w->mode != PathVorraHit) ColliRegister(task);
}

void PathVorraDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e || !e->motion.table) return;
    LightSelect(9);
    if (w->mode != PathEnemyHidden) {
        KwTexList* list = VorraTexList();
        VorraShimmerApply(VorraBodyModel(VorraBodyWater), e->uvU, list);
        KwTexList* previous = kwCurrentTextureList();
        kwSetTextureList(list);
        if (kwPushMatrixStack()) {
            KwMatrix* mx = kwGetCurrentMatrix();
            kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixZ(mx, w->rotation[2]);
            kwRotateMatrixX(mx, w->rotation[0]);
            // 0x8000 is half a turn, so the model is drawn turned around from the heading in
            // rotation Y.
            kwRotateMatrixY(mx, w->rotation[1] + 0x8000);
            kwDrawChunkShapeMotion(e->motion.table[0].motion, VorraBody(VorraBodyWater), VorraShape(VorraShapeWater),
                                   e->motion.frame);
            kwPopMatrixStack();
        }
        kwSetTextureList(previous);
        if (w->id & PathEnemyShade) EnemyDrawShade(e, w);
    }
    LightSelect(LightObject);
}
