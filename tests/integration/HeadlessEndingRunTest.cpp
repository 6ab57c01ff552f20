// The real application driven by a virtual controller from the title to the
// hero story's ending: a save keeps the story at its last step, the story
// select resumes it, the mode machine enters "ENDING", the staff roll scrolls
// with the story's screenshots, and when it has passed the emblem award
// (an emblem earned on the way, with a celebrated unlock) plays in the emblem
// module, the congratulations follow, and the story moves on to its end and
// back to the front end.
#include "src/FrontEndInternal.h"
#include "src/Text/MsgWindow.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "tests/support/HubRun.h"
#include "tests/support/LayoutPixels.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace headlessending {
namespace {

class HeadlessEnding : public odytest::HubRun {
protected:
    void TearDown() override {
        HubRun::TearDown();
        for (std::uint8_t& kind : AwardQueue) kind = 0;
        StoryReset();
    }
};

TEST_F(HeadlessEnding, TheHeroStoryKeptAtItsEndRollsTheCreditsAwardsTheEmblemAndEnds) {
    // Title, the save-data list, the file loaded.
    ASSERT_NO_FATAL_FAILURE(StartOnTheHub({"TAVIK2B__S06"}));
    ASSERT_EQ(SaveBlockLive.storyProgress[0], 43);
    // The hub's story entry, the hero story, its synopsis, on.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 40 && GameMode != ModeEnding; ++i) {
        Tap(SDL_CONTROLLER_BUTTON_A);
        FramesUntil([] { return GameMode == ModeEnding; }, 20);
    }
    ASSERT_EQ(GameMode, ModeEnding);
    EXPECT_EQ(StorySequence, 1);
    EXPECT_EQ(StoryStep, 43);
    ASSERT_EQ(StaffRollActive(), 1u);
    EXPECT_EQ(StaffRollState.shotKind, 1u);
    EXPECT_FLOAT_EQ(StaffRollSpeed(), StaffRollHeroSpeed);

    // Well into the roll: the first screenshot at full strength at the upper
    // left, credit lines across the middle of the right side.
    ASSERT_TRUE(FramesUntil([] { return StaffRollState.counter >= 150.0f; }, 400));
    EXPECT_EQ(StaffRollState.shot, 0);
    EXPECT_NEAR(StaffRollState.alpha, 1.0f, 1e-5f);
    const std::string roll = Shot("ending_roll.png");
    const odytest::Pixel shot = odytest::At(roll, 150.0f, 150.0f);
    EXPECT_GT(shot.b, 100) << "hero_01 is blue: " << shot.r << "," << shot.g << "," << shot.b;
    EXPECT_LT(shot.r, 80);
    const odytest::Pixel corner = odytest::At(roll, 630.0f, 470.0f);
    EXPECT_LT(corner.r + corner.g + corner.b, 30) << "the roll runs over black";

    // An emblem earned on the way unlocked a kart: the award follows the roll.
    SaveBlockLive.emblemCount = static_cast<std::uint8_t>(EmblemCountShown + 1);
    AwardQueue[0] = 6;
    StaffRollSpeedSet(400.0f);  // the rest of the roll at a glance
    ASSERT_TRUE(FramesUntil([] { return GameMode != ModeEnding; }, 400));
    EXPECT_EQ(StoryStep, 44) << "the ending moved the story on";
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeEmblem && GetEmblemState.counter >= 200; }, 400));
    const std::string award = Shot("emblem_award.png");
    const odytest::Pixel emblem = odytest::At(award, 320.0f, 240.0f);
    EXPECT_GT(emblem.r + emblem.g, 120) << "the golden emblem in the middle: " << emblem.r << "," << emblem.g;
    ASSERT_TRUE(FramesUntil([] { return CongState.task != nullptr; }, 400));
    Frames(120);
    EXPECT_NE(EfMsgWndCurrent, nullptr) << "the unlock's message is shown";
    const std::string cong = Shot("congratulations.png");
    const odytest::Pixel picture = odytest::At(cong, 320.0f, 60.0f);
    EXPECT_GT(picture.r, 150) << "the congratulations picture at the top";
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd; }, 1200))
        << GameMode << " busy " << EmblemAwardBusy << " story " << int(StoryStep) << " cong " << CongState.kindIndex;
    EXPECT_EQ(EmblemAwardBusy, 0);
    EXPECT_EQ(EmblemCountShown, SaveBlockLive.emblemCount);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 || MenuScreenId == 0; }, kLongWait));
}

} // namespace
} // namespace headlessending
