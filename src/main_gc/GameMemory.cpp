#include "src/main_gc/GameMemory.h"

#include "platform/memory/DeferredFree.h"
#include "platform/memory/ProcessHeap.h"
#include "src/misc/Diagnostic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Header in front of every table block; the guard word is the table block's first word.
constexpr std::size_t MemHeaderSize = 12;         // size (8) + tag (4), then the guard word
constexpr std::uint32_t MemHeaderTag = 0x4D454D47u; // "GMEM"

struct MemHeaderView {
    std::uint64_t size; // bytes of the table block (guard word included)
    std::uint32_t tag;
};

unsigned char* MemBaseOf(void* tableBlock) {
    return static_cast<unsigned char*>(tableBlock) - MemHeaderSize;
}

[[noreturn]] void MemOutOfMemory(std::size_t size, const char* file, int line) {
    std::fprintf(stderr, "odyssa2: out of memory allocating %zu bytes at %s line %d\n", size,
                 file ? file : "(unknown)", line);
    std::abort();
}

void* MemTableAllocate(std::size_t size, const char* file, int line) {
    // Round the whole block to 16 so the caller's bytes (16 bytes in) stay aligned.
    const std::size_t total = (MemHeaderSize + size + 15) & ~std::size_t{15};
    auto* base = static_cast<unsigned char*>(std::aligned_alloc(16, total ? total : 16));
    if (!base) MemOutOfMemory(size, file, line);
    const MemHeaderView header{size, MemHeaderTag};
    std::memcpy(base, &header.size, sizeof header.size);
    std::memcpy(base + 8, &header.tag, sizeof header.tag);
    return base + MemHeaderSize;
}

void MemTableFree(void* block, const char*, int) {
    if (!block) return;
    DeferredFree(MemBaseOf(block));
}

void* MemTableZeroedAllocate(std::size_t count, std::size_t size) {
    if (size && count > SIZE_MAX / size) MemOutOfMemory(SIZE_MAX, nullptr, 0);
    void* block = MemTableAllocate(count * size, nullptr, 0);
    std::memset(block, 0, count * size);
    return block;
}

std::size_t MemTableBlockSize(const void* block) {
    std::uint64_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(block) - MemHeaderSize, sizeof size);
    return static_cast<std::size_t>(size);
}

void* MemTableReallocate(void* block, std::size_t newSize) {
    void* fresh = MemTableAllocate(newSize, nullptr, 0);
    if (block) {
        // The header knows the old size: copy no more than both blocks hold.
        const std::size_t oldSize = MemTableBlockSize(block);
        std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
        DeferredFree(MemBaseOf(block));
    }
    return fresh;
}

// Frame steps until the free pages are given back (0: nothing asked).
int MemGiveBackIn = 0;

std::uint32_t* MemGuardOf(void* pointer) {
    return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(pointer) - 4);
}

} // namespace

AllocatorTable GameAllocatorTable = {MemTableAllocate, MemTableFree, MemTableZeroedAllocate,
                                     MemTableReallocate};
AllocatorTable* GameAllocator = &GameAllocatorTable;

void GameMemoryInstall() {
    GameAllocator = &GameAllocatorTable;
    ProcessHeapKeepLean();
}

void* MemAlloc(std::size_t size, const char* file, int line) {
    void* block = GameAllocator->allocate(size + 4, file, line);
    if (!block) return nullptr;
    *static_cast<std::uint32_t*>(block) = GuardLive;
    return static_cast<unsigned char*>(block) + 4;
}

void* MemCalloc(std::size_t count, std::size_t size, const char* file, int line) {
    if (size && count > (SIZE_MAX - 4) / size) MemOutOfMemory(SIZE_MAX, file, line);
    void* p = MemAlloc(count * size, file, line);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void MemFree(void* pointer, const char* file, int line) {
    if (!pointer) return;
    std::uint32_t* guard = MemGuardOf(pointer);
    if (*guard == GuardFreed) {
        // Freed twice: queuing it again would release it twice.
        RuntimeDiagnostic("block freed twice at %s line %d", file ? file : "(unknown)", line);
        return;
    }
    *guard = GuardFreed;
    GameAllocator->free(guard, file, line);
}

void* MemRealloc(void* pointer, std::size_t newSize, const char* file, int line) {
    if (!pointer) return MemAlloc(newSize, file, line);
    std::uint32_t* guard = MemGuardOf(pointer);
    void* block = GameAllocator->reallocate(guard, newSize + 4);
    // The old block is queued for release; mark it freed like every other free.
    *guard = GuardFreed;
    if (!block) return nullptr;
    *static_cast<std::uint32_t*>(block) = GuardLive;
    return static_cast<unsigned char*>(block) + 4;
}

std::uint32_t MemGuardWord(const void* pointer) {
    std::uint32_t word = 0;
    std::memcpy(&word, static_cast<const unsigned char*>(pointer) - 4, sizeof word);
    return word;
}

std::size_t MemUsableSize(const void* pointer) {
    return MemTableBlockSize(static_cast<const unsigned char*>(pointer) - 4) - 4;
}

void MemDeferredRelease(int releaseAll) {
    DeferredFreeUpdate(releaseAll);
    if (MemGiveBackIn > 0 && (releaseAll || --MemGiveBackIn == 0)) {
        MemGiveBackIn = 0;
        ProcessHeapGiveBack();
    }
}

// The blocks freed up to now are released within the deferred frames; one
// more step and the last of them is gone.
void MemGiveBackAfterRelease() { MemGiveBackIn = kDeferredFreeFrames + 1; }
