// The real application driven by virtual controllers through the options and
// the two-player battle screen: from the title a save is loaded, the hub's
// options change the vibration, the sound output and the theme and the save
// file's bytes follow; the hub's two-player entry lets a second pad join, the
// characters' scene shows the two runners the players point at, a speed race
// is set up on stage 30 from the stage grid, the stage plays, and
// leaving it brings the grid back. In a stage, the pause menu's settings run
// the same options screen.
#include "platform/input/Controllers.h"
#include "src/OBJECT/Object.h"
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "tests/support/GameTree.h"
#include "tests/support/HubRun.h"
#include "tests/support/LayoutPixels.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace headlessoptions {
namespace {

// Reads the whole file into memory. A file that can't be opened gives an empty vector instead of
// an error, so callers check the size before they index into the result.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk; with newline translation the save offsets
    // could shift on some platforms.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fixture for the three tests. The hub run underneath supplies the game, its temporary tree and
// the first pad; this class adds a second virtual pad and puts back the game's globals, which
// outlive a test within the process.
class HeadlessOptionsBattle : public odytest::HubRun {
protected:
    void TearDown() override {
        // The pad is closed before its virtual device is detached. Both steps are guarded because
        // just one test attaches a second pad, and that attachment may itself fail halfway.
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HubRun::TearDown();
        // The tests change these through the menus or by starting a battle, so each goes back to a
        // fixed value; otherwise the outcome would depend on the order in which the tests run.
        MonoSound = 0;
        VibrationOn = 1;
        MenuTheme = 0;
        TwoPlayerMode = 0;
        SplitScreen = 0;
        StageHooks = {};
        // A run that quits with the second pad joined would send the next
        // visit of the battle screen past its join page.
        BattleScreen.secondPad = 0;
        PlayerPortCount = 0;
    }
    // A second controller, attached before the game starts.
    void SecondPad() {
        // SDL returns a device index here, negative on failure, and the same index opens the
        // joystick and later detaches it. The assertions leave just this helper, so the caller
        // wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    // Presses and releases a button on the second pad. A virtual button's state reaches SDL's
    // readers with the update call, so each change is followed by one; the press lasts one frame,
    // and two more frames pass so that the next tap is a new press.
    void Tap2(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad2Joystick_, button, 1);
        SDL_JoystickUpdate();
        // A condition that is never true turns the call into a plain wait for the given number of
        // frames. The tests below use it the same way.
        FramesUntil([] { return false; }, 1);
        SDL_JoystickSetVirtualButton(pad2Joystick_, button, 0);
        SDL_JoystickUpdate();
        FramesUntil([] { return false; }, 2);
    }
    // Title, save-data screen, the first file loaded, the hub's top list.
    void StartOnTheHub() { HubRun::StartOnTheHub({"TAVIK2B__S01"}); }
    // Frames until `state` with nothing moving.
    bool Settled(int state) {
        // The state number alone isn't enough, because the options screen can already be in it
        // while still busy. This looks at the options screen's own busy flag, so the battle grid
        // has to wait on its own block instead.
        return FramesUntil([state] { return MenuSubState == state && !OptionsState.head.busy; }, 200);
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
};

// Walks the options in one visit, checking each setting in memory as it is chosen, and compares
// the save file's bytes only after leaving the screen.
TEST_F(HeadlessOptionsBattle, TheHubsOptionsChangeTheSettingsAndTheSaveFileFollows) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheHub());
    const std::vector<std::uint8_t> before = FileBytes(tree_->save(1));
    ASSERT_EQ(before.size(), SaveFileSize);
    for (int i = 0; i < 4; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    // The loop that follows reads the page's cursor instead of counting taps, so it works from
    // whichever entry up to 4 the page opens on.
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 16; }, 200));
    while (NewMenuState.pages[NewMenuPageOptions].cursor < 4) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 6; }, 300));
    ASSERT_TRUE(Settled(3));
    // Vibration off.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Pins the cursor before confirming: a missed tap would otherwise open another setting and
    // fail later with a less clear message.
    ASSERT_EQ(OptionsState.cursor, 2);
    Tap(SDL_CONTROLLER_BUTTON_A);
    // State 7 is the vibration choice. Down moves to its other answer, A confirms, and the screen
    // returns to state 3, from where the next setting is reached.
    ASSERT_TRUE(Settled(7));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(VibrationOn, 0);
    // Mono.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Settled(5));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(MonoSound, 1);
    // The next theme.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(OptionsState.cursor, 5);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Settled(13));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // The theme changes as soon as the cursor moves, before A confirms it.
    EXPECT_EQ(MenuTheme, 1);
    for (int i = 0; i < 40; ++i) FramesUntil([] { return false; }, 1);
    // Setting the path only requests the picture; the single frame run after it lets the game
    // write it.
    ScreenshotRequestPath = (tree_->root() / "options.png").string();
    FramesUntil([] { return false; }, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Settled(3));
    // Back: saved, then the hub.
    Tap(SDL_CONTROLLER_BUTTON_B);
    // The file is read again only once the hub is back, since the save happens on the way out of
    // the options.
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1 && MenuSubState == 2; }, kLongWait));
    const std::vector<std::uint8_t> after = FileBytes(tree_->save(1));
    ASSERT_EQ(after.size(), SaveFileSize);
    // The setting offsets count from the start of the save block, not of the file, so the block's
    // own offset is added to each.
    const std::size_t block = SaveFileBlockOffset;
    EXPECT_EQ(after[block + SaveOffset::Vibration], 0);
    EXPECT_EQ(after[block + SaveOffset::Mono], 1);
    EXPECT_EQ(after[block + SaveOffset::MenuTheme], 1);
    // Shows that the 0 found above is a real change and not what the file held from the start.
    EXPECT_EQ(before[block + SaveOffset::Vibration], 1);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES")) {
        std::filesystem::copy_file(tree_->root() / "options.png", std::filesystem::path(keep) / "options.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(HeadlessOptionsBattle, TwoPadsChooseASpeedRaceOnStage30AndLeavingItShowsTheStageGrid) {
    // The second pad has to be attached before the hub run starts the game.
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    ASSERT_NO_FATAL_FAILURE(StartOnTheHub());
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 16 && MenuSubState == 13; }, 300));
    for (int i = 0; i < 10; ++i) FramesUntil([] { return false; }, 1);
    // The join page shows its picture's lettered title over the view.
    const std::string join = (tree_->root() / "join1.png").string();
    ScreenshotRequestPath = join;
    FramesUntil([] { return false; }, 1);
    // One near-white pixel, with each channel above 200, inside the rectangle is enough.
    EXPECT_TRUE(odytest::AnyIn(join, 240, 185, 400, 215, [](odytest::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }));
    Tap2(SDL_CONTROLLER_BUTTON_START);
    ASSERT_EQ(MenuSubState, 14);
    // Both players have to confirm on this page before the battle menu, state 2, is awaited.
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap2(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 100));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(MenuSubState, 3) << "the speed race's characters";
    for (int i = 0; i < 30; ++i) FramesUntil([] { return false; }, 1);
    const std::string scene = (tree_->root() / "battleA.png").string();
    ScreenshotRequestPath = scene;
    FramesUntil([] { return false; }, 1);
    // The 3D scene: player 1's runner (blue, front left) over its red cursor,
    // player 2's runner (red, front right).
    EXPECT_TRUE(odytest::AnyIn(scene, 160, 220, 310, 430, [](odytest::Pixel p) {
        // Blue must stand out from the other channels, not just be bright: (60, 110, 200) passes,
        // as 200 exceeds 60 + 80 and 110 + 40, while a white or grey pixel fails.
        return p.b > 150 && p.b > p.r + 80 && p.b > p.g + 40;
    })) << "player 1's character";
    EXPECT_TRUE(odytest::AnyIn(scene, 160, 330, 310, 430, [](odytest::Pixel p) {
        return p.r > 150 && p.r > p.g + 80 && p.r > p.b + 80;
    })) << "player 1's cursor";
    // This rectangle starts at x = 320, beyond the 310 where player 1's ends, so the red cursor
    // checked above can't be taken for player 2's red runner.
    EXPECT_TRUE(odytest::AnyIn(scene, 320, 200, 440, 360, [](odytest::Pixel p) {
        return p.r > 150 && p.r > p.g + 80 && p.r > p.b + 80;
    })) << "player 2's character";
    EXPECT_TRUE(odytest::AnyIn(scene, 40, 300, 160, 400, [](odytest::Pixel p) {
        return p.r > 200 && p.g > 200 && p.b > 200;
    })) << "player 1's label lines";
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap2(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 8 && !BattleBStateBlock.head.busy; }, 400));
    for (int i = 0; i < 3; ++i) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(BattleBStageAt(), 30);
    // Waits for both panels to finish moving and fading before the picture is taken. The exact
    // comparisons count on the animations landing on 0.
    ASSERT_TRUE(FramesUntil([] { return BattleBAnim.stagePanelX == 0.0f && BattleAAnim.panelAlpha == 0.0f; }, 100));
    ScreenshotRequestPath = (tree_->root() / "battleB.png").string();
    FramesUntil([] { return false; }, 1);
    // Holds the stage, characters and next mode as they stood when the stage was entered, since
    // later frames may change those globals.
    struct HandOver {
        int stage = -1, p1 = -1, p2 = -1;
        std::uint32_t next = 0;
        bool seen = false;
    } handOver;
    watch_ = [&handOver] {
        // Takes only the first frame in this mode; once seen is set, later frames leave the values
        // alone.
        if (handOver.seen || GameMode != ModeEnterStage) return;
        // The braces fill the members in declaration order, so a reordered struct needs this line
        // changed too.
        handOver = {StageNumber, PlayerCharacter[0], PlayerCharacter[1], NextMode, true};
    };
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([&handOver] { return handOver.seen; }, 600));
    EXPECT_EQ(handOver.stage, 30);
    EXPECT_EQ(handOver.p1, 0);
    EXPECT_EQ(handOver.p2, 1);
    EXPECT_EQ(handOver.next, static_cast<std::uint32_t>(ModeEnterStage));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 1200));
    for (int i = 0; i < 120; ++i) FramesUntil([] { return false; }, 1);
    ScreenshotRequestPath = (tree_->root() / "stage30.png").string();
    FramesUntil([] { return false; }, 1);
    // The watcher refers to the local handOver, so it is dropped once it has served.
    watch_ = nullptr;
    // Quit the bout from the pause menu: the front end comes back on the grid.
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
    // Quit is the last entry: index 5 in a menu of six, otherwise 4.
    const int quit = PauseItemCount == 6 ? 5 : 4;
    while (PauseCursorPos != quit) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 16; }, 1200));
    EXPECT_EQ(MenuSubState, 8);
    // The same row that the three downs reached before the race, so the grid kept its place.
    EXPECT_EQ(BattleBStateBlock.levelRow, 3);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        for (const char* picture : {"join1.png", "battleA.png", "battleB.png", "stage30.png"})
            std::filesystem::copy_file(tree_->root() / picture, std::filesystem::path(keep) / picture,
                                       std::filesystem::copy_options::overwrite_existing);
}

// Enters the stage directly through the start controls, without title, save or hub, and checks
// that the options screen opens from the pause menu and is released again.
TEST_F(HeadlessOptionsBattle, ThePauseMenusSettingsRunTheOptionsInStage42) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    HeadlessControls controls;
    controls.stage = 42;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    for (int i = 0; i < 60; ++i) FramesUntil([] { return false; }, 1);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
    while (PauseCursorPos != 4) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(PauseMenuLevel, 2u);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    // The game state and the options screen's own state must both arrive: the pause side hosts the
    // screen, which still keeps its state in MenuSubState.
    ASSERT_TRUE(FramesUntil([] { return GameState == PauseStateSettings + 1 && MenuSubState == 3; }, 200));
    EXPECT_EQ(PauseSettingsOpenFlag, 1u);
    EXPECT_EQ(OptionsState.cursor, 2);
    EXPECT_EQ(OptionsState.head.loaded, 1);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // Left from 2 gives 3 and not 1, so the cursor wraps here instead of stepping down.
    EXPECT_EQ(OptionsState.cursor, 3);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
    EXPECT_EQ(PauseSettingsOpenFlag, 0u);
    // Loaded falls from 1 back to 0, so leaving with B releases the screen before play resumes.
    EXPECT_EQ(OptionsState.head.loaded, 0);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay; }, 60));
}

} // namespace
} // namespace headlessoptions
