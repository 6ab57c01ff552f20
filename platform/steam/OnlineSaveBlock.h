#pragma once
// The fields of the game's progress block (the 13,476-byte `SaveBlock`) that
// achievements and leaderboards read, taken from a byte view of the block at
// their byte offsets, little-endian, bounds-checked: a short or missing block
// reads as zeros (no owner, nothing recorded).
//
// The game runtime's save code (src/card/SaveBlock.cpp) binds the encoded bytes of
// its live block once and re-encodes them whenever the block changes; before that
// nothing is bound and the view is empty.
//
// Public for other subsystems: everything in this header.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kSaveBlockSize = 13476;

// Low 32 bits of the signed-in user's id, stored by the online client's
// start-up (SteamStartup, SteamClient.h); 0 before it. A block counts as the
// user's own when its owner word matches.
extern uint32_t SteamAccountId;

struct OnlineSaveBlockBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Binds the live block (the bytes must stay valid while bound); null unbinds.
void OnlineSaveBlockBind(const uint8_t* data, size_t size);
// The live block as bytes (empty while nothing is bound).
OnlineSaveBlockBytes OnlineSaveBlockView();

// Account id of the user who created the block (offset 13,472).
uint32_t SaveBlockOwnerId(OnlineSaveBlockBytes block);
// Stage record S (0 to 61): best score of mission 1, and its best time in
// hundredths of a second, (minutes x 60 + seconds) x 100 + hundredths.
int32_t SaveBlockStageScore(OnlineSaveBlockBytes block, int stage);
int32_t SaveBlockStageTime(OnlineSaveBlockBytes block, int stage);
// Story kart record A (character 0) or B (character 5, `which` 1): best time.
int32_t SaveBlockStoryKartTime(OnlineSaveBlockBytes block, int which);
// Kart course record k (0 to 2): best time.
int32_t SaveBlockKartCourseTime(OnlineSaveBlockBytes block, int course);
// Boss-attack record k (0 to 2): best time.
int32_t SaveBlockBossAttackTime(OnlineSaveBlockBytes block, int record);
