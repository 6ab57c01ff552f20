// Stage 09's own models and helpers. The models are data of the program:
// coloured boxes sized after the collision shapes the objects rely on, with a
// box-shaped land model for each platform that players stand on.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/misc/GameRand.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

struct KmBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

constexpr KmBoxRow KmModelRows[KmModelCount] = {
    {-51, -12.5f, -10, 51, 44, 10, 0x606870FFu},      // CAGEB frame
    {-44, 0, -5, 44, 39, 5, 0x9098A0FFu},             // CAGEB door
    {-40, 0, -10, 40, 60, 10, 0x606870FFu},           // CAGE frame
    {-35, 0, -5, 35, 52, 5, 0x9098A0FFu},             // CAGE door
    {-85.5f, -12.5f, -10, 85.5f, 44, 10, 0x606870FFu}, // CAGEC frame
    {-78.5f, 0, -5, 78.5f, 39, 5, 0x9098A0FFu},       // CAGEC door
    {-5, -1, -30, 5, 61, 30, 0x9098A0FFu},            // CAGED sliding door
    {-42, -12.5f, -10, 42, 64.5f, 10, 0x505050FFu},   // WALL frame
    {-35, -5, -5, 35, 55, 5, 0x807060FFu},            // WALL leaf
    {-65, -6, -30, 65, 0, 30, 0x806040FFu},           // bridge
    {-20, -200, -20, 20, -3, 20, 0x404040FFu},        // lift shaft
    {-18, -3, -18, 18, 0, 18, 0xA08040FFu},           // lift platform
    {-40, -6, -40, 40, 0, 40, 0x707880FFu},           // elevator cabin floor
    {-39, 0, -39, 44, 9.5f, 39, 0xC0C040FFu},         // railing A
    {-39, 0, -39, -19, 36.3f, 39, 0xC0A040FFu},       // railing B
    {-15, -2, -15, 15, 55, 15, 0x808890FFu},          // tank body
    {-14, 55, -14, 14, 62, 14, 0xFFFFFFFFu},          // tank top (tinted)
    {-6, -6, -6, 6, 6, 6, 0x808890FFu},               // tank fragment
    {-2, -1, -12, 2, 0, 12, 0xE0E0F0FFu},             // FLUO tube
    {-3, 0, -13, 3, 1, 13, 0x606060FFu},              // FLUO fitting
    {-2, 0, -2, 2, 30, 2, 0x505050FFu},               // SIGNA post
    {-3, 30, -3, 3, 36, 3, 0x80FF80FFu},              // SIGNA lamp
    {-10, -10, -3, 10, 10, 7, 0x606870FFu},           // MECHA body
    {-1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xFFFFFFFFu}, // MECHA lamp
    {-8, 0, -8, 8, 12, 8, 0x505050FFu},               // searchlight base
    {-6, -6, 0, 6, 6, 300, 0xFFF0C060u},              // searchlight beam
    {-6, -6, -6, 6, 6, 6, 0xD0D0D0FFu},               // searchlight head
    {-5, 0, -5, 5, 4, 5, 0x505050FFu},                // siren base
    {-3, 4, -8, 3, 9, 8, 0xFF3020FFu},                // siren beacon
    {-4, -4, -4, 4, 4, 4, 0x404040FFu},               // camera base
    {-3, -3, 0, 3, 3, 14, 0x8090A0FFu},               // camera head
    {-8, 0, -8, 8, 27, 8, 0x906030FFu},               // crate
    {-4, -4, -4, 4, 4, 4, 0x906030FFu},               // crate fragment
    {-0.5f, 0, -30, 0.5f, 15, 30, 0x707070FFu},       // short fence
    {-0.5f, 0, -60, 0.5f, 40, 60, 0x707070FFu},       // long fence
    {-25, -25, -22, 25, 25, -20, 0x505050FFu},        // roller frame
    {-20, -100, -20, 20, 100, 20, 0x908070FFu},       // roller
    {-20, 0, -2, 20, 30, 2, 0x607080FFu},             // panel
};

// A box-shaped land model: eight corners, six faces seen from both sides.
struct KmLandBox {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet;
    KwBasicMaterial material;
    KwBasicModel model;
    KwObject node;

    void Build(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t flags) {
        for (int i = 0; i < 8; ++i) points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
        const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
        for (int i = 0; i < 24; ++i) indices[i] = faces[i];
        meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
        material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
        const KwVector c = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
        const float dx = (x1 - x0) * 0.5f, dy = (y1 - y0) * 0.5f, dz = (z1 - z0) * 0.5f;
        model = {points, nullptr, 8, &meshSet, &material, 1, 1, c, std::sqrt(dx * dx + dy * dy + dz * dz)};
        node = {};
        node.flags = flags;
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

struct KmModels {
    GcColourModel drawn[KmModelCount];
    KmLandBox land[KmLandCount];
    KmLandBox zones[3];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < KmModelCount; ++i) {
            const KmBoxRow& r = KmModelRows[i];
            drawn[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
        land[KmLandBridge].Build(-65, -6, -30, 65, 0, 30, 0x17u);
        land[KmLandLift].Build(-18, -3, -18, 18, 0, 18, 0x16u);
        // The cabin's node stands 40 below the cabin's position: its floor top is the position.
        land[KmLandElv].Build(-40, 34, -40, 40, 40, 40, 0x16u);
        land[KmLandPanel].Build(-20, 0, -2, 20, 30, 2, 0x17u);
        // Three wide sheets far below the compound, the yard, the channel and the far bank.
        zones[0].Build(-150, -301, -600, 600, -300, 600, 0x17u);
        zones[1].Build(-420, -301, -600, -150, -300, 600, 0x17u);
        zones[2].Build(-1000, -301, -600, -420, -300, 600, 0x17u);
    }
};
KmModels KmModelSet;

TexListEntry KmObjectEntries[32] = {};
TexList KmObjectList = {{KmObjectEntries, 32}};

} // namespace

KwGcModel* KelmoorModel(KelmoorModelId id) {
    KmModelSet.Build();
    return id >= 0 && id < KmModelCount ? &KmModelSet.drawn[id].model : nullptr;
}

const KwObject* KelmoorLand(KelmoorLandId id) {
    KmModelSet.Build();
    return id >= 0 && id < KmLandCount ? &KmModelSet.land[id].node : nullptr;
}

KwObject* KelmoorFallZone(int i) {
    KmModelSet.Build();
    return i >= 0 && i < 3 ? &KmModelSet.zones[i].node : nullptr;
}

KwTexList* KelmoorTexList() { return &KmObjectList; }
TexList* KelmoorTexListEntry() { return &KmObjectList; }

bool KelmoorOutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

KwVector KelmoorFramePoint(const TaskWork* w, const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

float KelmoorRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

std::uint8_t KelmoorSaved(const Task* task) { return task->setStatus ? task->setStatus->state : 0; }

void KelmoorSave(Task* task, std::uint8_t value) {
    if (task->setStatus) task->setStatus->state = value;
}
