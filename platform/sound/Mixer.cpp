/*
 * Mixes queued stereo voices into one output buffer, with gain, pan, pitch and rate conversion per
 * voice. Producers append frames with Push, and Mix takes them off the front of the same ring.
 * Push and Reset do not lock, so a caller must hold the mixer's Mutex() for a voice that has been
 * added. The rings live in memory mapped straight from the system, with a running total of the
 * pages in use.
 */
#include "platform/sound/Mixer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace Runix::Sound {

namespace {

// Queues are mapped and given back on the decode thread and the main thread.
std::atomic<std::size_t> MixQueueMapped{0};

// Rounds up to whole pages: with 4096-byte pages, 5000 bytes count as 8192.
std::size_t MixQueuePages(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void* MixQueueMap(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Throws as a standard allocator must, since std::vector does not check for a failed mapping
    // by value.
    if (p == MAP_FAILED) throw std::bad_alloc();
    MixQueueMapped += MixQueuePages(bytes);
    return p;
}

// The byte count must be the one given to MixQueueMap, or the running total drifts.
void MixQueueUnmap(void* memory, std::size_t bytes) {
    if (!memory) return;
    munmap(memory, bytes);
    MixQueueMapped -= MixQueuePages(bytes);
}

std::size_t MixQueueMappedBytes() { return MixQueueMapped.load(); }

// Takes what fits and drops nothing already queued; the producer must offer the rest again.
std::size_t MixVoice::Push(const float* stereo, std::size_t n) {
    n = std::min(n, FreeFrames());
    if (n == 0) return 0;
    const std::size_t cap = CapacityFrames();
    std::size_t write = (readFrame + countFrames) % cap;
    for (std::size_t i = 0; i < n; ++i) {
        ring[2 * write] = stereo[2 * i];
        ring[2 * write + 1] = stereo[2 * i + 1];
        write = write + 1 == cap ? 0 : write + 1;
    }
    countFrames += n;
    return n;
}

void MixVoice::Reset() {
    readFrame = 0;
    countFrames = 0;
    inputEnded = false;
    active = false;
    paused = false;
    drained = false;
    fraction = 0.0;
    consumedFrames = 0;
}

float AttenuationGain(int tenthsDb) {
    // Silence is a special case, as the formula would still give about 0.000016 here. A value of
    // -200 (-20 dB) gives 0.1.
    if (tenthsDb <= -960) return 0.0f;
    if (tenthsDb >= 0) return 1.0f;
    return std::pow(10.0f, float(tenthsDb) / 200.0f);
}

void Mixer::Add(const std::shared_ptr<MixVoice>& voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.push_back(voice);
}

void Mixer::Remove(const std::shared_ptr<MixVoice>& voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::SetOutputRate(int rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The fallback keeps the rate above zero, because MixVoiceInto divides by it.
    outputRate_ = rate > 0 ? rate : 48000;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * std::size_t(frames), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& v : voices_)
        if (v->active && !v->paused && !v->drained) MixVoiceInto(*v, out, frames);
}

void Mixer::MixVoiceInto(MixVoice& v, float* out, int frames) {
    const float gain = AttenuationGain(v.attenuation);
    // Balance: the side away from the pan loses level, the centre keeps both at full.
    float p = float(std::clamp(v.pan, -15, 15)) / 15.0f + float(std::clamp(v.pan3dX, -128, 128)) / 128.0f;
    // The two pans add up and can cancel. A sum of 0.5 halves the left side and leaves the right
    // at full.
    p = std::clamp(p, -1.0f, 1.0f);
    const float left = gain * (p > 0 ? 1.0f - p : 1.0f);
    const float right = gain * (p < 0 ? 1.0f + p : 1.0f);
    // Source frames used per output frame: 44100 into 48000 gives 0.91875, and 1200 cents of pitch
    // doubles that.
    const double step = double(v.sourceRate) / double(outputRate_) * std::exp2(v.pitchCents / 1200.0);
    const std::size_t cap = v.CapacityFrames();
    for (int i = 0; i < frames; ++i) {
        if (v.countFrames == 0) {
            if (v.inputEnded) v.drained = true;
            return; // starved: the rest stays silent until the producer catches up
        }
        // The next frame is needed to interpolate but may still arrive, so the voice waits. Once
        // input has ended, the last frame is blended with itself instead.
        if (v.countFrames == 1 && !v.inputEnded && v.fraction > 0.0) return;
        const std::size_t a = v.readFrame;
        const std::size_t b = v.countFrames > 1 ? (a + 1) % cap : a;
        const float t = float(v.fraction);
        const float l = v.ring[2 * a] + (v.ring[2 * b] - v.ring[2 * a]) * t;
        const float r = v.ring[2 * a + 1] + (v.ring[2 * b + 1] - v.ring[2 * a + 1]) * t;
        out[2 * i] += l * left;
        out[2 * i + 1] += r * right;
        v.fraction += step;
        // A step above 1 skips several frames. If the queue empties first, the rest of the
        // fraction stays and is taken from the frames pushed next.
        while (v.fraction >= 1.0 && v.countFrames > 0) {
            v.fraction -= 1.0;
            v.readFrame = v.readFrame + 1 == cap ? 0 : v.readFrame + 1;
            --v.countFrames;
            ++v.consumedFrames;
        }
    }
    // Marks the end in the same pass that used the last frame, without waiting for another Mix.
    if (v.countFrames == 0 && v.inputEnded) v.drained = true;
}

} // namespace Runix::Sound
