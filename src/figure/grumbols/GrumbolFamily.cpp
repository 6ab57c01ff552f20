// Where the action machine meets the family's own actions: the offers made
// every frame, the context icons that start them, their checks and their
// movement, each handed to the file that owns the action.
#include "src/figure/grumbols/GrumbolsInternal.h"

#include "src/c_colli/Collision.h"

void GrumbolOfferRideAndJumpOut(TaskWork* work, GrumbolsWork* gw) {
    if (gw->characterId != 5) return;
    const int mode = work->mode;
    if (mode == 0 || mode == 1) {
        // Zirra rides the ride-on objects (class 25) she stands on.
        const Task* ground = gw->groundObject;
        if ((work->flags & 0x1) && ground && ground->work && ground->work->objectClass == 25) PlayerPushIcon(gw, 86);
        return;
    }
    // She leaps out of the water where the stage offers a spot for it.
    if (mode >= 79 && mode <= 81 && gw->playerNumber >= 0 && gw->playerNumber < PlayerArraySize &&
        ColliFindHitByCode(PlayerTasks[gw->playerNumber], 5))
        PlayerPushIcon(gw, 87);
}

void GrumbolFamilyOffers(TaskWork* work, GrumbolsWork* gw) {
    GrumbolOfferPunches(work, gw);
    GrumbolOfferDig(work, gw);
    GrumbolOfferDive(work, gw);
}

int GrumbolFamilyIcon(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, int icon) {
    switch (icon) {
    case 61: GrumbolDigStart(work, velocity, gw); return 1;
    case 64: GrumbolDigRefused(work, gw); return 1;
    case 65: GrumbolWallDigStart(work, velocity, gw); return 1;
    case 68: GrumbolWallDigRefused(work, gw); return 1;
    case 71: case 74: case 77: GrumbolPunchStart(work, gw, icon); return 1;
    case 78: GrumbolDiveStart(work, gw); return 1;
    case 87:
        GrumbolStopMoving(gw, velocity);
        gw->localVelocity = {0.0f, 0.0f, 0.0f};
        GrumbolGo(work, gw, 87, 212);
        return 1;
    default: return 0;
    }
}

bool GrumbolFamilyActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    return GrumbolGlideActions(work, velocity, gw) || GrumbolDigActions(work, velocity, gw) ||
           GrumbolPunchActions(work, velocity, gw);
}

bool GrumbolFamilyMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    return GrumbolGlideMove(work, velocity, gw) || GrumbolPunchMove(work, velocity, gw);
}
