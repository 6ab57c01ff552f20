// 2D and 3D sprites and the flat-drawing state they go through.
#include "graphics/kw/KwSprite.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwScreen.h"

#include <utility>

namespace rc = Runix::RenderCore;

namespace {

// Standard vertex format 5: position, colour, texture coordinates.
struct KwSpriteVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(KwSpriteVertex) == 24, "format 5 vertices are 24 bytes");

constexpr int kKwSpriteVertexFormat = 5;
constexpr std::uint32_t kKwSpriteFormatCmpr = 14;

void kwSpriteSetFloat(std::uint32_t stage, std::uint32_t reg, float value) {
    KwRenderer* r = KwRendererInstance;
    if (!r || !r->Device()) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    r->Device()->SetConstantFloats(stage, reg, v, 1);
}

std::int32_t kwSpriteSourceCode() {
    return static_cast<std::int32_t>((kwCurrentTextureContext->attributes >> 29) & 7u);
}
std::int32_t kwSpriteDestinationCode() {
    return static_cast<std::int32_t>((kwCurrentTextureContext->attributes >> 26) & 7u);
}

// Wrap code of the attribute word's clamp and mirror bits: clamp 0, repeat 1, mirror 2.
std::int32_t kwSpriteWrapCode(std::uint32_t attributes, int clampBit, int mirrorBit) {
    if (attributes & (1u << clampBit)) return 0;
    if (attributes & (1u << mirrorBit)) return 2;
    return 1;
}

std::uint8_t kwSpriteColourByte(float f) {
    // Out-of-range colours saturate instead of spilling into the next byte.
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return static_cast<std::uint8_t>(f * 255.0f);
}

std::uint32_t kwSpriteColour(std::uint32_t flags) {
    if ((flags & kKwSpriteMaterialColour) == 0) return 0xFFFFFFFFu;
    const float* c = kwConstantMaterialColour;
    return std::uint32_t(kwSpriteColourByte(c[0])) << 24 | std::uint32_t(kwSpriteColourByte(c[1])) << 16 |
           std::uint32_t(kwSpriteColourByte(c[2])) << 8 | std::uint32_t(kwSpriteColourByte(c[3]));
}

struct KwSpriteCoords {
    float u1, v1, u2, v2;
};

KwSpriteCoords kwSpriteCoordsOf(const KwTexAnim& e, std::uint32_t flags) {
    KwSpriteCoords c{e.tu1 / 256.0f, e.tv1 / 256.0f, e.tu2 / 256.0f, e.tv2 / 256.0f};
    if (flags & kKwSpriteFlipU) std::swap(c.u1, c.u2);
    if (flags & kKwSpriteFlipV) std::swap(c.v1, c.v2);
    return c;
}

// Corner offsets left, right, top, bottom turned into four (dx, dy) pairs in
// the strip order: (left, top), (left, bottom), (right, top), (right, bottom).
struct KwSpriteCorners {
    float dx[4], dy[4];
};

KwSpriteCorners kwSpriteCornersOf(float left, float right, float top, float bottom, const KwSprite& s,
                                  std::uint32_t flags) {
    KwSpriteCorners k{{left, left, right, right}, {top, bottom, top, bottom}};
    if (flags & kKwSpriteRotate) {
        const float sn = kwGetSine(s.angle);
        const float cs = kwGetCosine(s.angle);
        for (int i = 0; i < 4; ++i) {
            const float x = k.dx[i], y = k.dy[i];
            k.dx[i] = cs * x - sn * y;
            k.dy[i] = sn * x + cs * y;
        }
    }
    return k;
}

// Writes the strip of four vertices (P.x d, P.y d, d) and draws it.
void kwSpriteEmit(const float* px, const float* py, float d, std::uint32_t colour, const KwSpriteCoords& c) {
    if (!kwBeginPrimitive(kKwPrimStrip, 4)) return;
    const float u[4] = {c.u1, c.u1, c.u2, c.u2};
    const float v[4] = {c.v1, c.v2, c.v1, c.v2};
    for (int i = 0; i < 4; ++i) {
        const KwSpriteVertex vertex{px[i] * d, py[i] * d, d, colour, u[i], v[i]};
        kwWriteVertex(&vertex);
    }
    kwFlushPrimitiveBatch();
}

// The open run of 2D sprites (kwBeginSprite2DRun): the quads gathered under the
// state the first of them set up, four vertices each, drawn as the batch draws
// quads (each one's two triangles, in order).
struct KwSprite2DRun {
    static constexpr int kQuads = 64;
    bool open = false;
    int quads = 0;
    const KwTexList* list = nullptr;
    std::int32_t texIndex = 0;
    std::uint32_t flags = 0, colour = 0;
    std::int32_t restoreMode = 0;
    KwSpriteVertex vertices[kQuads * 4];

    bool Takes(const KwTexList* l, std::int32_t index, std::uint32_t f, std::uint32_t c) const {
        return open && quads > 0 && quads < kQuads && l == list && index == texIndex && f == flags && c == colour;
    }
    void Add(const float* px, const float* py, float d, std::uint32_t c, const KwSpriteCoords& k) {
        const float u[4] = {k.u1, k.u1, k.u2, k.u2};
        const float v[4] = {k.v1, k.v2, k.v1, k.v2};
        KwSpriteVertex* out = &vertices[quads * 4];
        for (int i = 0; i < 4; ++i) out[i] = {px[i] * d, py[i] * d, d, c, u[i], v[i]};
        ++quads;
    }
    // Draws what is gathered and puts back the shader mode of before the run's first sprite.
    void Flush() {
        if (quads == 0) return;
        if (kwBeginPrimitive(kKwPrimQuads, static_cast<std::uint32_t>(quads * 4))) {
            kwWriteVertices(vertices, static_cast<std::uint32_t>(quads * 4));
            kwFlushPrimitiveBatch();
        }
        quads = 0;
        kwSetShaderMode(restoreMode);
    }
};
KwSprite2DRun kwSpriteRun;

} // namespace

void kwBeginSprite2DRun() {
    kwSpriteRun.Flush();
    kwSpriteRun.open = true;
}

void kwEndSprite2DRun() {
    kwSpriteRun.Flush();
    kwSpriteRun.open = false;
}

// ---- Texture context --------------------------------------------------------------

void kwSelectContextTexture(KwTexList* list, std::int32_t index) {
    kwSetTextureList(list);
    kwSetTextureIndex(index);
}

void kwBindCurrentTexture() {
    const KwTextureContext& ctx = *kwCurrentTextureContext;
    const KwTexSurface* surface = ctx.texture;
    if (!surface || !surface->texture) {
        // Drawn without its picture: nothing bound, stage 0 passes the colour.
        const KwTexDesc none{nullptr, 0, 0, 1, 1, 0, -1};
        kwBindTextureSampler(&none, 0);
        kwSpriteSetFloat(1, kwreg::kPsCombine0, 4.0f);
        return;
    }
    KwTexDesc desc{};
    desc.texture = surface->texture;
    desc.wrapU = kwSpriteWrapCode(ctx.attributes, 16, 18);
    desc.wrapV = kwSpriteWrapCode(ctx.attributes, 15, 17);
    desc.minFilter = 1;
    desc.magFilter = 1;
    desc.mipmap = (surface->flags & 0x80000000u) ? 1 : 0;
    desc.paletteBank = (surface->flags & 0x8000u) ? ctx.paletteBank : -1;
    kwBindTextureSampler(&desc, 0);
}

// ---- Flat-drawing state -----------------------------------------------------------

void kwResetDefaultLights() {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    kwSetShaderLight(0, 0.0f, 1.0f, 0.0f, zero, 0.0f, 1.0f);
    kwSetShaderLight(2, 0.0f, 1.0f, 0.0f, zero, 0.0f, 1.0f);
}

namespace {

// Stage 0's constants and texture; the vertex program's texture matrix 0 too
// unless the caller puts its own there next.
void kwSpritePrepareStage(bool textureMatrix) {
    kwSpriteSetFloat(1, kwreg::kPsCombine0, 0.0f);
    // Stage 0 reads texture-coordinate set 0 through texture matrix 0.
    kwSpriteSetFloat(0, kwreg::kVsTexGenKind, 2.5f);
    if (KwRenderer* r = KwRendererInstance; textureMatrix && r && r->Device())
        r->Device()->SetConstantMatrix(0, kwreg::kTexMatrix0, r->textureMatrices[0].m);
    kwBindCurrentTexture();
}

} // namespace

void kwPrepareTextureStage() { kwSpritePrepareStage(true); }

void kwSetUnlitDrawState() {
    kwSelectVertexFormat(kKwSpriteVertexFormat);
    kwResetDefaultLights();
    // The identity below fills texture matrix 0 in both programs.
    kwSpritePrepareStage(false);
    kwSpriteSetFloat(0, kwreg::kVsStageCount, 1.0f);
    kwSetTextureMatrix(4, 60);
}

void kwSetUntexturedFlatState() {
    kwResetDefaultLights();
    kwSpriteSetFloat(1, kwreg::kPsCombine0, 4.0f);
    kwSpriteSetFloat(0, kwreg::kVsStageCount, 0.0f);
}

void kwApplyTextureBlendOpaque() {
    kwSetAlphaBlend(0, kwSpriteSourceCode(), kwSpriteDestinationCode());
    kwSetOpaqueDepthState();
    kwSetUnlitDrawState();
}

void kwApplyTextureBlendTranslucent() {
    const std::int32_t destination = kwSpriteDestinationCode();
    kwSetAlphaBlend(1, kwSpriteSourceCode(), destination);
    if (rc::RenderDevice* d = kwDrawDevice()) {
        d->SetRenderState(rc::kRsAlphaTestEnable, 0u);
        // The cached switch must send its alpha test again.
        if (kwDepthState == kKwDepthAlphaTest && kwDepthStateLock != 1) kwDepthState = kKwDepthResend;
    }
    const KwTexSurface* surface = kwCurrentTextureContext->texture;
    if (surface && surface->formatWord == kKwSpriteFormatCmpr && (destination & 1) == 0)
        kwSetAlphaTestDepthState();
    else
        kwSetTranslucentDepthState();
}

void kwApplyTextureBlendFlat() {
    kwSetAlphaBlend(0, kwSpriteSourceCode(), kwSpriteDestinationCode());
    kwSetOpaqueDepthState();
    kwSetUntexturedFlatState();
}

// ---- Screen transform -------------------------------------------------------------

KwMatrix kwMake2DScreenTransform() {
    const KwProjectionState& p = kwProjectionState();
    const KwRenderMode& mode = kwCurrentRenderMode();
    const float a = p.inverseFocalLength;
    const float width = mode.frameWidth;
    const float k = width != 0.0f ? p.aspect * mode.embeddedFrameHeight / width : 0.0f;
    const float h = mode.externalFrameHeight;
    return KwMatrix{{-a * k, 0.0f, k * a * width / 2.0f, 0.0f,  //
                     0.0f, a, -a * h / 2.0f, 0.0f,              //
                     0.0f, 0.0f, 1.0f, 0.0f}};
}

void kwSet2DScreenTransform() {
    const KwMatrix m = kwMake2DScreenTransform();
    kwSetWorldMatrix(&m, 0);
    kwSetShaderMode(0);
}

// ---- Sprites ----------------------------------------------------------------------

namespace {

// The screen transform and blend state of a 2D sprite of the context's current texture.
void kwSpriteDraw2DState(std::uint32_t flags) {
    kwSet2DScreenTransform();
    // Sprites never repeat their frame: clamp while the texture is bound.
    kwSamplerOverride.flags[0] = kwSamplerOverride.flags[1] = 1;
    kwSamplerOverride.values[0] = kwSamplerOverride.values[1] = 0;
    if (flags & (kKwSpriteTranslucent | kKwSpriteTranslucent2D)) {
        kwApplyTextureBlendTranslucent();
        kwSetUnlitDrawState();
    } else {
        kwApplyTextureBlendOpaque();
    }
    kwSamplerOverride.flags[0] = kwSamplerOverride.flags[1] = 0;
}

} // namespace

void kwDrawSprite2D(int frame, const KwSprite* sprite, float z, std::uint32_t flags) {
    if (!sprite || !sprite->anim || frame < 0) return;
    const KwTexAnim& e = sprite->anim[frame];
    const std::uint32_t colour = kwSpriteColour(flags);
    // In a run, a sprite like the gathered ones joins them under the state already set.
    const bool joins = kwSpriteRun.Takes(sprite->texList, e.texIndex, flags, colour);
    if (!joins) kwSpriteRun.Flush();
    const std::int32_t previousMode = KwShaderModeCurrent;
    if (!joins) {
        kwSetShaderMode(0);
        kwSelectContextTexture(sprite->texList, e.texIndex);
        kwSpriteDraw2DState(flags);
    }

    const KwSpriteCoords c = kwSpriteCoordsOf(e, flags);
    const KwScreenValues& sv = kwScreenValues();
    const float ax = sv.aspectX, ay = sv.aspectY;
    const KwSpriteCorners k = kwSpriteCornersOf(
        -e.centreX * sprite->scaleX * ax, (e.width - e.centreX) * sprite->scaleX * ax,
        -e.centreY * sprite->scaleY * ay, (e.height - e.centreY) * sprite->scaleY * ay, *sprite, flags);
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = sprite->position.x + k.dx[i];
        py[i] = sprite->position.y + k.dy[i];
    }
    const float d = z < -1.0f ? z : -1.0f;
    if (kwSpriteRun.open) {
        if (!joins) {
            kwSpriteRun.list = sprite->texList;
            kwSpriteRun.texIndex = e.texIndex;
            kwSpriteRun.flags = flags;
            kwSpriteRun.colour = colour;
            kwSpriteRun.restoreMode = previousMode;
        }
        kwSpriteRun.Add(px, py, d, colour, c);
        return;
    }
    kwSpriteEmit(px, py, d, colour, c);
    kwSetShaderMode(previousMode);
}

void kwDrawSprite3D(int frame, const KwSprite* sprite, std::uint32_t flags) {
    if (!sprite || !sprite->anim || frame < 0) return;
    const KwTexAnim& e = sprite->anim[frame];
    kwSetShaderMode(0);
    kwSelectContextTexture(sprite->texList, e.texIndex);
    const std::uint32_t colour = kwSpriteColour(flags);

    kwSet2DScreenTransform();
    if (flags & kKwSpriteTranslucent) {
        kwApplyTextureBlendTranslucent();
        kwSetUnlitDrawState();
    } else {
        kwApplyTextureBlendOpaque();
    }

    KwVector p{};
    kwTransformPoint(kwGetCurrentMatrix(), &p, &sprite->position, 0);
    const KwSpriteCoords c = kwSpriteCoordsOf(e, flags);
    const KwScreenValues& sv = kwScreenValues();
    const float ax = sv.aspectX, ay = sv.aspectY;
    const float d = p.z < -1.0f ? p.z : -1.0f;
    const float scale = sv.focalDistance / -d;
    const float x0 = 320.0f + p.x * ax * scale;
    const float y0 = 240.0f - p.y * ay * scale;
    // Turned before the aspect factors apply (a 2D sprite turns after them).
    const KwSpriteCorners k = kwSpriteCornersOf(
        -e.centreX * sprite->scaleX * scale, (e.width - e.centreX) * sprite->scaleX * scale,
        -e.centreY * sprite->scaleY * scale, (e.height - e.centreY) * sprite->scaleY * scale, *sprite, flags);
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = x0 + k.dx[i] * ax;
        py[i] = y0 + k.dy[i] * ay;
    }
    kwSpriteEmit(px, py, d, colour, c);
}
