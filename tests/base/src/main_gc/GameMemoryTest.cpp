#include "platform/memory/DeferredFree.h"
#include "platform/memory/ProcessHeap.h"
#include "src/main_gc/GameMemory.h"
#include "tests/support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class GameMemory : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        MemDeferredRelease(1);
    }
    void TearDown() override { MemDeferredRelease(1); }
};

TEST_F(GameMemory, BlocksAreGuardedAlignedAndSized) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{48}, std::size_t{24576}}) {
        void* p = MemAlloc(size, "..\\..\\src\\main_gc.c", 2091);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        EXPECT_EQ(MemGuardWord(p), GuardLive);
        EXPECT_EQ(MemUsableSize(p), size);
        MemFree(p, "test", 1);
        EXPECT_EQ(MemGuardWord(p), GuardFreed);
    }
    auto* z = static_cast<unsigned char*>(MemCalloc(33, 3, "test", 2));
    for (int i = 0; i < 99; ++i) ASSERT_EQ(z[i], 0);
    MemFree(z, "test", 3);
}

TEST_F(GameMemory, FreedBlockStaysReadableForTenFrames) {
    auto* p = static_cast<std::uint32_t*>(MemAlloc(64, "test", 1));
    p[3] = 0xCAFEF00Du;
    MemFree(p, "test", 2);
    auto* q = MemAlloc(16, "test", 3);
    MemFree(q, "test", 4); // freed in the same frame: released together
    EXPECT_EQ(DeferredFreeCount(), 2);
    for (int frame = 1; frame < 10; ++frame) {
        MemDeferredRelease(0);
        ASSERT_EQ(DeferredFreeCount(), 2) << "frame " << frame;
        EXPECT_EQ(p[3], 0xCAFEF00Du);
    }
    MemDeferredRelease(0);
    EXPECT_EQ(DeferredFreeCount(), 0);
}

TEST_F(GameMemory, ReleaseAllEmptiesTheListAtOnce) {
    for (int i = 0; i < 5; ++i) MemFree(MemAlloc(8, "test", i), "test", i);
    MemDeferredRelease(1);
    EXPECT_EQ(DeferredFreeCount(), 0);
}

TEST_F(GameMemory, ReallocationCopiesWhatBothBlocksHold) {
    auto* p = static_cast<unsigned char*>(MemAlloc(8, "test", 1));
    std::memcpy(p, "ABCDEFGH", 8);
    auto* grown = static_cast<unsigned char*>(MemRealloc(p, 4096, "test", 2));
    EXPECT_EQ(MemGuardWord(p), GuardFreed);
    EXPECT_EQ(MemGuardWord(grown), GuardLive);
    EXPECT_EQ(MemUsableSize(grown), 4096u);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    auto* shrunk = static_cast<unsigned char*>(MemRealloc(grown, 3, "test", 3));
    EXPECT_EQ(std::memcmp(shrunk, "ABC", 3), 0);
    EXPECT_EQ(DeferredFreeCount(), 2);
    MemFree(shrunk, "test", 4);

    // The table slot itself knows the old size from the header as well.
    void* block = GameAllocator->allocate(4, "test", 5);
    std::memcpy(block, "wxyz", 4);
    void* bigger = GameAllocator->reallocate(block, 1 << 16);
    EXPECT_EQ(std::memcmp(bigger, "wxyz", 4), 0);
    GameAllocator->free(bigger, "test", 6);
}

// A mode's records freed at its cleanup go back to the system once their
// deferred frames have run, though blocks of the next mode sit above them:
// the heap does not keep the largest mode's memory for the rest of the run.
TEST_F(GameMemory, AModesFreedBlocksGoBackOnceTheirFramesHaveRun) {
    if (!odytest::kHeapReleaseVisible) GTEST_SKIP() << "the sanitizer's allocator keeps what is freed";
    std::vector<void*> records;
    records.reserve(25000);
    // What earlier tests freed goes back first: the records must not land in
    // memory that is resident already.
    ProcessHeapGiveBack();
    const long before = odytest::ResidentKiB();
    for (int i = 0; i < 25000; ++i) records.push_back(odytest::TouchedBlock(GAME_ALLOC(400), 400));
    // The next mode's blocks: small ones come from free space lower down,
    // until one lands above every record, where the heap cannot shrink past it.
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    std::uintptr_t highest = 0;
    for (void* record : records) highest = std::max(highest, address(record));
    std::vector<void*> nextMode;
    while (nextMode.empty() || address(nextMode.back()) < highest) nextMode.push_back(GAME_ALLOC(64));
    ASSERT_GT(odytest::ResidentKiB() - before, 8 * 1024) << "the records did not become resident";
    for (void* record : records) GAME_FREE(record);
    MemGiveBackAfterRelease();
    for (int frame = 0; frame <= kDeferredFreeFrames; ++frame) MemDeferredRelease(0);
    EXPECT_EQ(DeferredFreeCount(), 0);
    EXPECT_LT(odytest::ResidentKiB() - before, 2 * 1024);
    for (void* block : nextMode) GAME_FREE(block);
}

} // namespace
