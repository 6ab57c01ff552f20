// The PC extra pages: the fade, the how-to-play and controls flows from the
// title and pause menus, and the interview's subtitles.
#include <gtest/gtest.h>

#include "graphics/kw/KwDrawState.h"
#include "graphics/rendercore/Resources.h"
#include "platform/extras/ExtraPages.h"
#include "platform/resource/PakJobs.h"
#include "src/misc/DressingDraw.h"
#include "src/Text/MsgFont.h"
#include "tests/support/DrawRecording.h"
#include "tests/pages/platform/extras/ExtrasTestSupport.h"

namespace {

using extrastest::ExtrasSampleTest;

double g_pagesTestMs = 0.0;
double PagesTestClock() {
    return g_pagesTestMs;
}

// One frame as the front end runs a page: fade step, draw, update.
template <class Step, class Draw, class Update>
int32_t PagesFrame(Step step, Draw draw, Update update) {
    step();
    draw();
    return update();
}

TEST(PageFade, ThirtyFramesEachWayAndTheFlagClearsOneFrameLater) {
    PageFade page;
    page.visible = 1;
    int frames = 0;
    do {
        PageFadeStep(page);
        ++frames;
    } while (page.fading);
    EXPECT_EQ(frames, 31);  // 30 steps move it, the 31st sees it arrived
    EXPECT_EQ(page.fade, 1.0f);
    page.visible = 0;
    PageFadeStep(page);
    EXPECT_EQ(page.fading, 1u);
    EXPECT_LT(page.fade, 1.0f);
}

TEST_F(ExtrasSampleTest, HowToPlayFromTheTitleMenuTurnsPagesAndReturnsToTheMainMenu) {
    HowToPlayOpen();
    EXPECT_EQ(HowToPlayOpenWord, 1u);
    EXPECT_EQ(pages::LogCount("music stop all"), 1);
    EXPECT_EQ(pages::LogCount("music advsng_5.adx"), 1);
    EXPECT_EQ(MenuModule[MenuRowHowToPlay].active, 1u);
    EXPECT_EQ(MenuModule[MenuRowScreenEffect].active, 1u);
    EXPECT_EQ(MenuModule[MenuRowAlphaTitle].active, 0u);
    ASSERT_EQ(HowToPlay.loaded, 1u);
    for (TextureHolder* picture : HowToPlay.pictures) ASSERT_NE(picture, nullptr);

    auto frame = [] { return PagesFrame(HowToPlayFadeStep, HowToPlayDraw, HowToPlayUpdate); };
    int frames = 0;
    while (MenuSubState != 2) {
        ASSERT_EQ(frame(), 0);
        ASSERT_LT(++frames, 40);
    }
    EXPECT_EQ(HowToPlayFade.fade, 1.0f);

    struct Case {
        std::uint32_t pressed;
        int32_t page;
    };
    const Case cases[] = {
        {PadLeft, 0},             // not below the first page
        {PadLeft | PadRight, 1},  // on page 0 the pair nets a step right
        {PadLeft | PadRight, 1},  // elsewhere it nets nothing
        {PadLeft, 0},
    };
    for (const Case& c : cases) {
        Pressed(c.pressed, frame);
        EXPECT_EQ(HowToPlay.page, c.page);
    }
    for (int i = 0; i < 30; ++i) Pressed(PadRight, frame);
    EXPECT_EQ(HowToPlay.page, 21);  // the last page for the languages other than Japanese
    EXPECT_TRUE(pages::CallLog.empty() || pages::CallLog.back() != "se 8000");  // turning pages is silent

    pages::CallLog.clear();
    EXPECT_EQ(Pressed(PadB, frame), 0);
    EXPECT_EQ(MenuSubState, 3);
    EXPECT_EQ(pages::LogCount("se 8009"), 1);
    EXPECT_EQ(HowToPlayFade.visible, 0u);
    EXPECT_EQ(HowToPlayOpenWord, 0u);
    frames = 0;
    while (MenuScreenId != 1) {
        ASSERT_EQ(frame(), 0);
        ASSERT_LT(++frames, 40);
    }
    EXPECT_EQ(HowToPlayFade.fade, 0.0f);
    // The hub's set is active again and the hub resumes at its options list.
    EXPECT_EQ(MenuModule[MenuRowAlphaTitle].active, 1u);
    EXPECT_EQ(MenuModule[MenuRowHowToPlay].active, 0u);
    EXPECT_EQ(MenuBlock(MenuRowNewMenu)->shown, 1);
    EXPECT_EQ(MenuSubState, 15);
    EXPECT_EQ(HowToPlay.loaded, 0u);  // its row went inactive: pictures freed
}

TEST_F(ExtrasSampleTest, HowToPlayAndControlsFromThePauseMenuReturnOne) {
    PauseExtrasFlag = 1;
    TextLanguage = 0;
    HowToPlayOpen();
    EXPECT_EQ(pages::LogCount("stream2 open advsng_5.adx"), 1);
    EXPECT_EQ(pages::LogCount("music stop all"), 0);
    EXPECT_EQ(HowToPlay.loaded, 1u);
    auto htp = [] { return PagesFrame(HowToPlayFadeStep, HowToPlayDraw, HowToPlayUpdate); };
    while (MenuSubState != 2) htp();
    for (int i = 0; i < 30; ++i) Pressed(PadRight, htp);
    EXPECT_EQ(HowToPlay.page, 22);  // Japanese has one page more
    EXPECT_EQ(Pressed(PadB, htp), 1);
    HowToPlayClose();
    EXPECT_EQ(HowToPlay.loaded, 0u);
    EXPECT_EQ(pages::LogCount("stream2 close"), 1);

    // Controls: the pause menu loads the pictures first; a keyboard player gets the keyboard ones.
    TextLanguage = 1;
    InputWay[0] = 0;
    ControlMapLoadPictures(TextLanguage);
    ASSERT_NE(ControlMap.controls, nullptr);
    ASSERT_NE(ControlMap.title, nullptr);
    EXPECT_EQ(ControlMap.controls->desc.texture->GetWidth(), 32u);  // keyboard picture
    kwSetClearColor(0x10, 0x20, 0x30);
    ControlMapOpen();
    EXPECT_EQ(kwClearColor.word, 0u);
    auto cm = [] { return PagesFrame(ControlMapFadeStep, ControlMapDraw, ControlMapUpdate); };
    int frames = 0;
    while (MenuSubState != 2) {
        cm();
        ASSERT_LT(++frames, 40);
    }
    EXPECT_EQ(Pressed(PadB, cm), 0);  // leaves after the fade-out
    frames = 0;
    while (cm() == 0) ASSERT_LT(++frames, 40);
    EXPECT_EQ(ControlMapFade.fade, 0.0f);
    EXPECT_EQ(pages::LogCount("stream2 close"), 2);
    ControlMapFreePictures();
    ControlMapRestoreBackground();
    EXPECT_EQ(kwClearColor.word, 0x102030u);
    EXPECT_EQ(ControlMap.controls, nullptr);

    // A pad player gets the pad pictures.
    InputWay[0] = 1;
    ControlMapLoadPictures(1);
    ASSERT_NE(ControlMap.controls, nullptr);
    EXPECT_EQ(ControlMap.controls->desc.texture->GetWidth(), 16u);
    ControlMapFreePictures();
}

TEST_F(ExtrasSampleTest, InterviewShowsEachSubtitleBetweenItsFramesAndLeavesWithB) {
    const odytest::DrawRecording recording;
    SetExtrasClock(PagesTestClock);
    g_pagesTestMs = 1000.0;
    TextLanguage = 2;
    InterviewOpen();
    EXPECT_EQ(pages::LogCount("music stop"), 1);
    const std::vector<InterviewSubtitle>& table = InterviewSubtitleTable();
    ASSERT_EQ(table.size(), 5u);  // four rows and the end row
    EXPECT_EQ(table[0].start, 30);
    EXPECT_EQ(table[0].end, 120);
    EXPECT_EQ(table[0].text[0], '\x07');
    EXPECT_EQ(table[4].start, -1);

    auto frameAt = [](double playFrames) {
        g_pagesTestMs = 1000.0 + playFrames * 1000.0 / 60.0;
        InterviewStep();
        dressdraw::DrawLogClear();
        InterviewDraw();
        return InterviewUpdate();
    };
    struct Case {
        double t;
        const char* shown;  // null: no subtitle
    };
    const Case cases[] = {
        {10, nullptr},
        {30, nullptr},  // start < t is strict
        {31, "\x07Placeholder subtitle f1"},
        {120, "\x07Placeholder subtitle f1"},  // t <= end
        {125, nullptr},  // past the end: the index moves on next frame, row 2 starts at 150
        {160, "\x07Placeholder subtitle f2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        frameAt(c.t);
        const std::vector<dressdraw::DrawRecord> drawn = dressdraw::DrawsOf("menu.text");
        if (c.shown) {
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].text, c.shown);
            // The printer code centres the line on the screen, at the page's height.
            std::uint16_t width = 0;
            EfMsgTextMeasure(drawn[0].text, nullptr, TextLanguage, &width, nullptr);
            EXPECT_FLOAT_EQ(drawn[0].x0 * 2.0f + static_cast<float>(width + 1), 640.0f) << "the picture's box";
            EXPECT_EQ(drawn[0].y0, 420.0f);
        } else {
            EXPECT_TRUE(drawn.empty());
        }
    }
    EXPECT_EQ(Interview.subtitle, 1u);

    // No movie player here: only B leaves.
    while (MenuSubState != 2) frameAt(200);
    PadStates[0].pressed = PadB;
    frameAt(200);
    PadStates[0].pressed = 0;
    EXPECT_EQ(MenuSubState, 3);
    EXPECT_EQ(InterviewFade.visible, 0u);
    int frames = 0;
    while (MenuScreenId != 1) {
        frameAt(200);
        ASSERT_LT(++frames, 40);
    }
    SetExtrasClock(nullptr);
}

TEST(InterviewSubtitleFile, DamagedLinesAreSkippedWithOneDiagnostic) {
    testing::internal::CaptureStderr();
    const std::vector<InterviewSubtitle> rows = InterviewParseSubtitles("x\n-5 9 no\n10 20 kept\n30 2 no\nz\n");
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "\x07kept");
    EXPECT_EQ(rows[1].start, -1);
    EXPECT_EQ(said, "Interview subtitles: line 1 not understood; skipped\n");
}

} // namespace
