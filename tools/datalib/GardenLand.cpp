// The garden's sample land in the data library: a flat field per area with a
// pond (a water surface over a sunken bed) and a few raised banks, so the areas
// can be entered, walked and told apart; the pet motion module's prolog and
// epilog records ("prolog_motion", "epilog_motion": a word each, the prolog's
// result); and the egg ("object_al_egglumo_egglumo", a cream egg 2.4 wide and
// 3.2 high). The pets' body trees are in GardenPetBody.cpp.
//
// Areas (world units, the field at y = 0):
//   neutral garden  "objLandTableNeut"   green, x -200..120, z -200..100, a pond
//                    at x -60..-10, z -130..-90, banks along x -200 and z -200
//   hero garden     "objLandTableHero"   light green, x -180..180, z -180..180, a pond
//   dark garden     "objLandTableDark"   dark purple, x -180..180, z -180..180, a pond
//   lobby           "objLandTableLobby000", "...00k", "...h0k", "...0dk", "...hdk"
//                    grey, x -150..150, z -150..150
//   entrance        "objLandTableEntrance" sand, x -150..150, z -60..140
//   stadium         "objLandTableStadium"  grey, x -60..60, z -60..60
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct GardenQuad {
    KwVector p0, a, b;
    std::uint32_t colour;
    std::uint32_t flags;
};

constexpr std::uint32_t Solid = LandFlagDrawn | LandFlagSolid;
constexpr std::uint32_t Water = LandFlagDrawn | LandFlagWater;

GardenQuad Level(float x0, float x1, float z0, float z1, float y, std::uint32_t colour, std::uint32_t flags = Solid) {
    return {{x0, y, z0}, {0, 0, z1 - z0}, {x1 - x0, 0, 0}, colour, flags};
}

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

struct GardenPiece {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
    KwVector centre;
    float radius;
    std::uint32_t flags;
};

struct GardenLand {
    std::vector<GardenPiece> pieces;
    std::vector<LandEntry> entries;
    LandTable table{};
};

std::unique_ptr<GardenLand> Build(const std::vector<GardenQuad>& quads) {
    auto land = std::make_unique<GardenLand>();
    land->pieces.resize(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const GardenQuad& q = quads[i];
        basicbuild::ModelDesc m;
        basicbuild::MaterialDesc material;
        material.diffuse = q.colour;
        m.materials.push_back(material);
        m.points = {q.p0,
                    {q.p0.x + q.a.x, q.p0.y + q.a.y, q.p0.z + q.a.z},
                    {q.p0.x + q.b.x, q.p0.y + q.b.y, q.p0.z + q.b.z},
                    {q.p0.x + q.a.x + q.b.x, q.p0.y + q.a.y + q.b.y, q.p0.z + q.a.z + q.b.z}};
        basicbuild::MeshSetDesc set;
        set.kind = kKwBasicQuads;
        set.polygons.push_back({0, 1, 2, 3});
        set.colours.assign(4, q.colour);
        m.meshSets.push_back(set);
        const KwVector d = {q.a.x + q.b.x, q.a.y + q.b.y, q.a.z + q.b.z};
        m.centre = {q.p0.x + d.x * 0.5f, q.p0.y + d.y * 0.5f, q.p0.z + d.z * 0.5f};
        m.radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 1.0f;
        GardenPiece& p = land->pieces[i];
        p.centre = m.centre;
        p.radius = m.radius;
        p.flags = q.flags;
        p.data = basicbuild::Build(m);
        p.node = basicbuild::Node(&p.data->model);
    }
    for (GardenPiece& p : land->pieces) land->entries.push_back({p.centre, p.radius, &p.node, 0, 0, p.flags});
    land->table = {static_cast<std::int16_t>(land->entries.size()), -1, 0, 0, 0, 0, 3000.0f, land->entries.data(),
                   nullptr, nullptr, nullptr};
    return land;
}

std::vector<GardenQuad> NeutQuads() {
    std::vector<GardenQuad> q = Field(-200, 120, -200, 100, 0xFF3C8C3Cu, true, -60, -10, -130, -90);
    q.push_back(BankZ(-200, 120, 100, 30, 20, 0xFF6A8A40u));
    q.push_back({{-200, 0, -200}, {0, 20, -30}, {320, 0, 0}, 0xFF6A8A40u, Solid});
    q.push_back({{-200, 0, -200}, {-30, 20, 0}, {0, 0, 300}, 0xFF6A8A40u, Solid});
    return q;
}

const auto NeutLand = Build(NeutQuads());
const auto HeroLand = Build(Field(-180, 180, -180, 180, 0xFF70B860u, true, 60, 110, -130, -80));
const auto DarkLand = Build(Field(-180, 180, -180, 180, 0xFF403050u, true, -40, 10, 20, 70));
const auto Lobby000 = Build(Field(-150, 150, -150, 150, 0xFF808080u, false));
const auto Lobby00k = Build(Field(-150, 150, -150, 150, 0xFF808088u, false));
const auto Lobbyh0k = Build(Field(-150, 150, -150, 150, 0xFF888880u, false));
const auto Lobby0dk = Build(Field(-150, 150, -150, 150, 0xFF887888u, false));
const auto Lobbyhdk = Build(Field(-150, 150, -150, 150, 0xFF888888u, false));
const auto EntranceLand = Build(Field(-150, 150, -60, 140, 0xFFC0A060u, false));
const auto StadiumLand = Build(Field(-60, 60, -60, 60, 0xFF909090u, false));

// A model of boxes, each a colour, standing on y = 0.
struct BoxModel {
    std::unique_ptr<basicbuild::BasicModelData> data;
    KwObject node;
};

void AddBox(basicbuild::ModelDesc& m, std::uint32_t colour, KwVector lo, KwVector hi) {
    basicbuild::MaterialDesc material;
    material.diffuse = colour;
    material.attributes = kKwBasicDoubleSided;
    m.materials.push_back(material);
    basicbuild::MeshSetDesc set;
    set.kind = kKwBasicQuads;
    set.material = static_cast<std::uint16_t>(m.materials.size() - 1);
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    basicbuild::AddQuad(m, set, {lo.x, hi.y, lo.z}, {0, 0, dz}, {dx, 0, 0});
    basicbuild::AddQuad(m, set, {lo.x, lo.y, lo.z}, {dx, 0, 0}, {0, 0, dz});
    basicbuild::AddQuad(m, set, {hi.x, lo.y, lo.z}, {0, dy, 0}, {0, 0, dz});
    basicbuild::AddQuad(m, set, {lo.x, lo.y, lo.z}, {0, 0, dz}, {0, dy, 0});
    basicbuild::AddQuad(m, set, {lo.x, lo.y, hi.z}, {dx, 0, 0}, {0, dy, 0});
    basicbuild::AddQuad(m, set, {lo.x, lo.y, lo.z}, {0, dy, 0}, {dx, 0, 0});
    set.colours.assign(set.polygons.size() * 4, colour);
    m.meshSets.push_back(set);
}

std::unique_ptr<BoxModel> Boxes(const std::vector<std::pair<std::uint32_t, std::pair<KwVector, KwVector>>>& boxes) {
    auto model = std::make_unique<BoxModel>();
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) AddBox(m, colour, corners.first, corners.second);
    m.centre = {0.0f, 2.0f, 0.0f};
    m.radius = 4.0f;
    model->data = basicbuild::Build(m);
    model->node = basicbuild::Node(&model->data->model);
    return model;
}

const auto EggModel = Boxes({{0xFFF4E8C0u, {{-1.2f, 0.0f, -1.2f}, {1.2f, 3.2f, 1.2f}}},
                             {0xFFE8C060u, {{-0.8f, 3.2f, -0.8f}, {0.8f, 3.6f, 0.8f}}}});
const datalib::Exported EggModelExport{"object_al_egglumo_egglumo", &EggModel->node, DataKind::BasicObject};

// The motion module's prolog answers 1 (prepared); its epilog nothing.
std::uint32_t PrologMotion[1] = {1};
std::uint32_t EpilogMotion[1] = {0};

KwTexName NeutTexNames[1] = {{"al_stg_neut", 0, nullptr}};
KwTexList texlist_al_stg_neut_tex = {NeutTexNames, 1};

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
const datalib::Exported PrologExport{"prolog_motion", PrologMotion, DataKind::Words32, 1};
const datalib::Exported EpilogExport{"epilog_motion", EpilogMotion, DataKind::Words32, 1};
const datalib::Exported NeutTexExport{"texlist_al_stg_neut_tex", &texlist_al_stg_neut_tex, DataKind::TexList};

} // namespace
