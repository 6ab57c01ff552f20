// The path-moving piece: the walk along the stage's closed paths forward and
// backward, the paths it cannot travel, and the piece that resumes at the
// segment it had reached.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/set/SetStatus.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// A square of side 10 round (0, 0, 0); a path with flags; one of no length;
// one with a segment of no length.
const float Square[4][3] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
const float Point[3][3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
const float Doubled[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}};
const StagePath SquarePath = {0, 4, 40.0f, Square};
const StagePath FlaggedPath = {1, 4, 40.0f, Square};
const StagePath PointPath = {0, 3, 0.0f, Point};
const StagePath DoubledPath = {0, 4, 34.14f, Doubled};

class GemPathTest : public ::testing::Test {
protected:
    const StagePath* paths[4] = {&SquarePath, &FlaggedPath, &PointPath, &DoubledPath};
    TaskWork work{};
    void SetUp() override {
        ResetWorld();
        StagePathTable = {4, paths};
    }
    void TearDown() override {
        StagePathTable = {-1, nullptr};
        ResetWorld();
    }
    struct Walk {
        int wrapped;
        std::int32_t segment;
        float fraction;
        KwVector at;
        Angle heading;
    };
    Walk Move(float pathChoice, std::int32_t segment, float fraction, float distance) {
        work.scale.x = pathChoice;
        Walk w{0, segment, fraction, {-99, -99, -99}, -1};
        w.wrapped = PathMoveAdvance(&work, &w.segment, &w.fraction, distance, &w.at, &w.heading);
        return w;
    }
};

TEST_F(GemPathTest, ForwardAndBackwardAlongTheSquare) {
    struct Case {
        std::int32_t segment;
        float fraction, distance;
        int wrapped;
        std::int32_t outSegment;
        float outFraction;
    };
    const Case cases[] = {
        {0, 0.0f, 5.0f, 0, 0, 0.5f},   {0, 0.0f, 25.0f, 0, 2, 0.5f}, {3, 0.5f, 10.0f, 1, 0, 0.5f},
        {0, 0.0f, 85.0f, 1, 0, 0.5f},  // two laps and a half segment
        {0, 0.0f, -2.0f, 1, 3, 0.8f},  {2, 0.5f, -5.0f, 0, 2, 0.0f}, {1, 0.25f, 0.0f, 0, 1, 0.25f},
    };
    for (const Case& c : cases) {
        const Walk w = Move(0.0f, c.segment, c.fraction, c.distance);
        EXPECT_EQ(w.wrapped, c.wrapped) << c.segment << " by " << c.distance;
        EXPECT_EQ(w.segment, c.outSegment) << c.segment << " by " << c.distance;
        EXPECT_NEAR(w.fraction, c.outFraction, 1e-5f) << c.segment << " by " << c.distance;
    }
    // Halfway along the first side, turning a quarter toward the second.
    const Walk half = Move(0.0f, 0, 0.0f, 5.0f);
    EXPECT_NEAR(half.at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(half.at.z, -5.0f, 1e-5f);
    EXPECT_NEAR(half.heading, 0x2000, 1);
    KwVector centre{};
    PathBoxCentre(&work, &centre);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-6f);
}

TEST_F(GemPathTest, PathsThatCannotBeTravelled) {
    // Scale x 9.7 of 8 paths would pick path 1; here 5.2 of 4 picks path 1: flags.
    const Walk flagged = Move(5.2f, 0, 0.0f, 3.0f);
    EXPECT_EQ(flagged.wrapped, 0);
    EXPECT_EQ(flagged.at.x, -99.0f) << "nothing written";
    EXPECT_EQ(flagged.heading, -1);
    // All points on one spot: the walk ends, the piece stays where it is.
    const Walk still = Move(2.0f, 1, 0.0f, 3.0f);
    EXPECT_EQ(still.segment, 1);
    EXPECT_EQ(still.at.y, 2.0f);
    // A segment of no length while standing still: no division by it.
    const Walk doubled = Move(3.0f, 1, 0.5f, 0.0f);
    EXPECT_EQ(doubled.fraction, 0.5f);
    EXPECT_EQ(doubled.at.x, 10.0f);
    const Walk over = Move(3.0f, 0, 0.0f, 15.0f);
    EXPECT_EQ(over.segment, 2) << "passes the empty segment";
    EXPECT_NEAR(over.fraction, 0.5f, 1e-5f);

    StagePathTable = {8, nullptr};
    EXPECT_EQ(GemPathOf(&work), nullptr);
    StagePathTable = {0, paths};
    EXPECT_EQ(GemPathOf(&work), nullptr) << "no division by a count of 0";
    const StagePath* eight[8] = {&SquarePath, &FlaggedPath, &SquarePath, &SquarePath,
                                 &SquarePath, &SquarePath,  &SquarePath, &SquarePath};
    StagePathTable = {8, eight};
    work.scale.x = 9.7f;
    EXPECT_EQ(GemPathOf(&work), nullptr) << "9.7 of 8 paths picks path 1";
    work.scale.x = -1.0f;
    EXPECT_EQ(GemPathOf(&work), &SquarePath) << "0xFFFFFFFF mod 8 is path 7";
}

TEST_F(GemPathTest, PieceTravelsAndResumesAtItsSegment) {
    Player(0, {100, 0, 100});
    // Outlives the test body: the world reset of the tear-down frees the piece, which lets go of it.
    static SetStatus status;
    status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    // Speed scale z + 3 = 5 a frame on the square placed round (100, 0, 100).
    Task* piece = Place(ObjectGem, {100, 0, 100}, {0, 1, 2}, 0x700);
    piece->setStatus = &status;
    Frame();
    GemPathWork* work = GemPathWorkOf(piece);
    ASSERT_NE(work, nullptr);
    EXPECT_NEAR(work->world.x, 100.0f, 1e-4f);
    EXPECT_NEAR(work->world.z, 95.0f, 1e-4f);
    Frames(2);
    EXPECT_NEAR(work->world.x, 105.0f, 1e-4f) << "halfway along the second side";
    EXPECT_NEAR(work->world.z, 100.0f, 1e-4f);
    TaskFree(piece);
    EXPECT_EQ(status.state, 1);
    Task* again = Place(ObjectGem, {100, 0, 100}, {0, 1, 2}, 0x700);
    again->setStatus = &status;
    Frame();
    ASSERT_NE(GemPathWorkOf(again), nullptr);
    EXPECT_NEAR(GemPathWorkOf(again)->world.x, 105.0f, 1e-4f) << "resumes at segment 1";
    EXPECT_NEAR(GemPathWorkOf(again)->world.z, 100.0f, 1e-4f);

    StagePathTable = {-1, nullptr};
    Task* inert = Place(ObjectGem, {100, 0, 100}, {0, 1, 2}, 0x700);
    Frames(2);
    EXPECT_EQ(GemPathWorkOf(inert), nullptr) << "no paths: never shown";
}

} // namespace
