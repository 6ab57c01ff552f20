#pragma once
// The game allocator refusing one kind of block while a piece of code runs:
// the blocks of one size asked for by one source file (the allocator's own
// header of 4 bytes included), everything else served as usual.
#include "src/main_gc/GameMemory.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace odytest {

inline void WithRefusedAllocation(const char* file, std::size_t size, const std::function<void()>& run) {
    static const char* refusedFile;
    static std::size_t refusedSize;
    refusedFile = file;
    refusedSize = size;
    AllocatorTable refusing = GameAllocatorTable;
    refusing.allocate = [](std::size_t bytes, const char* from, int line) -> void* {
        if (bytes == refusedSize + 4 && from && std::strstr(from, refusedFile)) return nullptr;
        return GameAllocatorTable.allocate(bytes, from, line);
    };
    GameAllocator = &refusing;
    run();
    GameAllocator = &GameAllocatorTable;
}

} // namespace odytest
