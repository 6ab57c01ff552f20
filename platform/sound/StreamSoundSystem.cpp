/*
 * Holds the process-wide stream manager and a table of voice pointers, and lets Init, Finish and
 * Serve reach the manager according to one flag. The init target lives in a function-local static,
 * so it can be set before the instance exists. Init reads it once, so a later change waits for the
 * next Finish and Init.
 */
#include "platform/sound/StreamSoundSystem.h"

#include <memory>

namespace {

struct StreamSoundSystemTarget {
    AppInstanceHandle instance = nullptr;
    SDL_Window* window = nullptr;
};

StreamSoundSystemTarget& StreamSoundSystemInitTarget() {
    static StreamSoundSystemTarget target;
    return target;
}

} // namespace

StreamSoundSystem* StreamSoundSystem::GetInstance() {
    // Destroyed at process exit (its destructor deletes the stream manager).
    static std::unique_ptr<StreamSoundSystem> instance(new StreamSoundSystem());
    return instance.get();
}

StreamSoundSystem::StreamSoundSystem() : streamManager(Runix::Sound::CreateStreamManager()) {}

StreamSoundSystem::~StreamSoundSystem() {
    delete streamManager;
    streamManager = nullptr;
}

void StreamSoundSystem::SetInitTarget(AppInstanceHandle instance, SDL_Window* window) {
    StreamSoundSystemInitTarget() = {instance, window};
}

void StreamSoundSystem::Init() {
    if (initialised) return;
    streamManager->Init(StreamSoundSystemInitTarget().instance, StreamSoundSystemInitTarget().window);
    for (auto& c : channels) c = nullptr;
    initialised = true;
}

void StreamSoundSystem::Finish() {
    if (!initialised) return;
    // Slots are emptied before the manager destroys its voices, so Channel cannot return a
    // dangling pointer.
    for (auto& c : channels) c = nullptr;
    streamManager->Finish();
    initialised = false;
}

Runix::Sound::StreamVoice* StreamSoundSystem::Channel(int n) const {
    return n >= 0 && n < kChannelCount ? channels[n] : nullptr;
}

void StreamSoundSystem::Serve() {
    StreamSoundSystem* streams = GetInstance();
    if (streams && streams->initialised && streams->streamManager) streams->streamManager->Server();
}

// Only the pointer is replaced: the previous voice is neither stopped nor released, and an index
// out of range is ignored.
void StreamSoundSystem::SetChannel(int n, Runix::Sound::StreamVoice* voice) {
    if (n >= 0 && n < kChannelCount) channels[n] = voice;
}
