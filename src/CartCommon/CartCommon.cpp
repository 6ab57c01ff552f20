// The kart race's shared records and rules: part paths, order lists, course
// building, the collision window, the parameter tables, the CPU tuning, the
// race clock, the rank order and the line crossing.
#include "src/CartCommon/CartCommon.h"

#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lanes of a straight part: x -60, -20, 20, 60 across the way (the karts start
// at x 30 and -50).
constexpr float CourseLaneX[4] = {-60.0f, -20.0f, 20.0f, 60.0f};

constexpr CoursePathPoint StraightPoint(float z) {
    return {{{CourseLaneX[0], z}, {CourseLaneX[1], z}, {CourseLaneX[2], z}, {CourseLaneX[3], z}}};
}

// A straight of 200 (kinds 0 and the tunnel 50), a short straight of 100 (kind 2).
constexpr CoursePathPoint StraightPath[2] = {StraightPoint(0.0f), StraightPoint(-100.0f)};
// One point is enough for a part of 100, since the points of a straight also lie 100 apart.
constexpr CoursePathPoint ShortPath[1] = {StraightPoint(0.0f)};

// A turn of 22.5 degrees about a centre 2,000 to the side of the middle line:
// at the entry line and half-way. Left turns (kind 1) turn about (-2000, 0),
// right turns (kind 3) about (2000, 0). Four make a corner.
constexpr float TurnPointCos[2] = {1.0f, 0.98078528f};
// The sine and cosine of 11.25 degrees, half of the part's 22.5.
constexpr float TurnPointSin[2] = {0.0f, 0.19509032f};
// Each lane gets its own radius about the turn's centre. Lane 0 (x -60) has 1,940 in a left turn
// and 2,060 in a right one. At the entry both give x -60 again, so the lanes join those of a
// straight without a step.
constexpr CoursePathPoint TurnPoint(int at, bool left) {
    CoursePathPoint p{};
    for (int l = 0; l < 4; ++l) {
        const float r = left ? CourseTurnRadius + CourseLaneX[l] : CourseTurnRadius - CourseLaneX[l];
        p.lane[l][0] = left ? -CourseTurnRadius + r * TurnPointCos[at] : CourseTurnRadius - r * TurnPointCos[at];
        p.lane[l][1] = -r * TurnPointSin[at];
    }
    return p;
}
constexpr CoursePathPoint LeftPath[2] = {TurnPoint(0, true), TurnPoint(1, true)};
constexpr CoursePathPoint RightPath[2] = {TurnPoint(0, false), TurnPoint(1, false)};

// Order lists (program data). Kinds: 0 straight, 1 left turn, 2 short straight,
// 3 right turn, 50 tunnel.
// `tail` straights of the first side move to the end of the list.
std::vector<std::int8_t> LoopList(const int sides[4], int tunnelSide, int shortSide, int tail = 0) {
    std::vector<std::int8_t> list;
    // Each side is its straights, then two short parts if it is the chosen side, then four left
    // turns. A side number of -1 matches no side and so adds nothing.
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < sides[s]; ++i)
            list.push_back(static_cast<std::int8_t>(s == tunnelSide && i >= 6 && i < 12 ? 50 : 0));
        if (s == shortSide) {
            list.push_back(2);
            list.push_back(2);
        }
        for (int i = 0; i < 4; ++i) list.push_back(1);
    }
    // The first side's last straights close the loop.
    if (tail > 0) list.erase(list.begin(), list.begin() + tail);
    // As many straights are added as were erased, so the length stays the same: 27 + 3 * 26
    // straights, 2 short parts and 16 turns make 123 with or without the tail.
    for (int i = 0; i < tail; ++i) list.push_back(0);
    return list;
}
// A block is 16 straights and 4 turns, so 13 blocks and a tail of 61 give 321 parts. Blocks 1, 4,
// 7 and so on carry six tunnel parts in the middle, and the corners alternate, right for even
// blocks and left for odd ones.
std::vector<std::int8_t> StoryList(int blocks, int tail) {
    std::vector<std::int8_t> list;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i) list.push_back(static_cast<std::int8_t>(b % 3 == 1 && i >= 6 && i < 12 ? 50 : 0));
        for (int i = 0; i < 4; ++i) list.push_back(static_cast<std::int8_t>(b % 2 ? 1 : 3));
    }
    for (int i = 0; i < tail; ++i) list.push_back(0);
    return list;
}
// The lists are built on the first call and never changed afterwards, so the data pointer handed
// out by CourseOrderList stays valid. The index is not checked here; the caller must have limited
// it to 0..4.
const std::vector<std::int8_t>& OrderList(int variant) {
    static const int mini1[4] = {18, 18, 18, 18};
    static const int mini2[4] = {24, 24, 24, 24};
    static const int mini3[4] = {27, 26, 26, 26};
    static const std::vector<std::int8_t> lists[5] = {
        StoryList(13, 61),       // 321
        StoryList(15, 69),       // 369
        LoopList(mini1, 1, -1),  // 88
        LoopList(mini2, 2, -1),  // 112
        LoopList(mini3, 1, 2, 1), // 123 (its last part lies at yaw 1)
    };
    return lists[variant];
}

} // namespace

// A kind without a path gives a count of 0, and CourseBuild then lays the part without any path
// points.
CoursePartPath CoursePartPathOf(int kind) {
    switch (kind) {
    case 0:
    case 50: return {StraightPath, 2};
    case 1: return {LeftPath, 2};
    case 2: return {ShortPath, 1};
    case 3: return {RightPath, 2};
    default: return {nullptr, 0};
    }
}

const std::int8_t* CourseOrderList(int variant, int* length) {
    if (variant < 0 || variant > 4) {
        if (length) *length = 0;
        return nullptr;
    }
    const std::vector<std::int8_t>& list = OrderList(variant);
    if (length) *length = static_cast<int>(list.size());
    return list.data();
}

int CourseOrderLoad(const std::int8_t* list, int length, std::int8_t out[CoursePartMax]) {
    // As signed bytes 0xFF reads as -1, which ends the list wherever the copy stops. A full list
    // of 512 has no such end, so the loop below tests the count before it reads the byte.
    std::memset(out, 0xFF, CoursePartMax);
    if (!list || length <= 0) return 0;
    if (length > CoursePartMax) length = CoursePartMax;
    std::memcpy(out, list, static_cast<std::size_t>(length));
    int count = 0;
    while (count < CoursePartMax && out[count] != -1) {
        // The list 0, 1, 99 returns 2 and reports part 2. The bad byte stays in the buffer, so
        // callers must go by the returned count.
        if (out[count] < 0 || out[count] >= CoursePartKindCount) {
            RuntimeDiagnostic("Kart course: part %d has kind %d, beyond the part table; the course ends there.\n",
                              count, out[count]);
            break;
        }
        ++count;
    }
    return count;
}

KwVector CourseTurn(const KwVector& local, Angle yaw) {
    // The graphics library's y rotation: +z toward +x.
    const float c = kwGetCosine(yaw), s = kwGetSine(yaw);
    // Forward along a part is -z, and a positive yaw turns it to the left: at a quarter turn the
    // local point (0, 0, -100) becomes (-100, 0, 0).
    return {local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

// Lays each part at the exit of the one before it, so the parts must be built in order. The random
// poster draws happen on the way, which makes the posters depend on the state of GameRand. The
// order must hold at least `count` entries.
int CourseBuild(Course* course, const std::int8_t* order, int count, const CoursePartKind* table, int variant) {
    if (!course) return -1;
    if (count < 0) count = 0;
    if (count > CoursePartMax) count = CoursePartMax;
    course->lowest = 100000.0f;
    course->pointCount = 0;
    course->partCount = count;
    // All 512 parts are cleared, not just those in use, because the loop below writes a poster
    // only when one is drawn and would otherwise leave those of an earlier course.
    for (CoursePart& part : course->parts) std::memset(part.posters, 0, sizeof part.posters);
    for (int i = 0; i < count; ++i) {
        const int kind = order[i];
        const CoursePartKind* row = table && kind >= 0 && kind < CoursePartKindCount ? &table[kind] : nullptr;
        CoursePart& part = course->parts[i];
        // The last 20 parts never get posters.
        if (row && i < count - 20) {
            for (int j = 0; j < 4; ++j) {
                // One number is drawn for every one of the four places, even those beyond the
                // row's posterCount, and a second one only when a poster is put up. Changing this
                // shifts all later random numbers.
                const int r = GameRand();
                if (j < row->posterCount && static_cast<float>(r) / 32768.0f > 0.5f)
                    part.posters[j] = static_cast<int>(static_cast<float>(GameRand()) / 32768.0f * 4.0f + 1.0f);
            }
        }
        if (i == 0) {
            part.position = {0.0f, 0.0f, 0.0f};
            part.yaw = 0;
        } else {
            const CoursePart& prev = course->parts[i - 1];
            const CoursePartKind* prevRow =
                table && prev.kind >= 0 && prev.kind < CoursePartKindCount ? &table[prev.kind] : nullptr;
            // The exit is in the previous part's own axes, so it is turned by that part's yaw
            // before being added. Without a table row the part lands on the same spot with the
            // same heading.
            const KwVector exit = prevRow ? CourseTurn(prevRow->exit, prev.yaw) : KwVector{0.0f, 0.0f, 0.0f};
            part.position = {prev.position.x + exit.x, prev.position.y + exit.y, prev.position.z + exit.z};
            part.yaw = prev.yaw + (prevRow ? prevRow->turn : 0);
            // Replaces the yaw summed up from the turns before it; 122 is the last index of the
            // 123 parts.
            if (variant == 4 && i == 122) part.yaw = 1;
            // The first part, at height 0, does not count here. An empty course keeps the starting
            // value of 100,000.
            if (part.position.y < course->lowest) course->lowest = part.position.y;
        }
        const CoursePartPath path = CoursePartPathOf(kind);
        // With at most two points to a part, 512 parts need 1,024 points, well within the limit.
        for (int k = 0; k < path.count && course->pointCount < CoursePointMax; ++k) {
            CoursePathPoint& out = course->points[course->pointCount];
            for (int l = 0; l < 4; ++l) {
                const KwVector w = CourseTurn({path.points[k].lane[l][0], 0.0f, path.points[k].lane[l][1]}, part.yaw);
                out.lane[l][0] = w.x + part.position.x;
                out.lane[l][1] = w.z + part.position.z;
            }
            course->pointPart[course->pointCount++] = static_cast<std::int16_t>(i);
        }
        part.model = row ? row->model : nullptr;
        part.extra = row ? row->extra : 0;
        part.collision = row ? row->collision : nullptr;
        // The next round reads this kind to find the exit, so it must be stored before the loop
        // goes on.
        part.kind = kind;
    }
    // A course of one part has no parts above the first: its own height is the line.
    if (count == 1) course->lowest = course->parts[0].position.y;
    return 0;
}

// The window reaches 10 parts behind a kart and 4 ahead: a kart on part 40 keeps 30 to 44 solid.
// The first five and the last four parts always collide, and in the story the last 30 do.
bool CoursePartCollidable(int part, int partCount, bool story, const int* kartParts, int kartCount) {
    if (story && part >= partCount - 30) return true;
    if (part < 5 || part > partCount - 5) return true;
    for (int k = 0; k < kartCount; ++k)
        if (part >= kartParts[k] - 10 && part <= kartParts[k] + 4) return true;
    return false;
}

const KartParams KartParamsDefault[KartKindCount] = {
    {0.07f, -0.07f, -0.05f, 10.0f, 0.4f, 1.05f, 7.0f, 15.0f},   {0.07f, -0.08f, -0.06f, 12.0f, 0.2f, 1.05f, 7.0f, 15.0f},
    {0.06f, -0.05f, -0.02f, 14.0f, 0.25f, 1.05f, 7.0f, 16.0f},  {0.07f, -0.07f, -0.03f, 13.0f, 0.3f, 1.05f, 7.0f, 16.0f},
    {0.12f, -0.08f, -0.04f, 12.0f, 0.2f, 1.05f, 7.0f, 15.5f},   {0.055f, -0.08f, -0.05f, 13.5f, 0.4f, 1.05f, 7.0f, 16.0f},
    {0.06f, -0.05f, -0.02f, 14.0f, 0.25f, 1.05f, 7.0f, 16.0f},  {0.12f, -0.08f, -0.04f, 12.0f, 0.2f, 1.05f, 7.0f, 15.5f},
    {0.07f, -0.07f, -0.03f, 12.0f, 0.3f, 1.05f, 7.0f, 15.0f},
};
const KartParams KartParamsExtra[6] = {
    {0.07f, -0.02f, -0.01f, 16.0f, 0.25f, 1.05f, 8.0f, 16.0f},  {0.15f, -0.03f, -0.02f, 13.0f, 0.25f, 1.05f, 7.0f, 16.0f},
    {0.07f, -0.03f, -0.02f, 14.0f, 0.15f, 1.05f, 7.0f, 16.0f},  {0.055f, -0.08f, -0.05f, 15.5f, 0.7f, 1.05f, 7.0f, 16.0f},
    {0.03f, -0.03f, -0.02f, 20.0f, 0.25f, 1.05f, 7.0f, 20.0f},  {0.085f, -0.08f, -0.05f, 15.5f, 0.3f, 1.05f, 7.0f, 16.0f},
};

// An unknown character gets kind 2, the same as character 0. The kinds given here all lie in 2..7,
// so they have a row in both parameter tables.
int KartKindOfCharacter(int character) {
    static constexpr int kinds[8] = {2, 6, 4, 5, 3, 7, 4, 5};
    return character >= 0 && character < 8 ? kinds[character] : 2;
}

CpuTuningRecord CpuTuning = {0.8f, 0.3f, 0.1f};

// Variants 2 and 3 set the factor alone, so the trailing bonus of 0.2 from variant 4 stays in
// force in the races after it.
void CpuTuningSet(int variant) {
    switch (variant) {
    case 2: CpuTuning.factor = 0.98f; break;
    case 3: CpuTuning.factor = 0.93f; break;
    case 4:
        CpuTuning.factor = 0.9f;
        CpuTuning.trailingBonus = 0.2f;
        break;
    default: break; // the story courses keep what they find
    }
}

// A higher rank number makes the kart faster, and each lap done slows it. With the starting
// tuning, rank 0, lap 0 and slot 1 give (0.4 + 2 + 10) * 0.8 = 9.92; rank 3 adds 0.1 + 0.9 inside
// the bracket and gives 10.72.
float CpuTopSpeed(int rank, int laps, int slot) {
    const float b = rank > 1 ? 1.0f : 0.0f;
    return (b * CpuTuning.trailingBonus + static_cast<float>(rank) * CpuTuning.rankWeight +
            static_cast<float>(2 - laps) * 0.2f + static_cast<float>(5 - slot) * 0.5f + 10.0f) *
           CpuTuning.factor;
}

RaceClock RaceClockOf(std::int32_t frames) {
    if (frames < 0) frames = 0;
    // 100 minutes would not fit the display, and past 127 the minutes byte wraps.
    if (frames >= 100 * 3600) return {99, 59, 99};
    // At 60 frames a second, 3,725 frames give 1 minute, 2 seconds and 5 * 100 / 60 = 8
    // hundredths, rounded down.
    return {static_cast<std::int8_t>(frames / 3600), static_cast<std::int8_t>((frames / 60) % 60),
            static_cast<std::int8_t>((frames % 60) * 100 / 60)};
}

// 1:02.08 minus 0:58.50 has -42 hundredths, which borrow to 58, then -57 seconds, which borrow to
// 3, leaving 0:03.58. If b is the later time the minutes end below zero and the result is 0:00.00.
RaceClock ClockDiff(const RaceClock& a, const RaceClock& b) {
    int h = a.hundredths - b.hundredths, s = a.seconds - b.seconds, m = a.minutes - b.minutes;
    if (h < 0) {
        h += 100;
        --s;
    }
    if (s < 0) {
        s += 60;
        --m;
    }
    if (m < 0) m = h = s = 0;
    return {static_cast<std::int8_t>(m), static_cast<std::int8_t>(s), static_cast<std::int8_t>(h)};
}

// Every exchange of scores is mirrored in `order`, which starts as 0, 1, 2 and so on. Scores 30,
// 10, 20 leave the order 1, 2, 0, so the best RankScore comes last.
void RankSort(std::int32_t* scores, int count, std::int32_t* order) {
    for (int i = 0; i < count; ++i) order[i] = i;
    for (int g = count / 2; g > 0; g /= 2) {
        for (int i = 0; i <= count - g - 1; ++i) {
            for (int j = i; j >= 0 && scores[j + g] < scores[j]; j -= g) {
                std::swap(scores[j], scores[j + g]);
                std::swap(order[j], order[j + g]);
            }
        }
    }
}

// Laps, point and percentage are packed so that a larger field always outweighs the smaller ones:
// lap 1, point 25, half-way gives 11,025,050. Points must stay below 1,000 or they run into the
// laps; the longest order list, 369 parts, makes at most 738. Progress is measured along lane 1.
std::int32_t RankScore(int laps, int point, const CoursePathPoint& here, const CoursePathPoint& next, float x, float z) {
    const float sx = next.lane[1][0] - here.lane[1][0], sz = next.lane[1][1] - here.lane[1][1];
    const float s = std::sqrt(sx * sx + sz * sz);
    const float dx = next.lane[1][0] - x, dz = next.lane[1][1] - z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Two points on one spot give no measure of the way between them.
    float f = s > 0.0f ? 100.0f - d * 100.0f / s : 0.0f;
    // A kart farther from the next point than the points are apart would count negative and borrow
    // from the point number.
    if (f < 0.0f) f = 0.0f;
    return ((laps + 10) * 1000 + point) * 1000 + static_cast<std::int32_t>(f);
}

bool KartLineCrossed(const CoursePathPoint& point, const KwVector& from, const KwVector& to) {
    if (from.x == to.x && from.z == to.z) return false;
    const float lx = point.lane[3][0] - point.lane[0][0], lz = point.lane[3][1] - point.lane[0][1];
    // The line becomes a standing triangle, three line lengths longer at each end. With lanes at
    // -60 and 60 its base runs from -420 to 420 at height -20. At height 0, where the move is
    // tested, it still spans about -347 to 353.
    const KwVector e0 = {point.lane[0][0] - 3.0f * lx, -20.0f, point.lane[0][1] - 3.0f * lz};
    const KwVector e3 = {point.lane[3][0] + 3.0f * lx, -20.0f, point.lane[3][1] + 3.0f * lz};
    const KwVector top = {point.lane[2][0], 100.0f, point.lane[2][1]};
    // The plane of the three points; the move at height 0 meets it.
    const KwVector u = {e3.x - e0.x, e3.y - e0.y, e3.z - e0.z}, v = {top.x - e0.x, top.y - e0.y, top.z - e0.z};
    const KwVector n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const KwVector a = {to.x, 0.0f, to.z}, b = {from.x, 0.0f, from.z};
    // The ray starts at the new position and points back to the old one, so t is 0 at `to` and 1
    // at `from`.
    const KwVector dir = {b.x - a.x, 0.0f, b.z - a.z};
    const float denom = n.x * dir.x + n.z * dir.z;
    // The move runs parallel to the plane and never meets it; dividing would fail.
    if (denom == 0.0f) return false;
    const float t = (n.x * (e0.x - a.x) + n.y * (e0.y - a.y) + n.z * (e0.z - a.z)) / denom;
    const KwVector hit = {a.x + dir.x * t, 0.0f, a.z + dir.z * t};
    // The point found may lie anywhere on the endless line of the move, so the answer rests on
    // MoveSegmentHit.
    return MoveSegmentHit({a, dir}, hit, {e0, e3, top}) != 0;
}
