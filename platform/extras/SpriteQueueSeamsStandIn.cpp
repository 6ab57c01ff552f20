// STAND-IN for DrawScreenTexture until the pack pictures' screen-texture draw
// exists (see SpriteQueueSeams.h): the same steps on the kw library.
#include "platform/extras/SpriteQueueSeams.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/rendercore/RenderDevice.h"

namespace {

struct SpriteQueueSeamVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// Writes value into the first component of the pixel shader's combine constant. Without a renderer
// or device it does nothing.
void SpriteQueueSeamSetPs0(float value) {
    KwRenderer* r = KwRendererInstance;
    if (!r || !r->Device()) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    r->Device()->SetConstantFloats(1, kwreg::kPsCombine0, v, 1);
}

void SpriteQueueStandInDrawScreenTexture(TextureHolder* holder, float x, float y, float width, float height,
                                         float depth, float s0, float t0, float s1, float t1, std::uint32_t colour) {
    // The corners below are stored as (x * k, y * k, k), so dividing by the third component gives
    // x and y back at any depth. A depth of -0.5 gives k = 1 and a depth of 1 gives k = -2; depth
    // 0 takes -1 to avoid dividing by zero.
    const float k = depth == 0.0f ? -1.0f : -(1.0f + depth) / depth;
    kwSetAlphaBlend(1, 4, 5);
    KwTexDesc none{nullptr, 0, 0, 1, 1, 1, -1};
    KwTexDesc* desc = holder ? &holder->desc : &none;
    // These settings go into the holder's own descriptor and stay there after the draw. They must
    // be set before the bind below, which is handed that descriptor.
    desc->wrapU = 0;
    desc->wrapV = 0;
    desc->minFilter = 1;
    desc->magFilter = 1;
    desc->mipmap = 1;
    desc->paletteBank = -1;
    kwBindTextureSampler(desc, 0);
    // Without a picture the quad shows its colour.
    SpriteQueueSeamSetPs0(desc->texture ? 0.0f : 4.0f);
    kwSelectVertexFormat(5);
    // Saved before the 2D transform changes the mode, so that the last line can put it back.
    const std::int32_t previousMode = KwShaderModeCurrent;
    // Screen points at a depth, through the library's 2D screen transform (mode 0).
    kwSet2DScreenTransform();
    float viewport[6] = {0, 0, 640, 480, 0, 1};
    kwGetViewport(viewport);
    kwSetViewport(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);
    // Moves alpha from the low byte to the top: 0x11223344 becomes 0x44112233.
    const std::uint32_t argb = colour >> 8 | colour << 24;
    const SpriteQueueSeamVertex fan[4] = {
        {x * k, y * k, k, argb, s0, t0},
        {x * k, (y + height) * k, k, argb, s0, t1},
        {(x + width) * k, (y + height) * k, k, argb, s1, t1},
        {(x + width) * k, y * k, k, argb, s1, t0},
    };
    if (kwBeginPrimitive(kKwPrimFan, 4)) {
        for (const SpriteQueueSeamVertex& v : fan) kwWriteVertex(&v);
        kwFlushPrimitiveBatch();
    }
    // Only the viewport and the shader mode are put back; blending, texture binding, combine
    // constant and vertex format stay as this draw left them.
    kwSetViewport(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
    kwSetShaderMode(previousMode);
}

spritequeueseam::DrawFunction SpriteQueueSeamDraw = SpriteQueueStandInDrawScreenTexture;

} // namespace

namespace spritequeueseam {

void Draw(TextureHolder* holder, float x, float y, float width, float height, float depth, float s0, float t0,
          float s1, float t1, std::uint32_t colour) {
    SpriteQueueSeamDraw(holder, x, y, width, height, depth, s0, t0, s1, t1, colour);
}

void SetDrawFunction(DrawFunction function) {
    SpriteQueueSeamDraw = function ? function : SpriteQueueStandInDrawScreenTexture;
}

} // namespace spritequeueseam
