// The real game, headless, plays the sample stage as a demo with the treasure
// hunter: the scripted pad runs it toward the hunt's first target and jumps.
// The hunt's candidates are small piece tasks that register through the
// hunt's interface as the stage's pieces will; the test notes the beep
// interval the manager's bands give at each frame of the run.
#include <gtest/gtest.h>

#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/HuntPieces.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace headlesshunter {

using samplestage::PlayerProps;

enum LegId { RunLeg, Jump, LegCount };

struct Leg {
    const char* what;
    int frames;
    KwVector start;
    float strength;  // the stick toward +x
    int jumpAt;      // frame of the leg the jump button is pressed on (-1: never)
    int actionAt;    // the same for the action button
};

const Leg Legs[LegCount] = {
    {"run", 100, {-100, 0, -60}, 1.0f, -1, -1},
    {"jump", 60, {-100, 0, -60}, 0.0f, 2, -1},
};
// The first target's place: ahead of the run, out of beep range at its start.
constexpr KwVector Target = {250.0f, 0.0f, -60.0f};

struct Seen {
    std::set<int> actions;
    std::vector<int> beepMasks;  // the beep interval mask at each frame (-1: silent)
    float topY = -1e9f;
};

struct HunterRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline bool offered = false;
    static inline int chosenState = -1;
    static inline HuntTarget chosen[3] = {};

    // The stage's pieces: tasks that register through the hunt's interface.
    static void Offer() {
        HuntManagerWork* h = CurrentHunt;
        if (!h || offered || h->state != 1) return;
        odytest::HuntPieceCreate(1, 0, Target.x, Target.y, Target.z);
        for (int i = 0; i < 4; ++i) {
            odytest::HuntPieceCreate(0, static_cast<std::uint8_t>(i), -600.0f + 100 * i, 0, 400);
            odytest::HuntPieceCreate(4, static_cast<std::uint8_t>(i), 300.0f * i, 0, -700);
        }
        offered = true;
    }
    // The placement is complete once the pieces have registered.
    static void PlacementDone() {
        HuntManagerWork* h = CurrentHunt;
        if (h && offered && h->state == 1 && h->counts[HuntThirdList] == 4) SetFirstPassDone = 1;
    }
    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
        cw->groundNormal = {0, 1, 0};
        PlayerProps::attacker->work->position = {0, -5000, 0};
        PlayerProps::holdable->work->position = {0, -5000, 0};
    }
    static void Frame() {
        PlacementDone();
        Offer();
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (CurrentHunt && CurrentHunt->state == 4 && chosenState < 0) {
            chosenState = 4;
            for (int i = 0; i < 3; ++i) chosen[i] = CurrentHunt->targets[i];
        }
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.actions.insert(w->mode);
            s.topY = std::max(s.topY, w->position.y);
            const float dx = w->position.x - Target.x, dz = w->position.z - Target.z;
            s.beepMasks.push_back(HuntBeepMask(std::sqrt(dx * dx + dz * dz)));
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; }))
            Place(Legs[leg]);
    }
};

std::vector<DemoRecord> DemoScript() {
    return odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        r.strength1 = l.strength;
        if (i == l.jumpAt) r.held[0] = r.pressed[0] = PadA;
        if (i == l.actionAt) r.held[0] = r.pressed[0] = PadB;
        return r;
    });
}

class HeadlessHunterRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GrumbolConnect();
        for (Seen& s : HunterRun::seen) s = {};
        HunterRun::leg = -1;
        HunterRun::legFrame = 0;
        HunterRun::offered = false;
        HunterRun::chosenState = -1;
        samplestage::Stage::props = true;
        samplestage::Stage::everyFrame = HunterRun::Frame;
    }
};

TEST_F(HeadlessHunterRun, TheHunterRunsAndJumpsWhileTheHuntBeepsNearer) {
    WriteDemo(DemoScript());
    // The hunter's files, which the stage's character load reads.
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const char* name : {"GRUMBMDL.PRS", "GRUMBTEX.PRS", "GRUMBMTN.PRS", "G_EFFTEX.PRS", "GGAMETEX.PRS"})
        std::filesystem::copy_file(from / name, dir.path() / "resource" / "gd_PC" / name);
    ASSERT_TRUE(Play([] { return HunterRun::leg >= LegCount; }, 3000, {}, 4));
    ASSERT_GE(HunterRun::leg, LegCount) << "the stage ran every leg";
    EXPECT_EQ(CurrentHunt, nullptr) << "the manager ends with the stage";

    // The three targets came from the offered lists: the first the only first
    // piece, the others from the far halves.
    ASSERT_EQ(HunterRun::chosenState, 4);
    EXPECT_EQ(HunterRun::chosen[0].kind, 1);
    EXPECT_EQ(HunterRun::chosen[1].kind, 0);
    EXPECT_EQ(HunterRun::chosen[2].kind, 4);

    const Seen* s = HunterRun::seen;
    EXPECT_TRUE(s[RunLeg].actions.count(1)) << "runs";
    // Nearer and nearer: the interval shortens and never grows back.
    const std::vector<int>& masks = s[RunLeg].beepMasks;
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ(masks.front(), 63);
    EXPECT_LE(masks.back(), 31);
    for (std::size_t i = 1; i < masks.size(); ++i) {
        if (masks[i] >= 0 && masks[i - 1] >= 0) {
            EXPECT_LE(masks[i], masks[i - 1]) << "frame " << i;
        }
    }
    EXPECT_TRUE(s[Jump].actions.count(6)) << "jumps";
    EXPECT_GT(s[Jump].topY, Legs[Jump].start.y + 5.0f);
}

} // namespace headlesshunter
