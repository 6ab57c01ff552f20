// Stage 04's sample land in the data library: "objLandTable0004", a forest
// floor at y = 0 around the runners' start where the vines, the lift, the torch
// and the waterfall stand, and the low area past x 6530 at y = -2000 where the
// background sinks; the land texture list "texlist_landtx04"; and the stage
// motion list "header_stg04" (six one-key motions of 62 nodes).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t Floor = 0xFF2E4A26u, Moss = 0xFF3A5A30u, Mud = 0xFF4A3E2Au;

void Tiles(std::vector<quadland::Quad>& q, float x0, float z0, float x1, float z1, float y, std::uint32_t colour) {
    for (float x = x0; x < x1; x += 200.0f)
        for (float z = z0; z < z1; z += 200.0f)
            q.push_back({{x, y, z}, {0, 0, std::min(200.0f, z1 - z)}, {std::min(200.0f, x1 - x), 0, 0}, colour});
}

std::vector<quadland::Quad> Stg04Quads() {
    std::vector<quadland::Quad> q;
    Tiles(q, -800.0f, -800.0f, 1600.0f, 1600.0f, 0.0f, Floor);    // the forest floor around the start
    Tiles(q, 1600.0f, -400.0f, 2400.0f, 400.0f, 0.0f, Moss);      // the clearing beyond the vines
    Tiles(q, 6600.0f, -200.0f, 7200.0f, 400.0f, -2000.0f, Mud);   // the low area
    return q;
}

std::vector<quadland::Piece> Stg04Pieces = quadland::Build(Stg04Quads());
std::vector<LandEntry> Stg04LandEntries = quadland::Entries(Stg04Pieces);

KwTexName Stg04LandNames[2] = {{"bu_floor", 0, nullptr}, {"bu_moss", 0, nullptr}};

// The stage motions: one key over 62 nodes that hold their pose.
struct Stg04MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg04MotionNode Stg04MotionNodes[62] = {};
KwMotion Stg04Motions[6] = {{Stg04MotionNodes, 8, kKwMotionAngles, 1, 62},  {Stg04MotionNodes, 4, kKwMotionAngles, 1, 62},
                            {Stg04MotionNodes, 17, kKwMotionAngles, 1, 62}, {Stg04MotionNodes, 16, kKwMotionAngles, 1, 62},
                            {Stg04MotionNodes, 16, kKwMotionAngles, 1, 62}, {Stg04MotionNodes, 16, kKwMotionAngles, 1, 62}};

} // namespace

LandTable objLandTable0004 = {static_cast<std::int16_t>(Stg04LandEntries.size()),
                              static_cast<std::int16_t>(Stg04Pieces.size()),
                              0,
                              0,
                              0,
                              0,
                              28000.0f,
                              Stg04LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};

KwTexList texlist_landtx04 = {Stg04LandNames, 2};

StageMotionRow header_stg04[7] = {{185, 62, &Stg04Motions[0]}, {186, 62, &Stg04Motions[1]}, {187, 62, &Stg04Motions[2]},
                                  {188, 62, &Stg04Motions[3]}, {189, 62, &Stg04Motions[4]}, {86, 62, &Stg04Motions[5]},
                                  {-1, 0, nullptr}};

const datalib::Exported objLandTable0004Export{"objLandTable0004", &objLandTable0004, DataKind::LandTable};
const datalib::Exported texlist_landtx04Export{"texlist_landtx04", &texlist_landtx04, DataKind::TexList};
const datalib::Exported header_stg04Export{"header_stg04", header_stg04, DataKind::MotionRow, 7};
