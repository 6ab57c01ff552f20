// Stage 10's program data: coloured-box models of the harbour's objects with
// the bounding radii the objects rely on, the land boxes the standable pieces
// register, the sea round the camera and the 8 x 8 wave sheet (chunk models,
// so that the sheet's heights, colours and texture can be rewritten as it is
// drawn), the launch site's 45 fragments and the panel's 7, the gull's
// five-node tree with its ten-frame flap, the fall zone and texture lists.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwModelChunks.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/DataRecords.h"
#include "src/stg12_Armorith/LandNodeNearExec.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::uint32_t FqBits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

struct FqBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
    float radius;  // the bounding radius the Parts give (0: the box's own)
};

constexpr FqBoxRow FqBoxRows[FqModelCount] = {
    {-40, 0, -40, 40, 900, 40, 0xE8E8F0FFu, 0},              // missile body
    {-30, -120, -30, 30, 0, 30, 0xFFA020FFu, 0},             // flame
    {-30, 0, -8, 30, 40, 8, 0x905030FFu, 0},                 // gantry part
    {-25, -5, -45, 25, 5, 45, 0x607080FFu, 0},               // panel
    {-12, -3, -12, 12, 3, 12, 0x607080FFu, 0},               // panel part
    {-16, 0, 0, 16, 20, 240, 0xA06040FFu, 121.6553f},        // bridge long
    {-16, 0, 0, 16, 20, 83, 0xA06040FFu, 46.9708f},          // bridge short
    {-16, 0, 0, 16, 20, 40, 0xA06040FFu, 28.2843f},          // bridge mini
    {-16, 0, 0, 16, 170, 240, 0xA06040FFu, 147.0544f},       // bridge slope
    {-10, 0, -10, 10, 74, 10, 0x707880FFu, 87.086f},         // radar mast
    {-30, -4, -30, 30, 4, 30, 0xD0D0E0FFu, 0},               // radar dish
    {-90, 0, -90, 90, 12, 90, 0x7080A0FFu, 134.73f},         // cover
    {-70, -160, -70, 70, 500, 70, 0x8A8A70FFu, 390.555f},    // dammy
    {-12, 0, -1, 12, 10, 1, 0xA0A0A0FFu, 14.55f},            // cbri
    {-30, 0, -2, 30, 20, 2, 0x406040FFu, 32.7665f},          // net
    {-470, -60, -470, 470, 40, 470, 0x608050FFu, 669.441f},  // island
    {-13, 1, -18, 13, 12, 18, 0x3060C0FFu, 0},               // truck body
    {-3, 12, 10, 3, 15, 12, 0xFFFFFFFFu, 0},                 // truck lamp (tinted)
    {-14, -3, -3, 14, 3, 3, 0x202020FFu, 0},                 // truck axle
    {0, 0, -40, 64, 84, 40, 0x909090FFu, 54.87165f},         // slider
    {-2, 84, -2, 2, 88, 2, 0xFFFFFFFFu, 0},                  // slider lamp (tinted)
    {-8, 0, -8, 8, 22, 8, 0xC04020FFu, 20.861f},             // FQCONT
    {-23, 0, -18, 23, 22, 2, 0x20A040FFu, 33.3654f},         // FQCONT0
    {-8, 0, -10, 8, 4, 10, 0x2050C0FFu, 18.3393f},           // FQCONTB
    {-12, 0, -8, 12, 11, 8, 0xB0B020FFu, 18.9275f},          // stopper
    {-2, 11, -2, 2, 14, 2, 0xFFFFFFFFu, 0},                  // stopper lamp (tinted)
    {-4, 0, -4, 4, 44, 4, 0x606060FFu, 22.9853f},            // signal post
    {-3, -3, -1, 3, 3, 3, 0xFFFFFFFFu, 0},                   // signal lamp (tinted)
    {-3, 0, -3, 3, 6, 3, 0xD08040FFu, 4.3694f},              // pic
    {-60, 0, -60, 60, 80, 60, 0x50606AFFu, 115.9943f},       // tank body
    {-40, 0, -40, 40, 20, 40, 0x60707AFFu, 62.7126f},        // tank top
    {-2, -2, -6, 2, 2, 6, 0xF0F0F0FFu, 0},                   // gull body
    {0, -0.5f, -2, 8, 0.5f, 2, 0xD0D0D0FFu, 0},              // gull wing
    {-2500, 0, -2500, 2500, 2, 2500, 0xFFFFFF60u, 0},        // cloud sheet
    {-5, -1, -14, 5, 1, 14, 0xE0C040FFu, 0},                 // board
};

using FqLandBox = LandBoxModel;

struct FqLandRow {
    float x0, y0, z0, x1, y1, z1;
    float radius;
    KwVector centre;
};

// The walkable boxes, with the radii and centres the near tests read.
constexpr FqLandRow FqLandRows[FqLandCount] = {
    {-16, 0, 0, 16, 6, 240, 242.65524f, {0, 3, 120}},
    {-16, 0, 0, 16, 6, 83, 46.970745f, {0, 3, 41.5f}},
    {-16, 0, 0, 16, 6, 40, 28.284281f, {0, 3, 20}},
    {-16, 0, 0, 16, 170, 240, 144.08354f, {0, 85, 120}},
    {-90, 0, -90, 90, 12, 90, 127.95f, {0, 6, 0}},
    {-13, 0, -18, 13, 15.6f, 13, 27.412281f, {0, 7.8f, -2.475f}},
    {0, 0, -40, 64, 84, 40, 54.87165f, {32.25f, 41.8407f, 0}},
    {-8, 0, -8, 8, 22, 8, 16.441183f, {0, 11.75f, 0}},
    {-23, 0, -18, 23, 22, 2, 33.354816f, {-0.325f, 11.5281f, -10.75f}},
    {-8, 0, -10, 8, 4, 10, 16.486742f, {0, 1.75f, 0}},
    {-12, 0, -8, 12, 11, 8, 18.927494f, {-0.1001f, 5.5f, 0}},
    {-60, 0, -60, 60, 80, 60, 97.060547f, {0, 40.25f, 0}},
};

// A grid of n x n coloured vertices (kind 35) on one textured strip set.
struct FqSheet {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    KwObject node{};
    void Build(int n, float half, std::uint32_t colourA, std::uint32_t colourB) {
        const auto count = static_cast<std::uint32_t>(n * n);
        vertices = {kKwVertexPositionColour | ((4 * count + 1) << 16), count << 16};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x = -half + 2.0f * half * static_cast<float>(j) / static_cast<float>(n - 1);
                const float z = -half + 2.0f * half * static_cast<float>(i) / static_cast<float>(n - 1);
                vertices.insert(vertices.end(), {FqBits(x), FqBits(0.0f), FqBits(z), (i + j) % 2 ? colourA : colourB});
            }
        vertices.push_back(0xFF);
        polygons = {8, 0};
        const std::size_t head = polygons.size();
        polygons.insert(polygons.end(), {65, 0, static_cast<std::uint16_t>(n - 1)});
        for (int i = 0; i + 1 < n; ++i) {
            polygons.push_back(static_cast<std::uint16_t>(2 * n));
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < 2; ++k) {
                    polygons.push_back(static_cast<std::uint16_t>((i + k) * n + j));
                    polygons.push_back(static_cast<std::uint16_t>(j * 255 / (n - 1)));
                    polygons.push_back(static_cast<std::uint16_t>((i + k) * 255 / (n - 1)));
                }
        }
        polygons[head + 1] = static_cast<std::uint16_t>(polygons.size() - head - 2);
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.radius = half * 1.5f;
        node.flags = 0x16u;
        node.model = &model;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

TexListEntry FqBgEntries[22] = {
    {"prnbg8_1", 0, nullptr},  {"prnbg_2", 0, nullptr},   {"tx_sea001", 0, nullptr}, {"tx_sea002", 0, nullptr},
    {"tx_sea003", 0, nullptr}, {"tx_sea004", 0, nullptr}, {"tx_sea005", 0, nullptr}, {"tx_sea006", 0, nullptr},
    {"tx_sea007", 0, nullptr}, {"tx_sea008", 0, nullptr}, {"tx_sea009", 0, nullptr}, {"tx_sea010", 0, nullptr},
    {"tx_sea011", 0, nullptr}, {"tx_sea012", 0, nullptr}, {"tx_sea013", 0, nullptr}, {"tx_sea014", 0, nullptr},
    {"tx_sea015", 0, nullptr}, {"tx_sea016", 0, nullptr}, {"tx_sea017", 0, nullptr}, {"tx_sea018", 0, nullptr},
    {"tx_sea019", 0, nullptr}, {"tx_sea020", 0, nullptr}};
TexList FqBgList = {{FqBgEntries, 22}};
TexList FqSeaList = {{FqBgEntries + 2, 20}};
TexListEntry FqObjEntries[31] = {};
TexList FqObjList = {{FqObjEntries, 31}};

constexpr int GantryParts = 45;
constexpr int PanelParts = 7;

// The flying missile's flame: two crossed sheets, each with both faces,
// hanging under the nozzle, whose texture coordinates scroll down the flame
// picture with the stage's frame counter.
struct FqFlame {
    CnkTexQuadModel quad;
    std::vector<std::int16_t> keys;
    UvAnim uv{};
    void Build() {
        constexpr float W = 30.0f, H = 120.0f;
        const KwVector x = {2 * W, 0, 0}, z = {0, 0, 2 * W}, down = {0, -H, 0};
        quad.Build({{{-W, 0, 0}, x, down, 1, FqFlamePicture},
                    {{W, 0, 0}, {-2 * W, 0, 0}, down, 1, FqFlamePicture},
                    {{0, 0, -W}, z, down, 1, FqFlamePicture},
                    {{0, 0, W}, {0, 0, -2 * W}, down, 1, FqFlamePicture}},
                   {0, -H * 0.5f, 0}, std::hypot(W, H));
        // One key per sheet: its four coordinate pairs as built.
        keys = {static_cast<std::int16_t>(quad.uvWords.size()), 1};
        for (const std::uint16_t first : quad.uvWords) {
            keys.push_back(static_cast<std::int16_t>(first));
            keys.push_back(4);
            for (int j = 0; j < 4; ++j) {
                keys.push_back(static_cast<std::int16_t>(quad.polygons[first + 3 * j]));
                keys.push_back(static_cast<std::int16_t>(quad.polygons[first + 3 * j + 1]));
            }
        }
        // Scrolled along v only, 8 units a frame.
        uv = {2u, 8u << 16, 1u, nullptr, keys.data(), nullptr, nullptr};
    }
};

struct FqModels {
    GcColourModel boxes[FqModelCount];
    FqFlame flame;
    FqLandBox lands[FqLandCount];
    FqSheet sea, sheet;
    FqLandBox zone;
    EfCrash3DPart gantry[GantryParts];
    EfCrash3DPart panel[PanelParts];
    KwObject gull[5];
    KwObject board;
    KwAngleKey wingKeys[2][3];
    struct Track {
        void* keys;
        std::uint32_t count;
        std::uint32_t padding;
    } flapTracks[5];
    KwMotion flap;
};

FqModels& Models() {
    static FqModels* models = nullptr;
    if (models) return *models;
    static FqModels storage;
    models = &storage;
    storage.flame.Build();
    for (int i = 0; i < FqModelCount; ++i) {
        const FqBoxRow& r = FqBoxRows[i];
        GcColourModel& m = storage.boxes[i];
        m.Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        m.model.centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f, (r.z0 + r.z1) * 0.5f};
        if (r.radius > 0.0f) m.model.radius = r.radius;
    }
    for (int i = 0; i < FqLandCount; ++i) {
        const FqLandRow& r = FqLandRows[i];
        storage.lands[i].Build(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.radius, r.centre);
    }
    // The open sea lies at the sheet's depth, well below the quays.
    storage.sea.Build(8, 4000.0f, 0xFF305878u, 0xFF284E70u);
    storage.sea.node.position = {0.0f, -329.058f, 0.0f};
    storage.sheet.Build(8, 3000.0f, 0xFF3C6A90u, 0xFF2E5A80u);
    storage.sheet.node.position = {0.0f, -329.058f, 0.0f};
    // The launch site: three towers of fifteen girders each, one above another.
    for (int i = 0; i < GantryParts; ++i)
        storage.gantry[i] = {&FqObjList, &storage.boxes[FqGantryPart].model,
                             {-120.0f + 120.0f * static_cast<float>(i % 3), 40.0f * static_cast<float>(i / 3), -90.0f},
                             {0, static_cast<Angle>((i % 3) * 0x2000), 0}};
    for (int i = 0; i < PanelParts; ++i)
        storage.panel[i] = {&FqObjList, &storage.boxes[FqPanelPart].model,
                            {0.0f, 0.0f, -36.0f + 12.0f * static_cast<float>(i)}, {0, 0, 0}};
    // The gull: body, two wings, two wing tips.
    KwObject* g = storage.gull;
    for (int i = 0; i < 5; ++i) {
        g[i] = KwObject{};
        g[i].flags = 0x16u;
        g[i].scale = {1.0f, 1.0f, 1.0f};
        g[i].model = &storage.boxes[i == 0 ? FqGullBody : FqGullWing].model;
    }
    g[0].child = &g[1];
    g[1].sibling = &g[2];
    g[1].child = &g[3];
    g[2].child = &g[4];
    g[2].angles[1] = 0x8000;
    g[3].position = {8.0f, 0.0f, 0.0f};
    g[4].position = {8.0f, 0.0f, 0.0f};
    for (int w = 0; w < 2; ++w) {
        storage.wingKeys[w][0] = {0, 0, 0, -0x1800};
        storage.wingKeys[w][1] = {5, 0, 0, 0x1800};
        storage.wingKeys[w][2] = {9, 0, 0, -0x1800};
    }
    for (int i = 0; i < 5; ++i) storage.flapTracks[i] = {nullptr, 0, 0};
    storage.flapTracks[1] = {storage.wingKeys[0], 3, 0};
    storage.flapTracks[2] = {storage.wingKeys[1], 3, 0};
    storage.flap = {storage.flapTracks, 10, kKwMotionAngles, 1, 5};
    storage.board = KwObject{};
    storage.board.flags = 0x17u;
    storage.board.scale = {1.0f, 1.0f, 1.0f};
    storage.board.model = &storage.boxes[FqBoardModel].model;
    return storage;
}

KwObject* FqZone() {
    FqLandBox& zone = Models().zone;
    if (!zone.node.model) {
        zone.Build(-8000.0f, 0.0f, -14000.0f, 8000.0f, 0.0f, 14000.0f, 16000.0f, {0.0f, 0.0f, 0.0f});
        zone.node.flags = 0x16u;
        zone.node.position = {2000.0f, -300.0f, -5000.0f};
    }
    return &zone.node;
}

} // namespace

KwGcModel* FenquayModel(FenquayModelId id) {
    return id >= 0 && id < FqModelCount ? &Models().boxes[id].model : nullptr;
}
const KwObject* FenquayLand(FenquayLandId id) {
    return id >= 0 && id < FqLandCount ? &Models().lands[id].node : nullptr;
}
float FenquayLandRadius(FenquayLandId id) { return id >= 0 && id < FqLandCount ? FqLandRows[id].radius : 0.0f; }
KwVector FenquayLandCentre(FenquayLandId id) {
    return id >= 0 && id < FqLandCount ? FqLandRows[id].centre : KwVector{0.0f, 0.0f, 0.0f};
}
KwTexList* FenquayObjTexList() { return &FqObjList; }
KwTexList* FenquaySeaTexList() { return &FqSeaList; }
KwTexList* FenquayBgTexList() { return &FqBgList; }
KwModel* FenquayFlame() { return &Models().flame.quad.model; }
const UvAnim* FenquayFlameUv() { return &Models().flame.uv; }
KwObject* FenquaySeaTree() { return &Models().sea.node; }
KwModel* FenquaySeaSheet() { return &Models().sheet.model; }

// The fragment counts stand beside their trees: a caller never asks more of
// a tree than it holds.
const EfCrash3DPart* FenquayGantryParts(int* count) {
    if (count) *count = GantryParts;
    return Models().gantry;
}
const EfCrash3DPart* FenquayPanelParts(int* count) {
    if (count) *count = PanelParts;
    return Models().panel;
}
KwObject* FenquayGullTree() { return &Models().gull[0]; }
KwMotion* FenquayGullFlap() { return &Models().flap; }
KwObject* FenquayBoardTree() { return &Models().board; }

const KillZoneRow Stage10Zones[2] = {{0x0203FFFFu, FqZone()}, {0, nullptr}};
