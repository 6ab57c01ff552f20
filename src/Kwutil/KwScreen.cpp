// Screen values, view limits and clip distances of the library.
#include "src/Kwutil/KwScreen.h"

#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwBackBuffer.h"

namespace {

// Keeps one shared set of screen values and view limits, handed out by reference so that other
// code can write into it directly. kwSetScreenParameters derives the focal products and the edge
// offsets from a record, kwSetClipDistances fills the clip pair, and kwGetChunkViewValues copies
// out what the object-tree test reads. A direct write recomputes nothing here, so a new aspect
// factor reaches the derived values at the next kwSetScreenParameters call.
KwScreenValues kwScreenCurrent = {500.0f, -500.0f, 320.0f, 240.0f, 0.002f, -0.002f,
                                  500.0f, 1.0f,    1.0f,   1.0f,   640.0f, 480.0f};
KwViewLimits kwScreenLimits = {60000.0f, 1.0f, 319.0f, -320.0f, 239.0f, -240.0f, 0.0f, 0.0f, 639.0f, 479.0f};

float kwScreenClampClip(float z) {
    if (!(z <= -1.0f)) z = -1.0f;  // NaN counts as -1
    if (z < -65535.0f) z = -65535.0f;
    return z;
}

} // namespace

KwScreenValues& kwScreenValues() { return kwScreenCurrent; }
KwViewLimits& kwViewLimits() { return kwScreenLimits; }

void kwSetScreenParameters(const KwScreenValues* record) {
    if (!record) return;
    KwScreenValues& s = kwScreenCurrent;
    s.centreX = record->centreX;
    s.centreY = record->centreY;
    s.focalDistance = record->focalDistance;
    s.width = record->width;
    s.height = record->height;
    // The aspect factors come from the current values, not the record, so they must be set before
    // this call.
    s.focalX = s.focalDistance * s.aspectX;
    s.focalY = -(s.focalDistance * s.aspectY);
    s.inverseFocalX = 1.0f / s.focalX;
    s.inverseFocalY = 1.0f / s.focalY;

    KwViewLimits& v = kwScreenLimits;
    const float cx = s.centreX;
    const float cy = s.centreY;
    v.screenLeft = cx - s.width / 2.0f;
    v.screenTop = cy - s.height / 2.0f;
    // Right and bottom are the last pixel inside: centre 320 and width 640 give 0 to 639, hence
    // offsets -320 and 319.
    v.screenRight = cx + s.width / 2.0f - 1.0f;
    v.screenBottom = cy + s.height / 2.0f - 1.0f;
    v.bottomOffset = v.screenBottom - cy;
    v.topOffset = v.screenTop - cy;
    // The back buffer's shape against 640 x 480 widens the horizontal edges.
    float a = 1.0f;
    // A 1280 x 720 back buffer gives 2 / 1.5 = 1.33, moving the right offset from 319 to about
    // 425. With no size yet, the factor stays 1.
    if (ScreenWidth > 0.0f && ScreenHeight > 0.0f) a = (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f);
    v.rightOffset = (v.screenRight - cx) * a;
    v.leftOffset = (v.screenLeft - cx) * a;
}

// Depths must arrive negative: -100 is stored as 100, but +100 is clamped to -1 and stored as 1.
void kwSetClipDistances(float nearZ, float farZ) {
    kwScreenLimits.nearClip = -kwScreenClampClip(nearZ);
    kwScreenLimits.farClip = -kwScreenClampClip(farZ);
}

float kwMinFloat(float a, float b) { return b < a ? b : a; }

// The view values that the object-tree view test reads.
void kwGetChunkViewValues(KwChunkViewValues* out) {
    if (!out) return;
    const KwViewLimits& v = kwScreenLimits;
    *out = {v.nearClip, v.farClip, kwScreenCurrent.focalX, kwScreenCurrent.focalY,
            v.rightOffset, v.leftOffset, v.bottomOffset, v.topOffset};
}
