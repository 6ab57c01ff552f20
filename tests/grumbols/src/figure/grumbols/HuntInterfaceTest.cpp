// The hunt's interface: which hiding places register by kind, what a target
// query answers, and what a find does to the hunt, the score and the restart.
#include "src/figure/grumbols/Grumbols.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/OBJECT/Object.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"

namespace {

// Tests drive a real manager task, but set its state and targets directly where the way there does
// not matter. GrumbolConnect comes before any manager is made, and the score and both restart
// records start from known values because finds change them.
class HuntInterfaceTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GrumbolConnect();
        MissionNumber = 0;
        DemoMode = 0;
        BattleRules[0] = 0;
        Score = 0;
        RestartRecordReset(0);
        RestartRecordReset(1);
    }
    // Tasks are freed while the hooks are still installed, then the hook table is emptied. A
    // recorder left in it would break the test that counts on having no gemPiece hook at first.
    void TearDown() override {
        TaskFreeAll();
        StageHooks = StageHookTable{};
        MissionNumber = 0;
        TwoPlayerMode = 0;
        PlayerTest::TearDown();
    }
    // A manager gathering candidates (state 1).
    HuntManagerWork& Gathering() {
        // Creating the manager is not enough: it takes one run of the tasks to reach state 1, the
        // only state tested here that accepts candidates. The checks are EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        CreateHuntManager();
        EXPECT_NE(CurrentHunt, nullptr);
        TaskRunLevels();
        EXPECT_EQ(CurrentHunt->state, 1);
        return *CurrentHunt;
    }
    // A manager whose three targets are (1, 0), (0, 1), (4, 2), none found.
    HuntManagerWork& Hunting() {
        HuntManagerWork& h = Gathering();
        // Writing state 4 skips the choice of targets, so the test knows which pieces are hidden.
        // The remaining count has to agree with the open slots, as each find lowers it.
        h.state = 4;
        h.targets[0] = {1, 0, {10, 0, 0}};
        h.targets[1] = {0, 1, {20, 0, 0}};
        h.targets[2] = {4, 2, {30, 0, 0}};
        h.remaining = 3;
        return h;
    }
    static constexpr float at[3] = {1.0f, 2.0f, 3.0f};
};

// ---- Registration ---------------------------------------------------------------------------

TEST_F(HuntInterfaceTest, RegistrationPutsEachKindInItsListUnderItsConditions) {
    struct Case {
        int kind;
        bool twoPlayer;
        int stage;
        std::uint32_t upgrades; // player 0's
        int list;               // -1: not registered
    };
    // Kinds 6, 7 and 8 have conditions. Kind 6 needs two players. Kind 7 enters on stage 3, in
    // two-player play, or with a fitting upgrade: stage 5 refuses it with no bits and takes it
    // with 0x2000000. Kind 8 is refused in two-player play, and on stage 26 it needs that same
    // bit. Kinds 11 and -1 belong to no list.
    const Case cases[] = {
        {0, false, 3, 0, HuntSecondList}, {1, false, 3, 0, HuntFirstList}, {2, false, 3, 0, HuntSecondList},
        {3, false, 3, 0, HuntFirstList},  {4, false, 3, 0, HuntThirdList},  {5, false, 3, 0, HuntSecondList},
        {6, false, 3, 0, -1},             {6, true, 3, 0, HuntThirdList},
        {7, false, 3, 0, HuntThirdList},  {7, false, 5, 0, -1},             {7, false, 26, 0x400, HuntThirdList},
        {7, false, 5, 0x2000000, HuntThirdList}, {7, true, 5, 0, HuntThirdList},
        {8, false, 3, 0, HuntThirdList},  {8, true, 3, 0, -1},              {8, false, 26, 0, -1},
        {8, false, 26, 0x2000000, HuntThirdList},
        {10, false, 3, 0, HuntEnemyList}, {11, false, 3, 0, -1},            {-1, false, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " 2P " << c.twoPlayer << " stage " << c.stage);
        TaskFreeAll();
        {
            // The player system is set up from the sample tree, and the inner block limits the
            // change of directory to that call.
            odytest::ScopedCwd cwd(odytest::SampleRoot());
            PlayerSystemInit();
        }
        TwoPlayerMode = c.twoPlayer;
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        Task* player = playertest::MakePlayer(0, 4, 4);
        ASSERT_NE(player, nullptr);
        // The upgrades are set before the registration, which decides by them at once.
        CharacterWorkOf(player)->upgradeBits = c.upgrades;
        HuntManagerWork& h = Gathering();
        HuntCandidateRegister(c.kind, 7, at);
        // The other lists are checked as well, so a candidate put in two lists or in the wrong one
        // is noticed.
        for (int l = 0; l < HuntListCount; ++l) EXPECT_EQ(h.counts[l], l == c.list ? 1 : 0) << "list " << l;
        if (c.list >= 0) {
            const HuntTarget& e = h.lists[c.list][0];
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.id, 7);
            EXPECT_EQ(e.position[2], 3.0f);
        }
    }
}

TEST_F(HuntInterfaceTest, RegistrationOnlyWhileGatheringAndNeverPastTheCapacity) {
    HuntCandidateRegister(1, 0, at); // no hunt: nothing to do
    HuntManagerWork& h = Gathering();
    const unsigned before = RuntimeDiagnosticCount();
    // The first list holds 48 entries, so ids 0 to 47 stay and the last 12 are dropped; nothing
    // already stored is overwritten.
    for (int i = 0; i < 60; ++i) HuntCandidateRegister(1, static_cast<std::uint8_t>(i), at);
    for (int i = 0; i < 130; ++i) HuntCandidateRegister(10, 3, at); // one group, many enemies
    EXPECT_EQ(h.counts[HuntFirstList], 48);
    EXPECT_EQ(h.lists[HuntFirstList][47].id, 47);
    EXPECT_EQ(h.counts[HuntEnemyList], 128); // entries of one group are not merged
    // Fourteen candidates were refused, 12 and 2, but only two messages came.
    EXPECT_EQ(RuntimeDiagnosticCount() - before, 2u); // once per full list
    h.state = 4;
    HuntCandidateRegister(3, 0, at);
    EXPECT_EQ(h.counts[HuntFirstList], 48);
    // The first list is already full, so its unchanged count alone would not show that state 4
    // refuses candidates. The third list is empty, and staying at 0 does show it.
    HuntCandidateRegister(4, 0, at);
    EXPECT_EQ(h.counts[HuntThirdList], 0);
}

// For kind 9 the id is the slot number, 0 to 2, and the piece skips the candidate lists. Only an
// empty slot accepts one, and only then does the remaining count go up.
TEST_F(HuntInterfaceTest, HardMissionPiecesGoStraightIntoTheirSlots) {
    HuntManagerWork& h = Gathering();
    HuntCandidateRegister(9, 1, at); // not the hard mission: ignored
    EXPECT_EQ(h.targets[1].kind, HuntSlotEmpty);
    MissionNumber = 4;
    HuntCandidateRegister(9, 1, at);
    HuntCandidateRegister(9, 3, at); // no such slot
    const float other[3] = {9, 9, 9};
    HuntCandidateRegister(9, 1, other); // the slot holds a piece already
    EXPECT_EQ(h.targets[1].kind, 9);
    EXPECT_EQ(h.targets[1].position[0], 1.0f);
    EXPECT_EQ(h.remaining, 1);
    // A found slot counts as occupied: registering the piece again must not bring it back or raise
    // the remaining count.
    h.targets[2].kind = HuntSlotFound;
    HuntCandidateRegister(9, 2, at);
    EXPECT_EQ(h.targets[2].kind, HuntSlotFound);
    EXPECT_EQ(h.remaining, 1);
    for (int l = 0; l < HuntListCount; ++l) EXPECT_EQ(h.counts[l], 0);
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(HuntInterfaceTest, TargetFindTellsNoHuntFromNoTargetAndFollowsAMovingPiece) {
    // The answer is 4 without a hunt, 0 when no target matches, and otherwise the slot number plus
    // one: (0, 1) sits in slot 1 and gives 2. Kind and id must both match, so (1, 1) gives 0
    // although kind 1 is hidden.
    EXPECT_EQ(HuntTargetFind(1, 0, nullptr), 4);
    HuntManagerWork& h = Hunting();
    EXPECT_EQ(HuntTargetFind(1, 1, nullptr), 0);
    EXPECT_EQ(HuntTargetFind(2, 1, nullptr), 0);
    float moved[3] = {5, 6, 7};
    // A position passed with a matching query is written into the target, so the hunt follows a
    // piece that moves; null leaves the stored place alone.
    EXPECT_EQ(HuntTargetFind(0, 1, moved), 2);
    EXPECT_EQ(h.targets[1].position[1], 6.0f);
    EXPECT_EQ(HuntTargetFind(4, 2, nullptr), 3);
    h.targets[0] = {HuntSlotFound, 0, {}};
    // The slot now holds exactly this pair, yet the query must answer 0: the mark of a found slot
    // is not a kind one can search for.
    EXPECT_EQ(HuntTargetFind(HuntSlotFound, 0, nullptr), 0);
}

// ---- Finds -----------------------------------------------------------------------------------

TEST(HuntFindTables, BonusByHintsReadAndTimeSinceTheLastFind) {
    struct Case {
        int hintLevel;
        std::uint32_t timer;
        int points;
    };
    // The limits are inclusive: with no hints read, 3600 still pays 2000, 3601 pays 1000, 18000
    // still 1000 and 18001 only 200. The rows at 4200, 10800 and 10801 lie inside a step and must
    // not change the amount. Levels outside 0 to 3 pay nothing.
    const Case cases[] = {
        {0, 0, 2000},    {0, 3600, 2000}, {0, 3601, 1000}, {0, 4200, 1000}, {0, 18000, 1000}, {0, 18001, 200},
        {1, 100, 1500},  {1, 10800, 800}, {1, 10801, 800}, {1, 20000, 100},
        {2, 3600, 600},  {2, 12000, 500}, {2, 18001, 0},
        {3, 3000, 400},  {3, 18000, 300}, {3, 99999, 0},   {4, 0, 0},       {-1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HuntFindBonus(c.hintLevel, c.timer), c.points) << c.hintLevel << " " << c.timer;
}

TEST_F(HuntInterfaceTest, VoicesAndSignLooksOfAFind) {
    struct Voice {
        bool twoPlayer;
        int rule, kind, mine, others, voice;
    };
    // In one-player play the finder's own count chooses the line: the first piece gives 1266 or
    // 1267 by kind, the second 1268 or 1269, the third none. In two-player play only the finder's
    // first piece speaks, and the other side's count chooses between 1262 or 1263 and 1264 or
    // 1265. Rule 1 is silent, and so is kind 15.
    const Voice voices[] = {
        {false, 0, 4, 1, 0, 1266}, {false, 0, 5, 1, 0, 1267}, {false, 0, 4, 2, 0, 1268}, {false, 0, 5, 2, 1, 1269},
        {false, 0, 4, 3, 0, 0},    {false, 0, 15, 1, 0, 0},
        {true, 0, 4, 1, 0, 1262},  {true, 2, 5, 1, 0, 1263},  {true, 0, 4, 1, 1, 1264},  {true, 0, 5, 1, 1, 1265},
        {true, 0, 4, 2, 0, 0},     {true, 1, 4, 1, 0, 0},
    };
    for (const Voice& v : voices) {
        TwoPlayerMode = v.twoPlayer;
        BattleRules[0] = static_cast<std::uint8_t>(v.rule);
        EXPECT_EQ(HuntFoundVoice(v.kind, v.mine, v.others), v.voice) << v.twoPlayer << v.rule << v.kind << v.mine;
    }
    struct Look {
        bool twoPlayer;
        int stage, looks[3];
    };
    // On stages 8 and 25 the three slots have looks 2, 0 and 1; on the other stages tried each
    // slot has look 0.
    const Look looks[] = {{false, 8, {2, 0, 1}}, {true, 8, {2, 0, 1}}, {false, 25, {2, 0, 1}},
                          {true, 26, {0, 0, 0}}, {false, 3, {0, 0, 0}}};
    for (const Look& l : looks) {
        TwoPlayerMode = l.twoPlayer;
        SetStageNumber(static_cast<std::uint16_t>(l.stage));
        for (int s = 0; s < 3; ++s) EXPECT_EQ(HuntFoundSignLook(s), l.looks[s]) << l.stage << " slot " << s;
    }
}

// The stage hooks are plain function pointers, so the recorders leave their arguments in globals.
// The starting value -1 tells a hook that was not called from one called with player, look or kind
// 0.
int SignPlayer = -1, SignLook = -1;
KwVector GemAt{};
int GemKind = -1;
Task* RecordSign(int player, int look) {
    SignPlayer = player;
    SignLook = look;
    return nullptr;
}
void RecordGem(const KwVector* position, int kind, int) {
    GemAt = *position;
    GemKind = kind;
}

TEST_F(HuntInterfaceTest, AFindScoresSignsResetsTheHintsAndKeepsTheRestartPoint) {
    ASSERT_NE(playertest::MakePlayer(0, 4, 4), nullptr);
    StageHooks.gemFoundSign = RecordSign;
    HuntManagerWork& h = Hunting();
    // A timer of 4200 with two hints read is worth 500, which is the score expected below. The
    // bonus must therefore be worked out before the find sets the timer back to 0.
    h.timer = 4200;
    h.hintLevel = 2;
    h.nearVoiceFlags = 1;
    HuntTargetFound(1, nullptr, 1, 0); // not a target: ignored
    EXPECT_EQ(h.remaining, 3);

    HuntTargetFound(0, nullptr, 1, 0); // slot 1 while slot 0 is open: the hints stay
    EXPECT_EQ(h.targets[1].kind, HuntSlotFound);
    // The slot no longer keeps the piece's id: it goes from 1 to 0, the number passed as the
    // finder.
    EXPECT_EQ(h.targets[1].id, 0);
    EXPECT_EQ(h.remaining, 2);
    EXPECT_EQ(h.hintLevel, 2);
    EXPECT_EQ(h.timer, 0u);
    EXPECT_EQ(h.nearVoiceFlags, 0);
    EXPECT_EQ(Score, 500u);
    EXPECT_EQ(SignPlayer, 0);
    EXPECT_EQ(SignLook, 0);
    EXPECT_EQ(RestartRecords[0].checkpoint, 0);
    EXPECT_EQ(HuntTargetFind(0, 1, nullptr), 0); // found: no longer a target

    MissionNumber = 3;
    // The first find stored checkpoint 0, so the record is reset to let the -1 below show that the
    // second find wrote nothing.
    RestartRecordReset(0);
    // Slot 0 is the first open target, the one the hints are given for, so this find sets the
    // level back to 0. The earlier find in slot 1 left it at 2.
    HuntTargetFound(1, nullptr, 0, 0); // slot 0: the hints were about it
    EXPECT_EQ(h.hintLevel, 0);
    EXPECT_EQ(RestartRecords[0].checkpoint, -1); // mission 3 keeps no restart point
    EXPECT_EQ(h.remaining, 1);
    EXPECT_EQ(HuntFoundBy(0), 2);
}

// The last argument, 2, 5 or 7 here, is no player's number, so the call counts as no find: the
// target stays open, the score stays 0 and the piece is handed to the gemPiece hook.
TEST_F(HuntInterfaceTest, APieceNobodyTookComesBackAsAnObject) {
    HuntManagerWork& h = Hunting();
    HuntTargetFound(4, nullptr, 2, 2); // no hook installed: nothing changes
    StageHooks.gemPiece = RecordGem;
    // Without a position the piece appears at the target's stored place, x = 30; the next call
    // passes one, and that is used instead, z = 3.
    HuntTargetFound(4, nullptr, 2, 5);
    EXPECT_EQ(GemKind, 4);
    EXPECT_EQ(GemAt.x, 30.0f);
    HuntTargetFound(4, at, 2, 7);
    EXPECT_EQ(GemAt.z, 3.0f);
    EXPECT_EQ(h.remaining, 3);
    EXPECT_EQ(h.targets[2].kind, 4);
    EXPECT_EQ(Score, 0u);
}

} // namespace
