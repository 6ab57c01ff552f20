// Stage 12's sample land in the data library: "objLandTable0012", a harbour
// yard of 800 across from x -400 to 1600 with two dark rail beds along +x at z
// -150 and +150, a low wall at its back (x -400) and an open edge at x 1600
// where the yard drops away towards the sea and the stage's fall zone; and its
// land texture list "texlist_landtx12"; stage 51's "objLandTable0051" and
// "texlist_landtx51" are the same yard.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One quad p0, p0 + a, p0 + b, p0 + a + b.
using Stg12Quad = quadland::Quad;

constexpr std::uint32_t Yard = 0xFF5A5A52u, Bed = 0xFF302C28u, Wall = 0xFF706858u;

// The yard in tiles of 400 (the rail beds, slightly raised, are drawn and
// stood on like the rest) and the back wall.
std::vector<Stg12Quad> Stg12Quads() {
    std::vector<Stg12Quad> q;
    for (float x = -400.0f; x < 1600.0f; x += 400.0f)
        for (float z = -400.0f; z < 400.0f; z += 400.0f) q.push_back({{x, 0, z}, {0, 0, 400}, {400, 0, 0}, Yard});
    for (const float z : {-170.0f, 130.0f}) q.push_back({{-400, 0.5f, z}, {0, 0, 40}, {2000, 0, 0}, Bed});
    q.push_back({{-400, 0, -400}, {0, 0, 800}, {0, 60, 0}, Wall});
    return q;
}

using Stg12Piece = quadland::Piece;

std::vector<Stg12Piece> Stg12Pieces = quadland::Build(Stg12Quads());

std::vector<LandEntry> Stg12LandEntries = quadland::Entries(Stg12Pieces);

KwTexName Stg12LandNames[2] = {{"ar_yard", 0, nullptr}, {"ar_bed", 0, nullptr}};

} // namespace

LandTable objLandTable0012 = {
    static_cast<std::int16_t>(Stg12LandEntries.size()), static_cast<std::int16_t>(Stg12Pieces.size()), 0, 0, 0, 0,
    4000.0f, Stg12LandEntries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx12 = {Stg12LandNames, 2};

// Stage 51 plays on the same yard under its own names.
LandTable objLandTable0051 = objLandTable0012;
KwTexList texlist_landtx51 = {Stg12LandNames, 2};

const datalib::Exported objLandTable0012Export{"objLandTable0012", &objLandTable0012, DataKind::LandTable};
const datalib::Exported texlist_landtx12Export{"texlist_landtx12", &texlist_landtx12, DataKind::TexList};
const datalib::Exported objLandTable0051Export{"objLandTable0051", &objLandTable0051, DataKind::LandTable};
const datalib::Exported texlist_landtx51Export{"texlist_landtx51", &texlist_landtx51, DataKind::TexList};
