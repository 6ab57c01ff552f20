// Stage 24's sample land in the data library: "objLandTable0024", a deck of
// 800 round the origin (the start, with the stage's small objects), the
// engine's floor at y -1900 before its eyes, and the gallery at the voice site
// (y -1480) that looks down on the engine; the land texture lists (the
// deck's, the light layer's five frames and the poison layer's thirteen);
// the two extra layers "objLandTable0024_uv" (a lamp strip along the
// gallery) and "objLandTable0024_Poison" (a strip beside the start); and
// "uvcd_stg24" with its count.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "tools/datalib/UvStripSample.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Deck = 0xFF58606Cu, Plate = 0xFF646C7Cu, Gallery = 0xFF6A6458u;

void Tiles(std::vector<quadland::Quad>& q, float x0, float x1, float z0, float z1, float y, std::uint32_t a,
           std::uint32_t b) {
    for (float x = x0; x < x1; x += 100.0f)
        for (float z = z0; z < z1; z += 100.0f) {
            const std::uint32_t c = (static_cast<int>((x - x0) / 100.0f) + static_cast<int>((z - z0) / 100.0f)) % 2 ? a : b;
            q.push_back({{x, y, z}, {0, 0, 100}, {100, 0, 0}, c});
        }
}

std::vector<quadland::Quad> Stg24Quads() {
    std::vector<quadland::Quad> q;
    Tiles(q, -400.0f, 400.0f, -400.0f, 400.0f, 0.0f, Deck, Plate);
    // Before the engine's eyes, and the gallery above.
    Tiles(q, -500.0f, 400.0f, -9450.0f, -8850.0f, -1900.0f, Deck, Plate);
    Tiles(q, -300.0f, 0.0f, -9300.0f, -9000.0f, -1480.0f, Gallery, Gallery);
    return q;
}

std::vector<quadland::Piece> Stg24Pieces = quadland::Build(Stg24Quads());
std::vector<LandEntry> Stg24LandEntries = quadland::Entries(Stg24Pieces);

KwTexName Stg24LandNames[1] = {{"tb_deck", 0, nullptr}};
KwTexName Stg24UvNames[5] = {{"tx_light001", 0, nullptr}, {"tx_light002", 0, nullptr}, {"tx_light003", 0, nullptr},
                             {"tx_light004", 0, nullptr}, {"tx_light005", 0, nullptr}};
KwTexName Stg24PoisonNames[13] = {{"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr}, {"tx_poison003", 0, nullptr},
                                  {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr}, {"tx_poison006", 0, nullptr},
                                  {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr}, {"tx_poison009", 0, nullptr},
                                  {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr}, {"tx_poison012", 0, nullptr},
                                  {"tx_poison013", 0, nullptr}};

constexpr std::uint32_t F(float v) { return std::bit_cast<std::uint32_t>(v); }
// Along the gallery's far edge, and beside the start.
std::uint32_t Stg24UvStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(-300.0f), F(-1478.0f), F(-9298.0f), 0xFFFFFFFFu, F(0.0f), F(-1478.0f), F(-9298.0f), 0xFFFFFFFFu,
    F(-300.0f), F(-1472.0f), F(-9298.0f), 0xFFFFFFFFu, F(0.0f), F(-1472.0f), F(-9298.0f), 0xFFFFFFFFu,
    255u};
std::uint32_t Stg24PoisonStrip[2 + 4 * 4 + 1] = {
    35u | (17u << 16), 4u << 16,
    F(-380.0f), F(0.5f), F(-200.0f), 0xFFFFFFFFu, F(-300.0f), F(0.5f), F(-200.0f), 0xFFFFFFFFu,
    F(-380.0f), F(0.5f), F(200.0f),  0xFFFFFFFFu, F(-300.0f), F(0.5f), F(200.0f),  0xFFFFFFFFu,
    255u};
std::uint16_t Stg24StripPolygons[] = {64, 11, 2, 4, 0, 1, 2, 3, 4, 1, 0, 3, 2, 255};
KwModel Stg24UvModel = {Stg24UvStrip, Stg24StripPolygons, {-150.0f, -1475.0f, -9298.0f}, 151.0f,
                        sizeof Stg24UvStrip / 4, sizeof Stg24StripPolygons / 2};
KwModel Stg24PoisonModel = {Stg24PoisonStrip, Stg24StripPolygons, {-340.0f, 0.5f, 0.0f}, 205.0f,
                            sizeof Stg24PoisonStrip / 4, sizeof Stg24StripPolygons / 2};
KwObject Stg24UvNode = {0u, &Stg24UvModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
KwObject Stg24PoisonNode = {0u, &Stg24PoisonModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
// Beside the start a band whose texture steps between its two keys (the row
// of "uvcd_stg24").
datalib::UvStripSample Stg24KeyedBand(300.0f, 380.0f, 0.5f, -200.0f, 200.0f, 0xFFFFFFFFu, true);
LandEntry Stg24UvEntries[2] = {{{-150.0f, -1475.0f, -9298.0f}, 151.0f, &Stg24UvNode, 0, 0, LandFlagDrawn},
                               {{340.0f, 0.5f, 0.0f}, 205.0f, &Stg24KeyedBand.node, 0, 0, LandFlagDrawn}};
LandEntry Stg24PoisonEntries[1] = {{{-340.0f, 0.5f, 0.0f}, 205.0f, &Stg24PoisonNode, 0, 0, LandFlagDrawn}};

LandTable objLandTable0024 = {
    static_cast<std::int16_t>(Stg24LandEntries.size()), static_cast<std::int16_t>(Stg24Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg24LandEntries.data(), nullptr, nullptr, nullptr};
LandTable objLandTable0024_uv = {2, -1, 0, 0, 0, 0, 2000.0f, Stg24UvEntries, nullptr, nullptr, nullptr};
LandTable objLandTable0024_Poison = {1, -1, 0, 0, 0, 0, 2000.0f, Stg24PoisonEntries, nullptr, nullptr, nullptr};

KwTexList texlist_landtx24 = {Stg24LandNames, 1};
KwTexList texlist_landtx24_uv = {Stg24UvNames, 5};
KwTexList texlist_landtx24_Poison = {Stg24PoisonNames, 13};
DataUvAnimRow uvcd_stg24[1] = {{&Stg24KeyedBand.node, &Stg24KeyedBand.anim, 0}};
std::int32_t uvcdCount_stg24[1] = {1};

const datalib::Exported objLandTable0024Export{"objLandTable0024", &objLandTable0024, DataKind::LandTable};
const datalib::Exported objLandTable0024_uvExport{"objLandTable0024_uv", &objLandTable0024_uv, DataKind::ChunkLandTable};
const datalib::Exported objLandTable0024_PoisonExport{"objLandTable0024_Poison", &objLandTable0024_Poison,
                                                      DataKind::ChunkLandTable};
const datalib::Exported texlist_landtx24Export{"texlist_landtx24", &texlist_landtx24, DataKind::TexList};
const datalib::Exported texlist_landtx24_uvExport{"texlist_landtx24_uv", &texlist_landtx24_uv, DataKind::TexList};
const datalib::Exported texlist_landtx24_PoisonExport{"texlist_landtx24_Poison", &texlist_landtx24_Poison,
                                                      DataKind::TexList};
const datalib::Exported uvcd_stg24Export{"uvcd_stg24", uvcd_stg24, DataKind::UvAnimRow, 1};
const datalib::Exported uvcdCount_stg24Export{"uvcdCount_stg24", uvcdCount_stg24, DataKind::Words32, 1};

} // namespace
