// The immediate primitives' draws (kwSubmitPrimitiveDraw): the draw state
// their setup names, the vertices into the batch, one flush.
//
// The 2D calls go through the sprites' screen transform and flat-drawing
// state (KwSprite.h), so a quad and a sprite at the same 640 x 480 position
// cover the same pixels on any back buffer. The 3D calls draw with the lit
// program set (mode 1) or the sprite program (mode 2, points), so they are
// fogged like the models around them.
#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitives.h"

#include <cmath>
#include <cstring>

namespace rc = Runix::RenderCore;

namespace {

// The 2D calls hand the batch (x w, y w, w) with w = -1 / z, a positive
// reciprocal depth, while the screen transform expects (x d, y d, d) with d a
// negative view depth (view space looks down -z). The transform is linear, so
// scaling it by -D / w keeps every screen position and puts the draw at view
// depth D: the caller's -z, no nearer than 1, the depth a sprite given the same
// z sits at. Vertices of one draw with other depths keep their order.
void kwSubmitScreenWorld(const KwPrimitiveVertex& first) {
    // The screen transform as kwSet2DScreenTransform sets it, scaled first
    // when w allows: one world goes to the device, not two.
    KwMatrix m = kwMake2DScreenTransform();
    const float w = first.z;
    if (w > 0.0f && std::isfinite(w)) {
        const float depth = 1.0f / w > 1.0f ? 1.0f / w : 1.0f;
        for (float& e : m.m) e *= -depth / w;
    }
    kwSetWorldMatrix(&m, 0);
    kwSetShaderMode(0);
}

// Neutral lights and the untextured-draw constants (VS 155 = 0, PS 0 = 5).
void kwSubmitUntextured() {
    kwResetDefaultLights();
    kwSetVertexSwitch(0);
    kwSetPixelShaderInt(kwreg::kPsCombine0, 5);
}

// The 3D calls: the top of the matrix stack is the model-view.
void kwSubmitWorldFromTop() {
    if (const KwMatrix* top = kwGetCurrentMatrix()) kwSetWorldMatrix(top, 0);
}

// The screen rectangles' own projection: (X, Y, w) with X / w, Y / w in the
// viewport's 640 x 480 units, y up (already flipped against the viewport
// height), w the clip w. The world and projection in use come back afterwards.
struct KwSubmitRectProjection {
    KwMatrix44 world{}, projection{};
    bool active = false;

    void Begin() {
        KwRenderer* r = KwRendererInstance;
        if (!r) return;
        world = r->worldMatrix;
        projection = r->projection;
        active = true;
        float vp[4];
        kwGetViewportRect(vp);
        const float w = vp[2] > 0.0f ? vp[2] : 640.0f, h = vp[3] > 0.0f ? vp[3] : 480.0f;
        KwMatrix44 p{};
        p.m[0] = 2.0f / w;
        p.m[2] = -1.0f;
        p.m[5] = 2.0f / h;
        p.m[6] = -1.0f;
        p.m[15] = 0.0f;
        p.m[14] = 1.0f;
        kwUploadWorldMatrix(&kwIdentityMatrix4x4());
        kwUploadProjectionMatrix(&p);
    }
    void End() {
        if (!active) return;
        kwUploadWorldMatrix(&world);
        kwUploadProjectionMatrix(&projection);
        active = false;
    }
};

// The flat draws never repeat their picture: clamp while the texture is bound.
void kwSubmitClampOverride(bool on) {
    kwSamplerOverride.flags[0] = kwSamplerOverride.flags[1] = on ? 1 : 0;
    kwSamplerOverride.values[0] = kwSamplerOverride.values[1] = 0;
}

// The context's current texture drawn opaque or translucent with the context's blend codes.
void kwSubmitTextureBlend(bool translucent) {
    kwSubmitClampOverride(true);
    if (translucent) {
        kwApplyTextureBlendTranslucent();
        kwSetUnlitDrawState();
    } else {
        kwApplyTextureBlendOpaque();
    }
    kwSubmitClampOverride(false);
}

void kwSubmitVertices(std::uint8_t code, int format, const KwPrimitiveVertex* vertices, int count) {
    kwSelectVertexFormat(format);
    const bool begun = code == kKwPrimStrip ? kwBeginStrip(static_cast<std::int16_t>(count > 32767 ? 32767 : count))
                                            : kwBeginPrimitive(code, static_cast<std::uint32_t>(count));
    if (!begun) return;
    const int written = code == kKwPrimStrip && count > 32767 ? 32767 : count;
    if (format == 5 && kwCurrentVertexStride() == sizeof(KwPrimitiveVertex)) {
        kwWriteVertices(vertices, static_cast<std::uint32_t>(written));
        kwFlushPrimitiveBatch();
        return;
    }
    for (int i = 0; i < written; ++i) {
        if (format == 5) {
            kwWriteVertex(&vertices[i]);
        } else {
            std::uint8_t bytes[16];
            const KwPrimitiveVertex& v = vertices[i];
            const float xyz[3] = {v.x, v.y, v.z};
            std::memcpy(bytes, xyz, 12);
            std::memcpy(bytes + 12, &v.color, 4);
            kwWriteVertex(bytes);
        }
    }
    kwFlushPrimitiveBatch();
}

// Flat 2D draws show both faces whatever the scene's cull mode.
void kwSubmitFlat(std::uint8_t code, int format, const KwPrimitiveVertex* vertices, int count) {
    std::uint32_t cull = 0;
    rc::RenderDevice* d = kwDrawDevice();
    if (d) {
        d->GetRenderState(rc::kRsCullMode, &cull);
        d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    }
    kwSubmitVertices(code, format, vertices, count);
    if (d) d->SetRenderState(rc::kRsCullMode, cull);
}

} // namespace

void kwSubmitPrimitiveDraw(const KwPrimitiveDraw& draw) {
    if (!draw.vertices || draw.count <= 0) return;
    static_assert(sizeof(KwPrimitiveVertex) == 24, "format 5 vertices are 24 bytes");
    const std::int32_t previousMode = KwShaderModeCurrent;
    const bool translucent = draw.translucent != 0;
    switch (draw.setup) {
    case KwPrimitiveSetup::TexturedStrip2D:
    case KwPrimitiveSetup::TexturedQuad2D: {
        if (draw.setup == KwPrimitiveSetup::TexturedQuad2D) {
            kwSetShaderMode(0);
        } else {
            // The texture of that global index becomes the context's current one.
            KwTexMemEntry* e = kwFindTextureByGlobalIndex(draw.globalTextureId);
            kwCurrentTextureContext->texture = e ? e->surface : nullptr;
        }
        kwSubmitScreenWorld(draw.vertices[0]);
        kwSubmitTextureBlend(translucent);
        kwSubmitFlat(kKwPrimStrip, 5, draw.vertices, draw.count);
        kwSetShaderMode(previousMode);
        return;
    }
    case KwPrimitiveSetup::Polygon2D:
        kwSubmitScreenWorld(draw.vertices[0]);
        kwSubmitUntextured();
        kwApplyMaterialBlend(translucent ? 1 : 0);
        if (translucent)
            kwSetTranslucentDepthState();
        else
            kwSetOpaqueDepthState();
        kwSubmitFlat(kKwPrimStrip, 3, draw.vertices, draw.count);
        kwSetShaderMode(previousMode);
        return;
    case KwPrimitiveSetup::ColoredStrip3D:
    case KwPrimitiveSetup::TexturedStrip3D:
        kwSubmitWorldFromTop();
        kwSubmitUntextured();
        kwApplyMaterialBlend(translucent ? 1 : 0);
        // The textured strip shows the context's current texture.
        if (draw.setup == KwPrimitiveSetup::TexturedStrip3D) kwSetUnlitDrawState();
        kwSetShaderMode(1);
        // A strip, or quads (kwDrawTexturedQuads) under the same state.
        kwSubmitVertices(draw.code == kKwPrimQuads ? kKwPrimQuads : kKwPrimStrip,
                         draw.setup == KwPrimitiveSetup::TexturedStrip3D ? 5 : 3, draw.vertices, draw.count);
        return;
    case KwPrimitiveSetup::Lines3D:
    case KwPrimitiveSetup::Points3D: {
        const bool points = draw.setup == KwPrimitiveSetup::Points3D;
        if (points) kwSetPointSize(draw.pointSize);
        kwSubmitWorldFromTop();
        kwSubmitUntextured();
        if (points)
            kwSetAlphaBlend(0, static_cast<std::int32_t>((kwMaterialBlendWord >> 29) & 7u),
                            static_cast<std::int32_t>((kwMaterialBlendWord >> 26) & 7u));
        else
            kwApplyMaterialBlend(translucent ? 1 : 0);
        kwSetShaderMode(points ? 2 : 1);
        kwSubmitVertices(draw.code, 3, draw.vertices, draw.count);
        return;
    }
    case KwPrimitiveSetup::ScreenRect: {
        KwSubmitRectProjection screen;
        screen.Begin();
        kwSetShaderMode(0);
        kwApplyMaterialBlend(translucent ? 1 : 0);
        if (translucent)
            kwSetTranslucentDepthState();
        else
            kwSetOpaqueDepthState();
        kwSubmitClampOverride(true);
        kwSetUnlitDrawState();
        kwSubmitClampOverride(false);
        kwSubmitFlat(kKwPrimStrip, 5, draw.vertices, draw.count);
        screen.End();
        kwSetShaderMode(previousMode);
        return;
    }
    }
}

void kwDrawScreenTexture(rc::Texture* texture, float x, float y, float width, float height, float u0, float v0,
                         float u1, float v1, std::uint32_t argb, bool translucent) {
    // A 2D quad in the virtual screen, as the game's own quads (so the full-screen
    // rectangle of kwFullScreenTextureRect reaches both edges of a wide back
    // buffer), with the picture as the context's current texture blended by its
    // source alpha; the context's texture and codes come back afterwards.
    KwTextureContext& ctx = *kwCurrentTextureContext;
    KwTexSurface* savedTexture = ctx.texture;
    const std::uint32_t savedAttributes = ctx.attributes;
    static KwTexSurface screenSurface;
    screenSurface = KwTexSurface{};
    screenSurface.texture = texture;
    ctx.texture = texture ? &screenSurface : nullptr;
    constexpr std::uint32_t kFields = (7u << 29) | (7u << 26) | (7u << 15);
    ctx.attributes = (ctx.attributes & ~kFields) | (4u << 29) | (5u << 26);
    const KwTexturedVertex quad[4] = {
        {x, y, -1.0f, u0, v0, argb},
        {x + width, y, -1.0f, u1, v0, argb},
        {x, y + height, -1.0f, u0, v1, argb},
        {x + width, y + height, -1.0f, u1, v1, argb},
    };
    kwDrawTexturedQuad2D(quad, translucent ? 1 : 0);
    ctx.texture = savedTexture;
    ctx.attributes = savedAttributes;
}
