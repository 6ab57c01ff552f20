#include "platform/memory/ProcessHeap.h"

#include <malloc.h>

namespace {

// The library's own starting values, kept fixed: blocks from 128 KiB up are
// mapped, and more than 1 MiB free at the top of the heap is returned. No
// block that size is allocated every frame, so mapping them costs nothing
// in play.
constexpr int kProcessHeapMapFrom = 128 * 1024;
constexpr int kProcessHeapTrimAbove = 1024 * 1024;

} // namespace

void ProcessHeapKeepLean() {
#if defined(__GLIBC__)
    // Setting either value also stops the library from raising them itself.
    mallopt(M_MMAP_THRESHOLD, kProcessHeapMapFrom);
    mallopt(M_TRIM_THRESHOLD, kProcessHeapTrimAbove);
#endif
}

void ProcessHeapGiveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
