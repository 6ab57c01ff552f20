// The garden's texts laid out with its font, its message windows, its message
// files and its 2D helpers, on the sample tree's font and message files.
#include "src/Lumo/Lumo.h"
#include "src/main_gc/PadRecords.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "tests/support/GameTree.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace lumotest {
namespace {

// Sets up the message font in language 1 around each test and puts the old language back
// afterwards. Lay returns a laid-out string that frees itself at the end of its scope, so a test's
// strings are gone before TearDown releases the font and looks at its use count. The tests climb
// from single glyph widths through line layout and the shared glyph cache to windows, which queue
// commands and carry them out over repeated AL_MsgWinExec calls, one call to a frame. The depth
// and colour test runs on plain Garden because it needs no font.
class GardenText : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        // TextLanguage is a global, so the old value is kept for TearDown; the font is initialised
        // only after the language is set.
        language_ = TextLanguage;
        TextLanguage = 1;
        AL_MsgFontInit();
    }
    void TearDown() override {
        TextLanguage = language_;
        AL_MsgFontRelease();
        // One release must undo the one AL_MsgFontInit of SetUp. A window or warning slot that
        // still holds the font when its test ends would leave the count above zero and fail here.
        EXPECT_EQ(AL_MsgFont.uses, 0);
        // The window test presses a button by writing to this global; an early return from a
        // failed ASSERT could leave it pressed for the next test.
        PadStates[0] = {};
        Garden::TearDown();
    }
    // Owns one string and frees it in the destructor, so the glyphs' cache entries are given back
    // even when an ASSERT leaves the test early.
    struct Laid {
        AL_MsgString s{};
        ~Laid() { AL_MsgFontFree(&s); }
    };
    // Lays text out to a width of wrap pixels; 9999 serves the tests as "no wrapping". Note that
    // AL_MsgFontMakeStr takes the double-byte flag before the width, the other way round from
    // here.
    std::unique_ptr<Laid> Lay(const char* text, int wrap, int doubleByte = 0) {
        auto laid = std::make_unique<Laid>();
        AL_MsgFontMakeStr(&laid->s, text, doubleByte, wrap);
        return laid;
    }
    std::int8_t language_ = 0;
    odytest::GameTree tree_;
    // Has to stay below tree_: members are built in the order they are declared, and this one
    // needs the tree's root. Both exist before SetUp runs.
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(GardenText, WidthsComeFromTheProgramsTables) {
    struct Case {
        std::uint16_t code;
        int width;
    };
    // Codes below 0x100 are single bytes, the larger ones a lead and a trail byte. The last three
    // have no glyph and give -1 rather than a width of zero.
    const Case cases[] = {{' ', 9}, {'!', 5}, {'0', 13}, {'A', 17}, {'W', 21}, {'i', 5}, {'m', 17},
                          {0x8260, 20}, {0x8142, 21}, {0x7F40, -1}, {0xFC40, -1}, {0x10, -1}};
    for (const Case& c : cases) EXPECT_EQ(AL_MsgGlyphWidth(c.code), c.width) << std::hex << c.code;
}

// Wrapping: at the last space, inside a long word, never before a full stop; two
// lines are 52 pixels high.
TEST_F(GardenText, LayoutWrapsLines) {
    {
        auto t = Lay("AAAA AAAA", 120);
        // Nine characters give eight glyphs, because a space is not stored as a glyph. A letter
        // takes 17 pixels and a gap of 2, so the letters stand 19 apart; the seventh A would run
        // from 122 to 139, past 120, and the line goes back to the space.
        ASSERT_EQ(t->s.count, 8);
        EXPECT_EQ(t->s.glyphs[4].flags, 2) << "the space became the break";
        EXPECT_EQ(t->s.glyphs[4].x, 0);
        EXPECT_EQ(t->s.glyphs[4].y, 28);
        // Fourth letter of the second line: 3 * 19 = 57. The width of 74 below is this position
        // plus the letter's own 17, without a gap after it.
        EXPECT_EQ(t->s.glyphs[7].x, 57);
        // The second line starts at 28 and is itself 24 high.
        EXPECT_EQ(t->s.height, 52);
        EXPECT_EQ(t->s.width, 74);
    }
    {
        auto t = Lay("AAAAAAAAAA", 100);
        // With no space to go back to, the break falls at the letter that does not fit: the fifth
        // A ends at 76 + 17 = 93, the sixth would end at 95 + 17 = 112.
        EXPECT_EQ(t->s.glyphs[4].y, 0);
        EXPECT_EQ(t->s.glyphs[5].flags, 2) << "a long word is split where it reaches the edge";
        EXPECT_EQ(t->s.glyphs[5].x, 0);
        EXPECT_EQ(t->s.glyphs[9].y, 28);
    }
    {
        // Two-byte letters break anywhere, but never just before a full stop.
        const char text[] = {'\x82', '\x60', '\x82', '\x61', '\x81', '\x42', 0};
        auto t = Lay(text, 60, 1);
        ASSERT_EQ(t->s.count, 3);
        // The full stop is 21 wide and would run from 44 to 65, over the limit of 60. As it may
        // not open a line, the letter before it moves down too and carries the break flag, and the
        // stop follows at 22.
        EXPECT_EQ(t->s.glyphs[1].flags, 2);
        EXPECT_EQ(t->s.glyphs[2].flags, 0);
        EXPECT_EQ(t->s.glyphs[2].x, 22);
        EXPECT_EQ(t->s.glyphs[2].y, 28);
    }
    {
        auto t = Lay("A\nB C", 9999);
        EXPECT_EQ(t->s.count, 3);
        // Neither the newline nor the space becomes a glyph; they live on as flags of the next
        // one, 2 for a new line and 1 for a space before it.
        EXPECT_EQ(t->s.glyphs[1].flags, 2);
        EXPECT_EQ(t->s.glyphs[2].flags, 1);
        EXPECT_EQ(t->s.glyphs[2].x, 14 + 2 + 8) << "B is 14 wide";
    }
}

TEST_F(GardenText, TheGlyphCacheCountsItsUsers) {
    auto a = Lay("ABA", 9999);
    const int entryA = a->s.glyphs[0].entry;
    ASSERT_GE(entryA, 0);
    // Both As point to one cache entry, which counts each glyph that uses it, not each string.
    EXPECT_EQ(a->s.glyphs[2].entry, entryA);
    EXPECT_EQ(AL_MsgFont.entries[entryA].uses, 2);
    {
        auto b = Lay("A", 9999);
        EXPECT_EQ(AL_MsgFont.entries[entryA].uses, 3);
    }
    // The inner string's destructor has given its one use back.
    EXPECT_EQ(AL_MsgFont.entries[entryA].uses, 2);
    // A full cache frees its unused entries; with all in use a glyph is empty.
    int taken = 0;
    std::uint16_t code = 0x8940;
    std::vector<std::uint16_t> codes;
    // Fills the cache by looking up new two-byte codes until no entry has code 0. The fill level
    // is counted afresh each round, since a lookup may also fail.
    while (taken < GlyphCacheEntries) {
        const int e = AL_MsgGlyphLookup(code);
        // A lookup alone does not claim the entry. Setting the count by hand pins it, so that
        // later lookups cannot free it again to make room.
        if (e >= 0 && AL_MsgFont.entries[e].uses == 0) {
            AL_MsgFont.entries[e].uses = 1;
            codes.push_back(code);
        }
        taken = 0;
        for (const AL_MsgGlyphEntry& entry : AL_MsgFont.entries) taken += entry.code != 0;
        // Steps over trail byte 0x7F, which Shift-JIS leaves out: 0x897E is followed by 0x8980.
        code = static_cast<std::uint16_t>((code & 0xFF) == 0x7E ? code + 2 : code + 1);
    }
    EXPECT_EQ(AL_MsgGlyphLookup(0x9840), -1);
    // The letter still becomes a glyph of the string, but with entry -1 and no width, so layout
    // goes on without a picture for it.
    auto empty = Lay("Z", 9999);
    EXPECT_EQ(empty->s.glyphs[0].entry, -1);
    EXPECT_EQ(empty->s.width, 0);
    // Releasing one pinned entry is enough for the lookup that has just failed to succeed.
    AL_MsgFont.entries[AL_MsgGlyphLookup(codes.back())].uses = 0;
    EXPECT_GE(AL_MsgGlyphLookup(0x9840), 0) << "the unused entry was freed";
    // The pinned counts belong to no string, so nothing else would take them back. Entries of
    // single-byte codes are left alone, because string a still holds A and B and frees them
    // itself.
    for (AL_MsgGlyphEntry& entry : AL_MsgFont.entries)
        if (entry.code >= 0x8940) entry.uses = 0;
}

TEST_F(GardenText, CodesAndNames) {
    std::uint16_t codes[16];
    const char text[] = {'a', '\x82', '\xA0', 14, '\x82', '\xA0', 15, 'b', 0};
    // Bytes 14 and 15 switch double-byte mode on and off and give no code themselves. The eight
    // bytes therefore make five codes: a, 0x82, 0xA0, 0x82A0 and b.
    ASSERT_EQ(AL_MsgStrToCode(text, 0, codes, 16), 5);
    EXPECT_EQ(codes[1], 0x82) << "a lead byte outside double-byte mode is a code of its own";
    EXPECT_EQ(codes[3], 0x82A0);
    EXPECT_EQ(codes[4], 'b');
    char back[16];
    const std::uint16_t wide[] = {'a', 0x82A0, 0};
    AL_MsgCodeToStr(wide, 0, back, 16);
    // Going back, the mode bytes are put in around the two-byte code; the closing 15 is written
    // even though the text ends there.
    EXPECT_EQ(std::string(back), std::string("a\x0e\x82\xa0\x0f"));
    const std::uint8_t name[] = {0x21, 0x5F, 0x77, 0xC2, 0xEF, 0xFF, 0};
    std::uint16_t named[8];
    AL_MsgNameToCode(name, named, 8);
    // Name bytes go through a mapping of their own, not a fixed offset: 0x21 becomes 0x41, but
    // 0x5F becomes a space, and bytes from higher up become two-byte codes.
    EXPECT_EQ(named[0], 0x41);
    EXPECT_EQ(named[1], 0x20);
    EXPECT_EQ(named[2], 0xBF);
    EXPECT_EQ(named[3], 0x8363);
    EXPECT_EQ(named[4], 0x814A);
    EXPECT_EQ(named[5], 0);
}

TEST_F(GardenText, MessageFilesAreReadWithinThemselves) {
    AL_MsgTable* warn = AL_MsgFileLoad(1, "MsgAlWarn");
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(warn->count, 62);
    EXPECT_EQ(std::string(AL_MsgTableText(warn, 54)), "The garden has been saved.");
    // Valid numbers run from 0 to count - 1, here 61; both ends are tried.
    EXPECT_EQ(AL_MsgTableText(warn, 62), nullptr);
    EXPECT_EQ(AL_MsgTableText(warn, -1), nullptr);
    // A text running off the file, an offset past it: no text.
    warn->data[4 * 3] = 0x7F;
    EXPECT_EQ(AL_MsgTableText(warn, 3), nullptr);
    const char* last = AL_MsgTableText(warn, 61);
    ASSERT_NE(last, nullptr);
    const std::size_t from = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(last) - warn->data);
    // Overwrites everything from text 61 to the end of the file, so no terminating zero is left
    // for it. The text has to be refused, not read on past the data.
    std::memset(warn->data + from, 'x', warn->size - from);
    EXPECT_EQ(AL_MsgTableText(warn, 61), nullptr);
    AL_MsgFileFree(warn);
    EXPECT_EQ(AL_MsgFileLoad(1, "NoSuchFile"), nullptr);
    EXPECT_EQ(AL_MsgLoad("msgLumoOdekake"), 1);
    EXPECT_EQ(std::string(AL_MsgGetStr(0)), "Where would you like to go?");
    // A failed load returns 0 and leaves the current table in place; it goes only with
    // AL_MsgRelease.
    EXPECT_EQ(AL_MsgLoad("NoSuchFile"), 0);
    EXPECT_NE(AL_MsgGetStr(0), nullptr) << "the old table stays";
    AL_MsgRelease();
    EXPECT_EQ(AL_MsgGetStr(0), nullptr);
}

// A text taller than its window types, then scrolls 2 pixels a frame; a wait blinks
// its cursor 20 frames on, 20 off, and a button ends it with its sound.
TEST_F(GardenText, WindowsTypeScrollAndWait) {
    AL_MsgWin window{};
    AL_MsgWinInit(&window);
    window.width = 120.0f;
    window.height = 30.0f;
    AL_MsgWinShow(&window);
    AL_MsgWinAddStr(&window, "AAAA AAAA", 0);
    AL_MsgWinWaitEnd(&window);
    // This first step is not part of the frame count below.
    EXPECT_EQ(AL_MsgWinExec(&window), 1);
    EXPECT_EQ(window.visible, 1);
    int frames = 0;
    // The queue's front stays a text command until the text is typed and scrolled into view; then
    // the wait moves up. The limit of 100 keeps a stuck window from hanging the test.
    while (window.queue[0].kind == MsgCmdText && frames < 100) {
        AL_MsgWinExec(&window);
        ++frames;
    }
    EXPECT_EQ(window.scroll, 22.0f) << "52 pixels in a window of 30";
    // Eight glyphs at one a frame, then 22 pixels of scrolling at 2 a frame.
    EXPECT_EQ(frames, 8 + 11);
    ASSERT_EQ(window.lineCount, 1);
    EXPECT_EQ(window.lines[0].height, 52.0f);
    // The next line would start 4 pixels below the 52 of this one.
    EXPECT_EQ(window.nextLineY, 56.0f);
    int shown = 0;
    // 80 frames are two whole blinks of 40, so the cursor shows for 40 of them wherever in the
    // blink the count starts.
    for (int i = 0; i < 80; ++i) {
        AL_MsgWinExec(&window);
        shown += window.counter < 20;
    }
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(window.queueCount, 1);
    PadStates[0].pressed = PadA;
    // The press finishes the wait, the last command, and the result 0 says that the queue is
    // empty.
    EXPECT_EQ(AL_MsgWinExec(&window), 0);
    PadStates[0].pressed = 0;
    // A clear drops the lines; a full queue refuses more.
    AL_MsgWinClear(&window);
    AL_MsgWinExec(&window);
    EXPECT_EQ(window.lineCount, 0);
    EXPECT_EQ(window.scroll, 0.0f);
    for (int i = 0; i < MsgWinCommands + 3; ++i) AL_MsgWinAddStr(&window, "A", 0);
    EXPECT_EQ(window.queueCount, MsgWinCommands);
    AL_MsgWinFree(&window);
}

TEST_F(GardenText, TheWarningWindowPutsMessagesByNumber) {
    AL_MsgWarnInit();
    AL_MsgWarnOpen(60.0f, 120.0f, 520.0f, 204.0f);
    AL_MsgWarnOpen(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(AL_MsgWarnSlots[0].x, 60.0f) << "a second open keeps the first rectangle";
    // The text area is smaller than the frame: 520 - 32 = 488 wide and 204 - 40 = 164 high.
    EXPECT_EQ(AL_MsgWarnSlots[0].window->width, 488.0f);
    EXPECT_EQ(AL_MsgWarnSlots[0].window->height, 164.0f);
    AL_MsgWarnShow();
    AL_MsgWarnPut(54);
    AL_MsgWarnPut(999);
    AL_MsgWarnWait();
    // Both messages and the wait count as pending, so even the number 999 takes a place. The
    // release that follows happens with all three still queued.
    EXPECT_EQ(AL_MsgWarnPending(), 3);
    AL_MsgWarnRelease();
    EXPECT_EQ(AL_MsgWarnSlots[0].open, 0);
    EXPECT_EQ(AL_MsgWarnTask, nullptr);
}

TEST_F(Garden, SpriteDepthsAndGauges) {
    // The values at 0 and 9 fit -1 - 0.01 / (1 + z). At -1 that divisor would be zero, and the
    // result is -2.01 instead.
    EXPECT_FLOAT_EQ(AL_SpriteDepth(0.0f), -1.00999999f);
    EXPECT_FLOAT_EQ(AL_SpriteDepth(9.0f), -1.000999999f);
    EXPECT_FLOAT_EQ(AL_SpriteDepth(-1.0f), -2.01f);
    float view[3];
    // The middle of a 640 by 480 screen lies on the view axis, so x and y are zero at whatever
    // depth.
    AL_ScreenToView(320.0f, 240.0f, -2.0f, view);
    EXPECT_EQ(view[0], 0.0f);
    EXPECT_EQ(view[1], 0.0f);
    AL_SetSpriteColor(1.0f, 0.5f, 0.5f, 0.5f);
    // Alpha comes first and ends up in the top byte. 0.5 * 255 = 127.5 is cut to 127, or 0x7F, not
    // rounded up.
    EXPECT_EQ(AL_SpriteColor, 0xFF7F7F7Fu);
    AL_SpriteColor = 0xFFFFFFFFu;
    struct Case {
        int value;
        int back, front;
    };
    // The back colour's index is value / 1000 and the front's is one more. 10000 would give 10 and
    // 11 but is held at 9 and 10, and a negative value counts as 0.
    const Case cases[] = {{0, 0, 1}, {999, 0, 1}, {1000, 1, 2}, {9999, 9, 10}, {10000, 9, 10}, {-5, 0, 1}};
    for (const Case& c : cases) {
        std::uint32_t back = 0, front = 0;
        AL_GaugeColorsOf(c.value, &back, &front);
        EXPECT_EQ(back, AL_GaugeColors[c.back]) << c.value;
        EXPECT_EQ(front, AL_GaugeColors[c.front]) << c.value;
    }
    const std::uint8_t name[9] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    // The name has eight bytes before its zero; the second argument decides whether counting stops
    // at 7 or at 8.
    EXPECT_EQ(AL_NameLength(name, 0), 7);
    EXPECT_EQ(AL_NameLength(name, 1), 8);
    // The first argument is compared with the two levels after it, and the last one becomes the
    // alpha byte. 2 lies below both 3 and 5; 4 lies between them, where the colour depends on
    // which level is the larger; 9 lies above both.
    EXPECT_EQ(AL_LevelBarColor(2, 3, 5, 0x80), 0x80FF5A5Au);
    EXPECT_EQ(AL_LevelBarColor(4, 3, 5, 0xFF), 0xFF00FFFFu);
    EXPECT_EQ(AL_LevelBarColor(4, 5, 3, 0xFF), 0xFF0000FFu);
    EXPECT_EQ(AL_LevelBarColor(9, 5, 3, 0xFF), 0xFF7F7F7Fu);
}

} // namespace
} // namespace lumotest
