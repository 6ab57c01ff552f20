// The garden's sample land in the data library: a flat field per area with a
// pond (a water surface over a sunken bed) and a few raised banks, so the areas
// can be entered, walked and told apart; the pet motion module's prolog and
// epilog records ("prolog_motion", "epilog_motion": a word each, the prolog's
// result); and the egg ("object_al_egglumo_egglumo", a cream egg 2.4 wide and
// 3.2 high, a chunk model), the egg with its top broken off ("..._eggbroken") and the bottom
// shell ("..._eggshell") with their motions ("motion_al_egglumo_shake",
// "..._hatch1", "..._hatch2"). The pets' body trees are in GardenPetBody.cpp.
//
// The ponds lie where the gardens' ground-kind maps (program data) hold water,
// so that pets swim where the land is water.
// Areas (world units, the field at y = 0):
//   neutral garden  "objLandTableNeut"   green, x -200..120, z -200..100, a pond
//                    at x -110..-30, z -120..-80, banks along x -200 and z -200
//   hero garden     "objLandTableHero"   light green, x -180..180, z -180..180, a pond
//                    at x 0..50, z -30..30, under a sky of three turning entries
//   dark garden     "objLandTableDark"   dark purple, x -180..180, z -180..180, a pond
//   lobby           "objLandTableLobby000", "...00k", "...h0k", "...0dk", "...hdk"
//                    grey, x -150..150, z -150..150
//   entrance        "objLandTableEntrance" sand, x -150..150, z -160..140 (the racers' arc and the gate)
//   stadium         "objLandTableStadium"  grey, x -60..60, z -60..60
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/datalib/QuadLand.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/chunk/ChunkBuild.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using GardenQuad = quadland::FlaggedQuad;
using quadland::Level;

constexpr std::uint32_t Solid = LandFlagDrawn | LandFlagSolid;
constexpr std::uint32_t Water = LandFlagDrawn | LandFlagWater;

// A field over [x0, x1] x [z0, z1] with a pond over [px0, px1] x [pz0, pz1]
// (its bed 3 below, its surface at 0), both optional.
std::vector<GardenQuad> Field(float x0, float x1, float z0, float z1, std::uint32_t colour, bool pond,
                              float px0 = 0, float px1 = 0, float pz0 = 0, float pz1 = 0) {
    std::vector<GardenQuad> q;
    if (!pond) {
        q.push_back(Level(x0, x1, z0, z1, 0, colour));
        return q;
    }
    q.push_back(Level(x0, px0, z0, z1, 0, colour));
    q.push_back(Level(px1, x1, z0, z1, 0, colour));
    q.push_back(Level(px0, px1, z0, pz0, 0, colour));
    q.push_back(Level(px0, px1, pz1, z1, 0, colour));
    q.push_back(Level(px0, px1, pz0, pz1, -3.0f, 0xFF506030u));
    q.push_back(Level(px0, px1, pz0, pz1, 0.0f, 0xA03070D0u, Water));
    return q;
}

// A bank: a slope rising by `rise` over `run` along +z (or -x), `width` across.
GardenQuad BankZ(float x0, float x1, float z0, float run, float rise, std::uint32_t colour) {
    return {{x0, 0, z0 - run}, {x1 - x0, 0, 0}, {0, rise, run}, colour, Solid};
}

std::unique_ptr<quadland::FlaggedLand> Build(const std::vector<GardenQuad>& quads) {
    return quadland::BuildFlagged(quads);
}

std::vector<GardenQuad> NeutQuads() {
    std::vector<GardenQuad> q = Field(-200, 120, -200, 100, 0xFF3C8C3Cu, true, -110, -30, -120, -80);
    q.push_back(BankZ(-200, 120, 100, 30, 20, 0xFF6A8A40u));
    q.push_back({{-200, 0, -200}, {0, 20, -30}, {320, 0, 0}, 0xFF6A8A40u, Solid});
    q.push_back({{-200, 0, -200}, {-30, 20, 0}, {0, 0, 300}, 0xFF6A8A40u, Solid});
    return q;
}

const auto NeutLand = Build(NeutQuads());
// The hero garden's sky: a pale blue dome over the whole garden (its ceiling
// and, as entries of their own, its four walls), a front layer of clouds under
// it and a back layer between; the ceiling and each cloud layer are one entry
// of the land (drawn, nothing stands on it) and one object of its own name
// ("object_ghero_nk_skydome_skydome", "..._kumofront_kumofront",
// "..._kumoback_kumoback") that the garden turns about the garden's centre, so
// the clouds, set off the centre, drift round the sky.
std::vector<GardenQuad> HeroQuads() {
    std::vector<GardenQuad> q = {
        Level(-350, 350, -350, 350, 200.0f, 0xFF98C8F0u, LandFlagDrawn),
        Level(60, 200, -60, 40, 120.0f, 0xFFF8F8FFu, LandFlagDrawn),
        Level(-220, -60, 40, 160, 170.0f, 0xFFE8ECF4u, LandFlagDrawn),
    };
    // The dome's walls, from below the field up to the ceiling.
    constexpr std::uint32_t wall = 0xFFB8DCF8u;
    q.push_back({{-350, -20, -350}, {700, 0, 0}, {0, 220, 0}, wall, LandFlagDrawn});
    q.push_back({{-350, -20, 350}, {700, 0, 0}, {0, 220, 0}, wall, LandFlagDrawn});
    q.push_back({{-350, -20, -350}, {0, 0, 700}, {0, 220, 0}, wall, LandFlagDrawn});
    q.push_back({{350, -20, -350}, {0, 0, 700}, {0, 220, 0}, wall, LandFlagDrawn});
    const std::vector<GardenQuad> field = Field(-180, 180, -180, 180, 0xFF70B860u, true, 0, 50, -30, 30);
    q.insert(q.end(), field.begin(), field.end());
    return q;
}
const auto HeroLand = quadland::BuildFlagged(HeroQuads(), kKwBasicDoubleSided);
const datalib::Exported HeroSkyDomeExport{"object_ghero_nk_skydome_skydome", &HeroLand->pieces[0].node,
                                          DataKind::BasicObject};
const datalib::Exported HeroCloudsFrontExport{"object_ghero_nk_kumofront_kumofront", &HeroLand->pieces[1].node,
                                              DataKind::BasicObject};
const datalib::Exported HeroCloudsBackExport{"object_ghero_nk_kumoback_kumoback", &HeroLand->pieces[2].node,
                                             DataKind::BasicObject};
const auto DarkLand = Build(Field(-180, 180, -180, 180, 0xFF403050u, true, -40, 10, 20, 70));
const auto Lobby000 = Build(Field(-150, 150, -150, 150, 0xFF808080u, false));
const auto Lobby00k = Build(Field(-150, 150, -150, 150, 0xFF808088u, false));
const auto Lobbyh0k = Build(Field(-150, 150, -150, 150, 0xFF888880u, false));
const auto Lobby0dk = Build(Field(-150, 150, -150, 150, 0xFF887888u, false));
const auto Lobbyhdk = Build(Field(-150, 150, -150, 150, 0xFF888888u, false));
const auto EntranceLand = Build(Field(-150, 150, -160, 140, 0xFFC0A060u, false));
const auto StadiumLand = Build(Field(-60, 60, -60, 60, 0xFF909090u, false));

// The karate hall: a wooden floor at 0 and the raised ring (its floor at 8,
// x -16..16, z 3..35) with drawn sides that nothing stands on.
std::vector<GardenQuad> KarateQuads() {
    std::vector<GardenQuad> q = Field(-120, 120, -40, 140, 0xFF8A6A48u, false);
    constexpr float x0 = -16, x1 = 16, z0 = 3, z1 = 35, h = 8;
    constexpr std::uint32_t side = 0xFF703030u, drawn = LandFlagDrawn;
    q.push_back(Level(x0, x1, z0, z1, h, 0xFFE8E0C8u));
    q.push_back({{x0, 0, z1}, {x1 - x0, 0, 0}, {0, h, 0}, side, drawn});
    q.push_back({{x0, 0, z0}, {0, h, 0}, {x1 - x0, 0, 0}, side, drawn});
    q.push_back({{x0, 0, z0}, {0, 0, z1 - z0}, {0, h, 0}, side, drawn});
    q.push_back({{x1, 0, z0}, {0, h, 0}, {0, 0, z1 - z0}, side, drawn});
    return q;
}
const auto KarateLand = Build(KarateQuads());

// A model of boxes, each a colour, standing on y = 0.
using BoxModel = basicbuild::BuiltNode;


std::unique_ptr<BoxModel> Boxes(const std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>& boxes) {
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, {0.0f, 2.0f, 0.0f}, 4.0f);
}

// The eggs are chunk models (the garden's own drawer draws them, in the egg's
// colour): texture 17 of "AL_OBJECT" is the cream shell, 18 its golden cap.
struct ChunkEgg {
    chunkbuild::ModelDesc desc;
    KwModel model{};
    KwObject node{};
};
std::unique_ptr<ChunkEgg> EggBoxes(const std::vector<chunkbuild::BoxDesc>& boxes) {
    auto egg = std::make_unique<ChunkEgg>();
    egg->desc = chunkbuild::BoxesModel(boxes);
    chunkbuild::ModelDesc& d = egg->desc;
    // A white material first, so the shell's texture shows its own colours
    // whatever the model drawn before left.
    d.polygonWords.insert(d.polygonWords.begin(), {17, 2, 0xFFFF, 0xFFFF});
    egg->model = {d.vertexWords.data(), d.polygonWords.data(), {d.centre[0], d.centre[1], d.centre[2]}, d.radius};
    egg->node = KwObject{0u, &egg->model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    return egg;
}
constexpr std::uint16_t EggShell = 17, EggCap = 18;
const auto EggModel = EggBoxes({{{-1.2f, 0.0f, -1.2f}, {1.2f, 3.2f, 1.2f}, EggShell},
                                {{-0.8f, 3.2f, -0.8f}, {0.8f, 3.6f, 0.8f}, EggCap}});
const datalib::Exported EggModelExport{"object_al_egglumo_egglumo", &EggModel->node, DataKind::ChunkObject};
// The egg with its top broken off (a jagged rim) and the bottom shell left behind.
const auto EggBrokenModel = EggBoxes({{{-1.2f, 0.0f, -1.2f}, {1.2f, 2.2f, 1.2f}, EggShell},
                                      {{-1.2f, 2.2f, -1.2f}, {-0.4f, 2.7f, 1.2f}, EggShell},
                                      {{0.4f, 2.2f, -1.2f}, {1.2f, 2.7f, 1.2f}, EggShell}});
const datalib::Exported EggBrokenExport{"object_al_egglumo_eggbroken", &EggBrokenModel->node, DataKind::ChunkObject};
const auto EggShellModel = EggBoxes({{{-1.2f, 0.0f, -1.2f}, {1.2f, 1.2f, 1.2f}, EggShell}});
const datalib::Exported EggShellExport{"object_al_egglumo_eggshell", &EggShellModel->node, DataKind::ChunkObject};
// The egg's three motions, one node each (a position and an angle track): the
// shake rocks it from side to side over 16 frames; the first way of hatching
// (27 frames) bobs it up twice with a forward and back nod, the second (20
// frames) gives it a hop and a half turn.
struct EggMotionNode {
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(EggMotionNode) == kwMotionNodeTableBytes(2));
constexpr std::int32_t Deg(int degrees) { return degrees * 65536 / 360; }
KwVectorKey EggShakeAt[] = {{0, 0, 0, 0}, {15, 0, 0, 0}};
KwAngleKey EggShakeTurn[] = {{0, 0, 0, 0}, {4, 0, 0, Deg(12)}, {8, 0, 0, 0}, {12, 0, 0, Deg(-12)}, {15, 0, 0, 0}};
KwVectorKey EggHatch1At[] = {{0, 0, 0, 0}, {6, 0, 0.8f, 0}, {12, 0, 0, 0}, {18, 0, 0.5f, 0}, {26, 0, 0, 0}};
KwAngleKey EggHatch1Turn[] = {{0, 0, 0, 0}, {6, Deg(14), 0, 0}, {12, Deg(-10), 0, 0}, {18, Deg(8), 0, 0}, {26, 0, 0, 0}};
KwVectorKey EggHatch2At[] = {{0, 0, 0, 0}, {8, 0, 1.2f, 0}, {16, 0, 0, 0}, {19, 0, 0, 0}};
KwAngleKey EggHatch2Turn[] = {{0, 0, 0, 0}, {8, 0, Deg(90), 0}, {16, 0, Deg(180), 0}, {19, 0, Deg(180), 0}};
EggMotionNode EggShakeNode{{EggShakeAt, EggShakeTurn}, {2, 5}};
EggMotionNode EggHatch1Node{{EggHatch1At, EggHatch1Turn}, {5, 5}};
EggMotionNode EggHatch2Node{{EggHatch2At, EggHatch2Turn}, {4, 4}};
constexpr std::uint16_t EggTracks = kKwMotionPosition | kKwMotionAngles;
KwMotion EggShakeMotion{&EggShakeNode, 16, EggTracks, 2, 1};
KwMotion EggHatch1Motion{&EggHatch1Node, 27, EggTracks, 2, 1};
KwMotion EggHatch2Motion{&EggHatch2Node, 20, EggTracks, 2, 1};
const datalib::Exported EggShakeExport{"motion_al_egglumo_shake", &EggShakeMotion, DataKind::Motion};
const datalib::Exported EggHatch1Export{"motion_al_egglumo_hatch1", &EggHatch1Motion, DataKind::Motion};
const datalib::Exported EggHatch2Export{"motion_al_egglumo_hatch2", &EggHatch2Motion, DataKind::Motion};
// The 24 fruits ("object_al_fruit_00" to "_23"), chunk models under
// "AL_OBJECT": a round body with a stalk and a leaf, the body in texture
// 26 + kind (each kind its own skin), the stalk and leaf in texture 50.
constexpr std::uint16_t FruitLeaf = 50;
std::unique_ptr<ChunkEgg> FruitBoxes(std::uint16_t skin) {
    return EggBoxes({{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, skin},
                     {{-1.2f, -0.6f, -0.6f}, {1.2f, 0.6f, 0.6f}, skin},
                     {{-0.6f, -0.6f, -1.2f}, {0.6f, 0.6f, 1.2f}, skin},
                     {{-0.1f, 1.0f, -0.1f}, {0.1f, 1.5f, 0.1f}, FruitLeaf},
                     {{0.1f, 1.3f, -0.2f}, {0.8f, 1.4f, 0.2f}, FruitLeaf}});
}
struct FruitSet {
    std::unique_ptr<ChunkEgg> models[24];
    std::string names[24];
    std::unique_ptr<datalib::Exported> exports[24];
    FruitSet() {
        for (int kind = 0; kind < 24; ++kind) {
            models[kind] = FruitBoxes(static_cast<std::uint16_t>(26 + kind));
            char name[32];
            std::snprintf(name, sizeof name, "object_al_fruit_%02d", kind);
            names[kind] = name;
            exports[kind] = std::make_unique<datalib::Exported>(names[kind].c_str(), &models[kind]->node,
                                                                DataKind::ChunkObject);
        }
    }
};
const FruitSet Fruits;
// The seven seeds ("object_al_seed_00" to "_06"), chunk models that the
// garden's own draw takes under "AL_OBJECT": a small nut with a cap, the nut
// in texture 19 + kind (each kind its own colour), the cap in texture 18 (the
// eggs' golden cap). The hats are with the pets' head wear.
std::unique_ptr<ChunkEgg> SeedBoxes(std::uint16_t nut) {
    return EggBoxes({{{-0.4f, 0.0f, -0.3f}, {0.4f, 0.6f, 0.3f}, nut}, {{-0.15f, 0.6f, -0.15f}, {0.15f, 0.8f, 0.15f}, EggCap}});
}
const std::unique_ptr<ChunkEgg> SeedModels[7] = {SeedBoxes(19), SeedBoxes(20), SeedBoxes(21), SeedBoxes(22),
                                                 SeedBoxes(23), SeedBoxes(24), SeedBoxes(25)};
#define SEED(n) const datalib::Exported Seed##n##Export{"object_al_seed_0" #n, &SeedModels[n]->node, DataKind::ChunkObject};
SEED(0)
SEED(1)
SEED(2)
SEED(3)
SEED(4)
SEED(5)
SEED(6)
#undef SEED

// The motion module's prolog answers 1 (prepared); its epilog nothing.
std::uint32_t PrologMotion[1] = {1};
std::uint32_t EpilogMotion[1] = {0};

KwTexName NeutTexNames[1] = {{"al_stg_neut", 0, nullptr}};
KwTexList texlist_al_stg_neut_tex = {NeutTexNames, 1};
KwTexName EntranceTexNames[1] = {{"al_stg_entrance", 0, nullptr}};
KwTexList texlist_al_stg_entrance_tex = {EntranceTexNames, 1};

const datalib::Exported NeutExport{"objLandTableNeut", &NeutLand->table, DataKind::LandTable};
const datalib::Exported HeroExport{"objLandTableHero", &HeroLand->table, DataKind::LandTable};
const datalib::Exported DarkExport{"objLandTableDark", &DarkLand->table, DataKind::LandTable};
const datalib::Exported Lobby000Export{"objLandTableLobby000", &Lobby000->table, DataKind::LandTable};
const datalib::Exported Lobby00kExport{"objLandTableLobby00k", &Lobby00k->table, DataKind::LandTable};
const datalib::Exported Lobbyh0kExport{"objLandTableLobbyh0k", &Lobbyh0k->table, DataKind::LandTable};
const datalib::Exported Lobby0dkExport{"objLandTableLobby0dk", &Lobby0dk->table, DataKind::LandTable};
const datalib::Exported LobbyhdkExport{"objLandTableLobbyhdk", &Lobbyhdk->table, DataKind::LandTable};
const datalib::Exported EntranceExport{"objLandTableEntrance", &EntranceLand->table, DataKind::LandTable};
const datalib::Exported StadiumExport{"objLandTableStadium", &StadiumLand->table, DataKind::LandTable};
const datalib::Exported KarateExport{"objLandTableLumoKarate", &KarateLand->table, DataKind::LandTable};
// The karate judge (white shirt, black trousers, a red and a white flag) and a
// drummer (a red coat behind a big drum).
const auto KarateJudgeModel = Boxes({{0xFF202020u, {{-0.7f, 0.0f, -0.5f}, {0.7f, 2.6f, 0.5f}}},
                                     {0xFFF0F0F0u, {{-0.9f, 2.6f, -0.6f}, {0.9f, 5.0f, 0.6f}}},
                                     {0xFFE0B090u, {{-0.5f, 5.0f, -0.5f}, {0.5f, 6.0f, 0.5f}}},
                                     {0xFFD02020u, {{-2.0f, 3.6f, -0.1f}, {-0.9f, 4.4f, 0.1f}}},
                                     {0xFFFFFFFFu, {{0.9f, 3.6f, -0.1f}, {2.0f, 4.4f, 0.1f}}}});
const datalib::Exported KarateJudgeExport{"object_al_karate_judge", &KarateJudgeModel->node, DataKind::BasicObject};
const auto KarateDrummerModel = Boxes({{0xFFB02020u, {{-0.8f, 0.0f, -0.6f}, {0.8f, 4.0f, 0.6f}}},
                                       {0xFFE0B090u, {{-0.5f, 4.0f, -0.5f}, {0.5f, 5.0f, 0.5f}}},
                                       {0xFF805020u, {{-1.5f, 0.5f, -3.0f}, {1.5f, 3.5f, -1.0f}}}});
const datalib::Exported KarateDrummerExport{"object_al_karate_drummer", &KarateDrummerModel->node,
                                            DataKind::BasicObject};
const datalib::Exported PrologExport{"prolog_motion", PrologMotion, DataKind::Words32, 1};
const datalib::Exported EpilogExport{"epilog_motion", EpilogMotion, DataKind::Words32, 1};
const datalib::Exported NeutTexExport{"texlist_al_stg_neut_tex", &texlist_al_stg_neut_tex, DataKind::TexList};
const datalib::Exported EntranceTexExport{"texlist_al_stg_entrance_tex", &texlist_al_stg_entrance_tex, DataKind::TexList};

} // namespace

// The garden places' objects: the lobby's gates (posts, lintel and a coloured
// sign in the passage's colour), its floor plates, the exit (a blue pedestal,
// four pillars, a top and a turning ring), the gardens' scenery, the surprise
// box with its lid and pop-up, the rocking horse, the stadium's guide robot and
// the entrance lamp. Each is boxes of colour; its bounding sphere fits its boxes.
namespace {

using BoxList = std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>;

std::unique_ptr<BoxModel> FittedBoxes(const BoxList& boxes) {
    auto model = std::make_unique<BoxModel>();
    basicbuild::ModelDesc m;
    KwVector lo = boxes.front().second.first, hi = boxes.front().second.second;
    for (const auto& [colour, corners] : boxes) {
        basicbuild::AddBox(m, colour, corners.first, corners.second);
        lo = {std::fmin(lo.x, corners.first.x), std::fmin(lo.y, corners.first.y), std::fmin(lo.z, corners.first.z)};
        hi = {std::fmax(hi.x, corners.second.x), std::fmax(hi.y, corners.second.y), std::fmax(hi.z, corners.second.z)};
    }
    m.centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    const KwVector d = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 0.5f;
    model->data = basicbuild::Build(m);
    model->node = basicbuild::Node(&model->data->model);
    return model;
}

BoxList Gate(std::uint32_t sign) {
    constexpr std::uint32_t Stone = 0xFFD8D0C0u;
    return {{Stone, {{-20.5f, 0, -4}, {-11.5f, 41, 6}}},
            {Stone, {{11.5f, 0, -4}, {20.5f, 41, 6}}},
            {Stone, {{-22, 41, -6}, {22, 48, 8}}},
            {sign, {{-11.5f, 30, -1}, {11.5f, 41, 1}}}};
}

const auto GateNeutModel = FittedBoxes(Gate(0xFF40C040u));
const auto GateHeroModel = FittedBoxes(Gate(0xFFE0B030u));
const auto GateDarkModel = FittedBoxes(Gate(0xFF8040C0u));
const auto GateKinderModel = FittedBoxes(Gate(0xFFF080B0u));
const auto GateWheelModel = FittedBoxes({{0xFFF0E070u, {{-3, 48, -1}, {3, 54, 1}}}});
const auto LobbyPlateModel = FittedBoxes({{0xFF605850u, {{-16, 0, -32}, {16, 0.2f, -8}}}});
const auto ExitModel = FittedBoxes({{0xFF4070E0u, {{-16.5f, 0, -16.5f}, {16.5f, 3, 16.5f}}},
                                    {0xFFF0F0F0u, {{17, 3, -1.5f}, {20, 30, 1.5f}}},
                                    {0xFFF0F0F0u, {{-20, 3, -1.5f}, {-17, 30, 1.5f}}},
                                    {0xFFF0F0F0u, {{-1.5f, 3, 17}, {1.5f, 30, 20}}},
                                    {0xFFF0F0F0u, {{-1.5f, 3, -20}, {1.5f, 30, -17}}},
                                    {0xFF203878u, {{-19, 30, -19}, {19, 36, 19}}}});
const auto ExitRingModel = FittedBoxes({{0xFFF8E060u, {{-14, 18, -1}, {14, 20, 1}}}});
const auto ExitLightModel = FittedBoxes({{0xFFFFFFA0u, {{-1, 5, -1}, {1, 7, 1}}}});

BoxList Plant(std::uint32_t leaf, float tall) {
    return {{0xFF806030u, {{-0.4f, 0, -0.4f}, {0.4f, tall, 0.4f}}},
            {leaf, {{-2, tall, -2}, {2, tall + 3, 2}}}};
}
BoxList Slab(std::uint32_t colour, float x, float y, float z) { return {{colour, {{-x, 0, -z}, {x, y, z}}}}; }

const auto PlantAModel = FittedBoxes(Plant(0xFF30A030u, 3));
const auto PlantBModel = FittedBoxes(Plant(0xFF60C040u, 5));
const auto PlantC00Model = FittedBoxes(Plant(0xFFE04060u, 2));
const auto PlantC01Model = FittedBoxes(Plant(0xFFE0E040u, 2));
const auto PlantC02Model = FittedBoxes(Plant(0xFF6060E0u, 2));
const auto FenceLModel = FittedBoxes(Slab(0xFF6A5A48u, 14.25f, 20, 0.8f));
const auto FenceMModel = FittedBoxes(Slab(0xFF6A5A48u, 5.26f, 20, 0.8f));
const auto FenceSModel = FittedBoxes(Slab(0xFF6A5A48u, 8, 14, 0.3f));
const auto HakaAModel = FittedBoxes(Slab(0xFF9090A0u, 4.5f, 11.6f, 1.5f));
const auto HakaBModel = FittedBoxes(Slab(0xFF8888A0u, 4, 14, 1.5f));
const auto HakaShadeModel = FittedBoxes(Slab(0xFF202028u, 5, 0.1f, 3));
const auto KirikabuModel = FittedBoxes(Slab(0xFF705030u, 2, 2, 2));
const auto KuwaModel = FittedBoxes(Slab(0xFF909090u, 0.3f, 6, 0.3f));
const auto DarkGrassModel = FittedBoxes(Slab(0xFF405030u, 1.5f, 1.5f, 1.5f));
const auto SkullModel = FittedBoxes(Slab(0xFFF0F0E0u, 1.6f, 2.8f, 1.6f));
const auto HasiraModel = FittedBoxes(Slab(0xFFF0E8D8u, 4, 40, 4));
const auto HasirakakeModel = FittedBoxes(Slab(0xFFD8D0C0u, 4, 24, 4));
const auto HanaakaModel = FittedBoxes(Slab(0xFFE03030u, 3, 1.5f, 3));
const auto HanamuraModel = FittedBoxes(Slab(0xFFB040E0u, 3, 1.5f, 3));
const auto HeroGrassModel = FittedBoxes(Slab(0xFF50B040u, 1.5f, 1.5f, 1.5f));
const auto TowerModel = FittedBoxes(Slab(0xFFE8E0F0u, 8, 60, 8));
// The box body lies 1.4 to 4.6 ahead of its origin: the box is drawn 3.0 out
// and turned about, which brings it back over its place.
const auto BoxModelBody = FittedBoxes({{0xFFE06030u, {{-1.6f, 0, 1.4f}, {1.6f, 3.2f, 4.6f}}}});
const auto BoxLidModel = FittedBoxes({{0xFFF0C040u, {{-1.7f, 0, 0}, {1.7f, 0.4f, 3.4f}}}});
const auto BoxPopupModel = FittedBoxes({{0xFFF8F040u, {{-1, 0, -1}, {1, 2, 1}}},
                                        {0xFF202020u, {{-0.6f, 1.2f, 1}, {0.6f, 1.5f, 1.1f}}}});
const auto HorseModel = FittedBoxes({{0xFFA05020u, {{-3.5f, 0, -0.5f}, {3.5f, 0.5f, 0.5f}}},
                                     {0xFFE0A060u, {{-2.5f, 1.5f, -1}, {2.5f, 3.5f, 1}}},
                                     {0xFFE0A060u, {{2, 3.5f, -0.8f}, {3.5f, 5.5f, 0.8f}}}});
const auto KibbitoModel = FittedBoxes({{0xFFE0E0E8u, {{-1.5f, 0, -1.5f}, {1.5f, 4, 1.5f}}},
                                       {0xFF3060F0u, {{-1.2f, 4, -1.2f}, {1.2f, 6.4f, 1.2f}}}});
const auto LampModel = FittedBoxes({{0xFFFFF0B0u, {{-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}}}});
// The entrance's elevator: a rim around the pit, two hatch doors that slide
// apart along x, the platform that rises to the floor; the race gate with and
// without its door.
const auto ElevatorFrameModel = FittedBoxes({{0xFF9098A8u, {{-14, 0, -14}, {-12, 0.6f, 14}}},
                                             {0xFF9098A8u, {{12, 0, -14}, {14, 0.6f, 14}}},
                                             {0xFF9098A8u, {{-12, 0, -14}, {12, 0.6f, -12}}},
                                             {0xFF9098A8u, {{-12, 0, 12}, {12, 0.6f, 14}}}});
const auto ElevatorDoorModel = FittedBoxes({{0xFF606878u, {{-12, 0.1f, -12}, {12, 0.4f, 12}}}});
const auto ElevatorFloorModel = FittedBoxes({{0xFFD0D8E8u, {{-12, -0.6f, -12}, {12, 0, 12}}},
                                             {0xFFF0C040u, {{-1, 0, -1}, {1, 0.1f, 1}}}});
const auto EntGateModel = FittedBoxes({{0xFFE04040u, {{-12, 0, -1}, {-9, 18, 1}}},
                                       {0xFFE04040u, {{9, 0, -1}, {12, 18, 1}}},
                                       {0xFFE04040u, {{-12, 18, -1}, {12, 21, 1}}},
                                       {0xFF404858u, {{-9, 0, -0.5f}, {9, 18, 0.5f}}}});
const auto EntGateOpenModel = FittedBoxes({{0xFFE04040u, {{-12, 0, -1}, {-9, 18, 1}}},
                                           {0xFFE04040u, {{9, 0, -1}, {12, 18, 1}}},
                                           {0xFFE04040u, {{-12, 18, -1}, {12, 21, 1}}}});

#define GARDEN_PLACE(var, name, model) \
    const datalib::Exported var{name, &model->node, DataKind::BasicObject};
GARDEN_PLACE(GateNeutExport, "object_al_lobby_gate_neut", GateNeutModel)
GARDEN_PLACE(GateHeroExport, "object_al_lobby_gate_hero", GateHeroModel)
GARDEN_PLACE(GateDarkExport, "object_al_lobby_gate_dark", GateDarkModel)
GARDEN_PLACE(GateKinderExport, "object_al_lobby_gate_kinder", GateKinderModel)
GARDEN_PLACE(GateWheelExport, "object_al_lobby_gate_hero_wheel", GateWheelModel)
GARDEN_PLACE(LobbyPlateExport, "object_al_lobby_plate", LobbyPlateModel)
GARDEN_PLACE(ExitExport, "object_al_lobby_exit", ExitModel)
GARDEN_PLACE(ExitRingExport, "object_al_lobby_exit_ring", ExitRingModel)
GARDEN_PLACE(ExitLightExport, "object_al_lobby_exit_light", ExitLightModel)
GARDEN_PLACE(PlantAExport, "object_al_neut_plant_a", PlantAModel)
GARDEN_PLACE(PlantBExport, "object_al_neut_plant_b", PlantBModel)
GARDEN_PLACE(PlantC00Export, "object_al_neut_plant_c00", PlantC00Model)
GARDEN_PLACE(PlantC01Export, "object_al_neut_plant_c01", PlantC01Model)
GARDEN_PLACE(PlantC02Export, "object_al_neut_plant_c02", PlantC02Model)
GARDEN_PLACE(FenceLExport, "object_al_dark_fence_l", FenceLModel)
GARDEN_PLACE(FenceMExport, "object_al_dark_fence_m", FenceMModel)
GARDEN_PLACE(FenceSExport, "object_al_dark_fence_s", FenceSModel)
GARDEN_PLACE(HakaAExport, "object_al_dark_haka_a", HakaAModel)
GARDEN_PLACE(HakaBExport, "object_al_dark_haka_b", HakaBModel)
GARDEN_PLACE(HakaAShadeExport, "object_al_dark_haka_a_shade", HakaShadeModel)
GARDEN_PLACE(HakaBShadeExport, "object_al_dark_haka_b_shade", HakaShadeModel)
GARDEN_PLACE(KirikabuExport, "object_al_dark_kirikabu", KirikabuModel)
GARDEN_PLACE(KuwaExport, "object_al_dark_kuwa_a", KuwaModel)
GARDEN_PLACE(DarkKusaBExport, "object_al_dark_kusa_b", DarkGrassModel)
GARDEN_PLACE(DarkKusaCExport, "object_al_dark_kusa_c", DarkGrassModel)
GARDEN_PLACE(DarkKusaDExport, "object_al_dark_kusa_d", DarkGrassModel)
GARDEN_PLACE(SkullExport, "object_al_dark_skull", SkullModel)
GARDEN_PLACE(HasiraExport, "object_al_hero_hasira", HasiraModel)
GARDEN_PLACE(HasirakakeExport, "object_al_hero_hasirakake", HasirakakeModel)
GARDEN_PLACE(HanaakaExport, "object_al_hero_hanaaka", HanaakaModel)
GARDEN_PLACE(HanamuraExport, "object_al_hero_hanamura", HanamuraModel)
GARDEN_PLACE(HeroKusaAExport, "object_al_hero_kusa_a", HeroGrassModel)
GARDEN_PLACE(HeroKusaBExport, "object_al_hero_kusa_b", HeroGrassModel)
GARDEN_PLACE(HeroKusaCExport, "object_al_hero_kusa_c", HeroGrassModel)
GARDEN_PLACE(TowerExport, "object_al_hero_tower", TowerModel)
GARDEN_PLACE(BoxExport, "object_al_toy_box", BoxModelBody)
GARDEN_PLACE(BoxLidExport, "object_al_toy_box_lid", BoxLidModel)
GARDEN_PLACE(BoxPopupExport, "object_al_toy_box_popup", BoxPopupModel)
GARDEN_PLACE(HorseExport, "object_al_toy_horse", HorseModel)
GARDEN_PLACE(KibbitoExport, "object_al_cave_kibbito", KibbitoModel)
GARDEN_PLACE(LampExport, "object_al_entrance_lamp", LampModel)
GARDEN_PLACE(ElevatorFrameExport, "object_al_ent_elevator_frame", ElevatorFrameModel)
GARDEN_PLACE(ElevatorDoorLExport, "object_al_ent_elevator_door_l", ElevatorDoorModel)
GARDEN_PLACE(ElevatorDoorRExport, "object_al_ent_elevator_door_r", ElevatorDoorModel)
GARDEN_PLACE(ElevatorFloorExport, "object_al_ent_elevator_floor", ElevatorFloorModel)
GARDEN_PLACE(EntGateExport, "object_al_ent_gate", EntGateModel)
GARDEN_PLACE(EntGateOpenExport, "object_al_ent_gate_open", EntGateOpenModel)
#undef GARDEN_PLACE

// The transporter machine: the booth (a floor, a back wall and a roof, open
// toward -x where the hatch hangs), its floor panel and the hatch.
const auto OdekakeBodyModel = FittedBoxes({{0xFFB0B8C8u, {{-20, 0, -10}, {2, 1, 10}}},
                                           {0xFF8090B0u, {{-21, 1, -10}, {-19, 16, 10}}},
                                           {0xFF8090B0u, {{-20, 1, -10}, {2, 16, -9}}},
                                           {0xFF8090B0u, {{-20, 1, 9}, {2, 16, 10}}},
                                           {0xFF6070A0u, {{-22, 16, -11}, {3, 18, 11}}}});
const auto OdekakePanelModel = FittedBoxes({{0xFF40E0F0u, {{-1.7f, 1.0f, -1.7f}, {0.9f, 1.3f, 1.7f}}}});
const auto OdekakeHatchModel = FittedBoxes({{0xFFE0E060u, {{-0.3f, -5.0f, -6.0f}, {0.3f, 0.0f, 6.0f}}}});
const datalib::Exported OdekakeBodyExport{"object_al_odekake_body", &OdekakeBodyModel->node, DataKind::BasicObject};
const datalib::Exported OdekakePanelExport{"object_al_odekake_panel", &OdekakePanelModel->node, DataKind::BasicObject};
const datalib::Exported OdekakeHatchExport{"object_al_odekake_hatch", &OdekakeHatchModel->node, DataKind::BasicObject};

// The planted trees: young, grown and dead of one shape (a trunk and a crown
// above it, and under the crown three places without a model where the fruit
// hang), so that a tree can blend from one to the next. Every kind uses them.
struct TreeShape {
    std::unique_ptr<BoxModel> trunk, crown;
    KwObject places[3];
};

std::unique_ptr<TreeShape> MakeTree(float size, std::uint32_t bark, std::uint32_t leaves) {
    auto tree = std::make_unique<TreeShape>();
    const float h = 14.0f * size, r = 1.2f * size, c = 9.0f * size;
    tree->trunk = FittedBoxes({{bark, {{-r, 0, -r}, {r, h, r}}}});
    tree->crown = FittedBoxes({{leaves, {{-c, 0, -c}, {c, 10.0f * size, c}}}});
    tree->crown->node.position = {0.0f, h, 0.0f};
    const KwVector places[3] = {{c * 0.55f, 0.0f, 0.0f}, {-c * 0.45f, 0.0f, c * 0.5f}, {-c * 0.2f, 0.0f, -c * 0.6f}};
    for (int i = 0; i < 3; ++i) {
        tree->places[i].position = places[i];
        tree->places[i].scale = {1.0f, 1.0f, 1.0f};
        tree->places[i].form = KwModelForm::Basic;
        tree->places[i].sibling = i < 2 ? &tree->places[i + 1] : nullptr;
    }
    tree->crown->node.child = &tree->places[0];
    tree->trunk->node.child = &tree->crown->node;
    return tree;
}

const auto YoungTree = MakeTree(0.35f, 0xFF8A6038u, 0xFF70D050u);
const auto GrownTree = MakeTree(1.0f, 0xFF7A5030u, 0xFF30A040u);
const auto DeadTree = MakeTree(1.0f, 0xFF5A5048u, 0xFF807868u);
const datalib::Exported YoungTreeExport{"object_al_tree_young", &YoungTree->trunk->node, DataKind::BasicObject};
const datalib::Exported GrownTreeExport{"object_al_tree_grown", &GrownTree->trunk->node, DataKind::BasicObject};
const datalib::Exported DeadTreeExport{"object_al_tree_dead", &DeadTree->trunk->node, DataKind::BasicObject};

} // namespace
