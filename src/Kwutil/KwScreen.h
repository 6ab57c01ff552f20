#pragma once
// The library's screen values and view-culling limits.
//
// The screen values describe the console's view of the screen: centre, focal
// distance and aspect factors with their products. The view limits are what the
// sphere view test of the object trees culls against: clip distances and the
// screen edges as offsets from the centre. The horizontal offsets are widened or
// narrowed by the back buffer's shape against 640 x 480, so a wide back buffer
// sees further to the sides; the vertical ones are not.
//
// Public for other subsystems: everything in this header. The projection code
// writes the aspect factors and focal values through kwScreenValues().
#include <cstdint>

// Twelve floats; also the layout of the record that kwSetScreenParameters reads.
struct KwScreenValues {
    float focalX;          // focal distance x aspect X
    float focalY;          // -(focal distance x aspect Y)
    float centreX;
    float centreY;
    float inverseFocalX;   // 1 / focalX
    float inverseFocalY;   // 1 / focalY
    float focalDistance;
    float aspectX;
    float aspectY;
    float aspectThird;
    float width;
    float height;
};
static_assert(sizeof(KwScreenValues) == 12 * 4, "the screen values are twelve floats");

// Ten floats used by the view tests.
struct KwViewLimits {
    float farClip;         // positive
    float nearClip;        // positive
    float rightOffset;     // edges as offsets from the screen centre
    float leftOffset;
    float bottomOffset;
    float topOffset;
    float screenLeft;      // screen rectangle
    float screenTop;
    float screenRight;
    float screenBottom;
};
static_assert(sizeof(KwViewLimits) == 10 * 4, "the view limits are ten floats");

// The library's current values (start: a 640 x 480 screen centred at (320, 240),
// focal distance 500, aspect factors 1, near 1, far 60000).
KwScreenValues& kwScreenValues();
KwViewLimits& kwViewLimits();

// Copies centre, focal distance, width and height from the record and derives the
// focal factors (with the current aspect factors) and the view limits.
void kwSetScreenParameters(const KwScreenValues* record);
// Near and far as negative view-space depths; each is limited to -65535..-1 and
// stored negated as the positive clip distances.
void kwSetClipDistances(float nearZ, float farZ);
// b when b < a, else a.
float kwMinFloat(float a, float b);
