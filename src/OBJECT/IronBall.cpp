// The iron-ball spinner: a bar turning about a hub with an iron ball on each
// end. The balls roll along the ground as the bar sweeps round and kick up
// dust; the spinner may bob up and down instead of resting on the ground.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

namespace {

const char IronBallSourceFile[] = "IronBall";

// Bits of rotation[2]. A suspended spinner raises no dust and has no ground shadow; a bobbing one
// keeps its placed height instead of dropping to the ground.
enum : std::int32_t { IronSuspended = 1, IronBobbing = 2 };
enum : std::uint8_t { IronMovingDown = 2 };

// Hub, two balls and the bar, laid out for an arm of 20; ObjectIronBall moves the balls and
// resizes the bar when scale.x asks for another length.
const CollisionShape IronBallShapes[4] = {
    {0, ColliFormSphere, 0x77, 0xE2, 0x400, {0, 10, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE2, 0x400, {20, 10, 0}, 10.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE2, 0x400, {-20, 10, 0}, 10.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0x77, 0, 0, {0, 10, 0}, 1.0f, 20.0f, 0, 0, 0, 0, 0x4000},
};

// A scale.x of 0 gives an arm of 20, and 1 gives 40.
float IronArm(const TaskWork* w) { return 20.0f * (w->scale.x + 1.0f); }
// Degrees per frame: a scale.y of 0 still turns the bar by one degree.
float IronTurn(const TaskWork* w) { return w->scale.y + 1.0f; }
// How far a ball travels per frame.
float IronBallSpeed(const TaskWork* w) { return 6.28f * IronArm(w) * IronTurn(w) / 360.0f; }

void IronBallDust(Task* task) {
    TaskWork* w = task->work;
    const float arm = IronArm(w), v = IronBallSpeed(w);
    for (int side = 0; side < 2; ++side) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        // The second ball sits half a turn further round, so the same local position and velocity
        // serve both.
        kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1] + side * 0x8000));
        const KwVector local = {arm, 0.0f, 0.0f}, move = {0.0f, 0.0f, -v};
        KwVector at, velocity;
        kwTransformPoint(&m, &at, &local, 0);
        kwTransformPoint(&m, &velocity, &move, 1);
        if (side == 0) DustPtclCreateFast(&at, &velocity, 3.0f);
        else DustPtclCreate(&at, &velocity, 3.0f);
    }
}

} // namespace

IronBallWork* IronBallWorkOf(Task* spinner) { return StageRecordOf<IronBallWork>(spinner); }

void ObjectIronBall(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    IronBallWork* b = StageRecordMake<IronBallWork>(task, IronBallSourceFile);
    if (!b) return;
    GimmickModelsBuild();
    // The placement's rotation[2] carries the flags here and not an angle, so other bits are
    // dropped. rotation[1] becomes the running spin and starts at 0.
    w->rotation[2] &= IronSuspended | IronBobbing;
    w->rotation[0] = w->rotation[1] = 0;
    b->roll = 0;
    b->baseY = w->position.y;
    b->ground = LandNoGround;
    // A timer of 1 makes the first IronBallExec look for the ground.
    w->timer = 1;
    w->id = 0;
    w->mode = 0;
    task->exec = IronBallExec;
    task->display = IronBallDisplay;
    if (!(w->rotation[2] & IronSuspended)) task->displaySorted = IronBallShade;
    task->destructor = IronBallDestruct;
    if (ColliInit(task, IronBallShapes, 4, 4)) {
        CollisionRecord* rec = w->collision;
        const float arm = IronArm(w);
        rec->shapes[1].centre.x = arm;
        rec->shapes[2].centre.x = -arm;
        rec->shapes[3].b = arm;
        // The radius has to be worked out after the balls have moved: with scale.x 1 they sit at
        // 40 on either side, not 20.
        ColliCalcRadius(task);
    }
}

void IronBallExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    IronBallWork* b = IronBallWorkOf(task);
    const bool bobbing = (w->rotation[2] & IronBobbing) != 0;
    if (w->timer == 1) {
        // The search starts 10 above the spinner. Without ground it is repeated 40 frames later;
        // once ground is found the timer stays 0 and the height is not asked for again.
        b->ground = LandGroundHeight(w->position.x, w->position.y + 10.0f, w->position.z, nullptr);
        if (b->ground == LandNoGround) {
            w->timer = 40;
        } else {
            if (!bobbing) w->position.y = b->ground;
            w->timer = 0;
        }
    } else if (w->timer > 1) {
        --w->timer;
    }
    if (w->timer == 0 && !GameFreeze && !(w->rotation[2] & IronSuspended)) {
        // The counter runs from 0 to 7, so dust rises every eighth frame, and only after the
        // ground is known.
        if (w->id > 6) w->id = 0;
        else ++w->id;
        if (w->id == 0) IronBallDust(task);
    }
    if (bobbing) {
        // The height moves by 0.1 a frame between baseY - scale.z and baseY + scale.z and is
        // clamped at each end before turning back. With a scale.z of 5 the first rise takes about
        // 50 frames. Modes 0 and 1 both mean upward.
        if (w->mode != IronMovingDown) {
            w->position.y += 0.1f;
            if (w->position.y > b->baseY + w->scale.z) {
                w->position.y = b->baseY + w->scale.z;
                w->mode = IronMovingDown;
            }
        } else {
            w->position.y -= 0.1f;
            if (w->position.y < b->baseY - w->scale.z) {
                w->position.y = b->baseY - w->scale.z;
                w->mode = 1;
            }
        }
    }
    if (!GameFreeze) {
        // 182.044 converts degrees to 65536 units a turn.
        w->rotation[1] += static_cast<std::int32_t>(IronTurn(w) * 182.044f);
        // The ball turns once for each 69.08 units travelled, which keeps the roll in step with
        // the sweep. Arm 20 at one degree a frame gives about -330 units.
        b->roll += static_cast<std::int32_t>(-(IronBallSpeed(w) / 69.08f) * 360.0f * 182.044f);
    }
}

void IronBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    const IronBallWork* b = IronBallWorkOf(task);
    if (!w || !b) return;
    const float arm = IronArm(w), stretch = w->scale.x + 1.0f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The models sit 10 above the task's position, matching the height of the collision shapes.
    kwTranslateMatrix(m, w->position.x, w->position.y + 10.0f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    GimTexSet(GimTex::IronHub);
    GimDraw(GimCnk::IronHub);
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        kwPushMatrixStack();
        // The negative x scale mirrors the bar to the other side. The push and pop around it keep
        // the stretch away from the ball, which must stay round.
        kwScaleCurrentMatrix(sign * stretch, 1.0f, 1.0f);
        GimDraw(GimCnk::IronBar);
        kwPopMatrixStack();
        kwPushMatrixStack();
        KwMatrix* ball = kwGetCurrentMatrix();
        kwTranslateMatrix(ball, sign * arm, 0.0f, 0.0f);
        // The balls move in opposite directions at any moment, so the second one rolls with the
        // sign reversed.
        kwRotateMatrixX(ball, static_cast<Angle>(side == 0 ? b->roll : -b->roll));
        if (side == 1) kwRotateMatrixY(ball, 0x8000);
        GimTexSet(GimTex::IronBall);
        GimDraw(GimCnk::IronBall);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void IronBallShade(Task* task) {
    const TaskWork* w = task->work;
    const IronBallWork* b = IronBallWorkOf(task);
    if (!w || !b || !MarukageModel) return;
    const float arm = IronArm(w);
    const struct {
        float x, size;
    } blobs[3] = {{0.0f, 5.0f}, {arm, 10.0f}, {-arm, 10.0f}};
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The shadows lie at the ground height and not at the spinner's, so they stay down while it
    // bobs. Sharing its rotation keeps them under the balls.
    kwTranslateMatrix(m, w->position.x, b->ground, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    for (const auto& blob : blobs) {
        kwPushMatrixStack();
        KwMatrix* s = kwGetCurrentMatrix();
        // Raised by 0.1 so that the shadow does not coincide with the ground surface.
        kwTranslateMatrix(s, blob.x, 0.1f, 0.0f);
        kwScaleCurrentMatrix(blob.size, 1.0f, blob.size);
        MarukageDraw();
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void IronBallDestruct(Task* task) { StageRecordFree(task, IronBallSourceFile); }
