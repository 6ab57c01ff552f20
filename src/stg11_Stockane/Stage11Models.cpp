// Stage 11's own models and helpers. The models are data of the program:
// coloured boxes sized after the collision shapes the objects rely on, with a
// box-shaped land model for each platform that players stand on.
#include "src/stg11_Stockane/Stage11.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"
#include "src/misc/GameRand.h"
#include "src/set/SetStatus.h"
#include "src/texture/TexArchive.h"

namespace {

struct SkBoxRow {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

constexpr SkBoxRow SkModelRows[SkModelCount] = {
    {-1, -1, -1, 1, 1, 1, 0x505860FFu},                 // shutter frame piece (a unit box, scaled)
    {-35, -8, -4, 35, 50, 4, 0xA89020FFu},              // shutter panel
    {-1.5f, -1.5f, -0.5f, 1.5f, 1.5f, 0.5f, 0xFFFFFFFFu}, // lock lamp
    {-2.5f, -2.5f, -2, 2.5f, 2.5f, 2, 0xC03020FFu},     // lock
    {-3, -3, -0.5f, 3, 3, 0.5f, 0xFF4020FFu},           // warning lamp
    {-1, -1, -1, 1, 1, 1, 0x404850FFu},                 // large shutter frame piece
    {-35, -8, -4, 35, 50, 4, 0x707880FFu},              // large shutter panel
    {-20, 0, 15, 0, 60, 35, 0x506050FFu},               // silo
    {-2, 62, 23, 2, 66, 27, 0xFFFFFFFFu},               // silo status lamp
    {-6, -1, -6, 6, 1, 6, 0x708070FFu},                 // hatch (release part)
    {-6, -2.4f, -2.4f, 12, 2.4f, 2.4f, 0xE0E0D0FFu},    // missile
    {-40, -6, -40, 40, 0, 40, 0x707880FFu},             // elevator deck
    {-39, 0, -39, 38, 9.5f, 39, 0xC0C040FFu},           // elevator rails
    {38, 0, -37, 40, 9.5f, 37, 0xE0A040FFu},            // elevator exit rail
    {-135, -6, -33, 0, 0, 33, 0x806040FFu},             // bridge
    {-20, -30, -20, 20, 0, 20, 0x404040FFu},            // lift base
    {-19, 0, -19, 19, 3, 19, 0xA08040FFu},              // lift deck
    {-4, -4, -4, 4, 4, 4, 0x404040FFu},                 // camera base
    {-3, -3, 0, 3, 3, 14, 0x8090A0FFu},                 // camera head
    {-15, -2, -15, 15, 55, 15, 0x808890FFu},            // tank body
    {-14, 55, -14, 14, 62, 14, 0xFFFFFFFFu},            // tank top (tinted)
    {-6, -6, -6, 6, 6, 6, 0x808890FFu},                 // tank fragment
    {-8, 0, -8, 8, 27, 8, 0x903020FFu},                 // bomb barrel
    {-4, -4, -4, 4, 4, 4, 0x903020FFu},                 // barrel fragment
    {-3, 0, -13, 3, 1, 13, 0x606060FFu},                // FLUO body
    {-2, -1, -12, 2, 0, 12, 0xFFFFFFFFu},               // FLUO glow (tinted)
    {-5, 0, -5, 5, 4, 5, 0x505050FFu},                  // siren base
    {-3, 4, -8, 3, 9, 8, 0xFF3020FFu},                  // siren lamp
    {-2, 0, -2, 2, 30, 2, 0x505050FFu},                 // signal post
    {-3, 30, -3, 3, 36, 3, 0xFFFFFFFFu},                // signal lamp (tinted)
    {-10, 0, -3, 10, 40, 7, 0x606870FFu},               // machine
    {-1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xFFFFFFFFu}, // machine lamp
    {-42, -12.5f, -10, 42, 64.5f, 10, 0x30A040FFu},     // goal gate
    {-0.5f, 0, -30, 0.5f, 15, 30, 0x707070FFu},         // short fence
    {-0.5f, 0, -60, 0.5f, 40, 60, 0x707070FFu},         // long fence
};

struct SkModels {
    GcColourModel drawn[SkModelCount];
    LandBoxModel land[SkLandCount];
    LandBoxModel zones[3];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < SkModelCount; ++i) {
            const SkBoxRow& r = SkModelRows[i];
            drawn[i].Box(r.x0, r.y0, r.z0, r.x1, r.y1, r.z1, r.rgba);
        }
        // The elevator's node stands 40 below its position: its floor top is the position.
        land[SkLandElv].BuildFlagged(-40, 34, -40, 40, 40, 40, 0x16u);
        land[SkLandBridge].BuildFlagged(-135, -6, -33, 0, 0, 33, 0x17u);
        // The lift's node stands 3 above its position, the deck top there.
        land[SkLandLift].BuildFlagged(-19, -3, -19, 19, 0, 19, 0x16u);
        // Three wide sheets far below the facility.
        zones[0].BuildFlagged(-600, -501, -600, 600, -500, 600, 0x17u);
        zones[1].BuildFlagged(600, -501, -600, 1800, -500, 600, 0x17u);
        zones[2].BuildFlagged(-1800, -501, -600, -600, -500, 600, 0x17u);
    }
};
SkModels SkModelSet;

TexListEntry SkObjectEntries[37] = {};
TexList SkObjectList = {{SkObjectEntries, 37}};

} // namespace

KwGcModel* StockaneModel(StockaneModelId id) {
    SkModelSet.Build();
    return id >= 0 && id < SkModelCount ? &SkModelSet.drawn[id].model : nullptr;
}

const KwObject* StockaneLand(StockaneLandId id) {
    SkModelSet.Build();
    return id >= 0 && id < SkLandCount ? &SkModelSet.land[id].node : nullptr;
}

KwObject* StockaneFallZone(int i) {
    SkModelSet.Build();
    return i >= 0 && i < 3 ? &SkModelSet.zones[i].node : nullptr;
}

KwTexList* StockaneTexList() { return &SkObjectList; }
TexList* StockaneTexListEntry() { return &SkObjectList; }

bool StockaneOutOfRange(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

KwMatrix* StockanePush(float x, float y, float z, Angle yaw) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, x, y, z);
    if (yaw != 0) kwRotateMatrixY(m, yaw);
    return m;
}

KwVector StockaneTurned(const KwVector& at, Angle yaw, const KwVector& local) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, at.x, at.y, at.z);
    if (yaw != 0) kwRotateMatrixY(&m, yaw);
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

KwVector StockaneFramePoint(const TaskWork* w, const KwVector& local) {
    return StockaneTurned({w->position.x, w->position.y, w->position.z}, static_cast<Angle>(w->rotation[1]), local);
}

float StockaneRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

std::uint8_t StockaneSaved(const Task* task) { return task->setStatus ? task->setStatus->state : 0; }

void StockaneSave(Task* task, std::uint8_t value) {
    if (task->setStatus) task->setStatus->state = value;
}
