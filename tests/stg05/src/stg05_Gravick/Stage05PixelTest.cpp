// Stage 05's night sky on a GL device: the sky lid and the two cloud layers
// turning at two and five times the frame counter.
#include "src/stg05_Gravick/Stage05.h"

#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameGlobals.h"
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"

namespace {

class Stage05Pixels : public odytest::ObjectPixelTest {
protected:
    void TearDown() override {
        ClockFrameCount = 1;
        ObjectPixelTest::TearDown();
    }
    // The sky seen straight up from the ground at that frame.
    void DrawAt(std::uint32_t frame) {
        ClockFrameCount = frame;
        kwResetMatrixStack();
        kwRotateMatrixXOrCurrent(-0x4000, nullptr);
        Stage05BgDisplay(nullptr);
    }
};

constexpr odytest::Rgba Sky = {0x10, 0x18, 0x38, 0xFF}, FirstCloud = {0x60, 0x68, 0x80, 0xFF},
                       SecondCloud = {0x80, 0x88, 0xA0, 0xFF};

TEST_F(Stage05Pixels, BothCloudLayersUnderTheNightSkyAtAFixedFrame) {
    const struct {
        std::uint32_t frame;
        int x, y;
        odytest::Rgba colour;
    } cases[] = {
        // Frame 0: the first band runs out to one side, the second to the other.
        {0, 32, 8, Sky},         {0, 32, 56, Sky}, {0, 56, 32, FirstCloud}, {0, 8, 32, SecondCloud},
        // Frame 0x2000: the first band has turned a quarter, the second five eighths.
        {0x2000, 20, 58, FirstCloud}, {0x2000, 56, 56, SecondCloud}, {0x2000, 8, 32, Sky}, {0x2000, 56, 32, Sky},
    };
    std::uint32_t drawn = ~0u;
    for (const auto& c : cases) {
        if (c.frame != drawn) {
            ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
            DrawAt(c.frame);
            drawn = c.frame;
        }
        EXPECT_TRUE(odytest::PixelNear(ctx_.Pixel(c.x, c.y), c.colour, 6))
            << "frame " << c.frame << " at " << c.x << ", " << c.y << ": " << odytest::PixelText(ctx_.Pixel(c.x, c.y));
    }
    EXPECT_EQ(kwFogSettings().enable, 1) << "fog back on after the sky";
}

} // namespace
