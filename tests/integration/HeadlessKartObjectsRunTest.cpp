// The kart race's scenery: the placed poster, the two airships and the course
// line stand near the start once the race is entered, and posters stand
// beside some of the course's straights.
#include "src/Cart/Cart.h"
#include "src/main_gc/Game.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

namespace headlesskartobjects {
namespace {

class HeadlessKartObjects : public odytest::HeadlessGame {
protected:
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessKartObjects, PostersAirshipsAndTheLineStandAlongTheCourse) {
    HeadlessControls controls;
    controls.stage = 71;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    FramesUntil([] { return false; }, 5);

    const std::vector<Task*> posters = odytest::TasksNamed("KANBAN");
    ASSERT_EQ(posters.size(), 1u);
    EXPECT_NE(posters[0]->display, nullptr);
    const float picture = posters[0]->work->scale.x;
    EXPECT_TRUE(picture == 0.0f || picture == 1.0f || picture == 2.0f || picture == 3.0f) << picture;

    const std::vector<Task*> airships = odytest::TasksNamed("HIKOUSEN");
    ASSERT_EQ(airships.size(), 2u);
    for (Task* airship : airships) EXPECT_NE(airship->display, nullptr);

    const std::vector<Task*> lines = odytest::TasksNamed("KAKUSI");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0]->display, nullptr);
    EXPECT_EQ(lines[0]->work->scale.x, 1.0f);
    EXPECT_EQ(lines[0]->work->scale.z, 1.0f);

    ASSERT_NE(CartPartKinds, nullptr);
    bool besideStraights = false, elsewhere = false;
    for (int i = 0; i < CartCourse.partCount; ++i) {
        const CoursePart& part = CartCourse.parts[i];
        for (int j = 0; j < 4; ++j) {
            if (!part.posters[j]) continue;
            EXPECT_GE(part.posters[j], 1);
            EXPECT_LE(part.posters[j], 4);
            (j < CartPartKinds[part.kind].posterCount ? besideStraights : elsewhere) = true;
        }
    }
    EXPECT_TRUE(besideStraights);
    EXPECT_FALSE(elsewhere) << "a poster only where the part has a place for it";
}

} // namespace
} // namespace headlesskartobjects
