/*
 * Tests the leaderboard client against a local Steam store: finding the boards, uploading the
 * results of the save, and recovering from failures. Lookups form a chain in which each answer,
 * delivered by the callback pump, sends the next request. Uploads are a second chain, advanced by
 * UploadStep and by the result callbacks, so a frame needs both the step and the pump. Tests write
 * results into the fixture's save block, request an upload, run frames until the chain is idle and
 * read the entries back from the store. Uploads need the handles, so the lookups are finished
 * first.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/OnlineTestSupport.h"

namespace {

using onlinetest::OnlineTest;

// Game frames as the per-frame function runs them: the upload step, then the
// client's callback pump. Stops early once the chain is idle again.
int LeaderboardFramesUntilIdle(int limit) {
    VKCLB* boards = VKCLB::GetInstance();
    // Idle is tested after the step and the pump, so the count starts at 1. A chain still busy at
    // the limit gives -1, which is why callers check for a value above 0.
    for (int frame = 1; frame <= limit; ++frame) {
        boards->UploadStep();
        TavikSteamClient::GetInstance()->RunFrame();
        if (boards->uploadState == VKCLB::UploadIdle) return frame;
    }
    return -1;
}

void LeaderboardFindAll() {
    VKCLB* boards = VKCLB::GetInstance();
    // One pump answers one lookup and sends the next. The bound of twice the board count leaves
    // room for extra pumps, but still ends the loop if the chain stalls.
    for (int i = 0; i < 2 * kLeaderboardCount && boards->nextBoardToFind < kLeaderboardCount; ++i)
        SteamAPI_RunCallbacks();
}

std::optional<SteamLocalStore::Entry> LeaderboardOwnEntry(int board) {
    const uint64_t handle = VKCLB::GetInstance()->boardHandles[board];
    // A board without a handle and a board without an entry both come back empty, so a test that
    // must tell them apart has to ask the store by handle.
    if (handle == 0) return std::nullopt;
    return SteamLocal_Store()->EntryOfUser(handle, SteamUser()->GetSteamID().ConvertToUint64());
}

TEST_F(OnlineTest, BoardsAreFoundOneAfterTheOtherAndKeepTheirHandles) {
    VKCLB* boards = VKCLB::GetInstance();
    // The first lookup is out, its answer not in yet.
    EXPECT_EQ(boards->lookupPending, 1u);
    EXPECT_EQ(boards->boardHandles[0], 0u);
    SteamAPI_RunCallbacks();
    EXPECT_NE(boards->boardHandles[0], 0u);
    EXPECT_EQ(boards->boardHandles[1], 0u);
    EXPECT_EQ(boards->nextBoardToFind, 1);
    LeaderboardFindAll();
    EXPECT_EQ(boards->nextBoardToFind, kLeaderboardCount);
    EXPECT_EQ(boards->lookupPending, 0u);
    // Kept to compare after the restart: looking up the same names again must lead to the same
    // boards.
    uint64_t handles[kLeaderboardCount];
    for (int i = 0; i < kLeaderboardCount; ++i) {
        SCOPED_TRACE(i);
        handles[i] = boards->boardHandles[i];
        ASSERT_NE(handles[i], 0u);
        EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(handles[i]), LeaderboardNames[i]);
        // Boards 8, 25 and everything from 31 up rank times, where lower is better, hence the
        // ascending sort. The others rank scores, highest first.
        const bool time = i == 8 || i == 25 || i >= 31;
        EXPECT_EQ(VKCLB::IsTimeBoard(i), time);
        EXPECT_EQ(SteamUserStats()->GetLeaderboardSortMethod(handles[i]),
                  time ? k_LeaderboardSortAscending : k_LeaderboardSortDescending);
        EXPECT_EQ(SteamUserStats()->GetLeaderboardDisplayType(handles[i]),
                  time ? k_LeaderboardDisplayTimeMilliSeconds : k_LeaderboardDisplayNumeric);
    }
    EXPECT_EQ(VKCLB::BoardKind(8), 1);
    EXPECT_EQ(VKCLB::BoardKind(31), 2);

    Restart();
    LeaderboardFindAll();
    for (int i = 0; i < kLeaderboardCount; ++i) EXPECT_EQ(VKCLB::GetInstance()->boardHandles[i], handles[i]);
}

TEST_F(OnlineTest, ServersConnectedResumesTheLookupsFromTheFirstMissingBoard) {
    LeaderboardFindAll();
    VKCLB* boards = VKCLB::GetInstance();
    // Remembered because the loop below wipes it; the resumed lookup has to find this same board
    // again.
    const uint64_t handle = boards->boardHandles[20];
    // As after a lookup that failed at board 20: the chain stopped there.
    for (int i = 20; i < kLeaderboardCount; ++i) boards->boardHandles[i] = 0;
    boards->nextBoardToFind = 20;
    TavikSteamClient* client = TavikSteamClient::GetInstance();
    // Puts the client by hand into the state of a lost connection. The connected notice has to
    // undo all three fields, or the game would stay paused.
    client->offline = 1;
    client->connectionLost = 1;
    client->state = TavikSteamClient::Offline;
    EXPECT_TRUE(SteamPauseActive());
    SteamServersConnected_t connected{};
    SteamLocal_PostCallback(k_iSteamServersConnected, &connected, sizeof connected);
    // The posted notice is only queued; it takes effect when this call pumps the callbacks.
    client->RunFrame();
    EXPECT_EQ(client->state, TavikSteamClient::Online);
    EXPECT_EQ(client->offline, 0);
    EXPECT_EQ(client->connectionLost, 0);
    EXPECT_FALSE(SteamPauseActive());
    EXPECT_EQ(boards->lookupPending, 1u);
    LeaderboardFindAll();
    EXPECT_EQ(boards->boardHandles[20], handle);
    // A handle this far along shows that the chain ran on past board 20 and did not stop after the
    // one it resumed with.
    EXPECT_NE(boards->boardHandles[36], 0u);

    SteamServersDisconnected_t lost{};
    SteamLocal_PostCallback(k_iSteamServersDisconnected, &lost, sizeof lost);
    client->RunFrame();
    EXPECT_EQ(client->offline, 1);
    EXPECT_EQ(client->connectionLost, 1);
}

TEST_F(OnlineTest, TheSavesBestResultsAreUploadedKeepingTheBest) {
    LeaderboardFindAll();
    SetOwner(SteamAccountId);
    // Times are given as minutes, seconds and hundredths and uploaded in hundredths: 1, 2, 3
    // becomes 6000 + 200 + 3 = 6203. The limit is 30 minutes, or 180000, so 29:59.99 = 179999 is
    // the longest time still sent.
    SetStage(13, 5000, 1, 2, 3);      // board 0: score 5000, time 6203
    SetStage(16, 9000, 0, 0, 0);      // board 1: never played (time 0): skipped
    SetStage(9, 7000, 30, 0, 0);      // board 2: 30 minutes: skipped
    SetStage(34, 1234, 29, 59, 99);   // board 30: just below the limit
    PutTime(11816 + 24, 2, 0, 50);    // board 8, story kart A: 12050
    PutTime(12208 + 13, 1, 30, 0);    // board 32, kart course 1: 9000
    PutTime(12208 + 26, 0xFF, 0, 0);  // board 33: a damaged (negative) time: skipped
    // Fills the three boss records with 60, 70 and 80 minutes, all past the limit. The next line
    // then overwrites the middle one with 4:05.06 = 24506, so of boards 34 to 36 only 35 gets an
    // entry.
    for (int k = 0; k < 3; ++k) PutTime(12248 + 196 * k + 24, 60 + 10 * k, 0, 0);  // boss attack: nothing recorded
    PutTime(12248 + 196 * 1 + 24, 4, 5, 6);  // board 35: 24506

    LeaderboardUploadRequest();
    EXPECT_EQ(VKCLB::GetInstance()->uploadState, VKCLB::UploadStarted);
    EXPECT_GT(LeaderboardFramesUntilIdle(500), 0);

    // On a score board the entry ranks by score, with the time in the first detail and the score
    // again in the second. On a time board the time is both the ranked value and the first detail,
    // and the second is 0.
    struct Expect {
        int board;
        std::optional<int32_t> score;
        int32_t detail0, detail1;
    } expected[] = {
        {0, 5000, 6203, 5000},   {1, std::nullopt, 0, 0}, {2, std::nullopt, 0, 0}, {30, 1234, 179999, 1234},
        {8, 12050, 12050, 0},    {32, 9000, 9000, 0},     {33, std::nullopt, 0, 0}, {34, std::nullopt, 0, 0},
        {35, 24506, 24506, 0},   {36, std::nullopt, 0, 0},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.board);
        const std::optional<SteamLocalStore::Entry> entry = LeaderboardOwnEntry(e.board);
        // An assertion, so that the entry is not read below when its presence differs from what is
        // expected.
        ASSERT_EQ(entry.has_value(), e.score.has_value());
        if (!entry) continue;
        EXPECT_EQ(entry->score, *e.score);
        EXPECT_EQ(entry->detailCount, 2);
        EXPECT_EQ(entry->details[0], e.detail0);
        EXPECT_EQ(entry->details[1], e.detail1);
    }

    // A worse result in a later save leaves the board as it was; a better one replaces it.
    Restart();
    LeaderboardFindAll();
    // The score is worse, 4000 against 5000, but the time is better, 5000 hundredths against 6203.
    // The score alone decides, so the time detail must stay 6203 as well.
    SetStage(13, 4000, 0, 50, 0);
    PutTime(12208 + 13, 1, 20, 0);  // faster: 8000
    PutTime(11816 + 24, 3, 0, 0);   // slower: 18000
    LeaderboardUploadRequest();
    EXPECT_GT(LeaderboardFramesUntilIdle(500), 0);
    EXPECT_EQ(LeaderboardOwnEntry(0)->score, 5000);
    EXPECT_EQ(LeaderboardOwnEntry(0)->details[0], 6203);
    EXPECT_EQ(LeaderboardOwnEntry(32)->score, 8000);
    EXPECT_EQ(LeaderboardOwnEntry(8)->score, 12050);
}

TEST_F(OnlineTest, ASaveOfAnotherUserNeverStartsTheUploads) {
    LeaderboardFindAll();
    SetStage(13, 5000, 1, 2, 3);
    SetOwner(SteamAccountId + 1);
    LeaderboardUploadRequest();
    EXPECT_EQ(VKCLB::GetInstance()->uploadState, VKCLB::UploadIdle);
    // A block too short to hold the owner has none.
    SetOwner(SteamAccountId);
    OnlineSaveBlockBind(block.data(), 13475);
    LeaderboardUploadRequest();
    EXPECT_EQ(VKCLB::GetInstance()->uploadState, VKCLB::UploadIdle);
    // The shortened block can still be read where it reaches: stage 13 lies inside it, while stage
    // 62 lies beyond the end and reads as 0.
    EXPECT_EQ(SaveBlockStageScore(OnlineSaveBlockView(), 13), 5000);
    EXPECT_EQ(SaveBlockStageScore(OnlineSaveBlockView(), 62), 0);
    OnlineSaveBlockBind(block.data(), block.size());
    SetOwner(SteamAccountId + 1);
    // The screen's own start makes no owner test.
    VKCLB::GetInstance()->StartUpload();
    EXPECT_EQ(VKCLB::GetInstance()->uploadState, VKCLB::UploadStarted);
    EXPECT_GT(LeaderboardFramesUntilIdle(500), 0);
    EXPECT_TRUE(LeaderboardOwnEntry(0).has_value());
}

TEST_F(OnlineTest, ABoardThatWasNeverFoundIsSkippedAndTheChainGoesOn) {
    LeaderboardFindAll();
    SetOwner(SteamAccountId);
    SetStage(13, 5000, 1, 2, 3);   // board 0
    SetStage(16, 6000, 1, 0, 0);   // board 1
    SetStage(34, 7000, 2, 0, 0);   // board 30
    VKCLB* boards = VKCLB::GetInstance();
    // Kept because LeaderboardOwnEntry gives nothing for a zero handle whatever the store holds.
    // Asking the store with the real handle proves that nothing was uploaded to the board.
    const uint64_t lostHandle = boards->boardHandles[1];
    boards->boardHandles[1] = 0;  // its lookup never succeeded
    LeaderboardUploadRequest();
    int frames = 0;
    bool ended = false;
    // Written out in place of the shared helper so that the state can be looked at between the
    // step and the pump. UploadEnded must not show up there, since a skipped board is no reason to
    // end the chain early.
    for (; frames < 500 && boards->uploadState != VKCLB::UploadIdle; ++frames) {
        boards->UploadStep();
        ended = ended || boards->uploadState == VKCLB::UploadEnded;
        SteamAPI_RunCallbacks();
    }
    EXPECT_EQ(boards->uploadState, VKCLB::UploadIdle);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(LeaderboardOwnEntry(0).has_value());
    EXPECT_FALSE(SteamLocal_Store()->EntryOfUser(lostHandle, SteamUser()->GetSteamID().ConvertToUint64()).has_value());
    // Board 30 comes after the gap, so its entry shows that the chain passed the missing board and
    // reached the later ones.
    ASSERT_TRUE(LeaderboardOwnEntry(30).has_value());
    EXPECT_EQ(LeaderboardOwnEntry(30)->score, 7000);
}

TEST_F(OnlineTest, ALateUploadResultDoesNotReviveAStoppedChain) {
    LeaderboardFindAll();
    SetOwner(SteamAccountId);
    SetStage(13, 5000, 1, 2, 3);
    SetStage(16, 6000, 1, 0, 0);
    VKCLB* boards = VKCLB::GetInstance();
    // Stops the chain in both ways, by writing UploadDone directly and through StopUpload. The
    // second round also shows that a stopped chain can be started again.
    for (bool viaStopUpload : {false, true}) {
        SCOPED_TRACE(viaStopUpload);
        LeaderboardUploadRequest();
        // Only steps are run and no callbacks are pumped, so the upload that was sent stays
        // unanswered and the chain waits.
        for (int i = 0; i < 10 && boards->uploadState != VKCLB::UploadWaiting; ++i) boards->UploadStep();
        ASSERT_EQ(boards->uploadState, VKCLB::UploadWaiting);
        // The screen opens while the upload is out and stops the chain.
        if (viaStopUpload) boards->StopUpload();
        else boards->uploadState = VKCLB::UploadDone;
        boards->UploadStep();
        EXPECT_EQ(boards->uploadState, VKCLB::UploadIdle);
        SteamAPI_RunCallbacks();  // the result of the upload arrives now
        EXPECT_EQ(boards->uploadState, VKCLB::UploadIdle);
        // Further steps must find nothing to do. Had the late result moved the state, the chain
        // would go on here to the second stage's board.
        for (int i = 0; i < 5; ++i) boards->UploadStep();
        EXPECT_EQ(boards->uploadState, VKCLB::UploadIdle);
    }
}

} // namespace
