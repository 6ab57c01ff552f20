#pragma once
// Looping key tracks sampled at a fractional time with cubic weights over four
// neighbouring keys. A key is a record described by a format string of type letters
// (A I L a i: i32, l: u32, F f: f32, C: i8, c: u8, S: i16, s: u16).
#include <cstdint>

struct KeyTrack {
    const void* keys;       // key records one after another
    std::int32_t keyCount;
    const char* format;
    std::uint32_t unused;
    void* output;           // receives the sampled record
    std::int32_t curve;     // 0 cubic Lagrange, 1 uniform cubic B-spline
};

constexpr int KeyTrackMaxFields = 64;
constexpr int KeyTrackTableRows = 102;

// Fills one offset per field and then the record size; the field count, or -1 for
// a letter outside the table (one diagnostic).
int KeyFormatOffsets(const char* format, std::int32_t* offsets);
void KeyTrackTablesBuild();
// Weights w0..w3 of a curve's row.
const float* KeyTrackWeights(int curve, int row);
// Writes the sampled record into the track's output. Tracks of fewer than four keys
// wrap within their keys; a time outside 0..count is clamped into the track.
void KeyTrackSample(const KeyTrack* track, float time);
