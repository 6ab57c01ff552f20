// The real game, headless, on the sample stage with the Vorras of the
// tool-built set file set0002_e4: an arm Vorra, a riser in the test land's
// water and a burster on the open floor. The lead walks in from the west and
// stands: the arms roll out and their capsules reach it, the riser comes up,
// the burster spits blobs that hop after the lead and blast. The eye points
// and joints move only once a body with arms or eyes has been drawn.
#include <gtest/gtest.h>

#include "src/Enemy/Enemy.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/Enemy4Stage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace headlessvorra {

using enemy4stage::VorraObjects;

constexpr int WalkFrom = 60;
constexpr int WalkFrames = 45;

struct VorraRun {
    static inline int frame = 0;
    static inline bool started = false;
    static inline int vorras = 0;
    static inline bool armAttack = false;
    static inline bool capsuleTouched = false;
    static inline bool jointsMoved = false;
    static inline bool eyesHeldBeforeHook = true;
    static inline bool eyesMovedByHook = false;
    static inline bool riserRose = false;
    static inline bool burst = false;
    static inline bool blobHopped = false;
    static inline bool blobBlasted = false;
    static inline bool hookedSeen = false;

    static bool Hooked(std::uint8_t mode) {
        return mode == VorraArmAttack || mode == VorraWaterAttack || mode == VorraHeadTurret;
    }
    static void See(Task* t) {
        if (t->exec == VorraExec && t->work && t->work->mode != VorraSetUp) {
            ++vorras;
            const TaskWork* w = t->work;
            const VorraWork* v = VorraWorkOf(t);
            if (!v) return;
            if (Hooked(w->mode)) hookedSeen = true;
            // Until a hooked body is drawn the eyes stay at the set-up body point.
            const float setUpY = EnemyWorkOf(t)->home[1] + std::trunc(w->scale.y) + 30.0f;
            const bool atSetUp = std::fabs(v->eyes[0].y - setUpY) < 4.0f && std::fabs(v->eyes[0].x - w->position.x) < 0.01f;
            if (!hookedSeen && w->subMode == 0 && !atSetUp) eyesHeldBeforeHook = false;
            if (w->mode == VorraArmAttack) {
                armAttack = true;
                if (!atSetUp) eyesMovedByHook = true;
                if (w->timer > 20 && (v->arms[0].joints[8][0] != 0.0f || v->arms[0].joints[8][2] != 0.0f))
                    jointsMoved = true;
                // The shape query iterates: each shape's look starts afresh.
                for (int s = 2; s < 18; ++s) {
                    ColliHitCursorReset();
                    if (ColliFindPlayerHitOnShape(t, s)) capsuleTouched = true;
                }
            }
            if (w->subMode == 5 && (w->mode == VorraRisen || w->mode == VorraWaterAttack)) riserRose = true;
            if (w->subMode == 6 && w->mode == VorraBurst) burst = true;
        }
        if (t->exec == VorraBlobHop) blobHopped = true;
        if (t->exec == VorraBlobBlast) blobBlasted = true;
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        if (frame == 1) enemy4stage::PlaceLead();
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        vorras = 0;
        enemy4stage::VisitAllTasks(See);
    }
};

class HeadlessVorraRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        VorraRun::frame = 0;
        VorraRun::started = VorraRun::armAttack = VorraRun::capsuleTouched = VorraRun::jointsMoved = false;
        VorraRun::eyesHeldBeforeHook = true;
        VorraRun::eyesMovedByHook = VorraRun::riserRose = VorraRun::burst = false;
        VorraRun::blobHopped = VorraRun::blobBlasted = VorraRun::hookedSeen = false;
        VorraRun::vorras = 0;
        samplestage::Stage::onStart = [] { VorraRun::started = VorraObjects::Start(); };
        samplestage::Stage::onEnd = VorraObjects::End;
        samplestage::Stage::everyFrame = VorraRun::Frame;
    }
};

TEST_F(HeadlessVorraRun, TheLeadMeetsArmsARiserAndBlobs) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 1000; ++i) {
        DemoRecord r = {};
        if (i >= WalkFrom && i < WalkFrom + WalkFrames) r.strength1 = 1.0f;  // angle 0: toward +x
        records.push_back(r);
    }
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_e4") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return VorraRun::frame >= 900; }, 1200));
    EXPECT_TRUE(VorraRun::started) << "the stage placed its Vorras";
    EXPECT_TRUE(VorraRun::armAttack) << "the arm Vorra attacked";
    EXPECT_TRUE(VorraRun::eyesHeldBeforeHook) << "its eyes kept the set-up point until a hooked draw";
    EXPECT_TRUE(VorraRun::eyesMovedByHook) << "the hooked draw moved them (null device)";
    EXPECT_TRUE(VorraRun::jointsMoved) << "and laid the arm joints out";
    EXPECT_TRUE(VorraRun::capsuleTouched) << "the arm capsules reached the lead";
    EXPECT_TRUE(VorraRun::riserRose) << "the riser came up out of the water";
    EXPECT_TRUE(VorraRun::burst) << "the burster burst";
    EXPECT_TRUE(VorraRun::blobHopped) << "its blobs hopped";
    EXPECT_TRUE(VorraRun::blobBlasted) << "and blasted";
}

} // namespace headlessvorra
