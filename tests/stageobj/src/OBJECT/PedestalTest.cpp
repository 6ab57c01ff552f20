// The flute pedestal: its link id, the registry and the two queries the
// linked objects ask, what it offers and does for each flute action, and
// which stage resets keep the played links.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/Text/MsgWindow.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Has a player use the flute at pedestals and checks what that leaves behind: link bits in the
// shared StageOnceFlags, slots in PedestalRegistry, icons offered to the player, and message
// windows. A pedestal's first frame is its set-up, so a frame has to pass before its record or an
// offer is read. The tests write the player's action and motion row directly, then run a frame so
// the pedestal can react. The flags are global and are zeroed around each test.
class PedestalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        StageOnceFlags = 0;
    }
    void TearDown() override {
        ResetWorld();
        StageOnceFlags = 0;
    }
    // A player standing 20 in front of the pedestal at the origin, doing `action`
    // in motion row `row`.
    static Task* Flautist(std::uint8_t action, std::int16_t row = 0) {
        Task* t = Player(0, {0, 0, -20});
        t->work->mode = action;
        CharacterWorkOf(t)->motion.currentRow = row;
        return t;
    }
};

TEST_F(PedestalTest, TheLinkIdIsTheLowThreeBitsOfRotationX) {
    struct Case {
        std::int32_t rx;
        std::uint8_t id;
    };
    // 9 is 8 + 1 and gives 1, 0x10A ends in binary 1010 and gives 2, and -1 has every bit set and
    // gives 7.
    for (const Case k : {Case{9, 1}, Case{7, 7}, Case{0x10A, 2}, Case{-1, 7}}) {
        TaskWork w = {};
        w.rotation[0] = k.rx;
        EXPECT_EQ(PedestalLinkOf(&w), k.id) << k.rx;
    }
}

TEST_F(PedestalTest, TheFirstPedestalOfAnIdIsRegisteredAndTheQueriesFollowTheBit) {
    Task* first = Place(PedestalInit, {10, 0, 20}, {0, 0, 0}, 3);
    // 11 is 8 + 3, so both pedestals claim link 3; their different x tells which one a query
    // answers for.
    Task* second = Place(PedestalInit, {90, 0, 20}, {0, 0, 0}, 11);
    Player(0, {0, 0, -200});
    Frame();
    ASSERT_NE(PedestalRecordOf(first), nullptr);
    EXPECT_EQ(PedestalRegistry[3], first) << "the first spawned of id 3 wins";
    KwVector at = {7, 7, 7};
    EXPECT_EQ(PedestalIsActive(3), 0);
    ASSERT_EQ(PedestalPosition(3, &at), 1);
    EXPECT_FLOAT_EQ(at.x, 10.0f) << "the registered pedestal's place while the bit is clear";
    // Three bits give ids 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(PedestalIsActive(8), 0);
    EXPECT_EQ(PedestalPosition(8, &at), 0);

    TaskFree(first);
    EXPECT_EQ(PedestalRegistry[3], nullptr) << "the destructor clears its slot";
    // Refilled because the successful query overwrote it; 7 is neither a pedestal's x nor the
    // origin's.
    at = {7, 7, 7};
    // The second pedestal still lives with id 3 but does not take over the emptied slot, so there
    // is no place to report.
    EXPECT_EQ(PedestalPosition(3, &at), 0);
    EXPECT_FLOAT_EQ(at.x, 7.0f) << "left as it was";

    StageOnceFlags |= 1u << 3;
    EXPECT_EQ(PedestalIsActive(3), 1);
    ASSERT_EQ(PedestalPosition(3, &at), 1);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f) << "an active link's point is the origin";
    TaskFree(second);
}

TEST_F(PedestalTest, PlayingAtAnInactivePedestalSwitchesItsLinkOn) {
    Task* pedestal = Place(PedestalInit, {0, 0, 0}, {0, 0, 0}, 9);
    Task* player = Flautist(0);
    Frame();
    Frame();
    CharacterWork* cw = CharacterWorkOf(player);
    EXPECT_EQ(cw->actionIcon, PedestalPlayCode) << "offered at an inactive pedestal";
    // What the character makes of the offer: the flute with the melody, the
    // gesture without it.
    for (const auto& [bits, code] : {std::pair{0x20u, PedestalPlayCode}, std::pair{0u, PedestalNoMelodyCode}}) {
        cw->upgradeBits = bits;
        // Emptied each round so that entry 0 is what this call queued, not the round before.
        cw->actionQueueCount = 0;
        ASSERT_EQ(PlayerOfferFluteIcon(cw), 1);
        EXPECT_EQ(cw->actionQueue[0], code) << bits;
    }
    cw->actionQueueCount = 0;
    player->work->mode = PedestalPlayCode;
    CharacterWorkOf(player)->motion.currentRow = 82;
    Frame();
    EXPECT_EQ(StageOnceFlags & 0xFFu, 0x2u) << "link 1 (rotation x 9)";
    EXPECT_EQ(pedestal->work->id, 1) << "the flute timer restarted";
    player->work->mode = 0;
    // Cleared by hand, so an icon seen after the next frame must be a new offer.
    CharacterWorkOf(player)->actionIcon = 0;
    Frame();
    EXPECT_EQ(CharacterWorkOf(player)->actionIcon, PedestalReplayCode) << "offered at an active pedestal";
    // The bit outlives the pedestal.
    TaskFree(pedestal);
    EXPECT_EQ(PedestalIsActive(1), 1);
}

TEST_F(PedestalTest, TheGestureWithoutTheMelodyOpensTheTextOnceTheTimerPassesTen) {
    Task* pedestal = Place(PedestalInit, {0, 0, 0});
    Flautist(PedestalNoMelodyCode);
    Frame();  // set-up
    int opened = 0;
    // Twelve frames let the timer pass ten once, but not a second time after its restart.
    for (int i = 0; i < 12; ++i) {
        Frame();
        // The window stays up, so the timer reading 1, just restarted, picks out the frame in
        // which it opened.
        if (PedestalRecordOf(pedestal)->window && pedestal->work->id == 1) ++opened;
    }
    EXPECT_EQ(opened, 1) << "once, more than 10 frames after the last flute event";
    EXPECT_EQ(StageOnceFlags & 0xFFu, 0u) << "a gesture plays nothing";
    EXPECT_NE(EfMsgWndCurrent, nullptr);
    // While the text shows, nothing is offered.
    Task* other = PlayerTasks[0];
    // An idle player with no icon gets an offer in the test above, so only the open text can
    // account for none here.
    other->work->mode = 0;
    CharacterWorkOf(other)->actionIcon = 0;
    Frame();
    EXPECT_EQ(CharacterWorkOf(other)->actionIcon, 0);
    TaskFree(pedestal);
    EXPECT_EQ(EfMsgWndCurrent, nullptr) << "the pedestal's window goes with it";
}

TEST_F(PedestalTest, ASecondPlayShowsTheOnlyOnceTextWhenTheTuneBegins) {
    StageOnceFlags = 1u;
    Task* pedestal = Place(PedestalInit, {0, 0, 0});
    Task* player = Flautist(PedestalReplayCode, 82);
    // Fourteen frames take the timer past ten, so it is the motion row that holds the text back.
    Frames(14);
    EXPECT_EQ(PedestalRecordOf(pedestal)->window, nullptr) << "no text during the first motion";
    CharacterWorkOf(player)->motion.currentRow = 83;
    Frame();
    EXPECT_NE(PedestalRecordOf(pedestal)->window, nullptr);
    EXPECT_EQ(pedestal->work->id, 1);
    // The gesture at an active pedestal leaves the timer running.
    player->work->mode = PedestalNoMelodyCode;
    Frames(3);
    // Three more frames on top of 1; a restart would have left it lower.
    EXPECT_EQ(pedestal->work->id, 4);
}

TEST_F(PedestalTest, OnlyTheFinalStagesKeepThePlayedLinksOverARestart) {
    const std::uint16_t stage = StageNumber;
    for (const auto& [number, kept] : {std::pair{35, true}, std::pair{10, false}, std::pair{38, true}}) {
        StageNumber = static_cast<std::uint16_t>(number);
        // Sets the eight link bits and bits 8 and 9 above them. A stage that drops the links
        // clears only the low eight, which leaves 0x300.
        StageOnceFlags = 0x3FFu;
        ObjectSharedStateReset();
        EXPECT_EQ(StageOnceFlags, kept ? 0x3FFu : 0x300u) << number;
    }
    StageNumber = stage;
}

} // namespace
