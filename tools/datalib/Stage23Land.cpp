// Stage 23's sample land in the data library: "objLandTable0023", the base's
// floors in tiles of 400 at three heights: the yard around the start (area
// 0x2 and the low areas beyond it), a terrace 600 up in the corner the clip
// task gives its own area (0x2000) and a terrace 900 up in the upper areas
// (0x400) where two sand falls pour; every tile drawn whatever the area and
// solid; and the land texture list "texlist_landtx23".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Sand = 0xFFC8A878u, Stone = 0xFFA89880u, Terrace = 0xFFB8A070u;

std::vector<quadland::Quad> Stg23Quads() {
    std::vector<quadland::Quad> q;
    for (float z = 1200.0f; z > -1200.0f; z -= 400.0f)
        for (float x = -1200.0f; x < 1600.0f; x += 400.0f)
            q.push_back({{x, 0, z - 400.0f}, {0, 0, 400}, {400, 0, 0}, (static_cast<int>((x + z) / 400.0f) & 1) ? Sand : Stone});
    for (float z = -4500.0f; z > -5100.0f; z -= 300.0f)
        for (float x = -3700.0f; x < -3200.0f; x += 250.0f) q.push_back({{x, 600, z - 300.0f}, {0, 0, 300}, {250, 0, 0}, Terrace});
    for (float z = -5100.0f; z > -5850.0f; z -= 250.0f)
        for (float x = -3900.0f; x < -3300.0f; x += 300.0f) q.push_back({{x, 900, z - 250.0f}, {0, 0, 250}, {300, 0, 0}, Stone});
    return q;
}

std::vector<quadland::Piece> Stg23Pieces = quadland::Build(Stg23Quads());

std::vector<LandEntry> Stg23Entries() {
    std::vector<LandEntry> entries = quadland::Entries(Stg23Pieces);
    for (LandEntry& e : entries)
        if (e.flags & LandFlagDrawn) e.blockBits = 0x3FFEu;
    return entries;
}
std::vector<LandEntry> Stg23LandEntries = Stg23Entries();

KwTexName Stg23LandNames[1] = {{"kd_cn_yuka1", 0, nullptr}};

} // namespace

LandTable objLandTable0023 = {static_cast<std::int16_t>(Stg23LandEntries.size()),
                              static_cast<std::int16_t>(Stg23Pieces.size()),
                              0,
                              0,
                              0,
                              0,
                              28000.0f,
                              Stg23LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};
KwTexList texlist_landtx23 = {Stg23LandNames, 1};

const datalib::Exported objLandTable0023Export{"objLandTable0023", &objLandTable0023, DataKind::LandTable};
const datalib::Exported texlist_landtx23Export{"texlist_landtx23", &texlist_landtx23, DataKind::TexList};
