// The kart race's sample records in the data library: the part-kind table
// "CartCourseModels" (a straight, a short straight, a left and a right quarter
// turn and a tunnel, each a drawn model and a flat collision mesh), the kart
// rows "specialInfo", "exParam" and "exModels" on one box kart in eight
// colours, the course objects' models, the course texture list with its
// 30-sprite HUD table, and the kart bank's cue table.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/Cart/Cart.h"
#include "src/sound/SeSlot.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/datalib/CartCoursePictures.h"

#include "graphics/kw/KwSprite.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using basicbuild::MeshSetDesc;
using basicbuild::ModelDesc;

// A model of coloured quads and boxes.
struct CartModelBuilder {
    ModelDesc desc;
    MeshSetDesc& Set(std::uint32_t colour, bool twoSided = false) {
        for (std::size_t i = 0; i < desc.materials.size(); ++i)
            if (desc.materials[i].diffuse == colour && desc.meshSets[i].uvs.empty()) return desc.meshSets[i];
        basicbuild::MaterialDesc m;
        m.diffuse = colour;
        if (twoSided) m.attributes = kKwBasicDoubleSided;
        desc.materials.push_back(m);
        MeshSetDesc set;
        set.kind = kKwBasicQuads;
        set.material = static_cast<std::uint16_t>(desc.materials.size() - 1);
        desc.meshSets.push_back(set);
        return desc.meshSets.back();
    }
    // Picture `texture` of the course list across the quad p0, p0 + a (its
    // bottom edge), p0 + b (its left edge), seen from both sides: a material
    // of its own, so a tag can name it; returns the material's index.
    std::uint32_t Picture(std::uint32_t texture, KwVector p0, KwVector a, KwVector b) {
        basicbuild::MaterialDesc m;
        m.texture = texture;
        m.attributes = kKwBasicDoubleSided;
        desc.materials.push_back(m);
        MeshSetDesc set;
        set.kind = kKwBasicQuads;
        set.material = static_cast<std::uint16_t>(desc.materials.size() - 1);
        basicbuild::AddQuad(desc, set, p0, a, b);
        set.uvs = {{0, 255}, {255, 255}, {0, 0}, {255, 0}};
        desc.meshSets.push_back(set);
        return set.material;
    }
    // A quad of four points in strip order (p0 p1 / p2 p3), turned to face up.
    void QuadPoints(std::uint32_t colour, KwVector p0, KwVector p1, KwVector p2, KwVector p3) {
        const KwVector a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, c = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        if (a.z * c.x - a.x * c.z < 0.0f) std::swap(p1, p2);
        MeshSetDesc& set = Set(colour);
        const auto first = static_cast<std::uint16_t>(desc.points.size());
        for (const KwVector& p : {p0, p1, p2, p3}) desc.points.push_back(p);
        set.polygons.push_back({first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                                static_cast<std::uint16_t>(first + 3)});
    }
    void Quad(std::uint32_t colour, KwVector p0, KwVector a, KwVector b, bool twoSided = false) {
        basicbuild::AddQuad(desc, Set(colour, twoSided), p0, a, b);
    }
    // A floor facing up from (x0, z0) to (x1, z1).
    void Floor(std::uint32_t colour, float x0, float z0, float x1, float z1, float y = 0.0f) {
        Quad(colour, {x0, y, z0}, {0.0f, 0.0f, z1 - z0}, {x1 - x0, 0.0f, 0.0f});
    }
    void Box(std::uint32_t colour, KwVector lo, KwVector hi) {
        const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
        Quad(colour, {lo.x, hi.y, lo.z}, {0, 0, dz}, {dx, 0, 0});
        Quad(colour, {lo.x, lo.y, lo.z}, {dx, 0, 0}, {0, 0, dz});
        Quad(colour, {hi.x, lo.y, lo.z}, {0, dy, 0}, {0, 0, dz});
        Quad(colour, {lo.x, lo.y, lo.z}, {0, 0, dz}, {0, dy, 0});
        Quad(colour, {lo.x, lo.y, hi.z}, {dx, 0, 0}, {0, dy, 0});
        Quad(colour, {lo.x, lo.y, lo.z}, {0, dy, 0}, {dx, 0, 0});
    }
};

struct CartModel {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};

CartModel Finish(CartModelBuilder& b, KwVector centre, float radius) {
    b.desc.centre = centre;
    b.desc.radius = radius;
    CartModel m;
    m.data = basicbuild::Build(b.desc);
    m.node = basicbuild::Node(&m.data->model);
    return m;
}

constexpr std::uint32_t Road = 0xFF4A4A52u;
constexpr std::uint32_t RoadB = 0xFF55555Eu;
constexpr std::uint32_t Kerb = 0xFFE0E0E0u;
constexpr std::uint32_t KerbRed = 0xFFD03030u;
constexpr std::uint32_t Grass = 0xFF3C8C3Cu;

// Kerbs along both sides and grass beyond them, for a straight of `length`.
void StraightDressing(CartModelBuilder& b, float length) {
    for (float z = 0.0f; z > -length; z -= 50.0f) {
        const std::uint32_t c = (static_cast<int>(-z / 50.0f) % 2) ? Kerb : KerbRed;
        b.Floor(c, -100.0f, z - 50.0f, -88.0f, z, 0.3f);
        b.Floor(c, 88.0f, z - 50.0f, 100.0f, z, 0.3f);
    }
    b.Floor(Grass, -400.0f, -length, -100.0f, 0.0f, -0.5f);
    b.Floor(Grass, 100.0f, -length, 400.0f, 0.0f, -0.5f);
}

CartModel StraightModel(float length, bool tunnel) {
    CartModelBuilder b;
    b.Floor(tunnel ? 0xFF3A3A40u : Road, -100.0f, -length, 100.0f, 0.0f);
    b.Floor(RoadB, -2.0f, -length * 0.75f, 2.0f, -length * 0.25f, 0.2f);
    if (tunnel) {
        // Walls and a roof, seen from inside.
        b.Quad(0xFF806040u, {-100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -length}, {0.0f, 60.0f, 0.0f}, true);
        b.Quad(0xFF806040u, {100.0f, 0.0f, 0.0f}, {0.0f, 60.0f, 0.0f}, {0.0f, 0.0f, -length}, true);
        b.Quad(0xFF604830u, {-100.0f, 60.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -length}, true);
        b.Floor(Grass, -400.0f, -length, -100.0f, 0.0f, -0.5f);
        b.Floor(Grass, 100.0f, -length, 400.0f, 0.0f, -0.5f);
    } else {
        StraightDressing(b, length);
    }
    return Finish(b, {0.0f, 0.0f, -length * 0.5f}, 400.0f);
}

// A point of a turn at radius offset x (across the way) and angle step a of four.
KwVector TurnAt(bool left, float x, int a) {
    const float t = 0.39269908f * static_cast<float>(a) / 4.0f;
    const float r = left ? CourseTurnRadius + x : CourseTurnRadius - x;
    return {left ? -CourseTurnRadius + r * std::cos(t) : CourseTurnRadius - r * std::cos(t), 0.0f, -r * std::sin(t)};
}

// A turn's floor between offsets x0 and x1 across the way, in four steps, at height y.
void TurnBand(CartModelBuilder& b, bool left, float x0, float x1, float y, std::uint32_t colour) {
    for (int a = 0; a < 4; ++a) {
        KwVector p[4] = {TurnAt(left, x0, a), TurnAt(left, x1, a), TurnAt(left, x0, a + 1), TurnAt(left, x1, a + 1)};
        for (KwVector& q : p) q.y = y;
        b.QuadPoints(colour, p[0], p[1], p[2], p[3]);
    }
}

CartModel TurnModel(bool left, bool collision) {
    CartModelBuilder b;
    if (collision) {
        TurnBand(b, left, -100.0f, 100.0f, 0.0f, 0xFFFFFFFFu);
    } else {
        TurnBand(b, left, -100.0f, 100.0f, 0.0f, Road);
        TurnBand(b, left, -100.0f, -88.0f, 0.3f, left ? Kerb : KerbRed);
        TurnBand(b, left, 88.0f, 100.0f, 0.3f, left ? KerbRed : Kerb);
        TurnBand(b, left, -400.0f, -100.0f, -0.5f, Grass);
        TurnBand(b, left, 100.0f, 400.0f, -0.5f, Grass);
    }
    const KwVector mid = TurnAt(left, 0.0f, 2);
    return Finish(b, mid, 800.0f);
}

CartModel CollisionFloor(float x0, float z0, float x1, float z1) {
    CartModelBuilder b;
    b.Floor(0xFFFFFFFFu, x0, z0, x1, z1);
    return Finish(b, {(x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f},
                  std::sqrt((x1 - x0) * (x1 - x0) + (z1 - z0) * (z1 - z0)) * 0.5f + 1.0f);
}

struct CartPartSet {
    CartModel straight = StraightModel(200.0f, false);
    CartModel shortStraight = StraightModel(100.0f, false);
    CartModel tunnel = StraightModel(200.0f, true);
    CartModel left = TurnModel(true, false);
    CartModel right = TurnModel(false, false);
    CartModel leftColli = TurnModel(true, true);
    CartModel rightColli = TurnModel(false, true);
    CartModel straightColli = CollisionFloor(-100.0f, -200.0f, 100.0f, 0.0f);
    CartModel shortColli = CollisionFloor(-100.0f, -100.0f, 100.0f, 0.0f);
};
CartPartSet CartParts;

// Posters may stand beside a straight, on its right, facing the road.
const DataCoursePoster CartStraightPosters[1] = {{135.0f, 0.0f, -100.0f, -0x4000}};

std::vector<CoursePartKind> CartPartKinds() {
    std::vector<CoursePartKind> kinds(CoursePartKindCount, CoursePartKind{});
    kinds[0] = {&CartParts.straight.node, &CartParts.straightColli.node, {0.0f, 0.0f, -200.0f}, 0, 0,
                CartStraightPosters, 1};
    const KwVector leftExit = TurnAt(true, 0.0f, 4), rightExit = TurnAt(false, 0.0f, 4);
    kinds[1] = {&CartParts.left.node, &CartParts.leftColli.node, leftExit, 0x1000, 0, nullptr, 0};
    kinds[2] = {&CartParts.shortStraight.node, &CartParts.shortColli.node, {0.0f, 0.0f, -100.0f}, 0, 0, nullptr, 0};
    kinds[3] = {&CartParts.right.node, &CartParts.rightColli.node, rightExit, -0x1000, 0, nullptr, 0};
    kinds[50] = {&CartParts.tunnel.node, &CartParts.straightColli.node, {0.0f, 0.0f, -200.0f}, 0, 0, nullptr, 0};
    return kinds;
}
std::vector<CoursePartKind> CartPartKindRows = CartPartKinds();

// The box kart: a body, a seat back and four wheels, in the kind's colour.
CartModel KartModel(std::uint32_t colour) {
    CartModelBuilder b;
    b.Box(colour, {-6.0f, 1.0f, -10.0f}, {6.0f, 5.0f, 10.0f});
    b.Box(0xFF202020u, {-4.0f, 5.0f, -5.0f}, {4.0f, 10.0f, -2.0f});
    for (const float x : {-8.0f, 5.0f})
        for (const float z : {-9.0f, 5.0f}) b.Box(0xFF181818u, {x, -1.0f, z}, {x + 3.0f, 4.0f, z + 4.0f});
    return Finish(b, {0.0f, 4.0f, 0.0f}, 14.0f);
}
std::vector<CartModel> CartKartModels() {
    const std::uint32_t colours[8] = {0xFFE0A020u, 0xFF8040C0u, 0xFF2060E0u, 0xFFE02020u,
                                      0xFF20C040u, 0xFFE0E020u, 0xFF20C0C0u, 0xFFE060A0u};
    std::vector<CartModel> models;
    for (std::uint32_t c : colours) models.push_back(KartModel(c));
    return models;
}
std::vector<CartModel> CartKartBodies = CartKartModels();

// The far kart: one box in the kind's colour.
std::vector<CartModel> CartKartFarModels() {
    const std::uint32_t colours[8] = {0xFFE0A020u, 0xFF8040C0u, 0xFF2060E0u, 0xFFE02020u,
                                      0xFF20C040u, 0xFFE0E020u, 0xFF20C0C0u, 0xFFE060A0u};
    std::vector<CartModel> models;
    for (std::uint32_t c : colours) {
        CartModelBuilder b;
        b.Box(c, {-7.0f, -1.0f, -10.0f}, {7.0f, 6.0f, 10.0f});
        models.push_back(Finish(b, {0.0f, 3.0f, 0.0f}, 13.0f));
    }
    return models;
}
std::vector<CartModel> CartKartFar = CartKartFarModels();

// The extra karts: a white body with a tall rear wing in the colour of the
// kind they replace.
std::vector<CartModel> CartExtraModels() {
    const std::uint32_t colours[6] = {0xFF2060E0u, 0xFF20C040u, 0xFFE02020u, 0xFF20C0C0u, 0xFFE0E020u, 0xFFE060A0u};
    std::vector<CartModel> models;
    for (std::uint32_t c : colours) {
        CartModelBuilder b;
        b.Box(0xFFF0F0F0u, {-6.0f, 1.0f, -11.0f}, {6.0f, 4.0f, 11.0f});
        b.Box(c, {-7.0f, 9.0f, 7.0f}, {7.0f, 11.0f, 11.0f});
        b.Box(c, {-1.0f, 4.0f, 8.0f}, {1.0f, 9.0f, 10.0f});
        for (const float x : {-8.0f, 5.0f})
            for (const float z : {-9.0f, 5.0f}) b.Box(0xFF181818u, {x, -1.0f, z}, {x + 3.0f, 4.0f, z + 4.0f});
        models.push_back(Finish(b, {0.0f, 4.0f, 0.0f}, 15.0f));
    }
    return models;
}
std::vector<CartModel> CartExtraBodies = CartExtraModels();

// The start gate: its posts and bar carry two lamps (tags 0x48 and 0x29) and a
// plate between them (tag 0x49); a panel hangs under the bar, the start panel
// as loaded, the checkpoint or goal panel in its place by sign. A panel has a
// lettered word (course pictures 16 to 18) over a plate (tag 0x49).
struct CartTagged {
    CartModel model;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tags; // tag, material
};
CartTagged StartGateModel() {
    CartModelBuilder b;
    b.Box(0xFFE0E0E0u, {-110.0f, 0.0f, -4.0f}, {-98.0f, 70.0f, 4.0f});
    b.Box(0xFFE0E0E0u, {98.0f, 0.0f, -4.0f}, {110.0f, 70.0f, 4.0f});
    b.Box(0xFF202020u, {-110.0f, 70.0f, -4.0f}, {110.0f, 86.0f, 4.0f});
    b.Floor(0xFFF0F0F0u, -88.0f, -4.0f, 88.0f, 4.0f, 0.4f);
    CartTagged gate;
    gate.tags.push_back({0x48, b.Picture(0x48, {-96.0f, 71.0f, 4.5f}, {14.0f, 0.0f, 0.0f}, {0.0f, 14.0f, 0.0f})});
    gate.tags.push_back({0x29, b.Picture(0x29, {82.0f, 71.0f, 4.5f}, {14.0f, 0.0f, 0.0f}, {0.0f, 14.0f, 0.0f})});
    gate.tags.push_back({0x49, b.Picture(0x45, {-40.0f, 72.0f, 4.5f}, {80.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f})});
    gate.model = Finish(b, {0.0f, 40.0f, 0.0f}, 120.0f);
    return gate;
}
CartTagged PanelModel(std::uint32_t colour, std::uint32_t word) {
    CartModelBuilder b;
    b.Box(colour, {-50.0f, 50.0f, -2.0f}, {50.0f, 70.0f, 2.0f});
    CartTagged panel;
    b.Picture(word, {-44.0f, 56.0f, 2.5f}, {88.0f, 0.0f, 0.0f}, {0.0f, 13.0f, 0.0f});
    panel.tags.push_back({0x49, b.Picture(0x45, {-48.0f, 51.0f, 2.6f}, {96.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f})});
    panel.model = Finish(b, {0.0f, 60.0f, 0.0f}, 60.0f);
    return panel;
}
// The time-extension gate: blue posts and a bar whose plate (tag 0x49) blinks
// dark and lit, on both faces of the bar.
CartTagged TimeGateModel() {
    CartModelBuilder b;
    b.Box(0xFF20A0E0u, {-110.0f, 0.0f, -4.0f}, {-98.0f, 70.0f, 4.0f});
    b.Box(0xFF20A0E0u, {98.0f, 0.0f, -4.0f}, {110.0f, 70.0f, 4.0f});
    b.Box(0xFF202020u, {-110.0f, 70.0f, -4.0f}, {110.0f, 86.0f, 4.0f});
    b.Floor(0xFFF0F0F0u, -88.0f, -4.0f, 88.0f, 4.0f, 0.4f);
    CartTagged gate;
    gate.tags.push_back({0x49, b.Picture(0x45, {-90.0f, 72.0f, 4.5f}, {180.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f})});
    gate.tags.push_back({0x49, b.Picture(0x45, {90.0f, 72.0f, -4.5f}, {-180.0f, 0.0f, 0.0f}, {0.0f, 12.0f, 0.0f})});
    gate.model = Finish(b, {0.0f, 40.0f, 0.0f}, 120.0f);
    return gate;
}
CartTagged CartTimeGate = TimeGateModel();

// The dash panel: an orange frame on the road, and its plate, whose arrows
// (course picture 40) run along it (tag 0x42, texture coordinates).
CartModel CartDashPanel = [] {
    CartModelBuilder b;
    b.Floor(0xFFFF8010u, -20.0f, -20.0f, -16.0f, 20.0f, 0.3f);
    b.Floor(0xFFFF8010u, 16.0f, -20.0f, 20.0f, 20.0f, 0.3f);
    return Finish(b, {0.0f, 0.0f, 0.0f}, 30.0f);
}();
CartTagged CartDashPlate = [] {
    CartModelBuilder b;
    CartTagged plate;
    plate.tags.push_back({0x42, b.Picture(40, {-16.0f, 0.4f, 20.0f}, {32.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -40.0f})});
    plate.model = Finish(b, {0.0f, 0.0f, 0.0f}, 30.0f);
    return plate;
}();
// The jump panel: a ramp rising 8 toward -z, with orange sides.
CartModel CartJumpRamp = [] {
    CartModelBuilder b;
    b.QuadPoints(0xFFFFC040u, {-20.0f, 0.3f, 20.0f}, {20.0f, 0.3f, 20.0f}, {-20.0f, 8.0f, -20.0f},
                 {20.0f, 8.0f, -20.0f});
    b.Quad(0xFFFF8010u, {-20.0f, 0.0f, -20.0f}, {40.0f, 0.0f, 0.0f}, {0.0f, 8.0f, 0.0f}, true);
    return Finish(b, {0.0f, 4.0f, 0.0f}, 30.0f);
}();

CartTagged CartGateTagged = StartGateModel();
CartTagged CartStartPanel = PanelModel(0xFF2050C0u, 16);
CartTagged CartCheckPanel = PanelModel(0xFFE08020u, 17);
CartTagged CartGoalPanel = PanelModel(0xFF202020u, 18);
KwObject& CartGateRoot = [] () -> KwObject& {
    CartGateTagged.model.node.child = &CartStartPanel.model.node;
    return CartGateTagged.model.node;
}();
CartModel BlockModel(std::uint32_t colour, float half, float height) {
    CartModelBuilder b;
    b.Box(colour, {-half, -half, -half * 0.3f}, {half, -half + height, half * 0.3f});
    return Finish(b, {0.0f, 0.0f, 0.0f}, half * 2.0f);
}
CartModel CartRingModel = BlockModel(0xFFFFD020u, 4.0f, 8.0f);
CartModel CartBalloonModel = [] {
    CartModelBuilder b;
    b.Box(0xFFE03060u, {-14.0f, -14.0f, -14.0f}, {14.0f, 14.0f, 14.0f});
    return Finish(b, {0.0f, 0.0f, 0.0f}, 25.0f);
}();
// The two-player signs: a plate on a short post, red for the first player and
// blue for the second, seen from both sides.
CartModel SignModel(std::uint32_t colour) {
    CartModelBuilder b;
    b.Box(colour, {-4.0f, 2.0f, -0.5f}, {4.0f, 7.0f, 0.5f});
    b.Box(0xFFF0F0F0u, {-0.75f, 0.0f, -0.5f}, {0.75f, 2.0f, 0.5f});
    return Finish(b, {0.0f, 4.0f, 0.0f}, 6.0f);
}
CartModel CartSign1P = SignModel(0xFFE02020u);
CartModel CartSign2P = SignModel(0xFF2050E0u);

// The kart data pictures of "cartData"; the last is the headlight flare.
std::vector<KwTexName> CartDataNameRows() {
    static std::vector<std::string> names;
    for (int i = 0; i < 27; ++i) names.push_back("cart_data_" + std::to_string(i));
    names.push_back("cart_flare");
    std::vector<KwTexName> rows;
    for (const std::string& n : names) rows.push_back({n.c_str(), 0, nullptr});
    return rows;
}
std::vector<KwTexName> CartDataNames = CartDataNameRows();
KwTexList texlist_cartData_cartSpecial = {CartDataNames.data(), 28};

// A poster: a board on two legs; the airships: a soap bubble and a ring
// balloon; the course line: a white stripe across the road.
// The poster's picture is its face on both sides (tag 0x27).
CartTagged CartPoster = [] {
    CartModelBuilder b;
    b.Box(0xFFF0E0C0u, {-30.0f, 20.0f, -1.0f}, {30.0f, 50.0f, 1.0f});
    b.Box(0xFF404040u, {-26.0f, 0.0f, -1.0f}, {-22.0f, 20.0f, 1.0f});
    b.Box(0xFF404040u, {22.0f, 0.0f, -1.0f}, {26.0f, 20.0f, 1.0f});
    CartTagged poster;
    poster.tags.push_back({0x27, b.Picture(12, {-27.0f, 23.0f, 1.5f}, {54.0f, 0.0f, 0.0f}, {0.0f, 24.0f, 0.0f})});
    poster.tags.push_back({0x27, b.Picture(12, {27.0f, 23.0f, -1.5f}, {-54.0f, 0.0f, 0.0f}, {0.0f, 24.0f, 0.0f})});
    poster.model = Finish(b, {0.0f, 25.0f, 0.0f}, 40.0f);
    return poster;
}();
KwObject& CartPosterModel = CartPoster.model.node;

// The course's material tag table: the gate's tree (its lamps, its plate and
// the start panel's plate), the checkpoint and goal panels, the poster.
std::vector<DataMaterialTag> TagEntries(const CartTagged& owner) {
    std::vector<DataMaterialTag> entries;
    for (const auto& [tag, material] : owner.tags)
        entries.push_back({tag, const_cast<KwObject*>(&owner.model.node), material});
    return entries;
}
std::vector<DataMaterialTag> GateTags = [] {
    std::vector<DataMaterialTag> entries = TagEntries(CartGateTagged);
    for (const DataMaterialTag& e : TagEntries(CartStartPanel)) entries.push_back(e);
    return entries;
}();
std::vector<DataMaterialTag> CheckPanelTags = TagEntries(CartCheckPanel);
std::vector<DataMaterialTag> GoalPanelTags = TagEntries(CartGoalPanel);
std::vector<DataMaterialTag> PosterTags = TagEntries(CartPoster);
std::vector<DataMaterialTag> TimeGateTags = TagEntries(CartTimeGate);
std::vector<DataMaterialTag> DashPlateTags = TagEntries(CartDashPlate);
template <class Tags>
DataMaterialTagRow TagRow(KwObject* tree, Tags& tags) {
    return {tree, static_cast<std::uint32_t>(tags.size()), tags.data()};
}
DataMaterialTagRow PlistTblData[7] = {
    TagRow(&CartGateRoot, GateTags),
    TagRow(&CartCheckPanel.model.node, CheckPanelTags),
    TagRow(&CartGoalPanel.model.node, GoalPanelTags),
    TagRow(&CartPosterModel, PosterTags),
    TagRow(&CartTimeGate.model.node, TimeGateTags),
    TagRow(&CartDashPlate.model.node, DashPlateTags),
    {nullptr, 0, nullptr},
};
CartModel CartSoapBalloon = [] {
    CartModelBuilder b;
    b.Box(0xFFA0E0FFu, {-60.0f, -20.0f, -20.0f}, {60.0f, 20.0f, 20.0f});
    b.Box(0xFF606060u, {-15.0f, -30.0f, -8.0f}, {15.0f, -20.0f, 8.0f});
    return Finish(b, {0.0f, 0.0f, 0.0f}, 70.0f);
}();
CartModel CartRingBalloon = [] {
    CartModelBuilder b;
    b.Box(0xFFFFD020u, {-40.0f, -15.0f, -15.0f}, {40.0f, 15.0f, 15.0f});
    return Finish(b, {0.0f, 0.0f, 0.0f}, 50.0f);
}();
CartModel CartLineModel = [] {
    CartModelBuilder b;
    b.Floor(0xFFFFFFFFu, -100.0f, -3.0f, 100.0f, 3.0f, 0.0f);
    return Finish(b, {0.0f, 0.0f, 0.0f}, 100.0f);
}();

// The course pictures: the HUD sheet first, then "course_NN" by number (the
// gate's lamps and plates, the panels' words and the posters among them).
std::vector<std::string> CartCourseNameText = [] {
    std::vector<std::string> names = {"course_hud"};
    for (int i = 1; i < cartsample::CartCoursePictureCount; ++i) names.push_back("course_" + std::to_string(i));
    return names;
}();
std::vector<KwTexName> CartCourseNames = [] {
    std::vector<KwTexName> names;
    for (const std::string& n : CartCourseNameText) names.push_back({n.c_str(), 0, nullptr});
    return names;
}();

// The HUD sheet: 30 cells of 32 x 32 in a 256 x 256 picture, eight a row.
std::vector<KwTexAnim> CartHudCells() {
    std::vector<KwTexAnim> cells;
    for (int i = 0; i < 30; ++i) {
        const int cx = (i % 8) * 32, cy = (i / 8) * 32;
        cells.push_back({16, 16, 0, 0, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy),
                         static_cast<std::int16_t>(cx + 32), static_cast<std::int16_t>(cy + 32), 0, 0});
    }
    return cells;
}
std::vector<KwTexAnim> CartHudTable = CartHudCells();

SeDescriptor CartSeRows[32] = {};
bool CartSeRowsMade = [] {
    for (int i = 0; i < 32; ++i) CartSeRows[i] = {5, static_cast<std::int8_t>(i), 0, 0, 0};
    return true;
}();

KartSpecialInfo specialInfo[8] = {
    {nullptr, &CartKartBodies[0].node, &CartKartFar[0].node, nullptr, nullptr, nullptr, 0},
    {nullptr, &CartKartBodies[1].node, &CartKartFar[1].node, nullptr, nullptr, nullptr, 0},
    {nullptr, &CartKartBodies[2].node, &CartKartFar[2].node, nullptr, nullptr, nullptr, 1},
    {nullptr, &CartKartBodies[3].node, &CartKartFar[3].node, nullptr, nullptr, nullptr, 1},
    {nullptr, &CartKartBodies[4].node, &CartKartFar[4].node, nullptr, nullptr, nullptr, 1},
    {nullptr, &CartKartBodies[5].node, &CartKartFar[5].node, nullptr, nullptr, nullptr, 1},
    {nullptr, &CartKartBodies[6].node, &CartKartFar[6].node, nullptr, nullptr, nullptr, 1},
    {nullptr, &CartKartBodies[7].node, &CartKartFar[7].node, nullptr, nullptr, nullptr, 1},
};
// The shade every kart casts: its outline as one dark slab.
CartModel CartShadeModel = [] {
    CartModelBuilder b;
    b.Box(0xFF000000u, {-8.0f, 0.0f, -11.0f}, {8.0f, 4.0f, 11.0f});
    return Finish(b, {0.0f, 2.0f, 0.0f}, 14.0f);
}();
KwObject* const Shade = &CartShadeModel.node;
KartExParam exParam[KartKindCount] = {
    {0, 1, -1, -1, -1, Shade}, {0, 1, -1, -1, -1, Shade}, {0, 1, 2, 3, 4, Shade},
    {0, 1, 2, 3, 4, Shade},    {0, 1, 2, 3, 4, Shade},    {0, 1, 2, 3, 4, Shade},
    {0, 1, 2, 3, 4, Shade},    {0, 1, 2, 3, 4, Shade},    {0, 1, -1, -1, -1, Shade},
};
KwObject exModels[6] = {CartExtraBodies[0].node, CartExtraBodies[1].node, CartExtraBodies[2].node,
                        CartExtraBodies[3].node, CartExtraBodies[4].node, CartExtraBodies[5].node};
// The extra karts' cue and voice rows (kinds 2..7): the same cues, other voices.
KartExParam exParamSpecial[6] = {
    {0, 1, 5, 6, 7, Shade}, {0, 1, 5, 6, 7, Shade}, {0, 1, 5, 6, 7, Shade},
    {0, 1, 5, 6, 7, Shade}, {0, 1, 5, 6, 7, Shade}, {0, 1, 5, 6, 7, Shade},
};
KwTexList texlist_course = {CartCourseNames.data(), static_cast<std::uint32_t>(CartCourseNames.size())};
SeTable KartSeEntry = {32, CartSeRows};

} // namespace

const datalib::Exported CartCourseModelsExport{"CartCourseModels", CartPartKindRows.data(), DataKind::CoursePartKind,
                                               CoursePartKindCount};
const datalib::Exported specialInfoExport{"specialInfo", specialInfo, DataKind::KartSpecialInfo, 8};
const datalib::Exported exParamExport{"exParam", exParam, DataKind::KartExParam, KartKindCount};
const datalib::Exported exParamSpecialExport{"exParamSpecial", exParamSpecial, DataKind::KartExParam, 6};
const datalib::Exported exModelsExport{"exModels", exModels, DataKind::BasicObject, 6};
const datalib::Exported texlist_cartData_cartSpecialExport{"texlist_cartData_cartSpecial",
                                                           &texlist_cartData_cartSpecial, DataKind::TexList};
const datalib::Exported texlist_courseExport{"texlist_course", &texlist_course, DataKind::TexList};
const datalib::Exported texanim_courseExport{"texanim_course", CartHudTable.data(), DataKind::TexAnim, 30};
const datalib::Exported KartSeEntryExport{"KartSeEntry", &KartSeEntry, DataKind::SeTable};
const datalib::Exported object_gate_gate_gateExport{"object_gate_gate_gate", &CartGateRoot, DataKind::BasicObject};
const datalib::Exported object_gate_gate_start_pExport{"object_gate_gate_start_p", &CartStartPanel.model.node,
                                                       DataKind::BasicObject};
const datalib::Exported object_gate_chack_p_chack_pExport{"object_gate_chack_p_chack_p", &CartCheckPanel.model.node,
                                                          DataKind::BasicObject};
const datalib::Exported object_gate_goal_p_goal_pExport{"object_gate_goal_p_goal_p", &CartGoalPanel.model.node,
                                                        DataKind::BasicObject};
const datalib::Exported PlistTblDataExport{"PlistTblData", PlistTblData, DataKind::MaterialTagRow, 7};
const datalib::Exported object_check_gate_gateExport{"object_check_gate_gate", &CartTimeGate.model.node,
                                                     DataKind::BasicObject};
const datalib::Exported object_cart_ringExport{"object_cart_ring", &CartRingModel.node, DataKind::BasicObject};
const datalib::Exported object_cart_balloonExport{"object_cart_balloon", &CartBalloonModel.node,
                                                  DataKind::BasicObject};
const datalib::Exported object_dash_dash_p_dash_pExport{"object_dash_dash_p_dash_p", &CartDashPanel.node,
                                                        DataKind::BasicObject};
const datalib::Exported object_dash_plate1_plate1Export{"object_dash_plate1_plate1", &CartDashPlate.model.node,
                                                        DataKind::BasicObject};
const datalib::Exported object_cart_jumpdai_jumpdaiExport{"object_cart_jumpdai_jumpdai", &CartJumpRamp.node,
                                                          DataKind::BasicObject};
const datalib::Exported object_kart_1Psign_1PsignExport{"object_kart_1Psign_1Psign", &CartSign1P.node,
                                                        DataKind::BasicObject};
const datalib::Exported object_kart_2Psign_2PsignExport{"object_kart_2Psign_2Psign", &CartSign2P.node,
                                                        DataKind::BasicObject};
const datalib::Exported object_poster_body_bodyExport{"object_poster_body_body", &CartPosterModel,
                                                      DataKind::BasicObject};
const datalib::Exported object_cartobj_balloon_soap_balloon_soapExport{"object_cartobj_balloon_soap_balloon_soap",
                                                                       &CartSoapBalloon.node, DataKind::BasicObject};
const datalib::Exported object_cartobj_balloon_ring_balloon_ringExport{"object_cartobj_balloon_ring_balloon_ring",
                                                                       &CartRingBalloon.node, DataKind::BasicObject};
const datalib::Exported object_cart_obj_line_lineExport{"object_cart_obj_line_line", &CartLineModel.node,
                                                        DataKind::BasicObject};
