// Stage 32's sample land in the data library: "objLandTable0032", queued land
// (every piece drawn, then the same collided, so the table holds more entries
// than its draw count) with its collided low-band tiles and high platform
// size-classed for the stage's height bands; the model-changing pieces
// "objLandTable0032_ma" (two groups of two frames), the scrolled layer
// "_uv", the valley "_tani" and the land texture lists, the valley's of
// thirteen frames.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "tools/datalib/UvStripSample.h"
#include "tools/mksample/Stage32Files.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/Land.h"

#include <vector>

namespace {

namespace s32 = mksample::stage32;

constexpr std::uint32_t Rock = 0xFF706878u, Dust = 0xFF8A8290u, High = 0xFF9098B0u;

struct Stg32Land {
    std::vector<quadland::Piece> pieces;
    std::vector<LandEntry> entries;
    Stg32Land() {
        std::vector<quadland::Quad> quads;
        std::vector<bool> banded;
        for (float x = -600.0f; x < 600.0f; x += 200.0f)
            for (float z = -600.0f; z < 600.0f; z += 200.0f) {
                quads.push_back({{x, s32::GroundY, z}, {0, 0, 200}, {200, 0, 0},
                                 (static_cast<int>(x + z) / 200) % 2 ? Rock : Dust});
                banded.push_back(x >= s32::LowBandX0);
            }
        // The high platform, its steps up from the ground at its east edge.
        for (float z = -200.0f; z < 200.0f; z += 200.0f) {
            quads.push_back({{-600.0f, s32::HighY, z}, {0, 0, 200}, {400, 0, 0}, High});
            banded.push_back(true);
        }
        pieces = quadland::Build(quads);
        entries = quadland::Entries(pieces);
        const std::size_t n = pieces.size();
        for (std::size_t i = 0; i < n; ++i)
            if (banded[i]) entries[n + i].flags |= 0x40000000u;
    }
};
Stg32Land Stg32LandData;

KwTexName Stg32LandNames[1] = {{"sl_ground", 0, nullptr}};
KwTexName Stg32MaNames[1] = {{"sl_ma", 0, nullptr}};
KwTexName Stg32UvNames[1] = {{"sl_uv", 0, nullptr}};
KwTexName Stg32TaniNames[13] = {
    {"sl_tani01", 0, nullptr}, {"sl_tani02", 0, nullptr}, {"sl_tani03", 0, nullptr}, {"sl_tani04", 0, nullptr},
    {"sl_tani05", 0, nullptr}, {"sl_tani06", 0, nullptr}, {"sl_tani07", 0, nullptr}, {"sl_tani08", 0, nullptr},
    {"sl_tani09", 0, nullptr}, {"sl_tani10", 0, nullptr}, {"sl_tani11", 0, nullptr}, {"sl_tani12", 0, nullptr},
    {"sl_tani13", 0, nullptr}};

// A coloured chunk box and its node.
struct Stg32Box {
    CnkColourModel cnk;
    KwObject node{};
    Stg32Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb, KwVector at) {
        const std::vector<KwVector> p = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                         {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
        std::vector<std::vector<std::uint16_t>> strips;
        for (const auto& f : std::vector<std::vector<std::uint16_t>>{
                 {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}}) {
            strips.push_back(f);
            strips.push_back({f[1], f[0], f[3], f[2]});
        }
        cnk.Build(p, argb, strips, 60.0f);
        node = {0u, &cnk.model, at, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
};

// The model-changing pieces: group 1 (a beacon blinking between two looks)
// placed twice, group 2 (a vent) once.
Stg32Box Stg32MaBoxes[] = {
    {-6, 0, -6, 6, 30, 6, 0xFFFF4040u, {100.0f, 0.0f, -300.0f}}, {-6, 0, -6, 6, 30, 6, 0xFF401010u, {0, 0, 0}},
    {-6, 0, -6, 6, 30, 6, 0xFFFF4040u, {-100.0f, 0.0f, -300.0f}}, {-10, 0, -10, 10, 8, 10, 0xFF40FF80u, {300.0f, 0.0f, 100.0f}},
    {-10, 0, -10, 10, 8, 10, 0xFF104020u, {0, 0, 0}}};
LandEntry Stg32MaEntries[5] = {
    {{100, 15, -300}, 20.0f, &Stg32MaBoxes[0].node, 0, 0x0100, LandFlagDrawn},
    {{0, 15, 0}, 20.0f, &Stg32MaBoxes[1].node, 0, 0x0101, 0},
    {{-100, 15, -300}, 20.0f, &Stg32MaBoxes[2].node, 0, 0x0100, LandFlagDrawn},
    {{300, 4, 100}, 20.0f, &Stg32MaBoxes[3].node, 0, 0x0200, LandFlagDrawn},
    {{0, 4, 0}, 20.0f, &Stg32MaBoxes[4].node, 0, 0x0201, 0}};

// The scrolled layer: a glowing band far out at the land's north edge.
Stg32Box Stg32UvBox = {-600, 0, -4, 600, 6, 4, 0xFF80C0FFu, {0.0f, 0.0f, -640.0f}};
// Beside it a textured band whose texture coordinates scroll and a band whose
// colour pulses (the two rows of "uvcinfo_stg32").
datalib::UvStripSample Stg32ScrollBand(-600.0f, 600.0f, 8.0f, -660.0f, -650.0f, 0xFFFFFFFFu, false);
datalib::UvStripSample Stg32PulseBand(-600.0f, 600.0f, 8.0f, -630.0f, -620.0f, 0xFF808080u, false);
LandEntry Stg32UvEntries[3] = {{{0, 3, -640}, 600.0f, &Stg32UvBox.node, 0, 0, LandFlagDrawn | LandFlagFar},
                               {{0, 8, -655}, 601.0f, &Stg32ScrollBand.node, 0, 0, LandFlagDrawn | LandFlagFar},
                               {{0, 8, -625}, 601.0f, &Stg32PulseBand.node, 0, 0, LandFlagDrawn | LandFlagFar}};
DataUvScroll uvcinfo_stg32[2] = {{0, &Stg32ScrollBand.node, &Stg32ScrollBand.anim, 1, 3},
                                 {1, &Stg32PulseBand.node, nullptr, 0, 0}};
std::int32_t uvcCount_stg32 = 2;

// The valley: a textured slope rising south of the land's edge, seen over it.
struct Stg32Valley {
    CnkTexQuadModel quad;
    KwObject node{};
    Stg32Valley() {
        quad.Build({{{-900.0f, -40.0f, 650.0f}, {1800.0f, 0, 0}, {0, 500.0f, 600.0f}, 4, 0}}, {0.0f, 210.0f, 950.0f}, 1000.0f);
        node = {0u, &quad.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
};
Stg32Valley Stg32ValleyData;
LandEntry Stg32TaniEntries[1] = {{{0, 210, 950}, 1000.0f, &Stg32ValleyData.node, 0, 0, LandFlagDrawn | LandFlagFar}};

} // namespace

LandTable objLandTable0032 = {static_cast<std::int16_t>(Stg32LandData.entries.size()),
                              static_cast<std::int16_t>(Stg32LandData.pieces.size()), 0, 0, 0, 0, 4000.0f,
                              Stg32LandData.entries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0032_ma = {5, -1, 0, 0, 0, 0, 4000.0f, Stg32MaEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0032_uv = {3, -1, 0, 0, 0, 0, 4000.0f, Stg32UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0032_tani = {1, -1, 0, 0, 0, 0, 4000.0f, Stg32TaniEntries, nullptr, nullptr, nullptr};
KwTexList texlist_landtx32 = {Stg32LandNames, 1};
KwTexList texlist_landtx32_ma = {Stg32MaNames, 1};
KwTexList texlist_landtx32_uv = {Stg32UvNames, 1};
KwTexList texlist_landtx32_tani = {Stg32TaniNames, 13};

namespace {
const datalib::Exported objLandTable0032Export{"objLandTable0032", &objLandTable0032, DataKind::LandTable};
const datalib::Exported objLandTable0032_maExport{"objLandTable0032_ma", &objLandTable0032_ma, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0032_uvExport{"objLandTable0032_uv", &objLandTable0032_uv, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0032_taniExport{"objLandTable0032_tani", &objLandTable0032_tani,
                                                   DataKind::ChunkLandTable};
const datalib::Exported texlist_landtx32Export{"texlist_landtx32", &texlist_landtx32, DataKind::TexList};
const datalib::Exported texlist_landtx32_maExport{"texlist_landtx32_ma", &texlist_landtx32_ma, DataKind::TexList};
const datalib::Exported texlist_landtx32_uvExport{"texlist_landtx32_uv", &texlist_landtx32_uv, DataKind::TexList};
const datalib::Exported uvcinfo_stg32Export{"uvcinfo_stg32", uvcinfo_stg32, DataKind::UvScroll, 2};
const datalib::Exported uvcCount_stg32Export{"uvcCount_stg32", &uvcCount_stg32, DataKind::Words32};
const datalib::Exported texlist_landtx32_taniExport{"texlist_landtx32_tani", &texlist_landtx32_tani, DataKind::TexList};
} // namespace
