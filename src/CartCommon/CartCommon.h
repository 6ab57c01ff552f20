#pragma once
// What the kart race shares with the tools that build its data: the course's
// part records and path, the order lists of the five courses, the kart
// parameter table, the CPU tuning, the race clock and the rank order. Plain
// records and pure rules only: the race's tasks live in src/Cart.
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataRecords.h"

#include <cstdint>

struct KwObject;
struct KwTexList;
struct KwSprite;

// ---- Course parts -------------------------------------------------------------------------

// Where a poster stands on a part, and one row of the data library's
// part-kind table "CartCourseModels": the library's own records (DataRecords.h).
using CoursePosterPlacement = DataCoursePoster;
using CoursePartKind = DataCoursePartKind;
inline constexpr int CoursePartKindCount = 72;
// Tunnel parts (the engine and the ambience echo in them).
inline bool CourseKindIsTunnel(int kind) { return kind >= 50 && kind <= 71; }
// Parts that never collide (open drops).
inline bool CourseKindNoCollision(int kind) { return kind >= 25 && kind <= 27; }

// The sample turns' radius (program data of the part paths).
inline constexpr float CourseTurnRadius = 2000.0f;

// A path point: four lanes of {x, z}, lane 0 first.
struct CoursePathPoint {
    float lane[4][2];
};
static_assert(sizeof(CoursePathPoint) == 32);

// A kind's stretch of path (program data), in part axes.
struct CoursePartPath {
    const CoursePathPoint* points;
    std::int32_t count;
};
CoursePartPath CoursePartPathOf(int kind);

// The built course.
struct CoursePart {
    std::int32_t kind;
    KwVector position;
    KwObject* model;
    KwObject* collision;
    Angle yaw;
    std::uint32_t extra;
    std::int32_t posters[4]; // 0 none, 1..4 poster picture 0..3
};
inline constexpr int CoursePartMax = 512;
inline constexpr int CoursePointMax = 4096;
struct Course {
    CoursePart parts[CoursePartMax];
    std::int32_t partCount;
    CoursePathPoint points[CoursePointMax];
    std::int16_t pointPart[CoursePointMax];
    std::int32_t pointCount;
    float lowest; // the fall line
};

// The order list of a course variant (0..4; program data); null for others.
const std::int8_t* CourseOrderList(int variant, int* length);
// Copies a list into the 512-byte buffer (pre-filled with 0xFF) and counts it up
// to the first 0xFF. A kind beyond the part table ends the list there (one
// diagnostic), so a bad byte never indexes past the table.
int CourseOrderLoad(const std::int8_t* list, int length, std::int8_t out[CoursePartMax]);
// Lays the parts and the path. `table` holds CoursePartKindCount rows (null rows
// give parts without models). 0 on success.
int CourseBuild(Course* course, const std::int8_t* order, int count, const CoursePartKind* table, int variant);
// A point of the part's axes in the world: turned by yaw, moved by the origin.
KwVector CourseTurn(const KwVector& local, Angle yaw);
// Whether part i must collide while karts stand on the parts given.
bool CoursePartCollidable(int part, int partCount, bool story, const int* kartParts, int kartCount);

// ---- Karts --------------------------------------------------------------------------------

struct KartParams {
    float accel, brake, coast, topSpeed, gravity, driftGain, driftSpeed, speedLimit;
};
inline constexpr int KartKindCount = 9;
extern const KartParams KartParamsDefault[KartKindCount];
extern const KartParams KartParamsExtra[6]; // kinds 2..7
// Kart kind by player character 0..7.
int KartKindOfCharacter(int character);

// The CPU karts' tuning (module-wide, kept between races).
struct CpuTuningRecord {
    float factor, rankWeight, trailingBonus;
};
extern CpuTuningRecord CpuTuning;
void CpuTuningSet(int variant);
// The course follower's top speed.
float CpuTopSpeed(int rank, int laps, int slot);

// ---- Race ---------------------------------------------------------------------------------

struct RaceClock {
    std::int8_t minutes, seconds, hundredths;
};
// The clock of a frame count; held at 99:59.99 (the minutes byte would wrap).
RaceClock RaceClockOf(std::int32_t frames);
// out = a - b, borrowing through hundredths and seconds.
RaceClock ClockDiff(const RaceClock& a, const RaceClock& b);
// Orders indices by score, ascending, with the shell sort the rank uses: equal
// scores are never exchanged. `scores` is sorted in place.
void RankSort(std::int32_t* scores, int count, std::int32_t* order);
// The rank score of a kart: laps, point and how far it has come toward the next.
std::int32_t RankScore(int laps, int point, const CoursePathPoint& here, const CoursePathPoint& next, float x, float z);
// Whether a move from `from` to `to` crossed the line of a path point (lane 0 to
// lane 3, extended well beyond both).
bool KartLineCrossed(const CoursePathPoint& point, const KwVector& from, const KwVector& to);
