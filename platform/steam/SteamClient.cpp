#include "platform/steam/SteamClient.h"

#include <cstdio>
#include <memory>

#include "platform/steam/Leaderboards.h"


namespace {

// Overlay notices at the bottom right.
constexpr int kSteamClientNoticePosition = 3;

std::unique_ptr<TavikSteamClient>& SteamClientSlot() {
    static std::unique_ptr<TavikSteamClient> client;
    return client;
}

} // namespace

TavikSteamClient::TavikSteamClient()
    : serversConnected(this, &TavikSteamClient::OnServersConnected),
      serversDisconnected(this, &TavikSteamClient::OnServersDisconnected),
      serverConnectFailure(this, &TavikSteamClient::OnServerConnectFailure),
      overlayActivated(this, &TavikSteamClient::OnOverlayActivated) {}

TavikSteamClient* TavikSteamClient::GetInstance() {
    std::unique_ptr<TavikSteamClient>& slot = SteamClientSlot();
    if (!slot) slot.reset(new TavikSteamClient());
    return slot.get();
}

void TavikSteamClient::DestroyInstance() {
    SteamClientSlot().reset();
}

void TavikSteamClient::RunFrame() {
    SteamAPI_RunCallbacks();
    SteamPauseRunFrame(*this);
}

bool TavikSteamClient::HoldsGame() {
    return SteamPauseHoldsGame(*GetInstance());
}

void TavikSteamClient::OnServersConnected(SteamServersConnected_t*) {
    ISteamUser* user = SteamUser();
    if (!user || !user->BLoggedOn()) {
        std::fprintf(stderr, "Got SteamServersConnected_t, but not logged on?\n");
        return;
    }
    offline = 0;
    connectionLost = 0;
    state = Online;
    // A pause ended here gives the game its sound back.
    SteamPauseReleaseSound(*this);
    VKCLB::GetInstance()->FindNextBoard();
}

void TavikSteamClient::OnServersDisconnected(SteamServersDisconnected_t*) {
    offline = 1;
    connectionLost = 1;
    std::fprintf(stderr, "Got SteamServersDisconnected_t\n");
}

void TavikSteamClient::OnServerConnectFailure(SteamServerConnectFailure_t*) {
    offline = 1;
    connectionLost = 1;
}

void TavikSteamClient::OnOverlayActivated(GameOverlayActivated_t* notice) {
    std::fprintf(stderr, notice->active ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
}

bool SteamStartup(TavikSteamClient* client) {
    if (!SteamAPI_Init()) {
        return false;
    }
    SteamUtils()->SetOverlayNotificationPosition(kSteamClientNoticePosition);
    SteamAccountId = SteamUser()->GetSteamID().GetAccountID();
    if (client) {
        const bool loggedOn = SteamUser()->BLoggedOn();
        client->state = loggedOn ? TavikSteamClient::Online : TavikSteamClient::Offline;
        client->offline = loggedOn ? 0 : 1;
    }
    return true;
}

bool SteamPauseActive() {
    return TavikSteamClient::GetInstance()->state != TavikSteamClient::Online;
}
