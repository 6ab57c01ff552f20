/*
 * Exercises the global game state that stage changes, character choice, controller switches and
 * the shared random generator work on. The tests write the globals directly, call one function and
 * read the globals back. Nothing resets them between tests, so a test sets the values it depends
 * on.
 */
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"

#include <gtest/gtest.h>

namespace {

TEST(GameGlobals, PendingStageSelectionIsTakenOnce) {
    StageNumber = 10;
    StageSelectFlag = 1;
    StageSelectCharacter = 5;
    SetStageNumber(14);
    EXPECT_EQ(StageNumber, 14);
    EXPECT_EQ(PrevStageNumber, 10);
    EXPECT_EQ(StageSelectFlag, 0);
    SetStageNumber(15);
    EXPECT_EQ(PrevStageNumber, 14);

    // The first SetStageNumber cleared the flag, so it is raised again here. The stored character
    // 5 then beats the argument 3 and is replaced by -2, after which the second call uses its
    // argument.
    StageSelectFlag = 1;
    SetPlayer1Character(3);
    EXPECT_EQ(PlayerCharacter[0], 5);
    EXPECT_EQ(StageSelectCharacter, -2);
    SetPlayer1Character(3);
    EXPECT_EQ(PlayerCharacter[0], 3);
    StageSelectFlag = 0;

    PlayerCharacter[1] = 7;
    EXPECT_EQ(GetPlayerCharacter(1), 7);
    EXPECT_EQ(GetPlayerCharacter(0), 3);
}

TEST(GameGlobals, ControllerSwitchesAndSinglePad) {
    ControllerEnable(1);
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PlayerControl[1], 1);
    // Neither 5 nor -1 is an index of the two entries checked: 5 still switches entry 0 on, and -1
    // leaves both off.
    ControllerEnable(5);
    EXPECT_EQ(PlayerControl[0], 1);
    ControllerDisable(-1);
    EXPECT_EQ(PlayerControl[0] + PlayerControl[1], 0);

    TwoPlayerMode = 0;
    GardenFromMenu = 0;
    EXPECT_EQ(SinglePadPlay(), 1);
    GardenFromMenu = 1;
    EXPECT_EQ(SinglePadPlay(), 0);
    GardenFromMenu = 0;
}

TEST(GameGlobals, StageModeEnterReseedsTheSharedGenerator) {
    StageSelectFlag = 0;
    StageModeEnter();
    EXPECT_EQ(PlayerCharacter[0], 0);
    // Drawn before the reseed: seeding again with GameRandModeSeed must repeat this number, which
    // shows that StageModeEnter started the sequence from that seed.
    const int first = GameRand();
    GameRandSeed(GameRandModeSeed);
    EXPECT_EQ(GameRand(), first);
    for (int i = 0; i < 1000; ++i) {
        const int r = GameRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 0x7FFF);
    }
}

TEST(GameGlobals, StageClassesAndLanguageLetters) {
    EXPECT_TRUE(StageIsAction(59));
    EXPECT_FALSE(StageIsAction(60));
    EXPECT_TRUE(StageHasMissions(70));
    EXPECT_FALSE(StageHasMissions(71));
    EXPECT_TRUE(StageIsRival(42));
    EXPECT_TRUE(StageIsBoss(67));
    EXPECT_TRUE(StageIsGarden(90));
    EXPECT_EQ(TextLanguageLetter(0), 'j');
    EXPECT_EQ(TextLanguageLetter(5), 'i');
}

} // namespace
