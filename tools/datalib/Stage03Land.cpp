// Stage 03's sample land in the data library: "objLandTable0003", a small
// clearing at y = 0 around the runners' start with a river bank beside it, a
// stone ledge over the river with the landing ground at the scripted jump's
// target (y = -890), the cliff path's yard in x 9900..10790 and a lift and wind
// yard beside it; the land texture lists "texlist_landtx03_main",
// "texlist_landtx03_suimen" (the fourteen water frames) and
// "texlist_landtx03"; and the stage motion list "header_stg03" (eleven
// one-key motions of 62 nodes).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t Grass = 0xFF3E6A30u, Moss = 0xFF4F7A38u, Stone = 0xFF6A6458u, Earth = 0xFF5A4830u;

void Tiles(std::vector<quadland::Quad>& q, float x0, float z0, float x1, float z1, float y, std::uint32_t colour) {
    for (float x = x0; x < x1; x += 200.0f)
        for (float z = z0; z < z1; z += 200.0f)
            q.push_back({{x, y, z}, {0, 0, std::min(200.0f, z1 - z)}, {std::min(200.0f, x1 - x), 0, 0}, colour});
}

std::vector<quadland::Quad> Stg03Quads() {
    std::vector<quadland::Quad> q;
    Tiles(q, -400.0f, -800.0f, 400.0f, 400.0f, 0.0f, Grass);       // the clearing at the start
    Tiles(q, 7800.0f, 7800.0f, 8200.0f, 8200.0f, -890.0f, Stone);  // the ledge of the bungee vine
    Tiles(q, 8400.0f, 8400.0f, 8800.0f, 8800.0f, -890.0f, Moss);   // the landing ground at the jump's target
    Tiles(q, 9900.0f, 8200.0f, 10100.0f, 9400.0f, 0.0f, Earth);    // beside the cliff path
    Tiles(q, 10400.0f, 6600.0f, 10800.0f, 7200.0f, 0.0f, Grass);   // the lift and wind yard
    return q;
}

std::vector<quadland::Piece> Stg03Pieces = quadland::Build(Stg03Quads());
std::vector<LandEntry> Stg03LandEntries = quadland::Entries(Stg03Pieces);

KwTexName Stg03MainNames[2] = {{"tq_grass", 0, nullptr}, {"tq_stone", 0, nullptr}};
KwTexName Stg03SuimenNames[14] = {{"suimen00", 0, nullptr}, {"suimen01", 0, nullptr}, {"suimen02", 0, nullptr},
                                  {"suimen03", 0, nullptr}, {"suimen04", 0, nullptr}, {"suimen05", 0, nullptr},
                                  {"suimen06", 0, nullptr}, {"suimen07", 0, nullptr}, {"suimen08", 0, nullptr},
                                  {"suimen09", 0, nullptr}, {"suimen10", 0, nullptr}, {"suimen11", 0, nullptr},
                                  {"suimen12", 0, nullptr}, {"suimen13", 0, nullptr}};
KwTexName Stg03AllNames[2] = {{"tq_grass", 0, nullptr}, {"tq_stone", 0, nullptr}};

// The stage motions: one key over 62 nodes that hold their pose.
struct Stg03MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg03MotionNode Stg03MotionNodes[62] = {};
KwMotion Stg03Motions[11] = {
    {Stg03MotionNodes, 8, kKwMotionAngles, 1, 62},  {Stg03MotionNodes, 4, kKwMotionAngles, 1, 62},
    {Stg03MotionNodes, 17, kKwMotionAngles, 1, 62}, {Stg03MotionNodes, 16, kKwMotionAngles, 1, 62},
    {Stg03MotionNodes, 16, kKwMotionAngles, 1, 62}, {Stg03MotionNodes, 32, kKwMotionAngles, 1, 62},
    {Stg03MotionNodes, 33, kKwMotionAngles, 1, 62}, {Stg03MotionNodes, 16, kKwMotionAngles, 1, 62},
    {Stg03MotionNodes, 16, kKwMotionAngles, 1, 62}, {Stg03MotionNodes, 9, kKwMotionAngles, 1, 62},
    {Stg03MotionNodes, 16, kKwMotionAngles, 1, 62}};

} // namespace

LandTable objLandTable0003 = {static_cast<std::int16_t>(Stg03LandEntries.size()),
                              static_cast<std::int16_t>(Stg03Pieces.size()),
                              0,
                              0,
                              0,
                              0,
                              28000.0f,
                              Stg03LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};

KwTexList texlist_landtx03_main = {Stg03MainNames, 2};
KwTexList texlist_landtx03_suimen = {Stg03SuimenNames, 14};
KwTexList texlist_landtx03 = {Stg03AllNames, 2};

StageMotionRow header_stg03[12] = {{185, 62, &Stg03Motions[0]}, {186, 62, &Stg03Motions[1]}, {187, 62, &Stg03Motions[2]},
                                   {188, 62, &Stg03Motions[3]}, {189, 62, &Stg03Motions[4]}, {194, 62, &Stg03Motions[5]},
                                   {195, 62, &Stg03Motions[6]}, {196, 62, &Stg03Motions[7]}, {197, 62, &Stg03Motions[8]},
                                   {198, 62, &Stg03Motions[9]}, {86, 62, &Stg03Motions[10]}, {-1, 0, nullptr}};

const datalib::Exported objLandTable0003Export{"objLandTable0003", &objLandTable0003, DataKind::LandTable};
const datalib::Exported texlist_landtx03_mainExport{"texlist_landtx03_main", &texlist_landtx03_main, DataKind::TexList};
const datalib::Exported texlist_landtx03_suimenExport{"texlist_landtx03_suimen", &texlist_landtx03_suimen,
                                                      DataKind::TexList};
const datalib::Exported texlist_landtx03Export{"texlist_landtx03", &texlist_landtx03, DataKind::TexList};
const datalib::Exported header_stg03Export{"header_stg03", header_stg03, DataKind::MotionRow, 12};
