// The flute's music notes on the GL device, with the sample tree's note
// texture: a note adds its tint over what lies behind it in the shape of the
// note, and a note faded to nothing draws nothing.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/player/PlayerEffectInternal.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"

#include <optional>

namespace {

namespace rc = Runix::RenderCore;

// Draws a single note into a 64 by 64 target and judges it by counting pixels. SetUp brings up the
// graphics library on the context, then the player state, then the effect data, and TearDown
// undoes these in reverse. Each test creates a note, overwrites its size, fade and tint, clears
// the target and calls the note's display function directly. No update runs in between, so the
// values set by hand are the ones drawn.
class NotePixels : public playertest::PlayerTest {
protected:
    NotePixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        PlayerTest::SetUp();
        // Draw flags, fog, projection and matrix stack are shared library state, so they are set
        // here rather than inherited from an earlier test.
        kwDrawControlFlags = 0;
        kwFogSettings().enable = 0;
        kwSetProjection(1.0f, 1.0f, 1000.0f, 0x2AAA);
        kwResetMatrixStack();
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        PlayerEffectDataLoad();
    }
    void TearDown() override {
        // The test framework calls TearDown even after a skip in SetUp. Without a context nothing
        // below was set up, so nothing may be released.
        if (!ctx_.ok()) return;
        PlayerEffectDataRelease();
        PlayerTest::TearDown();
        kwResetMatrixStack();
        library_.reset();
    }
    // A note straight ahead of the camera, grown to its full size and tinted red.
    Task* RedNote(float alpha) {
        Task* note = CreateMusicNote({0.0f, 0.0f, -20.0f}, {0.0f, 1.0f, 0.0f});
        if (!note) return nullptr;
        auto* w = static_cast<PlayerNoteWork*>(PlayerEffectRecordOf(note));
        w->scale = 5.0f;
        w->alpha = alpha;
        // Tint and fade act as offsets: 0 leaves a channel as it is and -1 takes it away. Red
        // therefore stays while green and blue drop out, and an alpha of -1 hides the whole note.
        w->colour[0] = 0.0f;
        w->colour[1] = w->colour[2] = -1.0f;
        return note;
    }
    int Count(bool (*is)(const odytest::Rgba&)) const {
        int n = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                if (is(ctx_.Pixel(x, y))) ++n;
        return n;
    }
    // Opaque black as the ground means that any lit pixel must come from the note.
    void Clear() { ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0); }

    odytest::GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
};

// The three tests leave a gap on purpose for filtered edges: a pixel of (120, 0, 0) is Lit, but
// neither Red nor Untinted.
bool Red(const odytest::Rgba& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
bool Lit(const odytest::Rgba& p) { return p[0] > 20 || p[1] > 20 || p[2] > 20; }
bool Untinted(const odytest::Rgba& p) { return p[1] > 40 || p[2] > 40; }

TEST_F(NotePixels, ANoteAddsItsTintInTheShapeOfTheNote) {
    Task* note = RedNote(0.0f);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(note->display, nullptr);
    Clear();
    note->display(note);
    const int red = Count(Red);
    EXPECT_GT(red, 20) << "the note shows in its tint";
    EXPECT_EQ(Count(Untinted), 0) << "only the tint (its filtered edges dimmer), nothing else";
    EXPECT_FALSE(Lit(ctx_.Pixel(1, 1))) << "the texture's clear ground adds nothing";
    // The limit is 1024 of the 4096 pixels.
    EXPECT_LT(Count(Lit), 64 * 64 / 4) << "a note's shape, not a square";
}

TEST_F(NotePixels, ANoteFadedToNothingDrawsNothing) {
    Task* note = RedNote(-1.0f);
    ASSERT_NE(note, nullptr);
    Clear();
    note->display(note);
    EXPECT_EQ(Count(Lit), 0);
}

} // namespace
