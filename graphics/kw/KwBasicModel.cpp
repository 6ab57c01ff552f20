// Basic models: drawing through the batch with the shading registers the
// chunk strips use (SHADING.md), and the bounding spheres of any node's model.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"

#include <type_traits>

namespace {

constexpr std::uint32_t kKwBasicDrawViewCulling = 1u << 8;
// Source alpha over inverse source alpha: the blend of a translucent material.
constexpr std::int32_t kKwBasicBlendSource = 4;
constexpr std::int32_t kKwBasicBlendDestination = 5;

KwBasicDrawCounters kwBasicDrawCount;

// Batch records of the standard formats 4 (position, normal, colour) and 11
// (the same with texture coordinates), as the chunk strips write them.
struct KwBasicDrawVertex {
    float p[3];
    float n[3];
    std::uint32_t colour;
    float uv[2];
};
// Format 4's record: the first 28 bytes of the textured one.
struct KwBasicDrawVertexPNC {
    float p[3];
    float n[3];
    std::uint32_t colour;
};
static_assert(sizeof(KwBasicDrawVertex) == 36 && sizeof(KwBasicDrawVertexPNC) == 28);
constexpr int kKwBasicFormatUntextured = 4;
constexpr int kKwBasicFormatTextured = 11;

// Per-index entries of a set: what the walk counts for its last polygon.
std::uint32_t KwBasicDrawEntries(const KwBasicMeshSet& set) {
    std::uint32_t entries = 0;
    kwForEachBasicPolygon(set, [&](const KwBasicPolygon& p) {
        entries = p.first + p.count;
        return true;
    });
    return entries;
}

bool KwBasicDrawTranslucent(const KwBasicMeshSet& set, std::uint32_t materialColour) {
    if (!set.colours) return (materialColour >> 24) < 0xFFu;
    const std::uint32_t entries = KwBasicDrawEntries(set);
    for (std::uint32_t i = 0; i < entries; ++i)
        if ((set.colours[i] >> 24) < 0xFFu) return true;
    return false;
}

// The set's polygons into the batch, each a strip whose vertices go in as
// one copy while the batch's stride is the record's.
template <class Record>
void KwBasicDrawPolygons(const KwBasicModel& model, const KwBasicMeshSet& set, bool vertexColours) {
    const auto points = static_cast<std::uint32_t>(model.pointCount > 0 ? model.pointCount : 0);
    const bool bulk = kwCurrentVertexStride() == sizeof(Record);
    constexpr std::uint32_t kRun = 32;
    Record run[kRun];
    kwForEachBasicPolygon(set, [&](const KwBasicPolygon& polygon) {
        if (polygon.count < 3) return true;
        for (std::uint32_t v = 0; v < polygon.count; ++v) {
            if (polygon.indices[v] >= points) {
                ++kwBasicDrawCount.skippedPolygons;
                return true;
            }
        }
        ++kwBasicDrawCount.polygons;
        const auto n = static_cast<std::int16_t>(polygon.count);
        kwBeginStrip(polygon.reversed ? static_cast<std::int16_t>(-n) : n);
        std::uint32_t held = 0;
        for (std::uint32_t v = 0; v < polygon.count; ++v) {
            const std::uint16_t index = polygon.indices[v];
            const std::uint32_t entry = polygon.first + v;
            const KwVector& p = model.points[index];
            const KwVector normal = model.normals ? model.normals[index] : KwVector{0.0f, 0.0f, 0.0f};
            Record& out = run[held];
            out.p[0] = p.x;
            out.p[1] = p.y;
            out.p[2] = p.z;
            out.n[0] = normal.x;
            out.n[1] = normal.y;
            out.n[2] = normal.z;
            out.colour = vertexColours ? set.colours[entry] : 0xFFFFFFFFu;
            if constexpr (std::is_same_v<Record, KwBasicDrawVertex>) {
                out.uv[0] = set.uvs[entry].u / 255.0f;
                out.uv[1] = set.uvs[entry].v / 255.0f;
            }
            if (!bulk) {
                kwWriteVertex(&out);
            } else if (++held == kRun) {
                kwWriteVertices(run, held);
                held = 0;
            }
        }
        if (held) kwWriteVertices(run, held);
        return true;
    });
}

void KwBasicDrawMeshSet(const KwBasicModel& model, const KwBasicMeshSet& set) {
    ++kwBasicDrawCount.meshSets;
    const KwBasicMaterial* material = kwBasicMeshSetMaterial(model, set);
    const std::uint32_t diffuse = material ? material->diffuse : 0xFFFFFFFFu;
    const bool vertexColours = set.colours != nullptr;

    bool textured = false;
    if (set.uvs && material)
        textured = kwBindTextureByIndex(material->texture & kKwBasicTextureIndexMask, 1, 1, 8);
    if (textured) {
        SetIdentityTexturedStripConstants();
    } else {
        kwCurrentTextureContext->texture = nullptr;
        SetUntexturedStripConstants();
    }
    kwSetMaterialColor(4, diffuse);
    kwSetModelLighting(model.normals != nullptr, vertexColours, false);
    if (KwBasicDrawTranslucent(set, diffuse)) {
        kwSetAlphaBlend(1, kKwBasicBlendSource, kKwBasicBlendDestination);
        kwSetTranslucentDepthState();
    } else {
        kwSetAlphaBlend(0, kKwBasicBlendSource, kKwBasicBlendDestination);
        kwSetOpaqueDepthState();
    }
    kwSelectVertexFormat(textured ? kKwBasicFormatTextured : kKwBasicFormatUntextured);

    if (textured)
        KwBasicDrawPolygons<KwBasicDrawVertex>(model, set, vertexColours);
    else
        KwBasicDrawPolygons<KwBasicDrawVertexPNC>(model, set, vertexColours);
    // Each mesh set is one device draw, before the next set changes its state.
    kwFlushPrimitiveBatch();
}

} // namespace

const KwBasicMaterial* kwBasicMeshSetMaterial(const KwBasicModel& model, const KwBasicMeshSet& set) {
    const std::uint32_t index = set.kindMaterial & kKwBasicMaterialMask;
    if (!model.materials || index >= model.materialCount) return nullptr;
    return &model.materials[index];
}

int kwIsBasicModelOutsideView(const KwBasicModel* model) {
    return model ? kwIsSphereOutsideCurrentView(&model->centre, model->radius) : 0;
}

void kwDrawBasicTree(KwObject* node) {
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], m);
        if (node->model && node->form == KwModelForm::Basic && !(node->flags & kKwObjectHidden))
            kwDrawBasicModel(static_cast<KwBasicModel*>(node->model));
        kwDrawBasicTree(node->child);
        kwPopMatrixStack();
    }
}

int kwDrawBasicModel(KwBasicModel* model) {
    if (!model) return 0;
    if ((kwDrawControlFlags & kKwBasicDrawViewCulling) && model->radius > 0.0f && kwIsBasicModelOutsideView(model))
        return 1;
    ++kwBasicDrawCount.models;
    // The device places the vertices: the top matrix is the world matrix for
    // the model's draws and the identity again afterwards, as the chunk
    // drawing leaves it.
    KwMatrix44 world;
    kwConvertMatrixTo4x4(&world, kwGetCurrentMatrix());
    kwUploadWorldMatrix(&world);
    kwSetShaderMode(1);
    kwRunPointLightCallbacks();
    if (model->points && model->meshSets)
        for (std::uint32_t i = 0; i < model->meshSetCount; ++i) KwBasicDrawMeshSet(*model, model->meshSets[i]);
    kwUploadWorldMatrix(&kwIdentityMatrix4x4());
    return 0;
}

KwBasicDrawCounters& kwBasicDrawCounters() { return kwBasicDrawCount; }

bool kwNodeModelSphere(const KwObject* node, KwVector* centre, float* radius) {
    *centre = {0.0f, 0.0f, 0.0f};
    *radius = 0.0f;
    if (!node || !node->model) return false;
    if (node->form == KwModelForm::Basic) {
        const auto* model = static_cast<const KwBasicModel*>(node->model);
        *centre = model->centre;
        *radius = model->radius;
    } else {
        const auto* model = static_cast<const KwModel*>(node->model);
        *centre = model->centre;
        *radius = model->radius;
    }
    return true;
}
