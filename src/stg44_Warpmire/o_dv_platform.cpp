// Stage 44's path-riding platforms: a box platform pair and two trucks (a cab
// pulling a trailer) run for ever round closed paths. Each member is moving
// land that carries the players standing on it; the follower of each pair
// carries one of the hunt's pieces. The closed-path stepping here also moves
// the orbiting meteors.
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg44_Warpmire/Stage44Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/StageModule/StageModule.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg44_Warpmire/Stage44Models.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char* RideSource = "o_dv_wmrbox";
// Angles count 65536 to a turn, so an atan2 result of pi / 2 becomes 16384.
constexpr double UnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

std::int32_t EaseAngle(std::int32_t from, std::int32_t to, float k) {
    // The 16-bit difference picks the shorter way round. From 61440 to 4096 it is 8192, not
    // -57344, so k = 0.3 gives 63897. The result isn't wrapped, which does no harm as the next
    // difference is. Fractions are cut off, so with 0.3 the easing stops within 3 units of the
    // target.
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
    return from + static_cast<std::int32_t>(static_cast<float>(diff) * k);
}

// C++ remainders keep the sign, hence the second step: -1 with n 37 gives 36. The index is 64 bits
// wide so that callers can add 1 to any int. n must be above zero.
int Wrap(std::int64_t i, int n) { return static_cast<int>(((i % n) + n) % n); }

// Measured from the points themselves, not read from their length field. Segment n - 1 runs from
// the last point back to point 0 and closes the ring.
float SegmentLength(const PathPoint1* p, int n, int i) {
    const PathPoint1& a = p[Wrap(i, n)];
    const PathPoint1& b = p[Wrap(static_cast<std::int64_t>(i) + 1, n)];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- The three paths (program data): closed rings of the stage's point
// counts whose lengths are the stage's. ----

struct RingPath {
    // The path below holds a raw pointer into this vector, so the points must not be resized after
    // RingBuild, and a copied RingPath would still point into the original.
    std::vector<PathPoint1> points;
    PathData path{};
};

void RingBuild(RingPath& out, int count, float total, const KwVector& centre, float startAngle, float tilt) {
    // A closed polygon of n sides and perimeter L has the circumradius L / (2 n sin(pi / n)).
    const double pi = 3.14159265358979323846;
    // For 37 points and a length of 2101.42 the radius is about 334.9.
    const double radius = total / (2.0 * count * std::sin(pi / count));
    out.points.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double a = startAngle + 2.0 * pi * i / count;
        PathPoint1& p = out.points[static_cast<std::size_t>(i)];
        p.x = centre.x + static_cast<float>(radius * std::sin(a));
        p.z = centre.z + static_cast<float>(radius * std::cos(a));
        // The tilt lifts the ring in proportion to its x offset. The second truck ring, with a
        // radius of about 380 and tilt 0.1, rises and falls by about 38.
        p.y = centre.y + static_cast<float>(tilt * radius * std::sin(a));
    }
    // A second pass, because each point's length and pitch need the next point, and the last one
    // needs point 0. A climbing segment gets a negative angleX.
    for (int i = 0; i < count; ++i) {
        PathPoint1& p = out.points[static_cast<std::size_t>(i)];
        const PathPoint1& q = out.points[static_cast<std::size_t>((i + 1) % count)];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const float flat = std::sqrt(dx * dx + dz * dz);
        p.length = std::sqrt(dx * dx + dy * dy + dz * dz);
        p.angleX = static_cast<std::int16_t>(-std::atan2(dy, flat) * UnitsPerRadian);
        p.angleY = 0;
    }
    // Filled in last: the resize above may move the points, and this keeps their address.
    out.path = {1, static_cast<std::int16_t>(count), total, out.points.data(), nullptr};
}

// The rings are built on the first call and live as long as the program, so tasks may keep the
// pointers. The mask holds the index to 0..3: 4 gives ring 0 again.
RingPath& RidePathOf(int which) {
    static RingPath paths[4];
    static bool built = false;
    if (!built) {
        built = true;
        // The trucks ring the start planetoid (one rising and falling a
        // little), the box platform circles beside it; the meteors' small loop.
        RingBuild(paths[0], 37, 2101.42f, {0.0f, -60.0f, 0.0f}, 0.0f, 0.0f);
        RingBuild(paths[1], 37, 2384.58f, {0.0f, -420.0f, 0.0f}, 1.0f, 0.1f);
        RingBuild(paths[2], 25, 939.79f, {-600.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
        // Centred on the origin because MeteorPathPlace moves it to each anchor.
        RingBuild(paths[3], 51, 323.5458f, {0.0f, 0.0f, 0.0f}, 3.14159265358979 * 0.75, 0.0f);
    }
    return paths[which & 3];
}

// The member's carry step: the players on it are moved and turned by what its
// frame did since the last update.
void CarryStep(Task* task, DvRideWork* r, const KwMatrix& now, const Angle* newAngles) {
    // Becomes the new frame times the inverse of the old one, which the node still holds. The old
    // turns are undone in the reverse of the order Z, Y, X, and the old place last. A player's
    // point thus goes into the member's old space and out through the new one. If the member slid
    // 2 along x without turning, the displacement is {2, 0, 0}.
    KwMatrix m = now;
    kwRotateMatrixX(&m, static_cast<Angle>(-r->node.angles[0]));
    kwRotateMatrixY(&m, static_cast<Angle>(-r->node.angles[1]));
    kwRotateMatrixZ(&m, static_cast<Angle>(-r->node.angles[2]));
    kwTranslateMatrix(&m, -r->node.position.x, -r->node.position.y, -r->node.position.z);
    if (CarryRecords* carry = CarryRecordsOf(task)) {
        // Filled for each player present, wherever they are; whether a player stands on the member
        // isn't tested here.
        for (int p = 0; p < 2; ++p) {
            const TaskWork* pw = PlayerTaskWorks[p];
            if (!pw) continue;
            const KwVector at = DvAt(pw->position);
            KwVector carried{};
            kwTransformPoint(&m, &carried, &at, 0);
            CarryRecord& c = carry->player[p];
            // The signs differ: X and Z are new minus old, Y is old minus new.
            c.rotationDelta[0] = static_cast<Angle>(newAngles[0] - r->node.angles[0]);
            c.rotationDelta[1] = static_cast<Angle>(r->node.angles[1] - newAngles[1]);
            c.rotationDelta[2] = static_cast<Angle>(newAngles[2] - r->node.angles[2]);
            c.displacement = {carried.x - at.x, carried.y - at.y, carried.z - at.z};
        }
    }
}

// The turn order is Z, X, Y, the same as in PushFrame. Change both together, or the carried piece
// and the land part from the drawn model.
KwMatrix MemberFrame(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    return m;
}

// One update of a member after its move: the piece it carries, its land
// node, the players it carries and whether its land counts.
void MemberAfterMove(Task* task, DvRideWork* r, bool truck, float landRadius) {
    if (!r->node.model) return;
    TaskWork* w = task->work;
    const KwMatrix now = MemberFrame(w);
    // The follower's child is the hunt piece. The leader's child is the follower itself, which
    // places itself on the path, so the subMode test must keep it out.
    if (w->subMode == 1 && task->child && task->child->work) {
        // The trailer carries its piece 35 up and 25 towards its back, the box 15 above its node.
        // Sent through the frame, the offset turns with the member.
        const KwVector local = truck ? KwVector{0.0f, 35.0f, -25.0f} : KwVector{0.0f, 15.0f, 0.0f};
        KwVector at{};
        kwTransformPoint(&now, &at, &local, 0);
        task->child->work->position = {at.x, at.y, at.z};
    }
    Angle a[3] = {};
    if (truck) MatrixToAnglesZYX(&now, &a[0], &a[1], &a[2]);
    else MatrixToAnglesZXY(&now, &a[0], &a[1], &a[2]);
    // Must run before the node is overwritten below, since the node's old place and angles are
    // what the step is measured from.
    CarryStep(task, r, now, a);
    r->node.position = DvAt(w->position);
    for (int k = 0; k < 3; ++k) r->node.angles[k] = a[k];
    const KwVector at = r->node.position;
    // The land counts only while a player is within the radius, 100 for a box and 250 for a truck.
    // The sphere is centred on the new place.
    if (PlayerInSphere(&at, landRadius)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// A hunt piece riding the member: it follows and waits for the hunt.
void PieceRide(Task* task) {
    Task* piece = task->child;
    // 255 is the mark MemberInit puts on the piece it creates. A child with another id is left
    // alone.
    if (!piece || !piece->work || piece->work->id != 255) return;
    piece->work->mode = GemCarried;
    if (piece->work->subMode == 3) piece->work->subMode = 1;
}

void BoxExec(Task* task);
void TruckExec(Task* task);
void BoxDisplay(Task* task);
void BoxShadePass(Task* task);
void TruckDisplay(Task* task);

void RideDestructor(Task* task) {
    DvRideWork* r = DvRideWorkOf(task);
    if (!r) return;
    // The land list holds the address of the node inside this block, so it must be taken out
    // before the block is freed.
    if (r->node.model) DynamicLandRemove(task, &r->node);
    // Also called for trucks, which create no shade texture: their shade is still the zeroes of
    // MemCalloc.
    TopViewTexRelease(&r->shade);
    MemFree(r, RideSource, 380);
    task->velocityWork = nullptr;
}

// What both inits share; the box's and the truck's differences by flag.
void MemberInit(Task* task, bool truck) {
    auto* r = static_cast<DvRideWork*>(MemCalloc(1, sizeof(DvRideWork), RideSource, 220));
    // The exec hasn't been changed yet, so a failed allocation is tried again on the next update.
    if (!r) return;
    TaskWork* w = task->work;
    r->path = static_cast<const PathData*>(task->userData.pointer);
    task->velocityWork = reinterpret_cast<VelocityWork*>(r);
    task->exec = truck ? TruckExec : BoxExec;
    task->display = truck ? TruckDisplay : BoxDisplay;
    task->destructor = RideDestructor;
    if (!truck) {
        task->displayShade = BoxShadePass;
        TopViewTexCreate(&r->shade, 64);
    }
    r->index = 0;
    r->fraction = 0.0f;
    const bool leader = w->subMode == 0;
    // The leader starts ahead on the path by its offset and the follower at the path's start,
    // which sets the gap between them. After that both move by the same rule.
    const float lead = leader ? (truck ? TruckLeadOffset : BoxLeadOffset) : 0.0f;
    if (truck) TruckPathPlace(task, lead, nullptr);
    else BoxPlatformPathPlace(task, lead, nullptr);
    if (leader) {
        // The child gets the same init, which reads its subMode and path. Both are set below, so
        // this relies on the init running after TaskCreateChild has returned. With subMode still 0
        // the child would take itself for a leader and create a follower of its own.
        if (Task* child = TaskCreateChild(TaskWithWork | TaskWithExtraWork, truck ? TruckInit : BoxPlatformInit, task)) {
            if (child->work) {
                child->work->subMode = 1;
                child->work->position = w->position;
                for (int k = 0; k < 3; ++k) child->work->rotation[k] = w->rotation[k];
                child->work->id = w->id;
                // The id is one more than the piece's number: 3 gives piece 2, and 0 means none.
                // The piece becomes the follower's child, so MemberAfterMove can carry it.
                if (w->id != 0) {
                    const KwVector at = DvAt(w->position);
                    if (Task* piece = HuntPieceCreateChild(child, &at, static_cast<std::uint8_t>(w->id - 1)))
                        piece->work->id = 255;
                }
            }
            child->userData.pointer = const_cast<PathData*>(r->path);
        }
    }
    Stage44ModelSet& models = Stage44Models();
    const LandBoxModel& land = truck ? (leader ? models.cabLand : models.trailerLand) : models.boxLand;
    r->node = land.node;
    // As in the other land pieces, the node is a copy cut off from the template's tree, so moving
    // it leaves the shared template alone.
    r->node.flags &= ~3u;
    r->node.child = r->node.sibling = nullptr;
    const KwMatrix frame = MemberFrame(w);
    Angle a[3] = {};
    MatrixToAnglesZXY(&frame, &a[0], &a[1], &a[2]);
    for (int k = 0; k < 3; ++k) r->node.angles[k] = a[k];
    // The node starts at the member's real place. Left at the template's, the first CarryStep
    // would measure a jump from there and throw the players.
    r->node.position = DvAt(w->position);
    DynamicLandAdd(0x08000001u | LandSizeClass(land.model.radius + 15.0f, LandSizeWide), &r->node, task);
}

void BoxExec(Task* task) {
    TaskWork* w = task->work;
    DvRideWork* r = DvRideWorkOf(task);
    if (!r) return;
    // The first update doesn't move the member; it just brings the land, the carried piece and the
    // carry records up to date.
    if (w->mode == 0) {
        w->mode = 1;
    } else {
        const KwVector at = DvAt(w->position);
        if (PlayerInSphere(&at, 400.0f)) {
            const float where[3] = {at.x, at.y, at.z};
            SeRequestAtTimed(0, where, task, 1, 0, 30);
        }
        PieceRide(task);
        // The speed starts at 0, so the first moving update steps by 0 and sets the angles
        // outright. The next speed is worked out after the move.
        BoxPlatformPathPlace(task, r->speed, nullptr);
        r->speed = BoxPlatformSpeedStep(r->speed);
    }
    MemberAfterMove(task, r, false, 100.0f);
}

void TruckExec(Task* task) {
    TaskWork* w = task->work;
    DvRideWork* r = DvRideWorkOf(task);
    if (!r) return;
    if (w->mode == 0) {
        w->mode = 1;
        w->timer = 0;
    } else {
        const KwVector at = DvAt(w->position);
        const float where[3] = {at.x, at.y, at.z};
        if (PlayerInSphere(&at, 400.0f)) {
            SeRequestAtTimed(0, where, task, 1, 10, 30);
            // Asked for on the first moving update and then once in 120, if a player is within 400
            // at that moment. The timer runs on while nobody is near.
            if (w->timer % 120 == 0) SeRequestAtTimed(1, where, task, 1, -10, 60);
        }
        PieceRide(task);
        TruckPathPlace(task, r->speed, nullptr);
        // Constant from the second moving update on. The first one still uses the 0 the block was
        // created with.
        r->speed = TruckSpeed;
        ++w->timer;
    }
    MemberAfterMove(task, r, true, 250.0f);
}

// Leaves one matrix pushed for the caller to pop.
void PushFrame(const TaskWork* w) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
}

void BoxDisplay(Task* task) {
    PushFrame(task->work);
    EpDrawModel(&Stage44Models().box.model);
    kwPopMatrixStack();
}

void BoxShadePass(Task* task) {
    DvRideWork* r = DvRideWorkOf(task);
    // No shade texture (the null device has none): nothing to cast.
    if (!r || !r->shade.target) return;
    const TaskWork* w = task->work;
    const KwVector at = DvAt(w->position);
    TopViewTexRenderBegin(&r->shade, 2.0f, 1.0f, 0.0f, &at);
    PushFrame(w);
    // Multiplying by opaque black leaves the box's outline without its colours.
    GcModelDrawColorMul(&Stage44Models().box.model, 0xFF000000u);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    PointLightAdd(&at, 2, 90.0f, &r->shade.light, 0, &r->shade.projection);
}

void TruckDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage44ModelSet& models = Stage44Models();
    PushFrame(w);
    if (w->subMode == 1) {
        EpDrawModel(&models.trailer.model);
    } else {
        EpDrawModel(&models.cab.model);
        // The running light: a lamp stepping 0, 1, 2, 3, 4, 3, 2, 1 along the
        // cab's roof, the next step fading in.
        const int k = WarpmireFold(static_cast<int>((ClockFrameCount / 15u) % 8u), 8);
        const int j = WarpmireFold(static_cast<int>((ClockFrameCount / 15u + 1u) % 8u), 8);
        kwPushMatrixStack();
        // Steps 0 to 4 lie from -23 to 23 along the cab, 11.5 apart, with step 2 in the middle.
        // This is the next lamp, drawn at full strength inside its own push so that its offset
        // doesn't move the current one.
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, static_cast<float>(j) * 11.5f - 23.0f);
        EpDrawModel(&models.light.model);
        kwPopMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.0f, static_cast<float>(k) * 11.5f - 23.0f);
        // The current lamp fades from 1 to 0 in the first half of its 15 frames: frame 5 gives
        // about 0.33, and frames 8 to 14 give 0.
        const float fade = std::max(0.0f, 2.0f * (0.5f - static_cast<float>(ClockFrameCount % 15u) / 15.0f));
        EpDrawModelColor(&models.light.model, ColorLerp(0x00000000u, 0xFFFFFFFFu, fade));
    }
    kwPopMatrixStack();
}

} // namespace

// Turns a running count into a back-and-forth one. With n 8 the counts 5, 6, 7 become 3, 2, 1;
// with n 4 the count 3 becomes 1. k must lie from 0 to n - 1.
int WarpmireFold(int k, int n) { return k >= n / 2 + 1 ? n - k : k; }

// Valid for box and truck members alone, since other pieces keep different blocks in the same
// slot. Null until MemberInit has made the block.
DvRideWork* DvRideWorkOf(const Task* task) {
    return task ? reinterpret_cast<DvRideWork*>(task->velocityWork) : nullptr;
}

const PathData* WarpmireRidePath(int which) { return &RidePathOf(which).path; }
const PathData* WarpmireMeteorPath() { return &RidePathOf(3).path; }

// Index names the segment and fraction the part of it already passed; both are read and written,
// so they can't be null. The four results may be. An unusable path leaves everything as it was, so
// callers must give their results a starting value.
void PathAdvance(const PathData* path, std::int32_t* index, float* fraction, float d, KwVector* position,
                 KwVector* direction, std::int16_t* angleA, std::int16_t* angleB) {
    if (!path || PathKind(path) != 1 || !path->points || path->pointCount <= 0) return;
    const auto* p = static_cast<const PathPoint1*>(path->points);
    const int n = path->pointCount;
    // The loop's length: a path whose segments have none cannot be walked,
    // and whole laps are taken off first so a huge step ends at once.
    float loop = 0.0f;
    for (int k = 0; k < n; ++k) loop += SegmentLength(p, n, k);
    // NaN is the one value unequal to itself. It is treated as no step.
    if (!(d == d)) d = 0.0f;
    if (loop > 0.0f && std::fabs(d) >= loop) d = std::fmod(d, loop);
    int i = Wrap(*index, n);
    float t = *fraction;
    float L = SegmentLength(p, n, i);
    if (loop > 0.0f && d > 0.0f) {
        float left = std::max(0.0f, L - t * L);
        // Uses up the rest of the current segment, then whole ones; those of zero length are
        // passed over. With 10 unit segments, fraction 0.3 and d 12, the first 7 finish the
        // segment and 5 remain, giving fraction 0.5 in the next. Landing exactly on the end stays
        // in the old segment with fraction 1.
        while (d > left) {
            d -= left;
            i = Wrap(static_cast<std::int64_t>(i) + 1, n);
            t = 0.0f;
            L = SegmentLength(p, n, i);
            left = L;
        }
        t = L > 0.0f ? 1.0f - (left - d) / L : 0.0f;
        if (t < 0.0f) t = 0.0f;
    } else if (loop > 0.0f) {
        float behind = (L - t * L < 0.0f) ? L : t * L;
        // The same walk backwards, entering each earlier segment at its end. From fraction 0.3
        // with d -5, 3 units reach the segment's start and 2 remain, giving 0.8 in the one before.
        // A step of 0 comes here too and keeps the place.
        while (-d > behind) {
            d += behind;
            i = Wrap(static_cast<std::int64_t>(i) - 1, n);
            t = 1.0f;
            L = SegmentLength(p, n, i);
            behind = L;
        }
        t = L > 0.0f ? (d + behind) / L : 0.0f;
        if (t > 1.0f) t = 1.0f;
    }
    const PathPoint1& a = p[i];
    const PathPoint1& b = p[Wrap(static_cast<std::int64_t>(i) + 1, n)];
    if (position) *position = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    // The difference is taken in 16 bits so that the blend goes the shorter way round: halfway
    // from 32000 to -32000 is -32768, not 0.
    if (angleA)
        *angleA = static_cast<std::int16_t>(
            a.angleX + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(b.angleX - a.angleX)) * t));
    if (angleB)
        *angleB = static_cast<std::int16_t>(
            a.angleY + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(b.angleY - a.angleY)) * t));
    // The whole segment as a vector, not of unit length.
    if (direction) *direction = {b.x - a.x, b.y - a.y, b.z - a.z};
    *index = i;
    *fraction = t;
}

float BoxPlatformSpeedStep(float speed) {
    // Pulls the speed towards 1.47, where the gain of 0.03 and the loss of 2 percent cancel out.
    // From 0 the first result is 0.0294, lifted to 1 by the lower limit; then 1.0094 and so on. A
    // speed above 1.47 sinks back to it.
    speed = (speed + 0.03f) * 0.98f;
    if (speed < 1.0f) speed = 1.0f;
    if (speed > 13.0f) speed = 13.0f;
    return speed;
}

void BoxPlatformPathPlace(Task* task, float d, KwVector* heading) {
    DvRideWork* r = DvRideWorkOf(task);
    TaskWork* w = task->work;
    if (!r || !w) return;
    // Both start at the current position. If the path can't be walked, v is zero and the member
    // stays where it is.
    KwVector p1 = DvAt(w->position), p2 = p1;
    PathAdvance(r->path, &r->index, &r->fraction, d, &p1, nullptr, nullptr, nullptr);
    // The look ahead works on copies. Passing the member's own index and fraction would move it 20
    // units further each update.
    std::int32_t i2 = r->index;
    float t2 = r->fraction;
    PathAdvance(r->path, &i2, &t2, 20.0f, &p2, nullptr, nullptr, nullptr);
    const KwVector v = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    if (heading) {
        *heading = v;
        kwNormalizeVector(heading);
    }
    // The box sits midway between its path point and the point 20 ahead, which rounds off the
    // ring's corners.
    w->position = {p1.x + v.x * 0.5f, p1.y + v.y * 0.5f, p1.z + v.z * 0.5f};
    // Zero faces +z, and a heading along +x gives 16384.
    const auto y = static_cast<std::int32_t>(std::atan2(v.x, v.z) * UnitsPerRadian);
    // A step of 0 is a placement and takes the angles at once. A real step covers 30 percent of
    // what is left, so the box turns smoothly from one straight segment to the next.
    if (d == 0.0f) {
        w->rotation[0] = 0;
        w->rotation[1] = y;
        w->rotation[2] = 0;
    } else {
        w->rotation[0] = EaseAngle(w->rotation[0], 0, 0.3f);
        w->rotation[1] = EaseAngle(w->rotation[1], y, 0.3f);
        w->rotation[2] = EaseAngle(w->rotation[2], 0, 0.3f);
    }
}

void TruckPathPlace(Task* task, float d, KwVector* heading) {
    DvRideWork* r = DvRideWorkOf(task);
    TaskWork* w = task->work;
    if (!r || !w) return;
    KwVector p1 = DvAt(w->position), p2 = p1;
    std::int16_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    PathAdvance(r->path, &r->index, &r->fraction, d, &p1, nullptr, &a1, &b1);
    std::int32_t i2 = r->index;
    float t2 = r->fraction;
    // The truck looks 30 ahead, again on copies, and also fetches the slope there so that it can
    // be averaged with the slope at its own point.
    PathAdvance(r->path, &i2, &t2, 30.0f, &p2, nullptr, &a2, &b2);
    const KwVector v = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    if (heading) {
        *heading = v;
        kwNormalizeVector(heading);
    }
    w->position = {p1.x + v.x * 0.5f, p1.y + v.y * 0.5f, p1.z + v.z * 0.5f};
    // The average of both angles, taken the shorter way round.
    const std::int32_t x = a1 + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(a2 - a1)) * 0.5f);
    const std::int32_t z = b1 + static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(b2 - b1)) * 0.5f);
    // MemberFrame applies the Y turn inside the Z and X turns. The heading is therefore brought
    // into that tilted frame by undoing Z and then X before the yaw is read. Read from the world
    // heading, the yaw would be off whenever the road slopes.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixX(&m, static_cast<Angle>(-x));
    kwRotateMatrixZ(&m, static_cast<Angle>(-z));
    KwVector local{};
    kwTransformPoint(&m, &local, &v, 1);
    const auto y = static_cast<std::int32_t>(std::atan2(local.x, local.z) * UnitsPerRadian);
    if (d == 0.0f) {
        w->rotation[0] = x;
        w->rotation[1] = y;
        w->rotation[2] = z;
    } else {
        w->rotation[0] = EaseAngle(w->rotation[0], x, 0.3f);
        w->rotation[1] = EaseAngle(w->rotation[1], y, 0.3f);
        w->rotation[2] = EaseAngle(w->rotation[2], z, 0.3f);
    }
}

void BoxPlatformInit(Task* task) { MemberInit(task, false); }

void TruckInit(Task* task) { MemberInit(task, true); }
