#pragma once
// STAND-IN declarations of the player-core services the character families
// call that are not built yet: path riding and forward motion, the aim at a
// landing spot, head tracking and the afterimage effect task. The
// declarations carry the signatures those services keep; the bodies
// (PlayerServicesStandIn.cpp) do the least a family needs and go when the
// services land.
#include "src/player/PlayerCore.h"

// Path riding and forward motion.
void PlayerForwardAccel(TaskWork* work, CharacterWork* cw);
void PlayerApplyForwardAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity);
void PlayerFollowPath(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerFollowPathTilted(CharacterWork* cw, TaskWork* work, VelocityWork* velocity);
void PlayerSlidePath(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int PlayerAimAtLandingSpot(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// The player's effect tasks: a fading copy of a posed model at the current matrix.
Task* CreatePlayerAfterimage(KwObject* model, const KwMotion* motion, KwTexList* textures, float frame, int player);
// Head tracking.
Task* CreatePlayerHeadTrack(int player, KwObject* head, KwObject* eye1, KwObject* eye2);
