#pragma once
// Glow drawing the tomb's objects share with other stages: a chunk model drawn
// additively (tinted through its vertex colours when it has them), and the
// flame billboards of the burning objects: a counter 0..15 from a random start
// written into the flame model's texture number, the flame turned to face the
// camera and drawn additively with the fog off.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel;
struct KwTexList;

// The tint that draws a model as it is.
inline constexpr std::uint32_t AdditiveNoTint = 0xFFFFFFFFu;
// Additive state on (material flags 0x8810 with 0x220 cleared, constant 255,
// blend codes 0xB00 and 0x900), the model drawn (tinted when the tint is not
// AdditiveNoTint and the model's first vertex block carries colours), the
// state restored with the blend code back at its default.
void AdditiveModelDraw(KwModel* model, std::uint32_t tint);

// A flame's first frame: trunc(rand / 32768 x 16).
std::int32_t FlameFrameStart();
// The next frame, 15 wrapping to 0.
inline std::int32_t FlameFrameNext(std::int32_t frame) { return (frame + 1) & 15; }
// The texture word with the frame in its 14-bit index and its top two flag bits kept.
inline std::uint16_t FlameTextureWord(std::uint16_t word, std::int32_t frame) {
    return static_cast<std::uint16_t>((word & 0xC000u) | (static_cast<std::uint32_t>(frame) & 0x3FFFu));
}
// The flame model's texture word set to the frame, the list made current, the
// current matrix's rotation replaced by identity (facing the camera) when
// `faceCamera`, scaled by the vector (null: unscaled), and the model drawn
// additively with the fog off; the fog and the draw state restored after.
// The caller has pushed and translated the matrix.
void FlameDraw(KwModel* flame, std::uint16_t* textureWord, KwTexList* list, std::int32_t frame, bool faceCamera,
               const KwVector* scale);
