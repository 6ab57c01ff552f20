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
// The course beside it (x 300..700), lanes along +x, each with its own floor
// at y = 0 from x 300 unless said otherwise (see tools/land/TestLandPaths.h
// for the numbers the tests use):
//   slope 30  lane z -280..-220: a 30-degree slope rising from x 400 to 500
//   slope 60  lane z -200..-140: a 60-degree slope rising from x 400 to 430
//   hard wall lane z -120..-60: a wall at x 520 facing -x, bits 0x400000
//   slippery  lane z -40..40: the floor over x 400..500 has bit 0x4
//   step      lane z 60..120: the floor rises 2 at x 450 (a riser facing -x)
//   ceiling   lane z 140..200: a ceiling at y 12 over x 450..550, facing down
//   pool      lane z 220..280: a pit 30 deep over x 450..550 (its walls face
//             inward) under a water surface at y 0 (flags 0x2, not collided)
//   drops     lanes z 300..360 and z 380..440: the floor ends at x 450 and
//             goes on 100 and 50 lower
//   damage    lane z 620..680: the floor over x 400..500 has bit 0x400
//   dig       lane z 700..760: the floor over x 400..500 and a wall at x 560
//             facing -x have bit 0x20 (diggable)
// Animated entry (drawn, not collided):
//   bar    a red 60 x 16 bar at y = 25 over (140, 140), along x at frame 0,
//          turning about y by its hub's motion: a third of a turn every 20
//          frames, one turn in 60
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/land/TestLandCourse.h"
#include "tools/land/TestLandPaths.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

// The course: one quad per piece, p0, p0 + a, p0 + b, p0 + a + b facing along a x b.
struct CourseQuad {
    KwVector p0, a, b;
    std::uint32_t colour;
    std::uint32_t flags;
};

KwVector CourseCentre(const CourseQuad& q) {
    return {q.p0.x + (q.a.x + q.b.x) * 0.5f, q.p0.y + (q.a.y + q.b.y) * 0.5f, q.p0.z + (q.a.z + q.b.z) * 0.5f};
}

float CourseRadius(const CourseQuad& q) {
    const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
}

constexpr std::uint32_t CourseGrey = 0xFF707070u;
constexpr std::uint32_t CourseGreen = 0xFF60A060u;
constexpr std::uint32_t CourseRed = 0xFFB04040u;
constexpr std::uint32_t CourseBlue = 0xFF4060C0u;
constexpr std::uint32_t Solid = LandFlagDrawn | LandFlagSolid;

// A level floor over [x0, x1] x [z0, z1] at height y.
constexpr CourseQuad Level(float x0, float x1, float z0, float z1, float y, std::uint32_t flags = Solid,
                           std::uint32_t colour = CourseGrey) {
    return {{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour, flags};
}
// A slope over [z0, z1] rising from (x0, y0) by `rise` over `run` along +x.
constexpr CourseQuad Rising(float x0, float y0, float run, float rise, float z0, float z1) {
    return {{x0, y0, z0}, {0, 0, z1 - z0}, {run, rise, 0}, CourseGreen, Solid};
}
// A wall in the plane x = x over [z0, z1] and [y0, y1], facing -x (or +x).
constexpr CourseQuad WallX(float x, float z0, float z1, float y0, float y1, bool facePlusX,
                           std::uint32_t flags = Solid, std::uint32_t colour = CourseRed) {
    return facePlusX ? CourseQuad{{x, y0, z0}, {0, y1 - y0, 0}, {0, 0, z1 - z0}, colour, flags}
                     : CourseQuad{{x, y0, z0}, {0, 0, z1 - z0}, {0, y1 - y0, 0}, colour, flags};
}

using namespace testland;

// tan 30 and tan 60 degrees.
constexpr float Tan30 = 0.57735027f;
constexpr float Tan60 = 1.7320508f;

const CourseQuad CourseQuads[] = {
    // 30-degree slope lane, with a plateau at its top.
    Level(CourseX0, 400, Slope30Z0, Slope30Z1, 0),
    Rising(400, 0, 100, 100 * Tan30, Slope30Z0, Slope30Z1),
    Level(500, CourseX1, Slope30Z0, Slope30Z1, 100 * Tan30),
    // 60-degree slope lane.
    Level(CourseX0, 400, Slope60Z0, Slope60Z1, 0),
    Rising(400, 0, 30, 30 * Tan60, Slope60Z0, Slope60Z1),
    Level(430, CourseX1, Slope60Z0, Slope60Z1, 30 * Tan60),
    // Hard-wall lane.
    Level(CourseX0, HardWallX, HardWallZ0, HardWallZ1, 0),
    WallX(HardWallX, HardWallZ0, HardWallZ1, 0, 40, false, Solid | 0x400000u),
    // Slippery lane.
    Level(CourseX0, SlipperyX0, SlipperyZ0, SlipperyZ1, 0),
    Level(SlipperyX0, SlipperyX1, SlipperyZ0, SlipperyZ1, 0, Solid | 0x4u, CourseBlue),
    Level(SlipperyX1, CourseX1, SlipperyZ0, SlipperyZ1, 0),
    // Step lane.
    Level(CourseX0, StepX, StepZ0, StepZ1, 0),
    WallX(StepX, StepZ0, StepZ1, 0, StepHeight, false),
    Level(StepX, CourseX1, StepZ0, StepZ1, StepHeight),
    // Low-ceiling lane: the ceiling faces down.
    Level(CourseX0, CourseX1, CeilingZ0, CeilingZ1, 0),
    {{CeilingX0, CeilingHeight, CeilingZ0}, {CeilingX1 - CeilingX0, 0, 0}, {0, 0, CeilingZ1 - CeilingZ0}, CourseRed, Solid},
    // Pool lane: the pit, its two end walls facing inward, and the water.
    Level(CourseX0, PoolX0, PoolZ0, PoolZ1, 0),
    WallX(PoolX0, PoolZ0, PoolZ1, -PoolDepth, 0, true),
    Level(PoolX0, PoolX1, PoolZ0, PoolZ1, -PoolDepth),
    WallX(PoolX1, PoolZ0, PoolZ1, -PoolDepth, 0, false),
    Level(PoolX1, CourseX1, PoolZ0, PoolZ1, 0),
    Level(PoolX0, PoolX1, PoolZ0, PoolZ1, 0, LandFlagDrawn | 0x2u, 0x804060C0u),
    // The two drops.
    Level(CourseX0, DropX, DeepDropZ0, DeepDropZ1, 0),
    Level(DropX, CourseX1, DeepDropZ0, DeepDropZ1, -100),
    Level(CourseX0, DropX, DropZ0, DropZ1, 0),
    Level(DropX, CourseX1, DropZ0, DropZ1, -50),
    // The climbing walls.
    Level(CourseX0, ClimbWallX, ClimbZ0, ClimbZ1, 0),
    WallX(ClimbWallX, ClimbZ0, ClimbZ1, 0, ClimbWallHeight, false),
    Level(CourseX0, ClimbWallX, NoClimbZ0, NoClimbZ1, 0),
    WallX(ClimbWallX, NoClimbZ0, NoClimbZ1, 0, ClimbWallHeight, false, Solid | 0x1000u),
    // Damaging lane.
    Level(CourseX0, DamageX0, DamageZ0, DamageZ1, 0),
    Level(DamageX0, DamageX1, DamageZ0, DamageZ1, 0, Solid | 0x400u, CourseRed),
    Level(DamageX1, CourseX1, DamageZ0, DamageZ1, 0),
    // Digging lane: soft floor, then a soft wall.
    Level(CourseX0, DigX0, DigZ0, DigZ1, 0),
    Level(DigX0, DigX1, DigZ0, DigZ1, 0, Solid | DigBit, CourseBlue),
    Level(DigX1, DigWallX, DigZ0, DigZ1, 0),
    WallX(DigWallX, DigZ0, DigZ1, 0, DigWallHeight, false, Solid | DigBit),
};
constexpr int CourseQuadCount = sizeof CourseQuads / sizeof CourseQuads[0];

struct CoursePiece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};

std::vector<CoursePiece> BuildCourse() {
    std::vector<CoursePiece> pieces(CourseQuadCount);
    for (int i = 0; i < CourseQuadCount; ++i) {
        const CourseQuad& q = CourseQuads[i];
        const KwVector p[4] = {q.p0,
                               {q.p0.x + q.a.x, q.p0.y + q.a.y, q.p0.z + q.a.z},
                               {q.p0.x + q.b.x, q.p0.y + q.b.y, q.p0.z + q.b.z},
                               {q.p0.x + q.a.x + q.b.x, q.p0.y + q.a.y + q.b.y, q.p0.z + q.a.z + q.b.z}};
        // Coloured per vertex over a white material, as the ledge: the water
        // alone keeps a translucent material.
        const bool water = (q.flags & LandFlagWater) != 0;
        ModelDesc desc = QuadDesc(p, water ? q.colour : 0xFFFFFFFFu, CourseCentre(q), CourseRadius(q));
        if (!water) desc.meshSets[0].colours.assign(4, q.colour);
        pieces[i].data = basicbuild::Build(desc);
        pieces[i].node = basicbuild::Node(&pieces[i].data->model);
    }
    return pieces;
}

std::vector<CoursePiece> Course = BuildCourse();

std::vector<LandEntry> BuildEntries() {
    std::vector<LandEntry> entries = {
        {{0, 0, 0}, 283.0f, &FloorO, 0, 0, LandFlagDrawn | LandFlagSolid},
        {{100, 30, 0}, 110.0f, &WallAO, 0, 0, LandFlagDrawn | LandFlagSolid},
        {{-25, 30, -150}, 135.0f, &WallBO, 0, 0, LandFlagDrawn | LandFlagSolid},
        {{-125, 25, 100}, 60.0f, &RampO, 0, 0, LandFlagDrawn | LandFlagSolid},
        {{150, 10, 0}, 60.0f, &WaterO, 0, 0, LandFlagDrawn | LandFlagWater},
        {{40, 10, 40}, 32.0f, &LedgeO, 0, 0, LandFlagDrawn | LandFlagSolid},
    };
    for (int i = 0; i < CourseQuadCount; ++i)
        entries.push_back({CourseCentre(CourseQuads[i]), CourseRadius(CourseQuads[i]), &Course[i].node, 0, 0, CourseQuads[i].flags});
    return entries;
}

std::vector<LandEntry> TestLandEntries = BuildEntries();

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

namespace {

LandTable objLandTable0001 = {
    static_cast<std::int16_t>(TestLandEntries.size()), -1, 0,
    static_cast<std::int16_t>(sizeof TestLandAnimated / sizeof TestLandAnimated[0]), 0, 0, 3000.0f,
    TestLandEntries.data(), TestLandAnimated, nullptr, nullptr};

PathData* pathList0001[] = {&FloorPath, nullptr};

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported objLandTable0001Export{"objLandTable0001", &objLandTable0001, DataKind::LandTable};
const datalib::Exported pathList0001Export{"pathList0001", pathList0001, DataKind::PathList, sizeof pathList0001 / sizeof pathList0001[0]};
} // namespace
