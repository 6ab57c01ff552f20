// The real game, headless, plays the sample stage as a demo whose records
// script the first player's stick: the bare player (the stage flow's
// character) runs the course of the sample data library's test land and rides
// the stage's moving platform. At every update the test sets the player at the
// start of each leg, as a restart would, and notes what the player did.
#include <gtest/gtest.h>

#include "src/FrontEndInternal.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesscourse {

using namespace testland;

// One leg of the run: where the player is set, its speed, and the stick.
struct Leg {
    const char* what;
    int frames;
    KwVector start;
    Angle heading;
    float speed;      // forward speed it is given (0: standing)
    Angle stick;
    float strength;
};

constexpr float Lane(float z0, float z1) { return (z0 + z1) * 0.5f; }

const Leg Legs[] = {
    {"top speed", 200, {-195, 0, -120}, 0, 0.0f, 0, 1.0f},
    {"turn", 24, {}, 0, -1.0f, 0x4000, 1.0f},
    {"brake", 110, {}, 0, -1.0f, 0, 0.0f},
    {"climb", 230, {CourseX0 + 5, 0, Lane(Slope30Z0, Slope30Z1)}, 0, 0.0f, 0, 1.0f},
    {"slide", 120, {SlopeX0 + 15, 15 * 1.7320508f, Lane(Slope60Z0, Slope60Z1)}, 0, 0.0f, 0, 0.0f},
    {"wall head-on", 10, {HardWallX - 12, 0, Lane(HardWallZ0, HardWallZ1)}, 0, 3.8f, 0, 1.0f},
    {"wall at an angle", 12, {HardWallX - 12, 0, HardWallZ0 + 5}, 0x1800, 3.8f, 0x1800, 1.0f},
    {"ledge", 150, {DropX - 8, 0, Lane(DeepDropZ0, DeepDropZ1)}, 0, 0.0f, 0, 0.5f},
    // The edge catches the runner; the stick held through the teeter steps off.
    {"fall", 150, {DropX - 8, 0, Lane(DeepDropZ0, DeepDropZ1)}, 0, 0.0f, 0, 1.0f},
    {"ride", 80, {0, 30, -300}, 0, 0.0f, 0, 0.0f},
};
constexpr int LegCount = sizeof Legs / sizeof Legs[0];

// What each leg saw, by leg.
struct Seen {
    float topSpeed = 0.0f;
    float lastSpeed = 0.0f;
    float highest = -1e9f;
    float lowest = 1e9f;
    KwVector end{};
    Angle heading = 0;
    bool codeTwo = false;
    bool steppedBack = false;
    bool airborne = false;
    bool grounded = false;
    Task* groundObject = nullptr;
};

struct CourseRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline float lastX = 0.0f;

    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = l.heading;
        v->angles[1] = l.heading;
        w->flags = PlayerStatusGround;
        cw->moveStatus = PlayerStatusGround;
        cw->groundNormal = {0.0f, 1.0f, 0.0f};
        cw->slopeCos = 1.0f;
        cw->localVelocity = {l.speed, 0.0f, 0.0f};
        KwVector world = cw->localVelocity;
        CalcVectorLocalToWorld(w, &world);
        v->velocity = world;
        if (l.what == std::string("ride")) {
            // Onto the platform, wherever it has got to.
            const KwVector& at = samplestage::MovingPlatform::node.position;
            w->position = {at.x, at.y, at.z};
        }
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.topSpeed = std::max(s.topSpeed, cw->localVelocity.x);
            s.lastSpeed = cw->localVelocity.x;
            s.highest = std::max(s.highest, w->position.y);
            s.lowest = std::min(s.lowest, w->position.y);
            s.end = {w->position.x, w->position.y, w->position.z};
            s.heading = w->rotation[1] & 0xFFFF;
            s.codeTwo = s.codeTwo || cw->familyWord == 2;
            s.steppedBack = s.steppedBack || (w->position.x < lastX && w->position.y > -1.0f && legFrame > 1);
            s.airborne = s.airborne || !(w->flags & PlayerStatusGround);
            s.grounded = (w->flags & PlayerStatusGround) != 0;
            s.groundObject = cw->groundObject;
        }
        lastX = w->position.x;
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) {
            if (Legs[leg].speed >= 0.0f) Place(Legs[leg]);
            lastX = w->position.x;
        }
    }
};

// The demo: each leg's stick, shifted by the stage's own frames of set-up.
std::vector<DemoRecord> DemoScript() {
    std::vector<DemoRecord> records;
    for (int lead = 0; lead < 2; ++lead) records.push_back({});
    for (const Leg& l : Legs)
        for (int i = 0; i < l.frames; ++i) {
            DemoRecord r = {};
            r.angle1 = static_cast<std::uint32_t>(l.stick);
            r.strength1 = l.strength;
            records.push_back(r);
        }
    for (int i = 0; i < 200; ++i) records.push_back({});
    return records;
}

class HeadlessCourseRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        LeadIsBarePlayer();
        for (Seen& s : CourseRun::seen) s = {};
        CourseRun::leg = -1;
        CourseRun::legFrame = 0;
        samplestage::Stage::platform = true;
        samplestage::Stage::everyFrame = CourseRun::Frame;
    }
};

TEST_F(HeadlessCourseRun, TheBarePlayerRunsTheCourseUnderAScriptedStick) {
    WriteDemo(DemoScript());
    ASSERT_TRUE(Play([] { return CourseRun::leg >= LegCount; }, 3000));
    ASSERT_GE(CourseRun::leg, LegCount) << "the stage ran every leg";

    const PlayerPhysics& ph = PlayerPhysicsTable[0];
    const Seen* s = CourseRun::seen;
    EXPECT_GE(s[0].topSpeed, ph.topSpeed) << Legs[0].what;
    EXPECT_NEAR(static_cast<std::int16_t>(s[1].heading - 0x4000), 0, 0x400) << Legs[1].what;
    EXPECT_EQ(s[2].lastSpeed, 0.0f) << Legs[2].what;
    EXPECT_GE(s[3].highest, 100.0f * 0.57735f - 0.1f) << Legs[3].what;
    EXPECT_LT(s[4].end.x, SlopeX0) << Legs[4].what;
    EXPECT_NEAR(s[4].end.y, 0.0f, 0.5f) << Legs[4].what;
    EXPECT_TRUE(s[5].codeTwo) << Legs[5].what;
    EXPECT_LT(s[5].end.x, HardWallX) << Legs[5].what;
    EXPECT_FALSE(s[6].codeTwo) << Legs[6].what;
    EXPECT_GT(s[6].end.z, HardWallZ0 + 20.0f) << Legs[6].what;
    EXPECT_TRUE(s[7].steppedBack) << Legs[7].what;
    EXPECT_TRUE(s[8].airborne) << Legs[8].what;
    EXPECT_NEAR(s[8].end.y, -100.0f, 0.05f) << Legs[8].what;
    EXPECT_TRUE(s[8].grounded) << Legs[8].what;
    EXPECT_TRUE(s[9].grounded) << Legs[9].what;
    EXPECT_NE(s[9].groundObject, nullptr) << Legs[9].what;
    EXPECT_NEAR(s[9].end.y, 30.0f, 0.05f) << Legs[9].what;
}

} // namespace headlesscourse
