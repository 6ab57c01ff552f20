#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/memory/DeferredFree.h"

namespace {

std::vector<void*> gDeferredFreeTestFreed;

void DeferredFreeTestRecord(void* block) { gDeferredFreeTestFreed.push_back(block); }

} // namespace

class DeferredFreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeferredFreeUpdate(1);
        gDeferredFreeTestFreed.clear();
    }
    void TearDown() override { DeferredFreeUpdate(1); }
    static void* Tag(int n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + n)); }
};

TEST_F(DeferredFreeTest, BlockIsFreedOnTheTenthStep) {
    DeferredFreeWith(Tag(1), DeferredFreeTestRecord);
    for (int step = 1; step < kDeferredFreeFrames; ++step) {
        DeferredFreeUpdate(0);
        EXPECT_TRUE(gDeferredFreeTestFreed.empty()) << "step " << step;
    }
    DeferredFreeUpdate(0);
    ASSERT_EQ(gDeferredFreeTestFreed.size(), 1u);
    EXPECT_EQ(gDeferredFreeTestFreed[0], Tag(1));
    EXPECT_EQ(DeferredFreeCount(), 0);
}

TEST_F(DeferredFreeTest, BlocksOfOneFrameGoTogetherAndLaterOnesWait) {
    for (int i = 0; i < 3; ++i) DeferredFreeWith(Tag(i), DeferredFreeTestRecord);
    DeferredFreeUpdate(0);
    DeferredFreeWith(Tag(10), DeferredFreeTestRecord); // one frame younger
    for (int step = 2; step <= 10; ++step) DeferredFreeUpdate(0);
    ASSERT_EQ(gDeferredFreeTestFreed.size(), 3u);
    // Newest first, in list order.
    EXPECT_EQ(gDeferredFreeTestFreed[0], Tag(2));
    EXPECT_EQ(gDeferredFreeTestFreed[2], Tag(0));
    EXPECT_EQ(DeferredFreeCount(), 1);
    DeferredFreeUpdate(0);
    ASSERT_EQ(gDeferredFreeTestFreed.size(), 4u);
    EXPECT_EQ(gDeferredFreeTestFreed[3], Tag(10));
}

TEST_F(DeferredFreeTest, ReleaseAllFreesEverythingWhateverItsCount) {
    DeferredFreeWith(Tag(1), DeferredFreeTestRecord);
    DeferredFreeUpdate(0);
    DeferredFreeWith(Tag(2), DeferredFreeTestRecord);
    DeferredFreeWith(nullptr, DeferredFreeTestRecord); // null is queued like any block
    EXPECT_EQ(DeferredFreeCount(), 3);
    DeferredFreeUpdate(1);
    EXPECT_EQ(gDeferredFreeTestFreed.size(), 3u);
    EXPECT_EQ(DeferredFreeCount(), 0);
    DeferredFreeUpdate(0); // an empty list is fine
    DeferredFreeUpdate(1);
}

TEST_F(DeferredFreeTest, MallocBlocksAreFreed) {
    // Run under the sanitizer build this shows the blocks are really freed.
    DeferredFree(std::malloc(64));
    DeferredFree(nullptr);
    for (int step = 0; step < kDeferredFreeFrames; ++step) DeferredFreeUpdate(0);
    EXPECT_EQ(DeferredFreeCount(), 0);
}

namespace {

int gDeferredFreeTestStep = 0;
std::vector<std::pair<void*, int>> gDeferredFreeTestFreedAt;

void DeferredFreeTestRecordStep(void* block) { gDeferredFreeTestFreedAt.push_back({block, gDeferredFreeTestStep}); }

// Queues its block once more when freed the first time (as a release that hands on
// memory of its own would).
void DeferredFreeTestRequeue(void* block) {
    DeferredFreeTestRecordStep(block);
    if (gDeferredFreeTestFreedAt.size() == 1) DeferredFreeWith(block, DeferredFreeTestRecordStep);
}

} // namespace

TEST_F(DeferredFreeTest, EveryBlockWaitsItsTenStepsAcrossManyFramesAndRequeues) {
    // Blocks queued on each of 25 frames (frame f queues f % 3 blocks), nodes reused
    // as earlier ones are spent: each is freed on the tenth step after its own frame.
    gDeferredFreeTestFreedAt.clear();
    std::vector<std::pair<void*, int>> queuedAt;
    for (gDeferredFreeTestStep = 0; gDeferredFreeTestStep < 40; ++gDeferredFreeTestStep) {
        if (gDeferredFreeTestStep > 0) DeferredFreeUpdate(0);
        if (gDeferredFreeTestStep >= 25) continue;
        for (int i = 0; i < gDeferredFreeTestStep % 3; ++i) {
            void* tag = Tag(gDeferredFreeTestStep * 4 + i);
            DeferredFreeWith(tag, DeferredFreeTestRecordStep);
            queuedAt.push_back({tag, gDeferredFreeTestStep});
        }
    }
    ASSERT_EQ(gDeferredFreeTestFreedAt.size(), queuedAt.size());
    for (const auto& [tag, frame] : queuedAt) {
        bool found = false;
        for (const auto& [freed, step] : gDeferredFreeTestFreedAt)
            if (freed == tag) {
                found = true;
                EXPECT_EQ(step, frame + kDeferredFreeFrames) << tag;
            }
        EXPECT_TRUE(found) << tag;
    }
    EXPECT_EQ(DeferredFreeCount(), 0);

    // A block queued again while its release runs waits the full count once more.
    gDeferredFreeTestFreedAt.clear();
    gDeferredFreeTestStep = 0;
    DeferredFreeWith(Tag(99), DeferredFreeTestRequeue);
    for (gDeferredFreeTestStep = 1; gDeferredFreeTestStep <= 2 * kDeferredFreeFrames; ++gDeferredFreeTestStep)
        DeferredFreeUpdate(0);
    ASSERT_EQ(gDeferredFreeTestFreedAt.size(), 2u);
    EXPECT_EQ(gDeferredFreeTestFreedAt[0].second, kDeferredFreeFrames);
    EXPECT_EQ(gDeferredFreeTestFreedAt[1].second, 2 * kDeferredFreeFrames);
    EXPECT_EQ(DeferredFreeCount(), 0);
}
