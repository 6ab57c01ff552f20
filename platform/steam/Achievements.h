#pragma once
// The game's fifteen achievements. Game code asks for an achievement by
// number; the request is queued and a per-frame step serves the queue one
// request at a time, so that at most one achievement is being set and stored
// at any moment. Requests count only when the loaded save belongs to the
// signed-in user.
//
// Public for other subsystems: AchievementRequest, VKCWAchievement::GetInstance,
// VKCWAchievement::PushRequest, VKCWAchievement::RunFrame.
#include <cstdint>
#include <deque>

#include "platform/steam/SteamApi.h"

inline constexpr int kAchievementCount = 15;

struct AchievementEntry {
    const char* apiName;  // "achievement01" .. "achievement15"
    uint8_t achieved;     // 1 once reported achieved or set by the game
};
extern AchievementEntry AchievementTable[kAchievementCount];

struct AchievementRequestRecord {
    uint32_t value;  // passed by the caller; nothing reads it
    uint32_t index;  // row of the achievement table, 0 to 14
};

class VKCWAchievement {
public:
    enum State : uint32_t {
        StatsNotRequested = 0,
        StatsRequested = 1,
        StatsReceived = 2,
        Ready = 3,
        WaitingForStore = 4,
        DropHead = 5,
    };

    static VKCWAchievement* GetInstance();
    // Destroys the singleton (static clean-up does the same at exit).
    static void DestroyInstance();
    ~VKCWAchievement();

    // Queues a request for row `index` (0 to 14) with no owner test; an index
    // outside the table is refused with a diagnostic.
    void PushRequest(int32_t index, uint32_t value);
    // The per-frame step, before the client pumps the callbacks.
    void RunFrame();

    void OnUserStatsReceived(UserStatsReceived_t* payload);
    void OnAchievementStored(UserAchievementStored_t* payload);

    CCallback<VKCWAchievement, UserStatsReceived_t> statsReceived;
    CCallback<VKCWAchievement, UserAchievementStored_t> achievementStored;
    std::deque<AchievementRequestRecord> queue;
    uint32_t state = StatsNotRequested;
    uint64_t gameId = 0;
    uint8_t storePending = 0;

private:
    VKCWAchievement();
    void ProcessRequest();
};

// Achievement `number` (1 to 15) when the save block's owner is the signed-in
// user; otherwise nothing.
void AchievementRequest(int32_t number, uint32_t value);
