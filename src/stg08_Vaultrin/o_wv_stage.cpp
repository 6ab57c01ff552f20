// Stage 08's small objects: the bomb box (BOMBE), the wind lifts (WIND,
// WIND2: stage 03's wind volumes, WIND with this stage's fixed column), the fog
// switch (FOGSW), the pulsing lamps drawn in one batch (LIGHT), fans (FUN),
// colour panels (PANELAREA), pictures (PIC) and the money fountains (MONEY).
#include "src/stg08_Vaultrin/Stage08.h"

#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg08_Vaultrin/RangeCheckTimerExec.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

// Small stage objects are set up and run here, mostly by set-up functions that test the range and
// then fill in a task's exec, display and destructor. The lamps work together through
// VaultrinLights: each lamp's display queues its place and timer, and one manager task, made when
// the first lamp needs it, draws the whole queue and empties it after the last screen. The fog
// switch acts on another task instead, by setting a bit in the background task's subMode.
LightDrawList VaultrinLights = {};

namespace {

constexpr CollisionShape BombeShape = {0, ColliFormCylinder, 0x77, 0x20, 0x400, {0, 12.5f, 0}, 8, 14.5f, 0, 0, 0, 0, 0};

// ---- BOMBE ------------------------------------------------------------------------------------

void BombeExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    Task* toucher = ColliGetPlayerHitTask(task);
    if (toucher && PlayerAttackHit(task, toucher)) {
        ScoreAdd(20);
        // A placed box is deleted for good, while one without a set status only has its exec
        // changed and goes on its next run. Either way the function carries on to the debris, the
        // sound and ColliRegister.
        if (task->setStatus) ObjectDeletePermanent(task);
        else task->exec = TaskFree;
        const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
        EfCrash3DPart parts[6];
        // Two columns of three: i % 2 picks x -4 or 4, i / 2 picks y 4, 12 or 20, and each piece
        // is turned about 60 degrees further. Piece 3 sits at x 4, y 12, turned by nearly half a
        // turn.
        for (int i = 0; i < 6; ++i)
            parts[i] = {VaultrinTexList(), VaultrinModel(WvBombePart),
                        {static_cast<float>(i % 2) * 8.0f - 4.0f, 4.0f + 8.0f * static_cast<float>(i / 2), 0.0f},
                        {0, static_cast<Angle>(i * 0x2AAA), 0}};
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector up = {0.0f, 0.7f, 0.0f};
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 6, 0.9f, 0.5f, ground, &up,
                        0x70u | EfCrashGcModel);
        const float pos[3] = {at.x, at.y, at.z};
        ComObjPlaySe(9, pos);
    }
    ColliRegister(task);
}

void BombeDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(VaultrinTexList());
    EpDrawModel(VaultrinModel(WvBombe));
    kwPopMatrixStack();
}

// ---- FOGSW ------------------------------------------------------------------------------------

// The background task's fog bit, only while the task exists.
void FogBit(bool on) {
    if (!VaultrinBgTask || !VaultrinBgTask->work) return;
    std::uint8_t& bits = VaultrinBgTask->work->subMode;
    bits = static_cast<std::uint8_t>(on ? (bits | VaultrinFogBit) : (bits & ~VaultrinFogBit));
}

void FogSwExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    // Player one alone decides. The bit is written on each run in range, so leaving the box, or
    // having no player one, clears it again.
    const TaskWork* p1 = PlayerTaskWorks[0];
    // The fog switch's box is the closed wind box (kind 1) of stage 03.
    FogBit(p1 && WindBoxTest(task->work, {p1->position.x, p1->position.y, p1->position.z}));
}

// A switch that goes away while the player stands in it can no longer clear the bit from its exec,
// so it is cleared here.
void FogSwDestruct(Task*) { FogBit(false); }

// ---- LIGHT ------------------------------------------------------------------------------------

void LightManDestruct(Task*) {
    // With the pointer cleared, the next lamp to be displayed makes a new manager and starts an
    // empty queue.
    VaultrinLights.task = nullptr;
    VaultrinLights.count = 0;
}

void LightManDisplay(Task*) {
    kwSetTextureList(VaultrinTexList());
    kwPushMatrixStack();
    {
        const VaultrinFogPause fogOff;
        for (int i = 0; i < VaultrinLights.count; ++i) {
            const LightDrawEntry& e = VaultrinLights.entries[i];
            kwPushMatrixStack();
            KwMatrix* m = kwGetCurrentMatrix();
            kwTranslateMatrix(m, e.position.x, e.position.y, e.position.z);
            kwRotateMatrixY(m, static_cast<Angle>(e.rotationY));
            EpDrawModel(VaultrinModel(WvLamp));
            // The absolute sine runs from 0 at timer 0 to 1 at 0x4000 and back to 0 at 0x8000, so
            // the glow pulses twice a turn. The two colours differ in the top byte alone: the
            // blend changes alpha and leaves the white as it is.
            const float pulse = std::fabs(kwGetSine(static_cast<Angle>(e.timer)));
            EpDrawModelColor(VaultrinModel(WvLampGlow), ColorLerp(0x00FFFFFFu, 0xFFFFFFFFu, pulse));
            kwPopMatrixStack();
        }
    }
    kwPopMatrixStack();
    // With two screens the queue survives screen 0 and is emptied after screen 1; with one screen
    // it is emptied after each draw.
    if (CameraCurrentScreen >= CameraScreenCount - 1) VaultrinLights.count = 0;
}

void LightDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector view = {};
    // The current matrix has to be the view matrix at this point, since the depth test below reads
    // z as distance from the camera.
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    if (view.z > 25.0f) return;
    // If the manager cannot be made, the lamp is simply not queued this time and tries again at
    // its next display.
    if (!VaultrinLights.task) {
        Task* man = TaskCreate(4, EmptyFunc, "ManDraw");
        if (!man) return;
        man->display = LightManDisplay;
        man->destructor = LightManDestruct;
        VaultrinLights.task = man;
    }
    LightDrawListAdd(at, static_cast<std::uint32_t>(w->rotation[1]), w->timer);
}

// ---- FUN, PANELAREA -----------------------------------------------------------------------------

void FunExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    TaskWork* w = task->work;
    // 0x600 is 1536 of 65536, so a turn takes about 43 frames. The 16-bit timer wraps at exactly
    // one turn and the fan does not jump.
    w->timer = static_cast<std::uint16_t>(w->timer + 0x600);
    const float pos[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(5, pos, task, 0, 0, 10);
}

void FunDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(VaultrinTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] + w->timer));
    EpDrawModel(VaultrinModel(WvFan));
    kwPopMatrixStack();
}

void PanelDisplay(Task* task) {
    const TaskWork* w = task->work;
    // rotation[0] is no angle here: it carries the cashbox value that picks both the panel's model
    // and its colour. The panel models must follow one another from WvPanel0 in group order.
    const int group = CashboxGroup(w->rotation[0]);
    const std::uint32_t control = kwDrawControlFlags;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawControlFlags |= 0x2400u;
    EpDrawModelColor(VaultrinModel(static_cast<VaultrinModelId>(WvPanel0 + group)),
                     VaultrinSafeColour(CashboxColour(w->rotation[0])));
    // The flags are shared by later draws, so the value saved on entry is put back.
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}

// ---- MONEY ------------------------------------------------------------------------------------

// All fountains share one sound: its owner is this key, not any one fountain.
constexpr char FountainSoundKey = 0;

void MoneyExec(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    const TaskWork* w = task->work;
    if (VaultrinRandom() < 0.3f) {
        // A random draw from 0 to 1 becomes -scale to +scale on each axis: with scale.x 20, a draw
        // of 0.75 gives 10.
        const KwVector local = {(VaultrinRandom() - 0.5f) * 2.0f * w->scale.x,
                                (VaultrinRandom() - 0.5f) * 2.0f * w->scale.y,
                                (VaultrinRandom() - 0.5f) * 2.0f * w->scale.z};
        const KwVector at = VaultrinFramePoint(w, local);
        std::int32_t spin[3];
        // At most a tenth of a degree a frame either way, which is about 18 units of 65536 to the
        // turn.
        for (std::int32_t& s : spin) s = static_cast<std::int32_t>((VaultrinRandom() - 0.5f) * 0.2f * 65536.0f / 360.0f);
        const KwVector v = {VaultrinRandom() - 0.5f, 2.5f + 0.8f * VaultrinRandom(), VaultrinRandom() - 0.5f};
        PaperCreate(&at, w->rotation, at.y - 10.0f, &v, spin, VaultrinNoteModel());
    }
    SeRequestTimed(6, &FountainSoundKey, 0, 0, 10);
}

} // namespace

// A full list turns the lamp away with false. LightDisplay ignores the answer, so such a lamp is
// missing from that draw.
bool LightDrawListAdd(const KwVector& position, std::uint32_t rotationY, std::uint16_t timer) {
    if (VaultrinLights.count >= LightDrawSlots) return false;
    VaultrinLights.entries[VaultrinLights.count++] = {position, rotationY, timer};
    return true;
}

void ObjectWvBombe(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    task->display = BombeDisplay;
    task->exec = BombeExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &BombeShape, 1, 4);
}

void ObjectWvWind(Task* task) {
    // This stage's lift is a fixed column, 330 across and 180 deep.
    task->work->scale.x = 165.0f;
    task->work->scale.z = 90.0f;
    // The two widths must be written before WIND takes over the task. scale.y is left as placed,
    // so the column's height can still differ from lift to lift.
    WIND(task);
}

void ObjectWvWind2(Task* task) { WIND2(task); }

void ObjectWvFogSw(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    // Makes the switch a kind 1 box for the WindBoxTest in FogSwExec.
    task->work->subMode = 1;
    task->exec = FogSwExec;
    task->destructor = FogSwDestruct;
}

void ObjectWvLight(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    task->exec = RangeCheckTimerExec;
    task->display = LightDisplay;
    task->destructor = EmptyFunc;
}

void ObjectWvFun(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    task->exec = FunExec;
    task->display = FunDisplay;
    task->destructor = EmptyFunc;
}

void ObjectWvPanelArea(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    task->display = PanelDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void ObjectWvPic(Task* task) { ComObjPhysSetup(task, VaultrinTexList(), VaultrinModel(WvPic), 0x200, 4); }

void ObjectWvMoney(Task* task) {
    if (VaultrinOutOfRange(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = MoneyExec;
}
