// Stage 43's and stage 53's sample land in the data library: stage 43's start
// pad round the origin with its targets, the floors at both ends of the two
// cart rails and the pad at the launch arc's landing point; the second table
// of a glowing strip the stage's background draws with the sky, the animation
// table with one scroll and one colour row and its count; stage 53's arena;
// and the land texture lists.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using Stg43Quad = quadland::Quad;

constexpr std::uint32_t Pad = 0xFF4850A0u, Tile = 0xFF5860B0u;

// A floor of 200-unit squares from the corner (x0, y, z0), nx by nz of them.
void Stg43Floor(std::vector<Stg43Quad>& q, float x0, float y, float z0, int nx, int nz) {
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k)
            q.push_back({{x0 + 200.0f * static_cast<float>(i), y, z0 + 200.0f * static_cast<float>(k)},
                         {0, 0, 200},
                         {200, 0, 0},
                         (i + k) % 2 ? Tile : Pad});
}

std::vector<Stg43Quad> Stg43Quads() {
    std::vector<Stg43Quad> q;
    Stg43Floor(q, -600.0f, 0.0f, -600.0f, 6, 6);          // the start pad
    Stg43Floor(q, 4325.5f, 3192.0f, -1600.0f, 1, 3);      // before cart 0 (its deck at z -1010 on)
    Stg43Floor(q, 5398.0f, 3192.0f, 3420.0f, 2, 3);       // past cart 0's end
    Stg43Floor(q, 6548.0f, 4342.0f, 9230.0f, 1, 3);       // before cart 1
    Stg43Floor(q, 3250.0f, -1570.0f, 29390.0f, 3, 3);     // the landing pad
    return q;
}

std::vector<quadland::Piece> Stg43Pieces = quadland::Build(Stg43Quads());
std::vector<LandEntry> Stg43Entries = quadland::Entries(Stg43Pieces);

std::vector<Stg43Quad> Stg53Quads() {
    std::vector<Stg43Quad> q;
    Stg43Floor(q, -800.0f, 0.0f, -800.0f, 8, 8);
    return q;
}
std::vector<quadland::Piece> Stg53Pieces = quadland::Build(Stg53Quads());
std::vector<LandEntry> Stg53Entries = quadland::Entries(Stg53Pieces);

// A glowing strip along the start pad's far edge as a chunk model: one strip
// of four position-and-colour vertices.
constexpr std::uint32_t Stg43F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg43StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    Stg43F(-600.0f),   Stg43F(-6.0f), Stg43F(610.0f), 0xFF40C0FFu,
    Stg43F(-600.0f),   Stg43F(-6.0f), Stg43F(640.0f), 0xFF40C0FFu,
    Stg43F(600.0f),    Stg43F(-6.0f), Stg43F(610.0f), 0xFF40C0FFu,
    Stg43F(600.0f),    Stg43F(-6.0f), Stg43F(640.0f), 0xFF40C0FFu,
    255u};
std::uint16_t Stg43StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
KwModel Stg43StripModel = {Stg43StripVertices, Stg43StripPolygons, {0.0f, -6.0f, 625.0f}, 601.0f,
                           sizeof Stg43StripVertices / 4, sizeof Stg43StripPolygons / 2};
KwObject Stg43StripNode = {0u, &Stg43StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
LandEntry Stg43UvEntries[1] = {{{0.0f, -6.0f, 625.0f}, 601.0f, &Stg43StripNode, 0, 0, LandFlagDrawn}};

KwTexName Stg43LandNames[2] = {{"zv_floor", 0, nullptr}, {"zv_floor2", 0, nullptr}};
KwTexName Stg43UvNames[1] = {{"zv_glow", 0, nullptr}};
KwTexName Stg53LandNames[1] = {{"zv_floor", 0, nullptr}};

KwTexList texlist_landtx43 = {Stg43LandNames, 2};
KwTexList texlist_landtx43_uv = {Stg43UvNames, 1};
KwTexList texlist_landtx53 = {Stg53LandNames, 1};

LandTable objLandTable0043 = {static_cast<std::int16_t>(Stg43Entries.size()),
                              static_cast<std::int16_t>(Stg43Pieces.size()),
                              0, 0, 0, 0, 4000.0f, Stg43Entries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0043_uv = {1, -1, 0, 0, 0, 0, 4000.0f, Stg43UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0053 = {static_cast<std::int16_t>(Stg53Entries.size()),
                              static_cast<std::int16_t>(Stg53Pieces.size()),
                              0, 0, 0, 0, 3000.0f, Stg53Entries.data(), nullptr, nullptr, nullptr};

DataUvScroll uvcinfo_stg43[2] = {{0, &Stg43StripNode, nullptr, 1, 2}, {1, &Stg43StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg43 = 2;

const datalib::Exported texlist_landtx43Export{"texlist_landtx43", &texlist_landtx43, DataKind::TexList};
const datalib::Exported texlist_landtx43_uvExport{"texlist_landtx43_uv", &texlist_landtx43_uv, DataKind::TexList};
const datalib::Exported texlist_landtx53Export{"texlist_landtx53", &texlist_landtx53, DataKind::TexList};
const datalib::Exported objLandTable0043Export{"objLandTable0043", &objLandTable0043, DataKind::LandTable};
const datalib::Exported objLandTable0043_uvExport{"objLandTable0043_uv", &objLandTable0043_uv, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0053Export{"objLandTable0053", &objLandTable0053, DataKind::LandTable};
const datalib::Exported uvcinfo_stg43Export{"uvcinfo_stg43", uvcinfo_stg43, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg43Export{"uvcCount_stg43", &uvcCount_stg43, DataKind::Words32};

} // namespace
