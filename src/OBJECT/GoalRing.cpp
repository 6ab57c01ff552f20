// The goal ring: touching it ends the stage. Rotation x picks the kind (mod 3):
// 0 the spinning ring with a blinking sign, 1 an animated object (outside
// mission 2 an item box holding an extra life takes its place), 2 drawn like 0
// but the clearing goal in mission 2 and the treasure hunters' goal in
// mission 1. Which end a touch makes depends on the mission.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Carries a stage goal from its placement to its disappearance. GoalRingInit holds the task back
// until mission, character and range allow a goal, then installs the exec, display and destructor
// functions. GoalRingExec turns and sounds the goal, looks for a player's touch and picks the
// ending, and the two display functions draw from what it leaves in the TaskWork. The shared
// fields are reused: subMode is 0 until the touch and 1 after it, timer counts the updates of the
// vanishing, id picks the sign and scale z holds the ground height.
const char GoalRingSourceFile[] = "GoalRing";
constexpr float GoalNoGround = -1000000.0f;

const CollisionShape GoalRingShape = {0, ColliFormSphere, 0x70, 0, 0x8000, {0, 0, 0}, 25.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape GoalObjectShape = {0, ColliFormSphere, 0x70, 0, 0x8000, {0, 0, 0}, 8.0f, 0, 0, 0, 0, 0, 0};

// What the goal keeps besides its TaskWork (the kind-1 object's drip tracking).
struct GoalRingWork {
    KwMatrix nodeMatrix;
    std::uint32_t nodeMatrixValid;
    float lastHeight;
    std::uint32_t dripFrames;
};

std::int32_t GoalKindOf(const TaskWork* w) { return GoalRingKind(w->rotation[0]); }

void GoalRingSound(Task* task, int id, int volume, int frames) {
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(id, at, task, 1, volume, frames);
}

// A kind-0 goal's sparkles: one now and then from a random point of the rim.
void GoalRingSparkle(const TaskWork* w) {
    // With a uniform draw nine updates in ten get past this line; the test on v.y below drops some
    // of those.
    if (GameRand() / 32768.0f >= 0.9f) return;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, w->rotation[1]);
    // The roll spans -90 to 90 degrees, so the point lies on the upper half of the rim. 182.04444
    // is 65536 / 360, the angle units in one degree.
    kwRotateMatrixZ(&m, static_cast<Angle>((GameRand() / 32768.0f * 180.0f - 90.0f) * 182.04444f));
    const KwVector rim = {0.0f, 25.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    KwVector a, v;
    kwTransformPoint(&m, &a, &rim, 0);
    kwTransformVector(&up, &v, &m);
    // v.y is the cosine of the roll, so points within about 26 degrees of the top are dropped;
    // there the outward direction is nearly vertical.
    if (std::fabs(v.y) >= 0.9f) return;
    v.y = 0.0f;
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    if (l > 0.0f) v = {v.x / l * 0.1f, 0.0f, v.z / l * 0.1f};
    v.y = 0.03f;
    RingPtclCreate(&a, &v, 1.5f);
}

} // namespace

std::int32_t GoalRingKind(std::int32_t rotationX) {
    // The % operator keeps the sign of the dividend: -1 % 3 is -1, which the next line lifts to 2.
    // The result is 0, 1 or 2 for any input.
    const std::int32_t k = rotationX % 3;
    return k < 0 ? k + 3 : k;
}

// Mission 1 ends this way whatever the kind. In mission 2 only kind 0 does, which leaves kinds 1
// and 2 to clear the stage.
bool GoalRingEndsByGoalEnd(int mission, std::int32_t kind) { return mission == 1 || (mission == 2 && kind == 0); }

void GoalRingInit(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // Scale is storage here, not a size: y becomes an animation counter and z the ground height.
    w->scale = {0.0f, 0.0f, 0.0f};
    if (PlayerCharacter[0] == 4 || PlayerCharacter[0] == 5) {
        if (MissionNumber == 1) {
            // Overrides the placed kind. Mode 1 also exempts this goal from the range checks here
            // and in GoalRingExec.
            w->rotation[0] = 2;
            w->mode = 1;
            const TaskWork* first = PlayerTaskWorks[0];
            // Returning before GoalRingExec is installed keeps the goal unseen and untouchable
            // until the first player's timer reaches 120.
            if (!first || first->timer < 120) return;
        } else if (GoalKindOf(w) != 1) {
            return;  // stays, invisible and inert, until the stage ends
        }
    }
    if (MissionNumber != 2 && GoalKindOf(w) == 1) {
        // Testing for a child first keeps repeated calls from stacking up boxes, while the
        // position is copied again on each call.
        if (!task->child) {
            if (Task* box = TaskCreateChild(TaskWithWork, ItemBoxExec, task); box && box->work) {
                task->displaySorted = EmptyFunc;
                box->work->scale.x = 2.0f;
                box->work->subMode = 1;
            }
        }
        if (task->child && task->child->work) task->child->work->position = w->position;
        return;
    }
    if (w->mode == 0 && ObjectRangeCheckDefault(task)) return;
    // The record comes before the handlers, so GoalRingDestruct is installed only once there is a
    // record to free.
    if (!StageRecordMake<GoalRingWork>(task, GoalRingSourceFile)) return;
    task->display = GoalRingDisplay;
    task->displaySorted = GoalRingSortedDisplay;
    task->destructor = GoalRingDestruct;
    task->exec = GoalRingExec;
    w->id = 0;
    ColliFree(task);
    ColliInit(task, GoalKindOf(w) == 1 ? &GoalObjectShape : &GoalRingShape, 1, 4);
    w->scale.z = GoalNoGround;
    w->subMode = 0;
}

void GoalRingExec(Task* task) {
    TaskWork* w = task->work;
    // A touched goal skips the range check, so it can finish vanishing even when the players have
    // moved away.
    if (w->subMode == 0 && w->mode == 0 && ObjectRangeCheckDefault(task)) return;
    const std::int32_t kind = GoalKindOf(w);
    // The sign shows for 25 of every 40 frames; 0 hides it, 1 and 2 choose between the two sign
    // models.
    w->id = ClockFrameCount % 40 < 25 ? (MissionNumber == 1 || MissionNumber == 2 ? 2 : 1) : 0;
    // The ground is looked up at most once in 32 frames, and no more once found. The probe starts
    // 3 above the goal, and a miss is stored as GoalNoGround so that the search goes on.
    if (w->scale.z == GoalNoGround && (ClockFrameCount & 31) == 0) {
        std::int32_t angles[3] = {};
        w->scale.z = LandGroundHeight(w->position.x, w->position.y + 3.0f, w->position.z, angles);
        if (w->scale.z == LandNoGround) w->scale.z = GoalNoGround;
    }
    if (!GameFreeze) {
        if (kind == 1) {
            if (w->subMode) {
                w->scale.y += 0.33f;
                if (w->scale.y > 19.0f) w->scale.y = 0.0f;
                GoalRingSound(task, 0x100E, 30, 30);
            } else {
                w->scale.y += 0.12f;
                if (w->scale.y > 9.0f) w->scale.y = 0.0f;
                GoalRingSound(task, 0x100D, 2 * (15 - w->timer), 30);
            }
        } else {
            if (kind == 0) {
                if (w->subMode) {
                    w->rotation[1] += 0x350;
                    w->position.y += 0.2f;
                    // Only this branch advances timer, at 0.2 of height per update: 60 updates
                    // lift the ring by 12.
                    ++w->timer;
                } else {
                    w->rotation[1] += 0x180;
                }
                GoalRingSparkle(w);
            }
            GoalRingSound(task, 0x1012, static_cast<std::uint16_t>(-2 * w->timer), 30);
        }
    }
    bool touched = false;
    if (w->subMode == 0) {
        // The hit is read before ColliRegister enters the goal again further down.
        CollisionHit* hit = ColliFindPlayerHit(task);
        const int p = hit && hit->other ? PlayerIndexOfTask(hit->other) : -1;
        if (p >= 0) {
            touched = true;
            if (GoalRingEndsByGoalEnd(MissionNumber, kind)) {
                GoalRingSound(task, 0x1014, 30, 180);
                StageFailEnd(p);
                // Closes the touch test for good, so a second player cannot end the stage again.
                w->subMode = 1;
            } else {
                StageClear(p);
                w->subMode = 1;
                GoalRingSound(task, 0x1013, 30, 180);
                if (p < 2) MsgerEvent[p] = 2;
            }
            w->scale.y = 0.0f;
        }
    }
    if (!touched && w->subMode == 0) ColliRegister(task);
    if (w->subMode == 1 && w->timer >= 60) ObjectDeletePermanent(task);
}

void GoalRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    // On stages that keep objects out of the fog, the goal is drawn unfogged.
    const bool fogOff = LampNoFog != 0;
    if (fogOff) EffFogSwitch(false);
    if (GoalKindOf(w) == 1) {
        StageModelDraw(StageModel::GoalRing);
    } else {
        KwMatrix unscaled;
        kwCopyCurrentMatrix(&unscaled);
        if (w->subMode) {
            // Narrows the ring in x and z but not in height: at timer 30 the factor is 0.5, from
            // 60 on it is 0. The saved matrix is put back afterwards so the sign keeps its full
            // size.
            const float s = std::max(0.0f, 1.0f - w->timer / 60.0f);
            kwScaleCurrentMatrix(s, 1.0f, s);
        }
        StageModelDraw(StageModel::GoalRing);
        *m = unscaled;
        if (w->id == 1) StageModelDraw(StageModel::GoalSign);
        if (w->id == 2) StageModelDraw(StageModel::GoalSignAlt);
    }
    if (fogOff) EffFogSwitch(true);
    kwPopMatrixStack();
}

void GoalRingSortedDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Without a known ground height there is nowhere to lay the shadow.
    if (w->scale.z == GoalNoGround) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    const bool object = GoalKindOf(w) == 1;
    // Placed by the ground height rather than the goal's own, so the shadow stays down while a
    // touched ring rises.
    kwTranslateMatrix(m, w->position.x, w->scale.z + (object ? 0.3f : 0.8f), w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    if (object) {
        kwTranslateMatrix(m, 0.0f, 0.0f, 0.8f);
        kwScaleCurrentMatrix(2.3f, 1.0f, 2.5f);
    } else {
        kwScaleCurrentMatrix(30.0f, 5.0f, 10.0f);
    }
    MarukageDraw();
    kwPopMatrixStack();
}

void GoalRingDestruct(Task* task) { StageRecordFree(task, GoalRingSourceFile); }
