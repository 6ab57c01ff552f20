// Texture images: chunk walk, GBIX global index and the two texture heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/kw/texconv/TexConv.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

namespace {

// Passes the string's own size, so images with embedded zero bytes are parsed to their real end.
std::uint32_t ChunkTestParse(const std::string& image, KwTexSurface& d, TexConvTexels& t) {
    return TextureChunkParse(d, t, reinterpret_cast<const std::uint8_t*>(image.data()),
                             image.size());
}

} // namespace

TEST(TexConvChunk, HeadsFillTheSurfaceDescription) {
    // GBIX, an unknown chunk (skipped), then PVRT: pixel format 1, data format 3.
    const std::string pvrt = texbuild::PvrtChunk(1, 3, 0x0102, 0x0004, "abcd");
    // The explicit length 10 keeps the zero bytes of the literal: a 4-byte tag, the little-endian
    // length 2 and two payload bytes. The index from GBIX has to survive the skipped chunk.
    const std::string image =
        texbuild::GbixChunk(0x01020304) + std::string("XTRA\x02\0\0\0zz", 10) + pvrt;
    KwTexSurface d;
    TexConvTexels t;
    ASSERT_EQ(ChunkTestParse(image, d, t), kTexChunkPvrt);
    EXPECT_EQ(d.globalIndex, 0x01020304);
    // The data format sits in the top byte and the pixel format in the next: 3 << 24 | 1 << 16.
    EXPECT_EQ(d.formatWord, 0x03010000u);
    EXPECT_EQ(d.textureType, kPvrTypeRgb565);
    EXPECT_EQ(d.width, 0x0102u);
    EXPECT_EQ(d.height, 4u);
    // Four bytes are far too few for 0x0102 x 4 texels, yet the parse succeeds. Checking the data
    // against the size is left to the converters.
    EXPECT_EQ(d.memorySize, 4u);
    EXPECT_EQ(d.flags, 0u);
    ASSERT_EQ(t.size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.data), 4), "abcd");

    // GVRT: big-endian sizes, palette flag, texture type only for 5, 8 and 14.
    KwTexSurface g;
    g.globalIndex = 42;  // kept when no GBIX chunk comes first
    ASSERT_EQ(ChunkTestParse(texbuild::GvrtChunk(0x02, 8, 0x0102, 16, "xy"), g, t),
              kTexChunkGvrt);
    EXPECT_EQ(g.globalIndex, 42);
    EXPECT_EQ(g.formatWord, 8u);
    EXPECT_EQ(g.textureType, 8u);
    EXPECT_EQ(g.width, 0x0102u);
    EXPECT_EQ(g.height, 16u);
    EXPECT_EQ(g.flags, 0x80008000u);
    EXPECT_EQ(t.size, 2u);
    // The record is reused on purpose-built values: type 8 must drop to 0 and the 0x8000 palette
    // bit must go, so the parser has to assign these fields and not merge them.
    ASSERT_EQ(ChunkTestParse(texbuild::GvrtChunk(0, 6, 4, 4, ""), g, t), kTexChunkGvrt);
    EXPECT_EQ(g.textureType, 0u);
    EXPECT_EQ(g.flags, 0x80000000u);
}

TEST(TexConvChunk, PvrtTextureTypeTable) {
    struct Case {
        std::uint8_t pixelFormat, dataFormat;
        std::uint32_t type, formatWord;
    };
    // Data formats 5 to 8 decide the palettised type whatever the pixel format says. A rewritten
    // word can equal another row's word: 0/0x0E and 0/1 both give 0x01000000 but differ in type,
    // so the type cannot be worked out from the rewritten word.
    const Case cases[] = {
        {0, 1, kPvrTypeArgb1555, 0x01000000}, {1, 1, kPvrTypeRgb565, 0x01010000},
        {2, 9, kPvrTypeArgb4444, 0x09020000}, {3, 1, kPvrTypeYuv422, 0x01030000},
        {4, 1, kPvrTypeBump, 0x01040000},     {1, 5, kPvrTypePal4, 0x05010000},
        {0, 6, kPvrTypePal4, 0x06000000},     {2, 7, kPvrTypePal8, 0x07020000},
        {0, 8, kPvrTypePal8, 0x08000000},
        // Two words stand for other formats and are rewritten.
        {0, 0x0E, kPvrTypeRgb565, 0x01000000}, {8, 0x0E, kPvrTypeArgb1555, 0x03000000},
        {5, 1, kPvrTypeUnknown, 0x01050000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pixelFormat) << "/" << int(c.dataFormat));
        KwTexSurface d;
        TexConvTexels t;
        ASSERT_EQ(ChunkTestParse(texbuild::PvrtChunk(c.pixelFormat, c.dataFormat, 8, 8, ""), d, t),
                  kTexChunkPvrt);
        EXPECT_EQ(d.textureType, c.type);
        EXPECT_EQ(d.formatWord, c.formatWord);
    }
}

TEST(TexConvChunk, DamagedImagesGiveNoTextureChunk) {
    struct Case {
        const char* name;
        std::string image;
        std::uint32_t tag;          // expected result
        std::size_t texelBytes;     // when a chunk is found
        int diagnostics;
    };
    const std::string pvrt = texbuild::PvrtChunk(0, 1, 2, 2, std::string(8, 'p'));
    // A texture chunk needs 8 bytes of tag and length plus an 8-byte head, so 12 bytes or a length
    // of 4 fail. An overlong texture length is only clamped, while a skipped chunk that overruns
    // ends the walk, even with a whole PVRT behind it. Length 0xFFFFFFFF would wrap a 32-bit
    // offset: 8 + 0xFFFFFFFF gives 7.
    const Case cases[] = {
        {"texture chunk longer than the image: texels end at the image end",
         texbuild::PvrtChunk(0, 1, 4, 4, std::string(8, 'p'), 1000), kTexChunkPvrt, 8, 0},
        {"texture head cut short", pvrt.substr(0, 12), 0, 0, 1},
        {"texture length below its head", texbuild::PvrtChunk(0, 1, 2, 2, "", 4), 0, 0, 1},
        {"GBIX without its word", std::string("GBIX\x02\0\0\0\1\2", 10) + pvrt, 0, 0, 1},
        {"skipped chunk runs past the end", std::string("ABCD\xFF\xFF\xFF\xFF", 8) + pvrt, 0,
         0, 1},
        {"five bytes", std::string("PVRT\x08", 5), 0, 0, 1},
        {"no texture chunk", texbuild::GbixChunk(3), 0, 0, 1},
        {"empty image", std::string(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KwTexSurface d;
        TexConvTexels t;
        testing::internal::CaptureStderr();
        // EXPECT and not ASSERT, because returning here would leave the stderr capture open and
        // the next capture would abort the run.
        EXPECT_EQ(ChunkTestParse(c.image, d, t), c.tag);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.diagnostics) << log;
        if (c.tag != 0) {
            EXPECT_EQ(t.size, c.texelBytes);
        }
    }
    KwTexSurface d;
    TexConvTexels t;
    // A null pointer must be turned down before the size is believed.
    EXPECT_EQ(TextureChunkParse(d, t, nullptr, 100), 0u);
}

TEST(TexConvChunk, TwiddleOrderAndLevelCounts) {
    // (x, y) -> position: y gives the even bits, x the odd bits.
    EXPECT_EQ(TexConvTwiddledIndex(1, 0, 16, 16), 2u);
    EXPECT_EQ(TexConvTwiddledIndex(0, 1, 16, 16), 1u);
    // x = 101 and y = 011 in binary: y sets bits 0 and 2, x sets bits 1 and 5, so 1 + 4 + 2 + 32 =
    // 39.
    EXPECT_EQ(TexConvTwiddledIndex(5, 3, 8, 8), 0b100111u);
    // Rectangles: square blocks of the smaller side one after the other.
    EXPECT_EQ(TexConvTwiddledIndex(2, 1, 4, 2), 4u + 1u);
    // The blocks are 2x2, so y = 6 starts block 3 at position 12, and x = 1 inside it adds 2.
    EXPECT_EQ(TexConvTwiddledIndex(1, 6, 2, 8), 3u * 4u + 2u);
    const std::uint32_t widths[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    for (std::uint32_t i = 0; i < 11; ++i) EXPECT_EQ(PvrLevelCount(widths[i]), i + 1);
    // 0 marks a width without a valid chain. 2048 is a power of two but lies above the accepted
    // range of 1 to 1024.
    for (std::uint32_t bad : {0u, 3u, 48u, 2048u}) EXPECT_EQ(PvrLevelCount(bad), 0u) << bad;
}
