// Motion drawing of console-format model trees through the GC model queue.
#include "src/Kwutil/KwGcMotion.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwObjectTree.h"

// Draws a node tree posed by one motion or by a blend of two. The two full draw calls prepare the
// motion contexts, reset the parameter cache, empty the model queue, walk the tree and flush the
// rest. The walk builds each pose on the matrix stack and reads the shared context pointer, so the
// tree-only calls need their contexts prepared beforehand.
KwNodeHook kwGcNodeHook = nullptr;

namespace {

// Bounds each sibling chain on its own, so a chain linked back to itself ends after 1,048,576
// nodes instead of looping forever.
constexpr std::uint32_t kKwGcMotionChainLimit = 1u << 20;

// Siblings are handled by the loop and only children recurse, so depth counts tree levels rather
// than nodes.
void kwGcMotionWalkChain(KwObject* node, bool blended, int depth) {
    if (depth > kKwObjectTreeDepthLimit) {
        kwModelDiagnostic("GC motion walk: object tree nests too deep");
        return;
    }
    std::uint32_t visits = 0;
    for (; node; node = node->sibling) {
        if (++visits > kKwGcMotionChainLimit) {
            kwModelDiagnostic("GC motion walk: sibling chain too long");
            return;
        }
        // A tree deeper than the stack draws on the top without the pushes
        // that do not fit; the pop matches the push.
        const bool pushed = kwPushMatrixStack() != 0;
        // Must precede the hook, the queueing and the child walk, which all work from the matrix
        // this leaves on top.
        if (blended) kwApplyBlendedMotionNodeTransform(node);
        else kwApplyMotionNodeTransform(node);
        if (kwGcNodeHook) kwGcNodeHook(node);
        // The hidden flag holds back this node's model only; its children are still walked below.
        if (kwNodeConsoleModel(node) && !(node->flags & kKwObjectHidden))
            kwQueueGcModel(static_cast<KwGcModel*>(node->model));
        if (node->child) kwGcMotionWalkChain(node->child, blended, depth + 1);
        if (pushed) kwPopMatrixStack();
    }
}

} // namespace

void kwSetGcNodeHook(KwNodeHook hook) { kwGcNodeHook = hook; }

void kwDrawGcMotionTree(KwObject* object) {
    kwCurrentMotionContext = kwMainMotionContext();
    kwGcMotionWalkChain(object, false, 0);
    kwCurrentMotionContext = kwMainMotionContext();
}

void kwDrawGcMotion(const KwMotion* motion, KwObject* object, float frame) {
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(motion, frame);
    kwResetGcParamCache();
    kwClearGcModelQueue();
    kwDrawGcMotionTree(object);
    kwFlushGcModelQueue(kwGcModelQueueCount());
}

void kwDrawBlendedGcMotionTree(KwObject* object) {
    kwGcMotionWalkChain(object, true, 0);
    kwCurrentMotionContext = kwMainMotionContext();
}

void kwDrawBlendedGcMotion(const KwMotionPair* pair, KwObject* object, float blend) {
    // The second context first, the main one last: the pointer ends on the main context.
    kwCurrentMotionContext = kwSecondMotionContext();
    // A null pair still prepares both contexts, with no motion at frame 0.
    kwPrepareMotion(pair ? pair->second : nullptr, pair ? pair->frameSecond : 0.0f);
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(pair ? pair->first : nullptr, pair ? pair->frameFirst : 0.0f);
    kwMotionBlendFactor = blend;
    kwResetGcParamCache();
    kwClearGcModelQueue();
    kwDrawBlendedGcMotionTree(object);
    kwFlushGcModelQueue(kwGcModelQueueCount());
}

void DrawMotionCtrlGc(const MotionCtrl* ctrl, KwObject* object) {
    if (!ctrl) return;
    if (!(ctrl->flags & kMotionCtrlBlending)) {
        kwDrawGcMotion(ctrl->motion, object, ctrl->frame);
        return;
    }
    KwMotionPair pair{ctrl->motion, ctrl->nextMotion, ctrl->frame, ctrl->nextFrame};
    kwDrawBlendedGcMotion(&pair, object, ctrl->blend);
}
