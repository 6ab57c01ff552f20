// Two speed-family players loaded for a two-player race, stepped as a stage
// steps them: the first loader starts the position bar, the action machine
// offers the earned special and the action button starts it; the time stop
// holds the rival's action machine until it ends and the wind cutter hurts it.
#include "tests/tavik/src/figure/tavik/TavikFixture.h"

#include "src/misc/Misc.h"
#include "src/score/Score.h"

#include <cstring>

namespace tavikttest {
namespace {

class TavikTwoPlayerRun : public TavikFixture {
protected:
    void SetUp() override {
        TavikFixture::SetUp();
        TwoPlayerMode = 1;
        ClockFrameCount = 100;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        savedControl_ = PlayerControl[1];
        PlayerControl[1] = 1;
        Load(tavik::NoctelLoad, 1);
        Load(tavik::TavikLoad, 0);
        for (int p = 0; p < 2; ++p) {
            PlayerTaskWorks[p]->position = {p * 40.0f, 20.0f, 0.0f};
        }
        Settle();
    }
    void TearDown() override {
        TaskFreeAll();
        ClockFrameCount = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        PlayerControl[1] = savedControl_;
        ActionPressed[0] = ActionHeld[0] = 0;
        TavikFixture::TearDown();
    }
    // Takes the offered special with the action button.
    void Take(int level, int code) {
        SpecialAttackLevel[0][level - 1] = 1;
        Update();
        ASSERT_EQ(tw_->actionQueue[0], code);
        ActionPressed[0] = ActionHeld[0] = 1;
        Update();
        ActionHeld[0] = 0;
        EXPECT_EQ(SpecialAttackLevel[0][level - 1], 0);
    }
    std::uint8_t savedControl_ = 0;
};

TEST_F(TavikTwoPlayerRun, TheBarFollowsTheRunnersAndTheTimeStopHoldsTheRival) {
    ASSERT_NE(PosBarRunning(), nullptr);
    ASSERT_EQ(w_->mode, 0);
    // The lead runs toward the stage's goal (+x, +z on stage 3) for a while.
    for (int i = 0; i < 60; ++i) Update(1.0f, 0x2000);
    EXPECT_GT(PosBarProgress(0), PosBarProgress(1));
    for (int i = 0; i < 120 && w_->mode != 0; ++i) Update();

    Take(3, 86);
    EXPECT_EQ(FrozenPlayersMask, 2);
    EXPECT_EQ(w_->mode, 54); // the lead's pose
    // Held: the rival's action machine does not run (its spin angles stand).
    const TavikWork* rival = TavikWorkOf(PlayerTasks[1]);
    const Angle before = rival->spinAngleA;
    for (int i = 0; i < 100; ++i) Update();
    EXPECT_EQ(rival->spinAngleA, before);
    int frames = 100;
    for (; frames < 700 && FrozenPlayersMask; ++frames) Update();
    EXPECT_EQ(frames, 600); // the stop lasts its 600 frames
    EXPECT_EQ(GameFreeze, 0);
    Update();
    EXPECT_NE(rival->spinAngleA, before);
}

TEST_F(TavikTwoPlayerRun, TheWindCutterHurtsTheRivalAtItsFortiethFrame) {
    Take(2, 85);
    TaskWork* rival = PlayerTaskWorks[1];
    for (int i = 0; i < 38; ++i) Update();
    EXPECT_NE(rival->mode, 15);
    bool hurt = false;
    for (int i = 0; i < 5; ++i) {
        Update();
        hurt |= rival->mode == 15;
    }
    EXPECT_TRUE(hurt);
}

TEST_F(TavikTwoPlayerRun, TheSpeedUpBoostsTheLeadForSixHundredUpdates) {
    const float top = tw_->physics.topSpeed;
    Take(1, 84);
    EXPECT_FLOAT_EQ(tw_->physics.topSpeed, top * 2.5f);
    for (int i = 0; i < 601; ++i) Update();
    EXPECT_FLOAT_EQ(tw_->physics.topSpeed, top);
}

} // namespace
} // namespace tavikttest
