#pragma once
// The save block: all progress of the action game in one record, kept in memory
// for the whole run and stored inside the save file (SaveFile.h).
//
// The record is native; SaveBlockEncode / SaveBlockDecode turn it into and out of
// its 13,476 little-endian bytes at the fixed offsets of the file layout (the
// checksum first: the sum of the unsigned bytes 4 to 13,475).
//
// Public for other subsystems: everything in this header.
#include <cstddef>
#include <cstdint>

constexpr std::size_t SaveBlockSize = 13476;
constexpr int SaveStageRecordCount = 62;
constexpr int SaveEventFlagCount = 610;
constexpr int SavePersistentStateSize = 512;
constexpr int SaveAwardFlagCount = 13;
constexpr int SaveEmblemMax = 180;

// One entry of a mission's three best lists (each list sorted on its own).
struct StageRecordEntry {
    std::int16_t rings;
    std::int32_t score;
    std::uint8_t minutes, seconds, hundredths;
};

struct StageRecord {
    std::uint8_t grade[5];       // 0 not cleared, 1..5 rank E..A
    std::uint16_t playCount[5];
    StageRecordEntry best[5][3]; // per mission, three entries
};

struct KartCourseEntry {
    std::int8_t minutes, seconds, hundredths;
    std::uint8_t character;
};

struct KartCourseRecord {
    KartCourseEntry best[3];
    std::uint8_t emblem;
};

struct SaveBlock {
    std::uint32_t checksum;
    std::uint32_t dataIdentity;
    std::uint8_t mono;
    std::int8_t textLanguage;
    std::uint8_t voiceLanguage;
    std::uint8_t storyProgress[3];
    std::uint8_t emblemCount;
    std::uint8_t vibration;
    std::uint8_t lastCharacter;
    std::uint8_t lastStage;
    std::int8_t menuTheme;
    std::int16_t lives[2];
    std::int16_t twoPlayerWins[2];
    std::uint32_t emblemScreenValue;   // carried for the emblem results screen
    std::uint32_t playTimeUntilAll;    // logic updates while below 180 emblems
    std::uint32_t totalPlayTime;
    std::uint32_t ringTotal;
    std::uint32_t saveCount;
    StageRecord stages[SaveStageRecordCount];
    KartCourseRecord kartCourses[3];
    StageRecord bossSeries[3];
    std::uint8_t gardenEmblems[5];
    std::uint8_t characterFlags[8];
    std::uint8_t moreEmblems[4];
    std::uint8_t gardenFlags[2];
    std::uint8_t persistentState[SavePersistentStateSize];
    std::uint8_t eventFlagBits[84];
    std::uint8_t awardFlags[SaveAwardFlagCount];
    std::uint8_t twoPlayerMarks[3];
    std::uint32_t owner;
};

// Byte offsets of the encoded block.
namespace SaveOffset {
constexpr std::size_t Checksum = 0, DataIdentity = 4, Mono = 8, TextLanguage = 9, VoiceLanguage = 10,
                      StoryProgress = 11, EmblemCount = 14, Vibration = 15, LastCharacter = 16, LastStage = 17,
                      MenuTheme = 19, Lives = 28, TwoPlayerWins = 32, EmblemScreenValue = 36,
                      PlayTimeUntilAll = 40, TotalPlayTime = 44, RingTotal = 48, SaveCount = 52,
                      StageRecords = 56, StageRecordSize = 196, KartCourses = 12208, KartCourseSize = 13,
                      BossSeries = 12248, GardenEmblems = 12836, CharacterFlags = 12841, MoreEmblems = 12849,
                      GardenFlags = 12853, PersistentState = 12855, EventFlags = 13367, AwardFlags = 13453,
                      TwoPlayerMarks = 13466, Owner = 13472;
} // namespace SaveOffset

// Encodes the record (its checksum field as it stands) into SaveBlockSize bytes.
void SaveBlockEncode(const SaveBlock& block, std::uint8_t* out);
// Decodes SaveBlockSize bytes; false when fewer bytes are given.
bool SaveBlockDecode(const std::uint8_t* bytes, std::size_t size, SaveBlock& out);
// The sum of the unsigned bytes 4 to the end of an encoded block.
std::uint32_t SaveBlockChecksumOf(const std::uint8_t* bytes);
// The checksum of the record's encoding.
std::uint32_t SaveBlockChecksum(const SaveBlock& block);
// Values that index tables brought back into range (story progress, menu theme,
// languages, emblem count, grades). True when anything was changed.
bool SaveBlockClamp(SaveBlock& block);

// The live block, the last saved or loaded copy, the copy saved before that and the
// scratch copy used around writes and by SaveBlockCapture / SaveBlockRestore.
extern SaveBlock SaveBlockLive;
extern SaveBlock SaveBlockLastSaved;
extern SaveBlock SaveBlockPrevious;
extern SaveBlock SaveBlockScratch;

extern std::uint32_t SaveCount;
extern std::uint32_t SaveDataIdentity;
extern std::uint16_t EmblemCountShown;  // the count the menus show
extern std::int8_t MenuTheme;           // 0..10
extern std::uint8_t AwardQueue[4];      // award ids for the award screen; 0 = none
extern std::uint8_t AwardPending;
// The two players' total match wins (0..999): the stage clear adds a won match, the
// save carries them in the block's header.
extern std::int32_t TwoPlayerMatchWins[2];

// Both two-player marks of a pair of stages in the live block (pair 0: stages 30
// and 40; 1: 59 and 44; 2: 55 and 56).
bool TwoPlayerMarksBoth(int pair);

// Record number of a stage (-1: none): 33..38 share 34; kart stage 70 uses 60,
// or 61 when player 1 is character 5.
int SaveRecordOfStage(int stage, int player1Character);

int SaveGameBuild();
int SaveGameAtPoint();
int SaveGameAfterResult(std::int32_t delayed);
// Reads the save file of the current path; 1 loaded, 0 the read failed, 2 no usable
// data. The live block changes only when the file's block is whole and its checksum
// matches. Flags: bit 0 header settings kept, bit 1 persistent state kept, bit 2
// event flags kept.
int SaveBlockApply(std::uint32_t flags);
void SaveBlockCapture();
void SaveBlockRestore();
void SaveBlockNew();
int StageRecordUpdate(std::int32_t score);
extern std::int32_t KartCourseNumber; // the current kart course, 0..2
void KartCourseRecordInsert(int minutes, int seconds, int hundredths);
void BossRecordInsert(int record, int minutes, int seconds, int hundredths);
bool MissionsAllA(int record);
bool KartMissionsAllA(int character);
bool MissionsAllCleared(int record);
void EmblemCount();
void SaveAchievementsCheck();
void SaveBlockCompleteAll();

// The stage flow's counters of the block.
void PlayCounterAdd();  // one-player load: the stage's play counter of the current mission
void PlayTimeAdd();     // each play frame: the two play-time counters
// The live block back to zeros (a new game of the front end).
void SaveBlockReset();

// Re-encodes the live block into the bytes the online services read.
void SaveBlockPublish();
