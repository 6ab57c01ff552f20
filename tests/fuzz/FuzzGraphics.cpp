#include "tests/fuzz/FuzzGraphics.h"

#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/NullRenderDevice.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstdlib>

namespace fuzzsupport {

void StartNullGraphics() {
    static Runix::RenderCore::RenderDevice* device = nullptr;
    if (device) return;
    auto* null = new Runix::RenderCore::NullRenderDevice(640, 480);
    // No log of the device's calls: each input would leave its lines behind,
    // and libFuzzer runs a full leak check after every input whose allocations
    // outlive it (most of the time of the targets that make textures).
    null->SetRecording(false);
    device = null;
    Runix::RenderCore::SetRenderDevice(device);
    kwInitGraphicsLibrary();
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    std::atexit([] {
        ResetTextures();
        kwShutdownGraphicsLibrary();
        Runix::RenderCore::SetRenderDevice(nullptr);
        delete device;
        device = nullptr;
    });
}

void ResetTextures() {
    // Resident textures outlive a table reset in the game; here nothing may.
    KwTexSurface* surfaces = kwTextureSurfaces();
    for (int i = 0; i < kKwTexTableSize; ++i)
        if (kwTextureSurfaceInUse(&surfaces[i])) kwDeleteSurfaceTexture(&surfaces[i]);
    kwResetTextureTables();
    kwTextureMemError = 0;
}

} // namespace fuzzsupport
