#pragma once
// The handover from the immediate 2D and 3D drawing calls of KwPrimitives.h to
// the library's batch: each call builds its vertices and hands them, with the
// state sequence it needs, to kwSubmitPrimitiveDraw (graphics/kw/KwBatchSubmit.cpp),
// which sets that state, writes the vertices into the batch and flushes it.
#include <cstdint>

// The draw-state sequence that precedes the vertices.
enum class KwPrimitiveSetup : std::uint8_t {
    // 2D screen transform; texture-blend mode 3 (parameters 0); opaque or
    // translucent texture blend (translucent also the unlit draw state); blend mode
    // back to 0. The texture is the one of `globalTextureId` (none when no entry
    // has that index).
    TexturedStrip2D,
    // Shader mode 0, then as TexturedStrip2D with the current texture; afterwards
    // the shader set of the current drawing mode again.
    TexturedQuad2D,
    // 2D screen transform, neutral lights, untextured-draw constants, material
    // blend and depth state by the flag; shader set of the drawing mode again after.
    Polygon2D,
    // The state prepared by kwBeginColoredPolygons (world matrix from the top
    // matrix, neutral lights, untextured constants, material blend, shader mode 1).
    ColoredStrip3D,
    // As ColoredStrip3D, with the current texture.
    TexturedStrip3D,
    // The state prepared by kwBeginLines3D.
    Lines3D,
    // The state prepared by kwBeginPoints3D; point size set first (`pointSize`).
    Points3D,
    // The state prepared by kwBeginScreenRects (screen projection, identity world
    // matrix, fog off, blend and depth by the flag).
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
    std::uint8_t code;            // console primitive code: 0x98 strip, 0xA8 lines, 0xB8 points, 0x80 quad
    std::uint8_t vertexFormat;    // 3 or 5
    std::uint8_t pointSize;       // the byte handed to kwSetPointSize (Points3D)
    std::int32_t translucent;     // the caller's translucent flag
    std::int32_t globalTextureId; // TexturedStrip2D: the texture's global index; else -1
    const KwPrimitiveVertex* vertices;
    int count;
};

// Sets the draw state, writes the vertices into the batch and flushes it.
void kwSubmitPrimitiveDraw(const KwPrimitiveDraw& draw);
