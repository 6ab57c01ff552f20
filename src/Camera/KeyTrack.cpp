// Key track sampling.
#include "src/Camera/KeyTrack.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Four key weights per hundredth of the way between two keys, for curve 0 and curve 1.
// KeyTrackSample reads them through KeyTrackWeights, which fills the table on first use.
float KeyTrackTable[2][KeyTrackTableRows][4];
bool KeyTrackTablesReady = false;

struct KeyFieldKind {
    int size;
    char kind; // 'i' signed whole, 'u' unsigned whole, 'f' float
};

// Gives the size and kind of a format letter, and false for an unknown one. KeyTrackRead and
// KeyTrackWrite repeat these sizes, so a new letter has to be added in all three.
bool KeyTrackLetter(char c, KeyFieldKind* out) {
    switch (c) {
    case 'A': case 'I': case 'L': case 'a': case 'i': *out = {4, 'i'}; return true;
    case 'l': *out = {4, 'u'}; return true;
    case 'F': case 'f': *out = {4, 'f'}; return true;
    case 'C': *out = {1, 'i'}; return true;
    case 'c': *out = {1, 'u'}; return true;
    case 'S': *out = {2, 'i'}; return true;
    case 's': *out = {2, 'u'}; return true;
    default: return false;
    }
}

// A double holds every 32-bit whole number exactly, so no digits are lost before weighting. The
// memcpy calls avoid any demand on alignment.
double KeyTrackRead(const unsigned char* p, char letter) {
    switch (letter) {
    case 'l': { std::uint32_t v; std::memcpy(&v, p, 4); return v; }
    case 'F': case 'f': { float v; std::memcpy(&v, p, 4); return v; }
    case 'C': return static_cast<std::int8_t>(*p);
    case 'c': return *p;
    case 'S': { std::int16_t v; std::memcpy(&v, p, 2); return v; }
    case 's': { std::uint16_t v; std::memcpy(&v, p, 2); return v; }
    default: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

// Whole fields drop the fraction towards zero, so -3.7 is stored as -3. Unsigned fields turn
// negative results, which curve 0 can produce between positive keys, into 0.
void KeyTrackWrite(unsigned char* p, char letter, double value) {
    const double t = std::trunc(value);
    switch (letter) {
    case 'l': { const auto v = static_cast<std::uint32_t>(t < 0 ? 0 : t); std::memcpy(p, &v, 4); break; }
    case 'F': case 'f': { const auto v = static_cast<float>(value); std::memcpy(p, &v, 4); break; }
    case 'C': *p = static_cast<unsigned char>(static_cast<std::int8_t>(t)); break;
    case 'c': *p = static_cast<unsigned char>(t < 0 ? 0 : t); break;
    case 'S': { const auto v = static_cast<std::int16_t>(t); std::memcpy(p, &v, 2); break; }
    case 's': { const auto v = static_cast<std::uint16_t>(t < 0 ? 0 : t); std::memcpy(p, &v, 2); break; }
    default: { const auto v = static_cast<std::int32_t>(t); std::memcpy(p, &v, 4); break; }
    }
}

} // namespace

// Lays the fields out like a C struct, each aligned to its own size. For "cfS" the offsets are 0,
// 4 and 8, and the end at 10 is rounded up to 12, the distance between keys. That size goes in
// after the last field, so offsets needs one more slot than there are fields. The result is the
// field count, or -1 for a bad letter or too many fields.
int KeyFormatOffsets(const char* format, std::int32_t* offsets) {
    int offset = 0, largest = 1, n = 0;
    for (const char* c = format; c && *c; ++c) {
        KeyFieldKind k;
        if (!KeyTrackLetter(*c, &k) || n >= KeyTrackMaxFields) {
            std::fprintf(stderr, "key track: format letter '%c' is not a field type\n", *c);
            return -1;
        }
        offset = (offset + k.size - 1) / k.size * k.size;
        offsets[n++] = offset;
        offset += k.size;
        if (k.size > largest) largest = k.size;
    }
    offsets[n] = (offset + largest - 1) / largest * largest;
    return n;
}

void KeyTrackTablesBuild() {
    std::memset(KeyTrackTable, 0, sizeof KeyTrackTable);
    float t = 0.0f;
    for (int i = 0; i <= 100; ++i) {
        // Repeated adding of 0.01 drifts; the small extra lets 28.995 still land in row 29.
        int row = static_cast<int>(100.0f * t + 0.01f);
        if (row < 0) row = 0;
        if (row > 101) row = 101;
        float* l = KeyTrackTable[0][row];
        // Cubic Lagrange weights, which pass through the keys: at t = 0 they are 0, 1, 0, 0 and
        // halfway -0.0625, 0.5625, 0.5625, -0.0625.
        l[0] = -t * (t - 1) * (t - 2) / 6.0f;
        l[1] = (t + 1) * (t - 1) * (t - 2) / 2.0f;
        l[2] = -(t + 1) * t * (t - 2) / 2.0f;
        l[3] = (t + 1) * t * (t - 1) / 6.0f;
        // Uniform cubic B-spline weights, which smooth instead of meeting the keys: at t = 0 they
        // are 1/6, 2/3, 1/6, 0.
        float* b = KeyTrackTable[1][row];
        const float u = 1.0f - t;
        b[0] = u * u * u / 6.0f;
        b[1] = t * t * t / 2.0f - t * t + 2.0f / 3.0f;
        b[2] = (-t * t * t + t * t + t) / 2.0f + 1.0f / 6.0f;
        b[3] = t * t * t / 6.0f;
        t += 0.01f;
    }
    KeyTrackTablesReady = true;
}

const float* KeyTrackWeights(int curve, int row) {
    if (!KeyTrackTablesReady) KeyTrackTablesBuild();
    // Any curve number other than 1 falls back to curve 0.
    if (curve != 1) curve = 0;
    if (row < 0) row = 0;
    if (row >= KeyTrackTableRows) row = KeyTrackTableRows - 1;
    return KeyTrackTable[curve][row];
}

// Blends the four keys around the given time into the output record, field by field. A bad format
// leaves the output untouched, and a time that is not a number becomes 0.
void KeyTrackSample(const KeyTrack* track, float time) {
    if (!track || !track->keys || !track->output || track->keyCount < 1) return;
    std::int32_t offsets[KeyTrackMaxFields + 1];
    const int fields = KeyFormatOffsets(track->format, offsets);
    if (fields < 0) return;
    const int count = track->keyCount;
    const int size = offsets[fields];
    // A time outside the track is clamped into it.
    if (!(time >= 0.0f)) time = 0.0f;
    // The largest float below count keeps k at the last key; with 4 keys, time 9 gives k = 3 and
    // the keys 2, 3, 0, 1.
    if (time >= static_cast<float>(count)) time = std::nextafter(static_cast<float>(count), 0.0f);
    const int k = static_cast<int>(std::floor(time));
    const float f = time - static_cast<float>(k);
    // The fraction is cut to hundredths, so time 2.375 uses row 37.
    const float* w = KeyTrackWeights(track->curve, static_cast<int>(100.0f * f));
    // The track is a closed loop; wrapping also keeps short tracks inside their keys.
    const int index[4] = {((k - 1) % count + count) % count, k % count, (k + 1) % count, (k + 2) % count};
    const auto* keys = static_cast<const unsigned char*>(track->keys);
    auto* out = static_cast<unsigned char*>(track->output);
    // The sums are rounded towards zero, and the caller's rounding mode has to be restored, so no
    // return may be added before that.
    const int mode = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    for (int i = 0; i < fields; ++i) {
        const char letter = track->format[i];
        double v = 0.0;
        for (int j = 0; j < 4; ++j) v += w[j] * KeyTrackRead(keys + index[j] * size + offsets[i], letter);
        KeyTrackWrite(out + offsets[i], letter, v);
    }
    std::fesetround(mode);
}
