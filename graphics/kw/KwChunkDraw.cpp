// Chunk-model drawing: polygon-list chunks into render state, strips into the
// primitive batch. The walkers of KwModelChunks.cpp bound every list, index
// and cache replay; this file only interprets what they hand over.
#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstring>

namespace {

constexpr std::uint32_t kKwChunkDrawViewCulling = 1u << 8;
constexpr std::uint32_t kKwChunkDrawGlobalColour = 1u << 4;
constexpr std::uint32_t kKwChunkDrawAddColour = 1u << 5;
constexpr std::uint32_t kKwChunkDrawAttrMasks = 1u << 11;
constexpr std::uint32_t kKwChunkDrawIgnoreBlend = 1u << 15;
constexpr std::uint32_t kKwChunkDrawEnvBuilt = 1u << 20;
constexpr std::int32_t kKwChunkDrawEnvMatrixCode = 42;

struct KwChunkDrawStateRecord {
    std::uint32_t vertexFlags = 0;
    std::uint32_t lastVertexFlags = 0;
    std::uint32_t lastAttributes = 0;
    std::uint32_t dirty = ~0u;
    std::uint32_t blend = 0;  // bits 3-5 source code, bits 0-2 destination code
    KwTexSurface* surface = nullptr;  // the bound texture, null when none
    KwChunkCacheSlots slots;
};

KwChunkDrawStateRecord kwChunkDrawState;
KwChunkVertex kwChunkDrawBuffer[kKwChunkVertexBufferSize];
KwTexList* kwChunkDrawTextureList = nullptr;
KwChunkDrawCounters kwChunkDrawCount;

// Batch vertex records of the standard formats the strips use.
struct KwChunkDrawVertexPNC {
    float p[3];
    float n[3];
    std::uint32_t colour;
};
struct KwChunkDrawVertexPN {
    float p[3];
    float n[3];
};
struct KwChunkDrawVertexPNCT {
    float p[3];
    float n[3];
    std::uint32_t colour;
    float uv[2];
};
static_assert(sizeof(KwChunkDrawVertexPNC) == 28 && sizeof(KwChunkDrawVertexPN) == 24 &&
              sizeof(KwChunkDrawVertexPNCT) == 36);

void KwChunkDrawSetFloat(std::uint32_t stage, std::uint32_t reg, float value) {
    if (!KwRendererInstance || !KwRendererInstance->Device()) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    KwRendererInstance->Device()->SetConstantFloats(stage, reg, v, 1);
}

void KwChunkDrawLighting(std::uint32_t attributes) {
    const std::uint32_t vf = kwChunkDrawState.vertexFlags;
    const bool hasNormal = (vf & kKwChunkVertexNoNormal) == 0;
    const bool hasColour = (vf & kKwChunkVertexHasColour) != 0;
    const bool lit = hasNormal && (attributes & 1u) == 0;
    const std::uint32_t mask = kwLightTable().mask & 0xFu;
    kwSetChannelControl(0, 2, lit ? 1 : 0, 0, hasColour ? 1 : 0, mask, 2);
    const float maskVector[4] = {(mask & 1u) ? 1.0f : 0.0f, (mask & 2u) ? 1.0f : 0.0f, (mask & 4u) ? 1.0f : 0.0f,
                                 (mask & 8u) ? 1.0f : 0.0f};
    const float enable = lit ? 1.0f : 0.0f;
    const float source = hasColour ? 1.0f : 0.0f;
    kwSetShaderLight(2, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
    kwSetShaderLight(1, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
    if ((attributes & 2u) == 0) kwSetShaderLight(3, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
}

void KwChunkDrawBlendDepth(std::uint32_t attributes) {
    const bool blending = (attributes & 0x88u) != 0;
    const std::int32_t source = static_cast<std::int32_t>((kwChunkDrawState.blend >> 3) & 7u);
    const std::int32_t destination = static_cast<std::int32_t>(kwChunkDrawState.blend & 7u);
    kwSetAlphaBlend(blending ? 1 : 0, source, destination);
    bool translucent = false;
    if (blending) {
        const bool alphaTested = (attributes & 0x80u) == 0 && source != 1 && destination != 1 &&
                                 kwChunkDrawState.surface && kwChunkDrawState.surface->formatWord == 14;
        translucent = !alphaTested;
    }
    // Translucent strips test depth but leave it for what lies behind them.
    kwSetDepthState(1, translucent ? 0 : 1);
}

void KwChunkDrawMaterial(const KwChunkPolyChunk& chunk) {
    if ((kwDrawControlFlags & kKwChunkDrawIgnoreBlend) == 0) {
        kwChunkDrawState.blend = (chunk.words[0] >> 8) & 0x3Fu;
        kwChunkDrawState.dirty |= 8u;
        // The material's blend word carries the same codes for the draw-state calls.
        const std::uint32_t source = (kwChunkDrawState.blend >> 3) & 7u;
        const std::uint32_t destination = kwChunkDrawState.blend & 7u;
        kwMaterialBlendWord = (kwMaterialBlendWord & ~(0x3Fu << 26)) | (source << 29) | (destination << 26);
    }
    if (chunk.type < 16 || (chunk.type & 1u) == 0 || chunk.size < 4) return;
    const std::uint16_t d0 = chunk.words[2];
    const std::uint16_t d1 = chunk.words[3];
    std::uint32_t argb = static_cast<std::uint32_t>(d1 & 0xFFu) | (static_cast<std::uint32_t>(d0 >> 8) << 8) |
                         (static_cast<std::uint32_t>(d0 & 0xFFu) << 16) | (static_cast<std::uint32_t>(d1 >> 8) << 24);
    if (kwDrawControlFlags & (kKwChunkDrawGlobalColour | kKwChunkDrawAddColour)) {
        // The chunk colour's floats come in byte order (alpha, blue, green,
        // red); the constant colour is kept as alpha, red, green, blue.
        static constexpr int kKwChunkDrawConstantChannel[4] = {0, 3, 2, 1};
        float colour[4];
        kwArgbToColorFloats(colour, argb);
        for (int i = 0; i < 4; ++i) {
            const float constant = kwConstantMaterialColour[kKwChunkDrawConstantChannel[i]];
            if (kwDrawControlFlags & kKwChunkDrawGlobalColour)
                colour[i] = constant;
            else
                colour[i] += constant;
        }
        kwColorFloatsToArgb(colour, reinterpret_cast<std::uint8_t*>(&argb));
    }
    kwSetMaterialColor(4, argb);
}

void KwChunkDrawTexture(const KwChunkPolyChunk& chunk) {
    const std::uint32_t count = kwChunkDrawTextureList ? kwChunkDrawTextureList->count : 0;
    std::uint32_t index = 0;
    if (!kwChunkTextureIndex(chunk, count, &index)) {
        ++kwChunkDrawCount.badTextures;
        kwChunkDrawState.surface = nullptr;
        return;
    }
    const std::uint32_t f = chunk.flags;
    const std::int32_t wrapU = (f & 0x20u) ? 0 : (f & 0x80u) ? 2 : 1;
    const std::int32_t wrapV = (f & 0x10u) ? 0 : (f & 0x40u) ? 2 : 1;
    kwBindTextureByIndex(index, wrapV, wrapU, 8);
}

void KwChunkDrawStrips(const KwChunkPolyChunk& chunk) {
    if (chunk.size < 3) return;
    ++kwChunkDrawCount.stripChunks;
    std::uint32_t attributes = chunk.flags;
    if (kwDrawControlFlags & kKwChunkDrawAttrMasks)
        attributes = ((attributes & kwConstantAttrAndMask) | kwConstantAttrOrMask) & 0xFFu;

    KwChunkDrawStateRecord& st = kwChunkDrawState;
    if (((attributes ^ st.lastAttributes) & 1u) || (st.dirty & 1u) || st.vertexFlags != st.lastVertexFlags) {
        KwChunkDrawLighting(attributes);
        st.dirty &= ~1u;
        st.lastVertexFlags = st.vertexFlags;
    }
    st.lastAttributes = attributes;
    KwChunkDrawBlendDepth(attributes);

    const bool environment = (attributes & 0x40u) != 0;
    const bool hasCoords = chunk.type != 64;
    int format = 4;
    if (environment) {
        SetTexturedStripConstants();
        if (KwMatrix44* e = kwGetMatrixTableSlot(kKwChunkDrawEnvMatrixCode)) kwUploadTextureMatrix(e, 0, 1);
        format = 2;
    } else if (!hasCoords) {
        SetUntexturedStripConstants();
    } else {
        SetTexturedStripConstants();
        kwUploadTextureMatrix(&kwIdentityMatrix4x4(), 0, 2);
        format = 11;
    }
    kwSelectVertexFormat(format);

    const std::uint16_t* w = chunk.words;
    const std::size_t end = chunk.size;
    const std::uint32_t stripCount = w[2] & 0x3FFFu;
    const std::size_t extra = w[2] >> 14;
    const std::size_t perVertex = 1 + (hasCoords ? 2 : 0) + extra;
    std::size_t at = 3;
    for (std::uint32_t s = 0; s < stripCount; ++s) {
        if (at >= end) break;
        const auto n = static_cast<std::int16_t>(w[at++]);
        const std::size_t count = n < 0 ? static_cast<std::size_t>(-static_cast<int>(n)) : static_cast<std::size_t>(n);
        if (count * perVertex > end - at) {
            kwModelDiagnostic("chunk model: strip runs past its chunk (%zu vertices)", count);
            break;
        }
        ++kwChunkDrawCount.strips;
        kwBeginStrip(n);
        for (std::size_t v = 0; v < count; ++v, at += perVertex) {
            const std::uint16_t index = w[at];
            KwChunkVertex vertex{};
            if (index < kKwChunkVertexBufferSize)
                vertex = kwChunkDrawBuffer[index];
            else
                ++kwChunkDrawCount.skippedVertices;
            const std::uint32_t colour =
                (st.vertexFlags & kKwChunkVertexHasColour) ? vertex.colour : 0xFFFFFFFFu;
            if (format == 2) {
                const KwChunkDrawVertexPN out{{vertex.position.x, vertex.position.y, vertex.position.z},
                                              {vertex.normal.x, vertex.normal.y, vertex.normal.z}};
                kwWriteVertex(&out);
            } else if (format == 4) {
                const KwChunkDrawVertexPNC out{{vertex.position.x, vertex.position.y, vertex.position.z},
                                               {vertex.normal.x, vertex.normal.y, vertex.normal.z},
                                               colour};
                kwWriteVertex(&out);
            } else {
                float u = 0.0f, t = 0.0f;
                const auto cu = static_cast<std::int16_t>(w[at + 1]);
                const auto cv = static_cast<std::int16_t>(w[at + 2]);
                if (chunk.type == 65) {
                    u = cu / 255.0f;
                    t = cv / 255.0f;
                } else {
                    u = (cu >> 4) / 255.0f;
                    t = (cv >> 4) / 255.0f;
                }
                const KwChunkDrawVertexPNCT out{{vertex.position.x, vertex.position.y, vertex.position.z},
                                                {vertex.normal.x, vertex.normal.y, vertex.normal.z},
                                                colour,
                                                {u, t}};
                kwWriteVertex(&out);
            }
        }
    }
    // Each strip chunk is one device draw.
    kwFlushPrimitiveBatch();
}

void KwChunkDrawVisit(const KwChunkPolyChunk& chunk, void*) {
    const std::uint32_t type = chunk.type;
    if (type == 1 || (type >= 16 && type <= 63)) {
        KwChunkDrawMaterial(chunk);
    } else if (type >= 8 && type <= 15) {
        KwChunkDrawTexture(chunk);
    } else if (type >= 64 && type <= 66) {
        KwChunkDrawStrips(chunk);
    }
}

} // namespace

KwChunkVertex* kwChunkVertexBuffer() { return kwChunkDrawBuffer; }
KwChunkDrawCounters& kwChunkDrawCounters() { return kwChunkDrawCount; }

void SetUntexturedStripConstants() {
    KwChunkDrawSetFloat(0, kwreg::kVsStageCount, 0.0f);
    KwChunkDrawSetFloat(1, kwreg::kPsCombine0, 4.0f);
}

void SetTexturedStripConstants() {
    KwChunkDrawSetFloat(0, kwreg::kVsStageCount, 1.0f);
    KwChunkDrawSetFloat(1, kwreg::kPsCombine0, 0.0f);
    KwRenderer* r = KwRendererInstance;
    if (!r || !r->Device()) return;
    // Stage 0 reads coordinate set 0, through texture matrix 0 as the renderer keeps it.
    KwChunkDrawSetFloat(0, kwreg::kVsTexGenKind, 2.5f);
    r->Device()->SetConstantMatrix(0, kwreg::kTexMatrix0, r->textureMatrices[0].m);
    r->Device()->SetConstantMatrix(1, kwreg::kTexMatrix0, r->textureMatrices[0].m);
}

int kwSetTextureList(KwTexList* list) {
    kwChunkDrawTextureList = list;
    return 1;
}

KwTexList* kwCurrentTextureList() { return kwChunkDrawTextureList; }

bool kwBindTextureByIndex(std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU, std::int32_t filter) {
    KwTexList* list = kwChunkDrawTextureList;
    kwChunkDrawState.surface = nullptr;
    if (!list || !list->textures || index >= list->count) return false;
    KwTexMemEntry* entry = list->textures[index].memEntry;
    if (!entry || !entry->surface || !entry->surface->texture) return false;
    KwTexSurface* surface = entry->surface;
    KwTexDesc desc{};
    kwInitTextureDesc(&desc, surface->texture, wrapU, wrapV, (surface->flags & 0x80000000u) ? 1 : 0);
    const std::int32_t code = filter == 8 ? 255 : filter;
    kwSetTextureDescFilter(&desc, code, code);
    desc.paletteBank = (surface->flags & 0x8000u) ? entry->word2 : -1;
    kwBindTextureSampler(&desc, 0);
    kwChunkDrawState.surface = surface;
    return true;
}

void kwResetChunkDrawState() {
    KwChunkDrawStateRecord& st = kwChunkDrawState;
    st.vertexFlags = 0;
    st.lastVertexFlags = 0;
    st.lastAttributes = 0;
    st.dirty = ~0u;
    st.blend = 0;
    st.surface = nullptr;
    st.slots = KwChunkCacheSlots{};
    kwChunkDrawCount = KwChunkDrawCounters{};
    kwUploadWorldMatrix(&kwIdentityMatrix4x4());
    if ((kwDrawControlFlags & kKwChunkDrawEnvBuilt) == 0) {
        if (KwMatrix44* e = kwGetMatrixTableSlot(kKwChunkDrawEnvMatrixCode)) {
            // View-space normal n to 0.5 - 0.5 n: the sphere map of the environment stage.
            KwMatrix44 m{};
            m.m[0] = -0.5f;
            m.m[5] = -0.5f;
            m.m[12] = 0.5f;
            m.m[13] = 0.5f;
            m.m[14] = 1.0f;
            m.m[15] = 1.0f;
            *e = m;
            kwDrawControlFlags |= kKwChunkDrawEnvBuilt;
        }
    }
    kwSetShaderMode(1);
}

int kwDrawChunkModelLists(KwModel* model) {
    if (!model) return 0;
    if (model->vertexList) {
        const int flags = kwLoadChunkVertices(model->vertexList, model->vertexWords, kwGetCurrentMatrix(),
                                              kwChunkDrawBuffer, kKwChunkVertexBufferSize);
        if (flags >= 0) kwChunkDrawState.vertexFlags = static_cast<std::uint32_t>(flags);
    }
    if (model->polygonList)
        kwWalkChunkPolygonList(model->polygonList, model->polygonWords, &kwChunkDrawState.slots, KwChunkDrawVisit,
                               nullptr);
    return 0;
}

int kwDrawChunkModel(KwModel* model) {
    if (!model) return 0;
    if ((kwDrawControlFlags & kKwChunkDrawViewCulling) && model->radius > 0.0f && kwIsChunkModelOutsideView(model))
        return 0;
    kwResetChunkDrawState();
    return kwDrawChunkModelLists(model);
}

void SetConstantMaterialColor(float alpha, float red, float green, float blue) {
    kwConstantMaterialColour[0] = alpha;
    kwConstantMaterialColour[1] = red;
    kwConstantMaterialColour[2] = green;
    kwConstantMaterialColour[3] = blue;
}
