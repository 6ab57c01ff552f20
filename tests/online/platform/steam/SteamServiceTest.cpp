#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/OnlineTestSupport.h"

namespace {

using onlinetest::OnlineTest;

// Collects the call results and notices of the local service.
class ServiceListener {
public:
    ServiceListener()
        : statsReceived_(this, &ServiceListener::OnStats), achievementStored_(this, &ServiceListener::OnStored) {}
    void OnStats(UserStatsReceived_t* notice) { statsResults.push_back(notice->result); }
    void OnStored(UserAchievementStored_t* notice) { stored.emplace_back(notice->achievementName); }
    void OnFind(LeaderboardFindResult_t* result, bool ioFailure) {
        ++finds;
        board = result->found && !ioFailure ? result->board : 0;
    }
    void OnUpload(LeaderboardScoreUploaded_t* result, bool) { uploads.push_back(*result); }
    void OnDownload(LeaderboardScoresDownloaded_t* result, bool) { downloads.push_back(*result); }

    std::vector<int32_t> statsResults;
    std::vector<std::string> stored;
    int finds = 0;
    SteamLeaderboard_t board = 0;
    std::vector<LeaderboardScoreUploaded_t> uploads;
    std::vector<LeaderboardScoresDownloaded_t> downloads;
    CCallResult<ServiceListener, LeaderboardFindResult_t> find;
    CCallResult<ServiceListener, LeaderboardScoreUploaded_t> upload;
    CCallResult<ServiceListener, LeaderboardScoresDownloaded_t> download;

private:
    CCallback<ServiceListener, UserStatsReceived_t> statsReceived_;
    CCallback<ServiceListener, UserAchievementStored_t> achievementStored_;
};

SteamLeaderboard_t ServiceFindBoard(ServiceListener& listener, const char* name, int sort, int display) {
    listener.find.Set(SteamUserStats()->FindOrCreateLeaderboard(name, sort, display), &listener,
                      &ServiceListener::OnFind);
    SteamAPI_RunCallbacks();
    return listener.board;
}

LeaderboardScoreUploaded_t ServiceUpload(ServiceListener& listener, SteamLeaderboard_t board, int method,
                                         int32_t score, std::vector<int32_t> details) {
    const SteamAPICall_t call =
        SteamUserStats()->UploadLeaderboardScore(board, method, score, details.data(), static_cast<int>(details.size()));
    EXPECT_NE(call, k_uAPICallInvalid);
    listener.upload.Set(call, &listener, &ServiceListener::OnUpload);
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(listener.uploads.empty());
    return listener.uploads.empty() ? LeaderboardScoreUploaded_t{} : listener.uploads.back();
}

struct ServiceRow {
    uint64_t user;
    int32_t rank;
    int32_t score;
    std::vector<int32_t> details;
};

std::vector<ServiceRow> ServiceDownload(ServiceListener& listener, SteamLeaderboard_t board, int request, int first,
                                        int last) {
    const SteamAPICall_t call = SteamUserStats()->DownloadLeaderboardEntries(board, request, first, last);
    EXPECT_NE(call, k_uAPICallInvalid);
    listener.downloads.clear();
    listener.download.Set(call, &listener, &ServiceListener::OnDownload);
    SteamAPI_RunCallbacks();
    std::vector<ServiceRow> rows;
    if (listener.downloads.size() != 1) {
        ADD_FAILURE() << "no download result";
        return rows;
    }
    const LeaderboardScoresDownloaded_t result = listener.downloads[0];
    for (int i = 0; i < result.entryCount; ++i) {
        LeaderboardEntry_t entry{};
        int32_t details[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(SteamUserStats()->GetDownloadedLeaderboardEntry(result.entries, i, &entry, details, 4));
        rows.push_back({entry.steamIdUser.ConvertToUint64(), entry.globalRank, entry.score,
                        std::vector<int32_t>(details, details + entry.detailCount)});
    }
    LeaderboardEntry_t past{};
    EXPECT_FALSE(SteamUserStats()->GetDownloadedLeaderboardEntry(result.entries, result.entryCount, &past, nullptr, 0));
    return rows;
}

TEST_F(OnlineTest, AchievementsAndBoardsSurviveARestart) {
    ServiceListener listener;
    ASSERT_TRUE(SteamUserStats()->SetAchievement("achievement03"));
    EXPECT_FALSE(SteamUserStats()->SetAchievement("achievement16"));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    const SteamLeaderboard_t board =
        ServiceFindBoard(listener, "LBBOARD_HERO1", k_LeaderboardSortDescending, k_LeaderboardDisplayNumeric);
    ASSERT_NE(board, 0u);
    ServiceUpload(listener, board, k_LeaderboardUploadKeepBest, 4321, {6203, 4321});
    EXPECT_EQ(listener.stored, std::vector<std::string>{"achievement03"});
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "odyssa2" / "online.sqlite"));

    Restart();
    ServiceListener after;
    bool achieved = false;
    ASSERT_TRUE(SteamUserStats()->GetAchievement("achievement03", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(SteamUserStats()->GetAchievement("achievement04", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(SteamUserStats()->GetAchievement("achievement16", &achieved));
    // The same name finds the same board, with its sort method and display type.
    EXPECT_EQ(ServiceFindBoard(after, "LBBOARD_HERO1", k_LeaderboardSortDescending, k_LeaderboardDisplayNumeric), board);
    EXPECT_STREQ(SteamUserStats()->GetLeaderboardName(board), "LBBOARD_HERO1");
    EXPECT_EQ(SteamUserStats()->GetLeaderboardSortMethod(board), k_LeaderboardSortDescending);
    EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(board), 1);
    const std::vector<ServiceRow> rows = ServiceDownload(after, board, k_LeaderboardRequestGlobal, 1, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, LocalUser());
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[0].score, 4321);
    EXPECT_EQ(rows[0].details, (std::vector<int32_t>{6203, 4321}));
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(rows[0].user)), SteamFriends()->GetPersonaName());
}

TEST_F(OnlineTest, ResultsArriveOnTheNextCallbackRunNeverInsideTheCall) {
    ServiceListener listener;
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    const SteamAPICall_t call =
        SteamUserStats()->FindOrCreateLeaderboard("LBBOARD_FINAL", k_LeaderboardSortDescending, k_LeaderboardDisplayNumeric);
    listener.find.Set(call, &listener, &ServiceListener::OnFind);
    ASSERT_TRUE(SteamUserStats()->SetAchievement("achievement01"));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_TRUE(listener.statsResults.empty());
    EXPECT_EQ(listener.finds, 0);
    EXPECT_TRUE(listener.stored.empty());

    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.statsResults, std::vector<int32_t>{k_EResultOK});
    EXPECT_EQ(listener.finds, 1);
    EXPECT_NE(listener.board, 0u);
    EXPECT_EQ(listener.stored, std::vector<std::string>{"achievement01"});

    // A request made inside a handler is answered on the run after.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.finds, 1);
    // Requests the service refuses give no call handle.
    EXPECT_EQ(SteamUserStats()->FindOrCreateLeaderboard("", 1, 1), k_uAPICallInvalid);
    EXPECT_EQ(SteamUserStats()->FindOrCreateLeaderboard("X", 3, 1), k_uAPICallInvalid);
    EXPECT_EQ(SteamUserStats()->UploadLeaderboardScore(listener.board + 100, 1, 5, nullptr, 0), k_uAPICallInvalid);
    EXPECT_EQ(SteamUserStats()->UploadLeaderboardScore(listener.board, 3, 5, nullptr, 0), k_uAPICallInvalid);
    EXPECT_EQ(SteamUserStats()->DownloadLeaderboardEntries(listener.board, 3, 1, 10), k_uAPICallInvalid);
}

TEST_F(OnlineTest, UploadsKeepTheBestScoreForTheBoardsSortOrder) {
    ServiceListener listener;
    const SteamLeaderboard_t scores =
        ServiceFindBoard(listener, "LBBOARD_DARK1", k_LeaderboardSortDescending, k_LeaderboardDisplayNumeric);
    const SteamLeaderboard_t times =
        ServiceFindBoard(listener, "LBBOARD_KART_BEGIN", k_LeaderboardSortAscending, k_LeaderboardDisplayTimeMilliSeconds);
    struct Case {
        SteamLeaderboard_t board;
        int method;
        int32_t score;
        int32_t detail;
        bool changed;
        int32_t kept;
        int32_t keptDetail;
    } cases[] = {
        {scores, k_LeaderboardUploadKeepBest, 1000, 1, true, 1000, 1},
        {scores, k_LeaderboardUploadKeepBest, 900, 2, false, 1000, 1},   // lower: board unchanged, still success
        {scores, k_LeaderboardUploadKeepBest, 1000, 3, false, 1000, 1},  // equal is not better
        {scores, k_LeaderboardUploadKeepBest, 1200, 4, true, 1200, 4},
        {scores, k_LeaderboardUploadForceUpdate, 50, 5, true, 50, 5},
        {times, k_LeaderboardUploadKeepBest, 6000, 6, true, 6000, 6},
        {times, k_LeaderboardUploadKeepBest, 7000, 7, false, 6000, 6},  // slower time: unchanged
        {times, k_LeaderboardUploadKeepBest, 5000, 8, true, 5000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score);
        const LeaderboardScoreUploaded_t result = ServiceUpload(listener, c.board, c.method, c.score, {c.detail, 0});
        EXPECT_EQ(result.success, 1);
        EXPECT_EQ(result.board, c.board);
        EXPECT_EQ(result.score, c.score);
        EXPECT_EQ(result.scoreChanged, c.changed ? 1 : 0);
        EXPECT_EQ(result.globalRankNew, 1);
        const std::vector<ServiceRow> rows = ServiceDownload(listener, c.board, k_LeaderboardRequestFriends, 0, 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].score, c.kept);
        EXPECT_EQ(rows[0].details, (std::vector<int32_t>{c.keptDetail, 0}));
    }
    EXPECT_EQ(listener.uploads.front().globalRankPrevious, 0);
}

TEST_F(OnlineTest, DownloadsGlobalAroundTheUserAndFriends) {
    ServiceListener listener;
    const SteamLeaderboard_t board =
        ServiceFindBoard(listener, "LBBOARD_HERO2", k_LeaderboardSortDescending, k_LeaderboardDisplayNumeric);
    SteamLocalStore* store = SteamLocal_Store();
    // Twenty other players with scores 100, 200, ..., 2000; the local user scores 1650 (rank 5).
    for (int i = 1; i <= 20; ++i) {
        const uint64_t user = 1000 + i;
        ASSERT_TRUE(store->RecordUser(user, "player" + std::to_string(i)));
        const int32_t details[2] = {i, i * 100};
        ASSERT_TRUE(store->UploadScore(board, user, SteamLocalStore::kUploadKeepBest, i * 100, details, 2).changed);
    }
    EXPECT_EQ(ServiceDownload(listener, board, k_LeaderboardRequestFriends, 0, 0).size(), 0u);
    EXPECT_EQ(ServiceDownload(listener, board, k_LeaderboardRequestGlobalAroundUser, 0, 0).size(), 0u);
    const LeaderboardScoreUploaded_t up = ServiceUpload(listener, board, k_LeaderboardUploadKeepBest, 1650, {7, 1650});
    EXPECT_EQ(up.globalRankNew, 5);
    // A later upload of an equal score ranks after the earlier one.
    ASSERT_TRUE(store->RecordUser(999, "late"));
    const int32_t lateDetails[1] = {1};
    EXPECT_EQ(store->UploadScore(board, 999, SteamLocalStore::kUploadKeepBest, 1650, lateDetails, 1).newRank, 6);

    std::vector<ServiceRow> rows = ServiceDownload(listener, board, k_LeaderboardRequestGlobal, 1, 10);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].score, 2000);
    EXPECT_EQ(rows[0].details, (std::vector<int32_t>{20, 2000}));
    EXPECT_EQ(rows[4].user, LocalUser());
    EXPECT_EQ(rows[5].user, 999u);
    EXPECT_EQ(rows[9].rank, 10);
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(rows[0].user)), "player20");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(424242)), "");

    rows = ServiceDownload(listener, board, k_LeaderboardRequestGlobal, 21, 30);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rank, 21);
    EXPECT_EQ(rows[1].score, 100);
    EXPECT_EQ(ServiceDownload(listener, board, k_LeaderboardRequestGlobal, 30, 40).size(), 0u);

    rows = ServiceDownload(listener, board, k_LeaderboardRequestGlobalAroundUser, 0, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rank, 5);
    EXPECT_EQ(rows[0].details, (std::vector<int32_t>{7, 1650}));
    rows = ServiceDownload(listener, board, k_LeaderboardRequestGlobalAroundUser, -10, 2);
    ASSERT_EQ(rows.size(), 7u);  // ranks 1..7: the window is cut at the top
    EXPECT_EQ(rows.front().rank, 1);
    EXPECT_EQ(rows.back().rank, 7);

    rows = ServiceDownload(listener, board, k_LeaderboardRequestFriends, 1, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, LocalUser());
    EXPECT_EQ(rows[0].rank, 5);
    EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(board), 22);
}

TEST(OnlineStoreFallback, ADatabaseThatCannotBeOpenedFallsBackToMemory) {
    enum class Damage { FolderIsAFile, FileIsNotADatabase, NoHome };
    for (Damage damage : {Damage::FolderIsAFile, Damage::FileIsNotADatabase, Damage::NoHome}) {
        SCOPED_TRACE(static_cast<int>(damage));
        odytest::TempDir dir;
        std::filesystem::path damaged;
        std::string xdg = dir.path().string();
        if (damage == Damage::FolderIsAFile) {
            damaged = dir.write("odyssa2", "a file where the folder should be");
        } else if (damage == Damage::FileIsNotADatabase) {
            damaged = dir.write("odyssa2/online.sqlite", std::string(4096, 'x'));
        } else {
            xdg = "";
        }
        const std::string before = damaged.empty() ? "" : odytest::ReadFileBytes(damaged);
        onlinetest::OnlineScopedEnv data("XDG_DATA_HOME", xdg);
        onlinetest::OnlineScopedEnv home("HOME", damage == Damage::NoHome ? "" : dir.path().string());
        ASSERT_TRUE(SteamAPI_Init());

        testing::internal::CaptureStderr();
        ASSERT_TRUE(SteamUserStats()->SetAchievement("achievement07"));
        ASSERT_TRUE(SteamUserStats()->StoreStats());
        bool achieved = false;
        ASSERT_TRUE(SteamUserStats()->GetAchievement("achievement07", &achieved));
        EXPECT_TRUE(achieved);
        EXPECT_NE(SteamLocal_Store()->FindOrCreateBoard("LBBOARD_HERO3", 2, 1), 0u);
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(SteamLocal_Store()->InMemory());
        size_t count = 0;
        for (size_t at = diagnostics.find("kept in memory"); at != std::string::npos;
             at = diagnostics.find("kept in memory", at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << diagnostics;

        SteamAPI_Shutdown();
        // What was there is left as it was.
        if (!damaged.empty()) {
            EXPECT_EQ(odytest::ReadFileBytes(damaged), before);
        }
        ASSERT_TRUE(SteamAPI_Init());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(SteamUserStats()->GetAchievement("achievement07", &achieved));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(achieved);  // memory only: nothing carried into the next run
        SteamAPI_Shutdown();
    }
}

} // namespace
