#pragma once
// Shared by the interface, damage, standing and holding code of the player core.
#include "src/player/PlayerInternal.h"

// A voice of the player's character: never on stage 31.
void PlayerVoice(int priority, int voice);
// A line of the battle stages: the voices below priority 3 stop first.
void PlayerBattleVoice(int voice);
// The ground record of the land step: the probe under the body.
inline const GroundProbe& PlayerGround(const CharacterWork* cw) { return cw->groundProbe; }
// The ledge record: the probe ahead of the body.
inline const GroundProbe& PlayerLedge(const CharacterWork* cw) { return cw->groundProbeAhead; }
// The core's answers to the face's PlayerResetAfterMiss and path actions.
void PlayerCoreResetAfterMiss(int player);
void PlayerCorePathAction(int player, int code, const void* path, float distance);
void PlayerCoreTakeForMiniEvent(int characterId, void* parts);
void PlayerCoreReturnFromMiniEvent(int characterId);
// Rotation x and z (and the velocity work's copies) along the gravity axis.
void PlayerAlignToGravityAxis(TaskWork* work, VelocityWork* velocity);
// The stage's victory-pose bit of a player.
bool PlayerInVictoryPose(const TaskWork* work, const CharacterWork* cw);
