// The pose voice and camera of a posing player: which voice each model kind
// says (alone, against another player, in the alternative costume, after a
// previous winner of its own kind or of another), the larger form's and the
// sixteenth kind's coin-toss voices, no voice when only the camera is asked
// for, and nothing at all for a kind without a pose camera.
#include "tests/playercore/src/player/PlayerSoundFixture.h"
#include "tests/support/PlayerSupport.h"

#include "src/Camera/Camera.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"

#include <set>

namespace playertest {
namespace {

constexpr int None = -1;

class PlayerPoseVoiceTest : public PlayerSoundTest {
protected:
    void SetUp() override {
        PlayerSoundTest::SetUp();
        PreviousWinnerModelKind = -1;
    }
    void TearDown() override {
        FreePlayers();
        PreviousWinnerModelKind = -1;
        PlayerSoundTest::TearDown();
    }
    void FreePlayers() {
        for (Task*& player : players_) {
            if (player) TaskFree(player);
            player = nullptr;
        }
    }
    Task* players_[2] = {};
    // Player 0 of a model kind and costume, and player 1 of `otherKind` (none: alone).
    // (The players made before are let go; the sound's tasks keep running.)
    CharacterWork* Pair(int kind, int costume, int otherKind) {
        FreePlayers();
        players_[0] = odytest::MakePlayer(0, 0, kind);
        if (!players_[0]) return nullptr;
        if (otherKind != None && !(players_[1] = odytest::MakePlayer(1, 1, otherKind))) return nullptr;
        CharacterWork* cw = CharacterWorkOf(players_[0]);
        cw->costume = static_cast<std::int8_t>(costume);
        cw->motion.requestedRow = 7;
        return cw;
    }
    // The voice said by one pose of player 0 (None when silent).
    static int Said(CharacterWork* cw, int mode) {
        Quiet();
        PoseVoiceAndCamera(cw, mode);
        if (CameraMotionPlaying(0)) CameraEndMotion(0);
        const std::vector<int> voices = Voices();
        return voices.empty() ? None : voices.back();
    }
};

TEST_F(PlayerPoseVoiceTest, EachKindSaysItsVoiceByOpponentCostumeAndPreviousWinner) {
    struct Case {
        int kind, costume, otherKind, previousWinner, voice;
    };
    const Case cases[] = {
        // Alone: the general voice, whatever the costume.
        {0, 0, None, -1, 1527},
        {0, 1, None, -1, 1527},
        {4, 1, None, -1, 1252},
        // Against another player, no previous winner.
        {0, 0, 1, -1, 1527},
        {0, 1, 1, -1, 1587},
        {1, 1, 0, -1, 1461},
        {4, 0, 5, -1, 1252},
        {4, 1, 5, -1, 1310},
        {5, 1, 4, -1, 2284},
        {6, 1, 7, -1, 2274},
        {7, 1, 6, -1, 2066},
        {7, 0, 6, -1, 1640},
        {8, 0, 0, -1, 2686},
        {12, 1, 0, -1, 2715},
        {16, 0, 0, -1, 2689},
        // After a previous winner: its own kind's second voice, another kind's third.
        {0, 0, 1, 0, 1533},
        {1, 0, 0, 0, 1534},
        {4, 1, 5, 4, 1258},
        {15, 0, 4, 4, 2726},
        // The larger form after a previous winner, by whether the other is the lead.
        {8, 0, 0, 8, 2685},
        {8, 0, 1, 8, 2668},
        {8, 0, 1, 0, 2684},
        {8, 0, 0, 1, 2669},
        // A previous winner counts even when the player poses alone.
        {0, 0, None, 0, 1533},
    };
    for (const Case& c : cases) {
        CharacterWork* cw = Pair(c.kind, c.costume, c.otherKind);
        ASSERT_NE(cw, nullptr);
        PreviousWinnerModelKind = static_cast<std::int8_t>(c.previousWinner);
        EXPECT_EQ(Said(cw, 0), c.voice) << "kind " << c.kind << " costume " << c.costume << " against "
                                        << c.otherKind << " after " << c.previousWinner;
    }
}

TEST_F(PlayerPoseVoiceTest, TheCoinTossVoicesSayBothAndNothingElse) {
    struct Case {
        int kind, otherKind;
        std::set<int> voices;
    };
    const Case cases[] = {{8, 1, {2685, 2663}}, {15, 4, {2726, 2725}}};
    GameRandSeed(12345);
    for (const Case& c : cases) {
        CharacterWork* cw = Pair(c.kind, 0, c.otherKind);
        ASSERT_NE(cw, nullptr);
        std::set<int> said;
        for (int i = 0; i < 64; ++i) said.insert(Said(cw, 0));
        EXPECT_EQ(said, c.voices) << c.kind;
    }
}

TEST_F(PlayerPoseVoiceTest, TheCameraOnlyPoseIsSilentAndAKindWithoutACameraGetsNothing) {
    struct Case {
        int kind, mode, voice, row;
        bool camera;
    };
    // Every pose with a camera asks for its kind's victory row; the second
    // and fourth kinds (no camera) keep the row they had (7).
    const Case cases[] = {{0, 1, None, 119, true}, {1, 0, 1526, 183, true}, {8, 1, None, 119, true},
                          {2, 0, None, 7, false},  {11, 0, None, 7, false}};
    for (const Case& c : cases) {
        CharacterWork* cw = Pair(c.kind, 0, None);
        ASSERT_NE(cw, nullptr);
        Quiet();
        PoseVoiceAndCamera(cw, c.mode);
        EXPECT_EQ(CameraMotionPlaying(0) != nullptr, c.camera) << c.kind;
        if (CameraMotionPlaying(0)) CameraEndMotion(0);
        const std::vector<int> voices = Voices();
        EXPECT_EQ(voices.empty() ? None : voices.back(), c.voice) << c.kind;
        EXPECT_EQ(cw->motion.requestedRow, c.row) << c.kind;
    }
}

} // namespace
} // namespace playertest
