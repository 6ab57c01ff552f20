// The two-player stage's butterflies: a swarm makes its butterflies at its
// point (capped at 256), each flies its figure over the point through stage
// 18's swarm exec, beats its wings in three frames, and the swarm frees them.
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/stg18_Saltmere/SaltmereButterfly.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::SharedWorld;

// Follows the next links from the head until null, so a swarm without butterflies counts as 0.
int Count(Task* swarm) {
    int n = 0;
    for (ButterflyRecord* b = ButterflyListHead(swarm); b; b = b->next) ++n;
    return n;
}

// A swarm takes its settings from its placement: the radius from scale x, the sway from rotation x
// and the number of butterflies from the last argument, rotation z. The sway is written after
// placing, so it must be set before the first run of the task level.
Task* Swarm(const TaskVector& at, std::int32_t count, std::int32_t amplitude, float radius) {
    Task* task = stagesharedtest::Placed(BUTTERFLY, at, {radius, 0, 0}, count);
    if (task) task->work->rotation[0] = amplitude;
    return task;
}

// The first run makes the butterflies and switches the task to ButterflyExec. Zero and negative
// counts make none, and 100000 is cut to 256.
TEST_F(SharedWorld, ASwarmMakesItsButterfliesAtItsPointCapped) {
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    const struct {
        std::int32_t rotationZ;
        int made;
    } cases[] = {{0, 0}, {-3, 0}, {5, 5}, {256, 256}, {100000, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotationZ);
        Task* swarm = Swarm({10, 20, 30}, c.rotationZ, 0, 40.0f);
        TaskRunLevel(2);
        ASSERT_EQ(swarm->exec, ButterflyExec);
        EXPECT_EQ(Count(swarm), c.made);
        for (ButterflyRecord* b = ButterflyListHead(swarm); b; b = b->next) {
            ASSERT_EQ(b->owner, swarm);
            EXPECT_EQ(b->position.x, 10.0f) << "starts at the swarm's point";
            EXPECT_EQ(b->headingX, 0);
            EXPECT_GE(b->size, 2.0f);
            EXPECT_LT(b->size, 2.5f);
            EXPECT_GE(b->radiusStep, 32);
            EXPECT_LE(b->radiusStep, 47);
            EXPECT_GE(std::abs(b->tiltStepX), 48);
            // The sign of the step goes with its lowest bit: a size of 48 turns forward and a size
            // of 49 is stored as -49.
            EXPECT_EQ(b->tiltStepX < 0, (std::abs(b->tiltStepX) & 1) != 0) << "odd steps turn the other way";
            EXPECT_TRUE(b->variant >= 0 && b->variant < 3);
            // The list is linked both ways, so each neighbour must point back.
            if (b->next) {
                EXPECT_EQ(b->next->previous, b);
            }
        }
        TaskFree(swarm);
        EXPECT_EQ(ButterflyListHead(swarm), nullptr) << "the destructor frees every record";
    }
}

// With a sway of 0 the x and z stay at the swarm's point and just the height changes. For radius
// 30 it runs from 10, a third, up to 30 above the point.
TEST_F(SharedWorld, WithoutSwayAButterflyFliesStraightUpAndDownOverThePoint) {
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    const float radius = 30.0f;
    Task* swarm = Swarm({5, 10, -5}, 4, 0, radius);
    TaskRunLevel(2);
    // The extremes start far outside any real height, so the first sample replaces both.
    float low = 1e9f, high = -1e9f;
    // Steps of 7 over 3000 frames give 429 samples for each of the four butterflies, enough to
    // come within 1 of both ends of the range.
    for (std::uint32_t f = 0; f < 3000; f += 7) {
        ClockFrameCount = f;
        TaskRunLevel(2);
        for (ButterflyRecord* b = ButterflyListHead(swarm); b; b = b->next) {
            ASSERT_NEAR(b->position.x, 5.0f, 1e-3f);
            ASSERT_NEAR(b->position.z, -5.0f, 1e-3f);
            low = std::min(low, b->position.y - 10.0f);
            high = std::max(high, b->position.y - 10.0f);
        }
    }
    EXPECT_GE(low, radius / 3.0f - 0.1f);
    EXPECT_LE(high, radius + 1e-3f);
    EXPECT_LT(low, radius / 3.0f + 1.0f) << "reaches down to a third";
    EXPECT_GT(high, radius - 1.0f) << "and up to the whole radius";
    // The frame counter is a global and is set back to 0 for the tests that follow.
    ClockFrameCount = 0;
}

// A sway of 0x2000 is 45 degrees. The swarm stands at the origin, so a butterfly's distance from
// the origin is its distance from the point and may not pass the radius of 50.
TEST_F(SharedWorld, WithSwayTheFigureLeansAndTheHeadingFollowsTheFlight) {
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    Task* swarm = Swarm({0, 0, 0}, 1, 0x2000, 50.0f);
    TaskRunLevel(2);
    ButterflyRecord* b = ButterflyListHead(swarm);
    ASSERT_NE(b, nullptr);
    bool leaned = false;
    for (std::uint32_t f = 1; f < 400; ++f) {
        ClockFrameCount = f;
        TaskRunLevel(2);
        const float d = std::sqrt(b->position.x * b->position.x + b->position.y * b->position.y +
                                  b->position.z * b->position.z);
        ASSERT_LE(d, 50.0f + 1e-3f) << "on the shell over the point";
        // Once true this stays true: a single frame with more than 5 sideways is enough to show
        // the lean.
        leaned = leaned || std::fabs(b->position.x) > 5.0f || std::fabs(b->position.z) > 5.0f;
    }
    EXPECT_TRUE(leaned);
    // The heading is that of the last step.
    const KwVector before = b->position;
    // One more frame is flown by calling ButterflyMove directly, so the difference of the two
    // positions is exactly the step that the heading should describe.
    ClockFrameCount = 400;
    ButterflyMove(b);
    const KwVector step = {b->position.x - before.x, b->position.y - before.y, b->position.z - before.z};
    const float across = std::sqrt(step.x * step.x + step.z * step.z);
    // A step that goes almost straight up or down has no meaningful yaw, so the heading is not
    // compared then.
    if (across > 1e-3f) {
        const float yaw = std::atan2(step.x, step.z) * 65536.0f / 6.2831853f;
        // The heading is read as a signed 16-bit angle to match atan2, which gives -180 to 180
        // degrees: 0xC000 becomes -16384, a quarter turn back. The tolerance of 64 is about 0.35
        // degrees.
        EXPECT_NEAR(static_cast<float>(static_cast<std::int16_t>(b->headingY)), yaw, 64.0f);
    }
    ClockFrameCount = 0;
}

// The wing frame is (frame / 2 + phase) % 3: frame 5 gives 2 and frame 6 goes back to 0. The phase
// counts in wing frames, so a phase of 2 at frame 0 gives 2 and not 1.
TEST(Butterfly, TheWingsBeatThroughThreeFramesEverySecondFrame) {
    const int expected[8] = {0, 0, 1, 1, 2, 2, 0, 0};
    for (std::uint32_t f = 0; f < 8; ++f) EXPECT_EQ(ButterflyWingFrame(f, 0), expected[f]) << f;
    EXPECT_EQ(ButterflyWingFrame(0, 2), 2) << "the phase shifts the beat";
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k) EXPECT_NE(ButterflyWingModel(v, k), nullptr);
    // Variants run from 0 to 2, so 3 is the first one outside the table and gives null.
    EXPECT_EQ(ButterflyWingModel(3, 0), nullptr);
}

} // namespace
