// Quitting the program inside a one-player treasure hunt: the stage's end
// never runs, yet the hunt pieces' look the stage put on goes with the game's
// shut-down, so a start-up that follows in the same run (a two-player hunt,
// whose look is the usual one) finds the usual look. Quitting inside a
// two-player hunt skips its results, yet the next start-up is one player's.
#include "src/OBJECT/StageHuntObjects.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "tests/support/HeadlessGame.h"

#include <cstring>

namespace headlessquitinhunt {
namespace {

class HeadlessQuitInHunt : public odytest::HeadlessGame, public ::testing::WithParamInterface<int> {
protected:
    void Quit() {
        AppShutdown();
        started_ = false;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool UsualLook() { return std::memcmp(&GemStyle, &GemStyleDefault(), sizeof GemStyle) == 0; }

TEST_P(HeadlessQuitInHunt, TheStagesPieceLookGoesWithTheShutDown) {
    ASSERT_TRUE(UsualLook()) << "before the start";
    HeadlessControls controls;
    controls.stage = GetParam();
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    EXPECT_FALSE(UsualLook()) << "the stage's own look is on";
    Quit();
    EXPECT_TRUE(UsualLook()) << "the quit put the usual look back";
}

class HeadlessQuitInTwoPlayerHunt : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        PlayerCharacter[1] = 0;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessQuitInTwoPlayerHunt, TheNextStartUpIsOnePlayersAndUnsplit) {
    // A two-player treasure hunt chosen from the battle menu (its fourth kind).
    TwoPlayerMode = 1;
    TwoPlayerKind = 4;
    PlayerCharacter[1] = 5;
    HeadlessControls controls;
    controls.stage = 59;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 600));
    EXPECT_EQ(SplitScreen, 1);
    AppShutdown();
    started_ = false;
    EXPECT_EQ(TwoPlayerMode, 0);
    EXPECT_EQ(TwoPlayerKind, 0);
    EXPECT_EQ(SplitScreen, 0);
}

// The hunts that wear a look of their own in one-player play.
INSTANTIATE_TEST_SUITE_P(OnePlayerHunts, HeadlessQuitInHunt, ::testing::Values(8, 25, 26));

} // namespace
} // namespace headlessquitinhunt
