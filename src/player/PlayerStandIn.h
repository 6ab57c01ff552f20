#pragma once
// What tests and headless runs set in the player stand-in (PlayerStandIn.cpp).
// It goes away with the stand-in when the player and character subsystems land.
#include "src/player/Player.h"

// Occupy slot `player` with a task (its TaskWork becomes the player's), or empty
// it with null. The slot's push, speed, history and height start at zero.
void PlayerStandInSet(int player, Task* task);
// A player known only by its TaskWork: PlayerTaskWorks gives `work` while
// PlayerTasks stays as it was; null gives the task's own work back.
void PlayerStandInSetWork(int player, TaskWork* work);
// The player's own start-of-update step: advance the history index, store the position.
void PlayerStandInHistoryAdvance(int player, const KwVector& position);
void PlayerStandInSetSpeed(int player, const KwVector& speed);
void PlayerStandInSetHeight(int player, float height);

// The character record a CharacterWork* handed to the stand-in points at.
struct CharacterStandIn {
    CharacterProbeRecord probes;
    bool stickUsed;
    Angle stickHeading;
    int ripples;
    int splashes;
    KwVector lastRipple;
};

// The characters the counters read while a test sets them (else each player's
// model follows its character id).
extern bool PlayerStandInModelsValid;
extern PlayerModel PlayerStandInModels[2];
extern bool PlayerStandInScoreDoubled;

// The victory camera motions asked for: how many, and the last camera and facing.
struct VictoryCameraLog {
    int motions = 0;
    int camera = -1;
    std::int32_t facing = 0;
};
extern VictoryCameraLog PlayerStandInVictoryCamera;
