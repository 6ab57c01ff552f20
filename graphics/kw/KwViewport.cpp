// Viewport rectangle, its application to the device and the saved screen set-up.
#include "graphics/kw/KwViewport.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"

namespace {

constexpr float kKwViewportNear = 1.0f;
constexpr float kKwViewportFar = 100000.0f;

// Turns edges into a size and keeps both centres. The last four values are the edges in units of
// 32, with right and bottom taken one unit inside: a right edge of 640 gives 639 / 32, about
// 19.97.
KwStoredViewport kwViewportStoredFrom(const KwViewportRect& r) {
    return {r.right - r.left, r.bottom - r.top, r.centreX, r.centreY, r.restCentreX, r.restCentreY,
            r.left / 32.0f,   r.top / 32.0f,    (r.right - 1.0f) / 32.0f, (r.bottom - 1.0f) / 32.0f};
}

KwStoredViewport kwViewportStored = kwViewportStoredFrom(kKwDefaultViewportRect);
KwSavedViewport kwViewportSaved = {};
KwViewportLight kwViewportLight = nullptr;

// Device viewport and scissor of a screen of the size around the centre.
void kwViewportSetDevice(float centreX, float centreY, float width, float height) {
    // From centre to top-left corner: centre (160, 240) with size 320 x 480 starts at (0, 0).
    const float x = centreX - width / 2.0f;
    const float y = centreY - height / 2.0f;
    kwSetViewport(x, y, width, height, 0.0f, 1.0f);
    kwSetScissorRect(x, y, width, height);
}

// A zero height falls back to 4:3 instead of dividing by zero.
float kwViewportAspect(float width, float height) { return height != 0.0f ? width / height : 4.0f / 3.0f; }

} // namespace

const KwStoredViewport& StoredViewport() { return kwViewportStored; }
const KwSavedViewport& SavedViewport() { return kwViewportSaved; }

// Only stores the rectangle; the device keeps its old viewport until ApplyViewport runs. Null
// leaves the stored one unchanged.
void SetViewportRect(const KwViewportRect* rect) {
    if (!rect) return;
    kwViewportStored = kwViewportStoredFrom(*rect);
}

void ResetViewport() {
    SetViewportRect(&kKwDefaultViewportRect);
    ApplyViewport(kKwViewportFull);
}

void kwViewportRestSize(const KwStoredViewport& stored, float* width, float* height) {
    // The rest of a split screen lies beside the rectangle along each axis the
    // rectangle does not span.
    const float w = stored.width >= 640.0f ? 640.0f : 640.0f - stored.width;
    const float h = stored.height >= 480.0f ? 480.0f : 480.0f - stored.height;
    if (width) *width = w > 0.0f ? w : 640.0f;
    if (height) *height = h > 0.0f ? h : 480.0f;
}

void ApplyViewport(int mode) {
    const KwStoredViewport& v = kwViewportStored;
    // A copy of the current values, so the fields not set below are passed on unchanged.
    KwScreenValues screen = kwScreenValues();
    switch (mode) {
    case kKwViewportRect:
        screen.centreX = v.centreX;
        screen.centreY = v.centreY;
        screen.width = v.width;
        screen.height = v.height;
        break;
    case kKwViewportRest:
        screen.centreX = v.restCentreX;
        screen.centreY = v.restCentreY;
        kwViewportRestSize(v, &screen.width, &screen.height);
        break;
    default:
        screen.centreX = 320.0f;
        screen.centreY = 240.0f;
        screen.width = 640.0f;
        screen.height = 480.0f;
        break;
    }
    kwSetScreenParameters(&screen);
    // The directional light is placed with the new view.
    if (kwViewportLight) kwViewportLight();
    kwViewportSetDevice(screen.centreX, screen.centreY, screen.width, screen.height);
    kwSetPerspective(kwViewportAspect(screen.width, screen.height), kKwViewportNear, kKwViewportFar);
}

void kwSetViewportLight(KwViewportLight select) { kwViewportLight = select; }

// There is one saved set, so a second save before the restore overwrites the first.
void SaveViewport() {
    kwViewportSaved.screen = kwScreenValues();
    kwViewportSaved.viewport = kwViewportStored;
    kwViewportSaved.fieldOfView = kwProjectionState().fieldOfView;
}

// Needs an earlier SaveViewport, as the saved set starts out as zeros. Unlike ApplyViewport, it
// does not call the light callback.
void RestoreViewport() {
    KwScreenValues& screen = kwScreenValues();
    screen = kwViewportSaved.screen;
    kwViewportStored = kwViewportSaved.viewport;
    // screen refers to the library's live values, so a separate copy is handed over rather than
    // the library's own storage.
    const KwScreenValues restored = screen;
    kwSetScreenParameters(&restored);
    kwViewportSetDevice(screen.centreX, screen.centreY, screen.width, screen.height);
    // The saved field of view is passed explicitly, so a change made since the save is undone
    // along with the rectangle.
    kwSetProjection(kwViewportAspect(screen.width, screen.height), kKwViewportNear, kKwViewportFar,
                    kwViewportSaved.fieldOfView);
}
