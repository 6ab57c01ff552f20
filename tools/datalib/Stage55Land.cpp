// Stage 55's sample land in the data library: "objLandTable0055", a dark
// square arena 1200 across around the origin with a low wall round it, and
// its land texture list "texlist_landtx55".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Stg55Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

constexpr std::uint32_t Floor = 0xFF506080u, Tile = 0xFF607090u, Wall = 0xFF807870u;

// The floor in a checker of 400 squares, the wall on the four sides.
std::vector<Stg55Quad> Stg55Quads() {
    std::vector<Stg55Quad> q;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const float x = -600.0f + 400.0f * static_cast<float>(i), z = -600.0f + 400.0f * static_cast<float>(k);
            q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, (i + k) % 2 ? Tile : Floor});
        }
    q.push_back({{-600, 0, -600}, {1200, 0, 0}, {0, 60, 0}, Wall});
    q.push_back({{-600, 0, 600}, {0, 60, 0}, {1200, 0, 0}, Wall});
    q.push_back({{-600, 0, -600}, {0, 60, 0}, {0, 0, 1200}, Wall});
    q.push_back({{600, 0, -600}, {0, 0, 1200}, {0, 60, 0}, Wall});
    return q;
}

struct Stg55Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

std::vector<Stg55Piece> Stg55BuildPieces() {
    std::vector<Stg55Piece> pieces;
    for (const Stg55Quad& q : Stg55Quads()) {
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        material.diffuse = 0xFFFFFFFFu;
        m.materials.push_back(material);
        m.points = {q.p0,
                    {q.p0.x + q.a.x, q.p0.y + q.a.y, q.p0.z + q.a.z},
                    {q.p0.x + q.b.x, q.p0.y + q.b.y, q.p0.z + q.b.z},
                    {q.p0.x + q.a.x + q.b.x, q.p0.y + q.a.y + q.b.y, q.p0.z + q.a.z + q.b.z}};
        basicbuild::MeshSetDesc quads;
        quads.kind = kKwBasicQuads;
        quads.polygons.push_back({0, 1, 2, 3});
        quads.colours.assign(4, q.colour);
        m.meshSets.push_back(quads);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        Stg55Piece piece;
        piece.centre = m.centre;
        piece.radius = m.radius;
        piece.data = basicbuild::Build(m);
        piece.node = basicbuild::Node(&piece.data->model);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<Stg55Piece> Stg55Pieces = Stg55BuildPieces();

// Queued land: the pieces drawn, then the same collided.
std::vector<LandEntry> Stg55Entries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Stg55Piece& p : Stg55Pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, flags});
    return entries;
}
std::vector<LandEntry> Stg55LandEntries = Stg55Entries();

KwTexName Stg55LandNames[1] = {{"df_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0055 = {
    static_cast<std::int16_t>(Stg55LandEntries.size()), static_cast<std::int16_t>(Stg55Pieces.size()), 0, 0, 0, 0,
    3000.0f, Stg55LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx55 = {Stg55LandNames, 1};

const datalib::Exported objLandTable0055Export{"objLandTable0055", &objLandTable0055, DataKind::LandTable};
const datalib::Exported texlist_landtx55Export{"texlist_landtx55", &texlist_landtx55, DataKind::TexList};
