// Stage 38's drawing: the ten block-gated layers of the background (atlas-
// animated decorations, the turning machines, the poison water, the three
// waterfall sets and the fan over the deck), the water pass (the surface
// seen from above, the light shafts that rise and sink under it), and the
// debris and current particles. The trees are the program's own: a few
// sheets and boxes placed where the base has them.
#include "src/stg38_BastrelGrumbols/Stage38.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/Game.h"
#include "src/score/Score.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"
#include "src/stg37_BastrelZirra/DrawChildrenAnim.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"

#include <cmath>

#include <vector>

KwTexList* Stage38BgTexList();
KwTexList* Stage38WaterTexList();
KwTexList* Stage38PoisonTexList();
KwTexList* Stage38DebrisTexList();
KwTexList* Stage38ShaftTexList();

namespace {

// A textured sheet over one atlas cell, its texture number at byte 14 of its
// polygon list behind a white material chunk.
struct Sheet {
    CnkTexQuadModel m;
    std::vector<std::uint16_t> polygons;
    Sheet(const std::vector<CnkTexQuadModel::Quad>& quads, float radius) {
        m.Build(quads, {0, 0, 0}, radius);
        polygons = {19, 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        polygons.insert(polygons.end(), m.polygons.begin(), m.polygons.end());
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
Sheet Floor(float w, float d) { return Sheet({{{-w, 0, -d}, {2 * w, 0, 0}, {0, 0, 2 * d}, 1, 0}}, std::hypot(w, d)); }
// Two crossed upright sheets, each with both faces, so that they show from every side.
Sheet Upright(float w, float h) {
    const KwVector x = {2 * w, 0, 0}, z = {0, 0, 2 * w}, up = {0, h, 0};
    return Sheet({{{-w, 0, 0}, x, up, 1, 0}, {{-w, 0, 0}, up, x, 1, 0}, {{0, 0, -w}, z, up, 1, 0}, {{0, 0, -w}, up, z, 1, 0}},
                 std::hypot(w, h));
}

struct Box {
    CnkColourModel m;
    Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        m.Build({{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}},
                std::sqrt(std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1) + std::max(z0 * z0, z1 * z1)));
    }
};

// A tree of children at the given places, each with the model given.
struct Tree {
    std::vector<KwObject> nodes;
    KwObject root{};
    Tree(KwModel* model, std::initializer_list<KwVector> places) : nodes(places.size()) {
        std::size_t i = 0;
        for (const KwVector& p : places) {
            nodes[i] = KwObject{0u, model, p, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
            if (i) nodes[i - 1].sibling = &nodes[i];
            ++i;
        }
        root.child = nodes.empty() ? nullptr : &nodes[0];
        root.scale = {1, 1, 1};
    }
};

struct Models {
    Sheet panel = Upright(30.0f, 40.0f);
    Sheet poison = Floor(135.0f, 135.0f);
    Sheet surface = Floor(200.0f, 200.0f);
    Sheet shaft = Upright(24.0f, 300.0f);
    Box machine{-6, 0, -40, 6, 12, 0, 0xFF8088A0u};
    Box fall{-20, 0, -1, 20, 120, 1, 0xA060A0E0u};
    Box fan{-80, -2, -8, 80, 2, 8, 0xFF606870u};
    // The decorations: panels along the passages of each block.
    Tree decoUpper{&panel.m.model, {{-180, 640, 100}, {180, 640, 100}, {-180, 640, -60}, {180, 640, -60}}};
    Tree decoEntry{&panel.m.model, {{-150, 280, -150}, {150, 280, -150}}};
    Tree decoDeep{&panel.m.model, {{-150, 100, -500}, {150, 100, -500}, {-150, 100, -900}, {150, 100, -900}}};
    Tree decoFar{&panel.m.model, {{-150, 450, -1300}, {150, 450, -1300}, {-150, 450, -1600}, {150, 450, -1600}}};
    Tree poisons{&poison.m.model, {{0, 133.5f, -550}, {0, 455.5f, -1400}}};
    Tree fallsEntry{nullptr, {{-140, 280, -300}, {140, 280, -300}}};
    Tree fallsDeep{nullptr, {{-140, 100, -1000}, {140, 355, -1000}}};
    Tree fallsFar{nullptr, {{-140, 450, -1200}}};
    Tree surfaces{&surface.m.model, {{0, 620, 100}, {0, 620, -300}}};
    Tree shaftsUp{&shaft.m.model, {{80, -150, -40}, {120, -150, 50}, {-60, 0, -600}, {60, 0, -900}}};
    Tree shaftsDown{&shaft.m.model, {{100, 150, 10}, {140, 150, -80}, {60, 300, -600}, {-60, 300, -900}}};
};
Models& M() {
    static Models models;
    return models;
}

bool Shows(std::uint32_t bits) { return (Stage38Mask & bits) != 0; }

void Machines(std::uint32_t f) {
    if (!Shows(0x600006)) return;
    const float frame = static_cast<float>(f % 717u) * 0.25f;
    const auto turn = static_cast<Angle>(static_cast<std::int32_t>(frame * 65536.0f / 180.0f));
    for (int k = 0; k < 4; ++k) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 400.0f, -40.0f);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x4000 * k + turn));
        kwDrawChunkModel(&M().machine.m.model);
        kwPopMatrixStack();
    }
}

// The waterfalls: the three tables of 16 all repeat one model.
void Falls(std::uint32_t mask, Tree& tree) {
    if (Shows(mask)) DrawChildrenWithModel(&tree.root, &M().fall.m.model);
}

void Fan(std::uint32_t f) {
    if (!Shows(0x600000)) return;
    const float frame = static_cast<float>(f % 1618u) / 3.0f;
    const auto turn = static_cast<Angle>(static_cast<std::int32_t>(frame * 65536.0f / 540.0f * 4.0f));
    for (int k = 0; k < 2; ++k) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 630.0f, 0.0f);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(turn + 0x8000 * k));
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 60.0f, -120.0f);
        kwDrawChunkModel(&M().fan.m.model);
        kwPopMatrixStack();
    }
}

// A set of light shafts lifted by `lift`: each child's sheet drawn from the
// atlas cell of the frame (one cell a frame), when the blocks in view show them.
void ShaftsDraw(Tree& tree, float lift) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, lift, 0.0f);
    DrawChildrenAnimTexture(0x600806, &tree.root, 1);
    kwPopMatrixStack();
}

} // namespace

void Stage38BgDisplay(Task*) {
    const std::uint32_t f = ClockFrameCount;
    kwSetTextureList(Stage38BgTexList());
    DrawChildrenAnimTexture(0x600806, &M().decoUpper.root, 2);
    DrawChildrenAnimTexture(0x600002, &M().decoEntry.root, 2);
    Machines(f);
    DrawChildrenAnimTexture(0xC, &M().decoDeep.root, 2);
    DrawChildrenAnimTexture(0x1000, &M().decoFar.root, 2);
    if (Shows(0x100C)) {
        kwSetTextureList(Stage38PoisonTexList());
        DrawChildrenWithTexture(&M().poisons.root, static_cast<int>(f % 13u));
    }
    Falls(0x200806, M().fallsEntry);
    Falls(0x100C, M().fallsDeep);
    Falls(0x1800, M().fallsFar);
    kwSetTextureList(Stage38BgTexList());
    DrawChildrenAnimTexture(0x1800, &M().decoFar.root, 2);
    DrawChildrenAnimTexture(0x600000, &M().decoUpper.root, 2);
    Fan(f);
}

void Stage38WaterPass(Task*) {
    if (Stage38FogZone == 2) {
        if (Stage38Mask & 0x400000u) {
            kwSetTextureList(Stage38WaterTexList());
            DrawChildrenWithTexture(&M().surfaces.root, static_cast<int>(ClockFrameCount % 14u));
        }
        Stage38UnderwaterCounter = 0;
        return;
    }
    if (Stage38FogZone != 1) {
        Stage38UnderwaterCounter = 0;
        return;
    }
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    // The shafts glow through the murk, added onto it: one rising and one sinking set.
    const KwGlowSaved saved = kwGlowStateEnter(0x8B00u);
    SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
    kwSetTextureList(Stage38ShaftTexList());
    const float c = static_cast<float>(Stage38UnderwaterCounter % 180) / 180.0f;
    ShaftsDraw(M().shaftsUp, c * 635.0f);
    ShaftsDraw(M().shaftsDown, -c * 635.0f);
    kwGlowStateLeave(saved);
    fog.enable = 1;
    kwRefreshFog();
    if (GameState != 17) ++Stage38UnderwaterCounter;
}

void Stage38ParticlesDraw(const TaskWork* w, const KwVector* points, int count, float size) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    KwTexList speck = {Stage38DebrisTexList()->textures, 1};
    kwSetTextureList(&speck);
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    SpriteChainDraw(points, count, 0.0f, size, size, 0xFF809050u);
    kwPopMatrixStack();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    fog.enable = 1;
    kwRefreshFog();
}

void Stage38DebrisDisplay(Task* task) {
    const KwVector* points = MizugomiParticles(task);
    if (!points || task->work->mode != 0) return;
    Stage38ParticlesDraw(task->work, points, MizugomiCount, 0.075f);
}
