// The kindergarten's fortune-teller and principal's rooms in the sample data
// library (world units, floors at y = 0):
//   fortune teller  "objLandTableKinderFo"  a deep purple floor x -20..20, z -20..20
//                   with a starry back wall at z -12 and a round table's top
//   principal       "objLandTableKinderPr"  a green carpet x -30..30, z -30..20 with
//                   a cream back wall at z -24 and a bookshelf against it
// and the figures: the fortune teller "object_al_kinder_fo_teller" (a robed
// figure standing on its origin with a pointed hat), her crystal ball
// "object_al_kinder_fo_ball", the principal "object_al_kinder_hangyo_pr" and
// the swing "object_al_kinder_swing".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"
#include "tools/basicmodel/BasicModelBuild.h"

#include <memory>
#include <vector>

namespace {

std::vector<quadland::Quad> FortuneQuads() {
    std::vector<quadland::Quad> q = {{{-20, 0, -20}, {0, 0, 40}, {40, 0, 0}, 0xFF3A2050u},
                                     {{-20, 0, -12}, {40, 0, 0}, {0, 20, 0}, 0xFF241640u},
                                     {{-4, 2.2f, -7}, {0, 0, 5}, {8, 0, 0}, 0xFF8A2040u}};
    // Stars on the back wall.
    const float stars[6][2] = {{-14, 14}, {-8, 17}, {-2, 12}, {6, 16}, {12, 13}, {16, 18}};
    for (const auto& s : stars) q.push_back({{s[0], s[1], -11.9f}, {1.2f, 0, 0}, {0, 1.2f, 0}, 0xFFF8E070u});
    return q;
}

std::vector<quadland::Quad> PrincipalQuads() {
    std::vector<quadland::Quad> q = {{{-30, 0, -30}, {0, 0, 50}, {60, 0, 0}, 0xFF3E7A44u},
                                     {{-30, 0, -24}, {60, 0, 0}, {0, 24, 0}, 0xFFEDE3C4u},
                                     {{-22, 0, -23.8f}, {14, 0, 0}, {0, 16, 0}, 0xFF7A5030u}};
    // Rows of books on the shelf.
    const std::uint32_t books[3] = {0xFFB03030u, 0xFF3050B0u, 0xFFD0A030u};
    for (int row = 0; row < 3; ++row)
        q.push_back({{-21, 2.0f + 5.0f * row, -23.6f}, {12, 0, 0}, {0, 3.5f, 0}, books[row]});
    return q;
}

std::vector<quadland::Piece> FortunePieces = quadland::Build(FortuneQuads());
std::vector<LandEntry> FortuneEntries = quadland::Entries(FortunePieces);
std::vector<quadland::Piece> PrincipalPieces = quadland::Build(PrincipalQuads());
std::vector<LandEntry> PrincipalEntries = quadland::Entries(PrincipalPieces);

LandTable FortuneLand = {static_cast<std::int16_t>(FortuneEntries.size()),
                         static_cast<std::int16_t>(FortunePieces.size()), 0, 0, 0, 0, 3000.0f,
                         FortuneEntries.data(), nullptr, nullptr, nullptr};
LandTable PrincipalLand = {static_cast<std::int16_t>(PrincipalEntries.size()),
                           static_cast<std::int16_t>(PrincipalPieces.size()), 0, 0, 0, 0, 3000.0f,
                           PrincipalEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported FortuneExport{"objLandTableKinderFo", &FortuneLand, DataKind::LandTable};
const datalib::Exported PrincipalExport{"objLandTableKinderPr", &PrincipalLand, DataKind::LandTable};

using Box = std::pair<std::uint32_t, std::pair<KwVector, KwVector>>;

std::unique_ptr<basicbuild::BuiltNode> Boxes(const std::vector<Box>& boxes, float radius) {
    basicbuild::ModelDesc m;
    for (const auto& [colour, corners] : boxes) basicbuild::AddBox(m, colour, corners.first, corners.second);
    return basicbuild::BuildNode(m, {0.0f, radius * 0.5f, 0.0f}, radius);
}

// The teller stands behind her table: a violet robe, a pale face, a pointed hat.
const auto Teller = Boxes({{0xFF6A2A9Au, {{-1.6f, -3.6f, -0.8f}, {1.6f, 1.0f, 0.8f}}},
                           {0xFFF0D0B0u, {{-0.8f, 1.0f, -0.7f}, {0.8f, 2.4f, 0.7f}}},
                           {0xFF40186Au, {{-1.2f, 2.4f, -0.9f}, {1.2f, 3.0f, 0.9f}}},
                           {0xFF40186Au, {{-0.6f, 3.0f, -0.5f}, {0.6f, 4.2f, 0.5f}}},
                           {0xFFF8E070u, {{-0.2f, 4.2f, -0.2f}, {0.2f, 4.6f, 0.2f}}}},
                          6.0f);
const auto Ball = Boxes({{0xFFB0F0FFu, {{-0.6f, 0.0f, -0.6f}, {0.6f, 1.2f, 0.6f}}},
                         {0xFF404040u, {{-0.7f, -0.3f, -0.7f}, {0.7f, 0.0f, 0.7f}}}},
                        1.5f);
const auto Principal = Boxes({{0xFF2A5A30u, {{-1.5f, 0.0f, -0.8f}, {1.5f, 5.0f, 0.8f}}},
                              {0xFFF0D0B0u, {{-0.9f, 5.0f, -0.8f}, {0.9f, 6.8f, 0.8f}}},
                              {0xFFF8F8F8u, {{-1.0f, 6.6f, -0.9f}, {1.0f, 7.2f, 0.9f}}}},
                             8.0f);
const auto Swing = Boxes({{0xFF8A6038u, {{-3.0f, -0.2f, -0.2f}, {3.0f, 0.2f, 0.2f}}},
                          {0xFFB08050u, {{-2.6f, -7.0f, -0.1f}, {-2.4f, 0.0f, 0.1f}}},
                          {0xFFB08050u, {{2.4f, -7.0f, -0.1f}, {2.6f, 0.0f, 0.1f}}},
                          {0xFFE05040u, {{-2.8f, -7.4f, -1.0f}, {2.8f, -7.0f, 1.0f}}}},
                         8.0f);

const datalib::Exported TellerExport{"object_al_kinder_fo_teller", &Teller->node, DataKind::BasicObject};
const datalib::Exported BallExport{"object_al_kinder_fo_ball", &Ball->node, DataKind::BasicObject};
const datalib::Exported PrincipalFigureExport{"object_al_kinder_hangyo_pr", &Principal->node, DataKind::BasicObject};
const datalib::Exported SwingExport{"object_al_kinder_swing", &Swing->node, DataKind::BasicObject};

} // namespace
