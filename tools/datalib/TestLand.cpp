// The test land of the sample data library: stage 1's land table, built from
// chunk models as native records.
//
// Pieces (world units, the floor at y = 0):
//   floor  x -200..200, z -200..200, facing up, in 50-unit cells (ray tests
//          only look at triangles whose first corner lies within 220 units)
//   wall A x = 100, z -100..100, y 0..60, facing -x
//   wall B z = -150, x -150..100, y 0..60, facing +z
//   ramp   x -150..-100, rising from (z 50, y 0) to (z 150, y 50)
//   water  y = 10 over x 120..180, z -50..50 (flags 0x2002: measured flat)
//   ledge  top y = 20 over x 20..60, z 20..60, front face at z = 20 facing -z
// Animated entry (drawn, not collided):
//   bar    a red 60 x 16 bar at y = 25 over (140, 140), along x at frame 0,
//          turning about y by its hub's motion: a third of a turn every 20
//          frames, one turn in 60
#include "src/land/LandTable.h"
#include "tools/land/TestLandPaths.h"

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

// Two quads: eight vertices in one chunk.
struct TwoQuadVertices {
    std::uint32_t words[1 + 1 + 8 * 4 + 1];
};
constexpr TwoQuadVertices MakeTwoQuads(const float (&p)[8][3], std::uint32_t colour) {
    TwoQuadVertices q{};
    q.words[0] = 35u | ((1u + 8u * 4u) << 16);
    q.words[1] = 0u | (8u << 16);
    for (int i = 0; i < 8; ++i) {
        q.words[2 + i * 4] = F(p[i][0]);
        q.words[3 + i * 4] = F(p[i][1]);
        q.words[4 + i * 4] = F(p[i][2]);
        q.words[5 + i * 4] = colour;
    }
    q.words[34] = 255u;
    return q;
}

// The floor: eight strips along x, one per 50-unit band of z, each of nine
// columns of two vertices (144 vertices, 128 triangles).
struct FloorVertices {
    std::uint32_t words[1 + 1 + 144 * 4 + 1];
};
constexpr FloorVertices MakeFloor() {
    FloorVertices f{};
    f.words[0] = 35u | ((1u + 144u * 4u) << 16);
    f.words[1] = 0u | (144u << 16);
    int at = 2;
    for (int band = 0; band < 8; ++band) {
        for (int column = 0; column < 9; ++column) {
            for (int side = 0; side < 2; ++side) {
                f.words[at++] = F(-200.0f + 50.0f * column);
                f.words[at++] = F(0.0f);
                f.words[at++] = F(-200.0f + 50.0f * (band + side));
                f.words[at++] = 0xFF808080u;
            }
        }
    }
    f.words[at] = 255u;
    return f;
}
struct FloorStrips {
    std::uint16_t words[3 + 8 * 19 + 1];
};
constexpr FloorStrips MakeFloorStrips() {
    FloorStrips s{};
    s.words[0] = 64;
    s.words[1] = 1 + 8 * 19;
    s.words[2] = 8;
    int at = 3;
    for (int band = 0; band < 8; ++band) {
        s.words[at++] = 18;
        for (int i = 0; i < 18; ++i) s.words[at++] = static_cast<std::uint16_t>(band * 18 + i);
    }
    s.words[at] = 255;
    return s;
}
FloorVertices FloorV = MakeFloor();
FloorStrips FloorS = MakeFloorStrips();

// One strip chunk (type 64) of a four-vertex strip 0, 1, 2, 3.
std::uint16_t QuadStrip[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
// Two strips: 0..3 and 4..7.
std::uint16_t TwoQuadStrips[] = {64, 11, 2, 4, 0, 1, 2, 3, 4, 4, 5, 6, 7, 255};
// The water quad: as QuadStrip, drawn translucent (flag bit 7).
std::uint16_t WaterStrip[] = {64 | (0x80 << 8), 6, 1, 4, 0, 1, 2, 3, 255};

constexpr float WallAP[4][3] = {{100, 0, -100}, {100, 0, 100}, {100, 60, -100}, {100, 60, 100}};
constexpr float WallBP[4][3] = {{-150, 0, -150}, {100, 0, -150}, {-150, 60, -150}, {100, 60, -150}};
constexpr float RampP[4][3] = {{-150, 0, 50}, {-150, 50, 150}, {-100, 0, 50}, {-100, 50, 150}};
constexpr float WaterP[4][3] = {{120, 10, -50}, {120, 10, 50}, {180, 10, -50}, {180, 10, 50}};
constexpr float LedgeP[8][3] = {{20, 20, 20}, {20, 20, 60}, {60, 20, 20}, {60, 20, 60},
                                {20, 0, 20},  {20, 20, 20}, {60, 0, 20},  {60, 20, 20}};

QuadVertices WallAV = MakeQuad(WallAP, 0xFFA06040u);
QuadVertices WallBV = MakeQuad(WallBP, 0xFFA06040u);
QuadVertices RampV = MakeQuad(RampP, 0xFF60A060u);
QuadVertices WaterV = MakeQuad(WaterP, 0x804060C0u);
TwoQuadVertices LedgeV = MakeTwoQuads(LedgeP, 0xFFC0C040u);

KwModel FloorM = {FloorV.words, FloorS.words, {0, 0, 0}, 283.0f};
KwModel WallAM = {WallAV.words, QuadStrip, {100, 30, 0}, 110.0f};
KwModel WallBM = {WallBV.words, QuadStrip, {-25, 30, -150}, 135.0f};
KwModel RampM = {RampV.words, QuadStrip, {-125, 25, 100}, 60.0f};
KwModel WaterM = {WaterV.words, WaterStrip, {150, 10, 0}, 60.0f};
KwModel LedgeM = {LedgeV.words, TwoQuadStrips, {40, 10, 40}, 32.0f};

constexpr KwObject Node(KwModel* model) {
    return KwObject{0u, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
}
KwObject FloorO = Node(&FloorM);
KwObject WallAO = Node(&WallAM);
KwObject WallBO = Node(&WallBM);
KwObject RampO = Node(&RampM);
KwObject WaterO = Node(&WaterM);
KwObject LedgeO = Node(&LedgeM);

LandEntry TestLandEntries[] = {
    {{0, 0, 0}, 283.0f, &FloorO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{100, 30, 0}, 110.0f, &WallAO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{-25, 30, -150}, 135.0f, &WallBO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{-125, 25, 100}, 60.0f, &RampO, 0, 0, LandFlagDrawn | LandFlagSolid},
    {{150, 10, 0}, 60.0f, &WaterO, 0, 0, LandFlagDrawn | LandFlagWater},
    {{40, 10, 40}, 32.0f, &LedgeO, 0, 0, LandFlagDrawn | LandFlagSolid},
};

// The turning bar: a hub node without a model (posed by the motion) and the
// bar below it (no keys: its own values).
constexpr float BarP[4][3] = {{-30, 0, -8}, {-30, 0, 8}, {30, 0, -8}, {30, 0, 8}};
QuadVertices BarV = MakeQuad(BarP, 0xFFE04040u);
KwModel BarM = {BarV.words, QuadStrip, {0, 0, 0}, 31.0f};
KwObject BarO = Node(&BarM);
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
