// The emblem results: the pages built from the save (stages not opened left
// out, summary rows kept, locked games labelled so), what a row starts, the
// help texts, the page keys and the play time's forms.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include <cstring>

namespace emblemresulttest {
namespace {

using fetest::FrontEndTest;

// Fixture for the emblem results, whose pages are a snapshot of the save. A test edits the save,
// calls EmblemResultBuild to fill the pages and then puts the cursor on a row with PointAt, since
// the row's action and help text both work on the cursor. A save edit made after the build does
// not show until the next one.
class EmblemResults : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        SaveBlockLive = SaveBlock{};
        std::memset(PersistentState, 0, sizeof PersistentState);
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        SaveBlockLive = SaveBlock{};
        std::memset(PersistentState, 0, sizeof PersistentState);
        // A row can continue the story, so the story's state is reset along with the save.
        StoryReset();
        NextMode = 0;
        MissionNumber = 0;
    }
    // Grades the first `missions` missions and leaves the others at zero, so the first missing
    // mission has the index `missions`.
    static void Clear(int stage, int missions) {
        for (int m = 0; m < missions; ++m) MenuStageRecord(stage)->grade[m] = 3;
    }
    // The cursor on the row of `page` whose stage / kind is given; false when absent.
    static bool PointAt(int page, int stage, int kind) {
        EmblemResultState.page = static_cast<std::int8_t>(page);
        const EmblemResultPage& p = EmblemResultPages[page];
        // Rows of kind 0 are stages, and a page can hold several, so the stage must match too. For
        // other kinds the kind alone identifies the row, and the stage passed in is ignored.
        for (int i = 0; i < p.count; ++i)
            if (p.rows[i].kind == kind && (kind != 0 || p.rows[i].stage == stage)) {
                EmblemResultState.cursor = static_cast<std::int8_t>(i);
                return true;
            }
        return false;
    }
};

TEST_F(EmblemResults, PagesListOpenedStagesAndEverySummaryRow) {
    Clear(13, 1);
    Clear(9, 2);
    EmblemResultBuild();
    const EmblemResultPage& hero = EmblemResultPages[0];
    ASSERT_EQ(hero.count, 6) << "stages 13 and 9, three characters' summaries and the story";
    // Stage 13 is row 0 and stage 9 is row 2, so another row stands between them: the page does
    // not simply list its stages first.
    EXPECT_EQ(hero.rows[0].stage, 13);
    EXPECT_EQ(hero.rows[2].stage, 9);
    // Two missions were graded on stage 9, so the flags of missions 0 and 1 are set and that of
    // mission 2 is not.
    EXPECT_EQ(hero.rows[2].flags[1], 1);
    EXPECT_EQ(hero.rows[2].flags[2], 0);
    EXPECT_EQ(EmblemResultPages[1].count, 4) << "no dark stage opened: its summaries stay";
    // The games of page 3 are locked until opened: label 171.
    const EmblemResultPage& others = EmblemResultPages[3];
    ASSERT_EQ(others.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(others.rows[i].labelOther, EmblemLockedLabel) << i;
    SaveBlockLive.gardenFlags[0] = 1;
    SaveBlockLive.awardFlags[6] = 1;
    // The page is refilled in place, so the reference `others` taken earlier sees the new labels.
    EmblemResultBuild();
    EXPECT_EQ(others.rows[0].labelOther, 168) << "the garden race is open";
    EXPECT_EQ(others.rows[3].labelOther, 170) << "the boss attack opens with a finished story";
}

TEST_F(EmblemResults, RowsStartTheFirstMissingMissionOrTheirGame) {
    // Each grade and flag here settles a case below. Two missions on stage 13 make mission 2 the
    // first missing one, and awardFlags[6] without awardFlags[7] is one story finished and the
    // other not.
    Clear(13, 2);
    Clear(34, 1);
    SaveBlockLive.awardFlags[6] = 1;
    SaveBlockLive.stages[60].playCount[0] = 1;
    SaveBlockLive.stages[60].grade[0] = 1;
    SaveBlockLive.kartCourses[0].emblem = 1;
    SaveBlockLive.kartCourses[1].emblem = 1;
    EmblemResultBuild();
    struct Case {
        int page, stage, kind;
        std::int32_t action;
        int startedStage, character, mission; // for action 0
    };
    // The last three fields count only for action 0, the one that starts a stage directly; for
    // other actions they are fillers.
    const Case cases[] = {
        {0, 13, 0, 0, 13, 0, 2},
        {2, 34, 0, 0, 36, 6, 1},   // the last stage's row starts its first segment as the walker
        {2, 0, 14, 0, 36, 6, 0},
        {0, 0, 7, 1, 0, 0, 0},     // the hero story cleared, the dark not: the story goes on
        {3, 0, 12, 6, 0, 0, 0},    // the kart row ignores the third course
        {3, 0, 13, 5, 0, 0, 0},
        {3, 0, 10, 6, 0, 0, 0},    // the garden race is not open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.stage << "/" << c.kind);
        ASSERT_TRUE(PointAt(c.page, c.stage, c.kind));
        // Cleared for each case so that a stage left by the one before cannot pass the check; two
        // cases in a row expect stage 36.
        StageNumber = 0;
        EXPECT_EQ(EmblemResultRowAction(), c.action);
        if (c.action != 0) continue;
        EXPECT_EQ(StageNumber, c.startedStage);
        EXPECT_EQ(PlayerCharacter[0], c.character);
        EXPECT_EQ(MissionNumber, c.mission);
        EXPECT_EQ(NextMode, static_cast<std::uint32_t>(ModeEnterStage));
    }
}

TEST_F(EmblemResults, HelpTextFollowsTheRowAndLockedGamesHaveNone) {
    Clear(9, 1);
    Clear(34, 1);
    EmblemResultBuild();
    struct Case {
        int page, stage, kind;
        std::int32_t text;
    };
    // The garden and story flags are unset here, so both rows of page 3 are locked and give -1,
    // the value for no help text.
    const Case cases[] = {{0, 9, 0, 641}, {0, 0, 3, 647}, {0, 0, 7, 652}, {2, 34, 0, 653},
                          {2, 0, 14, 657}, {3, 0, 10, -1}, {3, 0, 13, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PointAt(c.page, c.stage, c.kind)) << c.kind;
        EmblemResultHelpText();
        EXPECT_EQ(EmblemResultState.helpText, c.text) << c.page << "/" << c.stage << "/" << c.kind;
    }
}

TEST_F(EmblemResults, PageKeysSkipTheLastStoryUntilBothStoriesEnd) {
    Enter();
    EmblemResultModulesActivate();
    MenuScreenId = 15;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2; }, 120));
    struct Case {
        bool bothCleared;
        std::int8_t from;
        std::uint32_t press;
        std::int8_t to;
    };
    // The keys run through pages 0, 1, 2, 3 and wrap at both ends. Page 2 is passed over unless
    // both award flags are set, so right from 1 lands on 3 at first and on 2 once both stories are
    // cleared.
    const Case cases[] = {{false, 1, PadRight, 3}, {false, 3, PadLeft, 1}, {false, 3, PadRight, 0},
                          {false, 0, PadLeft, 3},  {true, 1, PadRight, 2},  {true, 3, PadLeft, 2}};
    for (const Case& c : cases) {
        SaveBlockLive.awardFlags[6] = SaveBlockLive.awardFlags[7] = c.bothCleared;
        EmblemResultState.page = c.from;
        // The cursor starts off row 0 so that its return to 0 on a page change can be seen.
        EmblemResultState.cursor = 1;
        Press(c.press);
        EXPECT_EQ(EmblemResultState.page, c.to) << int(c.from);
        EXPECT_EQ(EmblemResultState.cursor, 0);
    }
    // Back does not switch screens at once: sub-state 3 is the way out, and frames must run before
    // the menu is reached.
    Press(PadB);
    EXPECT_EQ(MenuSubState, 3);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
    EXPECT_EQ(NewMenuState.pages[NewMenuPageExtras].shown, 1) << "back on the extras list";
}

TEST_F(EmblemResults, PlayTimeKeepsItsPlacesUpTo999Hours) {
    struct Case {
        std::uint32_t frames;
        std::int32_t h, m, s;
    };
    // At 60 frames a second an hour is 216000 frames and a minute 3600. The second case adds 59
    // frames, less than a second, which are dropped. From 1000 hours on the time stays at
    // 999:59:59, also for the largest counter value, which would be over 19000 hours.
    const Case cases[] = {{216000u * 100u, 100, 0, 0},
                          {216000u * 99u + 3600u * 59u + 60u * 59u + 59u, 99, 59, 59},
                          {216000u * 1000u, 999, 59, 59},
                          {0xFFFFFFFFu, 999, 59, 59}};
    for (const Case& c : cases) {
        std::int32_t t[3];
        EmblemPlayTime(c.frames, t);
        EXPECT_EQ(t[0], c.h) << c.frames;
        EXPECT_EQ(t[1], c.m) << c.frames;
        EXPECT_EQ(t[2], c.s) << c.frames;
    }
}

} // namespace
} // namespace emblemresulttest
