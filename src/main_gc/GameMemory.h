#pragma once
// Game memory: the allocator table every game allocation goes through.
//
// A game block is a guarded block: a 32-bit guard word in front of the caller's
// bytes, 0x12345678 while live and 0x89ABCDEF once freed. Frees are deferred:
// the block stays allocated and readable for ten frames (the task system and
// any code that reads a just-freed record rely on that).
//
// In this build each block also carries a small header in front of the guard
// word with the block's size, and the caller's bytes are 16-byte aligned:
//
//   [u64 size of the table block][u32 header tag][u32 guard] [caller's bytes ...]
//                                                 ^ table block  ^ MemAlloc result
//
// The table's slots work on "table blocks" (the address of the guard word), as
// the game's inline call sites do: allocate size + 4, write the guard into the
// first word, use the bytes behind it; to free, step back four bytes, write the
// freed guard and pass the table block to slot 1. MemAlloc/MemCalloc/MemFree
// do those steps.
#include <cstddef>
#include <cstdint>

struct AllocatorTable {
    void* (*allocate)(std::size_t size, const char* file, int line);
    void (*free)(void* block, const char* file, int line);
    void* (*zeroedAllocate)(std::size_t count, std::size_t size);
    void* (*reallocate)(void* block, std::size_t newSize);
};

constexpr std::uint32_t GuardLive = 0x12345678u;
constexpr std::uint32_t GuardFreed = 0x89ABCDEFu;

// The one pointer the game reaches its heap through; GameMemoryInstall points it at
// the game's own table.
extern AllocatorTable* GameAllocator;
extern AllocatorTable GameAllocatorTable;
void GameMemoryInstall();

// Guarded allocation (size bytes for the caller), zeroed guarded allocation, free.
// Freeing a block whose guard already reads freed is refused with a diagnostic.
void* MemAlloc(std::size_t size, const char* file, int line);
void* MemCalloc(std::size_t count, std::size_t size, const char* file, int line);
void MemFree(void* pointer, const char* file, int line);
// Guarded reallocation: a new live block with the old contents (the smaller of the
// two sizes); the old block is freed (deferred). A null pointer allocates.
void* MemRealloc(void* pointer, std::size_t newSize, const char* file, int line);

// The guard word in front of a MemAlloc block.
std::uint32_t MemGuardWord(const void* pointer);
// The usable size the caller asked for.
std::size_t MemUsableSize(const void* pointer);

// Per-frame release of deferred frees (0: one frame step; non-zero: release all).
void MemDeferredRelease(int releaseAll);
// Asked when a mode has let go of its memory (the mode cleanup): once the
// blocks it freed have waited out their frames, the free pages go back to the
// system, so a game over, the title and the next stage leave the process no
// larger than before. GameMemoryInstall fixes the heap's thresholds for the
// same reason (platform/memory/ProcessHeap.h).
void MemGiveBackAfterRelease();

// Allocation with the caller's file and line.
#define GAME_ALLOC(size) MemAlloc((size), __FILE__, __LINE__)
#define GAME_CALLOC(count, size) MemCalloc((count), (size), __FILE__, __LINE__)
#define GAME_FREE(pointer) MemFree((pointer), __FILE__, __LINE__)
