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
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stb_image.h>

namespace headlessending {
namespace {

class HeadlessEnding : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        SaveSlotSelected = -1;
        SaveFileName(1);
        SavePath = SaveFilePathS();
        SaveBlockReset();
        EmblemCountShown = 0;
        for (std::uint8_t& kind : AwardQueue) kind = 0;
        StoryReset();
        cwd_.reset();
        tree_.reset();
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // A picture of the running game, kept when ODYSSA2_KEEP_PICTURES names a folder.
    std::string Shot(const char* name) {
        const std::string shot = (tree_->root() / name).string();
        ScreenshotRequestPath = shot;
        Frames(1);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return shot;
    }
    static std::array<int, 3> Pixel(const std::string& file, float x, float y) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!pixels) return {-1, -1, -1};
        const stbi_uc* p = pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
        const std::array<int, 3> rgb{p[0], p[1], p[2]};
        stbi_image_free(pixels);
        return rgb;
    }
    static constexpr int kLongWait = 200000;

    std::unique_ptr<odytest::GameTree> tree_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(HeadlessEnding, TheHeroStoryKeptAtItsEndRollsTheCreditsAwardsTheEmblemAndEnds) {
    tree_ = std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__S06"});
    cwd_ = std::make_unique<odytest::ScopedCwd>(tree_->root());
    SaveSlotSelected = -1;
    SaveFileName(1);
    SavePath = SaveFilePathS();
    ASSERT_NO_FATAL_FAILURE(HeadlessGame::Start());
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 0 && MenuSubState == 2; }, 600));
    // Title, the save-data list, the file loaded ("load" is left of "cancel").
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, kLongWait)) << MenuSubState;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 200));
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
    const std::array<int, 3> shot = Pixel(roll, 150.0f, 150.0f);
    EXPECT_GT(shot[2], 100) << "hero_01 is blue: " << shot[0] << "," << shot[1] << "," << shot[2];
    EXPECT_LT(shot[0], 80);
    const std::array<int, 3> corner = Pixel(roll, 630.0f, 470.0f);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "the roll runs over black";

    // An emblem earned on the way unlocked a kart: the award follows the roll.
    SaveBlockLive.emblemCount = static_cast<std::uint8_t>(EmblemCountShown + 1);
    AwardQueue[0] = 6;
    StaffRollSpeedSet(400.0f);  // the rest of the roll at a glance
    ASSERT_TRUE(FramesUntil([] { return GameMode != ModeEnding; }, 400));
    EXPECT_EQ(StoryStep, 44) << "the ending moved the story on";
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeEmblem && GetEmblemState.counter >= 200; }, 400));
    const std::string award = Shot("emblem_award.png");
    const std::array<int, 3> emblem = Pixel(award, 320.0f, 240.0f);
    EXPECT_GT(emblem[0] + emblem[1], 120) << "the golden emblem in the middle: " << emblem[0] << "," << emblem[1];
    ASSERT_TRUE(FramesUntil([] { return CongState.task != nullptr; }, 400));
    Frames(120);
    EXPECT_NE(EfMsgWndCurrent, nullptr) << "the unlock's message is shown";
    const std::string cong = Shot("congratulations.png");
    const std::array<int, 3> picture = Pixel(cong, 320.0f, 60.0f);
    EXPECT_GT(picture[0], 150) << "the congratulations picture at the top";
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd; }, 1200))
        << GameMode << " busy " << EmblemAwardBusy << " story " << int(StoryStep) << " cong " << CongState.kindIndex;
    EXPECT_EQ(EmblemAwardBusy, 0);
    EXPECT_EQ(EmblemCountShown, SaveBlockLive.emblemCount);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 || MenuScreenId == 0; }, kLongWait));
}

} // namespace
} // namespace headlessending
