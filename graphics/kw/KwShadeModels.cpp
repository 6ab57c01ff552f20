// The built-in shade models, made as chunk lists at their first use.
#include "graphics/kw/KwShadeModels.h"

#include "graphics/kw/KwModelChunks.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Segments around the column and the disc.
constexpr int kKwShadeSegments = 16;
// Material colour of every model (replaced by the constant colour when drawn
// as a shade), with the blend codes 4 (source alpha) and 5 (inverse).
constexpr std::uint32_t kKwShadeColour = 0xFF333333u;
constexpr std::uint16_t kKwShadeBlend = (4u << 3) | 5u;

struct KwShadeVertex {
    KwVector p;
    KwVector n;
};

// One model's lists while they are built, and the finished records.
struct KwShadeModelStore {
    std::vector<KwShadeVertex> vertices;
    std::vector<std::vector<std::uint16_t>> strips;
    std::vector<std::uint32_t> vertexWords;
    std::vector<std::uint16_t> polygonWords;
    KwModel model{};
    KwObject node{};

    std::uint16_t Add(KwVector p, KwVector n) {
        vertices.push_back({p, n});
        return static_cast<std::uint16_t>(vertices.size() - 1);
    }
    // A convex polygon as one strip: p0, p1, p(n-1), p2, p(n-2), ...
    void ConvexStrip(const std::vector<std::uint16_t>& ring) {
        std::vector<std::uint16_t> strip;
        std::size_t low = 0, high = ring.size() - 1;
        strip.push_back(ring[low++]);
        bool fromLow = true;
        while (low <= high) {
            strip.push_back(fromLow ? ring[low++] : ring[high--]);
            fromLow = !fromLow;
        }
        strips.push_back(strip);
    }
    // Vertex chunk of type 41 (position, normal), a material chunk and one
    // untextured strip chunk; the bounding sphere.
    void Finish(float radius) {
        const auto count = static_cast<std::uint32_t>(vertices.size());
        vertexWords.push_back(kKwVertexPositionNormal | ((1u + 6u * count) << 16));
        vertexWords.push_back(count << 16);
        for (const KwShadeVertex& v : vertices)
            for (float f : {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z}) vertexWords.push_back(std::bit_cast<std::uint32_t>(f));
        vertexWords.push_back(kKwChunkEnd);

        // Material with its diffuse colour (type 17: type bit 0 set, two data words).
        polygonWords.push_back(static_cast<std::uint16_t>(17u | (kKwShadeBlend << 8)));
        polygonWords.push_back(2);
        polygonWords.push_back(static_cast<std::uint16_t>(((kKwShadeColour >> 8) & 0xFFu) << 8 | ((kKwShadeColour >> 16) & 0xFFu)));
        polygonWords.push_back(static_cast<std::uint16_t>((kKwShadeColour >> 24) << 8 | (kKwShadeColour & 0xFFu)));
        std::vector<std::uint16_t> body;
        body.push_back(static_cast<std::uint16_t>(strips.size()));
        for (const auto& strip : strips) {
            body.push_back(static_cast<std::uint16_t>(strip.size()));
            body.insert(body.end(), strip.begin(), strip.end());
        }
        polygonWords.push_back(64);
        polygonWords.push_back(static_cast<std::uint16_t>(body.size()));
        polygonWords.insert(polygonWords.end(), body.begin(), body.end());
        polygonWords.push_back(kKwChunkEnd);

        model = KwModel{vertexWords.data(), polygonWords.data(), {0.0f, 0.0f, 0.0f}, radius,
                        static_cast<std::uint32_t>(vertexWords.size()),
                        static_cast<std::uint32_t>(polygonWords.size())};
        node.model = &model;
    }
};

void KwShadeCube(KwShadeModelStore& m) {
    // Per face: the normal and two edge axes.
    const KwVector faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& f : faces) {
        std::vector<std::uint16_t> strip;
        for (int k = 0; k < 4; ++k) {
            const float a = (k & 1) ? 1.0f : -1.0f;
            const float b = (k & 2) ? 1.0f : -1.0f;
            strip.push_back(m.Add({f[0].x + a * f[1].x + b * f[2].x, f[0].y + a * f[1].y + b * f[2].y,
                                   f[0].z + a * f[1].z + b * f[2].z},
                                  f[0]));
        }
        m.strips.push_back(strip);
    }
    m.Finish(std::sqrt(3.0f));
}

void KwShadePlate(KwShadeModelStore& m) {
    std::vector<std::uint16_t> strip;
    for (int k = 0; k < 4; ++k)
        strip.push_back(m.Add({(k & 2) ? 1.0f : -1.0f, 0.0f, (k & 1) ? 1.0f : -1.0f}, {0, 1, 0}));
    m.strips.push_back(strip);
    m.Finish(std::sqrt(2.0f));
}

KwVector KwShadeRim(int i, float y) {
    const float a = 6.2831853f * static_cast<float>(i) / kKwShadeSegments;
    return {std::cos(a), y, std::sin(a)};
}

// A flat ring of kKwShadeSegments points at height y facing `up` (+1 or -1).
std::vector<std::uint16_t> KwShadeRing(KwShadeModelStore& m, float y, float up) {
    std::vector<std::uint16_t> ring;
    for (int i = 0; i < kKwShadeSegments; ++i) ring.push_back(m.Add(KwShadeRim(i, y), {0, up, 0}));
    return ring;
}

void KwShadeColumn(KwShadeModelStore& m) {
    std::vector<std::uint16_t> side;
    for (int i = 0; i <= kKwShadeSegments; ++i) {
        const KwVector rim = KwShadeRim(i, 0.0f);
        side.push_back(m.Add({rim.x, 0.5f, rim.z}, rim));
        side.push_back(m.Add({rim.x, -0.5f, rim.z}, rim));
    }
    m.strips.push_back(side);
    m.ConvexStrip(KwShadeRing(m, 0.5f, 1.0f));
    m.ConvexStrip(KwShadeRing(m, -0.5f, -1.0f));
    m.Finish(std::sqrt(1.25f));
}

void KwShadeDisc(KwShadeModelStore& m) {
    m.ConvexStrip(KwShadeRing(m, 0.0f, 1.0f));
    m.Finish(1.0f);
}

struct KwShadeModelTable {
    KwShadeModelStore models[kKwShadeModelCount];
    KwShadeModelTable() {
        for (KwShadeModelStore& m : models) m.node.scale = {1.0f, 1.0f, 1.0f};
        KwShadeCube(models[0]);
        KwShadePlate(models[1]);
        KwShadeColumn(models[2]);
        KwShadeDisc(models[4]);
    }
};

} // namespace

KwObject* ShadeModelTable(int index) {
    if (index < 0 || index >= kKwShadeModelCount) return nullptr;
    static KwShadeModelTable table;
    return &table.models[index].node;
}
