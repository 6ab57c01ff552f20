// Stage 12's program data: the sky dome and the sea grid (chunk models, so
// that the sea's vertex colours and texture number can be rewritten as it is
// drawn), the coloured-box models of the stage's objects, the land boxes the
// carriers and the stopper register, the fall zone and the texture lists.
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg12_Armorith/LandNodeNearExec.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::uint32_t FloatBits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A chunk model of coloured vertices (kind 35) drawn as textured strips.
struct ArChunkModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    KwObject node{};

    void Begin(const std::vector<KwVector>& points, const std::vector<std::uint32_t>& colours) {
        const auto n = static_cast<std::uint32_t>(points.size());
        vertices = {35u | ((4 * n + 1) << 16), n << 16};
        for (std::size_t i = 0; i < points.size(); ++i)
            vertices.insert(vertices.end(), {FloatBits(points[i].x), FloatBits(points[i].y), FloatBits(points[i].z),
                                             colours[i]});
        vertices.push_back(0xFF);
    }
    // One texture chunk, then one strip chunk of (index, u, v) triples.
    void Strips(std::uint16_t texture, const std::vector<std::vector<std::uint16_t>>& strips) {
        polygons.insert(polygons.end(), {8, texture});
        const std::size_t head = polygons.size();
        polygons.insert(polygons.end(), {65, 0, static_cast<std::uint16_t>(strips.size())});
        for (const auto& s : strips) {
            polygons.push_back(static_cast<std::uint16_t>(s.size() / 3));
            polygons.insert(polygons.end(), s.begin(), s.end());
        }
        polygons[head + 1] = static_cast<std::uint16_t>(polygons.size() - head - 2);
    }
    void End(float radius) {
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.radius = radius;
        node.flags = 0x16u;
        node.model = &model;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// The sky: three rings of a dome of radius 3000 round the camera, each band on
// one of the three background textures, seen from inside and out.
void BuildSky(ArChunkModel& m) {
    constexpr int segments = 12;
    const float heights[4] = {-600.0f, 300.0f, 1200.0f, 2400.0f};
    const float radii[4] = {3000.0f, 3000.0f, 2600.0f, 900.0f};
    std::vector<KwVector> points;
    std::vector<std::uint32_t> colours;
    for (int ring = 0; ring < 4; ++ring)
        for (int s = 0; s <= segments; ++s) {
            const float a = 6.2831853f * static_cast<float>(s) / segments;
            points.push_back({radii[ring] * std::cos(a), heights[ring], radii[ring] * std::sin(a)});
            colours.push_back(0xFFFFFFFFu);
        }
    m.Begin(points, colours);
    for (int band = 0; band < 3; ++band) {
        std::vector<std::uint16_t> inside, outside;
        for (int s = 0; s <= segments; ++s) {
            const auto lo = static_cast<std::uint16_t>(band * (segments + 1) + s);
            const auto hi = static_cast<std::uint16_t>(lo + segments + 1);
            const auto u = static_cast<std::uint16_t>(s * 255 / segments);
            inside.insert(inside.end(), {lo, u, 255, hi, u, 0});
            outside.insert(outside.end(), {hi, u, 0, lo, u, 255});
        }
        m.Strips(static_cast<std::uint16_t>(band), {inside, outside});
    }
    m.End(3000.0f);
}

// The sea: an 11 x 11 grid of half size 2338 (bounding radius 3306.555),
// each row its own shade so that the rows' colours visibly travel.
void BuildSea(ArChunkModel& m) {
    constexpr int g = 11;
    constexpr float half = 2338.09f;
    std::vector<KwVector> points;
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            points.push_back({-half + 2.0f * half * j / (g - 1), 0.0f, -half + 2.0f * half * i / (g - 1)});
            const std::uint32_t shade = (i % 3 == 0) ? 0xFFFFFFFFu : (i % 3 == 1 ? 0xFF90B8E0u : 0xFF5078B0u);
            colours.push_back(shade);
        }
    m.Begin(points, colours);
    std::vector<std::vector<std::uint16_t>> strips;
    for (int i = 0; i + 1 < g; ++i) {
        std::vector<std::uint16_t> up, down;
        for (int j = 0; j < g; ++j) {
            const auto a = static_cast<std::uint16_t>(i * g + j), b = static_cast<std::uint16_t>((i + 1) * g + j);
            const auto u = static_cast<std::uint16_t>(j * 255), v0 = static_cast<std::uint16_t>(i * 255),
                       v1 = static_cast<std::uint16_t>((i + 1) * 255);
            up.insert(up.end(), {a, u, v0, b, u, v1});
            down.insert(down.end(), {b, u, v1, a, u, v0});
        }
        strips.push_back(up);
        strips.push_back(down);
    }
    m.Strips(0, strips);
    m.End(3306.555f);
}

// The background archive in its order: the sky's three pictures, then the
// sea's twenty, which the sea's own list finds by name.
TexListEntry ArBgEntries[3 + SeaTextures] = {
    {"ar_sky0", 0, nullptr},   {"ar_sky1", 0, nullptr},   {"ar_sky2", 0, nullptr},   {"tx_sea001", 0, nullptr},
    {"tx_sea002", 0, nullptr}, {"tx_sea003", 0, nullptr}, {"tx_sea004", 0, nullptr}, {"tx_sea005", 0, nullptr},
    {"tx_sea006", 0, nullptr}, {"tx_sea007", 0, nullptr}, {"tx_sea008", 0, nullptr}, {"tx_sea009", 0, nullptr},
    {"tx_sea010", 0, nullptr}, {"tx_sea011", 0, nullptr}, {"tx_sea012", 0, nullptr}, {"tx_sea013", 0, nullptr},
    {"tx_sea014", 0, nullptr}, {"tx_sea015", 0, nullptr}, {"tx_sea016", 0, nullptr}, {"tx_sea017", 0, nullptr},
    {"tx_sea018", 0, nullptr}, {"tx_sea019", 0, nullptr}, {"tx_sea020", 0, nullptr}};
TexList ArBgList = {{ArBgEntries, 3 + SeaTextures}};
TexListEntry ArSeaEntries[SeaTextures] = {
    {"tx_sea001", 0, nullptr}, {"tx_sea002", 0, nullptr}, {"tx_sea003", 0, nullptr}, {"tx_sea004", 0, nullptr},
    {"tx_sea005", 0, nullptr}, {"tx_sea006", 0, nullptr}, {"tx_sea007", 0, nullptr}, {"tx_sea008", 0, nullptr},
    {"tx_sea009", 0, nullptr}, {"tx_sea010", 0, nullptr}, {"tx_sea011", 0, nullptr}, {"tx_sea012", 0, nullptr},
    {"tx_sea013", 0, nullptr}, {"tx_sea014", 0, nullptr}, {"tx_sea015", 0, nullptr}, {"tx_sea016", 0, nullptr},
    {"tx_sea017", 0, nullptr}, {"tx_sea018", 0, nullptr}, {"tx_sea019", 0, nullptr}, {"tx_sea020", 0, nullptr}};
TexList ArSeaList = {{ArSeaEntries, SeaTextures}};
TexListEntry ArObjEntries[64] = {};
TexList ArObjList = {{ArObjEntries, 64}};

using ArLandBox = LandBoxModel;

struct ArModels {
    GcColourModel boxes[ArModelCount];
    ArLandBox lands[ArLandCount];
    ArChunkModel sky, sea;
    ArLandBox zone;
};

struct ArBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Sizes follow the collision shapes and land radii the objects rely on.
constexpr ArBoxRow ArBoxRows[ArModelCount] = {
    {-13, 1, -18, 13, 5, 18, 0x404850FFu},     // truck chassis
    {-12, 5, -16, 12, 14, 10, 0xD0A020FFu},    // truck load
    {-13, 1, -18, 13, 9, 14, 0x403830FFu},     // truck wreck
    {-3, 14, 10, 3, 17, 12, 0xFFFFFFFFu},      // truck lamp (tinted)
    {-14, -3, -3, 14, 3, 3, 0x202020FFu},      // truck wheels
    {-8, -1, -10, 8, 3, 10, 0x606870FFu},      // carrier
    {-9, 1, -8.25f, 9, 19, 9.75f, 0x2060C0FFu}, // container
    {-18, 0, -18, 18, 2, -2, 0x606870FFu},     // wide carrier
    {5.75f, 3, -19.75f, 23.75f, 21, -1.75f, 0xC04020FFu}, // wide container
    {-2, 0, -2, 2, 10, 2, 0x505050FFu},        // lamp post
    {-3, 10, -3, 3, 14, 3, 0xFFFFFFFFu},       // lamp glow (tinted)
    {-20, 0, -3, 20, 12, 3, 0x505050FFu},      // wide lamp
    {-18, 12, -4, 18, 18, 4, 0xFFFFFFFFu},     // wide glow (tinted)
    {-12, 0, -1, 12, 18, 1, 0x30A040FFu},      // sign board
    {-2, 18, -2, 2, 22, 2, 0xFFFFFFFFu},       // sign lamp (tinted)
    {-50, 0, -1, 50, 60, 1, 0x8890A0FFu},      // shutter
    {-30, 0, -1, 30, 60, 1, 0x8890A0FFu},      // small shutter
    {-50, 0, -5, 50, 40, 5, 0x707070FFu},      // wall
    {-12, 0, -8, 12, 11, 8, 0xB0B020FFu},      // stopper
    {-2, 11, -2, 2, 14, 2, 0xFFFFFFFFu},       // stopper lamp (tinted)
    {-6, -2, -6, 6, 2, 6, 0x8890A0FFu},        // fragment
    {-10, 0, -10, 10, 74, 10, 0x707880FFu},    // radar base
    {-30, -4, -30, 30, 4, 30, 0xD0D0E0FFu},    // radar dish
    {-10, 0, -10, 10, 30, 10, 0x404040FFu},    // radar wreck
    {-4, 0, -4, 4, 44, 4, 0x606060FFu},        // signal post
    {-3, -3, -1, 3, 3, 3, 0xFFFFFFFFu},        // signal lamp (tinted)
    {-4, 0, -4, 4, 60, 4, 0x606060FFu},        // signal mast
    {-5, -5, -5, 5, 5, 5, 0xE0C020FFu},        // mast head
    {-35, -3, -3, 0, 3, 3, 0xC03030FFu},       // mast arm
};

ArModels& Models() {
    static ArModels* models = nullptr;
    if (models) return *models;
    static ArModels storage;
    models = &storage;
    for (int i = 0; i < ArModelCount; ++i) {
        const ArBoxRow& r = ArBoxRows[i];
        GcColourModel& m = storage.boxes[i];
        m.Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        m.model.centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f, (r.z0 + r.z1) * 0.5f};
    }
    // The land boxes with the radii the carriers' and the stopper's land classes read.
    storage.lands[ArLandTruck].Build(-13, 0, -18, 13, 10, 18, 27.41f);
    storage.lands[ArLandContA].Build(-9, 0, -10, 9, 19, 10, 16.44f);
    storage.lands[ArLandContB].Build(-8, 0, -10, 8, 3, 10, 16.49f);
    storage.lands[ArLandContC].Build(-18, 0, -19.75f, 23.75f, 21, -1.75f, 33.35f);
    storage.lands[ArLandStopper].Build(-12, 0, -8, 12, 11, 8, 18.93f);
    BuildSky(storage.sky);
    BuildSea(storage.sea);
    return storage;
}

} // namespace

KwObject* ArmorithSky() {
    ArModels& m = Models();
    m.sky.node.position = SkyPosition;
    return &m.sky.node;
}
KwModel* ArmorithSea() { return &Models().sea.model; }
KwTexList* ArmorithBgTexList() { return &ArBgList; }
KwTexList* ArmorithSeaTexList() { return &ArSeaList; }
KwTexList* ArmorithObjTexList() { return &ArObjList; }

KwGcModel* ArmorithModel(ArmorithModelId id) {
    return id >= 0 && id < ArModelCount ? &Models().boxes[id].model : nullptr;
}

const KwObject* ArmorithLand(ArmorithLandId id) {
    return id >= 0 && id < ArLandCount ? &Models().lands[id].node : nullptr;
}

float ArmorithLandRadius(ArmorithLandId id) {
    return id >= 0 && id < ArLandCount ? Models().lands[id].model.radius : 0.0f;
}

// The fall zone of stages 12 and 51: one flat quad of ±7092.702 by ±7234.185.
namespace {
KwObject* ArmorithZone() {
    static ArLandBox zone;
    static bool built = false;
    if (!built) {
        built = true;
        zone.Build(-7092.702f, 0.0f, -7234.185f, 7092.702f, 0.0f, 7234.185f, 10138.0f);
        zone.node.flags = 0x16u;
        zone.node.position = {4259.844f, Stage12FallZoneHeight, -5215.112f};
    }
    return &zone.node;
}
} // namespace

const KillZoneRow Stage12Zones[2] = {{0x203FFFFu, ArmorithZone()}, {0, nullptr}};
