#pragma once
// The save data, as other subsystems see it: the save block and its files.

#include <cstddef>
#include <cstdint>
#include <string>

// The save block: all progress of the action game in one record, kept in memory
// for the whole run and stored inside the save file (below).
//
// The record is native; SaveBlockEncode / SaveBlockDecode turn it into and out of
// its 13,476 little-endian bytes at the fixed offsets of the file layout (the
// checksum first: the sum of the unsigned bytes 4 to 13,475).
//
// Public for other subsystems: everything in this header.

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

// The save file: a 24,576-byte file with a text header, a picture area and the save
// block at byte 10,304. Written whole to a temporary file that is renamed into place
// (an interrupted write keeps the previous file), read whole, on the main thread.
//
// The save status tells the rest of the game how the last operation went:
// 0 idle or success, 1 busy (a write is scheduled or running), -1 a write failed,
// -2 a read failed.
//
// Public for other subsystems: everything in this header.

struct Task;

constexpr std::size_t SaveFileSize = 24576;
constexpr std::size_t SaveFileBlockOffset = 10304;
constexpr std::size_t SaveFileHeaderSize = 64;
// Frames a delayed write waits: it writes at its task's 62nd run.
constexpr int SaveDelayedWriteFrames = 61;

struct CardSlot {
    std::int32_t state;
    std::int32_t operation; // 0 none, 1 writing / written, 2 reading, 4 delayed write pending
    std::int32_t counter1;
    std::int32_t counter2;
};

struct CardSlotStatusRecord {
    std::int32_t zero0, zero1, counter1, counter2, state;
};

extern CardSlot CardSlots[2];
extern std::int32_t SaveSlotSelected;   // -1 none, -2 new data chosen on the file select
extern const char* SavePath;            // the path the writers and the reader use
extern std::int8_t SaveStatus;
// 1 while the garden stage runs on a garden file its load created, 0 when it read one.
extern std::int32_t GardenNewFileFlag;
extern std::uint8_t SaveRetryFlag;
// The save messages of the in-game state machine: their sub-state (4 and above: a
// save failed and waits for its question; 5 a retry was asked; 7 the retry question)
// and the card slot of the failed operation (-2 or -1: none).
extern std::uint8_t SaveSubState;
extern std::int32_t CardResult;
extern std::uint8_t SaveRevertOnFailure;
extern Task* CardIndicatorTask;

// "./resource/gd_PC/SAVEDATA/TAVIK2B__S%02d" and "...__D%02d" with the file number.
void SaveFileName(int number);
void SaveFileNameD(int number);
const char* SaveFilePathS();
const char* SaveFilePathD();

// The whole file image of a block (header in the picture language, zero picture area).
void SaveFileImageBuild(const std::uint8_t* block, std::uint8_t* image);

// Direct write: 0, or -1 with status -1 (also when the file cannot be created).
int SaveFileWrite(int slot, const char* path, const std::uint8_t* block);
// Schedules a write 61 frames later of this block to this path: each call keeps its
// own image and path, however many are pending. 0 scheduled, -1 failed (status -1).
int SaveFileWriteDelayed(int slot, const char* path, const std::uint8_t* block);
// Writes every pending delayed write now, oldest first, and closes each as its task
// would. The stage teardown and the shut-down call it; nothing is lost by quitting.
void SaveFileFlushPending();
int SaveFilePendingCount();
// Reads the save block bytes (SaveBlockSize) into `destination`; 0, or -1 (no file
// or a failed read: status -2 for the latter).
int SaveFileRead(int slot, const char* path, std::uint8_t* destination);
// There is no memory-card system to reset: -1, nothing changed.
int CardSlotReset(int slot);
void CardSlotEnd(int slot);
void CardSlotEndQuiet(int slot);
int CardSlotStatus(CardSlotStatusRecord* out, int slot);
// Frees the indicator task and clears both slots' state. Pending writes are flushed.
void CardSystemEnd();
// The save indicator task (level 0), when missing.
void CardIndicatorCreate();
void CardIndicatorShow(int status);
// An exec that ends its task on the following update (the card operation's
// closing task; objects that must stay drawn one more update reuse it).
void CardCloseOperationExec(Task* task);
// 1 when the garden save file exists.
int CardGardenSaveListed(int number);

// Test hook: milliseconds of the indicator's clock (null: the frame timer).
using CardClockFunction = std::uint32_t (*)();
void CardIndicatorSetClock(CardClockFunction clock);
