#pragma once
// The kw library brought up on a GL test context for pixel tests: the back buffer
// size as the screen size, a renderer over the context's device, the draw state
// reset, the library started, the matrix stack reset, the whole 640 x 480 viewport
// and no culling. Everything is undone (and the screen size restored) on destruction.
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/app/AppGlobals.h"
#include "tests/support/GlTestContext.h"

#include <memory>

namespace odytest {

class KwLibraryScope {
public:
    explicit KwLibraryScope(GlTestContext& ctx) : savedWidth_(ScreenWidth), savedHeight_(ScreenHeight) {
        ScreenWidth = static_cast<float>(ctx.width());
        ScreenHeight = static_cast<float>(ctx.height());
        KwShaderFeatures = 0;
        KwShaderModeForce = 0;
        renderer_ = std::make_unique<KwRenderer>(ctx.device(), false);
        kwResetDrawState();
        kwInitGraphicsLibrary();
        kwResetMatrixStack();
        kwSetViewport(0, 0, 640, 480, 0, 1);
        ctx.device()->SetRenderState(Runix::RenderCore::kRsCullMode, Runix::RenderCore::kCullNone);
    }
    ~KwLibraryScope() {
        kwShutdownGraphicsLibrary();
        kwResetTextureTables();
        renderer_.reset();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
    }
    KwLibraryScope(const KwLibraryScope&) = delete;
    KwLibraryScope& operator=(const KwLibraryScope&) = delete;

private:
    float savedWidth_, savedHeight_;
    std::unique_ptr<KwRenderer> renderer_;
};

} // namespace odytest
