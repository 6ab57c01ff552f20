// The kart-race select in French drawn by the real front end on the GL
// device: the title from the translated title picture and the course list's
// heading from the French label picture, in its two pieces.
#include "src/card/Card.h"
#include "tests/frontend/src/FrontEndOnDevice.h"

namespace kartpixeltest {
namespace {

using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// The sample pictures' colours: the translated titles' pale yellow
// (tools/mksample/PcPictures.cpp), the French heading's blue letters
// (tools/mksample/FrontEndPictures.cpp).
constexpr Rgba kTitle{0xF0, 0xF0, 0xA0, 255};
constexpr Rgba kHeadingInk{0x20, 0x60, 0xC0, 255};

class KartPixels : public ::testing::Test {
protected:
    KartPixels() : run_(640, 480) {}
    void SetUp() override {
        if (!run_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << run_.error();
        SaveBlockLive = SaveBlock{};
        ASSERT_NO_FATAL_FAILURE(run_.Start());
        ASSERT_TRUE(run_.FramesUntil([] { return MenuSubState == 2; }));
    }
    void TearDown() override {
        run_.Stop();
        SaveBlockLive = SaveBlock{};
        TextLanguage = 1;
    }

    odytest::FrontEndOnDevice run_;
};

TEST_F(KartPixels, FrenchTakesTheTitleAndTheCourseHeadingFromItsPictures) {
    TextLanguage = 2;
    // The kart set loaded in French, its title and course list shown; no
    // screen update runs (screen 4 has none), so only what is set here shows.
    KartModulesActivate();
    MenuScreenId = 4;
    KartRaceState.head.shown = 1;
    KartRaceState.titleShown = 1;
    KartRaceState.courseShown = 1;
    ASSERT_TRUE(run_.FramesUntil([] { return !KartRaceState.head.busy && KartRaceAnim.courseAlpha == 1.0f; }));
    run_.FramesUntil([] { return false; }, 1);
    run_.KeepPicture("kart-french");
    const Rgba title = run_.At(300.0f, 51.0f);
    EXPECT_TRUE(PixelNear(title, kTitle, 12)) << PixelText(title);
    // The heading's two pieces over 526.08 units from x 56.96, the second
    // from x 255.36: letters in the part of the first that the second leaves
    // and in the second.
    const odytest::FrontEndOnDevice::Screen screen = run_.Read();
    const auto lettersIn = [&screen](float from, float to) {
        for (float x = from; x < to; x += 1.0f)
            for (float y = 106.0f; y < 134.0f; y += 1.0f)
                if (PixelNear(screen.At(x, y), kHeadingInk, 12)) return true;
        return false;
    };
    EXPECT_TRUE(lettersIn(57.0f, 255.0f)) << "the heading's first half";
    EXPECT_TRUE(lettersIn(256.0f, 583.0f)) << "the heading's second half";
    EXPECT_FALSE(lettersIn(0.0f, 56.0f) || lettersIn(584.0f, 640.0f)) << "nothing beyond the heading's width";
}

} // namespace
} // namespace kartpixeltest
