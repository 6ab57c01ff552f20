#pragma once
// Resident memory of the test process, and whether the heap's own release of
// memory can be watched at all (the sanitizer's allocator keeps freed blocks
// in its quarantine, so what a free gives back never shows there).
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace odytest {

// Resident memory now, in KiB (-1 when it cannot be read).
inline long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapReleaseVisible = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapReleaseVisible = false;
#else
constexpr bool kHeapReleaseVisible = true;
#endif
#else
constexpr bool kHeapReleaseVisible = true;
#endif

// The last block touched: seen from outside, so the compiler can neither
// drop the filling nor a whole allocation that is freed where it was made.
inline void* volatile TouchedBlockSeen = nullptr;

// Fills a fresh block so that every page of it is resident.
inline void* TouchedBlock(void* block, std::size_t size) {
    TouchedBlockSeen = block;
    if (block) std::memset(block, 0x5A, size);
    return TouchedBlockSeen;
}

} // namespace odytest
