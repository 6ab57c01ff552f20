// The hint box's window on the GL device in the sample's synthetic font: a
// reader takes the box's code, the box opens hint text 2 of the sample stage's
// "bh0002" ("READ THE SIGN" behind a page header), and the window shows the
// letters' blocks at (70, 352), their shade 2.5 to the right and below, and the
// translucent band between them.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/KwTextShader.h"
#include "graphics/rendercore/GlRenderDevice.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/OBJECT/HintBox.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgFont.h"
#include "src/Text/MsgWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/objfw/src/OBJECT/HintBoxReader.h"
#include "tests/support/MessengerStage.h"
#include "tests/support/TestStageRows.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <optional>

namespace hintboxpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelNear;
using odytest::PixelText;
using odytest::Rgba;

// Sets up a full 640 x 480 screen, the sample files in a temporary directory and the reader as
// player 0. TearDown undoes this from the top down: tasks first, since they may still use the
// texts, the font and the reader, and the library last, while the device is still there.
class HintBoxPixels : public ::testing::Test {
protected:
    HintBoxPixels() : ctx_(640, 480) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        kwSetProjection(4.0f / 3.0f, 1.0f, 100000.0f, 0x2AAA);
        GameMemoryInstall();
        TaskFreeAll();
        MemDeferredRelease(1);
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        samplestage::MessengerObjects::CopyFiles(dir_.path() / "resource" / "gd_PC");
        // The sample files are copied first, and the working directory is moved before the font
        // and the hint texts are loaded from it. The language is also set before those loads.
        cwd_ = std::make_unique<odytest::ScopedCwd>(dir_.path());
        TextLanguage = 1;
        TwoPlayerMode = 0;
        EfMsgFontLoad();
        HintTextsLoad(testrows::kStage);
        reader_.Install();
    }
    void TearDown() override {
        // TearDown runs even when SetUp has skipped. Without a context nothing was loaded or
        // installed, so there is nothing to give back.
        if (!ctx_.ok()) return;
        TaskFreeAll();
        HintTextsFree();
        EfMsgFontFree();
        reader_.Restore();
        TextLanguage = 0;
        MemDeferredRelease(1);
        cwd_.reset();
        library_.reset();
    }
    void Expect(int x, int y, const Rgba& want, const char* what) const {
        const Rgba got = ctx_.Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        EXPECT_TRUE(PixelNear(got, want, 16))
            << what << " at (" << x << ", " << y << ") " << PixelText(got) << " expected " << PixelText(want);
    }

    // Members are destroyed in reverse order of declaration, so the context outlives the library
    // built on it and the temporary directory outlives the working directory set inside it.
    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    odytest::TempDir dir_;
    std::unique_ptr<odytest::ScopedCwd> cwd_;
    hintboxtest::HintBoxReader reader_;
};

TEST_F(HintBoxPixels, TheBoxesShareTheStageTexturesWhileOneStands) {
    KwTexList* body = HintBoxTexList(0);
    KwTexList* panel = HintBoxTexList(1);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(HintBoxTexList(2), nullptr);
    ASSERT_EQ(body->count, 5u);
    ASSERT_EQ(panel->count, 1u);
    EXPECT_STREQ(panel->textures[0].name, "sikake_12_64");
    Task* first = TaskCreateWithWork(2, "HINTBOX", ObjectHintBox, TaskWithWork);
    Task* second = TaskCreateWithWork(2, "HINTBOX", ObjectHintBox, TaskWithWork);
    // The textures are looked up only after the boxes have had an update, with both boxes already
    // standing.
    TaskRunLevels();
    for (std::uint32_t i = 0; i < body->count; ++i)
        EXPECT_NE(body->textures[i].memEntry, nullptr) << body->textures[i].name << " from the sample tree";
    EXPECT_NE(panel->textures[0].memEntry, nullptr);
    // The panel's list is the one its draw leaves current.
    first->display(first);
    EXPECT_EQ(kwCurrentTextureList(), panel);
    TaskFree(first);
    EXPECT_NE(body->textures[0].memEntry, nullptr) << "kept while another box stands";
    TaskFree(second);
    EXPECT_EQ(body->textures[0].memEntry, nullptr) << "given back with the last box";
    EXPECT_EQ(panel->textures[0].memEntry, nullptr);
}

TEST_F(HintBoxPixels, TheReaderSeesTheSampleHintInTheSyntheticFont) {
    // Texts are numbered from 0, so text 2 needs at least three of them.
    ASSERT_GE(HintTextCount, 3) << "the sample's English hint texts";
    Task* box = TaskCreateWithWork(2, "HINTBOX", ObjectHintBox, TaskWithWork);
    // The text number comes from the size of scale.x with the fraction cut off. It is set before
    // the first update so that the box starts with it.
    box->work->scale.x = mksample::MessengerHintBoxScaleX;
    TaskRunLevels();
    TaskRunLevels();
    reader_.character->takenIcon = 50;
    // The window fades in, and the colours below hold only at full opacity. The loop waits for 255
    // but gives up after 60 updates.
    for (int n = 0; n < 60 && (!EfMsgWndCurrent || EfMsgWndOpacity(EfMsgWndCurrent) < 255); ++n) TaskRunLevels();
    ASSERT_NE(EfMsgWndCurrent, nullptr);
    ASSERT_EQ(EfMsgWndOpacity(EfMsgWndCurrent), 255);
    const EfMsgWnd* w = EfMsgWndOf(EfMsgWndCurrent);
    EXPECT_EQ(w->picture.text, "READ THE SIGN") << "the page header is not drawn";
    EXPECT_EQ(w->frames, 60) << "the header's W60, not the box's 180";
    // Only the window is drawn onto this black screen, by the direct displayTop call below, so
    // whatever is not black comes from it.
    ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
    const rc::ConstantRegisters& ps = ctx_.device()->Registers(1);
    // The generation counts writes to the constant. The value alone would not show the switch,
    // because it is back at 1 once the letters are done.
    const std::uint64_t textConstantBefore = ps.floatGeneration[kwreg::kPsText];
    EfMsgWndCurrent->displayTop(EfMsgWndCurrent);
    EXPECT_GT(ps.floatGeneration[kwreg::kPsText], textConstantBefore) << "the letters switch the text constant";
    EXPECT_FLOAT_EQ(ps.floats[kwreg::kPsText][0], 1.0f) << "and back after them";
    // The sample's letters are 5 x 7 figures, drawn here at half size: "R"
    // from x 72 and "E" 16 to the right, the row at y 364 their middle bars.
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // This is the colour (0, 0x30, 0x90) at alpha 0x60 blended over opaque black: 48 * 96 / 255 =
    // 18 and 144 * 96 / 255 = 54. The alpha channel blends the same way, 96 * 96 / 255 = 36 plus
    // the remaining 159, which gives 195.
    const Rgba band{0, 0x30 * 0x60 / 255, 0x90 * 0x60 / 255, 195};
    Expect(76, 364, white, "the bar of R");
    Expect(92, 364, white, "the bar of E");
    // The shade reaches only 2.5 past the block, so x 83 is still inside it while x 85 already
    // shows the band.
    Expect(83, 364, black, "the shade of R beside its block");
    Expect(85, 364, band, "between the letters");
    Expect(76, 354, band, "above the blocks");
    Expect(600, 400, band, "the band right of the text");
    Expect(320, 300, black, "above the band");
    Expect(320, 460, black, "below it");
    // The hold lasts as long as the box shows its text, and freeing the box in the middle of it
    // must give the controller back at once.
    EXPECT_EQ(PlayerControl[0], 0) << "the reader is held while the text shows";
    TaskFree(box);
    EXPECT_EQ(PlayerControl[0], 1);
}

} // namespace
} // namespace hintboxpixeltest
