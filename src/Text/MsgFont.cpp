/*
 * Draws texts into pixel pictures with fixed-cell bitmap fonts and turns them into textures.
 * EfMsgFontLoad comes first and fills one shared state with glyph files, widths and font records;
 * without it widths are a flat 24 and glyphs are absent. A picture then goes through a fixed
 * order: take an id, set the spacings, measure the text, size the pixel buffer, draw, upload.
 * Measuring and drawing read through the same MsgReader, so colour codes and two-byte codes are
 * split alike. EfMsgTexCreate borrows the shared staging area, while EfMsgTexCreateOwnBuffer keeps
 * pixels of its own.
 */
#include "src/Text/MsgFont.h"

#include "platform/texlist/TexList.h"
#include "graphics/kw/texconv/TexConv.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

const char MsgFontSource[] = "..\\..\\src\\OBJECT\\ef_message.c";

// MsgFontRecordsFill picks files by their place here: 0 holds the two-byte glyphs, 2 the one-byte
// glyphs of font 0 and 1 those of the other fonts.
const char* const MsgFontFileNames[MsgFontFileCount] = {
    "efmsgfont_kanji24.bin", "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin"};

// Advance minus one of codes 0x20-0x7F in the Japanese one-byte font.
const std::int8_t MsgWidthsJ[96] = {
    4,  5,  7,  14, 14, 18, 17, 4,  7,  8,  10, 14, 6,  9,  4,  10,  // 0x20
    13, 7,  13, 12, 14, 12, 13, 12, 13, 13, 5,  5,  12, 14, 11, 12,  // 0x30
    18, 17, 14, 16, 15, 13, 13, 16, 14, 4,  11, 13, 11, 20, 14, 16,  // 0x40
    13, 17, 15, 14, 14, 14, 16, 21, 15, 15, 14, 6,  10, 6,  13, 17,  // 0x50
    6,  12, 12, 12, 13, 12, 10, 12, 12, 5,  7,  12, 4,  17, 12, 12,  // 0x60
    12, 12, 10, 11, 10, 12, 12, 18, 12, 13, 12, 8,  4,  9,  10, 8};  // 0x70

// Advance minus one of codes 0x20-0xFF in the European one-byte font.
const std::int8_t MsgWidthsE[224] = {
    9,  5,  7,  14, 14, 18, 17, 4,  7,  8,  10, 14, 6,  9,  5,  10,  // 0x20
    13, 7,  13, 13, 14, 12, 13, 12, 13, 13, 5,  5,  12, 14, 11, 12,  // 0x30
    19, 17, 14, 16, 15, 14, 13, 16, 14, 4,  11, 14, 12, 20, 15, 16,  // 0x40
    14, 17, 15, 13, 14, 13, 16, 21, 15, 15, 14, 6,  9,  6,  12, 17,  // 0x50
    7,  12, 12, 12, 13, 12, 10, 12, 12, 5,  7,  12, 4,  17, 12, 12,  // 0x60
    12, 12, 10, 11, 10, 12, 12, 18, 12, 13, 13, 8,  4,  9,  10, 0,   // 0x70
    18, 0,  5,  13, 8,  20, 11, 11, 10, 22, 14, 11, 21, 0,  12, 0,   // 0x80
    0,  6,  5,  8,  8,  7,  14, 23, 11, 18, 11, 10, 20, 0,  14, 15,  // 0x90
    0,  5,  12, 16, 13, 14, 4,  17, 21, 18, 8,  13, 13, 14, 18, 18,  // 0xA0
    7,  21, 8,  9,  7,  12, 23, 7,  7,  6,  9,  13, 12, 12, 12, 12,  // 0xB0
    17, 17, 17, 17, 17, 17, 21, 16, 14, 13, 13, 13, 7,  8,  10, 9,   // 0xC0
    17, 15, 16, 16, 16, 16, 16, 16, 16, 13, 13, 13, 13, 15, 13, 12,  // 0xD0
    12, 12, 12, 12, 12, 12, 20, 12, 12, 12, 12, 12, 7,  7,  9,  9,   // 0xE0
    12, 12, 12, 12, 12, 12, 12, 17, 12, 12, 12, 12, 12, 13, 12, 13}; // 0xF0

// Advance minus one of every two-byte glyph: the full-width blank is narrow,
// the full-width digits and Latin letters are a little narrower than kana and
// kanji.
struct MsgTwoByteWidthTable {
    std::int8_t entries[MsgTwoByteWidthCount];
    MsgTwoByteWidthTable() {
        // Index 458 is where code 0x889F lands, the first kanji; the katakana end at 457.
        for (int i = 0; i < MsgTwoByteWidthCount; ++i) entries[i] = i < 458 ? 21 : 22;
        entries[0] = 1;
        // The ranges follow MsgTwoByteIndex: 0x824F, the full-width 0, gives 188 + 15 = 203,
        // 0x8260 gives 220 and 0x8281 gives 252.
        for (int i = 203; i <= 212; ++i) entries[i] = 17;  // digits
        for (int i = 220; i <= 245; ++i) entries[i] = 20;  // capitals
        for (int i = 252; i <= 277; ++i) entries[i] = 18;  // small letters
    }
};
const MsgTwoByteWidthTable MsgTwoByteWidthsConst;

struct MsgFontState {
    std::uint8_t* files[MsgFontFileCount] = {};
    std::size_t sizes[MsgFontFileCount] = {};
    // Stays zero until the two-byte file has first loaded; with zeros here a two-byte character
    // advances by 1.
    std::int8_t twoByteWidths[MsgTwoByteWidthCount] = {};
    bool loaded = false;
    EfMsgFont fonts[MsgFontCount] = {};
    std::uint64_t idsInUse = 0;
};
MsgFontState MsgFonts;

// The records hold copies of the file pointers, so they must be filled again after every load and
// free; otherwise a font would point at freed glyphs.
void MsgFontRecordsFill() {
    for (int f = 0; f < MsgFontCount; ++f) {
        EfMsgFont& font = MsgFonts.fonts[f];
        const bool japanese = f == 0;
        font.oneByteWidths = japanese ? MsgWidthsJ : MsgWidthsE;
        font.oneByteWidthCount = japanese ? 96 : 224;
        font.oneByteFile = japanese ? 2 : 1;
        font.twoByteWidths = MsgFonts.twoByteWidths;
        font.twoByteFile = 0;
        font.oneByteGlyphs = MsgFonts.files[font.oneByteFile];
        font.twoByteGlyphs = MsgFonts.files[0];
        // For the other fonts low above high makes an empty range: no byte counts as a lead byte,
        // so Next returns single bytes.
        font.leadLow = japanese ? 0x80 : 0xFF;
        font.leadHigh = japanese ? 0xFF : 0x00;
    }
}

// Glyphs in a font file.
std::size_t MsgGlyphCount(int file) {
    return file >= 0 && file < MsgFontFileCount ? MsgFonts.sizes[file] / MsgGlyphBytes : 0;
}

const std::uint8_t* MsgGlyphAt(int file, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= MsgGlyphCount(file) || !MsgFonts.files[file]) return nullptr;
    return MsgFonts.files[file] + static_cast<std::size_t>(index) * MsgGlyphBytes;
}

// The two-byte glyph index of a code, or -1 for a code outside the rows.
long MsgTwoByteIndex(std::uint32_t code) {
    // Maps a Shift JIS code to a stored glyph. A row holds 188 trail bytes, 0x40 to 0xFC without
    // 0x7F, so 0x7E gives 62 and 0x80 gives 63.
    const long hi = static_cast<long>(code >> 8 & 0xFF), lo = static_cast<long>(code & 0xFF);
    if (hi < 0x81 || lo < 0x40) return -1;
    const long n = (hi - 0x81) * 188 + (lo <= 0x7E ? lo - 0x40 : lo - 0x41);
    // Closes two gaps in the code rows. Four codes after the small letters are dropped, so 0x829F
    // goes from 282 to 278. The rows before the kanji are closed up too, so 0x889F goes from 1410
    // to 458, right after the last katakana, 0x8396, at 457.
    const long index = n >= 1410 ? n - 952 : n >= 282 ? n - 4 : n;
    return index < MsgTwoByteWidthCount ? index : -1;
}

// ---- Reading a text ------------------------------------------------------------------------------

struct MsgReader {
    const std::uint8_t* p;
    const EfMsgFont& font;

    bool AtEnd() const { return *p == 0; }
    // Steps over one colour code when one starts here, never past the text's end.
    void SkipColour() {
        // The forms are 8 with I, R or U; 8 with P and at most one hex digit; and 8 with up to six
        // hex digits. So 8, P, 3, A steps over three bytes and leaves the A to be drawn.
        if (*p != 8) return;
        const std::uint8_t kind = p[1];
        // Handled before strchr, which would also match the zero byte that ends its own string.
        if (kind == 0) {
            ++p;
            return;
        }
        auto isHex = [](std::uint8_t c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        };
        if (std::strchr("IiRrUu", kind)) {
            p += 2;
        } else if (kind == 'P' || kind == 'p') {
            p += 2;
            if (isHex(*p)) ++p;
        } else {
            ++p;
            for (int i = 0; i < 6 && isHex(*p); ++i) ++p;
        }
    }
    // The next character code; a lead byte whose trail byte is the text's end is
    // read alone as a blank, leaving the end in place.
    std::uint32_t Next() {
        // Needs AtEnd to be false: at the end this would step past the zero byte.
        const std::uint8_t c = *p++;
        if (c >= font.leadLow && c <= font.leadHigh) {
            if (*p == 0) return 32;
            return static_cast<std::uint32_t>(c) << 8 | *p++;
        }
        return c;
    }
};

int MsgLetterSpacingDefault() { return TextLanguage == 0 ? 1 : 0; }

// Width of the line starting at the reader (which ends after its 10 or at the end).
int MsgLineWidth(MsgReader& r, int font, int letterSpacing) {
    // Spacing is added after each character and taken off once at the end: widths 10, 12 and 8
    // with spacing 1 give 33 - 1 = 32. An empty line gives 0, not minus the spacing.
    int sum = 0, characters = 0;
    r.SkipColour();
    while (!r.AtEnd()) {
        const std::uint32_t code = r.Next();
        if (code == 10) break;
        sum += EfMsgGlyphWidth(code < 32 ? 32 : code, font) + letterSpacing;
        ++characters;
        r.SkipColour();
    }
    return characters ? sum - letterSpacing : 0;
}

void MsgPenNewLine(EfMsgTex* picture) {
    picture->penY = static_cast<std::int16_t>(picture->penY + MsgGlyphSide + picture->lineSpacing);
    picture->penX = 0;
}

void MsgDrawCharacter(EfMsgTex* picture, std::uint32_t code, int font) {
    if (code < 32) {
        if (code == 10) MsgPenNewLine(picture);
        return;
    }
    const int w = EfMsgGlyphWidth(code, font);
    const int W = picture->texWidth, H = picture->texHeight;
    // Wraps even when the glyph would end exactly at the right side: with W 64 and w 23, pen 40
    // stays and pen 41 wraps.
    if (picture->penX >= W - w) MsgPenNewLine(picture);
    const std::uint8_t* glyph = EfMsgGlyph(code, font);
    const int penX = picture->penX, penY = picture->penY;
    if (glyph && picture->pixels && penY < H && penY + 23 >= 0) {
        // Clips the cell to the picture: a pen at -5 starts copying at column 5. Pixels are
        // copied, not blended, and a cell can be wider than its advance, so the next glyph
        // overwrites the columns it shares with this one.
        for (int row = std::max(0, -penY); row < MsgGlyphSide && penY + row < H; ++row) {
            const int first = std::max(0, -penX), last = std::min(MsgGlyphSide, W - penX);
            if (first >= last) break;
            std::memcpy(picture->pixels + static_cast<std::size_t>(penY + row) * W + penX + first,
                        glyph + (static_cast<std::size_t>(row) * MsgGlyphSide + first) * 4,
                        static_cast<std::size_t>(last - first) * 4);
        }
    }
    // A character without a glyph still moves the pen, so the rest of the line keeps its place.
    picture->penX = static_cast<std::int16_t>(picture->penX + w);
}

// Draws one line from the reader (through its 10).
void MsgDrawLine(MsgReader& r, int font, EfMsgTex* picture) {
    r.SkipColour();
    while (!r.AtEnd()) {
        const std::uint32_t code = r.Next();
        // The 10 is passed on too, because that is what moves the pen to the next line.
        MsgDrawCharacter(picture, code, font);
        if (code == 10) return;
        r.SkipColour();
    }
}

std::size_t MsgPixelCount(const EfMsgTex* picture) {
    return static_cast<std::size_t>(picture->texWidth) * picture->texHeight;
}

} // namespace

// ---- Fonts -----------------------------------------------------------------------------------------

void EfMsgFontLoad() {
    if (MsgFonts.loaded) return;
    for (int i = 0; i < MsgFontFileCount; ++i) {
        if (MsgFonts.files[i]) continue;
        std::size_t size = 0;
        MsgFonts.files[i] = static_cast<std::uint8_t*>(FileLoad(MsgFontFileNames[i], &size));
        MsgFonts.sizes[i] = MsgFonts.files[i] ? size : 0;
        if (!MsgFonts.files[i]) RuntimeDiagnostic("%s is missing: its texts draw blank", MsgFontFileNames[i]);
    }
    if (MsgFonts.files[0])
        std::memcpy(MsgFonts.twoByteWidths, MsgTwoByteWidthsConst.entries, sizeof MsgFonts.twoByteWidths);
    MsgFontRecordsFill();
    // Set even when a file is missing, so the load is not tried again until EfMsgFontFree.
    MsgFonts.loaded = true;
}

void EfMsgFontFree() {
    for (int i = 0; i < MsgFontFileCount; ++i) {
        FileFree(MsgFonts.files[i]);
        MsgFonts.files[i] = nullptr;
        MsgFonts.sizes[i] = 0;
    }
    MsgFontRecordsFill();
    MsgFonts.loaded = false;
}

bool EfMsgFontLoaded() { return MsgFonts.loaded; }

const EfMsgFont& EfMsgFontOf(int font) {
    // Lets a caller ask for a font before loading: the one-byte widths are there, the glyph
    // pointers null.
    if (!MsgFonts.fonts[0].oneByteWidths) MsgFontRecordsFill();
    return MsgFonts.fonts[font >= 0 && font < MsgFontCount ? font : 1];
}

// Advance of a character in pixels. In fonts other than 0, A is entry 33 with 17, so 18; the
// two-byte code 0x889F is entry 458 with 22, so 23. Codes without an entry take the width of entry
// 0.
int EfMsgGlyphWidth(std::uint32_t code, int font) {
    if (!MsgFonts.loaded) return 24;
    const EfMsgFont& f = EfMsgFontOf(font);
    const bool japanese = &f == &MsgFonts.fonts[0];
    const auto twoByte = [&](long index) {
        return index >= 0 && index < MsgTwoByteWidthCount ? f.twoByteWidths[index] : f.twoByteWidths[0];
    };
    if (code < 256) {
        if (code < 32) code = 32;
        const auto oneByte = [&](std::uint32_t index) {
            return (index < static_cast<std::uint32_t>(f.oneByteWidthCount) ? f.oneByteWidths[index]
                                                                             : f.oneByteWidths[0]) + 1;
        };
        if (!japanese) return oneByte(code - 32);
        // Font 0 spaces Latin letters by the full-width entries: A is 65 + 155 = 220 and a is 97 +
        // 155 = 252, the first entries of the two letter ranges.
        if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return twoByte(static_cast<long>(code) + 155);
        if (code >= '0' && code <= '9') return oneByte(code);
        return oneByte(code - 32);
    }
    return twoByte(MsgTwoByteIndex(code)) + 1;
}

int EfMsgOneByteWidthRaw(int index) { return index >= 0 && index < 224 ? MsgWidthsE[index] : -1; }

int EfMsgTwoByteWidthRaw(long index) {
    return index >= 0 && index < MsgTwoByteWidthCount ? MsgTwoByteWidthsConst.entries[index] : -1;
}

// MsgTwoByteIndex looks at the low 16 bits alone, so a larger code is refused here instead of
// matching some other glyph.
long EfMsgTwoByteGlyphIndex(std::uint32_t code) { return code > 0xFFFF ? -1 : MsgTwoByteIndex(code); }

const std::uint8_t* EfMsgGlyph(std::uint32_t code, int font) {
    const EfMsgFont& f = EfMsgFontOf(font);
    if (code < 256) return MsgGlyphAt(f.oneByteFile, code < 32 ? 0 : static_cast<long>(code) - 32);
    // Without the two-byte file a character falls back to the glyph of the blank.
    if (!f.twoByteGlyphs) return MsgGlyphAt(f.oneByteFile, 0);
    return MsgGlyphAt(f.twoByteFile, MsgTwoByteIndex(code));
}

// ---- Text pictures ---------------------------------------------------------------------------------

std::uint16_t EfMsgTexSide(std::uint32_t n) {
    // Rounds up to a power of two from 8: 100 gives 128, 128 stays, 0 gives 8. The stop at 0x8000
    // keeps the result within 16 bits.
    std::uint32_t side = 8;
    while (side < n && side < 0x8000) side <<= 1;
    return static_cast<std::uint16_t>(side);
}

void EfMsgTextMeasure(const char* text, const EfMsgTex* picture, int font, std::uint16_t* width,
                      std::uint16_t* height) {
    const int letterSpacing = picture ? picture->letterSpacing : MsgLetterSpacingDefault();
    const int lineSpacing = picture ? picture->lineSpacing : 4;
    MsgReader r{reinterpret_cast<const std::uint8_t*>(text ? text : ""), EfMsgFontOf(font)};
    if (*r.p == 9 || *r.p == 7) ++r.p;
    int widest = 0, lines = 0;
    // Runs at least once, so an empty text is one line high. A 10 at the very end adds no line,
    // because the reader is then at the end.
    do {
        widest = std::max(widest, MsgLineWidth(r, font, letterSpacing));
        ++lines;
    } while (!r.AtEnd());
    if (width) *width = static_cast<std::uint16_t>(std::clamp(widest, 0, 0xFFFF));
    if (height) *height = static_cast<std::uint16_t>(std::clamp(lines * (MsgGlyphSide + lineSpacing), 0, 0xFFFF));
}

// Leaves text and ownBuffer alone, and drops list and pixels without freeing them, so a picture
// that is uploaded or owns a buffer must be released first. With a null pixelBuffer just the
// fields are set, which is how callers get the spacings ready for measuring.
void EfMsgTexInit(EfMsgTex* picture, int x, int y, int boxWidth, int boxHeight, std::uint32_t textureId,
                  void* pixelBuffer, int letterSpacing, int lineSpacing) {
    if (!picture) return;
    picture->mode = 0;
    picture->x = static_cast<std::uint16_t>(x);
    picture->y = static_cast<std::uint16_t>(y);
    picture->scaleX = picture->scaleY = 1.0f;
    picture->shadeOffset = 2.5f;
    picture->boxWidth = static_cast<std::uint16_t>(std::clamp(boxWidth, 0, 0xFFFF));
    picture->boxHeight = static_cast<std::uint16_t>(std::clamp(boxHeight, 0, 0xFFFF));
    picture->texWidth = EfMsgTexSide(picture->boxWidth);
    picture->texHeight = EfMsgTexSide(picture->boxHeight);
    picture->penX = picture->penY = 0;
    picture->letterSpacing = static_cast<std::int16_t>(letterSpacing < 0 ? MsgLetterSpacingDefault() : letterSpacing);
    picture->lineSpacing = static_cast<std::int16_t>(lineSpacing < 0 ? 4 : lineSpacing);
    picture->bandX = 0;
    picture->bandY = static_cast<std::uint16_t>(y);
    picture->bandHeight = picture->boxHeight;
    picture->textColour = 0xFFFFFFFFu;
    picture->shadeColour = 0xFF000000u;
    picture->bandColour = 0;
    picture->textureId = textureId;
    picture->list = nullptr;
    picture->textureList = {};
    picture->textureName = {};
    picture->pixels = nullptr;
    if (!pixelBuffer) return;
    auto address = reinterpret_cast<std::uintptr_t>(pixelBuffer);
    // Rounds up to 32 bytes: an address ending in 0x04 moves to 0x20. A buffer outside the staging
    // area needs up to 31 spare bytes beyond its pixels, since its room is not checked here.
    const std::uintptr_t rounded = (address + 31) & ~std::uintptr_t(31);
    auto* pixels = reinterpret_cast<std::uint32_t*>(rounded);
    // A picture in the staging area gets no more rows than fit after the rounding:
    // wider sides than the texture converter takes, and rows past the area, are cut.
    const auto* area = FileStagingArea;
    if (reinterpret_cast<const std::uint8_t*>(pixels) >= area &&
        reinterpret_cast<const std::uint8_t*>(pixels) < area + FileStagingSize) {
        const std::size_t room = FileStagingSize - (reinterpret_cast<const std::uint8_t*>(pixels) - area);
        picture->texWidth = std::min<std::uint16_t>(picture->texWidth, static_cast<std::uint16_t>(kTexConvMaxSide));
        while (picture->texHeight > 8 && MsgPixelCount(picture) * 4 > room) picture->texHeight >>= 1;
        while (picture->texWidth > 8 && MsgPixelCount(picture) * 4 > room) picture->texWidth >>= 1;
    }
    picture->pixels = pixels;
    std::memset(pixels, 0, MsgPixelCount(picture) * 4);
}

std::uint32_t* EfMsgTexInitAlloc(EfMsgTex* picture, int boxWidth, int boxHeight, std::uint32_t textureId) {
    if (!picture) return nullptr;
    EfMsgTexInit(picture, 0, 0, boxWidth, boxHeight, textureId, nullptr, -1, -1);
    // No side beyond what the texture converter takes.
    const auto side = static_cast<std::uint16_t>(kTexConvMaxSide);
    // The sides are cut before the allocation, so the buffer, the drawing and the upload agree on
    // the size.
    picture->texWidth = std::min(picture->texWidth, side);
    picture->texHeight = std::min(picture->texHeight, side);
    auto* pixels = static_cast<std::uint32_t*>(MemCalloc(1, MsgPixelCount(picture) * 4, MsgFontSource, 1190));
    picture->pixels = pixels;
    picture->ownBuffer = pixels != nullptr;
    return pixels;
}

// A leading 9 centres each line, a 7 centres the block and keeps a common left edge. In a box 200
// wide, lines of 120 and 80 start at 40 and 60 with 9, but both at 40 with 7. Without a mark the
// text goes on from the current pen.
void EfMsgTextDraw(const char* text, int font, EfMsgTex* picture) {
    if (!picture || !text) return;
    MsgReader r{reinterpret_cast<const std::uint8_t*>(text), EfMsgFontOf(font)};
    const std::uint8_t first = *r.p;
    if (first == 9 || first == 7) {
        ++r.p;
        int blockWidth = 0;
        if (first == 7) {
            // Measuring uses a copy of the reader, so r still stands at the first line for
            // drawing.
            MsgReader measure = r;
            do blockWidth = std::max(blockWidth, MsgLineWidth(measure, font, picture->letterSpacing));
            while (!measure.AtEnd());
        }
        do {
            int lineWidth = blockWidth;
            if (first == 9) {
                MsgReader measure = r;
                lineWidth = MsgLineWidth(measure, font, picture->letterSpacing);
            }
            picture->penX = static_cast<std::int16_t>((picture->boxWidth - lineWidth) / 2);
            MsgDrawLine(r, font, picture);
        } while (!r.AtEnd());
        return;
    }
    while (!r.AtEnd()) MsgDrawLine(r, font, picture);
}

void EfMsgTexUpload(EfMsgTex* picture) {
    if (!picture || picture->list || !picture->pixels) return;
    const TexMemoryPicture memory{reinterpret_cast<const std::uint8_t*>(picture->pixels), kGvrFormatArgb8, 0, 0,
                                  picture->texWidth, picture->texHeight};
    picture->textureName.name = reinterpret_cast<const char*>(&memory);
    picture->textureName.attributes = kTexNameHeldInMemory | 0x00800000u;
    picture->textureName.memEntry = TexNameGlobalIndexWord(static_cast<std::int32_t>(picture->textureId));
    // The list points at a field of the picture itself, so an uploaded picture must not be copied
    // or moved.
    picture->textureList.textures = &picture->textureName;
    picture->textureList.count = 1;
    TexListLoadByNames(&picture->textureList);
    // The descriptor lives only for the load.
    picture->textureName.name = nullptr;
    picture->list = &picture->textureList;
}

// Keeps the id; EfMsgTexFree gives that back. An own buffer is cleared and kept, while a borrowed
// one is cleared and forgotten, so it must still be valid here.
void EfMsgTexRelease(EfMsgTex* picture) {
    if (!picture) return;
    if (picture->list) {
        if (picture->textureName.memEntry) kwReleaseTextureList(picture->list);
        picture->list = nullptr;
    }
    if (picture->pixels) std::memset(picture->pixels, 0, MsgPixelCount(picture) * 4);
    picture->penX = picture->penY = 0;
    if (!picture->ownBuffer) picture->pixels = nullptr;
}

// Takes the lowest free id. 0 means the pool is full, and the 64-bit mask allows no more than 64
// ids.
std::uint32_t EfMsgTexIdAlloc() {
    for (int i = 0; i < EfMsgTexIdCount; ++i) {
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (MsgFonts.idsInUse & bit) continue;
        MsgFonts.idsInUse |= bit;
        return EfMsgTexIdFirst + static_cast<std::uint32_t>(i);
    }
    return 0;
}

void EfMsgTexIdFree(std::uint32_t id) {
    // Only ids of the pool are ever returned; another number is ignored.
    if (id < EfMsgTexIdFirst || id >= EfMsgTexIdFirst + EfMsgTexIdCount) return;
    MsgFonts.idsInUse &= ~(std::uint64_t(1) << (id - EfMsgTexIdFirst));
}

int EfMsgTexIdsInUse() {
    int n = 0;
    for (std::uint64_t m = MsgFonts.idsInUse; m; m &= m - 1) ++n;
    return n;
}

// The caller owns the result and frees it with EfMsgTexFree; null means no free id or no memory.
EfMsgTex* EfMsgTexCreate(const char* text, int font, int letterSpacing, int lineSpacing) {
    const std::uint32_t id = EfMsgTexIdAlloc();
    if (!id) return nullptr;
    auto* picture = new (std::nothrow) EfMsgTex;
    if (!picture) {
        EfMsgTexIdFree(id);
        return nullptr;
    }
    picture->text = text ? text : "";
    EfMsgTexInit(picture, 0, 0, 0, 0, id, nullptr, letterSpacing, lineSpacing);
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(picture->text.c_str(), picture, font, &w, &h);
    EfMsgTexInit(picture, 0, 0, w + 1, h, id, FileStagingArea, letterSpacing, lineSpacing);
    EfMsgTextDraw(picture->text.c_str(), font, picture);
    EfMsgTexUpload(picture);
    // The staging area is only borrowed for the upload.
    picture->pixels = nullptr;
    return picture;
}

// Deletes the picture, so it must come from new. The release comes before the buffer is freed,
// because it still clears the pixels.
void EfMsgTexFree(EfMsgTex* picture) {
    if (!picture) return;
    EfMsgTexIdFree(picture->textureId);
    EfMsgTexRelease(picture);
    if (picture->ownBuffer) EfMsgTexFreeOwnBuffer(picture);
    delete picture;
}

// Fills a picture the caller supplies and, unlike EfMsgTexCreate, keeps the pixels after the
// upload.
void EfMsgTexCreateOwnBuffer(EfMsgTex* picture, const char* text, int font) {
    if (!picture) return;
    const std::uint32_t id = EfMsgTexIdAlloc();
    if (!id) return;
    picture->text = text ? text : "";
    EfMsgTexInit(picture, 0, 0, 0, 0, id, nullptr, -1, -1);
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(picture->text.c_str(), picture, font, &w, &h);
    if (!EfMsgTexInitAlloc(picture, w, h, id)) return;
    EfMsgTextDraw(picture->text.c_str(), font, picture);
    EfMsgTexUpload(picture);
}

void EfMsgTexFreeOwnBuffer(EfMsgTex* picture) {
    // The flag keeps borrowed pixels from being freed and makes a second call do nothing.
    if (!picture || !picture->ownBuffer) return;
    MemFree(picture->pixels, MsgFontSource, 1260);
    picture->pixels = nullptr;
    picture->ownBuffer = false;
}

void EfMsgTexDraw(EfMsgTex* picture, const std::uint32_t* colour, float x, float y, float scaleX, float scaleY) {
    if (!picture || !picture->list) return;
    // The rectangle is the whole texture with its padding, so a text 100 wide in a side of 128 is
    // drawn 128 wide at scale 1.
    dressdraw::PictureOfText("msgtex", picture->list, picture->text, x, y, x + picture->texWidth * scaleX,
                             y + picture->texHeight * scaleY, colour ? *colour : picture->textColour, 1.1f);
}

// Goes on without a list, unlike EfMsgTexDraw, so the text still reaches PictureOfText.
void EfMsgTexDrawAs(const char* what, EfMsgTex* picture, float x, float y, std::uint32_t colour, float depth) {
    if (!picture) return;
    dressdraw::PictureOfText(what, picture->list, picture->text, x, y, x + picture->texWidth, y + picture->texHeight,
                             colour, depth);
}

// Builds, draws and frees a picture in one call, so the id is held briefly, but each call pays for
// measuring, drawing and uploading.
void EfMsgTexDrawText(const char* what, const std::string& text, float x, float y, std::uint32_t colour,
                      float depth) {
    EfMsgTex* picture = EfMsgTexCreate(text, TextLanguage);
    if (!picture) {
        // Without a free id the text is still logged where it would have been.
        EfMsgTex logged;
        logged.text = text;
        EfMsgTexDrawAs(what, &logged, x, y, colour, depth);
        return;
    }
    EfMsgTexDrawAs(what, picture, x, y, colour, depth);
    EfMsgTexFree(picture);
}
