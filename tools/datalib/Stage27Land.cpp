// Stage 27's sample land in the data library: "objLandTable0027", a dark hall
// of 800 across round the origin running 1900 toward -z, then a pit 300 wide
// (over the stage's second fall zone) and the far floor beyond it, with a low
// wall at the hall's back; the land texture lists (the hall's, the poison
// layer's thirteen frames, the glowing layer's and the light fittings') and
// the glowing layer "objLandTable0027_uv": two strips of lamps along the hall's
// sides whose vertex colours the background rewrites every frame; the light
// fittings "objLandTable0027_light" (a lamp on each side wall, the rows of
// "ligc_stg27" that pulse out of step) and the poison layer
// "objLandTable0027_poison" (a pool across the hall).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/main_gc/DataRecords.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Floor = 0xFF485060u, Tile = 0xFF56607Au, Wall = 0xFF605868u;

std::vector<quadland::Quad> Stg27Quads() {
    std::vector<quadland::Quad> q;
    // The hall, in tiles of 400 along -z from z 400 down to the pit at -1900.
    for (float z = 400.0f; z > -1900.0f; z -= 400.0f) {
        const float depth = std::min(400.0f, z + 1900.0f);
        for (float x = -400.0f; x < 400.0f; x += 400.0f)
            q.push_back({{x, 0, z - depth}, {0, 0, depth}, {400, 0, 0}, (static_cast<int>(x + z) / 400) % 2 ? Tile : Floor});
    }
    // The far floor beyond the pit.
    for (float x = -400.0f; x < 400.0f; x += 400.0f) q.push_back({{x, 0, -3000}, {0, 0, 800}, {400, 0, 0}, Floor});
    q.push_back({{-400, 0, 400}, {0, 60, 0}, {800, 0, 0}, Wall});
    return q;
}

std::vector<quadland::Piece> Stg27Pieces = quadland::Build(Stg27Quads());
std::vector<LandEntry> Stg27LandEntries = quadland::Entries(Stg27Pieces);

KwTexName Stg27LandNames[1] = {{"df_floor", 0, nullptr}};
KwTexName Stg27UvNames[1] = {{"df_glow", 0, nullptr}};
KwTexName Stg27LightNames[1] = {{"df_light", 0, nullptr}};
KwTexName Stg27PoisonNames[13] = {
    {"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr}, {"tx_poison003", 0, nullptr},
    {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr}, {"tx_poison006", 0, nullptr},
    {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr}, {"tx_poison009", 0, nullptr},
    {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr}, {"tx_poison012", 0, nullptr},
    {"tx_poison013", 0, nullptr}};

// A lamp strip along a hall side: four position-and-colour vertices, one strip.
constexpr std::uint32_t F(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t Stg27LeftStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(-398.0f), F(20.0f), F(300.0f),   0xFFFFFFFFu, F(-398.0f), F(26.0f), F(300.0f),   0xFFFFFFFFu,
    F(-398.0f), F(20.0f), F(-1800.0f), 0xFFFFFFFFu, F(-398.0f), F(26.0f), F(-1800.0f), 0xFFFFFFFFu,
    255u};
std::uint32_t Stg27RightStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(398.0f), F(20.0f), F(300.0f),   0xFFFFFFFFu, F(398.0f), F(26.0f), F(300.0f),   0xFFFFFFFFu,
    F(398.0f), F(20.0f), F(-1800.0f), 0xFFFFFFFFu, F(398.0f), F(26.0f), F(-1800.0f), 0xFFFFFFFFu,
    255u};
// Seen from both sides.
std::uint16_t Stg27StripPolygons[] = {64, 11, 2, 4, 0, 1, 2, 3, 4, 1, 0, 3, 2, 255};
KwModel Stg27LeftModel = {Stg27LeftStrip, Stg27StripPolygons, {-398.0f, 23.0f, -750.0f}, 1051.0f,
                          sizeof Stg27LeftStrip / 4, sizeof Stg27StripPolygons / 2};
KwModel Stg27RightModel = {Stg27RightStrip, Stg27StripPolygons, {398.0f, 23.0f, -750.0f}, 1051.0f,
                           sizeof Stg27RightStrip / 4, sizeof Stg27StripPolygons / 2};
KwObject Stg27LeftNode = {0u, &Stg27LeftModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
KwObject Stg27RightNode = {0u, &Stg27RightModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
LandEntry Stg27UvEntries[2] = {{{-398.0f, 23.0f, -750.0f}, 1051.0f, &Stg27LeftNode, 0, 0, LandFlagDrawn},
                               {{398.0f, 23.0f, -750.0f}, 1051.0f, &Stg27RightNode, 0, 0, LandFlagDrawn}};

// A flat four-vertex strip of one colour, seen from both sides.
struct Stg27Strip {
    std::uint32_t words[2 + 4 * 4 + 1];
    KwModel model{};
    KwObject node{};
    Stg27Strip(const KwVector (&p)[4], std::uint32_t argb, KwVector centre, float radius) {
        words[0] = 35u | (17u << 16);
        words[1] = 4u << 16;
        for (int i = 0; i < 4; ++i) {
            words[2 + 4 * i] = F(p[i].x);
            words[3 + 4 * i] = F(p[i].y);
            words[4 + 4 * i] = F(p[i].z);
            words[5 + 4 * i] = argb;
        }
        words[18] = 255u;
        model = {words, Stg27StripPolygons, centre, radius, sizeof words / 4, sizeof Stg27StripPolygons / 2};
        node = {0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    }
};
Stg27Strip Stg27LeftLamp({{-396, 30, -160}, {-396, 50, -160}, {-396, 30, -220}, {-396, 50, -220}}, 0xFFFFFFFFu,
                         {-396, 40, -190}, 37.0f);
Stg27Strip Stg27RightLamp({{396, 30, -160}, {396, 50, -160}, {396, 30, -220}, {396, 50, -220}}, 0xFFFFFFFFu,
                          {396, 40, -190}, 37.0f);
Stg27Strip Stg27Pool({{-150, 0.5f, -500}, {150, 0.5f, -500}, {-150, 0.5f, -700}, {150, 0.5f, -700}}, 0xFF40C040u,
                     {0, 0.5f, -600}, 181.0f);
LandEntry Stg27LightEntries[2] = {{{-396, 40, -190}, 37.0f, &Stg27LeftLamp.node, 0, 0, LandFlagDrawn},
                                  {{396, 40, -190}, 37.0f, &Stg27RightLamp.node, 0, 0, LandFlagDrawn}};
LandEntry Stg27PoisonEntries[1] = {{{0, 0.5f, -600}, 181.0f, &Stg27Pool.node, 0, 0, LandFlagDrawn}};
// The two lamps half a cycle apart.
DataLampRow ligc_stg27[2] = {{&Stg27LeftLamp.node, 0}, {&Stg27RightLamp.node, 2}};
std::int32_t ligcCount_stg27[1] = {2};

LandTable objLandTable0027 = {
    static_cast<std::int16_t>(Stg27LandEntries.size()), static_cast<std::int16_t>(Stg27Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg27LandEntries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0027_uv = {2, -1, 0, 0, 0, 0, 4000.0f, Stg27UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0027_light = {2, -1, 0, 0, 0, 0, 4000.0f, Stg27LightEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0027_poison = {1, -1, 0, 0, 0, 0, 4000.0f, Stg27PoisonEntries, nullptr, nullptr, nullptr};

KwTexList texlist_landtx27 = {Stg27LandNames, 1};
KwTexList texlist_landtx27_uv = {Stg27UvNames, 1};
KwTexList texlist_landtx27_light = {Stg27LightNames, 1};
KwTexList texlist_landtx27_poison = {Stg27PoisonNames, 13};

const datalib::Exported objLandTable0027Export{"objLandTable0027", &objLandTable0027, DataKind::LandTable};
const datalib::Exported objLandTable0027_uvExport{"objLandTable0027_uv", &objLandTable0027_uv,
                                                  DataKind::ChunkLandTable};
const datalib::Exported objLandTable0027_lightExport{"objLandTable0027_light", &objLandTable0027_light,
                                                     DataKind::ChunkLandTable};
const datalib::Exported objLandTable0027_poisonExport{"objLandTable0027_poison", &objLandTable0027_poison,
                                                      DataKind::ChunkLandTable};
const datalib::Exported ligc_stg27Export{"ligc_stg27", ligc_stg27, DataKind::LampRow, 2};
const datalib::Exported ligcCount_stg27Export{"ligcCount_stg27", ligcCount_stg27, DataKind::Words32, 1};
const datalib::Exported texlist_landtx27Export{"texlist_landtx27", &texlist_landtx27, DataKind::TexList};
const datalib::Exported texlist_landtx27_uvExport{"texlist_landtx27_uv", &texlist_landtx27_uv, DataKind::TexList};
const datalib::Exported texlist_landtx27_lightExport{"texlist_landtx27_light", &texlist_landtx27_light,
                                                     DataKind::TexList};
const datalib::Exported texlist_landtx27_poisonExport{"texlist_landtx27_poison", &texlist_landtx27_poison,
                                                      DataKind::TexList};

} // namespace
