// The HUD on the GL device: the ring counter's digits, its icon and the key
// sprite drawn from a CONSOLE list loaded from a tool-built texture pack, and
// the tallies' translucent bar, each landing where the layout puts it.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "src/texture/TexArchive.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"
#include "tests/support/DrawRecording.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hudpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::PixelText;
using odytest::Rgba;

// The CONSOLE textures in their order; each one is a solid colour so that a
// pixel tells which texture was drawn there.
struct HudPixelTexture {
    const char* name;
    std::uint32_t argb;
};
const HudPixelTexture HudPixelConsole[] = {
    {"no_00", 0xFFFFFFFFu},     {"no_01", 0xFFFF0000u},    {"no_02", 0xFF00FF00u},      {"no_03", 0xFF0000FFu},
    {"no_04", 0xFF808080u},     {"no_05", 0xFF808080u},    {"no_06", 0xFF808080u},      {"no_07", 0xFF808080u},
    {"no_08", 0xFF808080u},     {"no_09", 0xFF808080u},    {"no_colon", 0xFF808080u},   {"ring_kazu", 0xFFFFFF00u},
    {"actionw01", 0xFF808080u}, {"actionw02", 0xFF808080u}, {"2pvs_on", 0xFF808080u},    {"2pvs_off", 0xFF808080u},
    {"h_teckpoint_all", 0xFF808080u}, {"lumokey", 0xFFFF00FFu},
};

class HudPixels : public ::testing::Test {
protected:
    // 320 x 240: one pixel is two units of the 640 x 480 layout.
    HudPixels() : ctx_(320, 240) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwInitLibraryDefaults();
        kwInitMaterialDefaults();
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();

        std::vector<texbuild::PakTextureRecord> records;
        std::vector<texbuild::TexturePackFile> files;
        std::uint32_t globalIndex = 0x7000;
        for (const HudPixelTexture& t : HudPixelConsole) {
            records.push_back({t.name, globalIndex++, {}});
            files.push_back({std::string(t.name) + ".dds", texbuild::DdsArgb(8, 8, std::vector<std::uint32_t>(64, t.argb))});
        }
        dir_.write("resource/gd_PC/prs/CONSOLE.pak",
                   texbuild::TexturePackImage("CONSOLE", texbuild::PakTextureInfoTable(records), files));
        // A life icon as a loose console texture, loaded by its name.
        const std::vector<std::uint16_t> cyan(16 * 16, texbuild::Rgb5a3FromArgb(0xFF00FFFFu));
        dir_.write("resource/gd_PC/zanki_tavik.GVR",
                   texbuild::TextureImage(0x7100, texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(cyan, 16, 16))));
        // The result pictures: an atlas whose left half is green and right half red, a
        // blue corner piece, a yellow edge and a white centre.
        std::vector<std::uint32_t> atlas(16 * 16);
        for (int i = 0; i < 256; ++i) atlas[std::size_t(i)] = (i % 16) < 8 ? 0xFF00FF00u : 0xFFFF0000u;
        const std::string result = texbuild::TexturePackImage(
            "RESULT",
            texbuild::PakTextureInfoTable(
                {{"result_atlas", 0x7200, {}}, {"win_corner", 0x7201, {}}, {"win_edge", 0x7202, {}}, {"win_centre", 0x7203, {}}}),
            {{"result_atlas.dds", texbuild::DdsArgb(16, 16, atlas)},
             {"win_corner.dds", texbuild::DdsArgb(8, 8, std::vector<std::uint32_t>(64, 0xFF0000FFu))},
             {"win_edge.dds", texbuild::DdsArgb(8, 8, std::vector<std::uint32_t>(64, 0xFFFFFF00u))},
             {"win_centre.dds", texbuild::DdsArgb(8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFFu))}});
        dir_.write("resource/gd_PC/prs/RESULT.pak", result);
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        // Loaded as the game-mode machine loads it at stage entry.
        TexArchiveLoad("CONSOLE", ModePlayTexList(0));

        HudOffsetX = 40.0f;
        HudOffsetY = HudOffsetYPlay;
        Rings[0] = Rings[1] = 0;
        HudSecondCharacter = 0;
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        kwReleaseTextureList(ModePlayTexList(0));
        huddraw::HudTexturesRelease();
        if (ResultTexList) {
            TexListRelease(ResultTexList);
            GAME_FREE(ResultTexList);
            ResultTexList = nullptr;
        }
        if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
        cwd_.reset();
        kwSetTextureList(nullptr);
        kwSelectContextTexture(nullptr, 0);
        library_.reset();
        Rings[0] = 0;
        LumoKeyTaken = 0;
        huddraw::DrawLogClear();
    }

    // The pixel at a point of the 640 x 480 layout.
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>(x * ctx_.width() / 640.0f),
                          static_cast<std::uint32_t>(y * ctx_.height() / 480.0f));
    }
    void ExpectRgb(float x, float y, int r, int g, int b, const char* what) const {
        const Rgba p = At(x, y);
        const bool near = std::abs(p[0] - r) <= 10 && std::abs(p[1] - g) <= 10 && std::abs(p[2] - b) <= 10;
        EXPECT_TRUE(near) << what << " at (" << x << ", " << y << "): " << PixelText(p);
    }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
};

TEST_F(HudPixels, RingCounterDigitsAndIconLandWhereTheLayoutPutsThem) {
    ASSERT_NE(ModePlayTexList(0)->textures[1].memEntry, nullptr);
    // 123 rings, row 0, 4:3: HudOffsetX 40, number centred on x 64 at y 88 (plus
    // the offsets), three 16-unit glyphs: "1" 88..104, "2" 104..120, "3" 120..136,
    // y 87..103; the ring icon 52..84 x 71..103.
    Rings[0] = 123;
    RingsHudDraw(0, 0, 0);
    EXPECT_FLOAT_EQ(HudOffsetX, 40.0f);
    ExpectRgb(96, 95, 255, 0, 0, "digit 1");
    ExpectRgb(112, 95, 0, 255, 0, "digit 2");
    ExpectRgb(128, 95, 0, 0, 255, "digit 3");
    ExpectRgb(68, 87, 255, 255, 0, "ring icon");
    ExpectRgb(148, 95, 0, 0, 0, "right of the number");
    ExpectRgb(112, 80, 0, 0, 0, "above the number");
    ExpectRgb(112, 110, 0, 0, 0, "below the number");

    // No rings: three white zeros tinted by the pulsing red (blink 0: pure red).
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    Rings[0] = 0;
    RingsHudDraw(0, 0, 0);
    for (float x : {96.0f, 112.0f, 128.0f}) ExpectRgb(x, 95, 255, 0, 0, "red zero");
}

TEST_F(HudPixels, LivesIconLoadsByNameAndSitsBesideTheCount) {
    // Model kind 0: icon 56..88 x 418..450 (offsets 40 and 7), then "03" centred on
    // x 40 + 64 at y 431 + 7: "0" 96..112 and "3" 112..128, y 430..446.
    ASSERT_NE(odytest::MakePlayer(0, 0, 0), nullptr);
    huddraw::HudLifeIconLoad(0);  // as the lead's loader loads it
    Lives[0] = 3;
    LivesHudDraw();
    ExpectRgb(72, 434, 0, 255, 255, "life icon");
    ExpectRgb(104, 438, 255, 255, 255, "lives leading zero");
    ExpectRgb(120, 438, 0, 0, 255, "lives digit");
    ExpectRgb(48, 434, 0, 0, 0, "left of the icon");
    ExpectRgb(72, 410, 0, 0, 0, "above the icon");
    ExpectRgb(136, 438, 0, 0, 0, "right of the count");
    // Releasing the icon lists gives their texture back.
    const int inUse = kwTextureSurfacesInUse();
    huddraw::HudTexturesRelease();
    EXPECT_EQ(kwTextureSurfacesInUse(), inUse - 1);
}

TEST_F(HudPixels, KeySpriteAndTranslucentBar) {
    // The key: texture 17 as a 32 x 32 sprite centred on (HudOffsetX + 112, HudOffsetY + 80).
    LumoKeyTaken = 1;
    KeyIconDraw();
    ExpectRgb(152, 87, 255, 0, 255, "key centre");
    ExpectRgb(140, 75, 255, 0, 255, "key corner");
    ExpectRgb(176, 87, 0, 0, 0, "right of the key");
    ExpectRgb(152, 110, 0, 0, 0, "below the key");

    // The ring-total bar: 0xC0B88030 over black gives three quarters of its colour.
    huddraw::DrawBar(214.0f, 215.0f, 534.0f, 237.0f, 0xC0B88030u);
    ExpectRgb(374, 226, 138, 96, 36, "bar");
    ExpectRgb(200, 226, 0, 0, 0, "left of the bar");
    ExpectRgb(374, 245, 0, 0, 0, "below the bar");
}

TEST_F(HudPixels, ResultWindowFrameAndAtlasPictures) {
    // Loaded as a tally loads its pictures.
    ResultTexList = TexListFromArchive("RESULT");
    ASSERT_NE(ResultTexList, nullptr);
    ASSERT_EQ(ResultTexList->count, 4u);
    // A window on 100..540 x 96..208, drawn five units lower: 101..213.
    const float corners[4][2] = {{100, 96}, {100, 208}, {540, 96}, {540, 208}};
    huddraw::DrawWindow(corners, 0.99985f);
    ExpectRgb(104, 105, 0, 0, 255, "top-left corner piece");
    ExpectRgb(536, 209, 0, 0, 255, "bottom-right corner piece");
    ExpectRgb(320, 105, 255, 255, 0, "top edge");
    ExpectRgb(104, 150, 255, 255, 0, "left edge");
    ExpectRgb(320, 150, 255, 255, 255, "centre");
    ExpectRgb(320, 90, 0, 0, 0, "above the window");
    ExpectRgb(560, 150, 0, 0, 0, "right of the window");

    // Pictures take their rectangle of the atlas: its left half, then its right half.
    huddraw::DrawPicture(8, {0.0f, 0.0f, 0.5f, 1.0f}, 200, 300, 300, 340, 0.9998f, 0xFFFFFFFFu);
    huddraw::DrawPicture(9, {0.5f, 0.0f, 1.0f, 1.0f}, 340, 300, 440, 340, 0.9998f, 0xFFFFFFFFu);
    // (Checked a little inside the edges: filtering blends across the halves' border.)
    ExpectRgb(204, 320, 0, 255, 0, "left-half picture, left edge");
    ExpectRgb(286, 320, 0, 255, 0, "left-half picture, right side");
    ExpectRgb(354, 320, 255, 0, 0, "right-half picture, left side");
    ExpectRgb(436, 320, 255, 0, 0, "right-half picture, right edge");
    ExpectRgb(320, 320, 0, 0, 0, "between the pictures");
}

} // namespace
} // namespace hudpixeltest
