// Stage 11's sample land in the data library: "objLandTable0011", the
// facility's corridor floor at y = 0 (x -100..1200, z -400..400) in tiles,
// the elevator shaft's upper deck at y = 100 beyond the bridge, and the silo
// bay at y = -1460 around the large shutter on the camera row (x 5300..6400,
// z -1400..-1050); its land texture list "texlist_landtx11"; and the stage
// motion list "header_stg11" (one one-key motion of 33 nodes for slot 86).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t Floor = 0xFFC8CCD0u, Tile = 0xFFB4B8BCu, Wall = 0xFF909498u, Deck = 0xFFC0B8A8u,
                        Bay = 0xFFB8B0A8u;

void Tiles(std::vector<quadland::Quad>& q, float x0, float x1, float z0, float z1, float y, float size) {
    int i = 0;
    for (float x = x0; x < x1; x += size, ++i) {
        int k = 0;
        for (float z = z0; z < z1; z += size, ++k)
            q.push_back({{x, y, z}, {0, 0, std::min(size, z1 - z)}, {std::min(size, x1 - x), 0, 0},
                         (i + k) % 2 ? Tile : (y < -1000.0f ? Bay : Floor)});
    }
}

std::vector<quadland::Quad> Stg11Quads() {
    std::vector<quadland::Quad> q;
    // The corridor and its hall.
    Tiles(q, -100.0f, 1200.0f, -400.0f, 400.0f, 0.0f, 100.0f);
    // Its walls facing in.
    q.push_back({{-100, 0, -400}, {1300, 0, 0}, {0, 120, 0}, Wall});
    q.push_back({{-100, 0, 400}, {0, 120, 0}, {1300, 0, 0}, Wall});
    // The shaft's upper deck the elevator rises to, beyond the bridge.
    q.push_back({{900, 100, 200}, {0, 0, 200}, {300, 0, 0}, Deck});
    q.push_back({{900, 0, 200}, {0, 100, 0}, {0, 0, 200}, Wall});
    // The silo bay.
    Tiles(q, 5300.0f, 6400.0f, -1400.0f, -1050.0f, -1460.0f, 100.0f);
    q.push_back({{5300, -1460, -1400}, {1100, 0, 0}, {0, 200, 0}, Wall});
    q.push_back({{5300, -1460, -1050}, {0, 200, 0}, {1100, 0, 0}, Wall});
    return q;
}

// The quads as lit models: each a grid of 25-unit cells with its normal at
// every point, so that the head lamp and the alarm lights fall on the floor
// as spots.
std::vector<quadland::Piece> Stg11Build(const std::vector<quadland::Quad>& quads) {
    std::vector<quadland::Piece> pieces;
    for (const quadland::Quad& q : quads) {
        basicbuild::ModelDesc m;
        m.materials.push_back(basicbuild::MaterialDesc{});
        const float la = std::sqrt(q.a.x * q.a.x + q.a.y * q.a.y + q.a.z * q.a.z);
        const float lb = std::sqrt(q.b.x * q.b.x + q.b.y * q.b.y + q.b.z * q.b.z);
        const int na = std::max(1, static_cast<int>(std::ceil(la / 25.0f)));
        const int nb = std::max(1, static_cast<int>(std::ceil(lb / 25.0f)));
        // The face looks along a x b.
        KwVector n = {q.a.y * q.b.z - q.a.z * q.b.y, q.a.z * q.b.x - q.a.x * q.b.z, q.a.x * q.b.y - q.a.y * q.b.x};
        const float ln = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / ln, n.y / ln, n.z / ln};
        for (int u = 0; u <= na; ++u)
            for (int v = 0; v <= nb; ++v) {
                const float fu = static_cast<float>(u) / na, fv = static_cast<float>(v) / nb;
                m.points.push_back({q.p0.x + q.a.x * fu + q.b.x * fv, q.p0.y + q.a.y * fu + q.b.y * fv,
                                    q.p0.z + q.a.z * fu + q.b.z * fv});
                m.normals.push_back(n);
            }
        basicbuild::MeshSetDesc set;
        set.kind = kKwBasicQuads;
        const auto at = [nb](int a, int b) { return static_cast<std::uint16_t>(a * (nb + 1) + b); };
        for (int u = 0; u < na; ++u)
            for (int v = 0; v < nb; ++v) set.polygons.push_back({at(u, v), at(u + 1, v), at(u, v + 1), at(u + 1, v + 1)});
        set.colours.assign(set.polygons.size() * 4, q.colour);
        m.meshSets.push_back(set);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        quadland::Piece piece;
        piece.centre = m.centre;
        piece.radius = m.radius;
        piece.data = basicbuild::Build(m);
        piece.node = basicbuild::Node(&piece.data->model);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<quadland::Piece> Stg11Pieces = Stg11Build(Stg11Quads());
std::vector<LandEntry> Stg11LandEntries = quadland::Entries(Stg11Pieces);

KwTexName Stg11LandNames[2] = {{"bo_floor", 0, nullptr}, {"bo_wall", 0, nullptr}};

// The stage motion: one key over 33 nodes that hold their pose.
struct Stg11MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
Stg11MotionNode Stg11MotionNodes[33] = {};
KwMotion Stg11Motion = {Stg11MotionNodes, 1, kKwMotionAngles, 1, 33};

} // namespace

LandTable objLandTable0011 = {static_cast<std::int16_t>(Stg11LandEntries.size()),
                              static_cast<std::int16_t>(Stg11Pieces.size()),
                              0,
                              0,
                              0,
                              0,
                              3000.0f,
                              Stg11LandEntries.data(),
                              nullptr,
                              nullptr,
                              nullptr};

KwTexList texlist_landtx11 = {Stg11LandNames, 2};

StageMotionRow header_stg11[2] = {{86, 33, &Stg11Motion}, {-1, 0, nullptr}};

const datalib::Exported objLandTable0011Export{"objLandTable0011", &objLandTable0011, DataKind::LandTable};
const datalib::Exported texlist_landtx11Export{"texlist_landtx11", &texlist_landtx11, DataKind::TexList};
const datalib::Exported header_stg11Export{"header_stg11", header_stg11, DataKind::MotionRow, 2};
