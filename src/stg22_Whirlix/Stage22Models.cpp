// Stage 22's program data: coloured-box models of the switches, tubes, boxes,
// panels, rails, cages and machines (sizes follow the collision shapes); the
// background's light strip, sky dome, two lamp chains and poison pools.
#include "src/stg22_Whirlix/Stage22.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

struct WxBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

constexpr WxBoxRow WxBoxRows[WxModelCount] = {
    {-10, 0, -9, 0, 25, 9, 0x506070FFu},           // switch base (on its wall, facing +x)
    {0, 8, -3, 2, 18, 3, 0x40E0FFFFu},             // switch arrow
    {0, 2, -1, 8, 5, 1, 0xE0C040FFu},              // switch lever
    {-2, 0, -12, 2, 30, 12, 0x607080FFu},          // arrow sign
    {2, 10, -6, 3, 22, 6, 0x40FFA0FFu},            // arrow on the sign
    {-25, -5, -25, 25, 5, 25, 0x485868FFu},        // tube hatch
    {-22, 0, -22, 22, 42, 22, 0x708090FFu},        // tube cover frame
    {-20, 2, -20, 20, 40, 20, 0xA0E0FF80u},        // cover glass
    {-2, -2, -2, 2, 2, 2, 0xC0E8FFFFu},            // glass fragment
    {-12, -12, -1, 12, 12, 1, 0x40C0FFFFu},        // tube ring
    {-10, 0, -10, 10, 20, 10, 0x8088A0FFu},        // solid box
    {-10, 0, -10, 10, 20, 10, 0xA07040FFu},        // wooden container
    {-10, 0, -10, 10, 20, 10, 0x606870FFu},        // iron container
    {-75, 0, -8, 75, 62, 8, 0x505860FFu},          // poison frame
    {-70, 0, -6, 70, 60, 6, 0x60E040C0u},          // poison surface
    {-10, 1, -1, 10, 3, 1, 0xC0C8D0FFu},           // rail
    {-13, 0, -13, 13, 20, 13, 0xB09060FFu},        // cage
    {-30, 0, -30, 30, 40, 30, 0x586068FFu},        // machine body
    {-4, -4, 0, 4, 4, 25, 0x9098A0FFu},            // piston
    {-40, -4, -20, 40, 0, 20, 0x404850FFu},        // ditch base
    {-15, -1, -8, 15, 0, 8, 0x80FF80FFu},          // ditch plate
    {-4, -4, -1, 4, 4, 1, 0xFFFFD0FFu},            // lamp (tinted)
    {-6, 0, -6, 6, 20, 6, 0x40A0FFFFu},            // capsule
    {-40, 0, -10, 40, 30, 10, 0x506068FFu},        // decoration
    {-20, 0, -2, 20, 30, 2, 0xD0B080FFu},          // picture
};

struct WxModels {
    GcColourModel boxes[WxModelCount];
    WxModels() {
        for (int i = 0; i < WxModelCount; ++i) {
            const WxBoxRow& r = WxBoxRows[i];
            boxes[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
    }
};

// The object archive's list, filled by its load: the strip's texture and the
// spot's two, named so that the spot's own pair links to them.
TexListEntry WxObjEntries[3] = {{"miu128_wx016", 0, nullptr}, {"miu32_wx008", 0, nullptr}, {"miu32_wx009", 0, nullptr}};
TexList WxObjList = {{WxObjEntries, 3}};

// The floor spot's pair, linked by name to the object archive.
TexListEntry WxSpotEntries[2] = {{"miu32_wx008", 0, nullptr}, {"miu32_wx009", 0, nullptr}};
TexList WxSpotList = {{WxSpotEntries, 2}};

// The pools' thirteen poison frames, linked by name to the background archive.
TexListEntry WxPoisonEntries[WhirlixPoisonFrames] = {
    {"tx_poison001", 0, nullptr}, {"tx_poison002", 0, nullptr}, {"tx_poison003", 0, nullptr},
    {"tx_poison004", 0, nullptr}, {"tx_poison005", 0, nullptr}, {"tx_poison006", 0, nullptr},
    {"tx_poison007", 0, nullptr}, {"tx_poison008", 0, nullptr}, {"tx_poison009", 0, nullptr},
    {"tx_poison010", 0, nullptr}, {"tx_poison011", 0, nullptr}, {"tx_poison012", 0, nullptr},
    {"tx_poison013", 0, nullptr}};
TexList WxPoisonList = {{WxPoisonEntries, WhirlixPoisonFrames}};

// The background's models. The pools lie in two rows of eleven along the
// hall's sides; every pool shows on every block.
struct WxScene {
    CnkColourModel strip;
    CnkColourModel sky;
    KwObject skyNode{};
    CnkColourModel lamps[2][4];
    KwObject lampNodes[2][4]{};
    CnkTexQuadModel pool;
    WhirlixPool pools[WhirlixPoolCount]{};
    KwObject poolNodes[WhirlixPoolCount]{};
    WxScene() {
        strip.Box(-100.0f, -2.0f, -3.0f, 100.0f, 2.0f, 3.0f, 0xFFFFE8A0u);
        std::vector<KwVector> points;
        constexpr int sides = 8;
        for (int i = 0; i <= sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / sides;
            points.push_back({3500.0f * std::cos(a), -2000.0f, 3500.0f * std::sin(a)});
            points.push_back({3500.0f * std::cos(a), 2500.0f, 3500.0f * std::sin(a)});
        }
        std::vector<std::uint16_t> wall, back;
        for (int i = 0; i <= sides; ++i) {
            wall.insert(wall.end(), {static_cast<std::uint16_t>(2 * i), static_cast<std::uint16_t>(2 * i + 1)});
            back.insert(back.end(), {static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i)});
        }
        sky.Build(points, 0xFF100C28u, {wall, back}, 4300.0f);
        skyNode.flags = 0x16u;
        skyNode.model = &sky.model;
        skyNode.scale = {1.0f, 1.0f, 1.0f};
        // Each chain: four lamps 12 apart along x, siblings of one another.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4; ++i) {
                lamps[c][i].Box(-3.0f, -3.0f, -1.0f, 3.0f, 3.0f, 1.0f, 0xFFFFFFFFu);
                KwObject& n = lampNodes[c][i];
                n.flags = 0x16u;
                n.model = &lamps[c][i].model;
                n.position = {12.0f * static_cast<float>(i), 0.0f, 0.0f};
                n.scale = {1.0f, 1.0f, 1.0f};
                n.sibling = i < 3 ? &lampNodes[c][i + 1] : nullptr;
            }
        pool.Build({{{-20.0f, 0.5f, -20.0f}, {40.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 40.0f}, 1, 0}}, {0.0f, 0.5f, 0.0f}, 29.0f);
        for (int i = 0; i < WhirlixPoolCount; ++i) {
            KwObject& n = poolNodes[i];
            n.flags = 0x16u;
            n.model = &pool.model;
            n.position = {i < 11 ? -340.0f : 340.0f, 0.0f, 300.0f - 100.0f * static_cast<float>(i % 11)};
            n.scale = {1.0f, 1.0f, 1.0f};
            pools[i] = {&n, 0xFFFFFFFFu};
        }
    }
};

WxScene& Scene() {
    static WxScene scene;
    return scene;
}

} // namespace

KwModel* WhirlixStripModel() { return &Scene().strip.model; }
KwObject* WhirlixSky() { return &Scene().skyNode; }
KwObject* WhirlixLampChain(int chain) { return chain >= 0 && chain < 2 ? &Scene().lampNodes[chain][0] : nullptr; }
KwModel* WhirlixLampModel(int chain, int lamp) {
    return chain >= 0 && chain < 2 && lamp >= 0 && lamp < 4 ? &Scene().lamps[chain][lamp].model : nullptr;
}
const WhirlixPool* WhirlixPools() { return Scene().pools; }

KwTexList* WhirlixObjTexList() { return &WxObjList; }
KwTexList* WhirlixPoisonTexList() { return &WxPoisonList; }
KwTexList* WhirlixSpotTexList() { return &WxSpotList; }

int WhirlixSpotTextureAt(const KwVector& q) {
    const bool inside = q.x > -3960.0f && q.x < -3700.0f && q.y > -17.0f && q.y < 587.0f && q.z > -1485.0f &&
                        q.z < -1225.0f;
    return inside ? 1 : 0;
}

KwGcModel* WhirlixModel(WhirlixModelId id) {
    static WxModels models;
    if (id < 0 || id >= WxModelCount) return nullptr;
    return &models.boxes[id].model;
}
