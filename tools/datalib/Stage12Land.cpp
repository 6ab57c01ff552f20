// Stage 12's sample land in the data library: "objLandTable0012", a harbour
// yard of 800 across from x -400 to 1600 with two dark rail beds along +x at z
// -150 and +150, a low wall at its back (x -400) and an open edge at x 1600
// where the yard drops away towards the sea and the stage's fall zone; and its
// land texture list "texlist_landtx12"; stage 51's "objLandTable0051" and
// "texlist_landtx51" are the same yard.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One quad p0, p0 + a, p0 + b, p0 + a + b.
struct Stg12Quad {
    KwVector p0, a, b;
    std::uint32_t colour;
};

constexpr std::uint32_t Yard = 0xFF5A5A52u, Bed = 0xFF302C28u, Wall = 0xFF706858u;

// The yard in tiles of 400 (the rail beds, slightly raised, are drawn and
// stood on like the rest) and the back wall.
std::vector<Stg12Quad> Stg12Quads() {
    std::vector<Stg12Quad> q;
    for (float x = -400.0f; x < 1600.0f; x += 400.0f)
        for (float z = -400.0f; z < 400.0f; z += 400.0f) q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, Yard});
    for (const float z : {-170.0f, 130.0f}) q.push_back({{-400, 0.5f, z}, {0, 0, 40}, {2000, 0, 0}, Bed});
    q.push_back({{-400, 0, -400}, {0, 0, 800}, {0, 60, 0}, Wall});
    return q;
}

struct Stg12Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

std::vector<Stg12Piece> Stg12BuildPieces() {
    std::vector<Stg12Piece> pieces;
    for (const Stg12Quad& q : Stg12Quads()) {
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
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
        Stg12Piece piece;
        piece.centre = m.centre;
        piece.radius = m.radius;
        piece.data = basicbuild::Build(m);
        piece.node = basicbuild::Node(&piece.data->model);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<Stg12Piece> Stg12Pieces = Stg12BuildPieces();

// Queued land: the pieces drawn (depth-sorted queue), then the same collided.
std::vector<LandEntry> Stg12Entries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Stg12Piece& p : Stg12Pieces) entries.push_back({p.centre, p.radius, &p.node, 0, 0, flags});
    return entries;
}
std::vector<LandEntry> Stg12LandEntries = Stg12Entries();

KwTexName Stg12LandNames[2] = {{"ar_yard", 0, nullptr}, {"ar_bed", 0, nullptr}};

} // namespace

LandTable objLandTable0012 = {
    static_cast<std::int16_t>(Stg12LandEntries.size()), static_cast<std::int16_t>(Stg12Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg12LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx12 = {Stg12LandNames, 2};

// Stage 51 plays on the same yard under its own names.
LandTable objLandTable0051 = objLandTable0012;
KwTexList texlist_landtx51 = {Stg12LandNames, 2};

const datalib::Exported objLandTable0012Export{"objLandTable0012", &objLandTable0012, DataKind::LandTable};
const datalib::Exported texlist_landtx12Export{"texlist_landtx12", &texlist_landtx12, DataKind::TexList};
const datalib::Exported objLandTable0051Export{"objLandTable0051", &objLandTable0051, DataKind::LandTable};
const datalib::Exported texlist_landtx51Export{"texlist_landtx51", &texlist_landtx51, DataKind::TexList};
