#pragma once
// Shared inside the player core only.
#include "src/player/PlayerCore.h"

// Source name handed to the game allocator with the player's records.
inline constexpr const char* PlayerSourceFile = "..\\..\\src\\player\\player.c";

// atan2(y, x) as an Angle, truncated toward zero.
Angle PlayerAtan2(float y, float x);

// Fills the empty table slots a decoded file's entries name (first file wins).
void PlayerFileRegister(const PlayerFile* file);

// Frees what PlayerSetup made for a character work (the land query, the
// landing spots, the shade texture) and releases its motion blend.
void PlayerReleaseRecords(CharacterWork* cw);
