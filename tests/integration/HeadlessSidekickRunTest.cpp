// The real game, headless, plays the sample stage as a demo with the flying
// sidekick chosen as the first player and put on foot: he jumps and, with a
// second press in the air, flies; held, he hovers; let go, he sinks and lands;
// running at the stage's bottom crate he swings his tails and breaks it; run
// into the course's hard wall he bumps back with the crash stars. At the start
// of each leg the test sets him where the leg begins and notes what it saw.
#include <gtest/gtest.h>

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/figure/pello/Pello.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace headlesssidekick {

enum LegId { JumpAndFly, Hover, Sink, Tail, Wall, LegCount };

struct Leg {
    int frames;
    KwVector start;   // x 1e9: go on from where the last leg left him
    float speed;      // forward speed he is given
    float strength;   // the stick toward +x
    std::uint32_t held;
    int pressAt[2];   // frames on which the buttons are pressed (-1: none)
    int holdFrom;     // the frame from which they stay held (-1: never)
};

constexpr float WallLane = (testland::HardWallZ0 + testland::HardWallZ1) * 0.5f;

const Leg Legs[LegCount] = {
    {16, {-100, 0, 30}, 0.0f, 0.0f, PadA, {1, 10}, 10},
    {40, {1e9f, 0, 0}, 0.0f, 0.0f, PadA, {-1, -1}, 0},
    {300, {1e9f, 0, 0}, 0.0f, 0.0f, 0, {-1, -1}, -1},
    {60, {1e9f, 0, 0}, 0.0f, 1.0f, PadB, {3, -1}, -1},
    {12, {testland::HardWallX - 8, 0, WallLane}, 4.5f, 1.0f, 0, {-1, -1}, -1},
};

struct Seen {
    int characterId = -1;
    std::set<int> actions;
    float lowest = 1e9f, highest = -1e9f;
    float hoverStartY = 0.0f, hoverEndY = 0.0f;
    bool groundedAtEnd = false;
    bool crateBroken = false;
    int crashStars = 0;
};

int CountTasksNamed(const char* name) {
    int count = 0;
    for (int level = 0; level < 6; ++level)
        for (Task* t = TaskLevelHeads[level]; t; t = t->next == TaskLevelHeads[level] ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, name) == 0) ++count;
    return count;
}

struct SidekickRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline Task* crate = nullptr;
    static inline bool crateGone = false;  // its task ended (it broke): the pointer is not read again

    static Task* LowestCrate() {
        Task* lowest = nullptr;
        for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next)
            if (t->exec == ContWoodExec && (!lowest || t->work->position.y < lowest->work->position.y)) lowest = t;
        return lowest;
    }
    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        cw->actionIcon = 0;
        KwVector at = l.start;
        if (leg == Tail) {
            crate = LowestCrate();
            crateGone = false;
            if (!crate) return;
            at = {crate->work->position.x - 14.0f, crate->work->position.y, crate->work->position.z};
        } else if (at.x > 1e8f) {
            return;
        }
        w->position = {at.x, at.y, at.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        w->mode = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {l.speed, 0, 0};
        v->velocity = {l.speed, 0, 0};
        if (l.speed > 0.0f) w->mode = 1;
    }
    // On the action stages the chosen sidekick plays his walker; the run puts
    // him on foot in the first slot, as the garden's swap does.
    static void OnFoot() {
        if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
        SetPlayer1Character(2);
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
            s.lowest = std::min(s.lowest, w->position.y);
            s.highest = std::max(s.highest, w->position.y);
            if (legFrame == 0) s.hoverStartY = w->position.y;
            s.hoverEndY = w->position.y;
            s.groundedAtEnd = (w->flags & PlayerStatusGround) != 0;
            if (crate && !crateGone) {
                bool live = false;
                for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next)
                    live = live || t == crate;
                crateGone = !live;
                if (crateGone || crate->work->subMode != 0) s.crateBroken = true;
            }
            s.crashStars = std::max(s.crashStars, CountTasksNamed("CrashStar"));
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
            const bool press = i == l.pressAt[0] || i == l.pressAt[1];
            if (press || (l.holdFrom >= 0 && i >= l.holdFrom)) r.held[0] = l.held;
            if (press) r.pressed[0] = l.held;
            records.push_back(r);
        }
    for (int i = 0; i < 200; ++i) records.push_back({});
    return records;
}

class HeadlessSidekickRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        // As the program's start: the sidekick after the player core, the effects' hooks.
        PelloConnect();
        ObjectFrameworkConnect();
        ObjectPhysicsConnect();
        for (Seen& s : SidekickRun::seen) s = {};
        SidekickRun::leg = -1;
        SidekickRun::legFrame = 0;
        SidekickRun::crate = nullptr;
        SidekickRun::crateGone = false;
        samplestage::Stage::rings = true;
        samplestage::Stage::everyFrame = SidekickRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageSubsystems.objectsStageStart = nullptr;
        StageSubsystems.objectsStageEnd = nullptr;
        StageHooks = {};
    }
};

TEST_F(HeadlessSidekickRun, HeFliesHoversSinksLandsBreaksACrateAndBumpsAWall) {
    WriteDemo(DemoScript());
    for (const char* file : {"PELLOMDL.PRS", "PELLOMTN.PRS", "PELLOTEX.PRS", "zanki_rusko.GVR", "set0002_s.bin",
                             "set0002_u.bin", "MINIMAL_USA.PRS", "MINIMAL_CHIT.PRS"})
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / file,
                                   dir.path() / "resource" / "gd_PC" / file);
    ASSERT_TRUE(Play([] { return SidekickRun::leg >= LegCount; }, 3000, {}, 2));
    ASSERT_GE(SidekickRun::leg, LegCount) << "the stage ran every leg";
    const Seen* s = SidekickRun::seen;
    EXPECT_EQ(s[JumpAndFly].characterId, 2) << "the sidekick on foot plays the first player";
    EXPECT_TRUE(s[JumpAndFly].actions.count(6)) << "jumps";
    EXPECT_TRUE(s[JumpAndFly].actions.count(59)) << "flies on the second press";
    EXPECT_EQ(s[Hover].actions, std::set<int>{59}) << "hovers while jump is held";
    EXPECT_GT(s[Hover].hoverEndY, s[Hover].hoverStartY - 1.0f) << "held, he does not sink";
    EXPECT_TRUE(s[Sink].actions.count(59));
    EXPECT_LT(s[Sink].lowest, s[Sink].hoverStartY - 5.0f) << "let go, he sinks";
    EXPECT_TRUE(s[Sink].groundedAtEnd) << "and lands; actions " << ::testing::PrintToString(s[Sink].actions);
    ASSERT_NE(SidekickRun::crate, nullptr) << "the stage placed its crates";
    EXPECT_TRUE(s[Tail].actions.count(60)) << "swings his tails; actions " << ::testing::PrintToString(s[Tail].actions);
    EXPECT_TRUE(s[Tail].crateBroken) << "and breaks the crate";
    EXPECT_TRUE(s[Wall].actions.count(16)) << "bumps the wall; actions " << ::testing::PrintToString(s[Wall].actions);
    EXPECT_GT(s[Wall].crashStars, 0) << "with the crash stars";
}

} // namespace headlesssidekick
