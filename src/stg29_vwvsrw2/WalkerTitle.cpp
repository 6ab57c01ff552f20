// The walkers' title cards, the opponent's name spelled out at the start of
// the walker battles (stages 20 and 29).
#include "src/stg29_vwvsrw2/Stage29.h"

namespace {

// Nine entries because the longer title, Vorbex, has nine glyphs; both titles share this list, so
// a longer name needs it enlarged along with the count in WalkerTitleTexList.
TexListEntry TitleEntries[9] = {};
// Texture id 1: the previous letter's + 1.
constexpr BossTitleGlyph NextLetter = {1, 24, 32, 20, 32, 32, 0};
// Only the first glyph carries a full texture id. The others count on from it, so these five run
// from 0x6B00 to 0x6B04.
constexpr BossTitleGlyph RuskoLetters[5] = {{0x6B00, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter, NextLetter,
                                            NextLetter};
constexpr BossTitleGlyph VorbexLetters[9] = {{0x6B08, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter,
                                             NextLetter, NextLetter, NextLetter, NextLetter, NextLetter, NextLetter};

} // namespace

TexList WalkerTitleTexList = {{TitleEntries, 9}};

const char* WalkerTitleTexFile(int modelKind) {
    if (modelKind == 6) return "TITLETEX_RUSKO";
    if (modelKind == 7) return "TITLETEX_VORBEX";
    return nullptr;
}

// Any kind but 6 or 7 returns false and leaves out untouched. The counts 5 and 9 must match the
// letter arrays.
bool WalkerTitleDesc(int modelKind, std::uint16_t lifetime, BossTitleDesc* out) {
    if (modelKind != 6 && modelKind != 7) return false;
    *out = {modelKind == 6 ? RuskoLetters : VorbexLetters,
            static_cast<std::int16_t>(modelKind == 6 ? 5 : 9),
            12,
            20,
            nullptr,
            0,
            BossTitleUseLifetime | BossTitleUseScale,
            lifetime,
            &WalkerTitleTexList,
            320.0f,
            240.0f,
            2.0f,
            0xFFFFFFu};
    return true;
}
