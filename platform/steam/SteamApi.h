#pragma once
// The online-services interface the game calls, served by an offline local
// stand-in: start-up always succeeds, a local user (id and name) is always
// logged on, and notices and call results queued by the local services are
// delivered on the main thread inside SteamAPI_RunCallbacks, never inside the
// call that asked for them. Achievements and leaderboards (entries with a
// score and two detail values) are kept in SQLite in the user data folder
// (SteamLocalStore.h); there is no overlay and no friends list: a friends
// download holds the local user's own entry.
//
// Public for other subsystems: everything in this header.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

using SteamAPICall_t = uint64_t;
inline constexpr SteamAPICall_t k_uAPICallInvalid = 0;

// Notice and call-result ids the game relies on.
inline constexpr int k_iSteamServersConnected = 101;
inline constexpr int k_iSteamServerConnectFailure = 102;
inline constexpr int k_iSteamServersDisconnected = 103;
inline constexpr int k_iGameOverlayActivated = 331;
inline constexpr int k_iUserStatsReceived = 1101;
inline constexpr int k_iUserStatsStored = 1102;
inline constexpr int k_iUserAchievementStored = 1103;
inline constexpr int k_iLeaderboardFindResult = 1104;
inline constexpr int k_iLeaderboardScoresDownloaded = 1105;
inline constexpr int k_iLeaderboardScoreUploaded = 1106;

// Result codes carried by the statistics notices.
inline constexpr int32_t k_EResultOK = 1;
inline constexpr int32_t k_EResultFail = 2;

struct SteamServersConnected_t {
    static constexpr int k_iCallback = k_iSteamServersConnected;
    uint8_t unused;
};
struct SteamServerConnectFailure_t {
    static constexpr int k_iCallback = k_iSteamServerConnectFailure;
    int32_t result;
    bool stillRetrying;
};
struct SteamServersDisconnected_t {
    static constexpr int k_iCallback = k_iSteamServersDisconnected;
    int32_t result;
};
struct GameOverlayActivated_t {
    static constexpr int k_iCallback = k_iGameOverlayActivated;
    uint8_t active;
};

using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;

// Leaderboard sort methods, display types, upload methods and download requests.
inline constexpr int k_LeaderboardSortAscending = 1;
inline constexpr int k_LeaderboardSortDescending = 2;
inline constexpr int k_LeaderboardDisplayNumeric = 1;
inline constexpr int k_LeaderboardDisplayTimeSeconds = 2;
inline constexpr int k_LeaderboardDisplayTimeMilliSeconds = 3;
inline constexpr int k_LeaderboardUploadKeepBest = 1;
inline constexpr int k_LeaderboardUploadForceUpdate = 2;
inline constexpr int k_LeaderboardRequestGlobal = 0;
inline constexpr int k_LeaderboardRequestGlobalAroundUser = 1;
inline constexpr int k_LeaderboardRequestFriends = 2;

// Longest achievement name a stored notice carries, with its terminating zero.
inline constexpr size_t k_cchAchievementNameMax = 128;

// A registered receiver. Notices arrive through Run; call results through
// RunResult (with the I/O-failure flag and the call handle).
class SteamCallbackBase {
public:
    virtual ~SteamCallbackBase() = default;
    virtual void Run(const void* payload) = 0;
    virtual void RunResult(const void* payload, bool ioFailure, SteamAPICall_t call) = 0;
    int callbackId = 0;
    // Byte size of the payload this receiver reads; a delivery of another size is dropped.
    size_t payloadSize = 0;
};

bool SteamAPI_Init();
// Delivers every queued notice and call result to its registered receivers.
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
// A receiver of notice `id`; it runs until unregistered.
void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int id);
void SteamAPI_UnregisterCallback(SteamCallbackBase* callback);
// A receiver of the result of `call`; it runs once and is then dropped.
void SteamAPI_RegisterCallResult(SteamCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(SteamCallbackBase* callback, SteamAPICall_t call);

// Local services: a fresh call handle, and queuing of deliveries. Safe from any
// thread; delivery happens on the thread that runs SteamAPI_RunCallbacks.
SteamAPICall_t SteamLocal_NewCall();
void SteamLocal_PostCallback(int id, const void* payload, size_t size);
void SteamLocal_PostCallResult(SteamAPICall_t call, int id, const void* payload, size_t size, bool ioFailure);

class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(uint64_t id) : id_(id) {}
    uint64_t ConvertToUint64() const { return id_; }
    uint32_t GetAccountID() const { return static_cast<uint32_t>(id_ & 0xFFFFFFFFu); }
    bool operator==(const CSteamID& other) const { return id_ == other.id_; }
private:
    uint64_t id_ = 0;
};

// Notice: the current statistics and achievements of the user are readable.
struct UserStatsReceived_t {
    static constexpr int k_iCallback = k_iUserStatsReceived;
    uint64_t gameId;
    int32_t result;
    CSteamID steamIdUser;
};
// Notice: a StoreStats finished.
struct UserStatsStored_t {
    static constexpr int k_iCallback = k_iUserStatsStored;
    uint64_t gameId;
    int32_t result;
};
// Notice: an achievement was stored as unlocked (maxProgress 0) or its progress
// was shown (maxProgress not 0).
struct UserAchievementStored_t {
    static constexpr int k_iCallback = k_iUserAchievementStored;
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[k_cchAchievementNameMax];
    uint32_t curProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {
    static constexpr int k_iCallback = k_iLeaderboardFindResult;
    SteamLeaderboard_t board;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int k_iCallback = k_iLeaderboardScoresDownloaded;
    SteamLeaderboard_t board;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {
    static constexpr int k_iCallback = k_iLeaderboardScoreUploaded;
    uint8_t success;
    SteamLeaderboard_t board;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};
// One downloaded entry (its detail values are read beside it).
struct LeaderboardEntry_t {
    CSteamID steamIdUser;
    int32_t globalRank;
    int32_t score;
    int32_t detailCount;
    uint64_t ugc;
};

class ISteamUser {
public:
    // The local user is always logged on.
    bool BLoggedOn() const { return true; }
    CSteamID GetSteamID() const;
};

class ISteamUtils {
public:
    // No overlay: the position is kept and otherwise ignored.
    void SetOverlayNotificationPosition(int position) { overlayPosition = position; }
    uint32_t GetAppID() const;
    int overlayPosition = 0;
};

class ISteamFriends {
public:
    const char* GetPersonaName() const;
    // The name the local store keeps for the id (the local user's own name for
    // the local user); "" for an id it does not know.
    const char* GetFriendPersonaName(CSteamID id) const;
    // No overlay: nothing opens.
    void ActivateGameOverlay(const char*) {}
    void ActivateGameOverlayToUser(const char*, CSteamID) {}
};

// Statistics, achievements and leaderboards of the local user, answered from
// the local store. Requests that produce a notice or call result queue it for
// the next SteamAPI_RunCallbacks.
class ISteamUserStats {
public:
    // Queues UserStatsReceived_t. True when queued.
    bool RequestCurrentStats();
    // False for a name this game does not define (or a store read failure).
    bool GetAchievement(const char* name, bool* achieved);
    // Marks the achievement for the next StoreStats; false for an unknown name.
    bool SetAchievement(const char* name);
    // Writes every achievement set since the last store in one transaction and
    // queues UserStatsStored_t and one UserAchievementStored_t per achievement
    // set. False (the set ones wait for the next call) when the write failed.
    bool StoreStats();
    // Queues a progress notice (UserAchievementStored_t with maxProgress not 0);
    // it unlocks nothing.
    bool IndicateAchievementProgress(const char* name, uint32_t curProgress, uint32_t maxProgress);

    // Call result LeaderboardFindResult_t; 0 for a null or empty name, or a
    // sort method or display type out of range.
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int sortMethod, int displayType);
    // "" for a handle that names no board.
    const char* GetLeaderboardName(SteamLeaderboard_t board);
    int GetLeaderboardEntryCount(SteamLeaderboard_t board);
    int GetLeaderboardSortMethod(SteamLeaderboard_t board);
    int GetLeaderboardDisplayType(SteamLeaderboard_t board);
    // Call result LeaderboardScoreUploaded_t; 0 for an unknown board or method.
    // The first two detail values are kept.
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, int method, int32_t score, const int32_t* details,
                                          int detailCount);
    // Call result LeaderboardScoresDownloaded_t; 0 for an unknown board or
    // request type. Global: ranks first..last. Around the user: the user's
    // rank + first .. rank + last (nothing when the user has no entry).
    // Friends: the local user's own entry (the range is not used).
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, int requestType, int first, int last);
    // Entry `index` of a download with up to detailsMax of its detail values.
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                                       int32_t* details, int detailsMax);
};

ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamFriends* SteamFriends();
ISteamUserStats* SteamUserStats();

class SteamLocalStore;
// The store behind the local services (opened on first use; closed by
// SteamAPI_Shutdown). Never null.
SteamLocalStore* SteamLocal_Store();

// The local user's 32-bit account id: stable for a given user name, never 0.
uint32_t SteamLocal_AccountIdFor(const std::string& userName);

// Binds a notice to a member function of an object.
template <class Owner, class Payload>
class CCallback : public SteamCallbackBase {
public:
    using Handler = void (Owner::*)(Payload*);
    static_assert(std::is_trivially_copyable_v<Payload>);
    CCallback(Owner* owner, Handler handler) : owner_(owner), handler_(handler) {
        payloadSize = sizeof(Payload);
        SteamAPI_RegisterCallback(this, Payload::k_iCallback);
    }
    ~CCallback() override { SteamAPI_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    void Run(const void* payload) override {
        Payload copy;
        std::memcpy(&copy, payload, sizeof(Payload));
        (owner_->*handler_)(&copy);
    }
    void RunResult(const void* payload, bool, SteamAPICall_t) override { Run(payload); }
private:
    Owner* owner_;
    Handler handler_;
};

// Binds one call result to a member function of an object.
template <class Owner, class Payload>
class CCallResult : public SteamCallbackBase {
public:
    using Handler = void (Owner::*)(Payload*, bool ioFailure);
    static_assert(std::is_trivially_copyable_v<Payload>);
    CCallResult() {
        callbackId = Payload::k_iCallback;
        payloadSize = sizeof(Payload);
    }
    ~CCallResult() override { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;
    void Set(SteamAPICall_t call, Owner* owner, Handler handler) {
        Cancel();
        call_ = call;
        owner_ = owner;
        handler_ = handler;
        if (call_ != k_uAPICallInvalid) SteamAPI_RegisterCallResult(this, call_);
    }
    bool IsActive() const { return call_ != k_uAPICallInvalid; }
    void Cancel() {
        if (call_ != k_uAPICallInvalid) SteamAPI_UnregisterCallResult(this, call_);
        call_ = k_uAPICallInvalid;
    }
    void Run(const void*) override {}
    void RunResult(const void* payload, bool ioFailure, SteamAPICall_t call) override {
        if (call != call_) return;
        call_ = k_uAPICallInvalid;
        Payload copy;
        std::memcpy(&copy, payload, sizeof(Payload));
        (owner_->*handler_)(&copy, ioFailure);
    }
private:
    SteamAPICall_t call_ = k_uAPICallInvalid;
    Owner* owner_ = nullptr;
    Handler handler_ = nullptr;
};
