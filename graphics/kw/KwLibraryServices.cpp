// The services the library start calls, gathered in one table that tests may
// replace.
#include "graphics/kw/KwLibrarySeams.h"

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/RenderDevice.h"

namespace {

// The device's colour-write state with its red, green and blue bits set,
// the rest (alpha) kept.
void kwLibSeamEnableColorWriteRgb() {
    Runix::RenderCore::RenderDevice* d = kwDrawDevice();
    if (!d) return;
    std::uint32_t bits = 0;
    d->GetRenderState(Runix::RenderCore::kRsColorWriteEnable, &bits);
    d->SetRenderState(Runix::RenderCore::kRsColorWriteEnable, bits | 7u);
}

const KwLibraryServices kwLibSeamDefault = {
    kwInitGraphicsLibrary,        kwSetViewport,                kwSetScissorRect,
    kwSetClearColor,              kwSetLightRecordColor,        kwSetOpaqueDepthState,
    kwLibSeamEnableColorWriteRgb,
};
const KwLibraryServices* kwLibSeamCurrent = &kwLibSeamDefault;

} // namespace

const KwLibraryServices& kwLibraryServices() { return *kwLibSeamCurrent; }
const KwLibraryServices& kwLibraryDefaultServices() { return kwLibSeamDefault; }
void kwSetLibraryServices(const KwLibraryServices* services) {
    kwLibSeamCurrent = services ? services : &kwLibSeamDefault;
}
