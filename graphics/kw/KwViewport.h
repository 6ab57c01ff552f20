#pragma once
// The 3D view's place on the screen: a viewport rectangle in the console's
// 640 x 480 units, applied to the device (screen values, drawing light,
// viewport, scissor and projection), and one saved copy of the whole screen
// set-up that code changing it (cut scenes, menus, pause screens, HUD drawing
// in split screen) puts back afterwards.
//
// Typical uses:
//   ResetViewport();                        // a screen owning the whole display
//   SaveViewport(); ResetViewport(); ... RestoreViewport();   // full-screen 2D over a split screen
//   SetViewportRect(&rect); ApplyViewport(1);                  // one player's rectangle
//
// The stored viewport and the saved copy are single global records: a second
// SaveViewport overwrites the first. Main thread only.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwScreen.h"

// Input of SetViewportRect (640 x 480 units).
struct KwViewportRect {
    float left, top, right, bottom;
    float centreX, centreY;         // of the rectangle
    float restCentreX, restCentreY; // of the rest of the screen beside it
};
inline constexpr KwViewportRect kKwDefaultViewportRect = {0.0f, 0.0f, 640.0f, 480.0f, 320.0f, 240.0f, 320.0f, 240.0f};

// The stored viewport: ten floats. Edges in 32-unit tiles are float divisions:
// left / 32, top / 32, (right - 1) / 32, (bottom - 1) / 32.
struct KwStoredViewport {
    float width;
    float height;
    float centreX;
    float centreY;
    float restCentreX;
    float restCentreY;
    float leftTile;
    float topTile;
    float rightTile;
    float bottomTile;
};
static_assert(sizeof(KwStoredViewport) == 10 * 4, "the stored viewport is ten floats");

// What SaveViewport keeps.
struct KwSavedViewport {
    KwScreenValues screen;
    KwStoredViewport viewport;
    Angle fieldOfView;
};

// ApplyViewport modes.
inline constexpr int kKwViewportFull = 0;  // the whole 640 x 480 screen
inline constexpr int kKwViewportRect = 1;  // the stored rectangle
inline constexpr int kKwViewportRest = 2;  // the rest of the screen beside it

// SetViewportRect with the default record, then ApplyViewport(0).
void ResetViewport();
// Stores the ten viewport values of the rectangle (null: nothing changes).
void SetViewportRect(const KwViewportRect* rect);
// Applies a screen of the mode: screen parameters (current focal distance),
// the drawing light of the screen's scene light, device viewport and scissor,
// and the perspective with aspect width / height, near 1, far 100000 (the field
// of view unchanged). Modes other than 1 and 2 apply the whole screen.
//
// Mode 2, the rest of a split screen: centred on the stored rest centre, as
// wide as the screen when the rectangle spans its whole width, else the width
// left beside the rectangle (640 - its width); the height likewise (480 - its
// height, or 480).
void ApplyViewport(int mode);
// ApplyViewport places the directional light with the new view through the
// light choice the world installs (its screen light); none: the light stays.
using KwViewportLight = void (*)();
void kwSetViewportLight(KwViewportLight select);
// Saves the screen values, the stored viewport and the field-of-view angle.
void SaveViewport();
// Puts the saved values back; re-applies the screen parameters, the device
// viewport and scissor (from the restored centre and size) and the projection
// (kwSetProjection with the saved field of view, aspect width / height, near 1,
// far 100000).
void RestoreViewport();

// The stored viewport (other code reads its width, height and centre) and the
// saved copy.
const KwStoredViewport& StoredViewport();
const KwSavedViewport& SavedViewport();
// Size of the rest of the screen beside a stored viewport (mode 2).
void kwViewportRestSize(const KwStoredViewport& stored, float* width, float* height);
