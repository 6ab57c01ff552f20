// Program data of the second last boss's fight: the boss's body with its
// tracked nodes and its four motions, the space scenery (colony, sky,
// planet), the fight's texture lists, and the small helpers the files share.
#include "src/BossLast2/BossLast2Internal.h"

#include "src/BossLast1/BossLast1.h"
#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct LB2ModelStore {
    KwMotion motions[4] = {EnemyStillMotion(140), EnemyStillMotion(64), EnemyStillMotion(64), EnemyStillMotion(160)};
    EnemyChunkModel hull, ring;
    CnkColourModel planet, sky;
    KwObject colony[3]{};
    LB2ModelStore() {
        EnemyBoxModelBuild(hull, {600.0f, 300.0f, 300.0f});
        EnemyBoxModelBuild(ring, {80.0f, 900.0f, 900.0f});
        colony[2] = KwObject{0u, &ring.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        colony[1] = KwObject{0u, &hull.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &colony[2], 0.0f};
        colony[0] = KwObject{0u, nullptr, {-6000.0f, 1500.0f, -4000.0f}, {0, 0, 0}, {1, 1, 1}, &colony[1], nullptr, 0.0f};
        // The planet: rings of coloured points, blue oceans and green lands.
        constexpr int Rings = 10, Segments = 16;
        constexpr float Radius = 5142.0f;
        std::vector<KwVector> points;
        for (int i = 0; i <= Rings; ++i) {
            const float e = -1.5708f + 3.14159f * static_cast<float>(i) / Rings;
            for (int j = 0; j <= Segments; ++j) {
                const float h = 6.28318f * static_cast<float>(j) / Segments;
                points.push_back({Radius * std::cos(e) * std::cos(h), Radius * std::sin(e), Radius * std::cos(e) * std::sin(h)});
            }
        }
        std::vector<std::vector<std::uint16_t>> strips;
        for (int i = 0; i < Rings; ++i) {
            std::vector<std::uint16_t> s;
            for (int j = 0; j <= Segments; ++j) {
                s.push_back(static_cast<std::uint16_t>(i * (Segments + 1) + j));
                s.push_back(static_cast<std::uint16_t>((i + 1) * (Segments + 1) + j));
            }
            strips.push_back(s);
        }
        planet.Build(points, 0xFF3070E0u, strips, Radius);
        // The sky: the same ball, larger, in the deep blue of space.
        std::vector<KwVector> far;
        for (const KwVector& p : points) far.push_back({p.x * 1.36f, p.y * 1.36f, p.z * 1.36f});
        sky.Build(far, 0xFF060A1Cu, strips, Radius * 1.36f);
        // Every other ring carries land.
        for (std::size_t k = 0; k < points.size(); ++k)
            if ((k / (Segments + 1)) % 3 == 1 && k % 4 < 2) planet.vertices[2 + 4 * k + 3] = 0xFF40A040u;
    }
};

LB2ModelStore& Models() {
    static LB2ModelStore store;
    return store;
}

// The fight's four lists, each loaded when the data library names it.
const char* const ListNames[4] = {"modeltex_bosslast2", "efftex_bosslast2", "efftex2_bosslast1", "titletex_bosslast2"};
KwTexList* Lists[4] = {};

} // namespace

KwObject* LB2BossTree() { return BL1BodyTree(); }
KwMotion* LB2BossMotion(int row) { return &Models().motions[row & 3]; }
KwObject* LB2ColonyTree() { return &Models().colony[0]; }
KwModel* LB2SkyModel() { return &Models().sky.model; }
KwModel* LB2PlanetModel() { return &Models().planet.model; }

KwVector LB2NodeLocal(int entry, float frame) {
    const float sway = std::sin(frame * 0.1f) * 8.0f;
    switch (entry) {
    case 0: return {0.0f, 0.0f, 0.0f};
    case 5: return {60.0f, 40.0f, -120.0f};   // the muzzles lie toward -x of the world
    case 6: return {-60.0f, 40.0f, -120.0f};
    case 18: return {0.0f, 110.0f + sway, 0.0f};
    default: {
        const float a = static_cast<float>(entry) * 0.9f;
        return {std::cos(a) * 70.0f, 10.0f + static_cast<float>(entry % 5) * 18.0f + sway, std::sin(a) * 70.0f};
    }
    }
}

void LB2TexturesLoad() {
    for (int i = 0; i < 4; ++i) {
        const std::string key = std::string("texlist_") + ListNames[i];
        Lists[i] = DataDllLookupTexList(key.c_str());
        if (Lists[i]) TexArchiveLoad(ListNames[i], Lists[i]);
    }
}

void LB2TexturesRelease() {
    for (KwTexList*& list : Lists) {
        if (list) TexListRelease(list);
        list = nullptr;
    }
}

KwTexList* LB2ModelTexList() { return Lists[0]; }
KwTexList* LB2EffectTexList() { return Lists[1] ? Lists[1] : &EffectCommonTexList; }
KwTexList* LB2TitleTexList() { return Lists[3]; }

bool LB2Frozen() { return GameFreeze != 0; }
float LB2Random() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector LB2ActivePosition() {
    const TaskWork* w = PlayerTaskWorks[LastBoss2ActivePlayer()];
    return w ? KwVector{w->position.x, w->position.y, w->position.z} : KwVector{0.0f, 0.0f, 0.0f};
}

void LB2EndTask(Task*& task) {
    if (task) task->exec = TaskFree;
    task = nullptr;
}

void LB2Sound(const void* owner, int id, int frames, int volume) {
    SeRequestTimed(id, owner, 1, 0, frames);
    SeSetVolume(owner, id, volume);
}

void LB2SoundAt(const void* owner, int id, const KwVector& at, int volume) {
    const float p[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(id, p, owner, 1, volume, 5);
}

void LB2PlayerToStart(int player) {
    if (!PlayerTaskWorks[player]) return;
    // The fight has no start row: each starts on its side, 400 out. (The
    // stage's start-position step would also put back the stage's ring count,
    // which would undo the hand-over's rings.)
    const float z = player == 0 ? 400.0f : -400.0f;
    PlayerSetPosition(player, 0.0f, 0.0f, z);
    PlayerTaskWorks[player]->rotation[1] = player == 0 ? 0xC000 : 0x4000;
}
