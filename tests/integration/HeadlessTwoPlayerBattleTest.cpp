// The real game, headless, plays the sample stage as a two-player battle: the
// lead against the rival hunter, both loaded by the stage's own character
// loads. The hunter's flame sends black waves at the lead, then the lead stops
// time, which spreads the same rings around him and holds the hunter; the
// effects come from the hook table the program's start fills.
#include <gtest/gtest.h>

#include "src/OBJECT/TwoPlayerEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/Tavik.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <filesystem>
#include <string>

namespace headlesstwoplayer {

// What the battle saw.
struct Seen {
    int hunterId = -1;
    bool flameStarted = false, stopStarted = false;
    int wavesAtLead = 0;       // rings of the hunter's generator seen in flight
    int stopRings = 0;         // rings of the time stop's generator seen in flight
    bool hunterHeld = false;   // the time stop's hold on the hunter
    int drawnOverFade = 0;     // rings with their draw over the fade installed
    bool bladeModel = false;   // the lead's file holds the wind cutter's blade
};

struct Battle {
    static inline Seen seen;
    static inline int frame = 0;
    static constexpr int FlameAt = 90, StopAt = 150, Frames = 300;

    static void CountRings() {
        Task* const head = TaskLevelHeads[3];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
            if (!t->name || std::string(t->name) != "EffectBlackWaveGenerator" || t->exec == TaskFree) continue;
            const BlackWaveGenerator* g = BlackWaveGeneratorOf(t);
            for (Task* c = t->child; c; c = c->next == t->child ? nullptr : c->next) {
                if (c->exec == TaskFree) continue;
                if (g->attacker == 1 && g->victim == 0) ++seen.wavesAtLead;
                if (g->attacker == 0 && g->victim == 0) ++seen.stopRings;
                if (c->displayOverFade) ++seen.drawnOverFade;
            }
        }
    }
    static void Frame() {
        ++frame;
        CharacterWork* lead = PlayerCharacterWorks[0];
        CharacterWork* hunter = PlayerCharacterWorks[1];
        if (!lead || !hunter) return;
        seen.hunterId = hunter->characterId;
        const KwObject* blade = PlayerSlotModel(28);
        seen.bladeModel = blade && blade->model;
        // The specials as the action machines start them for codes 84 and 86.
        if (frame == FlameAt) {
            GrumbolEarthflameStart(PlayerTaskWorks[1], hunter);
            seen.flameStarted = true;
        }
        if (frame == StopAt) {
            Tavik2PTimeStopStart(lead, PlayerTaskWorks[0]);
            seen.stopStarted = true;
        }
        if (frame > StopAt && (FrozenPlayersMask & 2)) seen.hunterHeld = true;
        CountRings();
        if (frame == Frames) StageEndRequest = EndGameOver;
    }
};

class HeadlessTwoPlayerBattle : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GrumbolConnect();  // as the program's start
        WalkerEffectsConnect();
        Battle::seen = {};
        Battle::frame = 0;
        samplestage::Stage::everyFrame = Battle::Frame;
    }
    void TearDown() override {
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        TwoPlayerEffectHooks = {};
        DemoStageRun::TearDown();
    }
};

TEST_F(HeadlessTwoPlayerBattle, TheHuntersWavesAndTheLeadsTimeStopSpreadTheirRings) {
    WriteDemo(std::vector<DemoRecord>(400, DemoRecord{}));
    // The two characters' files, which the stage's character loads read.
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("TAVIK", 0) == 0 || name.rfind("ZIRRA", 0) == 0 || name == "Z_EFFTEX.PRS" ||
            name == "PLCOMMTN.PRS")
            std::filesystem::create_symlink(entry.path(), dir.path() / "resource" / "gd_PC" / name);
    }
    const auto twoPlayers = [] {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 5;
    };
    ASSERT_TRUE(Play([] { return Battle::frame >= Battle::Frames; }, 2000, twoPlayers, 0));
    const Seen& s = Battle::seen;
    ASSERT_EQ(s.hunterId, 5) << "the second player is the rival hunter";
    ASSERT_TRUE(s.flameStarted);
    ASSERT_TRUE(s.stopStarted);
    EXPECT_GT(s.wavesAtLead, 0) << "the flame's black waves spread at the lead";
    EXPECT_GT(s.stopRings, 0) << "the time stop spreads its rings";
    EXPECT_TRUE(s.hunterHeld) << "and holds the hunter";
    EXPECT_GT(s.drawnOverFade, 0);
    EXPECT_TRUE(s.bladeModel);
}

} // namespace headlesstwoplayer
