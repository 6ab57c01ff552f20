// The test land of the sample data library: stage 1's land table. Its pieces
// are basic models (the land's own model form: drawn and collided as they
// are); the animated entry is a chunk model tree posed by its motion.
//
// Pieces (world units, the floor at y = 0):
//   floor  x -200..200, z -200..200, facing up, in 50-unit cells (ray tests
//          only look at triangles whose first corner lies within 220 units):
//          eight strips
//   wall A x = 100, z -100..100, y 0..60, facing -x (a quad)
//   wall B z = -150, x -150..100, y 0..60, facing +z (a quad)
//   ramp   x -150..-100, rising from (z 50, y 0) to (z 150, y 50) (a quad)
//   water  y = 10 over x 120..180, z -50..50 (flags 0x2002: measured flat),
//          two triangles of a translucent material
//   ledge  top y = 20 over x 20..60, z 20..60, front face at z = 20 facing -z
//          (two quads with vertex colours)
// Animated entry (drawn, not collided):
//   bar    a red 60 x 16 bar at y = 25 over (140, 140), along x at frame 0,
//          turning about y by its hub's motion: a third of a turn every 20
//          frames, one turn in 60
#include "src/land/LandTable.h"
#include "tools/land/TestLandPaths.h"
// The builder's code stays private to the library; only the records are exported.
#pragma GCC visibility push(hidden)
#include "tools/basicmodel/BasicModelBuild.h"
#pragma GCC visibility pop

#include <bit>
#include <cstdint>

namespace {

constexpr std::uint32_t F(float v) { return std::bit_cast<std::uint32_t>(v); }

// A vertex chunk of type 35 (position, colour) with four vertices, then the end.
struct QuadVertices {
    std::uint32_t words[1 + 1 + 4 * 4 + 1];
};
constexpr QuadVertices MakeQuad(const float (&p)[4][3], std::uint32_t colour) {
    QuadVertices q{};
    q.words[0] = 35u | ((1u + 4u * 4u) << 16);
    q.words[1] = 0u | (4u << 16);
    for (int i = 0; i < 4; ++i) {
        q.words[2 + i * 4] = F(p[i][0]);
        q.words[3 + i * 4] = F(p[i][1]);
        q.words[4 + i * 4] = F(p[i][2]);
        q.words[5 + i * 4] = colour;
    }
    q.words[18] = 255u;
    return q;
}

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

ModelDesc Piece(std::uint32_t colour, KwVector centre, float radius) {
    ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    m.materials.push_back(material);
    m.centre = centre;
    m.radius = radius;
    return m;
}

// The floor: eight strips along x, one per 50-unit band of z, each of nine
// columns of two points (144 points, 128 triangles).
ModelDesc FloorDesc() {
    ModelDesc m = Piece(0xFF808080u, {0, 0, 0}, 283.0f);
    MeshSetDesc strips;
    strips.kind = kKwBasicStrips;
    for (int band = 0; band < 8; ++band) {
        std::vector<std::uint16_t> strip;
        for (int column = 0; column < 9; ++column)
            for (int side = 0; side < 2; ++side) {
                strip.push_back(static_cast<std::uint16_t>(m.points.size()));
                m.points.push_back({-200.0f + 50.0f * column, 0.0f, -200.0f + 50.0f * (band + side)});
            }
        strips.polygons.push_back(strip);
    }
    m.meshSets.push_back(strips);
    return m;
}

// One quad p0, p1, p2, p3 in strip order.
ModelDesc QuadDesc(const KwVector (&p)[4], std::uint32_t colour, KwVector centre, float radius) {
    ModelDesc m = Piece(colour, centre, radius);
    MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    m.points.assign(p, p + 4);
    quads.polygons.push_back({0, 1, 2, 3});
    m.meshSets.push_back(quads);
    return m;
}

// The water: the quad's two triangles, translucent.
ModelDesc WaterDesc() {
    ModelDesc m = Piece(0x804060C0u, {150, 10, 0}, 60.0f);
    m.points = {{120, 10, -50}, {120, 10, 50}, {180, 10, -50}, {180, 10, 50}};
    MeshSetDesc triangles;
    triangles.kind = kKwBasicTriangles;
    triangles.polygons = {{0, 1, 2}, {1, 3, 2}};
    m.meshSets.push_back(triangles);
    return m;
}

// The ledge: its top and its front face, coloured per vertex.
ModelDesc LedgeDesc() {
    ModelDesc m = Piece(0xFFFFFFFFu, {40, 10, 40}, 32.0f);
    m.points = {{20, 20, 20}, {20, 20, 60}, {60, 20, 20}, {60, 20, 60},
                {20, 0, 20},  {20, 20, 20}, {60, 0, 20},  {60, 20, 20}};
    MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    quads.polygons = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    quads.colours.assign(8, 0xFFC0C040u);
    m.meshSets.push_back(quads);
    return m;
}

constexpr KwVector WallAP[4] = {{100, 0, -100}, {100, 0, 100}, {100, 60, -100}, {100, 60, 100}};
constexpr KwVector WallBP[4] = {{-150, 0, -150}, {100, 0, -150}, {-150, 60, -150}, {100, 60, -150}};
constexpr KwVector RampP[4] = {{-150, 0, 50}, {-150, 50, 150}, {-100, 0, 50}, {-100, 50, 150}};

const auto FloorData = basicbuild::Build(FloorDesc());
const auto WallAData = basicbuild::Build(QuadDesc(WallAP, 0xFFA06040u, {100, 30, 0}, 110.0f));
const auto WallBData = basicbuild::Build(QuadDesc(WallBP, 0xFFA06040u, {-25, 30, -150}, 135.0f));
const auto RampData = basicbuild::Build(QuadDesc(RampP, 0xFF60A060u, {-125, 25, 100}, 60.0f));
const auto WaterData = basicbuild::Build(WaterDesc());
const auto LedgeData = basicbuild::Build(LedgeDesc());

KwObject FloorO = basicbuild::Node(&FloorData->model);
KwObject WallAO = basicbuild::Node(&WallAData->model);
KwObject WallBO = basicbuild::Node(&WallBData->model);
KwObject RampO = basicbuild::Node(&RampData->model);
KwObject WaterO = basicbuild::Node(&WaterData->model);
KwObject LedgeO = basicbuild::Node(&LedgeData->model);

LandEntry TestLandEntries[] = {
    {{0, 0, 0}, 283.0f, &FloorO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{100, 30, 0}, 110.0f, &WallAO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{-25, 30, -150}, 135.0f, &WallBO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{-125, 25, 100}, 60.0f, &RampO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{150, 10, 0}, 60.0f, &WaterO, 0, 0, LandFlagDrawn | LandFlagWater},
    {{40, 10, 40}, 32.0f, &LedgeO, 0, 0, LandFlagDrawn | LandFlagSolid},
};

// The turning bar: a hub node without a model (posed by the motion) and the
// bar below it (no keys: its own values), a chunk model of one strip.
std::uint16_t QuadStrip[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
constexpr float BarP[4][3] = {{-30, 0, -8}, {-30, 0, 8}, {30, 0, -8}, {30, 0, 8}};
QuadVertices BarV = MakeQuad(BarP, 0xFFE04040u);
KwModel BarM = {BarV.words, QuadStrip, {0, 0, 0}, 31.0f};
KwObject BarO = {0u, &BarM, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
KwObject BarHubO = {0u, nullptr, {140, 25, 140}, {0, 0, 0}, {1, 1, 1}, &BarO, nullptr, 0.0f};

KwAngleKey BarTurnKeys[] = {{0, 0, 0, 0}, {20, 0, 0x5555, 0}, {40, 0, 0xAAAA, 0}, {60, 0, 0x10000, 0}};
// A node table of a one-track motion as the motion code reads it.
struct BarMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(BarMotionNode) == kwMotionNodeTableBytes(1));
BarMotionNode BarTurnNodes[] = {{BarTurnKeys, 4, 0}, {nullptr, 0, 0}};
KwMotion BarTurn = {BarTurnNodes, 60, kKwMotionAngles, 1, 2};

LandAnimEntry TestLandAnimated[] = {{0.0f, 1.0f, 61.0f, &BarHubO, &BarTurn}};

PathData FloorPath = {1, 4, testland::FloorPathLength, testland::FloorPathPoints, nullptr};

} // namespace

extern "C" {

__attribute__((visibility("default"))) LandTable objLandTable0001 = {
    static_cast<std::int16_t>(sizeof TestLandEntries / sizeof TestLandEntries[0]), -1, 0,
    static_cast<std::int16_t>(sizeof TestLandAnimated / sizeof TestLandAnimated[0]), 0, 0, 3000.0f,
    TestLandEntries, TestLandAnimated, nullptr, nullptr};

__attribute__((visibility("default"))) PathData* pathList0001[] = {&FloorPath, nullptr};

}
