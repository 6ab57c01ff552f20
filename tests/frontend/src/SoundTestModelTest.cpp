// The sound test's note turns slowly while nothing plays and, while a track
// plays, tips over and swings round to face the list the shorter way.
#include "tests/frontend/src/FrontEndTestSupport.h"

namespace soundtestmodel {
namespace {

using fetest::FrontEndTest;

class SoundTestNote : public FrontEndTest {
protected:
    void TearDown() override {
        SoundTestState = {};
        SoundTestAnim = {};
        FrontEndTest::TearDown();
    }
};

TEST_F(SoundTestNote, TheNoteTurnsByWhetherATrackPlays) {
    struct Case {
        const char* name;
        int playing;
        std::int32_t from[3], to[3];
    };
    const float ratio = MenuScreenRatio();
    const std::int32_t facing = ratio > 1.6f ? 0x0455 : 0x0300;
    const Case cases[] = {
        {"idle: upright again, turning round", 0, {0x100, 0xFFF0, 0xFFFF}, {0, 0x015C, 0x0221}},
        {"playing: tipping, swinging the short way", 1, {0, 0xF000, 0}, {0x6EE, 0xF000 + 0x6EE, 0x71C}},
        {"playing: near the facing, it arrives", 1, {0xD000, facing - 0x100, 0xFF00}, {0xD000, facing, 0x061C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundTestState.head.shown = 1;
        SoundTestState.modelShown = 1;
        SoundTestState.playing = c.playing;
        for (int i = 0; i < 3; ++i) SoundTestAnim.modelAngle[i] = c.from[i];
        soundTestExec(nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SoundTestAnim.modelAngle[i], c.to[i]) << "axis " << i;
    }
    EXPECT_NE(SoundTestModel(), nullptr);
}

} // namespace
} // namespace soundtestmodel
