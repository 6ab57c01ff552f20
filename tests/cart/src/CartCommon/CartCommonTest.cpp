// The kart race's shared rules: order lists, course building, the collision
// window, the CPU tuning and top speed, the race clock, the rank order, the
// rank score and the line crossing.
#include "src/CartCommon/CartCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

TEST(CartCommon, OrderListsHaveTheCoursesLengthsAndBadKindsEndThem) {
    const int lengths[5] = {321, 369, 88, 112, 123};
    for (int v = 0; v < 5; ++v) {
        int length = 0;
        const std::int8_t* list = CourseOrderList(v, &length);
        std::int8_t out[CoursePartMax];
        EXPECT_EQ(CourseOrderLoad(list, length, out), lengths[v]) << "variant " << v;
        // The loaded list is closed with -1 right after its last part, which is why a full list of
        // 512 has no room for one.
        EXPECT_EQ(out[lengths[v]], -1);
    }
    EXPECT_EQ(CourseOrderList(5, nullptr), nullptr);
    std::int8_t full[CoursePartMax];
    std::memset(full, 0, sizeof full);
    std::int8_t out[CoursePartMax];
    EXPECT_EQ(CourseOrderLoad(full, CoursePartMax, out), CoursePartMax) << "no end marker: all 512";
    full[7] = 100;
    EXPECT_EQ(CourseOrderLoad(full, CoursePartMax, out), 7) << "a kind beyond the table ends the list";
    // Any negative kind like this one ends the list just as the marker -1 does, and the bad entry
    // is not counted.
    full[7] = -5;
    EXPECT_EQ(CourseOrderLoad(full, CoursePartMax, out), 7);
}

// The part table of the sample's shapes, without models.
std::unique_ptr<CoursePartKind[]> SampleKinds() {
    // Kinds not filled in below stay zeroed, with no exit offset, so a part of such a kind would
    // not move the course forward.
    auto kinds = std::make_unique<CoursePartKind[]>(CoursePartKindCount);
    for (int i = 0; i < CoursePartKindCount; ++i) kinds[i] = {};
    // This is pi/8, or 22.5 degrees, the same angle as the 0x1000 yaw of kind 1 when 0x10000 is a
    // full turn. The exit lies on a circle centred one radius to the left, so position and heading
    // turn together.
    const float t = 0.39269908f;
    const KwVector left = {-CourseTurnRadius + CourseTurnRadius * std::cos(t), 0.0f, -CourseTurnRadius * std::sin(t)};
    kinds[0] = {nullptr, nullptr, {0.0f, 0.0f, -200.0f}, 0, 0, nullptr, 0};
    kinds[1] = {nullptr, nullptr, left, 0x1000, 0, nullptr, 0};
    kinds[2] = {nullptr, nullptr, {0.0f, 0.0f, -100.0f}, 0, 0, nullptr, 0};
    kinds[50] = kinds[0];
    return kinds;
}

TEST(CartCommon, TheRaceCoursesCloseTheirLoop) {
    auto kinds = SampleKinds();
    auto course = std::make_unique<Course>();
    for (int v = 2; v <= 4; ++v) {
        int length = 0;
        const std::int8_t* list = CourseOrderList(v, &length);
        ASSERT_EQ(CourseBuild(course.get(), list, length, kinds.get(), v), 0);
        // The loop closes when the last part's exit, turned by that part's yaw and added to its
        // position, lands back at the origin. The 2-unit tolerance leaves room for float error
        // summed over the whole course.
        const CoursePart& last = course->parts[length - 1];
        const KwVector exit = CourseTurn(kinds[last.kind].exit, last.yaw);
        EXPECT_NEAR(last.position.x + exit.x, 0.0f, 2.0f) << "variant " << v;
        EXPECT_NEAR(last.position.z + exit.z, 0.0f, 2.0f) << "variant " << v;
        EXPECT_GT(course->pointCount, length);
        EXPECT_EQ(course->pointPart[course->pointCount - 1], length - 1);
    }
}

// The cases sit on both sides of each edge. Parts 0 to 4 and 96 to 99 collide wherever the karts
// are; the story widens the end stretch to begin at 70. Around a kart the window runs from 10
// parts behind to 4 ahead: 40 - 10 = 30 is in and 29 is out, 41 + 4 = 45 is in and 46 is out.
TEST(CartCommon, CollisionFollowsTheKartsWindow) {
    const int n = 100;
    const int karts[2] = {40, 41};
    struct Case {
        int part;
        bool story;
        bool want;
    } cases[] = {
        {0, false, true},   {4, false, true},   {5, false, false},  {96, false, true},  {95, false, false},
        {30, false, true},  {29, false, false}, {45, false, true},  {46, false, false}, {70, true, true},
        {69, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoursePartCollidable(c.part, n, c.story, karts, 2), c.want) << c.part << (c.story ? " story" : "");
}

TEST(CartCommon, CpuTuningOfTheRacesAndTheTopSpeed) {
    // CpuTuning is global and each CpuTuningSet changes only some fields, so the order of the
    // calls below matters: later checks rely on what earlier variants left.
    CpuTuning = {0.8f, 0.3f, 0.1f};
    CpuTuningSet(4);
    EXPECT_FLOAT_EQ(CpuTuning.factor, 0.9f);
    EXPECT_FLOAT_EQ(CpuTuning.trailingBonus, 0.2f);
    CpuTuningSet(2);
    EXPECT_FLOAT_EQ(CpuTuning.factor, 0.98f);
    EXPECT_FLOAT_EQ(CpuTuning.rankWeight, 0.3f) << "variant 2 keeps the weight";
    EXPECT_FLOAT_EQ(CpuTuning.trailingBonus, 0.2f) << "and the bonus variant 4 left";
    CpuTuningSet(3);
    EXPECT_FLOAT_EQ(CpuTuning.factor, 0.93f);
    EXPECT_FLOAT_EQ(CpuTuning.trailingBonus, 0.2f);
    CpuTuningSet(0);
    EXPECT_FLOAT_EQ(CpuTuning.factor, 0.93f) << "the story keeps all";
    // (b x 0.2 + rank x 0.3 + (2 - laps) x 0.2 + (5 - slot) x 0.5 + 10) x 0.93
    EXPECT_NEAR(CpuTopSpeed(3, 1, 2), (0.2f + 0.9f + 0.2f + 1.5f + 10.0f) * 0.93f, 1e-4f);
    // Rank 1, no laps and slot 5 give 0.3 + 0.4 + 0 + 10 = 10.7, times 0.93 = 9.951.
    EXPECT_NEAR(CpuTopSpeed(1, 0, 5), (0.3f + 0.4f + 10.0f) * 0.93f, 1e-4f) << "no bonus in the lead";
    CpuTuning = {0.8f, 0.3f, 0.1f};
}

TEST(CartCommon, TheClockHoldsAt99MinutesAndSplitsBorrow) {
    // The clock counts 60 frames a second, so the 30 left over are half a second, or 50
    // hundredths.
    const RaceClock c = RaceClockOf(3600 * 2 + 60 * 5 + 30);
    EXPECT_EQ(c.minutes, 2);
    EXPECT_EQ(c.seconds, 5);
    EXPECT_EQ(c.hundredths, 50);
    const RaceClock held = RaceClockOf(3600 * 130);
    EXPECT_EQ(held.minutes, 99);
    EXPECT_EQ(held.seconds, 59);
    EXPECT_EQ(held.hundredths, 99);
    // 1:02.10 less 0:59.50: 10 - 50 borrows a second and gives 60, then 1 - 59 borrows a minute
    // and gives 2, leaving 0 minutes.
    const RaceClock d = ClockDiff({1, 2, 10}, {0, 59, 50});
    EXPECT_EQ(d.minutes, 0);
    EXPECT_EQ(d.seconds, 2);
    EXPECT_EQ(d.hundredths, 60);
}

TEST(CartCommon, RankSortNeverSwapsEqualScores) {
    std::int32_t scores[6] = {7, 7, 7, 7, 7, 7};
    std::int32_t order[6];
    RankSort(scores, 6, order);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(order[i], i);
    // The last in the order ranks first: kart 5.
    std::int32_t mixed[6] = {50, 10, 40, 20, 60, 30};
    // RankSort puts the scores themselves in ascending order and notes in order whose they were:
    // 10 from index 1 comes first, 60 from index 4 last.
    RankSort(mixed, 6, order);
    const std::int32_t want[6] = {1, 3, 5, 2, 0, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(order[i], want[i]);
    for (int i = 1; i < 6; ++i) EXPECT_LE(mixed[i - 1], mixed[i]);
}

// A path point here is four lane positions in x and z, spread across the road at one z.
CoursePathPoint Line(float z) { return {{{-60.0f, z}, {-20.0f, z}, {20.0f, z}, {60.0f, z}}}; }

TEST(CartCommon, RankScoreAndLineCrossing) {
    // The weights keep a higher first argument ahead of any part number, and a part ahead of the
    // way covered within it. The position at z -50, halfway from 0 to -100, adds 50, for 11007050
    // in all.
    EXPECT_EQ(RankScore(1, 7, Line(0.0f), Line(-100.0f), -20.0f, -50.0f), ((1 + 10) * 1000 + 7) * 1000 + 50);
    EXPECT_EQ(RankScore(0, 0, Line(0.0f), Line(0.0f), 0.0f, 0.0f), 10 * 1000 * 1000) << "no spacing: f is 0";
    EXPECT_TRUE(KartLineCrossed(Line(-100.0f), {0.0f, 6.0f, -95.0f}, {0.0f, 6.0f, -105.0f}));
    EXPECT_TRUE(KartLineCrossed(Line(-100.0f), {0.0f, 6.0f, -105.0f}, {0.0f, 6.0f, -95.0f})) << "backwards too";
    // x = 300 is far outside the lanes at -60 to 60, so the line counts as running on past both
    // ends.
    EXPECT_TRUE(KartLineCrossed(Line(-100.0f), {300.0f, 6.0f, -95.0f}, {300.0f, 6.0f, -105.0f})) << "off the lanes";
    EXPECT_FALSE(KartLineCrossed(Line(-100.0f), {0.0f, 6.0f, -80.0f}, {0.0f, 6.0f, -95.0f}));
    EXPECT_FALSE(KartLineCrossed(Line(-100.0f), {0.0f, 6.0f, -100.0f}, {0.0f, 9.0f, -100.0f})) << "no move in x, z";
}

} // namespace
