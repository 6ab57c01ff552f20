/*
 * Turns a camera position into one area bit, then uses that bit both as a land block mask and as
 * the key to a water height. Nothing is cached: each call reads the camera again. Mask and water
 * height therefore agree only if the camera has not moved between the two calls.
 */
#include "src/stg18_Saltmere/SaltmereArea.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"

std::uint32_t SaltmereAreaAt(float x, float y, float z) {
    if (z < 460.0f) return x > 610.0f ? SaltmereAreaReef : SaltmereAreaOutlet;
    if (x < -250.0f) return SaltmereAreaWest;
    if (x > 750.0f) return SaltmereAreaEast;
    if (x < 137.0f && z < 1100.0f) return SaltmereAreaDeep;
    if (y < 120.0f) return SaltmereAreaDeep;
    if (x <= 137.0f || x >= 263.0f) return SaltmereAreaTerrace;
    if (z >= 1453.0f) return SaltmereAreaTerrace;
    if (z < 1200.0f) return SaltmereAreaInner;
    // Height decides only from z = 1200 up to 1453: (200, 150, 1300) is the inner basin, (200,
    // 190, 1300) the terrace.
    if (y >= 190.0f) return SaltmereAreaTerrace;
    return SaltmereAreaInner;
}

std::uint32_t SaltmereCameraArea(int screen) {
    const CameraView* view = screen == 1 ? CameraViews[1] : nullptr;
    if (!view) view = CameraViews[0];
    if (!view) return SaltmereAreaOutlet;
    return SaltmereAreaAt(view->pos.x, view->pos.y, view->pos.z);
}

void SaltmereSetBlockMask(int screen) {
    if (screen != 0 && screen != 1) return;
    LandBlockMask[screen] = SaltmereCameraArea(screen);
}

float SaltmereAreaWaterLevel(std::uint32_t area) {
    switch (area) {
    case SaltmereAreaOutlet:
    case SaltmereAreaReef: return 0.0f;
    case SaltmereAreaTerrace:
    case SaltmereAreaSpare:
    case SaltmereAreaDeep:
    case SaltmereAreaInner: return 180.0f;
    default: return 245.0f;
    }
}

float SaltmereWaterLevel(int screen) { return SaltmereAreaWaterLevel(SaltmereCameraArea(screen)); }
