// Stage 43's carts: a cart waits at the start of its rail, pulls a walker that
// steps on it into its seat, runs by arc length along the rail with a speed of
// slope, drive and speed zones, and stops past the last point; cart 0 lets the
// player go, cart 1 hands him to the launch arc. The "DRILLCOL" zones on the
// rails pull the speed or start the drill ring that chases the cart.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <algorithm>
#include <cmath>

// One slot per cart, chosen by the low bit of the cart's subMode. PathCartExec writes it while the
// player boards or rides, and ZvGateExec reads it to light the gates.
std::int32_t CartRidingFlags[2] = {};

namespace {

constexpr const char* CartSource = "o_zv_pathcart";
constexpr double CartUnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);
// A cursor never walks more segments than this in one step (a guard; real
// steps cross a handful).
constexpr int CartStepGuard = 4096;

KwVector V(const TaskVector& p) { return {p.x, p.y, p.z}; }

// The difference is cut to a signed 16-bit value so that the turn goes the short way round. From
// 0xF000 to 0x1000 it is +8192, and with k at 0.3 the angle grows by 2457 instead of running back
// through most of a turn.
std::int32_t EaseAngle(std::int32_t from, std::int32_t to, float k) {
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
    return from + static_cast<std::int32_t>(static_cast<float>(diff) * k);
}

// ---- The zone list: newest first ----
constexpr int DrillcolMax = 64;
// The first DrillcolCount entries are in use and the rest are null. Since new zones go in front,
// DrillcolFindNear prefers the newest where two overlap.
Task* DrillcolZones[DrillcolMax] = {};
int DrillcolCount = 0;

// Moves the later entries up by one, which keeps their order and leaves no hole. A task that is
// not listed changes nothing.
void DrillcolUnlink(Task* task) {
    for (int i = 0; i < DrillcolCount; ++i)
        if (DrillcolZones[i] == task) {
            for (int k = i; k + 1 < DrillcolCount; ++k) DrillcolZones[k] = DrillcolZones[k + 1];
            DrillcolZones[--DrillcolCount] = nullptr;
            return;
        }
}

bool DrillcolLinked(const Task* task) {
    for (int i = 0; i < DrillcolCount; ++i)
        if (DrillcolZones[i] == task) return true;
    return false;
}

// Takes the zone off the list as its task ends, so that the list does not keep a pointer to a
// freed task.
void DrillcolDestructor(Task* task) { DrillcolUnlink(task); }

// The seat: (0, 15, 0) of the cart's frame.
KwVector CartSeat(const TaskWork* w) {
    // Uses the same turn order as PathCartDisplay, so the player sits where the body is drawn.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, w->rotation[2]);
    kwRotateMatrixX(&m, w->rotation[0]);
    kwRotateMatrixY(&m, w->rotation[1]);
    const KwVector local = {0.0f, 15.0f, 0.0f};
    KwVector out = {};
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

void CartForwardSpeed(float speed) {
    if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity.x = speed;
}

// The -1 for a missing player equals none of the actions tested for, so callers need no null check
// of their own.
int PlayerAction(int p) { return PlayerTaskWorks[p] ? PlayerTaskWorks[p]->mode : -1; }

} // namespace

// ---- Path stepping ----

int CartPathPoint(int i, const PathPoint1* p, int n, KwVector* position, std::int16_t* angleX, std::int16_t* angleZ) {
    // Without points the outputs are still filled, with zeros, and the result says that the place
    // is not on the path.
    if (!p || n <= 0) {
        *position = {0.0f, 0.0f, 0.0f};
        *angleX = *angleZ = 0;
        return 1;
    }
    if (i >= 0 && i < n) {
        *position = {p[i].x, p[i].y, p[i].z};
        *angleX = p[i].angleX;
        *angleZ = p[i].angleY;
        return 0;
    }
    // Outside the path the line is carried on from the end point, in the direction from the point
    // two further in.
    const bool past = i >= n;
    const PathPoint1& end = past ? p[n - 1] : p[0];
    *position = {end.x, end.y, end.z};
    *angleX = end.angleX;
    *angleZ = end.angleY;
    // A path under three points has no direction to go on: it ends there.
    if (n < 3) return 1;
    const PathPoint1& from = past ? p[n - 3] : p[2];
    const KwVector d = {end.x - from.x, end.y - from.y, end.z - from.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(len > 0.0f)) return 1;
    // Each index past the end is worth 100 units. With ten points, index 11 lies 200 units beyond
    // point 9; index -1 lies 100 units before point 0.
    const float k = static_cast<float>(past ? i - n + 1 : -i) * 100.0f / len;
    position->x += d.x * k;
    position->y += d.y * k;
    position->z += d.z * k;
    return 1;
}

// Moves the cursor by d units of length, forwards or backwards, and blends position and angles at
// the new place. The result is 1 if any segment touched on the way had an end outside the path. A
// null path or one of another kind returns 0 and leaves the cursor and the outputs as they were,
// so callers set them beforehand.
int CartPathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                    KwVector* direction, std::int16_t* angleX, std::int16_t* angleZ) {
    if (!path || PathKind(path) != 1) return 0;
    const auto* p = static_cast<const PathPoint1*>(path->points);
    const int n = path->pointCount;
    std::int32_t i = *index;
    float t = *fraction;
    int extrapolated = 0;
    KwVector a, b;
    std::int16_t ax, az, bx, bz;
    // Loads both ends of the segment at the current index, so it has to be called again after each
    // change of i.
    auto segment = [&](float& length) {
        extrapolated |= CartPathPoint(i, p, n, &a, &ax, &az);
        extrapolated |= CartPathPoint(i + 1, p, n, &b, &bx, &bz);
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float sq = dx * dx + dy * dy + dz * dz;
        // Ends that nearly coincide count as length 0. The loops step over such a segment, and the
        // divisions below test for it.
        length = sq < 0.025f ? 0.0f : std::sqrt(sq);
    };
    float len = 0.0f;
    segment(len);
    // A path that cannot move (under three points, or all its points in one
    // place) leaves the cursor where it is.
    const bool still = n < 3;
    if (!still && d > 0.0f) {
        // On segments of 100 with t at 0.75 and d at 60, 25 is left ahead. That is taken off, the
        // next segment starts with 35 still to go, and t becomes 1 - (100 - 35) / 100 = 0.35.
        float ahead = std::max(0.0f, len - t * len);
        for (int guard = 0; d > ahead && guard < CartStepGuard; ++guard) {
            d -= ahead;
            ++i;
            t = 0.0f;
            segment(len);
            ahead = std::max(0.0f, len - t * len);
        }
        t = len > 0.0f ? 1.0f - (ahead - d) / len : 0.0f;
        if (t < 0.0f) t = 0.0f;
    } else if (!still) {
        // This branch also serves d of zero, where t comes out as it went in unless the segment
        // has no length. Going back 60 from t 0.25 on segments of 100 uses up 25, enters the
        // previous segment at its far end, and stops at t 0.65.
        float behind = (len - t * len < 0.0f) ? len : t * len;
        for (int guard = 0; -d > behind && guard < CartStepGuard; ++guard) {
            d += behind;
            --i;
            t = 1.0f;
            segment(len);
            behind = len;
        }
        t = len > 0.0f ? (behind + d) / len : 0.0f;
        if (t > 1.0f) t = 1.0f;
    }
    *position = {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
    *angleX = static_cast<std::int16_t>(ax + static_cast<std::int32_t>(
                                                 static_cast<float>(static_cast<std::int16_t>(bx - ax)) * t));
    *angleZ = static_cast<std::int16_t>(az + static_cast<std::int32_t>(
                                                 static_cast<float>(static_cast<std::int16_t>(bz - az)) * t));
    // This is the whole segment vector, not scaled to length 1.
    if (direction) *direction = {b.x - a.x, b.y - a.y, b.z - a.z};
    *index = i;
    *fraction = t;
    return extrapolated;
}

// The cast is valid only for carts and rings, whose init functions put a ZvRailWork into
// velocityWork.
ZvRailWork* ZvRailWorkOf(const Task* task) {
    return task ? reinterpret_cast<ZvRailWork*>(task->velocityWork) : nullptr;
}

// Places the task between two samples of the rail, the cursor and a point 30 units further on, so
// it lies across bends instead of following one segment exactly. Carts and drill rings share it.
// The result is that of the real step and tells when the cursor has left the path.
int CartPathPlace(Task* task, float d, KwVector* tangent) {
    ZvRailWork* r = ZvRailWorkOf(task);
    TaskWork* w = task->work;
    if (!r || !w) return 0;
    // Both samples start at the present position, so a path that CartPathAdvance refuses does not
    // shift the task.
    KwVector p1 = V(w->position), p2 = p1;
    std::int16_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;
    const int result = CartPathAdvance(r->path, &r->index, &r->fraction, d, &p1, nullptr, &x1, &z1);
    // The look-ahead runs on copies, so the stored cursor advances by d alone.
    std::int32_t i2 = r->index;
    float t2 = r->fraction;
    CartPathAdvance(r->path, &i2, &t2, 30.0f, &p2, nullptr, &x2, &z2);
    KwVector v = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    if (tangent) {
        *tangent = v;
        kwNormalizeVector(tangent);
    }
    w->position = {p1.x + v.x * 0.5f, p1.y + v.y * 0.5f, p1.z + v.z * 0.5f};
    // The mean is taken through a signed 16-bit difference, as in EaseAngle, so two angles on
    // either side of zero average correctly: 100 and -60 give 20.
    const std::int32_t x = x1 + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(x2 - x1)) * 0.5f);
    const std::int32_t z = z1 + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(z2 - z1)) * 0.5f);
    // Undoes the Z and X turns on the direction vector. What remains is the heading in the frame
    // where the Y turn is applied last, which is how the task is drawn.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixX(&m, -x);
    kwRotateMatrixZ(&m, -z);
    KwVector local = {};
    kwTransformPoint(&m, &local, &v, 1);
    const auto y = static_cast<std::int32_t>(std::atan2(local.x, local.z) * CartUnitsPerRadian);
    // A zero step is the first placing and takes the angles at once. Real steps close 30 percent
    // of the gap per update, which softens the change from one segment to the next.
    if (d == 0.0f) {
        w->rotation[0] = x;
        w->rotation[1] = y;
        w->rotation[2] = z;
    } else {
        w->rotation[0] = EaseAngle(w->rotation[0], x, 0.3f);
        w->rotation[1] = EaseAngle(w->rotation[1], y, 0.3f);
        w->rotation[2] = EaseAngle(w->rotation[2], z, 0.3f);
    }
    return result;
}

// The order matters: slope and drive come first, then drag, then the pull of a zone, and the clamp
// last so that no zone can push the speed out of range. The tangent must have length 1. On level
// track drive and drag alone balance near 12.5.
float CartSpeedStep(float speed, const KwVector& tangent, const Task* zone) {
    const KwVector down = {0.0f, -1.0f, 0.0f};
    speed += kwGetDotProduct(&tangent, &down) * 0.28f;
    speed += 0.025f;
    speed *= 0.998f;
    // Only a zone with this bit set acts on speed, closing 5 percent of the gap per update: at
    // speed 10 with scale.z 4 the result is 9.7.
    if (zone && zone->work && (zone->work->rotation[0] & 1)) speed += (zone->work->scale.z - speed) * 0.05f;
    return std::clamp(speed, CartSpeedMin, CartSpeedMax);
}

// ---- Zones ----

void DrillcolInit(Task* task) {
    const SetStatus* status = task->setStatus;
    // The fallback 168100 is 410 squared, used when the set entry gives no range of its own.
    const float range = status && status->rangeSq > 0.0f ? status->rangeSq : 168100.0f;
    if (ObjectRangeCheck(task, range)) return;
    // A task already listed is not entered twice. With the list full the zone still gets its
    // handlers, but DrillcolFindNear will not find it.
    if (!DrillcolLinked(task) && DrillcolCount < DrillcolMax) {
        for (int k = DrillcolCount; k > 0; --k) DrillcolZones[k] = DrillcolZones[k - 1];
        DrillcolZones[0] = task;
        ++DrillcolCount;
    }
    // A zone does nothing by itself after this; carts and rings look it up by position.
    task->exec = EmptyFunc;
    task->display = EmptyFunc;
    task->destructor = DrillcolDestructor;
}

// scale.x is the radius of the zone, and a point exactly on the edge counts as inside. The result
// is null when no zone holds the point.
Task* DrillcolFindNear(const KwVector* point) {
    for (int i = 0; i < DrillcolCount; ++i) {
        Task* zone = DrillcolZones[i];
        if (!zone || !zone->work) continue;
        const KwVector c = V(zone->work->position);
        const float dx = point->x - c.x, dy = point->y - c.y, dz = point->z - c.z;
        const float sq = dx * dx + dy * dy + dz * dz;
        const float dist = sq < 0.025f ? 0.0f : std::sqrt(sq);
        if (dist <= zone->work->scale.x) return zone;
    }
    return nullptr;
}

int DrillcolZoneCount() { return DrillcolCount; }

// ---- The cart ----

void PathCartInit(Task* task) {
    // If there is no memory, the handlers stay as they were and no land is entered.
    auto* r = static_cast<ZvRailWork*>(MemCalloc(1, sizeof(ZvRailWork), CartSource, 633));
    if (!r) return;
    TaskWork* w = task->work;
    r->path = static_cast<const PathData*>(task->userData.pointer);
    task->velocityWork = reinterpret_cast<VelocityWork*>(r);
    task->exec = PathCartExec;
    task->display = PathCartDisplay;
    task->destructor = PathCartDestructor;
    r->index = 0;
    r->fraction = 0.0f;
    r->speed = CartSpeedMin;
    // Has to come before the land node is filled, since the node copies the position and angle set
    // here.
    CartPathPlace(task, 0.0f, nullptr);
    Stage43ModelSet& models = Stage43Models();
    // The cart keeps its own copy of model and node, because PathCartExec moves the node along
    // with it.
    r->landModel = models.cartLand.model;
    r->node = models.cartLand.node;
    r->node.flags = 0x17u & ~3u;
    r->node.model = &r->landModel;
    r->node.form = KwModelForm::Basic;
    r->node.scale = {1.0f, 1.0f, 1.0f};
    r->node.angles[0] = r->node.angles[2] = 0;
    r->node.angles[1] = w->rotation[1];
    r->node.position = V(w->position);
    r->node.child = r->node.sibling = nullptr;
    DynamicLandAdd(1u | LandSizeClass(r->landModel.radius + 15.0f, LandSizeWide) | 0x08000000u, &r->node, task);
}

void PathCartExec(Task* task) {
    TaskWork* w = task->work;
    ZvRailWork* r = ZvRailWorkOf(task);
    // Only the low bit picks the cart, so the index always fits CartRidingFlags.
    const int cart = w->subMode & 1;
    if (StageCleared) {
        // A player who is boarding or seated is let go first. Clearing the timer and the seat bit
        // then keeps this from being repeated on later updates.
        if (r->timer != 0 || (w->id & 1)) PlayerForceAction(0, 15, 0);
        r->timer = 0;
        w->id &= static_cast<std::uint8_t>(~1u);
        CartRidingFlags[cart] = 0;
        return;
    }
    const bool onCart = PlayerOnObject(0, task) != 0;
    // Worked out before the mode changes below, so a cart that starts now is flagged from the next
    // update on.
    CartRidingFlags[cart] = ((w->id & 1) || w->mode == CartRunning) ? 1 : 0;
    switch (w->mode) {
    case CartWaiting:
        // The cooldown is refilled for as long as the player stands on the cart, so one who has
        // just been let go must stay off it for CartCooldown updates before it can start again.
        if (r->cooldown == 0 && onCart) w->mode = CartRunning;
        break;
    case CartRunning:
        // Bit 0 of id means seated. Until boarding sets it, the mode is already CartRunning but
        // the cart stands still.
        if (w->id & 1) {
            const KwVector at = V(w->position);
            Task* zone = DrillcolFindNear(&at);
            // -1 is no zone, 1 a zone that pulls the speed, 0 one that starts a drill ring. The
            // lookup uses the place before this update's step.
            const int kind = zone ? (zone->work->rotation[0] & 1) : -1;
            KwVector tangent = {0.0f, 0.0f, 1.0f};
            const int past = CartPathPlace(task, r->speed, &tangent);
            // The child test allows one ring at a time; another can only start once the former is
            // gone.
            if (!task->child && kind == 0) {
                if (Task* ring = TaskCreateChild(TaskWithWork, DrillRingExec, task)) {
                    // Must be set before DrillRingInit, which reads the path from here.
                    ring->userData.pointer = const_cast<PathData*>(r->path);
                    // A ring that cannot be set up goes; the cart tries again in the zone.
                    if (ring->work) ring->work->mode = w->mode;
                    if (ring->work && DrillRingInit(ring, r->index, r->fraction, r->speed))
                        ring->work->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(zone->work->scale.y));
                    else
                        TaskFree(ring);
                }
            }
            r->speed = CartSpeedStep(r->speed, tangent, kind == 1 ? zone : nullptr);
            const float where[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(3, where, task, 1, 0, 30);
            if (r->index > 1 && past == 1) {
                SeRequest(4, nullptr, 0, 0);
                w->mode = CartArrived;
            }
        }
        break;
    default:
        break;
    }
    if (w->id & 1) {
        // Seated but not running means the ride is over. Cart 0 counts the boarding timer back
        // down and lets go when it falls below zero; cart 1 lets go at once, so that the launch
        // branch can run on the next update.
        if (w->mode == CartWaiting || w->mode == CartArrived) {
            --r->timer;
            if (r->timer < 0 || (cart == 1 && w->mode == CartArrived)) {
                r->timer = 0;
                PlayerForceAction(0, 15, 0);
                w->id &= static_cast<std::uint8_t>(~1u);
                r->cooldown = CartCooldown;
                CartForwardSpeed(0.0f);
            }
        } else {
            const KwVector seat = CartSeat(w);
            // Action 9 is held throughout the ride and 15 is set on letting go, so a 15 found here
            // means something else broke the ride. The player is put back and the cart flashes.
            if (PlayerAction(0) == 15) {
                PlayerForceAction(0, 9, 0);
                r->flash = 1.0f;
            }
            PlayerSetPosition(0, seat.x, seat.y, seat.z);
            PlayerSetRotation(0, w->rotation[0], w->rotation[1], w->rotation[2]);
            CartForwardSpeed(r->speed);
        }
    } else if (w->mode == CartRunning) {
        if (r->timer == 0) {
            SeRequest(0, nullptr, 0, 0);
            PlayerForceAction(0, 9, 0);
            VibRequest(0, 0, 35, 5);
        }
        // The timer goes up by one per update while the player is drawn to the seat. The check
        // after this block is separate, so he is seated on the same update in which the timer gets
        // there.
        if (r->timer < CartBoardUpdates) {
            if (r->timer == 30) {
                SeRequest(1, nullptr, 0, 0);
                VibRequest(0, 1, 55, 2);
            }
            const KwVector seat = CartSeat(w);
            if (TaskWork* pw = PlayerTaskWorks[0]) {
                // The player's yaw aims for 0x4000 minus the cart's yaw and closes a tenth of the
                // gap. With both at 0 the first update adds 1638.
                pw->rotation[1] += static_cast<std::int32_t>(
                    static_cast<float>(static_cast<std::int16_t>(0x4000 - pw->rotation[1] - w->rotation[1])) * 0.1f);
                // The velocity work holds its own copy of the yaw and has to be kept equal to it.
                if (VelocityWork* vw = PlayerVelocityWorks[0]) PlayerVelocityOf(vw)->angles[1] = pw->rotation[1];
                pw->rotation[2] = EaseAngle(pw->rotation[2], w->rotation[2], 0.1f);
                pw->rotation[0] = EaseAngle(pw->rotation[0], w->rotation[0], 0.1f);
                const KwVector at = V(pw->position);
                PlayerSetPosition(0, seat.x + (seat.x - at.x) * 0.1f, seat.y + (seat.y - at.y) * 0.1f,
                                  seat.z + (seat.z - at.z) * 0.1f);
            }
            if (PlayerAction(0) == 15) PlayerForceAction(0, 9, 0);
            CartForwardSpeed(r->speed);
            ++r->timer;
        }
        if (r->timer >= CartBoardUpdates) {
            SeRequest(2, nullptr, 0, 0);
            w->id |= 1;
        }
    } else if (w->mode == CartArrived && cart == 1 && onCart) {
        // Cart 1 reaches this once its rider has been let go and still stands on it. The change to
        // CartLaunched below makes sure that only one arc is started.
        PlayerForceAction(0, 15, 0);
        if (const TaskWork* pw = PlayerTaskWorks[0]) {
            const KwVector start = {pw->position.x, pw->position.y + 5.0f, pw->position.z};
            VorbJumpCreate(&start);
        }
        w->mode = CartLaunched;
        VibRequestByTime(0, 5, 50, 2);
    }
    if (onCart) r->cooldown = CartCooldown;
    else if (r->cooldown > 0) --r->cooldown;
    // From 1 the flash takes about 150 updates to drop below the 0.01 at which the display stops
    // tinting.
    r->flash *= 0.97f;
    // The land has to follow the cart in position and in the three angles, or the player would
    // stand on the place it has left.
    if (r->node.model) {
        r->node.position = V(w->position);
        for (int k = 0; k < 3; ++k) r->node.angles[k] = w->rotation[k];
        const KwVector at = r->node.position;
        if (PlayerInSphere(&at, 100.0f)) w->flags |= 0x100;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
}

void PathCartDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ZvRailWork* r = ZvRailWorkOf(task);
    const KwVector at = V(w->position);
    if (!r || !CameraDistCheck(&at, 4000000.0f)) return;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    kwTranslateCurrentMatrixByVector(&models.cartBodyPlace);
    if (r->flash >= 0.01f) CnkModelDrawTint(ColorLerp(0xFFFFFFFFu, 0xFFFF8080u, r->flash), &models.cartBody.model);
    else kwDrawChunkModel(&models.cartBody.model);
    KwFogSettings& fog = kwFogSettings();
    // Only the lamp is drawn without fog. The refresh after each change puts the setting into
    // effect before the next draw.
    fog.enable = 0;
    kwRefreshFog();
    kwPushMatrixStack();
    kwTranslateCurrentMatrixByVector(&models.cartLampPlace);
    // The sine is moved from -1..1 to 0..1, and at 256 units a frame one pulse lasts 256 frames.
    const float pulse = (kwGetSine(static_cast<Angle>(ClockFrameCount * 256u)) + 1.0f) * 0.5f;
    CnkModelDrawTint(ColorLerp(0xFFFFFFFFu, 0xFF202020u, pulse), &models.cartLamp.model);
    kwPopMatrixStack();
    fog.enable = 1;
    kwRefreshFog();
    // The bars open in two stages that follow the boarding timer. At 16 they are 1.5 up; at 32
    // they are the full 3 up; at 48 they are also 3 apart to each side, and from 64 on they rest
    // at 6. When cart 0 counts the timer down, the same path closes them.
    const float s = std::min(static_cast<float>(r->timer) / 32.0f, 2.0f);
    for (int bar = 0; bar < 2; ++bar) {
        KwVector p = models.cartBarPlace[bar];
        if (s <= 1.0f) {
            p.y += 3.0f * s;
        } else {
            const float o = (s - 1.0f) * 6.0f;
            p.x += bar == 0 ? o : -o;
            p.y += 3.0f;
        }
        kwPushMatrixStack();
        kwTranslateCurrentMatrixByVector(&p);
        EpDrawModel(&models.cartBar.model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void PathCartDestructor(Task* task) {
    if (ZvRailWork* r = ZvRailWorkOf(task)) {
        // The node lies inside the block that is freed next, so the land entry has to go first.
        if (r->node.model) DynamicLandRemove(task, &r->node);
        MemFree(r, CartSource, 692);
        task->velocityWork = nullptr;
    }
}
