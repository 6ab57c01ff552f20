// Chunk-model drawing: polygon-list chunks into render state, strips into the
// primitive batch. The walkers of KwModelChunks.cpp bound every list, index
// and cache replay; this file only interprets what they hand over.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwStateWords.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace {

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
    KwChunkCacheSlots slots;
    // The strip-layer collector: the strip chunks of an open layer group.
    std::uint32_t layerTotal = 0;      // k + 1 while a group is open, else 0
    std::uint32_t layerCollected = 0;  // strip chunks collected so far
    KwChunkPolyChunk layers[kKwChunkMaxLayers] = {};
    bool toTexture = false;            // the list is drawn by the to-texture variant
};

KwChunkDrawStateRecord kwChunkDrawState;
// The shared vertex buffer: the library's own until the game hands it storage.
KwChunkVertex kwChunkDrawOwnBuffer[kKwChunkVertexBufferSize];
KwChunkVertex* kwChunkDrawBuffer = kwChunkDrawOwnBuffer;
std::size_t kwChunkDrawBufferCount = kKwChunkVertexBufferSize;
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

// Bit for bit: the identity a diagonal of ones, kept transposed as it is.
bool KwChunkDrawSameMatrix(const KwMatrix44& a, const KwMatrix44& b) {
    std::uint32_t diff = 0;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t x, y;
        std::memcpy(&x, &a.m[i], sizeof x);
        std::memcpy(&y, &b.m[i], sizeof y);
        diff |= x ^ y;
    }
    return diff == 0;
}

void KwChunkDrawMaterial(const KwChunkPolyChunk& chunk) {
    if ((kwDrawControlFlags & kKwChunkDrawIgnoreBlend) == 0) {
        // The codes are the chunk draw's own: the context's material word keeps
        // the blend that sprites and the draw-state calls read after the model.
        kwChunkDrawState.blend = (chunk.words[0] >> 8) & 0x3Fu;
        kwChunkDrawState.dirty |= 8u;
    }
    if (chunk.type < 16 || (chunk.type & 1u) == 0 || chunk.size < 4) return;
    const std::uint16_t d0 = chunk.words[2];
    const std::uint16_t d1 = chunk.words[3];
    std::uint32_t argb = static_cast<std::uint32_t>(d1 & 0xFFu) | (static_cast<std::uint32_t>(d0 >> 8) << 8) |
                         (static_cast<std::uint32_t>(d0 & 0xFFu) << 16) | (static_cast<std::uint32_t>(d1 >> 8) << 24);
    kwSetMaterialColor(4, kwApplyConstantMaterialColor(argb));
}

void KwChunkDrawTexture(const KwChunkPolyChunk& chunk) {
    const KwTexList* list = kwCurrentTextureList();
    const std::uint32_t count = list ? list->count : 0;
    std::uint32_t index = 0;
    if (!kwChunkTextureIndex(chunk, count, &index)) {
        ++kwChunkDrawCount.badTextures;
        if (kwChunkDrawState.layerTotal == 0) kwCurrentTextureContext->texture = nullptr;
        return;
    }
    const std::uint32_t f = chunk.flags;
    const std::int32_t wrapU = (f & 0x20u) ? 0 : (f & 0x80u) ? 2 : 1;
    const std::int32_t wrapV = (f & 0x10u) ? 0 : (f & 0x40u) ? 2 : 1;
    const KwChunkDrawStateRecord& st = kwChunkDrawState;
    if (st.layerTotal != 0 && !st.toTexture)
        kwSetChunkLayerTexture(st.layerCollected, index, wrapV, wrapU);
    else
        kwBindTextureByIndex(index, wrapV, wrapU, 8);
}

// Reads the strips of one strip chunk in order, bounded by the chunk.
struct KwChunkDrawStripReader {
    const std::uint16_t* w = nullptr;
    std::size_t end = 0;
    std::size_t at = 3;
    std::size_t perVertex = 1;
    std::uint32_t type = 64;
    std::uint32_t stripsLeft = 0;

    KwChunkDrawStripReader() = default;
    explicit KwChunkDrawStripReader(const KwChunkPolyChunk& chunk)
        : w(chunk.words), end(chunk.size), type(chunk.type) {
        if (end < 3) return;
        stripsLeft = w[2] & 0x3FFFu;
        perVertex = 1 + (type != 64 ? 2 : 0) + (w[2] >> 14);
    }
    // The next strip's signed count, or false when the chunk has no more
    // strips or the strip would run past the chunk (one diagnostic).
    bool Next(std::int16_t* n) {
        if (stripsLeft == 0 || at >= end) return false;
        --stripsLeft;
        const auto count = static_cast<std::int16_t>(w[at]);
        const std::size_t c = count < 0 ? static_cast<std::size_t>(-static_cast<int>(count))
                                        : static_cast<std::size_t>(count);
        if (c * perVertex > end - at - 1) {
            kwModelDiagnostic("chunk model: strip runs past its chunk (%zu vertices)", c);
            stripsLeft = 0;
            return false;
        }
        ++at;
        *n = count;
        return true;
    }
    // Vertex v of the strip begun by the last Next.
    const std::uint16_t* Vertex(std::size_t v) const { return w + at + v * perVertex; }
    void Skip(std::size_t count) { at += count * perVertex; }
    // Texture coordinates of a strip vertex: c / 255 (type 65) or (c >> 4) / 255 (type 66).
    void Coordinates(const std::uint16_t* vertex, float* u, float* t) const {
        const auto cu = static_cast<std::int16_t>(vertex[1]);
        const auto cv = static_cast<std::int16_t>(vertex[2]);
        if (type == 65) {
            *u = cu / 255.0f;
            *t = cv / 255.0f;
        } else {
            *u = (cu >> 4) / 255.0f;
            *t = (cv >> 4) / 255.0f;
        }
    }
};

// By reference: the strip loops read the fields they need straight from the
// buffer rather than through a copy of the record.
const KwChunkVertex& KwChunkDrawBufferVertex(std::uint16_t index) {
    static const KwChunkVertex kNone{};
    if (index < kwChunkDrawBufferCount) return kwChunkDrawBuffer[index];
    ++kwChunkDrawCount.skippedVertices;
    return kNone;
}

// A layer group: the first chunk gives the strips, positions, normals,
// colours and layer 0's coordinates; chunk j gives layer j's coordinates for
// the same strip vertices. The group is one device draw.
void KwChunkDrawEmitLayers() {
    KwChunkDrawStateRecord& st = kwChunkDrawState;
    const std::uint32_t layers = st.layerCollected;
    st.layerTotal = 0;
    st.layerCollected = 0;
    if (layers == 0) return;
    ++kwChunkDrawCount.layerGroups;
    kwSetupChunkLayers(layers);
    for (std::uint32_t k = 0; k < layers; ++k)
        kwSetTextureMatrix(static_cast<std::int32_t>(k + 4), 60, static_cast<std::int32_t>(k));

    kwClearVertexAttributes();
    kwSetVertexAttributeFormat(0, 1, 4, 0);
    kwSetVertexAttribute(0, kKwAttrDirect);
    kwSetVertexAttributeFormat(1, 0, 4, 0);
    kwSetVertexAttribute(1, kKwAttrDirect);
    kwSetVertexAttributeFormat(2, 1, 5, 0);
    kwSetVertexAttribute(2, kKwAttrDirect);
    for (std::uint32_t k = 0; k < layers; ++k) {
        kwSetVertexAttributeFormat(static_cast<int>(4 + k), 1, 4, 0);
        kwSetVertexAttribute(static_cast<int>(4 + k), kKwAttrDirect);
    }
    kwUpdateVertexFormat();

    KwChunkDrawStripReader first(st.layers[0]);
    KwChunkDrawStripReader others[kKwChunkMaxLayers - 1];
    for (std::uint32_t k = 1; k < layers; ++k) others[k - 1] = KwChunkDrawStripReader(st.layers[k]);
    bool mismatch = false;
    std::int16_t n = 0;
    while (first.Next(&n)) {
        const std::size_t count = n < 0 ? static_cast<std::size_t>(-static_cast<int>(n)) : static_cast<std::size_t>(n);
        // How many vertices of this strip each other layer has.
        std::size_t layerCount[kKwChunkMaxLayers - 1] = {};
        for (std::uint32_t k = 1; k < layers; ++k) {
            std::int16_t m = 0;
            if (others[k - 1].Next(&m)) {
                layerCount[k - 1] = m < 0 ? static_cast<std::size_t>(-static_cast<int>(m)) : static_cast<std::size_t>(m);
            }
            if (layerCount[k - 1] != count) mismatch = true;
        }
        ++kwChunkDrawCount.strips;
        kwBeginStrip(n);
        for (std::size_t v = 0; v < count; ++v) {
            const std::uint16_t* at = first.Vertex(v);
            const KwChunkVertex& vertex = KwChunkDrawBufferVertex(at[0]);
            float out[7 + 2 * kKwChunkMaxLayers] = {vertex.position.x, vertex.position.y, vertex.position.z,
                                                   vertex.normal.x,   vertex.normal.y,   vertex.normal.z};
            const std::uint32_t colour =
                (st.vertexFlags & kKwChunkVertexHasColour) ? vertex.colour : 0xFFFFFFFFu;
            std::memcpy(&out[6], &colour, sizeof colour);
            first.Coordinates(at, &out[7], &out[8]);
            for (std::uint32_t k = 1; k < layers; ++k) {
                // A member without coordinates (type 64) lends none.
                if (v < layerCount[k - 1] && others[k - 1].type != 64)
                    others[k - 1].Coordinates(others[k - 1].Vertex(v), &out[7 + 2 * k], &out[8 + 2 * k]);
                else
                    out[7 + 2 * k] = out[8 + 2 * k] = 0.0f;
            }
            kwWriteVertex(out);
        }
        first.Skip(count);
        for (std::uint32_t k = 1; k < layers; ++k) others[k - 1].Skip(layerCount[k - 1]);
    }
    if (mismatch) {
        ++kwChunkDrawCount.layerMismatches;
        kwModelDiagnostic("chunk model: the strips of a layer group differ; missing coordinates read 0");
    }
    // The group is drawn before any later chunk changes the stages, the
    // textures or the vertex layout under it.
    kwFlushPrimitiveBatch();
}

// The to-texture variant of a strip chunk: positions only, joined into the
// batch that the list flushes once at its end.
void KwChunkDrawStripsToTexture(const KwChunkPolyChunk& chunk) {
    KwChunkDrawStripReader strips(chunk);
    std::int16_t n = 0;
    while (strips.Next(&n)) {
        const std::size_t count = n < 0 ? static_cast<std::size_t>(-static_cast<int>(n)) : static_cast<std::size_t>(n);
        ++kwChunkDrawCount.strips;
        kwBeginStrip(n);
        for (std::size_t v = 0; v < count; ++v) {
            const KwChunkVertex& vertex = KwChunkDrawBufferVertex(strips.Vertex(v)[0]);
            const float out[3] = {vertex.position.x, vertex.position.y, vertex.position.z};
            kwWriteVertex(out);
        }
        strips.Skip(count);
    }
}

// The strips of one chunk into the batch in the record of the selected
// format, gathered a run at a time so that each run is one copy.
template <class Record>
void KwChunkDrawStripVertices(KwChunkDrawStripReader& strips, bool colours) {
    // A run goes in as one copy only while the batch's stride is the record's.
    const std::size_t kRun = kwCurrentVertexStride() == sizeof(Record) ? 64 : 1;
    Record run[64];
    std::int16_t n = 0;
    while (strips.Next(&n)) {
        const std::size_t count = n < 0 ? static_cast<std::size_t>(-static_cast<int>(n)) : static_cast<std::size_t>(n);
        ++kwChunkDrawCount.strips;
        kwBeginStrip(n);
        std::size_t held = 0;
        for (std::size_t v = 0; v < count; ++v) {
            const std::uint16_t* at = strips.Vertex(v);
            const KwChunkVertex& vertex = KwChunkDrawBufferVertex(at[0]);
            Record& out = run[held];
            out.p[0] = vertex.position.x;
            out.p[1] = vertex.position.y;
            out.p[2] = vertex.position.z;
            out.n[0] = vertex.normal.x;
            out.n[1] = vertex.normal.y;
            out.n[2] = vertex.normal.z;
            if constexpr (!std::is_same_v<Record, KwChunkDrawVertexPN>)
                out.colour = colours ? vertex.colour : 0xFFFFFFFFu;
            if constexpr (std::is_same_v<Record, KwChunkDrawVertexPNCT>) strips.Coordinates(at, &out.uv[0], &out.uv[1]);
            if (++held == kRun) {
                if (kRun == 1) kwWriteVertex(run);
                else kwWriteVertices(run, static_cast<std::uint32_t>(held));
                held = 0;
            }
        }
        if (held) kwWriteVertices(run, static_cast<std::uint32_t>(held));
        strips.Skip(count);
    }
}

void KwChunkDrawStrips(const KwChunkPolyChunk& chunk) {
    if (chunk.size < 3) return;
    ++kwChunkDrawCount.stripChunks;
    KwChunkDrawStateRecord& st = kwChunkDrawState;

    // A chunk inside an open layer group only lends its coordinates.
    if (st.layerTotal != 0) {
        st.layers[st.layerCollected++] = chunk;
        if (st.layerCollected == st.layerTotal) KwChunkDrawEmitLayers();
        return;
    }

    std::uint32_t attributes = chunk.flags;
    if (kwDrawControlFlags & kKwChunkDrawAttrMasks)
        attributes = ((attributes & kwConstantAttrAndMask) | kwConstantAttrOrMask) & 0xFFu;
    // Strips that ignore their own blend take the glow record's lighting and blending.
    if (kwDrawControlFlags & kKwChunkDrawIgnoreBlend) attributes = kwGlowStripAttributes(attributes);
    if (((attributes ^ st.lastAttributes) & 1u) || (st.dirty & 1u) || st.vertexFlags != st.lastVertexFlags) {
        kwSetChunkLighting(attributes);
        st.dirty &= ~1u;
        st.lastVertexFlags = st.vertexFlags;
    }
    st.lastAttributes = attributes;
    // The strip pass word lets a caller draw only the opaque or only the translucent strips.
    if (!kwChunkStripPassAllows(kwChunkForceBlend != 0 || (attributes & 0x88u) != 0)) return;
    kwSetChunkBlendDepth(attributes);

    if (st.toTexture) {
        KwChunkDrawStripsToTexture(chunk);
        return;
    }

    const bool environment = (attributes & 0x40u) != 0;
    const bool hasCoords = chunk.type != 64;
    // Bits 14-15 of the third word open a layer group of that many more
    // strip chunks (textured, not environment-mapped strips only: the others
    // have no coordinates to layer).
    const std::uint32_t more = chunk.words[2] >> 14;
    if (more != 0 && hasCoords && !environment) {
        st.layerTotal = more + 1;
        st.layerCollected = 1;
        st.layers[0] = chunk;
        return;
    }

    int format = 4;
    if (environment) {
        SetTexturedStripConstants();
        if (KwMatrix44* e = kwGetMatrixTableSlot(kKwChunkDrawEnvMatrixCode)) kwUploadTextureMatrix(e, 0, 1);
        if (!hasCoords && EventEnvMapSwitch) kwSetPixelShaderInt(kwreg::kPsCombine0, 3);
        format = 2;
    } else if (!hasCoords) {
        SetUntexturedStripConstants();
    } else {
        SetIdentityTexturedStripConstants();
        format = 11;
    }
    kwSelectVertexFormat(format);

    KwChunkDrawStripReader strips(chunk);
    const bool colours = (st.vertexFlags & kKwChunkVertexHasColour) != 0;
    if (format == 2)
        KwChunkDrawStripVertices<KwChunkDrawVertexPN>(strips, colours);
    else if (format == 4)
        KwChunkDrawStripVertices<KwChunkDrawVertexPNC>(strips, colours);
    else
        KwChunkDrawStripVertices<KwChunkDrawVertexPNCT>(strips, colours);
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

std::uint8_t kwChunkForceBlend = 0;
std::uint8_t kwChunkForceDestination = 0;
std::int32_t EventEnvMapSwitch = 0;

void (*kwChunkLightingHook)(std::uint32_t) = nullptr;

void kwSetChunkLighting(std::uint32_t attributes) {
    // Code that takes the lighting over installs a hook and sets draw-control
    // bit 19; it gets 0 in place of the set-up.
    if ((kwDrawControlFlags & (1u << 19)) && kwChunkLightingHook) {
        kwChunkLightingHook(0);
        return;
    }
    const std::uint32_t vf = kwChunkDrawState.vertexFlags;
    const bool hasNormal = (vf & kKwChunkVertexNoNormal) == 0;
    const bool hasColour = (vf & kKwChunkVertexHasColour) != 0;
    kwSetModelLighting(hasNormal && (attributes & 1u) == 0, hasColour, (attributes & 2u) != 0);
}

namespace {

// The lighting the last kwSetModelLighting left in the channels, and the
// channel writes of the renderer then: while no channel was written since,
// the same lighting again has nothing to send (each mesh set of a model asks
// for it).
struct KwModelLightingMemo {
    bool valid = false;
    bool lit = false, hasColour = false, singleChannel = false;
    std::uint32_t mask = 0;
    std::uint32_t writes = 0;
};
KwModelLightingMemo kwModelLightingMemo;

} // namespace

void kwSetModelLighting(bool lit, bool hasColour, bool singleChannel) {
    const std::uint32_t mask = kwLightTable().mask & 0xFu;
    KwModelLightingMemo& memo = kwModelLightingMemo;
    if (memo.valid && memo.writes == kwShaderLightWrites && memo.lit == lit && memo.hasColour == hasColour &&
        memo.singleChannel == singleChannel && memo.mask == mask)
        return;
    kwSetChannelControl(0, 2, lit ? 1 : 0, 0, hasColour ? 1 : 0, mask, 2);
    const float maskVector[4] = {(mask & 1u) ? 1.0f : 0.0f, (mask & 2u) ? 1.0f : 0.0f, (mask & 4u) ? 1.0f : 0.0f,
                                 (mask & 8u) ? 1.0f : 0.0f};
    const float enable = lit ? 1.0f : 0.0f;
    // The vertex-colour switch makes the vertex colour the material source of
    // the other channels too (alpha included). The register reads 0.0 as
    // "vertex colour", the value kwSetChannelControl gives that source.
    const float source = hasColour ? 0.0f : 1.0f;
    kwSetShaderLight(2, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
    kwSetShaderLight(1, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
    if (!singleChannel) kwSetShaderLight(3, enable, 1.0f, source, maskVector, 1.0f, 1.0f);
    // Only lighting the device holds is remembered.
    memo = {KwRendererInstance && KwRendererInstance->Device(), lit, hasColour, singleChannel, mask,
            kwShaderLightWrites};
}

void kwSetChunkBlendDepth(std::uint32_t attributes) {
    const bool blending = kwChunkForceBlend != 0 || (attributes & 0x88u) != 0;
    // The chunks' own codes are not kept while they are ignored: the context's field decides.
    const std::uint32_t codes =
        (kwDrawControlFlags & kKwChunkDrawIgnoreBlend) ? kwGlowBlendCodes() : kwChunkDrawState.blend;
    const std::int32_t source = static_cast<std::int32_t>((codes >> 3) & 7u);
    const std::int32_t destination = kwChunkForceDestination == 1 ? 3 : static_cast<std::int32_t>(codes & 7u);
    kwSetAlphaBlend(blending ? 1 : 0, source, destination);
    if (!blending) {
        kwSetOpaqueDepthState();
    } else if ((attributes & 0x80u) != 0 || source == 1 || destination == 1) {
        kwSetTranslucentDepthState();
    } else if (kwCurrentTextureSurface() && kwCurrentTextureSurface()->formatWord == 14) {
        // One-bit alpha: cut out by the alpha test and written to depth like an opaque strip.
        kwSetAlphaTestDepthState();
    } else {
        kwSetTranslucentDepthState();
    }
}

KwChunkVertex* kwChunkVertexBuffer() { return kwChunkDrawBuffer; }
std::size_t kwChunkVertexBufferCount() { return kwChunkDrawBufferCount; }

void kwSetChunkVertexStorage(void* storage, std::size_t bytes) {
    const std::size_t count = storage ? bytes / sizeof(KwChunkVertex) : 0;
    if (count == 0) {
        kwChunkDrawBuffer = kwChunkDrawOwnBuffer;
        kwChunkDrawBufferCount = kKwChunkVertexBufferSize;
        return;
    }
    // Vertex records are plain words: they begin their lives in the block.
    auto* records = static_cast<KwChunkVertex*>(storage);
    for (std::size_t i = 0; i < count; ++i) new (&records[i]) KwChunkVertex{};
    kwChunkDrawBuffer = records;
    kwChunkDrawBufferCount = count;
}
KwChunkDrawCounters& kwChunkDrawCounters() { return kwChunkDrawCount; }

void SetUntexturedStripConstants() {
    KwChunkDrawSetFloat(0, kwreg::kVsStageCount, 0.0f);
    KwChunkDrawSetFloat(1, kwreg::kPsCombine0, 4.0f);
}

void SetIdentityTexturedStripConstants() {
    // The textured constants upload texture matrix 0 as the renderer keeps
    // it: a kept matrix that already is the identity needs no new copy.
    const KwRenderer* r = KwRendererInstance;
    const KwMatrix44& identity = kwIdentityMatrix4x4();
    if (!r || !KwChunkDrawSameMatrix(r->textureMatrices[0], identity)) kwUploadTextureMatrix(&identity, 0, 2);
    SetTexturedStripConstants();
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
    kwCurrentTextureContext->textureList = list;
    return 1;
}

KwTexList* kwCurrentTextureList() { return kwCurrentTextureContext->textureList; }

KwTexSurface* kwCurrentTextureSurface() { return kwCurrentTextureContext->texture; }

int kwSetTextureIndex(std::int32_t index) {
    KwTextureContext& ctx = *kwCurrentTextureContext;
    const KwTexList* list = ctx.textureList;
    ctx.textureIndex = static_cast<std::uint32_t>(index);
    ctx.texture = nullptr;
    ctx.globalIndex = -1;
    if (!list || !list->textures || index < 0 || static_cast<std::uint32_t>(index) >= list->count) return 1;
    const KwTexMemEntry* entry = list->textures[index].memEntry;
    if (!entry || !entry->surface) return 1;
    ctx.texture = entry->surface;
    ctx.globalIndex = entry->surface->globalIndex;
    return 1;
}

namespace {

// Binds entry `index` of the current list at `sampler`; the surface, or null
// when the index lies beyond the list or the entry has no loaded texture.
KwTexSurface* KwChunkDrawBindEntry(std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU, std::int32_t filter,
                                   std::uint32_t sampler) {
    KwTexList* list = kwCurrentTextureContext->textureList;
    if (!list || !list->textures || index >= list->count) return nullptr;
    KwTexMemEntry* entry = list->textures[index].memEntry;
    if (!entry || !entry->surface || !entry->surface->texture) return nullptr;
    KwTexSurface* surface = entry->surface;
    KwTexDesc desc{};
    kwInitTextureDesc(&desc, surface->texture, wrapU, wrapV, (surface->flags & 0x80000000u) ? 1 : 0);
    const std::int32_t code = filter == 8 ? 255 : filter;
    kwSetTextureDescFilter(&desc, code, code);
    desc.paletteBank = (surface->flags & 0x8000u) ? entry->word2 : -1;
    kwBindTextureSampler(&desc, sampler);
    return surface;
}

} // namespace

bool kwBindTextureByIndex(std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU, std::int32_t filter) {
    KwTexSurface* surface = KwChunkDrawBindEntry(index, wrapV, wrapU, filter, 0);
    kwCurrentTextureContext->texture = surface;
    return surface != nullptr;
}

bool kwSetChunkLayerTexture(std::uint32_t stage, std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU) {
    if (stage >= kKwChunkMaxLayers) return false;
    if (stage == 0) return kwBindTextureByIndex(index, wrapV, wrapU, 8);
    return KwChunkDrawBindEntry(index, wrapV, wrapU, 8, stage) != nullptr;
}

void kwSetupChunkLayers(std::uint32_t layers) {
    if (layers < 1) layers = 1;
    if (layers > kKwChunkMaxLayers) layers = kKwChunkMaxLayers;
    KwChunkDrawSetFloat(0, kwreg::kVsStageCount, static_cast<float>(layers));
    for (std::uint32_t k = 0; k < layers; ++k) {
        // Layer 0 is laid down as it is; every further layer over the ones before it.
        KwChunkDrawSetFloat(1, kwreg::kPsCombine0 + k, k == 0 ? 0.0f : 1.0f);
        // Layer k reads coordinate set k through the renderer's texture matrix k.
        KwRenderer* r = KwRendererInstance;
        if (r && r->Device()) {
            r->Device()->SetConstantMatrix(0, kwreg::kTexMatrix0 + 4 * k, r->textureMatrices[k].m);
            r->Device()->SetConstantMatrix(1, kwreg::kTexMatrix0 + 4 * k, r->textureMatrices[k].m);
        }
    }
}

void kwResetChunkDrawState() {
    KwChunkDrawStateRecord& st = kwChunkDrawState;
    st.vertexFlags = 0;
    st.lastVertexFlags = 0;
    st.lastAttributes = 0;
    st.dirty = ~0u;
    st.blend = 0;
    kwCurrentTextureContext->texture = nullptr;
    st.slots = KwChunkCacheSlots{};
    st.layerTotal = 0;
    st.layerCollected = 0;
    st.toTexture = false;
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
    KwChunkDrawStateRecord& st = kwChunkDrawState;
    st.toTexture = kwRenderToTexture != 0;
    if (model->vertexList) {
        const int flags =
            st.toTexture
                ? kwLoadChunkVerticesToTexture(model->vertexList, model->vertexWords, kwGetCurrentMatrix(),
                                               kwChunkDrawBuffer, kwChunkDrawBufferCount)
                : kwLoadChunkVertices(model->vertexList, model->vertexWords, kwGetCurrentMatrix(), kwChunkDrawBuffer,
                                      kwChunkDrawBufferCount);
        if (flags >= 0) st.vertexFlags = static_cast<std::uint32_t>(flags);
    }
    if (st.toTexture) {
        // Positions only: the batch carries no colour, normal or coordinates.
        st.vertexFlags = kKwChunkVertexNoNormal;
        SetUntexturedStripConstants();
        kwSelectVertexFormat(1);
    }
    if (model->polygonList)
        kwWalkChunkPolygonList(model->polygonList, model->polygonWords, &st.slots, KwChunkDrawVisit, nullptr);
    if (st.layerTotal != 0) {
        // The list ended inside a layer group: draw the layers it has.
        kwModelDiagnostic("chunk model: a layer group of %u strip chunks ends after %u", st.layerTotal,
                          st.layerCollected);
        KwChunkDrawEmitLayers();
    }
    if (st.toTexture) kwFlushPrimitiveBatch();
    st.toTexture = false;
    return 0;
}

int kwDrawChunkModel(KwModel* model) {
    kwDrawChunkModelResetCulled(model);
    return 0;
}

std::uint32_t kwApplyConstantMaterialColor(std::uint32_t argb) {
    if ((kwDrawControlFlags & (kKwChunkDrawGlobalColour | kKwChunkDrawAddColour)) == 0) return argb;
    // A colour word's floats come in byte order (alpha, blue, green, red);
    // the constant colour is kept as alpha, red, green, blue.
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
    std::uint8_t bytes[4];
    kwColorFloatsToArgb(colour, bytes);
    std::memcpy(&argb, bytes, sizeof argb);
    return argb;
}

void SetConstantMaterialColor(float alpha, float red, float green, float blue) {
    kwConstantMaterialColour[0] = alpha;
    kwConstantMaterialColour[1] = red;
    kwConstantMaterialColour[2] = green;
    kwConstantMaterialColour[3] = blue;
}
