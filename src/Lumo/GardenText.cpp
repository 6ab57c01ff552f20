// The garden's texts: its message files (per language, pad or keyboard folder),
// text codes, and its own 24 x 24 bitmap font whose glyphs are copied on demand
// into a 256-entry glyph cache image drawn as one texture; strings are laid out
// glyph by glyph with line wrapping.
//
// Message files and font files come from outside: every offset, message number,
// glyph code and glyph image is checked against its file and its table, and a
// glyph that has none draws as an empty glyph of width 0.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwTargetTex.h"
#include "src/Text/MsgFont.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

AL_MsgTable* AL_MsgCurrentTable = nullptr;
// Only entry 0 starts as opaque white; the other 15 are zero until they are set.
// AL_MsgFontMakeCodes starts each string with entry 0.
std::uint32_t AL_MsgColorTable[16] = {0xFFFFFFFFu};
AL_MsgFontState AL_MsgFont = {};

namespace {

const char MsgStrSource[] = "Lumo\\al_msg_str";
const char MsgFontSource[] = "Lumo\\al_msg_font";
const char* const GardenFontFiles[3] = {"efmsgfont_kanji24.bin", "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin"};
// A glyph is stored uncompressed with four bytes a pixel: 24 x 24 x 4 is 2304 bytes, which is also
// the step from one glyph to the next in the font files.
constexpr std::size_t GlyphBytes = static_cast<std::size_t>(GlyphSide) * GlyphSide * 4;
constexpr int KanjiGlyphs = 3423, AsciiGlyphs = 224;

// The offsets are big-endian. Reading byte by byte works on any host and needs no alignment.
std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

// The file does not store its number of messages. The table is taken to end where the lowest text
// offset begins, or at an entry of 0xFFFFFFFF. With the offsets 12, 20 and 30 the first sets the
// end to 12, so the loop stops after three entries.
std::int32_t AL_MsgRunCount(const std::uint8_t* data, std::size_t size) {
    std::size_t firstText = size;
    std::int32_t count = 0;
    for (std::size_t at = 0; at + 4 <= size && at < firstText; at += 4, ++count) {
        const std::uint32_t offset = Be32(data + at);
        if (offset == 0xFFFFFFFFu) break;
        // An offset pointing back into entries already read cannot mark the end of the table, so
        // it is counted but not used as a limit.
        if (offset >= at + 4 && offset < firstText) firstText = offset;
    }
    return count;
}

namespace {

// Newline, space and the colour codes from 0xFF10 up fall outside this range. They take no glyph
// but act on the glyphs that follow.
bool Printable(std::uint16_t code) { return code >= 0x21 && code <= 0xFEFF; }
bool TwoByte(std::uint16_t code) { return code > 0xFF; }
// These two-byte codes do not offer a line break in front of them. A space before one still does.
bool NoBreakBefore(std::uint16_t code) {
    return code == 0x8141 || code == 0x8142 || code == 0x8148 || code == 0x8149 || code == 0x8169 || code == 0x8175;
}

// The glyph image of a code inside its font file, or null.
const std::uint8_t* GlyphImage(std::uint16_t code) {
    long index;
    int file;
    if (code < 0x100) {
        index = static_cast<long>(code) - 0x20;
        file = 1;
        if (index < 0 || index >= AsciiGlyphs) return nullptr;
    } else {
        if ((code >> 8) < 0x81) return nullptr;
        index = EfMsgTwoByteGlyphIndex(code);
        file = 0;
        if (index < 0 || index >= KanjiGlyphs) return nullptr;
    }
    const std::size_t at = static_cast<std::size_t>(index) * GlyphBytes;
    if (!AL_MsgFont.files[file] || at + GlyphBytes > AL_MsgFont.sizes[file]) return nullptr;
    return AL_MsgFont.files[file] + at;
}

// The cache image has 32 cells in a row, so entry 37 goes to column 5 of row 1, at pixel 120, 24.
// A null image clears the cell, or the glyph that held it before would still show.
void CopyGlyph(int entry, const std::uint8_t* image) {
    if (!AL_MsgFont.image) return;
    const int col = entry % 32, row = entry / 32;
    for (int y = 0; y < GlyphSide; ++y) {
        std::uint8_t* to = AL_MsgFont.image +
                           (static_cast<std::size_t>(row * GlyphSide + y) * GlyphCacheWidth + col * GlyphSide) * 4;
        if (image) {
            std::memcpy(to, image + static_cast<std::size_t>(y) * GlyphSide * 4, GlyphSide * 4);
        } else {
            std::memset(to, 0, GlyphSide * 4);
        }
    }
}

// Entry -1 stands for a code without a cache entry. It measures 0, so layout can pass over it
// without a special case.
int EntryWidth(int entry) {
    return entry >= 0 && entry < GlyphCacheEntries ? AL_MsgFont.entries[entry].width : 0;
}

} // namespace

// ---- Message files -----------------------------------------------------------------------------------

AL_MsgTable* AL_MsgFileLoad(int language, const char* name) {
    if (!name) return nullptr;
    static const char Letters[] = "jefsgi";
    // A language outside 0 to 5 falls back to index 1, the letter e.
    const int l = language >= 0 && language < 6 ? language : 1;
    const std::string path =
        std::string(KeyboardPrompts != 0 ? "Message/" : "MessageK/") + name + "_" + Letters[l] + ".prs";
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(PrsFileLoad(path.c_str(), &size));
    if (!data) return nullptr;
    // Fewer than four bytes cannot hold even one offset.
    if (size < 4) {
        RuntimeDiagnostic("%s: the message file holds no offset table; taken as missing.\n", path.c_str());
        FileFree(data);
        return nullptr;
    }
    // From here on the table owns the file data, and AL_MsgFileFree frees both. Until then each
    // early return has to free the data itself.
    auto* table = static_cast<AL_MsgTable*>(MemCalloc(1, sizeof(AL_MsgTable), MsgStrSource, 30));
    if (!table) {
        FileFree(data);
        return nullptr;
    }
    *table = {data, size, AL_MsgRunCount(data, size)};
    return table;
}

void AL_MsgFileFree(AL_MsgTable* table) {
    if (!table) return;
    FileFree(table->data);
    MemFree(table, MsgStrSource, 30);
}

// The result points into the table's own data, so it lasts only as long as the table: a successful
// AL_MsgLoad or an AL_MsgRelease ends it.
const char* AL_MsgTableText(const AL_MsgTable* table, int n) {
    if (!table || n < 0 || n >= table->count) return nullptr;
    const std::uint32_t offset = Be32(table->data + 4 * static_cast<std::size_t>(n));
    if (offset >= table->size) return nullptr;
    const auto* text = reinterpret_cast<const char*>(table->data + offset);
    // The text must end inside the file, or callers treating it as a C string would read past the
    // buffer.
    if (!std::memchr(text, 0, table->size - offset)) return nullptr;
    return text;
}

int AL_MsgLoad(const char* name) {
    // The new table is loaded before the old one is freed, so a failed load leaves the current
    // messages in use.
    AL_MsgTable* table = AL_MsgFileLoad(TextLanguage, name);
    if (!table) return 0;
    AL_MsgFileFree(AL_MsgCurrentTable);
    AL_MsgCurrentTable = table;
    return 1;
}

const char* AL_MsgGetStr(int n) { return AL_MsgTableText(AL_MsgCurrentTable, n); }

void AL_MsgRelease() {
    AL_MsgFileFree(AL_MsgCurrentTable);
    AL_MsgCurrentTable = nullptr;
}

// ---- Codes ---------------------------------------------------------------------------------------

int AL_MsgStrToCode(const char* text, int doubleByte, std::uint16_t* codes, int capacity) {
    // Nothing is written without room for the terminator. A null text gives an empty code string.
    if (!codes || capacity <= 0) return 0;
    int n = 0;
    // The mode decides whether a byte with its high bit set begins a pair. Byte 14 turns pairs on
    // and byte 15 off; neither produces a code.
    bool wide = doubleByte != 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text ? text : "");
    while (*p && n < capacity - 1) {
        const std::uint8_t b = *p++;
        if (b == 14) {
            wide = true;
        } else if (b == 15) {
            // In single mode bytes of 0x80 and above stay codes of their own.
            wide = false;
        } else if (wide && (b & 0x80) && *p) {
            // The bytes 0x81 0x41 become 0x8141. The test of the next byte keeps a lead byte at
            // the very end from swallowing the terminator; it is stored as a single code instead.
            codes[n++] = static_cast<std::uint16_t>(b << 8 | *p++);
        } else {
            codes[n++] = b;
        }
    }
    codes[n] = 0;
    return n;
}

int AL_MsgCodeToStr(const std::uint16_t* codes, int doubleByte, char* text, int capacity) {
    if (!text || capacity <= 0) return 0;
    int n = 0;
    bool wide = doubleByte != 0, wroteOpen = false;
    const auto put = [&](int b) {
        // Output beyond the capacity is dropped, with the last place kept for the terminator.
        if (n < capacity - 1) text[n++] = static_cast<char>(b);
    };
    for (const std::uint16_t* c = codes; c && *c; ++c) {
        if (*c > 0xFF) {
            // The shift byte is written only when the mode changes. Starting in single mode, the
            // codes 0x41, 0x8141 give the bytes 0x41, 14, 0x81, 0x41, 15.
            if (!wide) {
                put(14);
                wide = true;
                wroteOpen = true;
            }
            put(*c >> 8);
            put(*c & 0xFF);
        } else {
            // In pair mode a single byte with its high bit set would be read back as a lead byte,
            // so the mode is switched off first. Plain bytes below 0x80 can stay in pair mode.
            if ((*c & 0x80) && wide) {
                put(15);
                wide = false;
            }
            put(*c);
        }
    }
    // The text ends in the mode it began with, so text joined after it reads correctly.
    if (wide != (doubleByte != 0)) {
        put(wide ? 15 : 14);
    } else if (doubleByte && !wroteOpen && !wide) {
        put(14);
    }
    text[n] = 0;
    return n;
}

int AL_MsgNameToCode(const std::uint8_t* name, std::uint16_t* codes, int capacity) {
    static constexpr std::uint16_t High[17] = {0x814A, 0x814B, 0x8392, 0x8393, 0x8142, 0x8141, 0x81A7, 0x8145, 0x819A,
                                               0x818A, 0x8189, 0x81F4, 0x8163, 0x8175, 0x8176, 0x8394, 0};
    if (!codes || capacity <= 0) return 0;
    int n = 0;
    for (const std::uint8_t* p = name; p && *p && n < capacity - 1; ++p) {
        const std::uint8_t b = *p;
        // The ranges are tried in rising order, so the exact values must come before the range
        // that contains them. Byte 0x21 becomes 0x41 and 0xA0 becomes 0x8340. The offset grows by
        // one after 0xDE, taking 0x837E to 0x8380, because 0x7F is not a valid second byte in
        // Shift-JIS.
        std::uint16_t c;
        if (b == 0x5F) c = 0x20;
        else if (b < 0x5F) c = static_cast<std::uint16_t>(b + 0x20);
        else if (b == 0x77) c = 0xBF;
        else if (b == 0x97) c = 0xA1;
        else if (b < 0xA0) c = static_cast<std::uint16_t>(b + 0x60);
        else if (b == 0xC2) c = 0x8363;
        else if (b == 0xC3) c = 0x8362;
        else if (b <= 0xDE) c = static_cast<std::uint16_t>(b + 0x82A0);
        else if (b <= 0xEE) c = static_cast<std::uint16_t>(b + 0x82A1);
        else c = High[b - 0xEF];
        codes[n++] = c;
        // Byte 0xFF maps to the table's closing 0, which ends the name early.
        if (c == 0) break;
    }
    codes[n] = 0;
    return n;
}

// ---- The font and its cache -----------------------------------------------------------------------

void AL_MsgFontInit() {
    // Calls are counted: only the first loads anything, and AL_MsgFontRelease frees only when the
    // count is back at zero, so each init needs its own release.
    if (AL_MsgFont.uses++ > 0) return;
    for (int i = 0; i < 3; ++i) {
        AL_MsgFont.files[i] = static_cast<std::uint8_t*>(FileLoad(GardenFontFiles[i], &AL_MsgFont.sizes[i]));
        if (!AL_MsgFont.files[i]) {
            // A size of zero goes with the null pointer, and GlyphImage then finds no glyph in
            // that file. Loading goes on with the remaining files.
            AL_MsgFont.sizes[i] = 0;
            RuntimeDiagnostic("%s is missing: the garden's texts draw blank.\n", GardenFontFiles[i]);
        }
    }
    AL_MsgFont.image = static_cast<std::uint8_t*>(
        MemCalloc(static_cast<std::size_t>(GlyphCacheWidth) * GlyphCacheHeight, 4, MsgFontSource, 420));
    // The texture is larger than the glyph area. 32 cells of 24 pixels fill 768 of 1024 across and
    // 8 rows fill 192 of 256 down, both 0.75, the factor used when drawing.
    AL_MsgFont.texture = kwCreateTexture(1024, 256, 0, 1);
    std::memset(AL_MsgFont.entries, 0, sizeof AL_MsgFont.entries);
    AL_MsgFont.letterSpacing = FontLetterSpacing;
    AL_MsgFont.lineSpacing = FontLineSpacing;
    AL_MsgFont.spaceWidth = FontSpaceWidth;
}

void AL_MsgFontRelease() {
    if (AL_MsgFont.uses <= 0) return;
    if (--AL_MsgFont.uses > 0) return;
    kwReleaseRenderTarget(static_cast<Runix::RenderCore::Texture*>(AL_MsgFont.texture));
    AL_MsgFont.texture = nullptr;
    for (int i = 0; i < 3; ++i) {
        FileFree(AL_MsgFont.files[i]);
        AL_MsgFont.files[i] = nullptr;
        AL_MsgFont.sizes[i] = 0;
    }
    if (AL_MsgFont.image) MemFree(AL_MsgFont.image, MsgFontSource, 454);
    AL_MsgFont.image = nullptr;
    // The entries must go with the image, or a later lookup would find codes whose pixels are
    // gone.
    std::memset(AL_MsgFont.entries, 0, sizeof AL_MsgFont.entries);
}

// -1 marks codes that can have no glyph: those below 0x20 and two-byte codes whose high byte is
// below 0x81. AL_MsgGlyphLookup turns that into no entry.
int AL_MsgGlyphWidth(std::uint16_t code) {
    if (code < 0x100) return code >= 0x20 ? EfMsgOneByteWidthRaw(code - 0x20) : -1;
    if ((code >> 8) < 0x81) return -1;
    return EfMsgTwoByteWidthRaw(EfMsgTwoByteGlyphIndex(code));
}

// A code already cached is returned at once; otherwise the first empty entry is taken. The
// returned entry has not been counted as used: the caller must raise its uses, or a later lookup
// may give the cell to another code.
int AL_MsgGlyphLookup(std::uint16_t code) {
    if (code == 0) return -1;
    const int width = AL_MsgGlyphWidth(code);
    if (width < 0) return -1;
    AL_MsgGlyphEntry* e = AL_MsgFont.entries;
    for (int s = 0; s < GlyphCacheEntries; ++s)
        if (e[s].code == code) return s;
    int taken = -1;
    for (int s = 0; s < GlyphCacheEntries && taken < 0; ++s)
        if (e[s].code == 0) taken = s;
    if (taken < 0) {
        // Only when no entry is empty are the unused ones cleared, all in one sweep. Until then
        // glyphs of freed strings stay cached and cost no new copy. If all 256 are in use the
        // lookup fails with -1.
        for (int s = 0; s < GlyphCacheEntries; ++s)
            if (e[s].uses == 0) e[s] = {};
        for (int s = 0; s < GlyphCacheEntries && taken < 0; ++s)
            if (e[s].code == 0) taken = s;
    }
    if (taken < 0) return -1;
    e[taken] = {code, static_cast<std::int8_t>(width), 0};
    CopyGlyph(taken, GlyphImage(code));
    return taken;
}

int AL_MsgFontMakeStr(AL_MsgString* string, const char* text, int doubleByte, int wrapWidth) {
    const std::size_t length = text ? std::strlen(text) : 0;
    // Each byte yields at most one code, so the length plus a terminator is always enough.
    std::vector<std::uint16_t> codes(length + 1);
    AL_MsgStrToCode(text, doubleByte, codes.data(), static_cast<int>(codes.size()));
    return AL_MsgFontMakeCodes(codes.data(), string, wrapWidth);
}

// Works in three passes: codes to glyphs, line breaks, then positions. The string is overwritten
// without being freed, so one that still holds glyphs must go through AL_MsgFontFree first.
int AL_MsgFontMakeCodes(const std::uint16_t* codes, AL_MsgString* string, int wrapWidth) {
    *string = {};
    int count = 0;
    for (const std::uint16_t* c = codes; c && *c; ++c) count += Printable(*c);
    // The count is kept in 16 signed bits, so further printable codes are cut off.
    if (count > 0x7FFF) count = 0x7FFF;
    string->count = static_cast<std::int16_t>(count);
    if (count > 0) {
        string->glyphs = static_cast<AL_MsgGlyph*>(
            MemCalloc(static_cast<std::size_t>(count), sizeof(AL_MsgGlyph), MsgFontSource, 856));
        if (!string->glyphs) string->count = 0;
    }
    std::vector<std::uint16_t> glyphCodes(static_cast<std::size_t>(string->count));
    // Holds what came before the next glyph: 1 for a space, 2 for a newline. A run of spaces
    // counts as one, a newline outranks spaces on either side of it, and repeated newlines make a
    // single break.
    std::uint8_t pending = 0;
    std::uint32_t colour = AL_MsgColorTable[0];
    int g = 0;
    for (const std::uint16_t* c = codes; c && *c && g < string->count; ++c) {
        if (*c == 10) {
            pending = 2;
        } else if (*c == 32) {
            if (pending != 2) pending = 1;
        } else if (*c >= 0xFF10 && *c <= 0xFF1F) {
            // A colour code applies to the glyphs after it until the next one: 0xFF12 selects
            // entry 2.
            colour = AL_MsgColorTable[*c - 0xFF10];
        } else if (Printable(*c)) {
            AL_MsgGlyph& glyph = string->glyphs[g];
            glyph.entry = static_cast<std::int16_t>(AL_MsgGlyphLookup(*c));
            // The use is counted directly after the lookup, so that a later lookup in the same
            // string cannot clear this entry.
            if (glyph.entry >= 0 && AL_MsgFont.entries[glyph.entry].uses < 255) ++AL_MsgFont.entries[glyph.entry].uses;
            glyph.flags = pending;
            pending = 0;
            // These two codes stay white whatever colour is selected.
            glyph.colour = (*c == 0xB6 || *c == 0xB1) ? 0xFFFFFFFFu : colour;
            glyphCodes[static_cast<std::size_t>(g)] = *c;
            ++g;
        }
    }
    // Wrap: a line that would reach the wrap width breaks at the last candidate (a
    // space, a line start, or a two-byte glyph not on the no-break list), else here.
    std::vector<int> noted(static_cast<std::size_t>(string->count));
    int x = 0, candidate = -1;
    for (int i = 0; i < string->count; ++i) {
        AL_MsgGlyph& glyph = string->glyphs[i];
        const int w = EntryWidth(glyph.entry);
        if (glyph.flags & 2) {
            x = 0;
            if (i > 0) candidate = i;
        } else if (glyph.flags & 1) {
            x += AL_MsgFont.spaceWidth;
            if (i > 0) candidate = i;
        } else if (i > 0 && TwoByte(glyphCodes[static_cast<std::size_t>(i)]) &&
                   !NoBreakBefore(glyphCodes[static_cast<std::size_t>(i)])) {
            candidate = i;
        }
        noted[static_cast<std::size_t>(i)] = x;
        if (x + w >= wrapWidth) {
            // A candidate that already begins a line is no use, since breaking there again would
            // free no room; the break then falls at the current glyph.
            if (candidate >= 0 && !(string->glyphs[candidate].flags & 2)) {
                // Setting the flag to 2 also drops the space bit, so a new line does not begin
                // with a gap.
                string->glyphs[candidate].flags = 2;
                // Example: with a wrap width of 100, a glyph 20 wide at 90 is too far. If the
                // candidate stood at 60, it moves to 0 and the current glyph to 30.
                x -= noted[static_cast<std::size_t>(candidate)];
            } else if (i > 0) {
                glyph.flags = 2;
                x = 0;
            }
        }
        x += w + AL_MsgFont.letterSpacing;
    }
    // Positions.
    int width = 0, y = 0;
    x = 0;
    for (int i = 0; i < string->count; ++i) {
        AL_MsgGlyph& glyph = string->glyphs[i];
        const int w = EntryWidth(glyph.entry);
        if (glyph.flags & 2) {
            x = 0;
            // A line advances by 24 plus the line spacing. A newline in front of the first glyph
            // counts too, so the text then begins one line down.
            y += GlyphSide + AL_MsgFont.lineSpacing;
        } else if (glyph.flags & 1) {
            x += AL_MsgFont.spaceWidth;
        }
        glyph.x = static_cast<std::int16_t>(std::clamp(x, -0x8000, 0x7FFF));
        glyph.y = static_cast<std::int16_t>(std::clamp(y, -0x8000, 0x7FFF));
        // The widest right edge over all lines, without the letter spacing after the last glyph.
        width = std::max(width, x + w);
        x += w + AL_MsgFont.letterSpacing;
    }
    string->width = static_cast<std::int16_t>(std::clamp(width, 0, 0x7FFF));
    // The last line's glyph height is added, so even an empty string is 24 high.
    string->height = static_cast<std::int16_t>(std::clamp(y + GlyphSide, 0, 0x7FFF));
    // Lookups above may have written new cells into the image, so the texture is refreshed before
    // the string can be drawn.
    GlyphCacheUpload(static_cast<Runix::RenderCore::Texture*>(AL_MsgFont.texture), AL_MsgFont.image, GlyphCacheWidth,
                     GlyphCacheHeight);
    return 1;
}

// Gives back one use for each glyph, which makes its entry free to be cleared later. The string is
// emptied at the end, so a second call finds nothing to return.
void AL_MsgFontFree(AL_MsgString* string) {
    if (!string) return;
    for (int i = 0; i < string->count && string->glyphs; ++i) {
        const int e = string->glyphs[i].entry;
        if (e >= 0 && e < GlyphCacheEntries && AL_MsgFont.entries[e].uses > 0) --AL_MsgFont.entries[e].uses;
    }
    if (string->glyphs) MemFree(string->glyphs, MsgFontSource, 900);
    *string = {};
}

// ---- Drawing ---------------------------------------------------------------------------------------

void AL_MsgFontDrawClipped(const AL_MsgString* string, int limit, float x, float y, float depth, float clipHeight,
                           float yOffset, float sx, float sy) {
    (void)depth;
    if (!string || !string->glyphs) return;
    auto* texture = static_cast<Runix::RenderCore::Texture*>(AL_MsgFont.texture);
    // A negative limit draws the whole string; other values draw its first glyphs, so text can
    // appear step by step.
    const int n = limit < 0 ? string->count : std::min<int>(limit, string->count);
    for (int i = 0; i < n; ++i) {
        const AL_MsgGlyph& glyph = string->glyphs[i];
        if (glyph.entry < 0 || glyph.entry >= GlyphCacheEntries) continue;
        const int w = EntryWidth(glyph.entry);
        if (w <= 0) continue;
        const int col = glyph.entry % 32, row = glyph.entry / 32;
        // Top and bottom are measured from the upper edge of the clip window, after scrolling by
        // yOffset. Glyphs wholly outside are skipped.
        float t = glyph.y * sy - yOffset;
        float bottom = t + GlyphSide * sy;
        if (bottom <= 0.0f || t >= clipHeight) continue;
        float v0 = static_cast<float>(row) / 8.0f, v1 = static_cast<float>(row + 1) / 8.0f;
        if (t < 0.0f) {
            // The texture range shrinks with the rectangle, so a cut glyph is cropped and not
            // squashed. Dividing by sy turns screen pixels back into glyph rows: 6 pixels cut at
            // scale 2 skip 3 rows.
            v0 += -t / sy / GlyphCacheHeight;
            t = 0.0f;
        }
        if (bottom > clipHeight) {
            v1 -= (bottom - clipHeight) / sy / GlyphCacheHeight;
            bottom = clipHeight;
        }
        const float u0 = static_cast<float>(col) / 32.0f, u1 = u0 + static_cast<float>(w) / GlyphCacheWidth;
        kwDrawScreenTexture(texture, x + glyph.x * sx, y + t, static_cast<float>(w) * sx, bottom - t, u0 * 0.75f,
                            v0 * 0.75f, u1 * 0.75f, v1 * 0.75f, glyph.colour, true);
    }
}

void AL_MsgFontDrawScaled(const AL_MsgString* string, float x, float y, float depth, float sx, float sy) {
    // The limit of -1 and the huge clip height switch off both restrictions, leaving the lower
    // edge uncut.
    AL_MsgFontDrawClipped(string, -1, x, y, depth, 1.0e9f, 0.0f, sx, sy);
}

void AL_MsgFontDraw(const AL_MsgString* string, float x, float y, float depth) {
    AL_MsgFontDrawScaled(string, x, y, depth, 1.0f, 1.0f);
}
