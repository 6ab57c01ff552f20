// Immediate 2D and 3D primitives: vertex generation and one submitted draw per call.
#include "src/Kwutil/KwPrimitives.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"

#include <cmath>
#include <vector>

// kwDrawScreenRect reads this at each call, so a change affects the next rectangle. Its byte order
// differs from the vertex colours: kwBuildScreenRectVertices moves the lowest byte to the top
// before use.
std::uint32_t kwScreenRectColor = 0xFFFFFFFFu;

namespace {

// Main thread only, as all drawing; grows to the largest call seen.
std::vector<KwPrimitiveVertex> kwPrimVertices;
// The line and point colours and the three flags below persist between draws. Each primitive kind
// has its own, so a begin call for lines leaves polygons and rectangles as they were.
std::uint32_t kwPrimLineColor = 0xFFFFFFFFu;
std::uint32_t kwPrimPointColor = 0xFFFFFFFFu;
int kwPrimPolygonsTranslucent = 0;
int kwPrimLinesTranslucent = 0;
int kwPrimRectsTranslucent = 0;

// Returns the one buffer all draws share, so a pointer from an earlier call must not be used after
// this one: growing may move the storage. Old contents remain, and the caller has to fill all
// `count` entries. `count` must not be negative, since the cast would turn it into a huge size;
// the draw functions return early for that reason.
KwPrimitiveVertex* kwPrimBuffer(int count) {
    if (kwPrimVertices.size() < static_cast<std::size_t>(count)) kwPrimVertices.resize(static_cast<std::size_t>(count));
    return kwPrimVertices.data();
}

// Callers pass -1 as `textureId` when they have no texture id to give, and format 5 for vertices
// with texture coordinates or 3 for colour only. Only the point draw sets `pointSize`.
void kwPrimSubmit(KwPrimitiveSetup setup, std::uint8_t code, std::uint8_t format, int translucent,
                  std::int32_t textureId, const KwPrimitiveVertex* vertices, int count, std::uint8_t pointSize = 0) {
    KwPrimitiveDraw draw;
    draw.setup = setup;
    draw.code = code;
    draw.vertexFormat = format;
    draw.pointSize = pointSize;
    draw.translucent = translucent;
    draw.globalTextureId = textureId;
    draw.vertices = vertices;
    draw.count = count;
    kwSubmitPrimitiveDraw(draw);
}

constexpr std::uint8_t kKwPrimStrip = 0x98;
constexpr std::uint8_t kKwPrimLines = 0xA8;
constexpr std::uint8_t kKwPrimPoints = 0xB8;
constexpr std::uint8_t kKwPrimQuads = 0x80;

} // namespace

void kwBuildScreenVertices(const KwTexturedVertex* input, int count, KwPrimitiveVertex* output) {
    for (int i = 0; i < count; ++i) {
        const KwTexturedVertex& v = input[i];
        // The third output component is this factor rather than z, and x and y are scaled by it.
        // With z = -4 and x = 100, w is 0.25 and the stored x is 25. z must not be 0.
        const float w = -1.0f / v.z;
        output[i] = {v.x * w, v.y * w, w, v.color, v.u, v.v};
    }
}

void kwBuildScreenColorVertices(const KwColorVertex* input, int count, KwPrimitiveVertex* output) {
    for (int i = 0; i < count; ++i) {
        const KwColorVertex& v = input[i];
        const float w = -1.0f / v.z;
        output[i] = {v.x * w, v.y * w, w, v.color, 0.0f, 0.0f};
    }
}

void kwBuildScreenRectVertices(const KwScreenRect* r, float depth, std::uint32_t rotatedColor, float h,
                               KwPrimitiveVertex* out) {
    const float w = -1.0f / depth;
    // Rotates the colour right by one byte: 0x11223344 becomes 0x44112233.
    const std::uint32_t argb = (rotatedColor >> 8) | (rotatedColor << 24);
    // y is flipped against the height `h` before scaling, so with h = 480 a y0 of 10 becomes 470 *
    // w. The y0 corners take tv1 and the y1 corners tv0.
    out[0] = {r->x0 * w, (h - r->y0) * w, w, argb, r->tu0, r->tv1};
    out[1] = {r->x0 * w, (h - r->y1) * w, w, argb, r->tu0, r->tv0};
    out[2] = {r->x1 * w, (h - r->y0) * w, w, argb, r->tu1, r->tv1};
    out[3] = {r->x1 * w, (h - r->y1) * w, w, argb, r->tu1, r->tv0};
}

std::uint8_t kwPointSizeByte(float size) {
    const float scaled = size * 12.0f;
    // Outside the int range (or NaN) there is no meaningful size: draw size 0.
    if (!(std::fabs(scaled) < 2147483520.0f)) return 0;
    // Truncates, then keeps the low byte: size 2.5 gives 30, while size 22 gives 264, which wraps
    // to 8. Going through int32 keeps negative or large values defined, as a direct float to uint8
    // conversion out of range is not.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(scaled) & 0xFF);
}

void kwDrawTexturedStrip2D(int count, std::int32_t globalTextureId, const KwTexturedVertex* vertices, int translucent) {
    if (count <= 0 || !vertices) return;
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    kwBuildScreenVertices(vertices, count, out);
    kwPrimSubmit(KwPrimitiveSetup::TexturedStrip2D, kKwPrimStrip, 5, translucent, globalTextureId, out, count);
}

void kwDrawTexturedQuad2D(const KwTexturedVertex* fourVertices, int translucent) {
    if (!fourVertices) return;
    KwPrimitiveVertex* out = kwPrimBuffer(4);
    kwBuildScreenVertices(fourVertices, 4, out);
    kwPrimSubmit(KwPrimitiveSetup::TexturedQuad2D, kKwPrimStrip, 5, translucent, -1, out, 4);
}

void kwDrawPolygon2D(int translucent, int count, const KwColorVertex* vertices) {
    if (count <= 0 || !vertices) return;
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    kwBuildScreenColorVertices(vertices, count, out);
    kwPrimSubmit(KwPrimitiveSetup::Polygon2D, kKwPrimStrip, 3, translucent, -1, out, count);
}

// The flag holds until the next call and also governs kwDrawTexturedStrip and kwDrawTexturedQuads,
// not just coloured strips.
void kwBeginColoredPolygons(int translucent) { kwPrimPolygonsTranslucent = translucent; }
int kwColoredPolygonsTranslucent() { return kwPrimPolygonsTranslucent; }

void kwDrawColoredStrip(const KwColorVertex* vertices, int count) {
    if (count <= 0 || !vertices) return;
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    // Unlike the 2D draws, positions pass through unscaled, with no -1/z factor.
    for (int i = 0; i < count; ++i) out[i] = {vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].color, 0.0f, 0.0f};
    kwPrimSubmit(KwPrimitiveSetup::ColoredStrip3D, kKwPrimStrip, 3, kwPrimPolygonsTranslucent, -1, out, count);
}

namespace {

// Textured vertices under the textured strip's state, as a strip or as quads.
void kwPrimSubmitTextured(std::uint8_t code, const KwTexturedVertex* vertices, int count) {
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    for (int i = 0; i < count; ++i) {
        const KwTexturedVertex& v = vertices[i];
        out[i] = {v.x, v.y, v.z, v.color, v.u, v.v};
    }
    kwPrimSubmit(KwPrimitiveSetup::TexturedStrip3D, code, 5, kwPrimPolygonsTranslucent, -1, out, count);
}

} // namespace

void kwDrawTexturedStrip(const KwTexturedVertex* vertices, int count) {
    if (count <= 0 || !vertices) return;
    kwPrimSubmitTextured(kKwPrimStrip, vertices, count);
}

// `quads` counts quads, not vertices: 3 quads read 12 entries from `vertices`.
void kwDrawTexturedQuads(const KwTexturedVertex* vertices, int quads) {
    if (quads <= 0 || !vertices) return;
    kwPrimSubmitTextured(kKwPrimQuads, vertices, 4 * quads);
}

void kwBeginLines3D(std::uint32_t color, int translucent) {
    kwPrimLineColor = color;
    kwPrimLinesTranslucent = translucent;
}

// `count` is the number of points, not of lines. All of them get the colour from the last
// kwBeginLines3D.
void kwDrawLines3D(const KwVector* points, int count) {
    if (count <= 0 || !points) return;
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    for (int i = 0; i < count; ++i) out[i] = {points[i].x, points[i].y, points[i].z, kwPrimLineColor, 0.0f, 0.0f};
    kwPrimSubmit(KwPrimitiveSetup::Lines3D, kKwPrimLines, 3, kwPrimLinesTranslucent, -1, out, count);
}

// Points have no translucency setting; kwDrawPoints3D submits 0 for it.
void kwBeginPoints3D(std::uint32_t color) { kwPrimPointColor = color; }

void kwDrawPoints3D(const KwVector* points, int count, float size) {
    if (count <= 0 || !points) return;
    KwPrimitiveVertex* out = kwPrimBuffer(count);
    for (int i = 0; i < count; ++i) out[i] = {points[i].x, points[i].y, points[i].z, kwPrimPointColor, 0.0f, 0.0f};
    kwPrimSubmit(KwPrimitiveSetup::Points3D, kKwPrimPoints, 3, 0, -1, out, count, kwPointSizeByte(size));
}

void kwBeginScreenRects(int translucent) { kwPrimRectsTranslucent = translucent; }

void kwDrawScreenRect(const KwScreenRect* rect, float depth) {
    if (!rect) return;
    float viewport[4];
    // The viewport is fetched per call because its fourth value is the height used for the y flip,
    // so the rectangle follows the viewport set at that moment.
    kwGetViewportRect(viewport);
    KwPrimitiveVertex* out = kwPrimBuffer(4);
    kwBuildScreenRectVertices(rect, depth, kwScreenRectColor, viewport[3], out);
    kwPrimSubmit(KwPrimitiveSetup::ScreenRect, kKwPrimQuads, 5, kwPrimRectsTranslucent, -1, out, 4);
}
