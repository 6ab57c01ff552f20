#include "tests/fuzz/FuzzGraphics.h"

#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"

#include <cstdlib>

namespace fuzzsupport {

void StartNullGraphics() {
    static Runix::RenderCore::RenderDevice* device = nullptr;
    if (device) return;
    device = Runix::RenderCore::CreateNullRenderDevice(640, 480);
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
