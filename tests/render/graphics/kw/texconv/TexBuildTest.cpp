// The texture builder's images read back through the converters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/kw/texconv/TexConv.h"
#include "graphics/kw/texconv/TexConvConverters.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

// Builds small texture images from known texels, runs them through the converters and compares the
// level that lands in a memory target. RGB5A3, 1555 and 565 go through the whole image path with a
// global index. 4-bit tiles are wrapped in a chunk by hand and checked separately. Builder and
// converter must agree on texel order, so a change to one side alone fails here.
TEST(TexBuild, ImagesConvertBackToTheirColours) {
    // Colours each form holds exactly.
    const std::vector<std::uint32_t> argb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                             0xFF000000, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00,
                                             0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000,
                                             0xFF00FF00, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    struct Case {
        const char* kind;
        std::uint32_t bytesPerTexel;
    };
    for (const Case& c : {Case{"gvrt-rgb5a3", 4}, Case{"pvrt-1555", 2}, Case{"pvrt-565", 2}}) {
        SCOPED_TRACE(c.kind);
        const std::string image = texbuild::ImageFromArgb(c.kind, 4, 4, argb, 99);
        ASSERT_FALSE(image.empty());
        texconvtest::MemoryTarget target;
        KwTexSurface surface;
        ASSERT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kConverted);
        EXPECT_EQ(surface.globalIndex, 99);
        const auto& level = texconvtest::MemoryTarget::Of(surface.texture).levels[0];
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const std::uint32_t want = argb[y * 4 + x];
                const std::uint32_t got = texconvtest::TexelAt(level, c.bytesPerTexel, x, y);
                // RGB5A3 expands to full 32-bit texels, so it compares directly. The PVRT kinds
                // stay 16-bit, so the wanted colour is packed first: opaque red 0xFFFF0000 becomes
                // 0xFC00 in 1555 and 0xF800 in 565.
                if (c.bytesPerTexel == 4)
                    EXPECT_EQ(got, want);
                else if (std::string(c.kind) == "pvrt-1555")
                    EXPECT_EQ(got, texbuild::Argb1555FromArgb(want));
                else
                    EXPECT_EQ(got, texbuild::Rgb565FromArgb(want));
            }
    }
    // Tiles of the other GVRT forms line up with the converters' reading.
    std::vector<std::uint8_t> i4(16 * 8);
    // The width is 16, so each texel's value equals its x. Columns 8 to 15 come from the second
    // 8x8 tile.
    for (std::size_t i = 0; i < i4.size(); ++i) i4[i] = std::uint8_t(i % 16);
    const std::string tiles = texbuild::I4Tiles(i4, 16, 8);
    texconvtest::MemoryTarget target;
    KwTexSurface surface;
    ASSERT_EQ(texconvtest::ConvertImage(texbuild::GvrtChunk(0, 8, 16, 8, tiles), target, surface),
              TexConvResult::kConverted);
    const auto& level = texconvtest::MemoryTarget::Of(surface.texture).levels[0];
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(texconvtest::TexelAt(level, 1, x, y), i4[y * 16 + x] * 17u);
    // Nine colours do match 3x3, so the empty result comes from the size and not from a wrong
    // count.
    EXPECT_TRUE(texbuild::ImageFromArgb("pvrt-565", 3, 3, std::vector<std::uint32_t>(9), {})
                    .empty());
}
