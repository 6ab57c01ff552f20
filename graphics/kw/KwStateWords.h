#pragma once
// Library state words that game code reads and sets around its drawing:
//   - the render flag words: the draw-control word (kwDrawControlFlags), the
//     constant attribute masks and the four constant colour floats, saved and
//     restored whole around a draw that changes them;
//   - the chunk strip pass: bit 0 lets chunk models draw their opaque strips,
//     bit 1 their translucent strips (3, both, is the default);
//   - the screen colour multiplier: four floats (alpha, red, green, blue) by
//     which screen-space fills are multiplied; all 1.0 is no change;
//   - AngleFromVector: the 16-bit angle of an (x, z) direction.
// The console-model cache switch is kwSetDisplayListCaching (KwDisplayList.h).
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwRenderFlagWords {
    std::uint32_t flags;
    std::uint32_t andMask, orMask;
    float colour[4];
};
KwRenderFlagWords kwSaveRenderFlagWords();
void kwRestoreRenderFlagWords(const KwRenderFlagWords& words);

inline constexpr std::uint32_t kKwStripPassOpaque = 1u, kKwStripPassTranslucent = 2u;
extern std::uint32_t kwChunkStripPass;
// Whether a strip with (or without) blending is drawn in the current pass.
bool kwChunkStripPassAllows(bool translucent);

extern float ScreenColourMultiplier[4];
// An ARGB colour multiplied by the screen colour multiplier (each channel truncated).
std::uint32_t kwScreenColourMultiply(std::uint32_t argb);

// atan2(dx, dz) as a 16-bit angle (x 65536 / 2 pi, truncated).
Angle AngleFromVector(float dx, float dz);
