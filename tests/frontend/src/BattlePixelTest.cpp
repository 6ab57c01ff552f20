// The two-player character scene drawn by the real front end on the GL
// device: a character the battle kind does not offer stands in the scene's
// dim light, visibly darker than when it is on offer.
#include "src/card/Card.h"
#include "tests/frontend/src/FrontEndOnDevice.h"

namespace battlepixeltest {
namespace {

using odytest::Rgba;

class BattlePixels : public ::testing::Test {
protected:
    BattlePixels() : run_(640, 480) {}
    void SetUp() override {
        if (!run_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << run_.error();
        SaveBlockLive = SaveBlock{};
        ASSERT_NO_FATAL_FAILURE(run_.Start());
        ASSERT_TRUE(run_.FramesUntil([] { return MenuSubState == 2; }));
        // The battle screen's module set, its scene on the speed race's
        // camera; no screen update runs (screen 4 has none), so only what is
        // set here shows.
        BattleMusicStart();
        MenuScreenId = 4;
        BattleAState& a = BattleAStateBlock;
        a.head.shown = 1;
        a.sceneShown = 1;
        a.cameraRunning = 1;
        a.battleKind = 1;
        a.playerCursor[0] = a.playerCursor[1] = -1;
        const float last = BattleACameraMotions ? static_cast<float>(BattleACameraMotions[1].frameCount) - 1.0f : 0.0f;
        ASSERT_GT(last, 2.0f);
        ASSERT_TRUE(run_.FramesUntil([last] { return BattleAAnim.cameraFrame == last; }));
    }
    void TearDown() override {
        run_.Stop();
        SaveBlockLive = SaveBlock{};
        BattleACharaRecords = nullptr;
    }
    // The summed brightness of a block of the character's body: the screen
    // point below its tag anchor where its body's middle (2.5 units up) is.
    int BodyBrightness(int c) const {
        BattleATag tag{};
        if (!BattleATagOf(c, &tag)) return -1;
        const float unit = tag.scale / 0.05f;
        const float x = tag.x, y = tag.y + 3.0f * tag.scale + (11.0f - 2.5f) * unit;
        int sum = 0;
        const odytest::FrontEndOnDevice::Screen screen = run_.Read();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const Rgba p = screen.At(x + static_cast<float>(dx), y + static_cast<float>(dy));
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    }
    void Offer(int c, bool offered) {
        BattleAStateBlock.characters[c].offered = offered ? 1 : 0;
        run_.FramesUntil([] { return false; }, 1);
    }

    odytest::FrontEndOnDevice run_;
};

TEST_F(BattlePixels, ACharacterNotOnOfferIsDarkerThanOnOffer) {
    // Runner 8 stands in the middle of the field, in full view of this camera.
    constexpr int c = 8;
    Offer(c, true);
    run_.KeepPicture("battleA-offered");
    const int offered = BodyBrightness(c);
    Offer(c, false);
    run_.KeepPicture("battleA-not-offered");
    const int dim = BodyBrightness(c);
    ASSERT_GT(offered, 0) << "the character is drawn";
    EXPECT_LT(dim * 10, offered * 7) << "offered " << offered << ", not offered " << dim;
}

} // namespace
} // namespace battlepixeltest
