// The leaderboard screen on the real local store: seeded entries, its three
// views, paging, boards without handle or entries, and leaving.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/extras/PageSeams.h"
#include "src/misc/Misc.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "tests/support/OnlineTestSupport.h"

namespace {

void LbTestSoundEffect(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "se %X", static_cast<unsigned>(id));
    pages::Log(text);
}
void LbTestNoPadRefresh() {}

class LeaderboardScreenTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        pages::ResetHooks();
        pages::SoundEffect = LbTestSoundEffect;
        pages::PadRefresh = LbTestNoPadRefresh;
        PauseExtrasFlag = 0;
        TwoPlayerMode = 0;
        GardenFromMenu = 0;
        PadStates[0].pressed = PadStates[1].pressed = 0;
        lb = VKCLB::GetInstance();
        for (int i = 0; i < 2 * kLeaderboardCount && lb->nextBoardToFind < kLeaderboardCount; ++i)
            SteamAPI_RunCallbacks();
        ASSERT_EQ(lb->nextBoardToFind, kLeaderboardCount);
        lb->ResetScreen();
    }
    void TearDown() override {
        pages::ResetHooks();
        OnlineTest::TearDown();
    }

    // Board 0 (a score board): 24 other players with scores 9900, 9800, ...
    // and the local user at rank 13; 25 entries.
    void SeedBoard0() {
        SteamLocalStore* store = SteamLocal_Store();
        const uint64_t handle = lb->boardHandles[0];
        for (int i = 1; i <= 24; ++i) {
            const uint64_t user = 0x0110000100000000ull + 1000u + static_cast<uint64_t>(i);
            char name[32];
            std::snprintf(name, sizeof name, "Player%02d", i);
            ASSERT_TRUE(store->RecordUser(user, name));
            const int32_t score = 10000 - 100 * i;
            const int32_t details[2] = {1000 + i, score};
            ASSERT_TRUE(store->UploadScore(handle, user, SteamLocalStore::kUploadKeepBest, score, details, 2).ok);
        }
        const int32_t details[2] = {4321, 8750};
        ASSERT_TRUE(store->UploadScore(handle, LocalUser(), SteamLocalStore::kUploadKeepBest, 8750, details, 2).ok);
    }

    // One frame as the game runs it: the upload step, the callback pump, then
    // the screen with `pressed` newly pressed on the first pad.
    int32_t Frame(uint32_t pressed = 0) {
        lb->UploadStep();
        SteamAPI_RunCallbacks();
        PadStates[0].pressed = pressed;
        const int32_t result = lb->UpdateScreen();
        PadStates[0].pressed = 0;
        return result;
    }
    // Frames until the screen shows a page or its empty message.
    void Settle() {
        for (int i = 0; i < 200; ++i) {
            if (lb->screenState == VKCLB::ScreenShown || lb->screenState == VKCLB::ScreenEmpty) return;
            ASSERT_EQ(Frame(), 0);
        }
        FAIL() << "screen stuck in state " << lb->screenState;
    }

    VKCLB* lb = nullptr;
};

TEST(LeaderboardScreenText, NamesAreCutAfterFifteenAndTimesShowMinutesSecondsHundredths) {
    EXPECT_EQ(VKCLB::ShownName("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(VKCLB::ShownName("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMN...");
    EXPECT_EQ(VKCLB::ShownTime(12345), "02:03:45");
    EXPECT_EQ(VKCLB::ShownTime(0), "00:00:00");
    EXPECT_EQ(VKCLB::ShownTime(179999), "29:59:99");
    EXPECT_EQ(VKCLB::TextPictureName(0), "VKC\\leaderboards\\leaderboard_text_j.png");
    EXPECT_EQ(VKCLB::MessagePictureName(5), "VKC\\leaderboards\\leaderboard_message_i.png");
}

TEST_F(LeaderboardScreenTest, GlobalViewPagesThroughTheBoardAndStopsAtItsEnd) {
    SeedBoard0();
    Settle();
    ASSERT_EQ(lb->screenState, VKCLB::ScreenShown);
    EXPECT_EQ(lb->screenActive, 1u);
    EXPECT_EQ(lb->total, 25);
    EXPECT_EQ(lb->ownRank, 13);
    ASSERT_EQ(lb->rows.size(), 10u);
    EXPECT_EQ(lb->rows[0].globalRank, 1);
    EXPECT_EQ(lb->rows[0].name, "Player01");
    EXPECT_EQ(lb->rows[0].score, 9900);
    EXPECT_EQ(lb->rows[0].time, 1001);  // score boards show the first detail value as the time
    EXPECT_EQ(lb->rows[9].globalRank, 10);

    // Up on the first row of the first page is refused.
    pages::CallLog.clear();
    Frame(PadUp);
    EXPECT_EQ(lb->cursor, 0);
    EXPECT_EQ(pages::CallLog.back(), "se 800A");

    // Down through the page, then onto the next ones.
    for (int i = 0; i < 9; ++i) Frame(PadDown);
    EXPECT_EQ(lb->cursor, 9);
    Frame(PadDown);
    Settle();
    EXPECT_EQ(lb->firstRank, 11);
    EXPECT_EQ(lb->cursor, 0);
    EXPECT_EQ(lb->rows.front().globalRank, 11);
    EXPECT_EQ(lb->rows[2].name, SteamFriends()->GetPersonaName());  // the local user at 13
    for (int i = 0; i < 10; ++i) Frame(PadDown);
    Settle();
    EXPECT_EQ(lb->firstRank, 21);
    EXPECT_EQ(lb->entriesOnPage, 5);
    EXPECT_EQ(lb->lastRank, 25);
    for (int i = 0; i < 4; ++i) Frame(PadDown);
    pages::CallLog.clear();
    Frame(PadDown);  // rank 25 is the last: stays
    EXPECT_EQ(lb->cursor, 4);
    EXPECT_EQ(lb->firstRank, 21);
    EXPECT_EQ(lb->screenState, VKCLB::ScreenShown);
    EXPECT_EQ(pages::CallLog.back(), "se 800A");

    // Up from the first row goes back a whole page with the cursor on its last row.
    for (int i = 0; i < 4; ++i) Frame(PadUp);
    Frame(PadUp);
    Settle();
    EXPECT_EQ(lb->firstRank, 11);
    EXPECT_EQ(lb->cursor, 9);
}

TEST_F(LeaderboardScreenTest, PagingDownNeverGoesPastTheLastPage) {
    // A page that came back short of a full page while the board holds more
    // (entries removed between downloads): the next page is clamped to the
    // one holding the last entry, never a jump back to a rank before it.
    struct Case {
        int32_t first, entries, total;
        int32_t expectedFirst;  // first rank after Down on the page's last row
    };
    const Case cases[] = {
        {1, 5, 18, 11},   // next page 11-18
        {11, 5, 18, 11},  // already on the last page: stays (was: jumped back to rank 3)
        {11, 10, 25, 21},
        {21, 5, 25, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        lb->screenState = VKCLB::ScreenShown;
        lb->screenActive = 1;
        lb->firstRank = c.first;
        lb->entriesOnPage = c.entries;
        lb->lastRank = c.first + c.entries - 1;
        lb->total = c.total;
        lb->cursor = c.entries - 1;
        Frame(PadDown);
        EXPECT_EQ(lb->firstRank, c.expectedFirst);
        EXPECT_EQ(lb->cursor, c.expectedFirst == c.first ? c.entries - 1 : 0);
    }
}

TEST_F(LeaderboardScreenTest, FriendsAndAroundPlayerViews) {
    SeedBoard0();
    Settle();
    Frame(PadX);  // friends: the local user's own entry
    EXPECT_EQ(pages::CallLog.back(), "se 8001");
    Settle();
    ASSERT_EQ(lb->screenState, VKCLB::ScreenShown);
    EXPECT_EQ(lb->view, VKCLB::ViewFriends);
    EXPECT_EQ(lb->total, 1);
    ASSERT_EQ(lb->rows.size(), 1u);
    EXPECT_EQ(lb->rows[0].userId, LocalUser());
    EXPECT_EQ(lb->rows[0].globalRank, 13);
    EXPECT_EQ(lb->rows[0].time, 4321);

    Frame(PadX);  // around the player: rank 13 is row 3 of the page 11-20
    Settle();
    ASSERT_EQ(lb->screenState, VKCLB::ScreenShown);
    EXPECT_EQ(lb->view, VKCLB::ViewAroundPlayer);
    EXPECT_EQ(lb->firstRank, 11);
    EXPECT_EQ(lb->cursor, 2);
    ASSERT_EQ(lb->rows.size(), 10u);
    EXPECT_EQ(lb->rows[2].userId, LocalUser());

    Frame(PadX);  // back to the global view from the top
    Settle();
    EXPECT_EQ(lb->view, VKCLB::ViewGlobal);
    EXPECT_EQ(lb->firstRank, 1);

    // A board the player has no entry on: the around view has nothing to show.
    Frame(PadRight);
    Settle();
    Frame(PadX);
    Settle();
    Frame(PadX);
    Settle();
    EXPECT_EQ(lb->board, 1);
    EXPECT_EQ(lb->view, VKCLB::ViewAroundPlayer);
    EXPECT_EQ(lb->screenState, VKCLB::ScreenEmpty);
}

TEST_F(LeaderboardScreenTest, BoardsWithoutHandleOrEntriesShowTheEmptyMessage) {
    SeedBoard0();
    lb->boardHandles[36] = 0;  // its lookup never succeeded
    Settle();
    Frame(PadLeft);  // 0 wraps to 36
    EXPECT_EQ(lb->board, 36);
    Settle();
    EXPECT_EQ(lb->screenState, VKCLB::ScreenEmpty);
    EXPECT_EQ(lb->total, 0);
    EXPECT_TRUE(lb->rows.empty());

    Frame(PadLeft);  // board 35 has a handle but no entries
    Settle();
    EXPECT_EQ(lb->board, 35);
    EXPECT_EQ(lb->screenState, VKCLB::ScreenEmpty);

    // Input still works from the empty message: back to board 0's entries.
    Frame(PadRight);
    Settle();
    Frame(PadRight);
    Settle();
    EXPECT_EQ(lb->board, 0);
    EXPECT_EQ(lb->screenState, VKCLB::ScreenShown);
}

TEST_F(LeaderboardScreenTest, OpeningStopsABusyUploadAndItsLateResultIsIgnored) {
    SetOwner(SteamAccountId);
    SetStage(13, 5000, 1, 2, 3);  // board 0
    SetStage(16, 6000, 1, 2, 3);  // board 1
    lb->StartUpload();
    for (int i = 0; i < 20 && lb->uploadState != VKCLB::UploadWaiting; ++i) lb->UploadStep();
    ASSERT_EQ(lb->uploadState, VKCLB::UploadWaiting);
    const int32_t board = lb->uploadBoard;

    // The screen opens and stops the chain before the upload's result is in;
    // the result then arrives and must not move the stopped chain.
    lb->UpdateScreen();
    lb->UpdateScreen();
    EXPECT_EQ(lb->uploadState, VKCLB::UploadDone);
    Settle();
    EXPECT_EQ(lb->uploadState, VKCLB::UploadIdle);
    EXPECT_EQ(lb->uploadBoard, board);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(lb->uploadState, VKCLB::UploadIdle);
}

TEST_F(LeaderboardScreenTest, BLeavesResetsAndRestartsTheUploadForTheOwner) {
    SetOwner(SteamAccountId);
    SetStage(13, 5000, 1, 2, 3);
    Settle();
    pages::CallLog.clear();
    Frame(PadRight);
    EXPECT_EQ(lb->board, 1);
    Settle();
    pages::CallLog.clear();
    EXPECT_EQ(Frame(PadB), 1);
    EXPECT_EQ(pages::CallLog.back(), "se 8009");
    EXPECT_EQ(lb->screenState, VKCLB::ScreenOpening);
    EXPECT_EQ(lb->screenActive, 0u);
    EXPECT_EQ(lb->board, 0);
    EXPECT_EQ(ScreenEffectState.head.shown, 0);
    EXPECT_EQ(lb->uploadState, VKCLB::UploadStarted);

    // The next visit starts afresh; a save of another user uploads nothing.
    SetOwner(SteamAccountId + 1);
    lb->uploadState = VKCLB::UploadIdle;
    Settle();
    EXPECT_EQ(Frame(PadB), 1);
    EXPECT_EQ(lb->uploadState, VKCLB::UploadIdle);
}

} // namespace
