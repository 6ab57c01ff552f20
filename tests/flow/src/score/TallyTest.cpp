// Result tallies: bonus and rank tables, the bonus count-up, the save of the stage
// record, and a tally that ends its stage without its pictures.
#include <gtest/gtest.h>

#include "tests/support/FlowTestSupport.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/texture/TexArchive.h"
#include "src/player/Player.h"
#include "src/Camera/Camera.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "tests/support/DrawRecording.h"

namespace {

class TallyTest : public ::testing::Test {
protected:
    odytest::DrawRecording recording_;
    void SetUp() override {
        flowtest::ResetFlow();
        PlayTime = {0, 0, 0};
        Score = 0;
        StageRingTotal = 0;
        GameRingTotal = 0;
        LastRank = 0;
        BossResultRunning = 0;
        PlayDisplayFlag = 0;
        SaveSlotSelected = -1; // no file in these tests
        SaveBlockReset();
    }
    void TearDown() override {
        TaskFreeAll();
        for (Task*& head : TaskLevelHeads) head = nullptr;
    }
};

TEST_F(TallyTest, TimeBonusTable) {
    EXPECT_EQ(TimeBonusOfSeconds(59), 10000);
    EXPECT_EQ(TimeBonusOfSeconds(0), 10000);
    EXPECT_EQ(TimeBonusOfSeconds(300), 5200);
    EXPECT_EQ(TimeBonusOfSeconds(560), 0);
    EXPECT_EQ(TimeBonusOfSeconds(600), 0);
}

TEST_F(TallyTest, ScoreRanksFromTheMissionTables) {
    struct Case {
        int mission, stage;
        std::uint32_t q;
        int rank;
    };
    const Case cases[] = {
        {0, 13, 82, 0}, {0, 13, 142, 3}, {0, 13, 90, 1}, {0, 13, 180, 4}, {0, 15, 999, 0}, // no row
        {3, 13, 142, 2}, {4, 43, 1000, 4}, {2, 43, 600, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(RankOfScore(c.mission, c.stage, c.q), c.rank) << c.stage << " " << c.q;

    // Through RankByScore: score 3,000 at 5:00 (bonus 5,200) on stage 13 gives q 82, rank 0.
    StageNumber = 13;
    MissionNumber = 0;
    Score = 3000;
    PlayTime = {5, 0, 0};
    Rings[0] = 10;
    StageRingTotal = 50;
    TallyWork work{};
    RankByScore(work);
    EXPECT_EQ(work.bonus, 5200);
    EXPECT_EQ(work.total, 3000);
    EXPECT_EQ(work.rank, 0);
    EXPECT_EQ(work.perfect, 0);
    EXPECT_EQ(GameRingTotal, 10u);
    Score = 9000;
    RankByScore(work);
    EXPECT_EQ(work.rank, 3);
    EXPECT_EQ(LastRank, 3);
    // Every ring held (also 0 of 0): rank 4 whatever the score.
    Score = 0;
    Rings[0] = 0;
    StageRingTotal = 0;
    RankByScore(work);
    EXPECT_EQ(work.rank, 4);
    EXPECT_EQ(work.perfect, 1);
    // The game ring total stops at 9,999,999.
    GameRingTotal = 9999990;
    Rings[0] = 50;
    RankByScore(work);
    EXPECT_EQ(GameRingTotal, 9999999u);
}

TEST_F(TallyTest, TimeRanksFromTheMissionAndKartTables) {
    StageNumber = 13;
    MissionNumber = 1;
    PlayTime = {1, 59, 30}; // counts as 120 s
    TallyWork work{};
    RankByTime(work);
    EXPECT_EQ(work.rank, 2);
    EXPECT_EQ(work.bonus, 0);
    EXPECT_EQ(RankOfTime(1, 13, 79), 4);
    EXPECT_EQ(RankOfTime(1, 13, 151), 0);
    EXPECT_EQ(RankOfTime(2, 16, 40), 4);
    EXPECT_EQ(RankOfTime(1, 15, 10), 0); // no row
    EXPECT_EQ(RankOfKartTime(0, 1, 90), 4);
    EXPECT_EQ(RankOfKartTime(5, 1, 150), 3);
    EXPECT_EQ(RankOfKartTime(5, 1, 211), 0);
    EXPECT_EQ(RankVoice(0, 4), 1595);
    EXPECT_EQ(RankVoice(7, 0), 1710);
    EXPECT_EQ(RankVoice(2, 2), -1);
    EXPECT_EQ(RankVoice(9, 2), -1);
}

// Runs the task system until the stage end is requested (or the limit passes).
int RunUntilStageEnd(int limit) {
    int updates = 0;
    while (StageEndRequest == 0 && updates < limit) {
        TaskRunLevels();
        ++updates;
    }
    return updates;
}

TEST_F(TallyTest, ScoreTallyWithoutResultPicturesCountsTheBonusSavesAndEndsTheStage) {
    // No "RESULT" archive in reach: the tally goes on without pictures.
    StageNumber = 3;
    MissionNumber = 0;
    Score = 1000;
    PlayTime = {9, 0, 0}; // bonus 0 at 9:20 or later; here (560 - 540) x 20 = 400
    Rings[0] = 5;
    StageRingTotal = 100;
    const unsigned diagnostics = RuntimeDiagnosticCount();
    ResultStart(0);
    Task* tally = TaskLevelHeads[1];
    ASSERT_NE(tally, nullptr);
    EXPECT_STREQ(tally->name, "CalcTotalScore");
    const int updates = RunUntilStageEnd(5000);
    EXPECT_EQ(StageEndRequest, 1);
    EXPECT_LT(updates, 5000);
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics + 1); // reported once, not every update
    const TallyWork* work = TaskWorkView<TallyWork>(tally->auxWork);
    EXPECT_EQ(work->state, 17);
    EXPECT_EQ(work->bonus, 0);
    EXPECT_EQ(work->total, 1400);
    EXPECT_EQ(ResultRunning, 1); // the victory set-up ran
    // The stage record holds the total as its score.
    const int record = SaveRecordOfStage(3, 0);
    ASSERT_GE(record, 0);
    EXPECT_EQ(SaveBlockLive.stages[record].best[0][0].score, 1400);
    // Freed at its last step: no display flag.
    TaskFreeAll();
    EXPECT_EQ(PlayDisplayFlag, 0);
}

TEST_F(TallyTest, BonusCountsFortyAPerUpdateOrAllAtOnceOnConfirm) {
    StageNumber = 3;
    Score = 0;
    ResultStart(0);
    Task* tally = TaskLevelHeads[1];
    ASSERT_NE(tally, nullptr);
    TallyWork* work = TaskWorkView<TallyWork>(tally->auxWork);
    // Jump to the count-up step with a bonus of 100.
    work->state = 12;
    work->timer = -1;
    work->bonus = 100;
    work->total = 0;
    for (int i = 0; i < 20; ++i) CalcTotalScore(tally);
    EXPECT_EQ(work->bonus, 100);
    CalcTotalScore(tally);
    EXPECT_EQ(work->total, 40);
    CalcTotalScore(tally);
    CalcTotalScore(tally);
    EXPECT_EQ(work->total, 100);
    EXPECT_EQ(work->bonus, 0);
    CalcTotalScore(tally);
    EXPECT_EQ(work->state, 13);

    // Confirm pressed once the step's timer reached 10 adds the whole bonus at once.
    work->state = 12;
    work->timer = -1;
    work->bonus = 5000;
    work->total = 0;
    MenuPressed[0] = 0x400;
    for (int i = 0; i < 10; ++i) CalcTotalScore(tally);
    EXPECT_EQ(work->bonus, 5000);
    CalcTotalScore(tally);
    EXPECT_EQ(work->bonus, 0);
    EXPECT_EQ(work->total, 5000);
    MenuPressed[0] = 0;
}

TEST_F(TallyTest, ResultStartPicksTheSceneByStageAndMission) {
    struct Case {
        int stage, mission;
        int level;
        const char* name;
    };
    const Case cases[] = {
        {3, 0, 1, "CalcTotalScore"}, {3, 3, 1, "CalcTotalScore"}, {3, 1, 1, "CalcTotalTime"},
        {3, 2, 1, "CalcTotalTime"},  {70, 0, 0, "CalcTotalTime"}, {61, 0, 0, "NotCalcTotalScore"},
        {19, 0, 0, "NotCalcTotalScore"},
    };
    for (const Case& c : cases) {
        TaskFreeAll();
        for (Task*& head : TaskLevelHeads) head = nullptr;
        StageNumber = static_cast<std::uint16_t>(c.stage);
        MissionNumber = static_cast<std::int8_t>(c.mission);
        ResultStart(0);
        ASSERT_NE(TaskLevelHeads[c.level], nullptr) << c.stage;
        EXPECT_STREQ(TaskLevelHeads[c.level]->name, c.name) << c.stage;
    }
}

TEST_F(TallyTest, TallyFreedBeforeItsLastStepSetsTheDisplayFlag) {
    StageNumber = 3;
    ResultStart(0);
    for (int i = 0; i < 300; ++i) TaskRunLevels();
    ASSERT_NE(TaskLevelHeads[1], nullptr);
    EXPECT_GT(TaskWorkView<TallyWork>(TaskLevelHeads[1]->auxWork)->state, 0);
    TaskFreeAll();
    for (Task*& head : TaskLevelHeads) head = nullptr;
    EXPECT_EQ(PlayDisplayFlag, 1);
    EXPECT_EQ(ResultTexList, nullptr);
}

TEST_F(TallyTest, BossSceneWaitsForTheSeriesResult) {
    StageNumber = 61;
    BossResultRunning = 1;
    ResultStart(0);
    for (int i = 0; i < 600; ++i) TaskRunLevels();
    EXPECT_EQ(StageEndRequest, 0);
    BossResultRunning = 0;
    EXPECT_LT(RunUntilStageEnd(100), 100);
    EXPECT_EQ(StageEndRequest, 1);
}

} // namespace

namespace {

TEST_F(TallyTest, ScoreTallyShowsItsLinesAndPicturesAsTheStepsReveal) {
    StageNumber = 3;
    MissionNumber = 0;
    Score = 12345;
    Rings[0] = 2;
    ResultStart(0);
    Task* tally = TaskLevelHeads[1];
    ASSERT_NE(tally, nullptr);
    ASSERT_NE(tally->displayOverFade, nullptr);
    TallyWork* work = TaskWorkView<TallyWork>(tally->auxWork);
    work->perfect = 1;
    work->rank = 4;
    work->bonus = 300;
    work->total = 12345;
    const auto count = [](huddraw::DrawKind kind) {
        int n = 0;
        for (const auto& r : huddraw::DrawLog) n += r.kind == kind;
        return n;
    };
    // Step 2: nothing revealed yet.
    work->state = 2;
    huddraw::DrawLogClear();
    tally->displayOverFade(tally);
    EXPECT_TRUE(huddraw::DrawLog.empty());
    // Step 14 without pictures: the numbers only.
    work->state = 14;
    huddraw::DrawLogClear();
    tally->displayOverFade(tally);
    EXPECT_EQ(count(huddraw::DrawKind::Picture), 0);
    EXPECT_GT(count(huddraw::DrawKind::Glyph), 0);
    // With the pictures: title (3), labels (3), separator, perfect mark, bonus and total
    // labels (4), rank.
    auto* list = static_cast<TexList*>(GAME_CALLOC(1, sizeof(TexList)));
    ResultTexList = list;
    work->timer = 10; // long after the rank appeared
    huddraw::DrawLogClear();
    tally->displayOverFade(tally);
    EXPECT_EQ(count(huddraw::DrawKind::Picture), 13);
    bool plural = false, rank4 = false;
    for (const auto& r : huddraw::DrawLog) {
        if (r.kind != huddraw::DrawKind::Picture) continue;
        if (r.texture == 11) plural = r.x1 == 213.0f;
        if (r.texture == 104) rank4 = r.x0 == 281.0f && r.y0 == 352.5f;
    }
    EXPECT_TRUE(plural);
    EXPECT_TRUE(rank4);
    // In the first update of its step the rank is twice its size, turned and faint;
    // the total, revealed earlier, stays at its own size.
    work->timer = 0;
    huddraw::DrawLogClear();
    tally->displayOverFade(tally);
    const huddraw::DrawRecord* rank = nullptr;
    float glyphWidth = 0.0f;
    for (const auto& r : huddraw::DrawLog) {
        if (r.kind == huddraw::DrawKind::Picture && r.texture == 104) rank = &r;
        if (r.kind == huddraw::DrawKind::Glyph) glyphWidth = r.x1 - r.x0;
    }
    ASSERT_NE(rank, nullptr);
    EXPECT_GT(rank->x1 - rank->x0, 2.0f * 78.0f); // scaled by 2, and the turn widens its box
    EXPECT_NEAR((rank->x0 + rank->x1) / 2.0f, 320.0f, 1e-3f);
    EXPECT_NEAR((rank->y0 + rank->y1) / 2.0f, 384.0f, 1e-3f);
    EXPECT_EQ(rank->colour, 0x10FFFFFFu);
    EXPECT_NEAR(glyphWidth, 32.0f * 0.725f, 1e-3f);
    // The total in the first update of its own step: twice the glyph size, faint.
    work->state = 11;
    huddraw::DrawLogClear();
    tally->displayOverFade(tally);
    ASSERT_FALSE(huddraw::DrawLog.empty());
    const huddraw::DrawRecord& last = huddraw::DrawLog.back();
    EXPECT_EQ(last.kind, huddraw::DrawKind::Glyph);
    EXPECT_FLOAT_EQ(last.x1 - last.x0, 64.0f);
    EXPECT_EQ(last.colour, 0x10FFFFFFu);
    // The offsets come back after the result numbers.
    EXPECT_FLOAT_EQ(HudOffsetY, HudOffsetYPlay);
    TaskFreeAll(); // the destructor releases the pictures
    for (Task*& head : TaskLevelHeads) head = nullptr;
    EXPECT_EQ(ResultTexList, nullptr);
}

} // namespace
