// The hunt manager: its choice of targets on the seeded generator, its states
// and restarts, the beeps, voices and bands by distance, and the two-player ends.
#include "src/figure/grumbols/Grumbols.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Kind and id are narrowed to 8 bits, so an id must stay below 256. With y and z left at 0 the
// piece lies on the x axis, and its distance from the origin is simply the size of x.
HuntTarget Piece(int kind, int id, float x, float y = 0.0f, float z = 0.0f) {
    return HuntTarget{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(id), {x, y, z}};
}

// A hunt record on lists of its own, for the choosers alone.
struct Lists {
    // The sizes must not fall below HuntListCapacity, because the tests append until that capacity
    // is reached. Three lists of 48 and one of 128 give the 272 candidates of the full-list test.
    std::array<HuntTarget, 48> first{}, second{}, third{};
    std::array<HuntTarget, 128> enemy{};
    HuntManagerWork h{};
    // The record points into this object's own arrays, so a copy of the record is good for its
    // targets and counts, but its list pointers lead back here and die with this object.
    Lists() {
        h.lists[HuntFirstList] = first.data();
        h.lists[HuntSecondList] = second.data();
        h.lists[HuntThirdList] = third.data();
        h.lists[HuntEnemyList] = enemy.data();
        // Zeroed slots would read as kind 0, which is a real piece kind in these tests, so each
        // slot has to be marked empty explicitly.
        for (HuntTarget& t : h.targets) t = Piece(HuntSlotEmpty, 0, 0);
    }
    // A failed ASSERT leaves Add alone, not the test that called it: the failure is recorded and
    // the test runs on with the piece absent.
    void Add(HuntList list, const HuntTarget& t) { ASSERT_TRUE(HuntCandidateAppend(h, list, t)); }
};

// Positions are compared byte for byte, with no tolerance: two runs on the same random numbers
// must give identical floats. Counts and lists are not compared.
bool SameTargets(const HuntManagerWork& a, const HuntManagerWork& b) {
    for (int s = 0; s < HuntTargetSlots; ++s) {
        const HuntTarget &x = a.targets[s], &y = b.targets[s];
        if (x.kind != y.kind || x.id != y.id || std::memcmp(x.position, y.position, sizeof x.position) != 0) return false;
    }
    return true;
}

// Runs the manager as a real task: Start creates it and gives it one update, tests then register
// candidates, and Choose lets it pick from them. Candidates must be added between the two, since
// the choice uses what the lists hold at that moment.
class HuntTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MissionNumber = 0;
        DemoMode = 0;
        GameFrameCount = 0;
        ClockFrameCount = 0;
        GameState = 16;
        MiniEventRunning = 0;
        SetFirstPassDone = 0;
        BattleRules[0] = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        // A fixed seed makes the draws of each test repeatable, whatever ran before it.
        GameRandSeed(1);
    }
    void TearDown() override {
        // Freeing the tasks comes first, because the manager's end is what clears CurrentHunt, and
        // the next line checks that.
        TaskFreeAll();
        EXPECT_EQ(CurrentHunt, nullptr);
        MissionNumber = 0;
        DemoMode = 0;
        TwoPlayerMode = 0;
        SetFirstPassDone = 0;
        PlayerTest::TearDown();
    }
    // A manager through its first update (the lists are there).
    HuntManagerWork& Start() {
        CreateHuntManager();
        EXPECT_NE(CurrentHunt, nullptr);
        TaskRunLevels();
        return *CurrentHunt;
    }
    // The placement completes; the next update chooses.
    void Choose() {
        // Until this flag is set the manager stays in state 1, however many updates run. Two
        // updates take it from there to state 4.
        SetFirstPassDone = 1;
        TaskRunLevels();
        TaskRunLevels();
    }
    // The first list gets a single piece of kind 1, so slot 0 is certain whatever number is drawn.
    // The other two lists get four pieces each, at 100 to 400 along x and along z.
    static void AddSpread(HuntManagerWork& h) {
        HuntCandidateAppend(h, HuntFirstList, Piece(1, 1, 0));
        for (int i = 0; i < 4; ++i) HuntCandidateAppend(h, HuntSecondList, Piece(0, i, 100.0f * (i + 1)));
        for (int i = 0; i < 4; ++i) HuntCandidateAppend(h, HuntThirdList, Piece(4, i, 50.0f, 0.0f, 100.0f * (i + 1)));
    }
};

// ---- Picks, bands, voices -----------------------------------------------------------------

TEST(HuntPicks, FarHalfAndUniformPicksByDrawnNumber) {
    struct Case {
        int n, r, farRank, uniform;
    };
    // The far-half figures fit n - (n / 2) * r / 32768, cut to an integer and held at n - 1: for n
    // 10, r 0 gives 10, held at 9, and r 32767 gives 5.0002, so 5. The uniform ones fit n * r /
    // 32768: for n 3, r 21845 gives 1.99997, so 1, and r 21846 gives 2.00006, so 2. An empty list
    // also yields 0, so a caller cannot tell it from the first entry by the result.
    const Case cases[] = {
        {1, 0, 0, 0},     {1, 32767, 0, 0},   // the only entry, whatever is drawn
        {10, 0, 9, 0},    {10, 32767, 5, 9},  // the far half: ranks 5..9
        {3, 21845, 2, 1}, {3, 21846, 1, 2},   // 3 - 0.99998 and 3 - 1.00002
        {0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " r " << c.r);
        EXPECT_EQ(HuntFarHalfRank(c.n, c.r), c.farRank);
        EXPECT_EQ(HuntUniformPick(c.n, c.r), c.uniform);
    }
}

TEST(HuntPicks, BandsBeepMasksAndCloseVoices) {
    struct Case {
        float d;
        int band, mask;
    };
    // An exact limit belongs to the nearer band: 500 is band 1, 300 band 2 and 100 band 3. The
    // mask is tested against the frame counter, so 63, 31 and 15 mean a beep every 64, 32 and 16
    // frames, while -1 stands for no beep at all.
    const Case cases[] = {{1000, 0, -1}, {500.5f, 0, -1}, {500, 1, 63}, {300.5f, 1, 63}, {300, 2, 31},
                          {100.5f, 2, 31}, {100, 3, 15},  {0, 3, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(HuntBandOf(c.d), c.band) << c.d;
        EXPECT_EQ(HuntBeepMask(c.d), c.mask) << c.d;
    }
    // The argument is the player's model kind. A kind without a voice line, such as 15, gives 0.
    EXPECT_EQ(HuntCloseVoice(4), 1286);
    EXPECT_EQ(HuntCloseVoice(5), 1287);
    EXPECT_EQ(HuntCloseVoice(15), 0);
}

// ---- The choosers -------------------------------------------------------------------------

// The second target is far from the first, the third far from the line
// through both: always from the upper half of the ranking, whatever the seed.
TEST(HuntChoosers, OnePlayerSpreadsTheTargetsOverTheFarHalves) {
    // In a demo no numbers are discarded before the choice, so the seed alone decides the picks.
    DemoMode = 1;
    for (std::uint32_t seed : {1u, 7u, 99u, 12345u, 0xBEEFu}) {
        SCOPED_TRACE(seed);
        Lists l;
        l.Add(HuntFirstList, Piece(1, 5, 0));
        // Ten pieces at 10 to 100 from the first target: the far half is ranks 5 to 9, which are
        // the distances 60 to 100. Hence the limit of 60 below.
        for (int i = 0; i < 10; ++i) l.Add(HuntSecondList, Piece(0, i, 10.0f * (i + 1)));
        // The first two targets both lie on the x axis, so the distance from the line through them
        // is just z. The shared x of 50 has no influence, and the far half is again 60 to 100.
        for (int i = 0; i < 10; ++i) l.Add(HuntThirdList, Piece(4, i, 50.0f, 0.0f, 10.0f * (i + 1)));
        GameRandSeed(seed);
        HuntChooseTargets1P(l.h);
        EXPECT_EQ(l.h.targets[0].id, 5);
        EXPECT_EQ(l.h.counts[HuntFirstList], 1); // one-player picks stay in the first list
        EXPECT_GE(l.h.targets[1].position[0], 60.0f);
        EXPECT_GE(l.h.targets[2].position[2], 60.0f);
        EXPECT_EQ(l.h.remaining, 3);
    }
    DemoMode = 0;
}

TEST(HuntChoosers, EqualDistancesTakeTheLaterEntryAndOneEntryIsTaken) {
    DemoMode = 1;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        Lists l;
        l.Add(HuntFirstList, Piece(1, 0, 0));
        // Both pieces are 10 away from the first target. With two entries the far half is rank 1
        // alone, so the result shows how the tie was ordered and not which number was drawn.
        l.Add(HuntSecondList, Piece(0, 1, 10));
        l.Add(HuntSecondList, Piece(0, 2, -10));
        l.Add(HuntThirdList, Piece(4, 7, 0, 0, 5));
        GameRandSeed(seed);
        HuntChooseTargets1P(l.h);
        EXPECT_EQ(l.h.targets[1].id, 2) << seed;
        EXPECT_EQ(l.h.targets[2].id, 7) << seed;
    }
    DemoMode = 0;
}

// Outside a demo the frame counter's low ten bits worth of numbers are drawn
// first; a demo draws none, so its targets replay from the same seed.
TEST(HuntChoosers, TheFrameCounterDiscardHappensOutsideDemosOnly) {
    // Runs one choice from seed 42 after drawing a given number of values by hand, so a discard
    // made by the chooser can be compared with the same discard made here.
    auto choose = [](std::uint8_t demo, std::uint32_t frame, int predrawn) {
        Lists l;
        for (int i = 0; i < 6; ++i) l.Add(HuntFirstList, Piece(1, i, 10.0f * i));
        for (int i = 0; i < 8; ++i) l.Add(HuntSecondList, Piece(0, i, 100.0f + 7.0f * i, 3.0f * i));
        for (int i = 0; i < 8; ++i) l.Add(HuntThirdList, Piece(4, i, 5.0f * i, 0, 20.0f * i));
        DemoMode = demo;
        GameFrameCount = frame;
        GameRandSeed(42);
        for (int i = 0; i < predrawn; ++i) GameRand();
        HuntChooseTargets1P(l.h);
        // The returned record still points at the arrays of the local lists, which are gone by
        // then. Callers may read its targets but must not follow its lists.
        return l.h;
    };
    // The discards expected are 5, 300 and 1023. The middle value is 1324, whose low ten bits are
    // 300, so it would expose a discard that used the whole counter.
    for (std::uint32_t frame : {5u, 1024u + 300u, 1023u}) {
        SCOPED_TRACE(frame);
        // The reference run is a demo, which discards nothing itself, after drawing the expected
        // count by hand.
        EXPECT_TRUE(SameTargets(choose(0, frame, 0), choose(1, 0, static_cast<int>(frame & 1023u))));
        EXPECT_TRUE(SameTargets(choose(1, frame, 0), choose(1, 0, 0)));
    }
    DemoMode = 0;
    GameFrameCount = 0;
}

// An enemy piece is taken out of the enemy list; a slot with nothing to choose
// from stays empty and is not waited for.
TEST(HuntChoosers, EnemyPicksLeaveTheListAndEmptySlotsAreNotCounted) {
    Lists l;
    for (int i = 0; i < 3; ++i) l.Add(HuntEnemyList, Piece(10, i, 100.0f * i));
    HuntChooseTargets1P(l.h);
    EXPECT_EQ(l.h.targets[0].kind, 10);
    EXPECT_EQ(l.h.targets[1].kind, 10); // the enemy list serves the second slot too
    // Two slots were filled from three entries, yet 2 remain: one of the two picks leaves the list
    // and the other stays in it.
    EXPECT_EQ(l.h.counts[HuntEnemyList], 2);
    // In one-player play the third slot does not fall back on the enemy list, although entries are
    // still there.
    EXPECT_EQ(l.h.targets[2].kind, HuntSlotEmpty);
    EXPECT_EQ(l.h.remaining, 2);

    Lists none;
    // All three choosers run on the same empty record, so none of them may fill a slot or leave a
    // count behind.
    HuntChooseTargets1P(none.h);
    HuntChooseTargets2P(none.h);
    HuntChooseSingleTarget2P(none.h);
    for (const HuntTarget& t : none.h.targets) EXPECT_EQ(t.kind, HuntSlotEmpty);
    EXPECT_EQ(none.h.remaining, 0);
}

// Lists hold their capacity and no more; full lists (272 candidates) go
// through every chooser.
TEST(HuntChoosers, FullListsStayWithinTheirCapacity) {
    using Chooser = void (*)(HuntManagerWork&);
    for (Chooser choose : {Chooser{HuntChooseTargets1P}, Chooser{HuntChooseTargets2P}}) {
        Lists l;
        for (int list = 0; list < HuntListCount; ++list) {
            const HuntList which = static_cast<HuntList>(list);
            const int kind = list == HuntEnemyList ? 10 : list;
            for (int i = 0; i < HuntListCapacity[list]; ++i) {
                l.Add(which, Piece(kind, i, float(i), float(list), float(i * list)));
            }
            // Appending to a full list must fail and leave the count as it was. Anything else
            // would write past the arrays above.
            EXPECT_FALSE(HuntCandidateAppend(l.h, which, Piece(kind, 0, 0)));
            EXPECT_EQ(l.h.counts[list], HuntListCapacity[list]);
        }
        choose(l.h);
        EXPECT_EQ(l.h.remaining, 3);
        for (const HuntTarget& t : l.h.targets) EXPECT_NE(t.kind, HuntSlotEmpty);
    }
}

// Two players: the second target's piece leaves the lists in every copy (an
// enemy group registers once per enemy), so it cannot be chosen again.
TEST(HuntChoosers, TwoPlayerSecondTargetRemovesEveryCopyOfItsPiece) {
    DemoMode = 1;
    for (std::uint32_t seed : {1u, 5u, 9u, 13u}) {
        SCOPED_TRACE(seed);
        Lists l;
        // A slot already marked found is kept and not counted, so the choice starts at slot 1 and
        // the remaining count ends at 2. Its position, the origin, is what the second target is
        // measured from.
        l.h.targets[0] = Piece(HuntSlotFound, 0, 0);
        l.Add(HuntEnemyList, Piece(10, 7, 1000));
        // Sorted by distance the entries are 10, 1000, 1000. The far half of three is ranks 1 and
        // 2, both copies of piece 7, so every seed picks it. Removing both copies moves piece 2 to
        // the front, where it is left for the third slot.
        l.Add(HuntEnemyList, Piece(10, 2, 10));
        l.Add(HuntEnemyList, Piece(10, 7, 1000));
        GameRandSeed(seed);
        HuntChooseTargets2P(l.h);
        EXPECT_EQ(l.h.targets[0].kind, HuntSlotFound);
        EXPECT_EQ(l.h.targets[1].id, 7);
        ASSERT_EQ(l.h.counts[HuntEnemyList], 1);
        EXPECT_EQ(l.enemy[0].id, 2);
        EXPECT_EQ(l.h.targets[2].id, 2);
        EXPECT_EQ(l.h.remaining, 2);
    }
    DemoMode = 0;
}

TEST(HuntChoosers, TwoPlayerSingleTargetTakesOnePieceFromAnyList) {
    DemoMode = 1;
    for (std::uint32_t seed = 1; seed < 40; seed += 3) {
        Lists l;
        l.Add(HuntFirstList, Piece(1, 1, 0));
        l.Add(HuntSecondList, Piece(0, 2, 0));
        l.Add(HuntThirdList, Piece(4, 3, 0));
        l.Add(HuntEnemyList, Piece(10, 4, 0));
        GameRandSeed(seed);
        HuntChooseSingleTarget2P(l.h);
        EXPECT_EQ(l.h.remaining, 1);
        EXPECT_EQ(l.h.targets[1].kind, HuntSlotEmpty);
        EXPECT_EQ(l.h.targets[2].kind, HuntSlotEmpty);
        const int left = l.h.counts[0] + l.h.counts[1] + l.h.counts[2] + l.h.counts[3];
        // Four pieces went in. A pick from the second, third or enemy list is removed and leaves
        // 3, while a first-list pick leaves all 4.
        EXPECT_EQ(left, l.h.targets[0].id == 1 ? 4 : 3) << seed; // a first-list piece stays
    }
    DemoMode = 0;
}

// ---- The manager task ---------------------------------------------------------------------

TEST_F(HuntTest, ManagerExistsOnHuntStagesAndMissionsOnly) {
    struct Case {
        int stage, mission;
        bool made;
    };
    // Missions 3 and 4 get a manager, missions 1 and 2 do not. With mission 0 the stage number
    // decides: stage 3 has one, stages 33, 37, 38 and 61 have none.
    const Case cases[] = {{3, 0, true},   {60, 3, true},  {8, 4, true},  {61, 0, false},
                          {33, 0, false}, {37, 0, false}, {38, 0, false}, {5, 1, false}, {5, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " mission " << c.mission);
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        MissionNumber = static_cast<std::int8_t>(c.mission);
        CreateHuntManager();
        EXPECT_EQ(CurrentHunt != nullptr, c.made);
        HuntManagerWork* first = CurrentHunt;
        CreateHuntManager(); // one manager at most
        EXPECT_EQ(CurrentHunt, first);
        int managers = 0;
        // The tasks of a level form a ring, so the walk stops when the next task is the head
        // again. An empty level has a null head and skips the loop. Counting the tasks catches a
        // second manager that CurrentHunt would not reveal.
        for (Task* t = TaskLevelHeads[1]; t; t = t->next == TaskLevelHeads[1] ? nullptr : t->next) {
            managers += std::strcmp(t->name, "SearchGemsGameManager") == 0;
        }
        EXPECT_EQ(managers, c.made ? 1 : 0);
        TaskFreeAll();
        EXPECT_EQ(CurrentHunt, nullptr);
    }
}

// Follows one hunt through its states: 1 collects candidates, 4 hunts, 5 has just ended, 6 waits
// with the stage cleared, and a restart leads back to 1 with slots and counts emptied.
TEST_F(HuntTest, CollectsChoosesHuntsEndsAndStartsOver) {
    HuntManagerWork& h = Start();
    EXPECT_EQ(h.state, 1);
    for (const HuntTarget* list : h.lists) EXPECT_NE(list, nullptr);
    for (const HuntTarget& t : h.targets) EXPECT_EQ(t.kind, HuntSlotEmpty);
    AddSpread(h);
    TaskRunLevels();
    EXPECT_EQ(h.state, 1); // the placement has not gone round yet
    Choose();
    EXPECT_EQ(h.state, 4);
    EXPECT_EQ(h.remaining, 3);
    // Every piece found: the hunt is over, the stage is cleared for player 0.
    for (HuntTarget& t : h.targets) t = Piece(HuntSlotFound, 0, 0);
    h.remaining = 0;
    TaskRunLevels();
    EXPECT_EQ(h.state, 5);
    // The end takes two updates: the first moves to state 5, and this one sets StageCleared and
    // goes on to 6.
    TaskRunLevels();
    EXPECT_EQ(StageCleared, 1);
    EXPECT_EQ(h.state, 6);
    TaskRunLevels();
    EXPECT_EQ(h.state, 6); // waits for the restart of the stage
    StageCleared = 0;
    GameState = 7;
    TaskRunLevels();
    EXPECT_EQ(h.state, 1);
    for (const HuntTarget& t : h.targets) EXPECT_EQ(t.kind, HuntSlotEmpty);
    for (std::int32_t c : h.counts) EXPECT_EQ(c, 0);
}

// A restart keeping the found pieces chooses the other two slots again.
TEST_F(HuntTest, RestartRequestsByKindAndMission) {
    struct Case {
        const char* what;
        int mission;
        bool full;
        int state;          // after the request's update
        std::uint8_t slot0; // kind of slot 0 after the next choice
        int remaining;
    };
    const Case cases[] = {
        {"keep found", 0, false, 1, HuntSlotFound, 2},
        {"full", 0, true, 1, 1, 3},
        {"keep found in the hard mission is ignored", 4, false, 4, HuntSlotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskFreeAll();
        MissionNumber = static_cast<std::int8_t>(c.mission);
        SetFirstPassDone = 0;
        HuntManagerWork& h = Start();
        // In mission 4 the choice takes what already stands in the slots, so the pieces must be
        // placed before it.
        if (c.mission == 4) {
            for (int i = 0; i < 3; ++i) h.targets[i] = Piece(9, i, 0);
        }
        // Requests before the choice are dropped.
        h.keepFoundRestartRequest = h.fullRestartRequest = 1;
        // Both requests are cleared while the manager is still collecting. If they survived, they
        // would restart the hunt as soon as it began.
        TaskRunLevels();
        EXPECT_EQ(h.state, 1);
        EXPECT_EQ(h.keepFoundRestartRequest | h.fullRestartRequest, 0);
        AddSpread(h);
        Choose();
        ASSERT_EQ(h.state, 4);
        h.targets[0] = Piece(HuntSlotFound, 1, 0);
        (c.full ? h.fullRestartRequest : h.keepFoundRestartRequest) = 1;
        TaskRunLevels();
        EXPECT_EQ(h.state, c.state);
        // The row whose request is ignored ends here, still hunting in state 4, so its slot and
        // count columns are not compared.
        if (h.state != 1) continue;
        AddSpread(h);
        Choose();
        EXPECT_EQ(h.targets[0].kind, c.slot0);
        EXPECT_EQ(h.remaining, c.remaining);
        if (c.slot0 == HuntSlotFound) {
            EXPECT_EQ(h.targets[0].id, 1);
        }
    }
}

// The hard mission's pieces are the kind-9 ones registered straight into the
// slots: no number is drawn, not even the frame-counter discard.
TEST_F(HuntTest, HardMissionTakesItsPiecesWithoutRandomNumbers) {
    MissionNumber = 4;
    GameFrameCount = 300;
    HuntManagerWork& h = Start();
    for (int i = 0; i < 3; ++i) h.targets[i] = Piece(9, i, 10.0f * i);
    // Notes the first number of seed 77, then seeds again. If the choice draws nothing, the next
    // draw after it is that same number. With the frame counter at 300, a discard would have moved
    // the generator on by 300.
    GameRandSeed(77);
    const int expected = GameRand();
    GameRandSeed(77);
    Choose();
    EXPECT_EQ(h.state, 4);
    EXPECT_EQ(h.remaining, 3);
    EXPECT_EQ(GameRand(), expected);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.targets[i].id, i);
}

TEST_F(HuntTest, TwoPlayerHuntEndsByRule) {
    struct Case {
        int rule;
        std::uint8_t finder[3]; // 9: not found
        bool over;
        int winner;
    };
    // Under rule 1 a single find ends the hunt. Under rule 0 one find is not enough and a player's
    // second one ends it. Under rule 2 one find does not end it, and with all three found the
    // player with more wins, here 2 to 1.
    const Case cases[] = {
        {1, {1, 9, 9}, true, 1},  {1, {0, 9, 9}, true, 0},  {0, {1, 9, 9}, false, -1},
        {0, {1, 1, 9}, true, 1},  {2, {0, 1, 0}, true, 0},  {2, {9, 0, 9}, false, -1},
    };
    TwoPlayerMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << " finders " << int(c.finder[0]) << int(c.finder[1])
                                        << int(c.finder[2]));
        TaskFreeAll();
        StageCleared = 0;
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
        BattleRules[0] = static_cast<std::uint8_t>(c.rule);
        HuntManagerWork& h = Start();
        // State 4 is set by hand to skip the choice. The remaining count stays at 3 even where all
        // slots are found, so the end has to be judged from the slots themselves.
        h.state = 4;
        h.remaining = 3;
        // In a found slot the id holds the number of the player who found it, and no longer a
        // piece id.
        for (int s = 0; s < 3; ++s) h.targets[s] = c.finder[s] == 9 ? Piece(1, s, 0) : Piece(HuntSlotFound, c.finder[s], 0);
        TaskRunLevels();
        EXPECT_EQ(h.state, c.over ? 5 : 4);
        if (!c.over) continue;
        TaskRunLevels();
        EXPECT_EQ(StageCleared, 1);
        EXPECT_EQ(TwoPlayerBoutWins[c.winner], 1);
        EXPECT_EQ(TwoPlayerBoutWins[c.winner ^ 1], 0);
    }
    BattleRules[0] = 0;
}

TEST_F(HuntTest, TheTimerStopsAtItsLargestValue) {
    HuntManagerWork& h = Start();
    EXPECT_EQ(h.timer, 1u);
    // The first update reaches 0x7FFFFFFF and the second must leave it there.
    h.timer = 0x7FFFFFFE;
    TaskRunLevels();
    TaskRunLevels();
    EXPECT_EQ(h.timer, 0x7FFFFFFFu);
}

// ---- Following the players ----------------------------------------------------------------

TEST_F(HuntTest, OnePlayerBeepsFasterAsThePlayerNearsAndSpeaksOnce) {
    ASSERT_NE(odytest::MakePlayer(0, 4, 4), nullptr);
    // The tracking is called directly on a local record and returns its cues, so no manager task
    // is needed.
    HuntManagerWork h{};
    h.state = 4;
    h.targets[0] = Piece(HuntSlotFound, 0, 0);
    // Slot 0 is already found, so the nearest open piece is this one at the origin, and the
    // player's x is the distance to it.
    h.targets[1] = Piece(0, 1, 0);
    h.targets[2] = Piece(4, 2, 5000);
    struct Case {
        float distance;
        std::uint32_t frame;
        bool beep;
        int voice;
    };
    // The rows share one record and must run in this order. At 400 the mask is 63, so frame 64
    // beeps and 32 does not; at 200 it is 31, so 32 beeps and 16 does not. At 600 even frame 0 is
    // silent. The row at 100 speaks, which leaves the row at 50 with a beep alone.
    const Case cases[] = {
        {600, 0, false, 0}, {400, 64, true, 0},  {400, 32, false, 0}, {200, 32, true, 0},
        {200, 16, false, 0}, {100, 16, true, 1286}, {50, 48, true, 0}, // the voice only once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " at frame " << c.frame);
        PlayerTaskWorks[0]->position = {c.distance, 0.0f, 0.0f};
        ClockFrameCount = c.frame;
        const HuntCues cues = HuntTrackPlayers(h);
        EXPECT_EQ(cues.beep, c.beep);
        EXPECT_EQ(cues.voice[0], c.voice);
    }
    // Nothing while play is held, a story event opens the stage or it is over.
    h.nearVoiceFlags = 0;
    // The player still stands at 50 on frame 48, where a beep and, with the flags cleared, the
    // voice would be due. Each pass sets one of the three conditions by itself.
    for (int held = 0; held < 3; ++held) {
        GameState = held == 0 ? 17 : 16;
        MiniEventRunning = held == 1;
        StageCleared = held == 2;
        const HuntCues cues = HuntTrackPlayers(h);
        EXPECT_FALSE(cues.beep);
        EXPECT_EQ(cues.voice[0], 0);
    }
    // The voice must not be marked as spoken while it is held back, or it would be lost once play
    // goes on.
    EXPECT_EQ(h.nearVoiceFlags, 0);
    MiniEventRunning = 0;
    StageCleared = 0;
}

TEST_F(HuntTest, TwoPlayersBandsVoicesAndTheGuardianGirlsBeep) {
    TwoPlayerMode = 1;
    struct Case {
        int kind0;
        float d0, d1;
        bool beepAt64;      // beep on frame 64 (a beep within 500)
        std::uint8_t band0, band1;
        int voice0, voice1;
    };
    // Frame 64 satisfies the masks of all three beeping bands, so the beep depends on distance
    // alone. In the second row the 400 of kind 15 is passed over and the other player's 600 is out
    // of range, yet her band is still 1. In the third she beeps at 50 but has no voice line. In
    // the last, 100 is band 3 without a voice, and 99 speaks.
    const Case cases[] = {
        {4, 400, 600, true, 1, 0, 0, 0},
        {15, 400, 600, false, 1, 0, 0, 0},  // far guardian girl: the other player's distance counts
        {15, 50, 600, true, 3, 0, 0, 0},    // near, she counts
        {4, 100, 99, true, 3, 3, 0, 1287},  // a voice under 100 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind0 << " " << c.d0 << " " << c.d1);
        TaskFreeAll();
        ASSERT_NE(odytest::MakePlayer(0, 4, c.kind0), nullptr);
        ASSERT_NE(odytest::MakePlayer(1, 5, 5), nullptr);
        HuntManagerWork h{};
        h.state = 4;
        // The other two slots stay zeroed, which places them at the origin as well, so whichever
        // slot is nearest the distance is the same.
        h.targets[0] = Piece(1, 0, 0);
        PlayerTaskWorks[0]->position = {c.d0, 0.0f, 0.0f};
        PlayerTaskWorks[1]->position = {0.0f, 0.0f, c.d1};
        ClockFrameCount = 64;
        const HuntCues cues = HuntTrackPlayers(h);
        EXPECT_EQ(cues.beep, c.beepAt64);
        EXPECT_EQ(h.band[0], c.band0);
        EXPECT_EQ(h.band[1], c.band1);
        EXPECT_EQ(cues.voice[0], c.voice0);
        EXPECT_EQ(cues.voice[1], c.voice1);
    }
}

} // namespace
