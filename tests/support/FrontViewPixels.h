#pragma once
// A square picture of the world seen from the front (world x and y map onto
// the screen, nearer is smaller z): the view set up on the matrix stack over a
// cleared target, and the pixel at a world point read back.
#include "graphics/kw/KwMatrix.h"
#include "graphics/rendercore/RenderDevice.h"
#include "tests/support/GlTestContext.h"

namespace odytest {

struct FrontView {
    std::uint32_t pixels;
    float halfWidth;  // world units from the middle of the picture to its edge
    float middleY;    // the world height at the middle of the picture

    // Clears the target and leaves only the view on the matrix stack.
    void Begin(const GlTestContext& ctx) const {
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
    Rgba At(const GlTestContext& ctx, float x, float y) const {
        const float scale = static_cast<float>(pixels) / 2.0f;
        return ctx.Pixel(static_cast<std::uint32_t>((x / halfWidth + 1.0f) * scale),
                         static_cast<std::uint32_t>((1.0f - (y - middleY) / halfWidth) * scale));
    }
};

inline bool IsDark(const Rgba& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

} // namespace odytest
