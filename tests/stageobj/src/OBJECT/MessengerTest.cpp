// The guide messenger robot with the sample stage's messenger texts: touched,
// it greets, rises and speaks its stage text; MsgerCreate's robot speaks at
// once; a carried one answers the goal ring with the stage's remark.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageMessenger.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/player/PlayerCore.h"
#include "tests/support/MessengerStage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace stageobjtest;

class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        samplestage::MessengerObjects::CopyFiles(dir_.path() / "resource" / "gd_PC");
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        TextLanguage = 1;
        ASSERT_GT(MsgerTextLoad("mh0003"), 0) << "the sample's messenger texts";
        StageMessengerConnect();
    }
    void TearDown() override {
        ResetWorld();
        MsgerTextFree();
        MsgerObjectHook = nullptr;
        TextLanguage = 0;
        StageNumber = 0;
        cwd_.reset();
    }
    static Task* PlaceMessenger(const TaskVector& at, float scaleX) {
        Task* t = TaskCreateWithWork(2, "MSGER", ObjectMessenger, TaskWithWork | TaskWithVelocityWork);
        t->work->position = at;
        t->work->scale = {scaleX, 0.0f, 0.0f};
        Frame();
        return t;
    }
    // Frames until the condition holds, at most `limit`; false when it never did.
    template <class Done>
    static bool FramesUntil(int limit, Done done) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static std::string WindowText() {
        const EfMsgWnd* w = EfMsgWndOf(EfMsgWndCurrent);
        return w ? w->picture.text : std::string();
    }

    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(MessengerTest, TouchedItWaitsForTheOpenWindowThenGreetsRisesAndSpeaksItsText) {
    Task* player = Player(0, {40.0f, 0.0f, 0.0f});
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 2.7f);
    MessengerWork* m = MessengerOf(robot);
    ASSERT_NE(m, nullptr);
    Frames(3);
    EXPECT_EQ(robot->work->mode, 0) << "it waits at home";
    // Another window is up when the player walks into it.
    EfMsgWnd0Create(1, "A HINT", 20, 1);
    player->work->position = {0.0f, 0.0f, 0.0f};
    Frames(5);
    EXPECT_EQ(robot->work->mode, 0) << "nothing while another window is open";
    ASSERT_TRUE(FramesUntil(200, [&] { return robot->work->mode == 5; })) << "it greets once the window is gone";
    EXPECT_EQ(m->toucher, 0);
    ASSERT_TRUE(FramesUntil(200, [&] { return robot->work->mode == 7; })) << "it rises to speak";
    EXPECT_EQ(WindowText(), "STAGE TEXT TWO") << "scale x 2.7 speaks stage text 2, its header not drawn";
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->variant, 1);
    EXPECT_EQ(m->window, EfMsgWndCurrent) << "the window is its own";
    EXPECT_EQ(m->talkTimer, 300);
    TaskFree(robot);
    EXPECT_EQ(EfMsgWndCurrent, nullptr) << "a messenger that goes takes its window along";
}

TEST_F(MessengerTest, MsgerCreateMakesARobotThatRisesAndSpeaksAtOnce) {
    const float at[3] = {10.0f, 20.0f, 30.0f};
    Task* robot = MsgerCreate(2, nullptr, at, 7, 1);
    ASSERT_NE(robot, nullptr);
    MessengerWork* m = MessengerOf(robot);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(robot->work->mode, 6);
    EXPECT_FLOAT_EQ(robot->work->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(m->fade, 1.0f);
    EXPECT_EQ(m->a, 7);
    EXPECT_TRUE(m->made);
    EXPECT_FLOAT_EQ(m->home.y, 20.0f);
    ASSERT_TRUE(FramesUntil(200, [&] { return robot->work->mode == 7; }));
    EXPECT_EQ(WindowText(), "STAGE TEXT ONE");
    MsgerObjectHook = nullptr;
    EXPECT_EQ(MsgerCreate(2, nullptr, at, 0, 1), nullptr) << "no robot before the stage objects connect";
}

TEST_F(MessengerTest, CarriedOnStage35TheGoalRingGetsSystemText109) {
    Player(0, {40.0f, 0.0f, 0.0f});
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_NE(MessengerOf(robot), nullptr);
    PlayerCharacterWorks[0]->heldObject = robot;
    StageNumber = 35;
    Frame();
    ASSERT_NE(EfMsgWndCurrent, nullptr) << "picked up, it cries out";
    TaskFree(EfMsgWndCurrent);
    MsgerEvent[0] = 2;
    Frame();
    EXPECT_EQ(WindowText(), "SYSTEM 109");
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->variant, 5) << "heard, not shown";
    EXPECT_EQ(MsgerEvent[0], 0) << "the request is taken";
    EXPECT_EQ(MessengerOf(robot)->stateTimer, 119);
    PlayerCharacterWorks[0]->heldObject = nullptr;
}

TEST(MessengerRemarks, TheGoalRemarkOfAStage) {
    const struct {
        int stage, text;
    } cases[] = {{3, 93}, {13, 90}, {34, 109}, {35, 109}, {38, 109}, {94, 5}, {95, 7}, {1, -1}, {39, -1}};
    for (const auto& c : cases) EXPECT_EQ(MessengerGoalRemark(c.stage), c.text) << "stage " << c.stage;
}

} // namespace
