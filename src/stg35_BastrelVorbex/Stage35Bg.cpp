// Stage 35's background display: the machine base's moving decoration, each
// layer only in the areas whose bits it carries: machine panels, poison pools,
// the disc shaft, energy arcs and waves, the lamp half rings lit by travelling
// light rings, red squares, guide lights and the glow disc under player 1.
// Everything is a function of the frame counter, the area mask and the glow
// record; the display keeps no state. The pieces are the program's own small
// coloured models, placed where the machine base has them.
#include "src/stg35_BastrelVorbex/Stage35.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/Misc.h"

#include <algorithm>
#include <cmath>

namespace {

// A box of coloured points (kind 35), so that a glow draw can tint it.
struct S35Box {
    CnkColourModel m;
    S35Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        // Corner i takes its x from bit 0, its y from bit 1 and its z from bit 2, which is how the
        // six face strips are indexed. The radius is measured from the model's origin, not the
        // box's centre, so an offset box is still enclosed: the lamp gets sqrt(36 + 1024 + 15376),
        // about 128.
        m.Build({{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}},
                std::sqrt(std::max({x0 * x0, x1 * x1}) + std::max({y0 * y0, y1 * y1}) + std::max({z0 * z0, z1 * z1})));
    }
};

struct S35Models {
    S35Box pool{-40.0f, -0.5f, -40.0f, 40.0f, 0.5f, 40.0f, 0xFF60E060u};
    // The box lies off centre in z, so turning it about Y carries it round the shaft instead of
    // spinning it on the spot.
    S35Box disc{-60.0f, -3.0f, -60.0f, 60.0f, 3.0f, -40.0f, 0xFF8090B0u};
    S35Box arc{-70.0f, -2.0f, -1.0f, 70.0f, 2.0f, 1.0f, 0xFFFFFFFFu};
    S35Box wave{-70.0f, -1.0f, -1.5f, 70.0f, 1.0f, 1.5f, 0xFF80C0FFu};
    // The lamp, its ring and its panel stand 120 out along +z from the ring's centre.
    S35Box lamp{-6.0f, 20.0f, 116.0f, 6.0f, 32.0f, 124.0f, 0xFFFFFFFFu};
    S35Box ring{-10.0f, -10.0f, 110.0f, 10.0f, 10.0f, 112.0f, 0xFFFFFFFFu};
    S35Box lampPanel{-9.0f, -25.0f, 126.0f, 9.0f, 60.0f, 128.0f, 0xFFFFFFFFu};
    S35Box square{-4.0f, -4.0f, -0.5f, 4.0f, 4.0f, 0.5f, 0xFFFFFFFFu};
    S35Box dot{-1.5f, -1.5f, -0.5f, 1.5f, 1.5f, 0.5f, 0xFFFFFFFFu};
};
// The boxes are built on the first call and shared by every later draw. Colour changes go through
// the draw's tint, so the models themselves stay as built.
S35Models& Models() {
    static S35Models models;
    return models;
}

std::uint32_t Mask() { return Stage35Mask; }
bool Shows(std::uint32_t bits) { return (Mask() & bits) != 0; }

// The thirteen poison frames as colours.
std::uint32_t PoisonShade(std::uint32_t c13) { return 0x80000000u | ((0x40u + 8u * c13) << 8) | 0x200020u; }

// Translating before turning keeps the place in the caller's space and makes the piece turn about
// its own origin. Yaw counts 65536 to a full turn, so -16384 is a quarter turn back. The push and
// pop keep one piece's placement out of the next.
void AtDraw(const KwVector& at, std::int32_t yaw, KwModel* model, std::uint32_t tint, bool glow) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
    if (glow) DrawChunkModelWithTint(model, tint);
    else DrawChunkModelWithTint(model, tint, 0x900u);
    kwPopMatrixStack();
}

// The machine panels are the stage's rows {node, UV record, area bits}: each
// shown panel takes the machine texture of the frame, its node's place and
// turn, and its coordinates' step of time 2f.
void Panels(std::uint32_t f) {
    DataUvAnimRow* rows = DataDllLookupUvAnimRows("uvcd_stg35", Stage35PanelCount);
    if (!rows) return;
    // The texture index runs 0 1 2 3 4 3 2 1 and holds each step for two frames, so the cycle
    // takes 16. At frame 10 the count is 5, which folds back to 3.
    std::uint32_t c5 = (f / 2u) % 8u;
    if (c5 > 4) c5 = 8 - c5;
    kwSetTextureList(Stage35MachineTexList());
    for (int i = 0; i < Stage35PanelCount; ++i) {
        const DataUvAnimRow& row = rows[i];
        // The row's mode field holds its area bits here. A row without a node is passed over
        // before its position can be read.
        if (!row.object || !Shows(row.mode)) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(row.object));
        if (!model) continue;
        // Texture and coordinates are written into the node's own model, so both must be set
        // before its draw below.
        ChunkModelSetTexture(model, static_cast<int>(c5));
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, row.object->position.x, row.object->position.y, row.object->position.z);
        if (row.object->angles[2]) kwRotateMatrixZ(m, row.object->angles[2]);
        if (row.object->angles[1]) kwRotateMatrixY(m, row.object->angles[1]);
        if (row.object->angles[0]) kwRotateMatrixX(m, row.object->angles[0]);
        ModelUvAnimate(row.anim, model, 2u * f);
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
}

void Pools(std::uint32_t f) {
    constexpr std::uint32_t masks[4] = {0x3e00, 0x3800, 0x60000, 0xc0000};
    constexpr KwVector places[4] = {{-100, 1, -1700}, {520, 1, -1700}, {200, 1, -2600}, {200, 1, -3100}};
    // The shade steps every second frame and repeats after 26. Only green moves, from 0x40 at step
    // 0 to 0xA0 at step 12; alpha stays at 0x80.
    const std::uint32_t c13 = (f / 2u) % 13u;
    for (int i = 0; i < 4; ++i)
        if (Shows(masks[i])) AtDraw(places[i], 0, &Models().pool.m.model, PoisonShade(c13), true);
}

void Discs(std::uint32_t f) {
    struct Row {
        std::uint32_t mask;
        std::int32_t speed;
    };
    // By the node's place in the chain.
    constexpr Row rows[11] = {{0x70000, 64},   {0x78000, 128}, {0x70000, -112}, {0x78000, 128},
                              {0x70000, -112}, {0x70000, 96},  {0x70000, -80},  {0x70000, 64},
                              {0x70000, -112}, {0x70000, 96},  {0x70000, -80}};
    for (int i = 0; i < 11; ++i) {
        if (!Shows(rows[i].mask)) continue;
        // The row index is also the depth in the shaft: disc 0 is at 930 and disc 10 at -2280.
        // Reordering the rows therefore moves the speeds and masks to other heights.
        const float y = 930.0f - 321.0f * static_cast<float>(i);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 570.0f, y, -2402.0f);
        // Speed is in angle units per frame, so 64 makes a full turn in 1024 frames and a negative
        // speed turns the other way. The 4096 per row starts each disc 22.5 degrees after the one
        // above.
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(static_cast<std::int32_t>(f) * rows[i].speed + 4096 * i));
        kwDrawChunkModel(&Models().disc.m.model);
        kwPopMatrixStack();
    }
}

// The arc motion of the program: eight frames; the arc grows and fades over them.
constexpr std::int32_t ArcFrames = 8;

// Over its motion the arc widens from 0.3 towards full width while its alpha falls from 0x60
// towards 0. The height scale swells and returns, peaking halfway: frame 4 gives k 0.5, width
// 0.65, height 2.5 and alpha 48.
void ArcPiece(const KwVector& at, std::int32_t yaw, float frame) {
    const float k = frame / static_cast<float>(ArcFrames);
    const auto a = static_cast<std::uint32_t>(0x60 * (1.0f - k));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
    kwScaleCurrentMatrix(0.3f + 0.7f * k, 1.0f + 6.0f * k * (1.0f - k), 1.0f);
    DrawChunkModelWithTint(&Models().arc.m.model, (a << 24) | 0x006060u | (0x60u << 16));
    kwPopMatrixStack();
}

void Arcs(std::uint32_t f) {
    const std::int32_t period = Stage35ArcPeriod(ArcFrames);
    // The period divides the time below, so a motion without frames has to leave here.
    if (period == 0) return;
    struct Place {
        KwVector at;
        std::int32_t yaw;
        std::uint32_t mask;
        int phase;
        bool lifted;
    };
    const Place places[7] = {{{0, 0, 0}, 0, 0x6, 0, false},          {{0, 0, -200}, 0, 0x6, 1, false},
                             {{0, 0, -400}, 0, 0xe, 2, false},       {{-500, 0, -1100}, 0, 0x380, 0, false},
                             {{-230, 0, -1570}, -16384, 0xe00, 0, false}, {{570, 120, -2595}, 0, 0xe0000, 0, true},
                             {{570, -2710, -2845}, 0, 0xe0000, 0, true}};
    // Start offsets in display frames, picked by a place's phase, so that the three arcs in a row
    // along z don't flash together.
    constexpr float phases[3] = {0.0f, 53.333f, 106.667f};
    // Each shown place gets four pieces: the lower height with k 0 and 2, the upper with k 1 and
    // 3. The k offsets are about a quarter period apart, so the two heights alternate.
    for (int i = 0; i < 2; ++i)
        for (int k = i; k <= i + 2; k += 2)
            for (const Place& p : places) {
                if (!Shows(p.mask)) continue;
                const auto t = static_cast<std::int64_t>(static_cast<float>(f) + phases[p.phase] +
                                                         static_cast<float>(k * ArcFrames) / 1.5f);
                // The motion advances 0.375 of its frames per display frame. With a period of 21
                // the highest value is 20 * 0.375 = 7.5, so the arc restarts before reaching frame
                // 8. At f 100, phase 0 and k 1, t is 105 and the arc is back at frame 0.
                const float frame = static_cast<float>(t % period) * 0.375f;
                // A lifted place stands on its own y and puts the second piece 62 above it. The
                // others ignore their y and straddle zero at -31 and 31.
                const float y = p.lifted ? p.at.y + 62.0f * static_cast<float>(i) : 62.0f * static_cast<float>(i) - 31.0f;
                ArcPiece({p.at.x, y, p.at.z}, p.yaw, frame);
            }
}

void Waves(std::uint32_t f) {
    // Runs from 0 to 99.5 in half steps, one cycle per 200 frames, and drives both the rise and
    // the fade.
    const float w = static_cast<float>(f % 200u) * 0.5f;
    struct Place {
        KwVector at;
        std::int32_t yaw;
        std::uint32_t mask;
    };
    const Place places[7] = {{{0, 0, -100.2f}, 0, 0x6},      {{0, 0, -300.2f}, 0, 0x6},
                             {{0, 0, -500.2f}, 0, 0xe},      {{-500, 0, -1200.2f}, 0, 0x380},
                             {{-129.8f, 0, -1569.5f}, -16384, 0xe00}, {{570, 150, -2695.2f}, 0, 0xe0000},
                             {{570, -2680, -2945.2f}, 0, 0xe0000}};
    // 0.0628 makes w's range about one full sine turn. Alpha starts at 48, peaks near 96 at frame
    // 50 and falls to about 0 at frame 150, while the wave climbs from 2 to nearly 12 above its
    // place.
    const auto a = static_cast<std::uint32_t>(0x60 * (0.5f + 0.5f * std::sin(w * 0.0628f)));
    for (const Place& p : places)
        if (Shows(p.mask)) AtDraw({p.at.x, p.at.y + 2.0f + w * 0.1f, p.at.z}, p.yaw, &Models().wave.m.model,
                                  (a << 24) | 0x606060u, true);
}

} // namespace

void Stage35LightFan(std::uint32_t f, float length, int fans, bool shown) {
    // A positive ring starts one 10-degree step on, covering 10 to 180 degrees, while a negative
    // one covers 0 to -170. This turn is left on the current matrix, even on the early returns, so
    // callers must push before the call and pop after it.
    if (length > 0.0f) kwRotateMatrixY(kwGetCurrentMatrix(), 1820);
    // The cap of 18 matches the size of sums below. A length under 10 gives no segments, and
    // leaving then also keeps the modulo by n from dividing by zero.
    const int n = std::min(static_cast<int>(std::fabs(length) / 10.0f), 18);
    if (n <= 0) return;
    const float step = length >= 0.0f ? 10.0f : -10.0f;
    if (fans <= 0) return;
    // A light stays 60 frames on each segment, so a lap lasts n * 60 frames, and this spaces the
    // lights evenly over it. Eighteen segments and four lights give 1080 / 4 = 270 frames.
    const std::int32_t q = n * 60 / fans;
    // Per segment: summed weight, number of blades, then summed red, green and blue.
    float sums[18][5] = {};
    for (int g = 0; g < fans; ++g)
        for (int r = 0; r < 8; ++r) {
            // Each blade runs 5 frames ahead of the one before, so a light's eight blades span 35
            // frames and may lie on two neighbouring segments. At f 0, light 1 and blade 6 give t
            // 300: segment 5, just entered.
            const std::uint32_t t = f + static_cast<std::uint32_t>(g * q + 5 * r);
            const float u = static_cast<float>(t % 60u) / 60.0f;
            const int s = static_cast<int>((t / 60u) % static_cast<std::uint32_t>(n));
            // The cosine runs from -1 through 1 and back during a stay, so the weight is 0.5 on
            // entering a segment and 1.0 in the middle.
            const float w = 0.5f + 0.25f * (1.0f + kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(65536.0f * u - 32768.0f))));
            const std::uint32_t colour = Stage35ColourWheel(w, static_cast<std::int32_t>((4u * t) % 360u));
            sums[s][0] += w;
            sums[s][1] += 1.0f;
            sums[s][2] += static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
            sums[s][3] += static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
            sums[s][4] += static_cast<float>(colour & 0xFF) / 255.0f;
            // Skipping only after the sums are taken keeps lamps and panels lit when the blades
            // are hidden.
            if (!shown) continue;
            // On a positive ring the count runs backwards, so blades shrink from about 1.38 to
            // 0.4; on a negative one they grow. Only x and y are scaled, which keeps the blade at
            // its distance from the centre.
            const std::uint32_t ringFrame = length > 0.0f ? 59u - t % 60u : t % 60u;
            kwPushMatrixStack();
            // 182.044 is 65536 / 360, angle units per degree. The lamp and panel loop below uses
            // the same product, so they line up with the blades.
            kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(static_cast<float>(s) * step * 182.044f));
            const float grow = 0.4f + static_cast<float>(ringFrame) / 60.0f;
            kwScaleCurrentMatrix(grow, grow, 1.0f);
            DrawChunkModelWithTint(&Models().ring.m.model, colour);
            kwPopMatrixStack();
        }
    for (int s = 0; s < n; ++s) {
        const Angle angle = static_cast<Angle>(static_cast<float>(s) * step * 182.044f);
        const float intensity = std::min(1.0f, 0.1f * sums[s][0]);
        float c[3] = {0.0f, 0.0f, 0.0f};
        // The colour is the mean over the segment's blades, dimmed by the intensity. Segments
        // without a blade stay black, which avoids dividing by zero.
        if (sums[s][1] > 0.0f)
            for (int k = 0; k < 3; ++k) c[k] = intensity * sums[s][2 + k] / sums[s][1];
        // The clamp matters for the panels, whose doubled and raised colour can pass 1: a channel
        // of 0.5 becomes 1.2 and is held at 255.
        const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        const std::uint32_t alpha = byte(intensity);
        if (sums[s][1] > 0.0f) {
            kwPushMatrixStack();
            kwRotateMatrixY(kwGetCurrentMatrix(), angle);
            DrawChunkModelWithTint(&Models().lamp.m.model, (alpha << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]));
            kwPopMatrixStack();
        }
        // Unlike the lamp, the panel is drawn on unlit segments too; there its tint is 51 in each
        // colour channel with alpha 0.
        const std::uint32_t panel = (alpha << 24) | (byte(2.0f * c[0] + 0.2f) << 16) | (byte(2.0f * c[1] + 0.2f) << 8) |
                                    byte(2.0f * c[2] + 0.2f);
        kwPushMatrixStack();
        kwRotateMatrixY(kwGetCurrentMatrix(), angle);
        DrawChunkModelWithTint(&Models().lampPanel.m.model, panel, 0x900u);
        kwPopMatrixStack();
    }
}

namespace {

void LampRings(std::uint32_t f) {
    if (Shows(0x780)) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -230.0f, -30.0f, -1300.0f);
        kwRotateMatrixY(kwGetCurrentMatrix(), -16384);
        // The sign of the length sets which way the half ring opens and whether its blades shrink
        // or grow; the ring in the other areas passes -180.
        Stage35LightFan(f, 180.0f, 4, true);
        kwPopMatrixStack();
    }
    if (Shows(0xf000)) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 720.0f, 120.0f, -1839.5f);
        kwRotateMatrixY(kwGetCurrentMatrix(), -16384);
        Stage35LightFan(f, -180.0f, 4, true);
        kwPopMatrixStack();
    }
}

void FloorGlow() {
    const Stage35Glow* g = Stage35GlowRecord();
    // Besides the area test, this needs a probed record, a nonzero kind and player 1 present.
    if (!Shows(0xc0702) || !g || !g->kind || !PlayerTaskWorks[0]) return;
    Stage35FloorGlowDraw(*g, Stage35GlowPulse());
}

} // namespace

void Stage35FloorGlowDraw(const Stage35Glow& glow, float pulse) {
    const Stage35Glow* g = &glow;
    const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(pulse * 255.0f), 0, 255));
    const std::uint32_t centre = (a << 24) | 0xFFFFFFu, rim = 0x0080FFFFu;
    // 32 slices of three points plus the closing centre make 97; changing the slice count means
    // changing this size too.
    KwColorVertex strip[97];
    int n = 0;
    // Each slice adds centre, rim k and rim k + 1. Read as a triangle strip, this gives every
    // slice two triangles of opposite winding, joined to the next slice by a degenerate one, so
    // the disc faces both ways. Rim point 32 is a full turn and meets point 0.
    for (int k = 0; k < 32; ++k) {
        strip[n++] = {0.0f, 0.0f, 0.0f, centre};
        for (int e = k; e <= k + 1; ++e) {
            const Angle b = static_cast<Angle>(2048 * e);
            strip[n++] = {13.5f * kwGetSine(b), 0.0f, 15.0f * kwGetCosine(b), rim};
        }
    }
    // Gives the last slice its second triangle.
    strip[n++] = {0.0f, 0.0f, 0.0f, centre};
    kwPushMatrixStack();
    // Raised by 1 so the disc doesn't lie in the same plane as the floor.
    kwTranslateMatrix(kwGetCurrentMatrix(), g->x, g->floor + 1.0f, g->z);
    if (g->tiltZ) kwRotateMatrixZ(kwGetCurrentMatrix(), g->tiltZ);
    if (g->tiltX) kwRotateMatrixX(kwGetCurrentMatrix(), g->tiltX);
    // These flags hold only for this strip; they are cleared after it so that later draws don't
    // inherit them.
    SetDrawControlFlags(0x2400u);
    kwBeginColoredPolygons(1);
    kwDrawColoredStrip(strip, n);
    ClearDrawControlFlags(0x2400u);
    kwPopMatrixStack();
}

namespace {

void RedSquares(std::uint32_t f) {
    struct Place {
        KwVector at;
        std::uint32_t mask;
    };
    const Place places[3] = {{{0, 46, -699.999f}, 0xe}, {{-500, 654, -699.999f}, 0x70}, {{570, 196, -2109.999f}, 0x1c000}};
    const std::uint32_t t = f % 120u;
    for (const Place& p : places) {
        if (!Shows(p.mask)) continue;
        for (int k = 0; k < 6; ++k) {
            // Step k starts 12 frames after the step before and lasts 60. The last one, k 5, runs
            // from 60 to 119, so the whole chase just fits the 120-frame cycle.
            const std::int32_t d = static_cast<std::int32_t>(t) - 12 * k;
            if (d < 0 || d >= 60) continue;
            const auto a = static_cast<std::uint32_t>(Stage35ChaseAlpha(d));
            const std::uint32_t colour = (a << 24) | (a << 16) | (static_cast<std::uint32_t>(0.3f * a) << 8) |
                                         static_cast<std::uint32_t>(0.3f * a);
            // Columns k and 5 - k light together, so the chase runs from both edges to the middle
            // and on across to the far sides. Column 0 lights at step 0 and again at step 5.
            for (int row = 0; row < 4; ++row)
                for (int node : {k, 5 - k})
                    AtDraw({p.at.x - 50.0f + 20.0f * node, p.at.y + 12.0f * row, p.at.z}, 0, &Models().square.m.model, colour,
                           true);
        }
    }
}

void GuideLights(std::uint32_t f) {
    if (!Shows(0x1c00)) return;
    constexpr int counts[4] = {15, 12, 12, 15};
    for (int row = 0; row < 4; ++row) {
        const int c = counts[row];
        // Equals 12 * c + 48, exactly when the last light has finished its 60 frames. Rows of 15
        // repeat after 228 frames and rows of 12 after 192, so they drift against each other.
        const std::uint32_t period = static_cast<std::uint32_t>((3 * c + 12) * 4);
        const std::uint32_t t = f % period;
        for (int j = 0; j < c; ++j) {
            const std::int32_t d = static_cast<std::int32_t>(t) - 12 * j;
            if (d < 0 || d >= 60) continue;
            const auto a = static_cast<std::uint32_t>(Stage35ChaseAlpha(d));
            // The lights step towards -x, 12 units apart.
            AtDraw({669.6873f - 12.0f * j, 40.0f + 6.0f * row, -1569.5f}, 0, &Models().dot.m.model,
                   (a << 24) | (a << 16) | static_cast<std::uint32_t>(0.25f * a), true);
        }
    }
}

// The colour wheel: 90 entries of 5-bit channels round the hue circle.
struct Wheel {
    std::uint16_t entries[90];
    Wheel() {
        for (int i = 0; i < 90; ++i) {
            // Fifteen entries per sextant: entry 15 gives h 1.0, the pure yellow corner with red
            // and green both full.
            const float h = static_cast<float>(i) / 15.0f;  // six sextants
            const int s = static_cast<int>(h) % 6;
            const float x = h - std::floor(h);
            float r = 0, g = 0, b = 0;
            switch (s) {
            case 0: r = 1; g = x; break;
            case 1: r = 1 - x; g = 1; break;
            case 2: g = 1; b = x; break;
            case 3: g = 1 - x; b = 1; break;
            case 4: r = x; b = 1; break;
            default: r = 1; b = 1 - x; break;
            }
            const auto q = [](float v) { return static_cast<std::uint16_t>(std::lround(v * 31.0f)); };
            // Red sits in the lowest five bits and blue in the highest; the channel reader in
            // Stage35ColourWheel shifts by 5 * k in that same order.
            entries[i] = static_cast<std::uint16_t>(q(r) | q(g) << 5 | q(b) << 10);
        }
    }
};
const Wheel& ColourWheel() {
    static const Wheel wheel;
    return wheel;
}

} // namespace

// Four index steps share one wheel entry, and the steps between blend into the next. Index 62 at w
// 1 lies halfway between entries 15 and 16: red 124 and 116 give 120, green stays 124, blue 0, so
// the result is 0xFF787C00. The sign of the index is ignored.
std::uint32_t Stage35ColourWheel(float w, std::int32_t index) {
    const std::int32_t i = std::abs(index) % 360;
    const int e = i / 4;
    const float s = static_cast<float>(i) * 0.25f - static_cast<float>(e);
    const auto channels = [&](int entry, std::uint32_t out[3]) {
        const std::uint16_t c = ColourWheel().entries[entry];
        // A full channel gives 4 * 31 * w, so colours reach 124 at most, while alpha below goes up
        // to 255.
        for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint32_t>(4.0f * static_cast<float>((c >> (5 * k)) & 31) * w);
    };
    std::uint32_t here[3];
    channels(e, here);
    if (s != 0.0f) {
        // The last quarter steps blend toward the first entry: the wheel closes.
        std::uint32_t next[3];
        channels((e + 1) % 90, next);
        for (int k = 0; k < 3; ++k)
            here[k] = (static_cast<std::uint32_t>(static_cast<float>(next[k]) * s) +
                       static_cast<std::uint32_t>(static_cast<float>(here[k]) * (1.0f - s))) & 0xFF;
    }
    const auto alpha = static_cast<std::uint32_t>(255.0f * w) & 0xFF;
    return (alpha << 24) | (here[0] << 16) | (here[1] << 8) | here[2];
}

// The division is truncated: 8 frames give 21, not 21.33. Arcs uses the result as an integer
// modulus.
std::int32_t Stage35ArcPeriod(std::int32_t frames) { return static_cast<std::int32_t>(static_cast<float>(frames) / 0.375f); }

// Rises from 0 to 255 over d 0 to 14, then falls from 255 at 15 to 0 at 59; d 7 gives 127. Outside
// 0 to 59 the result leaves the byte range, so callers drop those frames first.
std::int32_t Stage35ChaseAlpha(std::int32_t d) { return d < 15 ? 255 * d / 14 : 255 * (59 - d) / 44; }

void Stage35BgDisplay(Task*) {
    // Read once, so all layers are drawn for the same frame.
    const std::uint32_t f = ClockFrameCount;
    Panels(f);
    Pools(f);
    Discs(f);
    Arcs(f);
    Waves(f);
    LampRings(f);
    FloorGlow();
    RedSquares(f);
    GuideLights(f);
}
