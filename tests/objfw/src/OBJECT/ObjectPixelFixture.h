#pragma once
// The object framework's pixel tests: a 64 x 64 GL device with the kw library
// on it, the draw state plain (no fog, no draw-control bits, both mesh parts),
// no tasks, and the screen cleared to black; skipped without a GL 3.3 context.
#include <gtest/gtest.h>

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace odytest {

class ObjectPixelTest : public ::testing::Test {
protected:
    ObjectPixelTest() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwDrawControlFlags = 0;
        kwDepthStateLock = 0;
        kwDepthState = kKwDepthResend;
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
        kwFogSettings().enable = 0;
        kwFogSettings().mode = 0;
        kwSetProjection(1.0f, 1.0f, 1000.0f, 0x2AAA);
        TaskFreeAll();
        MemDeferredRelease(1);
        // No texture list of an earlier test (often its own local) stays bound.
        for (KwTextureContext& c : kwTextureContexts) c.textureList = nullptr;
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        MemDeferredRelease(1);
        kwClearPrimitiveCaches();
        library_.reset();
    }

    GlTestContext ctx_;
    std::optional<KwLibraryScope> library_;
};

} // namespace odytest
