// Stage 36's background display: the walker base's dressing over the static
// land, each piece only in the areas whose bits it carries: blinking wall
// panels, see-through light shafts, pulsing rings, the floor light under
// player 1, turbines, orb clusters and the colour-cycling light fans. The
// pieces are the program's own small coloured models, placed where the base
// has them; everything is a function of the frame counter, the area mask and
// the floor-light record.
#include "src/stg36_BastrelRusko/Stage36.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"
#include "src/stg35_BastrelVorbex/Stage35.h"

#include <algorithm>
#include <cmath>

// Draws the base's dressing as a function of the frame counter, the area mask and the floor
// light's record. Stage36BgDisplay reads the counter once and hands it to one function per kind of
// piece. Shows gates the pieces by area; only the turbines are drawn everywhere. The helpers place
// small shared box models between a matrix push and pop, and nothing but the models is kept from
// one frame to the next. A panel's mask decides both where it is seen and where it stands.
const std::uint32_t Stage36PanelMasks[46] = {
    0x2,   0x2,   0x2,   0x6,  0x6,  0x30,  0x20,  0x420, 0x460, 0x460, 0x460, 0xE,  0xE,  0x30,  0x460, 0x2,
    0x400, 0xE,   0xE,   0x440, 0x440, 0x900, 0x900, 0x1E, 0x1E,  0x1C,  0x18,  0xB00, 0xB00, 0x1E, 0x1C, 0xB00,
    0x300, 0xE,   0x1E,  0x1E,  0x18, 0x18,  0x30,  0x440, 0xC0,  0xC0,  0x900, 0x900, 0x300, 0x20};

namespace {

// A corner's index is made of bits: 1 for x1, 2 for y1, 4 for z1. Each face lists its four corners
// in zigzag order as a strip, all wound the same way, so exchanging two indices would turn that
// face round. The last argument is the distance from the origin to the farthest corner, not from
// the box's middle: for the shaft, sqrt(30² + 160² + 30²), about 166.
struct S36Box {
    CnkColourModel m;
    S36Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        m.Build({{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}},
                std::sqrt(std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1) + std::max(z0 * z0, z1 * z1)));
    }
};

struct S36Models {
    S36Box panel{-14.0f, -10.0f, -1.0f, 14.0f, 10.0f, 1.0f, 0xFFFFFFFFu};
    S36Box shaft{-30.0f, 0.0f, -30.0f, 30.0f, 160.0f, 30.0f, 0xFFFFFFFFu};
    S36Box ring{-24.0f, -2.0f, -24.0f, 24.0f, 2.0f, 24.0f, 0xFFFFFFFFu};
    S36Box blade{-2.0f, -16.0f, -2.0f, 2.0f, 16.0f, 2.0f, 0xFFFFFFFFu};
    S36Box orb{-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f, 0xFFFFFFFFu};
};
// Built at the first draw and then shared by all pieces. The boxes are white, so a piece's colour
// comes from the tint given with each draw; the turbine blades are drawn without one.
S36Models& Models() {
    static S36Models models;
    return models;
}

bool Shows(std::uint32_t bits) { return (Stage36Mask & bits) != 0; }

// The centre of each area (by bit index) where its panels stand.
constexpr KwVector AreaCentres[12] = {{0, 0, 0},           {0, 40, 50},          {0, 40, -250},
                                      {0, 40, -500},       {-600, 40, -600},     {-600, 40, -900},
                                      {-800, -560, -1200}, {-1500, -560, -1200}, {-2000, -1260, -1600},
                                      {-2000, -1260, -2400}, {-600, -560, -900}, {-1500, -1260, -1200}};
int LowestBit(std::uint32_t m) {
    for (int i = 1; i < 12; ++i)
        if (m & (1u << i)) return i;
    return 1;
}
// Panels of one area share a row along both of its walls, 40 apart.
KwVector PanelPlace(int i) {
    const int area = LowestBit(Stage36PanelMasks[i]);
    int rank = 0;
    for (int k = 0; k < i; ++k) rank += LowestBit(Stage36PanelMasks[k]) == area ? 1 : 0;
    const KwVector c = AreaCentres[area];
    const float side = rank % 2 == 0 ? -98.0f : 98.0f;
    return {c.x + side, c.y, c.z + 40.0f * static_cast<float>(rank / 2) - 60.0f};
}

// The panel textures' five frames as shades.
constexpr std::uint32_t PanelShades[5] = {0xFF283850u, 0xFF304868u, 0xFF385880u, 0xFF406898u, 0xFF4878B0u};

// The push and pop keep one piece's place from carrying over to the next. Yaw counts 65536 to a
// full turn, so 0x4000 is a quarter.
void At(const KwVector& at, std::int32_t yaw, KwModel* model, std::uint32_t tint, std::uint32_t blend = GlowBlendMode) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
    DrawChunkModelWithTint(model, tint, blend);
    kwPopMatrixStack();
}

void Panels(std::uint32_t f) {
    const std::uint32_t shade = PanelShades[Stage36PanelFrame(f)];
    for (int i = 0; i < 46; ++i)
        if (Shows(Stage36PanelMasks[i])) {
            const KwVector p = PanelPlace(i);
            // The box is thin along z, so a quarter turn lays it flat against its side wall; the
            // sign depends on which side of the area's centre it stands.
            At(p, p.x > AreaCentres[LowestBit(Stage36PanelMasks[i])].x ? -0x4000 : 0x4000, &Models().panel.m.model, shade,
               0x900u);
        }
}

// A shaft's shape motion of 16 frames: it breathes in height over them.
constexpr std::int32_t ShaftFrames = 16;

void Shaft(const KwVector& at, std::int32_t yaw, std::uint32_t f) {
    // The counter runs at half speed, so the motion takes 32 counter frames.
    const float frame = static_cast<float>(f % (2u * ShaftFrames)) * 0.5f;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
    // 0.3927 is about pi / 8, one full sine over 16 motion frames. The height factor runs from 0.8
    // to 1.0: it is 1.0 at counter frame 8 and 0.8 at 24. The model starts at y = 0, so the foot
    // stays in place.
    kwScaleCurrentMatrix(1.0f, 0.9f + 0.1f * std::sin(frame * 0.3927f), 1.0f);
    // Constant alpha 0.2.
    DrawChunkModelWithTint(&Models().shaft.m.model, 0x33C0E0FFu);
    kwPopMatrixStack();
}

void Shafts(std::uint32_t f) {
    if (Shows(0xE)) Shaft({0.0f, 0.0f, -250.2f}, 0, f);
    if (Shows(0x440)) Shaft({-720.0f, -608.0f, -1170.2f}, 0, f);
    if (Shows(0x900)) Shaft({-1740.2f, -1308.0f, -1540.0f}, 0x4000, f);
    if (Shows(0x200)) Shaft({-1991.76f, -1242.25f, -2084.41f}, 0, f);
    if (Shows(0x300)) {
        Shaft({-1991.76f, -1300.25f, -2441.41f}, 0, f);
        Shaft({-1992.0f, -1238.0f, -2645.0f}, 0, f);
    }
}

// Two rows of two rings each, growing and fading over a 40-frame cycle.
void Rings(const KwVector& at, std::int32_t yaw, std::uint32_t f) {
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            // The two rings of a row are half a cycle apart. At counter 20 the first has t = 0.5,
            // alpha 64 and scale 1.0, while the second starts again at alpha 128 and scale 0.5.
            const float t = static_cast<float>((f + 20u * k) % 40u) / 40.0f;
            const auto a = static_cast<std::uint32_t>(0x80 * (1.0f - t));
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y + 62.0f * i - 31.0f, at.z);
            if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
            kwScaleCurrentMatrix(0.5f + t, 1.0f, 0.5f + t);
            DrawChunkModelWithTint(&Models().ring.m.model, (a << 24) | 0x80C0FFu);
            kwPopMatrixStack();
        }
}

void PulsingRings(std::uint32_t f) {
    if (Shows(0xE)) Rings({0.0f, 0.0f, -150.0f}, 0, f);
    if (Shows(0x440)) Rings({-720.0f, -608.0f, -1070.0f}, 0, f);
    if (Shows(0x900)) Rings({-1640.0f, -1308.0f, -1540.0f}, 0x4000, f);
}

void FloorLight() {
    if (!Shows(0x54) || !Stage36Bg || !PlayerTaskWorks[0]) return;
    const Stage35Glow* g = Stage35GlowOf(Stage36Bg);
    // A record without a kind has no light to draw.
    if (!g || !g->kind) return;
    Stage35FloorGlowDraw(*g, Stage36Bg->work ? Stage36Bg->work->scale.x : 0.8f);
}

// The turbine chain: where each turbine stands, in the order of its sibling links.
constexpr KwVector Turbines[3] = {{-600.0f, 110.0f, -650.0f}, {-900.0f, -480.0f, -1250.0f}, {-1400.0f, -480.0f, -1250.0f}};
constexpr std::uint32_t TurbineFrames = 205;

void TurbineChain(float lift, std::uint32_t frame) {
    // The callers keep the frame below 205, so the product stays far inside 32 bits.
    const auto turn = static_cast<Angle>(static_cast<std::int32_t>(frame * 65536u / TurbineFrames));
    for (const KwVector& at : Turbines)
        for (int b = 0; b < 4; ++b) {
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y + lift, at.z);
            kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(turn + 0x4000 * b));
            // The step outward comes before the tilt, so it runs level along the blade's own
            // direction. The tilt then lays the 32-long blade along it, reaching from 2 behind the
            // hub to 30 in front.
            kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, 14.0f);
            kwRotateMatrixX(kwGetCurrentMatrix(), 0x4000);
            kwDrawChunkModel(&Models().blade.m.model);
            kwPopMatrixStack();
        }
}

void TurbineChains(std::uint32_t f) {
    TurbineChain(0.0f, f % TurbineFrames);
    // 51 of 205 frames put the lower set about a quarter turn ahead.
    TurbineChain(-28.0f, (f + 51u) % TurbineFrames);
}

// The orb sets' four nodes (around the cluster's place).
constexpr KwVector OrbSetA[4] = {{-20, 0, 0}, {20, 0, 0}, {0, 0, -20}, {0, 0, 20}};
constexpr KwVector OrbSetB[4] = {{-30, 0, -10}, {-10, 0, -10}, {10, 0, -10}, {30, 0, -10}};

void Orbs(const KwVector* set, const KwVector& at, std::uint32_t f) {
    const std::uint32_t t = f % 120u;
    for (int s = 0; s < 6; ++s) {
        // Also keeps d within 0 to 59, which the brightness below relies on to stay between 0 and
        // 255.
        if (!Stage36OrbLit(f, s)) continue;
        const std::int32_t d = static_cast<std::int32_t>(t) - 12 * s;
        // Rises over 15 frames and falls over the next 45: d = 7 gives 127, d = 14 and 15 both
        // give 255, and d = 59 gives 0. Alpha stays full, so the fade is in the colour alone.
        const std::uint32_t c = d < 15 ? static_cast<std::uint32_t>(255 * d / 14) : static_cast<std::uint32_t>(255 * (59 - d) / 44);
        const std::uint32_t tint = 0xFF000000u | (c << 16) | ((c * 3 / 4) << 8) | (c / 4);
        for (int twice = 0; twice < 2; ++twice)
            for (int n = 0; n < 4; ++n)
                At({at.x + set[n].x, at.y + set[n].y + 6.0f * s, at.z + set[n].z}, 0, &Models().orb.m.model, tint);
    }
}

void OrbClusters(std::uint32_t f) {
    if (Shows(0x2)) Orbs(OrbSetB, {0.0f, 803.8f, 0.0f}, f);
    if (Shows(0x6)) Orbs(OrbSetB, {0.0f, 46.0f, 0.0f}, f);
    if (Shows(0xC)) Orbs(OrbSetA, {-0.024f, 46.0f, -499.64f}, f);
    if (Shows(0x18)) Orbs(OrbSetA, {-250.0f, 46.0f, -500.0f}, f);
    if (Shows(0x900)) Orbs(OrbSetA, {-1990.0f, -1262.0f, -1540.0f}, f);
}

// Stage35LightFan gets no place of its own, so each fan is positioned through the current matrix.
void LightFans(std::uint32_t f) {
    if (Shows(0x38)) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -450.0f, -30.0f, -770.0f);
        Stage35LightFan(f, 90.0f, 3, true);
        kwPopMatrixStack();
    }
    if (Shows(0x440)) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -990.0f, -638.0f, -1270.0f);
        kwRotateMatrixY(kwGetCurrentMatrix(), -0x4000);
        Stage35LightFan(f, -180.0f, 4, true);
        kwPopMatrixStack();
    }
}

} // namespace

// Frames 0 to 15 give 0, 1, 2, 3, 4, 3, 2, 1, each twice: frame 10 halves to 5 and folds back to
// 3. The result must not pass 4, as it indexes the five panel shades.
std::uint32_t Stage36PanelFrame(std::uint32_t frame) {
    const std::uint32_t f = (frame >> 1) & 7u;
    return f > 4 ? 8 - f : f;
}

// Uses the same overlap test as the drawing, but on the mask given: 0x200 counts 5 panels and 0
// counts none.
int Stage36PanelsShown(std::uint32_t mask) {
    int n = 0;
    for (std::uint32_t m : Stage36PanelMasks) n += (m & mask) ? 1 : 0;
    return n;
}

std::uint32_t LightFanColour(float intensity, float degrees) {
    // The cast drops the fraction of a degree, so 45.9 is looked up as 45.
    return Stage35ColourWheel(intensity, static_cast<std::int32_t>(degrees));
}

// Each slot starts 12 frames after the one before and stays lit for 60. At frame 130 the cycle is
// at 10, so only slot 0 is lit. Slot 5 covers 60 to 119 and just fits; a further slot would be cut
// off by the wrap.
bool Stage36OrbLit(std::uint32_t frame, int slot) {
    const auto t = static_cast<std::int32_t>(frame % 120u);
    return t >= 12 * slot && t < 12 * slot + 60;
}

void Stage36BgDisplay(Task*) {
    const std::uint32_t f = ClockFrameCount;
    Panels(f);
    Shafts(f);
    PulsingRings(f);
    FloorLight();
    TurbineChains(f);
    OrbClusters(f);
    LightFans(f);
}
