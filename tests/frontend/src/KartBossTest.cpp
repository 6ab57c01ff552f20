// The kart-race select and the boss attack: the drivers' cursors (the second
// player's driver stepped over), the other karts only where unlocked, the
// race's hand-over to stage 71, the wait on coming back from it, and the boss
// courses the progress opens.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include <cstring>

namespace kartbosstest {
namespace {

using fetest::FrontEndTest;

// Drives the kart race select (screen 10) and the boss attack (screen 12) with pad presses and
// single frames, then reads the outcome from the front end's globals. The open helpers stand in
// for the hub: they enter the front end, activate the screen's modules, set MenuScreenId and run
// frames until the sub-state that answers the pad. From there a test presses buttons and compares
// cursors, sub-states and the values handed on to the race or story. Those globals outlive a test,
// so they are cleared on both sides of it, and a test that opens its screen repeatedly unloads the
// modules in between.
class KartBoss : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::memset(PersistentState, 0, sizeof PersistentState);
        SaveBlockLive = SaveBlock{};
        KartMenuResults = {};
    }
    void TearDown() override {
        // Pad 2 leaves with the test.
        *kwGetControllerRecord(6) = KwControllerRecord{};
        // Emptying the record also zeroed this mask, whose set bits stand for buttons that are up;
        // all ones means that nothing is held.
        kwGetControllerRecord(6)->notHeld = ~0u;
        FrontEndTest::TearDown();
        // Comes after the second pad's record was emptied, so the refreshed pad state no longer
        // carries that pad into the next test.
        PadStateRefresh();
        std::memset(PersistentState, 0, sizeof PersistentState);
        SaveBlockLive = SaveBlock{};
        KartMenuResults = {};
        StoryReset();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        NextMode = 0;
    }
    // The kart screen entered from the hub in the form given, at its driver panel.
    void OpenKart(bool two) {
        // The second pad has to be there before the first frame runs, because the two-player form
        // leaves as soon as it finds that pad gone.
        if (two) Pad2(true);
        Enter();
        KartRaceState.twoPlayer = two ? 1 : 0;
        // With 0 here, leaving the screen leads to screen 1, which the tests wait for after
        // pressing B.
        KartRaceState.returnByte = 0;
        KartModulesActivate();
        MenuScreenId = 10;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    }
    void OpenBoss() {
        Enter();
        BossAttackModulesActivate();
        MenuScreenId = 12;
        // Sub-state 2 is where this screen answers the pad; the kart screen's counterpart is 3.
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 120));
    }
    // Pad 2 plugged in or pulled out.
    static void Pad2(bool in) {
        KwControllerRecord* record = kwGetControllerRecord(6);
        *record = KwControllerRecord{};
        // A zero support word is how these tests make the second pad absent; the rest of the
        // record is the same either way.
        record->support = in ? 0x001F07FE : 0;
        record->notHeld = ~0u;
    }
    KartRacePlayer& P(int player) { return KartRaceState.players[player]; }
};

TEST_F(KartBoss, DriverCursorsStopAtTheEndsAndStepOverTheOtherPlayersDriver) {
    OpenKart(true);
    EXPECT_EQ(P(0).driver, 0);
    EXPECT_EQ(P(1).driver, 3) << "two players start on drivers 0 and 3";
    struct Case {
        std::int8_t from, other;
        std::uint32_t press;
        std::int8_t to;
    };
    // Drivers run from 0 to 5. From 2 with the other player on 3, right skips to 4. From 4 with
    // the other on 5, the only driver left is taken, so the cursor stays on 4; 1 against 0 is the
    // same at the left end.
    const Case cases[] = {
        {0, 3, PadRight, 1}, {2, 3, PadRight, 4}, {4, 5, PadRight, 4}, {5, 3, PadRight, 5},
        {4, 3, PadLeft, 2},  {1, 0, PadLeft, 1},  {0, 3, PadLeft, 0},  {3, 0, PadLeft, 2},
    };
    for (const Case& c : cases) {
        // Both drivers are planted directly, so no case depends on where the one before it ended.
        P(0).driver = c.from;
        P(1).driver = c.other;
        Press(c.press);
        EXPECT_EQ(P(0).driver, c.to) << int(c.from) << " with the other on " << int(c.other);
        // Moving the cursor leaves the panel listening, which is why the next case can press
        // without waiting.
        EXPECT_EQ(MenuSubState, 3);
    }
}

TEST_F(KartBoss, OtherKartOnlyWhereUnlockedAndItsByteReachesTheRace) {
    // Unlocks the other kart of driver 1 alone and does so before the screen opens; driver 0 stays
    // locked for the refusal checked first.
    KartAlternateFlagByte(1) = 1;
    OpenKart(false);
    EXPECT_EQ(P(1).driver, -1) << "one player: no second driver";
    Press(PadUp);
    EXPECT_EQ(P(0).alternate, 0) << "driver 0's other kart is locked";
    Press(PadRight);
    Press(PadUp);
    EXPECT_EQ(P(0).alternate, 1);
    // The panel's bars grow to the other kart's parameters; the missing second
    // driver reads no row and has none.
    ASSERT_TRUE(FramesUntil([] { return !KartRaceState.panelsMoving; }, 120));
    // The table has 16 bytes a row and the six other karts follow the six normal ones, so driver
    // 1's other kart is row 1 + 6 = 7. Its parameters begin at byte 12 of the row, at offset 7 *
    // 16 + 12 = 124 of 192.
    const std::uint8_t* row = KartDriverRow(1, 1);
    ASSERT_NE(row, nullptr) << "the driver table of the data library";
    // A settled bar measures ten units for each point of its parameter byte, which holds only once
    // panelsMoving has cleared.
    EXPECT_FLOAT_EQ(KartRaceAnim.bars[0][0], row[0] * 10.0f);
    EXPECT_EQ(row, static_cast<const std::uint8_t*>(DataDllLookupAs("player00", DataKind::Bytes, 192)) + 7 * 16 + 12)
        << "row 7: driver 1's other kart";
    // Driver -1 must not be used as a row index, so the absent player's four parameters have to
    // stay zero.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(P(1).parameters[i], 0);
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 120)) << "the second player counts as ready";
    Press(PadDown);
    Press(PadDown);
    // Even from course 0 the third press has nowhere to go: the cursor stops at 2 and does not
    // wrap to the top. The press up that follows makes the choice 1, the value checked in
    // courseChoice.
    Press(PadDown);
    EXPECT_EQ(KartRaceState.course, 2) << "three courses";
    Press(PadUp);
    ASSERT_EQ(Press(PadA), 0);
    EXPECT_EQ(MenuReturnReason, 4);
    ASSERT_TRUE(FramesUntil([] { return StageNumber == 71; }, 60));
    EXPECT_EQ(StageNumber, 71);
    EXPECT_EQ(PlayerCharacter[0], 6) << "driver 1 is character 6";
    EXPECT_EQ(TwoPlayerMode, 0);
    EXPECT_EQ(NextMode, static_cast<std::uint32_t>(ModeEnterStage));
    EXPECT_EQ(KartMenuResults.courseChoice, 1);
    // 0x86 is character 6, as checked above, with the top bit set as well.
    EXPECT_EQ(KartMenuResults.extraKart[0], 0x86);
}

TEST_F(KartBoss, LeavingTheDriversReturnsToTheHubAndARaceEndResumesOnTheCourses) {
    OpenKart(false);
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 120));
    Press(PadB);
    EXPECT_EQ(MenuSubState, 2) << "back from the courses to the drivers";
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    // Going back to the drivers has to withdraw the earlier choice, or the panel would open with
    // the player already counted as ready.
    EXPECT_EQ(P(0).ready, 0);
    Press(PadB);
    EXPECT_EQ(MenuSubState, 10);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));

    // Coming back from a race: the course list after the wait.
    MenuSubState = 12;
    MenuScreenId = 10;
    KartScreen.delay = 60;
    KartRaceState.head.shown = 1;
    KartRaceState.courseShown = 1;
    KartModulesActivate();
    // Set a second time so that the wait state holds whatever the activation leaves in
    // MenuSubState.
    MenuSubState = 12;
    int frames = 0;
    // The limit of 200 ends a wait that is stuck, which then fails the count below instead of
    // hanging the run.
    while (MenuSubState == 12 && frames < 200) {
        Frame();
        ++frames;
    }
    // Sixty frames use up the delay, and one more moves the state on.
    EXPECT_EQ(frames, 61);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 120));
}

// French, Spanish, German and Italian draw the title from the translated
// title picture and the course list's heading from their label picture in
// two pieces spread over the language's width; the sample has label
// pictures for French and German only, so Spanish shows no heading.
TEST_F(KartBoss, OtherLanguagesTakeTheTitleAndTheCourseHeadingFromTheirPictures) {
    struct Case {
        std::int8_t language;
        int titles, pieces;
        float headingWidth;
    };
    // For French the pieces start at 320 - 263.04 = 56.96 and at 583.04 - 327.68 = 255.36, so they
    // overlap. For German, with 407.68, they start at 116.16 and 196.16.
    const Case cases[] = {{1, 0, 0, 0.0f}, {2, 1, 2, 526.08f}, {3, 1, 0, 0.0f}, {4, 1, 2, 407.68f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        // Chosen before OpenKart, since the modules that supply the language's pictures are
        // activated in there.
        TextLanguage = c.language;
        OpenKart(false);
        Press(PadA);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5 && !KartRaceState.head.busy; }, 120));
        // Clearing the log after the motion has ended limits the counts to the draws of one
        // settled frame.
        fetest::DrawnLog().clear();
        Frame();
        int titles = 0;
        std::vector<float> pieces;
        for (const fetest::Drawn& d : fetest::DrawnLog()) {
            if (!d.quad) continue;
            // Titles and heading pieces are told apart by their exact drawn width alone, so a
            // change to either size in the front end must be repeated here.
            if (d.width == 468.1143f) ++titles;
            if (d.width == 327.68f) pieces.push_back(d.x);
        }
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);
        if (c.pieces == 2) {
            EXPECT_FLOAT_EQ(pieces[0], 320.0f - c.headingWidth / 2.0f);
            EXPECT_FLOAT_EQ(pieces[1] + 327.68f, 320.0f + c.headingWidth / 2.0f) << "the pair centred on 320";
        }
        ModuleUnload();
    }
}

TEST_F(KartBoss, TwoPlayerFormLeavesOnceWhenTheSecondPadGoes) {
    OpenKart(true);
    Pad2(false);
    Frame();
    EXPECT_EQ(MenuSubState, 10);
    // The latch keeps the missing pad from being answered again on the second frame, while the
    // screen is still on its way out in state 10.
    EXPECT_EQ(KartScreen.padLostLatch, 1);
    Frame();
    EXPECT_EQ(MenuSubState, 10) << "answered once";
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
}

TEST_F(KartBoss, BossCoursesFollowTheStoriesCleared) {
    struct Case {
        bool hero, dark, last;
        std::int32_t rows;
        std::int32_t lowest; // the cursor after pressing down twice
        std::int32_t accepted; // the course that starts from the first row pressed (-1 refused)
    };
    // The last story adds the third row. In the final case the first row is listed though its
    // story is not cleared, so the cursor can stand on it but A is refused.
    const Case cases[] = {{true, false, false, 2, 1, 0}, {true, true, true, 3, 2, 0}, {false, true, false, 2, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hero << c.dark << c.last);
        SaveBlockLive.awardFlags[6] = c.hero;
        SaveBlockLive.awardFlags[7] = c.dark;
        SaveBlockLive.awardFlags[8] = c.last;
        BossAttackState.cursor = 0;
        OpenBoss();
        EXPECT_EQ(BossAttackRowCount(), c.rows);
        Press(PadDown);
        Press(PadDown);
        EXPECT_EQ(BossAttackState.cursor, c.lowest);
        // The lowest cursor in the table is 2, so two presses up reach the first row in each case.
        Press(PadUp);
        Press(PadUp);
        // 99 is a marker: an accepted first course overwrites it with 0, and a refused press must
        // leave it alone.
        BossAttackRecord[4] = 99;
        Press(PadA);
        if (c.accepted < 0) {
            EXPECT_EQ(MenuSubState, 2) << "a story not cleared refuses";
            EXPECT_EQ(BossAttackRecord[4], 99);
        } else {
            EXPECT_EQ(MenuSubState, 4);
            EXPECT_EQ(MenuReturnReason, 5);
            EXPECT_EQ(BossAttackRecord[4], 0);
            ASSERT_TRUE(FramesUntil([] { return StorySequence != 0; }, 60));
            // Courses map to consecutive story sequences from 12, so the first one gives 12.
            EXPECT_EQ(StorySequence, 12 + c.accepted);
            EXPECT_EQ(NextMode, static_cast<std::uint32_t>(ModeStory));
        }
        ModuleUnload();
        MenuReturnReason = 0;
    }
}

TEST_F(KartBoss, DarkCourseMarksItsRecordAndBackReturnsToTheHub) {
    SaveBlockLive.awardFlags[7] = 1;
    OpenBoss();
    Press(PadDown);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 4);
    // The second row leaves 8 in the record where the first row leaves 0, which is how the two
    // courses differ there.
    EXPECT_EQ(BossAttackRecord[4], 8);
    ModuleUnload();
    MenuReturnReason = 0;
    OpenBoss();
    Press(PadB);
    EXPECT_EQ(MenuSubState, 3);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
}

} // namespace
} // namespace kartbosstest
