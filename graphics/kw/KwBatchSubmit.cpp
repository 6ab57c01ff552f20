// The immediate primitives' draws (kwSubmitPrimitiveDraw): the draw state
// their setup names, the vertices into the batch, one flush.
#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwPrimitivesSeams.h"

#include <cstring>

namespace rc = Runix::RenderCore;

namespace {

// The 2D screen mapping: vertices (X w, Y w, w) in the current viewport's
// 640 x 480 units land on screen at (X, Y); y runs down, or up for the screen
// rectangles (whose y is already flipped against the viewport height).
// The world and projection in use are kept and put back afterwards.
struct KwSubmitScreenSpace {
    KwMatrix44 world{}, projection{};
    bool active = false;

    void Begin(bool yUp) {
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
        p.m[5] = yUp ? 2.0f / h : -2.0f / h;
        p.m[6] = yUp ? -1.0f : 1.0f;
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

void kwSubmitTexture(rc::Texture* texture) {
    KwTexDesc desc;
    kwInitTextureDesc(&desc, texture, 0, 0, 0);
    kwBindTextureSampler(&desc, 0);
    kwSetVertexSwitch(texture ? 1 : 0);
    kwSetPixelShaderInt(kwreg::kPsCombine0, texture ? 0 : 5);
}

void kwSubmitBlend(bool translucent) {
    kwSetAlphaBlend(translucent ? 1 : 0, 4, 5);
    if (rc::RenderDevice* d = kwDrawDevice()) d->SetRenderState(rc::kRsZWriteEnable, translucent ? 0u : 1u);
}

void kwSubmitVertices(std::uint8_t code, int format, const KwPrimitiveVertex* vertices, int count) {
    kwSelectVertexFormat(format);
    const bool begun = code == kKwPrimStrip ? kwBeginStrip(static_cast<std::int16_t>(count > 32767 ? 32767 : count))
                                            : kwBeginPrimitive(code, static_cast<std::uint32_t>(count));
    if (!begun) return;
    const int written = code == kKwPrimStrip && count > 32767 ? 32767 : count;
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

} // namespace

void kwSubmitPrimitiveDraw(const KwPrimitiveDraw& draw) {
    if (!draw.vertices || draw.count <= 0) return;
    static_assert(sizeof(KwPrimitiveVertex) == 24, "format 5 vertices are 24 bytes");
    const std::int32_t previousMode = KwShaderModeCurrent;
    const bool translucent = draw.translucent != 0;
    KwSubmitScreenSpace screen;
    rc::Texture* texture = nullptr;
    bool textured = draw.vertexFormat == 5;
    switch (draw.setup) {
    case KwPrimitiveSetup::TexturedStrip2D: {
        KwTexMemEntry* e = kwFindTextureByGlobalIndex(draw.globalTextureId);
        texture = e && e->surface ? e->surface->texture : nullptr;
        if (KwRendererInstance) KwRendererInstance->currentTexture = texture;
        screen.Begin(false);
        break;
    }
    case KwPrimitiveSetup::TexturedQuad2D:
    case KwPrimitiveSetup::TexturedStrip3D:
        texture = KwRendererInstance ? KwRendererInstance->currentTexture : nullptr;
        if (draw.setup == KwPrimitiveSetup::TexturedQuad2D) screen.Begin(false);
        break;
    case KwPrimitiveSetup::Polygon2D:
        screen.Begin(false);
        textured = false;
        break;
    case KwPrimitiveSetup::ScreenRect:
        texture = KwRendererInstance ? KwRendererInstance->currentTexture : nullptr;
        screen.Begin(true);
        break;
    case KwPrimitiveSetup::Points3D:
        kwSetPointSize(draw.pointSize);
        [[fallthrough]];
    case KwPrimitiveSetup::ColoredStrip3D:
    case KwPrimitiveSetup::Lines3D:
        textured = false;
        break;
    }
    if (!screen.active && KwRendererInstance) {
        // 3D: the top of the matrix stack is the model-view.
        if (const KwMatrix* top = kwGetCurrentMatrix()) kwSetWorldMatrix(top, 0);
    }
    kwSetShaderMode(0);
    kwSubmitTexture(textured ? texture : nullptr);
    kwSubmitBlend(translucent);
    const bool flat = screen.active;
    std::uint32_t cull = 0;
    rc::RenderDevice* d = kwDrawDevice();
    if (flat && d) {
        d->GetRenderState(rc::kRsCullMode, &cull);
        d->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    }
    kwSubmitVertices(draw.code, textured ? 5 : 3, draw.vertices, draw.count);
    if (flat && d) d->SetRenderState(rc::kRsCullMode, cull);
    screen.End();
    kwSetShaderMode(previousMode);
}

void kwDrawScreenTexture(rc::Texture* texture, float x, float y, float width, float height, float u0, float v0,
                         float u1, float v1, std::uint32_t argb, bool translucent) {
    KwRenderer* r = KwRendererInstance;
    rc::Texture* saved = r ? r->currentTexture : nullptr;
    if (r) r->currentTexture = texture;
    const KwPrimitiveVertex quad[4] = {
        {x, y, 1.0f, argb, u0, v0},
        {x + width, y, 1.0f, argb, u1, v0},
        {x, y + height, 1.0f, argb, u0, v1},
        {x + width, y + height, 1.0f, argb, u1, v1},
    };
    KwPrimitiveDraw draw{};
    draw.setup = KwPrimitiveSetup::TexturedQuad2D;
    draw.code = kKwPrimQuads;
    draw.vertexFormat = 5;
    draw.translucent = translucent ? 1 : 0;
    draw.globalTextureId = -1;
    draw.vertices = quad;
    draw.count = 4;
    kwSubmitPrimitiveDraw(draw);
    if (r) r->currentTexture = saved;
}
