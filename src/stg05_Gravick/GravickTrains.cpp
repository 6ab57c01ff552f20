// The ghost trains: a registry of ten, the followers of the closed tracks and
// of the straight shuttle lines, the train with its car (dynamic land that
// carries players), its two collision children and an optional gem piece; the
// turntable that three switches turn to a line, sending a shuttle out and then
// waking the line's own train; and the gates that puff mist while a train is
// near.
#include "src/stg05_Gravick/GravickModels.h"
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <vector>

// A null slot is free. TrainInit takes the first free one and TrainDestruct clears it; with all
// slots taken a train still runs, but the find functions do not see it.
Task* TrainRegistry[TrainSlots] = {};

namespace {

float TrainRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The stage's closed tracks, data of the program: loops round the placement of
// 40, 27, 40, 70 and 80 points (the first and third are one track).
struct TrackData {
    // track.points refers to this vector's storage, so the vector must not be resized, nor the
    // object copied, after Build.
    std::vector<float> points;
    TrainTrack track{};
    // Lays count points on an ellipse with point 0 at the origin. With 40 points and radii 400 and
    // 300, point 10 is a quarter turn on, near (400, 0, -300). The length includes the closing
    // segment from the last point to the first.
    void Build(int count, float rx, float rz) {
        points.resize(static_cast<std::size_t>(count) * 3);
        float length = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            points[i * 3] = std::sin(a) * rx;
            points[i * 3 + 1] = 0.0f;
            points[i * 3 + 2] = std::cos(a) * rz - rz;
        }
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const float dx = points[j * 3] - points[i * 3], dz = points[j * 3 + 2] - points[i * 3 + 2];
            length += std::sqrt(dx * dx + dz * dz);
        }
        track = {0, static_cast<std::int16_t>(count), length, reinterpret_cast<const float(*)[3]>(points.data())};
    }
};

struct TrackSet {
    TrackData loop40, loop27, loop70, loop80;
    TrackSet() {
        loop40.Build(40, 400.0f, 300.0f);
        loop27.Build(27, 220.0f, 220.0f);
        loop70.Build(70, 700.0f, 500.0f);
        loop80.Build(80, 800.0f, 600.0f);
    }
};
// A function-local static is built at the first call. TrainTracks below relies on this during its
// own initialisation, and the pointers it takes stay good while the program runs.
const TrackSet& Tracks() {
    static const TrackSet set;
    return set;
}

} // namespace

const TrainTrack* TrainTracks[TrainTrackCount] = {&Tracks().loop40.track, &Tracks().loop27.track,
                                                  &Tracks().loop40.track, &Tracks().loop70.track,
                                                  &Tracks().loop80.track};

// Yaw of a as seen from b, with 65536 units to a turn (the factor is 65536 / 2 pi). An a straight
// along +z gives 0, one along +x a quarter turn, about 16384.
std::int32_t AngleYToward(const KwVector* a, const KwVector* b) {
    return static_cast<std::int32_t>(std::atan2(a->x - b->x, a->z - b->z) * 10430.380434934);
}

namespace {

// Wraps an index in either direction: with 40 points, -1 becomes 39 and 40 becomes 0. The count
// must not be 0.
KwVector TrackPoint(const TrainTrack* t, int i) {
    const int n = t->count;
    const float* p = t->points[((i % n) + n) % n];
    return {p[0], p[1], p[2]};
}

float TrackSegment(const TrainTrack* t, int i) {
    const KwVector a = TrackPoint(t, i), b = TrackPoint(t, i + 1);
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A track can be followed when it is a point list whose loop has a length.
bool TrackFollowable(const TrainTrack* t) {
    // These checks come first because TrackPoint divides by the count. A positive total also makes
    // the loops in TrainPathMove end, as each lap uses up distance.
    if (!t || t->kind != 0 || t->count < 2 || !t->points) return false;
    float total = 0.0f;
    for (int i = 0; i < t->count; ++i) total += TrackSegment(t, i);
    return total > 0.0f;
}

// Brings an angle or a difference into -0x8000 to 0x7FFF, the short way round: 0x1000 - 0xF000
// becomes 0x2000.
std::int32_t SignedAngle(std::int32_t a) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a & 0xFFFF)); }

} // namespace

// Moves the place by d along the loop, whole segments first and the rest as a fraction of the last
// one. Returns true if point 0 was passed in either direction. An unusable track returns false and
// leaves the place and outputs untouched, so callers preset them.
bool TrainPathMove(const TrainTrack* track, TrainPlace* place, float d, KwVector* position, std::int32_t* heading) {
    if (!TrackFollowable(track)) return false;
    const int n = track->count;
    bool passed = false;
    int index = ((place->index % n) + n) % n;
    float fraction = place->fraction;
    float L = TrackSegment(track, index);
    if (d > 0.0f) {
        // With segments of 10, fraction 0.5 and d = 12, 5 finish this segment, 7 are left for the
        // next, and the fraction becomes 1 - (10 - 7) / 10 = 0.7.
        float rem = std::max(0.0f, L - fraction * L);
        while (d > rem) {
            d -= rem;
            fraction = 0.0f;
            if (++index >= n) {
                index = 0;
                passed = true;
            }
            L = TrackSegment(track, index);
            rem = L;
        }
        fraction = L > 0.0f ? std::min(1.0f, 1.0f - (rem - d) / L) : 0.0f;
    } else {
        // Going back, cov is the distance from the segment's start. With the same start and d =
        // -12, 5 are used up, the index drops by one and the fraction becomes (-7 + 10) / 10 =
        // 0.3. A d of 0 comes here too and keeps the fraction.
        const float rem = L - fraction * L;
        float cov = rem < 0.0f ? L : fraction * L;
        while (-d > cov) {
            d += cov;
            fraction = 1.0f;
            if (--index < 0) {
                index = n - 1;
                passed = true;
            }
            L = TrackSegment(track, index);
            cov = L;
        }
        fraction = L > 0.0f ? (d + cov) / L : 0.0f;
    }
    place->index = index;
    place->fraction = fraction;
    const KwVector a = TrackPoint(track, index), b = TrackPoint(track, index + 1), c = TrackPoint(track, index + 2);
    if (position) *position = {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction, a.z + (b.z - a.z) * fraction};
    // The heading blends from this segment's direction to the next one's, so it does not jump at a
    // point: at fraction 1 it equals what the next segment has at 0.
    if (heading) {
        const std::int32_t h0 = AngleYToward(&b, &a), h1 = AngleYToward(&c, &b);
        *heading = h0 + static_cast<std::int32_t>(static_cast<float>(SignedAngle(h1 - h0)) * fraction);
    }
    return passed;
}

// A straight line of length unit, centred on local z = 0. With unit 100, index 0, fraction 0.9 and
// d = 20, p is 110, so the index becomes 1, p becomes 10 and z is 100 + 10 - 50 = 60. Going past
// an end is reported, not stopped.
bool TrainLineMove(float unit, TrainPlace* place, float d, KwVector* position) {
    if (!(unit > 0.0f)) return false;
    bool passed = false;
    float p = unit * place->fraction + d;
    while (p < 0.0f) {
        p += unit;
        --place->index;
        passed = true;
    }
    while (p > unit) {
        p -= unit;
        ++place->index;
        passed = true;
    }
    place->fraction = p / unit;
    if (position) *position = {0.0f, 0.0f, unit * static_cast<float>(place->index) + p - unit * 0.5f};
    return passed;
}

// The last point counts as 100, so the closing segment back to point 0 stays at 100. With 40
// points, index 19 and fraction 0.5 give 19.5 / 39, or 50.
float TrainProgressPercent(const TrainTrack* track, std::int32_t index, float fraction) {
    if (!track || track->count < 2) return 0.0f;
    return std::min(100.0f, (static_cast<float>(index) + fraction) / static_cast<float>(track->count - 1) * 100.0f);
}

Task* TrainFindById(int id) {
    for (Task* t : TrainRegistry)
        if (t && t->work && static_cast<int>(t->work->rotation[2]) == id) return t;
    return nullptr;
}

// Skips trains in mode 3, the hidden state. When null comes back, out is unchanged.
Task* TrainFindNearest(const KwVector* point, KwVector* out) {
    Task* best = nullptr;
    float bestSq = 0.0f;
    for (Task* t : TrainRegistry) {
        const TrainRecord* r = t ? TrainRecordOf(t) : nullptr;
        if (!r || t->work->mode == 3) continue;
        const float dx = r->centre[0] - point->x, dy = r->centre[1] - point->y, dz = r->centre[2] - point->z;
        const float sq = dx * dx + dy * dy + dz * dz;
        if (!best || sq < bestSq) {
            best = t;
            bestSq = sq;
        }
    }
    if (best && out) {
        const TrainRecord* r = TrainRecordOf(best);
        *out = {r->centre[0], r->centre[1], r->centre[2]};
    }
    return best;
}

void TrainUnregister(Task* task) {
    for (Task*& slot : TrainRegistry)
        if (slot == task) slot = nullptr;
}

// The exec test guards the cast: until TrainInit has installed TrainExec the answer is null.
// TrainDestruct reads userData directly and so does not depend on exec.
TrainRecord* TrainRecordOf(Task* task) {
    return task && (task->exec == TrainExec) ? static_cast<TrainRecord*>(task->userData.pointer) : nullptr;
}

namespace {

// ---- The train ---------------------------------------------------------------------------------

// Which of a train's children a child is: 0 engine, 1 car (sub-mode), else the gem piece.
void TrainChildExec(Task* task);

CollisionShape EngineShapes[2] = {
    {0, ColliFormCylinder, 0, 0, 0x4000, {0, 30, 0}, 17.0f, 35.0f, 0, 0, 0x4000, 0, 0},
    {0, ColliFormBox, 0x70, 0xea, 0, {0, 5, 0}, 12.0f, 5.0f, 34.0f, 0, 0, 0, 0}};
CollisionShape CarShape[1] = {{0, ColliFormBox, 0x70, 0xea, 0, {0, 3, 2.8f}, 8.0f, 5.0f, 12.0f, 0, 0, 0, 0}};

// The low four bits of rotation[0] choose a closed track; 0 means the straight line.
bool TrainOnTrack(const TaskWork* w) { return (w->rotation[0] & 0xF) != 0; }
const TrainTrack* TrainTrackOf(const TaskWork* w) { return TrainTracks[(w->rotation[0] & 0xF) % TrainTrackCount]; }
// scale.z 0 gives 100 and 1 gives 200; TableShuttleCreate computes the inverse. On a closed track
// scale.z is the whistle's place in percent instead.
float TrainUnit(const TaskWork* w) { return (w->scale.z + 1.0f) * 100.0f; }

// The placement's translation and heading, unless the track holds world points.
KwVector TrainPointToWorld(const TaskWork* w, const KwVector& local, std::int32_t* heading) {
    if (heading) *heading += w->rotation[1];
    if (w->rotation[0] & 0x10) return local;
    const std::int32_t turn[3] = {0, w->rotation[1], 0};
    return GravickToWorld({w->position.x, w->position.y, w->position.z}, turn, local);
}

// One truck moved by d from the place: its world position and heading; true
// when an end of a line was passed (a loop has none).
bool TrainTruckMove(Task* task, TrainPlace* place, float d, KwVector* at, std::int32_t* heading) {
    // The new place is written back through the pointer, so a caller that merely looks ahead
    // passes a copy. On a straight line the local heading is 0, which leaves the placement's yaw
    // as the whole heading.
    const TaskWork* w = task->work;
    KwVector local{};
    std::int32_t h = 0;
    bool passed = false;
    if (TrainOnTrack(w)) {
        TrainPathMove(TrainTrackOf(w), place, d, &local, &h);
    } else {
        passed = TrainLineMove(TrainUnit(w), place, d, &local);
    }
    *at = TrainPointToWorld(w, local, &h);
    if (heading) *heading = h;
    return passed;
}

// The coupling point, 41 behind the centre and 4.5 up. TrainDraw has the same offset written out,
// and the two must agree or the drawn car leaves its land.
KwVector TrainCarPivot(const TrainRecord* r) {
    const std::int32_t turn[3] = {0, r->heading, 0};
    return GravickToWorld({r->centre[0], r->centre[1], r->centre[2]}, turn, {0.0f, 4.5f, -41.0f});
}

Task* TrainChild(Task* task, int which) {
    Task* head = task->child;
    // Children form a ring, so the walk ends when next is the head again. A child that does not
    // run TrainChildExec counts as the gem, so another sort of child would be mistaken for it.
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next) {
        if (TaskIsDying(c) || !c->work) continue;
        const bool collisionChild = c->exec == TrainChildExec;
        if (which < 2 ? (collisionChild && c->work->subMode == which) : !collisionChild) return c;
    }
    return nullptr;
}

// Stops registering in mode 3, so a hidden train's engine and car shapes do not take part in
// collision.
void TrainChildExec(Task* task) {
    if (task->parent && task->parent->work && task->parent->work->mode != 3) ColliRegister(task);
}

void TrainChildrenCreate(Task* task, TrainRecord* r) {
    const TaskWork* w = task->work;
    for (int i = 0; i < 2; ++i) {
        Task* c = TaskCreateChild(TaskWithWork, TrainChildExec, task);
        if (!c || !c->work) continue;
        c->work->subMode = static_cast<std::uint8_t>(i);
        c->work->position = {r->centre[0], r->centre[1], r->centre[2]};
        c->work->rotation[1] = r->heading;
        if (i == 0) ColliInitShared(c, EngineShapes, 2, 4);
        else ColliInitShared(c, CarShape, 1, 4);
    }
    if (w->scale.y > 0.0f) {
        const KwVector at = {r->centre[0], r->centre[1] + 15.0f, r->centre[2]};
        HuntPieceCreateChild(task, &at, static_cast<std::uint8_t>(static_cast<int>(w->scale.y) - 1));
    }
}

// The car's land object lives inside the record, so it is removed before the record is freed. The
// slot is cleared so that the registry keeps no pointer to a dead task.
void TrainDestruct(Task* task) {
    TaskFreeChildren(task);
    auto* r = static_cast<TrainRecord*>(task->userData.pointer);
    if (r) {
        if (r->car.model) DynamicLandRemove(task, &r->car);
        TrainUnregister(task);
        MemFree(r, "o_gk_gstrain", 1);
    }
    task->userData.pointer = nullptr;
}

// The car comes first, in a frame that has just the heading, so the engine's pitch and roll do not
// reach it. Its yaw is absolute, hence the subtraction of the heading. The extra draw flags cover
// the car alone.
void TrainDraw(const TrainRecord* r, const TaskWork* w) {
    GravickModelSet& m = GravickModels();
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), r->centre[0], r->centre[1], r->centre[2]);
    kwRotateMatrixYOrCurrent(r->heading, nullptr);
    const std::uint32_t flags = kwDrawControlFlags;
    kwDrawControlFlags = flags | 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 4.5f, -41.0f);
    kwRotateMatrixYOrCurrent(r->carYaw - r->heading, nullptr);
    kwRotateMatrixXOrCurrent(r->pitchA, nullptr);
    kwRotateMatrixZOrCurrent(r->rollA, nullptr);
    kwDrawGcModel(&m.car.look.model);
    kwPopMatrixStack();
    kwDrawControlFlags = flags;
    kwRotateMatrixXOrCurrent(r->pitchB, nullptr);
    kwRotateMatrixZOrCurrent(r->rollB, nullptr);
    kwDrawGcModel(&m.engine.model);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 20.0f, -2.25f);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(ClockFrameCount * 512u), nullptr);
    kwDrawGcModel(&m.wheel.model);
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 37.0f + r->bob, 17.0f);
    kwDrawGcModel(&m.top.model);
    kwPopMatrixStack();
    (void)w;
}

void TrainDisplay(Task* task) {
    const TrainRecord* r = TrainRecordOf(task);
    if (!r || r->fade <= 0.0f) return;
    const KwVector at = {r->centre[0], r->centre[1], r->centre[2]};
    if (!ViewDepthInRange(&at, 100.0f, TwoPlayerMode ? 800.0f : 2000.0f)) return;
    if (r->fade >= 1.0f) {
        TrainDraw(r, task->work);
        return;
    }
    // While fading, the material colour carries the fade: at 0.5 the tint is 0.65. TrainDraw saves
    // and restores the flags it finds, so the two bits added here hold for all its parts.
    const std::uint32_t flags = kwDrawControlFlags;
    const float tint = r->fade * 0.7f + 0.3f;
    SetConstantMaterialColor(r->fade, tint, tint, tint);
    kwDrawControlFlags = flags | 0x10u | 0x800u;
    TrainDraw(r, task->work);
    kwDrawControlFlags = flags;
}

} // namespace

// Picks the starting mode: 0 runs, 1 fades out, 2 fades in, 3 is hidden. A nonzero sub-mode marks
// a shuttle, which fades in; otherwise a nonzero low byte in rotation[2] starts the train hidden
// until the turntable wakes it. The children come last because they take the centre and heading.
void TrainInit(Task* task) {
    TaskWork* w = task->work;
    auto* r = static_cast<TrainRecord*>(MemCalloc(1, sizeof(TrainRecord), "o_gk_gstrain", 2));
    if (!r) return;
    task->userData.pointer = r;
    r->fade = 1.0f;
    task->display = TrainDisplay;
    task->exec = TrainExec;
    task->destructor = TrainDestruct;
    w->mode = 0;
    w->timer = 2;
    if (w->subMode) {
        w->mode = 2;
        r->fade = 0.0f;
    } else if (w->rotation[2] & 0xFF) {
        w->mode = 3;
        r->fade = 0.0f;
    }
    if (TrainOnTrack(w) ? !TrackFollowable(TrainTrackOf(w)) : !(TrainUnit(w) > 0.0f)) {
        r->stuck = true;
        RuntimeDiagnostic("GSTRAIN at (%.1f, %.1f, %.1f): its track or line has no length; the train stands still.\n",
                          w->position.x, w->position.y, w->position.z);
    }
    KwVector front{}, rear{};
    std::int32_t hf = 0, hr = 0;
    TrainPlace f = r->rear;
    TrainTruckMove(task, &f, (w->mode == 0 ? r->speed : 0.0f) + 50.0f, &front, &hf);
    TrainPlace b = r->rear;
    TrainTruckMove(task, &b, 0.0f, &rear, &hr);
    r->centre[0] = (front.x + rear.x) * 0.5f;
    r->centre[1] = (front.y + rear.y) * 0.5f;
    r->centre[2] = (front.z + rear.z) * 0.5f;
    // Half the signed difference gives the middle the short way: 0xF000 and 0x1000 meet at
    // 0x10000, the same as 0.
    r->heading = hr + SignedAngle(hf - hr) / 2;
    const std::int32_t level[3] = {0, 0, 0};
    GravickLandAdd(&r->car, GravickModels().car.node, {w->position.x, w->position.y, w->position.z}, level,
                   0x08000001u, 5.0f, task);
    // TrainFindById compares the whole field, so it is cut before the train is registered. A
    // shuttle's 0xff becomes 31, outside the ids 1 to 3 the turntable looks up.
    w->rotation[2] &= 0x1f;
    w->flags &= static_cast<std::uint16_t>(~0x100u);
    for (Task*& slot : TrainRegistry)
        if (!slot) {
            slot = task;
            break;
        }
    TrainChildrenCreate(task, r);
}

// One frame of a train: fade and sound by mode, then car yaw, trucks, centre, sway, the car's land
// with its riders, effects and speed, and last the children, from the finished values. Mode 3
// leaves at once, so a hidden train keeps its place.
void TrainExec(Task* task) {
    TaskWork* w = task->work;
    TrainRecord* r = TrainRecordOf(task);
    if (!r) return;
    const float centre[3] = {r->centre[0], r->centre[1], r->centre[2]};
    switch (w->mode) {
    case 1:
        SeRequestAtTimed(0, centre, task, 1, 10, 10);
        r->fade -= 1.0f / 72.0f;
        if (r->fade < 0.0f) {
            r->fade = 0.0f;
            w->mode = 3;
        }
        break;
    case 2:
        SeRequestAtTimed(0, centre, task, 1, 10, 10);
        r->fade = std::min(1.0f, r->fade + 1.0f / 180.0f);
        if (r->fade >= 1.0f) w->mode = 0;
        break;
    case 3:
        w->flags &= static_cast<std::uint16_t>(~0x100u);
        return;
    default:
        SeRequestAtTimed(0, centre, task, 1, 10, 10);
        SeRequestAtTimed(1, centre, task, 1, 10, 10);
        break;
    }
    const KwVector oldCentre = {r->centre[0], r->centre[1], r->centre[2]};
    const bool near = PlayerInSphere(&oldCentre, 400.0f) != 0;
    const std::int32_t oldYaw = r->carYaw;
    // The car looks back at the track 60 behind the rear truck.
    {
        TrainPlace behind = r->rear;
        KwVector point{};
        TrainTruckMove(task, &behind, -60.0f, &point, nullptr);
        const KwVector pivot = TrainCarPivot(r);
        r->carYaw = AngleYToward(&point, &pivot);
    }
    const float d = (w->mode == 0 && !r->stuck) ? r->speed : 0.0f;
    // Taken before r->rear changes, since the whistle below compares the old and new places.
    const float oldPercent = TrainOnTrack(w) ? TrainProgressPercent(TrainTrackOf(w), r->rear.index, r->rear.fraction) : 0.0f;
    KwVector front{}, rear{};
    std::int32_t hf = 0, hr = 0;
    TrainPlace f = r->rear;
    // Both trucks are measured from the one stored rear place, which keeps them 50 apart along the
    // way.
    const bool frontPassed = TrainTruckMove(task, &f, d + 50.0f, &front, &hf);
    TrainPlace b = r->rear;
    const bool rearPassed = TrainTruckMove(task, &b, d, &rear, &hr);
    // The leading truck decides: the rear one when running backwards.
    const bool passed = d < 0.0f ? rearPassed : frontPassed;
    if (!passed) {
        // Runs down only on frames without a pass. This keeps the train from turning round again
        // at once, while a truck is still past the end.
        if (w->timer) --w->timer;
    } else if (w->timer == 0) {
        r->speed = 0.0f;
        w->timer = 2;
        // Negates the target speed scale.x + 2: a scale.x of 1 means 3, it becomes -5, and that
        // means -3.
        w->scale.x = -(w->scale.x + 2.0f) - 2.0f;
        // Sub-mode 2 makes one trip and fades; sub-mode 1 goes on back and forth.
        if (w->subMode == 2) w->mode = 1;
    }
    r->centre[0] = (front.x + rear.x) * 0.5f;
    r->centre[1] = (front.y + rear.y) * 0.5f;
    r->centre[2] = (front.z + rear.z) * 0.5f;
    r->heading = hr + SignedAngle(hf - hr) / 2;
    r->rear = b;
    const float F = static_cast<float>(ClockFrameCount);
    auto sway = [F](float k, float amount, bool cosine) {
        const Angle a = static_cast<Angle>(static_cast<std::uint32_t>(k * F));
        return amount * (cosine ? kwGetCosine(a) : kwGetSine(a));
    };
    r->pitchA = AngleFromDegrees(sway(4864, 0.6f, false));
    r->rollA = r->carLean + AngleFromDegrees(sway(12048, 0.6f, true) + sway(7680, 0.7f, false) + sway(2048, 0.8f, false));
    r->pitchB = AngleFromDegrees(sway(2816, 0.5f, false));
    r->rollB = r->carLean + AngleFromDegrees(sway(13328, 0.2f, true) + sway(3840, 0.25f, false) + sway(1024, 0.5f, false));
    r->bob = sway(4368, 2.5f, false);
    KwObject* car = r->car.model ? &r->car : nullptr;
    // The speed is stepped inside this block, so a train without extra work or car land never
    // leaves speed 0.
    if (task->extraWork && car && car->model) {
        if (TrainOnTrack(w) && w->id == 0) {
            const float now = TrainProgressPercent(TrainTrackOf(w), r->rear.index, r->rear.fraction);
            const float at = w->scale.z;
            // Tests whether the whistle's mark was crossed in the direction of travel. The second
            // half handles the wrap: going from 100 to 1 with the mark at 0.5 counts, with the
            // mark at 50 it does not.
            const bool crossed = d > 0.0f ? ((oldPercent < at && now >= at) || (now < oldPercent && (oldPercent < at || now >= at)))
                                          : ((oldPercent > at && now <= at) || (now > oldPercent && (oldPercent > at || now <= at)));
            if (d != 0.0f && crossed) w->id = 50;
        }
        const KwVector oldCar = car->position;
        car->position = TrainCarPivot(r);
        car->angles[1] = r->carYaw;
        const std::int32_t c = SignedAngle(r->carYaw - oldYaw);
        // The lean fades by 3 percent a frame and is pushed against the turn. At speed 2, with no
        // lean and a turn of 100, it becomes -100, and -97 a frame later if the turning stops. The
        // limit 0xe38 is 20 degrees.
        float lean = static_cast<float>(r->carLean) * 0.97f -
                     r->speed * 0.5f * std::fabs(kwGetCosine(2 * r->carLean)) * static_cast<float>(c);
        lean = std::max(-static_cast<float>(0xe38), std::min(static_cast<float>(0xe38), lean));
        r->carLean = static_cast<std::int32_t>(lean);
        if (CarryRecords* carry = CarryRecordsOf(task)) {
            for (int p = 0; p < 2; ++p) {
                CarryRecord& rec = carry->player[p];
                rec.rotationDelta[0] = rec.rotationDelta[2] = 0;
                rec.rotationDelta[1] = c;
                const TaskWork* pw = PlayerTaskWorks[p];
                if (!pw) {
                    rec.displacement = {car->position.x - oldCar.x, car->position.y - oldCar.y, car->position.z - oldCar.z};
                    continue;
                }
                const std::int32_t turn[3] = {0, c, 0};
                // The rider is treated as fixed to the car: the offset from the old car position
                // is turned by c and set at the new one, and the difference from where the player
                // stands is the displacement.
                const KwVector rel = {pw->position.x - oldCar.x, pw->position.y - oldCar.y, pw->position.z - oldCar.z};
                const KwVector moved = GravickToWorld(car->position, turn, rel);
                rec.displacement = {moved.x - pw->position.x, moved.y - pw->position.y, moved.z - pw->position.z};
            }
        }
        if (near && w->mode == 0) {
            const bool whistling = w->id != 0;
            const float* at = r->centre;
            if (whistling) SeRequestAtTimed(2, at, task, 1, 5, 10);
            // Smoke comes on about 3 frames in 10, or on each one while whistling. The whistle
            // count drops just here, so it waits while no player is near.
            if (whistling || TrainRandom() < 0.3f) {
                const KwVector engine = {r->centre[0], r->centre[1] + r->bob + 3.0f, r->centre[2]};
                const std::int32_t frame[3] = {r->pitchB, r->heading, r->rollB};
                const KwVector puff = GravickToWorld(engine, frame, {-2.0f, 45.0f, 17.0f});
                const float up = whistling ? 4.0f : 1.0f;
                if (whistling) --w->id;
                KwVector v = GravickTurn(frame, {0.0f, up, 0.0f});
                v.x += 0.7f * (r->centre[0] - oldCentre.x);
                v.y += 0.7f * (r->centre[1] - oldCentre.y);
                v.z += 0.7f * (r->centre[2] - oldCentre.z);
                if (Particle* smoke = SnowPtclCreateSmall(&puff, &v, TrainRandom() * 3.0f + 2.0f))
                    smoke->colour = TrainSmokeColour;
            }
            if (!TwoPlayerMode) {
                const KwVector engine = {r->centre[0], r->centre[1], r->centre[2]};
                const std::int32_t frame[3] = {r->pitchB, r->heading, r->rollB};
                for (const KwVector wheel : {KwVector{8.0f, 1.0f, 35.0f}, KwVector{-8.0f, 1.0f, 35.0f},
                                             KwVector{8.0f, 1.0f, -35.0f}, KwVector{-8.0f, 1.0f, -35.0f}}) {
                    if (TrainRandom() >= 0.3f) continue;
                    const KwVector at3 = GravickToWorld(engine, frame, wheel);
                    const KwVector dir = GravickTurn(frame, {wheel.x > 0.0f ? 0.5f : -0.5f, 1.0f, r->speed - 1.0f});
                    LnSparkCreate(&at3, &dir, 0.08f, r->centre[1] - 5.0f);
                }
            }
        }
        if (PlayerInSphere(&car->position, GravickLandRadius(*car) + 32.0f)) w->flags |= 0x100;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
        // Steps of 0.1, so a target of 2 takes about 20 frames from rest. The snap within 0.1
        // stops the speed from swinging round the target.
        const float target = w->scale.x + 2.0f;
        if (std::fabs(target - r->speed) <= 0.1f) r->speed = target;
        else r->speed += target > r->speed ? 0.1f : -0.1f;
    }
    if (Task* engine = TrainChild(task, 0)) {
        engine->work->position = {r->centre[0], r->centre[1], r->centre[2]};
        engine->work->rotation[1] = r->heading;
    }
    if (Task* carChild = TrainChild(task, 1)) {
        const KwVector at = car ? car->position : KwVector{r->centre[0], r->centre[1], r->centre[2]};
        carChild->work->position = {at.x, r->centre[1], at.z};
        carChild->work->rotation[1] = r->carYaw;
    }
    if (Task* gem = TrainChild(task, 2)) {
        const KwVector at = car ? car->position : KwVector{r->centre[0], r->centre[1], r->centre[2]};
        gem->work->position = {at.x, at.y + 15.0f, at.z};
        gem->work->scale.y = 10.0f;
        // Mode 3 is seen here just in the frame where the fade out ends, since later frames return
        // in the switch.
        gem->work->mode = w->mode == 3 ? 5 : 4;
        if (gem->work->subMode == 3) gem->work->subMode = 1;
    }
}

// ---- The turntable ---------------------------------------------------------------------------

namespace {

// Idle waits for a switch, Changing clears the trains away, and Ready turns the table and sends
// out a shuttle.
constexpr std::uint8_t TableIdle = 0, TableChanging = 1, TableReady = 2;

std::int32_t TableLineAngle(const TaskWork* w, int line) { return w->rotation[line < 0 || line > 2 ? 1 : line]; }
float TableLineFactor(const TaskWork* w, int line) {
    return line == 0 ? w->scale.x : line == 1 ? w->scale.y : w->scale.z;
}

Task* TableShuttle(Task* task) {
    Task* head = task->child;
    // TrainInit counts too: a shuttle that has not had its first run would otherwise be missed,
    // and TableReady would make a second one.
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (!TaskIsDying(c) && c->work && (c->exec == TrainExec || c->exec == TrainInit)) return c;
    return nullptr;
}

void TableSound(Task* task, int volume) {
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(4, at, task, 0, volume);
}

void TableShuttleCreate(Task* task, int line) {
    TaskWork* w = task->work;
    Task* shuttle = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TrainInit, task);
    if (!shuttle || !shuttle->work) return;
    TableSound(task, 0);
    const std::int32_t turn[3] = {0, TableLineAngle(w, line), 0};
    const KwVector origin = {w->position.x, w->position.y, w->position.z};
    const KwVector nearEnd = GravickToWorld(origin, turn, {0.0f, 5.0f, -80.0f});
    const KwVector farEnd = GravickToWorld(origin, turn, {0.0f, 5.0f, 80.0f + 10.0f * TableLineFactor(w, line)});
    TaskWork* s = shuttle->work;
    s->position = {(nearEnd.x + farEnd.x) * 0.5f, (nearEnd.y + farEnd.y) * 0.5f, (nearEnd.z + farEnd.z) * 0.5f};
    s->rotation[0] = 0;
    s->rotation[1] = TableLineAngle(w, line);
    s->rotation[2] = 0xff;
    const float dx = farEnd.x - nearEnd.x, dy = farEnd.y - nearEnd.y, dz = farEnd.z - nearEnd.z;
    s->scale = {0.0f, 0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) / 100.0f - 1.0f};
    s->subMode = line == 1 ? 1 : 2;
}

void TerminalDisplay(Task* task) {
    const TaskWork* w = task->work;
    const TerminalRecord* r = TerminalRecordOf(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!r || !PlayerInSphere(&at, 2000.0f)) return;
    kwSetTextureList(GravickObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + 2.0f, w->position.z);
    kwRotateMatrixYOrCurrent(r->angle, nullptr);
    PointLightPick(&at, 88.79f);
    PointLightApplyMatrix(kwGetCurrentMatrix());
    kwDrawGcModel(&GravickModels().turntable.look.model);
    PointLightEnd();
    kwPopMatrixStack();
}

void TerminalDestruct(Task* task) {
    auto* r = static_cast<TerminalRecord*>(task->userData.pointer);
    if (!r) return;
    if (r->node.model) DynamicLandRemove(task, &r->node);
    MemFree(r, "o_gk_terminal", 1);
    task->userData.pointer = nullptr;
}

} // namespace

TerminalRecord* TerminalRecordOf(Task* task) {
    return task && task->exec == TerminalExec ? static_cast<TerminalRecord*>(task->userData.pointer) : nullptr;
}

void TerminalInit(Task* task) {
    TaskWork* w = task->work;
    auto* r = static_cast<TerminalRecord*>(MemCalloc(1, sizeof(TerminalRecord), "o_gk_terminal", 2));
    if (!r) return;
    task->userData.pointer = r;
    task->display = TerminalDisplay;
    task->exec = TerminalExec;
    task->destructor = TerminalDestruct;
    w->subMode = TableChanging;
    w->id = 1;
    r->angle = w->rotation[1];
    const std::int32_t angles[3] = {0, r->angle, 0};
    GravickLandAdd(&r->node, GravickModels().turntable.node, {w->position.x, w->position.y + 2.0f, w->position.z},
                   angles, 0x08000001u, 5.0f, task);
}

void TerminalExec(Task* task) {
    TaskWork* w = task->work;
    TerminalRecord* r = TerminalRecordOf(task);
    if (!r) return;
    Task* shuttle = TableShuttle(task);
    const int line = w->id;
    if (w->subMode == TableIdle) {
        // Once a one-way shuttle has faded out, or none exists, the line's own train (id = line +
        // 1) is woken from hidden or fading out.
        if (!shuttle || (shuttle->work->subMode == 2 && shuttle->work->mode == 3)) {
            Task* ghost = TrainFindById(line + 1);
            if (ghost && (ghost->work->mode == 1 || ghost->work->mode == 3)) ghost->work->mode = 2;
        }
        int chosen = -1;
        // With several switches down, the highest line wins.
        for (int l = 0; l < 3; ++l)
            if (l != line && (SwitchTable[l + 1] & 1)) chosen = l;
        if (chosen >= 0) {
            w->id = static_cast<std::uint8_t>(chosen);
            w->subMode = TableChanging;
        }
    } else if (w->subMode == TableChanging) {
        // Waits until trains 1 to 3 are hidden, then fades the shuttle and frees it in mode 3. The
        // table does not turn until both are done.
        bool running = false;
        for (int id = 1; id <= 3; ++id) {
            Task* t = TrainFindById(id);
            if (!t || t->work->mode == 3) continue;
            if (t->work->mode != 1) t->work->mode = 1;
            running = true;
        }
        if (!running) {
            if (!shuttle) {
                w->subMode = TableReady;
                TableSound(task, 80);
            } else if (shuttle->work->mode == 3) {
                TaskFree(shuttle);
                w->subMode = TableReady;
                TableSound(task, 50);
            } else {
                shuttle->work->mode = 1;
            }
        }
    } else if (w->subMode == TableReady) {
        if (shuttle) w->subMode = TableIdle;
        else if (SignedAngle(r->angle) == SignedAngle(TableLineAngle(w, w->id))) TableShuttleCreate(task, w->id);
    }
    // Marks the current line with 3 and the others with 2. This must follow the reading above, as
    // it clears bit 0 of the other lines; a press made outside TableIdle is therefore dropped.
    for (int l = 0; l < 3; ++l) SwitchTable[l + 1] = static_cast<std::uint8_t>((l == w->id ? 1u : 0u) | 2u);
    const std::int32_t oldAngle = r->angle;
    if (w->subMode != TableChanging) {
        // The signed difference turns the short way, by at most 0x111, 1.5 degrees, a frame; a
        // quarter turn takes 61 frames.
        const std::int32_t diff = SignedAngle(TableLineAngle(w, w->id) - r->angle);
        if (diff != 0) {
            r->angle += std::max(-0x111, std::min(0x111, diff));
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(3, at, task, 1, 50, 10);
        }
    }
    if (r->node.model) {
        const std::int32_t turn = SignedAngle(r->angle - oldAngle);
        if (CarryRecords* carry = CarryRecordsOf(task)) {
            for (int p = 0; p < 2; ++p) {
                CarryRecord& rec = carry->player[p];
                rec.rotationDelta[0] = rec.rotationDelta[2] = 0;
                rec.rotationDelta[1] = turn;
                rec.displacement = {0.0f, 0.0f, 0.0f};
                const TaskWork* pw = PlayerTaskWorks[p];
                if (!pw) continue;
                const std::int32_t by[3] = {0, turn, 0};
                const KwVector centre = {w->position.x, w->position.y, w->position.z};
                const KwVector rel = {pw->position.x - centre.x, pw->position.y - centre.y, pw->position.z - centre.z};
                const KwVector moved = GravickToWorld(centre, by, rel);
                rec.displacement = {moved.x - pw->position.x, moved.y - pw->position.y, moved.z - pw->position.z};
            }
        }
        r->node.angles[1] = r->angle;
        if (PlayerInSphere(&r->node.position, GravickLandRadius(r->node) + 5.0f)) w->flags |= 0x100;
        else w->flags &= static_cast<std::uint16_t>(~0x100u);
    }
}

// ---- Train gates -----------------------------------------------------------------------------

namespace {

// Makes one puff a frame while the nearest train's centre is closer than scale.z + 30. The puff
// starts at a random point of the gate's plane: scale.x 10 gives up to 20 to either side.
void TrainGateExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const KwVector gate = {w->position.x, w->position.y, w->position.z};
    KwVector engine{};
    if (!TrainFindNearest(&gate, &engine)) return;
    const float dx = engine.x - gate.x, dy = engine.y - gate.y, dz = engine.z - gate.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= w->scale.z + 30.0f) return;
    const std::int32_t turn[3] = {0, w->rotation[1], 0};
    const KwVector at = GravickToWorld(gate, turn, {(TrainRandom() - 0.5f) * (w->scale.x + 30.0f),
                                                    (TrainRandom() - 0.5f) * (w->scale.y + 30.0f), 0.0f});
    const KwVector v = GravickTurn(turn, {(TrainRandom() - 0.5f) * 0.3f, TrainRandom() - 0.5f, TrainRandom()});
    Particle* mist = SnowPtclCreateSmall(&at, &v, TrainRandom() * 3.0f + 6.0f);
    // The two draws below are separate: 40 percent take the first colour, half of the other 60 the
    // second, and the last 30 percent the third.
    if (!mist) return;
    // Mostly amber, then pink, the rest a pale white.
    if (TrainRandom() < 0.4f) mist->colour = TrainGateMistColours[0];
    else if (TrainRandom() < 0.5f) mist->colour = TrainGateMistColours[1];
    else mist->colour = TrainGateMistColours[2];
}

} // namespace

// Nothing is allocated, so the destructor is empty. The exec is also run at once, so a gate can
// puff in its first frame.
void TrainGateInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = TrainGateExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    TrainGateExec(task);
}
