#include "platform/extras/ExtrasFont.h"

namespace {

// A run of characters whose cells lie side by side, 26 texels apart.
struct ExtrasGlyphRun {
    char first;
    char last;
    int x;
    int y;
    const char* advances;  // one byte per character
};

// Advances as bytes to keep the table short.
constexpr ExtrasGlyphRun kExtrasGlyphRuns[] = {
    {'0', '2', 416, 0, "\x17\x0C\x17"},
    {'3', '9', 0, 26, "\x17\x16\x17\x17\x16\x17\x17"},
    {'A', 'E', 364, 26, "\x18\x17\x17\x17\x17"},
    // F G H I J K L M N O P Q R S T U V W X
    {'F', 'X', 0, 52, "\x17\x17\x17\x0D\x17\x18\x12\x18\x16\x18\x17\x18\x17\x17\x16\x18\x18\x18\x17"},
    {'Y', 'Z', 0, 78, "\x17\x15"},
    // a b c d e f g h i j k
    {'a', 'k', 208, 78, "\x16\x16\x15\x16\x16\x0F\x16\x17\x0B\x0E\x18"},
    // l m n o p q r s t u v w x y z
    {'l', 'z', 0, 104, "\x0B\x18\x13\x13\x16\x16\x12\x18\x0F\x17\x18\x18\x15\x16\x17"},
};

} // namespace

bool ExtrasLetterGlyph(char c, ExtrasGlyph* out) {
    for (const ExtrasGlyphRun& run : kExtrasGlyphRuns) {
        if (c < run.first || c > run.last) continue;
        const int k = c - run.first;
        ExtrasGlyph glyph;
        glyph.x = run.x + 26 * k;
        glyph.y = run.y;
        glyph.width = c == 'A' ? 25 : kExtrasFontCell;
        glyph.advance = static_cast<unsigned char>(run.advances[k]);
        if (out) *out = glyph;
        return true;
    }
    return false;
}

ExtrasGlyph ExtrasSpaceCell() {
    return ExtrasGlyph{0, 0, kExtrasFontCell, 0};
}

ExtrasGlyph ExtrasColonCell() {
    return ExtrasGlyph{182, 26, kExtrasFontCell, 0};
}

ExtrasGlyph ExtrasPeriodCell() {
    return ExtrasGlyph{360, 0, kExtrasFontCell, 0};
}
