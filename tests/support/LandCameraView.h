#pragma once
// Test side of the land's camera: points a screen's view of the camera
// subsystem (the record LandCull and the angle utilities read) at a place.
#include "src/Camera/Camera.h"

namespace landtest {

inline void SetCameraView(int screen, KwVector pos, Angle angleX = 0, Angle angleY = 0) {
    CameraView& view = CameraBlocks[screen].view;
    view = {};
    view.pos = pos;
    view.ang[0] = static_cast<std::uint32_t>(angleX) & 0xFFFFu;
    view.ang[1] = static_cast<std::uint32_t>(angleY) & 0xFFFFu;
    view.dir = CameraAnglesToUnit(view.ang[0], view.ang[1]);
    view.dist = 1.0f;
    CameraViews[screen] = &view;
}

inline void ClearCameraViews() {
    for (CameraView*& view : CameraViews) view = nullptr;
}

} // namespace landtest
