#include "platform/memory/ProcessHeap.h"

#include <malloc.h>

namespace {

// Blocks from 128 KiB up (the library's own starting value) are mapped; no
// block that size is allocated every frame, so mapping them costs nothing in
// play. The top of the heap is given back once more than 8 MiB of it is free,
// and grows 2 MiB at a time: the software GL driver's shader compiler takes
// and frees megabytes in turns, and with a 1 MiB mark the top went back to
// the system and was taken again (each time faulted in afresh) twice as
// often as with no fixed marks while the GL start-up compiled its shaders.
// The mode cleanup's give-back returns the rest of the top.
constexpr int kProcessHeapMapFrom = 128 * 1024;
constexpr int kProcessHeapTrimAbove = 8 * 1024 * 1024;
constexpr int kProcessHeapGrowBy = 2 * 1024 * 1024;

} // namespace

void ProcessHeapKeepLean() {
#if defined(__GLIBC__)
    // Setting either value also stops the library from raising them itself.
    mallopt(M_MMAP_THRESHOLD, kProcessHeapMapFrom);
    mallopt(M_TRIM_THRESHOLD, kProcessHeapTrimAbove);
    mallopt(M_TOP_PAD, kProcessHeapGrowBy);
#endif
}

void ProcessHeapGiveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
