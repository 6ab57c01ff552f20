// Stage 27's program data: coloured-box models of the steps, panels and
// capsule bombs, the steps' land nodes (basic models of 16 points: a deck and
// a keel), the dark sky dome and the object texture list.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/StepPlatform.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

struct DfBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Sizes follow the collision shapes and the land nodes.
constexpr DfBoxRow DfBoxRows[DfModelCount] = {
    {-21, -18, -21, 21, 0, 21, 0x586070FFu},         // step body
    {-17, -1, -17, 17, 0.5f, 17, 0x60D0FFFFu},       // step glow strip
    {-17, -10, -17, 17, 0, 17, 0x606878FFu},         // last step body
    {-13, -1, -13, 13, 0.5f, 13, 0xFFC040FFu},       // last step glow
    {-1.5f, 0, -15, 1.5f, 14, 15, 0x8890A8FFu},      // carry panel
    {-5, -15, -5, 5, 15, 5, 0xE04030FFu},            // capsule
    {-5.5f, 0, -5.5f, 5.5f, 9.5f, 5.5f, 0xD0D0D8FFu}, // shell, upper half
    {-5.5f, -9.5f, -5.5f, 5.5f, 0, 5.5f, 0xD0D0D8FFu}, // shell, lower half
    {-2, -2, -2, 2, 2, 2, 0xA0A0A8FFu},              // fragment
    {-1.5f, -1.5f, -3, 1.5f, 1.5f, 3, 0x707078FFu},  // fragment, long
    {-9, -4, -9, 9, 4, 9, 0x404858FFu},              // tube top
    {-9, -4, -9, 9, 4, 9, 0x404858FFu},              // tube bottom
    {-30, 0, -4, 30, 60, 4, 0x707C90FFu},            // door, left panel
    {-40, 0, -4, 40, 60, 4, 0x7C8898FFu},            // door, right panel
    {-4, -3, -2, 4, 3, 2, 0x909090FFu},              // door bolt
    {-2, -2, -1, 2, 2, 1, 0xFFFFFFFFu},              // door lamp (tinted)
    {-100, 0, -4, 100, 6, 4, 0x505868FFu},           // door bottom piece
    {-80, 0, -4, 60, 60, 4, 0x707C90FFu},            // closed door (far)
    {-85, -50, -50, 85, 50, 50, 0x6A5040FFu},        // container (turning about x)
    {-4, -4, -3, 4, 4, 0, 0x303038FFu},              // lamp housing
    {-3, -3, 0, 3, 3, 2, 0xFFFFFFFFu},               // red lamp (tinted)
    {-5, -5, -5, 5, 5, 5, 0x484850FFu},              // camera body and mount
    {-6, -4, -5, 6, 4, 5, 0x909098FFu},              // CAMV head
    {-5, -4, -6, 5, 4, 6, 0x98A0A0FFu},              // CAMH head
    {-1.5f, -1.5f, -1, 1.5f, 1.5f, 1, 0xFFFFFFFFu},  // camera lamp (tinted)
    {-40, 0, -40, 40, 4, 40, 0x404858FFu},           // decoration 0: a slab
    {-30, 60, -40, 0, 90, 40, 0x606870FFu},          // decoration 1: a solid block
    {-10, 0, -10, 10, 120, 10, 0x505060FFu},         // decoration 2: a pillar
    {-20, 0, -2, 20, 6, 2, 0x80E0FFFFu},             // decoration 3: a glowing bar
    {-6, 0, -6, 6, 30, 6, 0x80E0FFFFu},              // decoration 4: a glowing post
    {-30, 0, -30, 30, 1, 30, 0x80E0FFFFu},           // decoration 5: a glowing plate
    {-40, -4, -160, 40, 0, 160, 0x605850FFu},        // bridge deck
    {-42, 0, -160, -38, 3, 160, 0x70D0FFFFu},        // bridge glow rail
    {-45, -8, -45, 45, 0, 45, 0x68605AFFu},          // stage 24's wide step
    {-30, 0, -4, 30, 60, 4, 0x707C90FFu},            // door, left panel seen through
    {-40, 0, -4, 40, 60, 4, 0x7C8898FFu},            // door, right panel seen through
};

// A land node of two boxes (deck and keel): 16 points, six faces each seen from both sides.
struct DfLandNode {
    KwVector points[16];
    std::uint16_t indices[48];
    KwBasicMeshSet meshSet{};
    KwBasicMaterial material{};
    KwBasicModel land{};
    KwObject node{};
    void Build(const DfBoxRow& deck, const DfBoxRow& keel, KwVector centre, float radius) {
        const DfBoxRow* boxes[2] = {&deck, &keel};
        const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
        for (int b = 0; b < 2; ++b) {
            const DfBoxRow& r = *boxes[b];
            for (int i = 0; i < 8; ++i)
                points[8 * b + i] = {(i & 1) ? r.x1 : r.x0, (i & 2) ? r.y1 : r.y0, (i & 4) ? r.z1 : r.z0};
            for (int i = 0; i < 24; ++i) indices[24 * b + i] = static_cast<std::uint16_t>(faces[i] + 8 * b);
        }
        meshSet = {kKwBasicQuads, 12, indices, nullptr, nullptr, nullptr, nullptr, 48};
        material = {0, 0, 0, 0, kKwBasicDoubleSided};
        land = {points, nullptr, 16, &meshSet, &material, 1, 1, centre, radius};
        node.flags = 0x17u;
        node.model = &land;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

struct DfModels {
    GcColourModel boxes[DfModelCount];
    DfLandNode lands[StepFamilyCount];
    DfLandNode bridge;
    DfLandNode rails[2][2];  // [parent 5 above the deck or on it][side]
    CnkColourModel sky;
    KwObject skyNode{};
};

DfModels& Models() {
    static DfModels* models = nullptr;
    if (models) return *models;
    static DfModels storage;
    models = &storage;
    for (int i = 0; i < DfModelCount; ++i) {
        const DfBoxRow& r = DfBoxRows[i];
        if (i == DfShutterLeftGlass || i == DfShutterRightGlass)
            storage.boxes[i].GlassBox(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        else
            storage.boxes[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        storage.boxes[i].model.centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f, (r.z0 + r.z1) * 0.5f};
    }
    // Radius + 15 = 47.66 for the narrow steps, 80.19 for stage 24's wide
    // one: the size class of 2 for all.
    for (const StepFamily f : {StepFamilyStep, StepFamilyTbStep})
        storage.lands[f].Build({-21, -6, -21, 21, 0, 21, 0}, {-12, -18, -12, 12, -6, 12, 0}, {0, -9, 0}, 32.66f);
    for (const StepFamily f : {StepFamilyLastStep, StepFamilyTbLastStep})
        storage.lands[f].Build({-17, -4, -17, 17, 0, 17, 0}, {-12, -10, -12, 12, -4, 12, 0}, {0, -5, 0}, 32.66f);
    storage.lands[StepFamilyTbStepB].Build({-45, -3, -45, 45, 0, 45, 0}, {-30, -8, -30, 30, -3, 30, 0}, {0, -3, 0},
                                           65.19f);
    storage.bridge.Build({-40, -4, -160, 40, 0, 160, 0}, {-20, -10, -160, 20, -4, 160, 0}, {0, -3, 0}, 165.0f);
    for (int a = 0; a < 2; ++a)
        for (int side = 0; side < 2; ++side) {
            const float y = a == 0 ? -5.0f : 0.0f, x = side == 0 ? -42.0f : 38.0f;
            storage.rails[a][side].Build({x, y + 4, -160, x + 4, y + 8, 160, 0}, {x, y, -160, x + 4, y + 4, 160, 0},
                                         {x + 2, y + 4, 0}, 161.0f);
        }
    // The sky: a dark dome of eight walls and a lid round the camera.
    std::vector<KwVector> points;
    constexpr int sides = 8;
    for (int i = 0; i <= sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / sides;
        points.push_back({3500.0f * std::cos(a), -1500.0f, 3500.0f * std::sin(a)});
        points.push_back({3500.0f * std::cos(a), 2500.0f, 3500.0f * std::sin(a)});
    }
    std::vector<std::uint16_t> wall, back;
    for (int i = 0; i <= sides; ++i) {
        wall.insert(wall.end(), {static_cast<std::uint16_t>(2 * i), static_cast<std::uint16_t>(2 * i + 1)});
        back.insert(back.end(), {static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i)});
    }
    storage.sky.Build(points, 0xFF0C1020u, {wall, back}, 3500.0f);
    storage.skyNode.flags = 0x16u;
    storage.skyNode.model = &storage.sky.model;
    storage.skyNode.position = {0.0f, -886.5f, 0.0f};
    storage.skyNode.scale = {1.0f, 1.0f, 1.0f};
    return storage;
}

TexListEntry DfObjEntries[24] = {};
TexList DfObjList = {{DfObjEntries, 24}};

} // namespace

KwGcModel* DriftelModel(DriftelModelId id) {
    return id >= 0 && id < DfModelCount ? &Models().boxes[id].model : nullptr;
}

KwTexList* DriftelObjTexList() { return &DfObjList; }

KwObject* DriftelSky() { return &Models().skyNode; }

const KwObject* StepLandNode(StepFamily family) {
    return family >= 0 && family < StepFamilyCount ? &Models().lands[family].node : nullptr;
}

const KwObject* DriftelBridgeLand() { return &Models().bridge.node; }
const KwObject* DriftelBridgeRail(int side, float above) {
    return side >= 0 && side < 2 ? &Models().rails[above > 0.0f ? 0 : 1][side].node : nullptr;
}
float DriftelBridgeLandRadius() { return Models().bridge.land.radius; }

float StepLandRadius(StepFamily family) {
    return family >= 0 && family < StepFamilyCount ? Models().lands[family].land.radius : 0.0f;
}
