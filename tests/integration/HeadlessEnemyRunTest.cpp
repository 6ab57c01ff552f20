// The real game, headless, on the sample stage with three test enemies placed
// from the tool-built set file set0002_enm on the drops lanes of the sample
// land: they fall and land; the walker keeps off the drop at x 450; the lead
// runs and jumps onto the waiting one of group 7, which breaks apart in a puff
// and counts its group down to 1, with its score.
#include <gtest/gtest.h>

#include "src/Enemy/Enemy.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/EnemyStage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace headlessenemy {

using enemystage::EnemyObjects;
using enemystage::TestEnemyKind;

// The enemies fall and land while the lead stands; then it runs toward +x and jumps.
constexpr int RunFrom = 90;
// The jump comes ten records into the run, so the lead already has speed when it leaves the
// ground. Running input goes on until record 129.
constexpr int JumpAt = 100;

// The hooks set in SetUp carry no fixture pointer, so what Frame sees is kept in statics and read
// by the test after Play. Statics outlive a test, so a new field also needs its reset in SetUp.
struct EnemyRun {
    static inline int frame = 0;
    static inline bool started = false;
    static inline bool walkerLanded = false;
    // The two extremes start far outside the stage, so the first sample replaces both. If no
    // walker is ever found, this one stays at -1e9 and the 440 check fails.
    static inline float walkerMostX = -1e9f;
    static inline float walkerLowest = 1e9f;
    static inline int mostGroup7 = 0;
    static inline int group255 = 0;
    static inline int piecesSeen = 0;
    static inline bool puffSeen = false;
    static inline std::uint32_t scoreBefore = 0;
    static inline std::uint32_t scoreAfter = 0;
    // -1 means no defeat yet. Frame fills this and the two "after" values once, on the first frame
    // that shows a defeat.
    static inline int defeatedAt = -1;
    static inline int group7AfterDefeat = -1;

    // Counts tasks in the top lists only, without descending into children. A null exec accepts
    // any function; pieces and debris share the name "exec", so their function must tell them
    // apart.
    static int LiveTasks(const char* name, TaskFunc exec = nullptr) {
        int n = 0;
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* const head = TaskLevelHeads[level];
            // Each level's list is a ring: reaching the head again ends the walk, and an empty
            // level has a null head.
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                if (t->name && std::strcmp(t->name, name) == 0 && (!exec || t->exec == exec)) ++n;
        }
        return n;
    }
    // The walker: the enemy whose placement gives it a speed.
    static Task* Walker() {
        // The entry, alive flag and task are tested before the work is read, so a slot without a
        // live enemy is passed over.
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && s.task->exec == TestEnemyKind::Exec &&
                s.task->work && s.task->work->scale.x > 0.0f)
                return s.task;
        }
        return nullptr;
    }
    // Clears both the body's rotation and the movement angle, plus any speed, so the run starts
    // from a known heading and from rest.
    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {340.0f, 0.0f, 345.0f};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        if (frame == 1) Place();
        if (Task* t = Walker()) {
            const EnemyWork* e = EnemyWorkOf(t);
            // A clear flag during the first five frames is not taken as a landing.
            if (e && !(e->flags & EW_NOT_LANDED) && frame > 5) walkerLanded = true;
            walkerMostX = std::max(walkerMostX, t->work->position.x);
            walkerLowest = std::min(walkerLowest, t->work->position.y);
        }
        // The peak is kept because the count falls from 2 to 1 at the defeat; entry 255 below is
        // simply overwritten, so the test sees its last value.
        mostGroup7 = std::max<int>(mostGroup7, EnemyGroupCounts[7]);
        group255 = EnemyGroupCounts[255];
        // The two counts are added within one frame, so the expected total needs all pieces and
        // debris alive together.
        piecesSeen = std::max(piecesSeen, LiveTasks("exec", EnemyPieceExec) + LiveTasks("exec", EnemyDebrisExec));
        puffSeen = puffSeen || LiveTasks("dmyEnemy") > 0;
        // Taken as the run begins, so the later difference holds only points gained from then
        // until the defeat.
        if (frame == RunFrom) scoreBefore = Score;
        if (TestEnemyKind::defeats > 0 && defeatedAt < 0) {
            defeatedAt = frame;
            scoreAfter = Score;
            group7AfterDefeat = EnemyGroupCounts[7];
        }
    }
};

class HeadlessEnemyRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        EnemyRun::frame = 0;
        EnemyRun::started = EnemyRun::walkerLanded = EnemyRun::puffSeen = false;
        EnemyRun::walkerMostX = -1e9f;
        EnemyRun::walkerLowest = 1e9f;
        EnemyRun::mostGroup7 = EnemyRun::group255 = EnemyRun::piecesSeen = 0;
        EnemyRun::scoreBefore = EnemyRun::scoreAfter = 0;
        EnemyRun::defeatedAt = EnemyRun::group7AfterDefeat = -1;
        samplestage::Stage::onStart = [] { EnemyRun::started = EnemyObjects::Start(); };
        samplestage::Stage::onEnd = EnemyObjects::End;
        samplestage::Stage::everyFrame = EnemyRun::Frame;
    }
};

TEST_F(HeadlessEnemyRun, TheEnemiesFallLandKeepOffTheDropAndOneIsDefeated) {
    // Two blank records lead, so loop index i lands at position i + 2 in the demo.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 700; ++i) {
        DemoRecord r = {};
        if (i >= RunFrom && i < JumpAt + 30) r.strength1 = 1.0f;  // angle 0: toward +x
        // The press is marked on record 100 alone, while the button stays held through record 119,
        // 20 records in all.
        if (i == JumpAt) r.held[0] = r.pressed[0] = PadA;
        if (i > JumpAt && i < JumpAt + 20) r.held[0] = PadA;
        records.push_back(r);
    }
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_enm") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return EnemyRun::frame >= 600; }, 900));
    EXPECT_TRUE(EnemyRun::started) << "the stage placed its enemies";
    EXPECT_EQ(TestEnemyKind::setUps, 3);
    EXPECT_EQ(EnemyRun::mostGroup7, 2) << "two enemies of group 7 counted";
    EXPECT_EQ(EnemyRun::group255, 1) << "the one without a group counted in entry 255";
    EXPECT_TRUE(EnemyRun::walkerLanded) << "the walker fell and landed";
    EXPECT_GT(EnemyRun::walkerMostX, 440.0f) << "it walked up to the drop";
    EXPECT_LT(EnemyRun::walkerMostX, 455.0f) << "and kept off it";
    EXPECT_GT(EnemyRun::walkerLowest, -5.0f) << "never fell down the drop";
    // This one stops the test, since the group count and score below are captured only at a
    // defeat.
    ASSERT_GE(EnemyRun::defeatedAt, 0) << "the lead defeated one";
    EXPECT_EQ(EnemyRun::group7AfterDefeat, 1) << "its group counts 1 left";
    EXPECT_EQ(EnemyRun::scoreAfter - EnemyRun::scoreBefore, TestEnemyKind::Points);
    EXPECT_TRUE(EnemyRun::puffSeen) << "the defeat's puff and sound";
    EXPECT_EQ(EnemyRun::piecesSeen, 3 + EnemyDebrisCount) << "three pieces and the debris";
}

} // namespace headlessenemy
