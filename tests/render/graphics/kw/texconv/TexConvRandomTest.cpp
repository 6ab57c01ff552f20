// Random heads and lengths over every format: the converters must refuse or
// convert, never read or write outside their buffers (run under the
// sanitizer build as well).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "graphics/kw/texconv/TexConv.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

TEST(TexConvRandom, DamagedHeadsNeverOverrun) {
    // The fixed seed makes a failure repeatable with the same build. Another standard library or
    // compiler may draw other cases, since distributions and argument order are not fixed by the
    // language.
    std::mt19937 rng(20261214);
    const std::uint8_t pvrFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0B, 0x0D, 0x0E, 0x10, 0x11,
                                       0x12, 0x20};
    const std::uint8_t gvrFormats[] = {5, 6, 8, 9, 14};
    const std::uint16_t sides[] = {0, 1, 2, 3, 4, 8, 16, 32, 48, 64, 1024, 65535};
    // Takes the table by reference, because sizeof on a pointer would not give the element count.
    auto pick = [&rng](auto& table) {
        return table[std::uniform_int_distribution<std::size_t>(
            0, sizeof(table) / sizeof(table[0]) - 1)(rng)];
    };
    testing::internal::CaptureStderr();
    int converted = 0;
    for (int i = 0; i < 3000; ++i) {
        // The length is drawn without regard to the head, so the texels are often too few for the
        // stated size.
        std::string texels(std::uniform_int_distribution<std::size_t>(0, 3000)(rng), '\0');
        for (char& c : texels) c = char(rng());
        const bool pvr = rng() & 1;
        std::string chunk =
            pvr ? texbuild::PvrtChunk(std::uint8_t(rng() % 6), pick(pvrFormats), pick(sides),
                                      pick(sides), texels)
                : texbuild::GvrtChunk(std::uint8_t(rng()), pick(gvrFormats), pick(sides),
                                      pick(sides), texels);
        // Cuts about a quarter of the chunks at any point, down to nothing.
        if (rng() % 4 == 0) chunk.resize(rng() % (chunk.size() + 1));
        if (rng() % 4 == 0) {
            const std::uint32_t length = rng();
            // The bound matters after a cut: a chunk of 6 bytes gets only two of the four length
            // bytes.
            for (int b = 0; b < 4 && 4 + b < int(chunk.size()); ++b)
                chunk[4 + b] = char(length >> (8 * b));
        }
        texconvtest::MemoryTarget target;
        KwTexSurface surface;
        const TexConvResult result = texconvtest::ConvertImage(chunk, target, surface);
        if (result == TexConvResult::kConverted) {
            ++converted;
            ASSERT_TRUE(texconvtest::PaddingIntact(texconvtest::MemoryTarget::Of(surface.texture)));
        }
        if (result == TexConvResult::kRefused) {
            ASSERT_EQ(surface.texture, nullptr);
        }
    }
    testing::internal::GetCapturedStderr();
    // Without one conversion the padding check would never have run.
    EXPECT_GT(converted, 0);
}
