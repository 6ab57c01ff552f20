// The enemies' built-in chunk models.
#include "src/Enemy/EnemyModels.h"

#include "graphics/kw/KwMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// Turns boxes and balls into point, normal and index lists, which one shared routine packs into
// the words of a chunk model. Floats enter the vertex list as raw bits because that list consists
// of 32-bit words. The finished model points into vectors held by the same struct, so a plain copy
// of the struct would still point at the source's lists. The debris shards are built on the first
// request and shared from then on.
std::uint32_t EnemyFloatWord(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Fills the chunk lists from (position, normal) pairs and index strips.
// Strips hold vertex indices, or (textured) index, u, v triples.
void EnemyChunkFinish(EnemyChunkModel& out, const std::vector<KwVector>& points, const std::vector<KwVector>& normals,
                      const std::vector<std::vector<std::uint16_t>>& strips, KwVector centre, float radius,
                      bool textured = false) {
    // Lets a model be built again; the untextured path only appends, so old strips would otherwise
    // stay in front.
    out.vertices.clear();
    out.polygons.clear();
    std::vector<std::uint32_t> words;
    // Both lists are read with the same index, so there must be a normal for each point.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (float f : {points[i].x, points[i].y, points[i].z, normals[i].x, normals[i].y, normals[i].z})
            words.push_back(EnemyFloatWord(f));
    // Vertex chunk 41: position and normal per vertex.
    out.vertices.push_back(41u | ((1u + static_cast<std::uint32_t>(words.size())) << 16));
    // The count sits in the upper half. For the 8 corners of a box this word is 0x00080000, and
    // the size above is 49: this word plus 8 * 6 floats.
    out.vertices.push_back(static_cast<std::uint32_t>(points.size()) << 16);
    out.vertices.insert(out.vertices.end(), words.begin(), words.end());
    out.vertices.push_back(kKwChunkEnd);
    // A textured model starts with its texture chunk (texture 0); one strip
    // chunk holds every strip.
    if (textured) out.polygons = {8, 0};
    // Remembered because the chunk's length is known only after the strips: 2 behind a texture
    // chunk, otherwise 0.
    const std::size_t stripChunk = out.polygons.size();
    out.polygons.insert(out.polygons.end(), {static_cast<std::uint16_t>(textured ? 65 : 64), 0,
                                             static_cast<std::uint16_t>(strips.size())});
    const std::size_t perVertex = textured ? 3 : 1;
    for (const auto& strip : strips) {
        // Counts vertices, not words: a textured strip of 54 words is stored as 18.
        out.polygons.push_back(static_cast<std::uint16_t>(strip.size() / perVertex));
        out.polygons.insert(out.polygons.end(), strip.begin(), strip.end());
    }
    // Counts the words behind the length itself, so it must come before the end mark. For the box
    // that is 18 - 0 - 2 = 16: strip count, strip length and 14 indices.
    out.polygons[stripChunk + 1] = static_cast<std::uint16_t>(out.polygons.size() - stripChunk - 2);
    out.polygons.push_back(kKwChunkEnd);
    // Pointers are taken after the last append, since a growing vector may move its storage.
    out.model.vertexList = out.vertices.data();
    out.model.polygonList = out.polygons.data();
    out.model.vertexWords = static_cast<std::uint32_t>(out.vertices.size());
    out.model.polygonWords = static_cast<std::uint32_t>(out.polygons.size());
    out.model.centre = centre;
    out.model.radius = radius;
}

} // namespace

// The three bits of a corner's number pick its signs: corner 5 (binary 101) lies at +x, -y, +z.
// Each corner has one normal, along its diagonal, shared by the three faces that meet there.
void EnemyBoxModelBuild(EnemyChunkModel& out, KwVector half, KwVector centre) {
    std::vector<KwVector> points, normals;
    for (int i = 0; i < 8; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f, sz = (i & 4) ? 1.0f : -1.0f;
        points.push_back({centre.x + sx * half.x, centre.y + sy * half.y, centre.z + sz * half.z});
        const float l = std::sqrt(3.0f);
        normals.push_back({sx / l, sy / l, sz / l});
    }
    // All six faces in one strip.
    const std::vector<std::vector<std::uint16_t>> strips = {{3, 2, 7, 6, 4, 2, 0, 3, 1, 7, 5, 4, 1, 0}};
    const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    EnemyChunkFinish(out, points, normals, strips, centre, radius);
}

// Lays rings + 1 rows of segments + 1 vertices from pole to pole. The last column repeats the
// first one's place so that u can end at 255 there. Both counts are divisors and must be at least
// 1.
void EnemyBallModelBuild(EnemyChunkModel& out, float radius, int rings, int segments, bool textured) {
    std::vector<KwVector> points, normals;
    for (int i = 0; i <= rings; ++i) {
        // Runs from -0x4000 (bottom pole) to 0x4000 (top); 4 rings give steps of 0x2000.
        const Angle lat = static_cast<Angle>(i * 0x8000 / rings - 0x4000);
        for (int j = 0; j <= segments; ++j) {
            const Angle lon = static_cast<Angle>(j * 0x10000 / segments);
            const KwVector n = {kwGetCosine(lat) * kwGetSine(lon), kwGetSine(lat), kwGetCosine(lat) * kwGetCosine(lon)};
            points.push_back({n.x * radius, n.y * radius, n.z * radius});
            normals.push_back(n);
        }
    }
    std::vector<std::vector<std::uint16_t>> strips;
    for (int i = 0; i < rings; ++i) {
        std::vector<std::uint16_t> strip;
        for (int j = 0; j <= segments; ++j) {
            // Zigzags between the row above and the row below, so a strip makes 2 * segments
            // triangles. Swapping the two would reverse their winding.
            for (int ring : {i + 1, i}) {
                strip.push_back(static_cast<std::uint16_t>(ring * (segments + 1) + j));
                if (textured) {
                    strip.push_back(static_cast<std::uint16_t>(j * 255 / segments));
                    strip.push_back(static_cast<std::uint16_t>(ring * 255 / rings));
                }
            }
        }
        strips.push_back(strip);
    }
    EnemyChunkFinish(out, points, normals, strips, {0.0f, 0.0f, 0.0f}, radius, textured);
}

KwModel* EnemyDebrisModel(int which) {
    static EnemyChunkModel shards[2];
    // A null list pointer marks the shards as not built yet.
    if (!shards[0].model.vertexList) {
        EnemyBoxModelBuild(shards[0], {0.8f, 0.5f, 0.5f});   // radius about 1.07
        EnemyBoxModelBuild(shards[1], {0.9f, 0.7f, 0.5f});   // radius about 1.25
    }
    return &shards[which ? 1 : 0].model;
}
