#pragma once
// The online-services interface the game calls, served by an offline local
// stand-in: start-up always succeeds, a local user (id and name) is always
// logged on, and notices and call results queued by the local services are
// delivered on the main thread inside SteamAPI_RunCallbacks. There is no
// overlay and no friends list. Achievement and leaderboard storage is added
// by the services that keep it; they post their results through
// SteamLocal_PostCallback / SteamLocal_PostCallResult.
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
    // The local user's name for the local user's id; "" for anyone else.
    const char* GetFriendPersonaName(CSteamID id) const;
    // No overlay: nothing opens.
    void ActivateGameOverlay(const char*) {}
    void ActivateGameOverlayToUser(const char*, CSteamID) {}
};

ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamFriends* SteamFriends();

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
