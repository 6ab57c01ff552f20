#pragma once
// ============================================================================
// STAND-IN SEAM of the sprite queue: the screen-texture draw of the pack
// pictures (DrawScreenTexture) is built by the pack-pictures issue. Until it
// exists the queue draws through SpriteQueueStandInDrawScreenTexture
// (SpriteQueueSeamsStandIn.cpp), which follows the same steps on the kw
// library. When DrawScreenTexture exists, point spritequeueseam::Draw at it
// and delete the stand-in.
// Tests may install their own draw function to record what is drawn.
// ============================================================================
#include "platform/resource/PakJobs.h"

#include <cstdint>

namespace spritequeueseam {

// DrawScreenTexture's arguments: holder, x, y, width, height, depth, texture
// rectangle and the colour (red in the top byte, alpha in the low byte).
using DrawFunction = void (*)(TextureHolder* holder, float x, float y, float width, float height, float depth,
                              float s0, float t0, float s1, float t1, std::uint32_t colour);

void Draw(TextureHolder* holder, float x, float y, float width, float height, float depth, float s0, float t0,
          float s1, float t1, std::uint32_t colour);
// Installs a draw function; null restores the default one.
void SetDrawFunction(DrawFunction function);

} // namespace spritequeueseam
