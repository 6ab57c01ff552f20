// The walker gauge's HUD switches: it shows only while the HUD is on, neither
// suppressing flag is set and, in two-player play, the two-player HUD is not
// switched off.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "src/misc/DressingDraw.h"
#include "tests/support/DrawRecording.h"

namespace walkertest {
namespace {

class TwoPlayerGauge : public WalkerFixture {
protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        WalkerEffectsConnect();
        Load(vwalker::VorbexWalkerLoad, 0);
        Settle();
    }
    void TearDown() override {
        HudVisible = 1;
        HudTwoPlayerOff = 0;
        HudSuppressed[0] = HudSuppressed[1] = 0;
        WalkerFixture::TearDown();
    }
};

TEST_F(TwoPlayerGauge, ShowsOnlyWhileNoHudSwitchHidesIt) {
    struct Case {
        std::uint8_t on, suppressA, suppressB, twoPlayerOff, twoPlayer;
        bool shows;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, true},  {0, 0, 0, 0, 0, false}, {1, 1, 0, 0, 0, false},
        {1, 0, 1, 0, 0, false}, {1, 0, 0, 1, 1, false}, {1, 0, 0, 1, 0, true},
        {1, 0, 0, 0, 1, true},  {1, 0, 0, 2, 1, true},
    };
    for (const Case& c : cases) {
        HudVisible = c.on;
        HudSuppressed[0] = c.suppressA, HudSuppressed[1] = c.suppressB;
        HudTwoPlayerOff = c.twoPlayerOff;
        TwoPlayerMode = c.twoPlayer;
        dressdraw::DrawLogRecord(true);
        WalkerHealthGaugeDraw(0);
        const auto gauges = dressdraw::DrawsOf("walker.gauge");
        dressdraw::DrawLogRecord(false);
        EXPECT_EQ(gauges.size(), c.shows ? 1u : 0u) << int(c.on) << int(c.suppressA) << int(c.suppressB)
                                                    << int(c.twoPlayerOff) << int(c.twoPlayer);
    }
}

} // namespace
} // namespace walkertest
