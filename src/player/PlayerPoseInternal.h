#pragma once
// Shared by the player core's pose code (PlayerPoseCamera.cpp, PlayerPose.cpp).
#include "src/player/PlayerCore.h"

// The pose camera motion of a character in a model kind; null for characters
// without one (2 and 3).
const KwMotion* PoseCameraMotionFor(int characterId, int modelKind);
// The victory camera of the result scene (the face's VictoryCameraMotionStart).
void PlayerVictoryCamera(int camera, int characterId, int modelKind, std::int32_t facing);
