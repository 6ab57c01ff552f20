#pragma once
// The real front end ("ADVERTISE") run on the GL device from the tool-built
// sample tree, in English, entered as a title is after play (no intro, no
// attract): the pixel tests of its screens step it and read what it drew.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/RenderDevice.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "src/FrontEndInternal.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace odytest {

class FrontEndOnDevice {
public:
    FrontEndOnDevice(std::uint32_t width, std::uint32_t height) : ctx_(width, height), cwd_(SampleRoot()) {}
    ~FrontEndOnDevice() { Stop(); }
    FrontEndOnDevice(const FrontEndOnDevice&) = delete;
    FrontEndOnDevice& operator=(const FrontEndOnDevice&) = delete;

    // False when no GL 3.3 context could be made; error() says why.
    bool ok() const { return ctx_.ok(); }
    const std::string& error() const { return ctx_.error(); }
    const GlTestContext& context() const { return ctx_; }

    void Start() {
        library_.emplace(ctx_);
        ResetLoadingHooks();
        GetLoadingHooks().drainMainThreadQueue = [] { Runix::RenderCore::DrainMainThreadQueue(); };
        SetResourceDataFolder(kResourceDefaultDataFolder);
        GameMemoryInstall();
        TaskFreeAll();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        SceneDefaultsReset();
        TextLanguage = 1;
        PictureLanguage = 1;
        if (!DataDllHandle) {
            ASSERT_EQ(DataDllLoad(), 1);
        }
        FrontEndRegister();
        TitleIntroPending = 0;
        MenuReturnReason = 0;
        ProgressByte = 0;
        FrontEndFrameCounter = 0;
        FadeColor = 0;
        // A front end left mid-fade keeps its veil for the next entry (it
        // fades in on a return); a fresh start has none.
        FadeManagerLevel = 0;
        FadeManagerHold = 0;
        ASSERT_EQ(ModuleLoad(ModuleFixedArea, "ADVERTISE"), 1);
        CurrentModuleRecord->start();
        started_ = true;
    }
    void Stop() {
        if (!started_) return;
        started_ = false;
        ModuleUnload();
        MemDeferredRelease(1);
        ResetLoadingHooks();
        library_.reset();
    }
    // Front-end frames on a cleared screen until `done` (false when it never came).
    bool FramesUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f,
                                 0);
            EXPECT_EQ(CurrentModuleRecord->exec(), 0);
            if (done()) return true;
        }
        return false;
    }
    // The screen read once, for a test that looks at many of its points.
    class Screen {
    public:
        // The pixel under a point of the 640 x 480 layout (the middle 4:3 part of a wide screen).
        Rgba At(float x, float y) const {
            const float scale = static_cast<float>(height_) / 480.0f;
            const float left = (static_cast<float>(width_) - 640.0f * scale) / 2.0f;
            return picture_.Pixel(static_cast<std::uint32_t>(left + x * scale), static_cast<std::uint32_t>(y * scale));
        }

    private:
        friend class FrontEndOnDevice;
        Screen(const GlTestContext& ctx) : picture_(ctx.Read()), width_(ctx.width()), height_(ctx.height()) {}
        GlTestContext::Picture picture_;
        std::uint32_t width_, height_;
    };
    Screen Read() const { return Screen(ctx_); }
    // The pixel under a point of the 640 x 480 layout.
    Rgba At(float x, float y) const { return Read().At(x, y); }

    // The 640 x 480 layout as "<name>.ppm" in the folder ODYSSA2_KEEP_PICTURES
    // names, for a person to look at; nothing without it.
    void KeepPicture(const char* name) const {
        const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES");
        if (!keep) return;
        const std::string path = std::string(keep) + "/" + name + ".ppm";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 640 480 255\n");
        const Screen screen = Read();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgba p = screen.At(static_cast<float>(x), static_cast<float>(y));
                std::fwrite(p.data(), 1, 3, f);
            }
        std::fclose(f);
    }

private:
    GlTestContext ctx_;
    ScopedCwd cwd_;
    std::optional<KwLibraryScope> library_;
    bool started_ = false;
};

} // namespace odytest
