/*
 * Runs the cat's exec by hand and reads the results from its work, its set status and the shared
 * texture keeper. A placement parameter becomes a pose, the first cat to run makes the keeper, and
 * later cats find it there. In two-player play the exec ends the cat instead of setting it up.
 */
#include "src/Enemy/plimb/Plimb.h"

#include "src/Enemy/Enemy.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

namespace {

using stage42test::Stage42World;

// The fraction is dropped toward zero, so 5.7 gives 5 and -0.5 gives 0. Results outside 0 to 23
// fall back to pose 0.
TEST(Plimb, PoseOfThePlacementParameter) {
    const struct {
        float parameter;
        int pose;
    } cases[] = {{5.7f, 5}, {0.0f, 0}, {-0.5f, 0}, {-1.0f, 0}, {23.0f, 23}, {23.9f, 23}, {24.0f, 0}, {30.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlimbPoseOf(c.parameter), c.pose) << c.parameter;
}

class Cat : public Stage42World {
protected:
    // The pose travels in scale.x, so it has to be written before the first exec turns it into
    // subMode.
    Task* Place(float pose) {
        Task* t = TaskCreateWithWork(2, "PLIMB THE CAT", PlimbExec, TaskWithWork);
        if (t) t->work->scale.x = pose;
        return t;
    }
};

TEST_F(Cat, SetsUpItsPoseAndLoadsTheTexturesOnce) {
    ASSERT_NE(stage42test::Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* a = Place(23.0f);
    Task* b = Place(1.0f);
    ASSERT_TRUE(a && b);
    PlimbExec(a);
    EXPECT_EQ(a->work->subMode, 23);
    EXPECT_EQ(a->work->mode, 1);
    ASSERT_NE(EnemyWorkOf(a), nullptr);
    EXPECT_EQ(EnemyWorkOf(a)->motion.current, 6);  // pose 23 plays row 6
    EXPECT_FLOAT_EQ(EnemyWorkOf(a)->shadeSize, 12.0f);
    Task* keeper = PlimbTexKeeper;
    ASSERT_NE(keeper, nullptr);
    PlimbExec(b);
    EXPECT_EQ(b->work->mode, 2);
    EXPECT_EQ(PlimbTexKeeper, keeper);
    EXPECT_EQ(stage42test::TasksNamed(0, "ManTex").size(), 1u);
    // During a time stop the pose stands still.
    const std::uint16_t timer = a->work->timer;
    GameFreeze = 1;
    PlimbExec(a);
    EXPECT_EQ(a->work->timer, timer);
    GameFreeze = 0;
    PlimbExec(a);
    EXPECT_EQ(a->work->timer, timer + 1);
    TaskFree(keeper);
    EXPECT_EQ(PlimbTexKeeper, nullptr);
}

TEST_F(Cat, NeverShowsInTwoPlayerPlay) {
    TwoPlayerMode = 1;
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    Task* cat = Place(3.0f);
    ASSERT_NE(cat, nullptr);
    cat->setStatus = &status;
    PlimbExec(cat);
    EXPECT_TRUE(TaskIsDying(cat));
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0);
    EXPECT_EQ(cat->display, nullptr);
    // The status is a local of this test, so the cat lets go of it before it is freed.
    cat->setStatus = nullptr;
    TaskFree(cat);
}

} // namespace
