#include "platform/memory/ProcessHeap.h"

#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// The start-up's pattern: one big buffer (a file read whole) freed again. Left
// to the C library, freeing it raises the threshold for mapped blocks to its
// size, and the free memory kept at the top of the heap to twice that.
void BigBufferUsedAndFreed() {
    std::free(odytest::TouchedBlock(std::malloc(24 * kMiB), 24 * kMiB));
}

// A mode's pictures (blocks of a few hundred KiB, 16 MiB in all) loaded after
// that buffer and freed again. The exit code tells what stayed resident: 0
// under 2 MiB, 1 more, 2 the pictures never became resident.
[[noreturn]] void LoadFreedAfterABigBuffer() {
    ProcessHeapKeepLean();
    BigBufferUsedAndFreed();
    std::vector<void*> blocks;
    blocks.reserve(64);
    const long before = odytest::ResidentKiB();
    for (int i = 0; i < 64; ++i) blocks.push_back(odytest::TouchedBlock(std::malloc(256 * kKiB), 256 * kKiB));
    if (odytest::ResidentKiB() - before < 15 * 1024) std::_Exit(2);
    for (void* block : blocks) std::free(block);
    std::_Exit(odytest::ResidentKiB() - before < 2 * 1024 ? 0 : 1);
}

// Freed pictures give their memory back by themselves: without that, the
// title's menus, loaded and left at every game over, left the process some
// 20 MB larger. It runs in a fresh process (the test program started again
// for it alone), whose heap no earlier test has left free space in.
TEST(ProcessHeap, FreedPicturesLeaveNothingResidentAfterABigBuffer) {
    if (!odytest::kHeapReleaseVisible) GTEST_SKIP() << "the sanitizer's allocator keeps what is freed";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadFreedAfterABigBuffer(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
