// The Vorra's display: the body by kind, mode and motion entry, the water
// shimmer, the arms laid out, the eye glows while a beam charges, and the
// node hook that records where the arm joints and the eyes are while a body
// with arms or eyes is drawn (the attacks read them on the next frames, so
// the hook runs on the null device too).
#include "src/Enemy/vorra/Vorra.h"
#include "src/Enemy/vorra/VorraInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"
#include "src/player/BodyPoints.h"

#include <algorithm>

namespace {

// Shared by all Vorras; valid only while one Vorra is drawn.
struct VorraDrawScratch {
    // Null except during VorraDrawHooked, which makes the hook do nothing at other times.
    VorraWork* v = nullptr;
    BodyPointFrame frame{};
    // Matrix of the head node as last drawn, kept for the glows that follow the body.
    KwMatrix eyeMatrix{};
};
VorraDrawScratch VorraDrawing;

// Blends two motions only while fading and with both ends set; otherwise it plays the current
// entry alone.
void VorraDrawPosed(const EnemyMotion& m, KwObject* body) {
    if (m.mode == EnemyMotionFading && m.blendFrom && m.blendTo) {
        const KwMotionPair pair{m.blendFrom, m.blendTo, m.blendFromFrame, m.blendToFrame};
        kwDrawBlendedMotion(&pair, body, m.frame, kwDrawChunkModelCallback);
        return;
    }
    kwDrawMotion(m.table[m.current].motion, body, m.frame);
}

// While fading, the body is drawn without its shape motion.
void VorraDrawShaped(const EnemyMotion& m, KwObject* body, int shape) {
    if (m.mode == EnemyMotionFading) {
        VorraDrawPosed(m, body);
        return;
    }
    kwDrawChunkShapeMotion(m.table[m.current].motion, body, VorraShape(shape), m.frame);
}

// The body drawn with the hook: the joints and eyes are recorded as it goes.
void VorraDrawHooked(VorraWork* v, const EnemyMotion& m, KwObject* body) {
    // The owner is set before the hook goes in and cleared after it comes out, so nodes drawn
    // elsewhere are not written into this Vorra's joints.
    VorraDrawing.v = v;
    kwSetNodeHook(VorraNodeHook);
    kwDrawMotion(m.table[m.current].motion, body, m.frame);
    kwSetNodeHook(nullptr);
    VorraDrawing.v = nullptr;
}

// Overwrites the current matrix instead of pushing one, so it has to be the last drawing before
// the caller's pop. It also needs VorraDrawHooked to have run first in the same display, or the
// eye matrix would be an older one.
void VorraDrawEyeGlows(float glowFrame) {
    static constexpr KwVector offsets[2] = {{-3.852f, 1.6037f, -1.8111f}, {-3.842f, 1.6178f, 1.7419f}};
    for (int eye = 0; eye < 2; ++eye) {
        // Starts afresh from the head's matrix for each eye; otherwise the second glow would build
        // on the first one's offset and turns.
        KwMatrix* mx = kwGetCurrentMatrix();
        *mx = VorraDrawing.eyeMatrix;
        kwTranslateMatrix(mx, offsets[eye].x, offsets[eye].y, offsets[eye].z);
        kwRotateMatrixZ(mx, 0x27B2);
        kwRotateMatrixY(mx, 0x32);
        kwRotateMatrixX(mx, 1);
        const VorraGlow g = VorraGlowParts(eye);
        kwDrawChunkShapeMotion(g.motion, g.node, g.shape, glowFrame);
    }
}

} // namespace

int VorraShimmerTexture(int counter, const KwTexList* list) {
    int t = counter / 2 + 4;
    // Example: counter 9 gives 8, but a list of 8 textures caps it at 7. An absent or empty list
    // sets no upper bound.
    if (list && list->count > 0) t = std::min(t, static_cast<int>(list->count) - 1);
    return std::max(t, 0);
}

void VorraShimmerApply(KwModel* model, int counter, const KwTexList* list) {
    if (!model || !model->polygonList) return;
    std::uint16_t& word = model->polygonList[EnemyBallTextureWord];
    // Example: a word of 0xC005 at counter 12 becomes 0xC00A when the list is long enough.
    word = static_cast<std::uint16_t>((word & 0xC000u) | static_cast<std::uint16_t>(VorraShimmerTexture(counter, list)));
}

// Called for the nodes of a hooked draw. It looks for the node in both arms' chains, then among
// the head nodes, and records its place. The chain is followed for VorraArmJoints nodes, since
// segment i runs from joint i to joint i + 1.
void VorraNodeHook(KwObject* node) {
    VorraWork* v = VorraDrawing.v;
    if (!v || !node) return;
    for (VorraArm& arm : v->arms) {
        int i = 0;
        for (KwObject* n = arm.root; n && i < VorraArmJoints; n = n->child, ++i) {
            if (n != node) continue;
            const KwVector p = VorraDrawing.frame.Point();
            arm.joints[i][0] = p.x;
            arm.joints[i][1] = p.y;
            arm.joints[i][2] = p.z;
            return;
        }
    }
    for (int h = 0; h < 3; ++h) {
        if (node != VorraHeadNode(h)) continue;
        // The matrix is still the head's own at this moment, so it has to be copied here for the
        // glows.
        kwCopyCurrentMatrix(&VorraDrawing.eyeMatrix);
        v->eyes[0] = VorraDrawing.frame.Point({-6.0f, 0.0f, -1.8f});
        v->eyes[1] = VorraDrawing.frame.Point({-6.0f, 0.0f, 1.8f});
        return;
    }
}

void VorraDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    VorraWork* v = VorraWorkOf(task);
    if (!w || !e || !v || !e->motion.table) return;
    const std::uint8_t kind = VorraKindOf(w);
    const EnemyMotion& m = e->motion;
    const float f = m.frame;
    const std::int8_t entry = m.current;
    KwTexList* list = VorraTexList();
    KwTexList* previousList = kwCurrentTextureList();
    LightSelect(9);
    SaveDrawControlFlags();
    ClearDrawControlFlags(0x1000);
    kwSetTextureList(list);
    // The kept inverse: the view, before the Vorra's own transform.
    VorraDrawing.frame.Begin();
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        // The models are drawn half a turn round from the task's heading.
        kwRotateMatrixY(mx, w->rotation[1] + 0x8000);
        const auto shimmer = [&](int body) { VorraShimmerApply(VorraBodyModel(body), v->shimmer, list); };
        const int current = e->kindByte0;
        // The order of the tests matters: the arm attack and the head turret go by mode before the
        // kind is looked at, and kinds 6 and 9 are taken before the water modes below.
        if (w->mode == VorraArmAttack) {
            shimmer(VorraBodyStandingArms);
            // Poses the arm nodes right before the draw, since the body they belong to is shared
            // between Vorras; the hook then records the joints from this pose.
            VorraArmsApply(v);
            if (kind == 7) {
                kwRotateMatrixZ(mx, 0x8000);
                kwRotateMatrixY(mx, 0x8000);
            }
            VorraDrawHooked(v, m, VorraBody(VorraBodyStandingArms));
            // The glow runs through its frames 0 to 9 over the first three motion frames: frame
            // 1.5 shows glow frame 4.5.
            if ((entry == VorraAttackBeamHigh || entry == VorraAttackBeamLow) && f >= 0.0f && f < 3.0f)
                VorraDrawEyeGlows(3.0f * f);
        } else if (w->mode == VorraHeadTurret) {
            shimmer(VorraBodyStanding);
            if (kind == 2 || kind == 4) kwRotateMatrixZ(mx, 0x8000);
            VorraDrawHooked(v, m, VorraBody(VorraBodyStanding));
            // Here the glow frame is the charge itself, and at 0 no glow is drawn.
            const float charge = VorraDataOf(e)->charge;
            if (charge > 0.0f) VorraDrawEyeGlows(charge);
        } else if (kind == 6 || kind == 9) {
            if (entry == VorraWaterIdle) {
                shimmer(current);
                VorraDrawShaped(m, VorraBody(current), VorraShapeWater);
            } else if (entry == VorraRising || entry == VorraSpitting || entry == VorraCollapsing) {
                shimmer(current);
                VorraDrawShaped(m, VorraBody(current), entry == VorraCollapsing ? VorraShapeCollapse : VorraShapeRising);
            } else if (entry == VorraSpent) {
                // The spent body is drawn plainly, with no shimmer and no shape motion.
                kwDrawMotion(m.table[entry].motion, VorraBody(VorraBodySpent), f);
            }
        } else if (w->mode == VorraInWater || w->mode == VorraRisen) {
            shimmer(VorraBodyWater);
            VorraDrawShaped(m, VorraBody(VorraBodyWater), VorraShapeWater);
        } else if (w->mode == VorraWaterAttack) {
            shimmer(VorraBodyWaterArms);
            VorraArmsApply(v);
            VorraDrawHooked(v, m, VorraBody(VorraBodyWaterArms));
            if (entry == VorraWaterAttackBeam && f >= 0.0f && f < 3.0f) VorraDrawEyeGlows(3.0f * f);
        } else if (entry == VorraMelting || entry == VorraPuddleIdle || entry == VorraPuddleRising) {
            shimmer(VorraBodyPuddle);
            // Melting and rising out of the puddle share one shape motion; only idling has its
            // own.
            VorraDrawShaped(m, VorraBody(VorraBodyPuddle), entry == VorraPuddleIdle ? VorraShapePuddle : VorraShapeMelting);
        } else {
            if (kind == 2 || kind == 4) kwRotateMatrixZ(mx, 0x8000);
            if (kind == 7) {
                kwRotateMatrixZ(mx, 0x8000);
                kwRotateMatrixY(mx, 0x8000);
            }
            shimmer(VorraBodyStanding);
            VorraDrawPosed(m, VorraBody(current));
        }
        // Also discards the matrix the eye glows may have overwritten.
        kwPopMatrixStack();
    }
    // Outside the push test, so the flags, texture list and light go back even when no matrix
    // could be pushed.
    RestoreDrawControlFlags();
    kwSetTextureList(previousList);
    LightSelect(LightObject);
}
