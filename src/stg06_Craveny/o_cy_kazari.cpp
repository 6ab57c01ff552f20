// Stage 06's scenery: crosses, tree stumps, grass, scarecrows, fences and dead
// trees that stand and block (grass does not), and the lamps hung on rail
// frames that swing to and fro, each from its own random phase.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameGlobals.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"

namespace {

// The static decorations keep their model in the second work slot and their
// texture list in the third; nothing is allocated, the destructor only
// clears the two pointers.
GcColourModel* SceneryLook(Task* task) { return reinterpret_cast<GcColourModel*>(task->velocityWork); }
KwTexList* SceneryTexList(Task* task) { return reinterpret_cast<KwTexList*>(task->extraWork); }
// The same slot as SceneryLook, read as another type. What Swing stores fits CravenySwingDisplay
// and what Decoration stores fits CravenySceneryDisplay, so the display callbacks must not be
// exchanged.
CravenyTree* SwingTree(Task* task) { return reinterpret_cast<CravenyTree*>(task->velocityWork); }

const CollisionShape RcrossShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 18.0f, 0}, 9.0f, 18.0f, 0, 0, 0, 0, 0},
    {0, ColliFormCapsule, 0x77, 0x00, 0, {16.5f, 4.5f, 0}, 6.0f, 12.5f, 0, 0, 0, 0, 0x4000}};
const CollisionShape TimShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {-20.0f, 13.0f, 0}, 7.0f, 19.0f, 0, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0x77, 0x00, 0, {-9.0f, 0, -1.0f}, 7.0f, 9.0f, 0, 0, 0, 0, 0x4000}};
const CollisionShape KakasiShape[1] = {{0, ColliFormCapsule, 0x77, 0x00, 0, {0, 7.0f, 0}, 8.0f, 7.0f, 0, 0, 0, 0, 0}};
const CollisionShape FenceShape[1] = {{0, ColliFormBox, 0x77, 0x00, 0, {0, 10.0f, 0}, 17.0f, 12.5f, 1.0f, 0, 0, 0, 0}};
const CollisionShape WoodeadShape[1] = {{0, ColliFormCapsule, 0x77, 0x00, 0, {2.0f, 23.0f, 0}, 10.0f, 25.0f, 0, 0, 0, 0, 0}};
// The two swinging pieces mirror each other: their capsules stand 23 units to either side of the
// placement point, and each shape must go with its own model tree.
const CollisionShape SwingLeftShape[1] = {{0, ColliFormCapsule, 0x77, 0x00, 0, {-23.0f, 16.0f, 0}, 8.0f, 14.0f, 0, 0, 0, 0, 0}};
const CollisionShape SwingRightShape[1] = {{0, ColliFormCapsule, 0x77, 0x00, 0, {23.0f, 16.0f, 0}, 8.0f, 14.0f, 0, 0, 0, 0, 0}};

// Common set-up of the standing pieces. A non-zero subMode lets the piece lean by rotation x and z
// when drawn; with 0 it turns about the vertical axis alone. The model belongs to the shared set,
// so the task stores a pointer and has nothing to free.
void Decoration(Task* task, GcColourModel* look, std::uint8_t subMode, const CollisionShape* shapes, int count) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->subMode = subMode;
    task->velocityWork = reinterpret_cast<VelocityWork*>(look);
    task->extraWork = reinterpret_cast<ExtraWork*>(CravenyObjectTexList());
    task->display = CravenySceneryDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = ObjStaticWorkDestruct;
    // Grass passes no shapes and so gets no collision, though it runs the same exec as the others.
    if (shapes) ColliInit(task, shapes, count, 4);
}

void Swing(Task* task, CravenyTree* tree, const CollisionShape* shape) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = CravenySwingDisplay;
    task->exec = CravenySwingExec;
    task->destructor = ObjStaticWorkDestruct;
    w->subMode = 0;
    task->velocityWork = reinterpret_cast<VelocityWork*>(tree);
    task->extraWork = reinterpret_cast<ExtraWork*>(CravenyObjectTexList());
    // The random phase keeps neighbouring lamps from swinging in step; a draw of 0.5 starts half
    // way through the cycle. Going through a 32-bit integer lets a full turn wrap to 0 instead of
    // overflowing the float conversion.
    w->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(CravenyRandom() * 360.0f * CravenyUnitsPerDegree));
    ColliInit(task, shape, 1, 4);
}

} // namespace

void RCROSS(Task* task) { Decoration(task, &CravenyModels().rcross, 3, RcrossShapes, 2); }
void TIM(Task* task) { Decoration(task, &CravenyModels().tim, 0, TimShapes, 2); }
void KUSA(Task* task) { Decoration(task, &CravenyModels().kusa, 3, nullptr, 0); }
void KAKASI(Task* task) { Decoration(task, &CravenyModels().kakasi, 0, KakasiShape, 1); }
void FENCE(Task* task) { Decoration(task, &CravenyModels().fence, 0, FenceShape, 1); }
void WOODEAD(Task* task) { Decoration(task, &CravenyModels().woodead, 0, WoodeadShape, 1); }
void RAILOBJCL(Task* task) { Swing(task, &CravenyModels().railCL, SwingLeftShape); }
void RAILOBJCR(Task* task) { Swing(task, &CravenyModels().railCR, SwingRightShape); }

void CravenySceneryDisplay(Task* task) {
    GcColourModel* look = SceneryLook(task);
    if (!look) return;
    const TaskWork* w = task->work;
    kwSetTextureList(SceneryTexList(task));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // The leaning turns come before the Y turn, so the model is first turned about its own upright
    // axis and then tilted as a whole.
    if (w->subMode) {
        kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    }
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&look->model);
    kwPopMatrixStack();
}

// The timer is the swing's phase and wraps at 16 bits, so adding 0x300 gives a full swing in about
// 85 updates. A freeze holds the phase but still registers the collision. The capsule does not
// follow the lamps: the phase is read by the display alone.
void CravenySwingExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (GameFreeze == 0) w->timer = static_cast<std::uint16_t>(w->timer + 0x300);
    ColliRegister(task);
}

void CravenySwingDisplay(Task* task) {
    CravenyTree* tree = SwingTree(task);
    if (!tree) return;
    const TaskWork* w = task->work;
    kwSetTextureList(SceneryTexList(task));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    // The root's own turn is added to the placement's, and the children inherit both.
    kwRotateMatrixYOrCurrent(tree->rootTurnY, nullptr);
    EpDrawModel(&tree->root.model);
    // With no push around a child, each one builds on the matrix the last one left. A child's
    // position is therefore read in the frame of the child before it, already swung, and the
    // swings add up along the chain. A push and pop here would take it apart.
    for (CravenyTree::Child& child : tree->children) {
        kwTranslateMatrix(kwGetCurrentMatrix(), child.position.x, child.position.y, child.position.z);
        kwRotateMatrixYOrCurrent(child.turnY, nullptr);
        // The sine swings a child up to 55 degrees either way: 0 at a timer of 0, 55 at 0x4000,
        // back to 0 at 0x8000 and -55 at 0xC000.
        kwRotateMatrixXOrCurrent(static_cast<Angle>(kwGetSine(static_cast<Angle>(w->timer)) * 55.0f * CravenyUnitsPerDegree),
                                 nullptr);
        EpDrawModel(&child.look.model);
    }
    kwPopMatrixStack();
}
