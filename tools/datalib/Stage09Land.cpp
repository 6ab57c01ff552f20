// Stage 09's sample land in the data library: "objLandTable0009", a yard at
// y = 0 over x -150..400 and z -400..400, a channel (its bed at y = -80) from
// x -420 to -150 that the floating bridge crosses, the far bank beyond it, and
// an upper deck at y = 100 over x -20..200, z -400..-250 that the elevator
// reaches; its land texture list "texlist_landtx09"; and the stage motion list
// "header_stg09" (one one-key motion of 33 nodes for slot 86).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Stg09Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

constexpr std::uint32_t Yard = 0xFF585048u, Bed = 0xFF203040u, Bank = 0xFF605850u, Deck = 0xFF707068u,
                        Face = 0xFF484038u;

// Floors face up (z then x); the faces of the channel and the deck face out.
const Stg09Quad Stg09Quads[] = {
    {{-150, 0, -400}, {0, 0, 800}, {550, 0, 0}, Yard},      // the yard
    {{-420, -80, -400}, {0, 0, 800}, {270, 0, 0}, Bed},     // the channel's bed
    {{-150, -80, -400}, {0, 0, 800}, {0, 80, 0}, Face},     // the yard's edge
    {{-420, -80, -400}, {0, 80, 0}, {0, 0, 800}, Face},     // the far bank's edge
    {{-800, 0, -400}, {0, 0, 800}, {380, 0, 0}, Bank},      // the far bank
    {{-20, 100, -400}, {0, 0, 150}, {220, 0, 0}, Deck},     // the upper deck
    {{-20, 0, -250}, {220, 0, 0}, {0, 100, 0}, Face},       // the deck's face
};
constexpr int Stg09QuadCount = sizeof Stg09Quads / sizeof Stg09Quads[0];

KwVector Stg09Centre(const Stg09Quad& q) {
    return {q.p0.x + (q.a.x + q.b.x) * 0.5f, q.p0.y + (q.a.y + q.b.y) * 0.5f, q.p0.z + (q.a.z + q.b.z) * 0.5f};
}

float Stg09Radius(const Stg09Quad& q) {
    const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
}

struct Stg09Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};

std::vector<Stg09Piece> Stg09Build() {
    std::vector<Stg09Piece> pieces(Stg09QuadCount);
    for (int i = 0; i < Stg09QuadCount; ++i) {
        const Stg09Quad& q = Stg09Quads[i];
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        material.diffuse = 0xFFFFFFFFu;
        m.materials.push_back(material);
        m.centre = Stg09Centre(q);
        m.radius = Stg09Radius(q);
        // Cells of at most 50 units: the land's ray tests only look at
        // polygons whose first corner lies near the probe.
        const float la = std::sqrt(q.a.x * q.a.x + q.a.y * q.a.y + q.a.z * q.a.z);
        const float lb = std::sqrt(q.b.x * q.b.x + q.b.y * q.b.y + q.b.z * q.b.z);
        const int na = static_cast<int>(std::ceil(la / 50.0f)), nb = static_cast<int>(std::ceil(lb / 50.0f));
        for (int u = 0; u <= na; ++u)
            for (int v = 0; v <= nb; ++v) {
                const float fu = static_cast<float>(u) / na, fv = static_cast<float>(v) / nb;
                m.points.push_back({q.p0.x + q.a.x * fu + q.b.x * fv, q.p0.y + q.a.y * fu + q.b.y * fv,
                                    q.p0.z + q.a.z * fu + q.b.z * fv});
            }
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        for (int u = 0; u < na; ++u)
            for (int v = 0; v < nb; ++v) {
                const auto at = [nb](int a, int b) { return static_cast<std::uint16_t>(a * (nb + 1) + b); };
                quads.polygons.push_back({at(u, v), at(u + 1, v), at(u, v + 1), at(u + 1, v + 1)});
            }
        quads.colours.assign(quads.polygons.size() * 4, q.colour);
        m.meshSets.push_back(quads);
        pieces[i].data = basicbuild::Build(m);
        pieces[i].node = basicbuild::Node(&pieces[i].data->model);
    }
    return pieces;
}

std::vector<Stg09Piece> Stg09Pieces = Stg09Build();

// Queued land: the pieces drawn (depth-sorted queue), then the same collided.
std::vector<LandEntry> Stg09Entries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (int i = 0; i < Stg09QuadCount; ++i)
            entries.push_back({Stg09Centre(Stg09Quads[i]), Stg09Radius(Stg09Quads[i]), &Stg09Pieces[i].node, 0, 0,
                               flags});
    return entries;
}
std::vector<LandEntry> Stg09LandEntries = Stg09Entries();

KwTexName Stg09LandNames[2] = {{"km_yard", 0, nullptr}, {"km_wall", 0, nullptr}};

// The stage motion: one key over 33 nodes that hold their pose.
struct Stg09MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg09MotionNode Stg09MotionNodes[33] = {};
KwMotion Stg09Motion = {Stg09MotionNodes, 1, kKwMotionAngles, 1, 33};

} // namespace

LandTable objLandTable0009 = {static_cast<std::int16_t>(Stg09LandEntries.size()), Stg09QuadCount, 0, 0, 0, 0, 3000.0f,
                              Stg09LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx09 = {Stg09LandNames, 2};

StageMotionRow header_stg09[2] = {{86, 33, &Stg09Motion}, {-1, 0, nullptr}};

const datalib::Exported objLandTable0009Export{"objLandTable0009", &objLandTable0009, DataKind::LandTable};
const datalib::Exported texlist_landtx09Export{"texlist_landtx09", &texlist_landtx09, DataKind::TexList};
const datalib::Exported header_stg09Export{"header_stg09", header_stg09, DataKind::MotionRow, 2};
