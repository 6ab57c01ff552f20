// GVRT conversion: tiles of compressed, RGB5A3, 4-bit and 32-bit texels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/kw/texconv/TexConv.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

namespace {

using texconvtest::MemoryTarget;
using texconvtest::MemTexture;

// Takes ints because bytes above 0x7F and computed values such as 0x10 + n would be narrowing
// errors in a braced list of char.
std::string GvrTestBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}

// Wraps the texels in a GVRT chunk with no flags and converts it. The returned reference points
// into the target, so the target has to outlive it.
const MemTexture& GvrTestConvert(MemoryTarget& target, KwTexSurface& surface,
                                 std::uint8_t dataFormat, std::uint16_t w, std::uint16_t h,
                                 const std::string& texels) {
    const std::string image = texbuild::GvrtChunk(0, dataFormat, w, h, texels);
    // ASSERT needs a function returning void, so a failure here is only recorded. The caller then
    // gets the empty texture below and stops at its own check for missing levels.
    EXPECT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kConverted);
    static MemTexture none;
    return surface.texture ? MemoryTarget::Of(surface.texture) : none;
}

} // namespace

TEST(TexConvGvr, CompressedTilesBecomeDxt1Blocks) {
    struct Case {
        const char* name;
        std::uint16_t w, h;
        std::string source;
        // {block x, block y, the 8 DXT1 bytes expected}
        std::vector<std::pair<std::pair<int, int>, std::string>> blocks;
    };
    // One 8x8 tile: colours swapped to little-endian, index fields reversed.
    const std::string tile = GvrTestBytes({0x12, 0x34, 0x56, 0x78, 0x1B, 0x1B, 0x1B, 0x1B,
                                           0xAB, 0xCD, 0xEF, 0x01, 0x00, 0xFF, 0x01, 0x40,
                                           0x11, 0x22, 0x33, 0x44, 0xE4, 0xE4, 0xE4, 0xE4,
                                           0x99, 0x88, 0x77, 0x66, 0x02, 0x02, 0x02, 0x02});
    // Two tiles of blocks numbered n = 0..7: {0x10+n, 0x20+n, 0x30+n, 0x40+n, n, 0, 0, 0}.
    std::string twoTiles;
    // A tile holds four blocks: top left, top right, bottom left, bottom right. Block n therefore
    // lands in tile n / 4, and n = 6 is the bottom left of the second tile, at block (2, 1).
    for (int n = 0; n < 8; ++n)
        twoTiles += GvrTestBytes({0x10 + n, 0x20 + n, 0x30 + n, 0x40 + n, n, 0, 0, 0});
    // Gives the DXT1 form of source block n. Both colours swap their bytes, and the four 2-bit
    // fields of the index byte change places end to end. For n = 6 the byte 00 00 01 10 becomes 10
    // 01 00 00, which is 0x90.
    auto serial = [](int n) {
        return GvrTestBytes(
            {0x20 + n, 0x10 + n, 0x40 + n, 0x30 + n, (n & 3) << 6 | ((n >> 2) & 3) << 4, 0, 0, 0});
    };
    const Case cases[] = {
        {"8x8, one tile", 8, 8, tile,
         {{{0, 0}, GvrTestBytes({0x34, 0x12, 0x78, 0x56, 0xE4, 0xE4, 0xE4, 0xE4})},
          {{1, 0}, GvrTestBytes({0xCD, 0xAB, 0x01, 0xEF, 0x00, 0xFF, 0x40, 0x01})},
          {{0, 1}, GvrTestBytes({0x22, 0x11, 0x44, 0x33, 0x1B, 0x1B, 0x1B, 0x1B})},
          {{1, 1}, GvrTestBytes({0x88, 0x99, 0x66, 0x77, 0x80, 0x80, 0x80, 0x80})}}},
        {"16x8, tiles in row order", 16, 8, twoTiles,
         {{{0, 0}, serial(0)}, {{1, 0}, serial(1)}, {{0, 1}, serial(2)}, {{1, 1}, serial(3)},
          {{2, 0}, serial(4)}, {{3, 0}, serial(5)}, {{2, 1}, serial(6)}, {{3, 1}, serial(7)}}},
        {"4x4 takes the top-left block of a padded tile", 4, 4, tile,
         {{{0, 0}, GvrTestBytes({0x34, 0x12, 0x78, 0x56, 0xE4, 0xE4, 0xE4, 0xE4})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget target;
        KwTexSurface surface;
        const MemTexture& tex = GvrTestConvert(target, surface, 14, c.w, c.h, c.source);
        ASSERT_FALSE(tex.levels.empty());
        EXPECT_EQ(tex.format, kTexConvFormatDxt1);
        // Half a byte per texel of the stated size, without tile padding: 4x4 records 8 bytes
        // although its source tile holds 32.
        EXPECT_EQ(surface.memorySize, std::uint32_t(c.w) * c.h / 2);
        const auto& level = tex.levels[0];
        // Makes sure the case lists every block of the level, so none goes unchecked. An 8x8 level
        // has 2 block rows of 16 bytes, hence 4 blocks.
        EXPECT_EQ(c.blocks.size(), std::size_t(level.rows) * (level.rowBytes / 8));
        for (const auto& [at, bytes] : c.blocks) {
            // Block rows are stepped by pitch and not by rowBytes, since the locked rows may be
            // wider than their data.
            const std::string got(
                reinterpret_cast<const char*>(level.bytes.data()) + at.second * level.pitch +
                    at.first * 8,
                8);
            EXPECT_EQ(got, bytes) << "block (" << at.first << ", " << at.second << ")";
        }
        EXPECT_TRUE(texconvtest::PaddingIntact(tex));
    }
}

TEST(TexConvGvr, TexelTilesExpand) {
    struct Check {
        std::uint32_t x, y, value;
    };
    struct Case {
        const char* name;
        std::uint8_t dataFormat;
        std::uint16_t w, h;
        std::string source;
        std::uint32_t format, bytesPerTexel;
        std::vector<Check> checks;
    };
    // RGB5A3 8x4: two 4x4 tiles, texels of a tile in row order, big-endian.
    std::vector<std::uint16_t> rgb5a3(32, 0);
    // The top bit picks the layout. Clear means 3 bits of alpha and 4 per colour; set means opaque
    // with 5 per colour. So 0x0000 is transparent black while 0x8000 is opaque black.
    rgb5a3[0] = 0x7FFF;   // (0,0) 3-4-4-4: alpha 7 -> 255, colours 15 -> 255
    rgb5a3[1] = 0x8000;   // (1,0) opaque black
    rgb5a3[2] = 0xFC00;   // (2,0) opaque red
    rgb5a3[3] = 0x801F;   // (3,0) opaque blue
    rgb5a3[4] = 0x3F0F;   // (0,1) alpha 3 -> 109
    rgb5a3[5] = 0x83E0;   // (1,1) opaque green
    rgb5a3[7] = 0x8421;   // (3,1) 1 -> 255 / 31 = 8
    // Index 16 is the first texel after the 4x4 tile. Its alpha 1 becomes 255 / 7 = 36 (0x24), and
    // the colours 2, 3 and 4 become 0x22, 0x33 and 0x44, giving 0x24223344.
    rgb5a3[16] = 0x1234;  // (4,0) tile 2
    rgb5a3[21] = 0xFFFF;  // (5,1) tile 2
    std::string rgbSource;
    for (std::uint16_t v : rgb5a3) rgbSource += GvrTestBytes({v >> 8, v & 0xFF});
    // 4-bit 16x8: two 8x8 tiles of 8 rows of 4 bytes, high nibble first.
    std::string i4(64, '\x11');
    i4[0] = '\xF0';
    // Byte 4 opens the second row of the first tile. Each nibble is multiplied by 17, so 1 and 8
    // read back as 17 and 136.
    i4[4] = '\x18';
    // Byte 31 = 7 * 4 + 3 closes the first tile and holds texels (6,7) and (7,7). Byte 32 then
    // starts the second tile at x = 8.
    i4[31] = '\x5A';
    i4[32] = '\x0C';
    const Case cases[] = {
        {"RGB5A3 8x4", 5, 8, 4, rgbSource, kTexConvFormatA8R8G8B8, 4,
         {{0, 0, 0xFFFFFFFF}, {1, 0, 0xFF000000}, {2, 0, 0xFFFF0000}, {3, 0, 0xFF0000FF},
          {0, 1, 0x6DFF00FF}, {1, 1, 0xFF00FF00}, {2, 1, 0x00000000}, {3, 1, 0xFF080808},
          {4, 0, 0x24223344}, {5, 1, 0xFFFFFFFF}}},
        {"4-bit 16x8", 8, 16, 8, i4, kTexConvFormatA8, 1,
         {{0, 0, 255}, {1, 0, 0}, {2, 0, 17}, {0, 1, 17}, {1, 1, 136}, {6, 7, 85},
          {7, 7, 170}, {8, 0, 0}, {9, 0, 204}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget target;
        KwTexSurface surface;
        const MemTexture& tex = GvrTestConvert(target, surface, c.dataFormat, c.w, c.h, c.source);
        ASSERT_FALSE(tex.levels.empty());
        EXPECT_EQ(tex.format, c.format);
        // The recorded size is that of the expanded texels, not of the source: RGB5A3 8x4 reads 64
        // bytes and records 8 * 4 * 4 = 128.
        EXPECT_EQ(surface.memorySize, std::uint32_t(c.w) * c.h * c.bytesPerTexel);
        for (const Check& k : c.checks)
            EXPECT_EQ(texconvtest::TexelAt(tex.levels[0], c.bytesPerTexel, k.x, k.y), k.value)
                << "texel (" << k.x << ", " << k.y << ")";
        EXPECT_TRUE(texconvtest::PaddingIntact(tex));
    }
}

TEST(TexConvGvr, SurfaceFlagsMipChainAndTypes) {
    {
        // 256x256 compressed: 32,768 bytes recorded, full chain generated.
        MemoryTarget target;
        KwTexSurface surface;
        const std::string image =
            texbuild::GvrtChunk(0x02, 14, 256, 256, std::string(32768, '\0'));
        ASSERT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kConverted);
        EXPECT_EQ(surface.memorySize, 32768u);
        EXPECT_EQ(surface.flags, 0x80008000u);
        const MemTexture& tex = MemoryTarget::Of(surface.texture);
        // Asking for 0 levels requests the full chain. From 256 down to 1 that makes 9 levels.
        EXPECT_EQ(tex.levelsAsked, 0u);
        EXPECT_EQ(tex.levels.size(), 9u);
        EXPECT_TRUE(tex.mipsGenerated);
    }
    for (std::uint8_t dataFormat : {std::uint8_t(6), std::uint8_t(9)}) {
        // Data format 6 from a chunk has texture type 0 and so no texture.
        SCOPED_TRACE(int(dataFormat));
        MemoryTarget target;
        KwTexSurface surface;
        // 64 bytes would be enough for 4x4 even at 4 bytes per texel, so the missing texture is
        // due to the type and not to short data. The result is kNoTexture, which is distinct from
        // a refusal.
        const std::string image = texbuild::GvrtChunk(0, dataFormat, 4, 4, std::string(64, 1));
        EXPECT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kNoTexture);
        EXPECT_EQ(surface.textureType, 0u);
        EXPECT_EQ(surface.texture, nullptr);
        EXPECT_TRUE(target.textures.empty());
    }
    {
        // A texture held in memory with type 6: plain rows, one level, no chain.
        MemoryTarget target;
        KwTexSurface surface;
        // The chunk parser turns data format 6 into type 0, so the type is set by hand and the
        // converter is called directly.
        surface.textureType = 6;
        surface.width = 2;
        surface.height = 2;
        const std::string rows = GvrTestBytes(
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        ASSERT_EQ(GvrTextureConvert(surface, texconvtest::Span(rows), target),
                  TexConvResult::kConverted);
        const MemTexture& tex = MemoryTarget::Of(surface.texture);
        ASSERT_EQ(tex.levels.size(), 1u);
        EXPECT_FALSE(tex.mipsGenerated);
        // Texel (1,0) is source bytes 5 to 8 read as a little-endian word, so the bytes were
        // copied without swapping. The next row starts at byte 9, right after 2 * 4 bytes.
        EXPECT_EQ(texconvtest::TexelAt(tex.levels[0], 4, 1, 0), 0x08070605u);
        EXPECT_EQ(texconvtest::TexelAt(tex.levels[0], 4, 0, 1), 0x0C0B0A09u);
        EXPECT_EQ(GvrTexelBytes(6, 2, 2), 16u);
    }
}
