// The two-player battle screen and its views: the second pad's join and
// withdrawal, the character cursors, the random battle, the stage grid's
// hand-over, the win counters' digits and the characters' motions.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "platform/input/Controllers.h"
#include "src/misc/GameRand.h"

#include <set>

namespace battletest {
namespace {

using fetest::DrawnLog;
using fetest::FrontEndTest;

// Fixture for driving the battle screen by pad presses. A test calls Open, then usually Join, and
// from there moves on with Press for pad 1 and PressPad2 for pad 2, checking the sub-state after
// each step. The screen's state lives in globals that outlast a test, so it is reset on both
// sides: SetUp gives a known start and TearDown keeps later tests from inheriting a joined second
// player.
class BattleScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        BattleScreen = {};
        // The slots start at -1, not at the zero the blank state gives them, so this has to follow
        // the assignment above, which would overwrite it.
        BattleScreen.lastSlots[0] = BattleScreen.lastSlots[1] = -1;
        SaveBlockLive = SaveBlock{};
    }
    void TearDown() override {
        // Pad 2 leaves with the test.
        *kwGetControllerRecord(6) = KwControllerRecord{};
        // notHeld is the complement of held, so a pad with nothing down has all bits set. The
        // zeroed record alone would contradict its own held word.
        kwGetControllerRecord(6)->notHeld = ~0u;
        FrontEndTest::TearDown();
        // The refresh comes after pad 2's record is blanked, so it cannot pick up a press the test
        // left there.
        PadStateRefresh();
        PlayerPortCount = 0;
        BattleScreen = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        TwoPlayerKind = 0;
        PlayerCharacter[1] = 0;
        CharacterVariant[0] = CharacterVariant[1] = 0;
        BattleACharaRecords = nullptr;
        SaveBlockLive = SaveBlock{};
        NextMode = 0;
    }
    // Starts the screen without waiting for it; callers run frames until sub-state 13. The screen
    // id is written last because Enter chooses a screen of its own, as the return to the grid
    // below relies on, and could replace an earlier value.
    void Open() {
        Enter();
        BattleMusicStart();
        MenuScreenId = 16;
    }
    // A frame with pad 2's buttons newly pressed (the menu word of port 1).
    void PressPad2(std::uint32_t buttons) {
        KwControllerRecord* record = kwGetControllerRecord(6);
        // TearDown leaves the record zeroed, so support is filled in again here. It stays set
        // after the press, and only the button words are released below.
        record->support = 0x001F07FE;
        record->previous = 0;
        // With previous at zero and the same bits in held and pressed, the single frame below sees
        // a new press and not a button held over. The release afterwards lets the next call press
        // the same button again.
        record->held = record->pressed = buttons;
        record->notHeld = ~buttons;
        Frame();
        record->held = record->pressed = 0;
        record->notHeld = ~0u;
    }
    // Both pads joined and confirmed: the kind list.
    void Join() {
        // Sub-state 13 waits for the second pad, 14 waits for both confirmations and 2 is the kind
        // list. An ASSERT in here leaves this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 13; }, 120));
        PressPad2(PadStart);
        ASSERT_EQ(MenuSubState, 14);
        Press(PadA);
        PressPad2(PadA);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    }
};

TEST_F(BattleScreenTest, WithoutASecondPadTheScreenWaitsAndBackGoesToTheHub) {
    Open();
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 13; }, 120));
    // Forty frames without a press show that 13 is a state the screen rests in, not one it passes
    // through.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(MenuSubState, 13);
    EXPECT_EQ(BattleAStateBlock.message, 708);
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
    EXPECT_EQ(TwoPlayerMode, 0);
}

TEST_F(BattleScreenTest, ThePadsJoinAndAnUnconfirmedPadsWithdrawalForgetsTheSecondPad) {
    Open();
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 13; }, 120));
    PressPad2(PadStart);
    EXPECT_EQ(MenuSubState, 14);
    EXPECT_EQ(BattleScreen.secondPad, 2);
    EXPECT_EQ(TwoPlayerMode, 1);
    PressPad2(PadA);
    // Back works in two steps. The first press clears confirmed[1] and stays in 14; the second
    // finds nothing to take back, so it returns to 13 and sets secondPad to 0, the value for no
    // pad.
    PressPad2(PadB);
    EXPECT_EQ(MenuSubState, 14) << "a confirmed pad's back takes its confirmation back";
    EXPECT_EQ(BattleScreen.confirmed[1], 0);
    PressPad2(PadB);
    EXPECT_EQ(MenuSubState, 13);
    EXPECT_EQ(BattleScreen.secondPad, 0);
    // Joining a second time shows that the withdrawal left nothing behind that blocks a new join.
    PressPad2(PadStart);
    Press(PadA);
    PressPad2(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
}

TEST_F(BattleScreenTest, CursorsStepOverTheOtherPlayerAndStopAtTheListsEnds) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    // Join ends on kind 0, so the number of presses to the right is the kind reached; the later
    // tests count the same way.
    Press(PadRight);
    ASSERT_EQ(BattleAStateBlock.battleKind, 1);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 3);
    EXPECT_EQ(BattleScreen.cursor[0], 1);
    EXPECT_EQ(BattleScreen.cursor[1], 2);
    Press(PadRight);
    // Player 1 goes from slot 1 to slot 3 in one press because slot 2 is held by player 2. Four
    // slots are numbered 0 to 3, so the next press has nowhere to go and the cursor does not wrap.
    EXPECT_EQ(BattleScreen.cursor[0], 3) << "player 2's index is stepped over";
    Press(PadRight);
    EXPECT_EQ(BattleScreen.cursor[0], 3) << "kind 1 offers four slots";
    // The cursor counts slots within the kind, while playerCursor holds the character standing in
    // that slot: here slot 3 is character 7 and slot 2 is character 1.
    EXPECT_EQ(BattleAStateBlock.playerCursor[0], 7);
    EXPECT_EQ(BattleAStateBlock.playerCursor[1], 1);
    EXPECT_EQ(BattleAStateBlock.characters[6].offered, 1);
    EXPECT_EQ(BattleAStateBlock.characters[2].offered, 0);
}

// The scene from the sample library: the speed race's camera runs to its
// motion's last frame, both players' tags land on the screen over their
// characters, and a cursor turns while its player chooses and stops once the
// player has chosen.
TEST_F(BattleScreenTest, TheCharactersPageRunsTheKindsCameraAndTurnsTheChoosingCursors) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_NE(BattleACharaRecords, nullptr);
    ASSERT_NE(BattleACameraMotions, nullptr);
    ASSERT_NE(BattleACursorModels, nullptr);
    EXPECT_EQ(BattleAAnim.cameraFrame, 0.0f) << "the kind list looks over every character";
    Press(PadRight);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 3);
    const float last = static_cast<float>(BattleACameraMotions[1].frameCount) - 1.0f;
    // The camera starts on frame 0, so a motion of one frame would meet the wait below at once and
    // prove nothing.
    ASSERT_GT(last, 2.0f);
    ASSERT_TRUE(FramesUntil([last] { return BattleAAnim.cameraFrame == last; }, 200));
    EXPECT_EQ(BattleAAnim.cameraMotion, 1);
    // The log is emptied so that the count below covers exactly one frame; otherwise the tags of
    // earlier frames would add to it.
    DrawnLog().clear();
    KwObject& cursor = BattleACursorModels[0];
    // Both angles are copied before the frame, as the model is turned in place. The plate and its
    // child turn in opposite directions by 0x71C, about a thirty-sixth of the 0x10000 turn. The
    // masks match the stored 16-bit wrap: 0xF900 goes on to 0x001C, and 0 goes back to 0xF8E4.
    const Angle plate = cursor.angles[1], block = cursor.child->angles[1];
    Frame();
    EXPECT_EQ(cursor.angles[1], (plate + 0x71C) & 0xFFFF);
    EXPECT_EQ(cursor.child->angles[1], (block - 0x71C) & 0xFFFF);
    int tags = 0;
    // Tags are told from the rest of the drawing by being non-quads at depth -60. Anything else
    // drawn that way would be counted too.
    for (const fetest::Drawn& d : DrawnLog())
        if (!d.quad && d.depth == -60.0f) {
            ++tags;
            EXPECT_TRUE(d.x > 0.0f && d.x < 640.0f && d.y > 0.0f && d.y < 480.0f) << d.x << ", " << d.y;
        }
    EXPECT_EQ(tags, 2) << "a tag over each player's character";
    Press(PadA);
    ASSERT_EQ(BattleAStateBlock.playerState[0], 1);
    // The angle is read after the press has been handled, so a turn made before the choice does
    // not count against the check.
    const Angle chosen = cursor.angles[1];
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(cursor.angles[1], chosen) << "a chosen player's cursor stops turning";
}

// The tag is placed where the node hook saw the character's root: it rises
// with the character's jump when chosen, and the walkers' tags are drawn at
// their larger scale, higher over their taller bodies.
TEST_F(BattleScreenTest, TagsFollowTheCharactersNodesAtTheirOwnScale) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    Press(PadRight);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 3);
    const float last = static_cast<float>(BattleACameraMotions[1].frameCount) - 1.0f;
    ASSERT_TRUE(FramesUntil([last] { return BattleAAnim.cameraFrame == last; }, 200));
    const int c = BattleAStateBlock.playerCursor[0];
    // playerCursor is -1 when a player has no character, and c is used as an index from here on.
    ASSERT_GE(c, 0);
    // Player 1's tag as drawn: the tag drawn where the character's anchor is.
    const auto tagDrawn = [c](fetest::Drawn* out) {
        // The tag is worked out again after the frame and looked up in the log by exact position
        // and scale. Plain equality is meant: the drawn tag should carry the very values
        // BattleATagOf gives. Comparing all three also keeps player 2's tag from being taken for
        // this one.
        BattleATag tag{};
        if (!BattleATagOf(c, &tag)) return false;
        for (const fetest::Drawn& d : DrawnLog())
            if (!d.quad && d.depth == -60.0f && d.x == tag.x && d.y == tag.y && d.scaleX == tag.scale) {
                *out = d;
                return true;
            }
        return false;
    };
    DrawnLog().clear();
    Frame();
    fetest::Drawn standing;
    ASSERT_TRUE(tagDrawn(&standing));
    EXPECT_GT(standing.scaleX, 0.0f);
    // Chosen: the choosing motion's jump peaks at its frame 10, three units up.
    Press(PadA);
    // The wait ends just short of the peak so that the one frame drawn afterwards falls close to
    // it. The phase is tested as well because another motion could also reach frame 9.5.
    ASSERT_TRUE(FramesUntil([c] { return BattleAAnim.motionPhase[c] == 1 && BattleAAnim.motionFrame[c] >= 9.5f; }, 60));
    DrawnLog().clear();
    Frame();
    fetest::Drawn jumping;
    ASSERT_TRUE(tagDrawn(&jumping));
    // Scene units on the screen at the tag: its scale over the small characters' 0.05.
    const float unit = standing.scaleX / 0.05f;
    // Screen y grows downward, so rising means a smaller y. With a standing scale of 0.5 a unit is
    // 10 pixels, and the tag must rise more than 20 of the roughly 30 the jump gives; the slack
    // covers a frame beside the peak.
    EXPECT_LT(jumping.y, standing.y - 2.0f * unit) << "the tag rises with the jump";
}

TEST_F(BattleScreenTest, TheWalkersTagsAreLargerAndHigherThanTheRunners) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    for (int i = 0; i < 3; ++i) Press(PadRight);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 3) << "the walkers' shooting";
    const float last = static_cast<float>(BattleACameraMotions[3].frameCount) - 1.0f;
    ASSERT_TRUE(FramesUntil([last] { return BattleAAnim.cameraFrame == last; }, 200));
    Frame();
    // Walker 2 stands a third further from this camera than runner 8, yet its
    // tag (0.09 against 0.05) comes out larger, and over its taller body higher.
    BattleATag walker{}, runner{};
    ASSERT_TRUE(BattleATagOf(2, &walker));
    ASSERT_TRUE(BattleATagOf(8, &runner));
    // The expected ratio is 0.09 / 0.05 = 1.8, divided by about 1.33 for the greater distance,
    // which gives roughly 1.35. The factor 1.2 leaves room below that and still fails if both tags
    // used one scale.
    EXPECT_GT(walker.scale, runner.scale * 1.2f);
    EXPECT_LT(walker.y, runner.y);
}

TEST_F(BattleScreenTest, ChosenCharactersAndAStageCellHandOverToPlayAndTheReturnShowsTheGrid) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    Press(PadRight);
    Press(PadA);
    // The first press opened the characters page; this one chooses for player 1, and pad 2 then
    // chooses for player 2. The screen moves on to sub-state 4 once both have chosen.
    Press(PadA);
    PressPad2(PadA);
    EXPECT_EQ(MenuSubState, 4);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 8; }, 240));
    // Level 3 of the speed race: stage 30 in its first cell.
    for (int i = 0; i < 3; ++i) Press(PadDown);
    // Column 0 is the random cell, so one step right reaches the first real stage.
    Press(PadRight);
    EXPECT_EQ(BattleBStageAt(), 30);
    // The stage under the cursor can be read before the grid has settled, but the choice is
    // pressed only after busy has cleared.
    ASSERT_TRUE(FramesUntil([] { return !BattleBStateBlock.head.busy; }, 60));
    Press(PadA);
    EXPECT_EQ(MenuSubState, 11);
    EXPECT_EQ(MenuReturnReason, 10);
    ASSERT_TRUE(FramesUntil([] { return NextMode == static_cast<std::uint32_t>(ModeEnterStage); }, 120));
    EXPECT_EQ(StageNumber, 30);
    // Slots 1 and 2 of this kind hand over as characters 0 and 1.
    EXPECT_EQ(PlayerCharacter[0], 0);
    EXPECT_EQ(PlayerCharacter[1], 1);
    EXPECT_EQ(TwoPlayerKind, 4) << "the battle row of level 3";
    EXPECT_EQ(TwoPlayerMode, 1);
    EXPECT_EQ(SplitScreen, 1);

    // Play over, the front end comes back on the grid with the same cursors.
    ModuleUnload();
    // The reason is written again so that the return does not depend on what the unload left in
    // it. With 10 the front end comes back on the grid, sub-state 8, and not at the join.
    MenuReturnReason = 10;
    Enter();
    EXPECT_EQ(MenuScreenId, 16);
    EXPECT_EQ(MenuSubState, 8);
    EXPECT_EQ(BattleBStateBlock.levelRow, 3);
    EXPECT_EQ(BattleScreen.cursor[0], 1);
    EXPECT_EQ(BattleScreen.cursor[1], 2);
}

TEST_F(BattleScreenTest, TheKartKindOpensTheKartScreensTwoPlayerFormWhichComesBackHere) {
    // The kart kind has to be earned, so these grades go into the save before the screen opens;
    // the kindOpen check below confirms that they took effect.
    SaveBlockLive.stages[60].grade[0] = SaveBlockLive.stages[61].grade[0] = 1;
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    for (int i = 0; i < 6; ++i) Press(PadRight);
    ASSERT_EQ(BattleAStateBlock.battleKind, 6);
    ASSERT_EQ(BattleAStateBlock.kindOpen[6], 1);
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 10; }, 120));
    EXPECT_EQ(KartRaceState.twoPlayer, 1);
    // returnByte 2 marks that the kart screen was opened from here. Backing out then leads to
    // screen 16, and the byte is back at 0.
    EXPECT_EQ(KartRaceState.returnByte, 2);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 240));
    EXPECT_EQ(KartRaceState.players[1].driver, 3) << "player 2 starts on a driver of its own";
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 16; }, 240));
    EXPECT_EQ(KartRaceState.returnByte, 0);
    // TearDown does not reset the kart state, so this test clears it itself.
    KartRaceState = {};
}

TEST_F(BattleScreenTest, ColumnZeroStartsARandomStageOfTheRow) {
    Open();
    ASSERT_NO_FATAL_FAILURE(Join());
    Press(PadRight);
    Press(PadRight);
    Press(PadA);
    Press(PadA);
    PressPad2(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 8; }, 240));
    // Moving down without a step to the right keeps the cursor in column 0, where the row's stage
    // is drawn at random. The check further down therefore accepts each of the row's three stages.
    Press(PadDown);
    ASSERT_EQ(BattleBStateBlock.column, 0);
    ASSERT_TRUE(FramesUntil([] { return !BattleBStateBlock.head.busy; }, 60));
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return NextMode == static_cast<std::uint32_t>(ModeEnterStage); }, 120));
    EXPECT_TRUE(StageNumber == 46 || StageNumber == 26 || StageNumber == 8) << StageNumber;
    EXPECT_EQ(PlayerCharacter[0], 4);
}

// Runs without the fixture, so the globals the draw writes are put back by hand at the end.
TEST(BattleRandom, ASeededDrawGivesAnAllowedStageAndTwoDifferentCharacters) {
    std::set<int> stages;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        FrontEndFrameCounter = seed;
        ASSERT_TRUE(BattleRandomSetup());
        const int stage = StageNumber;
        stages.insert(stage);
        // Stage 30 can be picked from the grid, yet the random draw must not give it.
        EXPECT_TRUE(stage != 30 && stage != 56 && stage != 59) << stage;
        // Character and variant are folded into one number, so the same character in two variants
        // counts as different: character 3 gives 6 or 7.
        EXPECT_NE(PlayerCharacter[0] * 2 + CharacterVariant[0], PlayerCharacter[1] * 2 + CharacterVariant[1]);
        EXPECT_EQ(TwoPlayerMode, 2);
        const int first = StageNumber;
        FrontEndFrameCounter = seed;
        BattleRandomSetup();
        EXPECT_EQ(StageNumber, first) << "the frame counter seeds the draw";
    }
    // Forty seeds must reach at least six stages, which catches a draw that repeats itself
    // whatever the seed.
    EXPECT_GT(stages.size(), 5u);
    FrontEndFrameCounter = 0;
    TwoPlayerMode = 0;
    SplitScreen = 0;
    PlayerCharacter[1] = 0;
    CharacterVariant[0] = CharacterVariant[1] = 0;
}

TEST(BattleAWins, CountersShowOnlyTheDigitsTheyNeedAndStopAt999) {
    // Digit d is drawn as frame 41 + d, so 40 gives 45 and 41. Leading zeros are left out, but
    // zero itself keeps one digit, and 1000 is held at 999, giving 50 three times.
    const struct {
        int wins;
        std::vector<int> frames;
    } cases[] = {{5, {46}}, {40, {45, 41}}, {1000, {50, 50, 50}}, {0, {41}}, {305, {44, 41, 46}}};
    for (const auto& c : cases) {
        int frames[3];
        const int n = BattleAWinDigits(c.wins, frames);
        EXPECT_EQ(std::vector<int>(frames, frames + n), c.frames) << c.wins;
    }
}

// A cell without a stage reads -1, as do category 4 and level 4, which lie past the table. Columns
// here count stages from 0, so the cell one step right of the grid's random column is column 0
// here.
TEST(BattleBTable, LevelsZeroAndThreeHoldTwoStages) {
    for (int category = 1; category <= 3; ++category)
        for (int level : {0, 3}) EXPECT_EQ(BattleBCell(category, level, 2), -1);
    EXPECT_EQ(BattleBCell(1, 3, 0), 30);
    EXPECT_EQ(BattleBCell(4, 0, 0), -1);
    EXPECT_EQ(BattleBCell(2, 4, 0), -1);
}

TEST_F(BattleScreenTest, AChosenCharacterPlaysItsChoosingMotionOnceThenLoops) {
    // Idle, choosing and looping motions get different lengths, 30, 8 and 12 frames, so that a
    // mix-up between them shows in the counts below.
    KwMotion motions[3] = {{nullptr, 30, 0, 0, 0}, {nullptr, 8, 0, 0, 0}, {nullptr, 12, 0, 0, 0}};
    DataBattleChara records[BattleACharacterCount] = {};
    for (DataBattleChara& r : records) r = {nullptr, {&motions[0], &motions[1], &motions[2]}, 5, 3, 600};
    Enter();
    // The made-up records go in after Enter so that nothing it sets up can replace them. They are
    // local to this test, so the pointer is cleared again before they go out of scope.
    BattleACharaRecords = records;
    BattleAState& s = BattleAStateBlock;
    s.playerCursor[0] = 0;
    s.playerState[0] = 1;
    // Each direct call is one step. The first one notices the choice and starts the choosing
    // motion on frame 0 without advancing it, so the count below begins from 0.
    battleAExec(nullptr);
    EXPECT_EQ(BattleAAnim.motionPhase[0], 1);
    EXPECT_EQ(BattleAAnim.motionFrame[0], 0.0f);
    int frames = 0;
    while (BattleAAnim.motionPhase[0] == 1 && frames < 100) {
        battleAExec(nullptr);
        ++frames;
    }
    // The motion's last frame is 7. Seventeen steps reach 6.8 and the eighteenth reaches 7.2, past
    // it; running on to the full length of 8 would take 20.
    EXPECT_EQ(frames, 18) << "0.4 a frame through the 8-frame choosing motion";
    // At 0.4 a step, 200 steps would cover 80 frames, well over the loop's 12, so the frame has to
    // wrap while the phase stays at 2.
    for (int i = 0; i < 200; ++i) {
        battleAExec(nullptr);
        EXPECT_EQ(BattleAAnim.motionPhase[0], 2);
        EXPECT_LT(BattleAAnim.motionFrame[0], 12.0f);
    }
    s.playerState[0] = 0;
    battleAExec(nullptr);
    EXPECT_EQ(BattleAAnim.motionPhase[0], 0) << "back to the idle loop";
    // Without the character data every motion stays on frame 0.
    BattleACharaRecords = nullptr;
    battleAExec(nullptr);
    EXPECT_EQ(BattleAAnim.motionFrame[3], 0.0f);
}

} // namespace
} // namespace battletest
