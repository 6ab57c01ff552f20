// Fog switched off around special drawing and re-applied from the stored settings.
#include "graphics/kw/KwLibrary.h"

namespace {
KwFogSettings kwFogStored = {0, 0.0f, 0.0f, 0, 0, 0};
} // namespace

KwFogSettings& kwFogSettings() { return kwFogStored; }

void kwSuspendFog() {
    kwFogStored.lock = 1;
    kwSetFog(0, kwFogStored.nearZ, kwFogStored.farZ, kwFogStored.colour);
}

void kwRefreshFog() {
    if (kwFogStored.lock) return;
    const std::int32_t mode = kwFogStored.enable > 0 ? kwFogStored.mode : 0;
    kwSetFog(mode, kwFogStored.nearZ, kwFogStored.farZ, kwFogStored.colour);
}

void kwSetFogEnable(std::int32_t on) {
    kwFogStored.enable = static_cast<std::int8_t>(on);
    kwRefreshFog();
}
