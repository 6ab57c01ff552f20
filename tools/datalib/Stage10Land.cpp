// Stage 10's sample land in the data library: "objLandTable0010", the start
// quay round the origin (x -400 to 1200, z -400 to 400) with a wall at its
// back, the launch quay at height -250 round the missile's place near
// (4900, -10290), and the landing deck at height 2230 east of it toward the
// landing point; its land texture list "texlist_landtx10"; and the stage
// motion list "header_stg10" (slot 86 and the board motions 121 to 124, each
// one held pose); and the eight paths "pathList0010": three rings of 50
// points and one of 20 round the start quay, and four straight runs of 16
// along the launch quay.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <cmath>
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

// A path of `count` points through the given places (kind 1: heading, slope and
// segment length at each point); closed when the last point returns to the first.
struct Stg10Path {
    std::vector<PathPoint1> points;
    PathData data;
};
Stg10Path Stg10MakePath(const std::vector<KwVector>& at, bool loop) {
    Stg10Path path;
    float total = 0.0f;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const KwVector& a = at[i];
        const KwVector& b = at[i + 1 < at.size() ? i + 1 : (loop ? 0 : i)];
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float flat = std::sqrt(dx * dx + dz * dz);
        const float length = std::sqrt(flat * flat + dy * dy);
        const auto heading = static_cast<std::int16_t>(std::lround(std::atan2(dx, dz) * 10430.378f));
        const auto slope = static_cast<std::int16_t>(std::lround(-std::atan2(dy, flat) * 10430.378f));
        path.points.push_back({slope, heading, length, a.x, a.y, a.z});
        if (i + 1 < at.size() || loop) total += length;
    }
    path.data = {static_cast<std::int16_t>(loop ? 0x8001 : 1), static_cast<std::int16_t>(at.size()), total, nullptr, nullptr};
    return path;
}
Stg10Path Stg10Ring(int count, float cx, float y, float cz, float radius) {
    std::vector<KwVector> at;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        at.push_back({cx + radius * std::sin(a), y, cz + radius * std::cos(a)});
    }
    return Stg10MakePath(at, true);
}
Stg10Path Stg10Run(int count, float x, float y, float z0, float z1) {
    std::vector<KwVector> at;
    for (int i = 0; i < count; ++i)
        at.push_back({x, y, z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(count - 1)});
    return Stg10MakePath(at, false);
}
Stg10Path Stg10Paths[8] = {
    Stg10Ring(50, 400.0f, 300.0f, 0.0f, 900.0f),        Stg10Ring(50, 400.0f, 450.0f, 0.0f, 1300.0f),
    Stg10Ring(50, 4600.0f, 300.0f, -10100.0f, 900.0f),  Stg10Ring(20, 400.0f, 200.0f, 0.0f, 500.0f),
    Stg10Run(16, 4300.0f, -250.0f, -10450.0f, -9750.0f), Stg10Run(16, 4500.0f, -250.0f, -10450.0f, -9750.0f),
    Stg10Run(16, 4700.0f, -250.0f, -10450.0f, -9750.0f), Stg10Run(16, 4900.0f, -250.0f, -10450.0f, -9750.0f),
};
[[maybe_unused]] bool Stg10PathsLinked = [] {
    for (Stg10Path& p : Stg10Paths) p.data.points = p.points.data();
    return true;
}();

} // namespace

PathData* pathList0010[] = {&Stg10Paths[0].data, &Stg10Paths[1].data, &Stg10Paths[2].data, &Stg10Paths[3].data,
                            &Stg10Paths[4].data, &Stg10Paths[5].data, &Stg10Paths[6].data, &Stg10Paths[7].data,
                            nullptr};

LandTable objLandTable0010 = {
    static_cast<std::int16_t>(Stg10LandEntries.size()), static_cast<std::int16_t>(Stg10Pieces.size()), 0, 0, 0, 0,
    6000.0f, Stg10LandEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx10 = {Stg10LandNames, 2};

const datalib::Exported objLandTable0010Export{"objLandTable0010", &objLandTable0010, DataKind::LandTable};
const datalib::Exported texlist_landtx10Export{"texlist_landtx10", &texlist_landtx10, DataKind::TexList};
const datalib::Exported pathList0010Export{"pathList0010", pathList0010, DataKind::PathList,
                                           sizeof pathList0010 / sizeof pathList0010[0]};
const datalib::Exported header_stg10Export{"header_stg10", Stg10MotionList.data(), DataKind::MotionRow,
                                           static_cast<std::uint32_t>(Stg10MotionList.size())};
