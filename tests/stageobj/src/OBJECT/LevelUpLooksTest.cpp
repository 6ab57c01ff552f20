// The level-up pedestal's looks on the GL device, with its textures from the
// sample tree: a melody pedestal sends notes up on its beats, the melody and
// sparkle items glow over the pedestal, the column pulses in its colours with
// its texture running up it, and the lists go with the last pedestal that
// uses them.
#include "tests/objfw/src/OBJECT/ObjectPixelFixture.h"
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"
#include "tests/support/TestSupport.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/StageZones.h"
#include "src/misc/GameGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace stageobjtest;

// Rows 18 (the lead's melody) and 24 (the lead's sparkle) of the table.
constexpr float MelodyRow = 18.0f, SparkleRow = 24.0f;

class LevelUpLooks : public odytest::ObjectPixelTest {
protected:
    void SetUp() override {
        ObjectPixelTest::SetUp();
        if (IsSkipped()) return;
        ResetWorld();
        std::memset(UpgradeFlags, 0, UpgradeFlagCount);
        cwd_ = std::make_unique<odytest::ScopedCwd>(odytest::SampleRoot());
        ParticleCoreCreate();
        kwResetMatrixStack();  // the view: the camera at the origin looking along -z
        frameWas_ = GameFrameCount;
    }
    void TearDown() override {
        if (IsSkipped()) return;
        ResetWorld();
        cwd_.reset();
        GameFrameCount = frameWas_;
        ObjectPixelTest::TearDown();
    }
    static int Live(const ParticleKind& kind) {
        int n = 0;
        for (const Particle* p = kind.particles; p; p = p->next) ++n;
        return n;
    }
    // The pedestal 40 ahead, its item (20 above its base) straight in view.
    static Task* Pedestal(float row) {
        Player(0, {0, 0, 0});
        Task* t = Place(LevelUpExec, {0, -20, -40}, {row, 10, 0});
        Frame();
        return t;
    }
    int Lit() const {
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) {
                const odytest::Rgba p = ctx_.Pixel(x, y);
                if (p[0] > 40 || p[1] > 40 || p[2] > 40) ++n;
            }
        return n;
    }
    std::unique_ptr<odytest::ScopedCwd> cwd_;
    std::uint32_t frameWas_ = 0;
};

TEST_F(LevelUpLooks, AMelodyPedestalSendsNotesUpOnItsBeats) {
    Task* pedestal = Pedestal(MelodyRow);
    KwTexList* notes = LevelUpTexList(LevelUpList::Melody);
    ASSERT_NE(notes->textures[0].memEntry, nullptr) << "the note textures of the sample tree";
    for (std::uint32_t f = 1; f <= 100; ++f) {
        GameFrameCount = f;
        TaskRunLevel(2);
    }
    // Small notes at 15, 30 .. 90; middle ones at 40 and 80; big ones at 50 and 100.
    EXPECT_EQ(Live(LevelUpNoteKinds[0]), 6);
    EXPECT_EQ(Live(LevelUpNoteKinds[1]), 2);
    EXPECT_EQ(Live(LevelUpNoteKinds[2]) + Live(LevelUpNoteKinds[3]), 2);
    for (int k = 2; k < 4; ++k)
        for (const Particle* p = LevelUpNoteKinds[k].particles; p; p = p->next) {
            EXPECT_GE(p->colour >> 24, 178u) << "a big note is at least 0.7 opaque";
            EXPECT_FLOAT_EQ(p->size, 2.5f);
            EXPECT_EQ(p->frame, static_cast<float>(6 + (k - 2))) << "texture 6 or 7";
        }
    for (const Particle* p = LevelUpNoteKinds[0].particles; p; p = p->next) {
        EXPECT_GT(p->velocity.y, 0.0f) << "it rises";
        EXPECT_NEAR(p->position.y, 0.0f, 1.6f) << "20 above the pedestal";
    }
    // A note lives its one frame, then fades away by 2 an update.
    Particle* note = LevelUpNoteKinds[1].particles;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(LevelUpNoteKinds[1].update(&LevelUpNoteKinds[1], note), 1);
    EXPECT_EQ(note->colour >> 24, 253u);
    note->colour = 0x09FFFFFFu;
    EXPECT_EQ(LevelUpNoteKinds[1].update(&LevelUpNoteKinds[1], note), 0) << "gone once faint";
    TaskFree(pedestal);
    EXPECT_EQ(notes->textures[0].memEntry, nullptr) << "the notes go with the last melody pedestal";
}

TEST_F(LevelUpLooks, TheSpriteItemsShineOverThePedestal) {
    for (const float row : {MelodyRow, SparkleRow}) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        Task* pedestal = Pedestal(row);
        ASSERT_TRUE(LevelUpItemVisible(pedestal));
        GameFrameCount = 7;
        pedestal->display(pedestal);
        const odytest::Rgba centre = ctx_.Pixel(32, 32);
        EXPECT_GT(static_cast<int>(centre[0]) + centre[1] + centre[2], 150)
            << "the item's sprite at the middle, row " << row << ": " << odytest::PixelText(centre);
        EXPECT_EQ(kwFogSettings().enable, 0) << "the fog as it was";
        TaskFree(pedestal);
        ResetWorld();
    }
}

// The first vertex of the glow column's textured strip: its u and v words.
struct StripStart {
    std::uint16_t u, v;
};
StripStart GlowStripStart(const KwModel* model) {
    const std::uint16_t* p = model->polygonList;
    std::uint32_t at = 0;
    while (at < model->polygonWords && (p[at] & 0xFF) != 65) {
        const std::uint32_t type = p[at] & 0xFF;
        at += type < 8 ? 1 : type < 16 ? 2 : 2 + p[at + 1];
    }
    EXPECT_LT(at + 6, model->polygonWords) << "a textured strip";
    return at + 6 < model->polygonWords ? StripStart{p[at + 5], p[at + 6]} : StripStart{0, 0};
}

TEST_F(LevelUpLooks, TheGlowColumnIsTexturedAndItsTextureRunsUpWithTheFrames) {
    Task* pedestal = Pedestal(2.0f);  // the lead's flame ring: a model row
    const KwModel* column = LevelUpGlowModel();
    // Frame 0 leaves the coordinates at rest (u 0, v 255 at the strip's first, bottom vertex);
    // the scroll wraps every 512 frames.
    const struct {
        std::uint32_t frame;
        std::uint16_t v;
    } cases[] = {{0, 255}, {10, 255 + 10 * LevelUpGlowScrollV}, {100, 255 + 100 * LevelUpGlowScrollV}, {512, 255}};
    const std::uint32_t controlWas = kwDrawControlFlags;
    for (const auto& c : cases) {
        ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
        GameFrameCount = c.frame;
        pedestal->displaySorted(pedestal);
        const StripStart start = GlowStripStart(column);
        EXPECT_EQ(start.u, 0u) << c.frame;
        EXPECT_EQ(start.v, c.v) << c.frame;
        // Below the item, through the column: the glow texture's yellow-green
        // under the pulsing white, not the plain white of an untextured draw.
        const odytest::Rgba p = ctx_.Pixel(32, 46);
        EXPECT_GT(static_cast<int>(p[1]), 40) << c.frame << ": " << odytest::PixelText(p);
        EXPECT_GT(static_cast<int>(p[1]), p[2] + 20) << c.frame << ": " << odytest::PixelText(p);
        EXPECT_EQ(kwDrawControlFlags, controlWas) << "the override lifted";
        for (const float k : kwConstantMaterialColour) EXPECT_EQ(k, 0.0f) << "the constant colour back at 0";
        EXPECT_EQ(kwFogSettings().enable, 0) << "the fog as it was";
    }
    TaskFree(pedestal);
}

TEST(LevelUpSparkles, TenSparklesCircleTheItem) {
    // At frame 0 sparkle 0 lies 6 ahead of the item, 20 above the base; every
    // sparkle keeps 6 from the item's centre.
    const KwVector first = LevelUpSparklePoint(0, 0);
    EXPECT_NEAR(first.x, 0.0f, 1e-4f);
    EXPECT_NEAR(first.y, 20.0f, 1e-4f);
    EXPECT_NEAR(first.z, 6.0f, 1e-4f);
    for (std::uint32_t f : {0u, 33u, 1000u})
        for (int i = 0; i < 10; ++i) {
            const KwVector p = LevelUpSparklePoint(i, f);
            EXPECT_NEAR(std::sqrt(p.x * p.x + (p.y - 20.0f) * (p.y - 20.0f) + p.z * p.z), 6.0f, 1e-3f) << i;
            const std::uint32_t c = LevelUpSparkleColour(i, f);
            EXPECT_GE(c >> 24, 0x50u);
            EXPECT_EQ(c & 0xFFFFFFu, 0xFFFFFFu) << "white, only the alpha pulses";
        }
}

TEST(LevelUpGlow, TheColumnPulsesInItsColours) {
    // sin(frame x 0x200) is 0 at frame 0 and 1 at frame 32: the halfway and the far colour.
    const struct {
        int mode;
        std::uint32_t frame, colour;
    } cases[] = {{0, 32, 0x80FFFFFFu}, {2, 32, 0x80FFFFFFu}, {1, 0, ColorLerp(0x60FFFFC0u, 0xB0A0E0FFu, 0.5f)},
                 {0, 96, 0xE0FFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(LevelUpGlowColour(c.mode, c.frame), c.colour) << c.mode << " " << c.frame;
}

} // namespace
