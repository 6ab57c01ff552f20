// Stage 13's program data: the car kind table on two car models, the cars'
// routes, the stage's paths, the sky and far pieces, the sign and road-side
// models of the decoration tables and the fall zones. Every drawn piece is a
// coloured box (console format), built once on first use.
#include "src/stg13_Lorneck/Stage13.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>

void LorneckPiece::Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t rgba) {
    look.Box(x0, y0, z0, x1, y1, z1, rgba);
    look.model.centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
    look.model.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
    node = {};
    node.model = &look.model;
    node.scale = {1.0f, 1.0f, 1.0f};
}

namespace {

// A body along +z (the driving direction), standing on y 0.
void LorneckBody(LorneckPiece& piece, float halfWidth, float height, float halfLength, std::uint32_t rgba) {
    piece.Build(-halfWidth, 2.0f, -halfLength, halfWidth, height, halfLength, rgba);
}

// A wheel pair: the root holds the front axle as its child and the rear axle as
// that child's sibling.
void LorneckWheels(LorneckPiece& root, LorneckPiece& front, LorneckPiece& rear, float halfWidth, float frontZ,
                   float rearZ) {
    root.Build(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u);
    root.node.model = nullptr;
    front.Build(-halfWidth - 1.0f, -4.0f, -4.0f, halfWidth + 1.0f, 4.0f, 4.0f, 0x202020FFu);
    rear.Build(-halfWidth - 1.0f, -4.0f, -4.0f, halfWidth + 1.0f, 4.0f, 4.0f, 0x202020FFu);
    front.node.position = {0.0f, 4.0f, frontZ};
    rear.node.position = {0.0f, 4.0f, rearZ};
    root.node.child = &front.node;
    front.node.sibling = &rear.node;
}

TexListEntry LorneckObjEntries[64] = {};
TexList LorneckObjList = {{LorneckObjEntries, 64}};
TexListEntry LorneckSkyEntries[64] = {};
TexList LorneckSkyList = {{LorneckSkyEntries, 64}};

} // namespace

KwTexList* LorneckObjectTexList() { return &LorneckObjList; }
KwTexList* LorneckSkyTexList() { return &LorneckSkyList; }

const KwVector Stage13FarPositions[Stage13FarPieces] = {{6745.0f, -11102.9f, 4725.0f},
                                                       {6905.0f, -11216.9f, 4865.0f},
                                                       {7325.0f, -11420.9f, 5079.0f},
                                                       {7384.0f, -11389.9f, 4668.0f},
                                                       {6825.0f, -11184.9f, 5115.0f}};

LorneckModelSet& LorneckModels() {
    static LorneckModelSet set;
    if (set.built) return set;
    set.built = true;
    LorneckBody(set.sedanBody, 12.6f, 16.0f, 26.4f, 0xC03030FFu);
    LorneckBody(set.vanBody, 16.0f, 30.0f, 45.0f, 0x3060C0FFu);
    LorneckBody(set.parkedBody, 12.6f, 15.0f, 26.4f, 0xA0A0A0FFu);
    LorneckWheels(set.wheelRoot, set.wheelFront, set.wheelRear, 12.6f, 15.0f, -15.0f);
    LorneckWheels(set.vanWheelRoot, set.vanWheelFront, set.vanWheelRear, 16.0f, 30.0f, -30.0f);
    // The sky: one wide lid over the streets, around the camera.
    set.sky.Build(-4000.0f, 900.0f, -4000.0f, 4000.0f, 920.0f, 4000.0f, 0x6090D0FFu);
    set.sky.node.position = {0.0f, -732.0f, -10.0f};
    for (int i = 0; i < Stage13FarPieces; ++i) {
        set.farParent[i].Build(-60.0f, 0.0f, -60.0f, 60.0f, 400.0f + 40.0f * static_cast<float>(i), 60.0f,
                               0x506070FFu);
        set.farChild[i].Build(-40.0f, 0.0f, -2.0f, 40.0f, 120.0f, 2.0f, 0x8090A0FFu);
        set.farChild[i].node.position = {0.0f, 0.0f, -6.0f};
        set.farParent[i].node.child = &set.farChild[i].node;
    }
    for (int i = 0; i < 8; ++i) {
        const float h = 30.0f + 4.0f * static_cast<float>(i);
        set.signs[i].Build(-1.0f, 0.0f, -1.0f, 1.0f, h, 1.0f, 0x808080FFu);
    }
    for (int i = 0; i < 17; ++i) {
        const float s = 5.0f + static_cast<float>(i % 5) * 2.0f;
        set.roadObj[i].Build(-s, 0.0f, -s, s, 2.0f * s, s, 0x40A060FFu + (static_cast<std::uint32_t>(i) << 8));
    }
    return set;
}

// ---- The fall zones -------------------------------------------------------------------------

KwObject* LorneckRampLand() {
    static LandBoxModel ramp;
    static bool built = false;
    if (!built) {
        built = true;
        ramp.Build(0.0f, 0.0f, -60.0f, 120.0f, 40.0f, 60.0f);
        // The back edge's top comes down to the road: a wedge rising along +x.
        for (int i = 0; i < 8; ++i)
            if (!(i & 1) && (i & 2)) ramp.points[i].y = 0.0f;
    }
    return &ramp.node;
}

KwObject* LorneckHedgeLand() {
    static LandBoxModel hedge;
    static bool built = false;
    if (!built) {
        built = true;
        hedge.Build(-40.0f, 0.0f, -10.0f, 40.0f, 25.0f, 10.0f);
    }
    return &hedge.node;
}

KwObject* LorneckPressLand() {
    static LandBoxModel press;
    static bool built = false;
    if (!built) {
        built = true;
        press.Build(-25.0f, 0.0f, -25.0f, 25.0f, 50.0f, 25.0f);
    }
    return &press.node;
}

KwObject* LorneckFallZone(int i) {
    static LandBoxModel zones[3];
    static bool built = false;
    if (!built) {
        built = true;
        // Three wide sheets far below the streets, one under each stretch.
        zones[0].Build(-1000.0f, -2001.0f, -2000.0f, 1400.0f, -2000.0f, 2000.0f);
        zones[1].Build(1400.0f, -2001.0f, -2000.0f, 3800.0f, -2000.0f, 2000.0f);
        zones[2].Build(3800.0f, -2001.0f, -2000.0f, 6200.0f, -2000.0f, 2000.0f);
    }
    return i >= 0 && i < 3 ? &zones[i].node : nullptr;
}

// ---- Car kinds -----------------------------------------------------------------------------------

namespace {

// Each kind's shapes: the car's (a box and a roof sphere, a third for the large
// ones), then the same again for its wreck. They lie inside the push boxes, so
// that a player stopped by them still touches the push box.
constexpr CollisionShape CarShape(float y, float a, float b, float c, std::uint8_t form) {
    return {0, form, 0x77, 0, 0x0000, {0.0f, y, 0.0f}, a, b, c, 0, 0, 0, 0};
}
const CollisionShape SedanShapes[4] = {CarShape(7.0f, 9.0f, 6.0f, 20.0f, ColliFormBox),
                                       CarShape(10.0f, 7.0f, 0.0f, 0.0f, ColliFormSphere),
                                       CarShape(7.0f, 9.0f, 6.0f, 20.0f, ColliFormBox),
                                       CarShape(10.0f, 7.0f, 0.0f, 0.0f, ColliFormSphere)};
const CollisionShape VanShapes[6] = {
    CarShape(13.0f, 12.0f, 12.0f, 38.0f, ColliFormBox), CarShape(18.0f, 10.0f, 0.0f, 0.0f, ColliFormSphere),
    CarShape(8.0f, 12.0f, 8.0f, 16.0f, ColliFormBox),   CarShape(13.0f, 12.0f, 12.0f, 38.0f, ColliFormBox),
    CarShape(18.0f, 10.0f, 0.0f, 0.0f, ColliFormSphere), CarShape(8.0f, 12.0f, 8.0f, 16.0f, ColliFormBox)};

struct SedanLook {
    const char* name;
    float pushX, pushY, pushZ, axle, shadeW, shadeL;
};
constexpr SedanLook Sedans[6] = {{"TAXI", 13.0f, 8.0f, 27.0f, 26.0f, 12.6f, 26.4f},
                                 {"WHITE", 13.0f, 7.0f, 27.0f, 26.0f, 12.6f, 26.4f},
                                 {"BLACK", 13.0f, 7.0f, 27.0f, 26.0f, 12.6f, 26.4f},
                                 {"BLUE", 13.5f, 8.5f, 28.0f, 27.0f, 12.6f, 26.8f},
                                 {"RED", 13.5f, 8.5f, 28.0f, 27.0f, 12.6f, 26.8f},
                                 {"CIVIC", 13.0f, 7.0f, 25.0f, 24.0f, 12.4f, 24.2f}};
// The sedan names of the four groups (moving, moving no-push, parked, parked no-push).
const char* const SedanNames[4][6] = {
    {"C'TAXI", "C'WHITE", "C'BLACK", "C'BLUE", "C'RED", "C'CIVIC"},
    {"C'TAXI'", "C'WHITE'", "C'BLACK'", "C'BLUE'", "C'RED'", "C'CIVIC'"},
    {"CS'TAXI", "CS'WHITE", "CS'BLACK", "CS'BLUE", "CS'RED", "CS'CIVIC"},
    {"CS'TAXI'", "CS'WHITE'", "CS'BLACK'", "CS'BLUE'", "CS'RED'", "CS'CIVIC'"}};

CarKindRow CarRow(const char* name, float w, float l, float px, float py, float pz, float axle, std::uint32_t flags,
                  bool van) {
    return {name, 200.0f, nullptr, nullptr, nullptr, nullptr, 9, van ? VanShapes : SedanShapes, van ? 3 : 2,
            w, 100.0f, l, px, py, pz, axle, -axle, flags, nullptr, 0};
}

CarKindRow CarRowsBuild(int k) {
    if (k < 6) {
        static const float push[6][4] = {{15, 11, 30, 15}, {20, 11, 30, 15}, {16, 15, 45, 50},
                                         {20, 15, 50, 50}, {16, 15, 45, 50}, {20, 15, 50, 50}};
        static const char* const names[6] = {"C RND", "C RND(NOPUSH)", "CC", "CC(REV)", "CC", "CCC(REV-NOPUSH)"};
        static const std::uint32_t flags[6] = {0, 0x2, 0xC, 0x5, 0x6, 0x7};
        const bool van = k >= 2;
        return CarRow(names[k], van ? 16.0f : 15.0f, van ? 45.0f : 30.0f, push[k][0], push[k][1], push[k][2],
                      push[k][3], flags[k], van);
    }
    const int group = (k - 6) / 6, i = (k - 6) % 6;
    const SedanLook& s = Sedans[i];
    return CarRow(SedanNames[group][i], s.shadeW, s.shadeL, s.pushX, s.pushY, s.pushZ, s.axle,
                  (group == 1 || group == 3) ? 0x2u : 0u, false);
}

} // namespace

CarKindRow CarKindRows[CarKindCount] = {
    CarRowsBuild(0),  CarRowsBuild(1),  CarRowsBuild(2),  CarRowsBuild(3),  CarRowsBuild(4),  CarRowsBuild(5),
    CarRowsBuild(6),  CarRowsBuild(7),  CarRowsBuild(8),  CarRowsBuild(9),  CarRowsBuild(10), CarRowsBuild(11),
    CarRowsBuild(12), CarRowsBuild(13), CarRowsBuild(14), CarRowsBuild(15), CarRowsBuild(16), CarRowsBuild(17),
    CarRowsBuild(18), CarRowsBuild(19), CarRowsBuild(20), CarRowsBuild(21), CarRowsBuild(22), CarRowsBuild(23),
    CarRowsBuild(24), CarRowsBuild(25), CarRowsBuild(26), CarRowsBuild(27), CarRowsBuild(28), CarRowsBuild(29)};

void CarKindRowsBind() {
    LorneckModelSet& m = LorneckModels();
    for (int k = 0; k < CarKindCount; ++k) {
        CarKindRow& row = CarKindRows[k];
        const bool van = k >= 2 && k < 6;
        KwObject* body = van ? &m.vanBody.node : &m.sedanBody.node;
        row.texA = row.texB = LorneckObjectTexList();
        // The parked sedans have a body of their own and the moving one's as the second.
        row.bodyA = k >= 18 ? &m.parkedBody.node : body;
        row.bodyB = body;
        row.wheels = van ? &m.vanWheelRoot.node : &m.wheelRoot.node;
    }
}

// ---- Routes and paths ------------------------------------------------------------------------------

namespace {

// The routes lie around their own centre: a manager moves them to where it
// stands and turns them by its heading. Route 0 is a straight street of 1200,
// the others bend or climb a little.
const PathPoint0 Route0[] = {{0, 0, -600}, {0, 0, -200}, {0, 0, 200}, {0, 0, 600}};
const PathPoint0 Route1[] = {{0, 0, -800}, {0, 0, 0}, {0, 20, 400}, {0, 0, 800}};
const PathPoint0 Route2[] = {{0, 0, -500}, {0, 0, 0}, {0, 0, 500}};
const PathPoint0 Route3[] = {{-300, 0, -300}, {0, 0, 0}, {300, 0, 300}};
const PathPoint0 Route4[] = {{0, 0, -400}, {0, 10, 0}, {0, 0, 400}};
const PathPoint0 Route5[] = {{0, 0, -300}, {0, 0, 0}, {0, 0, 300}};
const PathPoint0 Route6[] = {{0, 0, -700}, {100, 0, 0}, {0, 0, 700}};
const PathPoint0 Route7[] = {{0, 0, -600}, {0, 0, 0}, {0, 0, 600}};
const PathPoint0 Route8[] = {{0, 0, -450}, {0, 0, 0}, {0, 0, 450}};
const PathPoint0 Route9[] = {{0, 0, -350}, {0, 0, 0}, {0, 0, 350}};
const PathPoint0 Route10[] = {{0, 0, -250}, {0, 0, 0}, {0, 0, 250}};
const PathPoint0 Route11[] = {{0, 0, -550}, {50, 0, 0}, {0, 0, 550}};
const PathPoint0 Route12[] = {{0, 0, -200}, {0, 0, 0}, {0, 0, 200}};

constexpr std::int16_t RouteSize(std::size_t bytes) { return static_cast<std::int16_t>(bytes / sizeof(PathPoint0)); }

} // namespace

const PathData CarRoute[CarRouteCount] = {
    {0, RouteSize(sizeof Route0), 1200.0f, Route0, nullptr},  {0, RouteSize(sizeof Route1), 1600.0f, Route1, nullptr},
    {0, RouteSize(sizeof Route2), 1000.0f, Route2, nullptr},  {0, RouteSize(sizeof Route3), 848.5f, Route3, nullptr},
    {0, RouteSize(sizeof Route4), 800.2f, Route4, nullptr},   {0, RouteSize(sizeof Route5), 600.0f, Route5, nullptr},
    {0, RouteSize(sizeof Route6), 1414.2f, Route6, nullptr},  {0, RouteSize(sizeof Route7), 1200.0f, Route7, nullptr},
    {0, RouteSize(sizeof Route8), 900.0f, Route8, nullptr},   {0, RouteSize(sizeof Route9), 700.0f, Route9, nullptr},
    {0, RouteSize(sizeof Route10), 500.0f, Route10, nullptr}, {0, RouteSize(sizeof Route11), 1104.5f, Route11, nullptr},
    {0, RouteSize(sizeof Route12), 400.0f, Route12, nullptr}};

namespace {

// The stage's paths (kind 1), high above the streets where no player meets
// them: the first under the first path control, the others under the second.
PathPoint1 StagePathPoints[Stage13PathCount][3];
PathData StagePathRows[Stage13PathCount];

bool StagePathsBuild() {
    for (int i = 0; i < Stage13PathCount; ++i) {
        for (int n = 0; n < 3; ++n)
            StagePathPoints[i][n] = {0, 16384, n < 2 ? 100.0f : 0.0f, 100.0f * static_cast<float>(n),
                                     5000.0f + 50.0f * static_cast<float>(i), 0.0f};
        StagePathRows[i] = {1, 3, 200.0f, StagePathPoints[i], i == 0 ? PathCtrlNearPoint : PathCtrlNearPointFast};
    }
    return true;
}
const bool StagePathsBuilt = StagePathsBuild();

} // namespace

PathData* Stage13Paths[Stage13PathCount + 1] = {
    &StagePathRows[0], &StagePathRows[1], &StagePathRows[2],  &StagePathRows[3],  &StagePathRows[4],
    &StagePathRows[5], &StagePathRows[6], &StagePathRows[7],  &StagePathRows[8],  &StagePathRows[9],
    &StagePathRows[10], &StagePathRows[11], &StagePathRows[12], nullptr};

// ---- The truck -------------------------------------------------------------------------------------

// The body's lists share the stage's object textures: the boxes carry their own
// colours, and the lamps' lit and dark looks are the sprites of the late pass.
KwTexList* LorneckTruckLight1 = LorneckObjectTexList();
KwTexList* LorneckTruckLight2 = LorneckObjectTexList();

TruckModelSet& LorneckTruckModels() {
    static TruckModelSet set;
    if (set.built) return set;
    set.built = true;
    LorneckPiece* p = set.parts;
    // The frame's origin lies between the axles, the nose 100 ahead.
    p[TruckCab].Build(-50.0f, 20.0f, 20.0f, 50.0f, 95.0f, 100.0f, 0x2050B0FFu);
    p[TruckShell1].Build(-45.0f, 0.0f, 0.0f, 45.0f, 15.0f, 40.0f, 0x3060C8FFu);
    p[TruckShell1].node.position = {0.0f, 95.0f, 20.0f};
    p[TruckShell2].Build(-52.0f, 0.0f, 0.0f, 52.0f, 14.0f, 9.0f, 0xB0B0B8FFu);
    p[TruckShell2].node.position = {0.0f, 8.0f, 95.0f};
    p[TruckShell3].Build(-52.0f, 0.0f, 0.0f, 52.0f, 18.0f, 60.0f, 0x909098FFu);
    p[TruckShell3].node.position = {0.0f, 12.0f, -40.0f};
    p[TruckFrontAxle].Build(-48.0f, 4.0f, -8.0f, 48.0f, 14.0f, 8.0f, 0x303030FFu);
    p[TruckFrontAxle].node.position = {0.0f, 0.0f, 71.0f};
    p[TruckSpringFront].Build(-40.0f, 14.0f, -10.0f, 40.0f, 22.0f, 10.0f, 0x505050FFu);
    p[TruckSpringFront].node.position = {0.0f, 0.0f, 71.0f};
    p[TruckRearBody].Build(-40.0f, 10.0f, -110.0f, 40.0f, 22.0f, 20.0f, 0x404048FFu);
    p[TruckRearBody].node.position = {0.0f, 0.0f, -40.0f};
    p[TruckTrailer].Build(-55.0f, 24.0f, -330.0f, 55.0f, 130.0f, 0.0f, 0xC8C8C0FFu);
    p[TruckTrailer].node.position = {0.0f, 0.0f, -50.0f};
    const KwVector wheels[4] = {{0.0f, 8.0f, 71.0f}, {0.0f, 8.0f, -71.0f}, {0.0f, 8.0f, -230.0f}, {0.0f, 8.0f, -290.0f}};
    for (int i = 0; i < 4; ++i) {
        p[TruckWheelFront + i].Build(-54.0f, -8.0f, -8.0f, 54.0f, 8.0f, 8.0f, 0x181818FFu);
        p[TruckWheelFront + i].node.position = wheels[i];
    }
    set.glass.Build(-46.0f, 60.0f, 99.5f, 46.0f, 88.0f, 101.0f, 0x90C8F0FFu);
    return set;
}

namespace {

// The truck's path along the sample street: from behind the start to past its
// far end, over the crest at x 2200..2600.
PathPoint0 TruckPathPoints[TruckPathPointCount];

float TruckPathBuild() {
    float length = 0.0f;
    for (int i = 0; i < TruckPathPointCount; ++i) {
        const float x = -380.0f + 45.3f * static_cast<float>(i);
        const float y = x <= 2200.0f || x >= 2600.0f ? 0.0f : 20.0f - std::fabs(x - 2400.0f) * 0.1f;
        TruckPathPoints[i] = {x, y, 0.0f};
        if (i > 0) {
            const PathPoint0& a = TruckPathPoints[i - 1];
            length += std::sqrt((x - a.x) * (x - a.x) + (y - a.y) * (y - a.y));
        }
    }
    return length;
}

} // namespace

const PathData TruckPath = {0, TruckPathPointCount, TruckPathBuild(), TruckPathPoints, nullptr};

// ---- Scene objects ------------------------------------------------------------------------------

SceneModelSet& LorneckSceneModels() {
    static SceneModelSet set;
    if (set.built) return set;
    set.built = true;
    // The arrow: a board on a post with three lamps along it, pointing +x.
    set.arrow.Build(-30.0f, 40.0f, -2.0f, 30.0f, 60.0f, 2.0f, 0x202830FFu);
    for (int i = 0; i < 3; ++i) {
        set.arrowLamps[i].Build(-6.0f, -6.0f, -3.0f, 6.0f, 6.0f, 3.0f, 0xFFC040FFu);
        set.arrowLamps[i].node.position = {-20.0f + 20.0f * static_cast<float>(i), 50.0f, 0.0f};
        if (i == 0) set.arrow.node.child = &set.arrowLamps[i].node;
        else set.arrowLamps[i - 1].node.sibling = &set.arrowLamps[i].node;
    }
    set.backdrop.Build(-1.0f, 0.0f, -0.5f, 1.0f, 2.0f, 0.5f, 0x506878FFu);
    set.press.Build(-25.0f, 0.0f, -25.0f, 25.0f, 50.0f, 25.0f, 0x8C5030FFu);
    return set;
}

// ---- Road-side models -------------------------------------------------------------------------------

RoadsideModelSet& LorneckRoadsideModels() {
    static RoadsideModelSet set;
    if (set.built) return set;
    set.built = true;
    set.sblg.Build(-60.0f, 0.0f, -60.0f, 60.0f, 300.0f, 60.0f, 0x6A6A78FFu);
    set.palm.Build(-4.0f, 0.0f, -4.0f, 4.0f, 120.0f, 4.0f, 0x806040FFu);
    set.slider.Build(-30.0f, 0.0f, -10.0f, 30.0f, 8.0f, 10.0f, 0xA0A0A8FFu);
    set.bar.Build(-40.0f, 20.0f, -1.5f, 40.0f, 23.0f, 1.5f, 0xC0C0C0FFu);
    set.fenceShort.Build(-20.0f, 0.0f, -2.0f, 20.0f, 30.0f, 2.0f, 0x70A070FFu);
    set.fenceLong.Build(-50.0f, 0.0f, -2.0f, 50.0f, 30.0f, 2.0f, 0x70A070FFu);
    set.lamp.Build(-2.0f, 0.0f, -2.0f, 2.0f, 90.0f, 2.0f, 0x404040FFu);
    set.hedge.Build(-40.0f, 0.0f, -10.0f, 40.0f, 25.0f, 10.0f, 0x2C7030FFu);
    return set;
}

// The sign board: a face 60 wide and 30 high, 40 above the ground, seen from
// both sides, in one textured chunk model.
KwModel* LorneckSignboardModel() {
    static CnkTexQuadModel sign;
    if (!sign.model.polygonList)
        sign.Build({{{-30.0f, 40.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, 1, 5},
                    {{30.0f, 40.0f, 0.0f}, {-60.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, 1, 5}},
                   {0.0f, 55.0f, 0.0f}, 34.0f, true);
    return &sign.model;
}

LorneckPiece& LorneckBarArc() {
    static LorneckPiece arc;
    static bool built = false;
    if (!built) {
        built = true;
        arc.Build(-1.0f, 12.0f, -1.0f, 1.0f, 22.0f, 1.0f, 0xFFFFFFFFu);
    }
    return arc;
}

BoardModelSet& LorneckBoardModels() {
    static BoardModelSet set;
    if (set.built) return set;
    set.built = true;
    const std::uint32_t colours[BoardLookCount] = {0xE0A020FFu, 0x2060E0FFu, 0xE02020FFu, 0x20C040FFu, 0xA040C0FFu};
    for (int i = 0; i < BoardLookCount; ++i) {
        set.riding[i].Build(-4.0f, -1.0f, -12.0f, 4.0f, 0.5f, 12.0f, colours[i]);
        set.lying[i].Build(-4.0f, 0.0f, -12.0f, 4.0f, 1.5f, 12.0f, colours[i]);
    }
    return set;
}

LorneckPiece& LorneckRampLook() {
    static LorneckPiece look;
    static bool built = false;
    if (!built) {
        built = true;
        look.Build(0.0f, 0.0f, -60.0f, 120.0f, 40.0f, 60.0f, 0xB08040FFu);
    }
    return look;
}

TreeModelSet& LorneckTreeModels() {
    static TreeModelSet set;
    if (set.built) return set;
    set.built = true;
    set.trunk.Build(-4.0f, 0.0f, -4.0f, 4.0f, 80.0f, 4.0f, 0x705030FFu);
    set.crown.Build(-40.0f, 0.0f, -1.0f, 40.0f, 70.0f, 1.0f, 0x308038FFu);
    set.crown.node.position = {0.0f, 70.0f, 0.0f};
    return set;
}

// The posters' pictures come from the stage's object textures.
KwTexList* LorneckPosterTexList() { return LorneckObjectTexList(); }
KwTexList* LorneckPosterGlassTexList() { return LorneckObjectTexList(); }
