// Stage 57's sample land in the data library: "objLandTable0057", the
// two players' arena of plates round the start with a causeway out over the sea,
// its land texture list "texlist_landtx57" and its rails "pathList0057".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

#include <cstdint>
#include <vector>

namespace {

quadland::ArenaLand Fq57LandData;

KwTexName Fq57LandNames[1] = {{"fq_quay", 0, nullptr}};

} // namespace

LandTable objLandTable0057 = {static_cast<std::int16_t>(Fq57LandData.entries.size()),
                              static_cast<std::int16_t>(Fq57LandData.pieces.size()), 0, 0, 0, 0, 4000.0f,
                              Fq57LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx57 = {Fq57LandNames, 1};

const datalib::Exported objLandTable0057Export{"objLandTable0057", &objLandTable0057, DataKind::LandTable};
const datalib::Exported texlist_landtx57Export{"texlist_landtx57", &texlist_landtx57, DataKind::TexList};

// The harbour's eight rails (kind 1), laid over the yard and the causeway at
// rail height: three long runs of 50 points, one of 20, four short ones of 16.
namespace {

struct Fq57Rail {
    std::vector<PathPoint1> points;
    PathData data;
};

std::vector<Fq57Rail> Fq57BuildRails() {
    struct Run {
        int points;
        float length, x, y, z;
        bool alongX;
    };
    const Run runs[8] = {{50, 1102.03f, -550.0f, 60.0f, 300.0f, true},   {50, 1102.03f, -550.0f, 60.0f, -300.0f, true},
                         {50, 1102.03f, 0.0f, 80.0f, 500.0f, false},     {20, 406.71f, -200.0f, 40.0f, 0.0f, true},
                         {16, 515.53f, 350.0f, 30.0f, 250.0f, false},    {16, 425.97f, -350.0f, 30.0f, 250.0f, false},
                         {16, 515.53f, 350.0f, 30.0f, -300.0f, false},   {16, 421.10f, -350.0f, 30.0f, -300.0f, false}};
    std::vector<Fq57Rail> rails(8);
    for (int i = 0; i < 8; ++i) {
        const Run& r = runs[i];
        Fq57Rail& rail = rails[static_cast<std::size_t>(i)];
        const float step = r.length / static_cast<float>(r.points - 1);
        // Along +x the heading is a quarter turn; along -z it is none.
        const std::int16_t heading = r.alongX ? 16384 : 0;
        for (int n = 0; n < r.points; ++n) {
            const float at = step * static_cast<float>(n);
            rail.points.push_back({0, heading, n + 1 < r.points ? step : 0.0f, r.alongX ? r.x + at : r.x, r.y,
                                   r.alongX ? r.z : r.z - at});
        }
        rail.data = {1, static_cast<std::int16_t>(r.points), r.length, nullptr, nullptr};
    }
    for (Fq57Rail& rail : rails) rail.data.points = rail.points.data();
    return rails;
}
std::vector<Fq57Rail> Fq57Rails = Fq57BuildRails();
std::vector<PathData*> Fq57PathList() {
    std::vector<PathData*> list;
    for (Fq57Rail& rail : Fq57Rails) list.push_back(&rail.data);
    list.push_back(nullptr);
    return list;
}
std::vector<PathData*> pathList0057 = Fq57PathList();
const datalib::Exported pathList0057Export{"pathList0057", pathList0057.data(), DataKind::PathList,
                                           static_cast<std::uint32_t>(pathList0057.size())};

} // namespace
