// The real game, headless, plays the sample stage's short course as a
// two-player race in split screen: the lead against the rival, both loaded by
// the stage's own character loads, the rival left at the start.
// - Played as a demo (the pads scripted by its records): the lead runs up the
//   lane over the spring to the goal ring, which gives him the bout. A demo
//   has no position bar.
// - Entered for play: the loads start the position bar, which follows the
//   lead up the lane (carried there: no pad serves a headless play) ahead of
//   the rival until the goal ring gives him the bout.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesstwoplayerrace {

// Heading and stick toward +z, up the course's lane.
constexpr Angle TowardPlusZ = 0x4000;
// The demo records during which the lead lets go of the stick (the spring's flight).
constexpr int FlightFrom = 110;
constexpr int FlightTo = 168;

struct Seen {
    int characters[2] = {-1, -1};
    bool barRunning = false;
    float leadAhead = 0.0f;  // the most the bar put the lead ahead of the rival
    float furthestZ = -1e9f;
    int clearedAt = -1;
    int wins[2] = {0, 0};
    int winnerCharacter = -1;
};

struct Race {
    static inline Seen seen;
    static inline int frame = 0;
    static inline bool done = false;
    static inline bool carried = false;  // the lead is carried up the lane (entered for play)

    static void Place(int p, float x, float z) {
        TaskWork* w = PlayerTaskWorks[p];
        CharacterWork* cw = PlayerCharacterWorks[p];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[p]);
        w->position = {x, 0.0f, z};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = TowardPlusZ;
        v->angles[1] = TowardPlusZ;
        w->flags = PlayerStatusGround;
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0] || !PlayerTaskWorks[1]) return;
        if (frame == 1) {
            Place(0, 40.0f, -140.0f);  // the course's lane
            Place(1, -40.0f, -140.0f);  // beside it, off the objects
        }
        if (carried && frame > 1) {
            // Over the objects up the lane, then down into the goal ring.
            const float z = -140.0f + frame * 1.5f;
            if (z < 185.0f) PlayerTaskWorks[0]->position = {40.0f, 30.0f, z};
            else if (z < 186.5f) Place(0, 40.0f, 185.0f);
        }
        for (int p = 0; p < 2; ++p) seen.characters[p] = PlayerCharacterWorks[p]->characterId;
        seen.furthestZ = std::max(seen.furthestZ, PlayerTaskWorks[0]->position.z);
        if (PosBarRunning()) {
            seen.barRunning = true;
            seen.leadAhead = std::max(seen.leadAhead, PosBarProgress(0) - PosBarProgress(1));
        }
        if (StageCleared && seen.clearedAt < 0) {
            seen.clearedAt = frame;
            seen.wins[0] = TwoPlayerBoutWins[0];
            seen.wins[1] = TwoPlayerBoutWins[1];
            seen.winnerCharacter = LastWinnerCharacter;
        }
        if (seen.clearedAt >= 0 && frame > seen.clearedAt + 60) done = true;
    }
};

class HeadlessTwoPlayerRace : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        Race::seen = {};
        Race::frame = 0;
        Race::done = false;
        Race::carried = false;
        samplestage::Stage::course = true;
        samplestage::Stage::everyFrame = Race::Frame;
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        DemoStageRun::TearDown();
        StageHooks = {};
    }
    void CopyCourse() {
        for (const char* suffix : {"_s.bin", "_u.bin"}) {
            const std::string name = std::string("set0002") + suffix;
            std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                       dir.path() / "resource" / "gd_PC" / name);
        }
    }
    static void TwoPlayers() {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 1;
    }
    // The lead took the bout, and the rival none.
    static void ExpectTheLeadWon() {
        const Seen& s = Race::seen;
        ASSERT_EQ(s.characters[0], 0) << "the lead";
        ASSERT_EQ(s.characters[1], 1) << "against the rival";
        EXPECT_TRUE(samplestage::Stage::courseStarted) << "the stage placed its course";
        ASSERT_GE(s.clearedAt, 0) << "the goal ring ended the bout";
        EXPECT_GT(s.furthestZ, 100.0f) << "at the lane's far end";
        EXPECT_EQ(s.wins[0], 1) << "won by the lead";
        EXPECT_EQ(s.wins[1], 0);
        EXPECT_EQ(s.winnerCharacter, 0);
    }
};

TEST_F(HeadlessTwoPlayerRace, TheLeadRunsTheCourseToTheGoalAndWinsTheBout) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 900; ++i) {
        DemoRecord r = {};
        r.angle1 = static_cast<std::uint32_t>(TowardPlusZ);
        r.strength1 = i >= FlightFrom && i < FlightTo ? 0.0f : 1.0f;
        records.push_back(r);  // the rival's stick stays let go
    }
    records.resize(records.size() + 300);
    WriteDemo(records);
    // Two-player play reads the stage's two-player demo.
    const auto gd = dir.path() / "resource" / "gd_PC";
    std::filesystem::copy_file(gd / "demo02.bin", gd / "demo02_2p.bin");
    CopyCourse();
    ASSERT_TRUE(Play([] { return Race::done; }, 1500, TwoPlayers, 0));
    ExpectTheLeadWon();
    EXPECT_GT(Race::seen.clearedAt, 200) << "after the run up the lane";
    EXPECT_FALSE(Race::seen.barRunning) << "a demo shows no position bar";
}

TEST_F(HeadlessTwoPlayerRace, InPlayTheBarFollowsTheLeadToTheGoal) {
    Race::carried = true;
    CopyCourse();
    ASSERT_TRUE(Play([] { return Race::done; }, 1500, TwoPlayers, 0, false));
    ExpectTheLeadWon();
    EXPECT_TRUE(Race::seen.barRunning) << "the loads started the position bar";
    // The bar measures toward the stage's goal of its table, far past the
    // sample course's end: the lane's 325 units are about a fiftieth of it.
    EXPECT_GT(Race::seen.leadAhead, 0.01f) << "which put the lead ahead";
}

} // namespace headlesstwoplayerrace
