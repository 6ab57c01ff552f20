// The base's machinery: propellers and their posts (solid only at scale y 0),
// the spinning fan (the tomb's fan exec), the gear and shaft that loop their
// motions, the static machine and the blinking floor arrow.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg25_Cryptel/TombModels.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include <cmath>

namespace {

// The frame of a looping motion is kept in scale z, so the inits that use it overwrite the placed
// value with 0. Scale y stays free for the speed and scale x for the size.
float& MotionFrame(Task* task) { return task->work->scale.z; }

// Leaves one matrix pushed: every caller must end with kwPopMatrixStack. Only the yaw is applied,
// so pitch and roll of the placement have no effect on what is drawn through it.
void MachBegin(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(NestrunObjectTexList());
}

// The test is the same exact zero that the two propeller inits use before they build a collision
// record, so a propeller without a record is never registered.
void PropellerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (task->work->scale.y == 0.0f) ColliRegister(task);
}

// Scale z is an addition to the normal size: 0 draws at 1, 0.5 at 1.5. The inits size their
// collision shapes by the same sum, which keeps a solid propeller and its model together.
void PropellerDraw(Task* task, TombCnk model) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), m);
    kwSetTextureList(NestrunObjectTexList());
    DrawChunkModelScaled(TombCnkModel(model), 1.0f + w->scale.z);
    kwPopMatrixStack();
}
void PropellerDisplay(Task* task) { PropellerDraw(task, TombCnkPropeller); }
void Propeller2Display(Task* task) { PropellerDraw(task, TombCnkPropeller2); }

void FanDisplay(Task* task) {
    const TaskWork* w = task->work;
    MachBegin(w);
    // The low 16 bits of the user word are the blade angle, the same word that NestrunFanInit
    // seeds.
    if (const auto spin = static_cast<Angle>(task->userData.word & 0xFFFF)) kwRotateMatrixZ(kwGetCurrentMatrix(), spin);
    DrawChunkModelScaled(TombCnkModel(TombCnkFan), 1.0f + w->scale.x);
    kwPopMatrixStack();
}

void MotionExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Scale y is added to the normal rate of one frame per update: 0 plays normally, 1 plays at
    // double rate and -1 stands still.
    MotionFrame(task) = NestrunMotionStep(MotionFrame(task), task->work->scale.y);
}

// A frame is worth 655.36 angle units, so frame 25 gives 16384, a quarter turn. Frame 100 gives
// 65536, which the mask brings back to 0, so the wrap of the loop does not show.
void MotionDraw(Task* task, TombCnk model) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    MachBegin(w);
    // The motion turns the part once every 100 frames.
    if (const auto turn = static_cast<Angle>(static_cast<std::int32_t>(MotionFrame(task) * 655.36f) & 0xFFFF))
        kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    DrawChunkModelScaled(TombCnkModel(model), 1.0f + w->scale.x);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}
void SpinnerDisplay(Task* task) { MotionDraw(task, TombCnkSpinner); }
void ShaftDisplay(Task* task) { MotionDraw(task, TombCnkShaft); }

void MechaDisplay(Task* task) {
    const TaskWork* w = task->work;
    MachBegin(w);
    // The fraction and the sign of scale z are dropped before the parity is taken: 2.7 picks model
    // 0, and -1 picks model 1.
    const int v = static_cast<int>(std::fabs(w->scale.z)) % 2;
    kwDrawChunkModel(TombCnkModel(v ? TombCnkMecha1 : TombCnkMecha0));
    kwPopMatrixStack();
}

// The blink follows the global clock, so all arrows flash in step. Within 60 frames the glow
// climbs from 0 to 255 by frame 4, still has 255 at frame 5 and falls to 0 at frame 59. The same
// value goes into all four bytes of the tint.
void NestrunArrowDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t f = ClockFrameCount % 60u;
    const auto p = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                       f < 5 ? static_cast<float>(f) * 0.25f * 255.0f : static_cast<float>(59 - f) / 54.0f * 255.0f)) & 0xFFu;
    const std::uint32_t tint = p << 24 | p << 16 | p << 8 | p;
    MachBegin(w);
    kwDrawControlFlags |= 0x2400u;
    const KwVector one = {1.0f, 1.0f, 1.0f};
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwPushMatrixStack();
    DrawGcModelScaledLit(&one, angles, &at, TombGcModel(TombGcArrow), 15.0f);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
    // The inner pop has brought back the matrix of MachBegin, so this lift counts from the arrow's
    // own origin.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 1.0005f, 0.0f);
    // Scale x stretches the glow along z only: 1 makes it 20 long while the other two factors stay
    // 10.
    const float scale[3] = {10.0f, 10.0f, 10.0f * (1.0f + w->scale.x)};
    KwFogSettings& fog = kwFogSettings();
    const std::int8_t enable = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
    DrawChunkModelScaledTint(TombCnkModel(TombCnkArrowGlow), scale, tint);
    fog.enable = enable;
    kwRefreshFog();
    kwPopMatrixStack();
}

void PlainInit(Task* task, TaskFunc exec, TaskFunc display) {
    task->exec = exec;
    task->display = display;
    task->destructor = EmptyFunc;
}

} // namespace

// Keeps the frame within 0 to 100. From 99.5 at speed 0 it goes to 100.5 and wraps to 0.5; from 1
// at speed -3 it goes to -1 and wraps to 99. Only one lap is taken off or added, and a step too
// large for that restarts at 0.
float NestrunMotionStep(float frame, float speed) {
    frame += 1.0f + speed;
    if (frame > 100.0f) {
        frame -= 100.0f;
        if (frame > 100.0f) frame = 0.0f;
    } else if (frame < 0.0f) {
        // A speed below -1 runs backwards: wrap from below the same way.
        frame += 100.0f;
        if (frame < 0.0f) frame = 0.0f;
    }
    return frame;
}

void PropellerInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, PropellerExec, PropellerDisplay);
    TaskWork* w = task->work;
    // The handlers are already set here, so a propeller that is not solid still runs and draws,
    // only without a collision record.
    if (w->scale.y != 0.0f) return;
    const float f = 1.0f + w->scale.z;
    // Offset and sizes all grow with the drawn scale: scale z 1 gives f = 2, so the centre rises
    // to 50 and the sizes become 1.5 and 50.
    const CollisionShape shape = {0, ColliFormCapsule, 0x77, 0x0C, 0x2000, {0, 25.0f * f, 0}, 0.75f * f, 25.0f * f, 0, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    ColliCalcRadius(task);
}

void Propeller2Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, PropellerExec, Propeller2Display);
    TaskWork* w = task->work;
    if (w->scale.y != 0.0f) return;
    const float f = 1.0f + w->scale.z;
    const CollisionShape shape = {0, ColliFormSphere, 0x77, 0x0C, 0x2000, {0, 0, 0}, 2.5f * f, 0, 0, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    // The radius is set by hand, a little wider than the 2.5 of the sphere at normal size. The
    // record is tested first because ColliInit may have left none.
    if (w->collision) w->collision->radius = 3.0f * f;
}

void NestrunFanInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, FanExec, FanDisplay);
    // A random start angle keeps neighbouring fans from turning in step.
    task->userData.word = static_cast<std::intptr_t>(NestrunRandom() * 65535.0f);
}

void NestrunSpinnerInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, MotionExec, SpinnerDisplay);
    MotionFrame(task) = 0.0f;
}

void NestrunShaftInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, MotionExec, ShaftDisplay);
    MotionFrame(task) = 0.0f;
}

void NestrunMechaInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, RangeCheckOnlyObject, MechaDisplay);
}

void NestrunArrowInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PlainInit(task, RangeCheckOnlyObject, NestrunArrowDisplay);
}
