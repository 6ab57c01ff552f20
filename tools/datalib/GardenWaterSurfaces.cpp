// The gardens' water surfaces in the data library (console-format models the
// garden draws with scrolling texture coordinates): the neutral garden's pond
// water "object_gneut_nc_water_nc_water" and its two fountain falls, the hero
// garden's four spouts, pot and river, the dark garden's hot spring. Each is a
// translucent textured quad (texture 0 of the area's list, repeated four
// times across it); ponds lie flat 0.2 above the land's pond, falls and spouts
// stand upright. Also the race entrance's sky.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <memory>
#include <vector>

namespace {

struct Surface {
    std::unique_ptr<gcbuild::GcModelData> data;
    KwObject node{};
};

// A quad from corner p0 along a and b.
std::unique_ptr<Surface> Quad(KwVector p0, KwVector a, KwVector b) {
    auto s = std::make_unique<Surface>();
    gcbuild::GcModelData& m = *(s->data = std::make_unique<gcbuild::GcModelData>());
    const KwVector corners[4] = {p0, {p0.x + a.x, p0.y + a.y, p0.z + a.z}, {p0.x + b.x, p0.y + b.y, p0.z + b.z},
                                 {p0.x + a.x + b.x, p0.y + a.y + b.y, p0.z + a.z + b.z}};
    for (const KwVector& c : corners) m.positions.insert(m.positions.end(), {c.x, c.y, c.z});
    m.colours = {0xFFFFFFC0u};
    m.texCoords = {0, 0, 1020, 0, 0, 1020, 1020, 1020};
    m.MakeAttributes();
    std::vector<std::uint8_t> list;
    gcbuild::AppendPrimitive(list, 0x98, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}, {1, 1, 1});
    m.AddMesh(true,
              {gcbuild::VertexFormat(9, 1, 4), gcbuild::VertexFormat(11, 1, 5), gcbuild::VertexFormat(13, 1, 3, 0),
               gcbuild::IndexFormats(2, 0, 2, 2), gcbuild::Lighting(1, true, true, false, 1, 1),
               gcbuild::Blend(1, 4, 5), gcbuild::Texture(0, 0, 1, 1), gcbuild::TexGen(0, 0, 0)},
              std::move(list));
    const KwVector centre{p0.x + (a.x + b.x) * 0.5f, p0.y + (a.y + b.y) * 0.5f, p0.z + (a.z + b.z) * 0.5f};
    m.Link(centre, 60.0f);
    s->node = KwObject{kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale | kKwObjectSkipChildren, &m.model,
                       {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    return s;
}

std::unique_ptr<Surface> Flat(float x0, float x1, float z0, float z1, float y) {
    return Quad({x0, y, z0}, {x1 - x0, 0, 0}, {0, 0, z1 - z0});
}
std::unique_ptr<Surface> Upright(float x, float z, float width, float height) {
    return Quad({x - width * 0.5f, 0.0f, z}, {width, 0, 0}, {0, height, 0});
}

const auto NeutWater = Flat(-110, -30, -120, -80, 0.2f);
const auto NeutFall0 = Upright(-90, -120, 6, 12);
const auto NeutFall1 = Upright(-50, -120, 6, 12);
const auto HeroSpout0 = Upright(5, 30, 2, 8);
const auto HeroSpout1 = Upright(15, 30, 2, 8);
const auto HeroSpout2 = Upright(35, 30, 2, 8);
const auto HeroSpout3 = Upright(45, 30, 2, 8);
const auto HeroPot = Flat(20, 30, -5, 5, 1.0f);
const auto HeroRiver = Flat(0, 50, -30, 30, 0.2f);
const auto DarkSpring = Flat(-40, 10, 20, 70, 0.2f);

const datalib::Exported E0{"object_gneut_nc_water_nc_water", &NeutWater->node, DataKind::GcObject};
const datalib::Exported E1{"object_gneut_nc_fwater00_nc_fwater00", &NeutFall0->node, DataKind::GcObject};
const datalib::Exported E2{"object_gneut_nc_fwater01_nc_fwater01", &NeutFall1->node, DataKind::GcObject};
const datalib::Exported E3{"object_ghero_nc_spout00_spout00", &HeroSpout0->node, DataKind::GcObject};
const datalib::Exported E4{"object_ghero_nc_spout01_spout01", &HeroSpout1->node, DataKind::GcObject};
const datalib::Exported E5{"object_ghero_nc_spout02_spout02", &HeroSpout2->node, DataKind::GcObject};
const datalib::Exported E6{"object_ghero_nc_spout03_spout03", &HeroSpout3->node, DataKind::GcObject};
const datalib::Exported E7{"object_ghero_nc_pot_pot", &HeroPot->node, DataKind::GcObject};
const datalib::Exported E8{"object_ghero_nc_river00_river00", &HeroRiver->node, DataKind::GcObject};
const datalib::Exported E9{"object_gdark_nc_hotspring00_hotspring00", &DarkSpring->node, DataKind::GcObject};

// The entrance's sky "object_entrance_nc_sky_nc_sky": an upright wall of
// colour, pale blue at the top to a deeper blue below, which the entrance
// draws far behind its land, following the camera.
std::unique_ptr<Surface> Sky() {
    auto s = std::make_unique<Surface>();
    gcbuild::GcModelData& m = *(s->data = std::make_unique<gcbuild::GcModelData>());
    m.positions = {-700, 260, 0, -700, -160, 0, 700, 260, 0, 700, -160, 0};
    m.colours = {0xB8D8FFFFu, 0x4C7CD0FFu};
    m.MakeAttributes();
    std::vector<std::uint8_t> list;
    gcbuild::AppendPrimitive(list, 0x98, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {1, 1});
    m.AddMesh(false,
              {gcbuild::VertexFormat(9, 1, 4), gcbuild::VertexFormat(11, 1, 5), gcbuild::IndexFormats(2, 0, 2, 0),
               gcbuild::Lighting(1, true, true, false, 1, 1), gcbuild::Blend(0, 4, 5)},
              std::move(list));
    m.Link({0.0f, 50.0f, 0.0f}, 800.0f);
    s->node = KwObject{kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale | kKwObjectSkipChildren, &m.model,
                       {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    return s;
}
const auto EntranceSky = Sky();
const datalib::Exported E10{"object_entrance_nc_sky_nc_sky", &EntranceSky->node, DataKind::GcObject};

} // namespace
