// STAND-IN definitions of the library-start seam (KwLibrarySeams.h). Each
// entry is replaced by the real service when it is built.
#include "graphics/kw/KwLibrarySeams.h"

#include "platform/app/AppGlobals.h"
#include "src/Kwutil/KwMotion.h"

namespace {

void* kwLibSeamMorphBuffer = nullptr;

int kwLibSeamInitGraphicsLibrary() { return 0; }

// The viewport goes to the renderer in pixels; the scissor and clear colour
// wait for the draw state.
void kwLibSeamSetViewport(float x, float y, float width, float height, float, float) {
    const float sx = ScreenWidth > 0.0f ? ScreenWidth / 640.0f : 1.0f;
    const float sy = ScreenHeight > 0.0f ? ScreenHeight / 480.0f : 1.0f;
    KwViewportRecord v;
    v.x = static_cast<std::uint32_t>(x * sx + 0.1f);
    v.y = static_cast<std::uint32_t>(y * sy + 0.1f);
    v.width = static_cast<std::uint32_t>(width * sx + 0.1f);
    v.height = static_cast<std::uint32_t>(height * sy + 0.1f);
    kwApplyViewport(&v);
}
void kwLibSeamSetScissorRect(float, float, float, float) {}
void kwLibSeamSetClearColor(std::uint8_t, std::uint8_t, std::uint8_t) {}

void kwLibSeamSetLightRecordColor(KwLightRecord* record, std::uint32_t argb) {
    if (!record) return;
    float* c = record->f + KwLightRecord::kColour;
    c[0] = static_cast<float>(argb & 0xFFu) / 255.0f;
    c[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    c[2] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    c[3] = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
}
int kwLibSeamSetOpaqueDepthState() { return 0; }
void kwLibSeamEnableColorWriteRgb() {}
void kwLibSeamSetMorphBuffer(void* buffer, std::size_t bytes) {
    kwLibSeamMorphBuffer = buffer;
    kwSetMorphBuffer(buffer, bytes);
}

const KwLibraryServices kwLibSeamDefault = {
    kwLibSeamInitGraphicsLibrary, kwLibSeamSetViewport,         kwLibSeamSetScissorRect,
    kwLibSeamSetClearColor,       kwLibSeamSetLightRecordColor, kwLibSeamSetOpaqueDepthState,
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
