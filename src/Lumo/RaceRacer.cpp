// The racing pets: the racer's exec over the garden pet, the hit reactions of
// the course's volumes, the water zones, the lanes, the movement steps by skill
// and stamina and the race behaviours from the start line to the podium; and
// the race ground test along the course's track.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwMatrix.h"

#include <cmath>

using namespace petmind;

namespace {

// What the race keeps per racer beside the pet's work.
struct RacerExtra {
    std::uint8_t mode;        // 0 until the first update
    std::uint16_t waterFlags; // 1 in the water, 4 below the water level
    // Set by the first stun and cleared only by the destructor, so a racer is stunned at most once
    // in its life.
    std::uint8_t stunned;
    // Height at which the pet lost the wall; ALR_BhvClimb ends the climb once it is more than 2.5
    // above it.
    float climbFrom;
};
RacerExtra Extras[8];

int SlotOf(Task* task) {
    for (int i = 0; i < 8; ++i)
        if (ALR_Slots[i].pet == task) return i;
    return -1;
}
RacerExtra* ExtraOf(Task* task) {
    const int slot = SlotOf(task);
    return slot >= 0 ? &Extras[slot] : nullptr;
}

std::int32_t Skill(Task* task, int skill) { return AL_SkillPointsForRace(task, skill); }
bool Sprinting(Task* task) {
    const PetWork* w = AL_PetWorkOf(task);
    return w && (w->flags & 0x100u);
}
// The clear is applied after the set, so a bit given in both ends up cleared.
void Flags(Task* task, std::uint32_t set, std::uint32_t clear) {
    if (PetWork* w = AL_PetWorkOf(task)) w->flags = (w->flags | set) & ~clear;
}
// The heading is a 16-bit angle where 65536 is a full turn. Forward is (sine, cosine) in x and z,
// so heading 0 faces +z.
float Sin(Task* task) { return kwGetSine(static_cast<Angle>(task->work->rotation[1] & 0xFFFF)); }
float Cos(Task* task) { return kwGetCosine(static_cast<Angle>(task->work->rotation[1] & 0xFFFF)); }

// Empty stamina wins over sprinting: the factor is 0.7 either way. Above zero the amount of
// stamina makes no difference.
float Factor(std::int32_t stamina, bool sprint, float boost) {
    if (stamina == 0) return 0.7f;
    return sprint ? boost : 1.0f;
}

// ---- Water zones ---------------------------------------------------------------------------------

struct WaterZone {
    float from, to, level;
};
struct CourseWater {
    int count;
    WaterZone zones[3];
};
// Indexed by course number. A count of 0 means a dry course, whatever the zones hold.
constexpr CourseWater Waters[RaceCourseCount] = {
    {1, {{20, 22, -47}}},
    {1, {{7, 11, -30}}},
    {0, {}},
    {0, {}},
    {2, {{3, 7.4f, -30}, {19.3f, 25, -47}}},
    {2, {{5, 27, -30}, {31, 38, -47}}},
    {0, {}},
    {1, {{5, 8, -30}}},
    {1, {{4, 8, 37.5f}}},
    {3, {{5.5f, 8, -30}, {26.7f, 30.5f, 37.5f}, {63.5f, 66, -47}}},
};

// ---- Lanes ---------------------------------------------------------------------------------------------

std::uint8_t LaneTaken[8];
// Must equal the number of marked entries in LaneTaken, since the random pick counts on that many
// lanes being gone.
std::int32_t LanesTaken = 0;

// ---- Tracks (race program data: the sample courses' edges) ------------------------------------------

struct TrackPoint {
    float left[3], right[3];
};
// BegSwm: a strip running toward -z below the start line, the water step at
// progress 20..22 and the goal beyond it.
constexpr float SwimZ[30] = {-200, -205, -210, -215, -220, -225, -230, -235, -240, -245,
                             -250, -255, -260, -265, -270, -275, -280, -285, -290, -295,
                             -305, -310, -315, -320, -325, -330, -335, -340, -345, -350};
constexpr float SwimY[30] = {-48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f,
                             -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f,
                             -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f, -48.8f};
struct Track {
    int count;
    // Upper limit for the point count of both makers, which do not check it. The run track already
    // uses all 40.
    TrackPoint points[40];
};
// The left edge lies on the +x side whichever way the track runs.
Track MakeStraight(float x, float halfWidth, const float* z, const float* y, int n) {
    Track t{};
    t.count = n;
    for (int i = 0; i < n; ++i) t.points[i] = {{x + halfWidth, y[i], z[i]}, {x - halfWidth, y[i], z[i]}};
    return t;
}
Track MakeFlat(float x, float halfWidth, float y, float z0, float step, int n) {
    Track t{};
    t.count = n;
    for (int i = 0; i < n; ++i) {
        const float z = z0 + step * static_cast<float>(i);
        t.points[i] = {{x + halfWidth, y, z}, {x - halfWidth, y, z}};
    }
    return t;
}
const Track SwimTrack = MakeStraight(285.0f, 22.0f, SwimZ, SwimY, 30);
// JwlIL: a flat strip toward -z with the puzzle's field and the pitfalls on it.
const Track IslandTrack = MakeFlat(465.0f, 32.0f, 35.0f, 400.0f, -5.0f, 36);
// BegRun and JwlRun (the neutral land's running course and the first course
// of the hero and dark lands) share their start line: a flat strip toward +z
// one step below it.
const Track RunTrack = MakeFlat(465.0f, 30.0f, -36.0f, -695.0f, 7.0f, 40);
// JwlFly, JwlPow and JwlLng start at the origin facing +z: a flat strip across
// the field there. It ends before progress 26, where JwlLng's raised pool
// would begin, so that no racer swims on dry ground.
const Track FieldTrack = MakeFlat(0.0f, 30.0f, 0.0f, -5.0f, 7.0f, 26);

// Courses without a track give null; the ground test then returns 0 and the nearest search -1.
const Track* TrackOf(std::uint32_t course) {
    switch (course) {
    case 0: return &SwimTrack;
    case 2:
    case 6: return &RunTrack;
    case 5:
    case 7:
    case 9: return &FieldTrack;
    case 8: return &IslandTrack;
    default: return nullptr;
    }
}

// Signed distance of p past the line from a to b (xz), positive on the side the
// track runs to.
float PastLine(const float* a, const float* b, const float* p, const float* forward) {
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    float nx = -dz, nz = dx;
    if (nx * forward[0] + nz * forward[2] < 0) nx = -nx, nz = -nz;
    const float len = std::sqrt(nx * nx + nz * nz);
    if (len <= 0.0f) return 0.0f;
    return ((p[0] - a[0]) * nx + (p[2] - a[2]) * nz) / len;
}

// ---- Reactions -----------------------------------------------------------------------------------------

void RunNow(Task* task) { AL_SetBehavior(task, ALR_BhvRun, -1); }

void Goal(Task* task) {
    AL_SetBehavior(task, ALR_BhvGoalRun, -1);
    ALR_RacerGoal(task);
    // With 0x40 cleared, AL_RaceTrackStep no longer lifts the pet to the track surface.
    Flags(task, 0x80u, 0x40u);
}

bool Hit(Task* task, int code) { return ColliFindHitByCode(task, code) != nullptr; }

// Turns the hits on the pet's collision into behaviour changes. The first chain depends on the
// behaviour at entry and takes one hit at most, so its order is the priority. The stun and the
// flag hits after it are tested in every behaviour.
void HitReactions(Task* task, RacerExtra* x) {
    PetWork* w = AL_PetWorkOf(task);
    // Repeated each frame, so on course 0 a 0x40 set by a finished climb lasts only until the next
    // call.
    if (ALR_CurrentCourse == 0) w->flags = (w->flags & ~0x40u) | 0x80u;
    const PetBehavior now = AL_CurrentBehavior(task);
    if (now == ALR_BhvRun || now == ALR_BhvTrip || now == ALR_BhvRunFed) {
        if (Hit(task, 163)) {
            // While 0x4000 is set, Turn does not steer the runner; clearing it gives steering
            // back.
            w->flags &= ~0x4000u;
            // The idle runs out by its limit in BehaviorStep and the fed run pushed behind it
            // follows. Skill 0 waits 300 frames, skill 1000 waits 240.
            AL_SetBehavior(task, AL_BehaviorIdle, ALR_EatLimit(Skill(task, 6)));
            AL_PushBehavior(task, ALR_BhvRunFed);
        } else if (Hit(task, 179)) {
            Flags(task, 0x80u, 0x40u);
            AL_SetBehavior(task, ALR_BhvFly, -1);
        } else if (Hit(task, 180)) {
            Flags(task, 0x80u, 0x40u);
            AL_SetBehavior(task, ALR_BhvJump, -1);
        } else if ((w->flags & 0x4000u) && Hit(task, 185)) {
            w->flags &= ~0x4000u;
        } else if (!(w->flags & 0x10000u) && Hit(task, 189)) {
            w->flags |= 0x10000u;
            ALR_PickFreeLane(task);
        } else if (Hit(task, 178)) {
            // An entry drawn without a tree gives none: the pet runs on.
            if (Task* tree = AL_RaceTreePick()) {
                w->scratch[4] = reinterpret_cast<std::intptr_t>(tree);
                AL_SetBehavior(task, AL_RaceWaitObject, -1);
            }
        } else if (Hit(task, 187)) {
            AL_SetBehavior(task, AL_BehaviorIdle, ALR_EatLimit(Skill(task, 6)));
            AL_PushBehavior(task, ALR_BhvRunFed);
        } else if (Hit(task, 184)) {
            Goal(task);
        }
    } else if (now == ALR_BhvFly) {
        if (Hit(task, 184)) Goal(task);
    } else if (now == ALR_BhvGoalRun) {
        if (Hit(task, 190)) {
            AL_SetBehavior(task, ALR_BhvToPodium, -1);
            Flags(task, 0x80u, 0x40u);
        }
    }
    // Comes after the chain, so a stun overrides a behaviour chosen above in the same frame. The
    // pet idles for 500 frames before the two pushed behaviours get their turn.
    if (!x->stunned && Hit(task, 162)) {
        x->stunned = 1;
        AL_SetBehavior(task, AL_BehaviorIdle, 500);
        AL_PushBehavior(task, AL_BehaviorPostureA);
        AL_PushBehavior(task, ALR_BhvRun);
    }
    // Tested in this order, so when several of these hits come in one frame the last one decides
    // the two bits.
    if (Hit(task, 191)) Flags(task, 0x40u, 0x80u);
    if (Hit(task, 192)) Flags(task, 0x80u, 0x40u);
    if (Hit(task, 193)) Flags(task, 0xC0u, 0);
}

// One frame of behaviour. Hits and water come first because both may switch the behaviour, and the
// one read afterwards is the one that runs. Nothing happens at all while flag 0x10 is clear.
void BehaviorStep(Task* task, RacerExtra* x) {
    PetWork* w = AL_PetWorkOf(task);
    if (!(w->flags & 0x10u)) return;
    HitReactions(task, x);
    if (ALR_RaceState() < RaceCeremonySetUp) ALR_RacerWaterCheck(task);
    // Every 200 frames there is a 30% chance of a new lane between 0.1 and 0.9 of the width, which
    // keeps the pet off the edges. A climbing pet keeps its lane.
    if (!(w->flags & 0x10000u) && AL_CurrentBehavior(task) != ALR_BhvClimb && w->frame % 200 == 0 &&
        PetRand() < 0.3f)
        w->laneFraction = PetRand() * 0.8f + 0.1f;
    PetMindBlock& m = w->mind;
    const PetBehavior behavior = AL_CurrentBehavior(task);
    int result = behavior ? behavior(task) : BehaviorDone;
    // Checked after the call, so it counts on the index the behaviour may just have changed. A
    // limit of 0 or below never runs out; a limit of 1 ends after this frame.
    if (m.index >= 0 && m.index < BehaviorSlots && m.limits[m.index] > 0 && --m.limits[m.index] == 0)
        result = BehaviorDone;
    // A racer whose queue is empty falls back to running, so it never stands without a behaviour.
    if (result == BehaviorDone && !AL_BehaviorNext(task)) RunNow(task);
}

void Turn(Task* task, Angle step) {
    if (!(AL_PetWorkOf(task)->flags & 0x4000u)) MoveTurnToTarget(task, step);
}

// The old speed is dropped because the climb moves the position directly and would otherwise add
// it on top.
void ClimbWithZeroVelocity(Task* task) {
    if (MoveWork* move = MoveWorkOf(task)) move->velocity = {0, 0, 0};
    AL_SetBehavior(task, ALR_BhvClimb, -1);
}

// Shared by the plain and the fed run. The fed run trips by its own chance, climbs walls of any
// slope and tires twice as fast. Each switch to another behaviour returns at once, so the rest of
// the frame cannot act on the old one.
int RunCommon(Task* task, bool fed) {
    PetMindBlock* m = Mind(task);
    PetWork* w = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    if (m->step == 0) {
        AL_ChooseRunMotion(task);
        AL_SetEye(task, -1, w->face.defaultEye);
        // Asks AL_RaceTrackStep to write the steering target. Without it the pet would turn toward
        // whatever target was left.
        w->flags |= 0x8000u;
        m->step = 1;
    }
    const std::int32_t s = Skill(task, 2);
    ++m->timer;
    // Rolled every 50 frames, not each frame. Body kind 3 can trip only in the fed run.
    if (m->timer % 50 == 0 && (fed || w->record[PetOff::BodyKind] != 3) && PetRand() < ALR_TripChance(s, fed)) {
        AL_SetBehavior(task, ALR_BhvTrip, -1);
        return BehaviorGoOn;
    }
    // Elements 3 to 5 of the wall plane are its normal, so a small element 4 means a steep wall. A
    // plain runner does not climb gentle slopes.
    if (move && (move->flags & 0x4800u) && (fed || move->wallPlane[4] < 0.3f)) {
        ClimbWithZeroVelocity(task);
        return BehaviorGoOn;
    }
    if (ALR_RacerWaterCheck(task)) return BehaviorGoOn;
    Turn(task, 0xA0);
    // In the air the velocity is left alone, so a pet that runs off an edge keeps its speed and
    // direction.
    if (OnGround(task)) {
        const float v = ALR_RunSpeed(s, ALR_Stamina(task), Sprinting(task));
        move->velocity.x = Sin(task) * v;
        move->velocity.z = Cos(task) * v;
        m->motionSpeed = 16.0f * HorizontalSpeed(task);
    }
    // Takes 20 stamina every 12 frames, or every 6 when fed: 1000 points last about 600 or 300
    // frames. The floor at 0 also keeps the unsigned field from wrapping.
    if (w->frame % (fed ? 6 : 12) == 0) {
        const std::int32_t now = std::max<std::int32_t>(0, ALR_Stamina(task) - 20);
        w->raceWords[0] = static_cast<std::uint32_t>(now);
    }
    return BehaviorGoOn;
}

} // namespace

// ---- Public steps ------------------------------------------------------------------------------------

float ALR_RunSpeed(std::int32_t s, std::int32_t stamina, bool sprint) {
    // Skill 0 gives 0.095 and skill 10000 gives 0.15; sprinting raises the latter to 0.195 and
    // empty stamina lowers it to 0.105.
    return (static_cast<float>(s) * 0.0001f * 0.055f + 0.095f) * Factor(stamina, sprint, 1.3f);
}
float ALR_FlySpeed(std::int32_t s, std::int32_t stamina, bool sprint) {
    return (static_cast<float>(s) * 0.0001f * 0.067f + 0.018f) * Factor(stamina, sprint, 1.2f);
}
float ALR_SwimSpeed(std::int32_t s, std::int32_t stamina, bool sprint) {
    return (static_cast<float>(s) * 0.0001f * 0.018f + 0.0027f) * Factor(stamina, sprint, 1.3f);
}
float ALR_ClimbSpeed(std::int32_t s, std::int32_t stamina, bool sprint) {
    return (static_cast<float>(s) * 0.0001f * 0.1f + 0.04f) * Factor(stamina, sprint, 1.3f);
}
float ALR_TripChance(std::int32_t s, bool fed) {
    // A plain runner of skill 150 or less never trips. Just above, the chance is at its highest,
    // near 0.0108 per roll, and falls to 0.001 at skill 10000.
    if (!fed && s <= 150) return 0.0f;
    return static_cast<float>(10000 - s) * (fed ? 0.0000008f : 0.000001f) + 0.001f;
}
int ALR_SwimMotion(std::int32_t s) { return s < 300 ? 142 : s < 2000 ? 148 : 145; }
// Above skill 5,000 the plain formula would turn negative (no limit at all).
std::int32_t ALR_EatLimit(std::int32_t skill) { return std::max<std::int32_t>(1, (15000 - 3 * skill) / 50); }

std::int32_t ALR_Stamina(Task* task) {
    const PetWork* w = AL_PetWorkOf(task);
    return w ? static_cast<std::int32_t>(w->raceWords[0]) : 0;
}
std::int32_t ALR_StaminaTarget(Task* task) {
    const PetWork* w = AL_PetWorkOf(task);
    return w ? static_cast<std::int32_t>(w->raceWords[1]) : 0;
}

// The zone bounds themselves are dry. Outside every zone the result is -100000, so low that no pet
// is below it; ALR_BhvSwim tests for this value.
float ALR_WaterLevel(std::uint32_t course, float progress) {
    if (course >= RaceCourseCount) return -100000.0f;
    const CourseWater& c = Waters[course];
    for (int i = 0; i < c.count; ++i)
        if (progress > c.zones[i].from && progress < c.zones[i].to) return c.zones[i].level;
    return -100000.0f;
}

// Returns 1 while the pet is below the water and switches it to swimming on entry, so callers must
// stop acting on their own behaviour. It also refreshes the water height that ALR_BhvSwim reads.
int ALR_RacerWaterCheck(Task* task) {
    PetWork* w = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    RacerExtra* x = ExtraOf(task);
    if (!w || !move || !x) return 0;
    move->waterHeight = ALR_WaterLevel(ALR_CurrentCourse, w->mind.raceProgress);
    // On course 0 the level is -47 and the track lies at -48.8, below -48.5, so a pet on the strip
    // is in the water. A swimmer held at the surface, 1.4 below the level, already counts as out.
    if (w->head.position.y >= move->waterHeight - 1.5f) {
        x->waterFlags &= ~0x5u;
        return 0;
    }
    // Bit 1 remembers the entry, so the sound and the switch happen once and not on every frame in
    // the water.
    if (!(x->waterFlags & 1u)) {
        x->waterFlags |= 1u;
        if (GardenCurrentArea == GardenNextArea) {
            const float at[3] = {w->head.position.x, w->head.position.y, w->head.position.z};
            SeRequestAt(0x1020, at, nullptr, 0, 0);
        }
        AL_SetBehavior(task, ALR_BhvSwim, -1);
    }
    x->waterFlags |= 4u;
    return 1;
}

void ALR_FreeLanesReset() {
    for (std::uint8_t& l : LaneTaken) l = 0;
    LanesTaken = 0;
}

// Draws n among the free lanes and walks to the n-th one. With lanes 1 and 3 taken and n = 2 it
// passes 0 and 2 and returns 4. When all eight are taken it returns 0 without marking anything, so
// lanes can then be shared.
std::int32_t ALR_TakeFreeLane() {
    if (LanesTaken >= 8) return 0;
    int n = static_cast<int>(PetRand() * (static_cast<float>(8 - LanesTaken) - 0.0001f));
    for (int lane = 0; lane < 8; ++lane) {
        if (LaneTaken[lane]) continue;
        if (n-- == 0) {
            LaneTaken[lane] = 1;
            ++LanesTaken;
            return lane;
        }
    }
    return 0;
}

void ALR_PickFreeLane(Task* task) {
    // Centre of one of eight equal strips: lane 3 gives 0.4375 of the width.
    if (PetWork* w = AL_PetWorkOf(task)) w->laneFraction = static_cast<float>(ALR_TakeFreeLane()) * 0.125f + 0.0625f;
}

// ---- The race ground test ------------------------------------------------------------------------------

int AL_RaceTrackNearest(const float point[3]) {
    const Track* t = TrackOf(ALR_CurrentCourse);
    if (!t || t->count < 2) return -1;
    int best = 0;
    float bestD = 1e30f;
    for (int i = 0; i < t->count - 1; ++i) {
        const TrackPoint& p = t->points[i];
        const float mx = (p.left[0] + p.right[0]) * 0.5f - point[0], my = (p.left[1] + p.right[1]) * 0.5f - point[1],
                    mz = (p.left[2] + p.right[2]) * 0.5f - point[2];
        float d = mx * mx + my * my + mz * mz;
        // Closer than about 0.16 counts as a direct hit, which no later point can beat.
        if (d < 0.025f) d = 0.0f;
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

// Finds the segment the pet is in and updates progress, ground contact and steering target from
// it. Returns 0 when there is no track or the pet is past its end, and then leaves all of these as
// they were.
int AL_RaceTrackStep(Task* task) {
    PetWork* w = AL_PetWorkOf(task);
    MoveWork* move = MoveWorkOf(task);
    const Track* t = TrackOf(ALR_CurrentCourse);
    if (!w || !move || !t || t->count < 2) return 0;
    const float p[3] = {w->head.position.x, w->head.position.y, w->head.position.z};
    const int from = std::clamp(static_cast<int>(w->mind.raceProgress), 0, t->count - 2);
    int seg = -1;
    // Starts one segment back so that a pet pushed backward is found. Only end lines are tested,
    // so progress falls by no more than one segment per call, while a fast pet can skip ahead by
    // several.
    for (int i = from > 0 ? from - 1 : 0; i < t->count - 1; ++i) {
        const TrackPoint &a = t->points[i], &b = t->points[i + 1];
        const float forward[3] = {b.left[0] - a.left[0], 0, b.left[2] - a.left[2]};
        if (PastLine(b.left, b.right, p, forward) <= 0.0f) {
            seg = i;
            break;
        }
    }
    if (seg < 0) return 0;
    const TrackPoint &a = t->points[seg], &b = t->points[seg + 1];
    const float forward[3] = {b.left[0] - a.left[0], 0, b.left[2] - a.left[2]};
    const float d0 = std::fabs(PastLine(a.left, a.right, p, forward)), d1 = std::fabs(PastLine(b.left, b.right, p, forward));
    // Share of the way between the two lines: 2 from the start and 3 from the end gives 0.4. The
    // sum is tested first to avoid dividing by zero.
    const float f = d0 + d1 > 0.0f ? std::clamp(d0 / (d0 + d1), 0.0f, 1.0f) : 0.0f;
    if (w->flags & 0x40u) {
        // The surface between the edges: the edges' heights along the segment.
        const float ya = (a.left[1] + a.right[1]) * 0.5f, yb = (b.left[1] + b.right[1]) * 0.5f;
        const float surface = ya + (yb - ya) * f;
        // Only a pet below the surface is lifted and marked as grounded. An upward velocity is
        // kept, so a jump is not cut off.
        if (w->head.position.y < surface) {
            move->flags |= MoveOnGround;
            if (move->velocity.y < 0.0f) move->velocity.y = 0.0f;
            w->head.position.y = surface;
        }
    }
    // Bit 0x1 tells whether this call changed the segment, so it has to be set before progress is
    // overwritten.
    if (seg != from) w->flags |= 0x1u;
    else w->flags &= ~0x1u;
    w->mind.raceProgress = static_cast<float>(seg) + f;
    if (w->flags & 0x8000u) {
        // A fixed lane steering to the segment's start would turn the pet
        // back along the course: every racer steers to the segment's end.
        const TrackPoint& edge = b;
        const float lane = w->laneFraction;
        // Lane 0 is the left edge and 1 the right. On the run track the edges are at x = 495 and
        // 435, so lane 0.0625 aims at 491.25.
        move->target = {edge.left[0] + (edge.right[0] - edge.left[0]) * lane,
                        edge.left[1] + (edge.right[1] - edge.left[1]) * lane,
                        edge.left[2] + (edge.right[2] - edge.left[2]) * lane};
    }
    return 1;
}

// ---- The racer's exec ------------------------------------------------------------------------------------

void ALR_RacerExecutor(Task* task) {
    PetWork* w = AL_PetWorkOf(task);
    RacerExtra* x = ExtraOf(task);
    if (!w || !x) return;
    // Stands before the run switch, so a racer has its start behaviour even while the switch is
    // off.
    if (x->mode == 0) {
        AL_SetBehavior(task, ALR_BhvStartIdle, -1);
        x->mode = 1;
    }
    if (!PetRunSwitch) return;
    BehaviorStep(task, x);
    if (w->flags & 0x4u) AL_MotionAdvance(task);
    AL_EmotionMarkUpdate(task, 0);
    AL_FaceExec(task);
    AL_ShapeExec(task);
    if (w->flags & 0x2u) MoveWorkStep(task);
    AL_LandStep(task);
    // Paces the stamina drain and the lane changes. It stands still while the run switch is off,
    // so neither goes on during that time.
    ++w->frame;
    if (w->flags & 0x8u) ColliRegister(task);
    else ColliResetHits(task);
    if (w->record[PetOff::BodyKind] == 3) AL_MinimalMotionAdvance(task);
}

void ALR_RacerDisplay(Task* task) { AL_LumoDisplay(task); }

void ALR_RacerDestructor(Task* task) {
    // Must come before the slots are emptied, because the entry is found through the slot.
    if (RacerExtra* x = ExtraOf(task)) *x = {};
    for (RaceSlot& s : ALR_Slots)
        if (s.pet == task) s.pet = nullptr;
    AL_LumoDestructor(task);
}

// ---- Behaviours ------------------------------------------------------------------------------------------

int ALR_BhvStartIdle(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        const float r = PetRand();
        if (r < 0.2f) AL_MotionRequest(task, 0);
        else if (r < 0.4f) {
            AL_MotionRequest(task, 27);
            AL_SetEye(task, -1, 2);
        } else if (r < 0.6f) AL_MotionRequest(task, 62);
        else if (r < 0.8f) AL_MotionRequest(task, 12);
        else AL_MotionRequest(task, 6);
        m->step = 1;
    }
    // A pet left waiting for more than 1200 frames changes posture.
    if (++m->timer > 1200) AL_SetBehavior(task, AL_BehaviorPostureA, -1);
    return BehaviorGoOn;
}

int ALR_BhvRun(Task* task) { return RunCommon(task, false); }
int ALR_BhvRunFed(Task* task) { return RunCommon(task, true); }

// Falls, lies and gets up in steps 0 to 3, then reports done so that the next queued behaviour or
// a plain run follows.
int ALR_BhvTrip(Task* task) {
    PetMindBlock* m = Mind(task);
    if (MoveWork* move = MoveWorkOf(task)) move->flags |= 4u;
    DampOnGround(task, 0.985f);
    switch (m->step) {
    case 0:
        AL_MotionRequestOver(task, 159, 15);
        m->step = 1;
        [[fallthrough]];
    case 1:
        if (++m->timer > 70) {
            AL_SetEye(task, -1, 1);
            AL_SetEmotionMark(task, 5, 240);
            m->timer = 0;
            m->step = 2;
        }
        break;
    case 2:
        // Sprinting counts double, so the pet lies for 51 frames instead of 101.
        m->timer += Sprinting(task) ? 2 : 1;
        if (m->timer > 100) {
            AL_MotionRequestOver(task, 160, 15);
            m->step = 3;
        }
        break;
    default:
        if (AL_MotionEnded(task)) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}

int ALR_BhvSwim(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    PetWork* w = AL_PetWorkOf(task);
    if (!move) return BehaviorDone;
    const std::int32_t s = Skill(task, 0);
    if (m->step == 0) {
        // Softens the plunge: only 40% of the falling speed goes into the water.
        move->velocity.y *= 0.4f;
        AL_MotionRequest(task, ALR_SwimMotion(s));
        Flags(task, 0x80u, 0x40u);
        m->step = 1;
    }
    const float v = ALR_SwimSpeed(s, ALR_Stamina(task), Sprinting(task));
    // Offsets gravity and adds drag. Forward speed settles where the drag equals the thrust:
    // 0.0027 / 0.06 = 0.045 for skill 0 without sprint.
    move->acceleration.y = -move->gravity - 0.05f * move->velocity.y;
    move->acceleration.x = Sin(task) * v - 0.06f * move->velocity.x;
    move->acceleration.z = Cos(task) * v - 0.06f * move->velocity.z;
    const float swimHeight = move->waterHeight - 1.4f;
    // Past the zone there is no water: the swimmer runs on rather than being
    // put at the height of the missing water far below the course.
    if (move->waterHeight <= -99999.0f) {
        AL_SetBehavior(task, ALR_BhvRun, -1);
        return BehaviorGoOn;
    }
    if (!(move->flags & 0x4800u)) {
        // Above the swim height the pet either stands on ground and runs on, or is put back to the
        // surface. Below it, it rises 0.05 per frame without overshooting.
        if (w->head.position.y > swimHeight) {
            if (OnGround(task)) {
                AL_SetBehavior(task, ALR_BhvRun, -1);
                return BehaviorGoOn;
            }
            w->head.position.y = swimHeight;
        } else {
            w->head.position.y = std::min(swimHeight, w->head.position.y + 0.05f);
        }
    } else {
        ClimbWithZeroVelocity(task);
        return BehaviorGoOn;
    }
    MoveTurnToTarget(task, 0x100);
    return BehaviorGoOn;
}

int ALR_BhvFly(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 130);
        move->velocity.y = 0.2f;
        m->step = 1;
    }
    MoveTurnToTarget(task, 0x100);
    // The timer counts only grounded frames, so the first one, which may still be the take-off,
    // does not end the flight. In water the check has already switched to swimming.
    if (!ALR_RacerWaterCheck(task) && OnGround(task) && m->timer++ > 0) {
        AL_SetBehavior(task, ALR_BhvRun, -1);
        return BehaviorGoOn;
    }
    if (move->flags & 0x4800u) {
        ClimbWithZeroVelocity(task);
        return BehaviorGoOn;
    }
    const std::int32_t s = Skill(task, 1);
    const float v = ALR_FlySpeed(s, ALR_Stamina(task), Sprinting(task));
    // The last term is a steady sink, from 0.015 at skill 0 down to 0.01 at skill 10000, so better
    // flyers stay up longer.
    move->acceleration.y =
        -move->gravity - 0.05f * move->velocity.y - (static_cast<float>(10000 - s) * 0.0001f * 0.005f + 0.01f);
    move->acceleration.x = Sin(task) * v - 0.1f * move->velocity.x;
    move->acceleration.z = Cos(task) * v - 0.1f * move->velocity.z;
    Mind(task)->motionSpeed = 1.6f;
    return BehaviorGoOn;
}

int ALR_BhvJump(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    if (!move) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 130);
        move->velocity.x *= 1.9f;
        move->velocity.z *= 1.9f;
        move->velocity.y = 0.38f;
        m->step = 1;
    } else {
        if (OnGround(task)) {
            AL_SetBehavior(task, ALR_BhvRun, -1);
            return BehaviorGoOn;
        }
        if (move->flags & 0x4000u) {
            ClimbWithZeroVelocity(task);
            return BehaviorGoOn;
        }
    }
    // Takes back three quarters of gravity, which makes the jump long and flat.
    move->acceleration.y = -0.75f * move->gravity;
    return BehaviorGoOn;
}

// Step 1 climbs while the wall is touched, step 2 carries the pet over the top. Both move the
// position directly by the climb speed at the end, in addition to what step 2 adds.
int ALR_BhvClimb(Task* task) {
    PetMindBlock* m = Mind(task);
    MoveWork* move = MoveWorkOf(task);
    PetWork* w = AL_PetWorkOf(task);
    RacerExtra* x = ExtraOf(task);
    if (!move || !x) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, 155);
        // Keeps the track test from lifting the pet to the track surface during the climb; the
        // ends of the climb set the bit again.
        w->flags &= ~0x40u;
        m->step = 1;
    }
    if (m->step == 1) {
        if (move->flags & 0x4000u) {
            const Angle away = static_cast<Angle>(
                static_cast<std::int32_t>(std::atan2(move->wallPlane[3], move->wallPlane[5]) * (65536.0f / 6.2831853f)));
            // The wall's normal points away from it, so half a turn is added to face the wall. A
            // normal along +z gives angle 0 and a target of 0x8000, approached by 0x100 per frame.
            task->work->rotation[1] = StepAngleToward(static_cast<Angle>(away + 0x8000), 0x100,
                                                      static_cast<Angle>(task->work->rotation[1] & 0xFFFF));
            m->timer = 0;
            // Cleared so that the next frame shows whether the wall is still touched. Three frames
            // without contact count as having passed the edge.
            move->flags &= ~0x4800u;
        } else if (++m->timer > 2) {
            x->climbFrom = w->head.position.y;
            m->timer = 0;
            m->step = 2;
        }
    } else {
        ++m->timer;
        w->head.position.x += Sin(task) * 0.1f;
        w->head.position.y += 0.05f;
        w->head.position.z += Cos(task) * 0.1f;
        if (m->timer > 3 && OnGround(task)) {
            Flags(task, 0x40u, 0x80u);
            AL_SetBehavior(task, ALR_BhvRun, -1);
            return BehaviorGoOn;
        }
        if (move->flags & 0x4800u) m->step = 1;
        // Ends a climb that finds no ground: after 25 frames, or 2.5 above the point where the
        // wall was lost, the pet runs on anyway.
        if (m->timer > 25 || w->head.position.y - x->climbFrom > 2.5f) {
            Flags(task, 0x40u, 0x80u);
            AL_SetBehavior(task, ALR_BhvRun, -1);
            return BehaviorGoOn;
        }
    }
    const float v = ALR_ClimbSpeed(Skill(task, 3), ALR_Stamina(task), Sprinting(task));
    move->velocity.x *= 0.95f;
    move->velocity.z *= 0.95f;
    w->head.position.x += Sin(task) * 1.1f * v;
    w->head.position.y += v;
    w->head.position.z += Cos(task) * 1.1f * v;
    move->acceleration.y = -move->gravity;
    m->motionSpeed = 15.0f * v;
    return BehaviorGoOn;
}

// Runs at a fixed 0.045, whatever the skill or stamina, and never ends by itself: hit 190 in
// HitReactions moves the pet on.
int ALR_BhvGoalRun(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 100);
        Flags(task, 0x80u, 0x40u);
        m->step = 1;
    }
    if (OnGround(task)) {
        MoveWork* move = MoveWorkOf(task);
        move->velocity.x = Sin(task) * 0.045f;
        move->velocity.z = Cos(task) * 0.045f;
    }
    return BehaviorGoOn;
}

// Lasts a single frame: it clears 0x40, so the track test leaves the pet's height alone, and hands
// over to the cheer.
int ALR_BhvToPodium(Task* task) {
    Flags(task, 0x80u, 0x40u);
    AL_SetBehavior(task, ALR_BhvPodiumCheer, -1);
    return BehaviorGoOn;
}

int ALR_BhvPodiumCheer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 492);
        m->step = 1;
    }
    return BehaviorGoOn;
}

int ALR_BhvPodiumStand(Task* task) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_MotionRequest(task, 574);
        Flags(task, 0x80u, 0x40u);
        m->step = 1;
    }
    return BehaviorGoOn;
}
