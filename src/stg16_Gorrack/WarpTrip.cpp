/*
 * A frame counter drives the trip: WarpTripStart sets it to 1, and each WarpTripStep raises it
 * first and then acts on the new value. The start leaves the destination and the heading alone, so
 * they have to be filled in before the clods at 59 read them. The two locks are globals, held from
 * the start until frame 116 or WarpTripAbandon.
 */
#include "src/stg16_Gorrack/WarpTrip.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

namespace {

float Rand() { return static_cast<float>(GameRand()) / 32768.0f; }

// A ring of clods round the point through the stage's clod slot.
void ClodRing(const KwVector& at) {
    if (!StageHooks.dust) return;
    // Steps of 2048 in a turn of 65536 make 32 clods; the random start turns the whole ring.
    for (std::int32_t a = static_cast<std::int32_t>(2048.0f * Rand()); a < 65536; a += 2048) {
        const float u1 = Rand(), u2 = Rand(), u3 = Rand();
        const KwVector v = {kwGetSine(static_cast<Angle>(a)) * u1, u2, kwGetCosine(static_cast<Angle>(a)) * u3};
        StageHooks.dust(&at, &v, 1.0f);
    }
}

void Restore() {
    ClockStopped = 0;
    PauseForbidden = 0;
}

void Move(const WarpTrip& trip) {
    const int p = trip.player;
    TaskWork* w = PlayerTaskWorks[p];
    if (!w) return;
    PlayerSetPosition(p, trip.to.x, trip.to.y, trip.to.z);
    CameraResetToPlayer(p, trip.to);
    PlayerForceAction(p, PlayerForceHurt, 0);
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->localVelocity.x = 0.0f;
    // The mask wraps a negative difference: an arrival heading of 0x5000 gives -0x1000, kept as
    // 0xF000.
    const Angle heading = static_cast<Angle>((0x4000 - trip.heading) & 0xFFFF);
    w->rotation[0] = w->rotation[2] = 0;
    w->rotation[1] = heading;
    if (VelocityWork* v = PlayerVelocityWorks[p]) PlayerVelocityOf(v)->angles[1] = heading;
    for (int i = 0; i < 2; ++i) LightSetPlayerLight(i, LightScreen);
    FadeColor = 0xFF000000u;
    if (!StageHooks.dust) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    ClodRing(at);
    KwVector up = {0.0f, 1.0f, 0.0f};
    CalcVectorLocalToWorld(w, &up);
    StageHooks.dust(&at, &up, 1.0f);
}

} // namespace

void WarpTripStart(WarpTrip* trip, int player) {
    ClockStopped = 1;
    PauseForbidden = 1;
    trip->player = player;
    trip->timer = 1;
}

void WarpTripStep(WarpTrip* trip) {
    if (trip->timer <= 0) return;
    const int t = ++trip->timer;
    if (t <= WarpTripMoveFrame) FadeOutStep();
    else FadeInStep();
    if (t == 59 || t == 67) ClodRing(trip->to);
    if (t == WarpTripMoveFrame) Move(*trip);
    if (t == WarpTripEndFrame) {
        Restore();
        trip->timer = 0;
    }
}

void WarpTripAbandon(WarpTrip* trip) {
    // An idle trip must not touch the locks, which something else may hold by then.
    if (trip->timer > 0) Restore();
    trip->timer = 0;
}

bool WarpTripDigs(int action, float motionFrame) { return action >= 65 && action <= 67 && motionFrame >= 10.0f; }
