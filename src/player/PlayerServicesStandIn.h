#pragma once
// STAND-IN declarations of the player-core services the character families
// call that are not built yet: the player interface, damage and the common
// step, standing, ledges and holding, path riding, head tracking and the
// action window. The declarations carry the signatures those services keep;
// the bodies (PlayerServicesStandIn.cpp) do the least a family needs and go
// when the services land.
#include "src/player/PlayerCore.h"

// The interface.
int PlayerFindOther(int skip);
void PlayerSetRotation(int player, Angle x, Angle y, Angle z);
void PlayerSetAnglesByVector(int player, float x, float y, float z);
void PushObjectFromPlayer(TaskWork* object, const TaskWork* player, const CharacterWork* cw);
// Damage and the common step.
void PlayerCommonActions(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerCheckDamage(TaskWork* work, CharacterWork* cw);
// Standing, running and ledges.
void PlayerStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerStandMotion(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerHoldStandMotion(TaskWork* work, CharacterWork* cw);
void PlayerRunMotionBySpeed(TaskWork* work, CharacterWork* cw);
int PlayerStopToStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerGroundLostCheck(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerCheckLevelGroundBelow(TaskWork* work, CharacterWork* cw);
int PlayerCanGrabLedge(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerEnterLedgeHang(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void PlayerClimbOntoLedge(TaskWork* work, CharacterWork* cw);
int PlayerLedgeHangExit(TaskWork* work, CharacterWork* cw);
extern std::uint8_t PlayerVictoryPoseMask;
// Holding and the context actions.
void PlayerPushIcon(CharacterWork* cw, int icon);
int PlayerOfferFluteIcon(CharacterWork* cw);
int PlayerOfferHoldIcons(TaskWork* work, CharacterWork* cw);
int PlayerOfferHeldIcons(TaskWork* work, CharacterWork* cw);
void PlayerEnterPush(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction19(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction20(TaskWork* work, CharacterWork* cw);
void PlayerPickUp(TaskWork* work, CharacterWork* cw);
int PlayerPushPullStart(CharacterWork* cw, TaskWork* work);
void PlayerEnterAction26(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction33(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction41(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction42(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction43(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction45(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction46(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction48(TaskWork* work, CharacterWork* cw);
void PlayerEnterAction49(TaskWork* work, CharacterWork* cw);
void PlayerDropHeldObject(TaskWork* work, CharacterWork* cw);
// Path riding and forward motion.
void PlayerForwardAccel(TaskWork* work, CharacterWork* cw);
void PlayerApplyForwardAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
void PlayerFollowPath(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerFollowPathTilted(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerSlidePath(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerAimAtLandingSpot(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The player's effect tasks: a fading copy of a posed model at the current matrix.
Task* CreatePlayerAfterimage(KwObject* model, const KwMotion* motion, KwTexList* textures, float frame, int player);
// Head tracking and the action window.
Task* CreatePlayerHeadTrack(int player, KwObject* head, KwObject* eye1, KwObject* eye2);
Task* CreateActionWindow(int player);
