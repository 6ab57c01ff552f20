// The guard robots' library driven through the task system under a test
// boss task at level 3: steering, rings, voice cues on a scripted health and
// voice channels, the weak point's range, the lock-on cursor, the turret,
// the jets, the missiles, the rotary gun and the take-off roar.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwObject.h"
#include "src/adx/Bgm.h"
#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The sibling list is a ring, so the walk stops when it comes back to the head, and an empty level
// gives 0. A task whose exec has become TaskFree is still linked until the level runs again, so it
// is left out to count just the live ones.
int CountLevel(int level, const char* name) {
    int n = 0;
    Task* head = TaskLevelHeads[level];
    for (Task* t = head; t;) {
        if (t->name && std::strcmp(t->name, name) == 0 && t->exec != TaskFree) ++n;
        t = t->next;
        if (t == head) break;
    }
    return n;
}

// Children are matched by their exec function, so one that has switched to TaskFree drops out of
// the count without a separate test. A null parent or a parent without children gives 0.
int CountChildren(Task* parent, TaskFunc exec) {
    int n = 0;
    Task* head = parent ? parent->child : nullptr;
    for (Task* t = head; t;) {
        if (t->exec == exec) ++n;
        t = t->next;
        if (t == head) break;
    }
    return n;
}

// Shared ground for the tests: one robot task at level 3 to own whatever the library creates, and
// a zeroed player in slot 0 whose position and flags a test can set and read directly.
struct WmechTest : ::testing::Test {
    TaskWork player{};
    TaskWork* savedPlayer = nullptr;
    Task* robot = nullptr;
    void SetUp() override {
        // Tasks left by an earlier test go before the collision lists are rebuilt, so level 3
        // holds nothing but the robot when a test starts.
        TaskFreeAll();
        ColliStageInit();
        savedPlayer = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player;
        robot = TaskCreateWithWork(3, "WmechTestRobot", EmptyFunc, TaskWithWork);
        ASSERT_NE(robot, nullptr);
    }
    void TearDown() override {
        // The tasks are freed while the fixture's player is still in its slot; the old pointer
        // goes back afterwards, because this player ends with the fixture. The flags are cleared
        // here so that a test may set them and leave early on a failed assertion.
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = savedPlayer;
        GameFreeze = 0;
        MiniEventRunning = 0;
        ResultRunning = 0;
    }
    // Runs the tasks of level 3 and nothing else. Collisions are not resolved here, so a test that
    // needs hits calls ColliUpdate itself after each run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) TaskRunLevel(3);
    }
};

// ---- Steering ----

TEST_F(WmechTest, SteeringTurnsAtFullGainForATargetBehind) {
    MoveWork* move = MoveWorkAlloc(robot);
    ASSERT_NE(move, nullptr);
    struct Case {
        KwVector target;
        float turn;  // the heading change of one step, in angle units
    };
    // The factor 182.0444 is 65536 / 360, the angle units in one degree, so a gain of 0.07 turns
    // the heading by about 12.7 units in a full step. The third target is 0.5 aside at 1000 ahead,
    // which gives far less than the tolerance of 1.
    const float g = 0.07f;
    const Case cases[] = {
        {{0.0f, 0.0f, -100.0f}, -g * 182.0444f},  // straight behind: s = -1
        {{100.0f, 0.0f, 0.0f}, g * 182.0444f},    // a quarter turn right: d = 0x8000, s = 1
        {{0.5f, 0.0f, 1000.0f}, 0.0f},             // almost ahead: almost no turn
    };
    for (const Case& c : cases) {
        // The steering state lives on between calls, so it is zeroed to make each case a first
        // step. The check on wobble[2] relies on this: 0x300 is its value after one call from
        // zero.
        std::memset(WmechSteerStateOf(move), 0, sizeof(WmechSteerState));
        robot->work->rotation[0] = robot->work->rotation[1] = robot->work->rotation[2] = 0;
        move->target = c.target;
        WmechSteer(robot, g);
        EXPECT_NEAR(robot->work->rotation[1], c.turn, 1.0f) << c.target.x << " " << c.target.z;
        EXPECT_EQ(WmechSteerStateOf(move)->wobble[2], 0x300);
    }
    // Banking: a right turn rolls the body the other way over the next steps.
    std::memset(WmechSteerStateOf(move), 0, sizeof(WmechSteerState));
    robot->work->rotation[0] = robot->work->rotation[1] = robot->work->rotation[2] = 0;
    move->target = {100.0f, 0.0f, 0.0f};
    for (int i = 0; i < 20; ++i) WmechSteer(robot, g);
    // The cast reads the angle as a signed 16-bit turn, so a roll that has wrapped to 0xFF00
    // counts as -0x100 and not as a large positive value.
    EXPECT_LT(static_cast<std::int16_t>(robot->work->rotation[2]), 0);
}

TEST_F(WmechTest, DustRingsTakeTheirFourCountsOnly) {
    const KwVector at = {0.0f, 0.0f, 0.0f};
    for (std::uint8_t count : {4, 6, 8, 16}) {
        const WmechDustRingRecord ring = {count, 10.0f, 2.0f, {0.0f, 0.1f, 0.2f}};
        EXPECT_EQ(WmechDustRing(&ring, &at), count);
    }
    // The diagnostic counter is not reset between tests, so the test compares it with its value
    // just before the refused call. A count outside the accepted four returns 0 and adds exactly
    // one report.
    const unsigned before = RuntimeDiagnosticCount();
    const WmechDustRingRecord five = {5, 10.0f, 2.0f, {0.0f, 0.1f, 0.2f}};
    EXPECT_EQ(WmechDustRing(&five, &at), 0);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
}

TEST_F(WmechTest, ResultPoseOnlyWhileTheResultsShow) {
    ASSERT_NE(MoveWorkAlloc(robot), nullptr);
    robot->work->position = {1.0f, 2.0f, 3.0f};
    const KwVector point = {0.0f, 5.0f, 40.0f};
    // While ResultRunning is 0 the call returns 0 and the robot keeps its place, here z = 3. Once
    // it is set, the same call returns 1 and moves the robot to the point's z of 40.
    EXPECT_EQ(WmechResultPose(robot, &point), 0);
    EXPECT_EQ(robot->work->position.z, 3.0f);
    ResultRunning = 1;
    EXPECT_EQ(WmechResultPose(robot, &point), 1);
    EXPECT_EQ(robot->work->position.z, 40.0f);
}

// ---- Voice cues ----

// Two voice channels whose lines last `length` frames once started.
struct ScriptedVoices {
    BgmWork work{};
    BgmWork* saved = MusicWork;
    int length;
    struct Line {
        int voice, frame;
    };
    std::vector<Line> lines;
    // The frame in which each channel's line ends. The tests count frames from 1, so -1 matches
    // none and stands for a channel that has not started a line.
    int endsAt[3] = {-1, -1, -1};
    // Puts its own work in place of MusicWork until the destructor restores the old pointer. Two
    // scripts in one test therefore need scopes that follow one another.
    explicit ScriptedVoices(int frames) : length(frames) {
        for (VoiceChannel& v : work.voices) {
            v.requested = -1;
            v.lastStatus = -1;
        }
        MusicWork = &work;
    }
    ~ScriptedVoices() { MusicWork = saved; }
    // Before a frame: lines that have run their length end.
    void Before(int frame) {
        // Must run before the tasks: the status 5 set here is what the cue task sees in the same
        // frame. A line started in frame 6 with a length of 30 is reported as ended in frame 36.
        for (int c = 0; c < 3; ++c)
            if (endsAt[c] == frame) work.voices[c].lastStatus = 5;
    }
    // After a frame: new requests start playing.
    void After(int frame) {
        // Must run after the tasks: it takes the request made in this frame, logs it, and resets
        // requested to -1 so that the next frame does not log it again. Status 3 then stands until
        // Before ends the line.
        for (int c = 0; c < 3; ++c) {
            VoiceChannel& v = work.voices[c];
            if (v.requested < 0) continue;
            lines.push_back({v.requested, frame});
            v.requested = -1;
            v.lastStatus = 3;
            endsAt[c] = frame + length;
        }
    }
    // Gives the first frame in which the line started, or -1 if it never did, which is how a test
    // shows that a line was skipped.
    int FrameOf(int voice) const {
        for (const Line& l : lines)
            if (l.voice == voice) return l.frame;
        return -1;
    }
};

TEST_F(WmechTest, VoiceCuesFollowTheHealthInOrder) {
    ScriptedVoices voices(30);
    float health = 4.0f;
    Task* cues = WmechAdxCreate(1, &health);
    ASSERT_NE(cues, nullptr);
    int ended = -1;
    // The health changes before the tasks run, so a drop is answered in its own frame. The loop
    // ends in the frame in which the cue task gives itself up; the 400 is a bound against a task
    // that never does.
    for (int frame = 1; frame <= 400 && ended < 0; ++frame) {
        if (frame == 100) health = 1.5f;  // counts as 1
        if (frame == 200) health = 0.0f;
        voices.Before(frame);
        TaskRunLevel(3);
        voices.After(frame);
        if (cues->exec == TaskFree) ended = frame;
    }
    ASSERT_EQ(voices.lines.size(), 4u);
    EXPECT_EQ(voices.lines[0].voice, 2103);
    EXPECT_EQ(voices.lines[0].frame, 6);
    // The opening starts in frame 6 and ends in frame 36, so its follow-up is due in frame 52,
    // well before the health drops in frame 100.
    EXPECT_EQ(voices.FrameOf(2092), 6 + 30 + 16) << "16 frames after the opening ended";
    EXPECT_EQ(voices.FrameOf(2104), 100);
    EXPECT_EQ(voices.FrameOf(2105), 200);
    // The last line starts in frame 200 and ends in 230; 16 and then 91 frames later, in frame
    // 337, the cue task is done.
    EXPECT_EQ(ended, 200 + 30 + 16 + 91);
}

// A drop to the last hit point during the opening skips its follow-up; a
// drop from 2 straight to 0 still plays both later lines.
TEST_F(WmechTest, VoiceCuesSkipAndCatchUp) {
    {
        ScriptedVoices voices(30);
        float health = 4.0f;
        ASSERT_NE(WmechAdxCreate(1, &health), nullptr);
        for (int frame = 1; frame <= 60; ++frame) {
            if (frame == 20) health = 1.0f;
            voices.Before(frame);
            TaskRunLevel(3);
            voices.After(frame);
        }
        // The drop is seen in frame 20 (step due), the line starts in the next.
        EXPECT_EQ(voices.FrameOf(2104), 21);
        EXPECT_EQ(voices.FrameOf(2092), -1);
    }
    // The cue task reads the health through the pointer it was given, and that variable has just
    // gone out of scope. The task has to be freed before the level runs again, which also keeps
    // its lines out of the second script.
    TaskFreeAll();
    {
        ScriptedVoices voices(10);
        float health = 2.0f;
        ASSERT_NE(WmechAdxCreate(0, &health), nullptr);
        for (int frame = 1; frame <= 60; ++frame) {
            voices.Before(frame);
            TaskRunLevel(3);
            voices.After(frame);
            // The drop comes after this frame's run, so frame 41 is the first to see it. The
            // second line follows in frame 43, although the first, 10 frames long, would play
            // until frame 51: a newer cue does not wait for the older one.
            if (frame == 40) health = 0.0f;
        }
        EXPECT_EQ(voices.FrameOf(2093), 41);
        EXPECT_EQ(voices.FrameOf(2094), 43);
    }
}

TEST_F(WmechTest, VoiceCuesWithoutAChannelOrOfAnUnknownKind) {
    BgmWork* saved = MusicWork;
    // With no music work there is no channel to carry the opening line. The cue task must then
    // move on by itself instead of waiting for an end that nobody reports: mode 2 after six
    // frames, mode 3 after the seventh.
    MusicWork = nullptr;
    float health = 4.0f;
    Task* cues = WmechAdxCreate(2, &health);
    ASSERT_NE(cues, nullptr);
    Frames(6);
    EXPECT_EQ(cues->work->mode, 2);
    Frames(1);
    EXPECT_EQ(cues->work->mode, 3) << "a line that got no channel counts as ended";
    MusicWork = saved;
    const unsigned before = RuntimeDiagnosticCount();
    EXPECT_EQ(WmechAdxCreate(3, &health), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
}

// ---- Weak point ----

TEST_F(WmechTest, WeakPointSwitchesAtItsRangeAndStaysInertAfterAHit) {
    // The description points at the robot's own position and rotation, so moving the robot below
    // is enough to move the place from which the range is measured.
    const WmechPitDesc desc = {1, &robot->work->position, robot->work->rotation, 200.0f};
    Task* pit = WmechPitCreate(robot, &desc);
    ASSERT_NE(pit, nullptr);
    ASSERT_NE(pit->work->collision, nullptr);
    EXPECT_EQ(pit->work->collision->radius, 80.0f);
    // Each call also checks that the task's active flag and the target bit of its collision record
    // agree, so every use of this helper tests that the two change together.
    auto active = [&] {
        const bool flag = pit->work->flags & WmechPitActive;
        EXPECT_EQ(flag, (pit->work->collision->flags & ColliRecTarget) != 0);
        return flag;
    };
    EXPECT_TRUE(active());
    struct Step {
        float x;
        bool active;
    };
    // Beyond the range it leaves, at exactly the range nothing changes, within it comes back.
    const Step steps[] = {{250.0f, false}, {200.0f, false}, {150.0f, true}, {200.0f, true}, {200.5f, false}};
    for (const Step& s : steps) {
        // The factors 0.6 and 0.8 make the horizontal distance to the player at the origin equal
        // to s.x: 250 becomes (150, 30, 200). The height does not count; with it, a distance of
        // 200 would be about 202.2 and the fourth step would switch the point off.
        robot->work->position = {s.x * 0.6f, 30.0f, s.x * 0.8f};
        Frames(1);
        EXPECT_EQ(active(), s.active) << s.x;
    }
    robot->work->position = {0.0f, 30.0f, 10.0f};
    Frames(1);
    EXPECT_TRUE(active());
    WmechPitHit(pit);
    // The low two bits hold the attack and the next two the defence, so 0xC is attack 0 with
    // defence 3. After the reset the value 0x1 reads as attack 1 with defence 0.
    EXPECT_EQ(pit->work->collision->shapes[0].attack & 0xF, 0xC) << "attack 0, defence 3";
    Frames(3);
    EXPECT_FALSE(active()) << "inert wherever the robot is";
    EXPECT_GT(ColliListCount[2], 0) << "registered while hurt";
    WmechPitReset(pit);
    // The reset makes the point active at once, without a frame in between; the robot is still
    // only 10 away.
    EXPECT_TRUE(active());
    EXPECT_EQ(pit->work->collision->shapes[0].attack & 0xF, 0x1);
    EXPECT_EQ(pit->work->flags & WmechPitHurt, 0);

    const unsigned before = RuntimeDiagnosticCount();
    const WmechPitDesc bad = {3, &robot->work->position, robot->work->rotation, 200.0f};
    EXPECT_EQ(WmechPitCreate(robot, &bad), nullptr);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1);
}

// ---- Lock-on cursor ----

struct CursorTest : WmechTest {
    KwVector muzzle = {0.0f, 30.0f, 5.0f};
    // The parameters keep a pointer to the muzzle, which is why both are members of the fixture.
    // Index 1 of the two triples is the yaw range, 0x1400 to either side, or about 28.1 degrees.
    WmechCursorParams params = {40.0f, 32, {0, 0x1400, 0x1800}, {0, -0x1400, -0xC00}, &muzzle};
};

TEST_F(CursorTest, FollowsWithinReachAndStopsAtTheYawLimit) {
    robot->work->position = {0.0f, 30.0f, 0.0f};
    Task* cursor = WmechCursorCreate(&params, robot);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->work->position.y, 1.0f);
    EXPECT_NEAR(cursor->work->position.z, 40.0f, 1e-3f) << "idle: 40 ahead";
    cursor->work->mode = 1;
    // Within reach: 40 ahead along the turned yaw, pitch 0.
    player.position = {10.0f, 0.0f, 20.0f};
    Frames(200);
    const float yaw = std::atan2(10.0f, 20.0f);
    EXPECT_EQ(cursor->work->rotation[2], 0);
    EXPECT_NEAR(cursor->work->position.x, 40.0f * std::sin(yaw), 0.2f);
    EXPECT_NEAR(cursor->work->position.z, 40.0f * std::cos(yaw), 0.2f);
    // Far to the left: the yaw stops at its limit, the pitch tilts toward the player.
    player.position = {-300.0f, 0.0f, 10.0f};
    Frames(400);
    EXPECT_EQ(cursor->work->rotation[1], -0x1400);
    EXPECT_GT(cursor->work->rotation[2], 0);
    // Tilting shortens the horizontal reach: the 40 is first scaled by the cosine of the pitch and
    // then split by the yaw, so x falls short of the 18.9 that a level cursor would show at this
    // limit.
    EXPECT_NEAR(cursor->work->position.x, 40.0f * kwGetCosine(cursor->work->rotation[2]) * kwGetSine(-0x1400), 1e-3f);
    // Idle: back to 40 ahead.
    cursor->work->mode = 0;
    Frames(400);
    EXPECT_EQ(cursor->work->rotation[1], 0);
    EXPECT_NEAR(cursor->work->position.z, 40.0f, 1e-3f);
}

TEST_F(CursorTest, FiringLineHitsOnlyBelowTheMuzzle) {
    robot->work->position = {0.0f, 30.0f, 0.0f};
    Task* cursor = WmechCursorCreate(&params, robot);
    ASSERT_NE(cursor, nullptr);
    // On the line from the muzzle (0, 30, 5) to the floor point (0, 0, 40).
    struct Case {
        KwVector at;
        bool hit;
    };
    // The first point is the middle of the line, and the next two lie 4 and 20 to its side, which
    // brackets the width of the hit. The last is close to the muzzle but 1 above it, so its height
    // alone rules it out.
    const Case cases[] = {{{0.0f, 15.0f, 22.5f}, true}, {{4.0f, 15.0f, 22.5f}, true},
                          {{20.0f, 15.0f, 22.5f}, false}, {{0.0f, 31.0f, 4.0f}, false}};
    for (const Case& c : cases) {
        player.position = {c.at.x, c.at.y, c.at.z};
        // The hit bit has to be cleared for each case, or a hit from the case before would still
        // be seen.
        player.flags = 0;
        Frames(1);
        EXPECT_EQ((player.flags & 0x0004) != 0, c.hit) << c.at.x << " " << c.at.y;
    }
}

// ---- Gun turret ----

TEST_F(WmechTest, TurretKeepsAStepZeroAxisAndRestsAtItsBase) {
    KwObject node{};
    node.angles[0] = 0;
    node.angles[1] = 0x300;
    node.angles[2] = 0x100;
    const KwVector point = {0.0f, 20.0f, 0.0f};
    WmechGunRecord* gun = WmechGunCreate(&node, &point);
    ASSERT_NE(gun, nullptr);
    // Three triples, one value per axis in each: the steps, the upper limits and the lower limits.
    // Axis 2 thus moves by 0x100 between -0x2000 and 0x2000, so the request for 0x3000 below ends
    // at 0x2000.
    const std::int32_t limits[9] = {0, 0, 0x100, 0, 0x4000, 0x2000, 0, -0x4000, -0x2000};  // y steps 0
    WmechGunSetLimits(gun, limits);
    const KwVector target = {50.0f, 0.0f, 10.0f};
    for (int i = 0; i < 10; ++i) WmechGunAimAt(gun, &target, robot, 150.0f);
    EXPECT_EQ(node.angles[1], 0x300) << "an axis with step 0 never moves";
    EXPECT_GT(node.angles[2], 0x100);
    // Beyond the reach it levels toward 0.
    const KwVector far = {500.0f, 0.0f, 10.0f};
    for (int i = 0; i < 40; ++i) WmechGunAimAt(gun, &far, robot, 150.0f);
    EXPECT_EQ(node.angles[2], 0);
    const std::int32_t wild[3] = {0, 0x10, 0x3000};
    WmechGunAim(gun, wild);
    EXPECT_EQ(node.angles[2], 0x2000);
    // Stepping back: rest is reported at the base angles (not at 0).
    int rest = 0, steps = 0;
    // The angles the node had when the gun was created are its base, 0x300 and 0x100 here. The cap
    // of 100 ends the loop if rest is never reported.
    while (!rest && steps < 100) {
        rest = WmechGunStep(gun);
        ++steps;
    }
    EXPECT_EQ(rest, 1);
    EXPECT_EQ(node.angles[1], 0x300);
    EXPECT_EQ(node.angles[2], 0x100);
    WmechGunReset(gun);
    EXPECT_EQ(node.angles[1], 0x300);
    // The gun was created without a task to own it, so freeing the tasks would not release it.
    WmechGunFree(gun);
}

// ---- Jets ----

TEST_F(WmechTest, JetPuffsStartAtTheNozzleAndFadeByKind) {
    const KwVector nozzle = {0.0f, 10.0f, 0.0f};
    const KwVector down = {0.0f, -1.0f, 0.0f};
    struct Case {
        std::uint8_t kind;
        int removedIn;
    };
    for (const Case c : {Case{1, 5}, Case{2, 9}, Case{0, 9}}) {
        Task* puff = WmechJetCreate(robot, &nozzle, c.kind, &down);
        ASSERT_NE(puff, nullptr);
        EXPECT_EQ(puff->displayLate, WmechJetDisp);
        for (int update = 1; update <= c.removedIn; ++update) {
            EXPECT_NE(puff->exec, TaskFree) << int(c.kind) << " update " << update;
            // The update is called directly, so no level run removes the puff once its exec
            // becomes TaskFree. The test can still read its position then, and frees it by hand
            // afterwards.
            puff->exec(puff);
            if (update <= 2) {
                EXPECT_EQ(puff->work->position.y, 10.0f) << "on the nozzle for two frames";
            }
        }
        EXPECT_EQ(puff->exec, TaskFree) << int(c.kind);
        EXPECT_LT(puff->work->position.y, 10.0f);
        TaskFree(puff);
    }
    Task* orphan = WmechJetCreate(robot, &nozzle, 2, &down);
    ASSERT_NE(orphan, nullptr);
    TaskFree(robot);
    robot = nullptr;
    EXPECT_EQ(TaskLevelHeads[3], nullptr) << "the puff goes with its robot";
}

// ---- Missiles ----

struct MissileTest : WmechTest {
    KwVector tube = {0.0f, 20.0f, 0.0f};
    Task* Launch(const KwVector& target, float radius = 120.0f) {
        Task* m = WmechMissileCreate(robot, &tube, robot->work->rotation, radius);
        if (!m) return nullptr;
        // Two frames at the tube come before the launch, to show that an unlaunched missile stays
        // in place. Callers count their frames from the launch, not from the creation.
        Frames(2);
        EXPECT_EQ(m->work->position.y, 20.0f) << "hanging at the tube";
        WmechMissileLaunch(m, target.x, target.y, target.z, 0, 1.8f);
        return m;
    }
    int FramesUntilGone(Task* m, int limit) {
        for (int i = 1; i <= limit; ++i) {
            TaskRunLevel(3);
            // The missile is still readable in the frame in which its exec becomes TaskFree, so
            // callers may check where it ended. They must do so before the level runs again, since
            // that run removes it.
            if (m->exec == TaskFree) return i;
        }
        return -1;
    }
};

TEST_F(MissileTest, KicksForSixFramesThenCurvesFromTheKickedPoint) {
    Task* m = Launch({0.0f, 0.0f, 100.0f});
    ASSERT_NE(m, nullptr);
    TaskVector kicked{};
    for (int frame = 1; frame <= 6; ++frame) {
        TaskRunLevel(3);
        EXPECT_EQ(m->work->position.y, 20.0f) << frame;
        // The sixth kick frame already switches the mode, but the curve itself starts with the
        // seventh. By then the missile has moved 6 * 0.8 * 1.8 = 8.64 along each of x and z with
        // its height unchanged.
        EXPECT_EQ(m->work->subMode, frame < 6 ? 1 : 2) << frame;
        kicked = m->work->position;
    }
    // heading 0: kick along (-1, 0, 1) turned: x and z move, 1.44 a frame in each.
    EXPECT_NEAR(std::fabs(kicked.x), 6 * 0.8f * 1.8f, 1e-3f);
    EXPECT_EQ(CountLevel(3, "BossWmechMSmokeCExec"), 0);
    TaskRunLevel(3);
    EXPECT_FLOAT_EQ(m->work->position.x, kicked.x) << "the curve starts at the kicked point";
    EXPECT_FLOAT_EQ(m->work->position.z, kicked.z);
    EXPECT_EQ(CountLevel(3, "BossWmechMSmokeCExec"), 1);
    const int gone = FramesUntilGone(m, 200);
    EXPECT_GT(gone, 0) << "explodes on the floor";
    EXPECT_LE(m->work->position.y, 0.0f);
    // A smoke segment lives 20 frames.
    const int smoke = CountLevel(3, "BossWmechMSmokeCExec");
    EXPECT_GT(smoke, 0);
    Frames(21);
    EXPECT_EQ(CountLevel(3, "BossWmechMSmokeCExec"), 0);
}

TEST_F(MissileTest, ATargetInTheAirExplodesOutsideTheArena) {
    Task* m = Launch({0.0f, 60.0f, 100.0f});
    ASSERT_NE(m, nullptr);
    // The target lies inside the arena at 100 but 60 up, so the curve never meets the floor. The
    // missile flies on past the target until its horizontal distance from the centre exceeds 160.
    EXPECT_GT(FramesUntilGone(m, 400), 0);
    const float d = std::sqrt(m->work->position.x * m->work->position.x + m->work->position.z * m->work->position.z);
    EXPECT_GT(d, 160.0f);
    EXPECT_GT(m->work->position.y, 0.0f);
}

TEST_F(MissileTest, ATargetAtTheKickedPointEndsTheCurveAtOnce) {
    // heading 0: the kick runs along (-1.44, 0, 1.44) for six frames.
    const float k = 6 * 0.8f * 1.8f;
    // The curve would start at its own target, a path of length 0. The frames run to the first
    // curve step, where a division by that length would leave a position that is not finite.
    Task* m = Launch({-k, 20.0f, k});
    ASSERT_NE(m, nullptr);
    Frames(7);
    EXPECT_TRUE(std::isfinite(m->work->position.x));
    EXPECT_TRUE(std::isfinite(m->work->position.z));
    EXPECT_GT(FramesUntilGone(m, 400), 0) << "flies on and leaves the arena";
}

void TouchObjectExec(Task* task) { ColliRegister(task); }

TEST_F(MissileTest, AnObjectInTheWayExplodesIt) {
    Task* m = Launch({0.0f, 0.0f, 100.0f});
    ASSERT_NE(m, nullptr);
    Frames(3);
    Task* block = TaskCreateWithWork(3, "WmechTestBlock", TouchObjectExec, TaskWithWork);
    ASSERT_NE(block, nullptr);
    const CollisionShape ball = {0, ColliFormSphere, 0, 0x0C, 0, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    ASSERT_EQ(ColliInit(block, &ball, 1, 4), 1);
    int frames = 0;
    while (m->exec != TaskFree && frames < 10) {
        // The block is moved onto the missile before each run, so both register at nearly the same
        // place. ColliUpdate then finds the contact, and the missile can answer it only in a later
        // run, which is why a few frames are allowed.
        block->work->position = m->work->position;
        TaskRunLevel(3);
        ColliUpdate();
        ++frames;
    }
    EXPECT_EQ(m->exec, TaskFree);
    EXPECT_LT(frames, 4);
    // The missile was 3 frames into its kick when the block appeared and at most 3 more may pass,
    // so it is still at the height of the tube and the floor cannot be the cause.
    EXPECT_GT(m->work->position.y, 0.0f) << "not the floor";
}

// ---- Rotary gun ----

TEST_F(CursorTest, RotaryGunFiresEveryThirdFrameFromTurningBarrels) {
    robot->work->position = {0.0f, 30.0f, 0.0f};
    Task* cursor = WmechCursorCreate(&params, robot);
    ASSERT_NE(cursor, nullptr);
    const KwVector velocity = {0.0f, 0.0f, 0.0f};
    const WmechGunCtrlRecord record = {0, &muzzle, &cursor->work->position, &velocity};
    WmechGunCtrlCreate(cursor, &record);
    Task* controller = nullptr;
    // A search of its own, because CountChildren gives only a number. The children form a ring, so
    // the walk ends before it would return to the first one.
    for (Task* t = cursor->child;; t = t->next) {
        if (t->exec == WmechGunCtrlExec) controller = t;
        if (t->next == cursor->child) break;
    }
    ASSERT_NE(controller, nullptr);
    std::vector<int> shots;
    const KwVector before = muzzle;
    const TaskVector aim = cursor->work->position;
    for (int frame = 1; frame <= 9; ++frame) {
        // A rise in the number of bullets marks a shot. This holds for 9 frames because the first
        // bullet, fired in frame 3, is still in flight then and no removal can hide a new one.
        const int n = CountChildren(controller, WmechGunBulletExec);
        TaskRunLevel(3);
        if (CountChildren(controller, WmechGunBulletExec) > n) shots.push_back(frame);
    }
    EXPECT_EQ(shots, (std::vector<int>{3, 6, 9}));
    // The angle grows by 0x1000 a frame and wraps at 0x3000, so after 9 frames it is back at 0.
    EXPECT_EQ(cursor->work->rotation[0], 0x1000 * 9 % 0x3000) << "the barrels spin 0, 0x1000, 0x2000";
    EXPECT_EQ(muzzle.x, before.x) << "bullets keep their shifted points to themselves";
    EXPECT_EQ(cursor->work->position.x, aim.x);
    // A bullet reaches the floor after about 15 frames and is removed.
    Frames(20);
    const int live = CountChildren(controller, WmechGunBulletExec);
    // Over all 29 frames the gun fires 9 times, so finding at most 6 bullets shows that spent ones
    // are removed: a life of 15 frames at one shot in 3 leaves about 5.
    EXPECT_LE(live, 6);
    TaskFree(cursor);
    EXPECT_EQ(CountChildren(robot, WmechCursorExec), 0);
}

// ---- Roar ----

TEST_F(WmechTest, OneRoarRisesForFortyEightFramesAndFadesAfterTheRelease) {
    WmechLiftRoarCreate(robot);
    Task* roar = WmechLiftRoarTask;
    ASSERT_NE(roar, nullptr);
    Frames(47);
    EXPECT_LT(roar->work->rotation[0], 0);
    Frames(1);
    EXPECT_EQ(roar->work->rotation[0], 0);
    EXPECT_FLOAT_EQ(roar->work->scale.x, 0.0f);
    // A second call while a roar is running leaves it alone: the same task stays in place and the
    // robot gains no further child.
    WmechLiftRoarCreate(robot);
    EXPECT_EQ(WmechLiftRoarTask, roar) << "no second roar";
    EXPECT_EQ(CountChildren(robot, roar->exec), 1);
    WmechLiftRoarRelease();
    Frames(10);
    EXPECT_NEAR(roar->work->scale.x, 30.0f - 4.0f, 1e-3f);
    // 48 frames of rise and 10 after the release make 58, so this run ends at frame 239. The roar
    // gives up in frame 240, and the shared pointer is cleared when the task is removed one frame
    // later.
    Frames(240 - 58 - 1);
    EXPECT_NE(roar->exec, TaskFree);
    Frames(1);
    EXPECT_EQ(roar->exec, TaskFree);
    Frames(1);
    EXPECT_EQ(WmechLiftRoarTask, nullptr);
}

// ---- Camera helpers ----

TEST_F(WmechTest, LandingShakeGrowsWithTheDistance) {
    player.position = {0.0f, 0.0f, 0.0f};
    // A 3-4-5 triangle: the point is 500 away from the player at the origin, and the amplitude of
    // 2.5 is 0.005 of that.
    const KwVector point = {300.0f, 0.0f, 400.0f};
    // The camera block is global and the fixture does not reset it, so the test puts the old one
    // back.
    const CameraBlock saved = CameraBlocks[0];
    WmechLandingShake(&point);
    EXPECT_EQ(CameraBlocks[0].shakeMode, 1u);
    EXPECT_EQ(CameraBlocks[0].shakeTimer, 5);
    EXPECT_FLOAT_EQ(CameraBlocks[0].shakeAmplitude, 2.5f);
    CameraBlocks[0] = saved;
}

} // namespace

namespace {

// ---- Intro overlay ----

Task* OverlayPiece(Task* root, int index) {
    // Pieces come in the order of their creation: name, strip, sheet. The children form a ring, so
    // the index must be below their number; a larger one would wrap round to the first piece.
    Task* t = root->child;
    for (int i = 0; i < index && t; ++i) t = t->next;
    return t;
}

TEST_F(WmechTest, IntroOverlayTypesTheNameFadesTheStripAndScansTheSheet) {
    const KwVector screen = {100.0f, 100.0f, -2.0f};
    EXPECT_EQ(WmechIntroOverlayCreate(robot, 3, &screen), nullptr);
    Task* root = WmechIntroOverlayCreate(robot, 1, &screen);
    ASSERT_NE(root, nullptr);
    Task* name = OverlayPiece(root, 0);
    Task* strip = OverlayPiece(root, 1);
    Task* sheet = OverlayPiece(root, 2);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(name->work->position.y, 116.0f);
    EXPECT_EQ(strip->work->position.x, 92.0f);
    EXPECT_EQ(sheet->work->position.y, 155.0f);
    // Nothing moves while a mini event runs.
    MiniEventRunning = 1;
    // These ten frames do not count towards the life of the overlay; all the frame numbers below
    // start after them.
    Frames(10);
    MiniEventRunning = 0;
    EXPECT_EQ(name->work->subMode, 0);
    EXPECT_EQ(strip->work->scale.x, 0.0f);
    // "SCORCHEL": the first letter after a frame, then one every 4 frames.
    Frames(1);
    EXPECT_EQ(name->work->subMode, 1);
    // Seven more letters at 4 frames each bring the name to 8 in frame 29; the next 40 frames end
    // at frame 69.
    Frames(4 * 7);
    EXPECT_EQ(name->work->subMode, 8);
    Frames(40);
    EXPECT_EQ(name->work->subMode, 8) << "the end mark stops it";
    EXPECT_NEAR(strip->work->scale.x, 0.008f * 69.0f, 1e-4f);
    Frames(100);
    // By frame 169 the sum would be 0.008 * 169 = 1.352, so the fade is held at 1, which it
    // reaches in frame 125.
    EXPECT_EQ(strip->work->scale.x, 1.0f);
    // The sheet lives 335 frames (scan -78 to 256).
    Frames(335 - 169 - 1);
    EXPECT_NE(sheet->exec, TaskFree);
    Frames(1);
    EXPECT_EQ(sheet->exec, TaskFree);
    // Ending the intro frees the overlay with its pieces.
    TaskFree(root);
    EXPECT_EQ(robot->child, nullptr);
}

// ---- Camera framings ----

TEST_F(WmechTest, CameraFramingsSetTheBossPointGoals) {
    BossPointWork live{};
    // Tracking starts switched on so that the wide framing can be seen to clear it.
    live.record.trackPlayer = 1;
    BossPointWork* saved = CameraBossPointWork[0];
    CameraBossPointWork[0] = &live;
    WmechCamFrameWide();
    EXPECT_EQ(live.record.heightGoal, 100.0f);
    EXPECT_EQ(live.record.distanceGoal, 100.0f);
    EXPECT_FLOAT_EQ(live.record.approachGoal, 0.2f);
    EXPECT_EQ(live.record.trackPlayer, 0u);
    WmechCamFrameNormal();
    EXPECT_EQ(live.record.heightGoal, 15.0f);
    EXPECT_EQ(live.record.distanceGoal, 30.0f);
    EXPECT_FLOAT_EQ(live.record.approachGoal, 0.5f);
    CameraBossPointWork[0] = saved;
}

} // namespace
