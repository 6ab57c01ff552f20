// A hunter against the rival hunter, loaded for a two-player hunt and stepped
// as a stage steps them: the stage's pieces register through the hunt's
// interface, the rival walks up to two chosen pieces and wins the bout; the
// hunter's earthquake, taken with the action button, blows the rival away.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"
#include "tests/support/HuntPieces.h"

#include "src/Camera/Camera.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <cstring>

namespace grumbolstest {
namespace {

class GrumbolTwoPlayerRun : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        GrumbolConnect(); // as the program's start: the hunt's interface answers
        TwoPlayerMode = 1;
        BattleRules[0] = 0;
        ClockFrameCount = 100;
        SetFirstPassDone = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        savedControl_[0] = PlayerControl[0];
        savedControl_[1] = PlayerControl[1];
        rival_ = Load(grumbols::ZirraLoad, 1);
        hunter_ = Load(grumbols::GrumbolLoad, 0);
        ASSERT_NE(rival_, nullptr);
        ASSERT_NE(hunter_, nullptr);
        ASSERT_NE(CurrentHunt, nullptr);
        PlayerTaskWorks[1]->position = {40.0f, 20.0f, 0.0f};
        Settle();
    }
    void TearDown() override {
        TaskFreeAll();
        ClockFrameCount = 0;
        SetFirstPassDone = 0;
        StageCleared = 0;
        ClockStopped = 1;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        std::memset(SpecialAttackLevel, 0, sizeof SpecialAttackLevel);
        PlayerControl[0] = savedControl_[0];
        PlayerControl[1] = savedControl_[1];
        ActionPressed[0] = ActionHeld[0] = 0;
        GrumbolsFixture::TearDown();
    }
    static void Teleport(int p, const float at[3]) {
        PlayerTaskWorks[p]->position = {at[0], PlayerTaskWorks[p]->position.y, at[2]};
    }
    GrumbolsWork* hunter_ = nullptr;
    GrumbolsWork* rival_ = nullptr;
    std::uint8_t savedControl_[2] = {0, 0};
};

TEST_F(GrumbolTwoPlayerRun, TheRivalFindsTwoPiecesAndWinsTheBout) {
    // One hiding place per list, so the three targets are these.
    const float places[3][3] = {{120, 0, 0}, {-120, 0, 40}, {0, 0, 140}};
    odytest::HuntPieceCreate(1, 0, places[0][0], places[0][1], places[0][2]);
    odytest::HuntPieceCreate(0, 3, places[1][0], places[1][1], places[1][2]);
    odytest::HuntPieceCreate(4, 5, places[2][0], places[2][1], places[2][2]);
    Update();
    HuntManagerWork& h = *CurrentHunt;
    EXPECT_EQ(h.counts[HuntFirstList], 1);
    EXPECT_EQ(h.counts[HuntSecondList], 1);
    EXPECT_EQ(h.counts[HuntThirdList], 1);
    SetFirstPassDone = 1;
    for (int i = 0; i < 3; ++i) Update();
    ASSERT_EQ(h.state, 4);
    EXPECT_EQ(h.remaining, 3);
    EXPECT_EQ(HuntTargetFind(1, 0, nullptr), 1);

    const std::uint32_t score = Score;
    Teleport(1, places[0]);
    Update();
    EXPECT_EQ(HuntFoundBy(1), 1);
    EXPECT_EQ(h.remaining, 2);
    EXPECT_EQ(Score, score + 500);
    EXPECT_EQ(h.timer, 0u); // counted again from the find
    Teleport(1, places[1]);
    Update();
    EXPECT_EQ(HuntFoundBy(1), 2);
    for (int i = 0; i < 3 && !StageCleared; ++i) Update();
    EXPECT_EQ(StageCleared, 1) << "two finds win the bout";
    EXPECT_EQ(TwoPlayerBoutWins[1], 1);
    EXPECT_EQ(HuntFoundBy(0), 0);
}

TEST_F(GrumbolTwoPlayerRun, TheEarthquakeBlowsTheStandingRivalAwaySixtyFramesLater) {
    ASSERT_TRUE(PlayerTaskWorks[0]->flags & 0x3);
    ASSERT_TRUE(PlayerTaskWorks[1]->flags & 0x3);
    SpecialAttackLevel[0][0] = 1;
    Update();
    ASSERT_EQ(hunter_->actionQueue[0], 83);
    ActionPressed[0] = ActionHeld[0] = 1;
    Update();
    ActionHeld[0] = 0;
    EXPECT_EQ(SpecialAttackLevel[0][0], 0);
    EXPECT_EQ(PlayerTaskWorks[0]->mode, 64);
    CameraBlocks[1].shakeMode = 0;
    bool blown = false;
    for (int i = 0; i < 70; ++i) {
        Update();
        blown |= PlayerTaskWorks[1]->mode == 16;
    }
    EXPECT_TRUE(blown);
    EXPECT_EQ(rival_->forcedActionParam, 123u);
    EXPECT_EQ(CameraBlocks[1].shakeMode, 1u);
    CameraBlocks[1].shakeMode = 0;
}

} // namespace
} // namespace grumbolstest
