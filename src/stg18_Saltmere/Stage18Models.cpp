// The stage's models are data of the program: flat textured quads with a
// texture chunk (the sheets, surfaces, splash, far background and warp
// holes). The texture lists carry the names the
// archives and drawing look up.
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>

namespace {

// A quad in the x-z plane (or facing +z when upright) of kind-35 vertices
// with a white material and one textured strip.
struct SmQuad {
    std::uint32_t vertices[2 + 4 * 4 + 1];
    std::uint16_t polygons[4 + 2 + 3 + 1 + 4 * 3 + 1];
    KwModel model{};
    int textureWord = 1;

    void Build(float half, std::uint32_t argb, bool upright, std::uint16_t blendBits) {
        vertices[0] = 35u | ((1u + 4u * 4u) << 16);
        vertices[1] = 4u << 16;
        const float corners[4][2] = {{-half, -half}, {-half, half}, {half, -half}, {half, half}};
        for (int i = 0; i < 4; ++i) {
            const float p[3] = {corners[i][0], upright ? corners[i][1] : 0.0f, upright ? 0.0f : corners[i][1]};
            std::memcpy(&vertices[2 + 4 * i], p, sizeof p);
            vertices[5 + 4 * i] = argb;
        }
        vertices[18] = 255u;
        int n = 0;
        // A white material (the vertex colours and the texture give the look)
        // blending by source alpha: its high byte holds the blend codes.
        polygons[n++] = static_cast<std::uint16_t>(17u | 0x25u << 8);
        polygons[n++] = 2u;
        polygons[n++] = 0xFFFFu;
        polygons[n++] = 0xFFFFu;
        textureWord = n + 1;
        polygons[n++] = 8u;   // the texture chunk, repeated both ways
        polygons[n++] = 0u;
        polygons[n++] = static_cast<std::uint16_t>(65u | (blendBits << 8));
        const int sizeWord = n++;
        polygons[n++] = 1;  // one strip
        polygons[n++] = 4;
        const std::uint16_t uv[4][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
        for (int i = 0; i < 4; ++i) {
            polygons[n++] = static_cast<std::uint16_t>(i);
            polygons[n++] = uv[i][0];
            polygons[n++] = uv[i][1];
        }
        polygons[sizeWord] = static_cast<std::uint16_t>(n - sizeWord - 1);
        polygons[n++] = 255u;
        model.vertexList = vertices;
        model.polygonList = polygons;
        model.vertexWords = sizeof vertices / 4;
        model.polygonWords = static_cast<std::uint32_t>(n);
        model.centre = {0.0f, 0.0f, 0.0f};
        model.radius = half * 1.4143f;
    }
};

// The first entry of the surface's UV scroll: the strip's first (u, v) pair.
constexpr std::int16_t SmSurfaceKeys[2 + 2 + 8] = {1, 1, 11, 4, 0, 0, 0, 255, 255, 0, 255, 255};

struct SmModels {
    SmQuad sheet, surface, background, splash, warp[2];
    UvAnim surfaceUv{};
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        // Strip attributes: bit 0 unlit (the vertices carry their colours),
        // bits 3 and 7 blended.
        sheet.Build(150.0f, 0xC0FFFFFFu, false, 0x89u);
        surface.Build(200.0f, 0xFFFFFFFFu, false, 0x89u);
        background.Build(900.0f, 0xFFFFFFFFu, true, 0x01u);
        splash.Build(10.0f, 0xE0FFFFFFu, true, 0x89u);
        warp[0].Build(12.0f, 0xFF302010u, false, 0x01u);
        warp[1].Build(12.0f, 0xFF201810u, false, 0x01u);
        // Scrolling: u by 1 and v by 2 texture units a frame step.
        surfaceUv = {2u, (2u << 16) | 1u, 1u, nullptr, SmSurfaceKeys, nullptr, nullptr};
    }
};
SmModels SmModelSet;

TexListEntry SmLevelUpEntries[64] = {};
TexList SmLevelUpList = {{SmLevelUpEntries, 64}};
TexListEntry SmObjectEntries[35] = {{"miu32_mi001", 0, nullptr}};
TexList SmObjectList = {{SmObjectEntries, 35}};

TexListEntry SmSheetEntries[29] = {
    {"kd_sm_mizu2_001", 0, nullptr}, {"kd_sm_mizu2_002", 0, nullptr}, {"kd_sm_mizu2_003", 0, nullptr},
    {"kd_sm_mizu2_004", 0, nullptr}, {"kd_sm_mizu2_005", 0, nullptr}, {"kd_sm_mizu2_006", 0, nullptr},
    {"kd_sm_mizu2_007", 0, nullptr}, {"kd_sm_mizu2_008", 0, nullptr}, {"kd_sm_mizu2_009", 0, nullptr},
    {"kd_sm_mizu2_010", 0, nullptr}, {"kd_sm_mizu2_011", 0, nullptr}, {"kd_sm_mizu2_012", 0, nullptr},
    {"kd_sm_mizu2_013", 0, nullptr}, {"kd_sm_mizu2_014", 0, nullptr}, {"kd_sm_mizu2_015", 0, nullptr},
    {"kd_sm_mizu_001", 0, nullptr},  {"kd_sm_mizu_002", 0, nullptr},  {"kd_sm_mizu_003", 0, nullptr},
    {"kd_sm_mizu_004", 0, nullptr},  {"kd_sm_mizu_005", 0, nullptr},  {"kd_sm_mizu_006", 0, nullptr},
    {"kd_sm_mizu_007", 0, nullptr},  {"kd_sm_mizu_008", 0, nullptr},  {"kd_sm_mizu_009", 0, nullptr},
    {"kd_sm_mizu_010", 0, nullptr},  {"kd_sm_mizu_011", 0, nullptr},  {"kd_sm_mizu_012", 0, nullptr},
    {"kd_sm_mizu_013", 0, nullptr},  {"kd_sm_mizu_014", 0, nullptr}};
TexList SmSheetList = {{SmSheetEntries, 29}};

TexListEntry SmBgEntries[6] = {{"dz_sm_water256a", 0, nullptr}, {"dz_sm_water256b", 0, nullptr},
                               {"dz_sm_water256c", 0, nullptr}, {"dz_sm_water256d", 0, nullptr},
                               {"kd_sm_gc201", 0, nullptr},     {"kd_sm_gc202", 0, nullptr}};
TexList SmBgList = {{SmBgEntries, 6}};
// Views into the background archive's list: the scrolling surface's one
// texture and the far background's two.
KwTexList SmSurfaceList = {SmBgEntries, 1};
KwTexList SmBackgroundList = {SmBgEntries + 4, 2};

TexListEntry SmSplashEntries[2][1] = {{{"kd_sm_sibuki1_VQ", 0, nullptr}}, {{"kd_sm_sibuki2", 0, nullptr}}};
KwTexList SmSplashLists[2] = {{SmSplashEntries[0], 1}, {SmSplashEntries[1], 1}};
TexListEntry SmWarpEntries[2][1] = {{{"dz_swallpaint", 0, nullptr}}, {{"dz_swallpaint", 0, nullptr}}};
KwTexList SmWarpLists[2] = {{SmWarpEntries[0], 1}, {SmWarpEntries[1], 1}};

} // namespace

KwModel* SaltmereSheetModel() {
    SmModelSet.Build();
    return &SmModelSet.sheet.model;
}

std::uint16_t* SaltmereSheetTextureWord() {
    SmModelSet.Build();
    return &SmModelSet.sheet.polygons[SmModelSet.sheet.textureWord];
}

KwModel* SaltmereSurfaceModel(int) {
    SmModelSet.Build();
    return &SmModelSet.surface.model;
}

const UvAnim* SaltmereSurfaceUv() {
    SmModelSet.Build();
    return &SmModelSet.surfaceUv;
}

KwModel* SaltmereBackgroundModel() {
    SmModelSet.Build();
    return &SmModelSet.background.model;
}

KwModel* SaltmereSplashModel(int) {
    SmModelSet.Build();
    return &SmModelSet.splash.model;
}

KwTexList* SaltmereSplashTexList(int frame) { return &SmSplashLists[frame < 16 ? 0 : 1]; }

KwModel* SaltmereWarpModel(int look) {
    SmModelSet.Build();
    return &SmModelSet.warp[look ? 1 : 0].model;
}

KwTexList* SaltmereWarpTexList(int look) { return &SmWarpLists[look ? 1 : 0]; }

TexList* SaltmereLevelUpTexListEntry() { return &SmLevelUpList; }
TexList* SaltmereObjectTexListEntry() { return &SmObjectList; }
TexList* SaltmereSheetTexListEntry() { return &SmSheetList; }
TexList* SaltmereBgTexListEntry() { return &SmBgList; }
KwTexList* SaltmereSurfaceTexList() { return &SmSurfaceList; }
KwTexList* SaltmereBackgroundTexList() { return &SmBackgroundList; }

float SaltmereRandom() { return static_cast<float>(GameRand()) / 32768.0f; }
