// The shared menu services: easing, menu voices, list windows and strips, the
// theme colour, the depth-sorted sprite queue, the quad ring, the number
// glyphs and times, the button prompts and the press-start picture.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"
#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace menuservicestest {
namespace {

using fetest::Drawn;
using fetest::DrawnLog;
using fetest::FrontEndTest;

// Checks the helpers that the menu screens share, from plain arithmetic such as easing, voice
// numbers and list windows to the drawing services. The arithmetic tests work on local values,
// while those built on MenuQueues run inside the front-end fixture. Drawing goes in two stages:
// translucent sprites and quads are collected first and reach DrawnLog when their queue is
// flushed, so a test must flush before it looks. Glyphs take the same sprite queue, and GlyphText
// turns them back into text for comparison.
TEST(ApproachValue, MovesByTheStepWithoutPassingAndSettlesOnBadNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, target, step;
        std::int32_t result;
        float after;
    };
    // The result tells whether the call changed the value: 1 while moving or landing, 0 once
    // settled. From 0.95 toward 1 the gap of 0.05 is below the step of 0.1, so the value becomes
    // exactly 1 and does not overshoot.
    const Case cases[] = {
        {0.5f, 0.5f, 0.1f, 0, 0.5f},   // equal: no change
        {0.95f, 1.0f, 0.1f, 1, 1.0f},  // short by less than a step: lands exactly
        {0.0f, 1.0f, 0.25f, 1, 0.25f},
        {1.0f, 0.0f, 0.25f, 1, 0.75f},
        {0.1f, 0.0f, 0.25f, 1, 0.0f},
        {nan, 1.0f, 0.1f, 1, 1.0f},    // a value that is no number lands on the target
        {-inf, 0.0f, 0.1f, 1, 0.0f},
        {0.2f, 1.0f, 0.0f, 1, 1.0f},   // a step that cannot move it: at once
        {0.2f, 1.0f, nan, 1, 1.0f},
        {0.2f, nan, 0.1f, 0, 0.2f},    // no target: settled where it is
    };
    for (const Case& c : cases) {
        float v = c.value;
        EXPECT_EQ(ApproachValue(&v, c.target, c.step), c.result) << c.value << " -> " << c.target;
        EXPECT_EQ(v, c.after) << c.value << " -> " << c.target;
    }
    float v = 0.95f;
    ApproachValue(&v, 1.0f, 0.1f);
    EXPECT_EQ(ApproachValue(&v, 1.0f, 0.1f), 0) << "the call after landing sees it settled";
    // A fade of 1/30 a frame takes 30 moving steps.
    float fade = 0.0f;
    // The loop ends on the call that returns 0. That call finds the fade already at 1 and is not
    // counted, which leaves the 30 calls that moved it.
    int steps = 0;
    while (ApproachValue(&fade, 1.0f, 1.0f / 30.0f)) ++steps;
    EXPECT_EQ(steps, 30);
}

TEST(MenuVoice, ThemeColumnsAndMissingLines) {
    struct Case {
        int id, theme;
        std::int32_t voice;
    };
    // -1 stands for silence, and the caller gets it for unknown lines as well as for lines a theme
    // lacks. Theme numbers are clamped at both ends: 17 with theme 40 gives the 1109 of theme 10,
    // and theme -3 gives the 883 of theme 0.
    const Case cases[] = {
        {0, 0, 883}, {17, 1, 1107}, {17, 10, 1109}, {2, 3, 993}, {8, 0, 891},
        {8, 4, -1},      // only the default theme speaks line 8
        {11, 0, -1},
        {27, 9, -1},
        {17, 40, 1109},  // a theme byte out of range is held to the last theme
        {0, -3, 883},
        {28, 0, -1},     // no such line
        {-1, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuVoiceNumber(c.id, c.theme), c.voice) << c.id << "/" << c.theme;
}

TEST(MenuList, WindowFollowsTheCursorOneStepACall) {
    std::int32_t top = 0, row = 0;
    // The window holds pointers, so following the cursor writes to top and row here. Cursor 9 with
    // three rows takes nine calls: two move the row down to 2, then seven scroll the top to 7, and
    // 7 + 2 = 9.
    MenuListWindow window{&top, &row, 9, 3};
    for (int i = 0; i < 9; ++i) MenuListFollow(&window);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(row, 2);
    window.cursor = 5;
    MenuListFollow(&window);
    // Going up, the row moves within the window before the list scrolls; one call brings 7 + 2 to
    // 7 + 1, still short of cursor 5.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(top, 7);
    window.cursor = 0;
    MenuListFollow(&window);
    EXPECT_EQ(top, 0) << "cursor 0 snaps back to the top";
    EXPECT_EQ(row, 0);
}

struct ListDraw {
    int frame;
    float scale, x, y, z;
};
std::vector<ListDraw> ListDraws;
// The list and strip code draws through this callback, which carries no context of its own, so the
// record goes to a vector at namespace scope. The coordinates are copied out because the position
// pointer is good only during the call.
void ListRecord(int frame, float scale, const float* position, std::uint32_t) {
    ListDraws.push_back({frame, scale, position[0], position[1], position[2]});
}

TEST(MenuList, DrawsTheVisibleItemsWithTheChosenRowAndTrailingFrames) {
    // The first column is the frame for the chosen row and the second the one for a normal row.
    // With row 1 chosen, item 0 draws 20 and item 1 draws 11; the -1 is not reached.
    const std::int32_t rows[2][2] = {{10, 20}, {11, -1}};
    MenuListDef list{};
    list.rows = rows;
    list.itemCount = 2;
    list.chosenTrailing = 30;
    list.normalTrailing = -1;
    list.frameOffset = 100;
    list.start[0] = 50;
    list.start[1] = 60;
    list.start[2] = -5;
    list.step[1] = 40;
    list.step[2] = -9;  // the depth goes back to the start for every row
    list.draw = ListRecord;
    std::int32_t top = 0, row = 1;
    // The window has room for four rows but there are two items, so drawing must stop at the item
    // count.
    const MenuListWindow window{&top, &row, 4, 4};
    for (int language : {0, 1}) {
        TextLanguage = static_cast<std::int8_t>(language);
        ListDraws.clear();
        DrawMenuList(&list, &window, 1.5f);
        // Two items of four rows: row 0 normal (frame 20), row 1 chosen (11 at 1.5, trailing 30 behind it).
        const int offset = language == 0 ? 0 : 100;
        ASSERT_EQ(ListDraws.size(), 3u);
        EXPECT_EQ(ListDraws[0].frame, 20 + offset);
        EXPECT_EQ(ListDraws[0].scale, 1.0f);
        EXPECT_EQ(ListDraws[0].y, 60.0f);
        EXPECT_EQ(ListDraws[1].frame, 11 + offset);
        EXPECT_EQ(ListDraws[1].scale, 1.5f);
        EXPECT_EQ(ListDraws[1].y, 100.0f);
        EXPECT_EQ(ListDraws[1].z, -5.0f);
        EXPECT_EQ(ListDraws[2].frame, 30);
        // The trailing picture lies one unit behind its row, at -5 - 1 = -6.
        EXPECT_EQ(ListDraws[2].z, -6.0f);
    }
}

TEST(MenuList, StripFramesTouchWithAOneUnitGap) {
    KwTexAnim frames[4] = {};
    frames[1].width = 21;
    frames[2].width = 10;
    frames[3].width = 7;
    const float start[3] = {100, 50, -3};
    for (int count : {1, 3}) {
        ListDraws.clear();
        // Starts at frame 1, so frame 0 with its zero width takes no part in the spacing.
        MenuStrip strip{frames, 1, count, start, ListRecord};
        DrawSpriteStrip(&strip);
        ASSERT_EQ(ListDraws.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(ListDraws[0].x, 100.0f);
        if (count == 3) {
            // Positions are centres: each step adds half of both neighbours and a gap of one.
            // Widths 21, 10 and 7 halve to 10, 5 and 3, which puts the second at 116 and the third
            // at 125.
            EXPECT_EQ(ListDraws[1].x, 100.0f + 10 + 5 + 1);  // halves truncated
            EXPECT_EQ(ListDraws[2].x, 116.0f + 5 + 3 + 1);
            EXPECT_EQ(ListDraws[2].frame, 3);
        }
    }
}

TEST(MenuTheme, ColourEasesAThirtiethAFrameTowardTheTheme) {
    MenuThemeColour[1] = MenuThemeColour[2] = MenuThemeColour[3] = 1.0f;
    MenuTheme = 8;  // (0.625, 0, 0)
    MenuThemeColourUpdate();
    EXPECT_EQ(MenuThemeColour[0], 1.0f);
    EXPECT_NEAR(MenuThemeColour[1], 1.0f - 1.0f / 30.0f, 1e-6);
    // The longest way, from 1 to 0, takes 30 steps of 1/30, so 40 calls are enough for all three
    // channels.
    for (int i = 0; i < 40; ++i) MenuThemeColourUpdate();
    EXPECT_NEAR(MenuThemeColour[1], 0.625f, 0.003f);
    EXPECT_EQ(MenuThemeColour[2], 0.0f);
    MenuTheme = 99;  // out of range: held to the last row (0.75 grey)
    for (int i = 0; i < 40; ++i) MenuThemeColourUpdate();
    EXPECT_NEAR(MenuThemeColour[3], 0.75f, 0.003f);
    // The theme is a global, so the default goes back for the tests that follow.
    MenuTheme = 0;
}

// ---- sprite queue and quad ring --------------------------------------------------------------

using MenuQueues = FrontEndTest;

KwTexAnim QueueFrames[1] = {{8, 8, 4, 4, 0, 0, 256, 256, 0, 0}};
// The x doubles as a label by which a test recognises the sprite in the log. The frame table is at
// namespace scope, so the sprite's pointer to it is still good at the flush.
KwSprite QueueSprite(float x) {
    KwSprite sprite{};
    sprite.position = {x, 0, 0};
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.anim = QueueFrames;
    return sprite;
}

std::vector<float> DrawnXs() {
    std::vector<float> xs;
    for (const Drawn& d : DrawnLog())
        if (!d.quad) xs.push_back(d.x);
    return xs;
}

TEST_F(MenuQueues, TranslucentSpritesDrawAtTheFlushInDepthOrder) {
    struct Case {
        std::vector<float> depths;
        std::vector<float> order;  // the xs (= the depths) as drawn
    };
    // From three sprites on, the smallest depth is drawn first: 5, 1, 3 comes out as 1, 3, 5, and
    // -12000 comes before -4000.
    const Case cases[] = {
        {{5, 1}, {5, 1}},  // one or two stay in the order queued
        {{5, 1, 3}, {1, 3, 5}},
        {{-12000, -4000, -10000, -8000}, {-12000, -10000, -8000, -4000}},
    };
    for (const Case& c : cases) {
        DrawnLog().clear();
        for (float depth : c.depths) {
            // This sprite is local to the loop and gone by the time of the flush, so the queue has
            // to work from its own copy.
            const KwSprite sprite = QueueSprite(depth);
            // Bit 0x20 is what sends a sprite to the queue: 0x02 alone draws at once below, and
            // the overfull test queues with 0x20 alone.
            MenuSpriteDraw(0, &sprite, depth, 0x22u);
        }
        EXPECT_TRUE(DrawnLog().empty()) << "queued, not drawn";
        EXPECT_EQ(MenuSpriteCount(), static_cast<int>(c.depths.size()));
        MenuSpriteFlush();
        EXPECT_EQ(DrawnXs(), c.order);
        EXPECT_EQ(MenuSpriteCount(), 0);
    }
    // Without the translucent flag a sprite is drawn at once.
    DrawnLog().clear();
    const KwSprite sprite = QueueSprite(7);
    MenuSpriteDraw(0, &sprite, -2, 0x02u);
    EXPECT_EQ(DrawnXs(), std::vector<float>{7});
    EXPECT_EQ(MenuSpriteCount(), 0);
}

TEST_F(MenuQueues, EachQueuedSpriteKeepsItsColourAndTheFlushPutsTheDefaultsBack) {
    for (float alpha : {0.25f, 0.75f}) {
        // The colour is a global that changes between the two calls, so it has to be captured with
        // each sprite; read at the flush, both would come out as 0.75.
        for (float& c : kwConstantMaterialColour) c = alpha;
        const KwSprite sprite = QueueSprite(alpha);
        MenuSpriteDraw(0, &sprite, -alpha, 0x22u);
    }
    kwMaterialBlendWord = 0x04000000u;
    MenuSpriteFlush();
    ASSERT_EQ(DrawnLog().size(), 2u);
    EXPECT_EQ(DrawnLog()[0].colour[0], 0.25f);  // two stay in the order queued
    EXPECT_EQ(DrawnLog()[1].colour[0], 0.75f);
    // Looks at the top six bits alone. The word was set to another value before the flush, so a
    // match shows that the flush wrote them.
    EXPECT_EQ(kwMaterialBlendWord & 0xFC000000u, 0x94000000u);
    for (float c : kwConstantMaterialColour) EXPECT_EQ(c, 0.0f);
}

TEST_F(MenuQueues, OverfullQueuesDropTheRestWithOneDiagnostic) {
    const unsigned before = RuntimeDiagnosticCount();
    const KwSprite sprite = QueueSprite(1);
    for (int i = 0; i < MenuSpriteQueueSize + 20; ++i) MenuSpriteDraw(0, &sprite, -1, 0x20u);
    for (int i = 0; i < MenuQuadRingSize + 5; ++i)
        MenuQuadQueue(nullptr, static_cast<float>(i), 0, 1, 1, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    // The sprites overflow by 20 and the quads by 5, yet the counter rises by two: one report for
    // each queue, however many entries are dropped.
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
    EXPECT_EQ(MenuSpriteCount(), MenuSpriteQueueSize);
    EXPECT_EQ(MenuQuadCount(), MenuQuadRingSize);
    MenuSpriteFlush();
    MenuQuadFlush();
    int sprites = 0;
    std::vector<float> quadXs;
    for (const Drawn& d : DrawnLog()) {
        if (d.quad) quadXs.push_back(d.x);
        else ++sprites;
    }
    EXPECT_EQ(sprites, MenuSpriteQueueSize);
    ASSERT_EQ(quadXs.size(), static_cast<std::size_t>(MenuQuadRingSize));
    // Each quad carries its index as x, so this shows that the overflow discarded the newcomers
    // and overwrote none of the early ones.
    for (int i = 0; i < MenuQuadRingSize; ++i) EXPECT_EQ(quadXs[i], static_cast<float>(i)) << "the first ones, in order";
    EXPECT_EQ(MenuQuadCount(), 0);
    // The next frame queues and reports afresh.
    MenuQuadQueue(nullptr, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(MenuQuadCount(), 1);
}

// ---- numbers and times ----------------------------------------------------------------------------

// The glyphs drawn since the last clear, left to right, as text ("0".."9", ":"
// and ";" for the separators, "/" and "-" for the symbols) with their xs. (Glyphs
// of one depth are drawn in no particular order.)
std::string GlyphText(std::vector<float>* xs = nullptr) {
    // Glyphs wait in the sprite queue, so without this flush the log would have none of them.
    MenuSpriteFlush();
    std::vector<Drawn> glyphs;
    for (const Drawn& d : DrawnLog())
        if (!d.quad) glyphs.push_back(d);
    // Sorting by x restores the reading order that the flush does not promise for equal depths.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Drawn& a, const Drawn& b) { return a.x < b.x; });
    std::string text;
    for (const Drawn& d : glyphs) {
        // The string has one character for each of the 14 glyph frames, so its order must match
        // the frames: 10 and 11 are the separators, 12 and 13 the symbols.
        text += "0123456789:;/-"[d.texIndex];
        if (xs) xs->push_back(d.x);
    }
    DrawnLog().clear();
    return text;
}

TEST_F(MenuQueues, NumbersAndTimesPlaceTheirGlyphs) {
    const float pos[3] = {100.0f, 50.0f, -8.0f};
    struct Case {
        const char* name;
        void (*draw)(const float*);
        std::string text;
        std::vector<float> xs;
    };
    // Digits stand 23 units apart times the scale, so 11.5 at half size. A digit count of 0 takes
    // as many as the value needs, and a negative count pads with zeros to that width. For 123 in
    // two digits the leading 12 is held to 9, giving 93. The right-aligned form puts its last
    // digit on the position, so 42 starts at 77.
    const Case cases[] = {
        {"zero", [](const float* p) { ShareNumberDraw(0, p, 0, 1.0f); }, "0", {100}},
        {"fit", [](const float* p) { ShareNumberDraw(0, p, 305, 1.0f); }, "305", {100, 123, 146}},
        {"padded", [](const float* p) { ShareNumberDraw(-3, p, 7, 1.0f); }, "007", {100, 123, 146}},
        {"right", [](const float* p) { ShareNumberDrawRight(p, 42, 4, 1.0f); }, "42", {77, 100}},
        {"time", [](const float* p) {
             const std::int8_t t[3] = {1, 2, 3};
             ShareTimeDraw(p, t, 0.5f);
         }, "01:02:03", {100, 111.5f, 123, 134.5f, 146, 157.5f, 169, 180.5f}},
        {"alt", [](const float* p) {
             const std::int8_t t[3] = {9, 8, 7};
             ShareTimeDrawAlt(p, t, 1.0f);
         }, "09;08;07", {100, 123, 146, 169, 192, 215, 238, 261}},
        {"short", [](const float* p) {
             const std::int8_t t[3] = {12, 34, 56};
             ShareTimeDrawShort(p, t, 1.0f);
         }, "12:34", {100, 123, 146, 169, 192}},
        {"long", [](const float* p) {
             const std::int32_t t[3] = {123, 4, 56};
             ShareTimeDrawLong(p, t, 1.0f);
         }, "123:04:56", {88, 111, 134, 157, 180, 203, 226, 249, 272}},
        // Digits that do not fit, or come from a negative value, stay within 0..9.
        {"too big", [](const float* p) { ShareNumberDraw(-2, p, 123, 1.0f); }, "93", {100, 123}},
        {"negative", [](const float* p) { ShareNumberDraw(0, p, -5, 1.0f); }, "0", {100}},
        {"glyph out of range", [](const float* p) { ShareGlyphDraw(p, 40, 1.0f); }, "-", {100}},
        {"stretched", [](const float* p) { ShareGlyphDrawStretched(p, 2.0f); }, "-", {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw(pos);
        std::vector<float> xs;
        EXPECT_EQ(GlyphText(&xs), c.text);
        // Exact comparison works because these positions are whole or half units, which a float
        // holds without rounding.
        EXPECT_EQ(xs, c.xs);
    }
    // Glyphs are queued translucent and tinted, centred on their position, at its depth.
    ShareGlyphDraw(pos, 4, 2.0f);
    MenuSpriteFlush();
    ASSERT_EQ(DrawnLog().size(), 1u);
    EXPECT_EQ(DrawnLog()[0].flags, 0x22u);
    EXPECT_EQ(DrawnLog()[0].depth, -8.0f);
    EXPECT_EQ(DrawnLog()[0].scaleX, 2.0f);
    auto* frames = DataDllLookupTexAnims("advShareDataPvr", 14);
    ASSERT_NE(frames, nullptr);
    // Writes the centres into the table that frames already points to, so the checks below read
    // the updated entries.
    AdvShareDataCreate();
    EXPECT_EQ(frames[4].centreX, frames[4].width / 2);
    EXPECT_EQ(frames[4].centreY, frames[4].height / 2);
}

TEST_F(MenuQueues, GlyphsWithoutTheirDataDrawNothing) {
    // Without the tables each call has to find its data missing and return quietly; the empty text
    // at the end shows that nothing was queued either.
    DataDllRelease();
    const float pos[3] = {0, 0, 0};
    ShareNumberDraw(-4, pos, 1234, 1.0f);
    AdvShareDataLoad();
    AdvShareDataUnload();
    EXPECT_EQ(GlyphText(), "");
}

TEST_F(MenuQueues, ButtonPromptsStandAtTheirLanguagesColumns) {
    struct Case {
        int language;
        std::vector<float> xs;
    };
    // The first prompt keeps its column at 48 in each language here and only the second one moves.
    // A language number outside the known ones falls back to the English columns.
    const Case cases[] = {{4, {48, 463}}, {1, {48, 484}}, {9, {48, 484}}};  // 9: as English
    for (const Case& c : cases) {
        TextLanguage = static_cast<std::int8_t>(c.language);
        DrawnLog().clear();
        DrawButtonPrompts(1, 0, 1, 0xFFFFFFFFu);
        ASSERT_EQ(DrawnLog().size(), 2u) << c.language;
        EXPECT_EQ(DrawnLog()[0].x, c.xs[0]);
        EXPECT_EQ(DrawnLog()[1].x, c.xs[1]);
        EXPECT_EQ(DrawnLog()[0].y, 440.0f);
        EXPECT_EQ(DrawnLog()[0].width, 256.0f);
        EXPECT_EQ(DrawnLog()[0].height, 30.0f);
    }
}

TEST_F(MenuQueues, PressStartPictureLoadsOnceAndOnlyForTheTranslatedLanguages) {
    TextLanguage = 1;
    PressStartPictureLoad();
    EXPECT_EQ(PressStartPicture, nullptr);
    TextLanguage = 2;
    PressStartPictureLoad();
    ASSERT_NE(PressStartPicture, nullptr);
    // An equal pointer after the second load shows that the picture in place was kept and not
    // loaded over.
    TextureHolder* first = PressStartPicture;
    PressStartPictureLoad();
    EXPECT_EQ(PressStartPicture, first);
    EXPECT_EQ(PressStartPictureWidth, 340.0f);
    // Queued by the title at y 354, centred with its width.
    DrawnLog().clear();
    AlphaTitlePressStartDraw(0);
    // The title queues the picture as a quad, so it reaches the log at this flush. Its x is (640 -
    // 340) / 2 = 150.
    MenuQuadFlush();
    ASSERT_EQ(DrawnLog().size(), 1u);
    EXPECT_EQ(DrawnLog()[0].x, 150.0f);
    EXPECT_EQ(DrawnLog()[0].y, 354.0f);
    PressStartPictureFree();
    EXPECT_EQ(PressStartPicture, nullptr);
}

} // namespace
} // namespace menuservicestest
