// Stage 10's sample land in the data library: "objLandTable0010", the start
// quay round the origin (x -400 to 1200, z -400 to 400) with a wall at its
// back, the launch quay at height -250 round the missile's place near
// (4900, -10290), and the landing deck at height 2230 east of it toward the
// landing point; its land texture list "texlist_landtx10"; and the stage
// motion list "header_stg10" (slot 86 and the board motions 121 to 124, each
// one held pose).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Quay = 0xFF6A6A62u, Pad = 0xFF505A66u, Deck = 0xFF8A6040u, Wall = 0xFF706858u;

std::vector<quadland::Quad> Stg10Quads() {
    std::vector<quadland::Quad> q;
    for (float x = -400.0f; x < 1200.0f; x += 400.0f)
        for (float z = -400.0f; z < 400.0f; z += 400.0f) q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, Quay});
    q.push_back({{-400, 0, -400}, {0, 0, 800}, {0, 60, 0}, Wall});
    for (float x = 4200.0f; x < 5000.0f; x += 400.0f)
        for (float z = -10500.0f; z < -9700.0f; z += 400.0f) q.push_back({{x, -250, z}, {0, 0, 400}, {400, 0, 0}, Pad});
    for (float x = 5000.0f; x < 6400.0f; x += 350.0f)
        for (float z = -10800.0f; z < -9600.0f; z += 400.0f) q.push_back({{x, 2230, z}, {0, 0, 400}, {350, 0, 0}, Deck});
    return q;
}

std::vector<quadland::Piece> Stg10Pieces = quadland::Build(Stg10Quads());
std::vector<LandEntry> Stg10LandEntries = quadland::Entries(Stg10Pieces);
KwTexName Stg10LandNames[2] = {{"fq_quay", 0, nullptr}, {"fq_deck", 0, nullptr}};

struct Stg10MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg10MotionNode Stg10MotionNodes[33] = {};
KwMotion Stg10Motion = {Stg10MotionNodes, 1, kKwMotionAngles, 1, 33};

std::vector<StageMotionRow> Stg10MotionRows() {
    std::vector<StageMotionRow> rows = {{86, 33, &Stg10Motion}};
    for (std::int16_t slot = 121; slot <= 124; ++slot) rows.push_back({slot, 33, &Stg10Motion});
    rows.push_back({-1, 0, nullptr});
    return rows;
}
std::vector<StageMotionRow> Stg10MotionList = Stg10MotionRows();

} // namespace

LandTable objLandTable0010 = {
    static_cast<std::int16_t>(Stg10LandEntries.size()), static_cast<std::int16_t>(Stg10Pieces.size()), 0, 0, 0, 0,
    6000.0f, Stg10LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx10 = {Stg10LandNames, 2};

const datalib::Exported objLandTable0010Export{"objLandTable0010", &objLandTable0010, DataKind::LandTable};
const datalib::Exported texlist_landtx10Export{"texlist_landtx10", &texlist_landtx10, DataKind::TexList};
const datalib::Exported header_stg10Export{"header_stg10", Stg10MotionList.data(), DataKind::MotionRow,
                                           static_cast<std::uint32_t>(Stg10MotionList.size())};
