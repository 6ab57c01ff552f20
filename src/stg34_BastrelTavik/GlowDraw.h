#pragma once
// Drawing routines the Bastrel stages' objects and scenery share: a chunk model
// in the glow state (bright, blended, unlit), tinted through its vertex
// colours when it has them or coloured by the four constant material colour
// values; a non-uniformly scaled, tinted model; and a motion-posed tree with a
// tinted model. Each leaves the draw state as it found it, except that a glow
// draw always ends with material attribute value 0x2500, the default blend field
// and the four colour values at 0.
#include "graphics/kw/KwObject.h"

#include <cstdint>

// A tint of this value draws a model as it is.
inline constexpr std::uint32_t GlowNoTint = 0xFFFFFFFFu;
// The blend mode word of the plain glow.
inline constexpr std::uint32_t GlowBlendMode = 0xb00u;

// Whether a tint can be laid on the model: a tint other than GlowNoTint and a
// model whose first vertex block carries a colour per vertex (kind 35).
bool GlowTintable(const KwModel* model, std::uint32_t tint);

// In the glow state with the blend mode word given, tinted when possible.
void DrawChunkModelWithTint(KwModel* model, std::uint32_t tint, std::uint32_t blendMode = GlowBlendMode);
// The four colour values (alpha, red, green, blue) set, drawn in the glow state.
void DrawChunkModelColored(KwModel* model, const float colour[4]);
// The current matrix scaled (the caller saves and restores it), the model drawn
// tinted when possible; its bounding radius counts the largest scale factor
// for the view culling and is put back afterwards.
void DrawChunkModelScaledTint(KwModel* model, const float scale[3], std::uint32_t tint);
// The tree posed by the motion at the frame and morphed by the shape motion
// (null: none); the object's own model tinted for the draw when possible.
void DrawShapeMotionWithTint(KwObject* object, std::uint32_t tint, const KwMotion* motion, float frame,
                             const KwMotion* shape);
