// The linked platform's countdown, fade and bob, and the linked item box and
// spring markers making their child once the link is active.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/land/Land.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// The land buffers exist before any platform is placed, and on the way out the world is reset
// before they are freed, so no platform outlives the memory its land is kept in. StageOnceFlags
// holds one bit for each link and would otherwise carry a played link into the next test.
class LinkedPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
        StageOnceFlags = 0;
    }
    void TearDown() override {
        ResetWorld();
        LandBuffersFree();
        StageOnceFlags = 0;
    }
    // Frames until the platform leaves its sub-mode (at most `limit`).
    static int FramesIn(Task* platform, std::uint8_t subMode, int limit) {
        int n = 0;
        while (platform->work->subMode == subMode && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
};

// The countdown is 0.8 frames for each unit of distance: 25 gives 20 and 100 gives 80, while 300
// would give 240 and is held at 160.
TEST_F(LinkedPlatformTest, CountdownsGrowWithDistanceUpTo160) {
    for (const auto& [distance, frames] : {std::pair{300.0f, 160}, std::pair{100.0f, 80}, std::pair{0.0f, 0},
                                          std::pair{25.0f, 20}})
        EXPECT_EQ(LinkedPlatformCountdown(distance), frames) << distance;
}

TEST_F(LinkedPlatformTest, HiddenUntilPlayedThenCountsDownFadesInAndStaysSolid) {
    struct Case {
        float z;        // the origin is the trigger point once the bit is set
        int countdown;  // frames in sub-mode 1
    };
    // The distance is taken from the origin, not from the player at z -100: z 25 gives 20 frames,
    // where 125 units from the player would give 100.
    for (const Case k : {Case{0.0f, 1}, Case{25.0f, 21}}) {
        ResetWorld();
        StageOnceFlags = 0;
        Player(0, {0, 0, -100});
        Task* platform = Place(LinkedPlatformInit, {0, 0, k.z}, {0, 0, 0}, 2);
        Frame();
        Frames(5);
        ASSERT_NE(LinkedPlatformRecordOf(platform), nullptr);
        EXPECT_EQ(platform->work->subMode, 0);
        EXPECT_EQ(platform->display, nullptr);
        EXPECT_EQ(platform->displaySorted, nullptr) << "unseen while hidden";
        StageOnceFlags = 1u << 2;
        // One frame is enough to notice the bit and leave sub-mode 0.
        EXPECT_EQ(FramesIn(platform, 0, 2), 1);
        // The added 1 is the frame that noticed the bit. At distance 0 that same frame already
        // passes through sub-mode 1, so FramesIn returns 0 and the sum is 1.
        EXPECT_EQ(FramesIn(platform, 1, 200) + 1, k.countdown) << k.z;
        EXPECT_EQ(platform->work->subMode, 2);
        EXPECT_EQ(platform->displaySorted, LinkedPlatformFadeDisplay);
        const int fade = FramesIn(platform, 2, 200);
        // 1 / 0.0125 is 80 frames; the range leaves one either way for rounding in the summed
        // alpha.
        EXPECT_GE(fade, 79);
        EXPECT_LE(fade, 81) << "about 80 frames at 0.0125";
        EXPECT_EQ(platform->display, LinkedPlatformSolidDisplay);
        EXPECT_EQ(platform->displaySorted, nullptr);
        EXPECT_FLOAT_EQ(LinkedPlatformRecordOf(platform)->alpha, 1.0f);
    }
}

TEST_F(LinkedPlatformTest, ThePlatformsLandBobsWithIt) {
    // Bit 0 is the link of a platform placed without a link number, and it is set before the
    // platform's first frame, so the countdown and the long fade are passed over.
    StageOnceFlags = 1u;
    Player(0, {0, 0, -100});
    Task* platform = Place(LinkedPlatformInit, {0, 10, 0});
    Frame();
    LinkedPlatformRecord* r = LinkedPlatformRecordOf(platform);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->land, nullptr);
    EXPECT_EQ(DynamicLandCount, 1);
    EXPECT_EQ(platform->work->subMode, 2) << "played before it came: fading from full at once";
    Frame();
    EXPECT_EQ(platform->work->subMode, 3) << "solid from its first run";
    for (int i = 0; i < 10; ++i) {
        Frame();
        // The land has to sit at the placed height of 10 plus the current bob, or a player would
        // stand above or below what is drawn.
        EXPECT_FLOAT_EQ(r->land->node.position.y, 10.0f + r->bob);
        EXPECT_LE(std::fabs(r->bob), 2.0f);
    }
    TaskFree(platform);
    EXPECT_EQ(DynamicLandCount, 0) << "its land leaves with it";
}

TEST_F(LinkedPlatformTest, MarkersMakeTheirChildOnceTheLinkIsActive) {
    TaskWork w = {};
    w.scale.z = 11.6f;
    // Scale z 11.6 names link 3, not 11, which is why bit 3 is the one set further down to bring
    // the spring.
    EXPECT_EQ(LinkedSpringLinkOf(&w), 3);

    Player(0, {0, 0, -100});
    Task* spring = Place(LinkedSpringBInit, {5, 0, 5}, {0, 0, 11.6f}, 0x1000);
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    status.state = 1;  // its link was played before it despawned
    Task* box = Place(LinkedItemBoxInit, {-5, 10, 5}, {3, 0, 0}, 1);
    // The status is attached before the first frame runs, so the box finds state 1 and makes its
    // child although no bit of StageOnceFlags is set.
    box->setStatus = &status;
    Frames(3);
    EXPECT_EQ(spring->child, nullptr) << "no spring while link 3 is inactive";
    ASSERT_NE(box->child, nullptr) << "made at once after a respawn";
    EXPECT_EQ(box->child->exec != nullptr, true);
    EXPECT_FLOAT_EQ(box->child->work->position.x, -5.0f);
    EXPECT_EQ(box->child->work->subMode, 1);
    EXPECT_EQ(box->work->subMode, 2);

    // Until now only the box had its child; setting bit 3 releases the spring, which passes its
    // own rotation on to the child.
    StageOnceFlags = 1u << 3;
    Frames(2);
    ASSERT_NE(spring->child, nullptr);
    EXPECT_EQ(spring->work->id, 1) << "the B spring";
    EXPECT_EQ(spring->child->work->rotation[1], 0);
    EXPECT_EQ(spring->child->work->rotation[0], 0x1000);
    EXPECT_EQ(spring->work->subMode, 2);
    // The status lives on this test's stack, so the box lets go of it before the teardown resets
    // the world.
    box->setStatus = nullptr;
}

} // namespace
