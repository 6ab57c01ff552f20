// The kindergarten's black market and health centre in the sample data library
// (world units, floors at y = 0, both rooms seen from +z):
//   "objLandTableKinderBl"  a dark plank floor x -24..24, z -30..12, a purple back
//               wall at z -21 and the shop's counter across it at z -6
//   "objLandTableKinderHe"  a pale tiled floor x -24..24, z -20..20, a light-blue
//               back wall at z -14 and the examination table (top at y 3.2)
// the figures "object_al_kinder_hangyo" (the shop's keeper), "..._hangyo_he" (the
// doctor) and the shop's motion model "object_al_kinder_motion"; the special
// items "object_al_kinder_special_0" to "_2" and the six remedies
// "object_al_kinder_remedy_0" to "_5" (a bottle, pills, a plaster ...); the
// small animals and drive items that the market sells.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Box = std::pair<std::uint32_t, std::pair<KwVector, KwVector>>;

std::unique_ptr<basicbuild::BuiltNode> Boxes(const std::vector<Box>& boxes, KwVector centre = {0, 2, 0},
                                             float radius = 6.0f) {
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, centre, radius);
}

// A room of boxes, each one land entry (the floor solid, the rest drawn).
struct ShopLand {
    std::vector<std::unique_ptr<basicbuild::BuiltNode>> pieces;
    std::vector<LandEntry> entries;
    LandTable table{};
};

std::unique_ptr<ShopLand> Room(const std::vector<Box>& boxes) {
    auto land = std::make_unique<ShopLand>();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& [lo, hi] = boxes[i].second;
        const KwVector centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
        const float radius = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f + 1.0f;
        land->pieces.push_back(Boxes({boxes[i]}, centre, radius));
        const std::uint32_t flags = i == 0 ? (LandFlagDrawn | LandFlagSolid) : LandFlagDrawn;
        land->entries.push_back({centre, radius, &land->pieces.back()->node, 0, 0, flags});
    }
    land->table = {static_cast<std::int16_t>(land->entries.size()), -1, 0, 0, 0, 0, 3000.0f, land->entries.data(),
                   nullptr, nullptr, nullptr};
    return land;
}

const auto MarketLand = Room({{0xFF5A3A28u, {{-24, -0.5f, -30}, {24, 0, 12}}},
                              {0xFF4A2A5Au, {{-24, 0, -22}, {24, 22, -21}}},
                              {0xFF8A5A30u, {{-14, 0, -7}, {14, 3.2f, -5}}},
                              {0xFFC09050u, {{-15, 3.2f, -7.5f}, {15, 3.6f, -4.5f}}},
                              {0xFF6A2A2Au, {{-24, 0, -21}, {-23, 22, 12}}},
                              {0xFF6A2A2Au, {{23, 0, -21}, {24, 22, 12}}}});
const auto HealthLand = Room({{0xFFD8E4E8u, {{-24, -0.5f, -20}, {24, 0, 20}}},
                              {0xFFA8D0F0u, {{-24, 0, -15}, {24, 22, -14}}},
                              {0xFFF0F0F0u, {{-3, 2.8f, -4}, {3.6f, 3.2f, -0.5f}}},
                              {0xFF7890A0u, {{-2.6f, 0, -3.6f}, {-2.2f, 2.8f, -0.9f}}},
                              {0xFF7890A0u, {{2.8f, 0, -3.6f}, {3.2f, 2.8f, -0.9f}}},
                              {0xFFE04040u, {{-1, 9, -13.9f}, {1, 13, -13.8f}}},
                              {0xFFE04040u, {{-2, 10, -13.9f}, {2, 12, -13.8f}}}});

const datalib::Exported MarketLandExport{"objLandTableKinderBl", &MarketLand->table, DataKind::LandTable};
const datalib::Exported HealthLandExport{"objLandTableKinderHe", &HealthLand->table, DataKind::LandTable};

// The keeper: a hooded figure in dark green behind the counter; the doctor in white with a red cross.
const auto Keeper = Boxes({{0xFF2E5A3Au, {{-1.6f, 0, -1.0f}, {1.6f, 6.0f, 1.0f}}},
                           {0xFFE8C8A0u, {{-1.0f, 6.0f, -0.8f}, {1.0f, 7.8f, 0.8f}}},
                           {0xFF1E3A2Au, {{-1.2f, 7.4f, -1.0f}, {1.2f, 8.4f, 1.0f}}}});
const auto Doctor = Boxes({{0xFFF4F4F4u, {{-1.4f, 0, -0.9f}, {1.4f, 5.6f, 0.9f}}},
                           {0xFFE8C8A0u, {{-0.9f, 5.6f, -0.7f}, {0.9f, 7.2f, 0.7f}}},
                           {0xFFE02020u, {{-0.4f, 3.6f, 0.9f}, {0.4f, 4.8f, 1.0f}}},
                           {0xFFE02020u, {{-0.6f, 3.9f, 0.9f}, {0.6f, 4.5f, 1.0f}}}});
// The buyer's stall sign hanging over the counter.
const auto Motion = Boxes({{0xFFF0C040u, {{-3.0f, 0, -0.2f}, {3.0f, 1.6f, 0.2f}}},
                           {0xFF99282Fu, {{-2.6f, 0.3f, 0.2f}, {2.6f, 1.3f, 0.3f}}}});
const datalib::Exported KeeperExport{"object_al_kinder_hangyo", &Keeper->node, DataKind::BasicObject};
const datalib::Exported DoctorExport{"object_al_kinder_hangyo_he", &Doctor->node, DataKind::BasicObject};
const datalib::Exported MotionExport{"object_al_kinder_motion", &Motion->node, DataKind::BasicObject};

// The special items: a golden trophy, a silver star and a blue crystal.
const auto Special0 = Boxes({{0xFFE8C030u, {{-1.5f, -2, -1.5f}, {1.5f, 2, 1.5f}}}, {0xFFB08020u, {{-2, -3, -2}, {2, -2, 2}}}});
const auto Special1 = Boxes({{0xFFD0D8E0u, {{-2.5f, -0.8f, -0.8f}, {2.5f, 0.8f, 0.8f}}},
                             {0xFFD0D8E0u, {{-0.8f, -2.5f, -0.8f}, {0.8f, 2.5f, 0.8f}}}});
const auto Special2 = Boxes({{0xFF4080F0u, {{-1.2f, -3, -1.2f}, {1.2f, 3, 1.2f}}}});
const datalib::Exported Special0Export{"object_al_kinder_special_0", &Special0->node, DataKind::BasicObject};
const datalib::Exported Special1Export{"object_al_kinder_special_1", &Special1->node, DataKind::BasicObject};
const datalib::Exported Special2Export{"object_al_kinder_special_2", &Special2->node, DataKind::BasicObject};

// The remedies, about a unit across, centred on their origin.
const auto Remedy0 = Boxes({{0xFF40A0E0u, {{-0.35f, -0.6f, -0.35f}, {0.35f, 0.4f, 0.35f}}},
                            {0xFFF0F0F0u, {{-0.15f, 0.4f, -0.15f}, {0.15f, 0.7f, 0.15f}}}}, {0, 0, 0}, 1.5f);
const auto Remedy1 = Boxes({{0xFFF06080u, {{-0.6f, -0.2f, -0.2f}, {0, 0.2f, 0.2f}}},
                            {0xFFF0F0F0u, {{0, -0.2f, -0.2f}, {0.6f, 0.2f, 0.2f}}}}, {0, 0, 0}, 1.5f);
const auto Remedy2 = Boxes({{0xFFF0D0A0u, {{-0.7f, -0.25f, -0.05f}, {0.7f, 0.25f, 0.05f}}},
                            {0xFFFFFFFFu, {{-0.25f, -0.2f, 0.05f}, {0.25f, 0.2f, 0.08f}}}}, {0, 0, 0}, 1.5f);
const auto Remedy3 = Boxes({{0xFF60C060u, {{-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}}}}, {0, 0, 0}, 1.5f);
const auto Remedy4 = Boxes({{0xFFC0C0C0u, {{-0.08f, -0.7f, -0.08f}, {0.08f, 0.3f, 0.08f}}},
                            {0xFFA0E0F0u, {{-0.2f, 0.3f, -0.2f}, {0.2f, 0.7f, 0.2f}}}}, {0, 0, 0}, 1.5f);
const auto Remedy5 = Boxes({{0xFFF0E040u, {{-0.5f, -0.5f, -0.1f}, {0.5f, 0.5f, 0.1f}}}}, {0, 0, 0}, 1.5f);
const datalib::Exported Remedy0Export{"object_al_kinder_remedy_0", &Remedy0->node, DataKind::BasicObject};
const datalib::Exported Remedy1Export{"object_al_kinder_remedy_1", &Remedy1->node, DataKind::BasicObject};
const datalib::Exported Remedy2Export{"object_al_kinder_remedy_2", &Remedy2->node, DataKind::BasicObject};
const datalib::Exported Remedy3Export{"object_al_kinder_remedy_3", &Remedy3->node, DataKind::BasicObject};
const datalib::Exported Remedy4Export{"object_al_kinder_remedy_4", &Remedy4->node, DataKind::BasicObject};
const datalib::Exported Remedy5Export{"object_al_kinder_remedy_5", &Remedy5->node, DataKind::BasicObject};

// The market's small animals "object_al_minimal_00" to "_20" (a body with a
// head and two ears, each kind its own colour) and drive items
// "object_al_drive_21" to "_24" (a glowing capsule in its trail colour),
// centred on their origin like the special items.
struct ShopModel {
    char name[32];
    std::unique_ptr<basicbuild::BuiltNode> model;
    std::unique_ptr<datalib::Exported> exported;
};
std::vector<ShopModel> ShopModels() {
    std::vector<ShopModel> models(25);
    for (int i = 0; i < 25; ++i) {
        ShopModel& m = models[static_cast<std::size_t>(i)];
        if (i <= 20) {
            std::snprintf(m.name, sizeof m.name, "object_al_minimal_%02d", i);
            // Colours round the hue circle, a lighter head.
            const float h = static_cast<float>(i) / 21.0f * 6.2831853f;
            const auto channel = [&](float phase, float light) {
                return static_cast<std::uint32_t>(std::lround(std::fmin(255.0f, 150.0f + 90.0f * std::cos(h + phase) + light)));
            };
            const std::uint32_t body = 0xFF000000u | channel(0, 0) << 16 | channel(2.094f, 0) << 8 | channel(4.189f, 0);
            const std::uint32_t head = 0xFF000000u | channel(0, 40) << 16 | channel(2.094f, 40) << 8 | channel(4.189f, 40);
            m.model = Boxes({{body, {{-1.2f, -1.0f, -1.6f}, {1.2f, 0.6f, 1.2f}}},
                             {head, {{-0.9f, 0.0f, 1.0f}, {0.9f, 1.6f, 2.4f}}},
                             {body, {{-0.8f, 1.6f, 1.4f}, {-0.4f, 2.4f, 1.8f}}},
                             {body, {{0.4f, 1.6f, 1.4f}, {0.8f, 2.4f, 1.8f}}}},
                            {0, 0.5f, 0.4f}, 3.5f);
        } else {
            std::snprintf(m.name, sizeof m.name, "object_al_drive_%02d", i);
            static constexpr std::uint32_t trails[4] = {0xFFF04040u, 0xFF40A0F0u, 0xFF40E060u, 0xFFF0D040u};
            m.model = Boxes({{trails[i - 21], {{-0.7f, -1.4f, -0.7f}, {0.7f, 1.4f, 0.7f}}},
                             {0xFFFFFFFFu, {{-0.4f, -0.4f, -0.8f}, {0.4f, 0.4f, 0.8f}}}},
                            {0, 0, 0}, 2.5f);
        }
        m.exported = std::make_unique<datalib::Exported>(m.name, &m.model->node, DataKind::BasicObject);
    }
    return models;
}
const std::vector<ShopModel> ShopItems = ShopModels();

} // namespace
