// Number drawing and the HUD layouts in one- and two-player modes and on wide screens.
#include <gtest/gtest.h>

#include "src/misc/Misc.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/PlayerSupport.h"
#include "src/score/Score.h"
#include "graphics/kw/KwObject.h"
#include "platform/app/AppGlobals.h"
#include "tests/support/DrawRecording.h"

#include <string>
#include <vector>

namespace {

using huddraw::DrawKind;
using huddraw::DrawRecord;

// The back-buffer size the HUD lays out for (the application globals).
void HudTestScreen(int width, int height) {
    ::ScreenWidth = static_cast<float>(width);
    ::ScreenHeight = static_cast<float>(height);
}

std::vector<DrawRecord> Glyphs() {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : huddraw::DrawLog)
        if (r.kind == DrawKind::Glyph) out.push_back(r);
    return out;
}

// The digits drawn, left to right (glyph 10 shows as ':').
std::string Text(const std::vector<DrawRecord>& glyphs) {
    std::string s;
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) s += it->texture == 10 ? ':' : char('0' + it->texture);
    return s;
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth_ = ::ScreenWidth;
        savedHeight_ = ::ScreenHeight;
        huddraw::DrawLogClear();
        HudTestScreen(640, 480);
        HudOffsetX = 0.0f;
        HudOffsetY = 0.0f;
        HudVisible = HudLivesShown = HudRingsShown = 1;
        HudSecondCharacter = 0;
        TwoPlayerMode = 0;
        StageNumber = 3;
        Score = 0;
        PlayTime = {0, 0, 0};
        Rings[0] = Rings[1] = 0;
        Lives[0] = 3;
        LumoKeyTaken = 0;
        ClockFrameCount = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        ASSERT_NE(odytest::MakePlayer(0, 0, 0), nullptr);
        ASSERT_NE(odytest::MakePlayer(1, 1, 1), nullptr);
    }
    void TearDown() override {
        for (Task* task : {PlayerTasks[0], PlayerTasks[1]})
            if (task) TaskFree(task);
        ::ScreenWidth = savedWidth_;
        ::ScreenHeight = savedHeight_;
        HudOffsetX = 40.0f;
        HudOffsetY = HudOffsetYPlay;
        // Play modes the cases chose are not left to the next test.
        TwoPlayerMode = 0;
        LumoKeyTaken = 0;
        StageNumber = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
    }
    float savedWidth_ = 0.0f, savedHeight_ = 0.0f;
    odytest::DrawRecording recording_;
};

TEST_F(HudTest, DispNumberPlacesDigitsByFlagsAndLayout) {
    struct Case {
        NumberDesc desc;
        const char* text;
        float firstLeft; // the rightmost glyph's left edge
        float top;
    };
    const Case cases[] = {
        // Fixed three places without leading zeros: one "5" in the rightmost place, centred.
        {{0x08, 0, 999, 5, 100, 50, 1, 0xFFFFFFFF}, "5", 100 + 32, 50 - 16},
        {{0x48, 0, 999, 5, 100, 50, 1, 0xFFFFFFFF}, "005", 100 + 32, 50 - 16},
        // A value above max shows max.
        {{0x49, 0, 999, 1234, 0, 0, 0.5f, 0xFFFFFFFF}, "999", 16, -8},
        // Left-aligned at x, top edge; first digit one glyph right; bottom edge.
        {{0x00, 0x90, 0, 123, 10, 20, 1, 0xFFFFFFFF}, "123", 10 + 64, 20},
        {{0x00, 0x40, 0, 7, 10, 20, 1, 0xFFFFFFFF}, "7", 10 + 32, 20 - 16},
        {{0x01, 0x20, 0, 0, 10, 20, 0.5f, 0xFFFFFFFF}, "0", 10, 20 - 16},
        // Colon glyphs.
        {{0x21, 0, 0, 0, 0, 0, 0.5f, 0xFFFFFFFF}, ":", 0, -8},
    };
    for (const Case& c : cases) {
        huddraw::DrawLogClear();
        DispNumber(c.desc);
        const auto g = Glyphs();
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(Text(g), c.text) << c.text;
        EXPECT_FLOAT_EQ(g.front().x0, c.firstLeft) << c.text;
        EXPECT_FLOAT_EQ(g.front().y0, c.top) << c.text;
    }
    // A digit size replaces the 32-unit glyph (and its spacing); the blend bits reach
    // the glyphs, source alpha when none are given.
    huddraw::DrawLogClear();
    DispNumber({0x01, 0, 0, 12, 100, 50, 2, 0xFFFFFFFF, 44, 0x84000000});
    auto sized = Glyphs();
    ASSERT_EQ(sized.size(), 2u);
    EXPECT_FLOAT_EQ(sized[0].x1 - sized[0].x0, 88.0f);
    EXPECT_FLOAT_EQ(sized[0].y1 - sized[0].y0, 88.0f);
    EXPECT_FLOAT_EQ(sized[0].x0, 100 + 44.0f);
    EXPECT_FLOAT_EQ(sized[0].y0, 50 - 44.0f);
    EXPECT_FLOAT_EQ(sized[1].x0, 100 - 44.0f);
    EXPECT_EQ(sized[0].blend, 0x84000000u);
    huddraw::DrawLogClear();
    DispNumber({0x00, 0, 0, 1, 0, 0, 1, 0});
    EXPECT_EQ(Glyphs()[0].blend, NumberBlendSourceAlpha);
    huddraw::DrawLogClear();
    DispNumber({0x80, 3, 0, 1, 0, 0, 1, 0});
    EXPECT_FLOAT_EQ(Glyphs()[0].z, 1.0f);
    huddraw::DrawLogClear();
    DispNumber({0x00, 3, 0, 1, 0, 0, 1, 0});
    EXPECT_FLOAT_EQ(Glyphs()[0].z, 0.90909f - 3 * 0.00001f);
}

// Flag 0x10: two places always, each drawn from the module's number hook (the
// record it fills names the glyph's rectangle); the console digits without a hook.
TEST_F(HudTest, TwoDigitNumbersComeFromTheModuleHook) {
    const NumberDesc desc{0x10, 0, 0, 7, 100, 50, 1, 0xFFFFFFFF};
    DispNumber(desc);
    EXPECT_EQ(Text(Glyphs()), "07");
    EXPECT_EQ(Glyphs()[0].list, huddraw::DrawList::Console);

    static KwTexList list = {};
    static int calls = 0;
    calls = 0;
    ModuleHookTable[5] = [](std::intptr_t record) -> std::intptr_t {
        ++calls;
        *reinterpret_cast<ModuleNumberStyle*>(record) = {{0.1f, 0.2f, 0.3f, 0.4f}, &list};
        return record;
    };
    huddraw::DrawLogClear();
    DispNumber(desc);
    ModuleHookTable[5] = nullptr;
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(calls, 2);
    for (const DrawRecord& r : g) {
        EXPECT_EQ(r.list, huddraw::DrawList::None);
        EXPECT_EQ(r.texture, ModuleNumberTexture);
    }
    EXPECT_FLOAT_EQ(g[0].x0 - g[1].x0, 32.0f);
}

TEST_F(HudTest, ScoreShowsEightPlacesWithDimLeadingZeros) {
    for (std::uint32_t score : {0u, 12345u, 10000000u}) {
        huddraw::DrawLogClear();
        Score = score;
        ScoreHudDraw();
        const auto g = Glyphs();
        float left = 1e9f, right = -1e9f;
        int dim = 0;
        for (const auto& r : g) {
            left = std::min(left, r.x0);
            right = std::max(right, r.x1);
            if (r.colour == 0x80303030u) ++dim;
        }
        EXPECT_EQ(g.size(), 8u) << score;
        EXPECT_FLOAT_EQ(left, 16.0f) << score;
        EXPECT_FLOAT_EQ(right, 144.0f) << score;
        EXPECT_EQ(dim, score == 0 ? 7 : score == 12345 ? 3 : 0) << score;
    }
}

TEST_F(HudTest, TimeHundredthsRoundUpAndBossLayoutMovesTheRow) {
    EXPECT_EQ(HundredthsOfFrames(30), 50);
    EXPECT_EQ(HundredthsOfFrames(1), 2);
    EXPECT_EQ(HundredthsOfFrames(59), 99);
    EXPECT_EQ(HundredthsOfFrames(0), 0);
    PlayTime = {1, 5, 30};
    TimeHudDraw(false);
    EXPECT_EQ(Text(Glyphs()), "50:05:01");
    EXPECT_FLOAT_EQ(Glyphs().front().y0, 52.0f - 8.0f);
    huddraw::DrawLogClear();
    TimeHudDraw(true);
    EXPECT_FLOAT_EQ(Glyphs().front().y0, 36.0f - 8.0f);
}

TEST_F(HudTest, RingCountPulsesAtZeroAndOffsetFollowsTheAspect) {
    ClockFrameCount = 10;
    RingsHudDraw(0, HudBlinkValue(ClockFrameCount), 0);
    EXPECT_FLOAT_EQ(HudOffsetX, 40.0f);
    auto g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].colour, 0xFFFF0000u | (40u * 257u));
    huddraw::DrawLogClear();
    Rings[0] = 1;
    RingsHudDraw(0, HudBlinkValue(ClockFrameCount), 0);
    EXPECT_EQ(Glyphs()[0].colour, 0xFFFFFFFFu);
    HudTestScreen(1280, 720);
    RingsHudDraw(0, 0, 0);
    EXPECT_NEAR(HudOffsetX, -52.0f, 1e-3f);
    // The blink value rises and falls over 128 frames.
    EXPECT_EQ(HudBlinkValue(0), 0);
    EXPECT_EQ(HudBlinkValue(63), 252 * 257);
    EXPECT_EQ(HudBlinkValue(64), 252 * 257);
    EXPECT_EQ(HudBlinkValue(127), 0);
}

struct HudLayoutCase {
    const char* name;
    int width, height;
    int twoPlayer;
    int stage;
    // Expected: glyph count, icons, sprites.
    std::size_t glyphs, icons, sprites;
};

TEST_F(HudTest, WholeHudLayoutsInOneAndTwoPlayerModes) {
    const HudLayoutCase cases[] = {
        // 1P: score 8 glyphs, time 8, rings 3, lives 2; ring icon and life icon; key sprite.
        {"one player 4:3", 640, 480, 0, 3, 21, 2, 1},
        // Boss layout: no score, no key.
        {"one player boss", 640, 480, 0, 61, 13, 2, 0},
        // 2P: two ring counts, two ring icons, four win markers.
        {"two players 4:3", 640, 480, 1, 3, 6, 2, 4},
        {"two players wide", 1280, 720, 1, 3, 6, 2, 4},
        // A single-bout match has no win markers.
        {"single bout", 640, 480, 2, 3, 6, 2, 0},
    };
    LumoKeyTaken = 1;
    for (const auto& c : cases) {
        huddraw::DrawLogClear();
        HudTestScreen(c.width, c.height);
        TwoPlayerMode = static_cast<std::uint8_t>(c.twoPlayer);
        StageNumber = static_cast<std::uint16_t>(c.stage);
        HudDraw();
        std::size_t icons = 0, sprites = 0;
        for (const auto& r : huddraw::DrawLog) {
            if (r.kind == DrawKind::Icon) ++icons;
            if (r.kind == DrawKind::Sprite) ++sprites;
        }
        EXPECT_EQ(Glyphs().size(), c.glyphs) << c.name;
        EXPECT_EQ(icons, c.icons) << c.name;
        EXPECT_EQ(sprites, c.sprites) << c.name;
        EXPECT_TRUE(huddraw::FogOn()) << c.name;
    }
    HudVisible = 0;
    huddraw::DrawLogClear();
    HudDraw();
    EXPECT_TRUE(huddraw::DrawLog.empty());
}

TEST_F(HudTest, TwoPlayerRingsAndWinMarkersMoveOnWideScreens) {
    TwoPlayerMode = 1;
    TwoPlayerBoutWins[1] = 1;
    struct Case {
        int width, height;
        float iconLeft1;   // player 2's ring icon
        float marker0;     // player 1's first marker x
        float marker2;     // player 2's first marker x
    };
    const Case cases[] = {
        {640, 480, 336.0f, 67.0f, 573.0f},
        {1280, 720, 389.0f, 32.0f - 96.0f + 58.0f, 608.0f + 96.0f - 58.0f},
    };
    for (const Case& c : cases) {
        huddraw::DrawLogClear();
        HudTestScreen(c.width, c.height);
        RingsHudDraw(2, 0, 1);
        WinMarkersDraw(0);
        WinMarkersDraw(1);
        std::vector<DrawRecord> icons, sprites;
        for (const auto& r : huddraw::DrawLog) {
            if (r.kind == DrawKind::Icon) icons.push_back(r);
            if (r.kind == DrawKind::Sprite) sprites.push_back(r);
        }
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].x0, c.iconLeft1) << c.width;
        ASSERT_EQ(sprites.size(), 4u);
        EXPECT_NEAR(sprites[0].x0, c.marker0, 1e-3f) << c.width;
        EXPECT_NEAR(sprites[2].x0, c.marker2, 1e-3f) << c.width;
        // Player 2 has won one bout: its first marker is lit, the second not.
        EXPECT_EQ(sprites[0].texture, 15);
        EXPECT_EQ(sprites[2].texture, 14);
        EXPECT_EQ(sprites[3].texture, 15);
    }
}

TEST_F(HudTest, LivesIconAndNumberFollowTheModelKind) {
    HudOffsetX = 40.0f;
    HudOffsetY = 7.0f;
    for (int kind : {0, 3, 1}) {
        huddraw::DrawLogClear();
        PlayerCharacterWorks[0]->modelKind = static_cast<std::int8_t>(kind);
        PlayerCharacterWorks[0]->characterId = static_cast<std::int8_t>(kind);
        LivesHudDraw();
        std::vector<DrawRecord> icons;
        for (const auto& r : huddraw::DrawLog)
            if (r.kind == DrawKind::Icon) icons.push_back(r);
        ASSERT_EQ(icons.size(), kind == 3 ? 2u : 1u) << kind;
        EXPECT_FLOAT_EQ(icons[0].x0, kind == 1 ? 56.0f - 1.28f : 56.0f) << kind;
        EXPECT_FLOAT_EQ(icons[0].z, kind == 0 ? 1.0f : 0.5f) << kind;
        const auto g = Glyphs();
        ASSERT_EQ(g.size(), 2u);
        EXPECT_EQ(Text(g), "03");
        // Number centred on 64 (72 after two icons) plus the offset: two glyphs of 16.
        EXPECT_FLOAT_EQ(g.front().x0, 40.0f + (kind == 3 ? 72.0f : 64.0f) + 8.0f) << kind;
    }
}

} // namespace
