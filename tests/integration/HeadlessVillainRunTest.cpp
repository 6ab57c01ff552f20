// The real game, headless, plays the sample stage as a demo with the villain
// chosen as the first player and put on foot: he runs, punches standing, kicks running,
// picks up the stage's holdable and throws it on the move, and crashes
// head-on into the course's hard wall at a dash. At the start of each leg the
// test sets him where the leg begins and notes what it saw.
#include <gtest/gtest.h>

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/Object.h"
#include "src/figure/vorbex/Vorbex.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tools/land/TestLandCourse.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <set>
#include <vector>

namespace headlessvillain {

using samplestage::PlayerProps;

enum LegId { Running, Punch, Kick, PickUp, Throw, Crash, LegCount };

struct Leg {
    int frames;
    KwVector start;
    float strength;  // the stick toward +x
    int pressAt;     // the frame of the leg the action button is pressed on (-1: never)
};

const Leg Legs[LegCount] = {
    {60, {-150, 0, 0}, 1.0f, -1},
    {60, {-100, 0, 30}, 0.0f, 5},
    {90, {-150, 0, 60}, 1.0f, 45},
    {80, {-100, 0, -60}, 0.0f, 20},
    {80, {-100, 0, -60}, 1.0f, 50},
    // Just short of the hard wall, coming in at a dash (his own run tops out
    // well below the speed at which a wall stops a runner head-on).
    {40, {testland::HardWallX - 12.0f, 0, (testland::HardWallZ0 + testland::HardWallZ1) * 0.5f}, 1.0f, -1},
};
constexpr float CrashSpeed = 6.0f;

struct Seen {
    int characterId = -1;
    std::set<int> actions;
    std::set<int> rows;
    bool holdingAtEnd = false;
    float objectSpeed = 0.0f;
    float speedAtCrash = 0.0f;  // his forward speed in the first update of the crash
    int crashRow = -1;
};

struct VillainRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;

    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerProps::attacker->work->position = {0, -5000, 0};
        // A fresh window, as a restart leaves it: the button takes the first queued icon.
        cw->actionIcon = 0;
        if (leg == Throw) return;  // goes on holding where the pick-up left him
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
        if (leg == Crash) {
            cw->localVelocity = {CrashSpeed, 0, 0};
            PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {CrashSpeed, 0, 0};
        }
        // Touching the box's side, straight ahead: his body is 2.7 round.
        if (leg == PickUp) PlayerProps::holdable->work->position = {l.start.x + 2.7f + 1.9f, 0, l.start.z};
    }
    // On the action stages the chosen villain plays his walker; the run puts
    // him back on foot in the first slot, as the garden's swap does.
    static void OnFoot() {
        if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
        SetPlayer1Character(3);
        PlayerCharactersLoad();
    }
    static void Frame() {
        if (leg < 0 && legFrame == 0) OnFoot();
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.characterId = cw->characterId;
            s.actions.insert(w->mode);
            s.rows.insert(cw->motion.requestedRow);
            s.holdingAtEnd = (w->flags & PlayerStatusHolding) != 0;
            if (w->mode == 16 && s.crashRow < 0) {
                s.crashRow = cw->motion.requestedRow;
                s.speedAtCrash = cw->localVelocity.x;
            }
            if (Task* box = PlayerProps::holdable; box && box->velocityWork)
                s.objectSpeed = std::max(s.objectSpeed, VecLength(PlayerVelocityOf(box->velocityWork)->velocity));
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; }))
            Place(Legs[leg]);
    }
};

std::vector<DemoRecord> DemoScript() {
    std::vector<DemoRecord> records;
    for (int lead = 0; lead < 2; ++lead) records.push_back({});
    for (const Leg& l : Legs)
        for (int i = 0; i < l.frames; ++i) {
            DemoRecord r = {};
            r.strength1 = l.strength;
            if (i == l.pressAt) r.held[0] = r.pressed[0] = PadB;
            records.push_back(r);
        }
    for (int i = 0; i < 200; ++i) records.push_back({});
    return records;
}

class HeadlessVillainRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        VorbexConnect();  // as the program's start registers him after the player core
        for (Seen& s : VillainRun::seen) s = {};
        VillainRun::leg = -1;
        VillainRun::legFrame = 0;
        samplestage::Stage::props = true;
        samplestage::Stage::everyFrame = VillainRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessVillainRun, TheVillainRunsPunchesKicksAndThrows) {
    WriteDemo(DemoScript());
    // His files, from the sample tree.
    for (const char* file : {"VORBMDL.PRS", "VORBMTN.PRS", "VORBTEX.PRS"})
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / file,
                                   dir.path() / "resource" / "gd_PC" / file);
    ASSERT_TRUE(Play([] { return VillainRun::leg >= LegCount; }, 3000, {}, 3));
    ASSERT_GE(VillainRun::leg, LegCount) << "the stage ran every leg";
    const Seen* s = VillainRun::seen;
    EXPECT_EQ(s[Running].characterId, 3) << "the villain on foot plays the first player";
    EXPECT_TRUE(s[Running].actions.count(1)) << "runs";
    EXPECT_TRUE(s[Punch].actions.count(60));
    EXPECT_TRUE(s[Punch].rows.count(162)) << "punches standing";
    EXPECT_TRUE(s[Kick].actions.count(60));
    EXPECT_TRUE(s[Kick].rows.count(163)) << "kicks running";
    EXPECT_TRUE(s[PickUp].holdingAtEnd) << "picks the box up; actions " << ::testing::PrintToString(s[PickUp].actions)
                                        << " rows " << ::testing::PrintToString(s[PickUp].rows);
    EXPECT_TRUE(s[Throw].actions.count(26)) << "throws on the move";
    EXPECT_FALSE(s[Throw].holdingAtEnd);
    EXPECT_GT(s[Throw].objectSpeed, 1.0f) << "the box flies off";
    EXPECT_TRUE(s[Crash].actions.count(16)) << "crashes into the wall; actions "
                                            << ::testing::PrintToString(s[Crash].actions);
    EXPECT_FALSE(s[Crash].actions.count(14)) << "a wall is not pushed";
    EXPECT_EQ(s[Crash].crashRow, 24);
    EXPECT_LT(s[Crash].speedAtCrash, 0.0f) << "bounced back off the wall";
    EXPECT_GT(s[Crash].speedAtCrash, -0.3f * CrashSpeed - 0.01f) << "at no more than 0.3 of his speed";
}

} // namespace headlessvillain
