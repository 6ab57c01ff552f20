#pragma once
// The PC credits page: the credit lines, the legal notice and the maker's logo
// scroll up over the front end's backdrop, drawn with the leaderboard font.
// The page ends by itself 180 frames after the list has reached its end, or
// when the player presses B.
//
// Title menu: CreditsOpen; every frame CreditsDraw then CreditsUpdate until
// the update returns 1; CreditsClose; back to the main menu.
// Pause menu: set PauseExtrasFlag (src/misc/Misc.h), CreditsOpen, open
// "advsng_1.adx" on the second music channel; every frame CreditsUpdate then
// CreditsDraw; CreditsClose when the update returned 1.
//
// The rows come with the resources: the text file "VKC\credits.txt" of the
// data folder, one row a line, top to bottom:
//
//   # anything            a comment (not a row)
//   text RRGGBBAA words   a line of text in the colour (hex, red first;
//                         00000000 leaves the line undrawn)
//   gap                   a spacer row
//   legal                 the legal-notice picture
//   logo                  the maker's logo picture
//
// Blank lines are ignored; a line of another form is skipped with one
// diagnostic. At most kCreditsMaxRows rows are read, each text at most
// kCreditsMaxText bytes. A missing or empty file gives a table of just the
// legal notice and the logo. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

struct TextureHolder;

inline constexpr const char* kCreditsTableFile = "VKC\\credits.txt";
inline constexpr int kCreditsMaxRows = 2048;
inline constexpr std::size_t kCreditsMaxText = 160;
// Frames the finished list stays on screen before the page ends.
inline constexpr std::int32_t kCreditsEndFrames = 180;

enum CreditsRowKind : std::uint32_t { CreditsText = 0, CreditsLogo = 1, CreditsLegal = 2 };

struct CreditsRow {
    std::uint32_t kind = CreditsText;
    std::string text;
    std::uint32_t colour = 0;  // 0xRRGGBBAA; 0 is not drawn
};

// The rows of a credits file's text (see above).
std::vector<CreditsRow> CreditsParseTable(const std::string& text);

struct CreditsPage {
    std::int32_t scroll = 0;
    std::int32_t endCounter = 0;
    std::int32_t rowCount = 0;
    std::vector<CreditsRow> rows;
    TextureHolder* font = nullptr;
    TextureHolder* logo = nullptr;
    TextureHolder* legal = nullptr;
};
extern CreditsPage Credits;

// Scroll and end counter 0; the rows read from the credits file; the font,
// logo and legal-notice pictures loaded; backdrop picture 2 loaded and the
// backdrop effect switched on.
void CreditsOpen();
void CreditsDraw();
// One frame of scrolling and input; 1 when the page is finished.
std::int32_t CreditsUpdate();
// Backdrop fade 0 and effect off; the backdrop picture freed when the pause
// menu opened the page; the three pictures freed.
void CreditsClose();
// One line with the font at (x, y) in the colour (0xRRGGBBAA).
void CreditsDrawText(const char* text, float x, float y, std::uint32_t colour);
// Width of a line for centring: letters and digits by their advance, spaces 24,
// everything else nothing (times 0.6).
float CreditsTextWidth(const char* text);
