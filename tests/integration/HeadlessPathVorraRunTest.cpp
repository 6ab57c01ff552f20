// The real game, headless, on the sample stage with the path-flying Vorra of
// the tool-built set file set0002_pv. The lead is held east of it, out of its
// trigger radius, then carried west into it: the Vorra waits hidden, flies its
// path once the lead is inside, fires beam pairs over its stretch and hovers
// at the path's end.
#include <gtest/gtest.h>

#include "src/Enemy/Enemy.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/Enemy3Stage.h"
#include "tests/support/PlacedSetFile.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace headlesspathvorra {

inline constexpr ObjectListRow PathVorraRows[1] = {PathVorraObjectRow};

struct PathVorraObjects {
    static constexpr ObjectList list = {1, PathVorraRows};
    static inline SetFile* file = nullptr;
    static bool Start() { return odytest::PlaceSetFile(file, "set0002_pv", list); }
    static void End() { odytest::RemoveSetFile(file); }
};

constexpr float Home[3] = {-400.0f, 30.0f, -298.0f};
constexpr float TriggerRadius = 0.8f * 400.0f + 10.0f;

struct PathVorraRun {
    static inline int frame = 0;
    static inline bool started = false;
    static inline bool hiddenWhileOut = false;
    static inline bool flewWhileOut = false;
    static inline bool flew = false;
    static inline bool fired = false;
    static inline bool hovered = false;
    static inline bool leadOutside = true;

    static void See(Task* t) {
        if (!t->work) return;
        if (t->exec == PathVorraExec) {
            if (leadOutside && t->work->mode == PathEnemyHidden) hiddenWhileOut = true;
            if (leadOutside && t->work->mode == PathEnemyOnPath) flewWhileOut = true;
            if (t->work->mode == PathEnemyOnPath) flew = true;
            if (t->work->mode == PathEnemyHovering) hovered = true;
        }
        if (t->exec == EnemyLaserExecutor && t->parent && t->parent->exec == PathVorraExec) fired = true;
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        // Held east until frame 60, then carried west at a walking pace, then stands.
        TaskWork* w = PlayerTaskWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        const float x = 60.0f - 0.8f * static_cast<float>(std::clamp(frame - 60, 0, 380));
        w->position = {x, 0.0f, -20.0f};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        v->velocity = {0.0f, 0.0f, 0.0f};
        const float dx = x - Home[0], dy = 0.0f - Home[1], dz = -20.0f - Home[2];
        leadOutside = dx * dx + dy * dy + dz * dz > TriggerRadius * TriggerRadius;
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        enemy3stage::VisitAllTasks(See);
    }
};

class HeadlessPathVorraRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        PathVorraRun::frame = 0;
        PathVorraRun::started = PathVorraRun::hiddenWhileOut = PathVorraRun::flewWhileOut = false;
        PathVorraRun::flew = PathVorraRun::fired = PathVorraRun::hovered = false;
        PathVorraRun::leadOutside = true;
        samplestage::Stage::onStart = [] { PathVorraRun::started = PathVorraObjects::Start(); };
        samplestage::Stage::onEnd = PathVorraObjects::End;
        samplestage::Stage::everyFrame = PathVorraRun::Frame;
    }
};

TEST_F(HeadlessPathVorraRun, ItWaitsForTheLeadInItsRadiusThenFliesFiresAndHovers) {
    std::vector<DemoRecord> records(2);
    records.resize(902);  // no input: the run carries the lead
    WriteDemo(records);
    enemy3stage::CopySetFiles(dir.path(), "set0002_pv");
    ASSERT_TRUE(Play([] { return PathVorraRun::frame >= 800; }, 1100));
    EXPECT_TRUE(PathVorraRun::started) << "the stage placed the Vorra";
    EXPECT_TRUE(PathVorraRun::hiddenWhileOut) << "hidden while the lead is outside its radius";
    EXPECT_FALSE(PathVorraRun::flewWhileOut) << "it never set off before the lead came in";
    EXPECT_TRUE(PathVorraRun::flew) << "it flew its path";
    EXPECT_TRUE(PathVorraRun::fired) << "firing beam pairs over its stretch";
    EXPECT_TRUE(PathVorraRun::hovered) << "and hovered at the end";
}

} // namespace headlesspathvorra
