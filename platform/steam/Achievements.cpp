#include "platform/steam/Achievements.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/steam/OnlineSaveBlock.h"

AchievementEntry AchievementTable[kAchievementCount] = {
    {"achievement01", 0}, {"achievement02", 0}, {"achievement03", 0}, {"achievement04", 0}, {"achievement05", 0},
    {"achievement06", 0}, {"achievement07", 0}, {"achievement08", 0}, {"achievement09", 0}, {"achievement10", 0},
    {"achievement11", 0}, {"achievement12", 0}, {"achievement13", 0}, {"achievement14", 0}, {"achievement15", 0},
};

namespace {

std::unique_ptr<VKCWAchievement>& AchievementSlot() {
    static std::unique_ptr<VKCWAchievement> instance;
    return instance;
}

// Debugger texts: formatted into a short buffer, written to standard error.
__attribute__((format(printf, 1, 2))) void AchievementDebugText(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
}

} // namespace

VKCWAchievement::VKCWAchievement()
    : statsReceived(this, &VKCWAchievement::OnUserStatsReceived),
      achievementStored(this, &VKCWAchievement::OnAchievementStored) {
    if (ISteamUtils* utils = SteamUtils()) gameId = utils->GetAppID() & 0xFFFFFFu;
    // The rows describe this user's achievements as last reported; a new
    // object learns them again from the stats it requests.
    for (AchievementEntry& row : AchievementTable) row.achieved = 0;
}

VKCWAchievement::~VKCWAchievement() {
    queue.clear();
}

VKCWAchievement* VKCWAchievement::GetInstance() {
    std::unique_ptr<VKCWAchievement>& slot = AchievementSlot();
    if (!slot) slot.reset(new VKCWAchievement());
    return slot.get();
}

void VKCWAchievement::DestroyInstance() {
    AchievementSlot().reset();
}

void VKCWAchievement::PushRequest(int32_t index, uint32_t value) {
    if (index < 0 || index >= kAchievementCount) {
        AchievementDebugText("Achievement request for row %d refused\n", index);
        return;
    }
    queue.push_back(AchievementRequestRecord{value, static_cast<uint32_t>(index)});
}

void VKCWAchievement::RunFrame() {
    switch (state) {
    case StatsNotRequested: {
        ISteamUserStats* stats = SteamUserStats();
        ISteamUser* user = SteamUser();
        if (stats && user && user->BLoggedOn()) {
            stats->RequestCurrentStats();
            state = StatsRequested;
        }
        break;
    }
    case StatsReceived:
        state = Ready;
        break;
    case Ready:
        if (!queue.empty()) ProcessRequest();
        break;
    case DropHead:
        if (!queue.empty()) queue.pop_front();
        state = Ready;
        break;
    default:  // StatsRequested, WaitingForStore: a notice moves on
        break;
    }
    if (storePending) {
        ISteamUserStats* stats = SteamUserStats();
        if (stats && stats->StoreStats()) storePending = 0;
    }
}

void VKCWAchievement::ProcessRequest() {
    AchievementEntry& row = AchievementTable[queue.front().index];
    if (row.achieved) {
        queue.pop_front();
        return;
    }
    row.achieved = 1;
    if (ISteamUserStats* stats = SteamUserStats()) stats->SetAchievement(row.apiName);
    state = WaitingForStore;
    storePending = 1;
}

void VKCWAchievement::OnUserStatsReceived(UserStatsReceived_t* payload) {
    if (payload->gameId != gameId) return;
    if (payload->result == k_EResultOK) {
        AchievementDebugText("Received stats and achievements from Steam\n");
        ISteamUserStats* stats = SteamUserStats();
        for (AchievementEntry& row : AchievementTable) {
            bool achieved = false;
            row.achieved = stats && stats->GetAchievement(row.apiName, &achieved) && achieved ? 1 : 0;
        }
        state = StatsReceived;
        return;
    }
    // Without the stats the queue is served all the same (every row reads as
    // not achieved), but the request at its head is kept, not thrown away.
    AchievementDebugText("RequestStats - failed, %d\n", payload->result);
    state = Ready;
}

void VKCWAchievement::OnAchievementStored(UserAchievementStored_t* payload) {
    if (payload->gameId != gameId) return;
    char name[k_cchAchievementNameMax];
    std::memcpy(name, payload->achievementName, sizeof name);
    name[sizeof name - 1] = '\0';
    const bool aboutHead = state == WaitingForStore && !queue.empty() &&
                           std::strcmp(AchievementTable[queue.front().index].apiName, name) == 0;
    if (payload->maxProgress == 0) {
        AchievementDebugText("Achievement '%.100s' unlocked!\n", name);
        // Only the unlock of the achievement being stored ends its request; a
        // repeated or stray notice must not take an unserved request with it.
        if (!aboutHead) return;
        queue.pop_front();
        state = Ready;
        return;
    }
    AchievementDebugText("Achievement '%.60s' progress callback, (%u,%u)\n", name, payload->curProgress,
                         payload->maxProgress);
    // A progress notice unlocks nothing. When it is about the achievement
    // being stored, that achievement is not stored yet: clear its row and serve
    // the same request again, so it is set and stored once more. A notice about
    // another achievement leaves the wait for the head's own notice as it is.
    if (!aboutHead) return;
    AchievementTable[queue.front().index].achieved = 0;
    state = Ready;
}

void AchievementRequest(int32_t number, uint32_t value) {
    const uint32_t owner = SaveBlockOwnerId(OnlineSaveBlockView());
    if (owner == 0 || owner != SteamAccountId) return;
    VKCWAchievement::GetInstance()->PushRequest(number - 1, value);
}
