// The message window on the GL device in a synthetic font: the translucent blue
// band across the lower screen and the white letters of the page at (70, 352).
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Text/MsgFont.h"
#include "src/Text/MsgWindow.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace msgwindowpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

class MsgWindowPixels : public ::testing::Test {
protected:
    MsgWindowPixels() : ctx_(128, 96) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        // Every glyph but the blank is an opaque white square.
        std::string glyphs(224 * MsgGlyphBytes, '\xff');
        glyphs.replace(0, MsgGlyphBytes, MsgGlyphBytes, '\0');
        for (const char* name : {"efmsgfont_kanji24.bin", "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin"})
            dir_.write(std::string("resource/gd_PC/") + name, glyphs);
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        TextLanguage = 1;
        TwoPlayerMode = 0;
        EfMsgFontLoad();
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
        EfMsgFontFree();
        TextLanguage = 0;
        MemDeferredRelease(1);
        cwd_.reset();
        library_.reset();
    }
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<uint32_t>(y * ctx_.height() / 480.0f));
    }
    void Expect(float x, float y, const Rgba& want) const {
        const Rgba got = At(x, y);
        EXPECT_TRUE(PixelNear(got, want, 16))
            << "at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(MsgWindowPixels, TheBandAndTheLettersOfThePage) {
    Task* window = EfMsgWnd0Create(0, "AAAAA", 100, 1);
    ASSERT_NE(window, nullptr);
    TaskRunLevels();
    ASSERT_EQ(EfMsgWndOpacity(window), 255);
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    window->displayTop(window);
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // The band: 0x60003090 over black (the target keeps the blended alpha).
    const Rgba band{0, 0x30 * 0x60 / 255, 0x90 * 0x60 / 255, 195};
    Expect(90, 364, white);   // the letters
    Expect(140, 364, white);
    Expect(400, 390, band);   // right of the text, inside the band
    Expect(20, 390, band);    // left of the text, inside the band
    Expect(320, 300, black);  // above the band
    Expect(320, 460, black);  // below it
    TaskFree(window);
    EXPECT_EQ(EfMsgWndCurrent, nullptr);
}

} // namespace
} // namespace msgwindowpixeltest
