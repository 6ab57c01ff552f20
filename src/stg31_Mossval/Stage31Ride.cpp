// Stage 31's tube rides: a player who steps within 15 of a tube's end is
// carried back along its path, faster every update, and thrown out at its
// start; the tube then rests until he has stayed out of its end for a while.
#include "src/stg31_Mossval/Stage31.h"

#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg13_Lorneck/PathWalk.h"

#include <cmath>

Task* mossval::ObjSetManTask = nullptr;

namespace {

// The three tubes: straight runs of 24 equal steps, 675.308 long, each
// ending on the sample course and starting high above it further back.
struct RidePaths {
    // The path records below point into this array, so the object must stay where it was built; it
    // lives as a function's static.
    KwVector points[3][RidePoints];
    PathData paths[3];
    RidePaths() {
        const float step = RideLength / static_cast<float>(RidePoints - 1);
        for (int r = 0; r < 3; ++r) {
            const KwVector end = {600.0f + 900.0f * static_cast<float>(r), 5.0f, 0.0f};
            for (int i = 0; i < RidePoints; ++i) {
                const auto back = static_cast<float>(RidePoints - 1 - i);
                // (-0.8, 0.6) has length 1, so neighbouring points are exactly one step apart.
                // Point 24 is the end itself; point 0 lies about 540.2 back and 405.2 up.
                points[r][i] = {end.x - 0.8f * step * back, end.y + 0.6f * step * back, end.z};
            }
            paths[r] = {0, RidePoints, RideLength, points[r], nullptr};
        }
    }
};
const RidePaths& Paths() {
    static const RidePaths paths;
    return paths;
}

// The direction from b towards a, or zero when both points coincide.
KwVector Unit(const KwVector& a, const KwVector& b) {
    KwVector d = {a.x - b.x, a.y - b.y, a.z - b.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return l > 0.0f ? KwVector{d.x / l, d.y / l, d.z / l} : KwVector{0.0f, 0.0f, 0.0f};
}

// These three pointer slots of the task hold a plain number each and must not be followed as
// pointers.
std::int32_t& Segment(Task* ride) { return *reinterpret_cast<std::int32_t*>(&ride->velocityWork); }
float& Fraction(Task* ride) { return *reinterpret_cast<float*>(&ride->extraWork); }
float& Speed(Task* ride) { return *reinterpret_cast<float*>(&ride->auxWork); }

} // namespace

const PathData* Stage31RidePath(int ride) { return ride >= 0 && ride < 3 ? &Paths().paths[ride] : nullptr; }

RideState RideStateOf(const Task* ride) {
    auto* t = const_cast<Task*>(ride);
    return {Segment(t), Fraction(t), Speed(t)};
}

void mossval::ObjSetManExec(Task* task) {
    // Rides are made only while there is no child, so running this every update does not add more.
    if (task->child) return;
    for (int r = 0; r < 3; ++r) {
        Task* ride = TaskCreateChild(TaskWithWork, RideInit, task);
        if (!ride) continue;
        if (!ride->work) {
            TaskFree(ride);
            continue;
        }
        ride->userData.pointer = const_cast<PathData*>(Stage31RidePath(r));
    }
}

void mossval::ObjSetManFree(Task* task) {
    if (ObjSetManTask == task) ObjSetManTask = nullptr;
}

void RideInit(Task* ride) {
    ride->display = EmptyFunc;
    ride->destructor = RideFree;
    // Used here as a reset: it empties the three slots before the first update reads them.
    RideFree(ride);
    ride->exec = RideExec;
}

void RideFree(Task* ride) {
    // The slots hold plain values, never records to free.
    ride->velocityWork = nullptr;
    ride->extraWork = nullptr;
    ride->auxWork = nullptr;
}

void RideExec(Task* ride) {
    const auto* path = static_cast<const PathData*>(ride->userData.pointer);
    TaskWork* w = ride->work;
    // At least two points are needed, for the start direction and for the last segment n - 2.
    if (!path || !w || path->pointCount < 2) return;
    const auto* p = static_cast<const KwVector*>(path->points);
    const int n = path->pointCount;
    const KwVector startDirection = Unit(p[0], p[1]);
    const KwVector end = p[n - 1];
    if (w->mode == RideWaiting) {
        if (const int near = PlayerInSphere(&end, RideEntry)) {
            if (w->timer != 0) {
                // A player still in the end sets the rest back to 50 on every update, so the tube
                // cannot take him again until he has stepped out and the count has run down to 0.
                w->timer = RideCoolDownHeld;
            } else {
                // The sphere test gives the player's number plus one, with 0 for nobody.
                w->id = static_cast<std::uint8_t>(near - 1);
                w->mode = RideRiding;
                Fraction(ride) = 1.0f;
                // The last segment at fraction 1 is the end point, where the ride begins.
                Segment(ride) = n - 2;
                Speed(ride) = 0.0f;
                PlayerForceAction(w->id, 10, 11);
            }
        }
        if (w->timer != 0) --w->timer;
        return;
    }
    if (w->mode != RideRiding) return;
    KwVector at;
    std::int32_t segment = Segment(ride);
    float fraction = Fraction(ride);
    // The distance is negative to walk from end to start. The speed grows after the move, so the
    // steps are 0, 0.2, 0.4 and so on; 83 updates add up to 680.6, past the length of 675.308,
    // before the cap of 25 is reached.
    const int passed = PathMoveAlong(path, &segment, &fraction, -Speed(ride), &at);
    Segment(ride) = segment;
    Fraction(ride) = fraction;
    Speed(ride) = std::fmin(Speed(ride) + RideSpeedStep, RideSpeedMost);
    if (!passed) {
        PlayerSetPosition(w->id, at.x, at.y, at.z);
        return;
    }
    PlayerForceAction(w->id, 15, 0);
    // The start direction points from the second point to the first, out of the tube. For these
    // paths the throw is (-2.4, 1.8, 0).
    PlayerSetVelocity(w->id, 3.0f * startDirection.x, 3.0f * startDirection.y, 3.0f * startDirection.z);
    w->mode = RideWaiting;
    w->timer = RideCoolDown;
}
