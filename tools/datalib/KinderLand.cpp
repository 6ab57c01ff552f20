// The kindergarten's sample land in the data library, so its rooms can be
// entered, walked and told apart (world units, floors at y = 0):
//   hall       "objLandTableKinderHo"  a sand path x -40..40, z -30..260 up to the
//               building's brick front at z -30 with a dark doorway
//   corridor   "objLandTableKinderCo"  a wooden floor x -100..100, z -40..100 with
//               cream walls, and a coloured panel at each of the six doors (the
//               door caption colours) and the notice board's spot
//   classroom  "objLandTableKinderCl"  a green floor x -40..40, z -30..60 with a
//               blackboard wall
// and the pop models "object_al_kinder_pop_0" to "..._8" (none for 5 and 7): the
// hall's sign (a cream board 16 wide, 5 high, standing on its origin) and the
// corridor's doors (12 wide, 16 high, hinged at their origin, reaching +x), each
// door in its caption colour with a brass knob; and the ring's decorations
// "object_al_kinder_ring_0" (a flower) and "..._1" (a star block).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using KinderQuad = quadland::FlaggedQuad;

constexpr std::uint32_t Floor = LandFlagDrawn | LandFlagSolid;
constexpr std::uint32_t Shown = LandFlagDrawn;

KinderQuad Level(float x0, float x1, float z0, float z1, std::uint32_t colour) {
    return {{x0, 0, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour, Floor};
}

// An upright panel `width` wide and `height` high centred on (x, z), turned by a
// 16-bit angle about Y, raised by `lift`.
KinderQuad Panel(float x, float z, float width, float height, std::int32_t angle, std::uint32_t colour,
                 float lift = 0.0f) {
    const float t = static_cast<float>(angle) * 3.14159265f / 32768.0f;
    const KwVector a = {std::cos(t) * width, 0.0f, -std::sin(t) * width};
    return {{x - a.x * 0.5f, lift, z - a.z * 0.5f}, a, {0, height, 0}, colour, Shown};
}

// Walls are seen from both sides.
std::unique_ptr<quadland::FlaggedLand> Build(const std::vector<KinderQuad>& quads) {
    return quadland::BuildFlagged(quads, kKwBasicDoubleSided);
}

std::vector<KinderQuad> HallQuads() {
    return {Level(-40, 40, -30, 260, 0xFFC8B080u), Level(-200, -40, -30, 260, 0xFF4C9A48u),
            Level(40, 200, -30, 260, 0xFF4C9A48u),   Panel(0, -30, 160, 40, 0, 0xFFB05838u),
            Panel(0, -29.5f, 16, 20, 0, 0xFF302018u), Panel(0, -29.0f, 30, 6, 0, 0xFFF0E0A0u, 24.0f)};
}

std::vector<KinderQuad> CorridorQuads() {
    std::vector<KinderQuad> q = {Level(-100, 100, -40, 100, 0xFFB08850u), Panel(0, 100, 200, 30, 0, 0xFFF0E6C8u),
                                 Panel(0, -40, 200, 30, 0, 0xFFF0E6C8u), Panel(-100, 30, 140, 30, 0x4000, 0xFFE8DCC0u),
                                 Panel(100, 30, 140, 30, 0x4000, 0xFFE8DCC0u)};
    struct Door {
        float x, z;
        std::int32_t angle;
        std::uint32_t colour;
    };
    const Door doors[7] = {{0, 88.3f, 0, 0xFF00922Du},        {-57, 67.6f, 0x638E, 0xFF3252C4u},
                           {57, 67.6f, 0x9C72, 0xFFF21E03u},  {78.2f, -24.5f, 0, 0xFF99282Fu},
                           {-87, 15.3f, 0x471C, 0xFFE017B1u}, {0, -24, 0, 0xFF1E447Fu},
                           {85.6f, 14.62f, 0x4000, 0xFFE97900u}};
    // The doors themselves are pop models; the board stands in the land.
    q.push_back(Panel(doors[6].x, doors[6].z, 12, 16, doors[6].angle, doors[6].colour));
    for (int i = 0; i < 6; ++i) q.push_back(Panel(doors[i].x, doors[i].z, 14, 18, doors[i].angle, 0xFF403028u));
    return q;
}

std::vector<KinderQuad> ClassroomQuads() {
    return {Level(-40, 40, -30, 60, 0xFF6A9A58u), Panel(0, -30, 80, 30, 0, 0xFFE8E0C8u),
            Panel(0, -29.5f, 40, 14, 0, 0xFF204030u, 6.0f)};
}

const auto HallLand = Build(HallQuads());
const auto CorridorLand = Build(CorridorQuads());
const auto ClassroomLand = Build(ClassroomQuads());

const datalib::Exported HallExport{"objLandTableKinderHo", &HallLand->table, DataKind::LandTable};
const datalib::Exported CorridorExport{"objLandTableKinderCo", &CorridorLand->table, DataKind::LandTable};
const datalib::Exported ClassroomExport{"objLandTableKinderCl", &ClassroomLand->table, DataKind::LandTable};

// A model of boxes standing on its origin.
using BoxModel = basicbuild::BuiltNode;


std::unique_ptr<BoxModel> Boxes(const std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>& boxes) {
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, {6.0f, 8.0f, 0.0f}, 12.0f);
}

std::unique_ptr<BoxModel> DoorModel(std::uint32_t colour) {
    return Boxes({{colour, {{0.0f, 0.0f, -0.4f}, {12.0f, 16.0f, 0.4f}}},
                  {0xFFE0B040u, {{9.5f, 7.0f, -1.0f}, {10.5f, 8.0f, 1.0f}}}});
}

const auto SignModel = Boxes({{0xFFF8E8B0u, {{-8.0f, 0.0f, -0.3f}, {8.0f, 5.0f, 0.3f}}},
                              {0xFF2050A0u, {{-6.0f, 1.5f, 0.3f}, {6.0f, 3.5f, 0.5f}}}});
const auto Door1 = DoorModel(0xFF1E447Fu);
const auto Door2 = DoorModel(0xFF99282Fu);
const auto Door3 = DoorModel(0xFFF21E03u);
const auto Door4 = DoorModel(0xFF3252C4u);
const auto Door6 = DoorModel(0xFF00922Du);
const auto Door8 = DoorModel(0xFFE017B1u);
// The ring's two decorations: a pink flower on a stalk and a yellow star block.
const auto Ring0 = Boxes({{0xFF40A040u, {{-0.2f, 0.0f, -0.2f}, {0.2f, 2.0f, 0.2f}}},
                          {0xFFF070B0u, {{-1.0f, 2.0f, -1.0f}, {1.0f, 3.0f, 1.0f}}}});
const auto Ring1 = Boxes({{0xFFF8D840u, {{-1.0f, 0.0f, -0.4f}, {1.0f, 2.0f, 0.4f}}}});
const datalib::Exported Ring0Export{"object_al_kinder_ring_0", &Ring0->node, DataKind::BasicObject};
const datalib::Exported Ring1Export{"object_al_kinder_ring_1", &Ring1->node, DataKind::BasicObject};
const datalib::Exported Pop0Export{"object_al_kinder_pop_0", &SignModel->node, DataKind::BasicObject};
const datalib::Exported Pop1Export{"object_al_kinder_pop_1", &Door1->node, DataKind::BasicObject};
const datalib::Exported Pop2Export{"object_al_kinder_pop_2", &Door2->node, DataKind::BasicObject};
const datalib::Exported Pop3Export{"object_al_kinder_pop_3", &Door3->node, DataKind::BasicObject};
const datalib::Exported Pop4Export{"object_al_kinder_pop_4", &Door4->node, DataKind::BasicObject};
const datalib::Exported Pop6Export{"object_al_kinder_pop_6", &Door6->node, DataKind::BasicObject};
const datalib::Exported Pop8Export{"object_al_kinder_pop_8", &Door8->node, DataKind::BasicObject};

} // namespace
