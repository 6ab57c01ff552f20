#pragma once
// The library's built-in shade models (ShadeModelTable): eight small model
// trees of unit size that the game draws as dark translucent marks on the
// ground and as simple stand-in shapes, in the constant-material mode of the
// chunk drawing (the material colour replaced by the constant colour through
// the draw-control bits and attribute masks). Chunk models, compiled into the
// program:
//   0  cube, half-size 1
//   1  square plate over x, z in -1..1 at y = 0, facing up
//   2  column: radius 1, y from -0.5 to 0.5, closed at both ends
//   4  disc: radius 1 at y = 0, facing up
//   3, 5, 6, 7  a node without a model (draws nothing)
// Each model has vertex normals and no vertex colours, so its colour comes
// from its material (blend: source alpha over inverse source alpha).
#include "graphics/kw/KwObject.h"

inline constexpr int kKwShadeModelCount = 8;

// Root of built-in shade model `index`; null outside 0 .. 7.
KwObject* ShadeModelTable(int index);
