// The real game, headless, plays the sample stage with its kill zones while
// the metrics agent records: the bare player runs off the shallow drop into
// the pit (the watcher's miss, the in-game state machine's restart and the
// "Player died" line), then stands at the bottom of the pool until it drowns
// (the countdown's digits, the miss at 900), rides the stage's looping path
// climbs the climbable wall (not the other)
// and at the stage clear strikes its victory pose under the pose camera.
#include <gtest/gtest.h>

#include "src/Camera/Camera.h"
#include "src/FrontEndInternal.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/MissStageRun.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <string>
#include <vector>

namespace headlessmiss {

using namespace testland;

// Scripts one long run as a chain of phases and checks afterwards what was seen on the way. The
// fixture hooks a per-frame function into the sample stage; while the player exists, it places the
// player for the current phase, records what happens and moves on when that phase's condition is
// met. Falling and drowning end on a stage restart, the ride and both wall attempts on a frame
// count, the last phase once pose and camera have been seen. The test body waits for the final
// phase, then reads the static records.
enum Phase { Pit, Pool, Path, Climb, NoClimb, Clear, Done };

// All state is static because the stage's hook is a plain function with no instance, and the test
// body reads the same values after the run.
struct MissRun {
    static inline Phase phase = Pit;
    static inline int phaseFrame = 0;
    // Value of RestartCount when the phase began; a differing count later means the stage has
    // restarted since.
    static inline std::uint16_t restartsAtPhase = 0;
    static inline std::uint32_t countdownHighest = 0;
    static inline bool countdownShown = false;
    static inline std::uint16_t pitMissRequest = 0;
    static inline float pathDistanceLowest = 1e9f, pathDistanceHighest = -1e9f;
    static inline bool pathLooped = false;
    static inline float lastPathDistance = 0.0f;
    static inline float climbedTo = 0.0f, climbedX = 0.0f;
    // Starts far above the wall so that the test's upper bound of 2 fails if no height was ever
    // sampled.
    static inline float refusedTo = 1e9f;
    static inline bool refusedLetGo = false;
    static inline bool posed = false;
    static inline bool poseCamera = false;

    // Puts the player down grounded in mode 0, overwriting flags, mode and both velocities, so
    // whatever a phase needs beyond that must be set after this call. The carrier object and path
    // distance are left as they were.
    static void Place(float x, float y, float z, float speed = 0.0f) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {x, y, z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        w->flags = PlayerStatusGround;
        w->mode = 0;
        cw->powerFlags = 0;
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
        // Frames without a player are not counted, so phaseFrame measures only frames in which the
        // works exist.
        if (!w || !cw) return;
        ++phaseFrame;
        switch (phase) {
        case Pit:
            // The game's start counts its own restarts from nothing (an earlier
            // run in this process leaves its count behind until then).
            if (phaseFrame == 1) restartsAtPhase = RestartCount;
            if (phaseFrame == 2) Place(DropX - 2.0f, 0.0f, (DropZ0 + DropZ1) * 0.5f, 4.0f);
            // Keeps the last non-zero request, so the value outlives the request itself and can be
            // checked after the run.
            if (StageEndRequest) pitMissRequest = StageEndRequest;
            if (RestartCount != restartsAtPhase) Next(Pool);
            break;
        case Pool:
            if (phaseFrame == 2) Place((PoolX0 + PoolX1) * 0.5f, -PoolDepth, (PoolZ0 + PoolZ1) * 0.5f);
            if (const Task* t = odytest::BreathCountdown()) {
                const std::uint32_t count = odytest::BreathCount(t);
                countdownHighest = std::max(countdownHighest, count);
                // Latches only when the countdown's own display function is set and the digit is 5
                // in the same frame.
                countdownShown = countdownShown || (t->display == BreathCountdownDisp && BreathCountdownDigit(count) == 5);
            }
            if (RestartCount != restartsAtPhase) Next(Path);
            break;
        case Path:
            if (phaseFrame == 2) {
                Place(-150.0f, 0.0f, -140.0f);
                // Mounts the loop by hand: path object, starting distance, forward speed and
                // finally the status flag. This follows Place, which would wipe the speed and the
                // flag.
                cw->carrierObject = &samplestage::LoopPath::path;
                cw->pathDistance = 330.0f;
                cw->localVelocity.x = 3.0f;
                w->flags |= PlayerStatusPath;
            }
            if (phaseFrame > 2 && (w->flags & PlayerStatusPath)) {
                pathDistanceLowest = std::min(pathDistanceLowest, cw->pathDistance);
                pathDistanceHighest = std::max(pathDistanceHighest, cw->pathDistance);
                // A fall of more than 100 between two samples is taken as the wrap to the path's
                // start, not as movement. After a sample of 500, a reading of 399 counts and 400
                // does not. The initial 0 cannot trigger it on the first sample of about 330.
                if (cw->pathDistance < lastPathDistance - 100.0f) pathLooped = true;
                lastPathDistance = cw->pathDistance;
            }
            if (phaseFrame == 300) {
                w->flags &= static_cast<std::uint16_t>(~PlayerStatusPath);
                // Place does not touch the carrier, so it has to be dropped here or it would stay
                // set through the climbing phases.
                cw->carrierObject = nullptr;
                Next(Climb);
            }
            break;
        case Climb:
        case NoClimb: {
            // Both walls share one procedure and differ only in the lane, the middle of either
            // wall's z range, and in what is recorded.
            const float lane = phase == Climb ? (ClimbZ0 + ClimbZ1) * 0.5f : (NoClimbZ0 + NoClimbZ1) * 0.5f;
            if (phaseFrame == 2) {
                // Onto the wall, facing out of it, in the bare player's climb.
                Place(ClimbWallX, 2.0f, lane);
                // The normal points towards negative x, out of the wall; its tilt and heading
                // replace the zero rotation Place has just written.
                const PlayerTiltHeading t = NormalToAngles(-1.0f, 0.0f, 0.0f);
                w->rotation[0] = t.tilt;
                w->rotation[2] = t.heading;
                w->mode = 59;
            }
            if (phaseFrame < 3) break;
            if (phase == Climb) {
                climbedTo = std::max(climbedTo, w->position.y);
                climbedX = w->position.x;
            } else {
                // Samples the height only on the frame after placement and keeps it; later frames
                // only watch for mode 10, which is latched because the mode may change again.
                refusedTo = phaseFrame == 3 ? w->position.y : refusedTo;
                refusedLetGo = refusedLetGo || w->mode == 10;
            }
            if (phaseFrame == 60) Next(phase == Climb ? NoClimb : Clear);
            break;
        }
        case Clear:
            if (phaseFrame == 2) StageClear(0);
            // Pose and camera are latched separately, so they need not be seen in the same frame
            // for the phase to finish.
            posed = posed || w->mode == 54;
            poseCamera = poseCamera || CameraMotionPlaying(0) != nullptr;
            if (posed && poseCamera) Next(Done);
            break;
        case Done: break;
        }
    }
};

class HeadlessMissRun : public odytest::MissStageRun {
protected:
    // The phase state is static and would carry over from an earlier run in the process, so it is
    // rewound before the hook is installed.
    void SetUp() override {
        MissStageRun::SetUp();
        LeadIsBarePlayer();
        MissRun::phase = Pit;
        MissRun::phaseFrame = 0;
        MissRun::restartsAtPhase = RestartCount;
        samplestage::Stage::everyFrame = MissRun::Frame;
    }
};

TEST_F(HeadlessMissRun, TheBarePlayerFallsIntoThePitDrownsRidesClimbsAndPoses) {
    // Value-initialised records hold no input, and there are more of them than the limit of 5000
    // given to Play.
    WriteDemo(std::vector<DemoRecord>(6000));  // the stick left alone
    const std::string log = MetricsAgent::LogPath();
    ASSERT_TRUE(Play([] { return MissRun::phase == Done; }, 5000));

    EXPECT_EQ(MissRun::pitMissRequest, EndMiss) << "the pit's miss reached the in-game state machine";
    // Relies on the order of the enumerators: Path comes after Pit and Pool, and each of those is
    // left only when the restart count changes.
    ASSERT_GE(MissRun::phase, Path) << "both misses restarted the stage";
    EXPECT_TRUE(MissRun::countdownShown) << "the drowning countdown showed its digits";
    EXPECT_GE(MissRun::countdownHighest, 900u);
    EXPECT_TRUE(MissRun::pathLooped) << "the ride went round the loop";
    EXPECT_GT(MissRun::climbedTo, 20.0f) << "climbed the wall";
    EXPECT_NEAR(MissRun::climbedX, ClimbWallX, 0.05f) << "held on its face";
    // 2 is the height at which the player was placed on the wall, so any gain by the next frame
    // fails.
    EXPECT_LE(MissRun::refusedTo, 2.0f) << "the unclimbable wall gives no climb";
    EXPECT_TRUE(MissRun::refusedLetGo);
    EXPECT_EQ(MissRun::phase, Done);
    EXPECT_TRUE(MissRun::posed);
    EXPECT_TRUE(MissRun::poseCamera);

    const std::string text = odytest::MetricsText(log);
    EXPECT_NE(text.find("Player died Player location="), std::string::npos) << text;
}

} // namespace headlessmiss
