#pragma once
// Object placement from set files.
//
// A stage's set files list every placed object: which row of the stage's object
// list, where, turned how, with three parameters. The module loads them
// (SetFileLoad / SetFileRead), hands its ObjectList and the loaded SetFile to
// SetObjectInit, and the level-0 task "SetObject" then creates the placed objects
// as players come near. Placed objects end themselves with ObjectRangeCheck when
// nobody is near; their status record remembers what has to survive.
//
// Stage flow entry points (plain functions): SetObjectInit + SetStatusRearm at
// stage start, SetStatusRestart / SetStatusRestartKeep at a restart from the start
// or from a save point, SetRingTotalCount with the stage-start flags, SetObjectKill
// and SetFileFree at stage end.
#include "src/set/SetStatus.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

// One placement row, decoded from the file's big-endian 32-byte row.
struct SetEntry {
    std::uint16_t id;  // bits 0-14: row of the object list; bit 15 is not part of it
    std::int16_t rotX, rotY, rotZ;
    float pos[3];
    float param[3];    // scale or three placement parameters
};
static_assert(sizeof(SetEntry) == 32, "a placement row is 32 bytes");

// The loaded pair of set files: the "_s" rows followed by the "_u" rows, room for
// at least `capacity` rows (the rest zeroed). One game block; SetFileFree frees it.
struct SetFile {
    std::uint32_t count;    // rows in use
    std::uint32_t capacity; // rows of room
    SetEntry* entries;      // inside the same block
};

constexpr std::size_t SetFileHeaderSize = 32;
constexpr std::size_t SetFileRowSize = 32;

// The row kinds of a module's object list.
struct ObjectListRow {
    std::uint8_t workFlags;   // TaskWith... flags of the created task
    std::uint8_t level;       // task level (2 in every list)
    std::uint16_t clipFlags;  // ObjectClip...
    float spawnDistSq;        // with ObjectClipOwnDistance
    TaskFunc init;            // the task's first exec
    const char* name;
};

struct ObjectList {
    std::uint32_t count;
    const ObjectListRow* rows;
};

enum : std::uint16_t {
    ObjectClipOwnDistance = 0x1, // spawn within spawnDistSq
    ObjectClipAlways = 0x2,      // no range test, never despawned by range
    ObjectClipFirstPass = 0x4,   // no range test in the first pass after a start or restart
    ObjectClipRingClass = 0x70,  // 0x10, 0x20, 0x30: ring total classes
    ObjectClipGemPiece = 0x80,
};

// A transform an object saves across its despawn (attached with flag 0x0002).
struct SetSavedTransform {
    std::int32_t rotation[3];
    float position[3];
    float scale[3];
};

constexpr int SetStatusTableSize = 1536;
constexpr int SetStatusMaxInUse = 1535;

// Placement state.
extern SetStatus SetStatusTable[SetStatusTableSize];
extern std::int16_t SetStatusCount;
extern const ObjectList* SetObjectListCurrent;
extern SetFile* SetFileCurrent;
extern Task* SetObjectTask;
extern std::uint8_t SetFirstPassDone; // 0 until the first spawn pass after a start or restart

// ---- Loading ---------------------------------------------------------------------
// base null: "set%04d" of the stage number; the two-player and hard-mission
// variants fall back to the plain names. Null when a file is missing.
SetFile* SetFileLoad(const char* base, std::uint32_t capacity);
SetFile* SetFileRead(std::uint32_t capacity, const char* nameS, const char* nameU);
// Decodes a file pair from memory (the "_u" file may be null). Null on no memory.
// nameS and nameU name the files in the diagnostics of damaged data.
SetFile* SetFileDecode(std::uint32_t capacity, const std::uint8_t* fileS, std::size_t sizeS,
                       const std::uint8_t* fileU, std::size_t sizeU, const char* nameS = "_s",
                       const char* nameU = "_u");
void SetFileFree(SetFile* file);

// ---- Placement -------------------------------------------------------------------
int SetObjectInit(const ObjectList* list, SetFile* file);
void SetObjectKill();
// The exec of the SetObject task (one spawn pass while its mode is 1).
void SetObjectExec(Task* task);

int ObjectRangeCheck(Task* task, float rangeSq);
int ObjectRangeCheckDefault(Task* task);
void ObjectDeletePermanent(Task* task);
int ObjectSetState(Task* task);

void SetStatusRearm();
void SetStatusRestart();
void SetStatusRestartKeep();
void SetRingTotalCount();
