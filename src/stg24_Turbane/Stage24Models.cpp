// Stage 24's program data: coloured-box models of the engine and its parts,
// the shots, pods, tanks, hatches, lamps and machines, the land nodes the
// engine, its core and the hatches register (basic models of one box), two
// sky domes and the object texture list.
#include "src/stg24_Turbane/Stage24.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <vector>

namespace {

struct TbBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Sizes follow the collision shapes and the engine's geometry.
constexpr TbBoxRow TbBoxRows[TbModelCount] = {
    {-60, -6, -120, 60, 6, 120, 0x505A68FFu},       // belt
    {-80, -90, -120, 60, 60, 120, 0x6A7486FFu},     // body
    {-12, -12, -12, 12, 12, 12, 0x8A94A0FFu},       // body piece (shakes)
    {-12, -12, -12, 12, 12, 12, 0x8A94A0FFu},       // body piece (shakes)
    {-20, -20, -20, 20, 20, 20, 0x7A8492FFu},       // body piece (still)
    {-50, -60, -60, 50, 60, 60, 0xC06030FFu},       // core
    {-14, -8, -40, 14, 8, 14, 0x505860FFu},         // turret
    {-5, -5, -5, 5, 5, 5, 0xFF4040FFu},             // eye
    {-20, -20, -20, 20, 20, 20, 0x707A88FFu},       // fragments 0..7
    {-18, -18, -18, 18, 18, 18, 0x6A7484FFu},
    {-22, -16, -22, 22, 16, 22, 0x747E8CFFu},
    {-16, -22, -16, 16, 22, 16, 0x687282FFu},
    {-20, -20, -20, 20, 20, 20, 0x707A88FFu},
    {-18, -18, -18, 18, 18, 18, 0x6A7484FFu},
    {-22, -16, -22, 22, 16, 22, 0x747E8CFFu},
    {-16, -22, -16, 16, 22, 16, 0x687282FFu},
    {-2, -2, -2, 2, 2, 2, 0xFFE060FFu},             // shot body
    {-3, -3, -3, 3, 3, 3, 0xFFA04080u},             // shot glow
    {-10, -8, -10, 10, 8, 10, 0x58606CFFu},         // pod
    {-25, 0, -25, 25, 14, 25, 0x606A74FFu},         // tank base
    {-18, 0, -18, 18, 10, 18, 0xFFFFFFFFu},         // tank top (tinted)
    {-2, -2, -2, 2, 2, 2, 0xC0C8D0FFu},             // fitting
    {-6, -6, -6, 6, 6, 6, 0x808890FFu},             // tank piece
    {-6, -40, -40, 6, 40, 40, 0x4A525CFFu},         // hatch frame
    {-3, -30, -30, 3, 30, 30, 0x6C7480FFu},         // hatch door
    {-2, -3, -3, 2, 3, 3, 0xFFFFFFFFu},             // hatch lamp (tinted)
    {-4, 0, -20, 4, 2, 20, 0x909AA8FFu},            // hatch flap
    {-2, -2, -20, 2, 2, 20, 0x60A0FFFFu},           // blue lamp
    {-3, -3, -3, 3, 3, 3, 0xFFFFFFFFu},             // orange lamp (tinted)
    {-30, 0, -30, 30, 20, 30, 0x586068FFu},         // machine base
    {-5, -5, -5, 5, 5, 5, 0xFFFFFFFFu},             // plunger (tinted)
    {-1, -1, -1, 1, 1, 1, 0xC0E0FF80u},             // air streak
};


struct TbModels {
    GcColourModel boxes[TbModelCount];
    CnkColourModel skies[2];
    KwObject skyNodes[2]{};
    LandBoxModel engine, core, hatch;
};

void SkyBuild(CnkColourModel& sky, float r, std::uint32_t argb) {
    std::vector<KwVector> points;
    constexpr int sides = 8;
    for (int i = 0; i <= sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / sides;
        points.push_back({r * std::cos(a), -r * 0.5f, r * std::sin(a)});
        points.push_back({r * std::cos(a), r * 0.7f, r * std::sin(a)});
    }
    std::vector<std::uint16_t> wall, back;
    for (int i = 0; i <= sides; ++i) {
        wall.insert(wall.end(), {static_cast<std::uint16_t>(2 * i), static_cast<std::uint16_t>(2 * i + 1)});
        back.insert(back.end(), {static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i)});
    }
    sky.Build(points, argb, {wall, back}, r);
}

TbModels& Models() {
    static TbModels* models = nullptr;
    if (models) return *models;
    static TbModels storage;
    models = &storage;
    for (int i = 0; i < TbModelCount; ++i) {
        const TbBoxRow& r = TbBoxRows[i];
        storage.boxes[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        storage.boxes[i].model.centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f, (r.z0 + r.z1) * 0.5f};
    }
    SkyBuild(storage.skies[0], 3000.0f, 0xFF101828u);
    SkyBuild(storage.skies[1], 3400.0f, 0xFF080C18u);
    for (int i = 0; i < 2; ++i) {
        storage.skyNodes[i].flags = 0x17u;
        storage.skyNodes[i].model = &storage.skies[i].model;
        storage.skyNodes[i].scale = {1.0f, 1.0f, 1.0f};
    }
    // The engine's deck: its body from the engine origin to the core's end.
    storage.engine.Build(150, -120, -140, 320, -40, 140);
    storage.core.Build(-50, -60, -60, 50, 60, 60);
    storage.hatch.Build(-6, -40, -40, 6, 40, 40);
    return storage;
}

// The fragment nodes: round the body, in the engine's frame (core at x 195.25).
constexpr KwVector TbFragmentNodes[8] = {{195.25f, -41.5f, 100.0f}, {195.25f, -41.5f, -100.0f}, {260.0f, 0.0f, 80.0f},
                                         {260.0f, 0.0f, -80.0f},    {230.0f, 40.0f, 0.0f},      {160.0f, -20.0f, 60.0f},
                                         {160.0f, -20.0f, -60.0f},  {280.0f, -60.0f, 0.0f}};

TexListEntry TbObjEntries[8] = {};
TexList TbObjList = {{TbObjEntries, 8}};

} // namespace

KwObject* TurbaneSky(int layer) { return &Models().skyNodes[layer ? 1 : 0]; }

KwGcModel* TurbaneModel(TurbaneModelId id) {
    return id >= 0 && id < TbModelCount ? &Models().boxes[id].model : nullptr;
}

KwTexList* TurbaneObjTexList() { return &TbObjList; }

KwVector TurbaneFragmentNode(int i) { return TbFragmentNodes[i & 7]; }

const KwObject* TurbaneEngineLand() { return &Models().engine.node; }
const KwObject* TurbaneCoreLand() { return &Models().core.node; }
const KwObject* TurbaneHatchLand() { return &Models().hatch.node; }

float TurbaneLandRadius(const KwObject* node) {
    const auto* m = node ? static_cast<const KwBasicModel*>(node->model) : nullptr;
    return m ? m->radius : 0.0f;
}
