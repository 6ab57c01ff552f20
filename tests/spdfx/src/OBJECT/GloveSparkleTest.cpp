// Sparkles off a treasure hunter's glove.
#include "tests/spdfx/src/OBJECT/SpeedFxFixture.h"

#include "src/figure/grumbols/Grumbols.h"

namespace {

using spdfxtest::SpeedFxFixture;

// Loads a hunter as player 0 before each test, which sets up the task_ whose velocity the tests
// then write. A fatal failure inside Load also stops SetUp.
class GloveSparkles : public SpeedFxFixture {
protected:
    void SetUp() override {
        SpeedFxFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Load(grumbols::GrumbolLoad, 0));
    }
};

// A hunter standing still still gives them their drift toward +x, +y, +z;
// each lives 21 to 24 updates.
TEST_F(GloveSparkles, AStillHuntersSparklesDriftAndLiveTheirTime) {
    PlayerVelocityOf(task_->velocityWork)->velocity = {0.0f, 0.0f, 0.0f};
    const KwVector hand = {3.0f, 4.0f, 5.0f};
    for (int i = 0; i < 8; ++i) {
        GloveSparkleCreate(&hand, 0);
        // Level 3 is searched by exec and the last match taken, so each pass gets the sparkle just
        // made.
        Task* sparkle = Newest(3, GloveSparkleExec);
        ASSERT_NE(sparkle, nullptr);
        const SpeedEffWork* e = SpeedEffOf(sparkle);
        for (float v : {e->point.x, e->point.y, e->point.z}) {
            EXPECT_GE(v, 0.05f);
            EXPECT_LE(v, 0.1f);
        }
        EXPECT_NEAR(e->position.x, 3.0f, 0.2f);
        EXPECT_NEAR(e->position.z, 5.0f, 0.2f);
        EXPECT_GE(e->scale, 0.1f);
        EXPECT_LE(e->scale, 0.14f);
        // Copied out before UpdatesToEnd, which frees the task. The counter runs up to 24, so a
        // start of 3 leaves 21 updates and a start of 0 leaves 24.
        const int start = e->counter;
        EXPECT_EQ(UpdatesToEnd(sparkle), 24 - start);
        EXPECT_GE(24 - start, 21);
    }
}

// A running hunter's sparkles follow the run at 0.4.
TEST_F(GloveSparkles, ARunningHuntersSparklesFollowTheRun) {
    PlayerVelocityOf(task_->velocityWork)->velocity = {0.0f, 0.0f, -3.0f};
    const KwVector hand = {0.0f, 0.0f, 0.0f};
    GloveSparkleCreate(&hand, 0);
    Task* sparkle = Newest(3, GloveSparkleExec);
    ASSERT_NE(sparkle, nullptr);
    // The run at 3 is expected to add -0.4, not 3 x 0.4 = -1.2. The drift of 0.05 to 0.1 centres
    // on 0.075, and 0.03 covers its half-width of 0.025.
    EXPECT_NEAR(SpeedEffOf(sparkle)->point.z, -0.4f + 0.075f, 0.03f);
    TaskFree(sparkle);
}

TEST_F(GloveSparkles, TwoPlayerPlayMakesNone) {
    TwoPlayerMode = 1;
    const KwVector hand = {0.0f, 0.0f, 0.0f};
    GloveSparkleCreate(&hand, 0);
    EXPECT_EQ(Newest(3, GloveSparkleExec), nullptr);
    TwoPlayerMode = 0;
}

} // namespace
