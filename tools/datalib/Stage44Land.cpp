// Stage 44's and stage 50's sample land in the data library: stage 44's cube
// planetoid (its top at y 0, all six faces walkable) and the bar planetoid
// along x; the second table of a glowing strip the stage's background draws
// with the sky, the animation tables with one scroll and one colour row and
// their counts; stage 50's arena; and the land texture lists.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "tools/mksample/Stage44Files.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

namespace s44 = mksample::stage44;
using Dv44Quad = quadland::Quad;

// Builds the sample ground of two stages as static data and exports it by name. Boxes and a flat
// square are described as quads, quadland turns these into pieces and land entries, and the land
// tables point at the entries. Initialisation runs from top to bottom, so each vector has to stay
// above whatever reads it. One hand-written glowing strip serves the animation rows of both
// stages.
constexpr std::uint32_t Rock = 0xFF7050A0u, Rock2 = 0xFF8060B0u, Bar = 0xFF6080A0u;

// A box's six faces from (x0, y0, z0) to (x1, y1, z1).
void Dv44Box(std::vector<Dv44Quad>& q, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t c,
             std::uint32_t side) {
    const float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    // On each face the first edge crossed with the second gives the outward normal, so swapping
    // the two edges would turn the face inward. Here (0, 0, dz) x (dx, 0, 0) = (0, dz * dx, 0),
    // which points up.
    q.push_back({{x0, y1, z0}, {0, 0, dz}, {dx, 0, 0}, c});   // top
    q.push_back({{x0, y0, z0}, {dx, 0, 0}, {0, 0, dz}, side}); // bottom
    q.push_back({{x0, y0, z0}, {0, dy, 0}, {dx, 0, 0}, side}); // -z
    q.push_back({{x0, y0, z1}, {dx, 0, 0}, {0, dy, 0}, side}); // +z
    q.push_back({{x0, y0, z0}, {0, 0, dz}, {0, dy, 0}, side}); // -x
    q.push_back({{x1, y0, z0}, {0, dy, 0}, {0, 0, dz}, side}); // +x
}

std::vector<Dv44Quad> Dv44Quads() {
    std::vector<Dv44Quad> q;
    // The top is fixed at y 0 and not taken from CubeCentreY, so the sides are square only while
    // CubeCentreY equals -CubeHalf.
    Dv44Box(q, -s44::CubeHalf, s44::CubeCentreY - s44::CubeHalf, -s44::CubeHalf, s44::CubeHalf, 0.0f, s44::CubeHalf,
            Rock, Rock2);
    Dv44Box(q, s44::BarX0, s44::BarCentreY - s44::BarHalf, -s44::BarHalf, s44::BarX1, s44::BarCentreY + s44::BarHalf,
            s44::BarHalf, Bar, Bar);
    return q;
}

std::vector<quadland::Piece> Dv44Pieces = quadland::Build(Dv44Quads(), 200.0f);
std::vector<LandEntry> Dv44Entries = quadland::Entries(Dv44Pieces);

std::vector<Dv44Quad> Dv50Quads() {
    std::vector<Dv44Quad> q;
    const float h = s44::ArenaHalf;
    // The edges run in the same order as a box's top face, so the square faces up.
    q.push_back({{-h, 0.0f, -h}, {0, 0, 2 * h}, {2 * h, 0, 0}, Rock});
    return q;
}
std::vector<quadland::Piece> Dv50Pieces = quadland::Build(Dv50Quads(), 200.0f);
std::vector<LandEntry> Dv50Entries = quadland::Entries(Dv50Pieces);

// A glowing strip along the cube's far edge as a chunk model: one strip of
// four position-and-colour vertices.
constexpr std::uint32_t Dv44F(float v) { return std::bit_cast<std::uint32_t>(v); }
// The 17 matches the words after the first up to the closing 255, 1 + 4 * 4, and the 4 matches the
// vertex count. Adding a vertex changes both, and the array size too.
std::uint32_t Dv44StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    Dv44F(-200.0f),    Dv44F(-6.0f), Dv44F(205.0f), 0xFFC060FFu,
    Dv44F(-200.0f),    Dv44F(-6.0f), Dv44F(230.0f), 0xFFC060FFu,
    Dv44F(200.0f),     Dv44F(-6.0f), Dv44F(205.0f), 0xFFC060FFu,
    Dv44F(200.0f),     Dv44F(-6.0f), Dv44F(230.0f), 0xFFC060FFu,
    255u};
// The 6 matches the number of values between it and the closing 255. Indices 0, 1, 2, 3 zigzag
// between z 205 and z 230, so the strip's two triangles fill the rectangle.
std::uint16_t Dv44StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
// The radius has to reach the farthest corners: 200 away in x and 13 in z from the centre, about
// 200.4, which fits in 202. The sizes count elements, 19 words and 9 half-words.
KwModel Dv44StripModel = {Dv44StripVertices, Dv44StripPolygons, {0.0f, -6.0f, 217.0f}, 202.0f,
                          sizeof Dv44StripVertices / 4, sizeof Dv44StripPolygons / 2};
KwObject Dv44StripNode = {0u, &Dv44StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
// Repeats the model's centre and radius, so the two change together. LandFlagSolid is left out, so
// the strip is drawn but not marked solid.
LandEntry Dv44UvEntries[1] = {{{0.0f, -6.0f, 217.0f}, 202.0f, &Dv44StripNode, 0, 0, LandFlagDrawn}};

KwTexName Dv44LandNames[2] = {{"dv_floor", 0, nullptr}, {"dv_floor2", 0, nullptr}};
KwTexName Dv44UvNames[1] = {{"dv_glow", 0, nullptr}};
KwTexName Dv50LandNames[1] = {{"dv_floor", 0, nullptr}};

KwTexList texlist_landtx44 = {Dv44LandNames, 2};
KwTexList texlist_landtx44_uv = {Dv44UvNames, 1};
KwTexList texlist_landtx50 = {Dv50LandNames, 1};
KwTexList texlist_landtx50_uv = {Dv44UvNames, 1};

// The table holds a raw pointer and a 16-bit count, so Dv44Entries must not grow after this line
// nor pass 32767 entries.
LandTable objLandTable0044 = {static_cast<std::int16_t>(Dv44Entries.size()),
                              static_cast<std::int16_t>(Dv44Pieces.size()),
                              0, 0, 0, 0, 6000.0f, Dv44Entries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0044_uv = {1, -1, 0, 0, 0, 0, 6000.0f, Dv44UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0050 = {static_cast<std::int16_t>(Dv50Entries.size()),
                              static_cast<std::int16_t>(Dv50Pieces.size()),
                              0, 0, 0, 0, 6000.0f, Dv50Entries.data(), nullptr, nullptr, nullptr};

DataUvScroll uvcinfo_stg44[2] = {{0, &Dv44StripNode, nullptr, 1, 2}, {1, &Dv44StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg44 = 2;
// These rows point at stage 44's strip node, so a change to that node reaches both stages.
DataUvScroll uvcinfo_stg50[2] = {{0, &Dv44StripNode, nullptr, 2, 1}, {1, &Dv44StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg50 = 2;

const datalib::Exported texlist_landtx44Export{"texlist_landtx44", &texlist_landtx44, DataKind::TexList};
const datalib::Exported texlist_landtx44_uvExport{"texlist_landtx44_uv", &texlist_landtx44_uv, DataKind::TexList};
const datalib::Exported texlist_landtx50Export{"texlist_landtx50", &texlist_landtx50, DataKind::TexList};
const datalib::Exported texlist_landtx50_uvExport{"texlist_landtx50_uv", &texlist_landtx50_uv, DataKind::TexList};
const datalib::Exported objLandTable0044Export{"objLandTable0044", &objLandTable0044, DataKind::LandTable};
const datalib::Exported objLandTable0044_uvExport{"objLandTable0044_uv", &objLandTable0044_uv, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0050Export{"objLandTable0050", &objLandTable0050, DataKind::LandTable};
// The row count 2 is written here, in the array bound and in uvcCount_stg44, and all three have to
// agree.
const datalib::Exported uvcinfo_stg44Export{"uvcinfo_stg44", uvcinfo_stg44, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg44Export{"uvcCount_stg44", &uvcCount_stg44, DataKind::Words32};
const datalib::Exported uvcinfo_stg50Export{"uvcinfo_stg50", uvcinfo_stg50, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg50Export{"uvcCount_stg50", &uvcCount_stg50, DataKind::Words32};

} // namespace
