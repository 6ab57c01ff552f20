#pragma once
// A character seen from the front on a square GL test picture: world x and y
// map onto the picture, `halfWidth` world units from its middle (`middleY`
// above the feet) to its edges; nearer is smaller z.
#include "graphics/kw/KwMatrix.h"
#include "graphics/rendercore/RenderDevice.h"
#include "tests/support/GlTestContext.h"

#include <cstdint>

namespace odytest {

struct FrontView {
    std::uint32_t pixels;
    float halfWidth;
    float middleY;

    // Clears the picture and makes the view the matrix stack's only matrix.
    void Begin(GlTestContext& ctx) const {
        ctx.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        KwMatrix* top = kwGetCurrentMatrix();
        *top = KwMatrix{};
        top->m[0] = 1.0f / halfWidth;
        top->m[5] = 1.0f / halfWidth;
        top->m[7] = -middleY / halfWidth;
        top->m[10] = 1.0f / 100.0f;
        top->m[11] = 0.5f;
    }
    // The pixel at world (x, y).
    Rgba At(const GlTestContext& ctx, float x, float y) const {
        const float scale = static_cast<float>(pixels) / 2.0f;
        return ctx.Pixel(static_cast<std::uint32_t>((x / halfWidth + 1.0f) * scale),
                         static_cast<std::uint32_t>((1.0f - (y - middleY) / halfWidth) * scale));
    }
};

} // namespace odytest
