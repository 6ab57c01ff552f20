// Stage 25's warp panels: WARP2 lies in the floor and takes player 0 when a
// treasure hunter digs down into it, WARP stands in a wall and takes him on
// the wall actions. Both fade out, move player 0 to the destination, turn him
// to the arrival heading and fade in (the shared fade warp); while a trip runs
// the panel checks no range, so a trip once started always finishes.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg16_Gorrack/WarpTrip.h"
#include "src/stg25_Cryptel/TombModels.h"

namespace {

WarpTrip* CtWarpTripOf(const Task* task) { return static_cast<WarpTrip*>(task->userData.pointer); }

void CtWarpDestruct(Task* task) {
    if (WarpTrip* trip = CtWarpTripOf(task)) {
        WarpTripAbandon(trip);
        MemFree(trip, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

float CtWarpSizeOf(const TaskWork* w) { return static_cast<float>(w->id) / 60.0f; }

using EnterRule = bool (*)(int action, float motionFrame);

void WarpStep(Task* task, EnterRule enters) {
    WarpTrip* trip = CtWarpTripOf(task);
    if (!trip) return;
    if (trip->timer == 0) {
        if (ObjectRangeCheckDefault(task)) return;
        // A touch by either player sends player 0 when he is in one of the actions.
        const TaskWork* pw = PlayerTaskWorks[0];
        const CharacterWork* cw = PlayerCharacterWorks[0];
        if (ColliWasHit(task) && ColliFindPlayerHit(task) && pw && cw && enters(pw->mode, cw->motion.frame))
            WarpTripStart(trip, 0);
    } else {
        WarpTripStep(trip);
    }
    ColliRegister(task);
}

void Warp2Exec(Task* task) { WarpStep(task, Warp2Enters); }

void Warp2Display(Task* task) {
    const TaskWork* w = task->work;
    const float s = CtWarpSizeOf(w);
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(-0x4000));
    kwScaleCurrentMatrix(s, s, 1.0f);
    kwSetTextureList(CryptelObjectTexList());
    kwDrawChunkModel(TombCnkModel(TombCnkWarp));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void WarpDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float s = CtWarpSizeOf(w);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(s, s, 1.0f);
    kwSetTextureList(CryptelObjectTexList());
    kwDrawChunkModel(TombCnkModel(TombCnkWarp));
    kwPopMatrixStack();
}

void WarpInit(Task* task, TaskFunc exec, TaskFunc display, float centreY) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* trip = static_cast<WarpTrip*>(MemCalloc(1, sizeof(WarpTrip), __FILE__, __LINE__));
    if (!trip) return;
    task->userData.pointer = trip;
    task->exec = exec;
    task->display = display;
    task->destructor = CtWarpDestruct;
    trip->heading = static_cast<Angle>(w->rotation[2] & 0xFFFF);
    trip->to = {w->scale.x, w->scale.y, w->scale.z};
    w->timer = static_cast<std::uint16_t>(trip->heading);
    w->rotation[2] = 0;
    static constexpr int sizes[3] = {60, 50, 40};
    const int size = sizes[(w->rotation[0] < 0 ? -w->rotation[0] : w->rotation[0]) % 3];
    w->rotation[0] = 0;
    w->id = static_cast<std::uint8_t>(size);
    const float s = static_cast<float>(size) / 60.0f;
    const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, centreY * s, 0.0f}, 10.0f * s, 10.0f * s,
                                  10.0f * s, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
}

} // namespace

bool Warp2Enters(int action, float motionFrame) {
    return ((action >= 61 && action <= 63) || action == 78) && motionFrame >= 0.5f;
}

bool WarpWallEnters(int action, float motionFrame) { return WarpTripDigs(action, motionFrame); }

void WarpWallExec(Task* task) { WarpStep(task, WarpWallEnters); }

int CryptelWarpTimer(const Task* task) {
    const WarpTrip* trip = task ? CtWarpTripOf(task) : nullptr;
    return trip ? trip->timer : 0;
}

void CryptelWarp2Init(Task* task) { WarpInit(task, Warp2Exec, Warp2Display, 0.0f); }

void CryptelWarpInit(Task* task) { WarpInit(task, WarpWallExec, WarpDisplay, -10.0f); }
