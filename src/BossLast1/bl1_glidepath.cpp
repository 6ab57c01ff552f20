// The glide path the boss lays out for the player to ride: copies of one or
// four path headers turned to the boss's heading, each run by a path task
// with a tube along it, linked so that freeing the first frees the chain one
// task a frame; and the platforms the glide end and the back spit stand on.
#include "src/BossLast1/BossLast1Fight.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <cmath>
#include <cstring>

Task* BL1GlideFirst = nullptr;
PathData* BL1GlideRider = nullptr;

namespace {

constexpr const char* GlideSource = "BossLast1\\bl1_glidepath";

void Finish(PathPoint1* p, int n) {
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : i;
        const int k = i + 1 < n ? i : i - 1;
        const float dx = p[j].x - p[k].x, dy = p[j].y - p[k].y, dz = p[j].z - p[k].z;
        const float h = std::sqrt(dx * dx + dz * dz);
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A point's two angles are those of the rail's up: square to the
        // rail, in the upright plane through it (a rider stands upright on
        // it, whichever way it runs).
        KwVector up = {0.0f, 1.0f, 0.0f};
        if (h > 0.0f && l > 0.0f) up = {-dx * dy / (h * l), h / l, -dz * dy / (h * l)};
        Angle z = 0, x = 0;
        VectorToAnglesZX(up.x, up.y, up.z, &z, &x);
        p[i].angleX = static_cast<std::int16_t>(x);
        p[i].angleY = static_cast<std::int16_t>(z);
        p[i].length = i + 1 < n ? l : 0.0f;
    }
}

float Total(const PathPoint1* p, int n) {
    float t = 0.0f;
    for (int i = 0; i < n; ++i) t += p[i].length;
    return t;
}

// The tables of the program: glides of 19 points sweeping round the boss
// from the rim up to above its weak point (table 1 the other way round), and four
// short climbs from the back platform.
struct GlideStore {
    PathPoint1 glide[2][19]{};
    PathPoint1 back[4][5]{};
    PathData headers[6]{};
    const PathData* tables[3][5]{};
    GlideStore() {
        for (int m = 0; m < 2; ++m) {
            for (int i = 0; i < 19; ++i) {
                const float t = static_cast<float>(i) / 18.0f;
                // A quarter-turn sweep from the boss's side (a quarter turn from
                // its front) up to just above its weak point, which stands at a
                // quarter turn the other way in the path's frame, 40 out.
                const float a = m ? 1.5707963f * t : 3.1415927f - 1.5707963f * t;
                const float r = 300.0f - 240.0f * t;
                glide[m][i] = {0, 0, 0.0f, std::sin(a) * r, 12.0f + 238.0f * t, -std::cos(a) * r};
            }
            Finish(glide[m], 19);
            // The glide is a rail: the lead lands on it and grinds along it.
            headers[m] = {1, 19, Total(glide[m], 19), glide[m], PathCtrlOrientedUp};
            tables[m][0] = &headers[m];
        }
        for (int h = 0; h < 4; ++h) {
            for (int i = 0; i < 5; ++i) {
                const float t = static_cast<float>(i) / 4.0f;
                const float a = static_cast<float>(h) * 1.5708f + t * 1.2f;
                back[h][i] = {0, 0, 0.0f, std::sin(a) * (240.0f - 60.0f * t), 20.0f + 90.0f * t,
                              std::cos(a) * (240.0f - 60.0f * t)};
            }
            Finish(back[h], 5);
            headers[2 + h] = {1, 5, Total(back[h], 5), back[h], PathCtrlOrientedUp};
            tables[2][h] = &headers[2 + h];
        }
    }
};

GlideStore& Store() {
    static GlideStore store;
    return store;
}

// The end's disc hangs under the rail: a rider grinds over it untouched.
const CollisionShape GlideEndShape = {0, ColliFormCylinder, 0x77, 0x00, 0, {0.0f, -20.0f, 0.0f}, 30.0f, 5.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape BackPlatformShape = {0, ColliFormCylinder, 0x77, 0x00, ColliShapeAbsolute, {0.0f, 100.0f, 0.0f}, 60.0f, 5.0f, 0.0f, 0, 0, 0, 0};

PathData* Copy(const PathData* header, std::int32_t angle) {
    if (!header || header->pointCount <= 0 || PathKind(header) != 1 || !header->points) return nullptr;
    auto* copy = static_cast<PathData*>(MemCalloc(1, sizeof(PathData), GlideSource, 120));
    if (!copy) return nullptr;
    const int n = header->pointCount;
    auto* points = static_cast<PathPoint1*>(MemCalloc(static_cast<std::size_t>(n), sizeof(PathPoint1), GlideSource, 124));
    if (!points) {
        MemFree(copy, GlideSource, 126);
        return nullptr;
    }
    std::memcpy(points, header->points, sizeof(PathPoint1) * static_cast<std::size_t>(n));
    const float c = kwGetCosine(angle), s = kwGetSine(angle);
    for (int i = 0; i < n; ++i) {
        const float x = points[i].x, z = points[i].z;
        points[i].x = c * x + s * z + BL1ArenaCentre.x;
        points[i].z = c * z - s * x + BL1ArenaCentre.z;
    }
    Finish(points, n);
    *copy = *header;
    copy->points = points;
    copy->totalLength = Total(points, n);
    return copy;
}

void FreeCopy(PathData* copy) {
    if (!copy) return;
    MemFree(const_cast<void*>(copy->points), GlideSource, 140);
    MemFree(copy, GlideSource, 141);
}

BL1GlideLink* LinkOf(Task* t) { return t ? reinterpret_cast<BL1GlideLink*>(t->velocityWork) : nullptr; }

void GlideEndDestroy(Task*) {}

// The chain goes one task a frame: a task whose predecessor went waits for
// its own next turn before it goes, whatever the order of the level's list.
void GlideEndNextTurn(Task* t) { t->exec = TaskFree; }

} // namespace

const PathData* const* BL1GlideTable(int which) {
    if (which < 0 || which > 2) return nullptr;
    return Store().tables[which];
}

Task* BL1GlidePathCreate(const PathData* const* table, int count, std::int32_t angle) {
    if (BL1GlideFirst || !table) return nullptr;
    Task* previous = nullptr;
    for (int i = 0; i < count && table[i]; ++i) {
        PathData* copy = Copy(table[i], angle);
        Task* t = copy ? PathCtrlCreate(copy->control) : nullptr;
        auto* link = t ? static_cast<BL1GlideLink*>(MemCalloc(1, sizeof(BL1GlideLink), GlideSource, 170)) : nullptr;
        if (!copy || !t || !link) {
            if (t) TaskFree(t);
            FreeCopy(copy);
            continue;
        }
        PathCtrlWorkOf(t)->path = copy;
        link->copy = copy;
        t->velocityWork = reinterpret_cast<VelocityWork*>(link);
        t->destructor = BL1GlidePathDestroy;
        t->name = "BL1GlidePath";
        BL1TubeEmitterCreate(t, copy);
        if (!previous) {
            BL1GlideFirst = t;
            BL1GlideRider = copy;
        } else {
            LinkOf(previous)->next = t;
        }
        previous = t;
    }
    if (BL1GlideFirst && (table == BL1GlideTable(0) || table == BL1GlideTable(1))) {
        // The glide's end stands at its fourth point: a table of fewer points
        // has no end to stand there.
        if (BL1GlideRider->pointCount >= 4) {
            const auto* p = static_cast<const PathPoint1*>(BL1GlideRider->points);
            Task* end = TaskCreateChild(TaskWithWork, BL1PlatformExec, BL1GlideFirst);
            if (end && end->work) {
                end->name = "BL1GlideEnd";
                end->work->position = {p[3].x, p[3].y, p[3].z};
                end->destructor = GlideEndDestroy;
                ColliInit(end, &GlideEndShape, 1, 3);
            }
        } else {
            RuntimeDiagnostic("BL1GlidePathCreate: the glide has no fourth point; no end platform.\n");
        }
    }
    return BL1GlideFirst;
}

void BL1GlidePathDestroy(Task* t) {
    BL1GlideLink* link = LinkOf(t);
    if (link && link->next) {
        link->next->exec = GlideEndNextTurn;
    } else {
        if (PlayerTaskWorks[0]) PlayerTaskWorks[0]->flags &= static_cast<std::uint16_t>(~0x2000u);
        BL1GlideFirst = nullptr;
        BL1GlideRider = nullptr;
    }
    if (link) {
        if (PathCtrlWork* c = PathCtrlWorkOf(t); c && c->path == link->copy) c->path = nullptr;
        FreeCopy(link->copy);
        *link = BL1GlideLink{};
        MemFree(link, GlideSource, 230);
    }
    t->velocityWork = nullptr;
    if (BL1GlideFirst == t) BL1GlideFirst = nullptr;
}

int BL1GlideCarries() {
    for (Task* t = BL1GlideFirst; t; t = LinkOf(t) ? LinkOf(t)->next : nullptr) {
        const PathCtrlWork* c = PathCtrlWorkOf(t);
        if (c && (c->players & 1) && PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & 0x2000u)) return 1;
    }
    return 0;
}

void BL1PlatformExec(Task* t) {
    if (!BL1Frozen()) ColliRegister(t);
}

Task* BL1BackPlatformCreate(Task* boss) {
    if (!boss) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, BL1PlatformExec, boss);
    if (!t || !t->work) return nullptr;
    t->name = "BL1BackPlatform";
    t->destructor = GlideEndDestroy;
    t->work->position = {BL1ArenaCentre.x, BL1ArenaCentre.y, BL1ArenaCentre.z};
    ColliInit(t, &BackPlatformShape, 1, 3);
    return t;
}

Task* BL1BreathRingCreate(Task* boss) {
    if (!boss) return nullptr;
    // A ring of breath round the body: eight puffs outward from point 6.
    for (int i = 0; i < 8; ++i) {
        const Angle a = static_cast<Angle>(i * 0x2000);
        const KwVector d = {kwGetSine(a), 0.0f, kwGetCosine(a)};
        BL1BreathEmitLight(&d, &BL1BodyPoints[6], 60.0f);
    }
    return boss;
}
