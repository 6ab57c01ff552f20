// PVRT conversion: one table per converter family on tiny hand-made textures.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/kw/texconv/TexConv.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

namespace {

using texconvtest::MemoryTarget;
using texconvtest::MemTexture;

// Little-endian 16-bit values base, base + 1, ...
std::string PvrTestSeq16(std::size_t count, std::uint16_t base) {
    // Each value tells its place in the stored data, so a check on a converted texel shows which
    // stored texel it was taken from.
    std::vector<std::uint16_t> v;
    for (std::size_t i = 0; i < count; ++i) v.push_back(std::uint16_t(base + i));
    return texbuild::Le16Texels(v);
}

// The 8-bit counterpart: byte i holds i, which stays unique up to 256 bytes.
std::string PvrTestSeq8(std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s.push_back(char(i));
    return s;
}

// A codebook of `entries` entries; entry k holds k * 0x100 + 0 .. 3.
std::string PvrTestCodebook(std::size_t entries) {
    // The high byte of a value names the entry and the low byte the texel within it, so 0x0303 can
    // only be texel 3 of entry 3. At 8 bytes an entry, 256 entries take 2048 bytes and 16 take
    // 128.
    std::vector<std::uint16_t> v;
    for (std::size_t k = 0; k < entries; ++k)
        for (std::uint16_t t = 0; t < 4; ++t) v.push_back(std::uint16_t(k * 0x100 + t));
    return texbuild::Le16Texels(v);
}

// Level 0 is the largest. The value is the raw texel as TexelAt reads it, in the engine format and
// not as a colour.
struct PvrTexelCheck {
    std::uint32_t level, x, y, value;
};

struct PvrCase {
    const char* name;
    std::uint8_t pixelFormat, dataFormat;
    std::uint16_t width, height;
    std::string texels;
    std::uint32_t format;   // engine format expected
    std::uint32_t levels;   // levels expected
    std::vector<PvrTexelCheck> checks;
};

// Only for formats of whole bytes: the 4-bit format 14 would give 0, and every texel would then
// read as 0.
std::uint32_t PvrTestBytesPerTexel(std::uint32_t format) {
    return texconvtest::MemBitsPerTexel(format) / 8;
}

void PvrRunCases(const std::vector<PvrCase>& cases) {
    for (const PvrCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget target;
        // A fresh target and surface for each case, so no texture or size is carried over from the
        // one before.
        KwTexSurface surface;
        const std::string image = texbuild::TextureImage(
            7, texbuild::PvrtChunk(c.pixelFormat, c.dataFormat, c.width, c.height, c.texels));
        ASSERT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kConverted);
        ASSERT_NE(surface.texture, nullptr);
        const MemTexture& tex = MemoryTarget::Of(surface.texture);
        EXPECT_EQ(tex.format, c.format);
        EXPECT_EQ(tex.width, c.width);
        EXPECT_EQ(tex.height, c.height);
        // Has to stop here on a mismatch, because the checks below index levels without a test of
        // their own.
        ASSERT_EQ(tex.levels.size(), c.levels);
        const std::uint32_t bpp = PvrTestBytesPerTexel(c.format);
        // The expected size covers level 0 alone, also for mipmapped textures: 4x4 at 2 bytes is
        // 32, although its three levels hold 32 + 8 + 2 bytes.
        EXPECT_EQ(surface.memorySize, std::uint32_t(c.width) * c.height * bpp);
        for (const PvrTexelCheck& k : c.checks)
            EXPECT_EQ(texconvtest::TexelAt(tex.levels[k.level], bpp, k.x, k.y), k.value)
                << "level " << k.level << " texel (" << k.x << ", " << k.y << ")";
        // Every texel of every level written (none left all fill bytes),
        // nothing past a row's end.
        const std::uint32_t fill = bpp == 1 ? 0xCDu : 0xCDCDu;
        // This works only while no expected texel equals the fill, so the data of a new case must
        // not produce 0xCD in an 8-bit format or 0xCDCD in a 16-bit one.
        for (const auto& level : tex.levels)
            for (std::uint32_t y = 0; y < level.height; ++y)
                for (std::uint32_t x = 0; x < level.width; ++x)
                    ASSERT_NE(texconvtest::TexelAt(level, bpp, x, y), fill)
                        << "unwritten texel (" << x << ", " << y << ")";
        EXPECT_TRUE(texconvtest::PaddingIntact(tex));
        EXPECT_FALSE(tex.locked);
    }
}

} // namespace

// In twiddled order y supplies bit 0 of the position and x bit 1, then the next bits of each
// alternate: (1, 0) is position 2, (0, 1) is 1 and (2, 1) is 8 + 1 = 9. A rectangle is a run of
// twiddled squares along its longer side, so in the 4x2 case (2, 0) opens the second 2x2 square at
// position 4 and holds 0x14.
TEST(TexConvPvr, TwiddledAndLinearTexels) {
    PvrRunCases({
        {"16x16 ARGB1555 twiddled, values 0..255", 0, 1, 16, 16, PvrTestSeq16(256, 0),
         kTexConvFormatA1R5G5B5, 1,
         {{0, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 1, 1}, {0, 2, 0, 8}, {0, 3, 3, 15},
          {0, 15, 15, 255}}},
        {"4x4 8-bit palettised twiddled", 0, 7, 4, 4, PvrTestSeq8(16), kTexConvFormatA8, 1,
         {{0, 1, 0, 2}, {0, 0, 1, 1}, {0, 2, 1, 9}, {0, 3, 3, 15}}},
        {"4x2 ARGB4444 twiddled rectangle, blocks along x", 2, 0x0D, 4, 2,
         PvrTestSeq16(8, 0x10), kTexConvFormatA4R4G4B4, 1,
         {{0, 0, 0, 0x10}, {0, 0, 1, 0x11}, {0, 1, 0, 0x12}, {0, 1, 1, 0x13},
          {0, 2, 0, 0x14}, {0, 2, 1, 0x15}, {0, 3, 0, 0x16}, {0, 3, 1, 0x17}}},
        {"2x4 RGB565 twiddled with its real height", 1, 1, 2, 4, PvrTestSeq16(8, 0x20),
         kTexConvFormatR5G6B5, 1,
         {{0, 0, 0, 0x20}, {0, 0, 1, 0x21}, {0, 1, 0, 0x22}, {0, 1, 1, 0x23},
          {0, 0, 2, 0x24}, {0, 0, 3, 0x25}, {0, 1, 2, 0x26}, {0, 1, 3, 0x27}}},
        {"3x2 RGB565 rectangle, rows as stored", 1, 9, 3, 2, PvrTestSeq16(6, 0x30),
         kTexConvFormatR5G6B5, 1,
         {{0, 0, 0, 0x30}, {0, 2, 0, 0x32}, {0, 0, 1, 0x33}, {0, 2, 1, 0x35}}},
        {"3x1 ARGB1555 stride, rows as stored", 0, 0x0B, 3, 1, PvrTestSeq16(3, 0x40),
         kTexConvFormatA1R5G5B5, 1, {{0, 0, 0, 0x40}, {0, 2, 0, 0x42}}},
        // The word 0x0E000000 stands for square twiddled RGB565.
        {"format word 0x0E000000", 0, 0x0E, 2, 2, PvrTestSeq16(4, 0x50), kTexConvFormatR5G6B5,
         1, {{0, 1, 0, 0x52}, {0, 0, 1, 0x51}}},
    });
}

// Each index is widened to a byte of its own in the A8 result. In 0x21 the low nibble 1 goes to
// position 0 and the high nibble 2 to position 1, which is (0, 1).
TEST(TexConvPvr, FourBitPalettisedIndices) {
    PvrRunCases({
        {"2x2: 0x21 0x43", 0, 5, 2, 2, std::string("\x21\x43", 2), kTexConvFormatA8, 1,
         {{0, 0, 0, 1}, {0, 1, 0, 3}, {0, 0, 1, 2}, {0, 1, 1, 4}}},
        // Nibble p (low nibble first) is the texel at twiddled position p.
        {"4x4: nibbles 0..15", 0, 5, 4, 4, std::string("\x10\x32\x54\x76\x98\xBA\xDC\xFE", 8),
         kTexConvFormatA8, 1,
         {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 2}, {0, 1, 1, 3}, {0, 0, 2, 4}, {0, 0, 3, 5},
          {0, 1, 2, 6}, {0, 1, 3, 7}, {0, 2, 0, 8}, {0, 2, 1, 9}, {0, 3, 0, 10},
          {0, 3, 1, 11}, {0, 2, 2, 12}, {0, 3, 3, 15}}},
    });
}

TEST(TexConvPvr, VectorQuantisedBlocks) {
    // An index byte picks a codebook entry for a 2x2 block, and the four texels of the entry are
    // twiddled inside it. With index 5, texel (1, 0) is number 2 of entry 5, so 0x0502.
    std::string vq2x2 = PvrTestCodebook(256) + "\x05";
    std::string vq4x4 = PvrTestCodebook(256) + std::string("\x01\x02\x03\x04", 4);
    std::string small16 = PvrTestCodebook(16);
    // 16x16 texels make 8x8 blocks, hence 64 indices. The last block has index 63 % 16 = 15, which
    // puts 0x0F03 at (15, 15).
    for (int i = 0; i < 64; ++i) small16.push_back(char(i % 16));
    // Mipmapped: codebook, then 1 (1x1), 1 (2x2) and 4 (4x4) index bytes.
    std::string vqMip4 = PvrTestCodebook(256) + std::string("\x09\x0A\x01\x02\x03\x04", 6);
    std::string smallMip16 = PvrTestCodebook(16) + std::string("\x0C\x0D", 2);
    // The counter runs on through the 4x4, 8x8 and 16x16 levels, which take 4, 16 and 64 indices.
    // Level 0 therefore starts at i = 20, and its block at position 2 gets 22 % 16 = 6, seen as
    // 0x0600 at (2, 0).
    for (int i = 0; i < 4 + 16 + 64; ++i) smallMip16.push_back(char(i % 16));
    PvrRunCases({
        {"2x2 uses the one index byte at 2048", 0, 3, 2, 2, vq2x2, kTexConvFormatA1R5G5B5, 1,
         {{0, 0, 0, 0x0500}, {0, 0, 1, 0x0501}, {0, 1, 0, 0x0502}, {0, 1, 1, 0x0503}}},
        {"4x4 blocks in twiddled order", 1, 3, 4, 4, vq4x4, kTexConvFormatR5G6B5, 1,
         {{0, 0, 0, 0x0100}, {0, 0, 2, 0x0200}, {0, 2, 0, 0x0300}, {0, 3, 1, 0x0303},
          {0, 3, 3, 0x0403}}},
        {"format word 0x0E080000: VQ ARGB1555", 8, 0x0E, 2, 2, vq2x2, kTexConvFormatA1R5G5B5,
         1, {{0, 1, 1, 0x0503}}},
        {"16x16 small codebook of 128 bytes", 2, 0x10, 16, 16, small16,
         kTexConvFormatA4R4G4B4, 1,
         {{0, 0, 0, 0x0000}, {0, 2, 0, 0x0200}, {0, 0, 3, 0x0101}, {0, 15, 15, 0x0F03}}},
        {"4x4 mipmapped: 1x1 takes texel 3", 0, 4, 4, 4, vqMip4, kTexConvFormatA1R5G5B5, 3,
         {{2, 0, 0, 0x0903}, {1, 0, 0, 0x0A00}, {1, 1, 1, 0x0A03}, {0, 0, 0, 0x0100},
          {0, 2, 0, 0x0300}, {0, 3, 3, 0x0403}}},
        {"16x16 small mipmapped codebook", 0, 0x11, 16, 16, smallMip16,
         kTexConvFormatA1R5G5B5, 5,
         {{4, 0, 0, 0x0C03}, {3, 1, 1, 0x0D03}, {2, 2, 0, 0x0200}, {0, 2, 0, 0x0600}}},
    });
}

TEST(TexConvPvr, MipmappedTwiddledLevels) {
    // 4x4 with 3 levels: 2-byte lead, then 1x1, 2x2 and 4x4 levels.
    const std::string mip4 = PvrTestSeq16(1, 0xEEEE) + PvrTestSeq16(1, 0x0101) +
                             PvrTestSeq16(4, 0x0201) + PvrTestSeq16(16, 0x0400);
    // Levels are stored smallest first but numbered largest first, so 0x07 after the two lead
    // bytes is level 1. The lead has a value no check expects, which exposes a wrong offset.
    const std::string pal8 = std::string("\xEE\xEE\x07\x10\x11\x12\x13", 7);
    // If only two of the six lead bytes were skipped, the 1x1 level would read 0x7777 instead of
    // 0x0111.
    const std::string lead6 = std::string(6, '\x77') + PvrTestSeq16(1, 0x0111) +
                              PvrTestSeq16(4, 0x0220);
    PvrRunCases({
        {"4x4 ARGB1555 with a 2-byte lead", 0, 2, 4, 4, mip4, kTexConvFormatA1R5G5B5, 3,
         {{2, 0, 0, 0x0101}, {1, 0, 0, 0x0201}, {1, 1, 0, 0x0203}, {1, 0, 1, 0x0202},
          {0, 0, 0, 0x0400}, {0, 1, 0, 0x0402}, {0, 0, 1, 0x0401}, {0, 3, 3, 0x040F}}},
        {"2x2 8-bit palettised", 0, 8, 2, 2, pal8, kTexConvFormatA8, 2,
         {{1, 0, 0, 0x07}, {0, 0, 0, 0x10}, {0, 1, 0, 0x12}, {0, 0, 1, 0x11}}},
        {"2x2 with a 6-byte lead", 1, 0x12, 2, 2, lead6, kTexConvFormatR5G6B5, 2,
         {{1, 0, 0, 0x0111}, {0, 1, 1, 0x0223}}},
    });
}

// The four heights differ, so swapped axes would show: 64 at position 1 belongs to (0, 1) and
// gives 0x0000, while 191 at position 2 belongs to (1, 0) and gives 0xEEEE. The string needs its
// explicit length because its first byte is zero.
TEST(TexConvPvr, BumpMapHeights) {
    // Second bytes 0, 64, 191, 32 at twiddled positions 0..3.
    const std::string bump = std::string("\x00\x00\x00\x40\x00\xBF\x00\x20", 8);
    PvrRunCases({
        {"2x2 bump", 4, 1, 2, 2, bump, kTexConvFormatR5G6B5, 1,
         {{0, 0, 0, 0x7777}, {0, 0, 1, 0x0000}, {0, 1, 0, 0xEEEE}, {0, 1, 1, 0x2222}}},
    });
}

// Separates two outcomes: kNoTexture, where the target is never asked for a texture, and
// kUnwritten, where a texture with its levels exists but no level was ever locked.
TEST(TexConvPvr, FormatsWithoutConverterOrTexture) {
    struct Case {
        const char* name;
        std::uint8_t pixelFormat, dataFormat;
        std::uint16_t side;
        TexConvResult result;
        std::uint32_t levels;  // of the unwritten texture
    };
    const Case cases[] = {
        {"YUV422 is not converted", 3, 1, 4, TexConvResult::kNoTexture, 0},
        {"unknown pixel format", 6, 1, 4, TexConvResult::kNoTexture, 0},
        {"4-bit mipmapped is left unwritten", 0, 6, 8, TexConvResult::kUnwritten, 4},
        {"bump rectangle is left unwritten", 4, 9, 4, TexConvResult::kUnwritten, 1},
        {"unknown data format is left unwritten", 1, 0x20, 4, TexConvResult::kUnwritten, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget target;
        KwTexSurface surface;
        // The chunk goes in bare here, without the TextureImage wrapping that PvrRunCases uses.
        // Its zero texels differ from the fill, so a stray write to the first byte would be
        // noticed.
        const std::string image = texbuild::PvrtChunk(c.pixelFormat, c.dataFormat, c.side,
                                                      c.side, std::string(512, '\0'));
        EXPECT_EQ(texconvtest::ConvertImage(image, target, surface), c.result);
        if (c.result == TexConvResult::kNoTexture) {
            EXPECT_EQ(surface.texture, nullptr);
            EXPECT_TRUE(target.textures.empty());
            // There is no texture to look at, and the checks below would go through a null handle.
            continue;
        }
        ASSERT_NE(surface.texture, nullptr);
        const MemTexture& tex = MemoryTarget::Of(surface.texture);
        EXPECT_EQ(tex.levels.size(), c.levels);
        EXPECT_EQ(tex.lockCount, 0);
        EXPECT_EQ(tex.levels[0].bytes[0], texconvtest::kTexConvFill);
    }
}
