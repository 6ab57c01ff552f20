// STAND-IN bodies of the player-core services declared in
// PlayerServicesStandIn.h: the least the character families need until the
// services themselves land (then this file and its header go, and the callers
// keep their calls).
#include "src/player/PlayerServicesStandIn.h"

// Without path riding the path actions move as free movement does.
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
