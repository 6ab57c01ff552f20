#pragma once
// The platform's switchboard for streamed sound: one stream manager and 36 stream
// channels, each holding at most one voice (not owned: the voices belong to the
// manager). Channel 0 carries the music, channel 1 the second music stream of the
// PC screens. Main thread only.
#include "platform/sound/SoundManager.h"

#include <cstdint>

struct SDL_Window;

class StreamSoundSystem {
public:
    static constexpr int kChannelCount = 36;

    // Creates the system on first use (not initialised) and returns it.
    static StreamSoundSystem* GetInstance();

    // Only when not initialised: the stream manager's Init, channels cleared.
    void Init();
    // Only when initialised: channels cleared, then the manager's Finish (which stops
    // and destroys every voice).
    void Finish();
    ~StreamSoundSystem();

    // The instance handle and window handed to the stream manager's Init
    // (the application sets them before Init; both may stay null).
    static void SetInitTarget(AppInstanceHandle instance, SDL_Window* window);

    // Once per frame (the game frame, and the main loop while it skips frames):
    // the stream manager's Server, when the system is initialised.
    static void Serve();

    // Channel n's voice or null (null too for n outside 0..35).
    Runix::Sound::StreamVoice* Channel(int n) const;
    void SetChannel(int n, Runix::Sound::StreamVoice* voice);

    bool initialised = false;
    Runix::Sound::StreamVoice* channels[kChannelCount] = {};
    Runix::Sound::StreamManager* streamManager = nullptr;
    // Music volume in tenths of a decibel (-960..0), written by the game's music
    // volume setter and read back by its fade. Starts at 0.
    int32_t musicVolume = 0;

private:
    StreamSoundSystem();
};
