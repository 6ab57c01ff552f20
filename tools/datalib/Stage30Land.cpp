// Stage 30's sample land in the data library: a straight run of floor along +x
// (the course the sample set file places its objects on), the second table of
// scrolling pieces the stage's background draws itself, and the scroll table
// with one entry of each kind (a texture scroll without keys, a colour pulse),
// and the two land texture lists the stage puts into its archive list.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

// The floor: pieces of 400 x 200 along +x from x -400 to 3600, each of eight
// 100-unit quads facing up (the ground rays only look at nearby corners); and
// one square of 600 far below, across the middle of the debris field.
constexpr int Stg30CoursePieces = 10;
constexpr int Stg30Pieces = Stg30CoursePieces + 1;
constexpr float Stg30PieceLength = 400.0f;
constexpr float Stg30FloorStart = -400.0f;

struct Stg30Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

// A floor of cx x cz quads of 100 from the corner (x0, y, z0).
Stg30Piece Stg30FloorPiece(float x0, float y, float z0, int cx, int cz, std::uint32_t colour) {
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    for (int ix = 0; ix < cx; ++ix)
        for (int iz = 0; iz < cz; ++iz)
            basicbuild::AddQuad(m, quads, {x0 + 100.0f * static_cast<float>(ix), y, z0 + 100.0f * static_cast<float>(iz)},
                                {0.0f, 0.0f, 100.0f}, {100.0f, 0.0f, 0.0f});
    m.meshSets.push_back(quads);
    const float hx = 50.0f * static_cast<float>(cx), hz = 50.0f * static_cast<float>(cz);
    m.centre = {x0 + hx, y, z0 + hz};
    m.radius = std::sqrt(hx * hx + hz * hz) + 1.0f;
    Stg30Piece piece;
    piece.data = basicbuild::Build(m);
    piece.node = basicbuild::Node(&piece.data->model);
    piece.centre = m.centre;
    piece.radius = m.radius;
    return piece;
}

std::vector<Stg30Piece> Stg30BuildFloor() {
    std::vector<Stg30Piece> pieces;
    for (int i = 0; i < Stg30CoursePieces; ++i)
        pieces.push_back(Stg30FloorPiece(Stg30FloorStart + Stg30PieceLength * static_cast<float>(i), 0.0f, -100.0f, 4,
                                         2, i % 2 ? 0xFF405070u : 0xFF506080u));
    // The field's middle lies at (2532, -23957, 9721.5), on the line from its
    // gate down to its end.
    pieces.push_back(Stg30FloorPiece(2232.0f, -23957.0f, 9421.5f, 6, 6, 0xFF504040u));
    return pieces;
}

std::vector<Stg30Piece> Stg30Floor = Stg30BuildFloor();

// The queued land: the first pieces are drawn (through the depth-sorted queue),
// the same pieces again after them are collided.
std::vector<LandEntry> Stg30FloorEntries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Stg30Piece& piece : Stg30Floor)
            entries.push_back({piece.centre, piece.radius, &piece.node, 0, 0, flags});
    return entries;
}
std::vector<LandEntry> Stg30Entries = Stg30FloorEntries();

// A glowing strip beside the course as a chunk model: one strip of four
// position-and-colour vertices.
constexpr std::uint32_t Stg30F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg30StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    Stg30F(0.0f),      Stg30F(-5.0f), Stg30F(-140.0f), 0xFF60C0FFu,
    Stg30F(0.0f),      Stg30F(-5.0f), Stg30F(-120.0f), 0xFF60C0FFu,
    Stg30F(3000.0f),   Stg30F(-5.0f), Stg30F(-140.0f), 0xFF60C0FFu,
    Stg30F(3000.0f),   Stg30F(-5.0f), Stg30F(-120.0f), 0xFF60C0FFu,
    255u};
std::uint16_t Stg30StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
KwModel Stg30StripModel = {Stg30StripVertices, Stg30StripPolygons, {1500.0f, -5.0f, -130.0f}, 1501.0f,
                           sizeof Stg30StripVertices / 4, sizeof Stg30StripPolygons / 2};
KwObject Stg30StripNode = {0u, &Stg30StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
LandEntry Stg30UvEntries[1] = {{{1500.0f, -5.0f, -130.0f}, 1501.0f, &Stg30StripNode, 0, 0, LandFlagDrawn}};

KwTexName Stg30LandNames[2] = {{"ob_floor", 0, nullptr}, {"ob_floor2", 0, nullptr}};
KwTexName Stg30UvNames[1] = {{"ob_glow", 0, nullptr}};

} // namespace

namespace {

KwTexList texlist_landtx30 = {Stg30LandNames, 2};
KwTexList texlist_landtx30_uv = {Stg30UvNames, 1};

LandTable objLandTable0030 = {
    static_cast<std::int16_t>(2 * Stg30Pieces), static_cast<std::int16_t>(Stg30Pieces), 0, 0, 0, 0, 4000.0f,
    Stg30Entries.data(), nullptr, nullptr, nullptr};

LandTable objLandTable0030_uv = {1, -1, 0, 0, 0, 0, 4000.0f, Stg30UvEntries,
                                                                        nullptr, nullptr, nullptr};

Stage30ScrollEntry uvcinfo_stg30[2] = {{0, &Stg30StripNode, nullptr, 1, 2},
                                                                              {1, &Stg30StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg30 = 2;

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported texlist_landtx30Export{"texlist_landtx30", &texlist_landtx30, DataKind::TexList};
const datalib::Exported texlist_landtx30_uvExport{"texlist_landtx30_uv", &texlist_landtx30_uv, DataKind::TexList};
const datalib::Exported objLandTable0030Export{"objLandTable0030", &objLandTable0030, DataKind::LandTable};
const datalib::Exported objLandTable0030_uvExport{"objLandTable0030_uv", &objLandTable0030_uv, DataKind::ChunkLandTable};
const datalib::Exported uvcinfo_stg30Export{"uvcinfo_stg30", uvcinfo_stg30, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg30Export{"uvcCount_stg30", &uvcCount_stg30, DataKind::Words32};
} // namespace
