// Stage 07's sample land: a flooded mine around the origin. The basin floor
// lies at y = 0 over x and z -400..400 (under the highest water, 120, and above
// the two lower ones), a rim above the highest water runs along z 300..400 at
// y = 130, and the central shaft's walls stand round x and z -40..40 below the
// floor down to -260.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Stg07Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

KwVector Stg07Centre(const Stg07Quad& q) {
    return {q.p0.x + (q.a.x + q.b.x) * 0.5f, q.p0.y + (q.a.y + q.b.y) * 0.5f, q.p0.z + (q.a.z + q.b.z) * 0.5f};
}

float Stg07Radius(const Stg07Quad& q) {
    const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
}

constexpr std::uint32_t Stg07Rock = 0xFF706050u;
constexpr std::uint32_t Stg07Rim = 0xFF807060u;
constexpr std::uint32_t Stg07Shaft = 0xFF504840u;

// Floors face up (z then x), walls of the shaft face inward.
const Stg07Quad Stg07Quads[] = {
    {{-400, 0, -400}, {0, 0, 800}, {800, 0, 0}, Stg07Rock},      // basin floor
    {{-400, 130, 300}, {0, 0, 100}, {800, 0, 0}, Stg07Rim},      // the rim above the water
    {{-400, 0, 300}, {0, 130, 0}, {800, 0, 0}, Stg07Rim},        // the rim's face
    {{-40, -260, -40}, {0, 0, 80}, {0, 260, 0}, Stg07Shaft},     // shaft wall x = -40
    {{40, -260, -40}, {0, 260, 0}, {0, 0, 80}, Stg07Shaft},      // shaft wall x = 40
    {{-40, -260, -40}, {0, 260, 0}, {80, 0, 0}, Stg07Shaft},     // shaft wall z = -40
    {{-40, -260, 40}, {80, 0, 0}, {0, 260, 0}, Stg07Shaft},      // shaft wall z = 40
    {{-40, -260, -40}, {0, 0, 80}, {80, 0, 0}, Stg07Shaft},      // shaft floor
};
constexpr int Stg07QuadCount = sizeof Stg07Quads / sizeof Stg07Quads[0];

struct Stg07Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};

std::vector<Stg07Piece> Stg07Build() {
    std::vector<Stg07Piece> pieces(Stg07QuadCount);
    for (int i = 0; i < Stg07QuadCount; ++i) {
        const Stg07Quad& q = Stg07Quads[i];
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        material.diffuse = 0xFFFFFFFFu;
        m.materials.push_back(material);
        m.centre = Stg07Centre(q);
        m.radius = Stg07Radius(q);
        // Cells of at most 50 units: the land's ray tests only look at
        // polygons whose first corner lies near the probe.
        const float la = std::sqrt(q.a.x * q.a.x + q.a.y * q.a.y + q.a.z * q.a.z);
        const float lb = std::sqrt(q.b.x * q.b.x + q.b.y * q.b.y + q.b.z * q.b.z);
        const int na = static_cast<int>(std::ceil(la / 50.0f)), nb = static_cast<int>(std::ceil(lb / 50.0f));
        for (int i = 0; i <= na; ++i)
            for (int j = 0; j <= nb; ++j) {
                const float u = static_cast<float>(i) / na, v = static_cast<float>(j) / nb;
                m.points.push_back({q.p0.x + q.a.x * u + q.b.x * v, q.p0.y + q.a.y * u + q.b.y * v,
                                    q.p0.z + q.a.z * u + q.b.z * v});
            }
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j) {
                const auto at = [nb](int a, int b) { return static_cast<std::uint16_t>(a * (nb + 1) + b); };
                quads.polygons.push_back({at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            }
        quads.colours.assign(quads.polygons.size() * 4, q.colour);
        m.meshSets.push_back(quads);
        pieces[i].data = basicbuild::Build(m);
        pieces[i].node = basicbuild::Node(&pieces[i].data->model);
    }
    return pieces;
}

std::vector<Stg07Piece> Stg07Pieces = Stg07Build();

// The stage queues its land: the first entries (the table's visible count) are
// only drawn, the rest only collide. Each piece is listed once in each part.
std::vector<LandEntry> Stg07Entries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (int i = 0; i < Stg07QuadCount; ++i)
            entries.push_back({Stg07Centre(Stg07Quads[i]), Stg07Radius(Stg07Quads[i]), &Stg07Pieces[i].node, 0, 0,
                               flags});
    return entries;
}

std::vector<LandEntry> Stg07LandEntries = Stg07Entries();

} // namespace

namespace {

LandTable objLandTable0007 = {
    static_cast<std::int16_t>(Stg07LandEntries.size()), Stg07QuadCount, 0, 0, 0, 0, 3000.0f, Stg07LandEntries.data(), nullptr,
    nullptr, nullptr};

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported objLandTable0007Export{"objLandTable0007", &objLandTable0007, DataKind::LandTable};
// Stage 49 is the same mine played by two.
const datalib::Exported objLandTable0049Export{"objLandTable0049", &objLandTable0007, DataKind::LandTable};
} // namespace
