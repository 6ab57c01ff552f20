// Stage 14's scenery and ambience: the letter sign whose six letters light in
// turn (o_kx_quorin), airships with swaying searchlights, posters, a loose
// picture board and the ambient-sound points.
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

namespace {

// The result depends on the matrix current at the call, so the display calls this before pushing
// its own transform.
float ViewDepth(const TaskWork* w) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    return v.z;
}

// Every ambient point of the stage shares one sound slot.
const char ToppuKey = 0;

} // namespace

// ---- The letter sign ------------------------------------------------------------------------------

void QuorinStep(TaskWork* w) {
    // The test uses the old count, so 31 calls return and the 32nd makes a step: one step every 32
    // calls.
    if (w->id++ <= 30) return;
    w->id = 0;
    // Mode 0 lights one more letter per step, from 1 up to 6; the next step turns them all off and
    // enters mode 1. Mode 1 shows all six for one step, then goes dark and returns to mode 0. The
    // sub mode runs 1, 2, 3, 4, 5, 6, 0, 7, 0, which is nine steps or 288 calls for a full round.
    if (w->mode == 0) {
        if (++w->subMode >= QuorinLetters + 1) {
            w->subMode = 0;
            w->mode = 1;
        }
    } else if (w->subMode == 0) {
        w->subMode = QuorinLetters + 1;  // all six lit
    } else {
        w->subMode = 0;
        w->mode = 0;
    }
}

void KxQuorin(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = KxQuorinExec;
    task->display = KxQuorinDisplay;
    task->destructor = EmptyFunc;
}

void KxQuorinExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // A freeze stops both the turning and the letter count, while the range check above still
    // runs.
    if (GameFreeze) return;
    TaskWork* w = task->work;
    // Rotation x is not a tilt but the turn per frame. The sum wraps at 16 bits, which is a full
    // turn, so the wrap doesn't show.
    w->timer = static_cast<std::uint16_t>(w->timer + w->rotation[0]);
    QuorinStep(w);
}

void KxQuorinDisplay(Task* task) {
    const TaskWork* w = task->work;
    // A sign more than 300 behind the viewer is skipped before any drawing state is changed.
    if (ViewDepth(w) > 300.0f) return;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->timer + w->rotation[1]));
    for (int i = 0; i < QuorinLetters; ++i) {
        // The sub mode is the number of lit letters, so 3 lights letters 0 to 2, and both 6 and 7
        // light all of them. Lit letters are drawn without fog, which is switched back on at once
        // so that the dim letters keep it.
        if (i < w->subMode) {
            EffFogSwitch(false);
            EpDrawModel(skelvane::QuorinLetter(i));
            EffFogSwitch(true);
        } else {
            EpDrawModelColor(skelvane::QuorinLetter(i), 0xFF308030u);
        }
    }
    kwPopMatrixStack();
}

// ---- Airships -------------------------------------------------------------------------------------

void KxAirship(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = [](Task* t) {
        if (ObjectRangeCheckDefault(t)) return;
        // Rotation x is the speed of the searchlight's swing and does not turn the hull. The timer
        // is the phase that the display feeds to the sine, and it stands still during a freeze.
        if (!GameFreeze) t->work->timer = static_cast<std::uint16_t>(t->work->timer + t->work->rotation[0]);
    };
    task->display = KxAirshipDisplay;
    task->destructor = EmptyFunc;
}

void KxAirshipDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Scale x picks the kind of airship and is not a size, so the hull is drawn unscaled.
    const KwObject* hull = skelvane::Airship(KxAirshipKind(w->scale.x));
    // The hull's first child is the searchlight. A kind without one draws the hull alone.
    const KwObject* light = hull->child;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(static_cast<KwGcModel*>(kwNodeConsoleModel(hull)));
    if (light) {
        // The searchlight sways 30 degrees either way.
        const auto sway = static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(w->timer)) * 30.0f * skelvane::DegToAngle);
        // The light's position is relative to the hull and is applied to the same matrix, so the
        // hull must already be drawn by now.
        kwTranslateMatrix(m, light->position.x, light->position.y, light->position.z);
        // The sway is added to the light's own resting roll: a sine of 0.5 turns it 15 degrees
        // away from there.
        kwRotateMatrixZ(m, static_cast<Angle>(light->angles[2] + sway));
        EffFogSwitch(false);
        EpDrawModel(static_cast<KwGcModel*>(kwNodeConsoleModel(light)));
        EffFogSwitch(true);
    }
    kwPopMatrixStack();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
}

// ---- Posters and the picture board ----------------------------------------------------------------

void KxPoster(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = KxPosterDisplay;
    task->destructor = EmptyFunc;
    // Scale z selects the picture. The choice is made once and kept in the sub mode, which the
    // display passes on as the texture index.
    task->work->subMode = static_cast<std::uint8_t>(KxPosterPicture(task->work->scale.z));
}

void KxPosterDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(SkelvaneObjectTexList());
    // The index selects within the current list, so the list has to be set first.
    kwSetTextureIndex(w->subMode);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    // Scale x and y are half sizes around the placed position: 10 and 5 give a poster 20 wide and
    // 10 high.
    const float sx = w->scale.x, sy = w->scale.y;
    // The corners run in strip order, left bottom, left top, right bottom, right top, so that the
    // two triangles fill the rectangle. The texture's v is 1 at the bottom and 0 at the top, which
    // keeps the picture upright.
    const KwTexturedVertex quad[4] = {{-sx, -sy, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu},
                                      {-sx, sy, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                                      {sx, -sy, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
                                      {sx, sy, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu}};
    kwDrawTexturedStrip(quad, 4);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

// The shared physics setup receives the task and the model, so no exec or display is installed
// here.
void KxPic(Task* task) { ComObjPhysSetup(task, SkelvaneObjectTexList(), skelvane::PictureModel(), 0x300, 4); }

// ---- Ambient sound points -------------------------------------------------------------------------

void KxSeToppu(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = KxSeToppuExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void KxSeToppuExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The request is repeated on each frame that isn't frozen. Every point passes the same key,
    // whereas the position is its own.
    if (!GameFreeze) SeRequestAtTimed(8, &task->work->position.x, &ToppuKey, 1, 0, 120);
}
