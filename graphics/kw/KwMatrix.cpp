// The 3x4 matrix, the matrix stack and the transforms of the kw library.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/kw/KwBackBuffer.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Three rows of four floats, with the translation in elements 3, 7 and 11 and an implied last row
// of 0, 0, 0, 1. Points are columns on the right, so a matrix multiplied in later on the right
// acts on the point first.
constexpr KwMatrix kKwMatrixIdentity = {{1.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, 1.0f, 0.0f}};

// The stack lives from start-up to exit; it starts reset on its own slots so
// that drawing before the game hands it storage still has a valid top.
struct KwMatrixStackState {
    // Only slot 0 starts as the identity and the others start as zeros. That does no harm, because
    // a push fills a slot before it becomes the top.
    KwMatrix own[kKwMatrixStackSlots] = {kKwMatrixIdentity};
    // These pointers aim into this same object, so a copy of the struct would still point at the
    // slots of the one it was copied from.
    KwMatrix* slots = own;
    int slotCount = kKwMatrixStackSlots;
    KwMatrix* current = &own[0];
    KwMatrix* lower = &own[0];
    // The last usable slot, not one past it; the limit test in kwPushMatrixStack relies on this.
    KwMatrix* upper = &own[kKwMatrixStackSlots - 1];
};

KwMatrixStackState kwMatrixStack;

// Identity until the first kwMakePerspectiveMatrix call, which replaces it. Unlike the 3x4
// matrices it is kept in row-vector form.
KwMatrix44 kwScreenProjection = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

inline float& kwMatrixAt(KwMatrix* m, int r, int c) { return m->m[r * 4 + c]; }

} // namespace

// ---- Matrix stack ------------------------------------------------------------------

void kwResetMatrixStack() {
    // Works from slots and slotCount, so both must be set first. Higher slots keep their old
    // contents, which the next pushes overwrite.
    kwMatrixStack.current = &kwMatrixStack.slots[0];
    kwMatrixStack.lower = &kwMatrixStack.slots[0];
    kwMatrixStack.upper = &kwMatrixStack.slots[kwMatrixStack.slotCount - 1];
    kwMatrixStack.slots[0] = kKwMatrixIdentity;
}

// Moves the stack into the caller's block, which is not owned here: it must be aligned for
// KwMatrix and outlive the stack's use of it. Leftover bytes are ignored and the count is capped
// at kKwMatrixStackSlots. With 48-byte matrices, 100 bytes give 2 slots, so one push succeeds and
// the second fails.
void kwInitMatrixStack(void* storage, std::size_t bytes) {
    std::size_t count = storage ? bytes / sizeof(KwMatrix) : 0;
    if (count > static_cast<std::size_t>(kKwMatrixStackSlots)) count = kKwMatrixStackSlots;
    // No block, or one too small for a single matrix, falls back to the built-in slots, so
    // slotCount never drops to 0 and upper never lands below lower.
    if (count == 0) {
        kwMatrixStack.slots = kwMatrixStack.own;
        kwMatrixStack.slotCount = kKwMatrixStackSlots;
    } else {
        // Matrices are plain floats: the slots begin their lives in the block.
        auto* slots = static_cast<KwMatrix*>(storage);
        for (std::size_t i = 0; i < count; ++i) new (&slots[i]) KwMatrix{};
        kwMatrixStack.slots = slots;
        kwMatrixStack.slotCount = static_cast<int>(count);
    }
    // Must come last: it derives current, lower and upper from the new slots. Matrices pushed on
    // the former storage are not carried over.
    kwResetMatrixStack();
}

int kwPushMatrixStack() {
    // A full stack returns 0 and leaves the top alone. A caller that pops after a failed push
    // would drop an outer level instead of its own.
    if (kwMatrixStack.current + 1 > kwMatrixStack.upper) return 0;
    // The new top starts as a copy of its parent, so later changes add to the parent's transform
    // and a pop brings the parent back untouched.
    std::memcpy(kwMatrixStack.current + 1, kwMatrixStack.current, sizeof(KwMatrix));
    ++kwMatrixStack.current;
    return 1;
}

int kwPopMatrixStack() {
    // The bottom matrix cannot be popped, so current stays a valid slot even after too many pops.
    if (kwMatrixStack.current <= kwMatrixStack.lower) return 0;
    --kwMatrixStack.current;
    return 1;
}

// Gives the live slot, so writes through the pointer change the top. After a push or pop the
// pointer still names the old slot, which is then no longer the top.
KwMatrix* kwGetCurrentMatrix() { return kwMatrixStack.current; }

// Counts pushes above the bottom matrix: 0 after a reset, slotCount - 1 when full.
int kwGetMatrixStackDepth() {
    return static_cast<int>(kwMatrixStack.current - kwMatrixStack.lower);
}

void kwCopyCurrentMatrix(KwMatrix* destination) {
    if (destination && kwMatrixStack.current) *destination = *kwMatrixStack.current;
}

const KwMatrix& kwIdentityMatrix() { return kKwMatrixIdentity; }

// ---- Explicit matrices ---------------------------------------------------------------

void kwTranslateMatrix(KwMatrix* m, float x, float y, float z) {
    if (!m) return;
    // Multiplies by the translation on the right, which changes only the fourth column. The offset
    // is therefore measured along the matrix's own axes: with row 0 as 2, 0, 0, 5, an x of 3 gives
    // 5 + 2 * 3 = 11.
    for (int r = 0; r < 3; ++r) {
        float* row = &m->m[r * 4];
        row[3] += row[0] * x + row[1] * y + row[2] * z;
    }
}

// Multiplies by the rotation on the right, so only columns 1 and 2 mix; column 0 and the
// translation stay, and the turn happens about the matrix's own origin.
void kwRotateMatrixX(KwMatrix* m, Angle angle) {
    if (!m || angle == 0) return;
    const float c = kwGetCosine(angle);
    const float s = kwGetSine(angle);
    for (int r = 0; r < 3; ++r) {
        // Both old values are read before either is written, since each new column needs both.
        const float a1 = kwMatrixAt(m, r, 1);
        const float a2 = kwMatrixAt(m, r, 2);
        kwMatrixAt(m, r, 1) = a1 * c + a2 * s;
        kwMatrixAt(m, r, 2) = a2 * c - a1 * s;
    }
}

// The sine signs are swapped against the X and Z versions, which keeps all three turning the same
// way round. A quarter turn (c = 0, s = 1) takes +z to +x and +x to -z.
void kwRotateMatrixY(KwMatrix* m, Angle angle) {
    if (!m || angle == 0) return;
    const float c = kwGetCosine(angle);
    const float s = kwGetSine(angle);
    for (int r = 0; r < 3; ++r) {
        const float a0 = kwMatrixAt(m, r, 0);
        const float a2 = kwMatrixAt(m, r, 2);
        kwMatrixAt(m, r, 0) = a0 * c - a2 * s;
        kwMatrixAt(m, r, 2) = a2 * c + a0 * s;
    }
}

// Mixes columns 0 and 1. A quarter turn takes +x to +y.
void kwRotateMatrixZ(KwMatrix* m, Angle angle) {
    if (!m || angle == 0) return;
    const float c = kwGetCosine(angle);
    const float s = kwGetSine(angle);
    for (int r = 0; r < 3; ++r) {
        const float a0 = kwMatrixAt(m, r, 0);
        const float a1 = kwMatrixAt(m, r, 1);
        kwMatrixAt(m, r, 0) = a0 * c + a1 * s;
        kwMatrixAt(m, r, 1) = a1 * c - a0 * s;
    }
}

// A null matrix selects the stack top here, whereas kwRotateMatrixX does nothing on null. The Y
// and Z forms follow the same rule.
void kwRotateMatrixXOrCurrent(Angle angle, KwMatrix* m) {
    kwRotateMatrixX(m ? m : kwMatrixStack.current, angle);
}

void kwRotateMatrixYOrCurrent(Angle angle, KwMatrix* m) {
    kwRotateMatrixY(m ? m : kwMatrixStack.current, angle);
}

void kwRotateMatrixZOrCurrent(Angle angle, KwMatrix* m) {
    kwRotateMatrixZ(m ? m : kwMatrixStack.current, angle);
}

// Builds M * Rz * Ry * Rx, so a point is turned about X first, then Y, then Z. Changing the call
// order changes the result.
void kwRotateMatrixZYX(Angle angleZ, Angle angleY, Angle angleX, KwMatrix* m) {
    KwMatrix* target = m ? m : kwMatrixStack.current;
    kwRotateMatrixZ(target, angleZ);
    kwRotateMatrixY(target, angleY);
    kwRotateMatrixX(target, angleX);
}

// Computes d = a * b, so a point passes through b first. With a moving x by 10 and b scaling by 2,
// a point at x = 3 goes to 6 and then 16.
void kwMultiplyMatrix(const KwMatrix* a, KwMatrix* d, const KwMatrix* b) {
    if (!a || !d || !b) return;
    KwMatrix copyA;
    KwMatrix copyB;
    // The destination may be either input, or both. The copies keep the loop from reading elements
    // it has already overwritten.
    if (d == a) {
        copyA = *a;
        a = &copyA;
    }
    if (d == b) {
        copyB = *b;
        b = &copyB;
    }
    for (int r = 0; r < 3; ++r) {
        const float* ar = &a->m[r * 4];
        for (int c = 0; c < 3; ++c) {
            d->m[r * 4 + c] = ar[0] * b->m[c] + ar[1] * b->m[4 + c] + ar[2] * b->m[8 + c];
        }
        // The lone ar[3] is a's translation times the 1 in b's implied last row.
        d->m[r * 4 + 3] = ar[0] * b->m[3] + ar[1] * b->m[7] + ar[2] * b->m[11] + ar[3];
    }
}

// Source and destination may be the same, as the work is done on a 4x4 copy. A matrix with a
// determinant near zero leaves the destination all zeros. The result is 1 on each path, so it does
// not tell these cases apart.
int kwInvertMatrix(const KwMatrix* source, KwMatrix* destination) {
    if (!source || !destination) return 1;
    KwMatrix44 full;
    kwConvertMatrixTo4x4(&full, source);
    const KwMatrix44 inverse = kwInvertMatrix4x4(full);
    kwConvertMatrixFrom4x4(destination, &inverse);
    return 1;
}

void kwTransposeRotation(KwMatrix* destination, const KwMatrix* source) {
    if (!destination || !source) return;
    // The loop below writes the destination while reading the source, so the same matrix for both
    // has to go through the copying version.
    if (destination == source) {
        kwTransposeRotationInPlace(destination);
        return;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) destination->m[r * 4 + c] = source->m[c * 4 + r];
        destination->m[r * 4 + 3] = 0.0f;
    }
}

// For a pure rotation the transpose is also the inverse. The translation is cleared, not inverted,
// so this does not undo a full placement.
KwMatrix* kwTransposeRotationInPlace(KwMatrix* m) {
    if (!m) return nullptr;
    const KwMatrix s = *m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m->m[r * 4 + c] = s.m[c * 4 + r];
        m->m[r * 4 + 3] = 0.0f;
    }
    return m;
}

void kwMakeTranslationMatrix(KwMatrix* m, float x, float y, float z) {
    if (!m) return;
    *m = kKwMatrixIdentity;
    m->m[3] = x;
    m->m[7] = y;
    m->m[11] = z;
}

void kwMakeRotationZMatrix(KwMatrix* m, Angle angle) {
    if (!m) return;
    const float c = kwGetCosine(angle);
    const float s = kwGetSine(angle);
    *m = {{c, -s, 0.0f, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
}

// Changes convention as well as size: the 3x4 rows become columns, and the translation moves from
// elements 3, 7 and 11 to 12, 13 and 14, for row vectors.
void kwConvertMatrixTo4x4(KwMatrix44* destination, const KwMatrix* m) {
    if (!destination || !m) return;
    float* d = destination->m;
    d[0] = m->m[0];  d[4] = m->m[1];  d[8] = m->m[2];   d[12] = m->m[3];
    d[1] = m->m[4];  d[5] = m->m[5];  d[9] = m->m[6];   d[13] = m->m[7];
    d[2] = m->m[8];  d[6] = m->m[9];  d[10] = m->m[10]; d[14] = m->m[11];
    d[3] = 0.0f;     d[7] = 0.0f;     d[11] = 0.0f;     d[15] = 1.0f;
}

// The reverse of kwConvertMatrixTo4x4. Elements 3, 7, 11 and 15 of the source are dropped, so a
// projection would lose its perspective terms.
void kwConvertMatrixFrom4x4(KwMatrix* destination, const KwMatrix44* source) {
    if (!destination || !source) return;
    const float* d = source->m;
    destination->m[0] = d[0];  destination->m[1] = d[4];  destination->m[2] = d[8];   destination->m[3] = d[12];
    destination->m[4] = d[1];  destination->m[5] = d[5];  destination->m[6] = d[9];   destination->m[7] = d[13];
    destination->m[8] = d[2];  destination->m[9] = d[6];  destination->m[10] = d[10]; destination->m[11] = d[14];
}

void kwTransposeMatrix4x4(const KwMatrix44* source, KwMatrix44* destination) {
    if (!source || !destination) return;
    kwTransposeMatrix4x4To(destination, source);
}

// Takes the destination first, the reverse of kwTransposeMatrix4x4. The local copy lets both be
// the same matrix.
void kwTransposeMatrix4x4To(KwMatrix44* destination, const KwMatrix44* source) {
    if (!source || !destination) return;
    const KwMatrix44 s = *source;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) destination->m[r * 4 + c] = s.m[c * 4 + r];
}

// Pairs each 2x2 determinant of the upper rows with its complement in the lower rows, which gives
// the determinant and lets the cofactors below reuse the same twelve values.
KwMatrix44 kwInvertMatrix4x4(const KwMatrix44& source) {
    const float* a = source.m;
    // 2x2 sub-determinants of rows 0-1 and rows 2-3.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    KwMatrix44 out = {};
    // Written as a negated test so that a NaN determinant also returns the zero matrix. The limit
    // is absolute and so depends on scale: a uniform scale of 0.004 has a determinant of
    // 0.000000064 and counts as singular, while 0.005 gives 0.000000125 and is inverted.
    if (!(std::fabs(det) > 1.1920929e-7f)) return out;
    const float inv = 1.0f / det;
    float* b = out.m;
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
    return out;
}

KwMatrix44 kwInvertAffineMatrix4x4(const KwMatrix44& source) {
    const float* a = source.m;
    // The short path needs the translation in elements 3, 7 and 11. A matrix from
    // kwConvertMatrixTo4x4 keeps it in the last row, so unless it is zero the full inverse is
    // used.
    if (!(a[12] == 0.0f && a[13] == 0.0f && a[14] == 0.0f && a[15] == 1.0f)) return kwInvertMatrix4x4(source);
    // The full inverse's sums in the same order, without the products of the
    // last row's zeros; its c0, c1 and c3 are zero and c2, c4, c5 are a8, a9, a10.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float det = s0 * a[10] - s1 * a[9] + s3 * a[8];
    KwMatrix44 out = {};
    if (!(std::fabs(det) > 1.1920929e-7f)) return out;
    const float inv = 1.0f / det;
    float* b = out.m;
    b[0] = (a[5] * a[10] - a[6] * a[9]) * inv;
    b[1] = (-a[1] * a[10] + a[2] * a[9]) * inv;
    b[2] = s3 * inv;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
    b[4] = (-a[4] * a[10] + a[6] * a[8]) * inv;
    b[5] = (a[0] * a[10] - a[2] * a[8]) * inv;
    b[6] = -s1 * inv;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
    b[8] = (a[4] * a[9] - a[5] * a[8]) * inv;
    b[9] = (-a[0] * a[9] + a[1] * a[8]) * inv;
    b[10] = s0 * inv;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
    // The same sum as det, so this comes out as 1 within rounding. Elements 12 to 14 keep the
    // zeros from the initialiser.
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
    return out;
}

// ---- The top matrix ----------------------------------------------------------------------

void kwTranslateCurrentMatrixByVector(const KwVector* v) {
    if (!v) return;
    kwTranslateMatrix(kwMatrixStack.current, v->x, v->y, v->z);
}

void kwScaleCurrentMatrix(float x, float y, float z) {
    KwMatrix* top = kwMatrixStack.current;
    if (!top) return;
    const KwMatrix scale = {{x, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, z, 0.0f}};
    // The top is both input and destination, which kwMultiplyMatrix allows. Scaling on the right
    // multiplies columns 0 to 2 and leaves the translation as it was.
    kwMultiplyMatrix(top, top, &scale);
}

void kwScaleCurrentMatrixByVector(const KwVector* v) {
    if (!v) return;
    kwScaleCurrentMatrix(v->x, v->y, v->z);
}

void kwRotateCurrentMatrixByAngles(const KwAngles* angles, int flag) {
    KwMatrix* top = kwMatrixStack.current;
    if (!top || !angles) return;
    // The flag picks the order. Nonzero turns a point about Z, then X, then Y; zero turns it about
    // X, then Y, then Z, as kwRotateMatrixZYX does.
    if (flag) {
        kwRotateMatrixY(top, angles->y);
        kwRotateMatrixX(top, angles->x);
        kwRotateMatrixZ(top, angles->z);
    } else {
        kwRotateMatrixZ(top, angles->z);
        kwRotateMatrixY(top, angles->y);
        kwRotateMatrixX(top, angles->x);
    }
}

namespace {

// A zero vector comes back unchanged, which avoids a division by zero.
KwVector kwMatrixNormalised(KwVector v) {
    const float length = VecLength(v);
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
    return v;
}

KwVector kwMatrixCross(const KwVector& a, const KwVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}


} // namespace

// Replaces the top instead of multiplying into it, so push first if the old matrix is still
// needed. The camera looks down -z: with the eye at (0, 0, 10), the target at the origin and up as
// +y, the axes are the identity and the target lands at (0, 0, -10).
void kwSetLookAtMatrix(const KwVector* target, const KwVector* eye, const KwVector* up) {
    KwMatrix* top = kwMatrixStack.current;
    if (!top || !target || !eye || !up) return;
    const KwVector z = kwMatrixNormalised({eye->x - target->x, eye->y - target->y, eye->z - target->z});
    // If up runs parallel to the view direction the cross product is zero, and x and y both end up
    // as zero vectors.
    const KwVector x = kwMatrixNormalised(kwMatrixCross(*up, z));
    // Needs no normalising, since z and x are already unit length and perpendicular.
    const KwVector y = kwMatrixCross(z, x);
    // Row-vector view matrix: columns x, y, z, last row -axis . eye.
    const KwMatrix44 view = {{x.x, y.x, z.x, 0.0f,
                              x.y, y.y, z.y, 0.0f,
                              x.z, y.z, z.z, 0.0f,
                              -VecDot(x, *eye), -VecDot(y, *eye), -VecDot(z, *eye), 1.0f}};
    kwConvertMatrixFrom4x4(top, &view);
}

// ---- Transforms --------------------------------------------------------------------------

void kwTransformPoint(const KwMatrix* m, KwVector* output, const KwVector* input, int direction) {
    if (!m || !output || !input) return;
    // The input is read in full before any write, so input and output may be the same vector.
    const float x = input->x;
    const float y = input->y;
    const float z = input->z;
    const float* a = m->m;
    float ox = a[0] * x + a[1] * y + a[2] * z;
    float oy = a[4] * x + a[5] * y + a[6] * z;
    float oz = a[8] * x + a[9] * y + a[10] * z;
    // Zero means a point, which takes the translation; any other value means a direction, which is
    // only rotated and scaled.
    if (direction == 0) {
        ox += a[3];
        oy += a[7];
        oz += a[11];
    }
    output->x = ox;
    output->y = oy;
    output->z = oz;
}

void kwTransformVector(const KwVector* input, KwVector* output, const KwMatrix* m) {
    // The result is not renormalised, so a scale in the matrix changes the vector's length.
    kwTransformPoint(m, output, input, 1);
}

void kwApplyCurrentMatrixToPoint(const KwVector* input, KwVector* output) {
    kwTransformPoint(kwMatrixStack.current, output, input, 0);
}

void kwAddVectorInPlace(KwVector* a, const KwVector* b) {
    if (!a || !b) return;
    a->x += b->x;
    a->y += b->y;
    a->z += b->z;
}

// ---- Projection builders ------------------------------------------------------------------

void kwMakeFrustumMatrix(KwMatrix44* out, float top, float bottom, float left, float right,
                         float nearZ, float farZ) {
    if (!out) return;
    // The matrix is for column vectors: its last row makes w equal to -z, and depth after the
    // divide runs from 0 at z = -nearZ to 1 at z = -farZ. Each pair of limits must differ, or
    // these spans are zero divisors.
    const float rl = right - left;
    const float tb = top - bottom;
    const float fn = farZ - nearZ;
    *out = {{2.0f * nearZ / rl, 0.0f, (right + left) / rl, 0.0f,
             0.0f, 2.0f * nearZ / tb, (top + bottom) / tb, 0.0f,
             0.0f, 0.0f, -farZ / fn, -farZ * nearZ / fn,
             0.0f, 0.0f, -1.0f, 0.0f}};
}

// Folds the screen scale and offset into the projection. The third row yields -z, the value to
// divide by, so the subtracted ox and oy come out added. With symmetric sides and ox = 320, a
// point on the axis at z = -10 gives 3200 / 10 = 320.
void kwMakeScreenFrustumMatrix(KwMatrix* out, float top, float bottom, float left, float right,
                               float nearZ, float sx, float sy, float ox, float oy) {
    if (!out) return;
    const float rl = right - left;
    const float tb = top - bottom;
    *out = {{sx * 2.0f * nearZ / rl, 0.0f, sx * (right + left) / rl - ox, 0.0f,
             0.0f, sy * 2.0f * nearZ / tb, sy * (top + bottom) / tb - oy, 0.0f,
             0.0f, 0.0f, -1.0f, 0.0f}};
}

void kwMakePerspectiveMatrix(KwMatrix44* out, float fov, float aspect, float nearZ, float farZ) {
    // The field of view is vertical and in radians, not an Angle.
    const float t = std::tan(fov * 0.5f);
    // A null out skips only the caller's matrix; the shared screen projection below is still
    // updated.
    if (out) {
        *out = {{1.0f / (t * aspect), 0.0f, 0.0f, 0.0f,
                 0.0f, 1.0f / t, 0.0f, 0.0f,
                 0.0f, 0.0f, -farZ / (farZ - nearZ), -farZ * nearZ / (farZ - nearZ),
                 0.0f, 0.0f, -1.0f, 0.0f}};
    }
    // Right-handed field-of-view projection, row-vector form, with the aspect
    // corrected for a back buffer that is not 640 x 480 in shape.
    const float width = ScreenWidth;
    const float height = ScreenHeight;
    float aspectScreen = aspect;
    // Without a known back buffer size the caller's aspect is used as it is. At 640 x 480 or 1280
    // x 960 the factor is 1.
    if (width > 0.0f && height > 0.0f) aspectScreen = aspect * (height / 480.0f) / (width / 640.0f);
    const float yScale = 1.0f / t;
    const float xScale = yScale / aspectScreen;
    // Holds the same depth terms as the caller's matrix in transposed places, so depth again runs
    // from 0 to 1.
    KwMatrix44 p = {{xScale, 0.0f, 0.0f, 0.0f,
                     0.0f, yScale, 0.0f, 0.0f,
                     0.0f, 0.0f, farZ / (nearZ - farZ), -1.0f,
                     0.0f, 0.0f, nearZ * farZ / (nearZ - farZ), 0.0f}};
    kwScreenProjection = p;
}

// Refers to the shared matrix, so a later kwMakePerspectiveMatrix call changes what the caller
// sees.
const KwMatrix44& kwGetScreenProjection() { return kwScreenProjection; }

// Overwrites m instead of turning it further, and takes radians where the kwRotateMatrix functions
// take an Angle.
void kwMakeAxisRotationMatrix(const KwVector* axis, KwMatrix* m, float radians) {
    if (!axis || !m) return;
    float x = axis->x;
    float y = axis->y;
    float z = axis->z;
    const float length = std::sqrt(x * x + y * y + z * z);
    // With no usable axis the outer-product and sine terms vanish, leaving the cosine on the
    // diagonal: the identity only when the angle is 0.
    if (length < 1.1920929e-7f) {
        x = y = z = 0.0f;
    } else {
        x /= length;
        y /= length;
        z /= length;
    }
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float u = 1.0f - c;
    const KwMatrix44 r = {{x * x * u + c, x * y * u + z * s, x * z * u - y * s, 0.0f,
                           x * y * u - z * s, y * y * u + c, y * z * u + x * s, 0.0f,
                           x * z * u + y * s, y * z * u - x * s, z * z * u + c, 0.0f,
                           0.0f, 0.0f, 0.0f, 1.0f}};
    // The rows above are in row-vector form; the conversion transposes them to match the other 3x4
    // matrices.
    kwConvertMatrixFrom4x4(m, &r);
}

// Expects a unit quaternion, as nothing is normalised here. The result is in row-vector form: z =
// w = 0.7071 gives a first row of about 0, 1, 0, so +x turns to +y.
void kwMakeQuaternionMatrix4x4(KwMatrix44* out, float x, float y, float z, float w) {
    if (!out) return;
    *out = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
             2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
             2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
             0.0f, 0.0f, 0.0f, 1.0f}};
}
