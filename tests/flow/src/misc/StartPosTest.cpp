// Start, restart and end positions; the stage clear and the victory set-up.
#include <gtest/gtest.h>

#include "tests/support/FlowTestSupport.h"

#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/land/Land.h"
#include "tests/support/PlayerSupport.h"
#include "src/Camera/Camera.h"
#include "src/misc/Misc.h"
#include "src/score/BossSeries.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"

#include <string>

namespace {

// The victory camera requests the result scene makes of the player.
struct VictoryCameraSeen {
    int motions = 0;
    int camera = -1;
    std::int32_t facing = 0;
};
VictoryCameraSeen VictoryCamera;
void RecordVictoryCamera(int camera, int, int, std::int32_t facing) {
    ++VictoryCamera.motions;
    VictoryCamera.camera = camera;
    VictoryCamera.facing = facing;
}

Task* FindTask(const char* name) {
    for (Task* head : TaskLevelHeads) {
        if (!head) continue;
        Task* t = head;
        do {
            if (t->name && std::string(t->name) == name) return t;
            t = t->next;
        } while (t && t != head);
    }
    return nullptr;
}

class StartPosTest : public ::testing::Test {
protected:
    void SetUp() override {
        flowtest::ResetFlow();
        camera0 = CameraBlocks[0];
        VictoryCamera = {};
        PlayerSystemInit();
        for (int p = 0; p < 2; ++p) {
            players[p] = odytest::MakePlayer(p, p, p);
            ASSERT_NE(players[p], nullptr);
        }
        // After the players: making one connects the player core's answers.
        savedHooks = PlayerHooks;
        PlayerHooks.victoryCamera = RecordVictoryCamera;
        RestartRecords[0] = RestartRecords[1] = RestartRecord{};
        RestartInPlace = 0;
        StageNumber = 3;
        MissionNumber = 0;
        BossSeriesBegin(0);
        SaveSlotSelected = -1;
        HudRingsShown = 1;
    }
    PlayerHookTable savedHooks = {};
    void TearDown() override {
        PlayerHooks = savedHooks;
        CameraBlocks[0] = camera0;
        PlayerSystemInit();
        TaskFreeAll();
        for (Task*& head : TaskLevelHeads) head = nullptr;
    }
    static void SetModel(int p, int id, int kind) {
        PlayerCharacterWorks[p]->characterId = static_cast<std::int8_t>(id);
        PlayerCharacterWorks[p]->modelKind = static_cast<std::int8_t>(kind);
    }
    TaskWork& W(int p) { return *players[p]->work; }
    Task* players[2] = {nullptr, nullptr};
    CameraBlock camera0{};
};

TEST_F(StartPosTest, StartPositionsPerCharacterAndVariant) {
    struct Case {
        int character;
        int twoPlayer;
        int player;
        float x, y, z;
        std::int32_t rotation;
    };
    const Case cases[] = {
        {0, 0, 0, 1.61f, 40.0f, -416.0f, 0x4000},
        {0, 1, 0, 15.0f, 40.0f, -416.0f, 0x4000},
        {0, 1, 1, -15.0f, 40.0f, -416.0f, 0x4000},
        {3, 0, 0, 0.0f, 0.0f, 0.0f, 0}, // no table
        {8, 0, 0, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SetModel(c.player, c.character, c.character);
        TwoPlayerMode = static_cast<std::uint8_t>(c.twoPlayer);
        float p[3];
        std::int32_t r[3];
        ASSERT_EQ(PlayerStartPosGet(c.player, p, r), 1);
        EXPECT_FLOAT_EQ(p[0], c.x) << c.character;
        EXPECT_FLOAT_EQ(p[1], c.y) << c.character;
        EXPECT_FLOAT_EQ(p[2], c.z) << c.character;
        EXPECT_EQ(r[1], c.rotation) << c.character;
        EXPECT_EQ(r[0], 0);
    }
    // Stage 10 of the lead runner; and the full placement settles the player.
    TwoPlayerMode = 0;
    SetModel(0, 0, 0);
    StageNumber = 10;
    Score = 777;
    RestartScore = 100;
    // What an earlier place left in the player's records must not survive the placement.
    PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = 0x1234;
    PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {3.0f, 0.0f, 1.0f};
    PlayerCharacterWorks[0]->localVelocity = {3.0f, 0.0f, 1.0f};
    LightSetPlayerLight(0, 4);
    PlayerSetStartPos(0);
    EXPECT_FLOAT_EQ(W(0).position.y, 500.0f);
    EXPECT_EQ(W(0).rotation[1], -16384);
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[0]->groundHeight, 490.0f) << "ground reference 10 below";
    EXPECT_EQ(PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1], -16384) << "the turn angle follows";
    EXPECT_FLOAT_EQ(PlayerVelocityOf(PlayerVelocityWorks[0])->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[0]->localVelocity.x, 0.0f);
    EXPECT_EQ(LightPlayer[0], 0) << "the stage's own light again";
    EXPECT_EQ(Score, 100u); // the restart score comes back
    // No task: nothing.
    TaskFree(players[1]);
    players[1] = nullptr;
    float p[3];
    std::int32_t r[3];
    EXPECT_EQ(PlayerStartPosGet(1, p, r), 0);
}

// The second duel: the lead and its rival start apart (both on one spot, each
// would begin inside the other).
TEST_F(StartPosTest, TheDuelsTwoPlayersStartApart) {
    StageNumber = 42;
    TwoPlayerMode = 0;
    SetModel(0, 0, 0);
    SetModel(1, 1, 1);
    float lead[3], rival[3];
    std::int32_t r[3];
    ASSERT_EQ(PlayerStartPosGet(0, lead, r), 1);
    ASSERT_EQ(PlayerStartPosGet(1, rival, r), 1);
    const float dx = lead[0] - rival[0], dz = lead[2] - rival[2];
    EXPECT_GT(dx * dx + dz * dz, 15.0f * 15.0f);
}

TEST_F(StartPosTest, CheckpointsFillTheRestartRecordAndRestartThere) {
    const float at5[3] = {100.0f, 20.0f, 30.0f};
    const std::int32_t rot5[3] = {0, 0x2000, 0};
    PlayTime = {1, 2, 3};
    CheckpointSave(0, 5, at5, rot5);
    EXPECT_EQ(RestartRecords[0].checkpoint, 5);
    EXPECT_EQ(RestartRecords[0].stage, 3);
    // A lower checkpoint does not overwrite it.
    const float at2[3] = {1.0f, 1.0f, 1.0f};
    CheckpointSave(0, 2, at2, rot5);
    EXPECT_FLOAT_EQ(RestartRecords[0].position[0], 100.0f);
    // Restart: position and time from the record, rings to 0.
    PlayTime = {3, 0, 0};
    Rings[0] = 42;
    PlayerSetStartPos(0);
    EXPECT_FLOAT_EQ(W(0).position.x, 100.0f);
    EXPECT_EQ(W(0).rotation[1], 0x2000);
    EXPECT_EQ(PlayTime.minutes, 1);
    EXPECT_EQ(PlayTime.seconds, 2);
    EXPECT_EQ(Rings[0], 0);
    // A record of another stage is reset on first use.
    StageNumber = 4;
    CheckpointSave(0, 1, at2, rot5);
    EXPECT_EQ(RestartRecords[0].checkpoint, 1);
    RestartRecordReset(0);
    EXPECT_EQ(RestartRecords[0].checkpoint, -1);
}

TEST_F(StartPosTest, EndPositionsMissionMarkAndPartner) {
    // Mission 2 on stage 36: the walker's mission end row has the mark; the end table is used.
    StageNumber = 36;
    MissionNumber = 2;
    SetModel(0, 6, 6);
    EXPECT_EQ(PlayerSetMissionEndPos(0), 0);
    PlayerSetEndPos(0);
    EXPECT_FLOAT_EQ(W(0).position.z, 120.0f);
    // Mission 1 on stage 36 has a mission end row.
    MissionNumber = 1;
    EXPECT_EQ(PlayerSetMissionEndPos(0), 1);
    EXPECT_FLOAT_EQ(W(0).position.z, 100.0f);

    // The partner beside a winner of character 1 facing 0x4000 (theta 0): x - a, z + b.
    SetModel(0, 1, 1);
    W(0).position = {10.0f, 5.0f, 20.0f};
    W(0).rotation[1] = 0x4000;
    PlayerSetPartnerPos(1, 0);
    EXPECT_NEAR(W(1).position.x, 10.0f - 8.0f, 1e-4f);
    EXPECT_NEAR(W(1).position.z, 20.0f - 11.0f, 1e-4f);
    EXPECT_FLOAT_EQ(W(1).position.y, 5.0f);
    EXPECT_EQ(W(1).rotation[1], 0x4000 + 7645);
    EXPECT_EQ(HudRingsShown, 0);
}

TEST_F(StartPosTest, StageClearOnceStartsTheResultAndRecordsTheBossTime) {
    StageNumber = 61;
    PlayTime = {0, 45, 0};
    CameraRestart(0);
    CameraSetAdjust(0, 0, AdjRelative1);
    StageClear(0);
    EXPECT_EQ(StageCleared, 1);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_EQ(ClockStopped, 1);
    EXPECT_EQ(BossTimeList.count, 1u);
    EXPECT_EQ(BossTimeList.records[0].id, 8u);
    EXPECT_NE(FindTask("NotCalcTotalScore"), nullptr);
    // The result's camera: FIX2 one level above the top, without the adjust it inherited.
    EXPECT_EQ(CameraTopLevel(0), 1);
    EXPECT_EQ(CameraGetMode(0, 1), CamFix2);
    EXPECT_EQ(CameraBlocks[0].adjusts[1].mode, AdjNone);
    // A second clear has no effect.
    StageClear(0);
    EXPECT_EQ(BossTimeList.count, 1u);
    EXPECT_EQ(CameraTopLevel(0), 1);
}

TEST_F(StartPosTest, StageFailAtTheTopCameraLevelOnlyDropsTheAdjust) {
    StageNumber = 61;
    CameraRestart(0);
    CameraSetMode(0, 15, CamFix);
    CameraSetAdjust(0, 15, AdjRelative1);
    StageFailEnd(0);
    EXPECT_EQ(StageEndRequest, 7);
    EXPECT_EQ(CameraTopLevel(0), 15);
    EXPECT_EQ(CameraGetMode(0, 15), CamFix);
    EXPECT_EQ(CameraBlocks[0].adjusts[15].mode, AdjNone);
}

TEST_F(StartPosTest, FinalSectionClearWithoutHundredRingsEndsAtOnce) {
    StageNumber = 36;
    MissionNumber = 1;
    Rings[0] = 99;
    StageClear(0);
    EXPECT_EQ(StageEndRequest, 1);
    EXPECT_EQ(FindTask("CalcTotalTime"), nullptr);
    // With 100 rings the result runs.
    flowtest::ResetFlow();
    StageNumber = 36;
    MissionNumber = 1;
    Rings[0] = 100;
    StageClear(0);
    EXPECT_EQ(StageEndRequest, 0);
    EXPECT_NE(FindTask("CalcTotalTime"), nullptr);
}

TEST_F(StartPosTest, TwoPlayerClearCountsWinsAndMatchTotals) {
    TwoPlayerMode = 1;
    TwoPlayerMatchWins[1] = 998;
    TwoPlayerBoutWins[1] = 1;
    StageClear(1);
    EXPECT_EQ(TwoPlayerBoutWins[1], 2);
    EXPECT_EQ(LastWinnerCharacter, 1);
    EXPECT_EQ(TwoPlayerMatchWins[1], 999);
    flowtest::ResetFlow();
    TwoPlayerMode = 1;
    TwoPlayerBoutWins[1] = 1;
    StageClear(1);
    EXPECT_EQ(TwoPlayerMatchWins[1], 999); // capped
    StageFailEnd(0);
    EXPECT_EQ(StageEndRequest, 7);
}

TEST_F(StartPosTest, VictorySetupPlacesPosesAndPicksTheVoice) {
    StageNumber = 3;
    PlayerCharacterWorks[0]->powerFlags = 0xFFFF;
    VictorySetup(0);
    EXPECT_EQ(ResultRunning, 1);
    EXPECT_FLOAT_EQ(W(0).position.z, 900.0f);
    // The winner's pose request, in the records its family reads.
    EXPECT_EQ(W(0).subMode, 9);
    EXPECT_EQ(PlayerCharacterWorks[0]->forcedActionParam, 54u);
    EXPECT_TRUE(W(0).flags & 0x1000);
    EXPECT_EQ(PlayerCharacterWorks[0]->powerFlags, 0x7FFC) << "barriers and invincibility dropped";
    EXPECT_EQ(W(1).flags & 0x1000, 0) << "one player off stage 66: the other is left alone";
    EXPECT_EQ(VictoryCamera.motions, 1);
    EXPECT_EQ(VictoryCamera.facing, 0x8000 + 32768);
    // Voices by model kind, one and two players.
    EXPECT_EQ(VictoryVoice(0, 1, 0, 19, false, 0, 0), 1606);
    EXPECT_EQ(VictoryVoice(0, 1, 2, 3, true, 0, 0), 1531);
    EXPECT_EQ(VictoryVoice(0, 4, 2, 3, true, 0, 0), 1613);
    EXPECT_EQ(VictoryVoice(1, 1, 1, 3, true, 0, 0), 1604);
    EXPECT_EQ(VictoryVoice(8, 0, 1, 3, true, 50, 10), 2678);
    EXPECT_EQ(VictoryVoice(8, 0, 2, 3, true, 150, 10), 2681);
    EXPECT_EQ(VictoryVoice(9, 0, 0, 66, false, 0, 0), 1610);
    EXPECT_EQ(VictoryVoice(14, 0, 1, 3, true, 0, 0), 2703);
    EXPECT_EQ(VictoryVoice(2, 0, 0, 3, false, 0, 0), -1);
    // Stage 70: nothing.
    flowtest::ResetFlow();
    StageNumber = 70;
    VictorySetup(0);
    EXPECT_EQ(ResultRunning, 0);
}

TEST_F(StartPosTest, TwoPlayerVictoryPosesTheWinnerWhileTheOtherWaits) {
    TwoPlayerMode = 1;
    StageNumber = 3;
    VictorySetup(1);
    EXPECT_EQ(W(1).subMode, 9);
    EXPECT_EQ(PlayerCharacterWorks[1]->forcedActionParam, 54u);
    EXPECT_EQ(W(0).subMode, 9);
    EXPECT_EQ(PlayerCharacterWorks[0]->forcedActionParam, 85u) << "the loser waits beside the winner";
    EXPECT_TRUE(W(0).flags & 0x1000);
}

} // namespace
