// Stage 00's sample land in the data library: "objLandTable0000", a flat
// test ground 2400 across round the origin in tiles of 400, two shades in a
// chequer, with a low wall along its back (z 1200).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

constexpr std::uint32_t Light = 0xFF8C8C7Cu, Dark = 0xFF646458u, Wall = 0xFF9A8A6Au;

std::vector<quadland::Quad> Stg00Quads() {
    std::vector<quadland::Quad> q;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const float x = -1200.0f + 400.0f * static_cast<float>(i), z = -1200.0f + 400.0f * static_cast<float>(j);
            q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, (i + j) % 2 ? Dark : Light});
        }
    q.push_back({{-1200, 0, 1200}, {2400, 0, 0}, {0, 40, 0}, Wall});
    return q;
}

std::vector<quadland::Piece> Stg00Pieces = quadland::Build(Stg00Quads());
std::vector<LandEntry> Stg00LandEntries = quadland::Entries(Stg00Pieces);

} // namespace

LandTable objLandTable0000 = {
    static_cast<std::int16_t>(Stg00LandEntries.size()), static_cast<std::int16_t>(Stg00Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg00LandEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported objLandTable0000Export{"objLandTable0000", &objLandTable0000, DataKind::LandTable};
