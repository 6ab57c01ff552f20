#pragma once
// The bitmap font of the leaderboard screen and the credits page: 24 x 24
// texel cells in the 512 x 128 font picture "VKC\leaderboards\leaderboard_font.png",
// each letter and digit with an advance in texels.
#include <cstdint>

inline constexpr float kExtrasFontPictureWidth = 512.0f;
inline constexpr float kExtrasFontPictureHeight = 128.0f;
inline constexpr int kExtrasFontCell = 24;

struct ExtrasGlyph {
    int x = 0;        // cell's left texel
    int y = 0;        // cell's top texel
    int width = 24;   // cell width (A's cell is 25 wide)
    int advance = 0;  // texels
};

// Letters A-Z, a-z and digits 0-9; false for every other character.
bool ExtrasLetterGlyph(char c, ExtrasGlyph* out);
// The cells of the space, ':' and '.' (advance 0: their pen moves are the caller's).
ExtrasGlyph ExtrasSpaceCell();
ExtrasGlyph ExtrasColonCell();
ExtrasGlyph ExtrasPeriodCell();
