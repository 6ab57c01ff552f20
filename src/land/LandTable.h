#pragma once
// The land of a stage: the land table found in the data library, the land
// manager task that culls, draws and animates it, the optional block map, and
// the working buffers shared by the land collision, the ground queries and the
// dynamic land registry.
//
// Callers:
//  - stage start: LandManagerInit / LandManagerInitLit with the table from
//    DataDllLookup("objLandTable" + four-digit stage number), then optionally
//    LandBlockMapLoad;
//  - stage initialisation / exit: LandBuffersAlloc / LandBuffersFree;
//  - stage code writes LandBlockMask[screen] and reads LandVisibleBlocks[screen].
//
// The records are native (pointers at native size) in the field order of the
// game's data; the sample data library builds them with this header.
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>

struct Task;
struct TaskWork;
struct KwMotion;
struct TexList;

// LandEntry flag bits.
inline constexpr std::uint32_t LandFlagDrawn = 0x80000000u;
inline constexpr std::uint32_t LandFlagFar = 0x00800000u;
inline constexpr std::uint32_t LandFlagNoFog = 0x00400000u;
inline constexpr std::uint32_t LandFlagNoPointLight = 0x00008000u;
inline constexpr std::uint32_t LandFlagWater = 0x00002002u;   // any of these: water, measured flat
inline constexpr std::uint32_t LandFlagCollide = 0x00002003u; // any of these: takes part in collision
inline constexpr std::uint32_t LandFlagSolid = 0x00000001u;
// Dynamic land only.
inline constexpr std::uint32_t LandFlagRotated = 0x10000000u;
inline constexpr std::uint32_t LandFlagMoving = 0x08000000u;

struct LandEntry {
    KwVector centre;        // bounding sphere, world units
    float radius;
    KwObject* object;       // root of the entry's model tree
    std::uint32_t unused;
    std::uint32_t blockBits; // 0: every block
    std::uint32_t flags;
};

struct LandAnimEntry {
    float frame;
    float speed;    // frames per update
    float endFrame;
    KwObject* object;
    KwMotion* motion;
};

struct LandTable {
    std::int16_t entryCount;
    std::int16_t visibleCount; // negative: every entry drawn and collidable
    std::int16_t unused;
    std::int16_t animCount;
    std::uint16_t attributes;
    std::uint16_t textureLoadCount; // written at run time
    float drawDistance;
    LandEntry* entries;
    LandAnimEntry* animEntries;  // null: none
    const char* textureArchive;  // null: the stage manages the texture list
    TexList* texList;
};

// One row of a stage's block-map colour table: 0x??RRGGBB and the block bits.
struct LandColourRow {
    std::uint32_t colour;
    std::uint32_t blockBits;
};

struct LandBlockMap {
    std::uint8_t* pixels;
    std::uint32_t* palette;   // pairs {colour key, block bits}
    std::int32_t bitsPerPixel; // 1, 4 or 8
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;      // bytes per pixel row as stored (rows padded to 4 bytes)
    std::int32_t paletteCount;
    float originX, originZ;
    float cellX, cellZ;
    std::int32_t present;
};

// One candidate of the land collision: flags, the model-tree root (the cache key)
// and the owning task (null for static land).
struct LandCandidate {
    std::uint32_t flags;
    KwObject* root;
    Task* owner;
};

// One registered dynamic land entry (Parts of the registry are in LandDynamic.h).
struct DynamicLandEntry {
    std::uint32_t flags;
    KwObject* root;
    Task* owner;
};

// Room for one model-tree node lent to an object.
struct MovableLandSlot {
    KwObject node;
};

inline constexpr int LandVisibleMax = 1024;
inline constexpr int LandCandidateMax = 1024;
inline constexpr int LandNearMax = 128;
inline constexpr int DynamicLandMax = 256;
inline constexpr int MovableLandSlotCount = 256;

// ---- Manager state (read by the collision, ground and dynamic land code) ----
extern LandTable* LandCurrentTable;
extern Task* LandManagerTask;
extern TaskWork* LandManagerWork;
extern std::uint32_t LandDrawSwitch;
extern std::uint32_t LandCollisionSwitch;
extern std::uint32_t LandPointLighting;
extern float LandGatherRange;
extern std::uint32_t LandBlockMask[2];
extern std::uint32_t LandVisibleBlocks[2];
extern LandBlockMap LandBlocks;

// Buffers (null until LandBuffersAlloc).
extern LandEntry** LandVisibleList;
extern std::int16_t LandVisibleCount;
extern DynamicLandEntry* LandNearDynamic;
extern std::int16_t LandNearDynamicCount;
extern LandEntry* LandNearStatic;
extern std::int16_t LandNearStaticCount;
extern LandCandidate* LandCandidates;
extern std::int16_t LandCandidateCountValue;
extern DynamicLandEntry* DynamicLandList;
extern std::int16_t DynamicLandCount;
extern MovableLandSlot* MovableLandSlots;
extern std::uint8_t* MovableLandInUse;

void LandBuffersAlloc();
void LandBuffersFree();
void LandStateReset();

std::int32_t LandManagerInit(LandTable* table);
std::int32_t LandManagerInitLit(LandTable* table);
std::int32_t LandManagerKill();
void LandManager(Task* task);
void LandManagerDisplay(Task* task);
void LandManagerDisplaySorted(Task* task);
void LandManagerDestructor(Task* task);

// Culls the current table for one screen into the visible list.
void LandCull(int screen);
void LandDrawVisible();
void LandDrawAnimated();

// Loads "name.prs" (or the plain file) as the block map; 1 loaded, 0 not. The colour
// table has rowCount rows: a palette colour is matched against at most that many
// (and at most the palette's count), so a file cannot make the search run past it.
std::int32_t LandBlockMapLoad(const char* fileName, const LandColourRow* colours, int rowCount,
                              const KwVector* origin, const KwVector* cellSize);
// As LandBlockMapLoad, from a bitmap already in memory.
std::int32_t LandBlockMapFromImage(const std::uint8_t* image, std::size_t size, const LandColourRow* colours,
                                   int rowCount, const KwVector* origin, const KwVector* cellSize);
void LandBlockMapFree();
std::uint32_t LandBlockLookup(std::uint32_t fallback, float x, float z);

// "objLandTable" + four-digit number, looked up in the data library (null: none).
LandTable* LandTableLookup(int stage);
