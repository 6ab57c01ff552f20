#pragma once
// Our own software mixer: voices of stereo float frames fed by producers (stream and
// movie decoders) and pulled by the audio output, each with an attenuation in tenths
// of a decibel, a pan, a pitch and a two-axis 3D pan.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Runix::Sound {

// Memory of the voices' queues: mapped from the system and given back whole when
// freed. A queue lives while its voice plays and the players come and go in
// bursts, so queues taken from the heap would leave it as large as the busiest
// moment of a run ever needed.
void* MixQueueMap(std::size_t bytes);
void MixQueueUnmap(void* memory, std::size_t bytes);
// The memory of the queues mapped now, in whole pages (a queue is filled when it
// is made, so all of it is resident): what the sounds playing at this moment
// hold, which memory measurements of a run set apart from lasting growth.
std::size_t MixQueueMappedBytes();

template <class T>
struct MixQueueAllocator {
    using value_type = T;
    MixQueueAllocator() = default;
    template <class U>
    MixQueueAllocator(const MixQueueAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(MixQueueMap(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { MixQueueUnmap(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const MixQueueAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const MixQueueAllocator<U>&) const { return false; }
};

using MixQueue = std::vector<float, MixQueueAllocator<float>>;

// One mixer voice. Every field is guarded by the owning Mixer's mutex.
struct MixVoice {
    explicit MixVoice(std::size_t capacityFrames = 16384) : ring(capacityFrames * 2) {}

    // Producer side.
    MixQueue ring;             // interleaved stereo frames
    std::size_t readFrame = 0;
    std::size_t countFrames = 0;
    uint32_t sourceRate = 48000;
    bool inputEnded = false;   // the producer adds nothing more

    // Playback side.
    bool active = false;       // mixed only while set
    bool paused = false;
    bool drained = false;      // ran out after inputEnded
    double fraction = 0.0;     // position between the current and the next frame
    uint64_t consumedFrames = 0;

    int attenuation = 0;       // tenths of a decibel, 0 .. -960
    int pan = 0;               // -15 (left) .. 15 (right)
    int pitchCents = 0;        // playback rate 2^(cents / 1200)
    int pan3dX = 0;            // -128 .. 128, two-axis 3D pan (0, 0 = centre)
    int pan3dZ = 0;

    std::size_t CapacityFrames() const { return ring.size() / 2; }
    std::size_t FreeFrames() const { return CapacityFrames() - countFrames; }
    // Appends up to n frames; returns the count taken.
    std::size_t Push(const float* stereo, std::size_t n);
    // Empties the queue and the playback state (keeps volume, pan and pitch).
    void Reset();
};

// Gain of an attenuation in tenths of a decibel (clamped to -960..0; -960 is silence).
float AttenuationGain(int tenthsDb);

class Mixer {
public:
    std::mutex& Mutex() { return mutex_; }
    void Add(const std::shared_ptr<MixVoice>& voice);
    void Remove(const std::shared_ptr<MixVoice>& voice);
    void SetOutputRate(int rate);
    int OutputRate() const { return outputRate_; }
    // Overwrites `frames` stereo frames of out with the mix. Takes the mutex.
    void Mix(float* out, int frames);

private:
    void MixVoiceInto(MixVoice& v, float* out, int frames);

    std::mutex mutex_;
    std::vector<std::shared_ptr<MixVoice>> voices_;
    int outputRate_ = 48000;
};

} // namespace Runix::Sound
