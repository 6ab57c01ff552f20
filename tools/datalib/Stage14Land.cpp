// Stage 14's sample land in the data library: "objLandTable0014", an elevated
// road 300 wide along +x from x -400 to 4000, broken by a gap from x 1000 to
// 1300 (where the shaking lanes span it) and a second from 1500 to 1700 (over
// a wind column), with low kerbs along both edges; its land texture list
// "texlist_landtx14" and the stage motion list "header_stg14" (the iron
// bar's 192 to 198 and 86, one held pose linked to 62).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Road = 0xFF4C4C58u, Kerb = 0xFF90805Cu;

std::vector<quadland::Quad> Stg14Quads() {
    std::vector<quadland::Quad> q;
    const float spans[3][2] = {{-400.0f, 1000.0f}, {1300.0f, 1500.0f}, {1700.0f, 4000.0f}};
    for (const auto& s : spans) {
        for (float x = s[0]; x < s[1]; x += 350.0f) {
            const float len = (s[1] - x) < 350.0f ? s[1] - x : 350.0f;
            q.push_back({{x, 0, -150}, {0, 0, 300}, {len, 0, 0}, Road});
        }
        for (const float z : {-150.0f, 150.0f}) q.push_back({{s[0], 0, z}, {s[1] - s[0], 0, 0}, {0, 12, 0}, Kerb});
    }
    return q;
}

std::vector<quadland::Piece> Stg14Pieces = quadland::Build(Stg14Quads());
std::vector<LandEntry> Stg14LandEntries = quadland::Entries(Stg14Pieces);
KwTexName Stg14LandNames[1] = {{"kx_road", 0, nullptr}};

struct Stg14MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg14MotionNode Stg14MotionNodes[62] = {};
KwMotion Stg14Motion = {Stg14MotionNodes, 16, kKwMotionAngles, 1, 62};

std::vector<StageMotionRow> Stg14MotionRows() {
    std::vector<StageMotionRow> rows;
    for (std::int16_t slot = 192; slot <= 198; ++slot) rows.push_back({slot, 62, &Stg14Motion});
    rows.push_back({86, 62, &Stg14Motion});
    rows.push_back({-1, 0, nullptr});
    return rows;
}
std::vector<StageMotionRow> Stg14MotionList = Stg14MotionRows();

} // namespace

LandTable objLandTable0014 = {
    static_cast<std::int16_t>(Stg14LandEntries.size()), static_cast<std::int16_t>(Stg14Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg14LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx14 = {Stg14LandNames, 1};

const datalib::Exported objLandTable0014Export{"objLandTable0014", &objLandTable0014, DataKind::LandTable};
const datalib::Exported texlist_landtx14Export{"texlist_landtx14", &texlist_landtx14, DataKind::TexList};
const datalib::Exported header_stg14Export{"header_stg14", Stg14MotionList.data(), DataKind::MotionRow,
                                           static_cast<std::uint32_t>(Stg14MotionList.size())};
