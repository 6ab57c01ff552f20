#pragma once
// Immediate 2D and 3D drawing: strips, quads, polygons, lines, points and
// screen rectangles put straight into the primitive batch, one flushed draw per
// call.
//
// Screen-space calls take x and y in the virtual 640 x 480 screen and z as a
// negative depth; each vertex goes to the batch as (x w, y w, w) with w = -1 / z,
// which the 2D screen transform maps back onto the screen, so the same numbers
// draw the same picture on any back buffer.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwPrimitivesSeams.h"

#include <cstdint>

struct KwColorVertex {
    float x, y, z;
    std::uint32_t color;  // ARGB
};

struct KwTexturedVertex {
    float x, y, z;
    float u, v;
    std::uint32_t color;  // ARGB
};

// Two corners in 640 x 480 units and the texture coordinates of the two corners.
struct KwScreenRect {
    float x0, y0, x1, y1;
    float tu0, tv0, tu1, tv1;
};

// The rectangle colour: an ARGB colour rotated left by 8 bits (red, green, blue,
// alpha from the top byte down). Game code writes it directly.
extern std::uint32_t kwScreenRectColor;

void kwDrawTexturedStrip2D(int count, std::int32_t globalTextureId, const KwTexturedVertex* vertices, int translucent);
void kwDrawTexturedQuad2D(const KwTexturedVertex* fourVertices, int translucent);
void kwDrawPolygon2D(int translucent, int count, const KwColorVertex* vertices);
void kwBeginColoredPolygons(int translucent);
// The switch kwBeginColoredPolygons last set (the 3D strips' blending), so a
// display that needs it can put it back.
int kwColoredPolygonsTranslucent();
void kwDrawColoredStrip(const KwColorVertex* vertices, int count);
void kwDrawTexturedStrip(const KwTexturedVertex* vertices, int count);
// Quads drawn as kwDrawTexturedStrip draws each one's four-vertex strip (same
// state, same triangles, in order): four vertices a quad in strip order. Many
// quads in one call cost the drawing thread less than a joined strip of them.
void kwDrawTexturedQuads(const KwTexturedVertex* vertices, int quads);
void kwBeginLines3D(std::uint32_t color, int translucent);
void kwDrawLines3D(const KwVector* points, int count);
void kwBeginPoints3D(std::uint32_t color);
void kwDrawPoints3D(const KwVector* points, int count, float size);
void kwBeginScreenRects(int translucent);
void kwDrawScreenRect(const KwScreenRect* rect, float depth);

// ---- Vertex generation (what the calls above hand to the batch) -----------------
// Screen-space vertices: (x w, y w, w) with w = -1 / z.
void kwBuildScreenVertices(const KwTexturedVertex* input, int count, KwPrimitiveVertex* output);
void kwBuildScreenColorVertices(const KwColorVertex* input, int count, KwPrimitiveVertex* output);
// The four strip-ordered corners of a screen rectangle with y flipped against the
// viewport height h: (x0, h - y0) tu0 tv1, (x0, h - y1) tu0 tv0, (x1, h - y0) tu1 tv1,
// (x1, h - y1) tu1 tv0, each scaled by w = -1 / depth; colour from the rotated word.
void kwBuildScreenRectVertices(const KwScreenRect* rect, float depth, std::uint32_t rotatedColor,
                               float viewportHeight, KwPrimitiveVertex* fourOutput);
// The point-size byte for a 3D point size: trunc(size x 12), low 8 bits.
std::uint8_t kwPointSizeByte(float size);
