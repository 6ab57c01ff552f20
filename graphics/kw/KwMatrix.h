#pragma once
// The arithmetic floor of the kw library: the 3x4 matrix, the matrix stack,
// vectors and 16-bit angles.
//
// Conventions every caller relies on:
//  - KwMatrix is row-major, three rows of four, for column vectors: a point p
//    maps to M x p, the translation sits in column 3 (m[3], m[7], m[11]).
//  - Every operation multiplies on the right: M = M x T, M x R, M x S, so the
//    last operation applied is the first one a point goes through.
//  - A positive angle turns +Y toward +Z about X, +Z toward +X about Y and
//    +X toward +Y about Z.
//  - A null matrix or a zero angle makes an operation do nothing.
//  - Angles are 65536 units per turn; only the low 16 bits matter for
//    trigonometry, which always goes through the sine table.
#include <cstddef>
#include <cstdint>

using Angle = std::int32_t;

struct KwVector {
    float x, y, z;
};

// Three angles about X, Y and Z, as the game's records keep them.
struct KwAngles {
    Angle x, y, z;
};

struct KwMatrix {
    float m[12];
};

// 4x4 matrix in the device's row-vector layout (translation in elements 12..14).
struct KwMatrix44 {
    float m[16];
};

static_assert(sizeof(KwMatrix) == 48, "a matrix is twelve floats");

// Units of Angle per radian (65536 / (2 x 3.141592)).
inline constexpr double kKwAnglePerRadian = 10430.38043493439;
// Number of matrices the stack can hold: the bottom one plus 31 pushed copies.
inline constexpr int kKwMatrixStackSlots = 32;

// A float count of angle units (degrees x 65536 / 360, radians x 10430.38 and
// the like) as an angle: truncated toward zero through a 64-bit integer and
// cut to its low 16 bits, sign kept. A plain float-to-int conversion is
// undefined once the value leaves the integer's range; a whole number of
// turns more or less changes nothing for the sine table, so the low bits are
// the angle. Not a number, or a value beyond a 64-bit integer, gives 0.
inline Angle AngleFromUnits(double units) {
    if (!(units > -9.0e18 && units < 9.0e18)) return 0;
    const auto whole = static_cast<std::int64_t>(units);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFFu));
}
// Degrees as an angle (x 65536 / 360, truncated), through AngleFromUnits.
inline Angle AngleFromDegrees(double degrees) { return AngleFromUnits(degrees * (65536.0 / 360.0)); }

// ---- Matrix stack -------------------------------------------------------------
// Makes the bottom slot the identity and the current matrix (start-up).
void kwResetMatrixStack();
// Puts the stack's slots into `storage` (the game's 1,536-byte pool: 32
// slots; a smaller block holds fewer) and resets it. Null, or a block too
// small for one slot, puts it back into the library's own 32 slots.
void kwInitMatrixStack(void* storage, std::size_t bytes);
// Copy the top into the next slot and make it the top; 0 (nothing changed) when full.
int kwPushMatrixStack();
// Drop the top; 0 (nothing changed) at the bottom.
int kwPopMatrixStack();
// The top matrix (never null once the program runs).
KwMatrix* kwGetCurrentMatrix();
// Depth of the stack: 0 when the bottom slot is the top.
int kwGetMatrixStackDepth();
void kwCopyCurrentMatrix(KwMatrix* destination);
// The identity matrix kept by the library.
const KwMatrix& kwIdentityMatrix();

// ---- Explicit matrices ---------------------------------------------------------
void kwTranslateMatrix(KwMatrix* m, float x, float y, float z);
void kwRotateMatrixX(KwMatrix* m, Angle angle);
void kwRotateMatrixY(KwMatrix* m, Angle angle);
void kwRotateMatrixZ(KwMatrix* m, Angle angle);
// As above on m, or on the top matrix when m is null.
void kwRotateMatrixXOrCurrent(Angle angle, KwMatrix* m);
void kwRotateMatrixYOrCurrent(Angle angle, KwMatrix* m);
void kwRotateMatrixZOrCurrent(Angle angle, KwMatrix* m);
// m x Rz x Ry x Rx (each zero angle skipped); the top matrix when m is null.
void kwRotateMatrixZYX(Angle angleZ, Angle angleY, Angle angleX, KwMatrix* m);
// d = a x b (b applies to a point first); d may be a or b.
void kwMultiplyMatrix(const KwMatrix* a, KwMatrix* d, const KwMatrix* b);
int kwInvertMatrix(const KwMatrix* source, KwMatrix* destination);
void kwTransposeRotation(KwMatrix* destination, const KwMatrix* source);
KwMatrix* kwTransposeRotationInPlace(KwMatrix* m);
void kwMakeTranslationMatrix(KwMatrix* m, float x, float y, float z);
void kwMakeRotationZMatrix(KwMatrix* m, Angle angle);
void kwConvertMatrixTo4x4(KwMatrix44* destination, const KwMatrix* m);
void kwConvertMatrixFrom4x4(KwMatrix* destination, const KwMatrix44* source);
void kwTransposeMatrix4x4(const KwMatrix44* source, KwMatrix44* destination);

// 4x4 helpers shared with the renderer.
void kwTransposeMatrix4x4To(KwMatrix44* destination, const KwMatrix44* source);
// Cofactor inverse; the zero matrix when |determinant| <= 1.1920929e-7.
KwMatrix44 kwInvertMatrix4x4(const KwMatrix44& source);
// The same inverse for a matrix whose last row is (0, 0, 0, 1) (the world
// matrices, transposed for the device), with the terms that row makes zero
// left out: equal to kwInvertMatrix4x4 element for element on any finite
// matrix of that shape. Any other matrix takes the full inverse.
KwMatrix44 kwInvertAffineMatrix4x4(const KwMatrix44& source);

// ---- The top matrix (no-ops while there is no current matrix) -----------------
void kwTranslateCurrentMatrixByVector(const KwVector* v);
void kwScaleCurrentMatrix(float x, float y, float z);
void kwScaleCurrentMatrixByVector(const KwVector* v);
// flag set: about Y, then X, then Z; clear: Z, then Y, then X. Zero angles skipped.
void kwRotateCurrentMatrixByAngles(const KwAngles* angles, int flag);
void kwSetLookAtMatrix(const KwVector* target, const KwVector* eye, const KwVector* up);

// ---- Transforms ------------------------------------------------------------------
// output = rotation part x input, plus the translation when direction == 0.
void kwTransformPoint(const KwMatrix* m, KwVector* output, const KwVector* input, int direction);
void kwTransformVector(const KwVector* input, KwVector* output, const KwMatrix* m);
void kwApplyCurrentMatrixToPoint(const KwVector* input, KwVector* output);
void kwAddVectorInPlace(KwVector* a, const KwVector* b);

// ---- Projection builders --------------------------------------------------------
void kwMakeFrustumMatrix(KwMatrix44* out, float top, float bottom, float left, float right,
                         float nearZ, float farZ);
void kwMakeScreenFrustumMatrix(KwMatrix* out, float top, float bottom, float left, float right,
                               float nearZ, float sx, float sy, float ox, float oy);
void kwMakePerspectiveMatrix(KwMatrix44* out, float fov, float aspect, float nearZ, float farZ);
// The projection that screen projection reads, refreshed by kwMakePerspectiveMatrix.
const KwMatrix44& kwGetScreenProjection();
void kwMakeAxisRotationMatrix(const KwVector* axis, KwMatrix* m, float radians);
void kwMakeQuaternionMatrix4x4(KwMatrix44* out, float x, float y, float z, float w);

// ---- Angles and floats ----------------------------------------------------------
float kwGetSine(Angle angle);
float kwGetCosine(Angle angle);
// Entry k = sin(2 pi k / 4096), k = 0..1024.
const float* kwSineTable();
int GetAngleDifference(Angle a, Angle b);
int GetAngleDistance(Angle a, Angle b);
Angle StepAngleToward(Angle target, Angle step, Angle current);
Angle GetAngleBetweenVectors(const KwVector* first, const KwVector* second, const KwVector* reference);
void GetVectorAngles(const KwVector* v, KwAngles* out, const KwVector* w);
float GetFloatRemainder(float x, float y);
float StepFloatToward(float current, float target, float step);
std::uint32_t kwSwapBytes32(std::uint32_t value);
std::uint16_t kwSwapFloatToShort(float value);
