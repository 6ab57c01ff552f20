// Stage 33's sample land in the data library: "objLandTable0033", the floating
// arena's floor at -340 (x and z from -200 to 200, past the box of 145 the
// hunters are kept in), "objLandTable0033_uv", a glowing strip along the
// arena's far edge that the background draws, the scroll table with one
// scroll row and one colour row and its count, and the land texture list.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/BastrelSampleLand.h"
#include "src/land/Land.h"
#include "src/main_gc/DataRecords.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::unique_ptr<bastrelsample::Piece>> ArenaBuild() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    pieces.push_back(bastrelsample::Floor(-200.0f, 0.0f, 200.0f, 0.0f, -340.0f, 0xFF706050u));
    pieces.push_back(bastrelsample::Floor(0.0f, 200.0f, 200.0f, 0.0f, -340.0f, 0xFF5A4C40u));
    pieces.push_back(bastrelsample::Floor(-200.0f, 0.0f, 0.0f, -200.0f, -340.0f, 0xFF5A4C40u));
    pieces.push_back(bastrelsample::Floor(0.0f, 200.0f, 0.0f, -200.0f, -340.0f, 0xFF706050u));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> ArenaPieces = ArenaBuild();
std::vector<LandEntry> ArenaEntries = bastrelsample::Entries(ArenaPieces);

constexpr std::uint32_t F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t StripVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 0u | (4u << 16),
    F(-150.0f), F(-336.0f), F(150.0f), 0xFF40C0FFu,
    F(-150.0f), F(-336.0f), F(165.0f), 0xFF40C0FFu,
    F(150.0f),  F(-336.0f), F(150.0f), 0xFF40C0FFu,
    F(150.0f),  F(-336.0f), F(165.0f), 0xFF40C0FFu,
    255u};
std::uint16_t StripPolygons[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
KwModel StripModel = {StripVertices, StripPolygons, {0.0f, -336.0f, 157.0f}, 160.0f,
                      sizeof StripVertices / 4, sizeof StripPolygons / 2};
KwObject StripNode = {0u, &StripModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
LandEntry UvEntries[1] = {{{0.0f, -336.0f, 157.0f}, 160.0f, &StripNode, 0, 0, LandFlagDrawn}};

KwTexName LandNames[1] = {{"gz_panel", 0, nullptr}};
KwTexList texlist_landtx33_uv = {LandNames, 1};

LandTable objLandTable0033 = {static_cast<std::int16_t>(ArenaEntries.size()), -1, 0, 0, 0, 0, 3000.0f,
                              ArenaEntries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0033_uv = {1, -1, 0, 0, 0, 0, 3000.0f, UvEntries, nullptr, nullptr, nullptr};

DataUvScroll uvcinfo_stg33[2] = {{0, &StripNode, nullptr, 1, 2}, {1, &StripNode, nullptr, 0, 0}};
std::int32_t uvcCount_stg33 = 2;

const datalib::Exported objLandTable0033Export{"objLandTable0033", &objLandTable0033, DataKind::LandTable};
const datalib::Exported objLandTable0033_uvExport{"objLandTable0033_uv", &objLandTable0033_uv, DataKind::ChunkLandTable};
const datalib::Exported texlist_landtx33_uvExport{"texlist_landtx33_uv", &texlist_landtx33_uv, DataKind::TexList};
const datalib::Exported uvcinfo_stg33Export{"uvcinfo_stg33", uvcinfo_stg33, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg33Export{"uvcCount_stg33", &uvcCount_stg33, DataKind::Words32};

} // namespace
