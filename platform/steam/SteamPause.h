#pragma once
// The pause machine of the online client (TavikSteamClient, SteamClient.h).
//
// A change of the controller set, or a lost connection to the online services,
// freezes the game behind a still copy of the last frame:
//   ConnectionLost     the notice that the connection was lost; confirm goes on
//                      offline;
//   ControllerChanged  the question whether to continue (upper answer) or to
//                      hand over to the launcher (lower answer), which restarts
//                      the game; the game then quits.
// The game is held only while the pause pictures are loaded (PauseScreenReady
// of the game's pause menu, src/misc/Misc.h); until then the state waits
// and the game runs on. The overlay never pauses the game.
//
// TavikSteamClient::RunFrame runs SteamPauseRunFrame after the notices are
// delivered; TavikSteamClient::HoldsGame answers the game frame.
//
// Public for other subsystems: SteamPauseBegin and the launcher hand-over
// (SteamPauseStartLauncher); the hooks are for tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TavikSteamClient;

// Enters ConnectionLost now (the front end and the game runtime use it).
void SteamPauseBegin();

// State change to `state`: nothing when the client is already in it; else the
// new state, and for the two pause states the still frame is taken and the
// frame counter restarts; ControllerChanged also highlights the continue answer.
void SteamPauseChangeState(TavikSteamClient& client, int32_t state);

// One frame of the machine (after the notices of this frame).
void SteamPauseRunFrame(TavikSteamClient& client);

// True when the pause pictures are loaded and the client is in a pause state.
bool SteamPauseHoldsGame(const TavikSteamClient& client);

// Undoes the sound pause of the pause states when the machine holds it and no
// controller question is pending: the servers-connected notice calls it when it
// ends a pause.
void SteamPauseReleaseSound(TavikSteamClient& client);

// ---- launcher hand-over ----------------------------------------------------------------------
// Starts a program: `path` is absolute, argv[0] is the program's own name. True
// when the program was started. The default runs it directly (no shell).
using SteamPauseSpawner = std::function<bool(const std::string& path, const std::vector<std::string>& argv)>;

// The launcher of the game whose executable is `gameExecutable`: "Launcher" in
// the same folder when it is a regular executable file, else "".
std::string SteamPauseLauncherPath(const std::string& gameExecutable);

// Starts the launcher beside `gameExecutable` with the single argument "-r"
// through `spawn`. False (with one diagnostic) when there is no launcher or it
// could not be started.
bool SteamPauseStartLauncher(const std::string& gameExecutable, const SteamPauseSpawner& spawn);

// posix_spawn of `path` with `argv` and the current environment; the child is
// not waited for (the game quits right after).
bool SteamPauseSpawnProcess(const std::string& path, const std::vector<std::string>& argv);

// The running executable's own path ("" when it cannot be read).
std::string SteamPauseOwnExecutable();

// ---- services the machine calls ---------------------------------------------------------------
// Defaults: the game's sound pause and resume, vibration stop, pad refresh and
// system sound effects, the input manager's device-change poll, the still frame
// and the pause menu's message boxes (PauseScreenDrawNotice / PauseScreenDrawChoice), the launcher next to the running
// executable; the quit message of the main loop is the app spine's, which fills
// `quit` at start-up. Tests put their own in.
struct SteamPauseHookSet {
    std::function<void()> soundPause;
    std::function<void()> soundResume;
    std::function<void()> vibrationStop;
    std::function<void()> padUpdate;
    std::function<void(int id)> soundEffect;
    std::function<int32_t()> pollDeviceChange;
    std::function<void()> stillFrameGrab;
    std::function<void(int alpha)> stillFrameDraw;
    std::function<void()> drawNotice;
    std::function<void(int picture, int choice)> drawChoice;
    std::function<std::string()> ownExecutable;
    SteamPauseSpawner spawn;
    std::function<void()> quit;
};
SteamPauseHookSet SteamPauseDefaultHooks();
extern SteamPauseHookSet SteamPauseHooks;

// Sound effects of the machine.
constexpr int kSteamPauseSeMove = 0x8000;
constexpr int kSteamPauseSeConfirm = 0x8001;
constexpr int kSteamPauseSeResume = 0x8009;
// Menu bits (of the game's per-port menu words).
constexpr uint32_t kSteamPauseMenuCancel = 0x02;
constexpr uint32_t kSteamPauseMenuConfirm = 0x04;
constexpr uint32_t kSteamPauseMenuUp = 0x10;
constexpr uint32_t kSteamPauseMenuDown = 0x20;
