// Stage 22's sample land in the data library: "objLandTable0022", a hall of
// 800 across round the origin from z 400 to -1000 under a low ceiling over
// its front half (where gravity can be turned up; along the left wall the
// ceiling pitches up, gently and then steeply), a pit 600 deep in z over
// the stage's entrance pit, the far floor beyond it, the ledge before the
// first tube's cover and the floor below its hatch; the land texture lists
// (the hall's, the ping-pong layer's five frames and the pulsing layer's);
// the two extra layers "objLandTable0022_uv" and "objLandTable0022_x", each a
// strip of lamps along a hall side; and "uvcdCount_stg22". The two lamp-chain
// brackets "model_whirlix_bk0607_nc_1ti" and "_2ti" hang on the hall's side
// walls; the main land's table holds basic models only, so their entries come
// in a table of chunk-model entries of their own, "objLandTable0022_nc"
// (drawn, never collided), where the stage looks for its chains besides the
// main land.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/UvStripSample.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Floor = 0xFF505A70u, Tile = 0xFF5E6A86u, Roof = 0xFF404860u, Ledge = 0xFF6A7088u;

// Tiles of 100: the floor spot's probes look for polygons with a corner
// within 220 of them, as the stage's own small polygons have.
void Tiles(std::vector<quadland::Quad>& q, float x0, float x1, float z0, float z1, float y, bool down, std::uint32_t a,
           std::uint32_t b) {
    for (float x = x0; x < x1; x += 100.0f)
        for (float z = z0; z < z1; z += 100.0f) {
            const std::uint32_t c = (static_cast<int>((x - x0) / 100.0f) + static_cast<int>((z - z0) / 100.0f)) % 2 ? a : b;
            if (down) q.push_back({{x, y, z}, {100, 0, 0}, {0, 0, 100}, c});
            else q.push_back({{x, y, z}, {0, 0, 100}, {100, 0, 0}, c});
        }
}

// Downward-facing tiles of 100 over [x0, x1] x [z0, z1] whose height runs
// from y0 at x0 to y1 at x1.
void PitchedTiles(std::vector<quadland::Quad>& q, float x0, float x1, float z0, float z1, float y0, float y1,
                  std::uint32_t a, std::uint32_t b) {
    const float rise = (y1 - y0) / (x1 - x0) * 100.0f;
    for (float x = x0; x < x1; x += 100.0f)
        for (float z = z0; z < z1; z += 100.0f) {
            const std::uint32_t c = static_cast<int>((z - z0) / 100.0f) % 2 ? a : b;
            q.push_back({{x, y0 + (x - x0) / 100.0f * rise, z}, {100, rise, 0}, {0, 0, 100}, c});
        }
}

std::vector<quadland::Quad> Stg22Quads() {
    std::vector<quadland::Quad> q;
    Tiles(q, -400.0f, 400.0f, -1000.0f, 400.0f, 0.0f, false, Floor, Tile);
    // The ceiling over the front half, facing down; along the left wall it
    // pitches up in two slopes, one a player turned onto the ceiling can stand
    // on with his spot under him (1 in 2) and one too steep for the spot (3 in 2).
    Tiles(q, -200.0f, 400.0f, -600.0f, 400.0f, 160.0f, true, Roof, Roof);
    PitchedTiles(q, -300.0f, -200.0f, -600.0f, 400.0f, 210.0f, 160.0f, Roof, Tile);
    PitchedTiles(q, -400.0f, -300.0f, -600.0f, 400.0f, 360.0f, 210.0f, Roof, Tile);
    // Beyond the pit.
    Tiles(q, -400.0f, 400.0f, -2400.0f, -1600.0f, 0.0f, false, Floor, Tile);
    // The ledge before the first tube's cover and the floor below its hatch.
    Tiles(q, -2181.0f, -1981.0f, -500.0f, -300.0f, 479.0f, false, Ledge, Ledge);
    Tiles(q, -2900.0f, -2400.0f, -800.0f, -300.0f, 0.0f, false, Floor, Tile);
    return q;
}

std::vector<quadland::Piece> Stg22Pieces = quadland::Build(Stg22Quads());
std::vector<LandEntry> Stg22LandEntries = quadland::Entries(Stg22Pieces);

KwTexName Stg22LandNames[1] = {{"wx_floor", 0, nullptr}};
KwTexName Stg22UvNames[5] = {{"wx_uv0", 0, nullptr}, {"wx_uv1", 0, nullptr}, {"wx_uv2", 0, nullptr},
                             {"wx_uv3", 0, nullptr}, {"wx_uv4", 0, nullptr}};
KwTexName Stg22XNames[1] = {{"wx_pulse", 0, nullptr}};

constexpr std::uint32_t F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg22LeftStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(-398.0f), F(20.0f), F(300.0f),  0xFFFFFFFFu, F(-398.0f), F(26.0f), F(300.0f),  0xFFFFFFFFu,
    F(-398.0f), F(20.0f), F(-900.0f), 0xFFFFFFFFu, F(-398.0f), F(26.0f), F(-900.0f), 0xFFFFFFFFu,
    255u};
std::uint32_t Stg22RightStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(398.0f), F(20.0f), F(300.0f),  0xFFFFFFFFu, F(398.0f), F(26.0f), F(300.0f),  0xFFFFFFFFu,
    F(398.0f), F(20.0f), F(-900.0f), 0xFFFFFFFFu, F(398.0f), F(26.0f), F(-900.0f), 0xFFFFFFFFu,
    255u};
std::uint16_t Stg22StripPolygons[] = {64, 11, 2, 4, 0, 1, 2, 3, 4, 1, 0, 3, 2, 255};
KwModel Stg22LeftModel = {Stg22LeftStrip, Stg22StripPolygons, {-398.0f, 23.0f, -300.0f}, 601.0f,
                          sizeof Stg22LeftStrip / 4, sizeof Stg22StripPolygons / 2};
KwModel Stg22RightModel = {Stg22RightStrip, Stg22StripPolygons, {398.0f, 23.0f, -300.0f}, 601.0f,
                           sizeof Stg22RightStrip / 4, sizeof Stg22StripPolygons / 2};
KwObject Stg22LeftNode = {0u, &Stg22LeftModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
KwObject Stg22RightNode = {0u, &Stg22RightModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
// Along the left wall two textured bands: one stepped between its two keys,
// one flipped between the four UV offsets (the rows of "uvcd_stg22").
datalib::UvStripSample Stg22KeyedBand(-398.0f, -380.0f, 30.0f, -900.0f, 300.0f, 0xFFFFFFFFu, true);
datalib::UvStripSample Stg22FlippedBand(-398.0f, -380.0f, 34.0f, -900.0f, 300.0f, 0xFFFFFFFFu, false);
LandEntry Stg22UvEntries[3] = {{{-398.0f, 23.0f, -300.0f}, 601.0f, &Stg22LeftNode, 0, 0, LandFlagDrawn},
                               {{-389.0f, 30.0f, -300.0f}, 610.0f, &Stg22KeyedBand.node, 0, 0, LandFlagDrawn},
                               {{-389.0f, 34.0f, -300.0f}, 610.0f, &Stg22FlippedBand.node, 0, 0, LandFlagDrawn}};
LandEntry Stg22XEntries[1] = {{{398.0f, 23.0f, -300.0f}, 601.0f, &Stg22RightNode, 0, 0, LandFlagDrawn}};

// A bracket plate along the chain: 48 long, the four lamps hang in front of it.
std::uint32_t Stg22BracketVertices[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(-6.0f), F(-5.0f), F(-1.5f), 0xFF606878u, F(42.0f), F(-5.0f), F(-1.5f), 0xFF606878u,
    F(-6.0f), F(5.0f),  F(-1.5f), 0xFF606878u, F(42.0f), F(5.0f),  F(-1.5f), 0xFF606878u,
    255u};
KwModel model_whirlix_bk0607_nc_1ti = {Stg22BracketVertices, Stg22StripPolygons, {18.0f, 0.0f, -1.5f}, 25.0f,
                                       sizeof Stg22BracketVertices / 4, sizeof Stg22StripPolygons / 2};
KwModel model_whirlix_bk0607_nc_2ti = {Stg22BracketVertices, Stg22StripPolygons, {18.0f, 0.0f, -1.5f}, 25.0f,
                                       sizeof Stg22BracketVertices / 4, sizeof Stg22StripPolygons / 2};
// Chain 1 on the left wall running toward -z, chain 2 on the right wall toward +z,
// both facing into the hall, at head height over the start.
KwObject Stg22Chain1Node = {0u, &model_whirlix_bk0607_nc_1ti, {-396.0f, 60.0f, 180.0f}, {0, 0x4000, 0}, {1, 1, 1},
                            nullptr, nullptr, 0.0f};
KwObject Stg22Chain2Node = {0u, &model_whirlix_bk0607_nc_2ti, {396.0f, 60.0f, 140.0f}, {0, 0xC000, 0}, {1, 1, 1},
                            nullptr, nullptr, 0.0f};
LandEntry Stg22ChainEntries[2] = {{{-396.0f, 60.0f, 162.0f}, 30.0f, &Stg22Chain1Node, 0, 0, LandFlagDrawn},
                                  {{396.0f, 60.0f, 158.0f}, 30.0f, &Stg22Chain2Node, 0, 0, LandFlagDrawn}};

LandTable objLandTable0022 = {
    static_cast<std::int16_t>(Stg22LandEntries.size()), static_cast<std::int16_t>(Stg22Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg22LandEntries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0022_uv = {3, -1, 0, 0, 0, 0, 4000.0f, Stg22UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0022_x = {1, -1, 0, 0, 0, 0, 4000.0f, Stg22XEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0022_nc = {2, 2, 0, 0, 0, 0, 4000.0f, Stg22ChainEntries, nullptr, nullptr, nullptr};

KwTexList texlist_landtx22 = {Stg22LandNames, 1};
KwTexList texlist_landtx22_uv = {Stg22UvNames, 5};
KwTexList texlist_landtx22_x = {Stg22XNames, 1};
DataUvAnimRow uvcd_stg22[2] = {{&Stg22KeyedBand.node, &Stg22KeyedBand.anim, 0},
                               {&Stg22FlippedBand.node, &Stg22FlippedBand.anim, 1}};
std::int32_t uvcdCount_stg22[1] = {2};

const datalib::Exported objLandTable0022Export{"objLandTable0022", &objLandTable0022, DataKind::LandTable};
const datalib::Exported objLandTable0022_uvExport{"objLandTable0022_uv", &objLandTable0022_uv,
                                                  DataKind::ChunkLandTable};
const datalib::Exported objLandTable0022_xExport{"objLandTable0022_x", &objLandTable0022_x, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0022_ncExport{"objLandTable0022_nc", &objLandTable0022_nc,
                                                  DataKind::ChunkLandTable};
const datalib::Exported model_whirlix_bk0607_nc_1tiExport{"model_whirlix_bk0607_nc_1ti", &model_whirlix_bk0607_nc_1ti,
                                                          DataKind::ChunkModel};
const datalib::Exported model_whirlix_bk0607_nc_2tiExport{"model_whirlix_bk0607_nc_2ti", &model_whirlix_bk0607_nc_2ti,
                                                          DataKind::ChunkModel};
const datalib::Exported texlist_landtx22Export{"texlist_landtx22", &texlist_landtx22, DataKind::TexList};
const datalib::Exported texlist_landtx22_uvExport{"texlist_landtx22_uv", &texlist_landtx22_uv, DataKind::TexList};
const datalib::Exported texlist_landtx22_xExport{"texlist_landtx22_x", &texlist_landtx22_x, DataKind::TexList};
const datalib::Exported uvcd_stg22Export{"uvcd_stg22", uvcd_stg22, DataKind::UvAnimRow, 2};
const datalib::Exported uvcdCount_stg22Export{"uvcdCount_stg22", uvcdCount_stg22, DataKind::Words32, 1};

} // namespace
