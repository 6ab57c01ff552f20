// 16-bit angles through the sine table, and small float helpers.
#include "graphics/kw/KwMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// One table lookup with the interpolation between two neighbouring entries.
float kwAngleLookup(Angle angle, bool cosine) {
    // Reads only entries 0 to 1024 of the table, a quarter wave with both ends; mirroring and
    // negation give the other three quarters.
    const float* t = kwSineTable();
    // The mask wraps any angle into one turn of 65536. The upper 12 bits pick the entry and the
    // low 4 the sixteenths between entries: 0x2008 gives i = 512 and f = 8, halfway from t[512] to
    // t[513].
    const int i = (angle >> 4) & 4095;
    const int f = angle & 15;
    const int q = i & 3072;
    float v;
    float w;
    if (!cosine) {
        switch (q) {
        case 0:    v = t[i];         w = t[i + 1];     break;
        case 1024: v = t[2048 - i];  w = t[2047 - i];  break;
        case 2048: v = -t[i - 2048]; w = -t[i - 2047]; break;
        default:   v = -t[4096 - i]; w = -t[4095 - i]; break;
        }
    } else {
        // Cosine runs the same quarter wave backwards: angle 0 reads t[1024], a quarter turn reads
        // t[0].
        switch (q) {
        case 0:    v = t[1024 - i];  w = t[1023 - i];  break;
        case 1024: v = -t[i - 1024]; w = -t[i - 1023]; break;
        case 2048: v = -t[3072 - i]; w = -t[3071 - i]; break;
        default:   v = t[i - 3072];  w = t[i - 3071];  break;
        }
    }
    if (f == 0) return v;
    return v + (w - v) * static_cast<float>(f) * 0.0625f;
}

} // namespace

float kwGetSine(Angle angle) { return kwAngleLookup(angle, false); }
float kwGetCosine(Angle angle) { return kwAngleLookup(angle, true); }

int GetAngleDifference(Angle a, Angle b) {
    // Narrowing to 16 bits picks the short way round: 0x0100 minus 0xFF00 gives 512, not -65024.
    // Exactly half a turn gives -32768.
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

int GetAngleDistance(Angle a, Angle b) {
    const int d = GetAngleDifference(a, b);
    return d < 0 ? -d : d;
}

Angle StepAngleToward(Angle target, Angle step, Angle current) {
    const int d = GetAngleDifference(target, current);
    // Within one step the target itself is returned, so the angle can't overshoot and swing about
    // it.
    if (-step <= d && d <= step) return target & 0xFFFF;
    const std::uint32_t c = static_cast<std::uint32_t>(current);
    const std::uint32_t s = static_cast<std::uint32_t>(step);
    return static_cast<Angle>((d < 0 ? c - s : c + s) & 0xFFFFu);
}

Angle GetAngleBetweenVectors(const KwVector* first, const KwVector* second, const KwVector* reference) {
    if (!first || !second) return 0;
    const float xx = first->x * second->x;
    const float yy = first->y * second->y;
    const float zz = first->z * second->z;
    const float d = xx + yy + zz;
    // The dot product is taken as the cosine, so both vectors must be unit length. Rounding can
    // push it past 1 or -1, where acos would give NaN.
    if (d <= -1.0f) return 32768;
    if (d >= 1.0f) return 0;
    const Angle angle = static_cast<Angle>(std::acos(d) * kKwAnglePerRadian);
    if (reference) {
        // The cross product tells the side: if it points against the reference, the angle is
        // counted the long way round, so a quarter turn becomes 49152.
        const KwVector c = {first->y * second->z - first->z * second->y,
                            first->z * second->x - first->x * second->z,
                            first->x * second->y - first->y * second->x};
        if (reference->x * c.x + reference->y * c.y + reference->z * c.z < 0.0f) return 65536 - angle;
    }
    return angle;
}

namespace {

void kwAngleOfVector(const KwVector& v, Angle* y, Angle* z) {
    float h = v.x * v.x + v.z * v.z;
    if (!(h > 0.0f)) h = 0.0f;
    *y = static_cast<Angle>(std::atan2(v.x, -v.z) * kKwAnglePerRadian);
    *z = static_cast<Angle>(std::atan2(-v.y, std::sqrt(h)) * kKwAnglePerRadian);
}

} // namespace

void GetVectorAngles(const KwVector* v, KwAngles* out, const KwVector* w) {
    if (!v || !out) return;
    Angle y;
    Angle z;
    kwAngleOfVector(*v, &y, &z);
    if (w) {
        Angle wy;
        Angle wz;
        kwAngleOfVector(*w, &wy, &wz);
        // The differences are not wrapped, so they can be negative; x of the output is left
        // untouched.
        y -= wy;
        z -= wz;
    }
    out->y = y;
    out->z = z;
}

float GetFloatRemainder(float x, float y) {
    if (y == 0.0f) return 0.0f;
    const double dx = x;
    const double dy = y;
    // Floor makes the result take the sign of y: -1 with 360 gives 359, where fmod would give -1.
    return static_cast<float>(dx - std::floor(dx / dy) * dy);
}

// Expects a positive step; the result stops at the target instead of passing it.
float StepFloatToward(float current, float target, float step) {
    if (current < target) {
        const float next = current + step;
        return next < target ? next : target;
    }
    if (current > target) {
        const float next = current - step;
        return next > target ? next : target;
    }
    return target;
}

std::uint32_t kwSwapBytes32(std::uint32_t value) { return __builtin_bswap32(value); }

std::uint16_t kwSwapFloatToShort(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = __builtin_bswap32(bits);
    float native;
    std::memcpy(&native, &bits, sizeof native);
    // Out-of-range and NaN values have no integer; they give 0 rather than
    // undefined behaviour.
    std::int64_t whole = 0;
    // The bound lies just under 2^63, the limit of the 64-bit cast.
    if (std::isfinite(native) && std::fabs(native) < 9.2e18f) whole = static_cast<std::int64_t>(native);
    const std::uint16_t low = static_cast<std::uint16_t>(whole & 0xFFFF);
    // The low 16 bits go back in swapped order: a native 258.0 is 0x0102 and returns 0x0201.
    return static_cast<std::uint16_t>((low >> 8) | (low << 8));
}
