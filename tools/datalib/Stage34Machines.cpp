// More of stage 34's records in the sample data library: the two motion-posed
// machines (a hub turning a coloured arm, once per motion), the beam and the
// swelling water of section 4, a textured water frame whose texture number the
// stage steps, the four fall zones beside the course, the land texture list and
// the stage's 39 object texture lists (names of the pictures in its archives).
//
// Fall zones (flat planes at y -1500) lie where nobody runs: on both sides of
// the corridor (x beyond +-160 over z -1000..-3500) and of the final shaft
// (z -3450..-4600). A player who has fallen below one of them has left the course.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/Stage34Quad.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {


std::uint16_t Stg34MachineStrip[] = {64, 6, 1, 4, 0, 1, 2, 3, 255};
Stg34QuadVertices Stg34ArmV = Stg34Quad(20.0f, 0xFFB08040u);
Stg34QuadVertices Stg34BeamV = Stg34Quad(15.0f, 0xFFFF4040u);
Stg34QuadVertices Stg34WaterV = Stg34Quad(60.0f, 0xFFFFFFFFu);
KwModel Stg34ArmM = {Stg34ArmV.words, Stg34MachineStrip, {0, 0, 0}, 30.0f};
KwModel Stg34BeamM = {Stg34BeamV.words, Stg34MachineStrip, {0, 0, 0}, 22.0f};

// A textured square: a white material and two null chunks, then the
// texture chunk whose texture word is the eighth word of the list, then one
// textured strip (index, u, v per vertex).
std::uint16_t Stg34WaterPolygons[] = {17, 2, 0xFFFF, 0xFFFF, 0, 0, 8, 0, 65, 14, 1, 4,
                                      0, 0, 0, 1, 0, 255, 2, 255, 0, 3, 255, 255, 255};
} // namespace
namespace {
KwModel model_ltavik_un4_water_BK04050607__nc_un4_water_ = {
    Stg34WaterV.words, Stg34WaterPolygons, {0, 0, 0}, 85.0f};
}
namespace {
KwModel& Stg34WaterM = model_ltavik_un4_water_BK04050607__nc_un4_water_;

KwObject Stg34MachineNode(KwModel* model, float x, float y, float z, KwObject* child, KwObject* sibling) {
    return KwObject{0u, model, {x, y, z}, {0, 0, 0}, {1, 1, 1}, child, sibling, 0.0f};
}

// Root (the hub, without a model) and its arm 40 units out.
KwObject Stg34CylinderArm = Stg34MachineNode(&Stg34ArmM, 40.0f, 0.0f, 0.0f, nullptr, nullptr);
KwObject Stg34HakoArm = Stg34MachineNode(&Stg34ArmM, 0.0f, 0.0f, 40.0f, nullptr, nullptr);
KwObject Stg34BeamPlace1 = Stg34MachineNode(&Stg34BeamM, -510.0f, -420.0f, -2300.0f, nullptr, nullptr);
KwObject Stg34BeamPlace2 = Stg34MachineNode(&Stg34BeamM, -510.0f, -440.0f, -2300.0f, nullptr, nullptr);
KwObject Stg34Beam2Place = Stg34MachineNode(nullptr, 30.0f, -330.0f, -1300.0f, nullptr, nullptr);
KwObject Stg34Beam3Place = Stg34MachineNode(nullptr, -30.0f, -330.0f, -1300.0f, nullptr, nullptr);
KwObject Stg34WaterPlace = Stg34MachineNode(&Stg34WaterM, -510.0f, -520.0f, -2450.0f, nullptr, nullptr);

// One turn of the hub about y over the motion; the arm holds its pose.
KwAngleKey Stg34CylinderKeys[] = {{0, 0, 0, 0}, {210, 0, 0x8000, 0}, {420, 0, 0x10000, 0}};
KwAngleKey Stg34HakoKeys[] = {{0, 0, 0, 0}, {200, 0, 0x8000, 0}, {399, 0, 0x10000, 0}};
struct Stg34MotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(Stg34MotionNode) == kwMotionNodeTableBytes(1));
Stg34MotionNode Stg34CylinderNodes[] = {{Stg34CylinderKeys, 3, 0}, {nullptr, 0, 0}};
Stg34MotionNode Stg34HakoNodes[] = {{Stg34HakoKeys, 3, 0}, {nullptr, 0, 0}};

KwTexName Stg34MachineTexNames[1] = {{"bz_obj0", 0, nullptr}};
KwTexName Stg34LandTexNames[2] = {{"bz_bg0", 0, nullptr}, {"bz_bg1", 0, nullptr}};

// The fall zones.
struct Stg34Zone {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};
Stg34Zone Stg34ZoneMake(float x0, float x1, float z0, float z1) {
    basicbuild::ModelDesc m;
    basicbuild::MaterialDesc material;
    material.diffuse = 0xFF000000u;
    m.materials.push_back(material);
    basicbuild::MeshSetDesc quads;
    quads.kind = kKwBasicQuads;
    m.points = {{x0, -1500.0f, z0}, {x1, -1500.0f, z0}, {x0, -1500.0f, z1}, {x1, -1500.0f, z1}};
    quads.polygons.push_back({0, 1, 2, 3});
    m.meshSets.push_back(quads);
    m.centre = {(x0 + x1) * 0.5f, -1500.0f, (z0 + z1) * 0.5f};
    m.radius = std::sqrt((x1 - x0) * (x1 - x0) + (z1 - z0) * (z1 - z0)) * 0.5f + 1.0f;
    Stg34Zone zone;
    zone.data = basicbuild::Build(m);
    zone.node = basicbuild::Node(&zone.data->model);
    return zone;
}
Stg34Zone Stg34Zones[4] = {Stg34ZoneMake(-900.0f, -160.0f, -1000.0f, -3500.0f),
                           Stg34ZoneMake(160.0f, 900.0f, -1000.0f, -3500.0f),
                           Stg34ZoneMake(-900.0f, -160.0f, -3450.0f, -4600.0f),
                           Stg34ZoneMake(160.0f, 900.0f, -3450.0f, -4600.0f)};

// The object texture lists: each names one picture of the stage's archives.
std::vector<std::string> Stg34ObjectTextureNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back("bz_obj" + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.push_back("bz_common" + std::to_string(i));
    for (int i = 0; i < 16; ++i) names.push_back("bz_water" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("bz_water2_" + std::to_string(i));
    for (int i = 0; i < 7; ++i) names.push_back("bz_poison" + std::to_string(i));
    return names;
}
std::vector<std::string> Stg34ObjectTextureNameStore = Stg34ObjectTextureNames();
KwTexName Stg34ObjectTexNames[39] = {};
KwTexList Stg34ObjectTexLists[39] = {};

} // namespace

namespace {
KwObject object_ltavik_unit1_cylinder_unit1_cylinder = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34CylinderArm, nullptr, 0.0f};
KwMotion motion_ltavik_unit1_cylinder = {Stg34CylinderNodes, 420, kKwMotionAngles, 1, 2};
KwTexList texlist_ltavik_unit1_cylinder = {Stg34MachineTexNames, 1};
KwObject object_ltavik_unit3_hako_unit3_hako = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34HakoArm, nullptr, 0.0f};
KwMotion motion_ltavik_unit3_hako = {Stg34HakoNodes, 399, kKwMotionAngles, 1, 2};
KwTexList texlist_ltavik_unit3_hako = {Stg34MachineTexNames, 1};
KwTexList texlist_ltavik_un4_beam_BK04050607_ = {Stg34MachineTexNames, 1};
KwObject object_ltavik_un4_beam_BK04050607__nc_un4_beam1_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34BeamPlace1, nullptr, 0.0f};
KwObject object_ltavik_un4_beam_BK04050607__nc_un4_beam2_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34BeamPlace2, nullptr, 0.0f};
KwObject object_ltavik_un4_water_BK04050607__un4_water_BK04050607_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34WaterPlace, nullptr, 0.0f};
KwObject object_ltavik_un1_beam2_BK010203__un1_beam2_BK010203_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Beam2Place, nullptr, 0.0f};
KwObject object_ltavik_un1_beam3_BK010203__un1_beam3_BK010203_ = {
    0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &Stg34Beam3Place, nullptr, 0.0f};
KwObject object_stg34_fallzone1 = {};
KwObject object_stg34_fallzone2 = {};
KwObject object_stg34_fallzone3 = {};
KwObject object_stg34_fallzone4 = {};
KwTexList texlist_landtx34 = {Stg34LandTexNames, 2};
KwTexList* objTexlists_stg34[40] = {};
}

namespace {
[[maybe_unused]] bool Stg34ObjectTexListsFilled = [] {
    for (int i = 0; i < 39; ++i) {
        Stg34ObjectTexNames[i] = {Stg34ObjectTextureNameStore[static_cast<std::size_t>(i)].c_str(), 0, nullptr};
        Stg34ObjectTexLists[i] = {&Stg34ObjectTexNames[i], 1};
        objTexlists_stg34[i] = &Stg34ObjectTexLists[i];
    }
    objTexlists_stg34[39] = nullptr;
    object_stg34_fallzone1 = Stg34Zones[0].node;
    object_stg34_fallzone2 = Stg34Zones[1].node;
    object_stg34_fallzone3 = Stg34Zones[2].node;
    object_stg34_fallzone4 = Stg34Zones[3].node;
    return true;
}();
} // namespace

// The water frames the stage steps through (used by the frame arrays).
KwModel* Stg34WaterFrameModel() { return &Stg34WaterM; }

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported model_ltavik_un4_water_BK04050607__nc_un4_water_Export{"model_ltavik_un4_water_BK04050607__nc_un4_water_", &model_ltavik_un4_water_BK04050607__nc_un4_water_, DataKind::ChunkModel};
const datalib::Exported object_ltavik_unit1_cylinder_unit1_cylinderExport{"object_ltavik_unit1_cylinder_unit1_cylinder", &object_ltavik_unit1_cylinder_unit1_cylinder, DataKind::ChunkObject};
const datalib::Exported motion_ltavik_unit1_cylinderExport{"motion_ltavik_unit1_cylinder", &motion_ltavik_unit1_cylinder, DataKind::Motion};
const datalib::Exported texlist_ltavik_unit1_cylinderExport{"texlist_ltavik_unit1_cylinder", &texlist_ltavik_unit1_cylinder, DataKind::TexList};
const datalib::Exported object_ltavik_unit3_hako_unit3_hakoExport{"object_ltavik_unit3_hako_unit3_hako", &object_ltavik_unit3_hako_unit3_hako, DataKind::ChunkObject};
const datalib::Exported motion_ltavik_unit3_hakoExport{"motion_ltavik_unit3_hako", &motion_ltavik_unit3_hako, DataKind::Motion};
const datalib::Exported texlist_ltavik_unit3_hakoExport{"texlist_ltavik_unit3_hako", &texlist_ltavik_unit3_hako, DataKind::TexList};
const datalib::Exported texlist_ltavik_un4_beam_BK04050607_Export{"texlist_ltavik_un4_beam_BK04050607_", &texlist_ltavik_un4_beam_BK04050607_, DataKind::TexList};
const datalib::Exported object_ltavik_un4_beam_BK04050607__nc_un4_beam1_Export{"object_ltavik_un4_beam_BK04050607__nc_un4_beam1_", &object_ltavik_un4_beam_BK04050607__nc_un4_beam1_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un4_beam_BK04050607__nc_un4_beam2_Export{"object_ltavik_un4_beam_BK04050607__nc_un4_beam2_", &object_ltavik_un4_beam_BK04050607__nc_un4_beam2_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un4_water_BK04050607__un4_water_BK04050607_Export{"object_ltavik_un4_water_BK04050607__un4_water_BK04050607_", &object_ltavik_un4_water_BK04050607__un4_water_BK04050607_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un1_beam2_BK010203__un1_beam2_BK010203_Export{"object_ltavik_un1_beam2_BK010203__un1_beam2_BK010203_", &object_ltavik_un1_beam2_BK010203__un1_beam2_BK010203_, DataKind::ChunkObject};
const datalib::Exported object_ltavik_un1_beam3_BK010203__un1_beam3_BK010203_Export{"object_ltavik_un1_beam3_BK010203__un1_beam3_BK010203_", &object_ltavik_un1_beam3_BK010203__un1_beam3_BK010203_, DataKind::ChunkObject};
const datalib::Exported object_stg34_fallzone1Export{"object_stg34_fallzone1", &object_stg34_fallzone1, DataKind::BasicObject};
const datalib::Exported object_stg34_fallzone2Export{"object_stg34_fallzone2", &object_stg34_fallzone2, DataKind::BasicObject};
const datalib::Exported object_stg34_fallzone3Export{"object_stg34_fallzone3", &object_stg34_fallzone3, DataKind::BasicObject};
const datalib::Exported object_stg34_fallzone4Export{"object_stg34_fallzone4", &object_stg34_fallzone4, DataKind::BasicObject};
const datalib::Exported texlist_landtx34Export{"texlist_landtx34", &texlist_landtx34, DataKind::TexList};
const datalib::Exported objTexlists_stg34Export{"objTexlists_stg34", objTexlists_stg34, DataKind::TexListList, 40};
} // namespace
