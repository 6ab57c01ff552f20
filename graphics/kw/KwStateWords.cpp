// The library's state words (see KwStateWords.h).
#include "graphics/kw/KwStateWords.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"

#include <algorithm>
#include <cmath>

std::uint32_t kwChunkStripPass = kKwStripPassOpaque | kKwStripPassTranslucent;
float ScreenColourMultiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};

KwRenderFlagWords kwSaveRenderFlagWords() {
    KwRenderFlagWords w{kwDrawControlFlags, kwConstantAttrAndMask, kwConstantAttrOrMask, {}};
    std::copy(std::begin(kwConstantMaterialColour), std::end(kwConstantMaterialColour), w.colour);
    return w;
}

void kwRestoreRenderFlagWords(const KwRenderFlagWords& w) {
    kwDrawControlFlags = w.flags;
    kwConstantAttrAndMask = w.andMask;
    kwConstantAttrOrMask = w.orMask;
    std::copy(std::begin(w.colour), std::end(w.colour), kwConstantMaterialColour);
}

bool kwChunkStripPassAllows(bool translucent) {
    return (kwChunkStripPass & (translucent ? kKwStripPassTranslucent : kKwStripPassOpaque)) != 0;
}

std::uint32_t kwScreenColourMultiply(std::uint32_t argb) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        // Index 0 is alpha in bits 24 to 31 and index 3 is blue in bits 0 to 7, matching the order
        // of ScreenColourMultiplier.
        const int shift = 24 - 8 * i;
        // The clamp keeps each product within 0 to 255, so no channel can spill into its
        // neighbour; 255 times 0.5 is 127.5 and is stored as 127.
        const float v = static_cast<float>((argb >> shift) & 0xFFu) * std::clamp(ScreenColourMultiplier[i], 0.0f, 1.0f);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

Angle AngleFromVector(float dx, float dz) {
    // With dx as the first argument, angle 0 points along +z and (1, 0) gives 16384, a quarter
    // turn.
    return static_cast<Angle>(std::atan2(dx, dz) * (65536.0 / 6.283185307179586));
}
