// The speed family's title cards: the opponent's name spelled out at the start
// of stage 19's battle and of the stage-42 duel.
#include "src/boss/RivalBattle.h"

namespace {

TexListEntry TitleEntries[6] = {};
// Texture id 1: the previous letter's + 1.
constexpr BossTitleGlyph NextLetter = {1, 24, 32, 20, 32, 32, 0};
constexpr BossTitleGlyph TavikLetters[5] = {{0x7F40, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter, NextLetter,
                                            NextLetter};
constexpr BossTitleGlyph NoctelLetters[6] = {{0x7F48, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter, NextLetter,
                                             NextLetter, NextLetter};

} // namespace

TexList Stg19TitleTexList = {{TitleEntries, 6}};

const char* Stg19TitleTexFile(int modelKind) {
    if (modelKind == 0) return "TITLETEX_TAVIK";
    if (modelKind == 1) return "TITLETEX_NOCTEL";
    return nullptr;
}

bool Stg19TitleDesc(int modelKind, BossTitleDesc* out) {
    if (modelKind != 0 && modelKind != 1) return false;
    *out = {modelKind == 0 ? TavikLetters : NoctelLetters,
            static_cast<std::int16_t>(modelKind == 0 ? 5 : 6),
            12,
            20,
            nullptr,
            0,
            BossTitleUseLifetime | BossTitleUseScale,
            360,
            &Stg19TitleTexList,
            320.0f,
            240.0f,
            2.0f,
            0xFFFFFFu};
    return true;
}
