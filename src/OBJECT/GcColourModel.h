#pragma once
// A small console-format model built in memory: the program's own models (the
// rings, the ground blob, the built-in effect models and the stand-in springs,
// boxes and posts) are made of it. Positions and one colour, drawn as strips of (position, colour)
// 8-bit index pairs, unlit, without texture coordinates. The arrays live as
// long as the record.
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectFramework.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct GcColourModel {
    std::vector<float> positions;
    std::vector<std::uint32_t> colours;  // RGBA; index 0 is used
    std::vector<std::uint8_t> list;
    KwGcVertexAttr attributes[3] = {};
    KwGcParam params[6] = {};
    KwGcMesh mesh = {};
    KwGcModel model = {};

    void Finish(bool blend, float radius, const std::vector<std::vector<std::uint8_t>>& strips) {
        attributes[0] = {kKwGcAttrPosition, 0, static_cast<std::uint16_t>(positions.size() / 3), 0x41, positions.data(),
                         static_cast<std::uint32_t>(positions.size() * 4)};
        attributes[1] = {kKwGcAttrColour0, 0, static_cast<std::uint16_t>(colours.size()), 0xA6, colours.data(),
                         static_cast<std::uint32_t>(colours.size() * 4)};
        attributes[2] = {kKwGcAttrEnd, 0, 0, 0, nullptr, 0};
        for (const auto& strip : strips) {
            list.push_back(0x98);
            list.push_back(static_cast<std::uint8_t>(strip.size() >> 8));
            list.push_back(static_cast<std::uint8_t>(strip.size()));
            for (std::uint8_t v : strip) list.insert(list.end(), {v, 0});
        }
        // Position and colour formats, 8-bit indices of both, unlit vertex colour,
        // the blend, no texture coordinates.
        params[0] = {0, 9u << 16 | 1u << 12 | 4u << 8};
        params[1] = {0, 11u << 16 | 1u << 12 | 5u << 8};
        params[2] = {1, 2u << 2 | 2u << 6};
        params[3] = {2, 1u | 1u << 8 | 1u << 11};
        params[4] = {4, 5u << 8 | 4u << 11 | (blend ? 1u : 0u) << 14};
        params[5] = {9, 8u << 4 | 8u << 8};
        mesh = {params, 6, list.data(), static_cast<std::uint32_t>(list.size()), 0};
        model.attributes = attributes;
        // A blended model goes in the translucent list: the opaque pass draws
        // without blending, where its colour's alpha could never fade it.
        if (blend) {
            model.translucentMeshes = &mesh;
            model.translucentCount = 1;
        } else {
            model.opaqueMeshes = &mesh;
            model.opaqueCount = 1;
        }
        model.centre = {0, 0, 0};
        model.radius = radius;
        model.attributeEntries = 3;
    }

    // A box from (x0, y0, z0) to (x1, y1, z1) in one colour, each face seen from both sides.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
        BoxFaces(x0, y0, z0, x1, y1, z1, rgba, true);
    }
    // The same box blended by its colour's alpha (drawn in the translucent pass).
    // The blended pass draws both sides of a face, so each face is one strip: a
    // face drawn twice would cover what lies behind it twice over.
    void GlassBox(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
        BoxFaces(x0, y0, z0, x1, y1, z1, rgba, false);
        params[4] = {4, 5u << 8 | 4u << 11 | 1u << 14};
        model.opaqueMeshes = nullptr;
        model.opaqueCount = 0;
        model.translucentMeshes = &mesh;
        model.translucentCount = 1;
    }

    // The box's six faces; a face seen from both sides is two strips.
    void BoxFaces(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba, bool bothWindings) {
        positions = {x0, y0, z0, x1, y0, z0, x0, y1, z0, x1, y1, z0, x0, y0, z1, x1, y0, z1, x0, y1, z1, x1, y1, z1};
        colours = {rgba};
        const std::vector<std::vector<std::uint8_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                               {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
        std::vector<std::vector<std::uint8_t>> strips;
        for (const auto& f : faces) {
            strips.push_back(f);
            if (bothWindings) strips.push_back({f[1], f[0], f[3], f[2]});
        }
        float r = 0.0f;
        for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
            r = std::max(r, std::sqrt(positions[i] * positions[i] + positions[i + 1] * positions[i + 1] +
                                      positions[i + 2] * positions[i + 2]));
        Finish(false, r, strips);
    }
};

// The same for chunk models: coloured points (vertex kind 35, position and
// ARGB) drawn as untextured strips, so that a copy of the vertex list can be
// tinted or recoloured.
struct CnkColourModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};

    void Build(const std::vector<KwVector>& points, std::uint32_t argb, const std::vector<std::vector<std::uint16_t>>& strips,
               float radius) {
        const auto n = static_cast<std::uint32_t>(points.size());
        vertices = {35u | ((4 * n + 1) << 16), n << 16};
        for (const KwVector& p : points) vertices.insert(vertices.end(), {Word(p.x), Word(p.y), Word(p.z), argb});
        vertices.push_back(0xFF);
        polygons = {64, 0, static_cast<std::uint16_t>(strips.size())};
        for (const auto& s : strips) {
            polygons.push_back(static_cast<std::uint16_t>(s.size()));
            polygons.insert(polygons.end(), s.begin(), s.end());
        }
        polygons[1] = static_cast<std::uint16_t>(polygons.size() - 2);
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.centre = {0.0f, 0.0f, 0.0f};
        model.radius = radius;
    }

    // A box from (x0, y0, z0) to (x1, y1, z1) in one colour: its sides as one
    // strip round it, the top and the bottom.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        const float r = std::sqrt(std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1) + std::max(z0 * z0, z1 * z1));
        Build({{x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1},
               {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x0, y0, z0}, {x1, y0, z0},
               {x0, y0, z1}, {x1, y0, z1}},
              argb, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 3, 10, 11}, {12, 13, 14, 15}}, r);
    }

    static std::uint32_t Word(float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return w;
    }
};

// Textured quads in one chunk model: a vertex chunk of positions and normals,
// then per run of quads with the same texture number a texture chunk and a
// strip chunk (one strip a quad). `textureWord` is the first texture chunk's
// number word (what an animated texture rewrites); `uvWords` the word of each
// quad's first u, where a scroll writes its (u, v) pairs.
struct CnkTexQuadModel {
    struct Quad {
        KwVector p0, a, b;
        std::uint16_t repeat;        // texture repeats across the quad
        std::uint16_t texture = 0;   // texture number in the model's list
    };
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    std::vector<std::uint16_t> uvWords;
    KwModel model{};
    std::size_t textureWord = 0;

    // `lit`: the list opens with a white diffuse and ambient material (blended
    // by source alpha), as the stages' own textured models do, which puts the
    // first texture number at word 7 where a face or frame change writes it.
    void Build(const std::vector<Quad>& quads, KwVector centre, float radius, bool lit = false) {
        const auto n = static_cast<std::uint32_t>(quads.size() * 4);
        vertices = {41u | ((6 * n + 1) << 16), n << 16};
        polygons.clear();
        if (lit) polygons = {19u | (0x25u << 8), 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        uvWords.clear();
        textureWord = polygons.size() + 1;
        std::size_t stripChunk = 0;
        for (std::size_t q = 0; q < quads.size(); ++q) {
            const Quad& d = quads[q];
            if (q == 0 || d.texture != quads[q - 1].texture) {
                if (q) polygons[stripChunk + 1] = static_cast<std::uint16_t>(polygons.size() - stripChunk - 2);
                polygons.insert(polygons.end(), {8, d.texture});
                stripChunk = polygons.size();
                polygons.insert(polygons.end(), {65, 0, 0});
            }
            ++polygons[stripChunk + 2];
            const KwVector c[4] = {d.p0,
                                   {d.p0.x + d.b.x, d.p0.y + d.b.y, d.p0.z + d.b.z},
                                   {d.p0.x + d.a.x, d.p0.y + d.a.y, d.p0.z + d.a.z},
                                   {d.p0.x + d.a.x + d.b.x, d.p0.y + d.a.y + d.b.y, d.p0.z + d.a.z + d.b.z}};
            for (const KwVector& p : c)
                vertices.insert(vertices.end(), {CnkColourModel::Word(p.x), CnkColourModel::Word(p.y),
                                                 CnkColourModel::Word(p.z), CnkColourModel::Word(0.0f),
                                                 CnkColourModel::Word(1.0f), CnkColourModel::Word(0.0f)});
            const auto r = static_cast<std::uint16_t>(255 * d.repeat);
            const std::uint16_t uv[4][2] = {{0, 0}, {0, r}, {r, 0}, {r, r}};
            polygons.push_back(4);
            uvWords.push_back(static_cast<std::uint16_t>(polygons.size() + 1));
            for (int i = 0; i < 4; ++i)
                polygons.insert(polygons.end(), {static_cast<std::uint16_t>(q * 4 + i), uv[i][0], uv[i][1]});
        }
        if (!quads.empty()) polygons[stripChunk + 1] = static_cast<std::uint16_t>(polygons.size() - stripChunk - 2);
        vertices.push_back(0xFF);
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.centre = centre;
        model.radius = radius;
    }
};
