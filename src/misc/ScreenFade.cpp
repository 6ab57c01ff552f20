#include "src/misc/Misc.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwBackBuffer.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

std::uint32_t FadeColor = 0xFF000000u;

namespace {

// Five levels per step; six in the half-rate option when stepped from the frame loop
// (outside any task callback), so a fade takes the same time either way.
int FadeStepSize() {
    return (HalfRateMode == 2 && TaskCallbackRunning == nullptr) ? 6 : 5;
}

int FadeChannel(int shift) { return static_cast<int>((FadeColor >> shift) & 0xFF); }

void FadeSetChannel(int shift, int value) {
    FadeColor = (FadeColor & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value & 0xFF) << shift);
}

// One step toward the target; true when the channel moved by a step.
bool FadeChannelStep(int shift, int target, int step) {
    const int value = FadeChannel(shift);
    if (value > target + step) {
        FadeSetChannel(shift, value - step);
        return true;
    }
    if (value < target - step) {
        FadeSetChannel(shift, value + step);
        return true;
    }
    FadeSetChannel(shift, target);
    return false;
}

} // namespace

int FadeInStep() {
    const int level = FadeChannel(24);
    if (level == 0) return 1;
    const int step = FadeStepSize();
    FadeSetChannel(24, level < step ? 0 : level - step);
    return 0;
}

int FadeOutStep() {
    const int level = FadeChannel(24);
    if (level == 255) return 1;
    const int step = FadeStepSize();
    FadeSetChannel(24, level > 255 - step ? 255 : level + step);
    return 0;
}

int FadeToLevelStep(int target) {
    if (FadeChannel(24) == target) return 1;
    FadeChannelStep(24, target, FadeStepSize());
    return 0;
}

int FadeToColorStep(int alpha, int red, int green, int blue) {
    const int step = FadeStepSize();
    bool moved = false;
    moved |= FadeChannelStep(24, alpha, step);
    moved |= FadeChannelStep(16, red, step);
    moved |= FadeChannelStep(8, green, step);
    moved |= FadeChannelStep(0, blue, step);
    return moved ? 0 : 1;
}

void ScreenQuadFill(std::uint32_t colour, float z, int translucent) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();

    // Cover the side areas of a wide window as well (the 2D calls take the
    // depth as a negative z).
    const float sx = ScreenWidth / 640.0f;
    const float sy = ScreenHeight / 480.0f;
    const float left = (sx / sy - 1.0f) * -320.0f;
    const float right = 640.0f * sx;
    const float bottom = 480.0f * sy;
    const KwColorVertex quad[4] = {
        {left, 0.0f, z, colour},
        {right, 0.0f, z, colour},
        {left, bottom, z, colour},
        {right, bottom, z, colour},
    };
    // Source alpha / inverse source alpha in the current material's blend fields.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwDrawPolygon2D(translucent, 4, quad);

    fog.enable = 1;
    kwRefreshFog();
}

void FadeQuadDraw() {
    const int level = FadeChannel(24);
    if (level == 0) return;
    // The quad lies at depth 0.999, just beyond the near plane.
    ScreenQuadFill(FadeColor, -0.999f, level != 255 ? 1 : 0);
}
