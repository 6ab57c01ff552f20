// The level-up pedestal: which upgrade a placement holds, what a touch gives
// and records, and how the ceremony ends without a window.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageZones.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace stageobjtest;

// The upgrade flags, the pause and clock flags and the world are globals, so they are reset both
// before and after each test. An upgrade left marked as obtained would make a later pedestal with
// the same upgrade come up empty and break its test.
class LevelUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        std::memset(UpgradeFlags, 0, UpgradeFlagCount);
        SaveSlotSelected = -1;
        PauseForbidden = 0;
        ClockStopped = 0;
    }
    void TearDown() override {
        ResetWorld();
        std::memset(UpgradeFlags, 0, UpgradeFlagCount);
        PauseForbidden = 0;
        ClockStopped = 0;
    }
};

TEST_F(LevelUpTest, RowByTheLowByteOfScaleX) {
    struct Case {
        float scaleX;
        int row;
    };
    for (const Case k : {Case{30.9f, 2}, Case{28, 0}, Case{284, 0}, Case{27.99f, 27}, Case{0, 0}, Case{-1, 3},
                         Case{1e20f, 0}, Case{256 + 5, 5}})
        EXPECT_EQ(LevelUpRowIndex(k.scaleX), k.row) << k.scaleX;
    // Every upgrade number appears once, and the table's bits match its numbers'
    // places in the characters' upgrade words.
    bool seen[UpgradeFlagCount] = {};
    for (int i = 0; i < LevelUpRowCount; ++i) {
        const LevelUpRow& r = LevelUpRowAt(i);
        // This one asserts, because the number indexes seen on the next lines and a value out of
        // range would write past the array.
        ASSERT_LT(r.number, static_cast<std::uint32_t>(UpgradeFlagCount));
        EXPECT_FALSE(seen[r.number]) << r.label;
        seen[r.number] = true;
        EXPECT_EQ(r.bits, 1u << r.number) << r.label;
    }
    EXPECT_STREQ(LevelUpRowAt(2).label, "[TAVIK]FLAMERING");
}

// Scale x 30.9 selects row 2, whose upgrade number is 3, so the touch must set bit 1 << 3 = 0x8
// and entry 3 of both the flags and the save block. Row and number are different things and must
// not be mixed up.
TEST_F(LevelUpTest, ATouchGivesTheBitsRecordsAndSavesTheUpgrade) {
    Task* pedestal = Place(LevelUpExec, {0, 0, 0}, {30.9f, 10, 0}, 0, 0x1234, 0);
    Task* player = Player(0, {0, 300, 0}, false);
    CharacterWork* cw = CharacterWorkOf(player);
    cw->upgradeBits = 0;
    Frames(2);
    EXPECT_EQ(pedestal->work->mode, 0);
    EXPECT_EQ(pedestal->work->subMode, 2);
    // The save counter is compared with its value before the touch, since the fixture does not
    // reset it.
    const int saves = SaveCount;
    player->work->position = {0, 0, 0};
    int frames = 0;
    // The loop stops on the very frame the pedestal leaves mode 0, so the checks below see the
    // ceremony before the next frame ends it. The cap of 5 keeps a missed touch from hanging the
    // test.
    while (pedestal->work->mode == 0 && frames < 5) {
        Frame();
        ++frames;
    }
    ASSERT_NE(pedestal->work->mode, 0) << "touched";
    EXPECT_EQ(cw->upgradeBits, 0x8u);
    EXPECT_EQ(UpgradeFlags[3], 1);
    EXPECT_EQ(SaveBlockLive.persistentState[3], 1) << "saved with the game";
    EXPECT_EQ(SaveCount, saves + 1);
    EXPECT_EQ(player->work->position.y, 0.0f) << "player 1 stands on the pedestal";
    // No system texts loaded: no window, so the ceremony ends on the next frame
    // and gives everything back.
    Frame();
    EXPECT_EQ(pedestal->work->mode, 2);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_FALSE(cw->powerFlags & PlayerPowerInvincible) << "the ceremony's invincibility is undone";
    // Touching it again gives nothing more.
    cw->upgradeBits = 0;
    // The bits were cleared while the player still stands on the pedestal, so a second gift would
    // show up here.
    Frames(5);
    EXPECT_EQ(cw->upgradeBits, 0u);
    Frames(1200);
    EXPECT_EQ(pedestal->work->timer, LevelUpEmptyFrames) << "the empty pedestal's count stops at 1000";
}

TEST_F(LevelUpTest, AnObtainedUpgradeShowsEmptyAndAnInvinciblePlayerStaysSo) {
    // The flag is indexed by the row's upgrade number, not by the row. With it set, the pedestal
    // goes to mode 2 on its first frame, its count already at the end.
    UpgradeFlags[LevelUpRowAt(5).number] = 1;
    Task* empty = Place(LevelUpExec, {0, 0, 0}, {5, 0, 0});
    Player(0, {200, 300, 0}, false);
    Frame();
    EXPECT_EQ(empty->work->mode, 2);
    EXPECT_EQ(empty->work->timer, LevelUpEmptyFrames);

    ResetWorld();
    Task* pedestal = Place(LevelUpExec, {0, 0, 0}, {1, 0, 0});
    Task* player = Player(0, {0, 0, 0});
    CharacterWork* cw = CharacterWorkOf(player);
    // Set before the touch, so the ceremony has to restore the flag it found instead of simply
    // clearing it.
    cw->powerFlags |= PlayerPowerInvincible;
    Frames(6);
    ASSERT_EQ(pedestal->work->mode, 2);
    EXPECT_TRUE(cw->powerFlags & PlayerPowerInvincible);
}

TEST_F(LevelUpTest, TheItemShowsOnlyForAPlayerOfItsCharacter) {
    // Row 5 is a walker's booster; the test player is character 0.
    Task* walkerItem = Place(LevelUpExec, {0, 0, 0}, {5, 0, 0});
    Task* leadItem = Place(LevelUpExec, {100, 0, 0}, {1, 0, 0});
    Task* player = Player(0, {0, 0, 0});
    CharacterWork* cw = CharacterWorkOf(player);
    // The visibility checks below hold only for character 0, so this is confirmed before the
    // frames run.
    ASSERT_EQ(cw->characterId, 0);
    cw->upgradeBits = 0;
    Frames(4);
    EXPECT_FALSE(LevelUpItemVisible(walkerItem));
    EXPECT_TRUE(LevelUpItemVisible(leadItem));
    EXPECT_EQ(cw->upgradeBits, LevelUpRowAt(5).bits) << "the hidden item still gives its bits";
}

// The upgrade goes to whoever touched, here player 2 with row 1's bit 0x1, while player 1 is moved
// from x 300 to the pedestal and gains nothing.
TEST_F(LevelUpTest, ThePedestalTakesTheTouchOfPlayerTwo) {
    Task* pedestal = Place(LevelUpExec, {0, 0, 0}, {1, 0, 0});
    Task* one = Player(0, {300, 0, 0});
    Task* two = Player(1, {0, 0, 0});
    CharacterWorkOf(one)->upgradeBits = 0;
    CharacterWorkOf(two)->upgradeBits = 0;
    Frames(4);
    EXPECT_NE(pedestal->work->mode, 0);
    EXPECT_EQ(CharacterWorkOf(two)->upgradeBits, 0x1u);
    EXPECT_EQ(CharacterWorkOf(one)->upgradeBits, 0u);
    EXPECT_EQ(one->work->position.x, 0.0f) << "player 1 is put on the pedestal for the ceremony";
}

} // namespace
