// The story select with its columns and episode lists, the hand-over to the
// story sequence and the synopsis before a story resumes, and the stage map:
// its cursor over the reached nodes, the mission rule, the hand-over of stage,
// character and mission, and the records it reads.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/misc/Misc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace storymaptest {
namespace {

using fetest::DrawnLog;
using fetest::FrontEndTest;

// The save block and the story state are reset around each test, because what the menus offer is
// worked out from them. MissionNumber starts at 2 so that a menu writing 0 or 1 to it can be told
// from one that leaves it alone. A test fills the save first and opens a screen afterwards; the
// checks of single rules call the map or list functions directly, without running frames.
class Menus : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        SaveBlockLive = SaveBlock{};
        StoryReset();
        MissionNumber = 2;
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        SaveBlockLive = SaveBlock{};
        StoryReset();
    }
    void OpenStories() {
        Enter();
        MainMenuModulesLoad();
        MenuScreenId = 2;
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    }
    void OpenMap() {
        Enter();
        StageSelectModulesActivate();
        MenuScreenId = 3;
        // State 2 alone is not enough: the map may still be changing its brightness, so the wait
        // also covers that.
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !StageMapState.brightnessMoved; }, 60));
    }
    // Takes a stage number, not a map node, and gives a grade to the first missions of its record.
    // The default of one is enough to make the stage's node reached.
    static void Clear(int stage, int missions = 1) {
        for (int m = 0; m < missions; ++m) MenuStageRecord(stage)->grade[m] = 3;
    }
};

// ---- story select -------------------------------------------------------------------------------

TEST_F(Menus, EpisodeListWindowFollowsItsCursor) {
    StoryColumnState column{};
    StoryColumnAnim anim{};
    column.count = 4;
    struct Step {
        std::int8_t cursor;
        // The row is the cursor less the top of the window, and an arrow shows when episodes lie
        // beyond that edge. With four episodes and three rows the top can only be 0 or 1.
        int top, row, up, down;
    };
    // Four episodes: the window of three rows snaps to the top and to the bottom.
    const Step steps[] = {{1, 0, 1, 0, 1}, {2, 0, 2, 0, 1}, {3, 1, 2, 1, 0}, {2, 1, 1, 1, 0}, {0, 0, 0, 0, 1}};
    for (const Step& s : steps) {
        // The steps share one anim on purpose, as the result depends on where the window stood:
        // cursor 2 reached from above keeps top 0 and sits on row 2, while reached from 3 it keeps
        // top 1 and sits on row 1.
        column.cursor = s.cursor;
        StoryListFollow(column, anim);
        EXPECT_EQ(anim.top, s.top) << int(s.cursor);
        EXPECT_EQ(anim.row, s.row) << int(s.cursor);
        EXPECT_EQ(anim.upArrow, s.up);
        EXPECT_EQ(anim.downArrow, s.down);
    }
}

TEST_F(Menus, TheLastStoryColumnOpensOnlyWhenBothStoriesAreFinished) {
    for (bool both : {false, true}) {
        SCOPED_TRACE(both);
        SaveBlockLive.awardFlags[6] = both ? 1 : 0;
        SaveBlockLive.awardFlags[7] = both ? 1 : 0;
        OpenStories();
        EXPECT_EQ(StoryMainState.columns[2].headerShown, both ? 1 : 0);
        Press(PadRight);
        // The columns stand in the order 0, 2, 1 from left to right. With column 2 closed, one
        // press right goes from 0 straight to 1; with it open, the press stops at 2 first.
        EXPECT_EQ(StoryMainState.column, both ? 2 : 1);
        Press(PadRight);
        EXPECT_EQ(StoryMainState.column, 1);
        Press(PadRight);
        EXPECT_EQ(StoryMainState.column, 1) << "no further right";
        Press(PadLeft);
        EXPECT_EQ(StoryMainState.column, both ? 2 : 0);
        ModuleUnload();
    }
}

TEST_F(Menus, AStoryUnderWayShowsItsSynopsisAndBackRestoresTheStep) {
    SaveBlockLive.storyProgress[0] = 3;
    // A step unlike the saved progress of 3, so that the choice overwriting it and back restoring
    // it both show.
    StoryStep = 7;
    OpenStories();
    Press(PadA);
    ASSERT_EQ(MenuScreenId, 5);
    // The sequence is the column plus one: 1 here for column 0, and 2 when the column to the right
    // is chosen.
    EXPECT_EQ(StorySequence, 1);
    EXPECT_EQ(StoryStep, 3);
    EXPECT_EQ(StoryLastStep, 2);
    EXPECT_EQ(MissionNumber, 0);
    EXPECT_EQ(MenuModule[MenuRowArasuji].active, 1u);
    EXPECT_EQ(ArasujiState.row, 1) << "the hero story's rows by step: 0, 2, 4 ...";
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 60));
    Frame();
    EXPECT_GT(ArasujiLinesLive(), 0) << "the crawl's lines are made";
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 2; }, 120));
    EXPECT_EQ(StoryStep, 7) << "the step before the choice comes back";
    // The synopsis fades out behind the story list.
    EXPECT_TRUE(FramesUntil([] { return Arasuji.brightness == 0.0f; }, 60));
}

TEST_F(Menus, AStoryAtItsFirstStepSkipsTheSynopsisAndLeavesForTheStory) {
    OpenStories();
    Press(PadRight);
    Press(PadA);
    ASSERT_EQ(MenuScreenId, 5);
    // Frame gives 0 while the front end goes on and something else once it leaves, so the loop
    // ends with the hand-over. The count only keeps a menu that never leaves from hanging the
    // test.
    int frames = 0;
    while (Frame() == 0) ASSERT_LT(++frames, 120);
    EXPECT_EQ(NextMode, 12u);
    EXPECT_EQ(StorySequence, 2);
    EXPECT_EQ(StoryStep, 0);
    EXPECT_EQ(ArasujiState.head.shown, 0);
}

TEST_F(Menus, AFinishedStoryOpensItsEpisodesAndStartsAtTheChosenOnesStep) {
    SaveBlockLive.awardFlags[6] = 1;
    OpenStories();
    Press(PadA);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 5; }, 120));
    EXPECT_EQ(StoryMainState.columns[0].opened, 1);
    // Opening one story's episodes takes the other story's header away.
    EXPECT_EQ(StoryMainState.columns[1].headerShown, 0);
    Press(PadUp);
    EXPECT_EQ(StoryMainState.columns[0].cursor, 0) << "the first episode stays";
    // The list is busy while it moves, so each press waits until it has come to rest.
    ASSERT_TRUE(FramesUntil([] { return StoryMainState.head.busy == 0; }, 60));
    Press(PadDown);
    ASSERT_TRUE(FramesUntil([] { return StoryMainState.head.busy == 0; }, 60));
    Press(PadDown);
    ASSERT_EQ(StoryMainState.columns[0].cursor, 2);
    ASSERT_TRUE(FramesUntil([] { return StoryMainState.head.busy == 0; }, 60));
    Press(PadA);
    EXPECT_EQ(StoryStep, 5) << "episode 3 of the hero story begins at step 5";
    EXPECT_EQ(StoryLastStep, 4);
    int frames = 0;
    while (Frame() == 0) ASSERT_LT(++frames, 120);
    EXPECT_EQ(NextMode, 12u);
}

TEST_F(Menus, SynopsisRowsAreChosenByStepAndTheCrawlEndsBelowTheScreen) {
    struct Case {
        int column, step, row, picture;
    };
    // The rows of all three columns share one numbering, the second and third columns' rows lying
    // after the hero story's. Steps without a row of their own take the one before: step 3 of
    // column 0 falls between the rows for steps 2 and 4 and gets row 1.
    const Case cases[] = {{0, 3, 1, 2}, {0, 0, 0, 0}, {1, 5, 26, 5}, {2, 0, 46, 8}, {2, 9, 48, 9}};
    for (const Case& c : cases) {
        ArasujiChoose(c.column, c.step);
        EXPECT_EQ(ArasujiState.row, c.row) << c.column << " " << c.step;
        EXPECT_EQ(ArasujiState.picture, c.picture) << c.column << " " << c.step;
    }
    Enter();
    ArasujiChoose(0, 3);
    // Setting the two flags by hand runs the crawl without opening its screen, so no menu step can
    // end it early.
    ArasujiState.head.shown = 1;
    ArasujiState.head.inputOn = 1;
    int frames = 0;
    while (!ArasujiState.done) {
        Frame();
        ASSERT_LT(++frames, 800) << "the last line leaves the screen";
    }
    EXPECT_GT(frames, 600);
    // Taking the input flag away is what clears the crawl: one frame later its lines are gone and
    // done is 0 again, ready for another run. Hence done is read before this.
    ArasujiState.head.inputOn = 0;
    Frame();
    EXPECT_EQ(ArasujiLinesLive(), 0);
    EXPECT_EQ(ArasujiState.done, 0);
}

// ---- stage map ------------------------------------------------------------------------------------

TEST_F(Menus, MapCursorPicksTheNearestReachedNodeInEachDirection) {
    struct Case {
        const char* name;
        std::vector<int> reached;
        // From and to are map nodes, while reached holds stage numbers. The direction is 0 for up,
        // 1 for down, 2 for left and 3 for right.
        int from, direction, to;
    };
    const Case cases[] = {
        {"left from 14: column 9 is the largest below 10", {3, 4, 7}, 14, 2, 16},
        {"left from 29: row distance 2 beats 3", {34, 24, 32, 27}, 29, 2, 25},
        {"up in the same column", {3, 4}, 14, 0, 13},
        {"down with none below", {3, 4}, 14, 1, 14},
        {"right to the smallest larger column", {13, 14, 17}, 23, 3, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBlockLive = SaveBlock{};
        for (int stage : c.reached) Clear(stage);
        StageMapState.selected = static_cast<std::int8_t>(c.from);
        StageMapAvailability();
        // StageMapAvailability moves the selection off a node that is not reached, so this makes
        // sure the move really begins at the case's node.
        ASSERT_EQ(StageMapState.selected, c.from);
        EXPECT_EQ(StageMapCursorMove(c.direction), c.to != c.from ? 1 : 0);
        EXPECT_EQ(StageMapState.selected, c.to);
    }
}

TEST_F(Menus, MapWithOnlyTheFirstStageRestsOnItAndNothingMoves) {
    Clear(13);
    OpenMap();
    EXPECT_EQ(StageMapState.selected, 23);
    for (std::uint32_t press : {PadUp, PadDown, PadLeft, PadRight}) {
        Press(press);
        EXPECT_EQ(StageMapState.selected, 23);
    }
    // Nothing reached: the selection falls back to node 9 and accept refuses.
    SaveBlockLive = SaveBlock{};
    // A single frame is enough for the change to show, so the open map works out its reached nodes
    // as it runs and not just on entering.
    Frame();
    EXPECT_EQ(StageMapState.selected, 9);
    Press(PadA);
    EXPECT_EQ(MenuSubState, 2);
}

TEST_F(Menus, MissionsOpenOneAfterAnotherAndTheMapHandsOverItsStage) {
    struct Case {
        const char* name;
        int node;
        std::vector<int> cleared;  // stage records with missions 1 and 2 cleared
        // This is the mission cursor, counted from 0, so 1 stands for mission 2. It usually
        // becomes MissionNumber as it is, but stage 31 turns cursor 1 into mission number 0.
        std::int8_t mission;
        // 0 refuses, 1 is an ordinary stage and 2 the kart course; the garden answers 3.
        std::int32_t allowed;
        int stage, character, missionNumber;
    };
    const Case cases[] = {
        {"stage 3, mission 2", 14, {3}, 1, 1, 3, 0, 1},
        {"mission 4 needs mission 3", 14, {3}, 3, 0, -1, -1, -1},
        {"node 29 starts stage 36 with the walker", 29, {34}, 2, 1, 36, 6, 2},
        {"stage 31 plays its first mission", 17, {31}, 1, 1, 31, 0, 0},
        {"the kart course of character 5", 18, {}, 0, 2, 70, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBlockLive = SaveBlock{};
        for (int stage : c.cleared) Clear(stage, 2);
        // The kart case clears no stage, so this grade is the only thing in its save that can open
        // node 18.
        SaveBlockLive.stages[61].grade[0] = 1;
        StageMapState.selected = static_cast<std::int8_t>(c.node);
        StageMapState.missionCursor = c.mission;
        StageMapAvailability();
        ASSERT_EQ(StageMapState.selected, c.node);
        EXPECT_EQ(StageMapMissionAllowed(), c.allowed);
        if (!c.allowed) continue;
        NextMode = 0;
        // No case expects 3, so the check below fails if StageMapStart leaves the old mission
        // number in place.
        MissionNumber = 3;
        // The start returns 1 for the kart course too, although StageMapMissionAllowed gave 2 for
        // it.
        EXPECT_EQ(StageMapStart(), 1);
        EXPECT_EQ(StageNumber, c.stage);
        EXPECT_EQ(PlayerCharacter[0], c.character);
        EXPECT_EQ(MissionNumber, c.missionNumber);
        EXPECT_EQ(NextMode, 4u);
        EXPECT_EQ(TwoPlayerMode, 0);
        EXPECT_EQ(DemoMode, 0);
    }
}

TEST_F(Menus, GardenChoicesEnterOnFootAndKeepTheMission) {
    SaveBlockLive.characterFlags[7] = 1;
    StageMapState.selected = 22;
    StageMapAvailability();
    ASSERT_EQ(StageMapState.selected, 22);
    StageMapState.missionCursor = 4;  // the villain's walker
    EXPECT_EQ(StageMapMissionAllowed(), 3);
    MissionNumber = 3;
    StageNumber = 13;
    EXPECT_EQ(StageMapStart(), 3);
    EXPECT_EQ(StageNumber, 90);
    // The stage left behind has to be stored before 90 replaces it in StageNumber.
    EXPECT_EQ(PrevStageNumber, 13);
    EXPECT_EQ(PlayerCharacter[0], 3);
    // Unlike a stage start, which writes the chosen mission, entering the garden leaves the number
    // at 3 although the cursor stands at 4.
    EXPECT_EQ(MissionNumber, 3);
    StageMapState.missionCursor = 0;
    EXPECT_EQ(StageMapMissionAllowed(), 0) << "the runner has not been in the garden";
}

TEST_F(Menus, TheFinalStagesNodeShowsItsOwnRecordWhichTheMapLeavesAlone) {
    StageRecord& own = SaveBlockLive.stages[34];
    own.grade[0] = 4;
    own.playCount[0] = 12;
    // The two records differ, 12 against 0, so a copy of stage 36's counters over stage 34's would
    // show as 0.
    SaveBlockLive.stages[36].playCount[0] = 0;
    Enter();
    // Comparing addresses proves that the node reads the save's own record and not a copy of it.
    EXPECT_EQ(StageMapNodeRecord(34, 29).record, &own);
    EXPECT_EQ(own.playCount[0], 12) << "making the map copies no counters over the record";
}

TEST_F(Menus, TheRingTotalFillsItsSevenPlaces) {
    Clear(13);
    GameRingTotal = 9999999;
    OpenMap();
    // The log is emptied after the map has opened, so that it holds the draws of one frame only.
    // Since each digit of the total is a 9, the texture number and the scale are enough to pick
    // them out.
    DrawnLog().clear();
    Frame();
    int nines = 0;
    for (const fetest::Drawn& d : DrawnLog())
        if (!d.quad && d.texIndex == 9 && d.scaleX == 0.7f) ++nines;
    EXPECT_EQ(nines, 7);
    // The fixture does not reset the ring total, so the test does it here.
    GameRingTotal = 0;
}

TEST_F(Menus, LeavingTheMapForAStageComesBackToItsNode) {
    // Two cleared missions leave cursor 1 open, which the press to the right then picks.
    Clear(13, 2);
    OpenMap();
    Press(PadA);
    ASSERT_EQ(MenuSubState, 3);
    Press(PadRight);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 5);
    EXPECT_EQ(MenuReturnReason, 3);
    int frames = 0;
    while (Frame() == 0) ASSERT_LT(++frames, 120);
    EXPECT_EQ(StageNumber, 13);
    EXPECT_EQ(MissionNumber, 1);
    ModuleUnload();

    // No screen is set here, unlike in OpenMap: the map, its node and the mission cursor must come
    // back from what was kept while the module was unloaded.
    Enter();
    EXPECT_EQ(MenuScreenId, 3);
    EXPECT_EQ(StageMapState.selected, 23);
    EXPECT_EQ(StageMapState.missionCursor, 1);
}

} // namespace
} // namespace storymaptest
