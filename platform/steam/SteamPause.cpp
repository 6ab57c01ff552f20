#include "platform/steam/SteamPause.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "graphics/kw/KwTargetTex.h"
#include "platform/input/Input.h"
#include "platform/steam/SteamClient.h"
#include "src/misc/Misc.h"
#include "src/main_gc/Game.h"
#include "src/sound/SeSlot.h"
#include "src/misc/GameGlobals.h"

extern char** environ;

namespace {

// Frames of a pause in which the buttons are not read.
constexpr int32_t kSteamPauseInputDelay = 30;
// The controller poll runs when the counter's old value is above this (every 62nd frame).
constexpr int32_t kSteamPausePollAfter = 60;
// Alpha of the still frame behind the pause pictures.
constexpr int kSteamPauseStillAlpha = 128;

template <class Hook, class... Args>
void SteamPauseCall(const Hook& hook, Args... args) {
    if (hook) hook(args...);
}

// Newly pressed menu buttons: port 1's word, plus the low byte of port 2's word
// when the menus listen to both pads.
uint32_t SteamPauseMenuBits() {
    uint32_t bits = MenuPressed[0];
    if (SinglePadPlay() == 0) bits |= MenuPressed[1] & 0xFFu;
    return bits;
}

void SteamPauseControllerPoll(TavikSteamClient& client) {
    const int32_t old = client.counter++;
    if (old <= kSteamPausePollAfter) return;
    client.counter = 0;
    if (SteamPauseHooks.pollDeviceChange && SteamPauseHooks.pollDeviceChange() != 0) client.controllerChanged = 1;
}

// What every held frame does before its picture: sound and vibration stopped, pad
// records refreshed (the game's own frame step that would do it is held), and the
// still frame at half alpha.
void SteamPauseHeldFrame(TavikSteamClient& client) {
    SteamPauseCall(SteamPauseHooks.soundPause);
    client.soundHeld = 1;
    SteamPauseCall(SteamPauseHooks.vibrationStop);
    SteamPauseCall(SteamPauseHooks.padUpdate);
    SteamPauseCall(SteamPauseHooks.stillFrameDraw, kSteamPauseStillAlpha);
}

void SteamPauseResumeSound(TavikSteamClient& client) {
    SteamPauseCall(SteamPauseHooks.soundResume);
    client.soundHeld = 0;
}

void SteamPauseConnectionLostFrame(TavikSteamClient& client) {
    SteamPauseHeldFrame(client);
    SteamPauseCall(SteamPauseHooks.drawNotice);
    if (client.counter < kSteamPauseInputDelay) {
        ++client.counter;
        return;
    }
    if (SteamPauseMenuBits() & kSteamPauseMenuConfirm) {
        client.connectionLost = 0;
        client.state = TavikSteamClient::Offline;
        // The game goes on offline: its sound comes back with it.
        SteamPauseResumeSound(client);
        SteamPauseCall(SteamPauseHooks.soundEffect, kSteamPauseSeResume);
    }
}

void SteamPauseHandOver() {
    SteamPauseCall(SteamPauseHooks.soundEffect, kSteamPauseSeConfirm);
    const std::string executable = SteamPauseHooks.ownExecutable ? SteamPauseHooks.ownExecutable() : std::string();
    // The game quits whether or not the launcher started.
    SteamPauseStartLauncher(executable, SteamPauseHooks.spawn);
    SteamPauseCall(SteamPauseHooks.quit);
}

void SteamPauseControllerChangedFrame(TavikSteamClient& client) {
    SteamPauseHeldFrame(client);
    SteamPauseCall(SteamPauseHooks.drawChoice, PauseChoiceControllerChange, static_cast<int>(client.choice));
    if (client.counter < kSteamPauseInputDelay) {
        ++client.counter;
        return;
    }
    const uint32_t bits = SteamPauseMenuBits();
    if (bits & kSteamPauseMenuUp) {
        SteamPauseCall(SteamPauseHooks.soundEffect, kSteamPauseSeMove);
        client.choice = 1;
    } else if (bits & kSteamPauseMenuDown) {
        SteamPauseCall(SteamPauseHooks.soundEffect, kSteamPauseSeMove);
        client.choice = 0;
    } else if (((bits & kSteamPauseMenuConfirm) && client.choice == 1) || (bits & kSteamPauseMenuCancel)) {
        SteamPauseResumeSound(client);
        SteamPauseCall(SteamPauseHooks.soundEffect, kSteamPauseSeResume);
        client.controllerChanged = 0;
        client.state = client.offline ? TavikSteamClient::Offline : TavikSteamClient::Online;
    } else if (bits & kSteamPauseMenuConfirm) {
        SteamPauseHandOver();
    }
}

} // namespace

SteamPauseHookSet SteamPauseDefaultHooks() {
    SteamPauseHookSet hooks;
    hooks.soundPause = [] { SoundPause(); };
    hooks.soundResume = [] { SoundResumeOnFocus(); };
    hooks.vibrationStop = [] { VibStopAll(); };
    hooks.padUpdate = [] { PadStateRefreshLite(); };
    hooks.soundEffect = [](int id) { SeRequest(id, nullptr, 0, 0); };
    hooks.pollDeviceChange = []() -> int32_t {
        InputSystem* input = InputSystem::GetInstance();
        return input && input->inputManager ? input->inputManager->PollDeviceChange() : 0;
    };
    hooks.stillFrameGrab = [] { kwCaptureScreen(); };
    hooks.stillFrameDraw = [](int alpha) { kwDrawFullScreenTexture(alpha); };
    hooks.drawNotice = [] { PauseScreenDrawNotice(); };
    hooks.drawChoice = [](int picture, int choice) { PauseScreenDrawChoice(picture, choice); };
    hooks.ownExecutable = SteamPauseOwnExecutable;
    hooks.spawn = SteamPauseSpawnProcess;
    // The quit message belongs to the main loop: the app spine fills `quit`
    // (AppConnectGame) when it starts.
    return hooks;
}

SteamPauseHookSet SteamPauseHooks = SteamPauseDefaultHooks();

void SteamPauseBegin() {
    SteamPauseChangeState(*TavikSteamClient::GetInstance(), TavikSteamClient::ConnectionLost);
}

void SteamPauseChangeState(TavikSteamClient& client, int32_t state) {
    if (client.state == state) return;
    client.state = state;
    if (state == TavikSteamClient::ConnectionLost || state == TavikSteamClient::ControllerChanged) {
        SteamPauseCall(SteamPauseHooks.stillFrameGrab);
        client.counter = 0;
        if (state == TavikSteamClient::ControllerChanged) client.choice = 1;
    }
}

void SteamPauseRunFrame(TavikSteamClient& client) {
    switch (client.state) {
    case TavikSteamClient::Online:
        SteamPauseControllerPoll(client);
        if (client.controllerChanged) {
            SteamPauseChangeState(client, TavikSteamClient::ControllerChanged);
        } else if (client.connectionLost) {
            SteamPauseChangeState(client, TavikSteamClient::ConnectionLost);
        }
        break;
    case TavikSteamClient::Offline:
        SteamPauseControllerPoll(client);
        if (client.controllerChanged) SteamPauseChangeState(client, TavikSteamClient::ControllerChanged);
        break;
    case TavikSteamClient::ConnectionLost:
        if (PauseScreenReady) SteamPauseConnectionLostFrame(client);
        break;
    case TavikSteamClient::ControllerChanged:
        if (PauseScreenReady) SteamPauseControllerChangedFrame(client);
        break;
    default:
        break;
    }
}

bool SteamPauseHoldsGame(const TavikSteamClient& client) {
    return PauseScreenReady != 0 &&
           (client.state == TavikSteamClient::ConnectionLost || client.state == TavikSteamClient::ControllerChanged);
}

void SteamPauseReleaseSound(TavikSteamClient& client) {
    // An unanswered controller question comes straight back in the same frame
    // (the change is still pending): its sound stays paused until it is answered.
    if (client.soundHeld && !client.controllerChanged) SteamPauseResumeSound(client);
}

// ---- launcher hand-over ----------------------------------------------------------------------

std::string SteamPauseOwnExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string SteamPauseLauncherPath(const std::string& gameExecutable) {
    const std::filesystem::path game(gameExecutable);
    if (gameExecutable.empty() || !game.is_absolute()) return std::string();
    // A host path of the running program, not one of the game's own resource
    // paths: it is used exactly as the system gave it (no separator rewriting,
    // no case folding), so nothing but the file named "Launcher" in the game's
    // own folder can ever be started.
    const std::string path = (game.parent_path() / "Launcher").string();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return std::string();
    }
    return path;
}

bool SteamPauseStartLauncher(const std::string& gameExecutable, const SteamPauseSpawner& spawn) {
    const std::string path = SteamPauseLauncherPath(gameExecutable);
    if (path.empty()) {
        std::fprintf(stderr, "No launcher beside the game (%s); quitting.\n",
                     gameExecutable.empty() ? "unknown executable" : gameExecutable.c_str());
        return false;
    }
    if (!spawn || !spawn(path, {path, "-r"})) {
        std::fprintf(stderr, "The launcher %s could not be started; quitting.\n", path.c_str());
        return false;
    }
    return true;
}

bool SteamPauseSpawnProcess(const std::string& path, const std::vector<std::string>& argv) {
    if (path.empty() || path.front() != '/') return false;
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    const int result = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, pointers.data(), environ);
    if (result != 0) {
        std::fprintf(stderr, "posix_spawn %s: %s\n", path.c_str(), std::strerror(result));
        return false;
    }
    return true;
}
