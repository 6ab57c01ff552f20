// The real game, headless, on the sample stage with four ZUVEKs placed from the
// tool-built set file set0002_zuv (variants 0, 1, 3 and 4). The lead starts
// west of them all, walks along +x into their range, jumps for a while and
// then stands: the unarmed one dashes at it on its jets and breaks on its
// ball (pieces, explosion, group count), the shooter's bullets fly at it, the
// laser charges and fires, the bubble catches it and shatters when it breaks free.
#include <gtest/gtest.h>

#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Capt/EnemyCapt.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/ZuvekStage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace headlesszuvek {

using zuvekstage::ZuvekObjects;

// This number serves twice: as the index of the first input record that pushes the stick, and as
// the frame until which See lets a ZUVEK that has noticed the lead clear outOfRangeAtStart.
constexpr int WalkFrom = 60;
constexpr int WalkFrames = 45;
// Then it jumps for a while (the dasher runs into its ball) and stands.
constexpr int JumpFrom = WalkFrom + WalkFrames + 1;
// The end is exclusive. JumpFrom is 60 + 45 + 1 = 106, so the multiples of 40 in range are 120 and
// 160, which makes two jumps.
constexpr int JumpTo = 195;

// All members are static because the hooks that fill them carry no object. Flags such as
// bulletSeen latch: one sighting in one frame sets them for the rest of the run, so the test can
// check them at the end.
struct ZuvekRun {
    static inline int frame = 0;
    static inline bool started = false;
    static inline int zuveks = 0;
    static inline int mostAt255 = 0;
    static inline bool outOfRangeAtStart = false;
    static inline bool bulletSeen = false;
    static inline bool laserCharged = false;
    static inline bool laserFlew = false;
    static inline bool captured = false;
    static inline bool leadHeld = false;
    static inline bool bubblePieces = false;
    static inline bool dashed = false;
    static inline bool blastSeen = false;
    static inline int defeats = 0;
    static inline int piecesSeen = 0;
    // -1 means that no defeat has been seen yet, since 0 would be a possible group count.
    static inline int at255AfterDefeat = -1;

    // Visits a sibling list and, depth first, the children of each task. The list may be a ring,
    // so the loop ends when next leads back to the head as well as on null; without the ring check
    // it would never end.
    static void Walk(Task* head, void (*visit)(Task*)) {
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
            visit(t);
            if (t->child) Walk(t->child, visit);
        }
    }
    // Tasks carry no type, so each is recognised by its exec function, and the work is checked
    // before its mode is read.
    static void See(Task* t) {
        if (t->exec == ZuvekExec && t->work) {
            ++zuveks;
            // A defeated ZUVEK is counted again in each frame it stays in this mode, so defeats
            // tells that one fell, not how many.
            if (t->work->mode == ZuvekDefeated) ++defeats;
            if (const EnemyWork* e = EnemyWorkOf(t)) {
                // The dash is recognised by motion 7 within the walk mode.
                if (t->work->mode == ZuvekWalk && e->motion.current == 7) dashed = true;
                if (frame < WalkFrom && (t->work->flags & ZuvekPlayerNear)) outOfRangeAtStart = false;
            }
        }
        if (t->exec == EnemyBulletExecutor) bulletSeen = true;
        if (t->exec == EnemyLaserExecutor && t->work) {
            if (t->work->mode == EnemyLaserGrowing) laserCharged = true;
            if (t->work->mode == EnemyLaserFlying) laserFlew = true;
        }
        if (t->exec == EnemyCapturingBulletExecutor && t->work && t->work->mode == EnemyCaptHolding) captured = true;
        if (t->exec == EnemyCapturingBulletPiecesExecutor) bubblePieces = true;
        if (t->exec == EnemyPieceExec) ++piecesSeen;
        if (t->exec == dmyEnemy) blastSeen = true;
    }
    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        // The facing is held both in the work's rotation and in the velocity view's angles, so
        // both are zeroed. Angle 0 looks along +x, the way the records push later.
        w->position = {-190.0f, 0.0f, -20.0f};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        if (frame == 1) {
            Place();
            // Set before the scan below, so a ZUVEK that notices the lead in this very frame
            // already clears it.
            outOfRangeAtStart = true;
        }
        // Shots knock the lead about but never end its run.
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        zuveks = 0;
        int pieces = 0;
        // See counts into piecesSeen, so the highest count so far is parked in pieces while the
        // scan starts from 0. With 3 parked and 5 found the result is 5; with 2 found next it
        // stays 5.
        std::swap(pieces, piecesSeen);
        for (int level = 0; level < TaskLevelCount; ++level) Walk(TaskLevelHeads[level], See);
        piecesSeen = std::max(piecesSeen, pieces);
        if (PlayerTaskWorks[0]->mode == EnemyCaptPlayerAction) leadHeld = true;
        mostAt255 = std::max<int>(mostAt255, EnemyGroupCounts[255]);
        // Taken once, in the first frame that shows a defeat, so later changes of the count don't
        // reach it.
        if (defeats > 0 && at255AfterDefeat < 0) at255AfterDefeat = EnemyGroupCounts[255];
    }
};

class HeadlessZuvekRun : public odytest::DemoStageRun {
protected:
    // The statics outlive the fixture, so each is reset before the hooks are set.
    void SetUp() override {
        DemoStageRun::SetUp();
        ZuvekRun::frame = 0;
        ZuvekRun::started = ZuvekRun::bulletSeen = ZuvekRun::laserCharged = ZuvekRun::laserFlew = false;
        ZuvekRun::captured = ZuvekRun::leadHeld = ZuvekRun::bubblePieces = ZuvekRun::dashed = false;
        ZuvekRun::blastSeen = false;
        ZuvekRun::outOfRangeAtStart = false;
        ZuvekRun::zuveks = ZuvekRun::mostAt255 = ZuvekRun::defeats = ZuvekRun::piecesSeen = 0;
        ZuvekRun::at255AfterDefeat = -1;
        samplestage::Stage::onStart = [] { ZuvekRun::started = ZuvekObjects::Start(); };
        samplestage::Stage::onEnd = ZuvekObjects::End;
        samplestage::Stage::everyFrame = ZuvekRun::Frame;
    }
};

TEST_F(HeadlessZuvekRun, TheLeadWalksIntoRangeIsShotCaughtAndDefeatsOne) {
    // Two neutral records come first, so the record made for i sits at index i + 2.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 1200; ++i) {
        DemoRecord r = {};
        if (i >= WalkFrom && i < WalkFrom + WalkFrames) r.strength1 = 1.0f;  // angle 0: toward +x
        // Later a jump every 40 frames: the ball that breaks what runs into it.
        if (i >= JumpFrom && i < JumpTo && i % 40 == 0) r.held[0] = r.pressed[0] = PadA;
        // The button counts as pressed in the first record only and stays held for 14 more, such
        // as 121 to 134 after the press at 120.
        if (i >= JumpFrom && i < JumpTo && i % 40 > 0 && i % 40 < 15) r.held[0] = PadA;
        records.push_back(r);
    }
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_zuv") + suffix;
        // copy_file throws if the target already exists, so the run's own folder must not hold
        // these files yet.
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return ZuvekRun::frame >= 1100; }, 1400));
    EXPECT_TRUE(ZuvekRun::started) << "the stage placed its ZUVEKs";
    EXPECT_EQ(ZuvekRun::mostAt255, 4) << "four ZUVEKs counted without a hunt group";
    EXPECT_TRUE(ZuvekRun::outOfRangeAtStart) << "none saw the lead before it walked";
    EXPECT_TRUE(ZuvekRun::bulletSeen) << "the shooter fired";
    EXPECT_TRUE(ZuvekRun::laserCharged) << "a laser charged";
    EXPECT_TRUE(ZuvekRun::laserFlew) << "and flew";
    EXPECT_TRUE(ZuvekRun::captured) << "the bubble caught the lead";
    EXPECT_TRUE(ZuvekRun::leadHeld) << "which was held in the captured action";
    EXPECT_TRUE(ZuvekRun::bubblePieces) << "the bubble shattered when the lead broke free";
    EXPECT_TRUE(ZuvekRun::dashed) << "the unarmed one dashed";
    EXPECT_GE(ZuvekRun::defeats, 1) << "the lead defeated one";
    EXPECT_GE(ZuvekRun::piecesSeen, 3) << "it broke apart";
    EXPECT_TRUE(ZuvekRun::blastSeen) << "in a blast";
    // Four were counted at the start, and one defeat leaves 4 - 1 = 3.
    EXPECT_EQ(ZuvekRun::at255AfterDefeat, 3) << "its count went down";
}

} // namespace headlesszuvek
