// The Vorra's model data, built once in memory: seven bodies of water (each
// animated body has its own textured ball whose texture word carries the
// shimmer), the two arm chains of nine nodes in each armed body, the head
// node of each body drawn with the node hook, the motions and the texture list.
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "src/Enemy/EnemyModels.h"

#include <algorithm>

namespace {

KwTexName VorraTexNames[VorraTextureCount] = {
    {"vorra00", 0, nullptr}, {"vorra01", 0, nullptr}, {"vorra02", 0, nullptr}, {"vorra03", 0, nullptr},
    {"vorra04", 0, nullptr}, {"vorra05", 0, nullptr}, {"vorra06", 0, nullptr}, {"vorra07", 0, nullptr},
    {"vorra08", 0, nullptr}, {"vorra09", 0, nullptr}, {"vorra10", 0, nullptr},
};
KwTexList VorraTextures = {VorraTexNames, VorraTextureCount};

struct VorraArmChain {
    KwObject nodes[VorraArmJoints]{};
};

struct VorraModelSet {
    EnemyChunkModel balls[VorraBodyCount];
    EnemyChunkModel head, segment, glow[2], blob[2][2];
    KwObject roots[VorraBodyCount]{};
    KwObject heads[3]{};  // standing, standing with arms, water with arms
    VorraArmChain arms[2][2];  // [standing / water][arm]
    KwObject glowNodes[2]{}, blobNode{};
    KwMotion motions[VorraEntryCount]{};
    KwMotion shapes[VorraShapeCount]{};
    KwMotion glowMotion[2]{}, glowShape[2]{};
    EnemyMotionEntry table[VorraEntryCount]{};
};

KwObject VorraNode(KwModel* model, KwVector position) {
    KwObject n{};
    n.model = model;
    n.position = position;
    n.scale = {1.0f, 1.0f, 1.0f};
    return n;
}

// An arm: nine nodes along the child links, each segment 5 units along its
// own x axis. The root turns the chain to face forward and twists it so that
// a joint's rotation Z swings it sideways and rotation Y raises or lowers it;
// the second arm is the first one mirrored.
void VorraBuildArm(VorraArmChain& chain, KwModel* segment, KwVector shoulder, bool mirrored) {
    for (int i = 0; i < VorraArmJoints; ++i) {
        KwObject& n = chain.nodes[i];
        n = VorraNode(i < VorraArmSegments ? segment : nullptr, {i ? 5.0f : shoulder.x, i ? 0.0f : shoulder.y,
                                                                  i ? 0.0f : shoulder.z});
        if (i + 1 < VorraArmJoints) n.child = &chain.nodes[i + 1];
    }
    chain.nodes[0].angles[0] = 0x4000;
    chain.nodes[0].angles[1] = 0x8000;
    if (mirrored) chain.nodes[0].scale.y = -1.0f;
}

VorraModelSet& VorraModel() {
    static VorraModelSet m;
    if (m.head.model.vertexList) return m;
    const float radii[VorraBodyCount] = {12.0f, 12.0f, 10.0f, 10.0f, 13.0f, 8.0f, 12.0f};
    for (int b = 0; b < VorraBodyCount; ++b) {
        EnemyBallModelBuild(m.balls[b], radii[b], 6, 8, true);
        m.roots[b] = VorraNode(&m.balls[b].model, {0.0f, radii[b], 0.0f});
    }
    m.roots[VorraBodyPuddle].scale.y = 0.25f;
    EnemyBoxModelBuild(m.head, {5.0f, 4.0f, 4.0f});
    EnemyBoxModelBuild(m.segment, {2.5f, 1.2f, 1.2f}, {2.5f, 0.0f, 0.0f});
    // The head sits 30 units up on the standing bodies, 25 on the water body.
    const int headed[3] = {VorraBodyStanding, VorraBodyStandingArms, VorraBodyWaterArms};
    for (int h = 0; h < 3; ++h) {
        KwObject& root = m.roots[headed[h]];
        m.heads[h] = VorraNode(&m.head.model, {0.0f, (h == 2 ? 25.0f : 30.0f) - root.position.y, 0.0f});
        root.child = &m.heads[h];
    }
    for (int s = 0; s < 2; ++s) {
        KwObject& root = m.roots[s ? VorraBodyWaterArms : VorraBodyStandingArms];
        const float y = (s ? 18.0f : 22.0f) - root.position.y;
        for (int a = 0; a < 2; ++a) VorraBuildArm(m.arms[s][a], &m.segment.model, {-4.0f, y, a ? -7.0f : 7.0f}, a == 1);
        m.heads[s + 1].sibling = &m.arms[s][0].nodes[0];
        m.arms[s][0].nodes[0].sibling = &m.arms[s][1].nodes[0];
    }
    for (int g = 0; g < 2; ++g) {
        EnemyBallModelBuild(m.glow[g], 1.5f, 3, 6, true);
        m.glowNodes[g] = VorraNode(&m.glow[g].model, {0.0f, 0.0f, 0.0f});
        m.glowMotion[g] = EnemyStillMotion(10);
        m.glowShape[g] = EnemyStillMotion(10);
    }
    for (auto& kind : m.blob)
        for (auto& look : kind) EnemyBallModelBuild(look, 5.0f, 4, 6, true);
    m.blobNode = VorraNode(&m.blob[0][0].model, {0.0f, 0.0f, 0.0f});
    m.blobNode.flags = 0x3;
    // Frame counts: the melting motion lowers the head by 1.3 a frame from 30
    // to the puddle's 14.4; the turret head turns through 16 frames.
    const std::uint32_t frames[VorraEntryCount] = {20, 5, 5, 5, 5, 20, 5, 5, 17, 6, 10, 8, 20, 4, 13, 20, 13};
    for (int i = 0; i < VorraEntryCount; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    for (KwMotion& s : m.shapes) s = EnemyStillMotion(20);
    struct Row {
        std::uint8_t mode;
        std::int8_t next;
        float speed;
    };
    const Row rows[VorraEntryCount] = {
        {EnemyMotionLoop, 0, 0.1f},       {EnemyMotionOnceHold, 1, 0.08f}, {EnemyMotionOnceHold, 2, 0.08f},
        {EnemyMotionOnceHold, 3, 0.08f},  {EnemyMotionOnceNext, 0, 0.08f}, {EnemyMotionLoop, 5, 0.1f},
        {EnemyMotionOnceHold, 6, 0.2f},   {EnemyMotionOnceHold, 7, 0.08f}, {EnemyMotionWrapOnly, 8, 0.5f},
        {EnemyMotionOnceNext, 10, 0.15f}, {EnemyMotionLoop, 10, 0.15f},    {EnemyMotionOnceNext, 12, 0.1f},
        {EnemyMotionLoop, 12, 0.07f},     {EnemyMotionOnceHold, 13, 0.5f}, {EnemyMotionOnceNext, 15, 0.25f},
        {EnemyMotionLoop, 15, 0.12f},     {EnemyMotionBackHold, 16, 0.25f},
    };
    for (int i = 0; i < VorraEntryCount; ++i) m.table[i] = {&m.motions[i], rows[i].mode, rows[i].next, 1.0f, rows[i].speed};
    return m;
}

} // namespace

KwObject* VorraBody(int body) {
    return body >= 0 && body < VorraBodyCount ? &VorraModel().roots[body] : nullptr;
}

KwObject* VorraArmRoot(int body, int arm) {
    if (arm < 0 || arm > 1) return nullptr;
    if (body == VorraBodyStandingArms) return &VorraModel().arms[0][arm].nodes[0];
    if (body == VorraBodyWaterArms) return &VorraModel().arms[1][arm].nodes[0];
    return nullptr;
}

KwObject* VorraHeadNode(int which) { return which >= 0 && which < 3 ? &VorraModel().heads[which] : nullptr; }

KwTexList* VorraTexList() { return &VorraTextures; }

const EnemyMotionEntry* VorraMotionTable() { return VorraModel().table; }

KwMotion* VorraShape(int which) { return &VorraModel().shapes[std::clamp(which, 0, VorraShapeCount - 1)]; }

KwModel* VorraBodyModel(int body) { return &VorraModel().balls[std::clamp(body, 0, VorraBodyCount - 1)].model; }

VorraGlow VorraGlowParts(int eye) {
    VorraModelSet& m = VorraModel();
    const int g = eye ? 1 : 0;
    return {&m.glowNodes[g], &m.glowMotion[g], &m.glowShape[g]};
}

KwObject* VorraBlobNode() { return &VorraModel().blobNode; }

KwModel* VorraBlobModel(int kind9, int flash) { return &VorraModel().blob[kind9 ? 1 : 0][flash ? 1 : 0].model; }
