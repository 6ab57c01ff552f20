// Stage 04's own models. They are data of the program: the sky and the inner
// background (coloured chunk models that follow the camera), the rain
// curtain's tree of thin sheets, the two vine chains, coloured boxes for the
// swinging vines, the props, the torch and the waterfall, and box-shaped land
// models for the pieces players stand on.
#include "src/stg04_Brumel/Stage04.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <vector>

namespace {

struct BmBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Drawn models, in BrumelModelId order.
const BmBoxRow BmModelRows[BmModelCount] = {
    {-25, -5, -25, 25, 5, 25, 0x5A7046FFu},       // JO2 0 (radius 35.6)
    {-20.5f, -5, -20.5f, 20.5f, 5, 20.5f, 0x50683EFFu},  // JO2 1 (29.2)
    {-23, -6, -23, 23, 6, 23, 0x645A44FFu},       // JO2 2 (33.5)
    {-28, 0, -4, 28, 28, 4, 0x6A5034FFu},         // SLGATE (32.1)
    {-3, 0, -3, 3, 50, 3, 0x5A3C20FFu},           // RUSMATU post
    {-30, -200, -2, 30, 0, 2, 0x80A8D8C0u},       // TAKI water
    {-40, -220, -20, 40, -200, 20, 0x585850FFu},  // TAKI rock
    {-6, -6, -6, 6, 6, 6, 0x5A4A30FFu},           // YOKOTUTA anchor
    {-408.5f, -1.5f, -1.5f, 0, 1.5f, 1.5f, 0x3A7A2AFFu},  // YOKOTUTA arm
    {-4, -8, -4, 4, 0, 4, 0x4AA038FFu},           // YOKOTUTA end
    {-6, -6, -6, 6, 6, 6, 0x5A4A30FFu},           // TATETUTA anchor
    {-1.5f, -206.5f, -1.5f, 1.5f, 0, 1.5f, 0x3A7A2AFFu},  // TATETUTA arm
    {-4, -8, -4, 4, 0, 4, 0x4AA038FFu},           // TATETUTA end
    // 16 plant types: a fern, bush or stump each, sized and coloured by type.
    {-10, 0, -10, 10, 18, 10, 0x2E6A2AFFu}, {-6, 0, -6, 6, 30, 6, 0x285E24FFu}, {-14, 0, -14, 14, 10, 14, 0x367A32FFu},
    {-4, 0, -4, 4, 12, 4, 0x40863AFFu},     {-8, 0, -8, 8, 8, 8, 0x2F702CFFu},   {-12, 0, -12, 12, 22, 12, 0x2A6628FFu},
    {-9, 0, -9, 9, 14, 9, 0x2E6A2AFFu},     {-7, 0, -7, 7, 26, 7, 0x225A22FFu},  {-5, 0, -5, 5, 6, 5, 0x468A3CFFu},
    {-11, 0, -11, 11, 16, 11, 0x306E2CFFu}, {-13, 0, -13, 13, 20, 13, 0x2A6226FFu}, {-10, 0, -10, 10, 24, 10, 0x326E2EFFu},
    {-8, 0, -8, 8, 28, 8, 0x245C22FFu},     {-15, 0, -15, 15, 12, 15, 0x3C7A36FFu}, {-6, 0, -6, 6, 9, 6, 0x428A3AFFu},
    {-20, 0, -20, 20, 40, 20, 0x5A4A34FFu},
};

// Node offsets of the chains (x along the chain): the rolling vine's 8 nodes
// (node 1 and the last without a model), the bungee vine's 23 (node 1 the long
// hidden stretch, the end without a model).
const float ChainRolling[8] = {0, 0, 0, 132, 3, 3, 3, 9};
const float ChainBungee[23] = {0, 2440, 6, 6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9, 8, 7, 6, 6, 6, 8};

struct BmChain {
    std::vector<KwObject> nodes;
    std::vector<GcColourModel> segments;
    void Build(const float* x, int count, int bare) {
        nodes.assign(static_cast<std::size_t>(count), KwObject{});
        segments.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            KwObject& n = nodes[static_cast<std::size_t>(i)];
            // Each segment reaches to the next node; the end is a leaf at the tip.
            const float len = i + 1 < count ? x[i + 1] : 0.0f;
            if (i != bare && i + 1 < count) {
                if (len > 0.0f) segments[static_cast<std::size_t>(i)].Box(0, -1.5f, -1.5f, len, 1.5f, 1.5f, 0x2F6A26FFu);
                else segments[static_cast<std::size_t>(i)].Box(-3, -3, -3, 3, 3, 3, 0x3E8A30FFu);
                n.model = &segments[static_cast<std::size_t>(i)].model;
            }
            n.position = {x[i], 0.0f, 0.0f};
            n.scale = {1.0f, 1.0f, 1.0f};
            n.child = i + 1 < count ? &nodes[static_cast<std::size_t>(i) + 1] : nullptr;
        }
    }
};

struct BmModels {
    CnkColourModel sky, inner, sheet;
    KwObject curtain{}, sheets[4]{};
    GcColourModel drawn[BmModelCount];
    LandBoxModel land[BmLandCount];
    LandBoxModel zones[2];
    BmChain rolling, bungee;
    bool built = false;

    void Build() {
        if (built) return;
        built = true;
        // The sky: a grey rain ceiling and four walls far out.
        const float s = 20000.0f, h = 6000.0f;
        sky.Build({{-s, h, -s}, {s, h, -s}, {-s, h, s}, {s, h, s}, {-s, -h, -s}, {s, -h, -s}, {-s, -h, s}, {s, -h, s}},
                  0xFF7A8A90u, {{0, 1, 2, 3}, {4, 5, 0, 1}, {5, 7, 1, 3}, {7, 6, 3, 2}, {6, 4, 2, 0}}, s * 1.8f);
        // The inner background: a dark ring of forest around the camera.
        std::vector<KwVector> ring;
        std::vector<std::uint16_t> strip;
        const float r = 6000.0f;
        for (int i = 0; i <= 16; ++i) {
            const float a = static_cast<float>(i) * 6.2831853f / 16.0f;
            ring.push_back({r * std::cos(a), -400.0f, r * std::sin(a)});
            ring.push_back({r * std::cos(a), 900.0f, r * std::sin(a)});
            strip.push_back(static_cast<std::uint16_t>(2 * i));
            strip.push_back(static_cast<std::uint16_t>(2 * i + 1));
        }
        inner.Build(ring, 0xFF2C3E2Cu, {strip}, r * 1.2f);
        // The rain curtain: four faint sheets far around the camera.
        sheet.Build({{-3000, -800, 0}, {3000, -800, 0}, {-3000, 1600, 0}, {3000, 1600, 0}}, 0x30C8D0D8u, {{0, 1, 2, 3}},
                    3500.0f);
        curtain.scale = {1, 1, 1};
        curtain.child = &sheets[0];
        for (int i = 0; i < 4; ++i) {
            KwObject& n = sheets[i];
            n.model = &sheet.model;
            n.scale = {1, 1, 1};
            n.angles[1] = static_cast<Angle>(0x4000 * i);
            const float d = 2500.0f;
            const float sx[4] = {0, d, 0, -d}, sz[4] = {d, 0, -d, 0};
            n.position = {sx[i], 0.0f, sz[i]};
            n.sibling = i + 1 < 4 ? &sheets[i + 1] : nullptr;
        }
        for (int i = 0; i < BmModelCount; ++i) {
            const BmBoxRow& b = BmModelRows[i];
            drawn[i].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.rgba);
        }
        for (int i = 0; i < 3; ++i) {
            const BmBoxRow& b = BmModelRows[BmJo0 + i];
            land[BmLandJo0 + i].BuildFlagged(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, 0x17u);
        }
        const BmBoxRow& g = BmModelRows[BmSlgate];
        land[BmLandSlgate].BuildFlagged(g.x0, g.y0, g.z0, g.x1, g.y1, g.z1, 0x17u);
        for (LandBoxModel& z : zones) z.BuildFlagged(-600, -60, -600, 600, -59, 600, 0x17u);
        rolling.Build(ChainRolling, 8, 1);
        bungee.Build(ChainBungee, 23, 1);
    }
};
BmModels Models;

// The stage's 48 object textures in the archive's order: the rain drop, the
// torch's sixteen flame frames, then foliage and vines.
char BmFlameNames[16][12] = {};
TexListEntry BmObjectEntries[BrumelObjectTextureCount] = {};
TexList BmObjectList = {{BmObjectEntries, BrumelObjectTextureCount}};

TexList* BmObjectListNamed() {
    if (!BmObjectEntries[0].name) {
        BmObjectEntries[0].name = "miu32_bu002_x";
        for (int i = 0; i < 16; ++i) {
            std::snprintf(BmFlameNames[i], sizeof BmFlameNames[i], "j_torch%02d", i + 1);
            BmObjectEntries[1 + i].name = BmFlameNames[i];
        }
        TexListEntry* foliage = BmObjectEntries + BrumelFoliageFirst;
        for (const char* name : TolveryObjectTextureNames) (foliage++)->name = name;
        for (const char* name : BrumelFoliageOwnNames) (foliage++)->name = name;
    }
    return &BmObjectList;
}
TexListEntry RainEntries[1] = {{"miu32_bu002_x", 0, nullptr}};
TexList RainList = {{RainEntries, 1}};
TexListEntry TorchEntries[16] = {{"j_torch01", 0, nullptr}, {"j_torch02", 0, nullptr}, {"j_torch03", 0, nullptr},
                                 {"j_torch04", 0, nullptr}, {"j_torch05", 0, nullptr}, {"j_torch06", 0, nullptr},
                                 {"j_torch07", 0, nullptr}, {"j_torch08", 0, nullptr}, {"j_torch09", 0, nullptr},
                                 {"j_torch10", 0, nullptr}, {"j_torch11", 0, nullptr}, {"j_torch12", 0, nullptr},
                                 {"j_torch13", 0, nullptr}, {"j_torch14", 0, nullptr}, {"j_torch15", 0, nullptr},
                                 {"j_torch16", 0, nullptr}};
TexList TorchList = {{TorchEntries, 16}};

} // namespace

KwModel* BrumelSkyModel() {
    Models.Build();
    return &Models.sky.model;
}

KwModel* BrumelInnerModel() {
    Models.Build();
    return &Models.inner.model;
}

KwObject* BrumelCurtainTree() {
    Models.Build();
    return &Models.curtain;
}

const KwObject* BrumelVineChain(int nodes) {
    Models.Build();
    switch (nodes) {
    case 8: return Models.rolling.nodes.data();
    case 23: return Models.bungee.nodes.data();
    default: return nullptr;
    }
}

KwGcModel* BrumelModel(int id) {
    Models.Build();
    return id >= 0 && id < BmModelCount ? &Models.drawn[id].model : nullptr;
}

const KwObject* BrumelLand(int id) {
    Models.Build();
    return id >= 0 && id < BmLandCount ? &Models.land[id].node : nullptr;
}

KwObject* BrumelFallZone(int i) {
    Models.Build();
    return i >= 0 && i < 2 ? &Models.zones[i].node : nullptr;
}

TexList* BrumelTexListEntry() { return BmObjectListNamed(); }
KwTexList* BrumelTexList() { return BmObjectListNamed(); }
KwTexList* BrumelRainTexList() { return &RainList; }
KwTexList* BrumelTorchTexList() { return &TorchList; }
