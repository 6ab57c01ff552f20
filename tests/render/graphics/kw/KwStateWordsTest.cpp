// The library's state words: the strip pass, the render flag words, the screen
// colour multiplier and AngleFromVector.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwStateWords.h"
#include "tests/support/DrawStateFixture.h"

namespace kwstatewordstest {
namespace {

using StateWordsNull = drawstatetest::NullLibrary;

TEST_F(StateWordsNull, TheStripPassPicksOpaqueOrTranslucentStrips) {
    struct Case {
        std::uint32_t pass;
        std::uint32_t strips; // of the default cube's opaque strips
    };
    // The cube's six strips are opaque and need bit 0 of the pass: 3 and 1 have it and count 6,
    // while 2 and 0 lack it and count 0. The second case expects 6 again, not 12, so the counter
    // covers one draw only.
    for (const Case c : {Case{3, 6}, Case{1, 6}, Case{2, 0}, Case{0, 0}}) {
        kwChunkStripPass = c.pass;
        kwDrawDefaultChunkObject();
        EXPECT_EQ(kwChunkDrawCounters().strips, c.strips) << c.pass;
    }
    // The pass is a global and the last case left it at 0, which would keep later draws of the
    // cube empty.
    kwChunkStripPass = 3;
    EXPECT_TRUE(kwChunkStripPassAllows(true));
}

TEST(KwStateWords, FlagWordsComeBackWhole) {
    const KwRenderFlagWords before = kwSaveRenderFlagWords();
    // The exclusive-or changes the word whatever it held, so a restore that did nothing would
    // show.
    kwDrawControlFlags ^= 0x2404u;
    kwConstantMaterialColour[2] = 0.25f;
    kwRestoreRenderFlagWords(before);
    const KwRenderFlagWords after = kwSaveRenderFlagWords();
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.colour[2], before.colour[2]);
}

TEST(KwStateWords, MultiplierAndAngles) {
    EXPECT_EQ(kwScreenColourMultiply(0x80FF4020u), 0x80FF4020u) << "all 1.0: no change";
    // Element 1 scales red: 255 x 0.5 = 127.5, cut down to 0x7F, with alpha left at 0xFF.
    ScreenColourMultiplier[1] = 0.5f;
    EXPECT_EQ(kwScreenColourMultiply(0xFFFF0000u), 0xFF7F0000u);
    ScreenColourMultiplier[1] = 1.0f;
    struct Case {
        float dx, dz;
        Angle angle;
    };
    // Angles run from +z towards +x with 0x4000 to the quarter turn; -x comes back as -0x4000, not
    // 0xC000.
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 0x4000}, Case{0, -1, 0x8000}, Case{-1, 0, -0x4000}})
        EXPECT_EQ(AngleFromVector(c.dx, c.dz), c.angle) << c.dx << " " << c.dz;
}

} // namespace
} // namespace kwstatewordstest
