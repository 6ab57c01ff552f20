// Stage 40's sample land in the data library: a straight run of floor along +x
// (the course the sample set file places its objects on), the second table of
// scrolling pieces the stage's background draws with the sky, the animation
// table with one row of each kind (a texture scroll, a colour pulse) and its
// count, and the two land texture lists the stage puts into its archive lists.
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
constexpr int Stg40CoursePieces = 12;
constexpr int Stg40Pieces = Stg40CoursePieces;
constexpr float Stg40PieceLength = 400.0f;
constexpr float Stg40FloorStart = -400.0f;

struct Stg40Piece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
};

// A floor of cx x cz quads of 100 from the corner (x0, y, z0).
Stg40Piece Stg40FloorPiece(float x0, float y, float z0, int cx, int cz, std::uint32_t colour) {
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
    Stg40Piece piece;
    piece.data = basicbuild::Build(m);
    piece.node = basicbuild::Node(&piece.data->model);
    piece.centre = m.centre;
    piece.radius = m.radius;
    return piece;
}

std::vector<Stg40Piece> Stg40BuildFloor() {
    std::vector<Stg40Piece> pieces;
    for (int i = 0; i < Stg40CoursePieces; ++i)
        pieces.push_back(Stg40FloorPiece(Stg40FloorStart + Stg40PieceLength * static_cast<float>(i), 0.0f, -100.0f, 4,
                                         2, i % 2 ? 0xFF483868u : 0xFF584880u));
    return pieces;
}

std::vector<Stg40Piece> Stg40Floor = Stg40BuildFloor();

// The queued land: the first pieces are drawn (through the depth-sorted queue),
// the same pieces again after them are collided.
std::vector<LandEntry> Stg40FloorEntries() {
    std::vector<LandEntry> entries;
    for (const std::uint32_t flags : {LandFlagDrawn, LandFlagSolid})
        for (Stg40Piece& piece : Stg40Floor)
            entries.push_back({piece.centre, piece.radius, &piece.node, 0, 0, flags});
    return entries;
}
std::vector<LandEntry> Stg40Entries = Stg40FloorEntries();

// A glowing strip beside the course as a chunk model: one strip of four
// position-and-colour vertices.
constexpr std::uint32_t Stg40F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg40StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    Stg40F(-400.0f),   Stg40F(-5.0f), Stg40F(-140.0f), 0xFFFF9040u,
    Stg40F(-400.0f),   Stg40F(-5.0f), Stg40F(-120.0f), 0xFFFF9040u,
    Stg40F(4400.0f),   Stg40F(-5.0f), Stg40F(-140.0f), 0xFFFF9040u,
    Stg40F(4400.0f),   Stg40F(-5.0f), Stg40F(-120.0f), 0xFFFF9040u,
    255u};
std::uint16_t Stg40StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
KwModel Stg40StripModel = {Stg40StripVertices, Stg40StripPolygons, {2000.0f, -5.0f, -130.0f}, 2401.0f,
                           sizeof Stg40StripVertices / 4, sizeof Stg40StripPolygons / 2};
KwObject Stg40StripNode = {0u, &Stg40StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
// Across the course a textured strip whose texture coordinates the stage scrolls.
datalib::UvStripSample Stg40ScrollStrip(-400.0f, 4400.0f, -5.0f, 120.0f, 140.0f, 0xFFFFFFFFu, false);
LandEntry Stg40UvEntries[2] = {{{2000.0f, -5.0f, -130.0f}, 2401.0f, &Stg40StripNode, 0, 0, LandFlagDrawn},
                               {{2000.0f, -5.0f, 130.0f}, 2401.0f, &Stg40ScrollStrip.node, 0, 0, LandFlagDrawn}};

// The eleven grind rails of the path list, level runs along x: the first on
// the running line before the goal, the others beside and above the course.
struct Stg40Rail {
    PathPoint1 points[2];
    PathData data;
};
std::vector<Stg40Rail> Stg40BuildRails() {
    struct Run {
        float x0, x1, y, z;
    };
    const Run runs[11] = {{2900.0f, 3200.0f, 3.0f, 0.0f},      {300.0f, 700.0f, 40.0f, -260.0f},
                          {800.0f, 1300.0f, 80.0f, 260.0f},    {1400.0f, 1700.0f, 120.0f, -260.0f},
                          {1800.0f, 2200.0f, 60.0f, 260.0f},   {2300.0f, 2600.0f, 100.0f, -260.0f},
                          {2700.0f, 2900.0f, 40.0f, 260.0f},   {-300.0f, 100.0f, 150.0f, 0.0f},
                          {3500.0f, 3900.0f, 30.0f, 0.0f},     {3950.0f, 4300.0f, 60.0f, -200.0f},
                          {3950.0f, 4300.0f, 60.0f, 200.0f}};
    std::vector<Stg40Rail> rails(11);
    for (int i = 0; i < 11; ++i) {
        const Run& r = runs[i];
        const float length = r.x1 - r.x0;
        rails[static_cast<std::size_t>(i)].points[0] = {0, 0, length, r.x0, r.y, r.z};
        rails[static_cast<std::size_t>(i)].points[1] = {0, 0, 0.0f, r.x1, r.y, r.z};
        rails[static_cast<std::size_t>(i)].data = {1, 2, length, nullptr, nullptr};
    }
    for (Stg40Rail& rail : rails) rail.data.points = rail.points;
    return rails;
}
std::vector<Stg40Rail> Stg40Rails = Stg40BuildRails();
std::vector<PathData*> Stg40PathList() {
    std::vector<PathData*> list;
    for (Stg40Rail& rail : Stg40Rails) list.push_back(&rail.data);
    list.push_back(nullptr);
    return list;
}
std::vector<PathData*> pathList0040 = Stg40PathList();

KwTexName Stg40LandNames[2] = {{"pu_floor", 0, nullptr}, {"pu_floor2", 0, nullptr}};
KwTexName Stg40UvNames[1] = {{"pu_glow", 0, nullptr}};

} // namespace

namespace {

KwTexList texlist_landtx40 = {Stg40LandNames, 2};
KwTexList texlist_landtx40_uv = {Stg40UvNames, 1};

LandTable objLandTable0040 = {
    static_cast<std::int16_t>(2 * Stg40Pieces), static_cast<std::int16_t>(Stg40Pieces), 0, 0, 0, 0, 3500.0f,
    Stg40Entries.data(), nullptr, nullptr, nullptr};

LandTable objLandTable0040_uv = {2, -1, 0, 0, 0, 0, 3500.0f, Stg40UvEntries,
                                                                        nullptr, nullptr, nullptr};

DataUvScroll uvcinfo_stg40[2] = {{0, &Stg40ScrollStrip.node, &Stg40ScrollStrip.anim, 1, 2},
                                                                              {1, &Stg40StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg40 = 2;

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported texlist_landtx40Export{"texlist_landtx40", &texlist_landtx40, DataKind::TexList};
const datalib::Exported texlist_landtx40_uvExport{"texlist_landtx40_uv", &texlist_landtx40_uv, DataKind::TexList};
const datalib::Exported objLandTable0040Export{"objLandTable0040", &objLandTable0040, DataKind::LandTable};
const datalib::Exported objLandTable0040_uvExport{"objLandTable0040_uv", &objLandTable0040_uv, DataKind::ChunkLandTable};
const datalib::Exported pathList0040Export{"pathList0040", pathList0040.data(), DataKind::PathList,
                                           static_cast<std::uint32_t>(pathList0040.size())};
const datalib::Exported uvcinfo_stg40Export{"uvcinfo_stg40", uvcinfo_stg40, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg40Export{"uvcCount_stg40", &uvcCount_stg40, DataKind::Words32};
} // namespace
