// The sample stage's text files: the hint texts ("bh0002" for the test stage's
// row, the same as "bh0003" for stage 03), the messenger's stage and system
// texts in both folders ("mh0002", "mh0003", "mhsys"), two broken text files,
// and the three 24 x 24 message fonts (the one-byte fonts with legible figures,
// the two-byte font in blocks).
#include "tools/mksample/SampleGlyphs.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

using Bytes = std::vector<std::uint8_t>;

void StageTextPutBe32(Bytes& file, std::size_t at, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) file[at + b] = static_cast<std::uint8_t>(word >> (24 - 8 * b));
}

// A run of offsets ended by 0xFFFFFFFF, then the texts; an empty text gives a
// zero word (an entry without a text).
Bytes StageTextRun(const std::vector<std::string>& texts) {
    Bytes file(4 * texts.size() + 4);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        StageTextPutBe32(file, 4 * i, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    StageTextPutBe32(file, 4 * texts.size(), 0xFFFFFFFFu);
    return file;
}

bool StageTextWrite(const std::filesystem::path& path, const std::string& bytes) { return stagefile::Write(path, bytes); }

bool StageTextWritePacked(const std::filesystem::path& path, const Bytes& file) {
    const std::vector<std::uint8_t> packed = prstool::Compress(file);
    return StageTextWrite(path, std::string(packed.begin(), packed.end()));
}

// A glyph: transparent, with an opaque white block (rows 4-19) as wide as its
// advance less two pixels on each side; glyph 0 (the blank) stays transparent.
void StageFontGlyph(Bytes& font, std::size_t glyph, int advance) {
    if (glyph == 0) return;
    std::uint8_t* g = font.data() + glyph * 2304;
    for (int row = 4; row < 20; ++row)
        for (int col = 2; col < advance - 2 && col < 24; ++col)
            for (int b = 0; b < 4; ++b) g[(row * 24 + col) * 4 + b] = 0xFF;
}

// A one-byte font's glyph (code 32 + index): the code's 5 x 7 figure in
// 2 x 2 pixels from row 5, its first set column at pixel 1 (the next glyph
// is drawn over what lies past a narrow glyph's width), or the block for a
// code without one. Lower-case codes, whose advances are narrower (down to
// five pixels), take the upper-case figure one pixel wide a cell, so that
// no letter runs into the next.
void StageFontLetter(Bytes& font, std::size_t glyph, int advance) {
    const char code = static_cast<char>(32 + glyph);
    const SampleLetter* letter = SampleLetterOf(code);
    if (glyph == 0 || !letter) return StageFontGlyph(font, glyph, advance);
    const int across = code >= 'a' && code <= 'z' ? 1 : 2;
    int first = 5;
    for (const char* row : letter->rows)
        for (int col = 0; col < 5; ++col)
            if (row[col] == '#' && col < first) first = col;
    std::uint8_t* g = font.data() + glyph * 2304;
    for (int row = 0; row < 14; ++row)
        for (int col = across * first; col < 5 * across; ++col)
            if (letter->rows[row / 2][col / across] == '#')
                for (int b = 0; b < 4; ++b) g[((5 + row) * 24 + 1 + col - across * first) * 4 + b] = 0xFF;
}

// The character a two-byte glyph stands for among the full-width figures and
// Latin letters (0 for the other glyphs).
char StageFontWideCode(std::size_t glyph) {
    if (glyph >= 203 && glyph <= 212) return static_cast<char>('0' + (glyph - 203));
    if (glyph >= 220 && glyph <= 245) return static_cast<char>('A' + (glyph - 220));
    if (glyph >= 252 && glyph <= 277) return static_cast<char>('A' + (glyph - 252));
    return 0;
}

// A two-byte glyph: a full-width figure or letter takes the 5 x 7 figure in
// 3 x 3 pixels from row 2, one pixel in (its advance is 17 to 20 pixels);
// every other glyph stays a block, for the sample has no kana or kanji.
void StageFontWide(Bytes& font, std::size_t glyph, int advance) {
    const SampleLetter* letter = SampleLetterOf(StageFontWideCode(glyph));
    if (!StageFontWideCode(glyph) || !letter) return StageFontGlyph(font, glyph, advance);
    std::uint8_t* g = font.data() + glyph * 2304;
    for (int row = 0; row < 21; ++row)
        for (int col = 0; col < 15; ++col)
            if (letter->rows[row / 3][col / 3] == '#')
                for (int b = 0; b < 4; ++b) g[((2 + row) * 24 + 1 + col) * 4 + b] = 0xFF;
}

std::string StageFont(std::size_t glyphs, int advance, bool letters = false) {
    Bytes font(glyphs * 2304, 0);
    for (std::size_t i = 0; i < glyphs; ++i) {
        if (letters) StageFontLetter(font, i, advance);
        else StageFontWide(font, i, advance);
    }
    return std::string(font.begin(), font.end());
}

} // namespace

bool BuildStageTextFiles(const std::filesystem::path& gd) {
    // Hint texts: text 2 is the one the sample hint box shows.
    const std::vector<std::string> hints = {"HINT ZERO", "HINT ONE", "\x0cW60:READ THE SIGN", "", "HINT FOUR"};
    // The system texts the messenger speaks: numbered lines, 114 of them.
    std::vector<std::string> system;
    for (int i = 0; i < 114; ++i) system.push_back("\x0cS" + std::to_string(2000 + i) + ":SYSTEM " + std::to_string(i));
    // 28 to 43: what the flute pedestal tells each character (28 + 2c cannot
    // play, 29 + 2c only once).
    for (int c = 0; c < 8; ++c) {
        const std::string who = "CHARACTER " + std::to_string(c);
        system[28 + 2 * c] = "\x0cS" + std::to_string(2028 + 2 * c) + ":" + who + " DOES NOT KNOW THE MELODY";
        system[29 + 2 * c] = "\x0cS" + std::to_string(2029 + 2 * c) + ":" + who + ": IT PLAYS ONLY ONCE";
    }
    // 50 to 77: the name of each upgrade the level-up pedestal gives, in its row order.
    static const char* const upgrades[28] = {
        "RUBBER UNIT",  "TAVIK'S SHOES", "TAVIK'S FLAME RING", "NOCTEL'S SHOES", "NOCTEL'S FLAME RING",
        "BOOSTER",      "HYPER CANNON",  "LASER BLASTER",      "JET ENGINE",     "EXTRA SHIELD",
        "BAZOOKA",      "POWER GUN",     "CLAWS",              "GLOVES",         "AIR NECKLACE",
        "SCOPE",        "NAILS",         "BOOTS",              "TAVIK'S MELODY", "NOCTEL'S MELODY",
        "R-WALKER'S MELODY", "V-WALKER'S MELODY", "GRUMBOLS' MELODY", "ZIRRA'S MELODY", "TAVIK'S SPARKLE",
        "MAGIC WRIST",  "SUNGLASSES",    "NOCTEL'S SPARKLE"};
    for (int i = 0; i < 28; ++i)
        system[50 + i] = "\x0cS" + std::to_string(2050 + i) + ":YOU GOT THE " + upgrades[i];
    const std::vector<std::string> stage = {"STAGE TEXT ZERO", "STAGE TEXT ONE", "\x0cS1234:STAGE TEXT TWO\x0cPAGE TWO"};
    // The test stage's row (02) and stage 03 read the same texts.
    bool ok = true;
    for (const char* number : {"0002", "0003"}) {
        const std::string n(number);
        ok = ok && StageTextWritePacked(gd / ("bh" + n + "e.prs"), StageTextRun(hints)) &&
             StageTextWritePacked(gd / ("bh" + n + "j.prs"), StageTextRun({"J HINT"}));
        for (const char* folder : {"Message", "MessageK"})
            ok = ok && StageTextWritePacked(gd / folder / ("mh" + n + "e.prs"), StageTextRun(stage));
    }
    for (const char* folder : {"Message", "MessageK"}) {
        ok = ok &&
             StageTextWritePacked(gd / folder / "mhsyse.prs", StageTextRun(system)) &&
             StageTextWritePacked(gd / folder / "mhsysj.prs", StageTextRun(system));
    }
    // Broken files: one whose run has no end word, one whose offset points outside.
    Bytes noEnd = StageTextRun({"A", "B"});
    StageTextPutBe32(noEnd, 8, 0);
    noEnd.resize(12);
    Bytes outside = StageTextRun({"A", "B"});
    StageTextPutBe32(outside, 4, 0x7FFF0000u);
    // (Stage 44's name: a stage the sample tree has no module for.)
    ok = ok && StageTextWritePacked(gd / "bh0044e.prs", noEnd) && StageTextWritePacked(gd / "bh0005e.prs", outside);
    // Stage 04's hints and guide texts.
    ok = ok && StageTextWritePacked(gd / "bh0004e.prs", StageTextRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && StageTextWritePacked(gd / folder / "mh0004e.prs", StageTextRun(stage));

    // Fonts: the two-byte font covers the full-width letters and digits (280
    // glyphs, lettered; the kana and kanji before them are blocks, later codes
    // draw blank), the one-byte fonts every one-byte code.
    ok = ok && StageTextWrite(gd / "efmsgfont_kanji24.bin", StageFont(280, 21)) &&
         StageTextWrite(gd / "efmsgfont_ascii24S.bin", StageFont(224, 14, true)) &&
         StageTextWrite(gd / "efmsgfont_ascii24E.bin", StageFont(96, 14, true));
    return ok;
}

} // namespace mksample
