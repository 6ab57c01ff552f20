/*
 * Checks the glow sprites: the fade and size of each kind, the shared draw batch, and the cases in
 * which a glow stops or ends early. Stepping runs the fade and frees the glow, while display calls
 * made by hand queue it in EnemyLightList, whose own task then draws and empties the list. A glow
 * that finds the batch full is drawn alone. The list is global, so a test that fills it also
 * leaves it empty.
 */
#include "src/Enemy/Light/EnemyLight.h"

#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;
using EnemyLightTest = WeaponTest;

const float LightAt[3] = {1.0f, 2.0f, 3.0f};

// Frames until freed, alpha after each step, by kind (5 and 200 act as 0).
TEST_F(EnemyLightTest, EachKindFadesAtItsRateAndIsFreedTheFrameAfterReachingZero) {
    struct Case {
        std::uint8_t kind;
        float fade, size;
        int framesToZero;
    };
    // Kind 2 goes 1, 0.7, 0.4, 0.1 and then 0 on frame 4, and is freed on frame 5. For the others
    // repeated float subtraction may leave a tiny rest, hence the tolerance of one frame below.
    const Case cases[] = {{0, 0.1f, 0.3f, 10}, {1, 0.05f, 0.26f, 20}, {2, 0.3f, 0.26f, 4},
                          {3, 0.05f, 0.12f, 20}, {4, 0.05f, 0.4f, 20}, {5, 0.1f, 0.3f, 10}, {200, 0.1f, 0.3f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reset();
        player_ = odytest::MakePlayer(0);
        EnemyLightCreate(nullptr, LightAt, c.kind);
        auto glows = Tasks(EnemyLightExecutor);
        ASSERT_EQ(glows.size(), 1u);
        const TaskWork* w = glows[0]->work;
        EXPECT_FLOAT_EQ(w->scale.x, 1.0f);
        EXPECT_FLOAT_EQ(w->scale.y, c.fade);
        EXPECT_FLOAT_EQ(w->scale.z, c.size);
        EXPECT_EQ(EnemyLightKind(c.kind).size, c.size);
        int frames = 0;
        // The limit of 100 ends the loop even if a glow is never freed.
        while (!Tasks(EnemyLightExecutor).empty() && frames < 100) {
            Step();
            ++frames;
        }
        // Faded out on frame `framesToZero` (within a float step), then one more frame.
        EXPECT_NEAR(frames, c.framesToZero + 1, 1);
        if (c.kind == 2) {
            EXPECT_EQ(frames, 5);
        }
        EXPECT_NE(EnemyLightTexKeeper, nullptr);
    }
}

TEST_F(EnemyLightTest, TheBatchTakes512GlowsAndTheRestAreDrawnAlone) {
    // One more than the batch holds, so exactly one must take the other path.
    for (int i = 0; i < 513; ++i) EnemyLightCreate(nullptr, LightAt, 1);
    auto glows = Tasks(EnemyLightExecutor);
    ASSERT_EQ(glows.size(), 513u);
    EnemyLightSingleDraws = 0;
    for (Task* t : glows) t->display(t);
    EXPECT_EQ(EnemyLightList.count, 512);
    EXPECT_EQ(EnemyLightSingleDraws, 1);
    ASSERT_NE(EnemyLightList.task, nullptr);
    EXPECT_STREQ(EnemyLightList.task->name, "EnemyLightPtclDrawExec");
    // Kind in the low byte, alpha x 255 in the top byte.
    EXPECT_EQ(EnemyLightList.entries[0].word, 0xFF000001u);
    EnemyLightList.task->display(EnemyLightList.task);
    EXPECT_EQ(EnemyLightList.count, 0);
    // The batch task gone: every glow is drawn alone.
    TaskFree(EnemyLightList.task);
    // Freeing the batch task must also clear the list's pointer to it, or a dead task would stay
    // there.
    EXPECT_EQ(EnemyLightList.task, nullptr);
}

TEST_F(EnemyLightTest, AFadedGlowIsStillQueuedWithAlphaZero) {
    Task* parent = Parent();
    EnemyLightCreate(parent, LightAt, 2);
    Step(4);
    auto glows = Tasks(EnemyLightExecutor);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0]->parent, parent);
    // The last step of 0.3 is cut off at 0 rather than going to -0.2, which would spoil the alpha
    // byte.
    EXPECT_FLOAT_EQ(glows[0]->work->scale.x, 0.0f);
    glows[0]->display(glows[0]);
    ASSERT_EQ(EnemyLightList.count, 1);
    EXPECT_EQ(EnemyLightList.entries[0].word, 2u);
    // The batch's display is not run here, so the queued entry is removed by hand.
    EnemyLightList.count = 0;
}

TEST_F(EnemyLightTest, TimeStopFreezesTheFade) {
    EnemyLightCreate(nullptr, LightAt, 0);
    GameFreeze = 1;
    Step(30);
    auto glows = Tasks(EnemyLightExecutor);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_FLOAT_EQ(glows[0]->work->scale.x, 1.0f);
    EXPECT_EQ(glows[0]->work->timer, 0);
}

TEST_F(EnemyLightTest, AGlowWithoutParentFarFromEveryoneEnds) {
    const float far[3] = {5000.0f, 0.0f, 0.0f};
    EnemyLightCreate(nullptr, far, 0);
    // Near the player a kind 0 glow would last about 11 frames; here a single step ends it.
    Step();
    EXPECT_TRUE(Tasks(EnemyLightExecutor).empty());
}

} // namespace
