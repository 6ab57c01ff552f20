#pragma once
// Small geometric tools of the utility layer: vector helpers, distances,
// intersections, bounding boxes, the capsule-box test, rounding helpers and the
// matrix-stack operations that take "a matrix or null for the top".
//
// Thresholds that decide gameplay and must stay exactly as they are:
//  - kwGetPointDistance and kwGetPointLineDistance compare the SQUARED distance
//    with 0.025 and return exactly 0 below it (objects count as touching);
//  - parallel means |cos| > 0.975 and perpendicular |cos| < 0.025, on
//    |a . b| / (|a| |b|).
//
// A zero-length line direction, plane normal or capsule axis is not a valid
// argument (except where a function says otherwise). Optional outputs may be null.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

// A point followed by a direction (not necessarily unit length).
struct KwLine {
    KwVector point;
    KwVector direction;
};

// A point on the plane followed by its normal (not necessarily unit length).
struct KwPlane {
    KwVector point;
    KwVector normal;
};

struct KwCapsule {
    KwVector start;
    KwVector end;
    float radius;
};

// Eight corners, numbered so that the six faces are (0,1,2,3), (4,7,6,5),
// (0,3,7,4), (2,1,5,6), (0,4,5,1), (3,2,6,7), each counter-clockwise seen from
// outside: the outward normal is -(c1 - c0) x (c2 - c0).
struct KwBox {
    KwVector corner[8];
};

inline constexpr float kKwTouchDistanceSquared = 0.025f;
inline constexpr float kKwParallelCos = 0.975f;
inline constexpr float kKwPerpendicularCos = 0.025f;

// ---- Vectors ---------------------------------------------------------------------
// Divides v by its length when the length is greater than 0; a zero vector stays.
void kwNormalizeVector(KwVector* v);
float kwGetVectorLength(const KwVector* v);
float kwGetVectorLengthSquared(const KwVector* v);
float kwGetDotProduct(const KwVector* a, const KwVector* b);
// output = a x b; returns the length of the output. output may alias a or b.
float kwGetCrossProduct(const KwVector* a, KwVector* output, const KwVector* b);
// |a - b|, but exactly 0 when the squared distance is below 0.025.
float kwGetPointDistance(const KwVector* a, const KwVector* b);
// Cubic Bezier point of the four control points at t.
void kwGetBezierPoint(const KwVector* controls, float t, KwVector* output);
// (p1 - p0) x (p2 - p0) of three points, not normalised.
void kwGetTriangleNormal(const KwVector* points, KwVector* output);
// Distance of p from the line, exactly 0 when its square is below 0.025; the
// nearest point of the line is written when `nearest` is given.
float kwGetPointLineDistance(const KwLine* line, const KwVector* p, KwVector* nearest);
// Unsigned distance of p from the plane; the foot of p is written when given.
float kwGetPointPlaneDistance(const KwPlane* plane, const KwVector* p, KwVector* foot);
// 0 with the crossing point written when the line crosses the plane; for a line
// running along the plane (perpendicular to its normal within 0.025) the distance
// of the line's point from the plane, with that point's foot written.
float kwIntersectLinePlane(const KwLine* line, const KwPlane* plane, KwVector* output);
// 0 with the common line written when the planes cross; for parallel planes
// (0.975 limit) the distance of B's point from plane A and an all-zero line.
float kwIntersectPlanes(const KwPlane* a, const KwPlane* b, KwLine* output);
int kwAreVectorsParallel(const KwVector* a, const KwVector* b);
int kwAreVectorsPerpendicular(const KwVector* a, const KwVector* b);

// ---- Boxes -------------------------------------------------------------------------
void kwGetPointsBoundingBox(const KwVector* eightPoints, KwVector* min, KwVector* max);
void kwGetCapsuleBoundingBox(const KwCapsule* capsule, KwVector* min, KwVector* max);
// 1 when the boxes overlap on all three axes (touching counts).
int kwDoBoxesOverlap(const KwVector* minA, const KwVector* maxA, const KwVector* minB, const KwVector* maxB);
// 1 when the capsule touches the box given by its eight corners.
int kwTestCapsuleBoxHit(const KwVector* corners, const KwCapsule* capsule);

// ---- Rounding ----------------------------------------------------------------------
float kwTruncateFloat(float x);       // toward zero
float kwRoundAwayFromZero(float x);   // away from zero
float kwGetFraction(float x);         // fractional part with the sign of x

// ---- Matrix stack ("M or null" = the top matrix when null) -----------------------
// Each returns 1, or 0 with nothing changed when a stack limit stops it.
int kwPushMatrix(const KwMatrix* m);
int kwPopMatrices(int count);
int kwCopyMatrix(KwMatrix* destination, const KwMatrix* source);
int kwTranslateMatrixOrCurrent(KwMatrix* m, float x, float y, float z);
int kwTranslateMatrixByVector(KwMatrix* m, const KwVector* v);
int kwScaleMatrix(KwMatrix* m, float x, float y, float z);
int kwRotateMatrixAboutAxis(KwMatrix* m, const KwVector* axis, Angle angle);
int kwRotateCurrentMatrixYXZ(Angle angleY, Angle angleX, Angle angleZ);
int kwInvertMatrixInPlace(KwMatrix* m);
int kwResetIdentityMatrix();
int kwClearTranslation(KwMatrix* m);
// Each input point multiplied by the top matrix with its translation.
int kwTransformPoints(int count, const KwVector* input, KwVector* output);
// The top matrix becomes a reflection through the plane (on the right of it).
int kwMirrorCurrentMatrix(const KwPlane* plane);
// The library's scratch matrix, which game code fills before subtracting.
KwMatrix* kwScratchMatrix();
// scratch = scratch - M, all twelve elements.
int kwSubtractMatrixFromScratch(const KwMatrix* m);
// Screen position (640 x 480 units) of the point through the top matrix, the
// screen projection and the current viewport; output is two floats (x, y).
int kwProjectToScreen(const KwVector* point, float* output);
