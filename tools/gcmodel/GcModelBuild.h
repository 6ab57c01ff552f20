#pragma once
// Builder of console-format (GC) models as the data library holds them:
// native KwGcModel records over vertex attribute arrays, typed parameter
// lists and console display lists (big-endian vertex counts and indices, the
// byte stream the display-list interpreter reads).
//
// Header only, so that the tests and the sample data library can both use it.
// GcModelData owns every array its model points into; keep it alive (and in
// place: it is handed out behind a unique_ptr) while the model is drawn.
#include "graphics/kw/KwGcModel.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gcbuild {

// ---- Parameter words ---------------------------------------------------------------

// Type 0: the format of one attribute (codes 9 position, 10 normal, 11 colour 0, 13 texture coordinates 0).
inline KwGcParam VertexFormat(std::uint32_t attribute, std::uint32_t countKind, std::uint32_t componentType,
                              std::uint32_t fractionBits = 0) {
    return {0, attribute << 16 | countKind << 12 | componentType << 8 | (fractionBits & 0x1Fu)};
}
// Type 1: index kinds (0 absent, 1 direct, 2 8-bit index, 3 16-bit index).
inline KwGcParam IndexFormats(std::uint32_t position, std::uint32_t normal, std::uint32_t colour,
                              std::uint32_t texCoord) {
    return {1, position << 2 | normal << 4 | colour << 6 | texCoord << 10};
}
// Type 2: colour channels, lighting off, material and ambient from the vertex
// colour, texture-coordinate count and stage count.
inline KwGcParam Lighting(std::uint32_t channels, bool lightingOff, bool materialFromVertex, bool ambientFromVertex,
                          std::uint32_t texCoords, std::uint32_t stages) {
    return {2, (channels & 3u) | (texCoords & 0xFu) << 4 | (lightingOff ? 1u << 8 : 0u) |
                   (materialFromVertex ? 1u << 11 : 0u) | (ambientFromVertex ? 1u << 12 : 0u) |
                   (stages & 0xFu) << 16};
}
// Type 4: blending of kind (0 off, 1 blend) with source and destination codes.
inline KwGcParam Blend(std::uint32_t kind, std::uint32_t source, std::uint32_t destination) {
    return {4, (destination & 7u) << 8 | (source & 7u) << 11 | (kind & 3u) << 14};
}
// Type 5: the diffuse material colour (ARGB).
inline KwGcParam MaterialColour(std::uint32_t argb) { return {5, argb}; }
// Type 8: texture `index` of the current list with filter and wrap codes (0 clamp, 1 repeat, 2 mirror).
inline KwGcParam Texture(std::uint32_t index, std::uint32_t filter, std::uint32_t wrapV, std::uint32_t wrapU) {
    return {8, (index & 0x1FFFu) | (filter & 3u) << 13 | (wrapV & 3u) << 16 | (wrapU & 3u) << 18};
}
// Type 9: coordinate generation of set `set` from source (8 none) through matrix (8 none).
inline KwGcParam TexGen(std::uint32_t source, std::uint32_t matrix, std::uint32_t set) {
    return {9, (source & 0xFu) << 4 | (matrix & 0xFu) << 8 | (set & 0xFu) << 12};
}

// ---- Display lists -------------------------------------------------------------------

// Appends one primitive (0x98 strip or 0x90 triangles) whose vertices are
// given as index tuples, each index written with 1 or 2 bytes (big-endian).
inline void AppendPrimitive(std::vector<std::uint8_t>& list, std::uint8_t code,
                            const std::vector<std::vector<std::uint16_t>>& vertices,
                            const std::vector<int>& indexBytes) {
    list.push_back(code);
    list.push_back(static_cast<std::uint8_t>(vertices.size() >> 8));
    list.push_back(static_cast<std::uint8_t>(vertices.size()));
    for (const auto& v : vertices)
        for (std::size_t a = 0; a < v.size() && a < indexBytes.size(); ++a) {
            if (indexBytes[a] == 2) list.push_back(static_cast<std::uint8_t>(v[a] >> 8));
            list.push_back(static_cast<std::uint8_t>(v[a]));
        }
}

// ---- Models ---------------------------------------------------------------------------

struct GcModelData {
    std::vector<float> positions;          // x, y, z per vertex
    std::vector<float> normals;
    std::vector<std::uint32_t> colours;    // RGBA words
    std::vector<std::int16_t> texCoords;   // s, t per entry (255 = 1.0 with 0 fraction bits)
    std::vector<KwGcVertexAttr> attributes;
    std::vector<std::vector<KwGcParam>> params;
    std::vector<std::vector<std::uint8_t>> lists;
    std::vector<KwGcMesh> opaque;
    std::vector<KwGcMesh> translucent;
    KwGcModel model{};

    // Fills the attribute list (ended by the 255 entry) from the arrays that are not empty.
    void MakeAttributes() {
        attributes.clear();
        auto add = [&](std::uint8_t type, std::uint32_t format, void* data, std::size_t bytes, std::size_t element) {
            if (bytes)
                attributes.push_back({type, 0, static_cast<std::uint16_t>(bytes / element), format, data,
                                      static_cast<std::uint32_t>(bytes)});
        };
        add(kKwGcAttrPosition, 0x41, positions.data(), positions.size() * sizeof(float), 12);
        add(kKwGcAttrNormal, 0x41, normals.data(), normals.size() * sizeof(float), 12);
        add(kKwGcAttrColour0, 0xA6, colours.data(), colours.size() * sizeof(std::uint32_t), 4);
        add(kKwGcAttrTexCoord0, 0x38, texCoords.data(), texCoords.size() * sizeof(std::int16_t), 4);
        attributes.push_back({kKwGcAttrEnd, 0, 0, 0, nullptr, 0});
    }
    // Adds a mesh to the opaque or translucent list.
    void AddMesh(bool translucentList, std::vector<KwGcParam> meshParams, std::vector<std::uint8_t> list) {
        params.push_back(std::move(meshParams));
        lists.push_back(std::move(list));
        (translucentList ? translucent : opaque).push_back(KwGcMesh{});
    }
    // Points the model and its meshes at the arrays (after the last change to them).
    void Link(KwVector centre, float radius) {
        std::size_t p = 0;
        for (auto* meshes : {&opaque, &translucent})
            for (KwGcMesh& m : *meshes) {
                m.params = params[p].data();
                m.paramCount = static_cast<std::uint32_t>(params[p].size());
                m.displayList = lists[p].data();
                m.displayListSize = static_cast<std::uint32_t>(lists[p].size());
                m.displayListId = 0;
                ++p;
            }
        model.attributes = attributes.data();
        model.second = 0;
        model.opaqueMeshes = opaque.empty() ? nullptr : opaque.data();
        model.translucentMeshes = translucent.empty() ? nullptr : translucent.data();
        model.opaqueCount = static_cast<std::uint16_t>(opaque.size());
        model.translucentCount = static_cast<std::uint16_t>(translucent.size());
        model.centre = centre;
        model.radius = radius;
        model.attributeEntries = static_cast<std::uint32_t>(attributes.size());
    }
};

struct GcCubeDesc {
    float half = 0.3f;                       // half edge of the cube, centred on the origin
    std::uint32_t cubeColour = 0xFFFFFFFFu;  // RGBA of the cube's vertices
    // The translucent quad in front of the cube (toward -z), at z = -quadDistance:
    // x from quadLeft to quadRight, y from -quadHalfHeight to +quadHalfHeight.
    float quadDistance = 0.4f;
    float quadLeft = -0.6f;
    float quadRight = -0.1f;
    float quadHalfHeight = 0.15f;
    std::uint32_t quadColour = 0x0000FF80u;  // RGBA: blue at half alpha
    std::uint32_t textureIndex = 0;          // the cube's texture in the current list
    // Blend of the translucent mesh: source alpha / inverse source alpha.
    std::uint32_t blendSource = 4;
    std::uint32_t blendDestination = 5;
};

// A cube with one opaque mesh (six textured faces, vertex colour 0, unlit:
// colour = vertex colour x texel; u runs from 0 at -x to 1 at +x on the
// -z face) and one translucent mesh (an untextured quad in front of the
// cube, blended by its vertex colour's alpha).
inline std::unique_ptr<GcModelData> CubeModel(const GcCubeDesc& d = {}) {
    auto out = std::make_unique<GcModelData>();
    GcModelData& m = *out;
    const float h = d.half;
    for (int i = 0; i < 8; ++i) {
        m.positions.push_back((i & 1) ? h : -h);
        m.positions.push_back((i & 2) ? h : -h);
        m.positions.push_back((i & 4) ? h : -h);
    }
    const float qz = -d.quadDistance, qy = d.quadHalfHeight;
    const float quad[4][3] = {{d.quadLeft, -qy, qz}, {d.quadRight, -qy, qz}, {d.quadLeft, qy, qz}, {d.quadRight, qy, qz}};
    for (const auto& q : quad) m.positions.insert(m.positions.end(), {q[0], q[1], q[2]});
    m.colours = {d.cubeColour, d.quadColour};
    m.texCoords = {0, 0, 255, 0, 0, 255, 255, 255};
    m.MakeAttributes();

    // Faces as corner indices in strip order (u along the first pair).
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}};
    std::vector<std::uint8_t> cubeList;
    for (const auto& f : faces) {
        std::vector<std::vector<std::uint16_t>> v;
        for (std::uint16_t c = 0; c < 4; ++c) v.push_back({f[c], 0, c});
        AppendPrimitive(cubeList, 0x98, v, {1, 1, 1});
    }
    m.AddMesh(false,
              {VertexFormat(9, 1, 4), VertexFormat(11, 1, 5), VertexFormat(13, 1, 3, 0), IndexFormats(2, 0, 2, 2),
               Lighting(1, true, true, false, 1, 1), Blend(0, 4, 5), Texture(d.textureIndex, 0, 0, 0),
               TexGen(0, 0, 0)},
              std::move(cubeList));

    std::vector<std::uint8_t> quadList;
    AppendPrimitive(quadList, 0x98, {{8, 1}, {9, 1}, {10, 1}, {11, 1}}, {1, 1});
    m.AddMesh(true,
              {VertexFormat(9, 1, 4), VertexFormat(11, 1, 5), IndexFormats(2, 0, 2, 0),
               Lighting(1, true, true, false, 0, 0), Blend(1, d.blendSource, d.blendDestination), TexGen(8, 8, 0)},
              std::move(quadList));
    m.Link({0.0f, 0.0f, 0.0f}, 1.8f * h + d.quadDistance);
    return out;
}

// ---- Console form ----------------------------------------------------------------------

// The model in the console's big-endian layout (graphics/kw/KwGcModelDecode.h),
// pointers as byte offsets from the start: the header at 0, then the
// attribute records, arrays, mesh records, parameters and display lists.
inline std::vector<std::uint8_t> ConsoleBytes(const GcModelData& m) {
    std::vector<std::uint8_t> out(36, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v >> 8);
        out[at + 1] = static_cast<std::uint8_t>(v);
    };
    auto putF = [&](std::size_t at, float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, 4);
        put32(at, w);
    };
    auto grow = [&](std::size_t bytes) {
        const std::size_t at = out.size();
        out.resize(at + ((bytes + 3) & ~std::size_t{3}), 0);
        return at;
    };
    const std::size_t attributesAt = grow(m.attributes.size() * 16);
    put32(0, static_cast<std::uint32_t>(attributesAt));
    for (std::size_t i = 0; i < m.attributes.size(); ++i) {
        const KwGcVertexAttr& a = m.attributes[i];
        const std::size_t rec = attributesAt + 16 * i;
        out[rec] = a.type;
        out[rec + 1] = a.component;
        put16(rec + 2, a.count);
        out[rec + 4] = static_cast<std::uint8_t>(a.flags);
        if (a.type == kKwGcAttrEnd || !a.data) continue;
        const std::size_t dataAt = grow(a.size);
        put32(rec + 8, static_cast<std::uint32_t>(dataAt));
        put32(rec + 12, a.size);
        const auto* bytes = static_cast<const std::uint8_t*>(a.data);
        const std::size_t unit = a.type >= kKwGcAttrTexCoord0 ? 2 : 4;
        for (std::size_t b = 0; b + unit <= a.size; b += unit) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes + b, unit);
            if (unit == 4) put32(dataAt + b, v);
            else put16(dataAt + b, static_cast<std::uint16_t>(v));
        }
    }
    auto meshes = [&](const std::vector<KwGcMesh>& list, std::size_t countAt, std::size_t pointerAt) {
        put16(countAt, static_cast<std::uint16_t>(list.size()));
        if (list.empty()) return;
        const std::size_t recs = grow(list.size() * 16);
        put32(pointerAt, static_cast<std::uint32_t>(recs));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const KwGcMesh& mesh = list[i];
            const std::size_t rec = recs + 16 * i;
            const std::size_t paramsAt = grow(std::size_t(mesh.paramCount) * 8);
            for (std::uint32_t p = 0; p < mesh.paramCount; ++p) {
                put32(paramsAt + 8 * p, mesh.params[p].type);
                put32(paramsAt + 8 * p + 4, mesh.params[p].value);
            }
            put32(rec, mesh.paramCount ? static_cast<std::uint32_t>(paramsAt) : 0);
            put32(rec + 4, mesh.paramCount);
            const std::size_t listAt = grow(mesh.displayListSize);
            if (mesh.displayListSize) std::memcpy(out.data() + listAt, mesh.displayList, mesh.displayListSize);
            put32(rec + 8, mesh.displayListSize ? static_cast<std::uint32_t>(listAt) : 0);
            put32(rec + 12, mesh.displayListSize);
        }
    };
    meshes(m.opaque, 16, 8);
    meshes(m.translucent, 18, 12);
    putF(20, m.model.centre.x);
    putF(24, m.model.centre.y);
    putF(28, m.model.centre.z);
    putF(32, m.model.radius);
    return out;
}

} // namespace gcbuild
