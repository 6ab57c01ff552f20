#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/OnlineTestSupport.h"

namespace {

using onlinetest::OnlineTest;

// Counts the unlock notices the service sends (one per achievement stored).
class AchievementNoticeCounter {
public:
    AchievementNoticeCounter() : stored_(this, &AchievementNoticeCounter::OnStored) {}
    void OnStored(UserAchievementStored_t* notice) {
        if (notice->maxProgress == 0) unlocks.emplace_back(notice->achievementName);
    }
    std::vector<std::string> unlocks;

private:
    CCallback<AchievementNoticeCounter, UserAchievementStored_t> stored_;
};

// One game frame as the per-frame function runs it: the achievement step,
// then the client's callback pump.
void AchievementFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        VKCWAchievement::GetInstance()->RunFrame();
        TavikSteamClient::GetInstance()->RunFrame();
    }
}

bool AchievementStored(const char* name) {
    bool achieved = false;
    return SteamUserStats()->GetAchievement(name, &achieved) && achieved;
}

TEST_F(OnlineTest, RequestsCountOnlyForTheSignedInUsersSave) {
    VKCWAchievement* achievements = VKCWAchievement::GetInstance();
    SetOwner(SteamAccountId + 1);
    AchievementRequest(3, 0);
    EXPECT_TRUE(achievements->queue.empty());
    SetOwner(0);
    SteamAccountId = 0;  // no owner is nobody's save, not a match of two zeros
    AchievementRequest(3, 0);
    EXPECT_TRUE(achievements->queue.empty());

    Restart();
    achievements = VKCWAchievement::GetInstance();
    SetOwner(SteamAccountId);
    for (int number : {0, 16, -1}) AchievementRequest(number, 0);
    EXPECT_TRUE(achievements->queue.empty());
    AchievementRequest(3, 77);
    ASSERT_EQ(achievements->queue.size(), 1u);
    EXPECT_EQ(achievements->queue.front().index, 2u);
    EXPECT_EQ(achievements->queue.front().value, 77u);
    // PushRequest makes no owner test, but refuses rows outside the table.
    SetOwner(SteamAccountId + 1);
    achievements->PushRequest(14, 1);
    achievements->PushRequest(15, 1);
    achievements->PushRequest(-1, 1);
    EXPECT_EQ(achievements->queue.size(), 2u);
}

TEST_F(OnlineTest, QueuedRequestsAreServedOneAtATimeAndPersist) {
    AchievementNoticeCounter notices;
    VKCWAchievement* achievements = VKCWAchievement::GetInstance();
    SetOwner(SteamAccountId);
    // Queued before the stats arrive; the same achievement twice.
    AchievementRequest(5, 0);
    AchievementRequest(5, 0);
    AchievementRequest(12, 0);
    EXPECT_EQ(achievements->state, VKCWAchievement::StatsNotRequested);
    AchievementFrames(1);  // stats requested, received in the pump
    EXPECT_EQ(achievements->state, VKCWAchievement::StatsReceived);
    AchievementFrames(20);
    EXPECT_TRUE(achievements->queue.empty());
    EXPECT_EQ(achievements->state, VKCWAchievement::Ready);
    // The repeated request was dropped without a second platform call.
    EXPECT_EQ(notices.unlocks, (std::vector<std::string>{"achievement05", "achievement12"}));
    EXPECT_EQ(AchievementTable[4].achieved, 1);
    EXPECT_EQ(AchievementTable[11].achieved, 1);
    EXPECT_EQ(AchievementTable[0].achieved, 0);

    Restart();
    AchievementNoticeCounter later;
    achievements = VKCWAchievement::GetInstance();
    EXPECT_TRUE(AchievementStored("achievement05"));
    EXPECT_TRUE(AchievementStored("achievement12"));
    // A request made before the stats arrived is dropped once they report it achieved.
    AchievementRequest(5, 0);
    AchievementRequest(1, 0);
    AchievementFrames(20);
    EXPECT_TRUE(achievements->queue.empty());
    EXPECT_EQ(AchievementTable[4].achieved, 1);
    EXPECT_EQ(later.unlocks, std::vector<std::string>{"achievement01"});
    EXPECT_TRUE(AchievementStored("achievement01"));
}

TEST_F(OnlineTest, AFailedStatsRequestKeepsTheHeadRequestAndStoresIt) {
    VKCWAchievement* achievements = VKCWAchievement::GetInstance();
    achievements->PushRequest(6, 0);
    achievements->PushRequest(7, 0);
    // The stats request is out; its answer is a failure.
    achievements->state = VKCWAchievement::StatsRequested;
    UserStatsReceived_t failed{};
    failed.gameId = achievements->gameId;
    failed.result = k_EResultFail;
    SteamLocal_PostCallback(k_iUserStatsReceived, &failed, sizeof failed);
    // A notice for another game changes nothing.
    UserStatsReceived_t other = failed;
    other.gameId = achievements->gameId + 1;
    other.result = k_EResultOK;
    SteamLocal_PostCallback(k_iUserStatsReceived, &other, sizeof other);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(achievements->state, VKCWAchievement::Ready);
    EXPECT_EQ(achievements->queue.size(), 2u);

    AchievementFrames(10);
    EXPECT_TRUE(achievements->queue.empty());
    EXPECT_TRUE(AchievementStored("achievement07"));
    EXPECT_TRUE(AchievementStored("achievement08"));
}

TEST_F(OnlineTest, AProgressNoticeKeepsTheRequestUntilItIsStored) {
    AchievementNoticeCounter notices;
    VKCWAchievement* achievements = VKCWAchievement::GetInstance();
    AchievementFrames(2);
    ASSERT_EQ(achievements->state, VKCWAchievement::Ready);
    achievements->PushRequest(9, 0);
    achievements->PushRequest(2, 0);
    // The platform shows progress of the achievement being stored before its unlock.
    ASSERT_TRUE(SteamUserStats()->IndicateAchievementProgress("achievement10", 1, 3));
    achievements->RunFrame();  // achievement10 set and its store sent
    EXPECT_EQ(achievements->state, VKCWAchievement::WaitingForStore);
    SteamAPI_RunCallbacks();
    // The progress notice unlocked nothing: the request is still at the head.
    EXPECT_EQ(achievements->state, VKCWAchievement::Ready);
    ASSERT_EQ(achievements->queue.size(), 2u);
    EXPECT_EQ(achievements->queue.front().index, 9u);
    EXPECT_EQ(AchievementTable[9].achieved, 0);

    // Set and stored again; a progress notice about another achievement, or
    // the unlock of another one, does not end the wait.
    achievements->RunFrame();
    EXPECT_EQ(achievements->state, VKCWAchievement::WaitingForStore);
    UserAchievementStored_t other{};
    other.gameId = achievements->gameId;
    std::snprintf(other.achievementName, sizeof other.achievementName, "achievement02");
    other.curProgress = 1;
    other.maxProgress = 2;
    achievements->OnAchievementStored(&other);
    other.maxProgress = 0;
    achievements->OnAchievementStored(&other);
    EXPECT_EQ(achievements->state, VKCWAchievement::WaitingForStore);
    EXPECT_EQ(achievements->queue.size(), 2u);
    SteamAPI_RunCallbacks();  // achievement10's own unlock
    EXPECT_EQ(achievements->queue.size(), 1u);
    AchievementFrames(10);
    EXPECT_TRUE(achievements->queue.empty());
    EXPECT_TRUE(AchievementStored("achievement10"));
    EXPECT_TRUE(AchievementStored("achievement03"));
    EXPECT_FALSE(AchievementStored("achievement02"));
    EXPECT_EQ(AchievementTable[9].achieved, 1);
}

} // namespace
