#pragma once
// The handover from the immediate 2D and 3D drawing calls of KwPrimitives.h to
// the library's batch: each call builds its vertices and hands them, with the
// state sequence it needs, to kwSubmitPrimitiveDraw (graphics/kw/KwBatchSubmit.cpp),
// which sets that state, writes the vertices into the batch and flushes it.
#include <cstdint>

// The draw-state sequence that precedes the vertices. The 2D setups go
// through the sprites' screen transform (kwSet2DScreenTransform, KwSprite.h),
// so on a wide back buffer they land in the same centred 4:3 box as sprites;
// they show both faces whatever the cull mode and select the shader mode that
// was current before them again afterwards.
enum class KwPrimitiveSetup : std::uint8_t {
    // The entry of `globalTextureId` in the texture memory list becomes the
    // texture context's current texture (none when no entry has that index);
    // 2D screen transform; clamp wrapping while the texture is bound; opaque:
    // kwApplyTextureBlendOpaque, translucent: kwApplyTextureBlendTranslucent
    // then kwSetUnlitDrawState (blend codes from the context's attribute word).
    TexturedStrip2D,
    // Shader mode 0, then as TexturedStrip2D with the context's current texture.
    TexturedQuad2D,
    // 2D screen transform, neutral lights, untextured-draw constants, material
    // blend (kwApplyMaterialBlend) and depth state by the flag.
    Polygon2D,
    // World matrix from the top matrix, neutral lights, untextured-draw
    // constants, material blend by the flag, shader mode 1 (lit set, fogged
    // when fog is on); left selected.
    ColoredStrip3D,
    // As ColoredStrip3D, with the context's current texture (kwSetUnlitDrawState).
    TexturedStrip3D,
    // As ColoredStrip3D without a texture: material blend by the flag, mode 1.
    Lines3D,
    // Point size first (`pointSize`); as Lines3D with alpha blending off and
    // shader mode 2 (the sprite program, fogged when fog is on).
    Points3D,
    // The rectangles' own screen projection (viewport 640 x 480 units across
    // the whole viewport, y up), identity world, shader mode 0, material blend
    // and depth by the flag, the context's current texture clamped; world and
    // projection come back afterwards.
    ScreenRect,
};

// One vertex as the batch stores it. Format 3 (position, colour) leaves u and v
// unused; format 5 (position, colour, texture coordinates 0) uses them.
struct KwPrimitiveVertex {
    float x, y, z;
    std::uint32_t color;  // ARGB
    float u, v;
};

struct KwPrimitiveDraw {
    KwPrimitiveSetup setup;
    std::uint8_t code;            // console primitive code: 0x98 strip, 0xA8 lines, 0xB8 points,
                                  // 0x80 quads (four vertices each, in strip order)
    std::uint8_t vertexFormat;    // 3 or 5
    std::uint8_t pointSize;       // the byte handed to kwSetPointSize (Points3D)
    std::int32_t translucent;     // the caller's translucent flag
    std::int32_t globalTextureId; // TexturedStrip2D: the texture's global index; else -1
    const KwPrimitiveVertex* vertices;
    int count;
};

// Sets the draw state, writes the vertices into the batch and flushes it.
void kwSubmitPrimitiveDraw(const KwPrimitiveDraw& draw);
