// The credits page: its table file, the scroll to the end and the 180 frames
// after it, B, and the line widths used for centring.
#include <gtest/gtest.h>

#include "platform/extras/Credits.h"
#include "tests/pages/platform/extras/ExtrasTestSupport.h"

namespace {

using extrastest::ExtrasSampleTest;

TEST(CreditsTable, RowsCommentsGapsPicturesAndBadLines) {
    const std::vector<CreditsRow> rows = CreditsParseTable(
        "# a comment\n"
        "text FFEA00FF Section One\r\n"
        "\n"
        "gap\n"
        "text ffffffff  Two words \n"
        "text 00000000 hidden\n"
        "text FFFFFFF short colour\n"
        "words without kind\n"
        "legal\n"
        "logo\n");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].kind, CreditsText);
    EXPECT_EQ(rows[0].colour, 0xFFEA00FFu);
    EXPECT_EQ(rows[0].text, "Section One");
    EXPECT_EQ(rows[1].kind, CreditsText);
    EXPECT_EQ(rows[1].colour, 0u);
    EXPECT_EQ(rows[2].colour, 0xFFFFFFFFu);
    EXPECT_EQ(rows[2].text, "Two words ");
    EXPECT_EQ(rows[3].colour, 0u);
    EXPECT_EQ(rows[4].kind, CreditsLegal);
    EXPECT_EQ(rows[5].kind, CreditsLogo);

    // Nothing usable: still the two pictures.
    const std::vector<CreditsRow> empty = CreditsParseTable("# nothing\n");
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].kind, CreditsLegal);
    EXPECT_EQ(empty[1].kind, CreditsLogo);
}

TEST(CreditsTable, WidthCountsLettersDigitsAndSpacesOnly) {
    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"AB", 0.6f * (24 + 23)},
        {"a b", 0.6f * (22 + 24 + 22)},
        {"(i)", 0.6f * 11},  // brackets add nothing to the width
        {"10:", 0.6f * (12 + 23)},
        {"", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(CreditsTextWidth(c.text), c.width);
    }
}

TEST_F(ExtrasSampleTest, CreditsScrollToTheEndAndFinish180FramesLater) {
    CreditsOpen();
    ASSERT_EQ(Credits.rowCount, 514);
    EXPECT_EQ(Credits.rows[503].kind, CreditsLegal);
    EXPECT_EQ(Credits.rows[513].kind, CreditsLogo);
    int white = 0, yellow = 0, gaps = 0;
    for (const CreditsRow& row : Credits.rows) {
        if (row.kind != CreditsText) continue;
        if (row.colour == 0xFFFFFFFFu) ++white;
        else if (row.colour == 0xFFEA00FFu) ++yellow;
        else if (row.colour == 0 && row.text.empty()) ++gaps;
    }
    EXPECT_EQ(white, 196);
    EXPECT_EQ(yellow, 143);
    EXPECT_EQ(gaps, 173);
    EXPECT_NE(Credits.font, nullptr);
    EXPECT_NE(Credits.logo, nullptr);
    EXPECT_NE(Credits.legal, nullptr);
    EXPECT_EQ(ScreenEffectTheme, 0) << "the default theme's backdrop is loaded";
    EXPECT_EQ(ScreenEffectState.head.shown, 1);

    // Nothing moves while the backdrop fades in; the frame in which the fade
    // arrives makes the first step.
    int frames = 0;
    while (ScreenEffectAlpha < 1.0f) {
        ASSERT_EQ(Credits.scroll, 0);
        ASSERT_EQ(CreditsUpdate(), 0);
        ASSERT_LT(++frames, 60);
    }
    EXPECT_EQ(Credits.scroll, 1);
    frames = 0;
    while (CreditsUpdate() == 0) ASSERT_LT(++frames, 20000);
    ++frames;
    EXPECT_EQ(Credits.scroll, 7819);  // the logo row then sits at y -8
    EXPECT_EQ(Credits.endCounter, kCreditsEndFrames);
    EXPECT_EQ(frames, 7818 + kCreditsEndFrames);

    CreditsClose();
    EXPECT_EQ(ScreenEffectState.head.shown, 0);
    EXPECT_EQ(ScreenEffectAlpha, 0.0f);
    EXPECT_EQ(Credits.font, nullptr);
    EXPECT_EQ(ScreenEffectTheme, 0);  // the title menu keeps its backdrop
}

TEST_F(ExtrasSampleTest, CreditsBLeavesAtOnceEvenDuringTheFadeAndFromThePauseMenu) {
    PauseExtrasFlag = 1;
    CreditsOpen();
    EXPECT_EQ(CreditsUpdate(), 0);
    EXPECT_EQ(Pressed(PadB, [] { return CreditsUpdate(); }), 1);
    EXPECT_EQ(Credits.endCounter, 0);
    CreditsClose();
    EXPECT_EQ(ScreenEffectTheme, -1) << "the backdrop the pause menu loaded goes with it";

    // Two-player mode: the second pad's B counts too.
    PauseExtrasFlag = 0;
    CreditsOpen();
    TwoPlayerMode = 1;
    PadStates[1].pressed = PadB;
    EXPECT_EQ(CreditsUpdate(), 1);
    PadStates[1].pressed = 0;
    TwoPlayerMode = 0;
    CreditsClose();
}

} // namespace
