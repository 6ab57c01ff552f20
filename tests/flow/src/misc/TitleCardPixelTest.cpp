// The stage title card drawn from a tool-built title archive on the GL device: once
// the name has slid in, its two lines (rectangles of the archive's atlas) stand at
// the layout's place, y 188..236 and 236..281 from x 191 to 447.
#include <gtest/gtest.h>

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/TestSupport.h"
#include "tools/texture/TexArchiveBuild.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace titlecardpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// The title atlas: line A's rows (0..94) red, line B's rows (96..184) green, the rest blue.
std::string TitleAtlasPack() {
    std::vector<std::uint32_t> argb(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            argb[std::size_t(y * 256 + x)] = y <= 94 ? 0xFFFF0000u : (y >= 96 && y <= 184) ? 0xFF00FF00u : 0xFF0000FFu;
    const std::string inf = texbuild::PakTextureInfoTable({{"stg_title13_name", 0x7100, {}}});
    return texbuild::TexturePackImage("stg_title13", inf, {{"stg_title13_name.dds", texbuild::DdsArgb(256, 256, argb)}});
}

class TitleCardPixels : public ::testing::Test {
protected:
    TitleCardPixels() : ctx_(128, 96) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        // The game's projection: the card's quads go through the 2D screen transform,
        // which undoes it.
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        dir_.write("resource/gd_PC/prs/stg_title13.pak", TitleAtlasPack());
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        StageNumber = 13;
        PlayerCharacter[0] = 0;
        TwoPlayerMode = 0;
        OverlayVisible = 1;
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        TaskFreeAll();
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
        EXPECT_TRUE(PixelNear(got, want, 12))
            << "at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(TitleCardPixels, NameLinesLandWhereTheLayoutPutsThem) {
    ASSERT_EQ(StageNameDisplayStart(), 1);
    Task* card = TitleCardTask;
    ASSERT_NE(card, nullptr);
    ASSERT_NE(TitleCardList, nullptr);
    for (int update = 0; update < 100 && card->work->mode < 2; ++update) TaskRunLevels();
    ASSERT_EQ(card->work->mode, 2);

    // The card's own display alone (its decorations have no pictures here).
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    card->displayTop(card);
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    Expect(320, 212, red);    // line A
    Expect(200, 212, red);
    Expect(440, 258, green);  // line B
    Expect(320, 258, green);
    Expect(150, 212, black);  // left of the lines
    Expect(500, 258, black);  // right of them
    Expect(320, 150, black);  // above
    Expect(320, 320, black);  // below

    TaskFree(card);
    EXPECT_EQ(TitleCardList, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
}

} // namespace
} // namespace titlecardpixeltest
