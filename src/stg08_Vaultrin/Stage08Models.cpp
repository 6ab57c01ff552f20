// Stage 08's own models and helpers. The models are data of the program:
// coloured boxes sized after the collision shapes and land pieces the objects
// rely on, with a box-shaped land model for each piece players stand on.
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"
#include "src/misc/GameRand.h"
#include "src/texture/TexArchive.h"

namespace {

struct WvBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

constexpr WvBoxRow WvModelRows[WvModelCount] = {
    {-20, 0, -40, 20, 40, 0, 0xFFFFFFFFu},        // safe body (tinted by its colour)
    {-5, 15, 0, 5, 25, 2, 0x303030FFu},           // dial
    {10, 31, 0, 16, 37, 2, 0xFFF040FFu},          // lamp
    {-20, 0, -2, 0, 40, 0, 0xFFFFFFFFu},          // door half (left)
    {0, 0, -2, 20, 40, 0, 0xFFFFFFFFu},           // door half (right)
    {-14, 6, 0, 14, 34, 1, 0xFFFFFFFFu},          // glint
    {-4, -4, -4, 4, 4, 4, 0x707880FFu},           // laser emitter
    {-10, -0.6f, -0.6f, 10, 0.6f, 0.6f, 0xFF2020FFu}, // beam (20 long, scaled by the length)
    {-38, -10, -28, 38, -2, 28, 0xB06030FFu},     // container
    {-100, -20, -100, 100, 0, 100, 0x707880FFu},  // stage block
    {-60, -10, -60, 60, 0, 60, 0x8890A0FFu},      // DOBJF row 0: floor slab
    {-20, 0, -20, 20, 60, 20, 0x605850FFu},       // row 1: pillar
    {-20, 0, -20, 20, 60, 20, 0x506070FFu},       // row 2: pillar, blue
    {-20, 0, -20, 20, 60, 20, 0x705060FFu},       // row 3: pillar, red
    {-20, 0, -20, 20, 60, 20, 0x607050FFu},       // row 4: pillar, green
    {-15, 0, -15, 15, 40, 15, 0x808890FFu},       // tank body
    {-14, 40, -14, 14, 46, 14, 0xFFFFFFFFu},      // tank lid (tinted)
    {-6, -6, -6, 6, 6, 6, 0x808890FFu},           // tank fragment
    {-8, 0, -8, 8, 25, 8, 0x906030FFu},           // bomb box
    {-4, -4, -4, 4, 4, 4, 0x906030FFu},           // bomb box fragment
    {-3, 0, -3, 3, 6, 3, 0x505050FFu},            // lamp
    {-5, 6, -5, 5, 12, 5, 0xFFFFE0FFu},           // lamp glow
    {-20, -1, -3, 20, 1, 3, 0x909090FFu},         // fan blades
    {-40, 0, -40, 40, 1, 40, 0xFFFFFFFFu},        // panel, group 0
    {-30, 0, -50, 30, 1, 50, 0xFFFFFFFFu},        // panel, group 1
    {-50, 0, -30, 50, 1, 30, 0xFFFFFFFFu},        // panel, group 2
    {-15, 0, -1, 15, 20, 1, 0xC0A070FFu},         // picture
};

struct WvModels {
    GcColourModel drawn[WvModelCount];
    LandBoxModel land[WvLandCount];
    LandBoxModel fallZone;
    CnkColourModel note;
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < WvModelCount; ++i) {
            const WvBoxRow& r = WvModelRows[i];
            drawn[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
        land[WvLandSafe].BuildFlagged(-20, 0, -40, 20, 40, 0, 0x17u);
        land[WvLandCont].BuildFlagged(-38, -10, -28, 38, -2, 28, 0x17u);
        land[WvLandBlock].BuildFlagged(-100, -20, -100, 100, 0, 100, 0x17u);
        land[WvLandDobj0].BuildFlagged(-60, -10, -60, 60, 0, 60, 0x17u);
        land[WvLandDobj].BuildFlagged(-20, 0, -20, 20, 60, 20, 0x17u);
        // A sheet under the gap between the halls only (the hunter's glide
        // treats any zone below him as a pit), round the zone's node
        // (-1000, 150, 0): a fall through the gap ends on it at y = -700.
        fallZone.BuildFlagged(500, -851, 500, 1500, -850, 600, 0x16u);  // placed by its node
        fallZone.node.position = {-1000.0f, 150.0f, 0.0f};
        note.Build({{-4, 0, -2}, {4, 0, -2}, {-4, 0, 2}, {4, 0, 2}}, 0xFF70B070u, {{0, 1, 2, 3}, {1, 0, 3, 2}}, 4.5f);
    }
};
WvModels WvModelSet;

TexListEntry WvObjectEntries[VaultrinTextureCount] = {};
TexList WvObjectList = {{WvObjectEntries, VaultrinTextureCount}};

constexpr std::uint32_t WvSafeColours[3] = {0xFFD04040u, 0xFF40B040u, 0xFF4070D0u};

} // namespace

KwGcModel* VaultrinModel(VaultrinModelId id) {
    WvModelSet.Build();
    return id >= 0 && id < WvModelCount ? &WvModelSet.drawn[id].model : nullptr;
}

KwModel* VaultrinNoteModel() {
    WvModelSet.Build();
    return &WvModelSet.note.model;
}

const KwObject* VaultrinLand(VaultrinLandId id) {
    WvModelSet.Build();
    return id >= 0 && id < WvLandCount ? &WvModelSet.land[id].node : nullptr;
}

KwObject* VaultrinFallZone() {
    WvModelSet.Build();
    return &WvModelSet.fallZone.node;
}

KwTexList* VaultrinTexList() { return &WvObjectList; }
TexList* VaultrinTexListEntry() { return &WvObjectList; }

std::uint32_t VaultrinSafeColour(int colour) { return WvSafeColours[((colour % 3) + 3) % 3]; }

bool VaultrinOutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

float VaultrinRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector VaultrinFramePoint(const TaskWork* w, const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

std::uint32_t VaultrinSizeClass(float radius) { return LandSizeClass(radius, LandSizeWide); }

VaultrinFogPause::VaultrinFogPause() {
    KwFogSettings& fog = kwFogSettings();
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

VaultrinFogPause::~VaultrinFogPause() {
    KwFogSettings& fog = kwFogSettings();
    if (!fog.lock) kwSetFog(fog.enable > 0 ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}
