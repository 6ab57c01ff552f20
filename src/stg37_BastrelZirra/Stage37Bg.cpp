// Stage 37's drawing: the band layers of the background (the water flows as
// atlas-animated children, the poison pool, the pillar and the water column),
// the cover in its three looks with its glow, the end sequence's splash and
// rising water, and the bubbles. Every layer is drawn only in the bands whose
// bits it carries. The pieces are the program's own small models, placed
// where the base has them.
#include "src/stg37_BastrelZirra/Stage37.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"
#include "src/stg37_BastrelZirra/DrawChildrenAnim.h"

#include <cmath>
#include <vector>

KwTexList* Stage37WaterTexList();
KwTexList* Stage37PoisonTexList();

namespace {

struct S37Box {
    CnkColourModel m;
    S37Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        m.Build({{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}},
                std::sqrt(std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1) + std::max(z0 * z0, z1 * z1)));
    }
};

// A textured water sheet: one quad over a quarter of its texture (one atlas
// cell), behind a white material chunk, so that its first strip starts after
// the eleven header words the atlas copy keeps and its texture number sits at
// byte 14.
struct S37Sheet {
    CnkTexQuadModel m;
    std::vector<std::uint16_t> polygons;
    S37Sheet(float w, float d) {
        m.Build({{{-w, 0, -d}, {2 * w, 0, 0}, {0, 0, 2 * d}, 1, 0}}, {0, 0, 0}, std::hypot(w, d));
        polygons = {19, 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        polygons.insert(polygons.end(), m.polygons.begin(), m.polygons.end());
        // One cell of the 4 x 4 atlas: coordinates 0..63 of 255.
        for (std::size_t i = 11; i + 3 < polygons.size() && polygons[i] != 0xFF;) {
            const int entries = polygons[i++];
            for (int e = 0; e < entries; ++e, i += 3) {
                polygons[i + 1] = polygons[i + 1] ? 62 : 0;
                polygons[i + 2] = polygons[i + 2] ? 62 : 0;
            }
        }
        m.model.polygonList = polygons.data();
        m.model.polygonWords = static_cast<std::uint32_t>(polygons.size());
    }
};

struct S37Models {
    S37Box pillar{-25, 0, -25, 25, 280, 25, 0xFF607088u};
    S37Box column{-20, -190, -20, 20, 150, 20, 0x8060A0E0u};
    S37Box pool{-100, -2, -100, 100, 2, 100, 0xFF40C040u};
    S37Box coverClosed{-80, -4, -80, 80, 4, 80, 0xFF707078u};
    S37Box coverLeaf{-80, -4, -40, 80, 4, 40, 0xFF787880u};
    S37Box glow{-6, -1, -6, 6, 1, 6, 0xFFFFFFFFu};
    S37Box splash{-30, 0, -30, 30, 40, 30, 0xC0C0E0FFu};
    S37Box bubble{-3, -3, -3, 3, 3, 3, 0xA0C0E0FFu};
    S37Sheet sheet{60, 60};
    KwObject flows[3]{};
    KwObject flowTree{};
    KwObject glows[4]{};
    KwObject glowTree{};
    LandBoxModel closedLand, openLand;
    S37Models() {
        const float xs[3] = {-120, 0, 120};
        for (int i = 0; i < 3; ++i)
            flows[i] = KwObject{0u, &sheet.m.model, {xs[i], -20.0f, -500.0f}, {0, 0, 0}, {1, 1, 1}, nullptr,
                                i < 2 ? &flows[i + 1] : nullptr, 0.0f};
        flowTree = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &flows[0], nullptr, 0.0f};
        const float gx[4] = {-60, 60, -60, 60}, gz[4] = {-60, -60, 60, 60};
        for (int i = 0; i < 4; ++i)
            glows[i] = KwObject{0u, nullptr, {gx[i], 5.0f, gz[i]}, {0, 0, 0}, {1, 1, 1}, nullptr,
                                i < 3 ? &glows[i + 1] : nullptr, 0.0f};
        glowTree = KwObject{0u, nullptr, {0, 0, -600.0f}, {0, 0, 0}, {1, 1, 1}, &glows[0], nullptr, 0.0f};
        closedLand.BuildCentred(80.0f, -4.0f, 4.0f, 80.0f);
        openLand.BuildCentred(80.0f, -4.0f, 4.0f, 20.0f);
    }
};
S37Models& Models() {
    static S37Models models;
    return models;
}

bool Shows(std::uint32_t bits) { return (Stage37Mask & bits) != 0; }

void At(const KwVector& at, KwModel* model, std::uint32_t tint = GlowNoTint) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (tint == GlowNoTint) kwDrawChunkModel(model);
    else DrawChunkModelWithTint(model, tint);
    kwPopMatrixStack();
}

// The cover lies over the lower area at z -600.
constexpr KwVector CoverAt = {0.0f, -60.0f, -600.0f};

} // namespace

LandBoxModel* Stage37CoverLand(bool open) { return open ? &Models().openLand : &Models().closedLand; }

void Stage37BgDisplay(Task*) {
    const std::uint32_t f = ClockFrameCount;
    kwSetTextureList(Stage37WaterTexList());
    DrawChildrenAnimTexture(0x2, &Models().flowTree, 2);
    DrawChildrenAnimTexture(0x6, &Models().flowTree, 2);
    if (Shows(0x6)) At({0.0f, 0.0f, -240.0f}, &Models().pillar.m.model);
    if (Shows(0xc)) {
        const std::uint32_t c = f % 13u;
        At({0.0f, 133.0f, -550.0f}, &Models().pool.m.model, 0xFF000000u | ((0x60u + 8u * c) << 8) | 0x300030u);
    }
}

void Stage37BgLate(Task*) {
    if (!Shows(0x6)) return;
    const std::uint32_t f = ClockFrameCount;
    const float t = static_cast<float>(f % 180u) / 180.0f;
    At({0.0f, 20.0f * t, -240.0f}, &Models().column.m.model, 0x80FFFFFFu);
}

void Stage37CoverDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t f = ClockFrameCount;
    if (w->subMode == CoverClosed) {
        if (Shows(0x6)) At(CoverAt, &Models().coverClosed.m.model);
    } else if (w->subMode == CoverOpening) {
        // The opening motion: still for 120 frames, the leaves part over 30, then open.
        const float k = w->timer < 120 ? 0.0f : w->timer < 150 ? static_cast<float>(w->timer - 120) / 29.0f : 1.0f;
        At({CoverAt.x, CoverAt.y, CoverAt.z - 40.0f - 60.0f * k}, &Models().coverLeaf.m.model);
        At({CoverAt.x, CoverAt.y, CoverAt.z + 40.0f + 60.0f * k}, &Models().coverLeaf.m.model);
    } else if (Shows(0x6)) {
        At({CoverAt.x, CoverAt.y, CoverAt.z - 100.0f}, &Models().coverLeaf.m.model);
        At({CoverAt.x, CoverAt.y, CoverAt.z + 100.0f}, &Models().coverLeaf.m.model);
    }
    // The glow on the closed cover, two 60-frame cycles in turn.
    if (Shows(0x6) && (w->subMode == CoverClosed || (w->subMode == CoverOpening && w->timer < 60))) {
        const std::uint32_t k = f % 60u;
        const std::uint32_t a = (f % 120u) / 60u == 0 ? 255u * k / 59u : 255u * (59u - k) / 59u;
        for (KwObject* g = Models().glowTree.child; g; g = g->sibling)
            At({g->position.x, CoverAt.y + g->position.y, Models().glowTree.position.z + g->position.z},
               &Models().glow.m.model, (a << 24) | 0x40FF80u);
    }
}

void Stage37EndingDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->subMode == EndingFirstShot && w->timer <= 65) {
        const float k = static_cast<float>(w->timer < 30 ? 30 : w->timer) / 65.0f;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -270.0f, 215.0f, 25.0f);
        kwScaleCurrentMatrix(k, k, k);
        DrawChunkModelWithTint(&Models().splash.m.model, 0xC0FFFFFFu);
        kwPopMatrixStack();
    }
    if (w->subMode >= EndingSecondShot) {
        const float rise = static_cast<float>(w->timer) / 600.0f * 10.0f;
        kwSetTextureList(Stage37WaterTexList());
        At({0.0f, rise, -240.0f}, &Models().sheet.m.model);
    }
}

void Stage37BubbleDraw(Task* task, std::int32_t frame, std::int32_t age, float size) {
    const TaskWork* w = task->work;
    const float s = (kwGetCosine(static_cast<Angle>((age * 1024) & 0xFFFF)) * 0.1f + 1.0f) * size;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwScaleCurrentMatrix(s, s, s);
    const auto a = static_cast<std::uint32_t>(0x60 + frame);
    DrawChunkModelWithTint(&Models().bubble.m.model, (a << 24) | 0xC0E0FFu);
    kwPopMatrixStack();
}
