// The rank voices: a human kart first or last for 15 frames running hears its
// voice, once the race is past frame 700 and 300 frames after its last one.
#include "src/Cart/Cart.h"

#include <gtest/gtest.h>

namespace {

class CartRankVoice : public ::testing::Test {
protected:
    void SetUp() override {
        task_.userData.pointer = &kart_;
        kart_.task = &task_;
        kart_.kind = 2;
        CartKarts[0] = &task_;
        KartPreStart = 0;
        RaceOver = 0;
    }
    void TearDown() override {
        for (Task*& kart : CartKarts) kart = nullptr;
        RaceFrameCounter = 0;
        KartPreStart = 0;
        RaceOver = 0;
    }
    Task task_{};
    KartWork kart_{};
};

TEST_F(CartRankVoice, AVoiceAfterFifteenFramesInFirstOrLastPlace) {
    struct Case {
        const char* name;
        int rank;
        std::uint32_t raceFrame;
        int sinceVoice;
        int human;
        int voicedAt; // the frame (1 on) whose voice resets the wait; 0: none in 40 frames
    };
    const Case cases[] = {
        {"first", 1, 800, 400, 1, 15},
        {"last", 6, 800, 400, 1, 15},
        {"in the middle", 3, 800, 400, 1, 0},
        {"the race's first 700 frames", 1, 700, 400, 1, 0},
        {"a voice 300 frames ago at most", 1, 800, 285, 1, 0},
        {"a course-driven kart", 1, 800, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kart_.rank = c.rank;
        kart_.human = c.human;
        kart_.leadFrames = kart_.lastFrames = 0;
        kart_.sinceRankVoice = c.sinceVoice;
        RaceFrameCounter = c.raceFrame;
        int voicedAt = 0;
        for (int frame = 1; frame <= 40; ++frame) {
            RankVoices();
            if (kart_.sinceRankVoice == 0 && !voicedAt) voicedAt = frame;
        }
        EXPECT_EQ(voicedAt, c.voicedAt);
    }
    // Losing the lead starts the 15 frames again.
    kart_.human = 1;
    kart_.rank = 1;
    kart_.leadFrames = 0;
    kart_.sinceRankVoice = 400;
    RaceFrameCounter = 800;
    for (int i = 0; i < 10; ++i) RankVoices();
    kart_.rank = 2;
    RankVoices();
    kart_.rank = 1;
    for (int i = 0; i < 14; ++i) RankVoices();
    EXPECT_NE(kart_.sinceRankVoice, 0);
    RankVoices();
    EXPECT_EQ(kart_.sinceRankVoice, 0);
    // No voices before the start or after the race.
    KartPreStart = 1;
    kart_.leadFrames = 14;
    kart_.sinceRankVoice = 400;
    RankVoices();
    EXPECT_EQ(kart_.sinceRankVoice, 400);
}

} // namespace
