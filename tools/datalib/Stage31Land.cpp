// Stage 31's sample land in the data library: a straight run of floor along +x
// (the course the sample set file places its objects on), a strip beside it as
// both the animated table (five pictures) and the scrolling table, and the
// land texture lists the stage puts into its archive lists.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"
#include "tools/datalib/UvStripSample.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

// The floor: pieces of 400 x 200 along +x from x -400 to 4400, each of eight
// 100-unit quads facing up (the ground rays only look at nearby corners).
constexpr int Stg31CoursePieces = 12;
constexpr int Stg31Pieces = Stg31CoursePieces;
constexpr float Stg31PieceLength = 400.0f;
constexpr float Stg31FloorStart = -400.0f;

struct Stg31Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

// A floor of cx x cz quads of 100 from the corner (x0, y, z0).
Stg31Piece Stg31FloorPiece(float x0, float y, float z0, int cx, int cz, std::uint32_t colour) {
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
    Stg31Piece piece;
    piece.data = basicbuild::Build(m);
    piece.node = basicbuild::Node(&piece.data->model);
    piece.centre = m.centre;
    piece.radius = m.radius;
    return piece;
}

std::vector<Stg31Piece> Stg31BuildFloor() {
    std::vector<Stg31Piece> pieces;
    for (int i = 0; i < Stg31CoursePieces; ++i)
        pieces.push_back(Stg31FloorPiece(Stg31FloorStart + Stg31PieceLength * static_cast<float>(i), 0.0f, -100.0f, 4,
                                         2, i % 2 ? 0xFF3C7040u : 0xFF4C8450u));
    return pieces;
}

std::vector<Stg31Piece> Stg31Floor = Stg31BuildFloor();

// The queued land: the first pieces are drawn (through the depth-sorted queue),
// the same pieces again after them are collided.
std::vector<LandEntry> Stg31FloorEntries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Stg31Piece& piece : Stg31Floor)
            entries.push_back({piece.centre, piece.radius, &piece.node, 0, 0, flags});
    return entries;
}
std::vector<LandEntry> Stg31Entries = Stg31FloorEntries();

// A glowing strip beside the course as a chunk model: one strip of four
// position-and-colour vertices.
constexpr std::uint32_t Stg31F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg31StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    Stg31F(-400.0f),   Stg31F(-5.0f), Stg31F(-140.0f), 0xFF60A0E0u,
    Stg31F(-400.0f),   Stg31F(-5.0f), Stg31F(-120.0f), 0xFF60A0E0u,
    Stg31F(4400.0f),   Stg31F(-5.0f), Stg31F(-140.0f), 0xFF60A0E0u,
    Stg31F(4400.0f),   Stg31F(-5.0f), Stg31F(-120.0f), 0xFF60A0E0u,
    255u};
std::uint16_t Stg31StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
KwModel Stg31StripModel = {Stg31StripVertices, Stg31StripPolygons, {2000.0f, -5.0f, -130.0f}, 2401.0f,
                           sizeof Stg31StripVertices / 4, sizeof Stg31StripPolygons / 2};
KwObject Stg31StripNode = {0u, &Stg31StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
LandEntry Stg31AniEntries[1] = {{{2000.0f, -5.0f, -130.0f}, 2401.0f, &Stg31StripNode, 0, 0, LandFlagDrawn}};
// The scrolling table: a textured water strip on the other side of the course,
// its texture coordinates moved by the stage as it draws it.
datalib::UvStripSample Stg31WaterStrip(-400.0f, 4400.0f, -5.0f, 120.0f, 160.0f, 0xFFFFFFFFu, false);
LandEntry Stg31UvEntries[1] = {{{2000.0f, -5.0f, 140.0f}, 2422.0f, &Stg31WaterStrip.node, 0, 0, LandFlagDrawn}};

KwTexName Stg31LandNames[2] = {{"mv_floor", 0, nullptr}, {"mv_floor2", 0, nullptr}};
KwTexName Stg31UvNames[1] = {{"mv_water", 0, nullptr}};
KwTexName Stg31AniNames[5] = {{"mv_ani0", 0, nullptr}, {"mv_ani1", 0, nullptr}, {"mv_ani2", 0, nullptr},
                              {"mv_ani3", 0, nullptr}, {"mv_ani4", 0, nullptr}};

} // namespace

namespace {

KwTexList texlist_landtx31 = {Stg31LandNames, 2};
KwTexList texlist_landtx31_uv = {Stg31UvNames, 1};
KwTexList texlist_landtx31_ani = {Stg31AniNames, 5};

LandTable objLandTable0031 = {
    static_cast<std::int16_t>(2 * Stg31Pieces), static_cast<std::int16_t>(Stg31Pieces), 0, 0, 0, 0, 3500.0f,
    Stg31Entries.data(), nullptr, nullptr, nullptr};

LandTable objLandTable0031_ani = {1, -1, 0, 0, 0, 0, 3500.0f, Stg31AniEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0031_uv = {1, -1, 0, 0, 0, 0, 3500.0f, Stg31UvEntries,
                                                                        nullptr, nullptr, nullptr};


}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported texlist_landtx31Export{"texlist_landtx31", &texlist_landtx31, DataKind::TexList};
const datalib::Exported texlist_landtx31_aniExport{"texlist_landtx31_ani", &texlist_landtx31_ani, DataKind::TexList};
const datalib::Exported objLandTable0031_aniExport{"objLandTable0031_ani", &objLandTable0031_ani, DataKind::ChunkLandTable};
const datalib::Exported texlist_landtx31_uvExport{"texlist_landtx31_uv", &texlist_landtx31_uv, DataKind::TexList};
const datalib::Exported objLandTable0031Export{"objLandTable0031", &objLandTable0031, DataKind::LandTable};
const datalib::Exported objLandTable0031_uvExport{"objLandTable0031_uv", &objLandTable0031_uv, DataKind::ChunkLandTable};
} // namespace
