/*
 * Gives burning objects their shared flame behaviour: a frame counter kept in the work timer, a
 * crackle near the first player, and drawing at an offset from the object. The counter is started
 * once and stepped by the owner, which passes the frame to FlameDrawAt.
 */
#include "src/stg25_Cryptel/FlameStand.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/task/Task.h"

void FlameCounterStart(TaskWork* work) { work->timer = static_cast<std::uint16_t>(FlameFrameStart()); }

void FlameCounterStep(TaskWork* work) { work->timer = static_cast<std::uint16_t>(FlameFrameNext(work->timer)); }

bool FlamePlayer0Within(const KwVector& at, float range) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return false;
    const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
    // Squares are compared to avoid a root; a player exactly at the range counts as outside.
    return dx * dx + dy * dy + dz * dz < range * range;
}

void FlameCrackle(const void* owner, int id, const KwVector& at, float range, int volume) {
    if (!FlamePlayer0Within(at, range)) return;
    const float p[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(id, p, owner, 1, volume, 15);
}

Angle FlameCameraTurn(Angle heading) {
    const CameraView* view = CameraViews[CameraCurrentScreen == 1 ? 1 : 0];
    // The subtraction wraps at 16 bits: view 0x1000 minus heading 0x3000 gives 0xE000.
    return view ? static_cast<Angle>((view->ang[1] - static_cast<std::uint32_t>(heading)) & 0xFFFFu) : 0;
}

void FlameDrawAt(const TaskWork* w, const FlameLook& look, std::int32_t frame, const KwVector& offset, bool face,
                 const KwVector* scale, Angle turn) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, offset.x, offset.y, offset.z);
    // Applied after the offset, so the flame turns in place and does not swing around the object.
    if (turn) kwRotateMatrixY(m, turn);
    FlameDraw(look.model, look.textureWord, look.frames, frame, face, scale);
    kwPopMatrixStack();
}
