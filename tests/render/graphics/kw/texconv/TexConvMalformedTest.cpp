// Bad sizes and short data: one diagnostic, no texture, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/kw/texconv/TexConv.h"
#include "graphics/kw/texconv/TexConvConverters.h"
#include "tests/render/graphics/kw/texconv/TexConvMemoryTarget.h"
#include "tools/texture/TexBuild.h"

// Feeds the converters bad sizes, short data, an undersized destination and a failing or absent
// device, and checks what is left behind. Refused input must leave neither a texture in the record
// nor an object in the target. A device failure is reported differently from bad data and may
// leave the engine object in place. Stderr is captured around calls expected to complain, and the
// table test also counts the lines.
TEST(TexConvMalformed, RefusedWithOneDiagnosticAndNoTexture) {
    struct Case {
        const char* name;
        std::string chunk;
    };
    using texbuild::GvrtChunk;
    using texbuild::PvrtChunk;
    // 16 codebook entries of 8 bytes make 128, and a 16x16 image needs 8 * 8 = 64 index bytes, one
    // per 2x2 block. The length is therefore right and only the index value is wrong.
    std::string smallVqBadIndex(128 + 64, '\0');
    smallVqBadIndex[128 + 10] = 16;  // the 16-entry codebook has no entry 16
    // Many lengths sit one byte below the need, so they pin the exact sums. Mipmapped 4x4 needs a
    // 2-byte lead plus 2 + 8 + 32 = 44 bytes and gets 43; VQ mipmapped 4x4 needs 2048 + 1 + 1 + 4
    // = 2054 and gets 2053. RGB5A3 6x4 is stored as 8x4, so it needs 64 bytes and not 48. Twiddled
    // 6x6 has its full 72 bytes and fails on the size alone.
    const Case cases[] = {
        {"twiddled 4x4 one byte short", PvrtChunk(0, 1, 4, 4, std::string(31, 1))},
        {"twiddled 6x6", PvrtChunk(0, 1, 6, 6, std::string(72, 1))},
        {"twiddled 8x4 with data for 4x4 only", PvrtChunk(1, 1, 8, 4, std::string(32, 1))},
        {"8-bit palettised 4x4 short", PvrtChunk(0, 7, 4, 4, std::string(15, 1))},
        {"4-bit 4x4 short", PvrtChunk(0, 5, 4, 4, std::string(7, 1))},
        {"4-bit 1x1", PvrtChunk(0, 5, 1, 1, std::string(8, 1))},
        {"4-bit 12x12", PvrtChunk(0, 5, 12, 12, std::string(72, 1))},
        {"VQ 4x4 index bytes short", PvrtChunk(0, 3, 4, 4, std::string(2048 + 3, 1))},
        {"VQ codebook short", PvrtChunk(0, 3, 2, 2, std::string(100, 1))},
        {"VQ 1x1", PvrtChunk(0, 3, 1, 1, std::string(2049, 1))},
        {"small VQ width 8", PvrtChunk(0, 0x10, 8, 8, std::string(1024, 1))},
        {"small VQ index outside its codebook", PvrtChunk(0, 0x10, 16, 16, smallVqBadIndex)},
        {"mipmapped width 48", PvrtChunk(0, 2, 48, 48, std::string(8000, 1))},
        {"mipmapped 4x8", PvrtChunk(0, 2, 4, 8, std::string(200, 1))},
        {"mipmapped 4x4 one byte short", PvrtChunk(0, 2, 4, 4, std::string(43, 1))},
        {"6-byte lead mipmapped short", PvrtChunk(0, 0x12, 2, 2, std::string(15, 1))},
        {"VQ mipmapped short", PvrtChunk(0, 4, 4, 4, std::string(2053, 1))},
        {"4-bit mipmapped width 48", PvrtChunk(0, 6, 48, 48, std::string(2000, 1))},
        {"bump 4x4 short", PvrtChunk(4, 1, 4, 4, std::string(30, 1))},
        {"rectangle absurd size", PvrtChunk(0, 9, 65535, 65535, std::string(64, 1))},
        {"rectangle zero width", PvrtChunk(0, 9, 0, 4, std::string(64, 1))},
        {"compressed 8x8 short", GvrtChunk(0, 14, 8, 8, std::string(31, 1))},
        {"compressed 16x16 with one tile", GvrtChunk(0, 14, 16, 16, std::string(32, 1))},
        {"RGB5A3 4x4 short", GvrtChunk(0, 5, 4, 4, std::string(31, 1))},
        {"RGB5A3 6x4 without its padded tile", GvrtChunk(0, 5, 6, 4, std::string(48, 1))},
        {"4-bit 8x8 short", GvrtChunk(0, 8, 8, 8, std::string(31, 1))},
        {"GVRT absurd size", GvrtChunk(0, 5, 65535, 65535, std::string(64, 1))},
        {"GVRT zero height", GvrtChunk(0, 14, 8, 0, std::string(64, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texconvtest::MemoryTarget target;
        KwTexSurface surface;
        testing::internal::CaptureStderr();
        const TexConvResult result = texconvtest::ConvertImage(c.chunk, target, surface);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, TexConvResult::kRefused);
        // The heads are well formed, so the parser has to stay silent and the single line must
        // come from the conversion.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(surface.texture, nullptr);
        // The checks have to run before the target is asked for a texture, or an unused object
        // would remain here.
        EXPECT_TRUE(target.textures.empty());
    }
}

TEST(TexConvMalformed, ConvertersNeverWriteOutsideTheLockedLevel) {
    // A reused texture whose device level is smaller than the new data.
    texconvtest::MemoryTarget target;
    Runix::RenderCore::Texture* old = target.NewTexture();
    ASSERT_TRUE(target.CreateDeviceTexture(old, kTexConvFormatA1R5G5B5, 2, 2, 1));
    KwTexSurface surface;
    // 8 * 8 * 2 = 128 bytes is exactly enough, so the failure can come only from the 2x2
    // destination.
    const std::string image = texbuild::PvrtChunk(0, 1, 8, 8, std::string(128, 1));
    TexConvTexels texels;
    ASSERT_EQ(TextureChunkParse(surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()),
                                image.size()),
              kTexChunkPvrt);
    // Set after the parse, so the converter finds a texture that already has a device level.
    surface.texture = old;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PvrTextureConvert(surface, texels, target), TexConvResult::kDeviceFailed);
    testing::internal::GetCapturedStderr();
    const auto& tex = texconvtest::MemoryTarget::Of(old);
    EXPECT_TRUE(texconvtest::PaddingIntact(tex));
    EXPECT_EQ(tex.levels[0].bytes[0], texconvtest::kTexConvFill);
    // The failure path has to release the lock too, or the reused texture would stay locked.
    EXPECT_FALSE(tex.locked);

    // Each converter on its own refuses a short source or a null level.
    const std::string bytes(4096, 1);
    const TexConvTexels shortSource{reinterpret_cast<const std::uint8_t*>(bytes.data()), 7};
    const TexConvTexels enough{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    const TexConvLock none;
    // These six calls get 4096 bytes, more than the 2048 + 4 that VQ 4x4 needs, so the null level
    // is what stops them. The three after them also have only 7 bytes of source.
    EXPECT_FALSE(PvrUntwiddle(none, enough, 4, 4, 2));
    EXPECT_FALSE(PvrUntwiddle4Bit(none, enough, 4, 4));
    EXPECT_FALSE(PvrDecodeVq(none, enough, 4, 4));
    EXPECT_FALSE(PvrUntwiddleMip(none, enough, 4, 2, 0, 2));
    EXPECT_FALSE(PvrDecodeVqMip(none, enough, 4, 0, false));
    EXPECT_FALSE(GvrConvertCompressed(none, enough, 8, 8));
    EXPECT_FALSE(GvrConvertRgb5a3(none, shortSource, 4, 4));
    EXPECT_FALSE(GvrConvert4Bit(none, shortSource, 8, 8));
    EXPECT_FALSE(PvrCopyLinear(none, shortSource, 4, 4, 2));
}

TEST(TexConvMalformed, DeviceFailureAndMissingTarget) {
    texconvtest::MemoryTarget target;
    // Only the creation of the device texture fails; the engine object has been made and stored by
    // then.
    target.failCreate = true;
    KwTexSurface surface;
    const std::string image = texbuild::GvrtChunk(0, 5, 4, 4, std::string(32, 1));
    EXPECT_EQ(texconvtest::ConvertImage(image, target, surface), TexConvResult::kDeviceFailed);
    // The engine object stays in the record without a device texture.
    ASSERT_NE(surface.texture, nullptr);
    EXPECT_FALSE(target.HasDeviceTexture(surface.texture));

    // The call without a target argument uses the one set here, so clearing it first makes the
    // result independent of earlier tests.
    TexConvSetTarget(nullptr);
    KwTexSurface other;
    other.textureType = 5;
    other.width = other.height = 4;
    const std::string texels(32, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GvrTextureConvert(other, texconvtest::Span(texels)), TexConvResult::kDeviceFailed);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other.texture, nullptr);

    texconvtest::MemoryTarget global;
    TexConvSetTarget(&global);
    // The same record converts once a target is set, so the failed attempt must have left its type
    // and size usable.
    EXPECT_EQ(GvrTextureConvert(other, texconvtest::Span(texels)), TexConvResult::kConverted);
    // The target is a local object, so the shared pointer is cleared before it goes out of scope.
    TexConvSetTarget(nullptr);
    EXPECT_EQ(global.textures.size(), 1u);
}
