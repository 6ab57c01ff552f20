// Vector and geometry helpers of the utility layer.
#include "src/Kwutil/KwGeometry.h"
#include "graphics/kw/KwVectorMath.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"

#include <cmath>
#include <cstring>

namespace {

// Supplies vector, line, plane, box and rounding arithmetic, a capsule against box test, and
// wrappers over the matrix stack. The geometric functions work only on their arguments, and the
// small local helpers carry most of their arithmetic. The matrix functions change or read the
// library's current matrix, many of them taking a null pointer to mean that matrix. One scratch
// matrix is shared by its accessor and the subtraction that works on it, so its contents last
// between calls.
KwVector kwGeoSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KwVector kwGeoAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KwVector kwGeoScale(const KwVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
KwVector kwGeoCross(const KwVector& a, const KwVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float kwGeoLength(const KwVector& a) { return std::sqrt(VecDot(a, a)); }
// |a . b| / (|a| |b|)
float kwGeoAbsCos(const KwVector& a, const KwVector& b) {
    // A zero vector gives 0/0, a NaN that fails every comparison, so callers then find the pair
    // neither parallel nor perpendicular.
    return std::fabs(VecDot(a, b)) / (kwGeoLength(a) * kwGeoLength(b));
}
// Every component of a within 0.025 of b.
bool kwGeoSameDirection(const KwVector& a, const KwVector& b) {
    // Meant for unit vectors. A NaN component makes the result false, which the capsule test
    // relies on for zero-length directions.
    return std::fabs(a.x - b.x) <= 0.025f && std::fabs(a.y - b.y) <= 0.025f && std::fabs(a.z - b.z) <= 0.025f;
}

KwMatrix kwGeoScratch = {};

} // namespace

// ---- Vectors ---------------------------------------------------------------------

void kwNormalizeVector(KwVector* v) {
    // A zero vector is left as it is, since it has no direction to scale.
    if (!v) return;
    const float length = kwGeoLength(*v);
    if (length > 0.0f) *v = kwGeoScale(*v, 1.0f / length);
}

float kwGetVectorLength(const KwVector* v) {
    if (!v) return 0.0f;
    const float s = VecDot(*v, *v);
    return s > 0.0f ? std::sqrt(s) : 0.0f;
}

float kwGetVectorLengthSquared(const KwVector* v) { return v ? VecDot(*v, *v) : 0.0f; }

float kwGetDotProduct(const KwVector* a, const KwVector* b) { return VecDot(*a, *b); }

// The product is held in a local first, so output may be a or b. The return value is the product's
// length: (1,0,0) and (0,2,0) give (0,0,2) and 2.
float kwGetCrossProduct(const KwVector* a, KwVector* output, const KwVector* b) {
    const KwVector c = kwGeoCross(*a, *b);
    if (output) *output = c;
    return kwGeoLength(c);
}

float kwGetPointDistance(const KwVector* a, const KwVector* b) {
    const KwVector d = kwGeoSub(*a, *b);
    const float s = VecDot(d, d);
    // Points closer than the touch distance count as coincident and return exactly 0.
    if (s < kKwTouchDistanceSquared) return 0.0f;
    return std::sqrt(s);
}

// The cubic's four weights sum to 1: t = 0 gives p[0], t = 1 gives p[3], and t = 0.5 weighs them
// 0.125, 0.375, 0.375, 0.125. Values of t outside 0 to 1 are not clamped and extrapolate.
void kwGetBezierPoint(const KwVector* p, float t, KwVector* output) {
    if (!p || !output) return;
    const float u = 1.0f - t;
    const float w0 = u * u * u;
    const float w1 = 3.0f * t * u * u;
    const float w2 = 3.0f * t * t * u;
    const float w3 = t * t * t;
    *output = {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
               w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y,
               w0 * p[0].z + w1 * p[1].z + w2 * p[2].z + w3 * p[3].z};
}

// The result is not normalized: its length is twice the triangle's area, and swapping two points
// reverses it.
void kwGetTriangleNormal(const KwVector* p, KwVector* output) {
    if (!p || !output) return;
    *output = kwGeoCross(kwGeoSub(p[1], p[0]), kwGeoSub(p[2], p[0]));
}

float kwGetPointLineDistance(const KwLine* line, const KwVector* p, KwVector* nearest) {
    const KwVector& d = line->direction;
    // Dividing by d . d lets the direction have any nonzero length, and t is not clamped, so the
    // line is endless. With point (0,0,0), direction (2,0,0) and p (3,4,0), t is 6/4 = 1.5,
    // nearest is (3,0,0) and the distance 4.
    const float t = VecDot(kwGeoSub(*p, line->point), d) / VecDot(d, d);
    const KwVector n = kwGeoAdd(line->point, kwGeoScale(d, t));
    if (nearest) *nearest = n;
    const KwVector off = kwGeoSub(*p, n);
    const float s = VecDot(off, off);
    if (s < kKwTouchDistanceSquared) return 0.0f;
    return std::sqrt(s);
}

float kwGetPointPlaneDistance(const KwPlane* plane, const KwVector* p, KwVector* foot) {
    const KwVector& n = plane->normal;
    // s is the signed distance times the normal's length, hence the division by n . n for the foot
    // and by |n| for the distance. For normal (0,2,0) through the origin and p (1,3,0), s is 6,
    // the foot (1,0,0) and the distance 3.
    const float s = VecDot(n, *p) - VecDot(n, plane->point);
    if (foot) *foot = kwGeoSub(*p, kwGeoScale(n, s / VecDot(n, n)));
    return std::fabs(s) / kwGeoLength(n);
}

float kwIntersectLinePlane(const KwLine* line, const KwPlane* plane, KwVector* output) {
    const KwVector& n = plane->normal;
    const KwVector& d = line->direction;
    // A line almost parallel to the plane has no usable crossing, so the result is the distance of
    // the line's point and output receives its foot on the plane. A return of 0 therefore covers
    // both a crossing and a line lying in the plane.
    if (kwGeoAbsCos(d, n) < kKwPerpendicularCos) {
        return kwGetPointPlaneDistance(plane, &line->point, output);
    }
    // Solves n . (point + d * t) = n . plane point. From (0,5,0) along (0,-1,0) to the plane y =
    // 1, t is 4.
    const float t = -(VecDot(n, line->point) - VecDot(n, plane->point)) / VecDot(n, d);
    if (output) *output = kwGeoAdd(line->point, kwGeoScale(d, t));
    return 0.0f;
}

float kwIntersectPlanes(const KwPlane* a, const KwPlane* b, KwLine* output) {
    const KwVector& na = a->normal;
    const KwVector& nb = b->normal;
    // Parallel planes share no single line: output becomes a default line and the gap between the
    // planes is returned.
    if (kwGeoAbsCos(na, nb) > kKwParallelCos) {
        if (output) *output = KwLine{};
        return kwGetPointPlaneDistance(a, &b->point, nullptr);
    }
    // Perpendicular to both normals, so it runs along both planes; it is not normalized.
    const KwVector d = kwGeoCross(nb, na);
    // Rows nB, nA, D; right-hand side nB.PB, nA.PA, D.PA; Cramer's rule.
    const KwVector r0 = nb, r1 = na, r2 = d;
    const float k0 = VecDot(nb, b->point);
    const float k1 = VecDot(na, a->point);
    // The first two equations hold all along the line; this third one picks the point of it
    // nearest to a's point.
    const float k2 = VecDot(d, a->point);
    auto det3 = [](const KwVector& c0, const KwVector& c1, const KwVector& c2) {
        // Determinant of the matrix whose columns are c0, c1, c2.
        return c0.x * (c1.y * c2.z - c2.y * c1.z) - c1.x * (c0.y * c2.z - c2.y * c0.z) +
               c2.x * (c0.y * c1.z - c1.y * c0.z);
    };
    const KwVector colX = {r0.x, r1.x, r2.x};
    const KwVector colY = {r0.y, r1.y, r2.y};
    const KwVector colZ = {r0.z, r1.z, r2.z};
    const KwVector rhs = {k0, k1, k2};
    // Equals d . d, which is above zero here because parallel normals have already returned.
    const float det = det3(colX, colY, colZ);
    const KwVector x = {det3(rhs, colY, colZ) / det, det3(colX, rhs, colZ) / det, det3(colX, colY, rhs) / det};
    if (output) *output = {x, d};
    return 0.0f;
}

// The cosine is taken without sign, so opposite vectors count as parallel too.
int kwAreVectorsParallel(const KwVector* a, const KwVector* b) {
    return kwGeoAbsCos(*a, *b) > kKwParallelCos ? 1 : 0;
}

int kwAreVectorsPerpendicular(const KwVector* a, const KwVector* b) {
    return kwGeoAbsCos(*a, *b) < kKwPerpendicularCos ? 1 : 0;
}

// ---- Boxes -------------------------------------------------------------------------

void kwGetPointsBoundingBox(const KwVector* p, KwVector* min, KwVector* max) {
    // Reads exactly eight points, the corners of one box, in any order.
    KwVector lo = p[0], hi = p[0];
    for (int i = 1; i < 8; ++i) {
        lo = {std::fmin(lo.x, p[i].x), std::fmin(lo.y, p[i].y), std::fmin(lo.z, p[i].z)};
        hi = {std::fmax(hi.x, p[i].x), std::fmax(hi.y, p[i].y), std::fmax(hi.z, p[i].z)};
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

void kwGetCapsuleBoundingBox(const KwCapsule* c, KwVector* min, KwVector* max) {
    const float r = c->radius;
    if (min) {
        *min = {std::fmin(c->start.x, c->end.x) - r, std::fmin(c->start.y, c->end.y) - r,
                std::fmin(c->start.z, c->end.z) - r};
    }
    if (max) {
        *max = {std::fmax(c->start.x, c->end.x) + r, std::fmax(c->start.y, c->end.y) + r,
                std::fmax(c->start.z, c->end.z) + r};
    }
}

// The comparisons are inclusive, so boxes that only touch count as overlapping.
int kwDoBoxesOverlap(const KwVector* minA, const KwVector* maxA, const KwVector* minB, const KwVector* maxB) {
    return minA->x <= maxB->x && minB->x <= maxA->x && minA->y <= maxB->y && minB->y <= maxA->y &&
                   minA->z <= maxB->z && minB->z <= maxA->z
               ? 1
               : 0;
}

namespace {

// The six faces by corner index, and the face across each of a face's four edges
// (edge k runs from corner k to corner k + 1 of the face).
const int kKwGeoFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 3, 7, 4},
                                     {2, 1, 5, 6}, {0, 4, 5, 1}, {3, 2, 6, 7}};
// Rows and columns match the corner table, so the two must change together. Edge 1 of face 0 joins
// corners 1 and 2, which face 3 also holds, hence the 3.
const int kKwGeoFaceAcross[6][4] = {{4, 3, 5, 2}, {2, 5, 3, 4}, {0, 5, 1, 4},
                                    {0, 4, 1, 5}, {2, 1, 3, 0}, {0, 3, 1, 2}};

} // namespace

// After a cheap rejection by bounding boxes, each face is tested for a crossing by the capsule's
// axis, which can report a hit at once. The same loop sorts both ends against every face, and
// those counts decide when no crossing did. Corners must follow the order of the face table.
int kwTestCapsuleBoxHit(const KwVector* c, const KwCapsule* capsule) {
    KwVector boxMin, boxMax, capMin, capMax;
    kwGetPointsBoundingBox(c, &boxMin, &boxMax);
    kwGetCapsuleBoundingBox(capsule, &capMin, &capMax);
    if (!kwDoBoxesOverlap(&boxMin, &boxMax, &capMin, &capMax)) return 0;

    const KwVector& s = capsule->start;
    const KwVector& e = capsule->end;
    const float r = capsule->radius;
    const float length = kwGetPointDistance(&s, &e);
    KwVector u = kwGeoSub(e, s);
    // When both ends coincide this yields NaN, every axis test below is skipped, and the end
    // counts alone decide.
    u = kwGeoScale(u, 1.0f / kwGeoLength(u));

    KwVector normal[6];
    for (int f = 0; f < 6; ++f) {
        const KwVector& c0 = c[kKwGeoFaceCorners[f][0]];
        // The factor -1 turns the normal outward for this corner order. With corners 0, 1 and 2 at
        // (0,0,0), (1,0,0) and (1,1,0) and corner 4 towards +z, face 0 gets (0,0,-1).
        const KwVector n = kwGeoScale(
            kwGeoCross(kwGeoSub(c[kKwGeoFaceCorners[f][1]], c0), kwGeoSub(c[kKwGeoFaceCorners[f][2]], c0)), -1.0f);
        normal[f] = kwGeoScale(n, 1.0f / kwGeoLength(n));
    }

    int inner[2] = {0, 0};
    int nearFaces[2] = {0, 0};
    float distanceSum[2] = {0.0f, 0.0f};
    const KwVector* ends[2] = {&s, &e};

    for (int f = 0; f < 6; ++f) {
        const KwVector& n = normal[f];
        const KwVector& c0 = c[kKwGeoFaceCorners[f][0]];
        const float un = VecDot(u, n);
        // Both vectors are unit length, so this skips faces the axis meets at less than about 1.4
        // degrees, where dividing by un would throw the crossing far away.
        if (std::fabs(un) > 0.025f) {
            const float t = -(VecDot(n, s) - VecDot(n, c0)) / un;
            const KwVector x = kwGeoAdd(s, kwGeoScale(u, t));
            const float d0 = kwGeoLength(kwGeoSub(x, s));
            const float d1 = kwGeoLength(kwGeoSub(x, e));
            const float m = std::fmin(d0, d1);
            // Radius of the circle cut from the nearer end's sphere at distance m: r = 5 and m = 3
            // give 4. A NaN fails the comparisons below, leaving no edge or corner contacts.
            const float q = std::sqrt(r * r - m * m);  // NaN when both ends are farther than r
            int insideEdges = 0, edgeContacts = 0, cornerContacts = 0;
            for (int k = 0; k < 4; ++k) {
                const KwVector& a = c[kKwGeoFaceCorners[f][k]];
                const KwVector& b = c[kKwGeoFaceCorners[f][(k + 1) & 3]];
                const KwVector ab = kwGeoSub(b, a);
                const float tf = VecDot(kwGeoSub(x, a), ab) / VecDot(ab, ab);
                const KwVector foot = kwGeoAdd(a, kwGeoScale(ab, tf));
                const KwVector toEdge = kwGeoSub(foot, x);
                const float toEdgeLength = kwGeoLength(toEdge);
                const KwVector dir = kwGeoScale(toEdge, 1.0f / toEdgeLength);
                // From a crossing inside the face, the way to an edge points along the outward
                // normal of the face beyond it; from outside, it points the opposite way. This
                // needs a right-angled box.
                const bool inside = kwGeoSameDirection(dir, normal[kKwGeoFaceAcross[f][k]]);
                // The crossing is on the endless axis, so it counts only within r of an end or
                // between the ends, where d0 and d1 add up to the length.
                if (inside && (d0 <= r || d1 <= r || std::fabs(d0 + d1 - length) < 0.025f)) {
                    ++insideEdges;
                    continue;
                }
                const float fa = kwGeoLength(kwGeoSub(a, foot));
                const float fb = kwGeoLength(kwGeoSub(b, foot));
                const float ablen = kwGeoLength(ab);
                // The foot lies on the edge itself when its distances to both corners add up to
                // the edge length, within 0.05. Beyond the edge, the corners are measured instead.
                if (fa + fb - 0.025f <= ablen + 0.025f) {
                    if (toEdgeLength < q) ++edgeContacts;
                } else if (kwGeoLength(kwGeoSub(a, x)) < q || kwGeoLength(kwGeoSub(b, x)) < q) {
                    ++cornerContacts;
                }
            }
            // All four edges must be accounted for, by inside results alone or together with
            // contacts of one kind; edge and corner contacts are not added to each other.
            if (insideEdges == 4 || insideEdges + edgeContacts == 4 || insideEdges + cornerContacts == 4) return 1;
        }
        for (int i = 0; i < 2; ++i) {
            const KwVector& qv = *ends[i];
            const float sf = -(VecDot(n, qv) - VecDot(n, c0)) / VecDot(n, n);
            const KwVector foot = kwGeoAdd(qv, kwGeoScale(n, sf));
            const KwVector toFoot = kwGeoSub(foot, qv);
            const float toFootLength = kwGeoLength(toFoot);
            // The foot lies in the outward direction only when the end is behind the face. An end
            // exactly on the face gives NaN and goes to the other branch, where its distance of 0
            // counts as near.
            if (kwGeoSameDirection(kwGeoScale(toFoot, 1.0f / toFootLength), n)) {
                ++inner[i];
            } else {
                distanceSum[i] += toFootLength;
                if (toFootLength <= r) ++nearFaces[i];
            }
        }
    }

    // An end reaches the box when it is behind or within r of all six faces.
    const bool reaches = inner[0] == 6 || inner[1] == 6 || inner[0] + nearFaces[0] == 6 || inner[1] + nearFaces[1] == 6;
    if (!reaches) return 0;
    // Being near two faces separately does not mean reaching their shared edge, so the summed
    // distances are checked. With r = 1, 0.7 from each face gives 1.96 < 2 and passes, while 0.8
    // gives 2.56 and fails. The check applies only if both ends are near two or more faces.
    if (nearFaces[0] >= 2 && nearFaces[1] >= 2) {
        const bool closeS = nearFaces[0] == 2 && distanceSum[0] * distanceSum[0] < 2.0f * r * r;
        const bool closeE = nearFaces[1] == 2 && distanceSum[1] * distanceSum[1] < 2.0f * r * r;
        if (!closeS && !closeE) return 0;
    }
    return 1;
}

// ---- Rounding ----------------------------------------------------------------------

float kwTruncateFloat(float x) { return x >= 0.0f ? std::floor(x) : -std::floor(-x); }
// Negative values are mirrored around zero, so 2.1 becomes 3 and -2.1 becomes -3.
float kwRoundAwayFromZero(float x) { return x >= 0.0f ? std::ceil(x) : -std::ceil(-x); }
// The fraction keeps the sign of x: -2.75 gives -0.75.
float kwGetFraction(float x) {
    float whole;
    return std::modf(x, &whole);
}

// ---- Matrix stack ------------------------------------------------------------------

int kwPushMatrix(const KwMatrix* m) {
    // Copied before the push, so m may point into the stack; null duplicates the current matrix.
    const KwMatrix source = m ? *m : *kwGetCurrentMatrix();
    if (!kwPushMatrixStack()) return 0;
    *kwGetCurrentMatrix() = source;
    return 1;
}

int kwPopMatrices(int count) {
    // A count beyond the depth is refused whole: asking for 3 at depth 2 pops nothing and returns
    // 0.
    if (count < 0 || count > kwGetMatrixStackDepth()) return 0;
    for (int i = 0; i < count; ++i) kwPopMatrixStack();
    return 1;
}

// Null on either side stands for the current matrix, so this can load it, save it or copy between
// two others.
int kwCopyMatrix(KwMatrix* destination, const KwMatrix* source) {
    KwMatrix* top = kwGetCurrentMatrix();
    const KwMatrix copy = source ? *source : *top;
    *(destination ? destination : top) = copy;
    return 1;
}

int kwTranslateMatrixOrCurrent(KwMatrix* m, float x, float y, float z) {
    kwTranslateMatrix(m ? m : kwGetCurrentMatrix(), x, y, z);
    return 1;
}

int kwTranslateMatrixByVector(KwMatrix* m, const KwVector* v) {
    return kwTranslateMatrixOrCurrent(m, v->x, v->y, v->z);
}

int kwScaleMatrix(KwMatrix* m, float x, float y, float z) {
    KwMatrix* target = m ? m : kwGetCurrentMatrix();
    // Matrices are three rows of four: the diagonal sits at 0, 5 and 10, the translation at 3, 7
    // and 11.
    const KwMatrix scale = {{x, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, z, 0.0f}};
    kwMultiplyMatrix(target, target, &scale);
    return 1;
}

int kwRotateMatrixAboutAxis(KwMatrix* m, const KwVector* axis, Angle angle) {
    KwMatrix* target = m ? m : kwGetCurrentMatrix();
    KwMatrix r;
    // A full turn is 65536 angle units, so 16384 becomes a quarter turn in radians.
    kwMakeAxisRotationMatrix(axis, &r, static_cast<float>(angle * (2.0 * 3.14159265358979323846 / 65536.0)));
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    kwMultiplyMatrix(target, target, &r);
    return 1;
}

int kwRotateCurrentMatrixYXZ(Angle angleY, Angle angleX, Angle angleZ) {
    // The parameters come in the order Y, X, Z but the structure is filled X, Y, Z.
    const KwAngles angles = {angleX, angleY, angleZ};
    kwRotateCurrentMatrixByAngles(&angles, 1);
    return 1;
}

int kwInvertMatrixInPlace(KwMatrix* m) {
    KwMatrix* target = m ? m : kwGetCurrentMatrix();
    // The inverse is written over its own source, so the input has to be a separate copy.
    const KwMatrix copy = *target;
    kwInvertMatrix(&copy, target);
    return 1;
}

int kwResetIdentityMatrix() {
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    return 1;
}

int kwClearTranslation(KwMatrix* m) {
    KwMatrix* target = m ? m : kwGetCurrentMatrix();
    target->m[3] = target->m[7] = target->m[11] = 0.0f;
    return 1;
}

int kwTransformPoints(int count, const KwVector* input, KwVector* output) {
    const KwMatrix* top = kwGetCurrentMatrix();
    for (int i = 0; i < count; ++i) kwTransformPoint(top, &output[i], &input[i], 0);
    return 1;
}

// Moves the plane to the origin, turns its normal onto the z axis, flips z and undoes the moves.
// The normal may have any length except zero.
int kwMirrorCurrentMatrix(const KwPlane* plane) {
    const KwVector& n = plane->normal;
    const KwVector& p = plane->point;
    const double h = std::sqrt(static_cast<double>(n.x) * n.x + static_cast<double>(n.z) * n.z);
    const double l = std::sqrt(static_cast<double>(n.y) * n.y + h * h);
    const double toAngle = kKwAnglePerRadian;
    // The tilt out of the horizontal, signed against n.y. For a normal of (0,1,0), h is 0 and the
    // angle is minus a quarter turn.
    const Angle angleX = static_cast<Angle>(std::acos(h / l) * (n.y >= 0.0f ? -toAngle : toAngle));
    Angle angleY = 0;
    // A vertical normal has no heading; angleY stays 0 and the division by h is avoided.
    if (h > 0.0) angleY = static_cast<Angle>(std::acos(n.z / h) * (n.x >= 0.0f ? toAngle : -toAngle));
    KwMatrix* top = kwGetCurrentMatrix();
    kwTranslateMatrix(top, p.x, p.y, p.z);
    kwRotateMatrixY(top, angleY);
    kwRotateMatrixX(top, angleX);
    kwScaleMatrix(top, 1.0f, 1.0f, -1.0f);
    // From here the earlier steps are undone in reverse order, which keeps points on the plane
    // where they are.
    kwRotateMatrixX(top, -angleX);
    kwRotateMatrixY(top, -angleY);
    kwTranslateMatrix(top, -p.x, -p.y, -p.z);
    return 1;
}

KwMatrix* kwScratchMatrix() { return &kwGeoScratch; }

// The difference stays in the scratch matrix, so repeated calls keep subtracting. Load it through
// kwScratchMatrix first.
int kwSubtractMatrixFromScratch(const KwMatrix* m) {
    const KwMatrix* source = m ? m : kwGetCurrentMatrix();
    for (int i = 0; i < 12; ++i) kwGeoScratch.m[i] -= source->m[i];
    return 1;
}

int kwProjectToScreen(const KwVector* point, float* output) {
    KwVector v;
    kwTransformPoint(kwGetCurrentMatrix(), &v, point, 0);
    const float* p = kwGetScreenProjection().m;
    const float x = v.x * p[0];
    const float y = v.y * p[5];
    // Used as the divisor below without a test, so the transformed point needs a nonzero z.
    const float w = v.z * p[11];
    float viewport[4];
    kwGetViewportRect(viewport);
    const float nx = x / w;
    const float ny = y / w;
    // Maps -1 to 1 onto the viewport, with y reversed because screen y grows downwards. In a 640
    // by 480 viewport at 0,0, nx = ny = 0.5 lands on (480, 120).
    output[0] = viewport[0] + (1.0f + nx) * viewport[2] * 0.5f;
    output[1] = viewport[1] + (1.0f - ny) * viewport[3] * 0.5f;
    return 1;
}
