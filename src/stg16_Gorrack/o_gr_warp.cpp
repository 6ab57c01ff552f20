// The burrow holes WARP and WARP_N: a treasure hunter who digs into one is
// faded out, moved to the hole's destination, turned to its arrival heading
// and faded in (WarpTrip.h). During the trip the hole checks neither its
// range nor the stage half, so a trip once started always finishes.
#include "src/stg16_Gorrack/Stage16Internal.h"
#include "src/stg16_Gorrack/WarpTrip.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

namespace {

WarpTrip* TripOf(const Task* task) { return static_cast<WarpTrip*>(task->userData.pointer); }

// The trip is abandoned while its block is still valid, and only then freed, so a hole removed in
// mid-trip is wound up first.
void WarpDestruct(Task* task) {
    if (WarpTrip* trip = TripOf(task)) {
        WarpTripAbandon(trip);
        MemFree(trip, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}

void WarpExec(Task* task) {
    WarpTrip* trip = TripOf(task);
    if (!trip) return;
    if (trip->timer == 0) {
        if (GorrackOtherHalf(&task->work->position)) {
            TaskMarkFree(task);
            return;
        }
        if (ObjectRangeCheckDefault(task)) return;
    } else {
        WarpTripStep(trip);
    }
    // The timer is read again because WarpTripStep may have just ended a trip; the hole can then
    // take a new digger in the same frame.
    if (trip->timer == 0 && ColliWasHit(task) && ColliFindPlayerHit(task)) {
        const int players = TwoPlayerMode ? 2 : 1;
        int digger = -1;
        for (int p = 0; p < players; ++p) {
            const TaskWork* pw = PlayerTaskWorks[p];
            const CharacterWork* cw = PlayerCharacterWorks[p];
            // The general hit test only says that some player touched the hole, so each one's own
            // touch is checked before the digging pose counts.
            if (!pw || !cw || !ColliTouchedByPlayer(task->work->collision, p)) continue;
            // The later player wins when both qualify.
            if (WarpTripDigs(pw->mode, cw->motion.frame)) digger = p;
        }
        if (digger >= 0) WarpTripStart(trip, digger);
    }
    ColliRegister(task);
}

void WarpDisp(Task* task) {
    const TaskWork* w = task->work;
    const float t = static_cast<float>(w->id) / 60.0f;
    // Bit 4 of the x rotation picks one of the two hole models; it is a choice and not a tilt.
    const int look = (w->rotation[0] >> 4) & 1;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(t, t, 1.0f);
    kwSetTextureList(GorrackObjTexList());
    kwDrawChunkModel(GorrackModels().warp[look].model());
    kwPopMatrixStack();
    // The draw flags are shared by everything drawn, so the two bits are cleared again after this
    // model.
    kwDrawControlFlags &= ~0x2400u;
}

} // namespace

int GorrackWarpTimer(const Task* task) {
    const WarpTrip* trip = task ? TripOf(task) : nullptr;
    return trip ? trip->timer : 0;
}

void ObjectGrWarp(Task* task) {
    TaskWork* w = task->work;
    if (GorrackOtherHalf(&w->position)) {
        TaskMarkFree(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    auto* trip = static_cast<WarpTrip*>(MemCalloc(1, sizeof(WarpTrip), __FILE__, __LINE__));
    if (!trip) return;
    task->userData.pointer = trip;
    task->exec = WarpExec;
    task->display = WarpDisp;
    task->destructor = WarpDestruct;
    // The placement reuses its fields: the z rotation is the arrival heading and the scale is the
    // destination. The rotation is cleared once read, so it is not left as a roll of the hole.
    trip->heading = static_cast<Angle>(w->rotation[2] & 0xFFFF);
    trip->to = {w->scale.x, w->scale.y, w->scale.z};
    w->rotation[2] = 0;
    static constexpr int sizes[3] = {60, 50, 40};
    // The low four bits modulo 3 choose the size: a value of 4 picks 50, for a hole drawn at 50 /
    // 60 of full width.
    const int size = sizes[(w->rotation[0] & 15) % 3];
    // Keeps the size bits and the model bit that WarpDisp reads, and drops the rest.
    w->rotation[0] &= 0x1F;
    w->id = static_cast<std::uint8_t>(size);
    const float t = static_cast<float>(size) / 60.0f;
    // The box hangs below the opening: its centre is as deep as its half height, so its top face
    // lies level with the hole. Size 60 gives a half height of 10.
    const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, -10.0f * t, 0.0f}, 10.0f * t, 10.0f * t, 10.0f * t, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
}
