// The perspective projection derived from a field of view and an aspect, and
// the screen values that go with it.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwVectorMath.h"
#include "graphics/kw/KwBackBuffer.h"
#include "src/Kwutil/KwScreen.h"

#include <cmath>

namespace {
// Shared by the functions below and zero until they run. kwSetPerspective reads the vertical angle
// that kwSetFieldOfView stores, so the field of view must be set first.
KwProjectionState kwProjectionCurrent = {};
} // namespace

const KwProjectionState& kwProjectionState() { return kwProjectionCurrent; }

// Turns a horizontal angle, 65536 to the full turn, into the vertical one through the screen's
// height / width. At 640 x 480, 16384 (90 degrees) has the half angle 8192 with tangent 1;
// atan(0.75) gives 6711 after truncation, so 13422 is stored, about 73.7 degrees.
void kwSetFieldOfView(Angle fieldOfView) {
    KwProjectionState& p = kwProjectionCurrent;
    p.fieldOfView = fieldOfView;
    const KwScreenValues& sv = kwScreenValues();
    const Angle half = fieldOfView / 2;
    const double ratio = sv.width != 0.0f ? static_cast<double>(sv.height) / sv.width : 0.75;
    const double vertical =
        std::atan(std::tan(half * kTwoPi / 65536.0) * ratio) * 10430.38043493439;
    p.verticalAngle = 2 * static_cast<Angle>(std::trunc(vertical));
}

void kwSetPerspective(float aspect, float nearZ, float farZ) {
    KwProjectionState& p = kwProjectionCurrent;
    const float fov = static_cast<float>(p.verticalAngle) * 9.587378e-5f;
    float shaped = aspect;
    // Corrects for a screen that is not 4:3: 1280 x 720 gives 2 / 1.5, so the aspect grows by a
    // third. Only the matrix uses this value; p.aspect keeps the caller's.
    if (ScreenWidth > 0.0f && ScreenHeight > 0.0f) shaped = (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f) * aspect;
    kwMakePerspectiveMatrix(&p.projection, fov, shaped, nearZ, farZ);
    kwUploadProjectionMatrix(&p.projection);
    p.nearZ = nearZ;
    p.farZ = farZ;
    p.aspect = aspect;
    p.focalLength = static_cast<float>(kwCurrentRenderMode().externalFrameHeight) * p.projection.m[5] * 0.5f;
    p.inverseFocalLength = p.focalLength != 0.0f ? 1.0f / p.focalLength : 0.0f;
}

void kwSetProjection(float aspect, float nearZ, float farZ, Angle fieldOfView) {
    kwSetFieldOfView(fieldOfView);
    kwSetPerspective(aspect, nearZ, farZ);
    KwScreenValues& sv = kwScreenValues();
    // The matrix is already uploaded here; only the screen values and clip limits stay unchanged.
    if (sv.width == 0.0f || aspect == 0.0f) return; // no screen shape to derive from
    sv.aspectX = aspect * sv.height / sv.width;
    sv.aspectY = 1.0f;
    sv.aspectThird = 1.0f / aspect;
    const double halfTurn = static_cast<double>(fieldOfView / 2) * kTwoPi / 65536.0;
    const double tanHalf = std::tan(halfTurn);
    // A closed or turned-over field of view has no focal distance: keep the last one.
    if (tanHalf > 0.0) sv.focalDistance = static_cast<float>((sv.width / sv.aspectX) / (2.0 * tanHalf));
    sv.focalX = sv.focalDistance * sv.aspectX;
    sv.focalY = -sv.focalDistance;
    sv.inverseFocalX = 1.0f / sv.focalX;
    sv.inverseFocalY = 1.0f / sv.focalY;
    KwViewLimits& v = kwViewLimits();
    v.farClip = farZ;
    v.nearClip = nearZ;
}

void kwGetPerspectiveParameters(float* aspect, float* nearZ, float* farZ) {
    if (aspect) *aspect = kwProjectionCurrent.aspect;
    if (nearZ) *nearZ = kwProjectionCurrent.nearZ;
    if (farZ) *farZ = kwProjectionCurrent.farZ;
}
