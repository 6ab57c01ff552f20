// "SHUTTER": a two-leaf sliding door that opens when its condition holds (a
// switch on, an enemy group or a dynamite group gone, or, for the automatic
// kind, a player in front of it). While it is closed an invisible wall child
// blocks the doorway; the leaves are solid and slide with the opening.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg27_Driftel/SlideDoor.h"

#include <cmath>

namespace {

constexpr const char* ShutterSource = "o_bz_shutter";
constexpr float ShutterSoundReachSq = 500.0f * 500.0f;

SlideDoorWork* ShutterWorkOf(Task* task) { return SlideDoorWorkOf(task); }

// Compares squared lengths, so no root is needed. A missing first player counts as out of reach,
// which keeps the unlock and opening sounds silent.
bool ShutterPlayer1Near(const TaskWork* w) {
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (!p1) return false;
    const float dx = p1->position.x - w->position.x, dy = p1->position.y - w->position.y,
                dz = p1->position.z - w->position.z;
    return dx * dx + dy * dy + dz * dz < ShutterSoundReachSq;
}

// Slides the two solid boxes along the door's own x axis. At opening 0 their centres sit at x = 20
// and -55, as ShutterInit places them; at opening 1 they reach 115 and -85.5. The rates 95 and
// 30.5 are the ones ShutterDisplay uses for the leaves, so change them together or the solid door
// parts from the drawn one.
void ShutterLeaves(Task* task, float opening) {
    CollisionRecord* rec = task->work->collision;
    if (!rec || rec->shapeCount < 2) return;
    rec->shapes[0].centre = {20.0f + 95.0f * opening, 30.0f, 0.0f};
    rec->shapes[1].centre = {-55.0f - 30.5f * opening, 30.0f, 0.0f};
}

void ShutterPart(BzModel model, float dx, float dy, std::uint32_t tint) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), dx, dy, 0.0f);
    BzModelDrawTint(model, tint);
    kwPopMatrixStack();
}

void ShutterDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SlideDoorWork* d = ShutterWorkOf(task);
    if (!d) return;
    const int kind = w->rotation[2] & 3;
    // The blink is scaled by the lamp's own level, so a level of 0 holds the lamp at dark grey
    // wherever the blink stands.
    const std::uint32_t lampA = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20) * d->lampA);
    const std::uint32_t lampB = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(14, 3, 10) * d->lampB);
    // This lamp blinks in mode 0 and stays full white in every other mode.
    const std::uint32_t lampC = w->mode == 0 ? ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15)) : 0xFFFFFFFFu;
    // Shared by the right leaf and the lamps, so they travel as one piece. Half open with no
    // recoil gives 47.5.
    const float slide = 95.0f * d->open - d->recoil[1];
    // An automatic door between the camera and its player shows only its leaves, see-through.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 2 ? CameraCurrentScreen : 0;
    // With one player the door is judged against player one, whichever screen is being drawn.
    const TaskWork* player = PlayerTaskWorks[TwoPlayerMode ? screen : 0];
    if (kind == 3 && player) {
        const KwVector door = BzPosition(w), seen = BzPosition(player);
        KwVector doorView, playerView;
        // Both points go through the matrix as it stands before the door's own transform is
        // pushed, so their z values are depths in the same space and can be compared.
        kwTransformPoint(kwGetCurrentMatrix(), &doorView, &door, 0);
        kwTransformPoint(kwGetCurrentMatrix(), &playerView, &seen, 0);
        if (SlideDoorSeeThrough(kind, false, DemoMode != 0, doorView.z, playerView.z)) {
            // The draw state changed below is saved first and put back before the early return;
            // otherwise the see-through blend would carry over to whatever is drawn next.
            const std::uint32_t controls = kwDrawControlFlags;
            const KwGlowState before = kwGlowState();
            SetDrawControlFlags(0x800u);
            kwGlowState().constantAlpha = 255;
            kwSetBlendModeWord(0x800u);
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
            ShutterPart(BzModel::ShutterLeafL, d->recoil[0] - 30.5f * d->open, 0.0f, SlideDoorGlassTint);
            ShutterPart(BzModel::ShutterLeafR, slide, 0.0f, SlideDoorGlassTint);
            kwPopMatrixStack();
            kwDrawControlFlags = controls;
            kwSetBlendModeWord(before.blendMode);
            kwGlowState().constantAlpha = before.constantAlpha;
            return;
        }
    }
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    ShutterPart(BzModel::ShutterLeafL, d->recoil[0] - 30.5f * d->open, 0.0f, 0xFFFFFFFFu);
    // The automatic kind, 3, goes without this first lamp.
    if (kind != 3) ShutterPart(BzModel::ShutterLamp, 20.0f * d->bolt + slide, 0.0f, lampA);
    ShutterPart(BzModel::ShutterLamp, 20.0f * d->bolt + slide + 8.0f, 0.0f, lampB);
    ShutterPart(BzModel::ShutterLamp, slide + 16.0f, 0.0f, lampC);
    ShutterPart(BzModel::ShutterLeafR, slide, 0.0f, 0xFFFFFFFFu);
    ShutterPart(BzModel::ShutterTop, 0.0f, 55.0f * d->open - d->recoil[2], 0xFFFFFFFFu);
    kwPopMatrixStack();
}

} // namespace

void ShutterExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    SlideDoorWork* d = ShutterWorkOf(task);
    if (!d) return;
    const int kind = w->rotation[2] & 3;
    // The shared door step does the moving; what follows turns its result into sounds, the wall
    // child and the colliders.
    const SlideDoorStepResult r = SlideDoorStep(w->mode, w->timer, *d, kind, SlideDoorCondition(task));
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if ((r.sounds & SlideDoorSoundUnlock) && ShutterPlayer1Near(w)) SeRequestAt(6, at, task, 0, 75);
    if ((r.sounds & SlideDoorSoundOpen) && ShutterPlayer1Near(w)) SeRequestAt(7, at, task, 0, 125);
    // Unlike the two sounds above, closing is requested without a distance test.
    if (r.sounds & SlideDoorSoundClose) SeRequestAt(7, at, task, 0, 125);
    // Testing for a child keeps a door that stays in this state from adding another wall every
    // frame.
    if (r.ran == 0 && !task->child) {
        const std::int32_t angles[3] = {0, w->rotation[1], 0};
        const float half[3] = {200.0f, 120.0f, 5.0f};
        ComObjColliBoxChildCreate(task, angles, half);
    }
    // The wall is not freed on the spot: its exec becomes TaskFree, so it goes when the task
    // system next runs it. Setting this again on a later frame changes nothing.
    if ((r.ran == 3 || r.ran == 4) && task->child) task->child->exec = TaskFree;
    if (w->collision) {
        // The order matters: the boxes move first, the radius is worked out from their new
        // centres, and then the record is registered for this frame.
        ShutterLeaves(task, d->open);
        ColliCalcRadius(task);
        ColliRegister(task);
    }
}

void ShutterInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* d = static_cast<SlideDoorWork*>(MemCalloc(1, sizeof(SlideDoorWork), ShutterSource, 1));
    if (!d) return;  // retried next frame
    d->front = SlideDoorFrontBastrel;
    TaskWork* w = task->work;
    // The door's block takes the velocity work slot and belongs to this task until ShutterFree.
    // The exec is replaced after the allocation has succeeded, which is what lets a failed init
    // run again.
    task->velocityWork = reinterpret_cast<VelocityWork*>(d);
    task->exec = ShutterExec;
    task->display = ShutterDisplay;
    task->destructor = ShutterFree;
    const CollisionShape leaves[2] = {
        BzShape(3, 0x77, 0x00, 0, {20.0f, 30.0f, 0.0f}, 60.0f, 30.0f, 18.0f),
        BzShape(3, 0x77, 0x00, 0, {-55.0f, 30.0f, 0.0f}, 25.0f, 30.0f, 18.0f),
    };
    ColliInit(task, leaves, 2, 4);
    w->mode = 0;
    w->timer = 0;
}

void ShutterFree(Task* task) {
    // Clearing the slot after the free means a second call does not free the block twice.
    if (SlideDoorWork* d = ShutterWorkOf(task)) {
        MemFree(d, ShutterSource, 2);
        task->velocityWork = nullptr;
    }
}
