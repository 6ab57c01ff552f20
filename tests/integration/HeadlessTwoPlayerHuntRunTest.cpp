// The real game, headless, plays the sample stage's treasure hunt as a
// two-player bout in split screen: the hunter against the rival hunter, both
// loaded by the stage's own character loads with their two-player variants.
// Rings fill each one's special, which the action button (each on his own
// pad) sets off, and the hunter mashes the rival's flash away; then he runs
// down the lane through the pieces, and his second find wins the bout.
#include <gtest/gtest.h>

#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <filesystem>
#include <set>
#include <string>

namespace headlesstwoplayerhunt {

enum LegId { HunterSpecialLeg, RivalSpecialLeg, RunLeg, LegCount };

struct Leg {
    const char* what;
    int frames;
    int player;      // whose rings fill and whose pad presses the action button
    int actionAt;    // frame of the leg the button is pressed on (-1: never)
    int mashFrom;    // from here on the hunter mashes L every other frame (-1: never)
    float strength;  // the hunter's stick toward +x
};
// A special is offered once the rings' notice (60 frames) has passed. The
// hunter mashes the rival's flash away.
const Leg Legs[LegCount] = {
    {"the hunter's special", 150, 0, 120, -1, 0.0f},
    {"the rival's special", 300, 1, 120, 140, 0.0f},
    {"run down the lane", 900, -1, -1, -1, 1.0f},
};

struct Seen {
    int characters[2] = {-1, -1};
    std::set<std::string> specials[LegCount];  // the specials' tasks seen in each leg
    int winner = -1;
    int foundBy[2] = {0, 0};
    int clearedAt = -1;
};

struct BoutRun {
    static inline Seen seen;
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline int frame = 0;

    static void Place(int p, float x, float z) {
        TaskWork* w = PlayerTaskWorks[p];
        w->position = {x, 0.0f, z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[p]);
        v->angles[0] = v->angles[1] = v->angles[2] = 0;
        v->velocity = {0, 0, 0};
        PlayerCharacterWorks[p]->localVelocity = {0, 0, 0};
    }
    static void NoteSpecials() {
        if (leg < 0 || leg >= LegCount) return;
        for (int level : {2, 3}) {
            Task* const head = TaskLevelHeads[level];
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
                if (!t->name || t->exec == TaskFree) continue;
                const std::string name = t->name;
                if (name.rfind("Grumbols2P", 0) == 0) seen.specials[leg].insert(name);
            }
        }
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0] || !PlayerTaskWorks[1]) return;
        for (int p = 0; p < 2; ++p) {
            seen.characters[p] = PlayerCharacterWorks[p]->characterId;
            seen.foundBy[p] = HuntFoundBy(p);
        }
        NoteSpecials();
        if (StageCleared && seen.clearedAt < 0) {
            seen.clearedAt = frame;
            seen.winner = TwoPlayerBoutWins[0] ? 0 : TwoPlayerBoutWins[1] ? 1 : -1;
        }
        if (!odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) return;
        const Leg& l = Legs[leg];
        if (leg == HunterSpecialLeg || leg == RunLeg) {
            Place(0, -100.0f, -60.0f);  // the lane of the pieces
            Place(1, -150.0f, -140.0f);
        }
        // A fresh window, as a restart leaves it: the button takes the first queued icon.
        PlayerCharacterWorks[0]->actionIcon = PlayerCharacterWorks[1]->actionIcon = 0;
        if (l.player >= 0) RingsAdd(l.player, 20);
    }
};

class HeadlessTwoPlayerHunt : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GrumbolConnect();  // as the program's start
        BoutRun::seen = {};
        BoutRun::leg = -1;
        BoutRun::legFrame = 0;
        BoutRun::frame = 0;
        samplestage::Stage::gems = true;
        samplestage::Stage::everyFrame = BoutRun::Frame;
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        BattleRules[0] = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        DemoStageRun::TearDown();
    }
};

TEST_F(HeadlessTwoPlayerHunt, SpecialsOnBothPadsThenTheHuntersSecondFindWinsTheBout) {
    WriteDemo(odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        r.strength1 = l.strength;
        // The hunter takes his special on the move: standing, his button plays the flute.
        if (l.player == 0 && i >= l.actionAt - 10 && i <= l.actionAt) {
            r.strength1 = 0.5f;
            r.angle1 = 0x8000;
        }
        if (i == l.actionAt) r.held[l.player] = r.pressed[l.player] = PadB;
        if (l.mashFrom >= 0 && i >= l.mashFrom && i % 2 == 0) r.held[0] = r.pressed[0] = PadL;
        return r;
    }));
    // Two-player play reads the stage's two-player demo.
    const auto gd = dir.path() / "resource" / "gd_PC";
    std::filesystem::copy_file(gd / "demo02.bin", gd / "demo02_2p.bin");
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("GRUMB", 0) == 0 || name.rfind("ZIRRA", 0) == 0 || name == "G_EFFTEX.PRS" ||
            name == "Z_EFFTEX.PRS" || name.rfind("GGAMETEX", 0) == 0 || name.rfind("set0002_gem", 0) == 0 ||
            name.rfind("kiran0", 0) == 0 || name == "sikake_09_32.GVR")
            std::filesystem::create_symlink(entry.path(), gd / name);
    }
    const auto twoPlayers = [] {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 5;
        BattleRules[0] = 0;
    };
    ASSERT_TRUE(Play([] { return BoutRun::seen.clearedAt >= 0 || BoutRun::leg >= LegCount; }, 2500, twoPlayers, 4));
    const Seen& s = BoutRun::seen;
    ASSERT_EQ(s.characters[0], 4) << "the hunter";
    ASSERT_EQ(s.characters[1], 5) << "against the rival hunter";
    EXPECT_FALSE(s.specials[RivalSpecialLeg].empty()) << "the rival's pad set off her special";
    EXPECT_FALSE(s.specials[HunterSpecialLeg].empty()) << "the hunter's pad set off his";
    ASSERT_GE(s.clearedAt, 0) << "the bout ended";
    EXPECT_EQ(s.winner, 0) << "won by the hunter";
    EXPECT_EQ(s.foundBy[0], 2) << "with his second find";
    EXPECT_EQ(s.foundBy[1], 0);
}

} // namespace headlesstwoplayerhunt
