#pragma once
// Builder of basic models from native descriptions: the native records as
// the data library holds them (Build), and the pieces the chunk-file builder
// writes as console data (IndexWords, tools/chunk/ChunkBuild.h).
//
// Header only, so that the tests and the sample data library can both use it.
// BasicModelData owns every array its model points into; keep it alive (and
// in place: it is handed out behind a unique_ptr) while the model is used.
#include "graphics/kw/KwBasicModel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace basicbuild {

struct MaterialDesc {
    std::uint32_t diffuse = 0xFFFFFFFFu;
    std::uint32_t specular = 0;
    float exponent = 0.0f;
    std::uint32_t texture = 0;
    std::uint32_t attributes = 0;  // kKwBasicDoubleSided
};

struct MeshSetDesc {
    std::uint16_t kind = kKwBasicStrips;  // kKwBasicTriangles, kKwBasicQuads or kKwBasicStrips
    std::uint16_t material = 0;
    // The polygons as vertex indices: 3 each for triangles, 4 for quads, any
    // number for strips.
    std::vector<std::vector<std::uint16_t>> polygons;
    std::vector<bool> reversed;           // per strip (missing: not reversed)
    std::vector<std::uint32_t> colours;   // per index entry, or empty
    std::vector<KwBasicUv> uvs;           // per index entry, or empty
};

struct ModelDesc {
    std::vector<KwVector> points;
    std::vector<KwVector> normals;        // empty, or one per point
    std::vector<MaterialDesc> materials;
    std::vector<MeshSetDesc> meshSets;
    KwVector centre{};
    float radius = 0.0f;
};

// The index data of a set as stored: strips get their header word (count,
// bit 15 for reversed winding) before their indices.
inline std::vector<std::uint16_t> IndexWords(const MeshSetDesc& set) {
    std::vector<std::uint16_t> words;
    for (std::size_t p = 0; p < set.polygons.size(); ++p) {
        const auto& polygon = set.polygons[p];
        if ((set.kind & kKwBasicKindMask) >= kKwBasicStrips) {
            const bool reversed = p < set.reversed.size() && set.reversed[p];
            words.push_back(static_cast<std::uint16_t>((polygon.size() & 0x7FFFu) | (reversed ? 0x8000u : 0u)));
        }
        words.insert(words.end(), polygon.begin(), polygon.end());
    }
    return words;
}

struct BasicModelData {
    std::vector<KwVector> points;
    std::vector<KwVector> normals;
    std::vector<KwBasicMaterial> materials;
    std::vector<std::vector<std::uint16_t>> indices;
    std::vector<std::vector<std::uint32_t>> colours;
    std::vector<std::vector<KwBasicUv>> uvs;
    std::vector<KwBasicMeshSet> meshSets;
    KwBasicModel model{};
};

inline std::unique_ptr<BasicModelData> Build(const ModelDesc& desc) {
    auto data = std::make_unique<BasicModelData>();
    data->points = desc.points;
    data->normals = desc.normals;
    for (const MaterialDesc& m : desc.materials)
        data->materials.push_back({m.diffuse, m.specular, m.exponent, m.texture, m.attributes});
    for (const MeshSetDesc& set : desc.meshSets) {
        data->indices.push_back(IndexWords(set));
        data->colours.push_back(set.colours);
        data->uvs.push_back(set.uvs);
    }
    for (std::size_t i = 0; i < desc.meshSets.size(); ++i) {
        const MeshSetDesc& set = desc.meshSets[i];
        KwBasicMeshSet native{};
        native.kindMaterial = static_cast<std::uint16_t>((set.kind & kKwBasicKindMask) | (set.material & kKwBasicMaterialMask));
        native.polygonCount = static_cast<std::uint16_t>(set.polygons.size());
        native.indices = data->indices[i].empty() ? nullptr : data->indices[i].data();
        native.colours = data->colours[i].empty() ? nullptr : data->colours[i].data();
        native.uvs = data->uvs[i].empty() ? nullptr : data->uvs[i].data();
        native.indexWords = static_cast<std::uint32_t>(data->indices[i].size());
        data->meshSets.push_back(native);
    }
    KwBasicModel& model = data->model;
    model.points = data->points.empty() ? nullptr : data->points.data();
    model.normals = data->normals.empty() ? nullptr : data->normals.data();
    model.pointCount = static_cast<std::int32_t>(data->points.size());
    model.meshSets = data->meshSets.empty() ? nullptr : data->meshSets.data();
    model.materials = data->materials.empty() ? nullptr : data->materials.data();
    model.meshSetCount = static_cast<std::uint16_t>(data->meshSets.size());
    model.materialCount = static_cast<std::uint16_t>(data->materials.size());
    model.centre = desc.centre;
    model.radius = desc.radius;
    return data;
}

// A node holding a basic model, with unit scale and no children.
inline KwObject Node(KwBasicModel* model, KwVector position = {0.0f, 0.0f, 0.0f}) {
    KwObject node{};
    node.model = model;
    node.position = position;
    node.scale = {1.0f, 1.0f, 1.0f};
    node.form = KwModelForm::Basic;
    return node;
}

// A quad p0, p0 + a, p0 + b, p0 + a + b as four points appended to `desc`
// and one polygon of a quad set (two triangles in strip order, facing along
// a x b) of `set`.
inline void AddQuad(ModelDesc& desc, MeshSetDesc& set, KwVector p0, KwVector a, KwVector b) {
    const auto first = static_cast<std::uint16_t>(desc.points.size());
    desc.points.push_back(p0);
    desc.points.push_back({p0.x + a.x, p0.y + a.y, p0.z + a.z});
    desc.points.push_back({p0.x + b.x, p0.y + b.y, p0.z + b.z});
    desc.points.push_back({p0.x + a.x + b.x, p0.y + a.y + b.y, p0.z + a.z + b.z});
    set.polygons.push_back({first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                            static_cast<std::uint16_t>(first + 3)});
}

// A box from lo to hi in one colour: its own double-sided material and one
// quad set of its six faces, each vertex coloured.
inline void AddBox(ModelDesc& m, std::uint32_t colour, KwVector lo, KwVector hi) {
    MaterialDesc material;
    material.diffuse = colour;
    material.attributes = kKwBasicDoubleSided;
    m.materials.push_back(material);
    MeshSetDesc set;
    set.kind = kKwBasicQuads;
    set.material = static_cast<std::uint16_t>(m.materials.size() - 1);
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    AddQuad(m, set, {lo.x, hi.y, lo.z}, {0, 0, dz}, {dx, 0, 0});
    AddQuad(m, set, {lo.x, lo.y, lo.z}, {dx, 0, 0}, {0, 0, dz});
    AddQuad(m, set, {hi.x, lo.y, lo.z}, {0, dy, 0}, {0, 0, dz});
    AddQuad(m, set, {lo.x, lo.y, lo.z}, {0, 0, dz}, {0, dy, 0});
    AddQuad(m, set, {lo.x, lo.y, hi.z}, {dx, 0, 0}, {0, dy, 0});
    AddQuad(m, set, {lo.x, lo.y, lo.z}, {0, dy, 0}, {dx, 0, 0});
    set.colours.assign(set.polygons.size() * 4, colour);
    m.meshSets.push_back(set);
}

// A built model with the node over it, kept together (and in place).
struct BuiltNode {
    std::unique_ptr<BasicModelData> data;
    KwObject node;
};

// The description built round the centre and radius given, under a node.
inline std::unique_ptr<BuiltNode> BuildNode(ModelDesc& m, KwVector centre, float radius) {
    auto built = std::make_unique<BuiltNode>();
    m.centre = centre;
    m.radius = radius;
    built->data = Build(m);
    built->node = Node(&built->data->model);
    return built;
}

} // namespace basicbuild
