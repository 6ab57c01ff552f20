// Enumeration tables, picture decoding, the root object and the main-thread queue.
#include <gtest/gtest.h>

#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/TextureFiles.h"
#include "tests/support/GlTestContext.h"
#include "tools/picture/PictureBuild.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

namespace rc = Runix::RenderCore;

TEST(RenderTables, MapBothWaysAndUnknownValuesGiveZero) {
    struct Case {
        const rc::EnumTable& table;
        uint32_t engine, native;
    };
    const Case cases[] = {
        {rc::CompareFuncTable(), rc::kCmpLessEqual, GL_LEQUAL},
        {rc::BlendFactorTable(), rc::kBlendInvSrcAlpha, GL_ONE_MINUS_SRC_ALPHA},
        {rc::StencilOpTable(), rc::kStencilIncr, GL_INCR_WRAP},
        {rc::StencilOpTable(), rc::kStencilIncrSat, GL_INCR},
        {rc::PrimitiveTypeTable(), rc::kPrimTriangleFan, GL_TRIANGLE_FAN},
        {rc::TextureAddressTable(), rc::kAddressBorder, GL_CLAMP_TO_BORDER},
        {rc::FillModeTable(), rc::kFillWireframe, GL_LINE},
        {rc::FormatTable(), rc::kFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {rc::FormatTable(), rc::kFormatD24S8, GL_DEPTH24_STENCIL8},
        {rc::RenderTargetTable(), rc::kTarget2, GL_COLOR_ATTACHMENT2},
        {rc::MultisampleTable(), rc::kMultisample4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.ToNative(c.engine), c.native) << c.engine;
        EXPECT_EQ(c.table.ToEngine(c.native), c.engine) << c.native;
    }
    EXPECT_EQ(rc::CompareFuncTable().ToNative(42), 0u);
    EXPECT_EQ(rc::CompareFuncTable().ToEngine(0x1234), 0u);
    // Shared GL formats read back as the first entry.
    EXPECT_EQ(rc::FormatTable().ToEngine(GL_RGBA8), rc::kFormatA8R8G8B8);
    EXPECT_EQ(rc::FormatTable().ToEngine(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), rc::kFormatDXT3);
    EXPECT_EQ(rc::FormatTable().ToEngine(GL_RGBA32UI), 0u);
}

TEST(RenderTables, FormatBitsAndDeclarationSizes) {
    EXPECT_EQ(rc::FormatBitsPerPixel(rc::kFormatR8G8B8), 24u);
    EXPECT_EQ(rc::FormatBitsPerPixel(rc::kFormatDXT1), 4u);
    EXPECT_EQ(rc::FormatBitsPerPixel(rc::kFormatA32B32G32R32F), 128u);
    EXPECT_EQ(rc::FormatBitsPerPixel(31), 0u);
    EXPECT_EQ(rc::DeclTypeSize(rc::kDeclFloat3), 12u);
    EXPECT_EQ(rc::DeclTypeSize(rc::kDeclColor), 4u);
    EXPECT_EQ(rc::DeclTypeSize(rc::kDeclUnused), 0u);
    EXPECT_EQ(rc::DeclTypeSize(18), 0u);
    EXPECT_EQ(rc::AttributeLocationFor(rc::kUsageTexCoord, 3), 7);
    EXPECT_EQ(rc::AttributeLocationFor(rc::kUsageColor, 1), static_cast<int>(rc::kAttrColor1));
    EXPECT_EQ(rc::AttributeLocationFor(rc::kUsageFog, 0), -1);
    EXPECT_EQ(rc::AttributeLocationFor(rc::kUsageTexCoord, 8), -1);
}

TEST(RenderTables, RootReportsTheDesktopMode) {
    rc::DeviceFactory wide(1920, 1080, 60, SDL_PIXELFORMAT_RGB888);
    EXPECT_TRUE(wide.IsWideScreen());
    EXPECT_EQ(wide.GetDisplayFormat(), rc::kFormatX8R8G8B8);
    EXPECT_EQ(wide.GetRefreshRate(), 60.0);
    rc::DeviceFactory tall(1920, 1200, 60, SDL_PIXELFORMAT_YV12);
    EXPECT_FALSE(tall.IsWideScreen());
    EXPECT_EQ(tall.GetDisplayFormat(), 0u);
    rc::DeviceFactory none(0, 0, 0, 0);
    EXPECT_FALSE(none.IsWideScreen());
}

// ------------------------------------------------------------ DDS

std::vector<uint8_t> TablesTestSolidLevel(uint32_t w, uint32_t h, uint8_t value) {
    return std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, value);
}

TEST(RenderPictures, DdsWithMipChainDecodes) {
    auto dds = odytest::MakeDds(8, 4, nullptr,
                                {TablesTestSolidLevel(8, 4, 1), TablesTestSolidLevel(4, 2, 2),
                                 TablesTestSolidLevel(2, 1, 3), TablesTestSolidLevel(1, 1, 4)});
    rc::DecodedImage image;
    std::string error;
    ASSERT_TRUE(rc::ParseDds(dds.data(), dds.size(), &image, &error)) << error;
    EXPECT_EQ(image.format, rc::kFormatA8R8G8B8);
    EXPECT_EQ(image.mipCount, 4u);
    EXPECT_EQ(image.Level(0, 2).size(), 8u);
    EXPECT_EQ(image.Level(0, 3)[0], 4);
}

TEST(RenderPictures, BrokenDdsGivesADiagnosticOrKeepsCompleteLevels) {
    auto good = odytest::MakeDds(8, 8, "DXT5", {std::vector<uint8_t>(64, 7), std::vector<uint8_t>(16, 8)});
    rc::DecodedImage image;
    std::string error;
    // The last level cut short: the complete ones stay.
    std::vector<uint8_t> cut(good.begin(), good.end() - 4);
    ASSERT_TRUE(rc::ParseDds(cut.data(), cut.size(), &image, &error));
    EXPECT_EQ(image.mipCount, 1u);
    EXPECT_EQ(image.format, rc::kFormatDXT5);

    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    };
    std::vector<uint8_t> truncatedTop(good.begin(), good.begin() + 150);
    std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 60);
    std::vector<uint8_t> badSize = good;
    badSize[4] = 99;
    std::vector<uint8_t> unknownFourCC = good;
    std::memcpy(&unknownFourCC[84], "ATI2", 4);
    std::vector<uint8_t> hugeWidth = good;
    hugeWidth[16] = 0xFF, hugeWidth[17] = 0xFF, hugeWidth[18] = 0xFF, hugeWidth[19] = 0x7F;
    const Case cases[] = {{truncatedTop, "level 0 truncated"},
                          {shortHeader, "header truncated"},
                          {badSize, "header size"},
                          {unknownFourCC, "unknown format"},
                          {hugeWidth, "size out of range"}};
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(rc::ParseDds(c.bytes.data(), c.bytes.size(), &image, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    EXPECT_FALSE(rc::DecodeTextureFile(reinterpret_cast<const uint8_t*>("not a picture"), 13, &image, &error));
}

TEST(RenderPictures, DamagedDdsNeverReadsOutsideTheBuffer) {
    // Every cut of a valid file and a run of byte flips: each either decodes
    // or is refused with a reason; the sanitizer build watches the reads.
    auto good = odytest::MakeDds(16, 8, "DXT3", {std::vector<uint8_t>(128, 0x5A), std::vector<uint8_t>(32, 0xA5),
                                                 std::vector<uint8_t>(16, 1), std::vector<uint8_t>(16, 2),
                                                 std::vector<uint8_t>(16, 3)});
    rc::DecodedImage image;
    std::string error;
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        bool ok = rc::DecodeTextureFile(bytes.data(), bytes.size(), &image, &error);
        if (ok) {
            for (uint32_t level = 0; level < image.mipCount; ++level)
                EXPECT_EQ(image.Level(0, level).size(),
                          rc::LevelByteSize(image.format, std::max(1u, 16u >> level), std::max(1u, 8u >> level)));
        }
    }
    std::mt19937 random(1234);
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 0; flips < 4; ++flips) bytes[random() % 128] ^= static_cast<uint8_t>(1u << (random() % 8));
        if (rc::ParseDds(bytes.data(), bytes.size(), &image, &error)) {
            ASSERT_GE(image.mipCount, 1u);
            ASSERT_EQ(image.levels.size(), static_cast<size_t>(image.mipCount) * image.faces);
        }
    }
}

// ------------------------------------------------------------ DXT on the CPU

// A 5 x 3 RGBA PNG, interlaced: pixel (x, y) is (x, y, 7, 255).
std::string InterlacedPng() {
    static const char kBytes[] =
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x05\x00\x00\x00\x03"
        "\x08\x06\x00\x00\x01\x2C\x31\xF5\x6E\x00\x00\x00\x2D\x49\x44\x41\x54\x78\xDA\x15\xC8\xC1\x0D\x00"
        "\x00\x08\xC2\x40\x50\x13\xF7\x9F\x58\xCB\xE3\x48\xA8\xA4\x3D\x4D\xA6\x32\xAA\xBD\xC2\x40\xA6\x74"
        "\xAA\x79\x9D\x22\xEF\x19\x85\xC6\xE0\x01\xE2\x06\x0F\x88\x24\xA9\x4E\x1D\x00\x00\x00\x00\x49\x45"
        "\x4E\x44\xAE\x42\x60\x82";
    return std::string(kBytes, sizeof kBytes - 1);
}

// An uncompressed true-colour TGA of width x height, pixels of one colour (B, G, R, A).
std::string TgaPicture(uint16_t width, uint16_t height, size_t pixelsStored) {
    std::string t(18, '\0');
    t[2] = 2;  // true colour, uncompressed
    t[12] = static_cast<char>(width & 0xFF);
    t[13] = static_cast<char>(width >> 8);
    t[14] = static_cast<char>(height & 0xFF);
    t[15] = static_cast<char>(height >> 8);
    t[16] = 32;
    t[17] = 8;
    for (size_t i = 0; i < pixelsStored; ++i) t += std::string("\x30\x20\x10\xFF", 4);
    return t;
}

// A fuzzing find: a few bytes of TGA header claimed a picture of gigabytes,
// which the decoder reserved and filled. Pictures are sized before decoding.
TEST(RenderPictures, OtherFormatsAreSizedBeforeTheyAreDecoded) {
    rc::DecodedImage image;
    std::string error;
    const std::string small = TgaPicture(2, 2, 4);
    ASSERT_TRUE(rc::DecodePicture(reinterpret_cast<const uint8_t*>(small.data()), small.size(), &image, &error)) << error;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.levels[0][0], 0x30);  // blue first
    const std::string huge = TgaPicture(4096, 4097, 1);
    EXPECT_FALSE(rc::DecodePicture(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), &image, &error));
    EXPECT_EQ(error, "picture larger than any picture");
}

// A fuzzing find: 63 bytes of run-length TGA declaring 3855 x 3855 pixels kept
// the decoder past the fuzzer's time limit. A declared size the file cannot fill,
// even at its format's best compression, is refused before decoding.
TEST(RenderPictures, PicturesWhoseFileCannotFillTheirSizeAreRefused) {
    std::string runs = TgaPicture(3855, 3855, 0);
    runs[2] = 10;  // true colour, run-length packets
    runs += std::string(45, '\xFF');
    std::string tightRuns = TgaPicture(64, 64, 0);
    tightRuns[2] = 10;
    for (int packet = 0; packet < 32; ++packet) tightRuns += std::string("\xFF\x30\x20\x10\xFF", 5);
    struct Case {
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {runs, false},
        {TgaPicture(64, 64, 64 * 64), true},
        {TgaPicture(64, 64, 64 * 63), false},
        {tightRuns, true},  // 32 packets of 128 pixels fill 64 x 64
        {tightRuns.substr(0, tightRuns.size() - 50), false},
    };
    for (const Case& c : cases) {
        rc::DecodedImage image;
        std::string error;
        const bool decoded =
            rc::DecodePicture(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &image, &error);
        EXPECT_EQ(decoded, c.decodes) << c.bytes.size() << " bytes: " << error;
        if (!c.decodes) {
            EXPECT_EQ(error, "picture larger than its file can hold");
        }
    }
}

TEST(RenderPictures, PngWhosePixelDataOutgrowItsHeaderIsRefused) {
    const std::string good = picbuild::BuildPng(picbuild::SolidPicture(4, 4, 0x11223344u));
    std::string oneRow = good;
    oneRow[23] = 1;  // IHDR height 4 -> 1: the data expand to four rows
    std::string tall = good;
    tall[21] = 0x10;  // IHDR height 4 -> 0x100004: the data cannot fill it
    // A fuzzing find: an IDAT whose length runs past the file, which the
    // picture decoder expanded to hundreds of megabytes.
    static const char kRunaway[] =
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
        "\x08\x06\x00\x00\x00\xA9\xF1\x9E\x7E\x1B\x00\x00\x15\x49\x44\x41\x54\x78\x5E\x63\x64\x60\xF8\xFF"
        "\x9F\x01\x09\x30\x31\xA0\x01\xC2\x02\x00\x81\xD3\x02\x06\x2C\x6D\xA2\x68\x00\x00\x00\x00\x49\x45"
        "\x4E\x44\xAE\x42\x60\x82";
    struct Case {
        std::string bytes;
        const char* error;  // null: decodes
    };
    const Case cases[] = {
        {good, nullptr},
        {InterlacedPng(), nullptr},
        {oneRow, "PNG pixel data do not expand to the size of its header"},
        {tall, "PNG pixel data too short for its header"},
        {std::string(kRunaway, sizeof kRunaway - 1), "PNG chunk runs past the end of the file"},
        {good.substr(0, 40), "PNG without a usable header or pixel data"},
    };
    for (const Case& c : cases) {
        rc::DecodedImage image;
        std::string error;
        const bool decoded = rc::DecodePicture(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &image,
                                               &error);
        if (!c.error) {
            ASSERT_TRUE(decoded) << error;
            const std::vector<uint8_t>& p = image.levels[0];
            const size_t last = p.size() - 4;
            if (image.width == 4) EXPECT_EQ(p[0], 0x33);  // blue first
            else EXPECT_EQ((std::vector<uint8_t>(p.begin() + last, p.end())), (std::vector<uint8_t>{7, 2, 4, 255}));
            continue;
        }
        EXPECT_FALSE(decoded);
        EXPECT_EQ(error, c.error);
    }
}

TEST(RenderPictures, BlockDecoderHandlesEveryMode) {
    std::vector<uint8_t> rgba;
    // DXT1 four-colour block: c0 white, c1 black; row 0 uses indices 0,1,2,3.
    const uint8_t four[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0x00, 0x00, 0x00};
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT1, four, 8, 4, 4, &rgba));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[4], 0);
    EXPECT_EQ(rgba[8], 170);  // 2/3 white
    EXPECT_EQ(rgba[12], 85);  // 1/3 white
    EXPECT_EQ(rgba[15], 255);
    // DXT1 three-colour block (c0 <= c1): index 3 is transparent black, index 2 the mean.
    const uint8_t three[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0x00, 0x00, 0x00};
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT1, three, 8, 4, 4, &rgba));
    EXPECT_EQ(rgba[8], 127);
    EXPECT_EQ(rgba[12 + 3], 0);
    // DXT3 explicit alpha: texel 1 gets nibble 0xF, texel 0 nibble 0x1.
    uint8_t dxt3[16] = {0xF1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT3, dxt3, 16, 4, 4, &rgba));
    EXPECT_EQ(rgba[3], 17);
    EXPECT_EQ(rgba[7], 255);
    EXPECT_EQ(rgba[0], 255); // red from c0 = 0xF800
    // DXT5 interpolated alpha: a0 = 200, a1 = 100, texel 0 index 2 -> (6*200 + 100) / 7.
    uint8_t dxt5[16] = {200, 100, 0x02, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT5, dxt5, 16, 4, 4, &rgba));
    EXPECT_EQ(rgba[3], 185);
    EXPECT_EQ(rgba[7], 200);
    // Six-value mode (a0 <= a1): indices 6 and 7 are 0 and 255.
    uint8_t six[16] = {10, 20, 0x3E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT5, six, 16, 4, 4, &rgba));
    EXPECT_EQ(rgba[3], 0);   // index 6
    EXPECT_EQ(rgba[7], 255); // index 7
    // A level smaller than a block and data too short.
    ASSERT_TRUE(rc::DecodeBlockCompressed(rc::kFormatDXT1, four, 8, 2, 1, &rgba));
    EXPECT_EQ(rgba.size(), 8u);
    EXPECT_FALSE(rc::DecodeBlockCompressed(rc::kFormatDXT1, four, 7, 4, 4, &rgba));
}

// ------------------------------------------------------------ main-thread queue

TEST(RenderMainThread, CallsFromAWorkerRunWhenTheMainThreadDrains) {
    rc::SetMainThread();
    EXPECT_TRUE(rc::IsMainThread());
    EXPECT_EQ(rc::CallOnMainThread([] { return 5; }), 5); // inline on the main thread
    std::atomic<bool> finished{false};
    std::thread::id ranOn;
    int result = 0;
    std::thread worker([&] {
        EXPECT_FALSE(rc::IsMainThread());
        result = rc::CallOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
        finished = true;
    });
    size_t drained = 0;
    while (!finished) {
        drained += rc::DrainMainThreadQueue();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(drained, 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Once cleared, every thread runs its calls itself.
    rc::ClearMainThread();
    std::thread::id ranLater;
    std::thread later([&] { rc::RunOnMainThread([&] { ranLater = std::this_thread::get_id(); }); });
    const std::thread::id laterId = later.get_id();
    later.join();
    EXPECT_EQ(ranLater, laterId);
}

// The answer is kept per thread: a thread that asked before the main thread
// changed must see the change on its next call, whoever made it.
TEST(RenderMainThread, AThreadThatAskedBeforeSeesEachChangeOfTheMainThread) {
    rc::ClearMainThread();
    std::mutex m;
    std::condition_variable cv;
    int step = 0;       // the main thread's step, which the worker answers
    int answered = 0;   // the last step the worker answered
    bool answer[5] = {};
    std::thread worker([&] {
        for (int s = 1; s <= 4; ++s) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return step == s; });
            if (s == 4) rc::SetMainThread(); // the worker takes the part itself
            answer[s] = rc::IsMainThread();
            answered = s;
            cv.notify_all();
        }
    });
    auto ask = [&](int s) {
        std::unique_lock<std::mutex> lock(m);
        step = s;
        cv.notify_all();
        cv.wait(lock, [&] { return answered == s; });
    };
    ask(1);                 // none set: every thread is the main thread
    rc::SetMainThread();
    ask(2);                 // this thread took it
    rc::ClearMainThread();
    ask(3);                 // none again
    ask(4);                 // the worker took it
    worker.join();
    const bool mainAfter = rc::IsMainThread();
    rc::ClearMainThread();
    EXPECT_TRUE(answer[1]);
    EXPECT_FALSE(answer[2]);
    EXPECT_TRUE(answer[3]);
    EXPECT_TRUE(answer[4]);
    EXPECT_FALSE(mainAfter);
    EXPECT_TRUE(rc::IsMainThread());
}

} // namespace
