// Camera-facing quads, screen quads and ARGB colour arithmetic shared by
// particles, sprites and objects. Every quad is one flushed four-vertex strip,
// but for a chain's quads and a run of billboards, which share one draw.
#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwPrimitives.h"

#include <cmath>

std::uint8_t SpriteAltShader = 0;

namespace {

// The blending the last sprite render state asked for. Sprites go through the
// 3D strip primitive, whose blend switch is shared with the translucent
// polygon strips: each sprite quad sets it to its own choice and puts the
// caller's back, so a sprite looks the same whatever was drawn before it.
int SpriteTranslucent = 1;

// The four corners' offsets from a quad's view point in strip order (lower
// left, upper left, lower right, upper right), turned by the roll when it has
// low bits. The same for every point of a chain.
void SpriteCornerOffsets(float d, float w, float h, Angle roll, bool bottom, KwVector out[4]) {
    if (roll & 0xFFFF) {
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixZ(&m, roll);
        const KwVector local[4] = {{-w, -h, d}, {-w, h, d}, {w, -h, d}, {w, h, d}};
        for (int i = 0; i < 4; ++i) kwTransformPoint(&m, &out[i], &local[i], 1);
        return;
    }
    const float y0 = bottom ? 0.0f : -h;
    const float y1 = bottom ? 2.0f * h : h;
    out[0] = {-w, y0, d};
    out[1] = {-w, y1, d};
    out[2] = {w, y0, d};
    out[3] = {w, y1, d};
}

void SpriteCornersAt(const KwVector& c, const KwVector offsets[4], KwVector out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = {c.x + offsets[i].x, c.y + offsets[i].y, c.z + offsets[i].z};
}

void SpriteCorners(const KwVector& c, float d, float w, float h, Angle roll, bool bottom, KwVector out[4]) {
    KwVector offsets[4];
    SpriteCornerOffsets(d, w, h, roll, bottom, offsets);
    SpriteCornersAt(c, offsets, out);
}

// The corners are in view space: drawn under an identity matrix, four
// vertices a quad in strip order.
void SpriteQuadVertices(const KwTexturedVertex* vertices, int quads, int translucent) {
    const int stripsWere = kwColoredPolygonsTranslucent();
    kwBeginColoredPolygons(translucent);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    kwDrawTexturedQuads(vertices, quads);
    kwPopMatrixStack();
    kwBeginColoredPolygons(stripsWere);
}

void SpriteStrip(const KwVector corners[4], const float u[4], const float v[4], std::uint32_t colour,
                 int translucent) {
    KwTexturedVertex strip[4];
    for (int i = 0; i < 4; ++i) strip[i] = {corners[i].x, corners[i].y, corners[i].z, u[i], v[i], colour};
    SpriteQuadVertices(strip, 1, translucent);
}

// Quads gathered for one draw of up to 1024, four vertices each: one draw in
// place of a draw and a state change per quad; the quads keep their order, so
// blending is the same. The batch draws many quads through shared indices
// (four vertices a quad reach the device instead of a joined strip's six).
struct SpriteQuadList {
    static constexpr int kQuads = 1024;
    KwTexturedVertex vertices[kQuads * 4];
    int quads = 0;

    void Add(const KwVector corners[4], const float u[4], const float v[4], std::uint32_t colour, int translucent) {
        KwTexturedVertex* out = &vertices[quads * 4];
        for (int k = 0; k < 4; ++k) out[k] = {corners[k].x, corners[k].y, corners[k].z, u[k], v[k], colour};
        if (++quads == kQuads) Flush(translucent);
    }
    void Flush(int translucent) {
        if (quads > 0) SpriteQuadVertices(vertices, quads, translucent);
        quads = 0;
    }
};

// A chain's quads share one size and roll, so their corner offsets are worked out once.
void SpriteChain(const KwVector* points, int count, float d, float w, float h, Angle roll, std::uint32_t colour) {
    static const float u[4] = {0, 0, 1, 1};
    static const float v[4] = {0, 1, 0, 1};
    // Chains are glowing points and streaks: always blended.
    constexpr int kBlended = 1;
    static SpriteQuadList strip;
    KwVector offsets[4];
    SpriteCornerOffsets(d, w, h, roll, false, offsets);
    const KwMatrix* view = kwGetCurrentMatrix();
    for (int i = 0; points && i < count; ++i) {
        KwVector c;
        kwTransformPoint(view, &c, &points[i], 0);
        if (c.z > 0.0f) continue;
        KwVector corners[4];
        SpriteCornersAt(c, offsets, corners);
        strip.Add(corners, u, v, colour, kBlended);
    }
    strip.Flush(kBlended);
}

// The billboards of one run (one texture, one render state) gather here.
SpriteQuadList SpriteRun;

// A billboard's corners and texture corners, false when it is behind the eye.
bool SpriteBillboardQuad(const KwVector* centre, float depthOffset, float halfWidth, float halfHeight, Angle roll,
                         std::uint32_t flags, KwVector corners[4], float u[4], float v[4]) {
    if (!centre) return false;
    KwVector c;
    kwTransformPoint(kwGetCurrentMatrix(), &c, centre, 0);
    if (c.z > 0.0f) return false;
    const bool flipU = flags & SpriteFlipU, flipV = flags & SpriteFlipV;
    const float uu[4] = {flipU ? 1.0f : 0.0f, flipU ? 1.0f : 0.0f, flipU ? 0.0f : 1.0f, flipU ? 0.0f : 1.0f};
    const float vv[4] = {flipV ? 0.0f : 1.0f, flipV ? 1.0f : 0.0f, flipV ? 0.0f : 1.0f, flipV ? 1.0f : 0.0f};
    for (int i = 0; i < 4; ++i) {
        u[i] = uu[i];
        v[i] = vv[i];
    }
    SpriteCorners(c, depthOffset, halfWidth, halfHeight, roll, flags & SpriteBottomAnchor, corners);
    return true;
}

std::uint32_t ColourChannel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

} // namespace

void SpriteRenderStateSet(int translucent) {
    SpriteTranslucent = translucent ? 1 : 0;
    kwSetWorldMatrix(&kwIdentityMatrix(), 0);
    if (translucent) {
        kwApplyTextureBlendTranslucent();
        kwSetUnlitDrawState();
    } else {
        kwApplyTextureBlendOpaque();
    }
    kwSetShaderMode(SpriteAltShader ? 3 : 2);
}

void SpriteBillboardDraw(const KwVector* centre, float depthOffset, float halfWidth, float halfHeight, Angle roll,
                         std::uint32_t colour, std::uint32_t flags) {
    KwVector corners[4];
    float u[4], v[4];
    if (SpriteBillboardQuad(centre, depthOffset, halfWidth, halfHeight, roll, flags, corners, u, v))
        SpriteStrip(corners, u, v, colour, SpriteTranslucent);
}

void SpriteBillboardRunAdd(const KwVector* centre, float depthOffset, float halfWidth, float halfHeight, Angle roll,
                           std::uint32_t colour, std::uint32_t flags) {
    KwVector corners[4];
    float u[4], v[4];
    if (SpriteBillboardQuad(centre, depthOffset, halfWidth, halfHeight, roll, flags, corners, u, v))
        SpriteRun.Add(corners, u, v, colour, SpriteTranslucent);
}

void SpriteBillboardRunFlush() { SpriteRun.Flush(SpriteTranslucent); }

void SpriteDrawTex(std::int32_t texture, const KwVector* centre, Angle roll, float halfWidth, float halfHeight,
                   std::uint32_t colour, std::uint32_t flags, float depthOffset) {
    kwSetTextureIndex(texture);
    SpriteRenderStateSet(1);
    SpriteBillboardDraw(centre, depthOffset, halfWidth, halfHeight, roll, colour, flags);
}

void SpriteChainDraw(const KwVector* points, int count, float depthOffset, float halfWidth, float halfHeight,
                     std::uint32_t colour) {
    SpriteChain(points, count, depthOffset, halfWidth, halfHeight, 0, colour);
}

void SpriteChainDrawRotated(const KwVector* points, int count, float depthOffset, float halfWidth, float halfHeight,
                            Angle roll) {
    SpriteChain(points, count, depthOffset, halfWidth, halfHeight, roll, 0x708080FFu);
}

void Quad2DDraw(const Quad2DRecord* record, float depth, std::uint32_t flags) {
    if (!record || !record->positions || !record->colours) return;
    const bool textured = (flags & Quad2DTextured) && record->uv;
    const bool translucent = flags & Quad2DTranslucent;
    KwTexturedVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = {record->positions[2 * i], record->positions[2 * i + 1], depth, 0.0f, 0.0f, record->colours[i]};
        if (textured) quad[i].u = record->uv[2 * i] / 255.0f, quad[i].v = record->uv[2 * i + 1] / 255.0f;
    }
    if (textured) {
        kwDrawTexturedQuad2D(quad, translucent ? 1 : 0);
        return;
    }
    KwColorVertex flat[4];
    for (int i = 0; i < 4; ++i) flat[i] = {quad[i].x, quad[i].y, quad[i].z, quad[i].color};
    kwDrawPolygon2D(translucent ? 1 : 0, 4, flat);
}

std::uint32_t ColorLerp(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float ca = static_cast<float>(ColourChannel(a, shift)), cb = static_cast<float>(ColourChannel(b, shift));
        const float c = std::trunc(ca + (cb - ca) * t);
        const std::uint32_t v = (c < 0.0f || c > 255.0f) ? 255u : static_cast<std::uint32_t>(c);
        out |= v << shift;
    }
    return out;
}

std::uint32_t ColorMul(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float p = (ColourChannel(a, shift) / 255.0f) * (ColourChannel(b, shift) / 255.0f);
        const std::uint32_t v = p >= 1.0f ? 255u : static_cast<std::uint32_t>(p * 255.0f);
        out |= v << shift;
    }
    return out;
}
