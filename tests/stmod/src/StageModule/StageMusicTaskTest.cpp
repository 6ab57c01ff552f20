// The two-player music start ("BgmStart") and the shared fall-out check.
#include "src/StageModule/StageModule.h"

#include "src/adx/Bgm.h"
#include "src/sound/SoundHooks.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cstring>
#include <string>

namespace {

using stage42test::Stage42World;

// The story-event answer "yes" keeps the started name where the test sees it.
class StageMusicStartTest : public Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
    }
    static std::string Started() { return BgmDeferredName; }
    int (*saved_)() = nullptr;
};

TEST_F(StageMusicStartTest, StartsOnceTheGivenUpdatesAfterTheFirstPlayerLeavesThePose) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    static const StageMusicRule rule = {"after.adx", 10, 0, 0};
    Task* task = StageMusicTaskCreate(&rule);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(StageMusicTask, task);
    p0->work->mode = p1->work->mode = 54;
    GameState = StateFadeIn;
    BgmStartExec(task);
    EXPECT_EQ(task->work->timer, 0);
    GameState = StatePlay;
    for (int i = 0; i < 30; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "") << "held while both players pose";
    p0->work->mode = 1;
    for (int i = 0; i < 9; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "");
    BgmStartExec(task);
    EXPECT_EQ(Started(), "after.adx") << "the tenth update after the pose";
    BgmDeferredName[0] = '\0';
    for (int i = 0; i < 50; ++i) BgmStartExec(task);
    EXPECT_EQ(Started(), "") << "only once";
    TaskFree(task);
    EXPECT_EQ(StageMusicTask, nullptr);
}

TEST_F(StageMusicStartTest, ThePoseRuleStartsAtItsPhaseAndFrame) {
    static const StageMusicRule rule = {"pose.adx", 0, 1, 35};
    Task* task = StageMusicTaskCreate(&rule);
    ASSERT_NE(task, nullptr);
    const struct {
        int state, phase, frame;
        bool starts;
    } steps[] = {
        {StateFadeIn, 1, 35, false}, {StatePlay, 0, 35, false}, {StatePlay, 1, 34, false},
        {StatePlay, 1, 35, true},    {StatePlay, 1, 35, false},
    };
    for (const auto& s : steps) {
        GameState = s.state;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        BgmDeferredName[0] = '\0';
        BgmStartExec(task);
        EXPECT_EQ(Started(), s.starts ? "pose.adx" : "") << s.state << " " << s.phase << " " << s.frame;
    }
    TaskFree(task);
}

TEST_F(StageMusicStartTest, TheDemoPlaysItsCharactersTrack) {
    DemoMode = 1;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "t9_tavik.adx");
    DemoMode = 0;
    TwoPlayerMode = 1;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "two.adx");
    EXPECT_EQ(StageMusicChoose("one.adx", nullptr, "tavik"), nullptr) << "the music task starts it";
    TwoPlayerMode = 0;
    EXPECT_STREQ(StageMusicChoose("one.adx", "two.adx", "tavik"), "one.adx");
}

} // namespace
