// Stage 37's drawing: the twelve band layers of the background (lit wall
// panels, water flows and sheets as atlas-animated children, the turning
// machine, the poison pools through their frames, three cycles of lamp
// columns, the ripples and the scrolling light strip) and its late pass (the
// water column cycle and the rising glows), the cover in its three looks with
// its glow, the end sequence's splash and rising water, and the bubbles. Every
// layer is drawn only in the bands whose bits it carries. The pieces are the
// program's own small models, placed where the base has them.
#include "src/stg37_BastrelZirra/Stage37.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"
#include "src/stg37_BastrelZirra/DrawChildrenAnim.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"
#include "src/Kwutil/KwMotion.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/Misc.h"
#include "src/OBJECT/ObjectFramework.h"

#include <cmath>
#include <vector>

KwTexList* Stage37WaterTexList();
KwTexList* Stage37SurfaceTexList();
KwTexList* Stage37PoisonTexList();
KwTexList* Stage37BgTexList();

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

// A hub and its children, the children one model each.
struct S37Tree {
    std::vector<KwObject> children;
    KwObject root{};
    S37Tree(const std::vector<KwVector>& at, KwModel* model, KwVector origin = {0, 0, 0}) : children(at.size()) {
        for (std::size_t i = 0; i < at.size(); ++i)
            children[i] = KwObject{0u, model, at[i], {0, 0, 0}, {1, 1, 1}, nullptr,
                                   i + 1 < at.size() ? &children[i + 1] : nullptr, 0.0f};
        root = KwObject{0u, nullptr, origin, {0, 0, 0}, {1, 1, 1}, children.empty() ? nullptr : children.data(), nullptr,
                        0.0f};
    }
};

// A cycle of boxes whose height and tint step through the cycle: the lamp
// columns and the water column.
struct S37Cycle {
    std::vector<S37Box> frames;
    S37Cycle(int count, float half, float low, float high, std::uint32_t rgb, std::uint32_t alpha) {
        frames.reserve(count);
        for (int i = 0; i < count; ++i) {
            const float k = 0.5f + 0.5f * std::sin(6.2831853f * static_cast<float>(i) / static_cast<float>(count));
            const auto a = static_cast<std::uint32_t>(static_cast<float>(alpha) * (0.4f + 0.6f * k));
            frames.emplace_back(-half, 0.0f, -half, half, low + (high - low) * k, half, (a << 24) | rgb);
        }
    }
    KwModel* At(std::uint32_t f) { return &frames[f % frames.size()].m.model; }
};

// The long light strip's texture coordinates scroll along it; its record moves
// the four entries' u and v from key 0 by the frame.
struct S37Scroll {
    std::vector<std::int16_t> keys;
    UvAnim anim{};
    explicit S37Scroll(const S37Sheet& sheet) {
        // One group of four pairs starting at the first entry's u word.
        std::size_t first = 11;
        while (first < sheet.polygons.size() && sheet.polygons[first] == 0) ++first;
        keys = {1, 1, static_cast<std::int16_t>(first + 2), 4};
        for (int e = 0; e < 4; ++e) {
            keys.push_back(static_cast<std::int16_t>(sheet.polygons[first + 2 + 3 * e]));
            keys.push_back(static_cast<std::int16_t>(sheet.polygons[first + 3 + 3 * e]));
        }
        // Scroll: u 2 a frame, v none.
        anim = {2u, 2u, 1u, nullptr, keys.data(), nullptr, nullptr};
    }
};

struct S37Models {
    S37Box pillar{-25, 0, -25, 25, 280, 25, 0xFF607088u};
    S37Box column{-20, -190, -20, 20, 150, 20, 0x8060A0E0u};
    S37Box coverClosed{-80, -4, -80, 80, 4, 80, 0xFF707078u};
    S37Box coverLeaf{-80, -4, -40, 80, 4, 40, 0xFF787880u};
    S37Box glow{-6, -1, -6, 6, 1, 6, 0xFFFFFFFFu};
    S37Box splash{-30, 0, -30, 30, 40, 30, 0xC0C0E0FFu};
    S37Box bubble{-3, -3, -3, 3, 3, 3, 0xA0C0E0FFu};
    S37Sheet sheet{60, 60};
    // Layer 1: the lit wall panels of the first band (per-vertex colour).
    S37Box wallPanels{-296, 10, -320, -290, 150, 190, 0xFF5078B0u};
    // Layers 2 and 3: the water flows of the first band and of the middle band.
    S37Sheet nearFlow{50, 50};
    S37Tree nearFlows{{{-180, 1, -120}, {180, 1, -120}}, &nearFlow.m.model};
    KwObject flows[3]{};
    KwObject flowTree{};
    // Layer 4: the machine's four arms turning over the middle band.
    S37Box arm{0, -6, -8, 120, 6, 8, 0xFF8090A8u};
    KwObject armNode{};
    KwObject machine{};
    KwAngleKey armKeys[3] = {{0, 0, 0, 0}, {90, 0, 0x8000, 0}, {180, 0, 0x10000, 0}};
    struct Node {
        void* keys;
        std::uint32_t count;
        std::uint32_t padding;
    } machineNodes[2] = {};
    KwMotion machineMotion{};
    // Layers 5 and 10: the animated water sheets of the far bands.
    S37Sheet farSheet{40, 40};
    S37Tree farSheets{{{-200, 1, -780}, {0, 1, -860}, {200, 1, -780}}, nullptr};
    S37Sheet channelSheet{30, 80};
    S37Tree channels{{{-250, 1, -900}, {250, 1, -900}}, nullptr};
    // Layer 6: the poison pools, each its own model (its texture number moves).
    S37Sheet poolSheets[2] = {S37Sheet{90, 70}, S37Sheet{90, 70}};
    KwObject pools[2]{};
    KwObject poolTree{};
    // Layers 7 to 9: the lamp columns along the walls, three cycles.
    S37Cycle lampG{16, 6, 20, 60, 0x60C0FFu, 0xFF};
    S37Cycle lampH{16, 8, 10, 40, 0xFFA040u, 0xE0};
    S37Cycle lampI{16, 5, 30, 90, 0x80FF80u, 0xC0};
    S37Tree g1{{{-280, 0, -400}, {280, 0, -400}, {-280, 0, -600}, {280, 0, -600}}, nullptr};
    S37Tree g2{{{-280, 0, 100}, {280, 0, 100}, {-280, 0, -100}, {280, 0, -100}}, nullptr};
    S37Tree h1{{{-260, 0, -500}, {260, 0, -500}}, nullptr};
    S37Tree h2{{{-260, 0, -800}, {260, 0, -800}}, nullptr};
    S37Tree i1{{{-240, 0, -450}, {240, 0, -650}}, nullptr};
    S37Tree i2{{{-240, 0, -750}, {240, 0, -950}}, nullptr};
    // Layer 11: the surface ripples of the first band: three fixed sheets and
    // a ripple that runs along a row of 32.
    S37Sheet ripple[4] = {S37Sheet{40, 40}, S37Sheet{40, 40}, S37Sheet{40, 40}, S37Sheet{20, 20}};
    KwObject k1{}, k2{}, k3{};
    KwObject kRow[32]{};
    // Layer 12: the long light strip, its texture scrolling.
    S37Sheet strip{200, 8};
    S37Scroll stripScroll{strip};
    KwObject stripNode{};
    // The late pass: the water column cycle and the two rising glow trees.
    S37Cycle water{20, 18, 60, 160, 0x70A8FFu, 0x90};
    S37Sheet glowSheet{25, 25};
    S37Tree n1{{{-120, 20, -520}, {120, 20, -520}}, &glowSheet.m.model};
    S37Tree n2{{{-120, 600, -560}, {120, 600, -560}}, &glowSheet.m.model};
    KwObject glows[4]{};
    KwObject glowTree{};
    LandBoxModel closedLand, openLand;
    S37Models() {
        const float xs[3] = {-120, 0, 120};
        for (int i = 0; i < 3; ++i)
            flows[i] = KwObject{0u, &sheet.m.model, {xs[i], 1.0f, -500.0f}, {0, 0, 0}, {1, 1, 1}, nullptr,
                                i < 2 ? &flows[i + 1] : nullptr, 0.0f};
        flowTree = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &flows[0], nullptr, 0.0f};
        armNode = KwObject{0u, &arm.m.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        machine = KwObject{0u, &pillar.m.model, {0, 0, -240}, {0, 0, 0}, {1, 1, 1}, &armNode, nullptr, 0.0f};
        armNode.position = {0, 200, 0};
        machineNodes[1] = {armKeys, 3, 0};
        machineMotion = {machineNodes, 180, kKwMotionAngles, 1, 2};
        for (KwObject& c : farSheets.children) c.model = &farSheet.m.model;
        for (KwObject& c : channels.children) c.model = &channelSheet.m.model;
        const float px[2] = {-150, 150};
        for (int i = 0; i < 2; ++i)
            pools[i] = KwObject{0u, &poolSheets[i].m.model, {px[i], 2.0f, -740.0f}, {0, 0, 0}, {1, 1, 1}, nullptr,
                                i == 0 ? &pools[1] : nullptr, 0.0f};
        poolTree = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &pools[0], nullptr, 0.0f};
        k1 = KwObject{0u, &ripple[0].m.model, {-200, 1, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        k2 = KwObject{0u, &ripple[1].m.model, {200, 1, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        k3 = KwObject{0u, &ripple[2].m.model, {0, 1, -250}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        for (int i = 0; i < 32; ++i)
            kRow[i] = KwObject{0u, &ripple[3].m.model, {-240.0f + 15.0f * static_cast<float>(i), 1.5f, -180.0f},
                               {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        stripNode = KwObject{0u, &strip.m.model, {0, 160, -320}, {0x4000, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        const float gx[4] = {-60, 60, -60, 60}, gz[4] = {-60, -60, 60, 60};
        for (int i = 0; i < 4; ++i)
            glows[i] = KwObject{0u, nullptr, {gx[i], 5.0f, gz[i]}, {0, 0, 0}, {1, 1, 1}, nullptr,
                                i < 3 ? &glows[i + 1] : nullptr, 0.0f};
        glowTree = KwObject{0u, nullptr, {0, 0, -600.0f}, {0, 0, 0}, {1, 1, 1}, &glows[0], nullptr, 0.0f};
        closedLand.BuildCentred(80.0f, -4.0f, 4.0f, 80.0f);
        openLand.BuildCentred(80.0f, -4.0f, 4.0f, 20.0f);
    }
};
static_assert(sizeof(S37Models::Node) == kwMotionNodeTableBytes(1));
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
    S37Models& m = Models();
    KwTexList* bg = Stage37BgTexList();
    // 1: the wall panels, dimmed to half on even frames.
    kwSetTextureList(bg);
    if (Shows(0x2)) {
        if (f % 2u == 0) CnkModelDrawTint(0x80808080u, &m.wallPanels.m.model);
        else kwDrawChunkModel(&m.wallPanels.m.model);
    }
    // 2 and 3: the flows.
    kwSetTextureList(Stage37WaterTexList());
    DrawChildrenAnimTexture(0x2, &m.nearFlows.root, 2);
    DrawChildrenAnimTexture(0x6, &m.flowTree, 2);
    // 4: the machine, posed by its motion and drawn four times a quarter turn apart.
    if (Shows(0x6)) {
        kwSetTextureList(bg);
        kwPushMatrixStack();
        const float frame = static_cast<float>((f % 359u) / 2u);
        for (int i = 0; i < 4; ++i) {
            kwDrawMotion(&m.machineMotion, &m.machine, frame);
            if (i < 3) kwRotateMatrixY(kwGetCurrentMatrix(), 0x4000);
        }
        kwPopMatrixStack();
    }
    // 5: the far sheets.
    if (Shows(0xc)) {
        kwSetTextureList(Stage37WaterTexList());
        DrawModelAtChildrenAnimTexture(&m.farSheets.root, &m.farSheet.m.model);
    }
    // 6: the poison pools through the 13 frames of their list.
    if (Shows(0xc)) {
        kwSetTextureList(Stage37PoisonTexList());
        DrawChildrenWithTexture(&m.poolTree, static_cast<int>(f % 13u));
    }
    // 7 to 9: the lamp columns, each cycle at two rows of places.
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(bg);
    const struct {
        S37Cycle& cycle;
        S37Tree& first;
        std::uint32_t firstMask;
        S37Tree& second;
        std::uint32_t secondMask;
    } lamps[3] = {{m.lampG, m.g1, 0x6, m.g2, 0x2}, {m.lampH, m.h1, 0x6, m.h2, 0xc}, {m.lampI, m.i1, 0x6, m.i2, 0xc}};
    for (const auto& l : lamps) {
        if (Shows(l.firstMask)) DrawChildrenWithModel(&l.first.root, l.cycle.At(f));
        if (Shows(l.secondMask)) DrawChildrenWithModel(&l.second.root, l.cycle.At(f));
    }
    kwDrawControlFlags &= ~0x2400u;
    // 10: the channels of the far band.
    if (Shows(0xc)) {
        kwSetTextureList(Stage37WaterTexList());
        DrawModelAtChildrenAnimTexture(&m.channels.root, &m.channelSheet.m.model);
    }
    // 11: the ripples through the 16 frames of their list.
    if (Shows(0x2)) {
        kwSetTextureList(Stage37WaterTexList());
        const int t = static_cast<int>(f % 16u);
        DrawNodeTexNumber(&m.k1, t);
        DrawNodeTexNumber(&m.k2, t);
        DrawNodeTexNumber(&m.kRow[f % 32u], t);
        DrawNodeTexNumber(&m.k3, t);
    }
    // 12: the strip scrolls every frame, shown in the first band.
    ModelUvAnimate(&m.stripScroll.anim, &m.strip.m.model, f);
    if (Shows(0x2)) {
        kwSetTextureList(Stage37SurfaceTexList());
        DrawNodeTexNumber(&m.stripNode, static_cast<int>(f % 14u));
    }
}

void Stage37BgLate(Task*) {
    if (!Shows(0x6)) return;
    const std::uint32_t f = ClockFrameCount;
    S37Models& m = Models();
    kwSetTextureList(Stage37BgTexList());
    At({0.0f, 0.0f, -240.0f}, m.water.At(f));
    const float t = static_cast<float>(f % 180u) / 180.0f;
    const KwGlowSaved saved = kwGlowStateEnter(0x8b00u);
    kwSetTextureList(Stage37WaterTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, t * 635.0f, 0.0f);
    DrawChildrenAnimTexture(0x6, &m.n1.root, 1);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -t * 635.0f, 0.0f);
    DrawChildrenAnimTexture(0x6, &m.n2.root, 1);
    kwPopMatrixStack();
    kwGlowStateLeave(saved);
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
