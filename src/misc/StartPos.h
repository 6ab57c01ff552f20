#pragma once
// Where players stand: start positions per character, the restart record that
// checkpoints fill, end positions for the result scene, the partner beside a
// winner; and the stage clear with the victory set-up (StageClear.h).
//
// Public for other subsystems: everything in this header.
#include <cstdint>

struct PosRow3 {              // start and end tables: one player, two-player 1 and 2
    std::uint16_t stage;      // 91 ends a table
    std::int16_t rotation[3];
    float position[3][3];
};

struct PosRow2 {              // two-player start and mission end tables
    std::uint16_t stage;
    std::uint16_t rotation[2]; // 0xFFFF: no position for that variant (mission end)
    float position[2][3];
};

constexpr std::uint16_t PosTableEnd = 91;

struct RestartRecord {
    std::uint16_t stage;
    std::int16_t checkpoint;  // -1: none
    std::uint8_t minutes, seconds, frames;
    float position[3];
    std::int32_t rotation[3];
    std::uint32_t gravityAngleA, gravityAngleB;
    std::uint32_t gravityMode;
};
extern RestartRecord RestartRecords[2];

// Tables by character id (null: none).
const PosRow3* StartTableOf(int characterId);
const PosRow3* EndTableOf(int characterId);
const PosRow2* TwoPlayerStartTableOf(int characterId);
const PosRow2* MissionEndTableOf(int characterId);

// The start-table variant of a player: 0 in one-player play, else 1 + player on the
// rival stages and in two-player mode.
int StartVariant(int player);

std::int32_t PlayerStartPosGet(int player, float position[3], std::int32_t rotation[3]);
void PlayerSetStartPos(int player);
void PlayerSetStartPosKeep(int player);
void PlayerSetTwoPlayerStartPos(int player);
std::int32_t PlayerSetMissionEndPos(int player);
void PlayerSetEndPos(int player);
void PlayerSetPartnerPos(int partner, int winner);
void RestartRecordReset(int player);
void CheckpointSave(int player, int checkpoint, const float position[3], const std::int32_t rotation[3]);
// Puts a player at a position and vertical rotation and settles it (also used by the
// victory placement).
void PlayerPlace(int player, const float position[3], std::int32_t rotationY);
