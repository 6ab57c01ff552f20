// The services the library start calls: the draw state's where it exists,
// STAND-INs for the rest (each replaced by the real service when it is built).
#include "graphics/kw/KwLibrarySeams.h"

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Kwutil/KwMotion.h"

namespace {

void* kwLibSeamMorphBuffer = nullptr;

// STAND-IN until the colour-write state is built.
void kwLibSeamEnableColorWriteRgb() {}
void kwLibSeamSetMorphBuffer(void* buffer, std::size_t bytes) {
    kwLibSeamMorphBuffer = buffer;
    kwSetMorphBuffer(buffer, bytes);
}

const KwLibraryServices kwLibSeamDefault = {
    kwInitGraphicsLibrary,        kwSetViewport,                kwSetScissorRect,
    kwSetClearColor,              kwSetLightRecordColor,        kwSetOpaqueDepthState,
    kwLibSeamEnableColorWriteRgb, kwLibSeamSetMorphBuffer,
};
const KwLibraryServices* kwLibSeamCurrent = &kwLibSeamDefault;

} // namespace

const KwLibraryServices& kwLibraryServices() { return *kwLibSeamCurrent; }
const KwLibraryServices& kwLibraryDefaultServices() { return kwLibSeamDefault; }
void kwSetLibraryServices(const KwLibraryServices* services) {
    kwLibSeamCurrent = services ? services : &kwLibSeamDefault;
}
void* kwLibraryStandInMorphBuffer() { return kwLibSeamMorphBuffer; }
