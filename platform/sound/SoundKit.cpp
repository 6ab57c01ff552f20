#include "platform/sound/SoundKit.h"

#include "platform/sound/AfsArchive.h"
#include "platform/sound/ByteSource.h"
#include "platform/sound/StreamDecoder.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Runix::Sound {

// Shared state of one stream player: control fields under the mixer mutex, the
// decoder touched only by the decode thread.
struct AdxStream::Core {
    enum class SourceKind { None, File, Memory, Afs };

    // Guarded by the mixer mutex.
    std::shared_ptr<MixVoice> voice;
    uint64_t generation = 0;   // bumped by every start and stop
    SourceKind kind = SourceKind::None;
    std::string path;
    const void* data = nullptr;
    int dataSize = 0;
    uint64_t sliceOffset = 0, sliceSize = 0;
    bool loopWhole = false;
    int status = kAdxStatusStopped;
    int numSamples = 0;
    int sampleRate = 0;
    bool removed = false;

    // Held by the decode thread while it uses the decoder, and by every start, stop
    // and destroy, which drop the decoder: once they return nothing reads the old
    // source (a caller may free a memory source right after Stop). Taken before the
    // mixer mutex, never after it.
    std::mutex decodeMutex;
    // Decode thread (or a holder of decodeMutex) only.
    std::unique_ptr<StreamDecoder> decoder;
    uint64_t decoderGeneration = 0;
};

namespace {

// How long the decode thread sleeps when a pass found nothing to do.
constexpr std::chrono::milliseconds kDecodePoll{4};

struct KitState {
    int kitUsers = 0;
    int movieUsers = 0;
    uint32_t serverTick = 0;
    uint64_t serverRuns = 0;
    bool up = false;
    bool sdlAudioInit = false;
    SDL_AudioDeviceID device = 0;
    int outputRate = 48000;
    Kit::OutputMode mode = Kit::OutputMode::Device;
    Kit::ErrorReporter reporter = nullptr;
    bool errorShown = false;
    SDL_Window* window = nullptr; // parent of the failure message
    Mixer mixer;

    // Streams (list guarded by the mixer mutex).
    std::vector<std::shared_ptr<AdxStream::Core>> streams;
    std::thread decodeThread;
    std::atomic<bool> decodeRun{false};
    std::mutex wakeMutex;
    std::condition_variable wake;
    // When the server last nudged the decode thread (main thread only).
    std::chrono::steady_clock::time_point lastNudge{};
    // The decode thread's own scratch, kept between passes so a pass allocates nothing.
    std::vector<std::shared_ptr<AdxStream::Core>> passStreams;
    std::vector<float> passBuffer;

    // AFS partitions (main thread; copied into a stream at start).
    struct Partition {
        int status = 0;
        std::shared_ptr<AfsArchive> archive;
    };
    Partition partitions[Kit::kAfsPartitionCount];
};

KitState& SoundKitState() {
    static KitState* state = new KitState(); // lives to process exit; the output may still call in
    return *state;
}

void SoundKitDefaultReporter(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, SoundKitState().window);
}

void SDLCALL SoundKitOutputCallback(void*, Uint8* stream, int len) {
    auto& k = SoundKitState();
    const int frames = len / 4;
    static thread_local std::vector<float> mix;
    mix.resize(std::size_t(frames) * 2);
    k.mixer.Mix(mix.data(), frames);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::lrint(std::clamp(mix[std::size_t(i)], -1.0f, 1.0f) * 32767.0f));
}

SDL_AudioDeviceID SoundKitOpenDevice(int rate, bool allowChange, int& obtainedRate) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512; // about 10 ms per callback
    want.callback = SoundKitOutputCallback;
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowChange ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    obtainedRate = dev ? have.freq : 0;
    return dev;
}

// Creates the output device; false when there is none.
bool SoundKitCreateDevice() {
    auto& k = SoundKitState();
    if (k.mode == Kit::OutputMode::Manual) {
        k.outputRate = 48000;
        return true;
    }
    if (!k.sdlAudioInit) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        k.sdlAudioInit = true;
    }
    int rate = 0;
    SDL_AudioDeviceID dev = SoundKitOpenDevice(48000, true, rate);
    if (!dev) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        k.sdlAudioInit = false;
        return false;
    }
    const int chosen = Kit::ChoosePrimaryRate(true, rate);
    if (chosen != rate) {
        SDL_CloseAudioDevice(dev);
        int again = 0;
        dev = SoundKitOpenDevice(chosen, false, again);
        if (!dev) dev = SoundKitOpenDevice(chosen, true, again);
        if (!dev) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            k.sdlAudioInit = false;
            return false;
        }
        rate = again;
    }
    k.device = dev;
    k.outputRate = rate;
    return true;
}

void SoundKitDestroyDevice() {
    auto& k = SoundKitState();
    if (k.device) {
        SDL_CloseAudioDevice(k.device);
        k.device = 0;
    }
    if (k.sdlAudioInit) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        k.sdlAudioInit = false;
    }
}

std::unique_ptr<ByteSource> SoundKitOpenSource(const AdxStream::Core& c) {
    switch (c.kind) {
    case AdxStream::Core::SourceKind::File: return OpenFileSource(c.path);
    case AdxStream::Core::SourceKind::Afs:
        if (c.sliceSize == 0) return nullptr;
        return OpenFileSource(c.path, c.sliceOffset, c.sliceSize);
    case AdxStream::Core::SourceKind::Memory:
        if (!c.data || c.dataSize <= 0) return nullptr;
        return OpenMemorySource(c.data, std::size_t(c.dataSize));
    default: return nullptr;
    }
}

// Lets go of a voice's queue: a player holds sound memory only while it plays
// (players are many and mostly idle, and a queue sized for one rate would
// otherwise stay at the largest rate it ever played). Mixer mutex held; the
// queue's memory goes back to the system (see MixQueueAllocator).
void SoundKitReleaseQueue(MixVoice& v) {
    MixQueue().swap(v.ring);
    v.readFrame = 0;
    v.countFrames = 0;
    v.active = false;
}

// One pass over the streams: (re)open decoders whose start changed, then decode ahead
// into every voice with room; a stream stopped or played out lets go of its decoder and
// queue. Returns whether any work was done. Decode thread only: the snapshot and the
// decode buffer are kept from pass to pass.
bool SoundKitDecodePass() {
    auto& k = SoundKitState();
    auto& streams = k.passStreams;
    {
        std::lock_guard<std::mutex> lock(k.mixer.Mutex());
        streams.assign(k.streams.begin(), k.streams.end());
    }
    bool worked = false;
    constexpr std::size_t kChunk = 2048;
    constexpr std::size_t kQueueLeast = 1024; // decoding waits for 256 frames of room
    auto& buffer = k.passBuffer;
    buffer.resize(kChunk * 2);
    for (auto& c : streams) {
        std::lock_guard<std::mutex> busy(c->decodeMutex);
        uint64_t gen;
        std::size_t room = 0;
        bool drained = false;
        {
            std::lock_guard<std::mutex> lock(k.mixer.Mutex());
            if (c->removed) continue;
            gen = c->generation;
            room = c->voice->FreeFrames();
            drained = c->voice->drained;
        }
        if (c->decoderGeneration != gen) {
            c->decoder.reset();
            c->decoderGeneration = gen;
            // Snapshot what this start wants.
            AdxStream::Core request;
            {
                std::lock_guard<std::mutex> lock(k.mixer.Mutex());
                if (c->generation != gen) continue;
                if (c->kind == AdxStream::Core::SourceKind::None) {
                    SoundKitReleaseQueue(*c->voice);
                    continue;
                }
                request.kind = c->kind;
                request.path = c->path;
                request.data = c->data;
                request.dataSize = c->dataSize;
                request.sliceOffset = c->sliceOffset;
                request.sliceSize = c->sliceSize;
                request.loopWhole = c->loopWhole;
            }
            std::string why;
            auto source = SoundKitOpenSource(request);
            if (source) c->decoder = OpenStreamDecoder(std::move(source), request.loopWhole, &why);
            else why = "cannot open the stream source";
            worked = true;
            std::lock_guard<std::mutex> lock(k.mixer.Mutex());
            if (c->generation != gen) continue;
            if (!c->decoder) {
                // A stage may start a broken stream again and again: the file is
                // named once, not on every start.
                static std::set<std::string> reported;
                std::string line = (request.path.empty() ? std::string("memory stream") : request.path) + ": " + why;
                if (reported.insert(std::move(line)).second)
                    std::fprintf(stderr, "sound: %s: %s\n",
                                 request.path.empty() ? "memory stream" : request.path.c_str(), why.c_str());
                c->status = kAdxStatusError;
                SoundKitReleaseQueue(*c->voice);
                continue;
            }
            const auto& h = c->decoder->Header();
            c->numSamples = int(h.sampleCount);
            c->sampleRate = int(h.sampleRate);
            c->voice->sourceRate = h.sampleRate;
            // Keep about a quarter second ahead (the decode thread looks again every
            // few milliseconds, and each start wakes it at once); a sound played once
            // needs no more than its own length (most effects are far shorter).
            std::size_t want = std::max<std::size_t>(4096, h.sampleRate / 4);
            if (!h.hasLoop && !request.loopWhole)
                want = std::min<std::size_t>(want, std::max<std::size_t>(h.sampleCount, kQueueLeast));
            if (c->voice->CapacityFrames() != want) c->voice->ring.assign(want * 2, 0.0f);
            c->status = kAdxStatusPreparing;
            room = c->voice->FreeFrames();
        }
        if (!c->decoder) continue;
        if (c->decoder->Ended()) {
            // Everything decoded has been heard: the player needs nothing more.
            if (drained) {
                c->decoder.reset();
                std::lock_guard<std::mutex> lock(k.mixer.Mutex());
                if (c->generation == gen) SoundKitReleaseQueue(*c->voice);
            }
            continue;
        }
        if (room < 256) continue;
        const int n = c->decoder->Decode(buffer.data(), int(std::min(room, kChunk)));
        worked = true;
        std::lock_guard<std::mutex> lock(k.mixer.Mutex());
        if (c->generation != gen) continue;
        auto& v = *c->voice;
        if (n < 0) {
            std::fprintf(stderr, "sound: decoding error in %s\n", c->path.empty() ? "memory stream" : c->path.c_str());
            c->status = kAdxStatusError;
            c->decoder.reset();
            SoundKitReleaseQueue(v);
            continue;
        }
        v.Push(buffer.data(), std::size_t(n));
        const bool ended = c->decoder->Ended();
        if (ended) v.inputEnded = true;
        const std::size_t prebuffer = std::min<std::size_t>(v.CapacityFrames() / 2, v.sourceRate / 10 + 1);
        if (c->status == kAdxStatusPreparing && (v.countFrames >= prebuffer || ended)) {
            c->status = kAdxStatusPlaying;
            v.active = true;
        }
        // "Decoding ended" is reported by GetStatus once only the tail is left to play.
    }
    streams.clear(); // a removed stream's core is not kept alive until the next pass
    return worked;
}

void SoundKitDecodeLoop() {
    auto& k = SoundKitState();
    while (k.decodeRun.load(std::memory_order_acquire)) {
        if (SoundKitDecodePass()) continue;
        std::unique_lock<std::mutex> lock(k.wakeMutex);
        k.wake.wait_for(lock, kDecodePoll);
    }
}

void SoundKitWakeDecoder() {
    auto& k = SoundKitState();
    std::lock_guard<std::mutex> lock(k.wakeMutex);
    k.wake.notify_one();
}

} // namespace

namespace Kit {

int& KitUsers() { return SoundKitState().kitUsers; }
int& MovieUsers() { return SoundKitState().movieUsers; }
uint32_t& ServerTick() { return SoundKitState().serverTick; }
uint64_t ServerRuns() { return SoundKitState().serverRuns; }
bool IsUp() { return SoundKitState().up; }
Mixer& GetMixer() { return SoundKitState().mixer; }
int OutputRate() { return SoundKitState().outputRate; }

int ChoosePrimaryRate(bool setSucceeded, int readBackRate) {
    return setSucceeded && readBackRate == 48000 ? 48000 : 44100;
}

void SetOutputMode(OutputMode mode) { SoundKitState().mode = mode; }
void SetErrorReporter(ErrorReporter reporter) { SoundKitState().reporter = reporter; }
void ResetErrorShown() { SoundKitState().errorShown = false; }

void Pull(float* stereo, int frames) { SoundKitState().mixer.Mix(stereo, frames); }

bool SetUp(SDL_Window* window) {
    auto& k = SoundKitState();
    if (k.up) return true;
    k.window = window;
    bool created = SoundKitCreateDevice();
    if (!created) {
        SDL_Delay(0);
        created = SoundKitCreateDevice();
    }
    if (!created) {
        // The game goes on without streams and movies; say so once per process.
        if (!k.errorShown) {
            k.errorShown = true;
            (k.reporter ? k.reporter : SoundKitDefaultReporter)("DirectSound Create Failed!", "Error");
        }
        return false;
    }
    k.mixer.SetOutputRate(k.outputRate);
    k.decodeRun.store(true, std::memory_order_release);
    k.decodeThread = std::thread(SoundKitDecodeLoop);
    pthread_setname_np(k.decodeThread.native_handle(), "SoundStreams");
    k.up = true;
    if (k.device) SDL_PauseAudioDevice(k.device, 0);
    return true;
}

void ShutDown() {
    auto& k = SoundKitState();
    if (!k.up) return;
    if (k.device) SDL_PauseAudioDevice(k.device, 1);
    k.decodeRun.store(false, std::memory_order_release);
    SoundKitWakeDecoder();
    if (k.decodeThread.joinable()) k.decodeThread.join();
    {
        std::lock_guard<std::mutex> lock(k.mixer.Mutex());
        for (auto& c : k.streams) c->removed = true;
        k.streams.clear();
    }
    for (auto& p : k.partitions) p = KitState::Partition{};
    k.up = false;
    SoundKitDestroyDevice();
}

void ServerStep(uint32_t& lastServerTick) {
    auto& k = SoundKitState();
    if (lastServerTick == k.serverTick) {
        // The kit's server: streaming runs on its own thread, so this only nudges it. The
        // thread polls by itself every few milliseconds and every start wakes it, so a
        // nudge within one poll interval of the last adds nothing but a wake-up: a game
        // running far faster than real time would pay one per frame.
        ++k.serverRuns;
        const auto now = std::chrono::steady_clock::now();
        if (now - k.lastNudge >= kDecodePoll) {
            k.lastNudge = now;
            SoundKitWakeDecoder();
        }
        ++k.serverTick;
    }
    lastServerTick = k.serverTick;
}

bool LoadAfsPartition(int partition, const std::string& path) {
    auto& k = SoundKitState();
    if (partition < 0 || partition >= kAfsPartitionCount) return false;
    auto archive = std::make_shared<AfsArchive>();
    std::string why;
    if (!archive->Open(path, &why)) {
        std::fprintf(stderr, "sound: archive %s not loaded: %s\n", path.c_str(), why.c_str());
        k.partitions[partition] = {4, nullptr};
        return false;
    }
    k.partitions[partition] = {3, std::move(archive)};
    return true;
}

int AfsPartitionStatus(int partition) {
    if (partition < 0 || partition >= kAfsPartitionCount) return 0;
    return SoundKitState().partitions[partition].status;
}

const AfsArchive* AfsPartition(int partition) {
    if (partition < 0 || partition >= kAfsPartitionCount) return nullptr;
    return SoundKitState().partitions[partition].archive.get();
}

} // namespace Kit

// ---- AdxStream -------------------------------------------------------------

AdxStream* AdxStream::Create(int maxChannels, void* work, int workSize) {
    auto& k = SoundKitState();
    // The work area is the caller's promise of memory for the player; this build keeps
    // its buffers itself, so only its presence is checked.
    if (!k.up || maxChannels < 1 || maxChannels > 2 || !work || workSize <= 0) return nullptr;
    auto* s = new AdxStream();
    s->core_ = std::make_shared<Core>();
    s->core_->voice = std::make_shared<MixVoice>(0); // the queue comes with a start
    k.mixer.Add(s->core_->voice);
    std::lock_guard<std::mutex> lock(k.mixer.Mutex());
    k.streams.push_back(s->core_);
    return s;
}

void AdxStream::Destroy(AdxStream* stream) {
    if (!stream) return;
    auto& k = SoundKitState();
    {
        std::lock_guard<std::mutex> busy(stream->core_->decodeMutex);
        stream->core_->decoder.reset();
        std::lock_guard<std::mutex> lock(k.mixer.Mutex());
        stream->core_->removed = true;
        stream->core_->kind = Core::SourceKind::None;
        ++stream->core_->generation;
        k.streams.erase(std::remove(k.streams.begin(), k.streams.end(), stream->core_), k.streams.end());
    }
    k.mixer.Remove(stream->core_->voice);
    delete stream;
}

namespace {

// Called with decodeMutex and the mixer mutex held.
void SoundKitStartCore(AdxStream::Core& c) {
    c.decoder.reset();
    ++c.generation;
    c.status = kAdxStatusHeader;
    c.numSamples = 0;
    c.sampleRate = 0;
    c.voice->Reset();
}

} // namespace

void AdxStream::StartFile(const std::string& path) {
    {
        std::lock_guard<std::mutex> busy(core_->decodeMutex);
        std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
        core_->kind = Core::SourceKind::File;
        core_->path = path;
        core_->loopWhole = false;
        SoundKitStartCore(*core_);
    }
    SoundKitWakeDecoder();
}

void AdxStream::StartFileLoop(const std::string& path) {
    {
        std::lock_guard<std::mutex> busy(core_->decodeMutex);
        std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
        core_->kind = Core::SourceKind::File;
        core_->path = path;
        core_->loopWhole = true;
        SoundKitStartCore(*core_);
    }
    SoundKitWakeDecoder();
}

void AdxStream::StartMemory(const void* data, int size) {
    {
        std::lock_guard<std::mutex> busy(core_->decodeMutex);
        std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
        core_->kind = Core::SourceKind::Memory;
        core_->path.clear();
        core_->data = data;
        core_->dataSize = size;
        core_->loopWhole = false;
        SoundKitStartCore(*core_);
    }
    SoundKitWakeDecoder();
}

void AdxStream::StartAfs(int partition, int fileId) {
    const AfsArchive* archive = Kit::AfsPartition(partition);
    const AfsEntry* entry = archive && fileId >= 0 ? archive->Entry(std::size_t(fileId)) : nullptr;
    {
        std::lock_guard<std::mutex> busy(core_->decodeMutex);
        std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
        core_->kind = Core::SourceKind::Afs;
        core_->path = archive ? archive->Path() : std::string();
        core_->sliceOffset = entry ? entry->offset : 0;
        core_->sliceSize = entry ? entry->size : 0; // no entry: the open fails and the status is error
        core_->loopWhole = false;
        SoundKitStartCore(*core_);
    }
    SoundKitWakeDecoder();
}

void AdxStream::Stop() {
    std::lock_guard<std::mutex> busy(core_->decodeMutex);
    core_->decoder.reset();
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    ++core_->generation;
    core_->kind = Core::SourceKind::None;
    core_->status = kAdxStatusStopped;
    core_->voice->Reset();
}

void AdxStream::Pause(int on) {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    core_->voice->paused = on != 0;
}

bool AdxStream::IsPaused() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    return core_->voice->paused;
}

int AdxStream::GetStatus() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    const MixVoice& v = *core_->voice;
    if (core_->status == kAdxStatusPlaying && v.inputEnded && v.countFrames < v.sourceRate / 10)
        core_->status = kAdxStatusDecodeEnd;
    if (core_->status == kAdxStatusDecodeEnd && v.drained) core_->status = kAdxStatusPlayEnd;
    return core_->status;
}

std::size_t AdxStream::QueueFrames() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    return core_->voice->CapacityFrames();
}

int AdxStream::GetNumSamples() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    return core_->numSamples;
}

int AdxStream::GetSampleRate() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    return core_->sampleRate;
}

int AdxStream::GetTimeHundredths() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    if (core_->sampleRate <= 0) return 0;
    return int(core_->voice->consumedFrames * 100 / uint64_t(core_->sampleRate));
}

void AdxStream::SetOutVolume(int tenthsDb) {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    core_->voice->attenuation = std::clamp(tenthsDb, -960, 0);
}

void AdxStream::SetOutPan(int channel, int pan) {
    if (channel != 0) return; // the voices pan through channel 0
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    core_->voice->pan = std::clamp(pan, -15, 15);
}

void AdxStream::SetPitch(int semitones, int cents) {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    core_->voice->pitchCents = std::clamp(semitones * 100 + cents, -4800, 4800);
}

void AdxStream::Set3DPan(int x, int z) {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    core_->voice->pan3dX = std::clamp(x, -128, 128);
    core_->voice->pan3dZ = std::clamp(z, -128, 128);
}

AdxStream::Settings AdxStream::GetSettings() {
    std::lock_guard<std::mutex> lock(SoundKitState().mixer.Mutex());
    const MixVoice& v = *core_->voice;
    return {v.attenuation, v.pitchCents, v.pan3dX, v.pan3dZ};
}

} // namespace Runix::Sound
