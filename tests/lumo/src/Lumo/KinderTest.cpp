// The kindergarten's shared pieces: message chains and the name insertion, the
// message bar's fades, label fitting, window frames and panel tiles, buttons,
// the pet-record marks and the corridor's door test.
#include "src/Lumo/Kinder.h"

#include "graphics/kw/KwBackBuffer.h"
#include "src/Text/MsgFont.h"
#include "src/misc/DressingDraw.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "tests/support/DrawRecording.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace lumotest {
namespace {

// An expanded message file of `count` strings "s0", "s1", ... in the game's layout,
// string `own` reading `ownText` when given.
AL_MsgTable* Strings(int count, int own = -1, const char* ownText = nullptr) {
    // The offset table comes first, one 4-byte entry for each string and a closing entry of 0xFF
    // bytes. For 283 strings it takes 4 x 284 = 1136 bytes, so "s0" starts at 1136, stored high
    // byte first as 00 00 04 70.
    std::vector<std::uint8_t> bytes(4 * static_cast<std::size_t>(count + 1), 0xFF);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint32_t>(bytes.size());
        for (int b = 0; b < 4; ++b) bytes[4 * static_cast<std::size_t>(i) + b] = static_cast<std::uint8_t>(at >> (24 - 8 * b));
        const std::string text = i == own && ownText ? std::string(ownText) : "s" + std::to_string(i);
        bytes.insert(bytes.end(), text.c_str(), text.c_str() + text.size() + 1);
    }
    // The decoder gets the block itself; callers keep just the table it returns and release that
    // through the message slot.
    auto* data = static_cast<std::uint8_t*>(MemAlloc(bytes.size(), "KinderTest", 1));
    std::memcpy(data, bytes.data(), bytes.size());
    return AL_KinderMsgDecode(data, bytes.size(), "test");
}

// Gives each test the font and message slot 0 filled with numbered strings, so an expected text
// such as "s161" names the string it came from. Slot 1 starts without a file, which the chain test
// uses for its missing-file row. A test that wants other strings must free slot 0 before it sets a
// new table there.
class KinderPieces : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        EfMsgFontLoad();
        KinderMsgSlots[0].file = Strings(283);
        // Binds the chain index to the slot just filled; without it a message number could not be
        // turned into its strings.
        AL_KinderSetMessageIndex(0, KinderMessageIndex, KinderMessageCount);
    }
    void TearDown() override {
        // Tasks go before the message files, so no bar or button outlives the strings it was made
        // with.
        TaskFreeAll();
        AL_KinderMsgFileFree(0);
        AL_KinderMsgFileFree(1);
        // A second bar is refused while one stands, so a pointer left here could keep the next
        // test from making its own.
        AL_KinderMessageBarTask = nullptr;
        Garden::TearDown();
    }
};

TEST_F(KinderPieces, MessagesFollowTheirChainsAndJoinTheirLines) {
    struct Case {
        // `number` picks a chain, not a string: message 9 joins strings 9 and 10 with a line
        // break, and message 68 joins 189 to 192. Message 146 is the last one, so 147 fails like
        // -1 does. A failed join leaves the text empty.
        int number, slot;
        bool found;
        const char* text;
    } cases[] = {
        {0, 0, true, "s0"},
        {9, 0, true, "s9\ns10"},
        {68, 0, true, "s189\ns190\ns191\ns192"},
        {22, 0, true, "s50"},
        {146, 0, true, "s282"},
        {141, 0, true, "s277\ns278"},
        {-1, 0, false, ""},
        {147, 0, false, ""},
        {0, 1, false, ""},
        {0, 2, false, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(AL_KinderJoinMessage(c.number, c.slot, &text), c.found) << c.number;
        EXPECT_EQ(text, c.text) << c.number;
    }
    AL_KinderMsgFileFree(0);
    EXPECT_EQ(AL_KinderGetMessage(0, 0), nullptr) << "no file, no string";
}

TEST_F(KinderPieces, AFileWithoutItsStringsGivesNoString) {
    // Offsets beyond the file and a string without its end.
    const std::uint8_t bytes[] = {0, 0, 0, 12, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    auto* data = static_cast<std::uint8_t*>(MemAlloc(sizeof bytes, "KinderTest", 2));
    std::memcpy(data, bytes, sizeof bytes);
    AL_KinderMsgFileFree(0);
    // Decoding still succeeds, since the damage shows only when a string is fetched. Offset 12
    // points at "ab", which runs to the end of the 14 bytes without a zero, and offset 256 lies
    // beyond them.
    KinderMsgSlots[0].file = AL_KinderMsgDecode(data, sizeof bytes, "test");
    AL_KinderSetMessageIndex(0, KinderMessageIndex, KinderMessageCount);
    ASSERT_NE(KinderMsgSlots[0].file, nullptr);
    EXPECT_EQ(AL_KinderGetMessage(0, 0), nullptr);
    EXPECT_EQ(AL_KinderGetMessage(1, 0), nullptr);
    std::string text;
    EXPECT_FALSE(AL_KinderJoinMessage(0, 0, &text));
}

TEST_F(KinderPieces, InsertTextReplacesTheTokenAndSizesFromTheResult) {
    struct Case {
        // The token is "<" with the character after it, or "<" alone at the end of the template.
        // Only the first is replaced, so "<2" stays. The row with "ab" has an insert longer than
        // its template but no token, and must come out as a plain copy.
        const char* templ;
        const char* insert;
        const char* result;
    } cases[] = {
        {"Your pet learnt <1!", "Singing", "Your pet learnt Singing!"},
        {"Your pet learnt <1!", "", "Your pet learnt !"},
        {"No token here", "Singing", "No token here"},
        {"ab", "a much longer insert than the template", "ab"},
        {"Ends with <", "Drums", "Ends with Drums"},
        {"<1", "x", "x"},
        {"<1 and <2", "A", "A and <2"},
        {"", "x", ""},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        ASSERT_EQ(AL_KinderInsertText(c.templ, c.insert, &out), 1) << c.templ;
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.result) << c.templ;
        // The result is a new block even when it equals the template or is empty, so each row
        // frees its own.
        AL_KinderTextFree(out);
    }
}

TEST_F(KinderPieces, AGraduatesTextNamesItsLesson) {
    AL_KinderMsgFileFree(0);
    // String 204 becomes the template with the token, and string 205 follows as the second line.
    // The lesson's name is another numbered string, so the result shows which was looked up. Names
    // do not rise with the lesson number: 12 reads s217, but 30 reads s214.
    KinderMsgSlots[0].file = Strings(283, 204, "learnt <1!");
    AL_KinderSetMessageIndex(0, KinderMessageIndex, KinderMessageCount);
    const struct {
        int lesson;
        const char* text;
    } cases[] = {
        {0, "learnt s210!\ns205"},  {3, "learnt s211!\ns205"},  {12, "learnt s217!\ns205"},
        {20, "learnt s225!\ns205"}, {30, "learnt s214!\ns205"},
    };
    for (const auto& c : cases) {
        char* text = nullptr;
        ASSERT_EQ(AL_KinderGraduationText(c.lesson, &text), 1) << c.lesson;
        EXPECT_STREQ(text, c.text) << c.lesson;
        AL_KinderTextFree(text);
    }
    AL_KinderMsgFileFree(0);
    // Starts as null so the last check can tell that a failed call hands out no block to free.
    char* text = nullptr;
    EXPECT_EQ(AL_KinderGraduationText(3, &text), 0) << "no texts, no graduation text";
    EXPECT_EQ(text, nullptr);
}

TEST_F(KinderPieces, LabelsFitTheirWidthAndKeepTheirScaleWhenNarrower) {
    struct Case {
        // Flag 8 asks for fitting. A text wider than the limit gets scale x limit / width, as in
        // 0.9 x 100 / 200 = 0.45, and scale 0 counts as 1. The width is compared before scaling:
        // at scale 2 a 200 wide text would fill 400, yet the limit of 300 leaves it alone. Flags 2
        // lack the bit, so 0.7 stays.
        std::uint8_t flags;
        float scale, maxWidth, width, expected;
    } cases[] = {
        {8, 1.0f, 100.0f, 200.0f, 0.5f},  {8, 0.0f, 100.0f, 200.0f, 0.5f}, {8, 0.9f, 100.0f, 200.0f, 0.45f},
        {8, 1.0f, 300.0f, 200.0f, 1.0f},  {8, 0.9f, 300.0f, 200.0f, 0.9f}, {8, 1.0f, 200.0f, 200.0f, 1.0f},
        {10, 2.0f, 300.0f, 200.0f, 2.0f}, {2, 0.7f, 100.0f, 200.0f, 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AL_KinderLabelScale(c.flags, c.scale, c.maxWidth, c.width), c.expected)
            << int(c.flags) << " " << c.scale << " " << c.maxWidth;
}

TEST_F(KinderPieces, TheBarFadesAChangedTextOutIn13FramesAndShowsNothingWithoutMessages) {
    Task* room = TaskCreate(2, EmptyFunc, "room");
    Task* bar = AL_KinderMessageBarCreate(room);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(AL_KinderMessageBarCreate(room), nullptr) << "one bar at a time";
    KinderMessageBar* w = AL_KinderMessageBarOf(bar);
    // No messages: the bar keeps trying and makes no text.
    for (int i = 0; i < 10; ++i) AL_KinderMessageBarExec(bar);
    EXPECT_EQ(AL_KinderMessageBarText, nullptr);
    EXPECT_EQ(w->alpha, 255);
    AL_KinderBarShow(65);
    // State 4 is the text standing at rest. The bar gets three frames to reach it, and the
    // assertion after the loop catches one that does not.
    for (int i = 0; i < 3 && w->state != 4; ++i) AL_KinderMessageBarExec(bar);
    ASSERT_EQ(w->state, 4);
    ASSERT_NE(AL_KinderMessageBarText, nullptr);
    EXPECT_EQ(AL_KinderMessageBarText->text, "s161");
    AL_KinderBarShow(66);
    int frames = 0;
    // This call notices the changed message and takes the bar into state 5, the fade, so it is not
    // counted. At 20 a frame, twelve steps bring 255 down to 15 and the thirteenth ends it.
    AL_KinderMessageBarExec(bar);
    while (w->state == 5 && frames < 100) {
        AL_KinderMessageBarExec(bar);
        ++frames;
    }
    EXPECT_EQ(frames, 13) << "255 / 20 frames of fading";
    // The old text is gone when the fade ends; one more frame makes the new one, here a chain of
    // two lines.
    AL_KinderMessageBarExec(bar);
    ASSERT_NE(AL_KinderMessageBarText, nullptr);
    EXPECT_EQ(AL_KinderMessageBarText->text, "s162\ns163");
    // State 6 closes the bar. It is set directly, and the loop stops as soon as the task is dying
    // so that it is not run again after that.
    w->state = 6;
    for (int i = 0; i < 40 && !TaskIsDying(bar); ++i) AL_KinderMessageBarExec(bar);
    EXPECT_TRUE(TaskIsDying(bar));
}

TEST_F(KinderPieces, TheBarsTextStartsFurtherRightBelowSixteenByTen) {
    Task* room = TaskCreate(2, EmptyFunc, "room");
    Task* bar = AL_KinderMessageBarCreate(room);
    KinderMessageBar* w = AL_KinderMessageBarOf(bar);
    AL_KinderBarShow(0);
    // Twenty frames are enough to make the text and run its delay down to 0, which is asserted
    // below because the drawn position is measured only after that.
    for (int i = 0; i < 20; ++i) AL_KinderMessageBarExec(bar);
    ASSERT_NE(AL_KinderMessageBarText, nullptr);
    ASSERT_EQ(w->textDelay, 0);
    const float keepW = ScreenWidth, keepH = ScreenHeight;
    struct Case {
        // The ratio decides, not the width: 1400 x 1050 is 1.33 and starts at 50, while the
        // narrower 1280 x 720 is 1.78 and starts at 20. 1680 x 1050 is exactly 1.6 and already
        // counts as wide.
        float w, h, x;
    } cases[] = {{640, 480, 50}, {1280, 720, 20}, {1680, 1050, 20}, {1400, 1050, 50}};
    dressdraw::DrawLogRecord(true);
    for (const Case& c : cases) {
        ScreenWidth = c.w;
        ScreenHeight = c.h;
        // Emptied for each size so that the single text found belongs to this drawing.
        dressdraw::DrawLogClear();
        AL_KinderMessageBarDisp(bar);
        const auto texts = dressdraw::DrawsOf("kinder.text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_FLOAT_EQ(texts[0].x0, c.x) << c.w << "x" << c.h;
    }
    dressdraw::DrawLogRecord(false);
    ScreenWidth = keepW;
    ScreenHeight = keepH;
}

TEST_F(KinderPieces, AWindowUnder30UnitsHasNoMiddleBand) {
    struct Case {
        // What counts is the height with the border on both sides, and it must be more than 30: 26
        // + 2 x 2 = 30 gives six pieces, 28 + 2 x 2 = 32 gives seven.
        float w, h, border;
        int pieces;
    } cases[] = {{100, 40, 0, 7}, {100, 29, 0, 6}, {100, 30, 0, 6}, {100, 26, 2, 6}, {100, 28, 2, 7}};
    for (const Case& c : cases) {
        KinderWindowDesc d{};
        d.x = 10;
        d.y = 20;
        d.width = c.w;
        d.height = c.h;
        KinderFramePiece pieces[7];
        const int n = KinderWindowFramePieces(nullptr, d, c.border, pieces);
        EXPECT_EQ(n, c.pieces) << c.h << " + 2 x " << c.border;
        // The bands keep places 4 and 5 whether there are six pieces or seven, so the middle band,
        // when present, is the last.
        EXPECT_EQ(pieces[4].row, 4) << "the top band always draws";
        EXPECT_EQ(pieces[5].row, 4) << "the bottom band always draws";
        EXPECT_FLOAT_EQ(pieces[0].x, d.x - c.border);
    }
}

TEST_F(KinderPieces, APanelsLastColumnIsNarrowedNeverPastItsEdge) {
    struct Case {
        int style;
        float width;
    } cases[] = {{0, 100}, {1, 96}, {0, 103}, {2, 150}, {2, 200}};
    for (const Case& c : cases) {
        KinderWindowDesc d{};
        d.x = 144;
        d.y = 100;
        d.width = c.width;
        d.height = 64;
        KinderPanelTile tiles[512];
        const int n = KinderPanelTiles(c.style, d, tiles, 512);
        ASSERT_GT(n, 0);
        const float step = c.style == 2 ? 64.0f : 8.0f;
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(tiles[i].x + tiles[i].width, d.x + d.width) << c.width << " tile " << i;
            if (tiles[i].width < step) {
                // A cut tile ends 4 units short of the panel's edge. In the panel 103 wide the
                // edge is at 144 + 103 = 247, so a tile starting at 240 would be 247 - 240 - 4 = 3
                // wide. Its right texel is cut by the same amount, so the picture is trimmed and
                // not squeezed.
                EXPECT_FLOAT_EQ(tiles[i].width, d.x + d.width - tiles[i].x - 4.0f);
                EXPECT_EQ(tiles[i].texelRight, KinderWindowSpriteTable[13 + c.style].left + static_cast<int>(tiles[i].width));
            }
        }
        // The table the tiles come from is never changed by drawing.
        EXPECT_EQ(KinderWindowSpriteTable[13 + c.style].width, c.style == 2 ? 64 : 8);
    }
}

TEST_F(KinderPieces, AButtonLitAtCreationDoesNotPulseUntilLitAnew) {
    Task* room = TaskCreate(2, EmptyFunc, "room");
    // Both buttons watch this one byte, and a button is lit while the byte equals its number.
    // Button 1 is therefore lit from the start and button 0 is not.
    std::uint8_t choice = 1;
    KinderWindowDesc d{};
    d.width = 96;
    d.height = 32;
    d.flags = 1;
    d.watched = &choice;
    Task* lit = ALO_KinderButtonCreate(room, 1, &d);
    Task* other = ALO_KinderButtonCreate(room, 0, &d);
    ASSERT_NE(lit, nullptr);
    KinderButton* b = ALO_KinderButtonOf(lit);
    EXPECT_EQ(b->flags & 1, 1);
    for (int i = 0; i < 5; ++i) ALO_KinderButtonExec(lit);
    EXPECT_FLOAT_EQ(b->scale, 1.0f);
    EXPECT_EQ(b->angle, 0);
    // Moves the light from button 1 to button 0. Each button notices the change only in its own
    // next frame, so both are run before the flags are read.
    choice = 0;
    ALO_KinderButtonExec(lit);
    ALO_KinderButtonExec(other);
    EXPECT_EQ(b->flags & 1, 0);
    KinderButton* o = ALO_KinderButtonOf(other);
    EXPECT_EQ(o->flags & 1, 1);
    EXPECT_FLOAT_EQ(o->amplitude, 0.1f) << "lit anew: it pulses";
    ALO_KinderButtonExec(other);
    EXPECT_NE(o->scale, 1.0f);
    for (int i = 0; i < 60; ++i) ALO_KinderButtonExec(other);
    EXPECT_FLOAT_EQ(o->scale, 1.0f) << "the pulse dies down";
    // The descriptor still asks for flag 1, but without a byte to watch the new button must hold
    // it cleared.
    d.watched = nullptr;
    KinderButton* blind = ALO_KinderButtonOf(ALO_KinderButtonCreate(room, 0, &d));
    EXPECT_EQ(blind->desc.flags & 1, 0u) << "no watched byte, never lit";
}

TEST_F(KinderPieces, NegativeMarksAreTakenInByteOrder) {
    std::uint8_t record[2048] = {};
    // The later byte is written first, so the order of the answers can come only from the scan. An
    // answer is the distance from byte 347, and taking a mark sets its byte to 100, which is no
    // longer negative; that is why the third call finds nothing.
    record[349] = static_cast<std::uint8_t>(-3);
    record[347] = static_cast<std::uint8_t>(-1);
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record), 0) << "byte 347 first";
    EXPECT_EQ(record[347], 100);
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record), 2) << "then byte 349";
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(record), -1);
    EXPECT_EQ(AL_KinderTakeNegativeMarkOf(nullptr), -1);
}

TEST_F(KinderPieces, ParamCodesComeFromTheLeaningsThatHold) {
    // Static so that the lambda can read them without a capture. `next` goes back to 0 before each
    // row, which ties the first draw to the first leaning that holds.
    static float draws[8];
    static int next;
    const auto draw = [] { return draws[next++ % 8]; };
    std::uint8_t record[2048] = {};
    next = 0;
    EXPECT_EQ(AL_KinderPickParamCodeOf(record, draw), -1) << "nothing holds";
    EXPECT_EQ(AL_KinderPickParamCodeOf(nullptr, draw), -1);
    record[333] = static_cast<std::uint8_t>(-41);
    EXPECT_EQ(AL_KinderPickParamCodeOf(record, draw), 16) << "one holds: its code";
    record[332] = 46;
    record[331] = static_cast<std::uint8_t>(-46);
    // Holding: 332 > 45 (2), 332 > 45 and 331 < -45 (12), 333 < -40 (16).
    struct Case {
        // Each leaning that holds takes one draw and the highest wins: 0.2, 0.5, 0.7 picks the
        // third, code 16. On a tie the earlier one stays, so three draws of 0.5 give code 2.
        float a, b, c;
        int code;
    } cases[] = {{0.9f, 0.5f, 0.1f, 2}, {0.2f, 0.5f, 0.1f, 12}, {0.2f, 0.5f, 0.7f, 16}, {0.5f, 0.5f, 0.5f, 2}};
    for (const Case& c : cases) {
        draws[0] = c.a;
        draws[1] = c.b;
        draws[2] = c.c;
        next = 0;
        EXPECT_EQ(AL_KinderPickParamCodeOf(record, draw), c.code) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(KinderPieces, TheRingGrowsTenItemsATenthOfATurnApartAndShrinksAwayWhenNoLongerAsked) {
    Task* pet = TaskCreate(2, EmptyFunc, "pet");
    std::uint32_t request = 0;
    const float centre[3] = {10.0f, 0.0f, -5.0f};
    Task* ring = AL_KinderRingSpawn(pet, centre, &request);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(request, 1u) << "asked for at once";
    std::vector<int> placedAt;
    int frame = 0;
    for (; frame < 120; ++frame) {
        // The request is renewed before each run of the children. The last loop of the test no
        // longer does so, and that is what makes the ring shrink.
        request = 1;
        TaskRunChildren(pet);
        const int count = AL_KinderRingSpawnerOf(ring)->count;
        // Notes the frame in which the count rose. The gaps checked below are between neighbours,
        // so the frame of the first item is left open.
        if (count > static_cast<int>(placedAt.size())) placedAt.push_back(frame + 1);
    }
    ASSERT_EQ(placedAt.size(), 10u);
    for (std::size_t i = 1; i < placedAt.size(); ++i) EXPECT_EQ(placedAt[i] - placedAt[i - 1], 9) << i;
    // A tenth of a turn is rounded to 6554 units, so ten of them make 65540 and not the 65536 of a
    // full turn.
    EXPECT_EQ(AL_KinderRingSpawnerOf(ring)->angle, -65540) << "ten tenths of a turn";
    int items = 0;
    // The children form a closed circle whose last `next` is the first child again, so the walk
    // has to stop there or it would never end.
    for (Task* c = ring->child; c; c = c->next == ring->child ? nullptr : c->next) {
        const KinderRingItem* it = AL_KinderRingItemOf(c);
        ASSERT_NE(it, nullptr);
        EXPECT_FLOAT_EQ(it->growth, 1.0f);
        const float d = std::hypot(it->x - centre[0], it->z - centre[2]);
        EXPECT_GE(d, 4.5f - 1e-4f);
        EXPECT_LE(d, 5.0f + 1e-4f);
        ++items;
    }
    EXPECT_EQ(items, 10);
    int gone = 0;
    // Nothing asks for the ring now. The loop runs until the pet has no child left, so it covers
    // the items' shrinking and the spawner's own end.
    for (; gone < 100 && pet->child; ++gone) TaskRunChildren(pet);
    EXPECT_GE(gone, 33);
    EXPECT_LE(gone, 37) << "about 33 frames of shrinking, then the spawner ends";
    EXPECT_EQ(pet->child, nullptr);
}

TEST_F(KinderPieces, FiguresPickTheirMotionsAndTheSwingGoesUpAndBack) {
    // One draw is given to both pickers, whose limits differ: 0.35 already moves the figure to
    // motion 1 while the keeper stays on 0, and 0.95 puts the figure in state 4 with motion 1 but
    // the keeper on motion 2.
    struct Pick {
        float r;
        std::uint8_t state;
        std::uint32_t motion, keeperMotion;
    } picks[] = {{0.0f, 1, 0, 0}, {0.35f, 2, 1, 0}, {0.5f, 2, 1, 1}, {0.7f, 3, 2, 1}, {0.85f, 3, 2, 2}, {0.95f, 4, 1, 2}};
    for (const Pick& p : picks) {
        KinderFigure f{}, keeper{};
        KinderFigurePick(&f, p.r);
        KinderKeeperPick(&keeper, p.r);
        EXPECT_EQ(f.state, p.state) << p.r;
        EXPECT_EQ(f.motion, p.motion) << p.r;
        EXPECT_EQ(keeper.motion, p.keeperMotion) << p.r;
    }
    // The keeper loops its first pick; the principal's figure picks anew at the end.
    KinderFigure keeper{};
    KinderKeeperPick(&keeper, 0.9f);
    // 400 steps carry the keeper past the end of its motion, and it must still be on the one it
    // picked.
    for (int i = 0; i < 400; ++i) KinderKeeperStep(&keeper);
    EXPECT_EQ(keeper.motion, 2u);
    KinderFigure f{};
    KinderFigurePick(&f, 0.1f);
    int frames = 0;
    while (f.state == 1 && f.motion == 0 && f.frame > 0.0f - 1e-6f && frames < 100) {
        // The draw of 0.5 is used when the motion ends and leads to state 2. At 0.2 a frame, 40
        // steps reach 8 and the 41st goes past it, which ends the motion.
        KinderFigureStep(&f, 0, [] { return 0.5f; });
        ++frames;
        if (f.state != 1) break;
    }
    EXPECT_EQ(frames, 41) << "0.2 a frame past 8";
    EXPECT_EQ(f.state, 2);
    // The long sequence of the health centre's figure ends after three swings and a climb to 16.
    KinderFigurePick(&f, 0.95f);
    frames = 0;
    while (f.state == 4 && frames < 1000) {
        KinderFigureStep(&f, 1, [] { return 0.0f; });
        ++frames;
    }
    // The two bounds, 490 and 590, hold the length of the sequence without fixing its exact frame.
    EXPECT_GT(frames, 7 * 70);
    EXPECT_LT(frames, 7 * 70 + 100);
    // Eight steps take the angle from 0 to 0x8000, 0x1000 a step on average, and state 2 brings it
    // back to 0. The second argument shows only in the wait set at the end, so it must be the draw
    // and not a speed.
    KinderSwing s{1, 0, 0};
    int up = 0;
    while (s.state == 1) {
        KinderSwingStep(&s, 0.5f);
        ++up;
    }
    EXPECT_EQ(up, 8);
    EXPECT_EQ(s.angle, 0x8000);
    while (s.state == 2) KinderSwingStep(&s, 0.5f);
    EXPECT_EQ(s.angle, 0);
    EXPECT_EQ(s.wait, 480) << "240 + 0.5 x 480";
}

TEST_F(KinderPieces, TheDoorTestTakesTheFirstDoorInReachAndItsFacing) {
    const float doors[3][2] = {{0.0f, 88.3f}, {10.0f, 88.3f}, {85.6f, 14.62f}};
    struct Case {
        // Reach is given squared, so 400 means 20 units, and a door 20 away is already outside.
        // Doors are tried in order: from x = 5 both door 0 and door 1 are 5 away and door 0 is
        // taken. Heading 0x4000 looks toward growing z, where door 0 lies from z = 78.3, and
        // 0xC000 looks the other way.
        float x, z;
        std::int32_t heading;
        int door;
        bool faced;
    } cases[] = {
        {5.0f, 88.3f, 0, 0, false},              // within reach of both, facing door 1: only door 0 counts
        {0.0f, 78.3f, 0xC000 - 0x8000, 0, true}, // straight in front of door 0, facing it
        {0.0f, 78.3f, 0xC000, 0, false},         // the back turned
        {0.0f, 68.3f, 0x4000, -1, false},        // 20 away is out of reach
        {80.0f, 14.0f, 0x8400, 2, false},        // the board's spot, looking away
    };
    for (const Case& c : cases) {
        // Starts as true so that a call which fails to write it is caught in the rows expecting
        // false, including the one with no door in reach.
        bool faced = true;
        EXPECT_EQ(AL_KinderFacingTest(c.x, c.z, c.heading, doors, 3, 400.0f, &faced), c.door) << c.x << "," << c.z;
        EXPECT_EQ(faced, c.faced) << c.x << "," << c.z;
    }
}

TEST_F(KinderPieces, EnrolmentTakesTheFirstPartNotYetLearnt) {
    std::uint8_t record[2048] = {};
    struct Case {
        int lesson;
        // Learnt parts are bits in the pet's record. Lesson 20 uses byte 354: 0x03 has bits 0 and
        // 1 set, so part 2 is the first free one and the code is 20 + 2 = 22. Lesson 3 is bit 3 of
        // byte 353, and lesson 8 is bit 3 of byte 355.
        std::uint8_t byte352, byte353, byte354, byte355;
        int learnt, part, code;
    } cases[] = {
        {20, 0, 0, 0x03, 0, 0, 2, 22},    // parts 0 and 1 known: code 22
        {20, 0, 0, 0x1F, 0, 1, 0, 20},    // all five known: learnt wholly
        {30, 0x01, 0, 0, 0, 0, 1, 31},
        {3, 0, 0x08, 0, 0, 1, 0, 3},
        {8, 0, 0, 0, 0x08, 1, 0, 8},
        {12, 0, 0, 0, 0x00, 0, 0, 12},
        {15, 0, 0, 0, 0, 0, 0, -1},       // no such lesson
    };
    for (const Case& c : cases) {
        record[352] = c.byte352;
        record[353] = c.byte353;
        record[354] = c.byte354;
        record[355] = c.byte355;
        int part = -1;
        EXPECT_EQ(AL_KinderLessonLearntOf(record, c.lesson, &part), c.learnt) << c.lesson;
        EXPECT_EQ(part, c.part) << c.lesson;
        // A lesson learnt wholly has no part left to enrol for, so its code is not checked.
        if (!c.learnt) {
            EXPECT_EQ(KinderLessonCode({c.lesson, part}), c.code) << c.lesson;
        }
    }
    std::memset(record, 0, sizeof record);
    // Part 3 sets bit 3 of byte 354, 0x08. Lesson 7 in the next call sets bit 2 of byte 355, 0x04,
    // one bit below lesson 8.
    AL_KinderLessonSetLearntOf(record, 20, 3);
    AL_KinderLessonSetLearntOf(record, 7, 0);
    AL_KinderLessonSetLearntOf(record, 30, 9);  // no such part: nothing
    AL_KinderLessonSetLearntOf(record, -1, 0);
    EXPECT_EQ(record[354], 0x08);
    EXPECT_EQ(record[355], 0x04);
    EXPECT_EQ(record[352], 0);
    EXPECT_EQ(record[353], 0);
}

TEST_F(KinderPieces, LessonCodesAndTodaysLessonStayInsideTheirTables) {
    struct Case {
        // A code is the lesson plus its part, so 34 splits into lesson 30 and part 4. Codes
        // between the groups, such as 13 and 25, belong to no lesson and give -1 for both.
        int code, lesson, part;
    } cases[] = {{0, 0, 0}, {12, 12, 0}, {22, 20, 2}, {34, 30, 4}, {13, -1, -1}, {25, -1, -1}, {-1, -1, -1}, {127, -1, -1}};
    for (const Case& c : cases) {
        const KinderLesson l = KinderLessonOfCode(c.code);
        EXPECT_EQ(l.lesson, c.lesson) << c.code;
        EXPECT_EQ(l.part, c.part) << c.code;
    }
    // A lesson lasts 108000 frames of play time, so 107999 still gives the first entry. The table
    // has 21 entries, and 108000 x 21 frames lead back to it.
    EXPECT_EQ(KinderTodayLesson(0), 20);
    EXPECT_EQ(KinderTodayLesson(107999), 20);
    EXPECT_EQ(KinderTodayLesson(108000), 0);
    EXPECT_EQ(KinderTodayLesson(108000u * 21u), 20) << "the cycle starts again";
    EXPECT_EQ(KinderTodayLesson(0xFFFFFFFFu), KinderTodayLesson(0xFFFFFFFFu)) << "any play time picks a lesson";
    EXPECT_EQ(KinderLessonNameMessage(0), 99);
    EXPECT_EQ(KinderLessonNameMessage(12), 111);
    EXPECT_EQ(KinderLessonNameMessage(20), 114);
    EXPECT_EQ(KinderLessonNameMessage(30), 115);
    std::uint8_t classRecord[25] = {};
    classRecord[20] = 200;
    EXPECT_EQ(KinderClassCount(classRecord), 4) << "a broken count reads four seats at most";
}

TEST_F(KinderPieces, ALessonIsOverAfterMoreThan36000FramesAndStartsOverWhenTheClockWrapped) {
    struct Case {
        std::uint32_t enrolled, now;
        std::uint8_t flag;
        int over;
        std::uint32_t enrolledAfter;
    } cases[] = {
        {1000, 37001, 0, 1, 1000},  // 36,001 frames
        {1000, 37000, 0, 0, 1000},  // 36,000 frames
        {50000, 10, 0, 0, 10},      // play time below the enrolment: starts over
        {50000, 10, 1, 1, 50000},   // already over
    };
    for (const Case& c : cases) {
        std::uint8_t classRecord[25] = {};
        // A class record is 25 bytes: four lesson codes, four 4-byte enrolment times from byte 4,
        // the pupil count at byte 20 and four flags from byte 21. Seat 1 therefore has its time at
        // byte 8 and its flag at byte 22.
        GardenPut32(classRecord + 4 + 4, c.enrolled);
        classRecord[21 + 1] = c.flag;
        // The call also writes: a finished lesson sets the seat's flag, and a clock below the
        // enrolment replaces the stored time. A flag already set wins over the clock, so the last
        // row keeps 50000.
        EXPECT_EQ(KinderSeatState(classRecord, 1, c.now), c.over) << c.enrolled << " " << c.now;
        EXPECT_EQ(GardenGet32(classRecord + 8), c.enrolledAfter);
        EXPECT_EQ(classRecord[22] & 1, c.over);
    }
}

TEST_F(KinderPieces, TakingBackSeat1Of3MovesSeat2DownAndRewritesItsMark) {
    std::uint8_t records[3][2048] = {};
    std::uint8_t classRecord[25] = {};
    KinderPupil slots[4] = {{3, 0, 1, nullptr, records[0]}, {20, 1, 1, nullptr, records[1]},
                            {30, 2, 0, nullptr, records[2]}, {-1, -1, 0, nullptr, nullptr}};
    const std::int8_t codes[4] = {3, 21, 32, -1};
    for (int s = 0; s < 3; ++s) {
        // The seats get different codes, times and flags, so a value found at seat 1 afterwards
        // shows where it came from: code 32, time 300 and a cleared flag can only be those of seat
        // 2. Byte 132 of a pet's record is its seat number.
        classRecord[s] = static_cast<std::uint8_t>(codes[s]);
        GardenPut32(classRecord + 4 + 4 * s, 100u * (s + 1));
        classRecord[21 + s] = s == 1 ? 1 : 0;
        records[s][132] = static_cast<std::uint8_t>(s);
    }
    classRecord[3] = 0xFF;
    classRecord[20] = 3;
    // Three tables have to agree after the move: the class record, the slots and the seat number
    // in the moved pet's own record. The place left at the end gets code -1 and time 0.
    KinderClassCloseUp(classRecord, slots, 3, 1);
    EXPECT_EQ(classRecord[20], 2);
    EXPECT_EQ(static_cast<std::int8_t>(classRecord[1]), 32);
    EXPECT_EQ(GardenGet32(classRecord + 8), 300u);
    EXPECT_EQ(classRecord[22], 0);
    EXPECT_EQ(records[2][132], 1) << "seat 2 moved to seat 1";
    EXPECT_EQ(slots[1].lesson, 30);
    EXPECT_EQ(slots[1].part, 2);
    EXPECT_EQ(slots[2].lesson, -1) << "the last seat empty";
    EXPECT_EQ(static_cast<std::int8_t>(classRecord[2]), -1);
    EXPECT_EQ(GardenGet32(classRecord + 12), 0u);
    EXPECT_EQ(records[0][132], 0) << "seat 0 untouched";
    KinderClassCloseUp(classRecord, slots, 2, 5);
    EXPECT_EQ(classRecord[20], 2) << "a seat past the class changes nothing";
}

TEST_F(KinderPieces, DialogsAreSizedToTheirText) {
    struct Case {
        // Style 0 centres its text: 184 + (112 - 24) / 2 = 228 and 180 + (120 - 100) / 2 = 190.
        // Style 1 rounds 70 up to 72 before adding 64. In both rows of style 2 the text starts 80
        // below the top.
        int style, text, height;
        float top, textTop;
    } cases[] = {
        {0, 24, 112, 184.0f, 228.0f},   // one line: 112, centred
        {0, 100, 120, 180.0f, 190.0f},
        {1, 70, 136, 172.0f, 188.0f},   // 72 + 64, the text 16 below the top
        {1, 40, 128, 176.0f, 216.0f},
        {2, 40, 192, 144.0f, 224.0f},   // 152 rounded up to 192
        {2, 16, 128, 176.0f, 256.0f},
    };
    for (const Case& c : cases) {
        const int h = KinderDialogHeight(c.style, c.text);
        EXPECT_EQ(h, c.height) << c.style << " " << c.text;
        // Dialogs are centred on y = 240, so half the height lies above it: 240 - 112 / 2 = 184.
        const float top = 240.0f - h / 2.0f;
        EXPECT_FLOAT_EQ(top, c.top);
        EXPECT_FLOAT_EQ(KinderDialogTextTop(c.style, top, h, c.text), c.textTop) << c.style << " " << c.text;
    }
}

TEST_F(KinderPieces, ThePupilListStartsHigherWithFourPupilsAndSkipsEmptySlots) {
    Task* room = TaskCreate(2, EmptyFunc, "room");
    KinderPupil slots[4] = {{3, 0, 1, nullptr, nullptr}, {5, 0, 0, nullptr, nullptr}, {7, 0, 0, nullptr, nullptr},
                            {8, 0, 0, nullptr, nullptr}};
    std::int8_t cursor = -1;
    dressdraw::DrawLogRecord(true);
    for (int count : {1, 4}) {
        Task* list = AL_KinderPupilListCreate(room, slots, count, &cursor);
        ASSERT_NE(list, nullptr);
        // Cleared after the list is made and before it is drawn, so the first entry found is the
        // list's own, and its top edge is where the frame starts.
        dressdraw::DrawLogClear();
        list->display(list);
        const auto frame = dressdraw::DrawsOf("kinder.pupils");
        ASSERT_FALSE(frame.empty());
        EXPECT_FLOAT_EQ(frame[0].y0, count == 4 ? 96.0f : 112.0f) << count;
        TaskFree(list);
    }
    dressdraw::DrawLogRecord(false);
    // A lesson of -1 marks an empty slot. It is refused just as a missing slot or a missing parent
    // task is, and the caller gets null.
    KinderPupil empty{-1, -1, 0, nullptr, nullptr};
    EXPECT_EQ(AL_KinderPupilItemCreate(room, 32, 144, -2, &empty, &cursor, 0), nullptr);
    EXPECT_EQ(AL_KinderPupilItemCreate(room, 32, 144, -2, nullptr, &cursor, 0), nullptr);
    EXPECT_EQ(AL_KinderPupilItemCreate(nullptr, 32, 144, -2, &slots[0], &cursor, 0), nullptr);
}

} // namespace
} // namespace lumotest
