#pragma once
// The engine's two sound managers over one shared kit (SoundKit.h):
// SoundManager owns the movie players, StreamManager the stream voices.
// Both release in two steps: the owner asks (Release...), the next Server destroys.
// Main thread only.
#include "platform/sound/MoviePlayer.h"
#include "platform/sound/StreamVoice.h"

#include <cstdint>
#include <string>

struct SDL_Window;
// The application's instance handle (WinMain.h), passed through untouched.
struct AppInstanceTag;
using AppInstanceHandle = AppInstanceTag*;

namespace Runix::Sound {

class SoundManager {
public:
    virtual void Init(AppInstanceHandle instance, SDL_Window* window) = 0;
    virtual void Finish() = 0;
    virtual void Server() = 0;
    virtual Movie::MoviePlayer* CreateMoviePlayer() = 0;
    virtual bool ReleaseMoviePlayer(Movie::MoviePlayer* player) = 0;
    virtual ~SoundManager() = default;
    // For tests: players listed now.
    virtual std::size_t PlayerCount() const = 0;
};

class StreamManager {
public:
    virtual void Init(AppInstanceHandle instance, SDL_Window* window) = 0;
    virtual void Finish() = 0;
    virtual void Server() = 0;
    virtual StreamVoice* CreateVoiceFromFile(const std::string& path, const int32_t* params) = 0;
    virtual StreamVoice* CreateVoice() = 0;
    virtual StreamVoice* CreateVoiceFromMemory(const void* data, int32_t size, const int32_t* params) = 0;
    virtual bool ReleaseVoice(StreamVoice* voice) = 0;
    virtual ~StreamManager() = default;
    // For tests: voices listed now.
    virtual std::size_t VoiceCount() const = 0;
};

// Factories of the one implementation of each.
SoundManager* CreateSoundManager();
StreamManager* CreateStreamManager();

// Display rate handed to the movie layer.
inline constexpr float kMovieDisplayRate = 60.0f;

} // namespace Runix::Sound
