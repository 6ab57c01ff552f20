/*
 * Checks how the action window picks an icon from the player's queue, looks up its message, times
 * the opening and places the result on screen. The fixture builds a one-player scene with the
 * sample texts loaded, then drives the window task by hand: icons go into the queue, pad bits are
 * set, and the task's exec and display callbacks run in that order. Assertions read the window's
 * work and the recorded draw calls. Pad, stage, hook, visibility and screen-size state is global,
 * so the fixture has to put back what a test changes.
 */
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/OBJECT/Object.h"
#include "src/Text/Message.h"
#include "src/a_window/ActionWindow.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/score/Score.h"
#include "platform/app/AppGlobals.h"
#include "tests/support/DrawRecording.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace playertest {
namespace {

// Icon 22 gives message 6 for model kinds 0 and 9 alike, while icon 60 gives 18, 41 or -1
// depending on the kind. A result of -1 means there is no text to show.
TEST(ActionWindowTexts, CommonTableBelow59AndModelKindTablesFrom59) {
    struct Case {
        int icon, modelKind, message;
    } cases[] = {
        {22, 0, 6},   {22, 9, 6},  {41, 4, 5},   {3, 0, -1},  {58, 0, -1}, {60, 0, 18},  {60, 12, 18},
        {60, 2, 41},  {60, 9, -1}, {66, 13, 32}, {62, 14, 69}, {82, 5, 71}, {77, 16, 68}, {71, 15, 25},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionWindowMessage(c.icon, c.modelKind), c.message) << c.icon << " " << c.modelKind;
}

// The offset from the centre, x - 320, is stretched by aspectK and a margin is then taken off. For
// x 592 at 4/3 in one-player mode that is 592 + 90.67 - 32 = 650.67. The margin is 16 for two
// players or at 1.2, whose ratio is exactly 1.6, and no margin applies at 1.0.
TEST(ActionWindowLayout, WideScreensMoveTheWindowRightWithAMargin) {
    struct Case {
        float x, aspectK;
        bool twoPlayer;
        float screenX;
    } cases[] = {
        {592, 1.0f, false, 592},                        // 4 : 3 stays
        {272, 1.0f, true, 272},
        {592, 4.0f / 3.0f, false, 592 + 272 / 3.0f - 32}, // 16 : 9, above 1.6
        {592, 4.0f / 3.0f, true, 592 + 272 / 3.0f - 16},
        {272, 4.0f / 3.0f, true, 272 - 48 / 3.0f - 16},
        {592, 1.2f, false, 592 + 272 * 0.2f - 16},         // 16 : 10 is not above 1.6
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ActionWindowScreenX(c.x, c.aspectK, c.twoPlayer), c.screenX, 0.01f) << c.x << " " << c.aspectK;
}

class ActionWindow : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        MessageBuffersInit();
        // The texts are loaded while the working directory is the sample root; the guard restores
        // the old directory when SetUp returns.
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        MessageTextsLoad();
        // Stops the test early if the sample texts did not load, since later checks compare
        // against message 6.
        ASSERT_STREQ(MessageMainText(6), "Pick up");
        HudVisible = 1;
        PauseOwner = 0;
        PadStates[0].pressed = PadStates[0].held = 0;
        window_ = CreateActionWindow(0);
        ASSERT_NE(window_, nullptr);
        w_aw = ActionWindowWorkOf(window_);
    }
    void TearDown() override {
        // Hooks and OverlayVisible are globals that tests here change, so a leftover value would
        // alter the next test's window.
        ModuleHookTable[ActionWindowGardenHookSlot] = nullptr;
        ModuleHookTable[ActionWindowKartHookSlot] = nullptr;
        OverlayVisible = 1;
        ::ScreenWidth = savedWidth_;
        ::ScreenHeight = savedHeight_;
        MessageBuffersFree();
        OnePlayerTest::TearDown();
    }
    // The button icons drawn through the HUD's console list, by their centre x.
    static std::vector<float> IconXs() {
        std::vector<float> xs;
        for (const huddraw::DrawRecord& r : huddraw::DrawLog)
            if (r.kind == huddraw::DrawKind::Sprite) xs.push_back(r.x0);
        return xs;
    }
    // Captured when the fixture is constructed, before a test body can change the screen size.
    float savedWidth_ = ::ScreenWidth, savedHeight_ = ::ScreenHeight;
    // Replaces the queue but leaves actionIcon alone, so a test sets the current icon itself. The
    // offer stays in place over later Frame calls.
    void Offer(std::initializer_list<int> icons) {
        cw_->actionQueueCount = 0;
        for (int icon : icons) PlayerPushIcon(cw_, icon);
    }
    // One update: the exec, then the display pass.
    void Frame(std::uint32_t pressed = 0, std::uint32_t held = 0) {
        // Both pad words are overwritten on each call, so a press lasts a single frame unless it
        // is passed again.
        PadStates[0].pressed = pressed;
        PadStates[0].held = held;
        window_->exec(window_);
        window_->displayTop(window_);
    }
    // A fresh window for the next case of a table.
    void AWindowReset() {
        TaskFree(window_);
        window_ = CreateActionWindow(0);
        ASSERT_NE(window_, nullptr);
        // The work belongs to the new task, so the pointer must be fetched again after the old
        // task is freed.
        w_aw = ActionWindowWorkOf(window_);
    }
    Task* window_ = nullptr;
    ActionWindowWork* w_aw = nullptr;
};

// A first text counts up from 1, and opening begins once the timer passes 40. A switch takes two
// frames: the first changes the icon and drops the picture, the second builds the new text with
// the timer already at 41 and the width at its first step of 8.
TEST_F(ActionWindow, SwitchCyclesAndOpensTheNewTextAtOnce) {
    Offer({22, 41});
    cw_->actionIcon = 22;
    Frame();
    EXPECT_EQ(w_aw->message, 6);
    EXPECT_EQ(w_aw->timer, 1) << "a first text waits out the delay";
    EXPECT_STREQ(w_aw->picture->text.c_str(), MessageMainText(6));
    Frame(0x0200);
    EXPECT_EQ(cw_->actionIcon, 41);
    EXPECT_EQ(w_aw->picture, nullptr) << "the old text goes first";
    Frame();
    EXPECT_EQ(w_aw->message, 5);
    EXPECT_EQ(w_aw->timer, 41) << "a switched text opens at once";
    EXPECT_EQ(w_aw->openWidth, 8);
    Frame(0x0200);
    EXPECT_EQ(cw_->actionIcon, 22) << "the cycle wraps";
    Frame(0x0200, 0x0002);
    EXPECT_EQ(cw_->actionIcon, 22) << "no switch while an action button is held";
    EXPECT_EQ(w_aw->timer, 0) << "and the window hides";
}

TEST_F(ActionWindow, AChangingTextNeverOpensAndUnknownIconsShowNothing) {
    for (int i = 0; i < 60; ++i) {
        // The offer alternates between 26 and 22 every five frames, so the wait keeps restarting
        // before it can pass 40.
        Offer({(i / 5) % 2 ? 22 : 26});
        cw_->actionIcon = 0;
        Frame();
        EXPECT_LE(w_aw->timer, 40);
    }
    // Icon 3 has no message, so the timer stays at 0 even though the icon is offered.
    Offer({3});
    cw_->actionIcon = 3;
    Frame();
    Frame();
    EXPECT_EQ(w_aw->timer, 0);
    Offer({});
    Frame();
    EXPECT_EQ(cw_->actionIcon, 0);
}

TEST_F(ActionWindow, TheOpeningGrowsByEightToTheScaledTextWidth) {
    Offer({19});
    cw_->actionIcon = 19;
    // 200 frames cover the 40-frame wait and leave 160 steps of 8, enough for the width to reach
    // its limit, which is cut to a whole number.
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(w_aw->openWidth, static_cast<std::int16_t>(w_aw->textWidth * 0.7f));
}

TEST_F(ActionWindow, NoWindowForTheSecondPlayerOnBattleStages) {
    Task* second = MakePlayer(1);
    ASSERT_NE(second, nullptr);
    // Stages 3 and 10 are the counterexamples where the second player does get a window.
    for (int stage : {19, 20, 29, 33, 42, 3, 10}) {
        SetStageNumber(stage);
        Task* window = CreateActionWindow(1);
        const bool battle = stage == 19 || stage == 20 || stage == 29 || stage == 33 || stage == 42;
        EXPECT_EQ(window == nullptr, battle) << stage;
        if (window) TaskFree(window);
    }
}

// The hook is a plain function pointer and cannot capture, so its answer travels through this
// global.
std::intptr_t GardenAnswer = 0;
std::intptr_t GardenAreaHook(std::intptr_t) { return GardenAnswer; }

// On stage 90 an installed hook must answer 1 or 3 for the window to run; 0 and 4 block it.
// Without a hook, or on stage 3, the window runs regardless.
TEST_F(ActionWindow, TheGardenAreaHookGatesTheWindow) {
    struct Case {
        int stage;
        bool hook;
        std::intptr_t answer;
        bool runs;
    } cases[] = {
        {90, false, 0, true}, {90, true, 0, false}, {90, true, 1, true}, {90, true, 3, true},
        {90, true, 4, false}, {3, true, 0, true},
    };
    for (const Case& c : cases) {
        SetStageNumber(c.stage);
        GardenAnswer = c.answer;
        ModuleHookTable[ActionWindowGardenHookSlot] = c.hook ? GardenAreaHook : nullptr;
        AWindowReset();
        Offer({22});
        // Icon 3 is not in the queue, so a running window replaces it with 22 and a blocked one
        // leaves it, which tells the two apart.
        cw_->actionIcon = 3;
        Frame();
        EXPECT_EQ(cw_->actionIcon, c.runs ? 22 : 3) << c.stage << " " << c.answer;
        EXPECT_EQ(w_aw->timer, c.runs ? 1 : 0) << c.stage << " " << c.answer;
    }
}

TEST_F(ActionWindow, TheIconSitsAtTheRightOfWideScreensAndHidesWithTheHudWindows) {
    odytest::DrawRecording recording;
    ::ScreenWidth = 854;
    ::ScreenHeight = 480;
    Offer({22});
    cw_->actionIcon = 22;
    Frame();
    // 854 / 640 is about 1.334, giving a window x near 650.95 and an icon centre 16 to its left,
    // near 634.95.
    const float iconCentre = ActionWindowScreenX(592, 854 / 640.0f, false) - 16;
    ASSERT_EQ(IconXs().size(), 1u);
    EXPECT_NEAR(IconXs()[0], iconCentre, 0.01f);
    // Without clearing, the sprite from the first frame would still be counted after the HUD is
    // hidden.
    huddraw::DrawLogClear();
    OverlayVisible = 0;
    Frame();
    EXPECT_TRUE(IconXs().empty()) << "the state machine hid the HUD windows";
    EXPECT_EQ(w_aw->timer, 2) << "the window keeps counting while hidden";
}

// The argument is the address of a style record passed as an integer; the hook answers by filling
// that record in place.
std::intptr_t KartIconStyle(std::intptr_t record) {
    auto* style = reinterpret_cast<ActionWindowIconStyle*>(record);
    *style = {0.0f, 219 / 256.0f, 55 / 256.0f, 1.0f, nullptr};
    return 0;
}

TEST_F(ActionWindow, KartStagesTakeTheIconFromTheKartHook) {
    odytest::DrawRecording recording;
    ::ScreenWidth = 640;
    ::ScreenHeight = 480;
    ActionWindowWork kart{};
    Task* task = CreateCartActionWindow(0, &kart);
    // One exec positions the window before drawing; the loop then calls only the display pass, so
    // both cases draw the same state.
    task->exec(task);
    for (bool hook : {false, true}) {
        SetStageNumber(70);
        ModuleHookTable[ActionWindowKartHookSlot] = hook ? KartIconStyle : nullptr;
        huddraw::DrawLogClear();
        dressdraw::DrawLogClear();
        task->displayTop(task);
        const auto kartIcons = dressdraw::DrawsOf("awindow.kartIcon");
        ASSERT_EQ(kartIcons.size(), hook ? 1u : 0u);
        EXPECT_EQ(IconXs().size(), hook ? 0u : 1u) << "the console icon stands in without the hook";
        if (hook) {
            EXPECT_EQ(kartIcons[0].x0, 580.0f - 32.0f);
            EXPECT_EQ(kartIcons[0].y0, 400.0f - 7.0f);
        }
    }
    TaskFree(task);
}

// The caller owns the work and the task only points at it, so it must outlive the task. Creation
// sets y, while the first exec sets x and clears the stale timer of 9.
TEST_F(ActionWindow, TheKartVariantBorrowsItsWork) {
    ActionWindowWork kart{};
    kart.timer = 9;
    Task* task = CreateCartActionWindow(1, &kart);
    EXPECT_EQ(kart.y, 200.0f);
    task->exec(task);
    EXPECT_EQ(kart.x, 580.0f);
    EXPECT_EQ(kart.timer, 0);
    task->exec(task);
    EXPECT_EQ(kart.timer, 0) << "closed until the kart code sets switched";
    kart.switched = 1;
    kart.textWidth = 100;
    // The timer gains one per update, and updates 41 and 42 each widen the window by 8, giving 16.
    // That is still below the limit of 70 for a text width of 100.
    for (int i = 0; i < 42; ++i) task->exec(task);
    EXPECT_EQ(kart.timer, 42);
    EXPECT_EQ(kart.openWidth, 16);
    TaskFree(task);
    EXPECT_EQ(kart.x, 580.0f) << "the work outlives the task";
}

} // namespace
} // namespace playertest
