// Stage 23's program data: coloured-box models of the base's objects (chunk
// models with coloured vertex blocks, so tinted copies can be drawn, and
// console-format models of the lit platforms), the land node templates, the
// fragment tables, the trees drawn with motions, the player motions and the
// sand falls with their texture-coordinate scrolls.
#include "src/stg23_Cloakrin/CloakrinInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/misc/Misc.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct CnBox {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t colour;  // ARGB for chunk models, RGBA for console-format ones
};

// Sizes follow the collision shapes and the land templates.
constexpr CnBox CnkBoxes[CnCnkCount] = {
    {-16, 0, -16, 16, 45, 16, 0xFF8C6C48u},        // scaffold frame, front look
    {-16, 0, -16, 16, 45, 16, 0xFF7C5C40u},        // side look
    {-14, 8, -14, 14, 40, 14, 0xFFC8B490u},        // scaffold mesh, front look
    {-14, 8, -14, 14, 40, 14, 0xFFB8A480u},        // side look
    {-6, -4, -6, 6, 4, 6, 0xFFC8B490u},            // seven scaffold fragments
    {-8, -2, -4, 8, 2, 4, 0xFFB8A480u},
    {-3, -7, -3, 3, 7, 3, 0xFF8C6C48u},
    {-5, -5, -5, 5, 5, 5, 0xFFC8B490u},
    {-9, -1, -6, 9, 1, 6, 0xFF7C5C40u},
    {-2, -9, -2, 2, 9, 2, 0xFF8C6C48u},
    {-4, -4, -7, 4, 4, 7, 0xFFB8A480u},
    {-25, 0, -25, 25, 50, 25, 0xFF9C8C78u},        // pillar block segment
    {-4, -4, -2, 4, 4, 2, 0xFF404040u},            // charge
    {-1.5f, 4, -1.5f, 1.5f, 7, 1.5f, 0xFFFFFFFFu}, // charge lamp
    {-1, -1, 0, 1, 1, 0.1f, 0xFFFFFFFFu},          // glow (unused shape: the glow is a rectangle)
    {-25, 0, -25, 25, 0.5f, 25, 0x60000000u},      // platform's ground shade
    {-10, 0, -10, 10, 50, 10, 0xFFA07848u},        // crate stand, two looks
    {-10, 0, -10, 10, 50, 10, 0xFF906838u},
    {-25, 0, -25, 25, 50, 25, 0xFFB09060u},        // crate, whole
    {-25, 0, -25, 25, 50, 25, 0xFF987850u},        // cracked
    {-25, 0, -25, 25, 50, 25, 0xFF806040u},        // cracked twice
    {-25, 0, -7, 25, 50, 7, 0xFFA89C88u},          // wall, whole
    {-25, 15, -7, 25, 50, 7, 0xFF908470u},         // cracked
    {-25, 15, -7, 25, 35, 7, 0xFF787060u},         // cracked twice
    {-25, 0, -7, 25, 15, 7, 0xFF988C78u},          // stump
    {-7, 0, -7, 7, 20, 7, 0xFFB06838u},            // pot, two looks
    {-7, 0, -7, 7, 20, 7, 0xFF985830u},
    {-10, 0, -10, 10, 0.5f, 10, 0xFF903030u},      // mat
    {-35, 0, -35, 35, 250, 35, 0xFFB4A890u},       // pillar (w = 1 draws it twice its size)
    {-165, 0, -5, 5, 40, 145, 0xFF8C7050u},        // corner
    {-25, 0, -5, 25, 40, 5, 0xFF8C7050u},          // fence panel, two looks
    {-25, 0, -5, 25, 40, 5, 0xFF7C6448u},
    {-8, 0, -8, 8, 20, 8, 0xFF507838u},            // weed, two looks
    {-10, 0, -10, 10, 15, 10, 0xFF608840u},
    {-1, 0, -1, 1, 70, 1, 0xFF705840u},            // flag pole
    {-1, 0, -1, 1, 45, 1, 0xFF705840u},            // bracket, two looks
    {-1, 0, -1, 1, 35, 1, 0xFF604830u},
    {0, 40, -0.5f, 40, 70, 0.5f, 0xFF2040C0u},     // flag cloth
    {-30, 0, -30, 30, 200, 30, 0xFF706050u},       // derrick tower
    {-100, 180, -6, 100, 200, 6, 0xFF504438u},     // derrick arm
    {-5, -5, -5, 5, 5, 5, 0xFFA08060u},            // generic fragment
    {-1000, 0, -1000, 1000, 900, -950, 0xFFB8946Cu},      // far model B1 (pyramid)
    {-20000, -3000, -20000, 20000, 9000, 20000, 0xFF9CB4C8u},  // B2: the sky over the low base
    {-20000, -3000, -20000, 20000, 9000, 20000, 0xFFA4B8C8u},  // B3: the sky over the terraces
};

constexpr CnBox GcBoxes[CnGcCount] = {
    {-25, -25, -25, 25, 25, 25, 0x8C8070FFu},      // turning cube
    {-25, 0, -25, 25, 30, 25, 0x9C8C70FFu},        // bobbing platforms: three heights, two looks
    {-25, 0, -25, 25, 50, 25, 0x9C8C70FFu},
    {-25, 0, -25, 25, 70, 25, 0x9C8C70FFu},
    {-25, 0, -25, 25, 30, 25, 0x8C7C64FFu},
    {-25, 0, -25, 25, 50, 25, 0x8C7C64FFu},
    {-25, 0, -25, 25, 70, 25, 0x8C7C64FFu},
    {-25, 0, -25, 25, 10, 25, 0xA09480FFu},        // fixed platforms, five heights
    {-25, 0, -25, 25, 60, 25, 0xA09480FFu},
    {-25, 0, -25, 25, 110, 25, 0xA09480FFu},
    {-25, 0, -25, 25, 160, 25, 0xA09480FFu},
    {-25, 0, -25, 25, 210, 25, 0xA09480FFu},
    {-75, 0, -75, 75, 50, 75, 0x8C8478FFu},        // pillar slab
};

constexpr CnBox LandBoxes[CnLandCount] = {
    {-25, -25, -25, 25, 25, 25, 0},
    {-25, 0, -25, 25, 30, 25, 0},
    {-25, 0, -25, 25, 50, 25, 0},
    {-25, 0, -25, 25, 70, 25, 0},
    {-75, 0, -75, 75, 50, 75, 0},
    {-25, 0, -5, 25, 50, 5, 0},
    {-20000, -810, -20000, 20000, -800, 20000, 0},  // the fall zones far below the base
};

std::vector<KwVector> BoxPoints(const CnBox& b) {
    std::vector<KwVector> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? b.x1 : b.x0, (i & 2) ? b.y1 : b.y0, (i & 4) ? b.z1 : b.z0});
    return p;
}

float BoxRadius(const CnBox& b) {
    float r = 0.0f;
    for (const KwVector& p : BoxPoints(b)) r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}

std::vector<std::vector<std::uint16_t>> BoxStrips() {
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                            {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    return strips;
}


// A sand fall or veil: a tall sheet whose texture chunk's number word sits at
// byte 14 of the polygon list (six one-word null chunks before it), and a
// scroll record over its four texture coordinates.
struct CnSheet {
    CnkTexQuadModel quad;
    std::vector<std::uint16_t> polygons;
    std::vector<std::int16_t> keys;
    UvAnim uv{};
    void Build(float width, float height, float depth, std::uint32_t speed) {
        quad.Build({{{-width * 0.5f, 0, depth}, {0, height, 0}, {width, 0, 0}, 1, 0}}, {0, height * 0.5f, depth},
                   std::hypot(width * 0.5f, height));
        polygons.assign(6, 0);
        polygons.insert(polygons.end(), quad.polygons.begin(), quad.polygons.end());
        quad.model.polygonList = polygons.data();
        quad.model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        const std::int16_t first = static_cast<std::int16_t>(quad.uvWords[0] + 6);
        keys = {1, 1, first, 4, 0, 0, 0, 255, 255, 0, 255, 255};
        uv = {2u, speed << 16, 1u, nullptr, keys.data(), nullptr, nullptr};
    }
};

struct CnTree {
    KwObject node{};
    void Set(void* model) {
        node.model = model;
        node.scale = {1.0f, 1.0f, 1.0f};
        node.flags = kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale;
    }
};

struct CnMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};

struct CnModels {
    CnkColourModel cnk[CnCnkCount];
    // The scaffold fragments as first built: each start tints from these.
    std::vector<std::uint32_t> fragmentColours[7];
    GcColourModel gc[CnGcCount];
    LandBoxModel land[CnLandCount];
    EfCrash3DPart fragments[CnFragmentsCount][11] = {};
    int fragmentCounts[CnFragmentsCount] = {7, 6, 3, 8, 11, 9, 5};
    CnSheet sand[5], veil[7];
    CnTree slab, collapse[2], oil, oilArm;
    CnMotionNode motionNodes[33] = {};
    // The slab rocks and settles where it landed; the stand topples onto its
    // side; the derrick's arm nods up and down.
    KwAngleKey slabKeys[5] = {{0, 0, 0, 0}, {15, 0x300, 0, 0}, {30, -0x200, 0, 0}, {45, 0x100, 0, 0}, {59, 0, 0, 0}};
    KwAngleKey collapseKeys[3] = {{0, 0, 0, 0}, {40, 0, 0, 0x1000}, {79, 0, 0, 0x4000}};
    KwAngleKey oilArmKeys[3] = {{0, 0, 0, -0x800}, {50, 0, 0, 0x800}, {99, 0, 0, -0x800}};
    CnMotionNode slabNodes[1] = {{slabKeys, 5, 0}};
    CnMotionNode collapseNodes[1] = {{collapseKeys, 3, 0}};
    CnMotionNode oilNodes[2] = {{nullptr, 0, 0}, {oilArmKeys, 3, 0}};
    KwMotion slabMotion{slabNodes, 60, kKwMotionAngles, 1, 1};
    KwMotion collapseMotion{collapseNodes, 80, kKwMotionAngles, 1, 1};
    KwMotion oilMotion{oilNodes, 100, kKwMotionAngles, 1, 2};
    KwMotion oilShape{motionNodes, 100, kKwMotionAngles, 1, 2};
    KwMotion playerMotions[2] = {{motionNodes, 16, kKwMotionAngles, 1, 33}, {motionNodes, 63, kKwMotionAngles, 1, 33}};
};

CnModels& Models() {
    static CnModels* models = nullptr;
    if (models) return *models;
    static CnModels storage;
    models = &storage;
    const auto strips = BoxStrips();
    for (int i = 0; i < CnCnkCount; ++i) storage.cnk[i].Build(BoxPoints(CnkBoxes[i]), CnkBoxes[i].colour, strips, BoxRadius(CnkBoxes[i]));
    for (int i = 0; i < 7; ++i) storage.fragmentColours[i] = storage.cnk[CnCnkFragment0 + i].vertices;
    for (int i = 0; i < CnGcCount; ++i) {
        const CnBox& b = GcBoxes[i];
        storage.gc[i].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.colour);
    }
    for (int i = 0; i < CnLandCount; ++i) {
        const auto& b = LandBoxes[i];
        storage.land[i].Build(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, BoxRadius(b));
    }
    for (int t = 0; t < CnFragmentsCount; ++t)
        for (int i = 0; i < 11; ++i) {
            KwModel* m = t == CnFragmentsDai ? &storage.cnk[CnCnkFragment0 + i % 7].model : &storage.cnk[CnCnkPiece].model;
            storage.fragments[t][i] = {nullptr, m,
                                       {static_cast<float>(i % 3 - 1) * 8.0f, static_cast<float>(i) * 5.0f,
                                        static_cast<float>(i % 2) * 6.0f - 3.0f},
                                       {0, static_cast<Angle>(i * 0x2400), 0}};
        }
    // The veils: the dust cloud at the foot of each fall.
    for (int i = 0; i < 5; ++i) storage.sand[i].Build(i < 3 ? 120.0f : 300.0f, i < 3 ? 380.0f : 200.0f, 0.0f, 0);
    for (int i = 0; i < 7; ++i) storage.veil[i].Build(i < 5 ? 180.0f : 400.0f, 60.0f, 5.0f, 3);
    for (int i = 0; i < 5; ++i) storage.sand[i].uv.period = static_cast<std::uint32_t>(0xFFFF - 3) << 16;
    storage.slab.Set(&storage.gc[CnGcSlab].model);
    storage.slab.node.flags = kKwObjectNoTranslate | kKwObjectNoScale;
    storage.collapse[0].Set(&storage.cnk[CnCnkStaff0].model);
    storage.collapse[1].Set(&storage.cnk[CnCnkStaff1].model);
    storage.collapse[0].node.scale = storage.collapse[1].node.scale = {1.0f, 0.3f, 1.0f};
    storage.collapse[0].node.flags = storage.collapse[1].node.flags = kKwObjectNoTranslate;
    storage.oil.Set(&storage.cnk[CnCnkOilBody].model);
    storage.oilArm.Set(&storage.cnk[CnCnkOilArm].model);
    storage.oil.node.child = &storage.oilArm.node;
    storage.oilArm.node.flags = kKwObjectNoTranslate | kKwObjectNoScale;
    return storage;
}

} // namespace

KwModel* CloakrinCnk(CnCnkId id) { return id >= 0 && id < CnCnkCount ? &Models().cnk[id].model : nullptr; }

KwGcModel* CloakrinGc(CnGcId id) { return id >= 0 && id < CnGcCount ? &Models().gc[id].model : nullptr; }

const KwObject* CloakrinLand(CnLandId id) { return id >= 0 && id < CnLandCount ? &Models().land[id].node : nullptr; }

const KwObject* CloakrinWallLand() { return CloakrinLand(CnLandWall); }

const EfCrash3DPart* CloakrinWallFragments(int* count) { return CloakrinFragments(CnFragmentsWall, count); }

const EfCrash3DPart* CloakrinFragments(CnFragmentsId id, int* count) {
    if (id < 0 || id >= CnFragmentsCount) {
        if (count) *count = 0;
        return nullptr;
    }
    CnModels& m = Models();
    // A count never runs past the rows its table holds.
    if (count) *count = std::min(m.fragmentCounts[id], 11);
    return m.fragments[id];
}

KwObject* CloakrinSlabTree() { return &Models().slab.node; }
KwObject* CloakrinCollapseTree(int variant) { return &Models().collapse[variant & 1].node; }
KwObject* CloakrinOilTree() { return &Models().oil.node; }
KwMotion* CloakrinSlabMotion() { return &Models().slabMotion; }
KwMotion* CloakrinCollapseMotion() { return &Models().collapseMotion; }
KwMotion* CloakrinOilMotion() { return &Models().oilMotion; }
KwMotion* CloakrinOilShape() { return &Models().oilShape; }
KwMotion* CloakrinPlayerMotion(int i) { return &Models().playerMotions[i & 1]; }

KwModel* CloakrinSand(int i) { return i >= 0 && i < 5 ? &Models().sand[i].quad.model : nullptr; }
KwModel* CloakrinVeil(int i) { return i >= 0 && i < 7 ? &Models().veil[i].quad.model : nullptr; }
const UvAnim* CloakrinSandUv(int i) { return i >= 0 && i < 5 ? &Models().sand[i].uv : nullptr; }
const UvAnim* CloakrinVeilUv(int i) { return i >= 0 && i < 7 ? &Models().veil[i].uv : nullptr; }

void CloakrinFragmentsRetint() {
    CnModels& m = Models();
    for (int i = 0; i < 7; ++i) {
        CnkColourModel& model = m.cnk[CnCnkFragment0 + i];
        // From the colours as first built: every start leaves the same tint.
        model.vertices = m.fragmentColours[i];
        model.model.vertexList = model.vertices.data();
        CnkModelTintInPlace(&model.model);
    }
}
