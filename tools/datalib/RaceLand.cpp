// The pet race's sample lands in the data library, "objLandTableRace" (the
// neutral race land; the hero and dark lands are below): the running strip of
// BegRun and JwlRun, the field round the origin where JwlFly, JwlPow and JwlLng
// start; the BegSwm strip running toward -z from its start line
// (the strip at y -48.8, below the start line at -20) with a water step (a
// pool over it at -47) and the goal
// beyond it; the JwlIL strip (y 35, toward -z) with a shallow pool; the
// podium's ground; the answer panels' ground and the pitfalls' ground. And the
// race's models: decorations of the three kinds, the race tree, the pitfall
// covers, the question and answer panels, the borrow toys, the toys a race
// gives and the guide robot the falling object uses.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using RaceQuad = quadland::FlaggedQuad;
using quadland::Level;

constexpr std::uint32_t Solid = LandFlagDrawn | LandFlagSolid;
// The land's water is felt, not drawn: the race's own water sheets show it.
constexpr std::uint32_t Water = LandFlagWater;

std::unique_ptr<quadland::FlaggedLand> Build(const std::vector<RaceQuad>& quads) {
    return quadland::BuildFlagged(quads);
}

constexpr std::uint32_t Grass = 0xFF48A048u, Bank = 0xFF8A7048u, Bed = 0xFF506080u, Pool = 0xA03070D0u,
                        Sand = 0xFFD8C080u, Stone = 0xFFA0A0A8u;

// The running strip from the start line (465, -35, -690) toward +z, one step
// below the line, with banks on both sides where the land's decorations
// stand (BegRun and JwlRun).
void RunStrip(std::vector<RaceQuad>& q, std::uint32_t strip, std::uint32_t banks) {
    for (int i = 0; i < 10; ++i)
        q.push_back(Level(435, 495, -700.0f + 30.0f * static_cast<float>(i), -670.0f + 30.0f * static_cast<float>(i),
                          -36.0f, strip));
    q.push_back(Level(395, 435, -700, -400, -36.0f, banks));
    q.push_back(Level(495, 535, -700, -400, -36.0f, banks));
}

// The field round the origin where JwlFly, JwlPow and JwlLng start, with their
// strip toward +z through it and on past its edge.
void OriginField(std::vector<RaceQuad>& q, std::uint32_t field, std::uint32_t strip) {
    q.push_back(Level(-120, 120, -120, -10, 0.0f, field));
    q.push_back(Level(-120, -40, -10, 120, 0.0f, field));
    q.push_back(Level(40, 120, -10, 120, 0.0f, field));
    for (int i = 0; i < 7; ++i)
        q.push_back(Level(-40, 40, -10.0f + 30.0f * static_cast<float>(i), 20.0f + 30.0f * static_cast<float>(i), 0.0f,
                          strip));
}

std::vector<RaceQuad> RaceQuads() {
    std::vector<RaceQuad> q;
    RunStrip(q, Grass, 0xFF3C8C3Cu);
    OriginField(q, 0xFF3C8C3Cu, Sand);
    // BegSwm: the racers drop from the start line onto the strip (y -48.8);
    // the water step lies over it at progress 20..22 (its surface at -47).
    // The strip in pieces of 30 along the course, so that every piece stays
    // small beside the racers.
    for (int i = 0; i < 10; ++i)
        q.push_back(Level(255, 315, -470.0f + 30.0f * static_cast<float>(i), -440.0f + 30.0f * static_cast<float>(i),
                          -48.8f, Grass));
    q.push_back(Level(255, 315, -315, -305, -47, Pool, Water));
    q.push_back(Level(200, 255, -470, -170, -49.0f, 0xFF3C8C3Cu));
    q.push_back(Level(315, 370, -470, -170, -49.0f, 0xFF3C8C3Cu));
    // JwlIL: a flat strip with a pool at progress 4..8.
    q.push_back(Level(425, 505, 200, 420, 35, Sand));
    q.push_back(Level(425, 505, 355, 380, 37.5f, Pool, Water));
    // The podium's ground and its three steps.
    q.push_back(Level(-200, -120, -610, -530, -21.5f, Stone));
    q.push_back(Level(-186, -176, -575, -565, -15.0f, 0xFFF0D040u));
    q.push_back(Level(-177, -167, -587, -577, -19.0f, 0xFFC0C0C8u));
    // The answer panels' ground and the pitfalls' ground.
    q.push_back(Level(250, 340, -210, -130, 30, Sand));
    q.push_back(Level(-90, -10, -620, -520, -40, Grass));
    return q;
}

const auto RaceLandBuilt = Build(RaceQuads());
const datalib::Exported RaceLandExport{"objLandTableRace", &RaceLandBuilt->table, DataKind::LandTable};

// The hero and dark race lands ("objLandTableRaceHero", "objLandTableRaceDark"):
// the running strip and the field round the origin where the other courses
// of these lands start.
std::vector<RaceQuad> GardenRaceQuads(std::uint32_t strip, std::uint32_t banks, std::uint32_t field) {
    std::vector<RaceQuad> q;
    RunStrip(q, strip, banks);
    OriginField(q, field, strip);
    return q;
}
const auto HeroRaceLand = Build(GardenRaceQuads(0xFF70B860u, 0xFF90C878u, 0xFF78C068u));
const auto DarkRaceLand = Build(GardenRaceQuads(0xFF504060u, 0xFF403050u, 0xFF483858u));
const datalib::Exported HeroRaceLandExport{"objLandTableRaceHero", &HeroRaceLand->table, DataKind::LandTable};
const datalib::Exported DarkRaceLandExport{"objLandTableRaceDark", &DarkRaceLand->table, DataKind::LandTable};

// ---- Models: boxes of colour -------------------------------------------------------------------

using BoxModel = basicbuild::BuiltNode;
using BoxList = std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>;


std::unique_ptr<BoxModel> Fitted(const BoxList& boxes) {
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

// One exported model that keeps its name and its boxes alive.
struct NamedModel {
    std::string name;
    std::unique_ptr<BoxModel> model;
    std::unique_ptr<datalib::Exported> exported;
};
std::list<NamedModel>& Models() {
    static std::list<NamedModel> models;
    return models;
}
void Add(const std::string& name, const BoxList& boxes) {
    NamedModel n{name, Fitted(boxes), nullptr};
    Models().push_back(std::move(n));
    NamedModel& kept = Models().back();
    kept.exported = std::make_unique<datalib::Exported>(kept.name.c_str(), &kept.model->node, DataKind::BasicObject);
}

BoxList Lamp(std::uint32_t post, std::uint32_t top, float tall) {
    return {{post, {{-0.4f, 0, -0.4f}, {0.4f, tall, 0.4f}}}, {top, {{-1.2f, tall, -1.2f}, {1.2f, tall + 2.0f, 1.2f}}}};
}

bool RaceModels() {
    // Decorations: neutral 14, hero 11, dark 7; each a post with a coloured top.
    static constexpr std::uint32_t tops[3] = {0xFFF0E060u, 0xFFF0F0FFu, 0xFF9050C0u};
    static constexpr int counts[3] = {14, 11, 7};
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < counts[kind]; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "object_al_race_etc_%c%02d", "nhd"[kind], i);
            Add(name, Lamp(0xFF806040u, tops[kind], 3.0f + static_cast<float>(i % 4)));
        }
    // The first neutral and hero decorations carry two lamps: child nodes
    // without a model at the corners of the top, where the glows shine.
    static KwObject lamps[2][2];
    for (int kind = 0; kind < 2; ++kind) {
        for (NamedModel& n : Models())
            if (n.name == (kind == 0 ? "object_al_race_etc_n00" : "object_al_race_etc_h00")) {
                for (int l = 0; l < 2; ++l) {
                    lamps[kind][l].position = {l == 0 ? -1.2f : 1.2f, 5.2f, 0.0f};
                    lamps[kind][l].scale = {1.0f, 1.0f, 1.0f};
                    lamps[kind][l].form = KwModelForm::Basic;
                }
                lamps[kind][0].sibling = &lamps[kind][1];
                n.model->node.child = &lamps[kind][0];
            }
    }
    // The race tree: a trunk whose child chain holds four branches, each its
    // own node so that it sways on its own; the tree itself hangs its fruits
    // from 30, under the crown.
    Add("object_al_race_tree", {{0xFF705030u, {{-1.2f, 0, -1.2f}, {1.2f, 31, 1.2f}}}});
    {
        static std::unique_ptr<BoxModel> branches[4];
        static constexpr KwVector at[4] = {{0, 30, 0}, {0, 31.5f, 0}, {0, 33, 0}, {0, 34.5f, 0}};
        static constexpr Angle turn[4] = {0x0000, 0x4000, 0x8000, 0xC000};
        KwObject* previous = nullptr;
        for (int i = 0; i < 4; ++i) {
            const float reach = 7.0f - static_cast<float>(i);
            branches[i] = Fitted({{i % 2 ? 0xFF2E9A3Eu : 0xFF38B048u, {{-reach, 0, -2.5f}, {reach, 3.0f, 2.5f}}}});
            branches[i]->node.position = at[i];
            branches[i]->node.angles[1] = turn[i];
            if (previous) previous->sibling = &branches[i]->node;
            previous = &branches[i]->node;
        }
        Models().back().model->node.child = &branches[0]->node;
    }
    Add("object_al_race_fruit", {{0xFFE03828u, {{-1.0f, 0, -1.0f}, {1.0f, 2.0f, 1.0f}}},
                                 {0xFF60A030u, {{-0.15f, 2.0f, -0.15f}, {0.15f, 2.6f, 0.15f}}}});
    for (int i = 0; i < 8; ++i)
        Add("object_al_race_pitfall_" + std::to_string(i), {{0xFF9A8050u, {{-3, 0, -3}, {3, 0.3f, 3}}}});
    static constexpr std::uint32_t pictures[7] = {0xFFE0E0E0u, 0xFF40C040u, 0xFFE04040u, 0xFFF08020u,
                                                  0xFF2080F0u, 0xFFE0E020u, 0xFFC040E0u};
    for (int i = 0; i < 7; ++i)
        Add("object_al_race_question_" + std::to_string(i),
            {{0xFF604030u, {{-0.5f, 0, -0.5f}, {0.5f, 8, 0.5f}}}, {pictures[i], {{-4, 8, -0.4f}, {4, 14, 0.4f}}}});
    for (int i = 0; i < 3; ++i)
        Add("object_al_race_panel_" + std::to_string(i),
            {{0xFF604030u, {{-0.4f, 0, -0.4f}, {0.4f, 4, 0.4f}}}, {pictures[i], {{-3, 4, -0.3f}, {3, 8, 0.3f}}}});
    for (int i = 0; i < 4; ++i)
        Add("object_al_race_karitoy_" + std::to_string(i), {{pictures[3 + i], {{-1, 0, -1}, {1, 2, 1}}}});
    for (int i = 0; i < 12; ++i)
        Add("object_al_race_ptoy_" + std::to_string(100 + i).substr(1),
            {{0xFFF0A0C0u, {{-1.5f, 0, -1.5f}, {1.5f, 3, 1.5f}}}});
    for (int i = 0; i < 13; ++i)
        Add("object_al_race_gtoy_" + std::to_string(100 + i).substr(1),
            {{0xFFA0C0F0u, {{-1.5f, 0, -1.5f}, {1.5f, 3, 1.5f}}}});
    for (int i = 0; i < 9; ++i)
        Add("object_al_race_log_" + std::to_string(i), {{0xFF8A5A30u, {{-4, 0, -0.8f}, {4, 1.6f, 0.8f}}}});
    Add("object_al_race_kani", {{0xFFE04030u, {{-1.5f, 0, -1}, {1.5f, 1, 1}}}, {0xFFF06040u, {{-2.5f, 0.5f, 0.5f}, {-1.5f, 1.2f, 1.2f}}},
                                {0xFFF06040u, {{1.5f, 0.5f, 0.5f}, {2.5f, 1.2f, 1.2f}}}});
    // The guide robot's hand props.
    Add("object_race_obj_hata_hata", {{0xFF808080u, {{-0.1f, -0.5f, -0.1f}, {0.1f, 3.0f, 0.1f}}},
                                      {0xFFF03030u, {{0.1f, 1.8f, -0.05f}, {1.6f, 3.0f, 0.05f}}}});
    Add("object_race_obj_yajirushi_yajirushi", {{0xFFF0E020u, {{-0.15f, -0.5f, -0.1f}, {0.15f, 2.0f, 0.1f}}},
                                                {0xFFF0E020u, {{-0.7f, 2.0f, -0.1f}, {0.7f, 2.6f, 0.1f}}}});
    Add("object_race_obj_batsu_batsu", {{0xFF3040E0u, {{-0.1f, -0.5f, -0.1f}, {0.1f, 1.5f, 0.1f}}},
                                        {0xFFF04040u, {{-0.9f, 1.5f, -0.1f}, {0.9f, 2.1f, 0.1f}}},
                                        {0xFFF04040u, {{-0.3f, 0.9f, -0.1f}, {0.3f, 2.7f, 0.1f}}}});
    Add("object_race_obj_pistol_pistol", {{0xFF303030u, {{-0.2f, -0.6f, -0.2f}, {0.2f, 0.2f, 0.2f}}},
                                          {0xFF303030u, {{-0.2f, 0.0f, -0.2f}, {0.2f, 0.3f, 1.2f}}}});
    return true;
}

// The guide robot: nine nodes in depth-first order: 0 body, 1 head, 2 antenna,
// 3 and 4 legs, 5 left arm with 6 its hand, 7 right arm with 8 its hand (the
// props hang on the hands).
struct Robot {
    std::unique_ptr<BoxModel> parts[9];
};
std::unique_ptr<Robot> MakeRobot() {
    auto r = std::make_unique<Robot>();
    r->parts[0] = Fitted({{0xFFE0E0E8u, {{-1.5f, -2, -1.5f}, {1.5f, 2, 1.5f}}}});
    r->parts[1] = Fitted({{0xFF3060F0u, {{-1.2f, 0, -1.2f}, {1.2f, 2.4f, 1.2f}}}});
    r->parts[2] = Fitted({{0xFFF0C020u, {{-0.15f, 0, -0.15f}, {0.15f, 1.2f, 0.15f}}}});
    for (int leg = 3; leg <= 4; ++leg) r->parts[leg] = Fitted({{0xFF606070u, {{-0.4f, -2.5f, -0.4f}, {0.4f, 0, 0.4f}}}});
    for (int arm = 5; arm <= 7; arm += 2) r->parts[arm] = Fitted({{0xFFC0C0D0u, {{-0.3f, -2.0f, -0.3f}, {0.3f, 0, 0.3f}}}});
    for (int hand = 6; hand <= 8; hand += 2) r->parts[hand] = Fitted({{0xFF3060F0u, {{-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}}}});
    static constexpr KwVector at[9] = {{0, 0, 0},     {0, 2, 0},     {0, 2.4f, 0},     {-0.8f, -2, 0}, {0.8f, -2, 0},
                                       {-1.9f, 1.6f, 0}, {0, -2.2f, 0}, {1.9f, 1.6f, 0}, {0, -2.2f, 0}};
    for (int i = 0; i < 9; ++i) r->parts[i]->node.position = at[i];
    KwObject* n[9];
    for (int i = 0; i < 9; ++i) n[i] = &r->parts[i]->node;
    n[0]->child = n[1];
    n[1]->child = n[2];
    n[1]->sibling = n[3];
    n[3]->sibling = n[4];
    n[4]->sibling = n[5];
    n[5]->child = n[6];
    n[5]->sibling = n[7];
    n[7]->child = n[8];
    return r;
}
const auto RobotModel = MakeRobot();
const datalib::Exported RobotExport{"object_race_kib_original_original", &RobotModel->parts[0]->node,
                                    DataKind::BasicObject};

const bool RaceModelsBuilt = RaceModels();

} // namespace
