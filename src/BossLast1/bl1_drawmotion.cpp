// The boss's body drawn with two motions cross-faded and its motion pairs
// blended by weight: the body is posed into copies of its base tree, the
// copies are blended into the drawing tree, and the drawing tree is drawn
// while the world points of its tagged nodes become the body points.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

BL1DrawSet BL1Draw;

namespace {

// Walks deeper than this are refused (one diagnostic), as the library's walks are.
constexpr int BL1TreeDepthLimit = 256;

KwObject* BL1NodeCopy(const KwObject* node, int depth, bool* ok) {
    if (!node) return nullptr;
    if (depth > BL1TreeDepthLimit) {
        *ok = false;
        return nullptr;
    }
    auto* copy = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), BL1DrawSource, 242));
    if (!copy) {
        *ok = false;
        return nullptr;
    }
    // The native node, field by field: the motions write the copy's own
    // position, angles and scale, so translation and rotation are always on.
    copy->flags = node->flags & ~(kKwObjectNoTranslate | kKwObjectNoRotate);
    copy->model = node->model;
    copy->position = node->position;
    for (int i = 0; i < 3; ++i) copy->angles[i] = node->angles[i];
    copy->scale = node->scale;
    copy->w = node->w;
    copy->form = node->form;
    copy->child = BL1NodeCopy(node->child, depth + 1, ok);
    if (*ok) copy->sibling = BL1NodeCopy(node->sibling, depth + 1, ok);
    return copy;
}

template <class F>
void BL1Preorder(KwObject* node, F&& visit, int depth = 0) {
    for (; node && depth <= BL1TreeDepthLimit; node = node->sibling, ++depth) {
        visit(node);
        BL1Preorder(node->child, visit, depth + 1);
    }
}

// Poses `tree` with the motion at the frame (nodes without tracks keep theirs).
void BL1Evaluate(const KwMotion* motion, float frame, KwObject* tree) {
    if (!motion || !tree) return;
    KwMotionContext* saved = kwCurrentMotionContext;
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(motion, frame);
    BL1Preorder(tree, [](KwObject* node) {
        float position[3], scale[3];
        std::int32_t angles[3];
        kwEvaluateMotionNodeAngles(node, position, angles, scale);
        node->position = {position[0], position[1], position[2]};
        for (int i = 0; i < 3; ++i) node->angles[i] = angles[i];
        node->scale = {scale[0], scale[1], scale[2]};
    });
    kwCurrentMotionContext = saved;
}

// out = a t + b (1 - t), node by node (the three trees have one shape);
// angles truncated, scale taken from a.
void BL1Blend(const KwObject* a, const KwObject* b, float t, KwObject* out, int depth = 0) {
    for (; a && b && out && depth <= BL1TreeDepthLimit; a = a->sibling, b = b->sibling, out = out->sibling, ++depth) {
        out->position = {a->position.x * t + b->position.x * (1.0f - t), a->position.y * t + b->position.y * (1.0f - t),
                         a->position.z * t + b->position.z * (1.0f - t)};
        for (int i = 0; i < 3; ++i)
            out->angles[i] = static_cast<Angle>(static_cast<float>(a->angles[i]) * t +
                                                static_cast<float>(b->angles[i]) * (1.0f - t));
        out->scale = a->scale;
        BL1Blend(a->child, b->child, t, out->child, depth + 1);
    }
}

// The motion with its partner blended by the weight, into `out`.
void BL1PosePair(const KwMotion* motion, float frame, float weight, KwObject* out) {
    const KwMotion* partner = BL1MotionPartner(motion);
    if (!partner) {
        BL1Evaluate(motion, frame, out);
        return;
    }
    KwObject* a = BL1TreeCopy(BL1Draw.base);
    KwObject* b = BL1TreeCopy(BL1Draw.base);
    if (a && b) {
        BL1Evaluate(motion, frame, a);
        BL1Evaluate(partner, frame, b);
        BL1Blend(a, b, weight, out);
    } else {
        BL1Evaluate(motion, frame, out);
    }
    BL1TreeFree(a);
    BL1TreeFree(b);
}

struct BL1DrawWalk {
    int number = 0;
};

void BL1DrawNode(KwObject* node, BL1DrawWalk& walk, KwMatrix* base, int depth) {
    for (; node && depth <= BL1TreeDepthLimit; node = node->sibling, ++depth) {
        const int number = walk.number++;
        const bool pushed = kwPushObjectNodeTransform(node, base);
        for (int i = 0; i < BL1TaggedNodeCount; ++i) {
            // Point 5 is the boss's own.
            if (i == 5 || !BL1Draw.tagged[i] || BL1Draw.tagNumbers[i] != number) continue;
            const KwVector origin = {0.0f, 0.0f, 0.0f};
            kwTransformPointCurrent(nullptr, &BL1BodyPoints[i], &origin);
        }
        if (node->model && !(node->flags & kKwObjectHidden) && node->form == KwModelForm::ChunkOrGc) {
            kwResetChunkDrawState();
            kwDrawChunkModelLists(static_cast<KwModel*>(node->model));
        }
        if (!(node->flags & kKwObjectSkipChildren)) BL1DrawNode(node->child, walk, base, depth + 1);
        if (pushed) kwPopMatrixStack();
    }
}

} // namespace

void BL1NumberTaggedNodes(KwObject* tree) {
    int count = 0;
    BL1Preorder(tree, [&count](KwObject* node) {
        for (int i = 0; i < BL1TaggedNodeCount; ++i)
            if (BL1Draw.tagged[i] == node) BL1Draw.tagNumbers[i] = count;
        ++count;
    });
}

const KwMotion* BL1MotionPartner(const KwMotion* motion) {
    if (!motion) return nullptr;
    for (const auto& pair : BL1Draw.pairs) {
        if (pair[0] == motion) return pair[1];
        if (pair[1] == motion) return pair[0];
    }
    return nullptr;
}

KwObject* BL1TreeCopy(const KwObject* tree) {
    if (!tree) return nullptr;
    bool ok = true;
    KwObject* copy = BL1NodeCopy(tree, 0, &ok);
    if (ok) return copy;
    BL1TreeFree(copy);
    RuntimeDiagnostic("BL1TreeCopy: the tree could not be copied");
    return nullptr;
}

void BL1TreeFree(KwObject* copy) {
    while (copy) {
        KwObject* next = copy->sibling;
        BL1TreeFree(copy->child);
        MemFree(copy, BL1DrawSource, 290);
        copy = next;
    }
}

void BL1MotionDraw(const MotionCtrl* ctrl, float weight) {
    if (!ctrl || !BL1Draw.base || !BL1Draw.draw) return;
    if (!(ctrl->flags & kMotionCtrlBlending)) {
        BL1PosePair(ctrl->motion, ctrl->frame, weight, BL1Draw.draw);
    } else {
        KwObject* now = BL1TreeCopy(BL1Draw.base);
        KwObject* next = BL1TreeCopy(BL1Draw.base);
        if (now && next) {
            BL1PosePair(ctrl->motion, ctrl->frame, weight, now);
            BL1PosePair(ctrl->nextMotion, ctrl->nextFrame, weight, next);
            // The controller's blend runs from the current motion (0) to the next (1).
            BL1Blend(now, next, 1.0f - ctrl->blend, BL1Draw.draw);
        } else {
            BL1PosePair(ctrl->motion, ctrl->frame, weight, BL1Draw.draw);
        }
        BL1TreeFree(now);
        BL1TreeFree(next);
    }
    KwMatrix base = kwIdentityMatrix();
    BL1DrawWalk walk;
    BL1DrawNode(BL1Draw.draw, walk, &base, 0);
}

bool BL1DrawSetUpBody() {
    BL1DrawRelease();
    KwObject* draw = BL1TreeCopy(BL1BodyTree());
    if (!draw) return false;
    BL1Draw.base = BL1BodyTree();
    BL1Draw.draw = draw;
    for (int i = 0; i < BL1TaggedNodeCount; ++i) BL1Draw.tagged[i] = BL1BodyTagged(i);
    BL1Draw.pairs[0][0] = BL1BodyMotion(0);
    BL1Draw.pairs[0][1] = BL1BodyMotion(1);
    BL1NumberTaggedNodes(BL1Draw.base);
    return true;
}

void BL1DrawRelease() {
    BL1TreeFree(BL1Draw.draw);
    BL1Draw = BL1DrawSet{};
}
