// Camera collision with the land.
#include "src/Camera/CameraCollision.h"
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraInternal.h"
#include "src/main_gc/GameMemory.h"

#include <cmath>

namespace {

// Keeps the camera out of land by casting from last update's view to the wished position. A cast
// first fills the shared query and gathers nearby land; a sweep then copies the triangles it
// touches into the shared log and shifts the end point off them, while the nearest-hit cast reads
// the hit lists directly and only reports. Since query and log are shared, each cast overwrites
// what the one before left there. The log must be allocated before sweeping, or sweeps find
// nothing.
CameraPolygonLogRecord* CamColliLog = nullptr;
int CamColliLogCount = 0;
LandSphereQuery CamColliQuery;

bool CamColliNear(float a, float b) { return std::fabs(a - b) < 0.2f; }

// Prepares the query; false when the segment is too long to test.
bool CamColliPrepare(CameraCast* cast) {
    cast->delta = VecSub(cast->end, cast->start);
    cast->lastPolygon = -1;
    // Set before the length check, so a segment refused as too long still yields its own end
    // point, with no hits reported.
    cast->result = cast->end;
    if (VecLengthSq(cast->delta) > CameraLongestQuerySq) return false;
    CamColliQuery = LandSphereQuery{};
    CamColliQuery.radius = 10.0f;
    CamColliQuery.centre = cast->start;
    CamColliQuery.movement = cast->delta;
    CamColliQuery.up = {0.0f, 1.0f, 0.0f};
    LandPolygonsGather(&CamColliQuery);
    return true;
}

void CamColliLogHits(const CameraCast* cast, bool all) {
    // Reset even when there is no log, so the resolve step never works on hits from an earlier
    // sweep.
    CamColliLogCount = 0;
    if (!CamColliLog) return;
    const LandCandidate* list = LandCandidateList();
    const int n = LandCandidateCount();
    for (int i = 0; i < n && list; ++i) {
        if (list[i].flags & cast->ignoreMask) continue;
        *LandSphereTestOrigin() = {0.0f, 0.0f, 0.0f};
        if (!LandModelSphereHit(list[i].root, &CamColliQuery, 1)) continue;
        const LandSphereHit* hits = LandSphereHitList();
        const LandHitTriangle* tris = LandSphereTriangleList();
        for (int h = 0; h < CamColliQuery.hitCount && hits && tris; ++h) {
            // The allocated room must be at least this limit, as nothing else bounds the writes.
            if (CamColliLogCount >= CameraSweepLogMax) return;
            if (!all && hits[h].startHeight < 0.0f) continue;
            // The hit lists are fetched again after each model's test, so hits are copied here to
            // gather those of several models.
            CamColliLog[CamColliLogCount++] = {hits[h], tris[h]};
        }
    }
}

// Makes up to three corrections, because moving off one triangle can bring the point against
// another. Each pass takes the triangle met closest to the start and skips the one just handled.
// The return value is also the number of valid entries in passNormals.
int CamColliResolve(CameraCast* cast) {
    int passes = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const KwVector f = cast->start;
        const KwVector e = cast->result;
        const KwVector ePrime = VecAdd(e, VecScale(VecUnit(VecSub(e, f)), cast->radius));
        const KwVector seg = VecSub(ePrime, f);
        int best = -1;
        float bestDist = 0.0f;
        for (int i = 0; i < CamColliLogCount; ++i) {
            if (i == cast->lastPolygon) continue;
            const LandHitTriangle& t = CamColliLog[i].triangle;
            const KwVector n = VecUnit(CamColliLog[i].hit.normal);
            KwVector cut;
            bool candidate = false;
            if (CamIntersectLinePlane(f, ePrime, t.a, n, &cut) &&
                CameraPointInPolygon(t.a, t.b, t.c, cut, f, seg)) {
                candidate = true;
            } else {
                // The extended path misses the triangle, but the end point may still be closer
                // than the radius to its plane or behind it; the foot of the perpendicular is then
                // tested instead.
                const float d = VecDot(VecSub(e, t.a), n);
                if (d < cast->radius) {
                    cut = VecSub(e, VecScale(n, d));
                    candidate = CameraPointInPolygon(t.a, t.b, t.c, cut, f, seg);
                }
            }
            if (!candidate) continue;
            const float dist = VecLength(VecSub(cut, f));
            if (best < 0 || dist < bestDist) {
                best = i;
                bestDist = dist;
            }
        }
        if (best < 0) {
            cast->lastPolygon = -1;
            break;
        }
        const LandHitTriangle& t = CamColliLog[best].triangle;
        const KwVector n = VecUnit(CamColliLog[best].hit.normal);
        // Puts the point exactly one radius in front of the plane. With radius 3 and the point 1
        // in front, d is -2 and it moves 2 outward; from 2 behind, d is -5 and it moves 5.
        const float d = VecDot(VecSub(e, t.a), n) - cast->radius;
        cast->result = VecSub(e, VecScale(n, d));
        cast->passNormals[pass] = n;
        cast->lastPolygon = best;
        ++passes;
    }
    return passes;
}

int CamColliSweep(CameraCast* cast, bool all) {
    if (!CamColliPrepare(cast)) return 0;
    CamColliLogHits(cast, all);
    return CamColliResolve(cast);
}

} // namespace

void CameraCollisionLogAlloc() {
    if (!CamColliLog)
        CamColliLog = static_cast<CameraPolygonLogRecord*>(
            MemAlloc(sizeof(CameraPolygonLogRecord) * CameraPolygonLogRoom, "newCameraCollision", 57));
    CamColliLogCount = 0;
}

// Clearing the pointer lets a later alloc run again and makes sweeps in between log nothing.
void CameraCollisionLogFree() {
    if (CamColliLog) MemFree(CamColliLog, "newCameraCollision", 64);
    CamColliLog = nullptr;
    CamColliLogCount = 0;
}

int CameraPolygonLogCount() { return CamColliLogCount; }
const CameraPolygonLogRecord* CameraPolygonLog() { return CamColliLog; }

bool CameraPointInPolygon(const KwVector& a, const KwVector& b, const KwVector& c, const KwVector& p,
                          const KwVector& f, const KwVector& e) {
    const KwVector half = VecScale(e, 0.5f);
    // The segment starts at f and e is its vector, not its end. The point must lie in the ball
    // having the segment as diameter: for f at 0 and e (10, 0, 0), x = 11 is 6 from the centre and
    // fails against 5.
    if (VecLengthSq(VecSub(p, VecAdd(f, half))) > VecLengthSq(half)) return false;
    // Projection: 0 (z, y), 1 (x, z), 2 (x, y).
    int proj;
    // The test runs in two dimensions, so an axis along which the triangle is nearly flat is the
    // one to drop; otherwise it would collapse to a line.
    if (CamColliNear(a.x, b.x) && CamColliNear(b.x, c.x)) {
        proj = 0;
    } else if (CamColliNear(a.y, b.y) && CamColliNear(b.y, c.y)) {
        proj = 1;
    } else if (CamColliNear(a.z, b.z) && CamColliNear(b.z, c.z)) {
        proj = 2;
    } else {
        auto xz = [](const KwVector& u, const KwVector& v) { return CamColliNear(u.x, v.x) && CamColliNear(u.z, v.z); };
        auto xy = [](const KwVector& u, const KwVector& v) { return CamColliNear(u.x, v.x) && CamColliNear(u.y, v.y); };
        // An edge that is vertical in y shrinks to a point when seen from above, so one of the two
        // side views is chosen.
        if (xz(a, b) || xz(a, c) || xz(b, c)) {
            if (xy(a, b) || xy(a, c)) proj = 0;
            else if (!CamColliNear(b.x, c.x)) proj = 2;
            else if (CamColliNear(b.y, c.y)) proj = 0;
            else proj = 2;
        } else {
            proj = 1;
            auto slope = [](const KwVector& u, const KwVector& v) {
                const float du = v.x - u.x;
                return du != 0.0f ? (v.z - u.z) / du : 1e30f;
            };
            const float s1 = slope(a, b), s2 = slope(c, a), s3 = slope(b, c);
            // Three equal slopes mean the triangle is edge-on from above, as with (0, 0), (1, 1),
            // (2, 2) in x and z, so the (x, y) view is used.
            if (std::fabs(s1 - s2) < 0.01f && std::fabs(s2 - s3) < 0.01f && std::fabs(s1 - s3) < 0.01f) proj = 2;
        }
    }
    auto uv = [proj](const KwVector& v, float* u, float* w) {
        if (proj == 0) { *u = v.z; *w = v.y; }
        else if (proj == 1) { *u = v.x; *w = v.z; }
        else { *u = v.x; *w = v.y; }
    };
    float pu, pv;
    uv(p, &pu, &pv);
    const KwVector* edges[3][2] = {{&a, &b}, {&c, &a}, {&b, &c}};
    float values[2];
    int found = 0;
    for (int i = 0; i < 3 && found < 2; ++i) {
        float u0, v0, u1, v1;
        uv(*edges[i][0], &u0, &v0);
        uv(*edges[i][1], &u1, &v1);
        if (u1 < u0) {
            std::swap(u0, u1);
            std::swap(v0, v1);
        }
        // The half-open range gives a shared corner to one edge where two meet end to end, and it
        // drops edges with u0 equal to u1, which would divide by zero below.
        if (!(u0 <= pu && pu < u1)) continue;
        const float k = (v1 - v0) / (u1 - u0);
        values[found++] = v0 + k * (pu - u0);
    }
    if (found < 2) return false;
    const float first = values[0], second = values[1];
    // The point must lie between the two edges at its own u. For (0, 0), (4, 0), (0, 4) and point
    // (1, 1) the edges give 0 and 3, so 1 is inside. The lower bound counts as inside, the upper
    // does not.
    return second <= first ? (second <= pv && pv < first) : (first <= pv && pv < second);
}

void CameraCollide() {
    const int p = CameraCurrentScreen;
    CameraBlock& b = CameraBlocks[p];
    // Must come before the area rows, which can set the lock again for this update.
    CameraRotationLock[p] = 0;
    CameraCollisionAreas(CameraSetTable(0), p);
    CameraCollisionAreas(CameraSetTable(p + 1), p);
    b.cast.start = b.view.pos;
    // Read after the area rows have run, so the sweep tests the position they pushed out rather
    // than the mode's first wish.
    b.cast.end = CameraWorking.pos;
    b.cast.ignoreMask = 0x802002u;
    b.cast.radius = 3.0f;
    const int pushed = CameraSweep(&b.cast);
    // The position may have moved while angles and distance did not, so calc goes to 0, the case
    // that the adjust filter treats as position plus target.
    CameraWorking.calc = 0;
    if (pushed) CameraWorking.pos = b.cast.result;
}

int CameraSweep(CameraCast* cast) { return CamColliSweep(cast, false); }
int CameraSweepAll(CameraCast* cast) { return CamColliSweep(cast, true); }

int CameraCastNearest(CameraCast* cast) {
    if (!CamColliPrepare(cast)) return 0;
    const LandCandidate* list = LandCandidateList();
    const int n = LandCandidateCount();
    const KwVector f = cast->start;
    const KwVector seg = cast->delta;
    float bestOverall = 10000.0f;
    bool reported = false;
    for (int i = 0; i < n && list; ++i) {
        if (list[i].flags & cast->ignoreMask) continue;
        *LandSphereTestOrigin() = {0.0f, 0.0f, 0.0f};
        if (!LandModelSphereHit(list[i].root, &CamColliQuery, 0)) continue;
        const LandSphereHit* hits = LandSphereHitList();
        const LandHitTriangle* tris = LandSphereTriangleList();
        // A model without an accepted hit stands in with the end point. On a segment of 50, a hit
        // at 20 wins whether that model comes before or after.
        KwVector point = cast->end;
        float bestSq = 1000000.0f;
        const LandSphereHit* chosen = nullptr;
        for (int h = 0; h < CamColliQuery.hitCount && hits && tris; ++h) {
            if (hits[h].startHeight < 0.0f) continue;
            const LandHitTriangle& t = tris[h];
            const KwVector tn = VecCross(VecSub(t.b, t.a), VecSub(t.c, t.a));
            KwVector cut;
            if (!CamIntersectLinePlane(cast->start, cast->end, t.a, tn, &cut)) continue;
            if (!CameraPointInPolygon(t.a, t.b, t.c, cut, f, seg)) continue;
            const float d2 = VecLengthSq(VecSub(cut, f));
            if (d2 < bestSq) {
                bestSq = d2;
                point = cut;
                chosen = &hits[h];
            }
        }
        const float d = VecLength(VecSub(point, f));
        if (d < bestOverall) {
            bestOverall = d;
            cast->result = point;
            // The chosen hit points into the current model's list, so its values are copied before
            // the next model is tested. Callers should read them only after a return of 1.
            if (chosen) {
                cast->hitAngles[0] = chosen->angleX;
                cast->hitAngles[1] = 0;
                cast->hitAngles[2] = chosen->angleZ;
                cast->hitNormal = chosen->normal;
                cast->hitLandFlags = list[i].flags;
                reported = true;
            } else {
                reported = false;
            }
        }
    }
    return reported ? 1 : 0;
}

int CameraViewBlocked(const KwVector& point, int player) {
    KwVector head;
    const TaskWork* w = CamPlayer(player);
    if (!w || !CameraPlayerHead(player, &head)) return 0;
    // Facing: the player's yaw turned into a forward vector (x = cos, z = -sin).
    const std::int32_t yaw = w->rotation[1];
    // Starts the cast one unit behind the head, against the facing direction.
    head.x -= CamCos(yaw);
    head.z += CamSin(yaw);
    CameraCast cast{};
    cast.start = head;
    cast.end = point;
    // Lacks the 0x800000 bit that CameraCollide ignores, so land with that flag can block the view
    // though it does not stop the camera.
    cast.ignoreMask = 0x2002u;
    cast.radius = 0.0f;
    return CameraCastNearest(&cast);
}
