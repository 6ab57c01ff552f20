// Stage 14's road structures: the toll gate, the fork, the road objects with
// their blinking lamps, poles, arrow boards with chasing lights and the road
// block with its three lamps.
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"

#include <algorithm>
#include <cmath>

namespace {

// Two rows of three spheres: one at height 68, the other lower at 18 and further forward in z.
// KxTollgate passes the count 6 separately, so the two must change together.
CollisionShape GateShapes[6] = {
    {0, ColliFormSphere, 0x77, 0, 0, {-37, 68, 5}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {20, 68, 5}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {80, 68, 5}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {-7, 18, 29}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {-67, 18, 29}, 15, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0, {51, 18, 29}, 15, 0, 0, 0, 0, 0, 0},
};
// A cylinder, a box and a sphere make up the fork. KxForked passes the count 3 by hand.
const CollisionShape ForkShapes[3] = {
    {0, ColliFormCylinder, 0x77, 0, 0x2000, {0, 12, 27}, 10, 12, 0, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0x2000, {0, 12, 5}, 7, 12, 20, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0x2000, {0, 50, -20}, 12, 0, 0, 0, 0, 0, 0},
};
// The box is centred at height 9 with a vertical extent of 9, so it stands on the placed position.
const CollisionShape BlockShape = {0, ColliFormBox, 0x77, 0, 0, {0, 9, 0}, 10, 9, 50, 0, 0, 0, 0};
// The families' shapes: a post-sized cylinder repeated up the post.
const CollisionShape PostShapes[7] = {
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 10, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 20, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 30, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 40, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 50, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 60, 0}, 4, 10, 0, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0, {0, 70, 0}, 4, 10, 0, 0, 0, 0, 0},
};
// Indexed by the road variant, this says how many entries of PostShapes are used, counted from the
// bottom: 4 uses the cylinders centred at 10 to 40. No count may exceed 7, the length of that
// table, and each variant needs an entry.
constexpr int RoadShapeCounts[10] = {1, 7, 7, 7, 7, 4, 1, 2, 1, 1};
// The same for the poles, which share PostShapes: variant 0 uses four cylinders, variants 1 and 2
// use five.
constexpr int PoleShapeCounts[3] = {4, 5, 5};
const CollisionShape ArrowShape = {0, ColliFormBox, 0x77, 0, 0, {0, 30, 0}, 30, 10, 2, 0, 0, 0, 0};

enum : std::uint8_t { FamilyRoad = 0, FamilyPole = 1, FamilyArrow = 2 };
// Kept in the work's mode, where the others have 0. KxRoadObjExec and KxArrowDisplay test it to
// tell ARROWH3 from the plain arrow board.
constexpr std::uint8_t ArrowH3Mode = 0xFF;

// The task only borrows this model. Its destructor clears the pointer and frees nothing.
KwObject* ModelOf(const Task* task) { return static_cast<KwObject*>(task->userData.pointer); }
// A null node gives a null model, so one test of the result covers both.
KwGcModel* GcOf(const KwObject* node) { return node ? static_cast<KwGcModel*>(kwNodeConsoleModel(node)) : nullptr; }

// Changes fog and the top six blend bits for everything drawn afterwards, so each call needs a
// matching GlowOff.
void GlowOn() {
    EffFogSwitch(false);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
}
void GlowOff() {
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}

// Nothing for a model whose position lies further behind the viewer than its reach.
bool BehindViewer(const TaskWork* w, const KwObject* node, float margin) {
    // A missing model counts as radius 0. With a radius of 40 and a margin of 10, the object is
    // skipped once it is more than 50 behind the viewer. The current matrix must still be the one
    // from before the object's own transform.
    const KwGcModel* model = GcOf(node);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    return v.z > (model ? model->radius : 0.0f) + margin;
}

// Draws a child node at its offset from the parent, ignoring the node's own rotation and scale.
// The push and pop keep the offset from adding up over siblings, and a null node returns before
// its position is read.
void DrawAt(const KwObject* node, std::uint32_t colour) {
    KwGcModel* model = GcOf(node);
    if (!model) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
    EpDrawModelColor(model, colour);
    kwPopMatrixStack();
}

// Common setup for the three families: it selects the model, the collision shapes and the display,
// while one exec serves them all. A true range check returns before anything is written.
void FamilySetUp(Task* task, std::uint8_t family, std::uint8_t mode) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    w->mode = mode;
    w->id = family;
    const bool h3 = mode == ArrowH3Mode;
    const CollisionShape* shapes = nullptr;
    int count = 0;
    if (family == FamilyRoad) {
        // Rotation x is a selector here, not an angle. The variant indexes both the model and the
        // shape count.
        const int v = KxRoadVariant(w->rotation[0]);
        w->subMode = 10;
        task->userData.pointer = skelvane::RoadObject(v);
        shapes = PostShapes;
        count = RoadShapeCounts[v];
    } else if (family == FamilyPole) {
        const int v = KxPoleVariant(w->rotation[0]);
        w->subMode = 3;
        task->userData.pointer = skelvane::Pole(v);
        shapes = PostShapes;
        count = PoleShapeCounts[v];
    } else {
        // The board's model by rotation x AND 1, its shapes by the low byte mod 2;
        // ARROWH3 is always the even kind.
        const int v = h3 ? 0 : (w->rotation[0] & 0xFF) % 2;
        w->subMode = 2;
        task->userData.pointer = skelvane::ArrowBoard(h3 ? 0 : w->rotation[0] & 1);
        shapes = v ? &ArrowShape : nullptr;
        // The odd kind gets its one box. The even kind has no shapes and gets a land child below,
        // so it is solid as land.
        count = v;
        if (!v) {
            // On a plain board the selector has done its work and is cleared before the land child
            // is created. ARROWH3 keeps the value, because its display uses it as a real tilt
            // about x.
            if (!h3) w->rotation[0] = 0;
            ComObjLandChildCreate2(task, skelvane::ArrowLand(), 0);
        }
    }
    // Boards without shapes skip this, which is why the exec checks for a collision before
    // registering it.
    if (shapes && count) ColliInit(task, shapes, count, 4);
    task->exec = KxRoadObjExec;
    task->display = family == FamilyRoad ? KxRoadObjDisplay : (family == FamilyPole ? KxPoleDisplay : KxArrowDisplay);
    // The model belongs to the stage data, so the pointer is dropped and not freed.
    task->destructor = [](Task* t) { t->userData.pointer = nullptr; };
}

} // namespace

// ---- Gate and fork --------------------------------------------------------------------------------

void KxTollgate(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ComObjLandObjSetup(task, SkelvaneObjectTexList(), skelvane::TollgateModel(), GateShapes, 6, skelvane::TollgateLand(),
                       6);
}

void KxForked(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The mode is set before ObjectRangeColliExec takes over as the exec.
    task->work->mode = 4;
    task->exec = ObjectRangeColliExec;
    task->display = [](Task* t) {
        const TaskWork* w = t->work;
        kwSetTextureList(SkelvaneObjectTexList());
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
        EpDrawModel(skelvane::ForkModel());
        kwPopMatrixStack();
    };
    task->destructor = EmptyFunc;
    ColliInit(task, ForkShapes, 3, 4);
}

// ---- Road objects, poles, arrow boards ------------------------------------------------------------

void KxRoadObj(Task* task) { FamilySetUp(task, FamilyRoad, 0); }
void KxPole(Task* task) { FamilySetUp(task, FamilyPole, 0); }
void KxArrow(Task* task) { FamilySetUp(task, FamilyArrow, 0); }
void KxArrowH3(Task* task) { FamilySetUp(task, FamilyArrow, ArrowH3Mode); }

void KxRoadObjExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Registration is repeated on each frame that passes the range check. ARROWH3 never registers,
    // whatever its work holds.
    if (task->work->mode != ArrowH3Mode && task->work->collision) ColliRegister(task);
}

void KxRoadObjDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwObject* node = ModelOf(task);
    // Both tests come before the push, so an early return leaves the matrix stack and the texture
    // list as they were.
    if (!GcOf(node) || BehindViewer(w, node, 10.0f)) return;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Only variant 7 uses rotation z, and it is applied about the x axis after the yaw.
    if (KxRoadVariant(w->rotation[0]) == 7 && w->rotation[2]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[2]));
    EpDrawModel(GcOf(node));
    if (const KwObject* lamp = node->child) {
        // Two lamps blinking in turn: 20 frames each with 5-frame fades.
        const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(BlinkFadeRatio(50, 5, 25) * 255.0f), 0, 255));
        // The two lamps share one total alpha: a ratio of 0.5 gives 127 here and 128 for the
        // sibling. The clamp above keeps the value at 255 or less, so the subtraction for the
        // sibling can't wrap.
        DrawAt(lamp, (a << 24) + 0xFFFFFFu);
        if (lamp->sibling) DrawAt(lamp->sibling, ((255u - a) << 24) | 0xFFFFFFu);
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    }
    kwPopMatrixStack();
}

void KxPoleDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwObject* node = ModelOf(task);
    if (!GcOf(node) || BehindViewer(w, node, 10.0f)) return;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The model's own yaw is added to the placed one, so a pole model can have a built-in heading.
    kwRotateMatrixY(m, static_cast<Angle>(node->angles[1] + w->rotation[1]));
    EpDrawModel(GcOf(node));
    if (const KwObject* light = node->child) {
        GlowOn();
        // The light is drawn twice in the same place, so the glow blend is applied two times.
        for (int i = 0; i < 2; ++i) DrawAt(light, 0xFFFFFFFFu);
        GlowOff();
        // This has to follow GlowOff, which rewrites the top six bits. The bits set here are among
        // the lower 26 and survive the blend writes in the other displays.
        kwMaterialBlendWord |= 0x18000u;
    }
    kwPopMatrixStack();
}

// Brightness of one of three lights in a 90-frame round split into thirds. Light 2 leads the first
// third, light 1 the second and light 0 the last. At frame 34 the second third is 4 frames old:
// light 1 has risen to 0.5, light 2 has fallen to 0.5 and light 0 is dark.
float KxArrowLight(std::uint32_t frame, int light) {
    const std::uint32_t c = frame % 90u, k = c / 30u, u = c % 30u;
    // The leading light rises by an eighth per frame, reaches 1 at frame 8 of its third and holds
    // it to the end.
    if (light == static_cast<int>(2 - k)) return u < 8 ? static_cast<float>(u) * 0.125f : 1.0f;
    // The previous leader fades over the same 8 frames, so the two always add up to 1. The modulo
    // turns 3 into light 0 in the first third.
    if (light == static_cast<int>((3 - k) % 3) && u < 8) return static_cast<float>(8 - u) * 0.125f;
    return 0.0f;
}

void KxArrowDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwObject* node = ModelOf(task);
    if (!GcOf(node) || BehindViewer(w, node, 10.0f)) return;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Only ARROWH3 tilts about x; on a plain board the same field chose the kind.
    if (w->mode == ArrowH3Mode) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModel(GcOf(node));
    // The chase runs on the frame counter, halted or not.
    const KwObject* light = node->child;
    // The walk stops at three lights or at the end of the siblings, whichever comes first.
    for (int i = 0; i < 3 && light; ++i, light = light->sibling) {
        const float b = KxArrowLight(GameFrameCount, i);
        // A dark light is skipped, because the blend at 0 is opaque black and would be drawn over
        // the board.
        if (b > 0.001f) DrawAt(light, ColorLerp(0xFF000000u, 0xFFFFFFFFu, b));
    }
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwPopMatrixStack();
}

// ---- The road block -------------------------------------------------------------------------------

namespace {

// The sub mode counts siblings from the first lamp. Null comes back when the model has fewer lamps
// than that, and both callers test for it.
const KwObject* LitLamp(const TaskWork* w) {
    const KwObject* lamp = skelvane::RoadBlockLamps()->child;
    for (int i = 0; i < w->subMode && lamp; ++i) lamp = lamp->sibling;
    return lamp;
}

// Leaves a matrix pushed, so each caller must pop it when done.
void BlockBegin(const TaskWork* w) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
}

void BlockDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwObject* block = skelvane::RoadBlockLamps();
    // This must come before BlockBegin, since the test reads the current matrix.
    if (BehindViewer(w, block, 3.0f)) return;
    kwSetTextureList(SkelvaneObjectTexList());
    BlockBegin(w);
    EpDrawModel(GcOf(block));
    // The block itself is drawn first, so that fog still applies to it and only the lamp glows.
    GlowOn();
    if (const KwObject* lamp = LitLamp(w)) DrawAt(lamp, 0xFFFFFFFFu);
    GlowOff();
    kwPopMatrixStack();
}

void BlockGlow(Task* task) {
    const TaskWork* w = task->work;
    const KwObject* block = skelvane::RoadBlockLamps();
    const KwObject* lamp = LitLamp(w);
    if (!lamp || BehindViewer(w, block, 3.0f)) return;
    BlockBegin(w);
    KwVector v;
    // With the block's transform current, the lamp's local position becomes a point relative to
    // the viewer, and its length is the distance to the viewer.
    kwTransformPoint(kwGetCurrentMatrix(), &v, &lamp->position, 0);
    const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    GlowOn();
    kwSetTextureList(SkelvaneObjectTexList());
    // The distance, cut to a whole number, is used as the sprite's angle: 123.7 gives 123. The
    // glow therefore turns slightly as the viewer comes nearer or moves away.
    SpriteDrawTex(0, &lamp->position, static_cast<Angle>(static_cast<std::int32_t>(d)), 6.0f, 6.0f, 0x80FFFFFFu, 1, 5.0f);
    GlowOff();
    kwPopMatrixStack();
}

} // namespace

void KxRoadBlock(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = KxRoadBlockExec;
    task->display = BlockDisplay;
    // The glow sprite goes into the separate sorted display, while the solid block and its lit
    // lamp stay in the normal one.
    task->displaySorted = BlockGlow;
    task->destructor = EmptyFunc;
    ColliInit(task, &BlockShape, 1, 4);
}

void KxRoadBlockExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Registered ahead of the freeze test, so the block stays solid while its lamps stand still.
    if (w->collision) ColliRegister(task);
    if (GameFreeze) return;
    // A new lamp every 32 frames.
    if (w->id++ > 30) {
        w->id = 0;
        // The index runs 0, 1, 2 and back to 0, which keeps it within the three lamps that LitLamp
        // walks.
        w->subMode = static_cast<std::uint8_t>((w->subMode + 1) % 3);
    }
}
