// Stage 03's own models. They are data of the program: the sky and the
// water (textured chunk models whose texture number the background animates),
// the vine chains (thin segments along each node's x axis), coloured boxes for
// the dragonflies, cliff pieces, solid pieces and props, and box-shaped land
// models for the pieces players stand on.
#include "src/stg03_Tolvery/Stage03.h"

#include "src/land/LandBox.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/main_gc/GameMemory.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TexQuadModel = CnkTexQuadModel;

using TqLandBox = LandBoxModel;

struct TqBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Drawn models, in TolveryModelId order.
const TqBoxRow TqModelRows[TqModelCount] = {
    {-2, -1.5f, -8, 2, 1.5f, 8, 0x3070C0FFu},      // dragonfly body (along z)
    {0, 0, -1, 14, 0.4f, 1, 0xC0E0FFFFu},          // wing
    {0, 0, -1, 14, 0.4f, 1, 0xC0E0FFFFu},          // wing
    {-16, -4, -16, 16, 4, 16, 0x60804AFFu},        // JO 0
    {-22, -5, -22, 22, 5, 22, 0x60804AFFu},        // JO 1
    {-25, -5, -25, 25, 5, 25, 0x706048FFu},        // JO 2
    {-8, -8, -43, 8, 8, 43, 0x6A4A30FFu},          // TOBOKU (fallen tree along z)
    {-1, 0, -1, 1, 60, 1, 0xA08060FFu},            // YAJI
    {-1, 0, -1, 1, 60, 1, 0xA08060FFu},            // YAJI2
    {-12, 0, -12, 12, 300, 12, 0x5A4028FFu},       // TESTWOOD trunk
    {-30, 0, -30, 30, 40, 30, 0x407030FFu},        // TEST tree
    {-25, 0, -1.5f, 25, 12, 1.5f, 0x8A6A40FFu},    // SAKU fence
    {-60, 0, -80, 60, 500, 80, 0x7A6A50FFu},       // cliff pieces 0..5
    {-60, 0, -80, 60, 500, 80, 0x766650FFu},
    {-60, 0, -80, 60, 500, 80, 0x7A6A50FFu},
    {-60, 0, -80, 60, 500, 80, 0x766650FFu},
    {-60, 0, -80, 60, 500, 80, 0x7A6A50FFu},
    {-60, 0, -80, 60, 500, 80, 0x766650FFu},
    // 18 plant types: a clump each, sized and coloured by type.
    {-10, 0, -10, 10, 18, 10, 0x3A8A30FFu}, {-6, 0, -6, 6, 30, 6, 0x2F7A2AFFu}, {-14, 0, -14, 14, 10, 14, 0x44A040FFu},
    {-4, 0, -4, 4, 12, 4, 0x50B040FFu},     {-8, 0, -8, 8, 8, 8, 0x3C9038FFu},   {-12, 0, -12, 12, 22, 12, 0x348030FFu},
    {-9, 0, -9, 9, 14, 9, 0x3A8A30FFu},     {-7, 0, -7, 7, 26, 7, 0x2A7028FFu},  {-5, 0, -5, 5, 6, 5, 0x58B048FFu},
    {-11, 0, -11, 11, 16, 11, 0x3C8A34FFu}, {-13, 0, -13, 13, 20, 13, 0x347A2CFFu}, {-10, 0, -10, 10, 24, 10, 0x408A38FFu},
    {-8, 0, -8, 8, 28, 8, 0x2E7428FFu},     {-15, 0, -15, 15, 12, 15, 0x4A9A40FFu}, {-6, 0, -6, 6, 9, 6, 0x52A846FFu},
    {-9, 0, -9, 9, 19, 9, 0x368232FFu},     {-7, 0, -7, 7, 11, 7, 0x46983EFFu},  {-20, 0, -20, 20, 40, 20, 0x6A5A40FFu},
};

// Node positions of the vine chains (x along the chain).
const float ChainBungee[23] = {0,   2440, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f,
                               7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f, 7.6f};
const float ChainRolling[8] = {0, 5, 5, 132, 6, 6, 6, 6};
const float ChainTate[17] = {0, 142.5f, 142.5f, 15, 15, 15, 15, 15, 15, 15, 15, 15, 6, 6, 6, 6, 6};

struct TqChain {
    std::vector<KwObject> nodes;
    std::vector<GcColourModel> segments;
    void Build(const float* x, int count) {
        nodes.assign(static_cast<std::size_t>(count), KwObject{});
        segments.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Each segment reaches to the next node; the last is a leaf at the tip.
            const float len = i + 1 < count ? x[i + 1] : 0.0f;
            if (len > 0.0f) segments[i].Box(0, -1.5f, -1.5f, len, 1.5f, 1.5f, 0x3A7A2AFFu);
            else segments[i].Box(-3, -3, -3, 3, 3, 3, 0x4AA038FFu);
            KwObject& n = nodes[static_cast<std::size_t>(i)];
            n.model = &segments[i].model;
            n.position = {x[i], 0.0f, 0.0f};
            n.scale = {1.0f, 1.0f, 1.0f};
            n.child = i + 1 < count ? &nodes[static_cast<std::size_t>(i) + 1] : nullptr;
        }
    }
};

struct TqModels {
    TexQuadModel sky, water, pieceA, pieceB;
    KwObject pieceGroup{}, pieceNodes[2]{};
    GcColourModel drawn[TqModelCount];
    TqLandBox land[TqLandCount];
    TqLandBox zones[8];
    TqChain bungee, rolling, tate;
    bool built = false;

    void Build() {
        if (built) return;
        built = true;
        // The sky: a ceiling and four walls far out, the texture repeated.
        const float s = 20000.0f, h = 6000.0f;
        sky.Build({{{-s, h, -s}, {2 * s, 0, 0}, {0, 0, 2 * s}, 8},
                   {{-s, -h, -s}, {2 * s, 0, 0}, {0, 2 * h, 0}, 4},
                   {{-s, -h, s}, {0, 0, -2 * s}, {0, 2 * h, 0}, 4},
                   {{s, -h, s}, {-2 * s, 0, 0}, {0, 2 * h, 0}, 4},
                   {{s, -h, -s}, {0, 0, 2 * s}, {0, 2 * h, 0}, 4}},
                  {0.0f, 688.0f, 0.0f}, s * 1.8f);
        water.Build({{{-s, TolveryWaterHeight, -s}, {2 * s, 0, 0}, {0, 0, 2 * s}, 40}},
                    {0.0f, TolveryWaterHeight, 0.0f}, s * 1.5f);
        pieceA.Build({{{-60, 0, -60}, {120, 0, 0}, {0, 0, 120}, 1}}, {0, 0, 0}, 90.0f);
        pieceB.Build({{{-40, 0, -40}, {80, 0, 0}, {0, 0, 80}, 1}}, {0, 0, 0}, 60.0f);
        pieceNodes[0].model = &pieceA.model;
        pieceNodes[0].position = {0.0f, 0.0f, 0.0f};
        pieceNodes[0].scale = {1, 1, 1};
        pieceNodes[0].sibling = &pieceNodes[1];
        pieceNodes[1].model = &pieceB.model;
        pieceNodes[1].position = {150.0f, -8.0f, 60.0f};
        pieceNodes[1].scale = {1, 1, 1};
        pieceGroup.position = {90.0f, -1067.0f, 2857.0f};
        pieceGroup.scale = {1, 1, 1};
        pieceGroup.child = &pieceNodes[0];
        for (int i = 0; i < TqModelCount; ++i) {
            const TqBoxRow& r = TqModelRows[i];
            drawn[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
        land[TqLandJo0].BuildFlagged(-16, -4, -16, 16, 4, 16, 0x17u);
        land[TqLandJo0 + 1].BuildFlagged(-22, -5, -22, 22, 5, 22, 0x17u);
        land[TqLandJo0 + 2].BuildFlagged(-25, -5, -25, 25, 5, 25, 0x17u);
        land[TqLandToboku].BuildFlagged(-8, -8, -43, 8, 8, 43, 0x17u);
        // The cliff pieces, each at its offset from the cliff's origin.
        const KwVector offsets[6] = {{0, 0, 0}, {-80, 0, -80}, {0, 0, -240}, {-75, 0, -320}, {0, 0, -480}, {-75, 0, -560}};
        for (int i = 0; i < 6; ++i) {
            land[TqLandGake0 + i].BuildFlagged(-60, 0, -80, 60, 500, 80, 0x17u);
            land[TqLandGake0 + i].node.position = offsets[i];
        }
        // Fall zones: wide sheets under the river and the pools.
        for (int i = 0; i < 8; ++i) zones[i].BuildFlagged(-400, -60, -400, 400, -59, 400, 0x17u);
        bungee.Build(ChainBungee, 23);
        rolling.Build(ChainRolling, 8);
        tate.Build(ChainTate, 17);
    }
};
TqModels Models;

// Named so that a stage which links the list by name (stage 04) finds its
// textures; stage 03 itself loads the archive into it in order.
struct TqObjectEntriesNamed {
    TexListEntry rows[TolveryObjectTextureCount] = {};
    TqObjectEntriesNamed() {
        for (int i = 0; i < TolveryObjectTextureCount; ++i) rows[i] = {TolveryObjectTextureNames[i], 0, nullptr};
    }
};
TqObjectEntriesNamed TqObjectEntries;
TexList TqObjectList = {{TqObjectEntries.rows, TolveryObjectTextureCount}};

} // namespace

KwModel* TolverySkyModel() {
    Models.Build();
    return &Models.sky.model;
}

KwModel* TolveryWaterModel() {
    Models.Build();
    return &Models.water.model;
}

KwObject* TolveryWaterPieces() {
    Models.Build();
    return &Models.pieceGroup;
}

std::uint16_t TolveryWaterTexture() {
    Models.Build();
    return static_cast<std::uint16_t>(Models.water.polygons[Models.water.textureWord] & 0x3FFF);
}

void TolveryWaterSetTexture(std::uint16_t frame) {
    Models.Build();
    for (TexQuadModel* m : {&Models.water, &Models.pieceA, &Models.pieceB}) {
        std::uint16_t& word = m->polygons[m->textureWord];
        word = static_cast<std::uint16_t>((word & 0xC000) | (frame & 0x3FFF));
    }
}

const KwObject* TolveryVineChain(int nodes) {
    Models.Build();
    switch (nodes) {
    case 23: return Models.bungee.nodes.data();
    case 8: return Models.rolling.nodes.data();
    case 17: return Models.tate.nodes.data();
    default: return nullptr;
    }
}

KwObject* TolveryVineCopy(int nodes, const char* file, int line) { return VineChainCopy(TolveryVineChain(nodes), nodes, file, line); }

KwObject* VineChainCopy(const KwObject* chain, int nodes, const char* file, int line) {
    if (!chain) return nullptr;
    auto* copy = static_cast<KwObject*>(MemAlloc(sizeof(KwObject) * static_cast<std::size_t>(nodes), file, line));
    if (!copy) return nullptr;
    for (int i = 0; i < nodes; ++i) {
        copy[i] = chain[i];
        copy[i].child = i + 1 < nodes ? &copy[i + 1] : nullptr;
    }
    return copy;
}

void TolveryDrawChain(const KwObject* nodes) {
    // The chain is one line of children: each node's frame stacks on its parent's.
    int depth = 0;
    for (const KwObject* n = nodes; n; n = n->child) {
        kwPushMatrixStack();
        ++depth;
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, n->position.x, n->position.y, n->position.z);
        kwScaleCurrentMatrix(n->scale.x, n->scale.y, n->scale.z);
        kwRotateMatrixZ(m, n->angles[2]);
        kwRotateMatrixY(m, n->angles[1]);
        kwRotateMatrixX(m, n->angles[0]);
        if (n->model) kwDrawGcModel(static_cast<KwGcModel*>(n->model));
    }
    while (depth-- > 0) kwPopMatrixStack();
}

KwGcModel* TolveryModel(int id) {
    Models.Build();
    return id >= 0 && id < TqModelCount ? &Models.drawn[id].model : nullptr;
}

const KwObject* TolveryLand(int id) {
    Models.Build();
    return id >= 0 && id < TqLandCount ? &Models.land[id].node : nullptr;
}

KwObject* TolveryFallZone(int i) {
    Models.Build();
    return i >= 0 && i < 8 ? &Models.zones[i].node : nullptr;
}

TexList* TolveryTexListEntry() { return &TqObjectList; }
KwTexList* TolveryTexList() { return &TqObjectList; }

const float* TolveryGakeVertices(int piece, int* count) {
    Models.Build();
    const GcColourModel& m = Models.drawn[TqGake0 + piece];
    *count = static_cast<int>(m.positions.size() / 3);
    return m.positions.data();
}
