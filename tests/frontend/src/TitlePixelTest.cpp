// The title screen drawn by the real front end on the GL device from the
// tool-built sample tree: on a 4:3 screen the title picture's pieces, the
// prompt blinking over them and the logo; on a wide screen the sliding title
// pictures fill the screen instead of the pieces.
#include "src/misc/GameRand.h"
#include "tests/frontend/src/FrontEndOnDevice.h"

#include <tuple>
#include <utility>

namespace titlepixeltest {
namespace {

using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// The sample title's colours (tools/mksample/FrontEndPictures.cpp).
constexpr Rgba kPieceA{0x30, 0x50, 0xA0, 255};  // left 512 x 512
constexpr Rgba kPieceB{0x40, 0xA0, 0x60, 255};  // right column, top
constexpr Rgba kPieceC{0xA0, 0x60, 0x30, 255};  // right column, below
constexpr Rgba kPrompt{0xFF, 0xE0, 0x40, 255};
constexpr Rgba kLogo{0xE0, 0x30, 0x30, 255};
constexpr Rgba kWideFirst{0x50, 0x30, 0xA0, 255};
constexpr Rgba kWideSecond{0xA0, 0x30, 0x50, 255};

struct ScreenSize {
    std::uint32_t width, height;
};

class TitlePixels : public ::testing::TestWithParam<ScreenSize> {
protected:
    TitlePixels() : run_(GetParam().width, GetParam().height) {}
    void SetUp() override {
        if (!run_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << run_.error();
        // The wide pictures' places come from the shared generator: the same
        // seed whatever ran before, so the same frame is compared.
        GameRandSeed(1);
        ASSERT_NO_FATAL_FAILURE(run_.Start());
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 200) { return run_.FramesUntil(done, limit); }
    Rgba At(float x, float y) const { return run_.At(x, y); }

    odytest::FrontEndOnDevice run_;
};

TEST_P(TitlePixels, TitleFrameShowsItsPicturePromptAndLogo) {
    const bool wide = GetParam().width * 3 > GetParam().height * 4;
    // The title settles at full strength with its prompt shown (frames 31..59 of each 60).
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && AlphaTitle.titleAlpha == 1.0f; }));
    ASSERT_TRUE(FramesUntil([] { return FrontEndFrameCounter % 60 == 45; }, 60));

    // The prompt's letters: the stem of its first, "P" (its middle is the gap between the words).
    const Rgba prompt = At(206, 354);
    EXPECT_TRUE(PixelNear(prompt, kPrompt, 12)) << PixelText(prompt);
    const Rgba logo = At(320, 170);
    EXPECT_TRUE(PixelNear(logo, kLogo, 12)) << PixelText(logo);
    if (!wide) {
        for (auto [x, y, colour] : {std::tuple{100.0f, 300.0f, kPieceA}, std::tuple{600.0f, 100.0f, kPieceB},
                                    std::tuple{600.0f, 400.0f, kPieceC}}) {
            const Rgba p = At(x, y);
            EXPECT_TRUE(PixelNear(p, colour, 12)) << x << "," << y << " " << PixelText(p);
        }
    } else {
        // The two sliding pictures cover the whole width, the wide parts included.
        const odytest::GlTestContext& ctx = run_.context();
        for (auto [x, y] : {std::pair{2u, 60u}, std::pair{ctx.width() / 2, 300u}, std::pair{ctx.width() - 3, 420u}}) {
            const Rgba p = ctx.Pixel(x, y);
            EXPECT_TRUE(PixelNear(p, kWideFirst, 12) || PixelNear(p, kWideSecond, 12))
                << x << "," << y << " " << PixelText(p);
        }
    }

    // Half a blink later the prompt is gone and the picture shows through.
    ASSERT_TRUE(FramesUntil([] { return FrontEndFrameCounter % 60 == 15; }, 60));
    const Rgba under = At(320, 354);
    EXPECT_FALSE(PixelNear(under, kPrompt, 12)) << PixelText(under);
}

INSTANTIATE_TEST_SUITE_P(Screens, TitlePixels, ::testing::Values(ScreenSize{640, 480}, ScreenSize{854, 480}),
                         [](const auto& info) { return info.param.width == 640 ? "FourThree" : "Wide"; });

} // namespace
} // namespace titlepixeltest
