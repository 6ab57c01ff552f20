// STAND-IN bodies of the player-core services declared in
// PlayerServicesStandIn.h: the least the character families need to stand,
// run, fall and land until the services themselves land (then this file and
// its header go, and the callers keep their calls).
#include "src/player/PlayerServicesStandIn.h"
#include "src/player/PlayerInternal.h"

std::uint8_t PlayerVictoryPoseMask = 0;

int PlayerFindOther(int skip) {
    for (int p = 0; p < PlayerArraySize; ++p)
        if (p != skip && PlayerTaskWorks[p]) return p;
    return -1;
}

void PlayerSetRotation(int player, Angle x, Angle y, Angle z) {
    if (TaskWork* work = PlayerTaskWorkAt(player)) {
        work->rotation[0] = x;
        work->rotation[1] = y;
        work->rotation[2] = z;
    }
}

void PlayerSetAnglesByVector(int player, float x, float, float z) {
    if (TaskWork* work = PlayerTaskWorkAt(player)) work->rotation[1] = PlayerAtan2(z, x);
}

void PushObjectFromPlayer(TaskWork*, const TaskWork*, const CharacterWork*) {}

void PlayerCommonActions(Task*, TaskWork*, VelocityWork*, CharacterWork*) {}

// A damage contact becomes the hurt action with its 120 invulnerable updates.
int PlayerCheckDamage(TaskWork* work, CharacterWork* cw) {
    if (!(work->flags & PlayerStatusHurt)) return 0;
    work->mode = 15;
    work->timer = 120;
    cw->motion.requestedRow = 21;
    return 1;
}

void PlayerStand(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    work->mode = 0;
    cw->idleCounter = 0;
    cw->motion.requestedRow = 0;
}

void PlayerStandMotion(TaskWork*, VelocityWork*, CharacterWork*) {}
void PlayerHoldStandMotion(TaskWork*, CharacterWork*) {}

void PlayerRunMotionBySpeed(TaskWork* work, CharacterWork* cw) {
    const PlayerPhysics& ph = cw->physics;
    const float v = cw->localVelocity.x;
    int row = 6;
    if (work->flags & PlayerStatusHolding) row = v > ph.jogSpeed ? 32 : 38;
    else if (v > ph.rushSpeed) row = 10;
    else if (v > ph.runSpeed) row = 9;
    else if (v > ph.jogSpeed) row = 8;
    else if (v > ph.walkSpeed) row = 7;
    cw->motion.requestedRow = static_cast<std::uint16_t>(row);
    cw->motionSpeed = v + 20.0f * cw->addedSpeed;
}

int PlayerStopToStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (PlayerGetStickInput(work, cw, nullptr, nullptr) || cw->localVelocity.x != 0.0f) return 0;
    PlayerStand(work, velocity, cw);
    return 1;
}

int PlayerGroundLostCheck(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    if (PlayerOnGround(work)) return 0;
    if (work->flags & 0x0100) {
        work->mode = 6;
        return 1;
    }
    work->mode = 10;
    cw->motion.requestedRow = 15;
    return 1;
}

int PlayerCheckLevelGroundBelow(TaskWork*, CharacterWork*) { return 1; }
int PlayerCanGrabLedge(TaskWork*, VelocityWork*, CharacterWork*) { return 0; }

void PlayerEnterLedgeHang(TaskWork* work, VelocityWork*, CharacterWork* cw) {
    work->mode = 39;
    cw->motion.requestedRow = 62;
}

void PlayerClimbOntoLedge(TaskWork*, CharacterWork*) {}
int PlayerLedgeHangExit(TaskWork*, CharacterWork*) { return 0; }

void PlayerPushIcon(CharacterWork* cw, int icon) {
    cw->actionQueue[cw->actionQueueCount & 7] = static_cast<std::int8_t>(icon);
    ++cw->actionQueueCount;
}

int PlayerOfferFluteIcon(CharacterWork*) { return 0; }
int PlayerOfferHoldIcons(TaskWork*, CharacterWork*) { return 0; }
int PlayerOfferHeldIcons(TaskWork*, CharacterWork*) { return 0; }

void PlayerEnterPush(TaskWork* work, CharacterWork* cw) {
    work->mode = 14;
    cw->motion.requestedRow = 19;
}

namespace {
void PlayerStandInEnter(TaskWork* work, CharacterWork* cw, int action, int row) {
    work->mode = static_cast<std::uint8_t>(action);
    cw->motion.requestedRow = static_cast<std::uint16_t>(row);
    work->flags &= 0xDAFF;
}
} // namespace

void PlayerEnterAction19(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 19, 42); }
void PlayerEnterAction20(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 20, 49); }
void PlayerPickUp(TaskWork* work, CharacterWork* cw) {
    PlayerStandInEnter(work, cw, 22, 43);
    cw->heldObject = cw->holdTarget;
    work->flags |= PlayerStatusHolding;
}
int PlayerPushPullStart(CharacterWork*, TaskWork*) { return 0; }
void PlayerEnterAction26(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 26, 49); }
void PlayerEnterAction33(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 33, 49); }
void PlayerEnterAction41(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 41, 0); }
void PlayerEnterAction42(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 42, 0); }
void PlayerEnterAction43(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 43, 0); }
void PlayerEnterAction45(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 45, 0); }
void PlayerEnterAction46(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 46, 0); }
void PlayerEnterAction48(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 48, 0); }
void PlayerEnterAction49(TaskWork* work, CharacterWork* cw) { PlayerStandInEnter(work, cw, 49, 70); }

void PlayerDropHeldObject(TaskWork* work, CharacterWork* cw) {
    if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags &= 0x7FFF;
    cw->heldObject = nullptr;
    work->flags &= ~PlayerStatusHolding;
}

void PlayerForwardAccel(TaskWork*, CharacterWork*) {}
void PlayerApplyForwardAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    PlayerApplyAccel(work, cw, velocity);
}
void PlayerFollowPath(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}
void PlayerFollowPathTilted(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    PlayerFollowPath(cw, work, velocity);
}
void PlayerSlidePath(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) { PlayerFollowPath(cw, work, velocity); }
int PlayerAimAtLandingSpot(TaskWork*, VelocityWork*, CharacterWork*) { return 0; }

// The afterimage lives its 20 updates and draws nothing yet.
Task* CreatePlayerAfterimage(KwObject*, const KwMotion*, KwTexList*, float, int) {
    Task* task = TaskCreate(3, [](Task* t) {
        if (++t->userData.word >= 20) TaskMarkFree(t);
    }, "ExecutePlayerDrawMotionWithAlphaReducing");
    if (task) task->userData.word = 0;
    return task;
}

Task* CreatePlayerHeadTrack(int, KwObject*, KwObject*, KwObject*) { return nullptr; }
Task* CreateActionWindow(int) { return nullptr; }
