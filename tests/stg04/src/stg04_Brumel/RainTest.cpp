// The rain: the five batches' fall, the far-side re-entry, an eye jump that
// moves nothing, a time stop that only carries the drops with the eye, the
// streak's height by the camera's pitch, and the tasks the module start makes.
#include "src/stg04_Brumel/Stage04.h"
#include "tests/stg03/src/stg03_Tolvery/TolveryTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using tolverytest::TolveryWorld;

struct Drops {
    std::vector<KwVector> points;
    AmeDropBuffer buffer{};
    explicit Drops(const KwVector& each, int perBatch = 2) : points(static_cast<std::size_t>(perBatch) * AmeBatches, each) {
        buffer = {points.data(), perBatch, nullptr};
    }
    const KwVector& Batch(int b) const { return points[static_cast<std::size_t>(b * buffer.perBatch)]; }
};

TEST(BrumelRain, TheBatchesFallThreeToFiveAndTheTimeStopHoldsThem) {
    const struct {
        KwVector d;
        bool stop;
        float fall[AmeBatches];  // y change of each batch
        float x;                 // x change of every drop
    } cases[] = {
        {{0, 0, 0}, false, {-3.0f, -3.5f, -4.0f, -4.5f, -5.0f}, 0.0f},   // a still eye: 3.0 to 5.0 a frame
        {{2, 1, 0}, false, {-2.0f, -2.5f, -3.0f, -3.5f, -4.0f}, 2.0f},   // the eye's move joins the fall
        {{2, 1, 0}, true, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 2.0f},         // a time stop: only the eye's move
        {{101, 0, 0}, true, {0, 0, 0, 0, 0}, 0.0f},                      // a jump over 100 moves nothing
        {{0, 98.0f, 0}, false, {-3.0f + 98.0f, -3.5f + 98.0f, -4.0f + 98.0f, -4.5f + 98.0f, -5.0f + 98.0f}, 0.0f},
        {{0, 104.0f, 0}, false, {0, 0, 0, 0, 0}, 0.0f},                  // over 100 only without the fall
    };
    for (const auto& c : cases) {
        Drops drops({0.0f, 50.0f, 0.0f});
        AmeMoveDrops(&drops.buffer, c.d, c.stop);
        for (int b = 0; b < AmeBatches; ++b) {
            const KwVector& p = drops.Batch(b);
            if (50.0f + c.fall[b] > AmeRadius) continue;  // left the ball: the re-entry case below
            EXPECT_FLOAT_EQ(p.y, 50.0f + c.fall[b]) << c.d.x << " " << c.d.y << " stop " << c.stop << " batch " << b;
            EXPECT_FLOAT_EQ(p.x, c.x);
        }
    }
}

TEST(BrumelRain, ADropLeavingTheBallReentersAtTheDisplacementLessItsPlace) {
    Drops drops({0.0f, -199.0f, 10.0f});
    AmeMoveDrops(&drops.buffer, {1.0f, 0.0f, 0.0f}, false);
    // Batch 0 moves by (1, -3, 0): outside, so it becomes (1, -3, 0) - (0, -199, 10).
    EXPECT_FLOAT_EQ(drops.Batch(0).x, 1.0f);
    EXPECT_FLOAT_EQ(drops.Batch(0).y, 196.0f);
    EXPECT_FLOAT_EQ(drops.Batch(0).z, -10.0f);
    EXPECT_FLOAT_EQ(drops.Batch(4).y, 199.0f - 5.0f);
}

TEST(BrumelRain, StreaksShortenToSpecksLookingStraightDown) {
    const struct {
        Angle pitch;
        float half;
    } cases[] = {{0, 2.35f}, {0x4000, 0.05f}, {static_cast<Angle>(0xC000), 0.05f}, {0x8000, 2.35f}};
    for (const auto& c : cases) EXPECT_NEAR(AmeStreakHalfHeight(c.pitch), c.half, 1e-4f) << c.pitch;
    EXPECT_FLOAT_EQ(AmeStreakHalfWidth, 0.05f);
}

TEST_F(TolveryWorld, TheRainOfAPlayerFillsItsBallAndFreesItselfWithoutThePlayer) {
    ASSERT_NE(tolverytest::Player(0, {100, 0, 0}), nullptr);
    Task* owner = nullptr;
    Task* rain = AmeCreate(0, 3002, &owner);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(owner, rain);
    const AmeDropBuffer* b = AmeBufferOf(rain);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->perBatch, 600) << "a count not a multiple of five loses the rest";
    for (int i = 0; i < AmeBatches * b->perBatch; ++i) {
        const KwVector& p = b->drops[i];
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, AmeRadius * AmeRadius + 0.01f);
    }
    EXPECT_EQ(AmeCreate(1, 300, nullptr), nullptr) << "no rain without its player";
    // A rain that outlives its player frees itself and lets go of the global.
    TaskWork* player = PlayerTaskWorks[0];
    PlayerTaskWorks[0] = nullptr;
    AmeExec(rain);
    PlayerTaskWorks[0] = player;
    EXPECT_EQ(owner, nullptr);
}

} // namespace
