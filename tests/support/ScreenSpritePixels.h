#pragma once
// The library state a picture of 640 x 480 screen sprites starts from: the
// library's and the material's defaults, the viewport over the whole device
// and a 4:3 projection.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwViewport.h"

namespace odytest {

inline void ScreenSpriteDrawStart() {
    kwInitLibraryDefaults();
    kwInitMaterialDefaults();
    ResetViewport();
    kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
}

} // namespace odytest
