#pragma once
// The game's connection to the online services: start-up, the account id of
// the signed-in user, the server and overlay notices and the per-frame
// callback pump.
//
// RunFrame also runs the pause machine (SteamPause.h): a lost connection or a
// change of the controller set holds the game behind a still frame.
//
// Public for other subsystems: everything in this header.
#include <cstdint>

#include "platform/steam/OnlineSaveBlock.h"
#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamPause.h"

// SteamAccountId, the signed-in user's id that SteamStartup stores, lives with the
// save block's owner word (OnlineSaveBlock.h).

class TavikSteamClient {
public:
    enum State : int32_t { Online = 0, Offline = 1, ConnectionLost = 2, ControllerChanged = 4 };

    static TavikSteamClient* GetInstance();
    // Destroys the client (static clean-up does the same at exit).
    static void DestroyInstance();

    // Once per frame after the game's mode step: delivers the notices and call
    // results (the handlers below run inside it), then one frame of the pause
    // machine.
    void RunFrame();
    // True while the pause machine holds the game (the pause pictures are loaded
    // and the state is ConnectionLost or ControllerChanged): the game frame then
    // skips its mode step.
    static bool HoldsGame();

    void OnServersConnected(SteamServersConnected_t* notice);
    void OnServersDisconnected(SteamServersDisconnected_t* notice);
    void OnServerConnectFailure(SteamServerConnectFailure_t* notice);
    void OnOverlayActivated(GameOverlayActivated_t* notice);

    CCallback<TavikSteamClient, SteamServersConnected_t> serversConnected;
    CCallback<TavikSteamClient, SteamServersDisconnected_t> serversDisconnected;
    CCallback<TavikSteamClient, SteamServerConnectFailure_t> serverConnectFailure;
    CCallback<TavikSteamClient, GameOverlayActivated_t> overlayActivated;
    int32_t state = Online;
    int32_t counter = 0;
    int32_t choice = 1;
    int32_t offline = 0;
    int32_t connectionLost = 0;
    int32_t controllerChanged = 0;
    // 1 while the sound is paused by a held pause frame and not yet resumed.
    int32_t soundHeld = 0;

private:
    TavikSteamClient();
};

// Start-up step of the application: false when the service cannot be started
// (the application then shows its "ERROR" box); else overlay notices at the bottom right, the
// account id stored, and Online or Offline by the logged-on state.
bool SteamStartup(TavikSteamClient* client);
// True whenever the client is not Online.
bool SteamPauseActive();
