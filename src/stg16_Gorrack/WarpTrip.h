#pragma once
// The burrow holes' trip: a hunter who digs into a hole fades out, is moved
// to the hole's destination, turned to the arrival heading and fades in
// again, with rings of earth clods at the destination. The stage clock stands
// and pausing is locked for the trip. The warps of the canyon, the tomb, the
// guarded base and the temple share it.
#include "graphics/kw/KwMatrix.h"

// The frames of the trip: fade out up to the move, fade in after it, the
// clock and the pause given back at the end.
inline constexpr int WarpTripMoveFrame = 75;
inline constexpr int WarpTripEndFrame = 116;

struct WarpTrip {
    int timer;       // 0 idle, 1..116 on the way
    int player;      // the player on the trip
    KwVector to;     // the destination
    Angle heading;   // the arrival heading
};

// Starts the trip of the player: the clock stops, pausing is locked, the
// fade word cleared, the timer 1.
void WarpTripStart(WarpTrip* trip, int player);
// One frame of a trip under way (timer 1 or more): the fade step, the clods
// at 59 and 67, the move at 75, the clock and pause restored at 116 (timer
// back to 0). Nothing for an idle trip.
void WarpTripStep(WarpTrip* trip);
// A trip cut short (its hole freed) gives the clock and the pause back.
void WarpTripAbandon(WarpTrip* trip);
// Whether the action and motion frame of a player dig into a hole.
bool WarpTripDigs(int action, float motionFrame);
