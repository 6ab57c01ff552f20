// The real game, headless, plays the sample stage as a demo with the treasure
// hunter and his own moves: he glides over the floor, glides into the
// climbing wall, holds on to it and climbs it with the stick up, runs into
// the pool and swims, digs into the soft lane and jumps out with what the dig
// turned up, picks up the stage's box and throws it on the move, while the
// stage's hint file is loaded and a hint for the hunt's current target is read.
#include <gtest/gtest.h>

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/Object.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace headlesshunterskills {

using samplestage::PlayerProps;
using namespace testland;

enum LegId { GlideLeg, ClimbLeg, SwimLeg, DigLeg, DigAgainLeg, PickUpLeg, ThrowLeg, LegCount };
constexpr std::uint32_t DigSeed = 1;

struct Leg {
    const char* what;
    int frames;
    KwVector start;
    float strength;       // the stick toward +x
    int jumpAt, jumpAgainAt, jumpUntil;  // presses of A, held from the first up to jumpUntil
    int switchAt, actionAt;              // presses of the icon switch (Y) and of B (-1: never)
    int stickUpFrom = 0, stickUpUntil = 0;  // frames the stick is held up (0: never)
};

const Leg Legs[LegCount] = {
    {"glide", 150, {-150, 0, -60}, 0.0f, 2, 16, 140, -1, -1},
    {"climb", 150, {ClimbWallX - 70.0f, 0, (ClimbZ0 + ClimbZ1) * 0.5f}, 1.0f, 2, 14, 60, -1, -1, 61, 85},
    {"swim", 150, {PoolX0 - 20.0f, 0, (PoolZ0 + PoolZ1) * 0.5f}, 1.0f, -1, -1, -1, -1, -1},
    {"dig", 260, {DigX0 + 15.0f, 0, (DigZ0 + DigZ1) * 0.5f}, 0.0f, -1, -1, -1, 20, 24},
    {"dig again", 260, {DigX1 - 15.0f, 0, (DigZ0 + DigZ1) * 0.5f}, 0.0f, -1, -1, -1, 20, 24},
    {"pick up", 80, {-100, 0, -60}, 0.0f, -1, -1, -1, -1, 20},
    {"throw on the move", 80, {-100, 0, -60}, 1.0f, -1, -1, -1, -1, 50},
};

// The sample stage's hint table: the places the run offers to the hunt.
constexpr HintRow StageHints[] = {
    {1, 0, {0, 1, 2}}, {0, 0, {3, 4, 5}}, {4, 0, {6, 7, 8}}, {HintTableEnd, 0, {0, 0, 0}}};

struct Seen {
    std::set<int> actions;
    float topY = -1e9f;
    float bottomY = 1e9f;
    float holdY = 1e9f;        // where the wall was first held
    float holdTopY = -1e9f;    // the highest point held on it
    bool holdingAtEnd = false;
    float objectSpeed = 0.0f;  // the holdable's fastest flight
};

struct SkillsRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline bool offered = false;
    static inline HintFile* hints = nullptr;
    static inline bool hintsLoaded = false;
    static inline bool freedAtEnd = false;
    static inline std::string hint;
    static inline std::vector<int> panels;
    static inline int skulls = 0;

    static void Panel(int, int item) { panels.push_back(item); }
    static Task* Skull(const KwVector*, float) {
        ++skulls;
        return nullptr;
    }
    static void StageStart() {
        CurrentHintTable = StageHints;
        hints = HintMessageLoad("eh0001");
        hintsLoaded = hints != nullptr;
        StageHookInstall(StageHooks.itemPanel, &Panel);
        StageHookInstall(StageHooks.skull, &Skull);
    }
    static void StageEnd() {
        StageHookRemove(StageHooks.itemPanel, &Panel);
        StageHookRemove(StageHooks.skull, &Skull);
        HintMessageFree(hints);
        hints = nullptr;
        CurrentHintTable = nullptr;
    }
    static void Offer() {
        HuntManagerWork* h = CurrentHunt;
        if (!h || offered || h->state != 1) return;
        HuntCandidateAppend(*h, HuntFirstList, {1, 0, {250.0f, 0.0f, -60.0f}});
        HuntCandidateAppend(*h, HuntSecondList, {0, 0, {-600.0f, 0, 400}});
        HuntCandidateAppend(*h, HuntThirdList, {4, 0, {300.0f, 0, -700}});
        offered = true;
        SetFirstPassDone = 1;
    }
    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        // A fresh window, as a restart leaves it: the button takes the first queued icon.
        cw->actionIcon = 0;
        if (&l == &Legs[ThrowLeg]) return;  // goes on holding where the pick-up left him
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[0] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
        cw->groundNormal = {0, 1, 0};
        cw->motion.requestedRow = 0;
        PlayerProps::attacker->work->position = {0, -5000, 0};
        PlayerProps::holdable->work->position = {0, -5000, 0};
        // The dig's roll on a generator seeded where the leg starts.
        if (&l == &Legs[DigLeg]) GameRandSeed(DigSeed);
    }
    static void Frame() {
        Offer();
        TaskWork* w = PlayerTaskWorks[0];
        if (!w) return;
        if (hint.empty() && CurrentHunt && CurrentHunt->state == 4) {
            if (const char* text = HintTextNext()) hint = text;
        }
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.actions.insert(w->mode);
            s.topY = std::max(s.topY, w->position.y);
            s.bottomY = std::min(s.bottomY, w->position.y);
            s.holdingAtEnd = (w->flags & PlayerStatusHolding) != 0;
            // Until the press the box stands straight ahead, touching his side.
            if (leg == PickUpLeg && legFrame < Legs[PickUpLeg].actionAt)
                PlayerProps::holdable->work->position = {w->position.x + 4.0f + 1.9f, 0.0f, w->position.z};
            if (Task* box = PlayerProps::holdable; box && box->velocityWork)
                s.objectSpeed = std::max(s.objectSpeed, VecLength(PlayerVelocityOf(box->velocityWork)->velocity));
            if (w->mode == 69) {
                if (s.holdY > 1e8f) s.holdY = w->position.y;
                s.holdTopY = std::max(s.holdTopY, w->position.y);
            }
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) {
            Place(Legs[leg]);
        } else if (leg >= LegCount && hints) {
            // The run ends the game here: what the stage's end does with its data.
            StageEnd();
            freedAtEnd = CurrentHintFile == nullptr;
        }
    }
};

std::vector<DemoRecord> DemoScript() {
    return odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        r.strength1 = l.strength;
        if (l.jumpAt >= 0 && i >= l.jumpAt && i <= l.jumpUntil) r.held[0] |= PadA;
        if (i == l.jumpAt || i == l.jumpAgainAt) r.pressed[0] |= PadA;
        if (i == l.switchAt) r.held[0] |= PadY, r.pressed[0] |= PadY;
        if (i == l.actionAt) r.held[0] |= PadB, r.pressed[0] |= PadB;
        if (l.stickUpFrom > 0 && i >= l.stickUpFrom && i <= l.stickUpUntil) r.stickY[0] = -64;
        return r;
    });
}

class HeadlessHunterSkills : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GrumbolConnect();
        SpeedEffectsConnect();  // as the program's start: the glove sparkles draw on the shared generator
        for (Seen& s : SkillsRun::seen) s = {};
        SkillsRun::leg = -1;
        SkillsRun::legFrame = 0;
        SkillsRun::offered = false;
        SkillsRun::hintsLoaded = false;
        SkillsRun::freedAtEnd = false;
        SkillsRun::hint.clear();
        SkillsRun::panels.clear();
        SkillsRun::skulls = 0;
        samplestage::Stage::props = true;
        samplestage::Stage::everyFrame = SkillsRun::Frame;
        samplestage::Stage::onStart = SkillsRun::StageStart;
        samplestage::Stage::onEnd = SkillsRun::StageEnd;
    }
};

TEST_F(HeadlessHunterSkills, GlidesClimbsSwimsDigsAndReadsAHint) {
    WriteDemo(DemoScript());
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    const auto to = dir.path() / "resource" / "gd_PC";
    for (const char* name : {"GRUMBMDL.PRS", "GRUMBTEX.PRS", "GRUMBMTN.PRS", "G_EFFTEX.PRS", "GGAMETEX.PRS"})
        std::filesystem::copy_file(from / name, to / name);
    for (const char* folder : {"Message", "MessageK"}) {
        std::filesystem::create_directories(to / folder);
        for (const char* letter : {"j", "e", "f", "s", "g", "i"}) {
            const std::string name = std::string("eh0001") + letter + ".prs";
            std::filesystem::copy_file(from / folder / name, to / folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    ASSERT_TRUE(Play([] { return SkillsRun::leg >= LegCount; }, 4000, {}, 4));
    ASSERT_GE(SkillsRun::leg, LegCount) << "the stage ran every leg";
    EXPECT_TRUE(SkillsRun::freedAtEnd) << "the stage end freed the hint file";

    const Seen* s = SkillsRun::seen;
    EXPECT_TRUE(s[GlideLeg].actions.count(59)) << "glides";
    EXPECT_TRUE(s[ClimbLeg].actions.count(69)) << "holds on to the wall";
    EXPECT_GT(s[ClimbLeg].holdTopY, s[ClimbLeg].holdY + 10.0f) << "the stick held up climbs the wall";
    EXPECT_LE(s[ClimbLeg].holdTopY, ClimbWallHeight + 1.0f) << "on the wall, not above it";
    EXPECT_TRUE(s[SwimLeg].actions.count(79) || s[SwimLeg].actions.count(80)) << "swims";
    EXPECT_TRUE(s[DigLeg].actions.count(61)) << "digs in";
    EXPECT_TRUE(s[DigLeg].actions.count(62)) << "digs out";
    // The seeded dig turns up a skull, the next one 80 units on an item panel
    // of twenty rings (the roll's generator goes on from the seed, drawn on by
    // the glove sparkles between the two).
    EXPECT_EQ(SkillsRun::skulls, 1);
    EXPECT_EQ(SkillsRun::panels, std::vector<int>{1});
    EXPECT_TRUE(s[PickUpLeg].actions.count(19)) << "picks the box up";
    EXPECT_TRUE(s[PickUpLeg].holdingAtEnd) << "and holds it";
    EXPECT_TRUE(s[ThrowLeg].actions.count(25)) << "walks with it";
    EXPECT_TRUE(s[ThrowLeg].actions.count(26)) << "throws it on the move";
    EXPECT_FALSE(s[ThrowLeg].holdingAtEnd);
    EXPECT_GT(s[ThrowLeg].objectSpeed, 1.0f) << "the box flies";

    ASSERT_TRUE(SkillsRun::hintsLoaded);
    EXPECT_EQ(SkillsRun::hint, std::string("Hint 1 of place 0 (") + TextLanguageLetter(TextLanguage) + ")");
}

} // namespace headlesshunterskills
