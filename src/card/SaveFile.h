#pragma once
// The save file: a 24,576-byte file with a text header, a picture area and the save
// block at byte 10,304. Written whole to a temporary file that is renamed into place
// (an interrupted write keeps the previous file), read whole, on the main thread.
//
// The save status tells the rest of the game how the last operation went:
// 0 idle or success, 1 busy (a write is scheduled or running), -1 a write failed,
// -2 a read failed.
//
// Public for other subsystems: everything in this header.
#include <cstddef>
#include <cstdint>
#include <string>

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
// 1 when the garden save file exists.
int CardGardenSaveListed(int number);

// Test hook: milliseconds of the indicator's clock (null: the frame timer).
using CardClockFunction = std::uint32_t (*)();
void CardIndicatorSetClock(CardClockFunction clock);
