// The garden toys' sample models in the data library: the television
// ("object_al_toy_tv", a dark set 4 wide and 3.5 high, its screen on its -z
// side: the set's heading points out of its back, and pets watch it from its
// reverse heading)
// with one screen per picture ("object_al_toy_tv_screen_01" to "_17", a quad
// of texture n of "AL_TOY"), the ball of each garden ("object_al_toy_ball_neut",
// "_hero", "_dark", about 3 across about its centre), the radio
// ("object_al_toy_radicase"), the book, the drawing crayons ("..._draw_a",
// "..._draw_b"), the bubble wand and the toys the pets hold ("object_al_toy_play0"
// and 1, 4 to 7), and the props of the pets' skill plays ("object_al_skill_drum",
// "_flute", "_maraca", "_bell", "_cap", "_ball", "_stick", "_kite", "_horn"), and
// the shovel and watering can a planting pet holds ("object_al_tool_shovel",
// "object_al_tool_can").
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


// Builds one node from axis-aligned boxes, each entry pairing a colour with two opposite corners.
// The centre and radius go to BuildNode as given and are not worked out from the corners, so
// whoever resizes a box has to recheck them by hand. For the television the far corner (2, 0,
// 1.25) lies about 2.97 from the centre (0, 1.8, 0), just inside the radius of 3.
std::unique_ptr<ToyModel> Boxes(const std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>& boxes,
                                KwVector centre, float radius) {
    basicbuild::ModelDesc m;
    // All boxes land in the same description, so a toy of several colours is still a single node
    // with one centre and radius. The tables below all give the lower corner first.
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, centre, radius);
}

// A quad from p0 along a and b showing texture `texture` of the current list whole.
std::unique_ptr<ToyModel> Picture(std::uint32_t texture, KwVector p0, KwVector a, KwVector b, KwVector centre,
                                  float radius) {
    basicbuild::ModelDesc m;
    basicbuild::MaterialDesc material;
    material.texture = texture;
    // Double-sided, so the quad shows from either side whichever way its edges a and b wind.
    material.attributes = kKwBasicDoubleSided;
    m.materials.push_back(material);
    basicbuild::MeshSetDesc set;
    set.kind = kKwBasicQuads;
    basicbuild::AddQuad(m, set, p0, a, b);
    // One opaque white per corner, so the vertex colours add no tint to the picture.
    set.colours.assign(4, 0xFFFFFFFFu);
    // Four coordinate pairs for the four corners, 0 and 255 being opposite edges of the texture,
    // so the image covers the quad exactly once. Their order has to match the order in which
    // AddQuad lays down the corners; otherwise the picture comes out turned or mirrored.
    set.uvs = {{0, 255}, {255, 255}, {0, 0}, {255, 0}};
    m.meshSets.push_back(set);
    return basicbuild::BuildNode(m, centre, radius);
}

const auto TvModel = Boxes({{0xFF303038u, {{-2.0f, 0.0f, -1.25f}, {2.0f, 3.5f, 1.25f}}},
                            {0xFF202020u, {{-0.6f, 3.5f, -0.3f}, {0.6f, 3.7f, 0.3f}}}},
                           {0.0f, 1.8f, 0.0f}, 3.0f);
// The export takes the address of the node inside the model, so the model must be defined above
// it: objects at namespace scope are initialised from top to bottom within a file. The owning
// pointer keeps that node in place until the program ends. The same order holds for every model
// and export pair below.
const datalib::Exported TvExport{"object_al_toy_tv", &TvModel->node, DataKind::BasicObject};

// Keeps a generated name and its model together with the export that is handed raw pointers to
// both. Members are destroyed in reverse order, so the export goes before the model and the name
// it was built from.
struct Named {
    std::string name;
    std::unique_ptr<ToyModel> model;
    std::unique_ptr<datalib::Exported> exported;
};

// Works in two passes: first all entries are made, then all are exported. While the vector grows
// it may move its entries, and a short string carries its characters inside itself, so a c_str()
// pointer taken in the first loop could be left dangling.
std::vector<Named> MakeScreens() {
    std::vector<Named> out;
    for (int n = 1; n <= 17; ++n) {
        char name[40];
        // Two digits with a leading zero, so 1 gives "_01" and 17 gives "_17". The name is 26
        // characters long and fits the buffer with room to spare.
        std::snprintf(name, sizeof name, "object_al_toy_tv_screen_%02d", n);
        // The quad spans x from 1.6 to -1.6 and y from 0.4 to 3.1, inside the set's front of 4 by
        // 3.5. At z -1.27 it floats 0.02 before the casing's face at -1.25, which keeps the two
        // surfaces from flickering through each other. Its corners lie about 2.13 from the given
        // centre, within the radius of 2.2.
        Named entry{name, Picture(static_cast<std::uint32_t>(n), {1.6f, 0.4f, -1.27f}, {-3.2f, 0, 0}, {0, 2.7f, 0},
                                  {0.0f, 1.8f, -1.27f}, 2.2f),
                    nullptr};
        // Moved because the entry owns its model through a unique_ptr and cannot be copied.
        out.push_back(std::move(entry));
    }
    for (Named& entry : out)
        entry.exported = std::make_unique<datalib::Exported>(entry.name.c_str(), &entry.model->node,
                                                             DataKind::BasicObject);
    // Returning the vector hands over its storage without moving the entries, so the name pointers
    // taken above stay good.
    return out;
}
// Constant, so nothing can be added later that would move the exported names.
const std::vector<Named> Screens = MakeScreens();

// A ball: three crossed boxes about its centre, in the garden's colour.
std::unique_ptr<ToyModel> Ball(std::uint32_t colour, std::uint32_t band) {
    // Each box reaches 1.5 along one axis and 1 along the other two, which gives a stepped,
    // roughly round shape 3 across. The band colour shows on the two ends along z.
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

// The two dark boxes stand 0.1 proud of the +z face, so this model's front is opposite to the
// television's, whose screen is on -z.
const auto RadioModel = Boxes({{0xFFC04040u, {{-2.0f, 0.0f, -0.8f}, {2.0f, 2.2f, 0.8f}}},
                               {0xFF202020u, {{-1.7f, 0.4f, 0.8f}, {-0.5f, 1.6f, 0.9f}}},
                               {0xFF202020u, {{0.5f, 0.4f, 0.8f}, {1.7f, 1.6f, 0.9f}}},
                               {0xFFB0B0B0u, {{-1.6f, 2.2f, -0.1f}, {1.6f, 2.6f, 0.1f}}}},
                              {0.0f, 1.2f, 0.0f}, 2.5f);
const datalib::Exported RadioExport{"object_al_toy_radicase", &RadioModel->node, DataKind::BasicObject};

// Two covers meet at x = 0 as an open book lying flat. The pale block starts at their top, y 0.15,
// and stops 0.1 short of their outer edges, leaving a blue rim.
const auto BookModel = Boxes({{0xFF2050A0u, {{-1.0f, 0.0f, -0.7f}, {0.0f, 0.15f, 0.7f}}},
                              {0xFF2050A0u, {{0.0f, 0.0f, -0.7f}, {1.0f, 0.15f, 0.7f}}},
                              {0xFFF8F8F0u, {{-0.9f, 0.15f, -0.6f}, {0.9f, 0.25f, 0.6f}}}},
                             {0, 0.1f, 0}, 1.3f);
const datalib::Exported BookExport{"object_al_toy_book", &BookModel->node, DataKind::BasicObject};

// The origin is at the lower end, with the tip from y 0.8 to 1. Crayons, wand and the skill stick
// all share this shape, so a change of size here reaches all four.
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

// A cube centred on its origin; its corners are 0.4 times the root of 3, about 0.69, from the
// centre, hence the radius of 0.7.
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

// The skill plays' props: small bright things a pet holds on a hand or wears.
const auto SkillDrum = Boxes({{0xFFD03020u, {{-0.6f, -0.4f, -0.6f}, {0.6f, 0.4f, 0.6f}}},
                              {0xFFF0E0C0u, {{-0.5f, 0.4f, -0.5f}, {0.5f, 0.5f, 0.5f}}}},
                             {0, 0, 0}, 0.9f);
// Lies along z with its middle at the origin, unlike the upright props that start at y = 0.
const auto SkillFlute = Boxes({{0xFFE0C040u, {{-0.1f, -0.1f, -0.9f}, {0.1f, 0.1f, 0.9f}}}}, {0, 0, 0}, 1.0f);
// The head begins at y 0.4, exactly where the handle ends; move one and the other must follow.
const auto SkillMaraca = Boxes({{0xFFF0A020u, {{-0.35f, 0.4f, -0.35f}, {0.35f, 1.1f, 0.35f}}},
                                {0xFF805020u, {{-0.08f, 0.0f, -0.08f}, {0.08f, 0.4f, 0.08f}}}},
                               {0, 0.5f, 0}, 0.8f);
const auto SkillBell = Boxes({{0xFFF0D020u, {{-0.4f, 0.0f, -0.4f}, {0.4f, 0.6f, 0.4f}}}}, {0, 0.3f, 0}, 0.6f);
const auto SkillCap = Boxes({{0xFF2040D0u, {{-0.7f, 0.0f, -0.7f}, {0.7f, 0.4f, 0.7f}}},
                             {0xFFF0F0F0u, {{-0.15f, 0.4f, -0.15f}, {0.15f, 0.7f, 0.15f}}}},
                            {0, 0.3f, 0}, 0.9f);
const auto SkillBall = Boxes({{0xFFF06090u, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}}}, {0, 0, 0}, 0.8f);
const auto SkillStick = Stick(0xFFA06030u, 0xFFF0F0F0u);
// The origin is at the foot of the thin stick, so the sail hangs from 0.6 to 1.8 above the point
// where the prop is attached.
const auto SkillKite = Boxes({{0xFFE02080u, {{-0.8f, 0.6f, -0.05f}, {0.8f, 1.8f, 0.05f}}},
                              {0xFFF0F0F0u, {{-0.03f, 0.0f, -0.03f}, {0.03f, 0.6f, 0.03f}}}},
                             {0, 0.9f, 0}, 1.3f);
// The narrow pipe runs along z and widens at 0.6 into the mouth, which points to +z. The centre is
// shifted to z 0.3 because the horn reaches only 0.2 behind its origin but 0.9 ahead.
const auto SkillHorn = Boxes({{0xFFE0B030u, {{-0.12f, -0.12f, -0.2f}, {0.12f, 0.12f, 0.6f}}},
                              {0xFFE0B030u, {{-0.35f, -0.35f, 0.6f}, {0.35f, 0.35f, 0.9f}}}},
                             {0, 0, 0.3f}, 0.9f);
const datalib::Exported SkillDrumExport{"object_al_skill_drum", &SkillDrum->node, DataKind::BasicObject};
const datalib::Exported SkillFluteExport{"object_al_skill_flute", &SkillFlute->node, DataKind::BasicObject};
const datalib::Exported SkillMaracaExport{"object_al_skill_maraca", &SkillMaraca->node, DataKind::BasicObject};
const datalib::Exported SkillBellExport{"object_al_skill_bell", &SkillBell->node, DataKind::BasicObject};
const datalib::Exported SkillCapExport{"object_al_skill_cap", &SkillCap->node, DataKind::BasicObject};
const datalib::Exported SkillBallExport{"object_al_skill_ball", &SkillBall->node, DataKind::BasicObject};
const datalib::Exported SkillStickExport{"object_al_skill_stick", &SkillStick->node, DataKind::BasicObject};
const datalib::Exported SkillKiteExport{"object_al_skill_kite", &SkillKite->node, DataKind::BasicObject};
const datalib::Exported SkillHornExport{"object_al_skill_horn", &SkillHorn->node, DataKind::BasicObject};

// The planting tools: a shovel (a wooden handle over a grey blade) and a green
// watering can with its spout.
const auto ToolShovel = Boxes({{0xFF9A6A3Au, {{-0.08f, 0.0f, -0.08f}, {0.08f, 1.4f, 0.08f}}},
                               {0xFFA0A0A8u, {{-0.35f, -0.6f, -0.05f}, {0.35f, 0.0f, 0.05f}}}},
                              {0, 0.4f, 0}, 1.1f);
// The spout sticks out on the +x side from 0.45 to 1, so the centre is moved to x 0.2 rather than
// left on the body's axis.
const auto ToolCan = Boxes({{0xFF30A050u, {{-0.45f, 0.0f, -0.35f}, {0.45f, 0.8f, 0.35f}}},
                            {0xFF30A050u, {{0.45f, 0.5f, -0.08f}, {1.0f, 0.65f, 0.08f}}},
                            {0xFF206030u, {{-0.3f, 0.8f, -0.05f}, {0.3f, 1.0f, 0.05f}}}},
                           {0.2f, 0.5f, 0}, 1.1f);
// The shovel's origin is the joint of handle and blade: the handle rises 1.4 above it and the
// blade reaches 0.6 below.
const datalib::Exported ToolShovelExport{"object_al_tool_shovel", &ToolShovel->node, DataKind::BasicObject};
const datalib::Exported ToolCanExport{"object_al_tool_can", &ToolCan->node, DataKind::BasicObject};

} // namespace
