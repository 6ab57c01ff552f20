// The guide messenger robot with the sample stage's messenger texts: touched,
// it greets, rises and speaks its stage text; MsgerCreate's robot speaks at
// once; a carried one answers the goal ring with the stage's remark.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageMessenger.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/MessengerStage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace stageobjtest;

// Each test runs in a temporary folder holding a copy of the sample's messenger files, so the
// folder is filled and made current before the texts are loaded. StageMessengerConnect comes last
// and lets MsgerCreate make robots. The teardown goes the other way: the robots and windows go
// first, then the texts they speak, and the working folder is restored at the end.
class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        samplestage::MessengerObjects::CopyFiles(dir_.path() / "resource" / "gd_PC");
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        TextLanguage = 1;
        ASSERT_GT(MsgerTextLoad("mh0002"), 0) << "the sample's messenger texts";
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
    // The task is made with velocity work besides the usual work, and one frame is run before it
    // is returned, so the callers can ask for its MessengerWork straight away.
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
        // The condition is checked before each frame, so one that already holds costs no frame and
        // the state is seen on the first frame it becomes true.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static std::string WindowText() {
        // Without an open window this gives an empty text, so a comparison fails with a message
        // instead of reading through a null pointer.
        const EfMsgWnd* w = EfMsgWndOf(EfMsgWndCurrent);
        return w ? w->picture.text : std::string();
    }

    // Declared before cwd_ and therefore destroyed after it, so the process has left the folder by
    // the time it is removed.
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(MessengerTest, TouchedItWaitsForTheOpenWindowThenGreetsRisesAndSpeaksItsText) {
    // At 40 units the player is out of touching range, which the three idle frames below confirm.
    Task* player = Player(0, {40.0f, 0.0f, 0.0f});
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 2.7f);
    MessengerWork* m = MessengerOf(robot);
    ASSERT_NE(m, nullptr);
    Frames(3);
    EXPECT_EQ(robot->work->mode, 0) << "it waits at home";
    // Another window is up when the player walks into it.
    EfMsgWnd0Create(1, "A HINT", 20, 1);
    player->work->position = {0.0f, 0.0f, 0.0f};
    // The player already stands in the robot, so only the open window can be holding it back
    // during these 5 frames.
    Frames(5);
    EXPECT_EQ(robot->work->mode, 0) << "nothing while another window is open";
    ASSERT_TRUE(FramesUntil(200, [&] { return robot->work->mode == 5; })) << "it greets once the window is gone";
    EXPECT_EQ(m->toucher, 0);
    // Stopping on the first frame of mode 7 matters for the timer check below: a few frames later
    // talkTimer would no longer be at its full 300.
    ASSERT_TRUE(FramesUntil(200, [&] { return robot->work->mode == 7; })) << "it rises to speak";
    EXPECT_EQ(WindowText(), "STAGE TEXT TWO") << "scale x 2.7 speaks stage text 2, its header not drawn";
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->variant, 1);
    EXPECT_EQ(m->window, EfMsgWndCurrent) << "the window is its own";
    EXPECT_EQ(m->talkTimer, 300);
    TaskFree(robot);
    EXPECT_EQ(EfMsgWndCurrent, nullptr) << "a messenger that goes takes its window along";
}

// A robot made this way skips the greeting of mode 5 and begins in mode 6, already fully faded in.
// The position passed becomes its home, the 7 is stored in a, and the final 1 chooses stage text 1
// through scale x.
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
    // Clearing the hook brings back the state before StageMessengerConnect, where MsgerCreate must
    // return null instead of a half-made robot.
    MsgerObjectHook = nullptr;
    EXPECT_EQ(MsgerCreate(2, nullptr, at, 0, 1), nullptr) << "no robot before the stage objects connect";
}

TEST_F(MessengerTest, CarriedOnStage35TheGoalRingGetsSystemText109) {
    Player(0, {40.0f, 0.0f, 0.0f});
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_NE(MessengerOf(robot), nullptr);
    PlayerCharacterWorks[0]->heldObject = robot;
    // MessengerGoalRemark maps stage 35 to text 109, the number expected in the window below.
    StageNumber = 35;
    Frame();
    ASSERT_NE(EfMsgWndCurrent, nullptr) << "picked up, it cries out";
    // The cry from being picked up is removed first, so that the window found after the next frame
    // can only be the answer to the request.
    TaskFree(EfMsgWndCurrent);
    MsgerEvent[0] = 2;
    Frame();
    EXPECT_EQ(WindowText(), "SYSTEM 109");
    EXPECT_EQ(EfMsgWndOf(EfMsgWndCurrent)->variant, 5) << "heard, not shown";
    EXPECT_EQ(MsgerEvent[0], 0) << "the request is taken";
    EXPECT_EQ(MessengerOf(robot)->stateTimer, 119);
    // The player lets go before the teardown, so no held object refers to a robot that has been
    // freed.
    PlayerCharacterWorks[0]->heldObject = nullptr;
}

// The player ran along x and climbed one unit a frame for 20 frames.
void RunHistory(int p) {
    // The oldest position goes in first and the newest is 19 on x and y. Both climb at the same
    // pace, so any difference between the two predictions comes from the way the climb is
    // weighted.
    for (int i = 0; i < 20; ++i) odytest::PlayerHistoryPush(p, {static_cast<float>(i), static_cast<float>(i), 5.0f});
}

TEST_F(MessengerTest, ItPredictsWhereThePlayerWillBe) {
    KwVector at{};
    // This has to come before the player is made. The result tells whether the point was filled
    // in, so callers check it before using the point.
    EXPECT_FALSE(MessengerPredict(0, &at)) << "no player, no prediction";
    Player(0, {0.0f, 0.0f, 0.0f});
    RunHistory(0);
    ASSERT_TRUE(MessengerPredict(0, &at));
    // 3 frames back it stood at 16, 18 back at 1: one unit a frame, 21 frames on;
    // the climb counts nine tenths.
    EXPECT_FLOAT_EQ(at.x, 37.0f);
    // 16 + 21 * 0.9 is 34.9, a little under the 37 that the same pace gives along x.
    EXPECT_FLOAT_EQ(at.y, 16.0f + 21.0f * 0.9f);
    EXPECT_FLOAT_EQ(at.z, 5.0f);
}

// Characters 6 and 7 get a ring 25 to 30 units out and 30 to 31 up, the others 12 to 17 out and 13
// to 14 up. All of it is measured from the predicted point, not from where the player stands now.
TEST_F(MessengerTest, HoverPointsCircleThePlayerFartherForTheWalkers) {
    Task* player = Player(0, {0.0f, 0.0f, 0.0f});
    RunHistory(0);
    KwVector predicted{};
    ASSERT_TRUE(MessengerPredict(0, &predicted));
    const struct {
        int character;
        float nearest, farthest, low, high;
    } cases[] = {{0, 12.0f, 17.0f, 13.0f, 14.0f}, {4, 12.0f, 17.0f, 13.0f, 14.0f}, {6, 25.0f, 30.0f, 30.0f, 31.0f},
                 {7, 25.0f, 30.0f, 30.0f, 31.0f}};
    // A heading other than 0 is needed, or a pick that ignores the way the player faces would pass
    // as well.
    player->work->rotation[1] = 0x1000;
    for (const auto& c : cases) {
        PlayerCharacterWorks[0]->characterId = static_cast<std::int8_t>(c.character);
        MessengerWork m{};
        for (int pick = 1; pick <= 4; ++pick) {
            // Each pick adds 0x8800, about 191 degrees, so successive points lie almost opposite
            // each other and drift slowly round the player. The work is new for every character,
            // so the angle starts from 0, and it is kept unwrapped: the fourth pick stands at
            // 0x22000.
            MessengerHoverPick(&m, 0);
            const float dx = m.hover.x - predicted.x, dz = m.hover.z - predicted.z;
            const float ahead = std::sqrt(dx * dx + dz * dz);
            EXPECT_GE(ahead, c.nearest - 1e-3f) << c.character;
            EXPECT_LE(ahead, c.farthest + 1e-3f) << c.character;
            EXPECT_GE(m.hover.y - predicted.y, c.low - 1e-3f) << c.character;
            EXPECT_LE(m.hover.y - predicted.y, c.high + 1e-3f) << c.character;
            EXPECT_EQ(m.hoverAngle, 0x8800 * pick) << "each pick goes further round";
            // Its direction is the player's heading plus the pick's angle.
            const std::int32_t expected = static_cast<std::int16_t>(0x1000 + m.hoverAngle);
            // atan2 takes x first because heading 0 points along z, and 10430.38 is 32768 / pi,
            // which turns radians into the 16-bit angle units.
            const auto got = static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.38f);
            // The difference is wrapped to 16 bits again, so two angles on either side of the half
            // turn count as close. The 2 units allow for rounding.
            EXPECT_LE(std::abs(static_cast<std::int16_t>(got - expected)), 2) << c.character << " pick " << pick;
        }
    }
}

TEST_F(MessengerTest, EnemiesMeetItOnlyWhileItFliesFastOnItsOwn) {
    Player(0, {300.0f, 0.0f, 0.0f});
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 0.0f);
    MessengerWork* m = MessengerOf(robot);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->child, nullptr);
    // The flag is read anew at each call, so the same check follows the sphere from rest through
    // flight to being carried.
    const auto sphereOff = [&] { return (m->child->work->collision->shapes[0].flags & ColliShapeDisabled) != 0; };
    Frame();
    EXPECT_TRUE(sphereOff()) << "at rest at home";
    // Pushed far from home it flies back at speed.
    robot->work->position = {0.0f, 15.0f, 80.0f};
    ASSERT_TRUE(FramesUntil(60, [&] { return !sphereOff(); })) << "flying back home fast";
    EXPECT_EQ(robot->work->mode, 1);
    // It is picked up while still in flight, so being carried has to switch the sphere off
    // whatever the speed.
    PlayerCharacterWorks[0]->heldObject = robot;
    Frame();
    EXPECT_TRUE(sphereOff()) << "carried";
    PlayerCharacterWorks[0]->heldObject = nullptr;
}

TEST_F(MessengerTest, ACarriedMessengerFollowsItsCarrierAndCastsItsShade) {
    Task* player = Player(0, {0.0f, 0.0f, 0.0f});
    RunHistory(0);
    Task* robot = PlaceMessenger({0.0f, 0.0f, 0.0f}, 0.0f);
    MessengerWork* m = MessengerOf(robot);
    ASSERT_NE(m, nullptr);
    PlayerCharacterWorks[0]->heldObject = robot;
    // The player runs on along x; the messenger keeps within 110 of where it heads.
    for (int i = 20; i < 140; ++i) {
        // The prediction reads the history and not the position, so both are moved together. The
        // run starts at 20 to carry on from the 20 entries of RunHistory without a jump.
        odytest::PlayerHistoryPush(0, {static_cast<float>(i), 0.0f, 5.0f});
        player->work->position = {static_cast<float>(i), 0.0f, 5.0f};
        Frame();
        KwVector predicted{};
        ASSERT_TRUE(MessengerPredict(0, &predicted));
        const float dx = robot->work->position.x - predicted.x, dz = robot->work->position.z - predicted.z;
        ASSERT_LE(std::sqrt(dx * dx + dz * dz), 110.0f + 30.0f) << "frame " << i;
    }
    // The last prediction is 136 + 21 = 157, so the limit of 140 above would still accept a robot
    // at x 17; this check proves that it really travelled.
    EXPECT_GT(robot->work->position.x, 60.0f) << "it came along";
    EXPECT_EQ(m->target.x, m->hover.x) << "it steers for its hover point";
    // Its outline from above goes onto the ground as a point light.
    ASSERT_NE(robot->displayShade, nullptr);
    // Emptied first, so the single light counted below is the one this robot adds.
    PointLightListClear();
    robot->displayShade(robot);
    ASSERT_EQ(PointLightCount, 1);
    EXPECT_EQ(PointLightList[0].kind, 2u);
    EXPECT_EQ(PointLightList[0].texture, &m->shade.light);
    EXPECT_EQ(PointLightList[0].matrix, &m->shade.projection);
    // The entry points into the messenger's own work, so it is dropped before the robot can go and
    // leave it dangling.
    PointLightListClear();
    PlayerCharacterWorks[0]->heldObject = nullptr;
}

// A stage without a remark gives -1, as stages 1 and 39 do. Stages 34, 35 and 38 share one text,
// and 39 checks that the sharing does not run on past 38.
TEST(MessengerRemarks, TheGoalRemarkOfAStage) {
    const struct {
        int stage, text;
    } cases[] = {{3, 93}, {13, 90}, {34, 109}, {35, 109}, {38, 109}, {94, 5}, {95, 7}, {1, -1}, {39, -1}};
    for (const auto& c : cases) EXPECT_EQ(MessengerGoalRemark(c.stage), c.text) << "stage " << c.stage;
}

} // namespace
