// Console-format models: parameter cache and handlers, vertex attributes, the
// mesh lists, single-model draws, the ten-model queue and the tree walk.
#include "graphics/kw/KwGcModel.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstring>

// Draws console-format models, whose meshes pair typed state parameters with a display list. A
// cache keeps the last value of each parameter type, so a handler runs only for changed or forced
// bits, and state carries over from one mesh to the next until the cache is reset. A model can be
// drawn at once with the current matrix, or queued with its matrix kept in the matrix table until
// a flush draws the batch. The tree walk pushes node transforms and hands each visible model to a
// callback, which for whole objects is the queue. The cache has to be reset before a run of
// models, since other drawing changes device state without updating it.
std::uint32_t kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
KwGcParamHooks kwGcParamHooks = {nullptr, nullptr, nullptr};
KwGcHookBase kwGcHookBase = {0, 0, 0};

namespace {

// This is the code a type 10 parameter with selector 4 produces (30 + 3 * 4 = 42). Queue world
// codes run 0, 3, ... 27 for ten models, so they stay below the texture matrix codes that start at
// 30.
constexpr std::int32_t kKwGcEnvMatrixCode = 42;
// The depth limit only counts nesting, so a sibling chain that loops back on itself is stopped by
// this count of 1,048,576 nodes.
constexpr std::uint32_t kKwGcVisitLimit = 1u << 20;

KwGcParamState kwGcState = {};
KwGcDrawCounters kwGcCounters = {};

// An entry holds only the table code of its world matrix. The slot and the model, which is not
// owned, must both stay valid until the flush.
struct KwGcQueueEntry {
    KwGcModel* model;
    std::int32_t worldCode;
    KwMatrix44 environment;
};
KwGcQueueEntry kwGcQueue[kKwGcQueueSize];
std::uint32_t kwGcQueueLength = 0;
KwGcModelDraw kwGcQueueDraw = kwDrawGcMeshLists;

KwMatrix kwGcBaseMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

// The value goes into the first component and the other three become 0. Without a device nothing
// is written, yet the parameter cache has already recorded the value as applied.
void kwGcSetFloat(std::uint32_t stage, std::uint32_t reg, float value) {
    if (!KwRendererInstance || !KwRendererInstance->Device()) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    KwRendererInstance->Device()->SetConstantFloats(stage, reg, v, 1);
}

// The environment-mapping matrix: a view-space normal n to 0.5 - 0.5 n. The
// programs take the view-space normal (the normal matrix of the world upload
// already applied), so the console's product T x S x N reaches the texture
// coordinates as T x S here.
KwMatrix44 kwGcEnvironmentMatrix() {
    KwMatrix44 m{};
    // The offsets sit in elements 12 and 13, the row-vector layout. A normal x of -1 gives 1, 0
    // gives 0.5 and 1 gives 0; the third and fourth outputs are a constant 1.
    m.m[0] = -0.5f;
    m.m[5] = -0.5f;
    m.m[12] = 0.5f;
    m.m[13] = 0.5f;
    m.m[14] = 1.0f;
    m.m[15] = 1.0f;
    return m;
}

// Elements of an attribute array of `bytes`-sized elements: the smaller of
// its count and its byte size when both are given.
std::uint32_t kwGcAttrElements(const KwGcVertexAttr& a, std::uint32_t bytes) {
    // Division drops a partial last element: 100 bytes of 12-byte elements give 8. With a count of
    // 20 the result is still 8, and with both fields 0 it is 0.
    const std::uint32_t bySize = a.size / bytes;
    if (a.count == 0) return bySize;
    if (a.size == 0) return a.count;
    return a.count < bySize ? a.count : bySize;
}

// ---- Parameter handlers ----------------------------------------------------------------

void kwGcVertexFormat(std::uint32_t value, std::uint32_t) {
    const std::uint32_t attribute = (value >> 16) & 0xFFu;
    // Attributes 9 to 20 map to format slots 0 to 11; others are ignored.
    if (attribute < 9 || attribute > 20) return;
    kwSetVertexAttributeFormat(static_cast<int>(attribute - 9), (value >> 12) & 0xFu, (value >> 8) & 0xFu,
                               value & 0x1Fu);
}

void kwGcIndexFormats(std::uint32_t value, std::uint32_t) {
    // Position, normal, colour 0 and texture coordinates 0: the slots the
    // display-list interpreter reads.
    kwSetVertexAttribute(0, static_cast<std::int32_t>((value >> 2) & 3u));
    kwSetVertexAttribute(1, static_cast<std::int32_t>((value >> 4) & 3u));
    kwSetVertexAttribute(2, static_cast<std::int32_t>((value >> 6) & 3u));
    // Slot n takes its two bits at position 2n + 2, so slot 4 starts at bit 10 and the bits of
    // slot 3 are passed over.
    kwSetVertexAttribute(4, static_cast<std::int32_t>((value >> 10) & 3u));
}

// One word carries three independent groups, and the changed mask decides which are applied. A
// change from 0x13 to 0x23 gives 0x30, which touches only the coordinate count in bits 4-7.
void kwGcLighting(std::uint32_t value, std::uint32_t changed) {
    const std::int32_t channels = static_cast<std::int32_t>(value & 3u);
    const std::int32_t coords = static_cast<std::int32_t>((value >> 4) & 0xFu);
    const std::int32_t stages = static_cast<std::int32_t>((value >> 16) & 0xFu);
    // While draw-control bit 19 is set an installed hook replaces the device
    // call and gets the count with what the earlier hook users took added.
    const bool hooked = (kwDrawControlFlags & kKwDrawGcHooks) != 0;
    // The mask covers the channel count in bits 0-1 and the switches in bits 8, 11 and 12.
    if (changed & 0x1903u) {
        // A set hook flag with no hook installed still takes the device path.
        if (hooked && kwGcParamHooks.channels) {
            const std::int32_t total = channels + kwGcHookBase.channels;
            kwGcParamHooks.channels(total, value);
            kwGcState.channelCounts[0] = total;
        } else {
            // Bit 8 is inverted: when set it turns lighting off for the channel.
            const std::int32_t enable = (value & 0x100u) ? 0 : 1;
            const std::int32_t ambient = (value >> 12) & 1u;
            const std::int32_t material = (value >> 11) & 1u;
            // The light mask is sampled here, so a later change of it reaches the channels through
            // this handler only when the channel bits change or are forced again.
            const std::uint32_t mask = kwLightTable().mask & 0xFu;
            for (std::int32_t k = 0; k < channels; ++k) {
                // Each channel also sets control k + 2 with lighting disabled; one channel writes
                // controls 0 and 2.
                kwSetChannelControl(k, 2, enable, ambient, material, mask, 2);
                kwSetChannelControl(k + 2, 2, 0, ambient, material, mask, 2);
            }
        }
    }
    if (changed & 0xF0u) {
        if (hooked && kwGcParamHooks.texCoords) {
            const std::int32_t total = coords + kwGcHookBase.texCoords;
            kwGcParamHooks.texCoords(total);
            kwGcState.channelCounts[1] = total;
        } else {
            kwGcSetFloat(0, kwreg::kVsStageCount, static_cast<float>(coords));
        }
    }
    // The stage count only matters to the hooks.
    if ((changed & 0xF0000u) && hooked && kwGcParamHooks.stages) kwGcParamHooks.stages(stages + kwGcHookBase.stages);
}

// The word 0x6500 gives destination 5, source 4 and kind 1, so blending is on. Kind 0 turns it
// off, but the two codes are still passed along. The translucent mesh path reads the same fields
// back from the cache.
void kwGcBlend(std::uint32_t value, std::uint32_t) {
    const std::int32_t destination = static_cast<std::int32_t>((value >> 8) & 7u);
    const std::int32_t source = static_cast<std::int32_t>((value >> 11) & 7u);
    const std::uint32_t kind = (value >> 14) & 3u;
    kwSetAlphaBlend(kind != 0 ? 1 : 0, source, destination);
}

void kwGcMaterialColour(std::uint32_t value, std::uint32_t) { kwSetMaterialColor(0, kwApplyConstantMaterialColor(value)); }

void kwGcColour1(std::uint32_t value, std::uint32_t) { kwGcState.colours[0] = value; }
void kwGcColour2(std::uint32_t value, std::uint32_t) { kwGcState.colours[1] = value; }

// V wrap sits below U wrap in the word, and bit 15 is unused. For example 0x42007 is texture 7,
// filter 1, wrap V 0 and wrap U 1.
void kwGcTexture(std::uint32_t value, std::uint32_t) {
    const std::uint32_t index = value & 0x1FFFu;
    const std::int32_t filter = static_cast<std::int32_t>((value >> 13) & 3u);
    const std::int32_t wrapV = static_cast<std::int32_t>((value >> 16) & 3u);
    const std::int32_t wrapU = static_cast<std::int32_t>((value >> 18) & 3u);
    kwBindTextureByIndex(index, wrapV, wrapU, filter);
}

// The word 0x2130 reads source 3, matrix 1 and set 2: combine register 2 gets 0, and texture
// matrix 1 goes to the registers starting 8 past the first. Source 8 writes 4 instead of 0.
void kwGcTexGen(std::uint32_t value, std::uint32_t) {
    const std::uint32_t source = (value >> 4) & 0xFu;
    const std::uint32_t matrix = (value >> 8) & 0xFu;
    const std::uint32_t set = (value >> 12) & 0xFu;
    if (set >= static_cast<std::uint32_t>(kKwTexMatrixSlots)) return;
    kwGcSetFloat(1, kwreg::kPsCombine0 + set, source == 8 ? 4.0f : 0.0f);
    // Stage 0 reads texture coordinates when its source is a coordinate set;
    // an environment matrix (type 10) that follows chooses the normal instead.
    if (set == 0 && source < 8) kwGcSetFloat(0, kwreg::kVsTexGenKind, 2.5f);
    // An out-of-range matrix number leaves the set's earlier matrix in the registers, while the
    // source constants above have already been written.
    if (matrix >= static_cast<std::uint32_t>(kKwTexMatrixSlots)) return;
    KwRenderer* r = KwRendererInstance;
    if (!r || !r->Device()) return;
    const std::uint32_t reg = kwreg::kTexMatrix0 + 4u * set;
    // Both shader stages get the matrix, at the same register number.
    r->Device()->SetConstantMatrix(0, reg, r->textureMatrices[matrix].m);
    r->Device()->SetConstantMatrix(1, reg, r->textureMatrices[matrix].m);
}

// Selectors 0 to 15 become matrix codes 30 to 75 in steps of 3, matching the spacing of the
// queue's world codes.
void kwGcTexMatrix(std::uint32_t value, std::uint32_t) {
    const std::int32_t selector = static_cast<std::int32_t>(value & 0xFu);
    const std::int32_t kind = static_cast<std::int32_t>((value >> 4) & 0xFFu);
    kwSetTextureMatrix(kind, 30 + 3 * selector);
}

using KwGcHandler = void (*)(std::uint32_t value, std::uint32_t changed);
// Type 3 has no handler.
const KwGcHandler kwGcHandlers[kKwGcParamTypes] = {
    kwGcVertexFormat, kwGcIndexFormats, kwGcLighting, nullptr,     kwGcBlend,    kwGcMaterialColour,
    kwGcColour1,      kwGcColour2,      kwGcTexture,  kwGcTexGen,  kwGcTexMatrix,
};

// ---- Mesh lists ------------------------------------------------------------------------

void kwGcDrawList(KwGcMesh& mesh) {
    // Runs after the mesh's parameters, because types 0 and 1 may have changed the layout the
    // display list is read with.
    kwUpdateVertexFormat();
    if (!mesh.displayList || mesh.displayListSize == 0) return;
    // Id 0 means not registered, so the first cached draw registers the list and keeps the id in
    // the mesh. With caching off the list is drawn under id 0 and an id already held is left for
    // later.
    if (mesh.displayListId == 0 && kwDisplayListCaching()) mesh.displayListId = kwRegisterDisplayList();
    kwDrawDisplayList(kwDisplayListCaching() ? mesh.displayListId : 0, mesh.displayList, mesh.displayListSize);
}

// Chooses the depth state from the cached blend word after applying the parameters, so a mesh
// without a type 4 entry follows the blend of the mesh before it. Blend code 1 on either side wins
// over the texture test: source 4 and destination 5 with a format 14 texture use the alpha-test
// state, while source 1 with the same texture does not.
void kwGcDrawTranslucentMesh(KwGcMesh& mesh) {
    kwApplyGcMeshParams(&mesh);
    const std::uint32_t blend = kwGcState.values[4];
    const std::uint32_t destination = (blend >> 8) & 7u;
    const std::uint32_t source = (blend >> 11) & 7u;
    if (source == 1 || destination == 1) {
        kwSetTranslucentDepthState();
    } else if (kwCurrentTextureSurface() && kwCurrentTextureSurface()->formatWord == 14) {
        kwSetAlphaTestDepthState();
        ++kwGcCounters.alphaTestedMeshes;
    } else {
        kwSetTranslucentDepthState();
    }
    ++kwGcCounters.translucentMeshes;
    kwGcDrawList(mesh);
}

// The walk of kwWalkGcObjectTree.
struct KwGcWalk {
    KwGcModelVisit visit;
    std::uint32_t visits = 0;
    const char* error = nullptr;
};

// Siblings are looped over and only children recurse, so long chains do not use up the depth
// limit. False stops the whole walk, with the reason left in the walk record.
bool kwGcWalkChain(KwGcWalk& walk, KwObject* node, int depth) {
    if (depth > kKwObjectTreeDepthLimit) {
        walk.error = "object tree nests too deep";
        return false;
    }
    for (; node; node = node->sibling) {
        if (++walk.visits > kKwGcVisitLimit) {
            walk.error = "object tree visits too many nodes";
            return false;
        }
        // The flags are copied before the visit, so a callback that changes them does not alter
        // how this node's children are treated.
        const std::uint32_t flags = node->flags;
        const bool pushed = kwPushObjectNodeTransform(node, &kwGcBaseMatrix);
        // A hidden node loses only its own model; its children are still walked unless the
        // skip-children flag is set too.
        if (!(flags & kKwObjectHidden) && kwNodeConsoleModel(node) && walk.visit)
            walk.visit(static_cast<KwGcModel*>(node->model));
        bool ok = true;
        if (!(flags & kKwObjectSkipChildren) && node->child) ok = kwGcWalkChain(walk, node->child, depth + 1);
        // The pop comes before the error return, so the matrix stack is balanced even when the
        // walk is cut short.
        if (pushed) kwPopMatrixStack();
        if (!ok) return false;
    }
    return true;
}

} // namespace

// ---- Parameters ------------------------------------------------------------------------------

const KwGcParamState& kwGcParamState() { return kwGcState; }
KwGcDrawCounters& kwGcDrawCounters() { return kwGcCounters; }
void kwResetGcDrawCounters() { kwGcCounters = KwGcDrawCounters{}; }

// Forcing every bit makes the first parameter of each type run its handler even if its value is 0,
// which a plain comparison with the cleared cache would miss.
void kwResetGcParamCache() {
    for (std::uint32_t t = 0; t < kKwGcParamTypes; ++t) {
        kwGcState.values[t] = 0;
        kwGcState.forced[t] = ~0u;
    }
    kwGcState.drawControl = kwDrawControlFlags;
    kwCurrentTextureContext->texture = nullptr;
    // Every mesh list states its layout through types 0 and 1, which the
    // reset forces to be applied again; slots other code enabled go.
    kwClearVertexAttributes();
    kwSetShaderMode(1);
}

// Applies the parameters in list order; several handlers depend on it, such as type 10 overriding
// the choice made by type 9.
void kwApplyGcMeshParams(const KwGcMesh* mesh) {
    if (!mesh || !mesh->params) return;
    for (std::uint32_t i = 0; i < mesh->paramCount; ++i) {
        const KwGcParam& p = mesh->params[i];
        // This check also keeps the type from indexing past the cache and handler arrays.
        if (p.type >= kKwGcParamTypes) {
            // No handler exists beyond type 10: the parameter is skipped.
            ++kwGcCounters.ignoredParams;
            continue;
        }
        const std::uint32_t changed = (kwGcState.values[p.type] ^ p.value) | kwGcState.forced[p.type];
        // The cache is updated before the handler lookup, so type 3 values are recorded although
        // nothing runs for them.
        kwGcState.values[p.type] = p.value;
        kwGcState.forced[p.type] = 0;
        if (changed == 0 || !kwGcHandlers[p.type]) continue;
        ++kwGcCounters.handlerRuns[p.type];
        kwGcHandlers[p.type](p.value, changed);
    }
}

void kwSetGcVertexAttributes(KwGcVertexAttr* attributes, std::uint32_t entries) {
    // Clearing first keeps a model that lacks an attribute from reading the previous model's
    // array. A null list therefore leaves no arrays set.
    kwClearVertexArrays();
    kwGcState.translucentColours = false;
    if (!attributes) return;
    // A given entry count bounds the walk; with 0 the list must supply its own end entry, and the
    // limit only stops a runaway read.
    const std::uint32_t limit = entries ? entries : kKwGcAttrWalkLimit;
    std::uint32_t i = 0;
    for (; i < limit && attributes[i].type != kKwGcAttrEnd; ++i) {
        KwGcVertexAttr& a = attributes[i];
        switch (a.type) {
        case kKwGcAttrPosition: kwSetVertexArray(kKwArrayPosition, a.data, 12, kwGcAttrElements(a, 12)); break;
        case kKwGcAttrNormal: kwSetVertexArray(kKwArrayNormal, a.data, 12, kwGcAttrElements(a, 12)); break;
        case kKwGcAttrTexCoord0: kwSetVertexArray(kKwArrayTexCoord, a.data, 4, kwGcAttrElements(a, 4)); break;
        case kKwGcAttrColour0: {
            const std::uint32_t colours = kwGcAttrElements(a, 4);
            kwSetVertexArray(kKwArrayColor, a.data, 4, colours);
            // The scan result is kept in the attribute's own flags, so it runs once per colour
            // array. Code that edits the colours afterwards must clear the scanned and translucent
            // flags, or the old answer stays.
            if (!(a.flags & kKwGcAttrScanned)) {
                ++kwGcCounters.colourScans;
                const auto* bytes = static_cast<const std::uint8_t*>(a.data);
                bool translucent = false;
                for (std::uint32_t c = 0; bytes && c < colours; ++c) {
                    std::uint32_t rgba;
                    std::memcpy(&rgba, bytes + 4u * c, 4);
                    // Alpha is the low byte of the word: 0x112233FF is opaque, 0x11223380 is
                    // translucent. One such colour marks the whole array.
                    if ((rgba & 0xFFu) < 255u) {
                        translucent = true;
                        break;
                    }
                }
                if (translucent) a.flags |= kKwGcAttrTranslucent;
                a.flags |= kKwGcAttrScanned;
            }
            if (a.flags & kKwGcAttrTranslucent) kwGcState.translucentColours = true;
            break;
        }
        default: break;  // matrix indices, colour 1 and further coordinate sets: no array to read
        }
    }
    if (i == limit && entries == 0) {
        // Each occurrence is counted, but only the first after a counter reset is reported.
        if (kwGcCounters.unendedAttributes++ == 0)
            kwModelDiagnostic("GC model: attribute list without its end entry, read %u entries", limit);
    }
}

// ---- Mesh lists and models -----------------------------------------------------------------

int kwDrawGcMeshLists(KwGcModel* model) {
    if (!model) return 0;
    // Hooks and device calls receive different totals, so a flip of the hook flag makes the cached
    // lighting word stale. The forced mask 0xF00F3 covers the channel, coordinate and stage
    // counts, which sends the next type 2 parameter through all three groups.
    if ((kwDrawControlFlags ^ kwGcState.drawControl) & kKwDrawGcHooks) {
        kwGcState.forced[2] |= 0xF00F3u;
        kwGcState.channelCounts[0] = -1;
        kwGcState.channelCounts[1] = -1;
        kwGcState.drawControl = kwDrawControlFlags;
    }
    kwSetGcVertexAttributes(model->attributes, model->attributeEntries);
    kwRunPointLightCallbacks();
    if ((kwGcDrawParts & kKwGcPartsOpaque) && model->opaqueMeshes) {
        for (std::uint32_t i = 0; i < model->opaqueCount; ++i) {
            KwGcMesh& mesh = model->opaqueMeshes[i];
            kwApplyGcMeshParams(&mesh);
            // The depth state is set again for every mesh, after its parameters.
            kwSetOpaqueDepthState();
            ++kwGcCounters.opaqueMeshes;
            kwGcDrawList(mesh);
        }
    }
    if ((kwGcDrawParts & kKwGcPartsTranslucent) && model->translucentMeshes) {
        for (std::uint32_t i = 0; i < model->translucentCount; ++i) kwGcDrawTranslucentMesh(model->translucentMeshes[i]);
    }
    return 0;
}

int kwIsGcModelOutsideView(const KwGcModel* model) {
    return model ? kwIsSphereOutsideCurrentView(&model->centre, model->radius) : 0;
}

// Returns 1 only when the model was culled, and 0 when it was drawn or null. A model with radius 0
// or less is never culled.
int kwDrawGcModel(KwGcModel* model) {
    if (!model) return 0;
    if ((kwDrawControlFlags & kKwDrawViewCulling) && model->radius > 0.0f && kwIsGcModelOutsideView(model)) return 1;
    kwSetWorldMatrix(kwGetCurrentMatrix(), 0);
    if (KwMatrix44* e = kwGetMatrixTableSlot(kKwGcEnvMatrixCode)) *e = kwGcEnvironmentMatrix();
    kwDrawControlFlags &= ~kKwDrawEnvBuilt;
    // The world and environment matrices are in place before the reset, and the reset comes before
    // any parameter is applied.
    kwResetGcParamCache();
    return kwDrawGcMeshLists(model);
}

void kwReleaseGcModelLists(KwGcModel* model) {
    if (!model) return;
    for (KwGcMesh* list : {model->opaqueMeshes, model->translucentMeshes}) {
        const std::uint32_t count = list == model->opaqueMeshes ? model->opaqueCount : model->translucentCount;
        for (std::uint32_t i = 0; list && i < count; ++i) {
            if (list[i].displayListId != 0) kwReleaseDisplayList(list[i].displayListId);
            // Back to 0, so a second release does nothing and a later cached draw registers the
            // list afresh.
            list[i].displayListId = 0;
        }
    }
}

// ---- Queue ------------------------------------------------------------------------------------

void kwSetGcQueueDrawFunction(KwGcModelDraw draw) { kwGcQueueDraw = draw ? draw : kwDrawGcMeshLists; }
std::uint32_t kwGcModelQueueCount() { return kwGcQueueLength; }
void kwClearGcModelQueue() { kwGcQueueLength = 0; }

// Stores the current matrix under code 3 * i, so the third model uses code 6. No view culling is
// done here. Filling the last entry flushes at once, which is why the index is always in range on
// entry.
void kwQueueGcModel(KwGcModel* model) {
    if (!model) return;
    const std::uint32_t i = kwGcQueueLength;
    KwGcQueueEntry& entry = kwGcQueue[i];
    entry.model = model;
    entry.worldCode = static_cast<std::int32_t>(3 * i);
    kwSetWorldMatrix(kwGetCurrentMatrix(), entry.worldCode);
    entry.environment = kwGcEnvironmentMatrix();
    kwGcQueueLength = i + 1;
    if (kwGcQueueLength >= kKwGcQueueSize) kwFlushGcModelQueue(kwGcQueueLength);
}

// Draws the first count entries and then empties the whole queue, so entries past a smaller count
// are dropped. The parameter cache is not reset between models. The draw function must not queue
// models, because the length is cleared only after the loop.
void kwFlushGcModelQueue(std::uint32_t count) {
    if (count > kwGcQueueLength) count = kwGcQueueLength;
    for (std::uint32_t i = 0; i < count; ++i) {
        const KwGcQueueEntry& entry = kwGcQueue[i];
        if (const KwMatrix44* world = kwGetMatrixTableSlot(entry.worldCode)) kwUploadWorldMatrix(world);
        if (KwMatrix44* e = kwGetMatrixTableSlot(kKwGcEnvMatrixCode)) *e = entry.environment;
        kwGcQueueDraw(entry.model);
    }
    kwGcQueueLength = 0;
    kwDrawControlFlags &= ~kKwDrawEnvBuilt;
    // Leaves the device on the matrix in slot 0 instead of that of the last model drawn.
    if (const KwMatrix44* world = kwGetMatrixTableSlot(0)) kwUploadWorldMatrix(world);
}

// ---- Object trees ------------------------------------------------------------------------------

int kwWalkGcObjectTree(KwObject* root, KwGcModelVisit visit) {
    KwGcWalk walk{visit};
    if (kwGcWalkChain(walk, root, 0)) return 0;
    kwModelDiagnostic("GC object tree walk stopped: %s", walk.error);
    return -1;
}

void kwUseSavedBaseRotationGc() { kwUseBaseRotation(kwGcBaseMatrix); }

// With 23 models the queue flushes itself after 10 and 20, and the last call draws the remaining
// 3. Models left queued from earlier are discarded first, and a walk that stops early still draws
// what it had queued.
void kwDrawGcObject(KwObject* root) {
    kwResetGcParamCache();
    kwClearGcModelQueue();
    kwWalkGcObjectTree(root, kwQueueGcModel);
    kwFlushGcModelQueue(kwGcModelQueueCount());
}
