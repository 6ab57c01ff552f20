// The real application driven by a virtual controller from the title through
// the hub's side screens on a save with the hero story cleared and the kart
// races open: the kart-race select (a driver's other kart, a course, the race
// on stage 71 and back on the course list), and the boss attack (the dark
// side's course refused, the hero's started as its boss sequence), and the
// emblem results (a row starts the stage's first missing mission, and the
// screen comes back after it), and the sound test (the hub's music, heard on
// the way, plays from its category and stops). On a 50 Hz display the
// options ask for the display rate once before their ring.
#include "src/Cart/Cart.h"
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "tests/support/GameTree.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/HubRun.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stb_image.h>

namespace headlesshub {
namespace {

// Fixture for walking the hub's screens. MenuScreenId tells which screen runs and MenuSubState
// which step it is in, so a move waits for the expected pair before the next button is tapped. A
// fatal assertion inside a helper only returns from that helper, so the tests wrap each helper
// call in ASSERT_NO_FATAL_FAILURE to stop there too.
class HeadlessHubScreensRun : public odytest::HubRun {
protected:
    // These globals outlive the fixture, so a race result, a mission, a rate choice or story
    // progress set by one test would otherwise still be there when the next one starts in the same
    // process.
    void TearDown() override {
        HubRun::TearDown();
        KartMenuResults = {};
        MissionNumber = 0;
        HalfRateMode = 0;
        DisplayRateAsk = 0;
        StoryReset();
    }
    // From the title, the sample file loaded, on the hub's single-player list.
    void ToTheSinglePlayerList() {
        ASSERT_NO_FATAL_FAILURE(StartOnTheHub());
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 200));
        // OpenSingle picks entries by position, so the count is a precondition: with all four
        // present the kart select is entry 2 and the boss attack entry 3.
        ASSERT_EQ(MainMenuSingleEnabledCount(), 4) << "stories, stage select, kart and boss attack";
    }
    // Back to the top list, down to the options, on to their extras.
    void ToTheExtras() {
        ASSERT_NO_FATAL_FAILURE(ToTheSinglePlayerList());
        Tap(SDL_CONTROLLER_BUTTON_B);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 200));
        // Four steps down lead to entry 4, the index that ToTheOptions checks for the options. The
        // cursor is not checked here; reaching sub-state 16 shows that the right entry was taken.
        for (int i = 0; i < 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 10; }, 200));
    }
    // Back to the top list, down to the options, on to the options screen.
    void ToTheOptions() {
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !NewMenuState.head.busy; }, 200));
        // The cursor may already be on the options when the list is shown again, so this steps
        // only while it is elsewhere. The limit of 8 taps ends the loop if entry 4 is never
        // reached, and the assertion after it then reports that.
        for (int i = 0; i < 8 && NewMenuState.pages[NewMenuPageTop].cursor != 4; ++i)
            Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        ASSERT_EQ(NewMenuState.pages[NewMenuPageTop].cursor, 4) << "the options entry";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 200)) << MenuSubState;
        for (int i = 0; i < 8 && NewMenuState.pages[NewMenuPageOptions].cursor != 4; ++i)
            Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        ASSERT_EQ(NewMenuState.pages[NewMenuPageOptions].cursor, 4) << "the options screen's entry";
        // No wait follows, because the destination differs: the display rate question (screen 7)
        // the first time, the options (screen 6) afterwards. The caller waits for the one it
        // expects.
        Tap(SDL_CONTROLLER_BUTTON_A);
    }
    // The single-player entry `entry` from the list's first one.
    void OpenSingle(int entry, int screen) {
        // The cursor is set directly so that the number of taps to the right equals the entry's
        // index, wherever an earlier visit left it.
        NewMenuState.pages[NewMenuPageSingle].cursor = 0;
        for (int i = 0; i < entry; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        ASSERT_EQ(NewMenuState.pages[NewMenuPageSingle].cursor, entry);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([=] { return MenuScreenId == screen; }, 200));
    }
    // Reads one pixel of a saved picture at a point given in 640 x 480 units, so the tests do not
    // depend on the picture's real size. x must stay below 640 and y below 480. A picture that
    // cannot be loaded gives -1 in all three channels, which no real pixel has.
    static std::array<int, 3> Pixel(const std::string& file, float x, float y) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!pixels) return {-1, -1, -1};
        // The row is cut to a whole number before it is multiplied by the width; a leftover
        // fraction of a row would shift the column. In a 1280 x 960 picture the point (260, 120)
        // is column 520 of row 240, so pixel 240 * 1280 + 520 = 307720, times the 4 bytes that
        // stbi_load was asked for.
        const stbi_uc* p = pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
        const std::array<int, 3> rgb{p[0], p[1], p[2]};
        stbi_image_free(pixels);
        return rgb;
    }
    // How often the brightness jumps across the picture, on the most broken
    // row of the 32-unit text line from `y` (640 x 480 units): a lettered line
    // jumps again and again, a plain one hardly.
    static int Jumps(const std::string& file, float y) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!pixels) return -1;
        int most = 0;
        // For y = 400 this covers rows 400 to 431 of a 480-row picture, or 800 to 863 of a 960-row
        // one. The minimum with h keeps a line near the bottom edge inside the picture.
        for (int row = static_cast<int>(y * static_cast<float>(h) / 480.0f);
             row < std::min(h, static_cast<int>((y + 32.0f) * static_cast<float>(h) / 480.0f)); ++row) {
            // The -1 marks that no pixel has been seen yet, so the first one in a row never counts
            // as a jump. Brightness is the sum of three channels, 0 to 765, and a step must exceed
            // 150: the values 600, 600, 300, 600 make two jumps.
            int jumps = 0, last = -1;
            for (int x = 0; x < w; ++x) {
                const stbi_uc* p = pixels + (row * w + x) * 3;
                const int light = p[0] + p[1] + p[2];
                if (last >= 0 && std::abs(light - last) > 150) ++jumps;
                last = light;
            }
            // The best row counts rather than the sum, so many rows with a stray edge each do not
            // add up to a lettered line.
            most = std::max(most, jumps);
        }
        stbi_image_free(pixels);
        return most;
    }
    // Pause, up to the last item (quit), yes.
    void QuitThroughThePause() {
        // Callers have already waited for StatePlay. The last tap is not followed by a wait, as
        // each caller then waits for the menu screen it came from.
        Frames(60);
        Tap(SDL_CONTROLLER_BUTTON_START);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 120)) << GameState << " " << GameMode;
        Frames(10);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
        Tap(SDL_CONTROLLER_BUTTON_A);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        Tap(SDL_CONTROLLER_BUTTON_A);
    }
};

TEST_F(HeadlessHubScreensRun, TheKartSelectRacesTheChosenDriverAndCourseAndComesBackToItsCourses) {
    ASSERT_NO_FATAL_FAILURE(ToTheSinglePlayerList());
    ASSERT_NO_FATAL_FAILURE(OpenSingle(2, 10));
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3 && !KartRaceState.head.busy; }, 300));
    // Driver 1 with the other kart the save unlocked.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Right has moved to driver 1; up then switches that driver to the other kart, which shows as
    // alternate 1 while the driver stays the same.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(KartRaceState.players[0].driver, 1);
    EXPECT_EQ(KartRaceState.players[0].alternate, 1);
    ASSERT_TRUE(FramesUntil([] { return !KartRaceState.head.busy; }, 300));
    const std::string drivers = Shot("kart_drivers.png");
    const std::array<int, 3> chosen = Pixel(drivers, 260.0f, 120.0f);
    // Red plus green minus blue picks out yellow: pure yellow gives 510, pure blue -255, and a
    // grey or white pixel just its own level, at most 255, so 300 rules those out.
    EXPECT_GT(chosen[0] + chosen[1] - chosen[2], 300)
        << "the chosen driver's other kart, yellow: " << chosen[0] << "," << chosen[1] << "," << chosen[2];
    const std::array<int, 3> other = Pixel(drivers, 300.0f, 120.0f);
    // Blue minus red is 0 for any grey, so only a clearly blue pixel passes 100.
    EXPECT_GT(other[2] - other[0], 100) << "the next driver's own kart, blue: " << other[0] << "," << other[2];
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 300));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(KartRaceState.course, 2);
    ASSERT_TRUE(FramesUntil([] { return !KartRaceState.head.busy; }, 300));
    const std::string courses = Shot("kart_courses.png");
    const std::array<int, 3> row = Pixel(courses, 150.0f, 248.0f);
    EXPECT_GT(row[0] + row[1], 300) << "the chosen course's light row: " << row[0] << "," << row[1] << "," << row[2];
    Tap(SDL_CONTROLLER_BUTTON_A);

    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay; }, 600));
    EXPECT_EQ(StageNumber, 71);
    EXPECT_EQ(PlayerCharacter[0], 6);
    // The choice counts from 0, so 2 is the third course, the same value the course list's cursor
    // had. CartVariant below uses other numbers: 4 for this course.
    EXPECT_EQ(KartMenuResults.courseChoice, 2);
    EXPECT_EQ(KartMenuResults.extraKart[0], 0x86);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 900));
    EXPECT_EQ(CartVariant, 4) << "the third course";
    Shot("kart_race.png");
    ASSERT_NO_FATAL_FAILURE(QuitThroughThePause());
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 10; }, 900));
    // Checked on the very frame the wait above ends, before the screen moves on from this step to
    // the course list.
    EXPECT_EQ(MenuSubState, 12) << "the wait after a race";
    // The screen returns to the course list (5), not to the drivers (3) where a fresh visit
    // begins, so leaving it takes two steps back.
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 300));
    EXPECT_EQ(KartRaceState.course, 2) << "back on the course raced";
    // Back to the drivers, back to the hub's single-player list.
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 300));
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 4; }, 300));
}

TEST_F(HeadlessHubScreensRun, TheBossAttackRefusesALockedCourseAndStartsTheHeroesBossSequence) {
    ASSERT_NO_FATAL_FAILURE(ToTheSinglePlayerList());
    ASSERT_NO_FATAL_FAILURE(OpenSingle(3, 12));
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !BossAttackState.head.busy; }, 300));
    EXPECT_EQ(BossAttackRowCount(), 2);
    const std::string list = Shot("boss_attack.png");
    const std::array<int, 3> row = Pixel(list, 150.0f, 150.0f);
    EXPECT_GT(row[0], 150) << "the cleared hero course's red row: " << row[0] << "," << row[1] << "," << row[2];
    EXPECT_GE(Jumps(list, 400.0f), 8) << "the help line under the courses";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    // With two rows the cursor runs from 0 to 1, so the second tap must leave it where it is.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(BossAttackState.cursor, 1) << "the last story's course stays closed";
    Tap(SDL_CONTROLLER_BUTTON_A);
    // A refused course leaves the sub-state at 2. The cursor then goes back up to row 0, the
    // hero's course, which does start.
    EXPECT_EQ(MenuSubState, 2) << "the dark story is not cleared";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay; }, 900));
    EXPECT_EQ(StorySequence, 12);
    EXPECT_EQ(StageNumber, 60);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 900));
    ASSERT_NO_FATAL_FAILURE(QuitThroughThePause());
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 12; }, 900)) << GameMode;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 300));
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 4; }, 300));
}

TEST_F(HeadlessHubScreensRun, TheEmblemResultsStartAStagesMissingMissionAndComeBackAfterIt) {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    ASSERT_EQ(NewMenuState.pages[NewMenuPageExtras].cursor, 2);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 15; }, 200));
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !EmblemResultState.head.busy; }, 300));
    EXPECT_EQ(EmblemResultPages[0].rows[0].stage, 13);
    // The help text is checked only after one more frame has run on the settled page.
    Frames(1);
    EXPECT_EQ(EmblemResultState.helpText, 640) << "the lead's action stage";
    const std::string page = Shot("emblem_results.png");
    const std::array<int, 3> plate = Pixel(page, 180.0f, 176.0f);
    EXPECT_GT(plate[2], 60) << "the first row's plate: " << plate[0] << "," << plate[1] << "," << plate[2];
    const std::array<int, 3> icon = Pixel(page, 85.0f, 176.0f);
    EXPECT_GT(icon[1] + icon[2] - icon[0], 250) << "the cursor row's character icon: " << icon[0] << "," << icon[1];
    // The page keys: the last story's page is skipped (the dark story is open).
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Two taps from page 0 end on page 3, so one page was passed over; the third tap wraps round
    // to page 0, whose first row is the stage 13 checked above.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(EmblemResultState.page, 3);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(EmblemResultState.page, 0);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay; }, 900));
    EXPECT_EQ(StageNumber, 13);
    // Missions count from 0 here, so 1 is the second mission.
    EXPECT_EQ(MissionNumber, 1) << "mission 1 has its emblem: the second";
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 900));
    Frames(60);
    Shot("emblem_stage.png");
    ASSERT_NO_FATAL_FAILURE(QuitThroughThePause());
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 15; }, 900)) << GameMode;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 300));
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 10; }, 300)) << "on the extras list";
}

TEST_F(HeadlessHubScreensRun, TheSoundTestPlaysTheHubsMusicHeardOnTheWayAndStopsIt) {
    ASSERT_NO_FATAL_FAILURE(ToTheExtras());
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(NewMenuState.pages[NewMenuPageExtras].cursor, 3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 8; }, 200));
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3 && !SoundTestState.head.busy; }, 300));
    EXPECT_EQ(SoundTestState.categories[0].count, 0);
    // At least one, not an exact number, since this only needs the hub's own track to be in the
    // category.
    EXPECT_GE(SoundTestState.categories[5].count, 1) << "the hub's music was heard";
    for (int i = 0; i < 5; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(SoundTestState.category, 5);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 6 && !SoundTestState.head.busy; }, 300));
    const std::string page = Shot("sound_test.png");
    const std::array<int, 3> heard = Pixel(page, 140.0f, 330.0f);
    EXPECT_GT(heard[2] - heard[0], 100) << "the heard category's blue tab: " << heard[0] << "," << heard[2];
    const std::array<int, 3> unheard = Pixel(page, 140.0f, 130.0f);
    // Grey has nearly equal channels, so blue minus red stays near 0, while the heard category's
    // tab must exceed 100 in the check above.
    EXPECT_LT(unheard[2] - unheard[0], 60) << "an unheard category's grey tab: " << unheard[0] << "," << unheard[2];
    const std::array<int, 3> row = Pixel(page, 420.0f, 150.0f);
    EXPECT_GT(row[0] + row[1], 400) << "the first track under the cursor: " << row[0] << "," << row[1];
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(MenuSubState, 7);
    EXPECT_EQ(SoundTestPlaying, 1);
    // While a track plays (sub-state 7), B only stops it and returns to the track list. The next B
    // goes back to the categories (3) and a third one leaves for the hub.
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(MenuSubState, 6);
    EXPECT_EQ(SoundTestPlaying, 0);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 300));
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 10; }, 300)) << "on the extras list";
}

// Started on a 50 Hz display (the launcher's refresh rate), the hub's options
// ask for the display rate before their ring, once.
TEST_F(HeadlessHubScreensRun, OnA50HzDisplayTheOptionsAskForTheDisplayRateOnce) {
    // Set before the start, because DisplayRateAsk is expected to be 1 as soon as the hub is
    // reached.
    userConfig_ = R"(<UserConfig RefreshRate="50"/>)";
    ASSERT_NO_FATAL_FAILURE(StartOnTheHub());
    EXPECT_EQ(DisplayRateAsk, 1);
    ASSERT_NO_FATAL_FAILURE(ToTheOptions());
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 7 && MenuSubState == 3 && !TvSettingState.head.busy; }, 300));
    EXPECT_EQ(TvSettingState.cursor, 2) << "the 60 Hz rate runs";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const std::string page = Shot("display_rate.png");
    const std::array<int, 3> chosen = Pixel(page, 320.0f, 222.0f);
    EXPECT_GT(chosen[0] + chosen[1] - chosen[2], 250) << "the 50 Hz button under the cursor: " << chosen[0] << ","
                                                      << chosen[1] << "," << chosen[2];
    // The two 32-unit bands lie directly below each other, 368 to 400 and 400 to 432, so each of
    // the help text's two lines must show letters on its own.
    for (const float line : {368.0f, 400.0f}) EXPECT_GE(Jumps(page, line), 8) << "the 50 Hz rate's help line at " << line;
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(HalfRateMode, 2);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6 && MenuSubState == 3; }, 300)) << "the options";
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 300)) << "the hub";
    // Asked once: the options open on their ring from now on.
    bool asked = false;
    // The flag stays set once screen 7 has been seen, so even a brief visit counts; the final wait
    // for screen 6 alone could not tell that the question came first.
    watch_ = [&asked] { asked = asked || MenuScreenId == 7; };
    ASSERT_NO_FATAL_FAILURE(ToTheOptions());
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6 && MenuSubState == 3; }, 300));
    watch_ = nullptr;
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace headlesshub
