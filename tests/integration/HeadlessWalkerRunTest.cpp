// The real game, headless, plays the sample stage as a demo with the villain's
// walker, the records scripting the first player's pad: it walks, jumps and
// hovers, fires its gun, locks onto the stage's test enemies one after the
// other while the action button is held, and on the release sends its shots,
// nearest first, which grow into blasts and earn the lock-on bonus. At the
// start of each leg the test puts the walker at its spot, as a restart would.
#include <gtest/gtest.h>

#include "src/OBJECT/CharacterEffects.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlesswalker {

using samplestage::WalkerTargets;

enum LegId { Walk, JumpHover, LockOn, LegCount };

struct Leg {
    const char* what;
    int frames;
    KwVector start;
};

const Leg Legs[LegCount] = {
    {"walk", 60, {-180, 0, -120}},
    {"jump and hover", 90, {-100, 0, -120}},
    {"lock on and release", 220, {-100, 0, -120}},
};

// What the run saw.
struct Seen {
    std::set<int> actions[LegCount];
    float walked = 0.0f;
    float hoverTop = 0.0f;
    std::vector<int> lockFrames;   // frames of the lock leg a lock was added on
    std::vector<Task*> launched;   // targets in the order their shots left
    bool blast = false;
    bool bonus = false;
    int bullets = 0;
};

Task* FindTask(int level, const char* name) {
    Task* const head = TaskLevelHeads[level];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name) return t;
    return nullptr;
}

struct WalkerRun {
    static inline Seen seen;
    static inline odytest::DemoLegs legs;
    static inline int locked = 0;
    static inline std::vector<Task*> markers;

    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        auto* ww = static_cast<WalkerWork*>(PlayerCharacterWorks[0]);
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        ww->localVelocity = {0, 0, 0};
        if (legs.leg != LockOn) return;
        // The enemies straight ahead at the height of the aim; the box off to the side.
        const float aimY = l.start.y + 16.0f;  // the sample walker's sight stands 16 above its feet
        const float ahead[WalkerTargets::count] = {140.0f, 60.0f, 100.0f};
        for (int i = 0; i < WalkerTargets::count; ++i)
            WalkerTargets::enemies[i]->work->position = {l.start.x + ahead[i], aimY, l.start.z + 4.0f * (i - 1)};
        WalkerTargets::box->work->position = {l.start.x + 80.0f, aimY, l.start.z + 150.0f};
        // The stage grants the exploding shots for this leg.
        ww->upgradeBits |= WalkerVorbexBlast;
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        auto* ww = static_cast<WalkerWork*>(PlayerCharacterWorks[0]);
        if (!w || !ww) return;
        const int leg = legs.leg, legFrame = legs.frame;
        if (leg >= 0 && leg < LegCount) {
            seen.actions[leg].insert(w->mode);
            if (leg == Walk) seen.walked = w->position.x - Legs[Walk].start.x;
            if (leg == JumpHover && w->mode == 60) seen.hoverTop = std::max(seen.hoverTop, w->position.y);
            if (leg == LockOn) {
                if (ww->lockedCount > locked) {
                    seen.lockFrames.push_back(legFrame);
                    markers.push_back(ww->markerList);
                    for (Task* t = ww->markerList; t; t = WalkerMarkerOf(t)->next) markers.back() = t;
                }
                locked = ww->lockedCount;
                for (Task*& m : markers) {
                    if (!m || m->exec != WalkerHomingShotExec) continue;
                    seen.launched.push_back(WalkerMarkerOf(m)->target);
                    m = nullptr;
                }
                for (Task* c = PlayerTasks[0]->child; c; c = c->next == PlayerTasks[0]->child ? nullptr : c->next)
                    if (c->exec == WalkerBlastExec) seen.blast = true;
                if (FindTask(3, "DispTechniqueScore")) seen.bonus = true;
                seen.bullets = WalkerEffectStandInLog.bullets;
            }
        }
        if (legs.Advance(LegCount, [](int l) { return Legs[l].frames; })) Place(Legs[legs.leg]);
    }
};

// The demo: each leg's stick and buttons, after two records of lead.
std::vector<DemoRecord> DemoScript() {
    std::vector<DemoRecord> records(2);
    auto add = [&records](int frames, auto fill) {
        for (int i = 0; i < frames; ++i) {
            DemoRecord r = {};
            fill(i, r);
            records.push_back(r);
        }
    };
    add(Legs[Walk].frames, [](int, DemoRecord& r) { r.strength1 = 1.0f; });
    add(Legs[JumpHover].frames, [](int i, DemoRecord& r) {
        if (i >= 5 && i < 70) r.held[0] = PadA;
        if (i == 5 || i == 12) r.pressed[0] = PadA;
    });
    add(Legs[LockOn].frames, [](int i, DemoRecord& r) {
        if (i >= 5 && i < 45) r.held[0] = PadB;
        if (i == 5) r.pressed[0] = PadB;
    });
    for (int i = 0; i < 200; ++i) records.push_back({});
    return records;
}

class HeadlessWalkerRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        VWalkerConnect();  // as the program's start
        WalkerRun::seen = {};
        WalkerRun::legs = {};
        WalkerRun::locked = 0;
        WalkerRun::markers.clear();
        WalkerEffectStandInLog = {};
        samplestage::Stage::walkerTargets = true;
        samplestage::Stage::everyFrame = WalkerRun::Frame;
    }
};

TEST_F(HeadlessWalkerRun, WalksHoversLocksOnAndReleasesItsShots) {
    WriteDemo(DemoScript());
    // The walkers' files of the sample tree, beside the demo.
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.find("WALK") != std::string::npos || name == "PLCOMMTN.PRS")
            std::filesystem::create_symlink(entry.path(), dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return WalkerRun::legs.Done(LegCount); }, 2000, {}, 7));
    const Seen& s = WalkerRun::seen;
    EXPECT_TRUE(s.actions[Walk].count(1)) << "walks";
    EXPECT_GT(s.walked, 20.0f);
    EXPECT_TRUE(s.actions[JumpHover].count(6)) << "jumps";
    EXPECT_TRUE(s.actions[JumpHover].count(60)) << "hovers";
    EXPECT_GT(s.hoverTop, 5.0f);
    EXPECT_GE(s.bullets, 1) << "the press fires the gun";
    ASSERT_EQ(s.lockFrames.size(), 3u) << "locks onto the three enemies";
    EXPECT_EQ(s.lockFrames[1] - s.lockFrames[0], 8) << "a lock, then seven updates of pause";
    EXPECT_EQ(s.lockFrames[2] - s.lockFrames[1], 8);
    ASSERT_EQ(s.launched.size(), 3u);
    EXPECT_EQ(s.launched[0], WalkerTargets::enemies[1]) << "nearest first";
    EXPECT_EQ(s.launched[1], WalkerTargets::enemies[2]);
    EXPECT_EQ(s.launched[2], WalkerTargets::enemies[0]);
    EXPECT_TRUE(s.blast) << "the shots grow into blasts";
    EXPECT_TRUE(s.bonus) << "three locks earn the bonus";
}

} // namespace headlesswalker
