// Angle, vector and texture-coordinate utilities.
#include "src/misc/Misc.h"
#include "graphics/kw/KwVectorMath.h"

#include "graphics/kw/KwChangedModels.h"
#include "src/Camera/Camera.h"

#include <cmath>

namespace {


// An exact (0, 0) pair gives angle 0, so degenerate input below ends in a defined angle. The cast
// drops the fraction toward zero.
Angle AngleUtilAtan2(float y, float x) { return static_cast<Angle>(std::atan2(y, x) * kAnglePerRadian); }

inline float AngleUtilM(const KwMatrix* m, int r, int c) { return m->m[r * 4 + c]; }

} // namespace

// Undoes a rotation built as Z * Y * X. Column 0 then holds cos z * cos y, sin z * cos y and -sin
// y, so z comes from its first two entries, y from the third, and x from columns 1 and 2 with z
// turned back out. When m00 and m10 are both exactly 0, z becomes 0 and x takes the whole
// remaining turn.
void MatrixToAnglesZYX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ) {
    const Angle z = AngleUtilAtan2(AngleUtilM(m, 1, 0), AngleUtilM(m, 0, 0));
    const float s = kwGetSine(z), c = kwGetCosine(z);
    Angle y;
    // The test is true when z lies within an eighth of a turn of 0 or 0x8000, where the cosine is
    // the larger factor. Working with the larger of sine and cosine keeps cos y from being
    // recovered through a factor close to zero.
    if (((z + 0x2000) & 0x4000) == 0) {
        y = AngleUtilAtan2(-AngleUtilM(m, 2, 0) * c, AngleUtilM(m, 0, 0));
        // Both atan2 arguments carry the factor c, so a negative c flips both signs and turns the
        // result by half a turn. For a plain half turn about z, c is -1, atan2 gives 0x8000, and
        // adding 0x8000 makes 0x10000, which the 16-bit cast below brings to 0.
        if (c < 0.0f) y += 0x8000;
    } else {
        y = AngleUtilAtan2(-AngleUtilM(m, 2, 0) * s, AngleUtilM(m, 1, 0));
        if (s < 0.0f) y += 0x8000;
    }
    *outY = static_cast<std::int16_t>(y);
    *outZ = z;
    *outX = AngleUtilAtan2(AngleUtilM(m, 0, 2) * s - AngleUtilM(m, 1, 2) * c,
                           AngleUtilM(m, 1, 1) * c - AngleUtilM(m, 0, 1) * s);
}

// The same method for a Y * Z * X rotation: -sin y * cos z and cos y * cos z in column 0 give y,
// m10 is sin z, and the branch again picks the larger of the sine and cosine of y.
void MatrixToAnglesYZX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ) {
    const Angle y = AngleUtilAtan2(-AngleUtilM(m, 2, 0), AngleUtilM(m, 0, 0));
    const float s = kwGetSine(y), c = kwGetCosine(y);
    Angle z;
    if (((y + 0x2000) & 0x4000) == 0) {
        z = AngleUtilAtan2(AngleUtilM(m, 1, 0) * c, AngleUtilM(m, 0, 0));
        if (c < 0.0f) z += 0x8000;
    } else {
        z = AngleUtilAtan2(AngleUtilM(m, 1, 0) * s, -AngleUtilM(m, 2, 0));
        if (s < 0.0f) z += 0x8000;
    }
    *outZ = static_cast<std::int16_t>(z);
    *outY = y;
    *outX = AngleUtilAtan2(AngleUtilM(m, 2, 1) * c + AngleUtilM(m, 0, 1) * s,
                           AngleUtilM(m, 2, 2) * c + AngleUtilM(m, 0, 2) * s);
}

// The same method for a Z * X * Y rotation. Here column 1 carries the first two angles, with m21
// as sin x, and y is read from columns 0 and 2 after z is turned back out.
void MatrixToAnglesZXY(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ) {
    const Angle z = AngleUtilAtan2(-AngleUtilM(m, 0, 1), AngleUtilM(m, 1, 1));
    const float s = kwGetSine(z), c = kwGetCosine(z);
    Angle x;
    if (((z + 0x2000) & 0x4000) == 0) {
        x = AngleUtilAtan2(AngleUtilM(m, 2, 1) * c, AngleUtilM(m, 1, 1));
        if (c < 0.0f) x += 0x8000;
    } else {
        x = AngleUtilAtan2(AngleUtilM(m, 2, 1) * s, -AngleUtilM(m, 0, 1));
        if (s < 0.0f) x += 0x8000;
    }
    *outX = static_cast<std::int16_t>(x);
    *outZ = z;
    *outY = AngleUtilAtan2(AngleUtilM(m, 0, 2) * c + AngleUtilM(m, 1, 2) * s,
                           AngleUtilM(m, 0, 0) * c + AngleUtilM(m, 1, 0) * s);
}

void MatrixStackToAnglesZYX(Angle* outX, Angle* outY, Angle* outZ) {
    KwMatrix copy;
    kwCopyCurrentMatrix(&copy);
    MatrixToAnglesZYX(&copy, outX, outY, outZ);
}

void MatrixStackToAnglesZXY(Angle* outX, Angle* outY, Angle* outZ) {
    KwMatrix copy;
    kwCopyCurrentMatrix(&copy);
    MatrixToAnglesZXY(&copy, outX, outY, outZ);
}

// Finds the yaw and pitch that turn the +z axis onto the vector, whose length does not matter.
// Pitch is positive for a downward vector: (0, -1, 0) gives yaw 0 and pitch 0x4000. As in the
// matrix functions, the horizontal length is taken through the larger of x and z.
void VectorToAnglesYX(float x, float y, float z, Angle* outY, Angle* outX) {
    const Angle ay = AngleUtilAtan2(x, z);
    float c;
    Angle ax;
    if (((ay + 0x2000) & 0x4000) == 0) {
        c = kwGetCosine(ay);
        ax = AngleUtilAtan2(-y * c, z);
    } else {
        c = kwGetSine(ay);
        ax = AngleUtilAtan2(-y * c, x);
    }
    *outY = ay;
    *outX = c < 0.0f ? static_cast<std::int16_t>(ax - 0x8000) : ax;
}

void DirectionToAngles(const KwVector* direction, KwAngles* out) {
    if (!direction || !out) return;
    // A zero vector has no direction, so the caller's angles stay as they were, z included.
    if (direction->x == 0.0f && direction->y == 0.0f && direction->z == 0.0f) return;
    VectorToAnglesYX(direction->x, direction->y, direction->z, &out->y, &out->x);
    out->z = 0;
}

// The counterpart that starts from the +y axis: a turn about z, then a tilt about x. (0, 0, 1)
// gives outZ 0 and outX 0x4000.
void VectorToAnglesZX(float x, float y, float z, Angle* outZ, Angle* outX) {
    const Angle az = AngleUtilAtan2(-x, y);
    float c;
    Angle ax;
    if (((az + 0x2000) & 0x4000) == 0) {
        c = kwGetCosine(az);
        ax = AngleUtilAtan2(c * z, y);
    } else {
        c = kwGetSine(az);
        ax = AngleUtilAtan2(c * z, -x);
    }
    *outZ = az;
    *outX = c < 0.0f ? static_cast<std::int16_t>(ax - 0x8000) : ax;
}

Angle AngleInterpolate(Angle a, Angle b, std::int32_t wa, std::int32_t wb) {
    const std::int32_t total = wa + wb;
    if (total == 0) return b;
    // The mask gives the upward distance from b to a. For a = 0x1000, b = 0xF000 and equal
    // weights, d is 0x2000 and the result 0x10000, past the wrap. Exactly half a turn goes
    // downward. The product is taken in 64 bits because d times a large weight can exceed 32.
    const std::int32_t d = (a - b) & 0xFFFF;
    if (d <= 0x7FFF) return b + static_cast<std::int32_t>(static_cast<std::int64_t>(d) * wa / total);
    return b - static_cast<std::int32_t>(static_cast<std::int64_t>(0x10000 - d) * wa / total);
}

float SegmentPointDistSq(const KwVector* point, const KwLine* segment) {
    const KwVector& s = segment->point;
    const KwVector& d = segment->direction;
    const KwVector v = {point->x - s.x, point->y - s.y, point->z - s.z};
    // The direction spans the whole segment, so t runs from 0 at the start to dd at the end and
    // needs no division until the inner case. From the origin along (10, 0, 0), point (5, 3, 0)
    // gives t = 50, dd = 100 and a result of 9. A segment of zero length has t = 0 and returns at
    // the first test.
    const float t = VecDot(v, d);
    const float dd = VecDot(d, d);
    KwVector q;
    if (t <= 0.0f) return VecDot(v, v);
    if (t >= dd) q = {s.x + d.x, s.y + d.y, s.z + d.z};
    else q = {s.x + d.x * (t / dd), s.y + d.y * (t / dd), s.z + d.z * (t / dd)};
    const KwVector e = {point->x - q.x, point->y - q.y, point->z - q.z};
    return VecDot(e, e);
}

// The normal need not have unit length: dividing by nn places the foot, dividing by its root gives
// the distance. With normal (0, 2, 0) through the origin and p = (0, 3, 0), k is 6, the foot is
// the origin and the result 3. A zero normal yields p itself and 0. The foot pointer may be null.
float PointPlaneSignedDistance(const KwPlane* plane, const KwVector* p, KwVector* foot) {
    const KwVector& n = plane->normal;
    const float nn = VecDot(n, n);
    if (nn <= 0.0f) {
        if (foot) *foot = *p;
        return 0.0f;
    }
    const float k = (p->x - plane->point.x) * n.x + (p->y - plane->point.y) * n.y + (p->z - plane->point.z) * n.z;
    if (foot) *foot = {p->x - k / nn * n.x, p->y - k / nn * n.y, p->z - k / nn * n.z};
    return k / std::sqrt(nn);
}

// Steps from b toward a. The distance is not limited to the gap, so it can pass a, and a negative
// one leads away from it.
void PointTowards(const KwVector* a, const KwVector* b, float distance, KwVector* out) {
    const KwVector d = {a->x - b->x, a->y - b->y, a->z - b->z};
    const float l = VecLength(d);
    if (l <= 0.0f) {
        *out = *b;
        return;
    }
    *out = {b->x + d.x / l * distance, b->y + d.y / l * distance, b->z + d.z / l * distance};
}

int CameraOutOfView(const KwVector* position, float radius) {
    // A screen without a camera looks from the origin down -z.
    const CameraView* view = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount
                                 ? CameraViews[CameraCurrentScreen]
                                 : nullptr;
    const KwVector eye = view ? view->pos : KwVector{0.0f, 0.0f, 0.0f};
    KwVector to = {position->x - eye.x, position->y - eye.y, position->z - eye.z};
    const float sq = VecDot(to, to);
    const float l = std::sqrt(sq);
    if (l > 0.0f) to = {to.x / l, to.y / l, to.z / l};
    KwVector dir = view ? view->dir : KwVector{0.0f, 0.0f, -1.0f};
    const float dl = VecLength(dir);
    if (dl > 0.0f) dir = {dir.x / dl, dir.y / dl, dir.z / dl};
    const Angle between = GetAngleBetweenVectors(&dir, &to, nullptr);
    // 9102 is about 50 degrees where a full turn is 65536. Both conditions must hold, so at radius
    // 0 a point 40 units away stays in view at any angle, while at 60 units the angle decides.
    return (between >= 9102 && sq + radius * radius >= 2500.0f) ? 1 : 0;
}

// ---- Texture-coordinate animation ---------------------------------------------

namespace {

// A (u, v) pair at a word offset of the model's polygon list: written only
// within the list where its length is known (a library model's always is).
bool UvPairFits(const KwModel* model, int offset) {
    // Both words of the pair must fit: in a list of 100 words offset 98 passes and 99 does not. A
    // polygonWords of 0 means the length is unknown, and only negative offsets are refused.
    return offset >= 0 && (model->polygonWords == 0 || static_cast<std::uint32_t>(offset) + 1 < model->polygonWords);
}

} // namespace

void ModelUvScroll(const UvAnim* anim, KwModel* model, std::int32_t uOffset, std::int32_t vOffset) {
    if (!anim || !anim->keys || !model || !model->polygonList) return;
    const std::int16_t* k = anim->keys;
    const int groups = k[0];
    const int keyCount = k[1];
    // Without a key a group holds no pairs to start from.
    if (keyCount <= 0) return;
    const std::int16_t* g = k + 2;
    for (int group = 0; group < groups; ++group) {
        const int offset = g[0];
        const int pairs = g[1];
        const std::int16_t* data = g + 2;
        for (int j = 0; j < pairs; ++j) {
            if (!UvPairFits(model, offset + 3 * j)) continue;
            std::uint16_t* target = model->polygonList + offset + 3 * j;
            // The offsets are added to the first key's stored pair, not to what the model holds
            // now, so repeated calls do not accumulate. Sums wrap at 16 bits.
            target[0] = static_cast<std::uint16_t>(data[2 * j] + uOffset);
            target[1] = static_cast<std::uint16_t>(data[2 * j + 1] + vOffset);
        }
        // Only the first key is read, but the next group starts after the pairs of all keys.
        g = data + 2 * pairs * keyCount;
    }
    kwEnterChangedModel(model);
}

// Runs the index table first, then either the scroll or the blend between keys, so one animation
// can combine them. A step of 0 makes each time unit a frame.
void ModelUvAnimate(const UvAnim* anim, KwModel* model, std::uint32_t time) {
    if (!anim || !model) return;
    const std::uint32_t frame = anim->step ? time / anim->step : time;
    const bool pingPong = anim->flags & 1u;
    if (anim->indexAnim && model->polygonList) {
        const std::int16_t* e = anim->indexAnim;
        const int count = e[0];
        for (int i = 0; i < count; ++i) {
            const int offset = e[1 + i * 3];
            const std::uint16_t base = static_cast<std::uint16_t>(e[2 + i * 3]);
            const std::uint32_t p = static_cast<std::uint16_t>(e[3 + i * 3]);
            if (p == 0 || offset < 0 || (model->polygonWords && static_cast<std::uint32_t>(offset) >= model->polygonWords))
                continue;
            std::uint32_t m;
            if (pingPong) {
                m = frame % (2 * p);
                // The way back repeats the end values: a cycle length of 4 gives 0 1 2 3 3 2 1 0.
                if (m >= p) m = 2 * p - m - 1;
            } else {
                m = frame % p;
            }
            model->polygonList[offset] = static_cast<std::uint16_t>(base + m);
        }
    }
    const std::int16_t* countSource = anim->keys ? anim->keys : anim->keyCountSource;
    if (!countSource) return;
    const int K = countSource[1];
    if (anim->flags & 2u) {
        if (anim->keys) {
            // In scroll mode the period field holds two signed speeds: 0xFFFF0002 moves u by +2
            // and v by -1 per frame.
            const std::int32_t uSpeed = static_cast<std::int16_t>(anim->period & 0xFFFF);
            const std::int32_t vSpeed = static_cast<std::int16_t>(anim->period >> 16);
            const std::int32_t f = static_cast<std::int32_t>(frame % 512);
            ModelUvScroll(anim, model, f * uSpeed, f * vSpeed); // enters the model itself
        } else {
            kwEnterChangedModel(model);
        }
        return;
    }
    const std::uint32_t period = anim->period ? anim->period : 1;
    float q;
    if (pingPong) {
        q = static_cast<float>(frame % (2 * period)) / static_cast<float>(period);
        if (q > 1.0f) q = 2.0f - q;
    } else {
        q = static_cast<float>(frame % period) / static_cast<float>(period);
    }
    float position;
    if (anim->flags & 4u) {
        // Stepped mode cuts the cycle into K equal parts; at q = 1, which ping-pong reaches, the
        // result would be K, hence the limit. Blended mode spans only the K - 1 gaps between keys.
        int key = static_cast<int>(std::floor(q * static_cast<float>(K)));
        if (key > K - 1) key = K - 1;
        position = static_cast<float>(key);
    } else {
        position = q * static_cast<float>(K - 1);
    }
    if (anim->keys && K > 0 && model->polygonList) {
        if (position < 0.0f) position = 0.0f;
        if (position > static_cast<float>(K - 1)) position = static_cast<float>(K - 1);
        // keyTimes stretches the gaps unevenly. With three keys and lengths 0.5 and 1.5, position
        // 1 lies 0.5 into the second gap and becomes 1.33. A position beyond the summed lengths
        // stays on the last key.
        if (anim->keyTimes) {
            float sum = 0.0f;
            float remapped = static_cast<float>(K - 1);
            for (int i = 0; i + 1 < K; ++i) {
                const float length = anim->keyTimes[i];
                if (sum + length > position) {
                    remapped = static_cast<float>(i) + (length > 0.0f ? (position - sum) / length : 0.0f);
                    break;
                }
                sum += length;
            }
            position = remapped;
        }
        int i = static_cast<int>(std::floor(position));
        // Keeps key i + 1 inside the table: the last key is reached as i = K - 2 with a weight of
        // 1. A single key ends at i = 0 with weight 0.
        if (i > K - 2) i = K - 2;
        if (i < 0) i = 0;
        const float f = K >= 2 ? position - static_cast<float>(i) : 0.0f;
        const std::int16_t* g = anim->keys + 2;
        for (int group = 0; group < anim->keys[0]; ++group) {
            const int offset = g[0];
            const int pairs = g[1];
            const std::int16_t* data = g + 2;
            const std::int16_t* k0 = data + 2 * pairs * i;
            const std::int16_t* k1 = K >= 2 ? data + 2 * pairs * (i + 1) : k0;
            for (int j = 0; j < pairs; ++j) {
                if (!UvPairFits(model, offset + 3 * j)) continue;
                std::uint16_t* target = model->polygonList + offset + 3 * j;
                // The signed cast comes first because converting a negative float straight to an
                // unsigned type is undefined.
                target[0] = static_cast<std::uint16_t>(static_cast<std::int16_t>(k1[2 * j] * f + k0[2 * j] * (1.0f - f)));
                target[1] = static_cast<std::uint16_t>(
                    static_cast<std::int16_t>(k1[2 * j + 1] * f + k0[2 * j + 1] * (1.0f - f)));
            }
            g = data + 2 * pairs * K;
        }
    }
    kwEnterChangedModel(model);
}
