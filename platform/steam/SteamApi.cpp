#include "platform/steam/SteamApi.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kSteamLocalAppId = 1;
// Individual account in the public universe: the upper half of a user id.
constexpr uint64_t kSteamLocalIdHigh = 0x0110000100000000ull;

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
    return id.ConvertToUint64() == s.steamId ? s.userName.c_str() : "";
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
