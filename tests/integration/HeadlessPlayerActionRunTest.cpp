// The real game, headless, plays the sample stage as a demo whose records
// script the first player's stick and action button: the bare player meets the
// stage's attacker with rings and without, picks up and puts down the stage's
// holdable while its action window shows the texts, runs off the test
// land's two drops and onto its damaging patch. At every update the test sets the player at the start of
// each leg, as a restart would, and notes what it saw.
#include <gtest/gtest.h>

#include "src/FrontEndInternal.h"
#include "src/a_window/ActionWindow.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/OBJECT/Object.h"
#include "src/Text/Message.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace headlessactions {

using namespace testland;
using samplestage::PlayerProps;

// The ringless hit comes last: the death it gives starts the miss and the
// stage's restart, which end the run.
enum LegId { Attacked, PickUp, PutDown, EdgeCatch, FallOff, DamagingGround, Ringless, LegCount };

struct Leg {
    const char* what;
    int frames;
    KwVector start;
    float strength;   // the stick toward +x
    int pressAt;      // the frame of the leg the action button is pressed on (-1: never)
};

constexpr float Lane(float z0, float z1) { return (z0 + z1) * 0.5f; }

const Leg Legs[LegCount] = {
    {"attacked", 150, {-100, 0, -120}, 0.0f, -1},
    {"pick up", 70, {-100, 0, -60}, 0.0f, 60},
    {"put down", 70, {-100, 0, -60}, 0.0f, 60},
    {"edge over 100", 40, {DropX - 8, 0, Lane(DeepDropZ0, DeepDropZ1)}, 1.0f, -1},
    {"edge over 50", 110, {DropX - 8, 0, Lane(DropZ0, DropZ1)}, 1.0f, -1},
    {"damaging ground", 60, {DamageX0 - 10, 0, Lane(DamageZ0, DamageZ1)}, 1.0f, -1},
    {"ringless hit", 60, {-100, 0, -120}, 0.0f, -1},
};

// What each leg saw.
struct Seen {
    int ringsAtHit = -1;  // right after the hit (the scattered rings may be caught again later)
    int longestTimer = 0;
    bool timerRanOut = false;
    bool dead = false;
    std::set<int> actions;
    std::set<std::string> textsShown;  // the window's texts once open
    bool holdingAtEnd = false;
    Task* held = nullptr;
    float endY = 0.0f;
};

ActionWindowWork* WindowOf(Task* player) {
    Task* c = player ? player->child : nullptr;
    for (int i = 0; c && i < 16; ++i, c = c->next) {
        if (ActionWindowWork* w = ActionWindowWorkOf(c)) return w;
        if (c->next == player->child) break;
    }
    return nullptr;
}

struct ActionRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;

    static void Place(const Leg& l) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (leg == PutDown) return;  // goes on holding where the pick-up left it
        w->position = {l.start.x, l.start.y, l.start.z};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        w->timer = 0;
        w->flags = PlayerStatusGround | (w->flags & PlayerStatusForced);
        cw->localVelocity = {0, 0, 0};
        cw->groundNormal = {0, 1, 0};
        const KwVector away = {0, -5000, 0};
        PlayerProps::attacker->work->position = {away.x, away.y, away.z};
        switch (leg) {
        case DamagingGround:
            Rings[0] = 5;
            break;
        case Attacked:
        case Ringless:
            // Ten rings, or none (whatever was caught again of the scattered rings goes).
            Rings[0] = leg == Attacked ? 10 : 0;
            PlayerProps::attacker->work->position = {l.start.x + 3.0f, l.start.y, l.start.z};
            break;
        case PickUp:
            // Touching the box's side, straight ahead.
            PlayerProps::holdable->work->position = {l.start.x + cw->physics.collisionRadius + 1.9f, 0, l.start.z};
            break;
        default: break;
        }
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        if (leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            if (s.ringsAtHit < 0 && w->timer) s.ringsAtHit = Rings[0];
            s.longestTimer = std::max<int>(s.longestTimer, w->timer);
            s.timerRanOut = s.timerRanOut || (s.longestTimer == 120 && w->timer == 0);
            s.dead = s.dead || (cw->powerFlags & PlayerPowerDead);
            s.actions.insert(w->mode);
            if (const ActionWindowWork* aw = WindowOf(PlayerTasks[0]); aw && aw->picture && aw->timer > 40)
                s.textsShown.insert(aw->picture->text);

            s.holdingAtEnd = (w->flags & PlayerStatusHolding) != 0;
            s.held = cw->heldObject;
            s.endY = w->position.y;
            // The attacker leaves once it has struck.
            if (leg == Attacked && w->timer) PlayerProps::attacker->work->position = {0, -5000, 0};
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; }))
            Place(Legs[leg]);
    }
};

// The demo: each leg's stick and button, shifted by the stage's own frames of set-up.
std::vector<DemoRecord> DemoScript() {
    std::vector<DemoRecord> records;
    for (int lead = 0; lead < 2; ++lead) records.push_back({});
    for (const Leg& l : Legs)
        for (int i = 0; i < l.frames; ++i) {
            DemoRecord r = {};
            r.angle1 = 0;
            r.strength1 = l.strength;
            if (i == l.pressAt) r.held[0] = r.pressed[0] = PadB;
            records.push_back(r);
        }
    for (int i = 0; i < 200; ++i) records.push_back({});
    return records;
}

class HeadlessPlayerActionRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        LeadIsBarePlayer();
        for (Seen& s : ActionRun::seen) s = {};
        ActionRun::leg = -1;
        ActionRun::legFrame = 0;
        samplestage::Stage::props = true;  // with the stage's scattered rings in the ring slot
        samplestage::Stage::everyFrame = ActionRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessPlayerActionRun, HitsPickUpsAndEdgesOfTheBarePlayer) {
    WriteDemo(DemoScript());
    // The game's texts, which the action window shows.
    for (const char* folder : {"Message", "MessageK"}) {
        const auto from = odytest::SampleRoot() / "resource" / "gd_PC" / folder;
        const auto to = dir.path() / "resource" / "gd_PC" / folder;
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.path().filename().string().rfind("text_", 0) == 0)
                std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    }
    // As the file screen does on the way to play.
    ASSERT_TRUE(Play([] { return ActionRun::leg >= LegCount; }, 3000, [] { MessageTextsLoad(); }));
    ASSERT_GE(ActionRun::leg, LegCount) << "the stage ran every leg";

    const Seen* s = ActionRun::seen;
    EXPECT_EQ(s[Attacked].ringsAtHit, 0) << "the attacker takes the rings";
    EXPECT_EQ(s[Attacked].longestTimer, 120);
    EXPECT_TRUE(s[Attacked].timerRanOut) << "blinks 120 frames, then can be hit again";
    EXPECT_FALSE(s[Attacked].dead);
    EXPECT_TRUE(s[Attacked].actions.count(15)) << "hurt";
    EXPECT_TRUE(s[Ringless].dead);
    EXPECT_TRUE(s[Ringless].actions.count(57)) << "death";
    EXPECT_TRUE(s[PickUp].textsShown.count("Grab")) << ::testing::PrintToString(s[PickUp].textsShown);
    EXPECT_TRUE(s[PickUp].holdingAtEnd);
    EXPECT_EQ(s[PickUp].held, PlayerProps::holdable);
    EXPECT_TRUE(s[PutDown].textsShown.count("Put down"));
    EXPECT_FALSE(s[PutDown].holdingAtEnd);
    EXPECT_TRUE(s[EdgeCatch].actions.count(11)) << "catches the edge over 100";
    EXPECT_FALSE(s[FallOff].actions.count(11)) << "no catch over 50";
    EXPECT_TRUE(s[FallOff].actions.count(10));
    EXPECT_NEAR(s[FallOff].endY, -50.0f, 0.05f);
    EXPECT_TRUE(s[DamagingGround].actions.count(15)) << "hurt by the damaging patch";
    EXPECT_EQ(s[DamagingGround].longestTimer, 120);
    EXPECT_EQ(s[DamagingGround].ringsAtHit, 0);
    EXPECT_FALSE(s[DamagingGround].dead);
}

} // namespace headlessactions
