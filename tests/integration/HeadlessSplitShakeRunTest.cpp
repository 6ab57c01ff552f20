// The real game, headless, plays the sample stage in split screen with two
// players a hundred units apart. An earth shake centred on the first screen's
// camera shakes both screens, each by its own distance (the nearer screen
// more); a smaller one that reaches only the first camera leaves the second
// screen still; and when the shakes are over both cameras are back at rest.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace headlesssplitshake {

struct SplitShake {
    static constexpr int SettleFrames = 60;    // the cameras come to rest behind their players
    static constexpr int SecondAt = 260;       // long after the first shake has died down
    static constexpr int Frames = 480;
    static inline int frame = 0;
    static inline int screens = 0;
    // The first shake: reaching both cameras.
    static inline float radius = 0.0f;
    static inline float nearMost = 0.0f, farMost = 0.0f;
    static inline float expectedRatio = -1.0f;  // far / near falloff from the cameras' distances
    static inline float seenRatio = -1.0f;      // far / near vertical offset at the first shaken update
    static inline bool firstOver = false;
    // The second shake: reaching the first camera only.
    static inline float secondNearMost = 0.0f, secondFarMost = 0.0f;
    static inline bool secondOver = false;

    static float Distance(const KwVector& a, const KwVector& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    static bool AtRest() {
        for (int s = 0; s < 2; ++s) {
            const KwVector& o = CameraBlocks[s].shakeOffset;
            if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) return false;
        }
        return !EarthShakeManager;
    }
    static void Frame() {
        ++frame;
        screens = CameraScreenCount;
        if (frame == 1) {
            const float second[3] = {samplestage::Stage::playerStart[0], samplestage::Stage::playerStart[1],
                                     samplestage::Stage::playerStart[2] + 100.0f};
            PlayerPlace(1, second, 0);
        }
        if (!CameraViews[0] || !CameraViews[1]) return;
        const KwVector near = CameraViews[0]->pos, far = CameraViews[1]->pos;
        const float apart = Distance(near, far);
        if (frame == SettleFrames && apart > 1.0f) {
            // Centred on the first camera, reaching twice as far as the second.
            radius = 2.0f * apart;
            expectedRatio = 1.0f - apart / radius;
            EsShakeRadCreate(&near, radius, 5.0f);
        }
        const float y0 = CameraBlocks[0].shakeOffset.y, y1 = CameraBlocks[1].shakeOffset.y;
        if (frame > SettleFrames && frame < SecondAt) {
            if (seenRatio < 0.0f && y0 > 0.0f) seenRatio = y1 / y0;
            nearMost = std::max(nearMost, y0);
            farMost = std::max(farMost, y1);
            if (frame > SettleFrames + 10 && AtRest()) firstOver = true;
        }
        if (frame == SecondAt) {
            // Centred on the first camera, short of the second by a third.
            EsShakeRadCreate(&near, apart * 2.0f / 3.0f, 5.0f);
        }
        if (frame > SecondAt) {
            secondNearMost = std::max(secondNearMost, y0);
            secondFarMost = std::max(secondFarMost, std::fabs(y1) + std::fabs(CameraBlocks[1].shakeOffset.x));
            if (frame > SecondAt + 10 && AtRest()) secondOver = true;
        }
        if (frame == Frames) StageEndRequest = EndGameOver;
    }
};

class HeadlessSplitShake : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        LeadIsBarePlayer();
        SplitShake::frame = SplitShake::screens = 0;
        SplitShake::radius = SplitShake::nearMost = SplitShake::farMost = 0.0f;
        SplitShake::expectedRatio = SplitShake::seenRatio = -1.0f;
        SplitShake::firstOver = SplitShake::secondOver = false;
        SplitShake::secondNearMost = SplitShake::secondFarMost = 0.0f;
        samplestage::Stage::effects = true;
        samplestage::Stage::everyFrame = SplitShake::Frame;
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessSplitShake, OneSourceShakesEachScreenByItsOwnDistance) {
    WriteDemo(std::vector<DemoRecord>(600, DemoRecord{}));
    const auto twoPlayers = [] {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 2;  // a bare player, like the first
    };
    ASSERT_TRUE(Play([] { return SplitShake::frame >= SplitShake::Frames; }, 1200, twoPlayers));
    ASSERT_EQ(SplitShake::screens, 2) << "split screen has two cameras";
    ASSERT_GT(SplitShake::expectedRatio, 0.0f) << "the cameras were apart when the shake began";

    // Both screens shake; the far one by its smaller falloff.
    EXPECT_GT(SplitShake::nearMost, 0.0f);
    EXPECT_GT(SplitShake::farMost, 0.0f) << "the second screen lies within the radius";
    EXPECT_GT(SplitShake::nearMost, SplitShake::farMost);
    EXPECT_NEAR(SplitShake::seenRatio, SplitShake::expectedRatio, 0.02f)
        << "each screen's rise is the spring's displacement times its own falloff";
    EXPECT_TRUE(SplitShake::firstOver) << "the shake dies down and both cameras come back to rest";

    // The short shake moves the first screen only.
    EXPECT_GT(SplitShake::secondNearMost, 0.0f);
    EXPECT_EQ(SplitShake::secondFarMost, 0.0f) << "a camera beyond the radius is not shaken";
    EXPECT_TRUE(SplitShake::secondOver);
}

} // namespace headlesssplitshake
