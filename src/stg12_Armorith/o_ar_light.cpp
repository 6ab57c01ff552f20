// Stage 12's lamps (LIGHT, the wide LIGHTW) whose glow pulses from dim grey to
// white every 64 updates, and the sign board with its blinking lamp, placed
// from far away (DUMMY) or near (SIGN).
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/set/SetObject.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg08_Vaultrin/RangeCheckTimerExec.h"

#include <cmath>

namespace {

// Leaves the pushed matrix on the stack on both paths, so each caller must pop it after drawing.
// With allAngles the turns are applied in the order Z, Y, X; otherwise only the yaw counts.
void ArPlace(const TaskWork* w, bool allAngles) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (!allAngles) {
        if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
        return;
    }
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
}

void LampDraw(Task* task, ArmorithModelId lamp, ArmorithModelId glow) {
    kwSetTextureList(ArmorithObjTexList());
    ArPlace(task->work, true);
    EpDrawModel(ArmorithModel(lamp));
    EpDrawModelColor(ArmorithModel(glow), ArmorithGlowColour(task->work->timer));
    kwPopMatrixStack();
}

void LightDisplay(Task* task) { LampDraw(task, ArLamp, ArLampGlow); }
void LightWDisplay(Task* task) { LampDraw(task, ArLampWide, ArLampWideGlow); }

constexpr float SignRadius = 18.736f;

void SignDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwVector view;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    // Skips a sign lying more than 28.736 units to the positive side in view depth. It returns
    // before ArPlace pushes a matrix, so there is nothing to pop.
    if (view.z > SignRadius + 10.0f) return;
    kwSetTextureList(ArmorithObjTexList());
    ArPlace(w, false);
    EpDrawModel(ArmorithModel(ArSign));
    EpDrawModelColor(ArmorithModel(ArSignLamp), BlinkGreyColor());
    kwPopMatrixStack();
}

// When the range check returns true, the lamp is left without its routines.
void LampInit(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckTimerExec;
    task->display = display;
    task->destructor = EmptyFunc;
}

} // namespace

// Taking the absolute sine makes a pulse last half a turn of the timer: 0 gives grey 0x60, 0x4000
// gives white, and 0x8000 is grey again. A pulse of 64 updates therefore means timer steps of
// 0x200.
std::uint32_t ArmorithGlowColour(std::uint16_t timer) {
    const float f = std::fabs(kwGetSine(static_cast<Angle>(timer)));
    return ColorLerp(0xFF606060u, 0xFFFFFFFFu, f);
}

void ObjectArLight(Task* task) { LampInit(task, LightDisplay); }
void ObjectArLightW(Task* task) { LampInit(task, LightWDisplay); }

void ObjectArSign(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = SignDisplay;
    task->destructor = EmptyFunc;
}
