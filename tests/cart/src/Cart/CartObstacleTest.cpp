// The story courses' obstacle cars: how many a mission has and on which
// tracks, and the fly-off that only a pad-driven kart sets off.
#include "src/Cart/Cart.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/support/TaskSearch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tests the obstacle cars on a made-up square course. ObstacleTracksBuild turns the course points
// into two tracks, ObstacleCarsCreate puts a mission's cars on them as tasks, and each car's exec
// then moves it a frame at a time. The tracks must be built before any car is made, and again
// whenever the mission or variant changes. A hit by a pad-driven kart takes a car from driving to
// flying and then to its removal.
class ObstacleCars : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        TaskFreeAll();
        // A closed square loop of 40 points, 1,000 a side.
        CartCourse.pointCount = 40;
        CartCourse.partCount = 1;
        CartCourse.parts[0].position = {0.0f, 5.0f, 0.0f};
        for (int i = 0; i < 40; ++i) {
            // Ten points to a side: t runs from 0 to 900 and the next side begins at the corner.
            // Point 25 is on side 2 with t 500, at x 500 and z 1000.
            const float t = static_cast<float>(i % 10) * 100.0f;
            const int side = i / 10;
            const float x = side == 0 ? t : side == 1 ? 1000.0f : side == 2 ? 1000.0f - t : 0.0f;
            const float z = side == 0 ? 0.0f : side == 1 ? t : side == 2 ? 1000.0f : 1000.0f - t;
            // The four places across the course are the same, so the road has no width and the
            // tracks' length follows from the square alone.
            CartCourse.points[i] = {{{x, z}, {x, z}, {x, z}, {x, z}}};
            CartCourse.pointPart[i] = 0;
        }
        CartStory = 1;
        CartVariant = 0;
        MissionNumber = 0;
    }
    void TearDown() override {
        TaskFreeAll();
        CartCourse.pointCount = 0;
        CartCourse.partCount = 0;
        CartStory = 0;
        MissionNumber = 0;
        // A test puts a kart from its own stack in here, and the pointer must not outlive it.
        for (Task*& kart : CartKarts) kart = nullptr;
        // Comes after the course and the story flag are cleared, so this course's tracks are not
        // left for later tests.
        ObstacleTracksBuild();
    }
    static int Cars() { return static_cast<int>(odytest::TasksNamed("jamaExecuter").size()); }
};

TEST_F(ObstacleCars, EachMissionHasItsCarsOnItsTracks) {
    struct Case {
        int mission, cars, track0, track1;
    };
    for (const Case c : {Case{0, 30, 12234, 10199}, Case{3, 0, 12234, 10199}, Case{4, 60, 9201, 8757}}) {
        // Removes the last mission's cars, so the count is of this mission's alone.
        TaskFreeAll();
        MissionNumber = static_cast<std::int8_t>(c.mission);
        ObstacleTracksBuild();
        EXPECT_EQ(static_cast<int>(ObstacleTrack(0).size()), c.track0) << "mission " << c.mission;
        EXPECT_EQ(static_cast<int>(ObstacleTrack(1).size()), c.track1);
        ObstacleCarsCreate();
        EXPECT_EQ(Cars(), c.cars) << "mission " << c.mission;
    }
    // The tracks run round the course at its height, one point after another.
    const auto& track = ObstacleTrack(0);
    EXPECT_FLOAT_EQ(track[0].y, 5.0f);
    float longest = 0.0f;
    for (std::size_t i = 1; i < track.size(); ++i)
        longest = std::fmax(longest, std::hypot(track[i].x - track[i - 1].x, track[i].z - track[i - 1].z));
    // The loop is 4,000 round, so 8,757 points stand about 0.457 apart, and the limit adds one
    // percent. The 9,201 points of the track measured here stand about 0.435 apart; a jump or a
    // skipped stretch would go over.
    EXPECT_LT(longest, 4000.0f / 8757.0f * 1.01f);
    // No story course, no cars.
    TaskFreeAll();
    // CartStory is still 1, so it is the variant that leaves the course without cars.
    CartVariant = 2;
    MissionNumber = 0;
    // This empties the tracks, so the reference taken above is not read after it.
    ObstacleTracksBuild();
    ObstacleCarsCreate();
    EXPECT_EQ(Cars(), 0);
    EXPECT_TRUE(ObstacleTrack(0).empty());
}

TEST_F(ObstacleCars, OnlyAPadDrivenKartSendsACarFlying) {
    ObstacleTracksBuild();
    const auto& track = ObstacleTrack(0);
    Task* car = ObstacleCarCreate({10, 2, track.data(), static_cast<int>(track.size())});
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->work->collision, nullptr);
    KartWork kartWork{};
    TaskWork kartTaskWork{};
    Task kart{};
    kart.work = &kartTaskWork;
    // The hit gives the car only the kart's task; whether a pad drives it has to be read from the
    // KartWork behind this pointer.
    kart.userData.pointer = &kartWork;
    kartWork.task = &kart;
    CartKarts[0] = &kart;
    const auto hitBy = [&](int human) {
        kartWork.human = human;
        car->work->collision->hits[0] = {0, 0, 0, &kart};
        // The -1 ends the hit list after its one entry.
        car->work->collision->hits[1].otherShape = -1;
        car->exec(car);
    };
    hitBy(0);
    EXPECT_EQ(car->work->mode, 0) << "a course-driven kart does not count";
    EXPECT_EQ(static_cast<const ObstacleCarWork*>(car->userData.pointer)->point, 11) << "driving on, a point a frame";
    hitBy(1);
    ASSERT_EQ(car->work->mode, 1);
    EXPECT_EQ(car->work->timer, 100);
    const float y = car->work->position.y;
    for (int i = 0; i < 20; ++i) car->exec(car);
    EXPECT_GT(car->work->position.y, y) << "thrown up";
    // The fade falls by a hundredth a frame, in step with the timer of 100: 1 - 20 / 100 = 0.8.
    EXPECT_NEAR(static_cast<const ObstacleCarWork*>(car->userData.pointer)->fade, 0.8f, 1e-6f);
    // With the 20 above this makes 100 frames. The test leaves the hit in place, so a flying car
    // must not start its flight again.
    for (int i = 0; i < 80; ++i) car->exec(car);
    EXPECT_EQ(car->work->mode, 2) << "gone after 100 frames";
    car->exec(car);
    // The last frame only hands the task over to TaskFree, which removes it when the task next
    // runs.
    EXPECT_EQ(car->exec, TaskFree);
}

} // namespace
