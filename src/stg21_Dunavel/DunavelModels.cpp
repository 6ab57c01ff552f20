// Stage 21's program data: coloured-box models of the ruin's objects (chunk
// models with coloured vertex blocks, so tinted copies can be drawn, and
// console-format models of the lit pieces), the land node templates of the
// pillar, platforms and turntable, and the fragment trees.
#include "src/stg21_Dunavel/DunavelInternal.h"
#include "src/stg21_Dunavel/DunavelShared.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct DnBox {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t argb;
};

// Sizes follow the collision shapes and the land nodes.
constexpr DnBox CnkBoxes[DnCnkCount] = {
    {-4, 0, -4, 4, 14, 4, 0xFFC03020u},          // dynamite body
    {-1.5f, 14, -1.5f, 1.5f, 17, 1.5f, 0xFFFFFFFFu},  // dynamite lamp
    {-15, 0, -15, 15, 70, 15, 0xFF9C8460u},      // stand segment, variant 0
    {-15, 0, -15, 15, 70, 15, 0xFF8C7C6Cu},      // variant 1
    {-16, 30, -16, 16, 55, 16, 0xFFFFFFFFu},     // tinted part, variant 0
    {-16, 30, -16, 16, 55, 16, 0xFFF0F0F0u},     // variant 1
    {-15, 0, -15, 15, 15, 15, 0xFF9C8460u},      // broken segment, variant 0
    {-15, 0, -15, 15, 15, 15, 0xFF8C7C6Cu},      // variant 1
    {-22, 0, -22, 22, 0.5f, 22, 0x60000000u},    // the stand's ground shade
    {-5, -5, -5, 5, 5, 5, 0xFFB09070u},          // fragments
    {-7, -3, -4, 7, 3, 4, 0xFFA08060u},
    {-3, -6, -3, 3, 6, 3, 0xFF907050u},
    {-10, -10, -10, 10, 10, 10, 0xFFB0A890u},    // pillar chunks, group A
    {-12, -6, -8, 12, 6, 8, 0xFFA8A088u},
    {-6, -12, -6, 6, 12, 6, 0xFFB8B098u},
    {-8, -8, -8, 8, 8, 8, 0xFF989080u},          // group B
    {-9, -5, -7, 9, 5, 7, 0xFF908878u},
    {-5, 0, -5, 5, 15, 5, 0xFFB06838u},          // pot
    {-10, 0, -10, 10, 30, 10, 0xFF806040u},      // box
    {-10, 0, -10, 10, 15, 10, 0xFF705438u},      // broken box
    {-20, 0, -20, 20, 36, 20, 0xFF505058u},      // FIRE2 stand
    {-7.5f, 0, -7.5f, 7.5f, 30, 7.5f, 0xFF605850u},  // FIRE3 stand
    {-7, 0, -7, 7, 6, 7, 0xFF706050u},           // FIRE4 bowl
    {-6, 0, 0, 6, 5, 6, 0xFF605448u},            // WALL FIRE bowl
    {-6, 0, -6, 6, 16, 6, 0xFFFF9030u},          // FIRE2 flame
    {-6, 0, -6, 6, 20, 6, 0xFFFFA040u},          // shared flame
    {-10, -300, -10, 10, 0, 10, 0xFFFFF0C0u},    // light shaft
    {-25, 0, -25, 25, 300, 25, 0xFF6C5C4Cu},     // chimney
    {-30, 0, -30, 30, 60, 30, 0xFFFF8020u},      // burst
    {-50, 0, -50, 50, 0.5f, 50, 0x60000000u},    // platform ground shade
    {-10, 0, -10, 10, 30, 10, 0xFFFFA040u},      // turntable fire
    {-30, 0, -30, 30, 300, 30, 0xFFA89878u},     // tall pillar
    {-25, 0, -5, 25, 40, 5, 0xFF8C7050u},        // fence segment, variant 0
    {-25, 0, -5, 25, 40, 5, 0xFF7C6448u},        // variant 1
    {-165, 0, -5, 5, 40, 145, 0xFF8C7050u},      // corner
    {-15, 0, -15, 15, 160, 15, 0xFFB0A080u},     // column
    {-14, 0, -100, 14, 155, 100, 0xFFA89878u},   // gate
    {-25, 0, -50, 25, 80, 50, 0xFF908070u},      // tomb
    {-10, 0, -10, 10, 100, 10, 0xFF988870u},     // flag pedestal
    {-1, 0, -1, 1, 120, 1, 0xFF705840u},         // flag pole
    {-1, 0, -1, 1, 80, 1, 0xFF705840u},          // pole, HATA2 variant 0
    {-1, 0, -1, 1, 60, 1, 0xFF604830u},          // variant 1
    {0, 80, -0.5f, 50, 120, 0.5f, 0xFFC02020u},  // flag cloth
    {-20000, -3000, -20000, 20000, 9000, 20000, 0xFF0A0A24u},  // sky
    {-800, 0, -800, 800, 900, 800, 0xFF806840u},               // pyramid 1
    {-600, 0, -600, 600, 700, 600, 0xFF705C38u},               // pyramid 2
    {-600, -600, -10, 600, 600, 10, 0xFFF0E8C0u},              // moon
    {-1530, 0, -1205, -1470, 400, -1195, 0xFFC0A068u},         // sand fall, off the ruin's edge
    {-1800, 60, -1600, -1400, 62, -1200, 0xFFB09070u},         // dust layer, over the dunes
    {-5, -5, -5, 5, 5, 5, 0xFFFF8020u},                        // explosion shell (made a sphere below)
};

struct DnGcBox {
    DnBox box;
};
constexpr DnBox GcBoxes[DnGcCount] = {
    {-16, 0, -16, 16, 340, 16, 0xB0A088FFu},   // standing pillar (RGBA)
    {-16, 0, -16, 16, 25, 16, 0xA09078FFu},    // stump
    {-16, 25, -16, 16, 340, 16, 0xB8A890FFu},  // upper piece
    {-50, -10, -50, 50, 0, 50, 0x9C8C6CFFu},   // platforms: three shapes, two looks
    {-60, -10, -30, 60, 0, 30, 0x9C8C6CFFu},
    {-40, -10, -40, 40, 0, 40, 0x9C8C6CFFu},
    {-50, -10, -50, 50, 0, 50, 0x8C7C64FFu},
    {-60, -10, -30, 60, 0, 30, 0x8C7C64FFu},
    {-40, -10, -40, 40, 0, 40, 0x8C7C64FFu},
    {-150, 0, -20, 150, 20, 20, 0x907858FFu},  // turntable arm
};

// Land nodes: one box each, seen from both sides.
constexpr DnBox LandBoxes[DnLandCount] = {
    {-16, 0, -16, 16, 340, 16, 0},       // standing pillar
    {-16, 0, -340, 16, 32, 0, 0},        // fallen pillar: lying toward -z
    {-50, -10, -50, 50, 0, 50, 0},       // platforms
    {-60, -10, -30, 60, 0, 30, 0},
    {-40, -10, -40, 40, 0, 40, 0},
    {-150, 0, -20, 150, 20, 20, 0},      // turntable arms
    {-20, 0, -150, 20, 20, 150, 0},
    {-30, 0, -30, 30, 300, 30, 0},       // tall pillar
    {-20000, -600, -20000, 20000, -590, 20000, 0},  // the fall zone far below the ruin
};

std::vector<KwVector> BoxPoints(const DnBox& b) {
    std::vector<KwVector> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? b.x1 : b.x0, (i & 2) ? b.y1 : b.y0, (i & 4) ? b.z1 : b.z0});
    return p;
}

float BoxRadius(const DnBox& b) {
    float r = 0.0f;
    for (const KwVector& p : BoxPoints(b)) r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}


struct DnModels {
    CnkColourModel cnk[DnCnkCount];
    GcColourModel gc[DnGcCount];
    LandBoxModel land[DnLandCount];
    // The stand fragments drawn tinted: copies of the fragment models.
    CnkColourModel tintedFragments[3];
    EfCrash3DPart dai[7] = {};
    EfCrash3DPart tsubo[5] = {};
    EfCrash3DPart hako[4] = {};
    bool tinted = false;
};

DnModels& Models() {
    static DnModels* models = nullptr;
    if (models) return *models;
    static DnModels storage;
    models = &storage;
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                            {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    for (int i = 0; i < DnCnkCount; ++i) {
        const DnBox& b = CnkBoxes[i];
        storage.cnk[i].Build(BoxPoints(b), b.argb, strips, BoxRadius(b));
    }
    // The explosion shell: a ball of radius 5, eight bands of twelve.
    {
        std::vector<KwVector> points;
        constexpr int bands = 8, sides = 12;
        for (int j = 0; j <= bands; ++j)
            for (int i = 0; i <= sides; ++i) {
                const float v = 3.14159265f * static_cast<float>(j) / bands;
                const float u = 6.2831853f * static_cast<float>(i) / sides;
                points.push_back({5.0f * std::sin(v) * std::cos(u), 5.0f * std::cos(v), 5.0f * std::sin(v) * std::sin(u)});
            }
        std::vector<std::vector<std::uint16_t>> ball;
        for (int j = 0; j < bands; ++j) {
            std::vector<std::uint16_t> strip, back;
            for (int i = 0; i <= sides; ++i) {
                const auto a = static_cast<std::uint16_t>(j * (sides + 1) + i);
                const auto b = static_cast<std::uint16_t>(a + sides + 1);
                strip.insert(strip.end(), {a, b});
                back.insert(back.end(), {b, a});
            }
            ball.push_back(strip);
            ball.push_back(back);
        }
        storage.cnk[DnCnkShell].Build(points, CnkBoxes[DnCnkShell].argb, ball, 5.0f);
    }
    for (int i = 0; i < DnGcCount; ++i) {
        const DnBox& b = GcBoxes[i];
        storage.gc[i].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.argb);
    }
    for (int i = 0; i < DnLandCount; ++i) {
        const auto& b = LandBoxes[i];
        storage.land[i].Build(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, BoxRadius(b));
    }
    for (int i = 0; i < 3; ++i) {
        const DnBox& b = CnkBoxes[DnCnkFragment0 + i];
        storage.tintedFragments[i].Build(BoxPoints(b), b.argb, strips, BoxRadius(b));
    }
    for (int i = 0; i < 7; ++i)
        storage.dai[i] = {nullptr, &storage.tintedFragments[i % 3].model,
                          {static_cast<float>((i % 3) - 1) * 8.0f, static_cast<float>(i) * 8.0f, static_cast<float>((i % 2) * 6 - 3)},
                          {0, static_cast<Angle>(i * 0x2400), 0}};
    for (int i = 0; i < 5; ++i)
        storage.tsubo[i] = {nullptr, &storage.cnk[DnCnkFragment0 + i % 3].model,
                            {static_cast<float>(i % 2) * 3.0f - 1.5f, static_cast<float>(i) * 3.0f, 0.0f},
                            {0, static_cast<Angle>(i * 0x3000), 0}};
    for (int i = 0; i < 4; ++i)
        storage.hako[i] = {nullptr, &storage.cnk[DnCnkFragment0 + i % 3].model,
                           {static_cast<float>(i % 2) * 10.0f - 5.0f, static_cast<float>(i / 2) * 14.0f + 4.0f, 0.0f},
                           {0, static_cast<Angle>(i * 0x4000), 0}};
    return storage;
}

} // namespace

KwModel* DunavelCnk(DnCnkId id) { return id >= 0 && id < DnCnkCount ? &Models().cnk[id].model : nullptr; }

KwGcModel* DunavelGc(DnGcId id) { return id >= 0 && id < DnGcCount ? &Models().gc[id].model : nullptr; }

const KwObject* DunavelLand(DnLandId id) { return id >= 0 && id < DnLandCount ? &Models().land[id].node : nullptr; }

const EfCrash3DPart* DunavelFragments(int which, int* count) {
    DnModels& m = Models();
    switch (which) {
    case DnFragmentsDai:
        if (count) *count = 7;
        return m.dai;
    case DnFragmentsTsubo:
        if (count) *count = 5;
        return m.tsubo;
    default:
        if (count) *count = 4;
        return m.hako;
    }
}

void DunavelModelsTint() {
    DnModels& m = Models();
    // Tinted once per run: a second start keeps the colours of the first.
    if (m.tinted) return;
    m.tinted = true;
    for (CnkColourModel& model : m.tintedFragments) {
        std::uint32_t* block = model.vertices.data();
        const std::uint32_t n = block[1] >> 16;
        for (std::uint32_t i = 0; i < n; ++i) block[2 + 4 * i + 3] = ColorMul(block[2 + 4 * i + 3], DunavelFragmentTint);
    }
}

// The stage's two player motions: one key over 33 nodes that hold their pose.
namespace {
struct DnMotionNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
DnMotionNode DnMotionNodes[33] = {};
KwMotion DnMotions[2] = {{DnMotionNodes, 2, kKwMotionAngles, 1, 33}, {DnMotionNodes, 2, kKwMotionAngles, 1, 33}};
} // namespace

KwMotion* DunavelMotion(int i) { return &DnMotions[i & 1]; }

KwModel* AshibaShadeModel() { return DunavelCnk(DnCnkAshibaShade); }
KwModel* LightShaftModel() { return DunavelCnk(DnCnkLightShaft); }
