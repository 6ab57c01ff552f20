// The enemy ball: a caught enemy's body, shrunk and spinning, handed to the
// catching player to carry and throw; it bursts in a puff where it lands.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <algorithm>

namespace {

// Two shapes: a flat cylinder the players take it by and a thin one it is hit with.
const CollisionShape EnemyBallShapes[2] = {
    {6, ColliFormCylinder, 0x70, 0xE0, 0xA000, {0.0f, 2.0f, 0.0f}, 15.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x07, 0x43, 0xA000, {0.0f, 2.0f, 0.0f}, 0.2f, 4.5f, 0.0f, 0, 0, 0, 0},
};
constexpr float EnemyBallRangeSq = 168100.0f;  // 410 squared
// Used twice in EnemyBallDisplay, as the height of the drawing point above the ball's position and
// as the shade's scale on all three axes, so changing it alters both.
constexpr float EnemyBallLift = 2.5f;

// The player that carries the ball, or -1.
int EnemyBallCarrier(const Task* ball) {
    // Slots without character work are skipped. If two players held the same task, the lower index
    // would win.
    for (int p = 0; p < 4; ++p)
        if (const CharacterWork* cw = PlayerCharacterWorks[p]; cw && cw->heldObject == ball) return p;
    return -1;
}

} // namespace

// Gives the midpoint of the player's two body points, so (2, 6, 0) and (4, 8, 0) yield (3, 7, 0).
// Without usable points it falls back to 5 above the player's position, and without task work it
// returns the zero vector.
KwVector EnemyPlayerHoldPoint(int player) {
    const TaskWork* w = PlayerTaskWorkAt(player);
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!w) return {};
    if (cw) {
        const KwVector& a = cw->bodyPoints[0];
        const KwVector& b = cw->bodyPoints[1];
        // Six exact zeros count as having no body points; one non-zero coordinate is enough to
        // trust both.
        if (a.x || a.y || a.z || b.x || b.y || b.z) return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    }
    return {w->position.x, w->position.y + 5.0f, w->position.z};
}

// The scale and offset are copied, but object and texList are kept as pointers and must outlive
// the ball. Returns null when the player has no task work or when either allocation fails.
Task* EnemyBallCreate(int player, KwObject* object, KwTexList* texList, const KwVector* targetScale,
                      const KwVector* drawOffset) {
    // A ball nobody can hold is not made.
    if (!PlayerTaskWorkAt(player)) return nullptr;
    Task* task = TaskCreateWithWork(2, "EnemyBallExec", EnemyBallExec, TaskWithWork);
    if (!task) return nullptr;
    // The physics step reads the record as a second work record of full size.
    const std::size_t size = std::max(sizeof(EnemyBall), sizeof(VelocityWork));
    auto* ball = static_cast<EnemyBall*>(MemCalloc(1, size, "enemy", 2098));
    if (!ball) {
        // The task already exists here, so it is freed to keep a ball without its record from ever
        // running.
        TaskFree(task);
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(ball);
    ColliInit(task, EnemyBallShapes, 2, 4);
    if (targetScale) ball->targetScale = *targetScale;
    if (drawOffset) ball->drawOffset = *drawOffset;
    ball->object = object;
    ball->texList = texList;
    const KwVector at = EnemyPlayerHoldPoint(player);
    task->work->position = {at.x, at.y, at.z};
    // A player whose receivedObject is already filled is not given the ball. The task is still
    // made and starts at the hold point.
    if (CharacterWork* cw = PlayerCharacterWorks[player]; cw && !cw->receivedObject) PlayerReceiveObject(player, task);
    ObjectSetHoldClass(task->work, 10);
    task->display = EnemyBallDisplay;
    task->destructor = EmptyFunc;
    return task;
}

// Each step checks range first, then the burst, then moves, resizes and spins. A ball that is out
// of range or bursting does none of the later work.
void EnemyBallExec(Task* task) {
    EnemyBall* ball = EnemyBallOf(task);
    TaskWork* w = task->work;
    if (!ball || !w) return;
    const int gone = task->setStatus ? ObjectRangeCheckDefault(task) : ObjectRangeCheck(task, EnemyBallRangeSq);
    if (gone) return;
    if (w->flags & (0x1 | 0x8)) {
        // Landed or hit after a throw: it bursts.
        task->exec = TaskFree;
        const KwVector at{w->position.x, w->position.y, w->position.z};
        BombPtclCreate(&at, &ball->velocity, 2.0f);
        return;
    }
    ObjectMoveWithGravity(task);
    // The axes close in separately by at most 0.01 a step, so going from 1.0 to 0.6 takes about 40
    // steps.
    w->scale.x = StepFloatToward(w->scale.x, ball->targetScale.x, 0.01f);
    w->scale.y = StepFloatToward(w->scale.y, ball->targetScale.y, 0.01f);
    w->scale.z = StepFloatToward(w->scale.z, ball->targetScale.z, 0.01f);
    w->rotation[1] += 512;
}

void EnemyBallDisplay(Task* task) {
    EnemyBall* ball = EnemyBallOf(task);
    const TaskWork* w = task->work;
    if (!ball || !w) return;
    const KwVector at{w->position.x, w->position.y + EnemyBallLift, w->position.z};
    Angle shadeAngles[3] = {0, 0, 0};
    // A carried ball's shade takes the carrier's X and Z tilt but not the heading. A free ball
    // keeps the zero angles.
    if (const int carrier = EnemyBallCarrier(task); carrier >= 0) {
        if (const TaskWork* pw = PlayerTaskWorkAt(carrier)) {
            shadeAngles[0] = pw->rotation[0];
            shadeAngles[2] = pw->rotation[2];
        }
    }
    const KwVector shadeScale{EnemyBallLift, EnemyBallLift, EnemyBallLift};
    DrawShadeModel(&at, shadeAngles, &shadeScale, 4);
    // A ball without a model still shows its shade, which is why this test comes after the shade
    // is drawn.
    if (!ball->object) return;
    kwSetTextureList(ball->texList);
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
    kwScaleCurrentMatrix(w->scale.x, w->scale.y, w->scale.z);
    // Applied after the scale and the spin, so the offset shrinks and turns with the model: at
    // scale 0.5 an offset of 4 moves it 2 units.
    kwTranslateMatrix(m, ball->drawOffset.x, ball->drawOffset.y, ball->drawOffset.z);
    kwResetChunkDrawState();
    kwWalkObjectTree(ball->object, kwDrawChunkModelCallback);
    kwPopMatrixStack();
}
