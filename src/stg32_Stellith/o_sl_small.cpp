// Stage 32's smaller objects: the post with the spinning top, the pick that
// players carry and throw (its attack child breaks containers while it lies
// or flies), the marker stone, the light line with its running segment, the
// boring drill that falls and shakes the ground, and the solid props (the
// platform, the bar and the fence).
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

namespace {

// Each solid object hands one of these shapes to the collision code once, from its set-up. The
// shapes sit at file scope so that their addresses stay valid after the set-up returns.
const CollisionShape PoleShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 20, 0}, 10.0f, 20.0f, 0, 0, 0, 0, 0};
const CollisionShape FenceShape = {0, ColliFormBox, 0x77, 0x00, 0, {0, 10, 0}, 60.0f, 10.0f, 2.5f, 0, 0, 0, 0};
CollisionShape BarShape[1] = {{0, ColliFormBox, 0x77, 0x00, 0, {0, 5, 0}, 40.0f, 5.0f, 5.0f, 0, 0, 0, 0}};

// Gives a glow level from 0 to 1 that starts at 0.5. The phase moves 768 units a frame out of
// 65536 to the turn, so a full pulse takes about 85 frames. The mask drops whole turns before the
// sine, and since 65536 divides the counter's 32-bit range, a wrapped product still gives the
// right phase.
float Wave768() {
    const float a = static_cast<float>((ClockFrameCount * 768u) & 0xFFFFu) * 6.2831853f / 65536.0f;
    return (1.0f + std::sin(a)) / 2.0f;
}

void StaticColliExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
}

// Leaves the matrix it pushes on the stack, at the object's place and yaw. Every caller must pop
// exactly once, after its last draw.
void PlaceY(const TaskWork* w) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
}

void PoleDisplay(Task* task) {
    Stage32ModelSet& m = Stage32Models();
    PlaceY(task->work);
    EpDrawModel(&m.pole.model);
    // The spin is applied after the post is drawn, so only the top and its glow turn. At 256 units
    // a frame, a full turn takes 256 frames.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(ClockFrameCount * 256u), nullptr);
    EpDrawModel(&m.poleTop.model);
    EpDrawModelColor(&m.poleGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, Wave768()));
    kwPopMatrixStack();
}

void FenceDisplay(Task* task) {
    Stage32ModelSet& m = Stage32Models();
    PlaceY(task->work);
    EpDrawModel(&m.fence.model);
    EpDrawModelColor(&m.fenceGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, Wave768()));
    kwPopMatrixStack();
}

void DmarkDisplay(Task* task) {
    Stage32ModelSet& m = Stage32Models();
    PlaceY(task->work);
    EpDrawModel(&m.dmark.model);
    EpDrawModelColor(&m.dmarkGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, BlinkFadeRatio(16, 3, 12)));
    kwPopMatrixStack();
}

// The marker keeps its land node in the task's own user pointer. Returning a reference lets the
// set-up store the node there and the destructor pass the slot's address on.
KwObject*& DmarkNode(Task* task) { return *reinterpret_cast<KwObject**>(&task->userData.pointer); }
void DmarkDestruct(Task* task) { Stage32LandNodeRemove(task, &DmarkNode(task)); }

// Moves one segment along the line by whole steps, one step a frame, then starts again. With
// scale.x at 105 and scale.y at 9.9 the step is about 10 and there are 10 positions, so the offset
// runs from 0 to about 90. The added 0.1 keeps the step above zero even when scale.y is zero.
void BlineDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float step = std::fabs(w->scale.y) + 0.1f;
    const int n = BlineSteps(std::fabs(w->scale.x), step);
    // The remainder needs a count of at least 1, which BlineSteps guarantees.
    const int k = static_cast<int>(ClockFrameCount % static_cast<std::uint32_t>(n));
    Stage32PushPlace(w);
    kwTranslateMatrix(kwGetCurrentMatrix(), static_cast<float>(k) * step, 0.0f, 0.0f);
    kwScaleCurrentMatrix(1.0f, 1.0f, 1.0f + w->scale.z);
    EpDrawModel(&Stage32Models().bline.model);
    kwPopMatrixStack();
}

// One cycle of fall, rest and lift, with the height in scale.y and the speed in scale.z. The timer
// counts contacts with the ground, not frames in the air: up to 50 the drill falls and bounces,
// past 50 it is lifted, and the top sets it back to 0 for the next fall.
void BoringExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    float& h = w->scale.y;
    float& v = w->scale.z;
    h += v;
    if (h < 0.0f) {
        h = 0.0f;
        // A bounce keeps 38% of the speed. Once that is less than the 0.8 pull below, the drill
        // touches down again on the next frame, so at rest the timer grows by one each frame.
        v = std::fabs(v) * 0.38f;
        if (w->timer == 0) {
            // Only the first landing of a fall shakes the ground.
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            EsShakeRadCreate(&at, 50.0f, 2.0f);
            if (PlayerInSphere(&at, 500.0f)) SeRequestAtTimed(7, &w->position.x, task, 1, 80, 80);
        }
        w->timer = static_cast<std::uint16_t>(w->timer + 1);
    }
    v = (v - 0.8f) * 0.99f;
    // The speed is zeroed on each frame of the lift, or the pull would build up against it. At 2
    // units a frame the climb from the ground takes 81 frames: the last step reaches 162 and is
    // cut back to 160.
    if (w->timer > 50) {
        v = 0.0f;
        h += 2.0f;
        if (h > 160.0f) {
            h = 160.0f;
            w->timer = 0;
        }
    }
}

void BoringDisplay(Task* task) {
    const TaskWork* w = task->work;
    PlaceY(w);
    EpDrawModel(&Stage32Models().boringBase.model);
    // The drill model is at its raised place with no offset: height 160 gives 0, and height 0 puts
    // it 160 lower. The base is drawn first so that it stays put.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, w->scale.y - 160.0f, 0.0f);
    EpDrawModel(&Stage32Models().boringDrill.model);
    kwPopMatrixStack();
}

// The solid parts exist only while a player is within 300. The child pointer serves as the
// "already made" mark, so they are not created again each frame, and they are freed when the
// players leave.
void StageExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 300.0f)) {
        if (!task->child) {
            // Its two solid parts: the deck, and the step beside it.
            Stage32ModelSet& m = Stage32Models();
            // The nodes belong to the model set that all these objects share, so the place and yaw
            // are written just before each create call that uses them.
            m.stageLand.node.position = at;
            m.stageLand.node.angles[1] = static_cast<Angle>(w->rotation[1]);
            ComObjLandChildCreate(task, &m.stageLand.node, 0);
            m.stageStep.node.position = at;
            m.stageStep.node.angles[1] = static_cast<Angle>(w->rotation[1]);
            ComObjLandChildCreate(task, &m.stageStep.node, 0x20);
        }
    } else if (task->child) {
        TaskFreeChildren(task);
    }
}

void StageDisplay(Task* task) {
    PlaceY(task->work);
    // The two control bits are meant for this one draw and are cleared straight after, so that
    // they don't carry over to whatever is drawn next.
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(&Stage32Models().stage.model);
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

} // namespace

// Whole steps that fit in the length, never less than 1. A length of 25 with a step of 10 gives 2,
// a length of 5 gives 1, and a step of zero or less also gives 1.
int BlineSteps(float length, float step) {
    const int n = step > 0.0f ? static_cast<int>(length / step) : 1;
    return n < 1 ? 1 : n;
}

// Runs as the task's first exec and then replaces itself. The collision is set up once here, and
// StaticColliExec registers it again on each later frame.
void ObjectSlPole(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = StaticColliExec;
    task->display = PoleDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &PoleShape, 1, 4);
}

void ObjectSlFence(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = StaticColliExec;
    task->display = FenceDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FenceShape, 1, 4);
}

void ObjectSlDmark(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The node is stored before the destructor is installed, because DmarkDestruct reads that same
    // slot to remove it.
    DmarkNode(task) = Stage32LandNodeAdd(task, Stage32Models().dmarkLand, 0x08000001u, false);
    task->exec = RangeCheckOnlyObject;
    task->display = DmarkDisplay;
    task->destructor = DmarkDestruct;
}

void ObjectSlBline(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = BlineDisplay;
    task->destructor = EmptyFunc;
}

void ObjectSlBoring(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = BoringExec;
    task->display = BoringDisplay;
    task->destructor = EmptyFunc;
    // Height and speed take over the scale fields, so any scale given by the placement is dropped.
    // The drill starts on the ground, touches down on its second frame and is lifted after that
    // first rest.
    task->work->scale.y = 0.0f;
    task->work->scale.z = 0.0f;
}

void ObjectSlPic(Task* task) {
    // The common carried object: its own physics, held and thrown by the
    // players, with the class-6 attack child that breaks containers while
    // the pick is not held.
    ComObjPhysSetup(task, Stage32ObjectTexList(), &Stage32Models().pic.model, 0x300, ComObjModeDespawn);
    // The display is replaced after the common setup, so this one stands, and only when the
    // physics work exists, because StellithPicDisplay takes the orientation from it.
    if (ComObjWork* com = ComObjWorkOf(task)) {
        com->groundBounce = 0.3f;
        com->flags |= ComObjMayRest;
        task->display = StellithPicDisplay;
    }
}

void StellithPicDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ComObjWork* W = ComObjWorkOf(task);
    if (!w || !W) return;
    kwSetTextureList(Stage32PicTexList(w->scale.x));
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // Held: a little lower, leaning with the holder.
    if ((w->flags & ComObjCarried) && w->subMode < 2) {
        if (const TaskWork* holder = PlayerTaskWorks[w->subMode]) {
            kwTranslateMatrix(m, 0.0f, -2.0f, 0.0f);
            kwRotateMatrixZ(m, static_cast<Angle>(holder->rotation[2]));
            kwRotateMatrixX(m, static_cast<Angle>(holder->rotation[0]));
        }
    }
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // It rolls about its pivot, 3.5 up its handle.
    constexpr KwVector pivot = {0.0f, 3.5f, 0.0f};
    // Moving to the pivot, turning and moving back leaves the point (0, 3.5, 0) where it was, so
    // the pick tumbles round its handle and not round its origin.
    kwTranslateMatrix(m, pivot.x, pivot.y, pivot.z);
    KwMatrix turned;
    // The product goes into a separate matrix because the current one is also an input.
    kwMultiplyMatrix(m, &turned, &W->orientation);
    *m = turned;
    kwTranslateMatrix(m, -pivot.x, -pivot.y, -pivot.z);
    EpDrawModel(&Stage32Models().pic.model);
    kwPopMatrixStack();
}

void ObjectSlStage(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = StageExec;
    task->display = StageDisplay;
    task->destructor = EmptyFunc;
}

// Leaves all the work to the common land-object setup, with no range check or exec of its own. It
// shares the fence's model and the deck's land node, so a change to either reaches the bar too.
void ObjectSlBar(Task* task) {
    Stage32ModelSet& m = Stage32Models();
    ComObjLandObjSetup(task, Stage32ObjectTexList(), &m.fence.model, BarShape, 1, &m.stageLand.node, 6);
}
