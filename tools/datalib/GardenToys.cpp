// The garden toys' sample models in the data library: the television
// ("object_al_toy_tv", a dark set 4 wide and 3.5 high, its screen facing +z)
// with one screen per picture ("object_al_toy_tv_screen_01" to "_17", a quad
// of texture n of "AL_TOY"), the ball of each garden ("object_al_toy_ball_neut",
// "_hero", "_dark", about 3 across about its centre), the radio
// ("object_al_toy_radicase"), the book, the drawing crayons ("..._draw_a",
// "..._draw_b"), the bubble wand and the toys the pets hold ("object_al_toy_play0"
// and 1, 4 to 7).
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using ToyModel = basicbuild::BuiltNode;


std::unique_ptr<ToyModel> Boxes(const std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>& boxes,
                                KwVector centre, float radius) {
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, centre, radius);
}

// A quad from p0 along a and b showing texture `texture` of the current list whole.
std::unique_ptr<ToyModel> Picture(std::uint32_t texture, KwVector p0, KwVector a, KwVector b, KwVector centre,
                                  float radius) {
    basicbuild::ModelDesc m;
    basicbuild::MaterialDesc material;
    material.texture = texture;
    material.attributes = kKwBasicDoubleSided;
    m.materials.push_back(material);
    basicbuild::MeshSetDesc set;
    set.kind = kKwBasicQuads;
    basicbuild::AddQuad(m, set, p0, a, b);
    set.colours.assign(4, 0xFFFFFFFFu);
    set.uvs = {{0, 255}, {255, 255}, {0, 0}, {255, 0}};
    m.meshSets.push_back(set);
    return basicbuild::BuildNode(m, centre, radius);
}

const auto TvModel = Boxes({{0xFF303038u, {{-2.0f, 0.0f, -1.25f}, {2.0f, 3.5f, 1.25f}}},
                            {0xFF202020u, {{-0.6f, 3.5f, -0.3f}, {0.6f, 3.7f, 0.3f}}}},
                           {0.0f, 1.8f, 0.0f}, 3.0f);
const datalib::Exported TvExport{"object_al_toy_tv", &TvModel->node, DataKind::BasicObject};

struct Named {
    std::string name;
    std::unique_ptr<ToyModel> model;
    std::unique_ptr<datalib::Exported> exported;
};

std::vector<Named> MakeScreens() {
    std::vector<Named> out;
    for (int n = 1; n <= 17; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "object_al_toy_tv_screen_%02d", n);
        Named entry{name, Picture(static_cast<std::uint32_t>(n), {-1.6f, 0.4f, 1.27f}, {3.2f, 0, 0}, {0, 2.7f, 0},
                                  {0.0f, 1.8f, 1.27f}, 2.2f),
                    nullptr};
        out.push_back(std::move(entry));
    }
    for (Named& entry : out)
        entry.exported = std::make_unique<datalib::Exported>(entry.name.c_str(), &entry.model->node,
                                                             DataKind::BasicObject);
    return out;
}
const std::vector<Named> Screens = MakeScreens();

// A ball: three crossed boxes about its centre, in the garden's colour.
std::unique_ptr<ToyModel> Ball(std::uint32_t colour, std::uint32_t band) {
    return Boxes({{colour, {{-1.5f, -1.0f, -1.0f}, {1.5f, 1.0f, 1.0f}}},
                  {colour, {{-1.0f, -1.5f, -1.0f}, {1.0f, 1.5f, 1.0f}}},
                  {band, {{-1.0f, -1.0f, -1.5f}, {1.0f, 1.0f, 1.5f}}}},
                 {0, 0, 0}, 2.0f);
}
const auto BallNeut = Ball(0xFFE03030u, 0xFFFFFFFFu);
const auto BallHero = Ball(0xFF3060E0u, 0xFFFFFFFFu);
const auto BallDark = Ball(0xFF8030A0u, 0xFF202020u);
const datalib::Exported BallNeutExport{"object_al_toy_ball_neut", &BallNeut->node, DataKind::BasicObject};
const datalib::Exported BallHeroExport{"object_al_toy_ball_hero", &BallHero->node, DataKind::BasicObject};
const datalib::Exported BallDarkExport{"object_al_toy_ball_dark", &BallDark->node, DataKind::BasicObject};

const auto RadioModel = Boxes({{0xFFC04040u, {{-2.0f, 0.0f, -0.8f}, {2.0f, 2.2f, 0.8f}}},
                               {0xFF202020u, {{-1.7f, 0.4f, 0.8f}, {-0.5f, 1.6f, 0.9f}}},
                               {0xFF202020u, {{0.5f, 0.4f, 0.8f}, {1.7f, 1.6f, 0.9f}}},
                               {0xFFB0B0B0u, {{-1.6f, 2.2f, -0.1f}, {1.6f, 2.6f, 0.1f}}}},
                              {0.0f, 1.2f, 0.0f}, 2.5f);
const datalib::Exported RadioExport{"object_al_toy_radicase", &RadioModel->node, DataKind::BasicObject};

const auto BookModel = Boxes({{0xFF2050A0u, {{-1.0f, 0.0f, -0.7f}, {0.0f, 0.15f, 0.7f}}},
                              {0xFF2050A0u, {{0.0f, 0.0f, -0.7f}, {1.0f, 0.15f, 0.7f}}},
                              {0xFFF8F8F0u, {{-0.9f, 0.15f, -0.6f}, {0.9f, 0.25f, 0.6f}}}},
                             {0, 0.1f, 0}, 1.3f);
const datalib::Exported BookExport{"object_al_toy_book", &BookModel->node, DataKind::BasicObject};

std::unique_ptr<ToyModel> Stick(std::uint32_t colour, std::uint32_t tip) {
    return Boxes({{colour, {{-0.1f, 0.0f, -0.1f}, {0.1f, 0.8f, 0.1f}}}, {tip, {{-0.15f, 0.8f, -0.15f}, {0.15f, 1.0f, 0.15f}}}},
                 {0, 0.5f, 0}, 0.6f);
}
const auto DrawA = Stick(0xFFE0C020u, 0xFFE03030u);
const auto DrawB = Stick(0xFF30A0E0u, 0xFF3030E0u);
const auto Wand = Stick(0xFFF0F0F0u, 0xFF80D0FFu);
const datalib::Exported DrawAExport{"object_al_toy_draw_a", &DrawA->node, DataKind::BasicObject};
const datalib::Exported DrawBExport{"object_al_toy_draw_b", &DrawB->node, DataKind::BasicObject};
const datalib::Exported WandExport{"object_al_toy_wand", &Wand->node, DataKind::BasicObject};

std::unique_ptr<ToyModel> Toy(std::uint32_t colour) {
    return Boxes({{colour, {{-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}}}}, {0, 0, 0}, 0.7f);
}
const auto Play0 = Toy(0xFFE08020u);
const auto Play1 = Toy(0xFF20C060u);
const auto Play4 = Toy(0xFFC020C0u);
const auto Play5 = Toy(0xFF20C0C0u);
const auto Play6 = Toy(0xFFC0C020u);
const auto Play7 = Toy(0xFF8080FFu);
const datalib::Exported Play0Export{"object_al_toy_play0", &Play0->node, DataKind::BasicObject};
const datalib::Exported Play1Export{"object_al_toy_play1", &Play1->node, DataKind::BasicObject};
const datalib::Exported Play4Export{"object_al_toy_play4", &Play4->node, DataKind::BasicObject};
const datalib::Exported Play5Export{"object_al_toy_play5", &Play5->node, DataKind::BasicObject};
const datalib::Exported Play6Export{"object_al_toy_play6", &Play6->node, DataKind::BasicObject};
const datalib::Exported Play7Export{"object_al_toy_play7", &Play7->node, DataKind::BasicObject};

} // namespace
