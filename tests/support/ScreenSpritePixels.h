#pragma once
// The library state a picture of 640 x 480 screen sprites starts from: the
// library's and the material's defaults, the viewport over the whole device,
// a 4:3 projection, no draw-control bits, the depth switches free and no fog
// (an earlier test may have left any of them set).
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwViewport.h"

namespace odytest {

inline void ScreenSpriteDrawStart() {
    kwInitLibraryDefaults();
    kwInitMaterialDefaults();
    ResetViewport();
    kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
    kwDrawControlFlags = 0;
    kwDepthStateLock = 0;
    kwDepthState = kKwDepthResend;
    kwFogSettings().enable = 0;
}

} // namespace odytest
