// The real game, headless, with the lead the program plays (the speed family,
// not the test support's bare player) on the sample stage with its kill zones,
// while the metrics agent records: the lead runs off the shallow drop into the
// pit every character falls into, then off the deep drop whose zone catches
// only its character, and then stands at the bottom of the pool until it
// drowns. Each miss goes through the in-game state machine's restart. Last,
// forced onto the stage's looping path without control, it runs round it,
// braking, and stops a little past the start.
#include <gtest/gtest.h>

#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/MissStageRun.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <string>
#include <vector>

namespace headlessleadmiss {

using namespace testland;

enum Phase { Pit, DeepPit, Pool, Path, Done };

struct LeadMissRun {
    static inline Phase phase = Pit;
    static inline int phaseFrame = 0;
    static inline std::uint16_t restartsAtPhase = 0;
    static inline std::uint16_t missRequest[Done] = {};
    static inline bool dead[Done] = {};
    static inline bool pathLooped = false;
    static inline int pathSteps = 0;
    static inline float lastPathDistance = 0.0f;
    static inline std::uint32_t countdownHighest = 0;
    static inline bool digitShown[6] = {};
    static inline bool drowned = false;

    // The lead put down at a spot, facing +x, running at `speed` (its own action
    // machine takes it from there).
    static void Place(float x, float y, float z, float speed) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {x, y, z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        cw->localVelocity = {speed, 0.0f, 0.0f};
        v->velocity = {speed, 0.0f, 0.0f};
    }
    static void Next(Phase p) {
        phase = p;
        phaseFrame = 0;
        restartsAtPhase = RestartCount;
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        ++phaseFrame;
        if (phase == Done) return;
        // The game's start counts its own restarts from nothing.
        if (phase == Pit && phaseFrame == 1) restartsAtPhase = RestartCount;
        if (StageEndRequest) missRequest[phase] = StageEndRequest;
        dead[phase] = dead[phase] || (cw->powerFlags & PlayerPowerDead);
        switch (phase) {
        case Pit:
            if (phaseFrame == 2) Place(DropX - 2.0f, 0.0f, (DropZ0 + DropZ1) * 0.5f, 4.0f);
            if (RestartCount != restartsAtPhase) Next(DeepPit);
            break;
        case DeepPit:
            if (phaseFrame == 2) Place(DropX - 2.0f, 0.0f, (DeepDropZ0 + DeepDropZ1) * 0.5f, 4.0f);
            if (RestartCount != restartsAtPhase) Next(Pool);
            break;
        case Pool:
            if (phaseFrame == 2) Place((PoolX0 + PoolX1) * 0.5f, -PoolDepth, (PoolZ0 + PoolZ1) * 0.5f, 0.0f);
            if (const Task* t = odytest::BreathCountdown()) {
                const std::uint32_t count = odytest::BreathCount(t);
                countdownHighest = std::max(countdownHighest, count);
                const int digit = BreathCountdownDigit(count);
                if (t->display == BreathCountdownDisp && digit >= 1 && digit <= 5) digitShown[digit] = true;
                drowned = drowned || (count > 720 && w->mode == 55);
            }
            if (RestartCount != restartsAtPhase) Next(Path);
            break;
        case Path:
            if (phaseFrame == 2) {
                Place(-150.0f, 0.0f, -140.0f, 3.0f);
                cw->carrierObject = &samplestage::LoopPath::path;
                cw->pathDistance = 330.0f;
                PlayerForceAction(0, 1, 0);  // the forced run along the path
            }
            // Without control the run brakes: it goes once round and stops
            // past the start, where the family ends it.
            if (phaseFrame > 3 && (w->flags & PlayerStatusPath)) {
                if (cw->pathDistance < lastPathDistance - 100.0f) pathLooped = true;
                pathSteps = std::max(pathSteps, phaseFrame);
            }
            lastPathDistance = cw->pathDistance;
            if (phaseFrame == 200) Next(Done);
            break;
        case Done: break;
        }
    }
};

class HeadlessLeadMissRun : public odytest::MissStageRun {
protected:
    void SetUp() override {
        MissStageRun::SetUp();
        LeadMissRun::phase = Pit;
        LeadMissRun::phaseFrame = 0;
        LeadMissRun::restartsAtPhase = RestartCount;
        for (auto& r : LeadMissRun::missRequest) r = 0;
        for (auto& d : LeadMissRun::dead) d = false;
        for (auto& s : LeadMissRun::digitShown) s = false;
        LeadMissRun::countdownHighest = 0;
        LeadMissRun::drowned = false;
        LeadMissRun::pathLooped = false;
        LeadMissRun::pathSteps = 0;
        LeadMissRun::lastPathDistance = 0.0f;
        samplestage::Stage::everyFrame = LeadMissRun::Frame;
    }
};

TEST_F(HeadlessLeadMissRun, TheLeadFallsIntoBothPitsDrownsInThePoolAndRunsRoundTheLoopingPath) {
    WriteDemo(std::vector<DemoRecord>(5000));  // the stick left alone
    const std::string log = MetricsAgent::LogPath();
    ASSERT_TRUE(Play([] { return LeadMissRun::phase == Done; }, 4500));

    ASSERT_EQ(LeadMissRun::phase, Done) << "every miss restarted the stage";
    // The pits' miss tasks run before the stage's own update, which sees their
    // request; the countdown runs on a later task level and the state machine
    // takes its request at the end of that same frame: the restart shows it.
    for (int p : {Pit, DeepPit}) EXPECT_EQ(LeadMissRun::missRequest[p], EndMiss) << "phase " << p;
    for (int p : {Pit, DeepPit, Pool}) EXPECT_TRUE(LeadMissRun::dead[p]) << p;
    EXPECT_TRUE(LeadMissRun::drowned) << "the lead took its drowning action";
    EXPECT_GE(LeadMissRun::countdownHighest, 900u) << "the life ended at 900";
    for (int digit = 1; digit <= 5; ++digit) EXPECT_TRUE(LeadMissRun::digitShown[digit]) << digit;
    EXPECT_TRUE(LeadMissRun::pathLooped) << "the run went round the loop on the path";
    EXPECT_LT(LeadMissRun::pathSteps, 200) << "and ended once it had slowed to a stop";

    const std::string text = odytest::MetricsText(log);
    std::size_t lines = 0;
    for (std::size_t at = text.find("Player died Player location="); at != std::string::npos;
         at = text.find("Player died Player location=", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << "one line per pit, none for drowning\n" << text;
}

} // namespace headlessleadmiss
