// Program data of the fight pieces: the boss's box body with its 32 tagged
// limbs and two paired motions, the orb's two trees and its motion, the two
// tube models, the glow, the glow ring and the pod; the boss texture list;
// and the small helpers every piece shares.
#include "src/BossLast1/BossLast1Fight.h"

#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "platform/texlist/TexList.h"

#include <array>

namespace {

// One track per node: its keys and their count.
struct BL1NodeTrack {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
};
static_assert(sizeof(BL1NodeTrack) == kwMotionNodeTableBytes(1));

constexpr int BodyNodes = 1 + BL1TaggedNodeCount;

struct BL1ModelStore {
    EnemyChunkModel trunk, limb, orbCore, orbShell, tube[2], glow, ring, pod, liquid, shell, ball;
    // The boss's one motion of 270 frames: every limb rises and settles.
    KwVectorKey bossKeys[BL1TaggedNodeCount][3]{};
    BL1NodeTrack bossTracks[BodyNodes]{};
    KwMotion bossMotion{};
    // The liquid: an empty root and the surface, a flat disc of the arena's size.
    KwObject liquidTree[2]{};
    // The body: the trunk, then its 32 limbs as a row of siblings in a spiral
    // around it (limb i at height 10 + 3 i).
    KwObject body[BodyNodes]{};
    KwVectorKey bodyKeys[2][BL1TaggedNodeCount][2]{};
    BL1NodeTrack bodyTracks[2][BodyNodes]{};
    KwMotion bodyMotion[2]{};
    // The orb: a core, and a shell of two halves that open and close.
    KwObject orbStatic{}, orbAnimated{}, orbHalves[2]{};
    KwVectorKey orbKeys[2][3]{};
    BL1NodeTrack orbTracks[3]{};
    KwMotion orbMotion{};

    BL1ModelStore() {
        EnemyBoxModelBuild(trunk, {12.0f, 30.0f, 12.0f}, {0.0f, 30.0f, 0.0f});
        EnemyBoxModelBuild(limb, {2.0f, 2.0f, 2.0f});
        EnemyBallModelBuild(orbCore, 8.0f, 6, 8);
        EnemyBoxModelBuild(orbShell, {6.0f, 3.0f, 6.0f});
        // Two tube pieces: straight along z, and a short elbow.
        EnemyBoxModelBuild(tube[0], {3.0f, 3.0f, 20.0f}, {0.0f, 0.0f, 20.0f});
        EnemyBoxModelBuild(tube[1], {3.0f, 3.0f, 10.0f}, {0.0f, 0.0f, 10.0f});
        EnemyBallModelBuild(glow, 10.0f, 6, 8);
        EnemyBoxModelBuild(ring, {1.0f, 1.0f, 0.05f});
        EnemyBallModelBuild(pod, 4.0f, 4, 6);

        body[0] = KwObject{0u, &trunk.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &body[1], nullptr, 0.0f};
        for (int i = 0; i < BL1TaggedNodeCount; ++i) {
            const Angle a = static_cast<Angle>(i * 0x10000 / 8);
            const KwVector at = {kwGetCosine(a) * 20.0f, 10.0f + 3.0f * static_cast<float>(i), -kwGetSine(a) * 20.0f};
            body[i + 1] = KwObject{0u, &limb.model, at, {0, 0, 0}, {1, 1, 1}, nullptr,
                                   i + 1 < BL1TaggedNodeCount ? &body[i + 2] : nullptr, 0.0f};
            // Motion 0 lifts every limb by 6 over its 32 frames; its partner
            // swings it out by 6 along x.
            bodyKeys[0][i][0] = {0, at.x, at.y, at.z};
            bodyKeys[0][i][1] = {31, at.x, at.y + 6.0f, at.z};
            bodyKeys[1][i][0] = {0, at.x, at.y, at.z};
            bodyKeys[1][i][1] = {31, at.x + 6.0f, at.y, at.z};
        }
        for (int m = 0; m < 2; ++m) {
            for (int i = 0; i < BL1TaggedNodeCount; ++i) bodyTracks[m][i + 1] = {bodyKeys[m][i], 2, 0};
            bodyMotion[m] = KwMotion{bodyTracks[m], 32, kKwMotionPosition, 1, BodyNodes};
        }

        EnemyBallModelBuild(liquid, 1.0f, 4, 24, true);
        EnemyBallModelBuild(shell, 10.0f, 6, 10, true);
        EnemyBallModelBuild(ball, 8.0f, 4, 8);
        liquidTree[1] = KwObject{0u, &liquid.model, {0, 0, 0}, {0, 0, 0}, {345.0f, 0.5f, 345.0f}, nullptr, nullptr, 0.0f};
        liquidTree[0] = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &liquidTree[1], nullptr, 0.0f};
        for (int i = 0; i < BL1TaggedNodeCount; ++i) {
            const KwVector at = body[i + 1].position;
            bossKeys[i][0] = {0, at.x, at.y, at.z};
            bossKeys[i][1] = {135, at.x * 1.2f, at.y + 4.0f, at.z * 1.2f};
            bossKeys[i][2] = {269, at.x, at.y, at.z};
            bossTracks[i + 1] = {bossKeys[i], 3, 0};
        }
        bossMotion = KwMotion{bossTracks, 270, kKwMotionPosition, 1, BodyNodes};

        orbStatic = KwObject{0u, &orbCore.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        orbHalves[1] = KwObject{0u, &orbShell.model, {0, -6, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        orbHalves[0] = KwObject{0u, &orbShell.model, {0, 6, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &orbHalves[1], 0.0f};
        orbAnimated = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &orbHalves[0], nullptr, 0.0f};
        orbKeys[0][0] = {0, 0, 6, 0};
        orbKeys[0][1] = {3, 0, 9, 0};
        orbKeys[0][2] = {6, 0, 6, 0};
        orbKeys[1][0] = {0, 0, -6, 0};
        orbKeys[1][1] = {3, 0, -9, 0};
        orbKeys[1][2] = {6, 0, -6, 0};
        orbTracks[1] = {orbKeys[0], 3, 0};
        orbTracks[2] = {orbKeys[1], 3, 0};
        orbMotion = KwMotion{orbTracks, 7, kKwMotionPosition, 1, 3};
    }
};

BL1ModelStore& BL1Models() {
    static BL1ModelStore store;
    return store;
}

// The boss's ten textures, the orb, the tube and the sparks draw with.
std::array<KwTexName, 10> BL1BossTexNames = {{{"blightning01", 0, nullptr}, {"energy01", 0, nullptr},
                                               {"blightning02", 0, nullptr}, {"ikura02", 0, nullptr},
                                               {"ikura01", 0, nullptr}, {"tube_ef01", 0, nullptr},
                                               {"energy_ef01", 0, nullptr}, {"ikura_ef01", 0, nullptr},
                                               {"weakpoint01", 0, nullptr}, {"weakpoint02", 0, nullptr}}};
KwTexList BL1BossTexListRecord = {BL1BossTexNames.data(), 10};
bool BL1BossTexLoaded = false;

} // namespace

KwObject* BL1BodyTree() { return &BL1Models().body[0]; }
KwObject* BL1BodyTagged(int n) {
    return n >= 0 && n < BL1TaggedNodeCount ? &BL1Models().body[n + 1] : nullptr;
}
const KwMotion* BL1BodyMotion(int which) { return &BL1Models().bodyMotion[which ? 1 : 0]; }
KwObject* BL1OrbStaticTree() { return &BL1Models().orbStatic; }
KwObject* BL1OrbAnimatedTree() { return &BL1Models().orbAnimated; }
const KwMotion* BL1OrbMotion() { return &BL1Models().orbMotion; }
KwModel* BL1TubeModel(int which) { return &BL1Models().tube[which == 1 ? 1 : 0].model; }
KwModel* BL1GlowModel() { return &BL1Models().glow.model; }
KwModel* BL1RingModel() { return &BL1Models().ring.model; }
KwModel* BL1PodModel() { return &BL1Models().pod.model; }
const KwMotion* BL1BossMotion() { return &BL1Models().bossMotion; }
KwModel* BL1ShellModel() { return &BL1Models().shell.model; }
KwModel* BL1BallModel() { return &BL1Models().ball.model; }
KwObject* BL1LiquidTree() { return &BL1Models().liquidTree[0]; }

KwTexList* BL1BossTexList() {
    if (!BL1BossTexLoaded) {
        BL1BossTexLoaded = true;
        TexListLoadByNames(&BL1BossTexListRecord);
    }
    return &BL1BossTexListRecord;
}

void BL1TexturesRelease() {
    if (BL1BossTexLoaded) kwReleaseTextureList(&BL1BossTexListRecord);
    BL1BossTexLoaded = false;
}

bool BL1Frozen() { return GameFreeze != 0; }
float BL1Random() { return static_cast<float>(GameRand()) / 32768.0f; }

void BL1PrismStrip(std::uint32_t nearColour, std::uint32_t farColour, KwColorVertex* out) {
    const float corner[4][2] = {{0.0f, 0.5f}, {1.0f, -0.25f}, {-1.0f, -0.25f}, {0.0f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = {corner[i][0], corner[i][1], 1.0f, farColour};
        out[2 * i + 1] = {corner[i][0], corner[i][1], 0.0f, nearColour};
    }
}

void* BL1RecordAlloc(Task* task, std::size_t bytes, const char* source, int line) {
    if (!task) return nullptr;
    void* record = MemCalloc(1, bytes, source, line);
    if (!record) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = static_cast<AuxWork*>(record);
    return record;
}
