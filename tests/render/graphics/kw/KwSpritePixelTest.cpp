// Sprites on the GL device: a 2D sprite and a 3D sprite drawn from a texture
// list whose entry holds a converted console texture (left half red, right
// half blue).
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/KwViewport.h"
#include "graphics/kw/texconv/TexConv.h"
#include "graphics/rendercore/RenderDevice.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/ScreenSpritePixels.h"
#include "tools/texture/TexBuild.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kwspritepixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

class SpritePixels : public ::testing::Test {
protected:
    // 64 x 48: one pixel is ten 640 x 480 units.
    SpritePixels() : ctx_(64, 48) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        odytest::ScreenSpriteDrawStart();
        MakeTexture();
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        kwSetTextureList(nullptr);
        kwSelectContextTexture(nullptr, 0);
        library_.reset();
    }

    void MakeTexture() {
        std::vector<std::uint32_t> argb(16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) argb[std::size_t(y * 4 + x)] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
        const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, argb, 93);
        ASSERT_FALSE(image.empty());
        KwTexSurface* surface = kwAllocTextureSurface(93);
        ASSERT_NE(surface, nullptr);
        TexConvTexels texels;
        ASSERT_EQ(TextureChunkParse(*surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()),
                                    image.size()),
                  kTexChunkPvrt);
        ASSERT_EQ(PvrTextureConvert(*surface, texels), TexConvResult::kConverted);
        ASSERT_NE(surface->texture, nullptr);
        names_[0] = {"spritetex", 0, kwAllocTextureMemEntry(surface)};
        ASSERT_NE(names_[0].memEntry, nullptr);
    }

    void Clear() { ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0); }

    std::string Row(std::uint32_t y) const {
        std::ostringstream out;
        for (std::uint32_t x = 0; x < 64; x += 4) out << x << ":" << PixelText(ctx_.Pixel(x, y)) << " ";
        return out.str();
    }
    bool Red(std::uint32_t x, std::uint32_t y) const {
        const Rgba p = ctx_.Pixel(x, y);
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    }
    bool Blue(std::uint32_t x, std::uint32_t y) const {
        const Rgba p = ctx_.Pixel(x, y);
        return p[2] > 200 && p[0] < 40 && p[1] < 40;
    }
    bool Black(std::uint32_t x, std::uint32_t y) const {
        const Rgba p = ctx_.Pixel(x, y);
        return p[0] + p[1] + p[2] < 20;
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    KwTexName names_[1] = {};
    KwTexList list_ = {names_, 1};
    // 320 x 240 texture pixels centred: the whole texture.
    KwTexAnim anim_[1] = {{320, 240, 160, 120, 0, 0, 256, 256, 0, 0}};
    KwSprite sprite_ = {{320.0f, 240.0f, 0.0f}, 1.0f, 1.0f, 0, &list_, anim_};
};

TEST_F(SpritePixels, Sprite2DCoversItsScreenRectangle) {
    // Screen rectangle 160..480 x 120..360: pixels 16..48 x 12..36.
    for (std::uint32_t flags : {0u, kKwSpriteFlipU}) {
        Clear();
        kwDrawSprite2D(0, &sprite_, 0.0f, flags);
        const bool flipped = flags != 0;
        const std::string row = Row(24);
        EXPECT_EQ(Red(20, 24), !flipped) << row;
        EXPECT_EQ(Blue(20, 24), flipped) << row;
        EXPECT_EQ(Blue(44, 24), !flipped) << row;
        EXPECT_EQ(Red(44, 24), flipped) << row;
        EXPECT_TRUE(Black(12, 24)) << row;
        EXPECT_TRUE(Black(52, 24)) << row;
        EXPECT_TRUE(Black(32, 8)) << row;
        EXPECT_TRUE(Black(32, 40)) << row;
    }
}

TEST_F(SpritePixels, Sprite3DShrinksWithDistance) {
    // The camera is the identity: the sprite stands straight ahead.
    kwResetMatrixStack();
    const float focal = kwScreenValues().focalDistance;
    ASSERT_GT(focal, 0.0f);
    // At depth -focal the sprite keeps its 320 x 240 size; twice as far it halves.
    sprite_.position = {0.0f, 0.0f, -focal};
    Clear();
    kwDrawSprite3D(0, &sprite_, 0);
    std::string row = Row(24);
    EXPECT_TRUE(Red(20, 24)) << row;
    EXPECT_TRUE(Blue(44, 24)) << row;
    EXPECT_TRUE(Black(12, 24)) << row;

    sprite_.position = {0.0f, 0.0f, -2.0f * focal};
    Clear();
    kwDrawSprite3D(0, &sprite_, 0);
    row = Row(24);
    // Half size: 240..400 x 180..300, pixels 24..40 x 18..30.
    EXPECT_TRUE(Red(28, 24)) << row;
    EXPECT_TRUE(Blue(36, 24)) << row;
    EXPECT_TRUE(Black(20, 24)) << row;
    EXPECT_TRUE(Black(44, 24)) << row;
    EXPECT_TRUE(Black(32, 14)) << row;

    // A nearer 2D sprite hides it; one placed behind it does not.
    Clear();
    kwDrawSprite3D(0, &sprite_, 0);
    KwSprite front = sprite_;
    front.position = {320.0f, 240.0f, 0.0f};
    front.scaleX = front.scaleY = 0.5f;
    kwDrawSprite2D(0, &front, -3.0f * focal, kKwSpriteFlipU);
    EXPECT_TRUE(Red(28, 24)) << Row(24);
    kwDrawSprite2D(0, &front, -focal, kKwSpriteFlipU);
    EXPECT_TRUE(Blue(28, 24)) << Row(24);
}

TEST_F(SpritePixels, ARunOfSpritesCoversTheSamePixelsAsOneDrawEach) {
    // Overlapping sprites in screen order, alike ones in a row and changes of flags
    // between them: the run must keep their order and their pixels.
    struct Cell { float x, y; std::uint32_t flags; };
    const Cell cells[] = {{100, 100, 0}, {140, 100, 0}, {180, 100, 0}, {200, 110, kKwSpriteFlipU},
                          {240, 110, kKwSpriteFlipU}, {260, 120, 0}, {300, 300, kKwSpriteTranslucent},
                          {330, 300, kKwSpriteTranslucent}, {360, 300, kKwSpriteFlipU}};
    KwSprite small = sprite_;
    small.scaleX = small.scaleY = 0.25f;
    auto drawAll = [&] {
        for (const Cell& c : cells) {
            small.position = {c.x, c.y, 0.0f};
            kwDrawSprite2D(0, &small, 0.0f, c.flags);
        }
    };
    auto frame = [&] {
        std::vector<Rgba> pixels;
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) pixels.push_back(ctx_.Pixel(x, y));
        return pixels;
    };
    Clear();
    drawAll();
    const std::vector<Rgba> single = frame();
    Clear();
    kwBeginSprite2DRun();
    drawAll();
    kwEndSprite2DRun();
    EXPECT_EQ(frame(), single) << Row(11) << "\n" << Row(30);
    EXPECT_TRUE(Blue(20, 11)) << "the second flipped sprite over the first: " << Row(11);

    // A sprite after the run is drawn on its own, with its own state.
    Clear();
    kwBeginSprite2DRun();
    drawAll();
    kwEndSprite2DRun();
    small.position = {500, 400, 0.0f};
    kwDrawSprite2D(0, &small, 0.0f, kKwSpriteFlipU);
    EXPECT_TRUE(Blue(48, 40)) << Row(40);
    EXPECT_TRUE(Red(52, 40)) << Row(40);
}

} // namespace
} // namespace kwspritepixeltest
