// The real game, headless, on the sample stage with the third set's enemies
// placed from the tool-built set file set0002_e3. The lead starts west of
// them, is carried along +x at a walking pace and then stands: the path enemy wakes, flies its path
// firing and hovers at its end; the ORPEL turns to the lead, launches its
// pods, which float, home in and blow up; the QEV winds up and dashes; the
// gold enemy appears, hovers and leaves; the sleeping OV stands up and fires,
// the shielded OV on the lead's way lowers its shield to fire, another drops
// in from above and walks; the hidden YOLM
// shows itself and the electric one discharges.
#include <gtest/gtest.h>

#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Enemy.h"
#include "src/player/PlayerCore.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/Enemy3Stage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace headlessenemy3 {

using enemy3stage::Enemy3Objects;

constexpr int WalkFrom = 60;
constexpr int WalkTo = 420;

struct Enemy3Run {
    static inline int frame = 0;
    static inline bool started = false;
    static inline bool pathSeen = false;
    static inline bool pathFlew = false;
    static inline bool pathHovered = false;
    static inline bool pathBullet = false;
    static inline bool orpelSeen = false;
    static inline bool podsOut = false;
    static inline bool podsHoming = false;
    static inline bool podBlast = false;
    static inline bool qevDashed = false;
    static inline bool goldAppeared = false;
    static inline bool goldLeft = false;
    static inline bool ovStoodUp = false;
    static inline bool ovBullet = false;
    static inline bool ovShieldDown = false;
    static inline const Task* ovDropping = nullptr;
    static inline const Task* ovSleeper = nullptr;
    static inline bool ovLanded = false;
    static inline bool yolmAppeared = false;
    static inline bool yolmShown = false;
    static inline bool yolmDischarged = false;

    static void See(Task* t) {
        if (!t->work) return;
        if (t->exec == PathEnemyExec) {
            pathSeen = true;
            if (t->work->mode == PathEnemyOnPath) pathFlew = true;
            if (t->work->mode == PathEnemyHovering) pathHovered = true;
        }
        if (t->exec == EnemyBulletExecutor && t->parent && t->parent->exec == PathEnemyExec) pathBullet = true;
        if (t->exec == OrpelExec) orpelSeen = true;
        if (t->exec == QevExec && t->work->mode == QevDash) qevDashed = true;
        if (t->exec == GoldExec && t->work->mode == GoldHovering) goldAppeared = true;
        if (t->exec == GoldExec && t->work->mode == GoldLeaving) goldLeft = true;
        if (t->exec == OvExec && t->work->mode == OvSleep) ovSleeper = t;
        if (t == ovSleeper && t->exec == OvExec && t->work->mode == OvWalk) ovStoodUp = true;
        if (t->exec == OvExec && t->work->subMode == 5 && t->work->objectClass == 0) ovShieldDown = true;
        if (t->exec == OvExec && t->work->mode == OvDrop) ovDropping = t;
        if (t == ovDropping && t->exec == OvExec && t->work->mode == OvWalk && t->work->subMode == 0) ovLanded = true;
        if (t->exec == EnemyBulletExecutor && t->parent && t->parent->exec == OvExec) ovBullet = true;
        if (t->exec == YolmExec && t->work->subMode == 5) {
            if (t->work->mode == YolmAppearing) yolmAppeared = true;
            if (yolmAppeared && t->work->mode == YolmFloat) yolmShown = true;
        }
        if (t->exec == YolmExec && t->work->mode == YolmDischarge) yolmDischarged = true;
        if (t->exec == OrpelPodExec) {
            if (t->work->mode == OrpelPodFlyingOut) podsOut = true;
            if (t->work->mode == OrpelPodHoming) podsHoming = true;
            if (t->work->mode == OrpelPodBlastLarge || t->work->mode == OrpelPodBlastSmall) podBlast = true;
        }
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        // The lead is carried along +x at a walking pace, so that the shots
        // that knock it about never take it off its way (or off the land).
        if (frame <= WalkTo) {
            TaskWork* w = PlayerTaskWorks[0];
            PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
            const float x = -190.0f + 0.8f * static_cast<float>(std::clamp(frame - WalkFrom, 0, WalkTo - WalkFrom));
            w->position = {x, 0.0f, -20.0f};
            w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
            v->angles[1] = 0;
            v->velocity = {0.0f, 0.0f, 0.0f};
        }
        // Shots knock the lead about but never end its run.
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        enemy3stage::VisitAllTasks(See);
    }
};

class HeadlessEnemy3Run : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        Enemy3Run::frame = 0;
        Enemy3Run::started = Enemy3Run::pathSeen = Enemy3Run::pathFlew = Enemy3Run::pathHovered = false;
        Enemy3Run::pathBullet = Enemy3Run::orpelSeen = Enemy3Run::podsOut = false;
        Enemy3Run::podsHoming = Enemy3Run::podBlast = false;
        Enemy3Run::qevDashed = Enemy3Run::goldAppeared = Enemy3Run::goldLeft = false;
        Enemy3Run::ovStoodUp = Enemy3Run::ovBullet = Enemy3Run::ovShieldDown = Enemy3Run::ovLanded = false;
        Enemy3Run::ovDropping = Enemy3Run::ovSleeper = nullptr;
        Enemy3Run::yolmAppeared = Enemy3Run::yolmShown = Enemy3Run::yolmDischarged = false;
        samplestage::Stage::onStart = [] { Enemy3Run::started = Enemy3Objects::Start(); };
        samplestage::Stage::onEnd = Enemy3Objects::End;
        samplestage::Stage::everyFrame = Enemy3Run::Frame;
    }
};

TEST_F(HeadlessEnemy3Run, TheLeadWalksPastEachKindAndEachActs) {
    std::vector<DemoRecord> records(2);
    records.resize(1002);  // no input: the run carries the lead
    WriteDemo(records);
    enemy3stage::CopySetFiles(dir.path(), "set0002_e3");
    ASSERT_TRUE(Play([] { return Enemy3Run::frame >= 900; }, 1200));
    EXPECT_TRUE(Enemy3Run::started) << "the stage placed the enemies";
    EXPECT_TRUE(Enemy3Run::pathSeen) << "the path enemy was spawned";
    EXPECT_TRUE(Enemy3Run::pathFlew) << "it woke and flew its path";
    EXPECT_TRUE(Enemy3Run::pathBullet) << "firing";
    EXPECT_TRUE(Enemy3Run::pathHovered) << "and hovered at its end";
    EXPECT_TRUE(Enemy3Run::orpelSeen) << "the ORPEL was spawned";
    EXPECT_TRUE(Enemy3Run::podsOut) << "its pods launched";
    EXPECT_TRUE(Enemy3Run::podsHoming) << "and homed in";
    EXPECT_TRUE(Enemy3Run::podBlast) << "and blew up";
    EXPECT_TRUE(Enemy3Run::qevDashed) << "the QEV dashed";
    EXPECT_TRUE(Enemy3Run::goldAppeared) << "the gold enemy appeared";
    EXPECT_TRUE(Enemy3Run::goldLeft) << "and left";
    EXPECT_TRUE(Enemy3Run::ovStoodUp) << "the sleeping OV stood up";
    EXPECT_TRUE(Enemy3Run::ovBullet) << "and fired";
    EXPECT_TRUE(Enemy3Run::ovShieldDown) << "the shielded OV lowered its shield to fire at the lead";
    EXPECT_NE(Enemy3Run::ovDropping, nullptr) << "an OV dropped in";
    EXPECT_TRUE(Enemy3Run::ovLanded) << "and walks as the plain walker it stands for";
    EXPECT_TRUE(Enemy3Run::yolmAppeared) << "the hidden YOLM appeared";
    EXPECT_TRUE(Enemy3Run::yolmShown) << "and floats";
    EXPECT_TRUE(Enemy3Run::yolmDischarged) << "the electric YOLM discharged";
}

} // namespace headlessenemy3
