#include "platform/steam/SteamApi.h"

#include "platform/steam/SteamLocalStore.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kSteamLocalAppId = 1;
// Individual account in the public universe: the upper half of a user id.
constexpr uint64_t kSteamLocalIdHigh = 0x0110000100000000ull;
// Downloads kept readable; older ones are forgotten.
constexpr size_t kSteamLocalDownloadsKept = 32;
// The achievements this game defines on the service.
constexpr int kSteamLocalAchievementCount = 15;

static_assert(sizeof(UserStatsReceived_t) == 24);
static_assert(sizeof(UserAchievementStored_t) == 152);
static_assert(sizeof(LeaderboardFindResult_t) == 16);
static_assert(sizeof(LeaderboardScoresDownloaded_t) == 24);
static_assert(sizeof(LeaderboardScoreUploaded_t) == 32);

struct SteamLocalDownload {
    SteamLeaderboardEntries_t handle = 0;
    std::vector<SteamLocalStore::Entry> entries;
};

struct SteamLocalDelivery {
    bool isResult = false;
    int id = 0;
    SteamAPICall_t call = k_uAPICallInvalid;
    bool ioFailure = false;
    std::vector<uint8_t> payload;
};

struct SteamLocalState {
    std::mutex queueMutex;
    std::deque<SteamLocalDelivery> queue;
    std::vector<std::pair<SteamCallbackBase*, int>> callbacks;
    std::vector<std::pair<SteamCallbackBase*, SteamAPICall_t>> results;
    std::atomic<uint64_t> nextCall{1};
    bool initialised = false;
    std::string userName;
    uint64_t steamId = 0;
    ISteamUser user;
    ISteamUtils utils;
    ISteamFriends friends;
    ISteamUserStats userStats;
    std::unique_ptr<SteamLocalStore> store;
    // Achievements set since the last successful StoreStats, in order.
    std::vector<std::string> setSinceStore;
    bool storeFailureReported = false;
    std::deque<SteamLocalDownload> downloads;
    uint64_t nextDownload = 1;
    // Text returned by the name calls; valid until the next such call.
    std::string nameAnswer;
};

// Never destroyed: receivers owned by static singletons unregister during
// static clean-up, after any ordinary static object could already be gone.
SteamLocalState& SteamLocal() {
    static SteamLocalState* state = new SteamLocalState();
    return *state;
}

std::string SteamLocalUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return "Player";
}

void SteamLocalEnsureUser(SteamLocalState& s) {
    if (!s.userName.empty()) return;
    s.userName = SteamLocalUserName();
    s.steamId = kSteamLocalIdHigh | SteamLocal_AccountIdFor(s.userName);
}

bool SteamLocalStillRegistered(const SteamLocalState& s, SteamCallbackBase* callback, int id) {
    return std::find(s.callbacks.begin(), s.callbacks.end(), std::make_pair(callback, id)) != s.callbacks.end();
}

void SteamLocalDeliver(SteamLocalState& s, const SteamLocalDelivery& d) {
    if (d.isResult) {
        auto it = std::find_if(s.results.begin(), s.results.end(), [&](const auto& entry) {
            return entry.second == d.call && entry.first->callbackId == d.id;
        });
        if (it == s.results.end()) return;
        SteamCallbackBase* receiver = it->first;
        s.results.erase(it);  // a call result runs once
        if (receiver->payloadSize != d.payload.size()) {
            std::fprintf(stderr, "Steam call result %d: payload of %zu bytes, expected %zu; dropped\n", d.id,
                         d.payload.size(), receiver->payloadSize);
            return;
        }
        receiver->RunResult(d.payload.data(), d.ioFailure, d.call);
        return;
    }
    // Handlers may register or unregister receivers: walk a snapshot and check each still counts.
    std::vector<SteamCallbackBase*> receivers;
    for (const auto& entry : s.callbacks)
        if (entry.second == d.id) receivers.push_back(entry.first);
    for (SteamCallbackBase* receiver : receivers) {
        if (!SteamLocalStillRegistered(s, receiver, d.id)) continue;
        if (receiver->payloadSize != d.payload.size()) {
            std::fprintf(stderr, "Steam notice %d: payload of %zu bytes, expected %zu; dropped\n", d.id,
                         d.payload.size(), receiver->payloadSize);
            continue;
        }
        receiver->Run(d.payload.data());
    }
}

uint64_t SteamLocalGameId() {
    return SteamUtils()->GetAppID() & 0xFFFFFFu;
}

template <class Payload>
void SteamLocalNotice(const Payload& payload) {
    SteamLocal_PostCallback(Payload::k_iCallback, &payload, sizeof payload);
}

template <class Payload>
SteamAPICall_t SteamLocalResult(const Payload& payload) {
    const SteamAPICall_t call = SteamLocal_NewCall();
    SteamLocal_PostCallResult(call, Payload::k_iCallback, &payload, sizeof payload, false);
    return call;
}

void SteamLocalQueue(SteamLocalDelivery delivery) {
    SteamLocalState& s = SteamLocal();
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.queue.push_back(std::move(delivery));
}

} // namespace

uint32_t SteamLocal_AccountIdFor(const std::string& userName) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : userName) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash ? hash : 1u;
}

bool SteamAPI_Init() {
    SteamLocalState& s = SteamLocal();
    SteamLocalEnsureUser(s);
    s.initialised = true;
    return true;
}

void SteamAPI_RunCallbacks() {
    SteamLocalState& s = SteamLocal();
    if (!s.initialised) return;
    std::deque<SteamLocalDelivery> pending;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        pending.swap(s.queue);
    }
    for (const SteamLocalDelivery& delivery : pending) SteamLocalDeliver(s, delivery);
}

void SteamAPI_Shutdown() {
    SteamLocalState& s = SteamLocal();
    s.initialised = false;
    s.store.reset();
    s.setSinceStore.clear();
    s.storeFailureReported = false;
    s.downloads.clear();
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.queue.clear();
}

void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int id) {
    if (!callback) return;
    SteamLocalState& s = SteamLocal();
    callback->callbackId = id;
    if (!SteamLocalStillRegistered(s, callback, id)) s.callbacks.emplace_back(callback, id);
}

void SteamAPI_UnregisterCallback(SteamCallbackBase* callback) {
    SteamLocalState& s = SteamLocal();
    std::erase_if(s.callbacks, [&](const auto& entry) { return entry.first == callback; });
}

void SteamAPI_RegisterCallResult(SteamCallbackBase* callback, SteamAPICall_t call) {
    if (!callback || call == k_uAPICallInvalid) return;
    SteamLocal().results.emplace_back(callback, call);
}

void SteamAPI_UnregisterCallResult(SteamCallbackBase* callback, SteamAPICall_t call) {
    SteamLocalState& s = SteamLocal();
    std::erase_if(s.results, [&](const auto& entry) { return entry.first == callback && entry.second == call; });
}

SteamAPICall_t SteamLocal_NewCall() {
    return SteamLocal().nextCall.fetch_add(1);
}

void SteamLocal_PostCallback(int id, const void* payload, size_t size) {
    SteamLocalDelivery d;
    d.id = id;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    d.payload.assign(bytes, bytes + size);
    SteamLocalQueue(std::move(d));
}

void SteamLocal_PostCallResult(SteamAPICall_t call, int id, const void* payload, size_t size, bool ioFailure) {
    SteamLocalDelivery d;
    d.isResult = true;
    d.id = id;
    d.call = call;
    d.ioFailure = ioFailure;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    d.payload.assign(bytes, bytes + size);
    SteamLocalQueue(std::move(d));
}

CSteamID ISteamUser::GetSteamID() const {
    SteamLocalState& s = SteamLocal();
    SteamLocalEnsureUser(s);
    return CSteamID(s.steamId);
}

uint32_t ISteamUtils::GetAppID() const {
    return kSteamLocalAppId;
}

const char* ISteamFriends::GetPersonaName() const {
    SteamLocalState& s = SteamLocal();
    SteamLocalEnsureUser(s);
    return s.userName.c_str();
}

const char* ISteamFriends::GetFriendPersonaName(CSteamID id) const {
    SteamLocalState& s = SteamLocal();
    SteamLocalEnsureUser(s);
    if (id.ConvertToUint64() == s.steamId) return s.userName.c_str();
    s.nameAnswer = SteamLocal_Store()->UserName(id.ConvertToUint64()).value_or("");
    return s.nameAnswer.c_str();
}

ISteamUser* SteamUser() {
    return &SteamLocal().user;
}

ISteamUtils* SteamUtils() {
    return &SteamLocal().utils;
}

ISteamFriends* SteamFriends() {
    return &SteamLocal().friends;
}

ISteamUserStats* SteamUserStats() {
    return &SteamLocal().userStats;
}

SteamLocalStore* SteamLocal_Store() {
    SteamLocalState& s = SteamLocal();
    if (!s.store) {
        SteamLocalEnsureUser(s);
        s.store = SteamLocalStore::Open(SteamLocalStore::UserDataFolder());
        for (int i = 1; i <= kSteamLocalAchievementCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "achievement%02d", i);
            s.store->DefineAchievement(name);
        }
        s.store->RecordUser(s.steamId, s.userName);
    }
    return s.store.get();
}

// Statistics and achievements ------------------------------------------------

bool ISteamUserStats::RequestCurrentStats() {
    SteamLocalState& s = SteamLocal();
    UserStatsReceived_t notice{};
    notice.gameId = SteamLocalGameId();
    notice.result = SteamLocal_Store()->Usable() ? k_EResultOK : k_EResultFail;
    notice.steamIdUser = CSteamID(s.steamId);
    SteamLocalNotice(notice);
    return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved) {
    if (!name || !achieved) return false;
    SteamLocalState& s = SteamLocal();
    const std::optional<bool> unlocked = SteamLocal_Store()->AchievementUnlocked(s.steamId, name);
    if (!unlocked) return false;
    *achieved = *unlocked || std::find(s.setSinceStore.begin(), s.setSinceStore.end(), name) != s.setSinceStore.end();
    return true;
}

bool ISteamUserStats::SetAchievement(const char* name) {
    if (!name) return false;
    SteamLocalState& s = SteamLocal();
    if (!SteamLocal_Store()->AchievementDefined(name)) return false;
    if (std::find(s.setSinceStore.begin(), s.setSinceStore.end(), name) == s.setSinceStore.end())
        s.setSinceStore.emplace_back(name);
    return true;
}

bool ISteamUserStats::StoreStats() {
    SteamLocalState& s = SteamLocal();
    if (!s.setSinceStore.empty() && !SteamLocal_Store()->UnlockAchievements(s.steamId, s.setSinceStore)) {
        if (!s.storeFailureReported)
            std::fprintf(stderr, "Online data: achievements could not be written; trying again\n");
        s.storeFailureReported = true;
        return false;
    }
    s.storeFailureReported = false;
    const uint64_t gameId = SteamLocalGameId();
    UserStatsStored_t stored{};
    stored.gameId = gameId;
    stored.result = k_EResultOK;
    SteamLocalNotice(stored);
    for (const std::string& name : s.setSinceStore) {
        UserAchievementStored_t notice{};
        notice.gameId = gameId;
        std::snprintf(notice.achievementName, sizeof notice.achievementName, "%s", name.c_str());
        SteamLocalNotice(notice);
    }
    s.setSinceStore.clear();
    return true;
}

bool ISteamUserStats::IndicateAchievementProgress(const char* name, uint32_t curProgress, uint32_t maxProgress) {
    if (!name || maxProgress == 0 || !SteamLocal_Store()->AchievementDefined(name)) return false;
    UserAchievementStored_t notice{};
    notice.gameId = SteamLocalGameId();
    std::snprintf(notice.achievementName, sizeof notice.achievementName, "%s", name);
    notice.curProgress = curProgress;
    notice.maxProgress = maxProgress;
    SteamLocalNotice(notice);
    return true;
}

// Leaderboards ---------------------------------------------------------------

SteamAPICall_t ISteamUserStats::FindOrCreateLeaderboard(const char* name, int sortMethod, int displayType) {
    if (!name || !*name || sortMethod < k_LeaderboardSortAscending || sortMethod > k_LeaderboardSortDescending ||
        displayType < k_LeaderboardDisplayNumeric || displayType > k_LeaderboardDisplayTimeMilliSeconds)
        return k_uAPICallInvalid;
    LeaderboardFindResult_t result{};
    result.board = SteamLocal_Store()->FindOrCreateBoard(name, sortMethod, displayType);
    result.found = result.board != 0 ? 1 : 0;
    return SteamLocalResult(result);
}

const char* ISteamUserStats::GetLeaderboardName(SteamLeaderboard_t board) {
    SteamLocalState& s = SteamLocal();
    const std::optional<SteamLocalStore::Board> found = SteamLocal_Store()->BoardByHandle(board);
    s.nameAnswer = found ? found->name : "";
    return s.nameAnswer.c_str();
}

int ISteamUserStats::GetLeaderboardEntryCount(SteamLeaderboard_t board) {
    return SteamLocal_Store()->EntryCount(board);
}

int ISteamUserStats::GetLeaderboardSortMethod(SteamLeaderboard_t board) {
    const std::optional<SteamLocalStore::Board> found = SteamLocal_Store()->BoardByHandle(board);
    return found ? found->sortMethod : 0;
}

int ISteamUserStats::GetLeaderboardDisplayType(SteamLeaderboard_t board) {
    const std::optional<SteamLocalStore::Board> found = SteamLocal_Store()->BoardByHandle(board);
    return found ? found->displayType : 0;
}

SteamAPICall_t ISteamUserStats::UploadLeaderboardScore(SteamLeaderboard_t board, int method, int32_t score,
                                                       const int32_t* details, int detailCount) {
    SteamLocalState& s = SteamLocal();
    SteamLocalStore* store = SteamLocal_Store();
    if (!store->BoardByHandle(board) ||
        (method != k_LeaderboardUploadKeepBest && method != k_LeaderboardUploadForceUpdate))
        return k_uAPICallInvalid;
    const SteamLocalStore::UploadOutcome outcome = store->UploadScore(board, s.steamId, method, score, details, detailCount);
    LeaderboardScoreUploaded_t result{};
    result.success = outcome.ok ? 1 : 0;
    result.board = board;
    result.score = score;
    result.scoreChanged = outcome.changed ? 1 : 0;
    result.globalRankNew = outcome.newRank;
    result.globalRankPrevious = outcome.previousRank;
    return SteamLocalResult(result);
}

SteamAPICall_t ISteamUserStats::DownloadLeaderboardEntries(SteamLeaderboard_t board, int requestType, int first,
                                                           int last) {
    SteamLocalState& s = SteamLocal();
    SteamLocalStore* store = SteamLocal_Store();
    if (!store->BoardByHandle(board)) return k_uAPICallInvalid;
    SteamLocalDownload download;
    switch (requestType) {
    case k_LeaderboardRequestGlobal:
        download.entries = store->EntriesByRank(board, first, last);
        break;
    case k_LeaderboardRequestGlobalAroundUser:
        if (const std::optional<SteamLocalStore::Entry> own = store->EntryOfUser(board, s.steamId)) {
            const int64_t from = std::max<int64_t>(1, int64_t{own->globalRank} + first);
            const int64_t to = std::min<int64_t>(INT32_MAX, int64_t{own->globalRank} + last);
            if (from <= to)
                download.entries = store->EntriesByRank(board, static_cast<int32_t>(from), static_cast<int32_t>(to));
        }
        break;
    case k_LeaderboardRequestFriends:
        if (const std::optional<SteamLocalStore::Entry> own = store->EntryOfUser(board, s.steamId))
            download.entries.push_back(*own);
        break;
    default:
        return k_uAPICallInvalid;
    }
    download.handle = s.nextDownload++;
    LeaderboardScoresDownloaded_t result{};
    result.board = board;
    result.entries = download.handle;
    result.entryCount = static_cast<int32_t>(download.entries.size());
    s.downloads.push_back(std::move(download));
    while (s.downloads.size() > kSteamLocalDownloadsKept) s.downloads.pop_front();
    return SteamLocalResult(result);
}

bool ISteamUserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                                    LeaderboardEntry_t* entry, int32_t* details, int detailsMax) {
    SteamLocalState& s = SteamLocal();
    auto it = std::find_if(s.downloads.begin(), s.downloads.end(),
                           [&](const SteamLocalDownload& d) { return d.handle == entries; });
    if (it == s.downloads.end() || index < 0 || static_cast<size_t>(index) >= it->entries.size() || !entry)
        return false;
    const SteamLocalStore::Entry& found = it->entries[static_cast<size_t>(index)];
    *entry = LeaderboardEntry_t{};
    entry->steamIdUser = CSteamID(found.user);
    entry->globalRank = found.globalRank;
    entry->score = found.score;
    entry->detailCount = found.detailCount;
    if (details)
        for (int i = 0; i < detailsMax && i < found.detailCount; ++i) details[i] = found.details[i];
    return true;
}
