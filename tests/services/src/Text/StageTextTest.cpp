/*
 * Builds small text files, loads them through the game's own readers and checks text lookup, file
 * name fallback, glyph widths, text measuring, drawing and the pool of picture ids. Data goes from
 * StageRunOf, which lays out the offsets and texts, through StagePacked, which compresses them, to
 * Put, which writes them below a temporary directory. The loaders find them there because the
 * fixture makes that directory the current one. The font tests add sample glyph files on top and
 * must write them before the fonts load. Language, input way and loaded texts are globals, so they
 * are reset after each test.
 */
#include "src/Text/Message.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgFont.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/TestSupport.h"
#include "tools/prs/PrsCompress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the word with its highest byte first, whatever the host's byte order. The four bytes from
// at must already exist, as the vector is not grown here.
void StagePutBe32(Bytes& b, std::size_t at, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
}

// A run of offsets ended by 0xFFFFFFFF; an empty text is a zero word.
Bytes StageRunOf(const std::vector<std::string>& texts) {
    // The table holds one word per text plus the end word, and it starts as zeros, so a skipped
    // empty text already has its zero word. For "zero", "", "two" the table takes 16 bytes, the
    // offsets are 16, 0 and 21, and the file ends at 25 bytes.
    Bytes file(4 * texts.size() + 4);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        // The offset is taken before the text is appended, while the file size is still the place
        // where the text will begin.
        StagePutBe32(file, 4 * i, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    StagePutBe32(file, 4 * texts.size(), MessageRunEnd);
    return file;
}

std::string StagePacked(const Bytes& data) {
    const Bytes p = prstool::Compress(data);
    // Built from the range and not from a C string, since packed data may contain zero bytes.
    return std::string(p.begin(), p.end());
}

class StageTexts : public ::testing::Test {
protected:
    void SetUp() override {
        GameMemoryInstall();
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
    }
    void TearDown() override {
        HintTextsFree();
        TextLanguage = 0;
        InputWay[0] = 0;
        // The temporary directory is left here, before dir_ is destroyed with the fixture.
        cwd_.reset();
        MemDeferredRelease(1);
    }
    void Put(const std::string& name, const std::string& bytes) { dir_.write("resource/gd_PC/" + name, bytes); }
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST(StageTextRun, CountsToTheEndWordAndRefusesBrokenRuns) {
    const Bytes good = StageRunOf({"zero", "", "two"});
    EXPECT_EQ(MessageRunCount(good.data(), good.size()), 3);
    EXPECT_STREQ(MessageRunText(good.data(), good.size(), 3, 2), "two");
    EXPECT_EQ(MessageRunText(good.data(), good.size(), 3, 1), nullptr) << "a zero word has no text";
    EXPECT_EQ(MessageRunText(good.data(), good.size(), 3, 3), nullptr);
    EXPECT_EQ(MessageRunText(good.data(), good.size(), 3, -1), nullptr);
    const Bytes empty = StageRunOf({});
    EXPECT_EQ(MessageRunCount(empty.data(), empty.size()), 0);

    // After the cut only the words 12, 14 and 0 remain, so the data stops before any end word is
    // met.
    Bytes noEnd = StageRunOf({"a", "b"});
    StagePutBe32(noEnd, 8, 0);
    noEnd.resize(12);
    Bytes outside = StageRunOf({"a", "b"});
    // The second offset points far past the end of the file. It stays positive even when read as a
    // signed number.
    StagePutBe32(outside, 4, 0x7FFF0000u);
    Bytes unterminated = StageRunOf({"abc"});
    // Dropping the last byte removes the text's closing zero, so a reader looking for it would run
    // off the buffer.
    unterminated.pop_back();
    for (const Bytes* b : {&noEnd, &outside, &unterminated}) EXPECT_EQ(MessageRunCount(b->data(), b->size()), -1);
    EXPECT_EQ(MessageRunCount(nullptr, 0), -1);
}

TEST(StageTextRun, NamesAreTriedLanguageThenJapaneseThenBare) {
    struct Case {
        const char* folder;
        const char* base;
        int language;
        const char* names[3];
    };
    const Case cases[] = {
        {"", "bh0030", 2, {"bh0030f.prs", "bh0030j.prs", "bh0030.prs"}},
        {"", "bh0030", 0, {"bh0030j.prs", "bh0030j.prs", "bh0030.prs"}},
        {"MessageK/", "mh0030", 1, {"MessageK/mh0030e.prs", "MessageK/mh0030j.prs", "MessageK/mh0030.prs"}},
    };
    for (const Case& c : cases) {
        // Three names are always filled in. For language 0 the first two are the same, because its
        // own suffix is already the Japanese one.
        std::string names[3];
        MsgFileNames(c.folder, c.base, c.language, names);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(names[i], c.names[i]) << c.base << " " << c.language << " " << i;
    }
}

TEST_F(StageTexts, HintTextsFallBackAndBrokenFilesCountAsMissing) {
    TextLanguage = 2;
    Put("bh0007j.prs", StagePacked(StageRunOf({"J0", "J1"})));
    Put("bh0007f.prs", StagePacked(Bytes{0, 0, 0, 0})); // no end word
    const unsigned before = RuntimeDiagnosticCount();
    // The French name comes first for language 2. Its file exists but has no end word, so it costs
    // one diagnostic and the search goes on to the Japanese file with two texts.
    HintTextsLoad(7);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1) << "the broken French file is named once";
    ASSERT_NE(HintTextTable, nullptr);
    EXPECT_EQ(HintTextCount, 2);
    EXPECT_STREQ(MsgTableText(HintTextTable, 1), "J1");
    HintTextsFree();
    EXPECT_EQ(HintTextTable, nullptr);
    EXPECT_EQ(HintTextCount, -1);

    // Nothing loads: the count stays as it was.
    HintTextCount = 5;
    EXPECT_EQ(MsgFileLoad("bh0099"), nullptr);
    EXPECT_EQ(HintTextCount, 5);
}

TEST_F(StageTexts, MessengerTextsComeFromTheKeyboardFolderWhenPlayerOneHasNoPad) {
    TextLanguage = 1;
    Put("Message/mh0030e.prs", StagePacked(StageRunOf({"pad"})));
    Put("MessageK/mh0030.prs", StagePacked(StageRunOf({"keys", "two"})));
    // A value no loader would produce, so the 2 checked below must have been written by the call.
    std::int32_t count = -7;
    // With 0 the keyboard folder is searched. Only the bare name exists there, so the search
    // passes the e and j names inside that folder and does not turn to the matching English file
    // in the other one.
    InputWay[0] = 0;
    MsgTable* keys = MsgFileLoadCount("mh0030", &count);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(MsgTableText(keys, 0), "keys");
    MsgTableFree(keys);
    InputWay[0] = 1;
    // A null count pointer is allowed when the caller does not want the number.
    MsgTable* pad = MsgFileLoadCount("mh0030", nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(MsgTableText(pad, 0), "pad");
    MsgTableFree(pad);
}

// ---- Fonts and pictures ----------------------------------------------------------------------

class Fonts : public StageTexts {
protected:
    void SetUp() override {
        StageTexts::SetUp();
        // The sample kanji font has only 300 glyphs, so codes past its end can be tested. Each
        // byte is 0x7F, which makes a copied pixel read 0x7F7F7F7F.
        const std::string glyphs(300 * MsgGlyphBytes, '\x7f');
        Put("efmsgfont_kanji24.bin", glyphs);
        Put("efmsgfont_ascii24S.bin", glyphs.substr(0, 224 * MsgGlyphBytes));
        Put("efmsgfont_ascii24E.bin", glyphs.substr(0, 96 * MsgGlyphBytes));
        EfMsgFontLoad();
    }
    void TearDown() override {
        EfMsgFontFree();
        StageTexts::TearDown();
    }
};

TEST_F(Fonts, AdvancesFollowTheTablesAndStayInside) {
    EXPECT_EQ(EfMsgGlyphWidth('A', 0), 20) << "the full-width letter's entry, no + 1";
    EXPECT_EQ(EfMsgGlyphWidth('1', 0), 18) << "table J at index 0x31: code 0x51";
    EXPECT_EQ(EfMsgGlyphWidth('A', 1), 18);
    EXPECT_EQ(EfMsgGlyphWidth(5, 1), EfMsgGlyphWidth(' ', 1)) << "control codes count as the blank";
    EXPECT_EQ(EfMsgGlyphWidth(0x8140, 0), 2) << "the full-width blank";
    // Codes outside every table take the blank's advance and no glyph.
    EXPECT_EQ(EfMsgGlyphWidth(0xC8, 0), EfMsgGlyphWidth(' ', 0));
    EXPECT_EQ(EfMsgGlyphWidth(0xFFFF, 0), 2);
    EXPECT_EQ(EfMsgGlyph(0xFFFF, 0), nullptr);
    EXPECT_EQ(EfMsgGlyph(0x8120, 0), nullptr) << "a trail byte below 0x40";
    EXPECT_NE(EfMsgGlyph(0x8260, 0), nullptr) << "the full-width A lies inside the sample font";
    EXPECT_EQ(EfMsgGlyph(0x889F, 0), nullptr) << "a kanji past the end of the font file";
    // TearDown frees the fonts once more after this, so the call has to bear having none loaded.
    EfMsgFontFree();
    EXPECT_EQ(EfMsgGlyphWidth('A', 0), 24) << "before the fonts load";
}

TEST_F(Fonts, MeasuringLinesSpacingsAndColourCodes) {
    TextLanguage = 1;
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure("A", nullptr, 1, &w, &h);
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 28);
    // The width is that of the widest line, A and B with 18 + 15 = 33, and the height is two lines
    // of 28.
    EfMsgTextMeasure("AB\nA", nullptr, 1, &w, &h);
    EXPECT_EQ(w, 18 + 15);
    EXPECT_EQ(h, 56);
    // One colour code is skipped; a second one in a row is read as characters.
    EfMsgTextMeasure("\x08" "80ffffA", nullptr, 1, &w, &h);
    EXPECT_EQ(w, 18);
    EfMsgTextMeasure("\x08r\x08rA", nullptr, 1, &w, &h);
    EXPECT_EQ(w, EfMsgGlyphWidth(' ', 1) + EfMsgGlyphWidth('r', 1) + 18);
    // A lead byte at the end of the text does not eat the ending zero.
    EfMsgTextMeasure("A\x88", nullptr, 0, &w, &h);
    EXPECT_EQ(h, 28);
    // With the Japanese text language every picture spaces its letters by 1.
    TextLanguage = 0;
    EfMsgTex picture;
    EfMsgTexInit(&picture, 0, 0, 0, 0, 0, nullptr, -1, -1);
    EXPECT_EQ(picture.letterSpacing, 1);
    // Spacing goes between letters and not after the last: 18 + 1 + 18 = 37.
    EfMsgTextMeasure("AA", &picture, 1, &w, &h);
    EXPECT_EQ(w, 18 + 1 + 18);
}

TEST_F(Fonts, PictureSidesAndTheStagingAreaClip) {
    // Sides are rounded up to a power of two, with 8 as the smallest.
    EXPECT_EQ(EfMsgTexSide(500), 512);
    EXPECT_EQ(EfMsgTexSide(0), 8);
    EXPECT_EQ(EfMsgTexSide(8), 8);
    EXPECT_EQ(EfMsgTexSide(9), 16);
    EfMsgTex picture;
    // The odd address forces the pixels up to the next multiple of 32. A row takes 1024 * 4 = 4096
    // bytes, so 512 rows would need the whole 2 MB and no longer fit after that shift. The height
    // therefore drops to 256.
    EfMsgTexInit(&picture, 0, 0, 1000, 2000, 0, FileStagingArea + 1, -1, -1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(picture.pixels) % 32, 0u);
    EXPECT_LE(reinterpret_cast<std::uint8_t*>(picture.pixels) + std::size_t(picture.texWidth) * picture.texHeight * 4,
              FileStagingArea + FileStagingSize)
        << "1024 x 2048 pixels do not fit the 2 MB area: rows are cut";
    EXPECT_EQ(picture.texWidth, 1024);
    EXPECT_EQ(picture.texHeight, 256);
}

TEST_F(Fonts, DrawingCopiesGlyphsWrapsAndCuts) {
    TextLanguage = 1;
    // Room for 64 x 32 pixels, plus 8 words (32 bytes) that aligning the start may use up.
    std::vector<std::uint32_t> buffer(64 * 32 + 8, 0);
    EfMsgTex picture;
    EfMsgTexInit(&picture, 0, 0, 60, 30, 0, buffer.data(), 0, 0);
    ASSERT_EQ(picture.texWidth, 64);
    ASSERT_EQ(picture.texHeight, 32);
    // Three letters take 3 * 18 = 54; a fourth would reach 72.
    EfMsgTextDraw("AAAA", 1, &picture);  // three fit in 64 before the pen wraps
    EXPECT_EQ(picture.pixels[0], 0x7F7F7F7Fu);
    EXPECT_EQ(picture.penY, 24) << "the fourth letter wrapped to the next line";
    // Lines below the texture are cut off; the pen still moves.
    EfMsgTextDraw("\n\n\nA", 1, &picture);
    EXPECT_GT(picture.penY, 32);
}

TEST_F(Fonts, TheIdPoolHands64IdsLowestFirst) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 64; ++i) ids.push_back(EfMsgTexIdAlloc());
    EXPECT_EQ(ids.front(), 102u);
    EXPECT_EQ(ids.back(), 165u);
    // 0 means that no id is left, so it can't be one of the pool's ids, which run from 102 to 165.
    EXPECT_EQ(EfMsgTexIdAlloc(), 0u);
    EXPECT_EQ(EfMsgTexCreate("A", 1), nullptr) << "no id: no picture";
    EfMsgTexIdFree(102);
    EXPECT_EQ(EfMsgTexIdAlloc(), 102u);
    EfMsgTexIdFree(7);  // not an id of the pool: ignored
    // 102 was freed and taken again, so the list still names exactly the ids in use and the pool
    // ends empty.
    for (std::uint32_t id : ids) EfMsgTexIdFree(id);
    EXPECT_EQ(EfMsgTexIdsInUse(), 0);
}

} // namespace
