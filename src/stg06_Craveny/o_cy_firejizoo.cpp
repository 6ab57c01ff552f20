// The fire statue (FIRZIZ): in a fixed cycle it opens its lid, waits, breathes
// a stream of fire puffs (the shared JizooFireExec puffs), closes and waits
// again. Its placement bit, or a signal in its flags, pushes the stopper in and
// keeps it quiet for 300 updates before the stopper slides back out.
#include "src/stg06_Craveny/CravenyInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg05_Gravick/Stage05.h"

#include <algorithm>

namespace {

constexpr const char* StatueSource = "o_cy_firejizoo";
constexpr std::int32_t StatueFireSound = 3;
constexpr std::uint16_t StatueSignal = 0x4;

const CollisionShape StatueShapes[2] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 9.8f, 0}, 5.0f, 10.0f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x24, 0x400, {0, 8.0f, -4.5f}, 3.0f, 0, 0, 0, 0, 0, 0}};

// Bit 0 of rotation x stops the statue for as long as it is set, the signal bit for as long as it
// stays in the flags. The quiet count starts to run down once neither holds.
bool StatueStopped(const TaskWork* w) { return (w->rotation[0] & 1) || (w->flags & StatueSignal); }

// Runs in stages, with early returns keeping them apart: the lid opens by 0x91 an update, id
// counts down a pause, then puffs come while the timer runs. The update that finds the timer at 0
// still fires, so a phase of 120 gives 121 firing updates. The id of 30 set at the end is the
// pause for the next opening.
void StatueFiring(Task* task, TaskWork* w, CravenyStatueWork* s) {
    if (s->lid < CravenyLidOpen) {
        s->lid = std::min(s->lid + 0x91, CravenyLidOpen);
        return;
    }
    if (w->id > 0) {
        --w->id;
        return;
    }
    // Adding 1 keeps the divisor above zero: a low byte of 0 puffs on each firing update, 4 on
    // each fifth frame. Statues with the same interval puff on the same frames, as the clock is
    // shared.
    const std::uint32_t interval = (static_cast<std::uint32_t>(w->rotation[2]) & 0xFFu) + 1u;
    if (ClockFrameCount % interval == 0) CravenyStatuePuff(task);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(StatueFireSound, at, task, 1, 10, 30);
    if (w->timer == 0) {
        w->mode = CravenyStatueClosing;
        w->id = 30;
        w->timer = CravenyStatuePhase(w);
    } else {
        --w->timer;
    }
}

// The timer waits until the lid is shut and the stopper is back at exactly 0, the value
// CravenyStatueExec writes when the slide ends. No new pause is set here, since StatueFiring left
// 30 in id.
void StatueClosing(TaskWork* w, CravenyStatueWork* s) {
    if (s->lid > 0) {
        s->lid = std::max(s->lid - 0xB6, 0);
        return;
    }
    if (s->stopper != 0.0f) return;
    if (w->timer == 0) {
        w->mode = CravenyStatueFiring;
        w->timer = CravenyStatuePhase(w);
    } else {
        --w->timer;
    }
}

} // namespace

CravenyStatueWork* CravenyStatueWorkOf(Task* task) {
    return task ? static_cast<CravenyStatueWork*>(task->userData.pointer) : nullptr;
}

// Length of both the firing and the closed phase: a scale z of 0 gives 120 updates, 30.7 gives
// 150.
std::uint16_t CravenyStatuePhase(const TaskWork* w) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(w->scale.z) + 120);
}

void FIRZIZ(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The zeroed block means lid shut, stopper at 0 and no quiet time. If the allocation fails, no
    // callback is installed.
    auto* s = static_cast<CravenyStatueWork*>(MemCalloc(1, sizeof(CravenyStatueWork), StatueSource, 1));
    if (!s) return;
    task->userData.pointer = s;
    CravenyModelsBind();
    task->display = CravenyStatueDisplay;
    task->exec = CravenyStatueExec;
    task->destructor = CravenyStatueDestruct;
    task->work->mode = 0;
    ColliInit(task, StatueShapes, 2, 4);
    task->work->id = 0;
}

void CravenyStatueExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    CravenyStatueWork* s = CravenyStatueWorkOf(task);
    if (!s) return;
    if (GameFreeze == 0) {
        // Rewritten on each update while stopped, so the quiet time is counted from the last
        // stopped update. The closing mode set here makes StatueClosing lower the lid in this same
        // update.
        if (StatueStopped(w)) {
            s->stopper = CravenyStopperOut;
            w->mode = CravenyStatueClosing;
            w->timer = CravenyStatuePhase(w);
            s->quiet = CravenyStatueQuiet;
        } else if (s->quiet > 0) {
            --s->quiet;
        } else if (s->stopper > 0.0f) {
            // The stopper moves 7 units in 60 updates. On arrival the statue goes straight to
            // firing, without a closed phase first.
            s->stopper -= 7.0f / 60.0f;
            if (s->stopper <= 0.0f) {
                s->stopper = 0.0f;
                w->mode = CravenyStatueFiring;
                w->id = 30;
                w->timer = CravenyStatuePhase(w);
            }
        }
        // The second shape follows the stopper, and must be moved before ColliRegister enters the
        // shapes for this update.
        const KwVector mouth = {CravenyModels().statueStopperNode.x, CravenyModels().statueStopperNode.y,
                                CravenyModels().statueStopperNode.z + s->stopper};
        ColliShapeSetCentre(task, 1, &mouth);
    }
    // A frozen game still registers the collision, so the statue stays solid while its cycle
    // stands still.
    ColliRegister(task);
    if (GameFreeze != 0) return;
    if (w->mode == CravenyStatueFiring) StatueFiring(task, w, s);
    else StatueClosing(w, s);
}

Task* CravenyStatuePuff(Task* statue) {
    const TaskWork* w = statue->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    const KwVector mouthLocal = {0.0f, 9.0f, 6.0f}, aim = {0.0f, 0.0f, 1.5f};
    KwVector mouth, direction;
    kwTransformPoint(&m, &mouth, &mouthLocal, 0);
    kwTransformPoint(&m, &direction, &aim, 1);
    // Scale x sets the puff speed: 0 gives 1.5 units per update along the statue's facing, 1 gives
    // 3. The random part is centred on zero, so a draw of 0.75 adds 0.025 to an axis.
    const float k = w->scale.x + 1.0f;
    KwVector velocity = {direction.x * k, direction.y * k, direction.z * k};
    velocity.x += 0.1f * (CravenyRandom() - 0.5f);
    velocity.y += 0.1f * (CravenyRandom() - 0.5f);
    velocity.z += 0.1f * (CravenyRandom() - 0.5f);
    return JizooFireCreate(&mouth, &velocity, 2.2f + 0.8f * CravenyRandom());
}

void CravenyStatueDisplay(Task* task) {
    const TaskWork* w = task->work;
    const CravenyStatueWork* s = CravenyStatueWorkOf(task);
    if (!s) return;
    CravenyModelSet& m = CravenyModels();
    kwSetTextureList(CravenyObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&m.statueBody.model);
    // The inner push keeps the stopper's tilt and slide away from the lid, which is placed from
    // the body. Turning by about -25 degrees before the second translate makes the stopper slide
    // along its tilted axis.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), m.statueStopperNode.x, m.statueStopperNode.y, m.statueStopperNode.z);
    kwRotateMatrixXOrCurrent(-4551, nullptr);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, s->stopper);
    EpDrawModel(&m.statueStopper.model);
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), m.statueLidNode.x, m.statueLidNode.y, m.statueLidNode.z);
    if (s->lid) kwRotateMatrixXOrCurrent(s->lid, nullptr);
    EpDrawModel(&m.statueLid.model);
    kwPopMatrixStack();
}

void CravenyStatueDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, StatueSource, 2);
    // With the pointer cleared, CravenyStatueWorkOf gives null and the other callbacks return
    // early.
    task->userData.pointer = nullptr;
}
