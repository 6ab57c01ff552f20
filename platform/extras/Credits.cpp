/*
 * Turns a text table into a scrolling list of text lines, gaps and two pictures, and draws it over
 * the front end's backdrop. CreditsOpen fills the shared Credits object with the rows and
 * pictures, CreditsUpdate moves its scroll position, and CreditsDraw works out each row's place
 * from the row index and that position. CreditsOpen therefore has to run before the other two, and
 * CreditsClose gives the pictures back. Text goes through the shared letter glyphs first and a
 * small local table of other characters second.
 */
#include "platform/extras/Credits.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/extras/ExtrasFont.h"
#include "platform/extras/PageSeams.h"
#include "src/FrontEnd.h"
#include "src/misc/Misc.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/Resource.h"
#include "src/main_gc/Game.h"

// The rows stay here after CreditsClose; the next CreditsOpen replaces them.
CreditsPage Credits;

namespace {

constexpr const char* kCreditsFontPicture = "VKC\\leaderboards\\leaderboard_font.png";
constexpr const char* kCreditsLogoPicture = "PRS\\vektlogo\\beta_vektlogo_l.dds";
constexpr const char* kCreditsLegalPicture = "PRS\\alphaTitle\\TO2B_copylight_jp.dds";
// Files larger than this are not credits tables.
constexpr std::uint32_t kCreditsMaxFileSize = 1u << 20;

// The characters beyond letters and digits: their cells and pen moves.
struct CreditsExtraGlyph {
    char c;
    int x, y;
    // Already in screen units, unlike a letter's advance, which is scaled by 0.6 when drawn: the
    // space's 14.4 is 24 * 0.6, matching CreditsTextWidth.
    float move;
};
constexpr CreditsExtraGlyph kCreditsExtraGlyphs[] = {
    {' ', 0, 0, 14.4f},    {':', 182, 26, 6.6f},   {'(', 208, 0, 13.2f},  {')', 234, 0, 13.2f},
    {'*', 260, 0, 13.8f},  {'&', 156, 0, 13.8f},   {'/', 390, 0, 13.8f},  {'\'', 182, 0, 6.6f},
    {'#', 286, 0, 13.8f},  {'@', 390, 104, 13.8f}, {'{', 416, 104, 13.8f}, {'}', 442, 104, 7.2f},
};

// Accepts exactly eight hex digits in either case; on failure the output is left untouched.
bool CreditsParseColour(const std::string& word, std::uint32_t* out) {
    if (word.size() != 8) return false;
    std::uint32_t value = 0;
    for (char c : word) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // The first digit ends up in the top four bits, and eight digits fill the 32 bits exactly,
        // so nothing is shifted out: "FF800040" gives 0xFF800040.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    *out = value;
    return true;
}

// An empty result means the file could not be used; CreditsOpen then falls back to the built-in
// rows.
std::vector<CreditsRow> CreditsReadTable() {
    std::uint32_t size = 0;
    if (ResourceFileSize(kCreditsTableFile, &size) != 0 || size == 0 || size > kCreditsMaxFileSize) {
        std::fprintf(stderr, "Credits: %s missing or unusable; only the pictures are shown\n", kCreditsTableFile);
        return {};
    }
    std::string text(size, '\0');
    std::uint32_t read = 0;
    if (ResourceFileRead(kCreditsTableFile, text.data(), size, &read) != 0) return {};
    // Cut to the bytes really read, so a short read does not leave zero bytes for the parser.
    text.resize(read);
    return CreditsParseTable(text);
}

// The quad is 14.4 units square whatever the glyph's width; spacing comes only from the pen in
// CreditsDrawText.
void CreditsDrawCell(const ExtrasGlyph& glyph, float x, float y, float depth, std::uint32_t colour) {
    DrawScreenTexture(Credits.font, x, y, 14.4f, 14.4f, depth, glyph.x / kExtrasFontPictureWidth,
                      glyph.y / kExtrasFontPictureHeight, (glyph.x + glyph.width) / kExtrasFontPictureWidth,
                      (glyph.y + kExtrasFontCell) / kExtrasFontPictureHeight, colour);
}

} // namespace

// Never returns an empty list. Comments, blank lines and skipped lines do not count towards the
// row limit.
std::vector<CreditsRow> CreditsParseTable(const std::string& text) {
    std::vector<CreditsRow> rows;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool reported = false;
    while (std::getline(lines, line) && static_cast<int>(rows.size()) < kCreditsMaxRows) {
        ++lineNumber;
        // getline removes only the line feed, so with Windows line ends "gap" would otherwise
        // arrive with a carriage return and match no keyword.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        // Only the first non-blank character makes a comment, so a '#' inside a text row is kept.
        if (start == std::string::npos || line[start] == '#') continue;
        const std::size_t wordEnd = line.find_first_of(" \t", start);
        const std::string word = line.substr(start, wordEnd == std::string::npos ? std::string::npos : wordEnd - start);
        CreditsRow row;
        bool good = true;
        // A gap keeps the row's defaults: a text row with colour 0, which CreditsDraw leaves out
        // but which still takes up a row's height.
        if (word == "gap") {
        } else if (word == "legal") {
            row.kind = CreditsLegal;
        } else if (word == "logo") {
            row.kind = CreditsLogo;
        } else if (word == "text" && wordEnd != std::string::npos) {
            const std::size_t colourStart = line.find_first_not_of(" \t", wordEnd);
            const std::size_t colourEnd =
                colourStart == std::string::npos ? std::string::npos : line.find_first_of(" \t", colourStart);
            // The position is tested first because substr throws when its start lies beyond the
            // end of the line.
            good = colourStart != std::string::npos &&
                   CreditsParseColour(line.substr(colourStart, colourEnd == std::string::npos ? std::string::npos
                                                                                             : colourEnd - colourStart),
                                      &row.colour);
            // A colour with no words after it is still a valid row, with empty text.
            if (good && colourEnd != std::string::npos) {
                const std::size_t textStart = line.find_first_not_of(" \t", colourEnd);
                if (textStart != std::string::npos) row.text = line.substr(textStart, kCreditsMaxText);
            }
        } else {
            good = false;
        }
        if (!good) {
            if (!reported) std::fprintf(stderr, "Credits: line %d not understood; skipped\n", lineNumber);
            reported = true;
            continue;
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        rows.push_back(CreditsRow{CreditsLegal, "", 0});
        rows.push_back(CreditsRow{CreditsLogo, "", 0});
    }
    return rows;
}

void CreditsOpen() {
    Credits.scroll = 0;
    Credits.endCounter = 0;
    Credits.rows = CreditsReadTable();
    // Parsing an empty text yields the legal notice and the logo, so the page has something to
    // scroll even without a file.
    if (Credits.rows.empty()) Credits.rows = CreditsParseTable("");
    Credits.rowCount = static_cast<std::int32_t>(Credits.rows.size());
    // Pictures still held from an earlier visit are released before new ones take their place.
    for (TextureHolder** picture : {&Credits.font, &Credits.logo, &Credits.legal}) {
        TextureHolderDelete(*picture);
        *picture = nullptr;
    }
    Credits.font = TextureLoadByPath(kCreditsFontPicture);
    Credits.logo = TextureLoadByPath(kCreditsLogoPicture);
    Credits.legal = TextureLoadByPath(kCreditsLegalPicture);
    ScreenEffectLoadBackdrop(2);
    ScreenEffectState.head.shown = 1;
}

std::int32_t CreditsUpdate() {
    screenEffectExec(nullptr);
    pages::PadRefresh();
    // Scrolling waits for the full fade, the same condition under which CreditsDraw shows the
    // rows.
    if (ScreenEffectAlpha >= 1.0f) {
        const std::int32_t n = Credits.scroll + 1;
        // Stops the list with its last row at y = -8. With 2 rows, n = 139 gives (150 - 139) * 2 =
        // 22 and still scrolls; n = 140 gives 20, so scroll stays at 139 and the end counter runs
        // instead.
        if (((Credits.rowCount + 8) * 15 - n) * 2 < 21) {
            ++Credits.endCounter;
            return Credits.endCounter >= kCreditsEndFrames ? 1 : 0;
        }
        Credits.scroll = n;
    }
    return (pages::MenuPadPressed() & PadB) ? 1 : 0;
}

void CreditsDraw() {
    ScreenEffectDrawBackdrop(nullptr);
    const float fade = ScreenEffectAlpha;
    // Clamped before the cast, since converting a negative float to an unsigned type is undefined.
    const std::uint32_t c = static_cast<std::uint32_t>(std::fmin(std::fmax(fade, 0.0f), 1.0f) * 255.0f) & 0xFFu;
    const std::uint32_t colour = c << 24 | c << 16 | c << 8 | c;
    if (fade < 1.0f) return;
    for (std::size_t i = 0; i < Credits.rows.size(); ++i) {
        const CreditsRow& row = Credits.rows[i];
        // Rows are 30 units apart and rise 2 units a frame, starting at y = 240. Row 4 at scroll
        // 100 lies at (120 + 60 - 100) * 2 = 160.
        const float y = static_cast<float>((120 + 15 * static_cast<std::int32_t>(i) - Credits.scroll) * 2);
        switch (row.kind) {
        case CreditsText:
            // Only text is culled by position: the 512-unit logo still shows its lower part when
            // its top is far above the screen.
            if (row.colour != 0 && y > -100.0f && y < 1000.0f) {
                const float x = std::ceil(320.0f - CreditsTextWidth(row.text.c_str()) / 2.0f);
                CreditsDrawText(row.text.c_str(), x, y, row.colour);
            }
            break;
        case CreditsLogo:
            DrawScreenTexture(Credits.logo, 64, y, 512, 512, 0.9f, 0, 0, 1, 1, colour);
            break;
        case CreditsLegal:
            DrawScreenTexture(Credits.legal, 266, y, 256, 64, 0.901f, 0, 0, 1, 1, colour);
            break;
        default:
            break;
        }
    }
}

void CreditsClose() {
    ScreenEffectAlpha = 0.0f;
    ScreenEffectState.head.shown = 0;
    // From the title menu the backdrop picture is left loaded.
    if (PauseExtrasFlag) ScreenEffectFreeBackdrop();
    for (TextureHolder** picture : {&Credits.font, &Credits.logo, &Credits.legal}) {
        TextureHolderDelete(*picture);
        *picture = nullptr;
    }
}

void CreditsDrawText(const char* text, float x, float y, std::uint32_t colour) {
    if (!text) return;
    float pen = x;
    int k = 0;
    for (const char* p = text; *p; ++p, ++k) {
        // Each character gets its own depth, 0.01 apart, so neighbouring quads that overlap do not
        // share one.
        const float depth = 0.9f + 0.01f * static_cast<float>(k);
        ExtrasGlyph glyph;
        if (ExtrasLetterGlyph(*p, &glyph)) {
            CreditsDrawCell(glyph, pen, y, depth, colour);
            pen += static_cast<float>(glyph.advance) * 0.6f;
            continue;
        }
        // A character found in neither table draws nothing and leaves the pen where it is.
        for (const CreditsExtraGlyph& extra : kCreditsExtraGlyphs) {
            if (extra.c != *p) continue;
            CreditsDrawCell(ExtrasGlyph{extra.x, extra.y, kExtrasFontCell, 0}, pen, y, depth, colour);
            pen += extra.move;
            break;
        }
    }
}

// Two letters of advance 20 around a space give 0.6 * 64 = 38.4, so CreditsDraw starts that line
// at ceil(320 - 19.2) = 301.
float CreditsTextWidth(const char* text) {
    if (!text) return 0.0f;
    int sum = 0;
    for (const char* p = text; *p; ++p) {
        ExtrasGlyph glyph;
        if (ExtrasLetterGlyph(*p, &glyph)) sum += glyph.advance;
        else if (*p == ' ') sum += 24;
    }
    return 0.6f * static_cast<float>(sum);
}
