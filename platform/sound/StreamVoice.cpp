/*
 * Implements a stream voice as a state machine over one AdxStream player. An open call stores the
 * source, reads the duration from the header where asked, and creates the player on a work area
 * the voice owns; Play then starts it. Update must be called regularly, since it carries the
 * player's status into the stored state and restarts looping voices. Volume, pan and pitch are
 * also recorded in a view, which tests or tools can read without a player.
 */
#include "platform/sound/StreamVoice.h"

#include "platform/sound/AdxHeader.h"
#include "platform/sound/ByteSource.h"
#include "platform/sound/SoundKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Runix::Sound {

namespace {

constexpr std::size_t kVoiceHeaderBytes = 20480;

// Duration in milliseconds from the header bytes; -1 when there is no rate.
float StreamVoiceDurationFromHeader(const uint8_t* data, std::size_t size, const std::string& what) {
    AdxHeaderInfo h;
    std::string why;
    if (!ParseAdxHeader(data, size, h, &why)) {
        std::fprintf(stderr, "sound: %s: %s\n", what.c_str(), why.c_str());
        return -1.0f;
    }
    if (h.sampleRate == 0) return -1.0f;
    // The product is formed in double before narrowing: 441000 samples at 44100 Hz give 10000 ms.
    return float(double(h.sampleCount) * 1000.0 / double(h.sampleRate));
}

class StreamVoiceImpl final : public StreamVoice {
public:
    ~StreamVoiceImpl() override { Destroy(); }

    void Init() override {
        duration_ = -1.0f;
        state_ = kVoiceIdle;
        baseAttenuation_ = 0;
        pan_ = 0.0f;
        positional_ = false;
        distanceAttenuation_ = 0;
        volume_ = 1.0f;
        minDistance_ = 1.0f;
        maxDistance_ = 1000000000.0f;
        distanceFactor_ = 1.0f;
    }

    // The player goes first because it was created on the work area; freeing that memory earlier
    // would leave the player using it.
    void Destroy() override {
        Close();
        work_.reset();
        workSize_ = 0;
    }

    // Only preparing and playing voices are polled, so a paused, stopped or ended state stays
    // until a call changes it.
    void Update() override {
        if (!player_ || (state_ != kVoicePreparing && state_ != kVoicePlaying)) return;
        switch (player_->GetStatus()) {
        case kAdxStatusHeader:
        case kAdxStatusPreparing: state_ = kVoicePreparing; break;
        case kAdxStatusPlaying:
            state_ = kVoicePlaying;
            // Fills in a duration the open call left unknown, because the header was skipped or
            // gave none.
            if (duration_ == -1.0f) duration_ = KitDuration();
            break;
        case kAdxStatusPlayEnd:
            // StartMemory takes no loop flag, so a looping memory stream that reaches its end is
            // started again here with the same flags.
            if (playFlags_ & kPlayLoop) Play(playFlags_);
            else state_ = kVoiceEnded;
            break;
        case kAdxStatusError: state_ = kVoiceError; break;
        default: break; // 0 stopped, 4 decoding ended: no change
        }
    }

    bool OpenFile(const std::string& path, const int32_t* params, bool skipHeader) override {
        Close();
        // Set before FinishOpen because CreatePlayer picks the work area size from it. A null
        // params means not positional.
        positional_ = params && *params != 0;
        name_ = path;
        if (!skipHeader) {
            std::string head;
            if (!ReadFileHead(path, kVoiceHeaderBytes, head)) return false;
            // A header that does not parse only leaves the duration at -1; the open still goes on.
            // An unreadable file fails it.
            duration_ = StreamVoiceDurationFromHeader(reinterpret_cast<const uint8_t*>(head.data()), head.size(), path);
        }
        return FinishOpen();
    }

    bool OpenMemory(const void* data, int32_t size, const int32_t* params) override {
        Close();
        positional_ = params && *params != 0;
        // The pointer is kept and handed to the player at each Play, so the caller's block must
        // stay valid while this voice can still use it.
        data_ = data;
        dataSize_ = data ? std::max<int32_t>(size, 0) : 0;
        if (!data) return false;
        duration_ = StreamVoiceDurationFromHeader(static_cast<const uint8_t*>(data),
                                                  std::min<std::size_t>(std::size_t(dataSize_), kVoiceHeaderBytes),
                                                  "memory stream");
        return FinishOpen();
    }

    void Close() override {
        name_.clear();
        duration_ = -1.0f;
        data_ = nullptr;
        if (player_) {
            Stop();
            AdxStream::Destroy(player_);
            player_ = nullptr;
            // Written after Stop, which has just set the state to stopped.
            state_ = kVoiceIdle;
        }
    }

    bool Play(uint32_t flags) override {
        if (!player_ && !CreatePlayer()) return false;
        if (GetState() == kVoiceIdle) return false;
        playFlags_ = flags;
        // Close clears both the name and the data pointer, so a non-null pointer means the latest
        // open was from memory.
        if (data_) player_->StartMemory(data_, dataSize_);
        else if (flags & kPlayLoop) player_->StartFileLoop(name_);
        else player_->StartFile(name_);
        state_ = kVoicePreparing;
        return true;
    }

    bool Pause() override {
        const int32_t s = GetState();
        if (s != kVoicePlaying && s != kVoicePreparing) return false;
        player_->Pause(1);
        state_ = kVoicePaused;
        return true;
    }

    bool Resume() override {
        if (GetState() != kVoicePaused) return false;
        player_->Pause(0);
        // A voice paused while preparing also becomes playing here; GetState and Update then
        // follow the player's real status.
        state_ = kVoicePlaying;
        return true;
    }

    bool Stop() override {
        if (player_) player_->Stop();
        state_ = kVoiceStopped;
        return true;
    }

    float GetPosition() override {
        // The player counts hundredths of a second, so 150 becomes 1500 ms. The result is capped
        // at the duration unless that is -1.
        const float t = player_ ? float(player_->GetTimeHundredths()) * 10.0f : 0.0f;
        const float d = GetDuration();
        if (d != -1.0f && t >= d) return d;
        return t;
    }

    float GetDuration() override {
        if (GetState() == kVoiceIdle) return -1.0f;
        if (duration_ != -1.0f) return duration_;
        // Before playback an unknown duration is reported as a very large one, so GetPosition does
        // not cap against it.
        if (state_ == kVoiceOpened || state_ == kVoicePreparing) return 1000000.0f;
        return KitDuration();
    }

    float GetVolume() override { return volume_; }
    float GetPan() override { return pan_; }
    uint32_t GetPlayFlags() override { return playFlags_; }

    void SetVolume(float v) override {
        if (v >= 1.0f) {
            volume_ = 1.0f;
            baseAttenuation_ = 0;
        } else if (v <= 0.0f) {
            volume_ = 0.0f;
            baseAttenuation_ = -960;
        } else {
            volume_ = v;
            baseAttenuation_ = VolumeToAttenuation(v);
        }
        // The sum can pass the floor even when both parts are valid: -600 with a distance part of
        // -500 is sent as -960.
        SendVolume(std::clamp(baseAttenuation_ + (positional_ ? distanceAttenuation_ : 0), -960, 0));
    }

    void SetPan(float v) override {
        // The cast cuts toward zero: 0.5 gives 7.5 and so step 7, while GetPan still returns 0.5.
        int p = int(v * 15.0f);
        if (p < -15) {
            p = -15;
            pan_ = -1.0f;
        } else if (p > 15) {
            p = 15;
            pan_ = 1.0f;
        } else {
            pan_ = v;
        }
        view_.outPan = p;
        if (player_) player_->SetOutPan(0, p);
    }

    void SetPitch(float r) override {
        int semis = 0, cents = 0;
        if (r != 1.0f) {
            // Zero or negative ratios have no logarithm: play at the lowest pitch instead.
            const double lg = r > 0.0f ? std::log10(double(r)) : -1.2;
            // Counts hundredths of a semitone. A ratio of 2 gives 1204, split into 12 semitones
            // and 4 cents; 0.5 gives -12 and -4, as division and remainder both cut toward zero.
            const int n = int(lg * 40.0 * 100.0);
            semis = n / 100;
            cents = n % 100;
        }
        view_.pitchSemitones = semis;
        view_.pitchCents = cents;
        if (player_) player_->SetPitch(semis, cents);
    }

    bool SetPosition3D(float x, float y, float z) override {
        if (!positional_) return false;
        const float h = std::sqrt(x * x + z * z);
        const float d = std::sqrt(x * x + y * y + z * z);
        float dx, dz;
        if (h <= 0.000001f) {
            dx = 0.0f;
            dz = y;
        } else {
            // Stretches the horizontal direction to the full distance, so height counts without
            // changing the bearing. For (3, 12, 4), h is 5 and d is 13, giving dx 7.8 and dz 10.4,
            // again of length 13. A point straight above or below has no bearing and takes the
            // other branch, avoiding a division by zero.
            dx = x * d / h;
            dz = z * d / h;
        }
        float len = std::sqrt(dx * dx + dz * dz);
        // The upper bound is raised to at least the minimum, because std::clamp needs ordered
        // bounds and the setters do not check them.
        len = std::clamp(len, minDistance_, std::max(minDistance_, maxDistance_));
        // With factor 1, a distance of 13 gives -35.
        distanceAttenuation_ = int32_t(len * -2.71828f * distanceFactor_);
        const int32_t sum = baseAttenuation_ + distanceAttenuation_;
        int32_t out = sum;
        if (sum < -960 || distanceAttenuation_ < -960) out = -960;
        else if (sum > 0) out = 0;
        SendVolume(out);
        // Uses the direction before the distance limits, so minimum and maximum distance affect
        // loudness only. Clamping first keeps the cast in range.
        const int px = int(std::clamp(dx, -128.0f, 128.0f));
        const int pz = int(std::clamp(dz, -128.0f, 128.0f));
        view_.pan3dX = px;
        view_.pan3dZ = pz;
        if (player_) player_->Set3DPan(px, pz);
        return true;
    }

    // These three setters only store the value; it takes effect at the next SetPosition3D.
    bool SetMinDistance(float d) override { return positional_ ? (minDistance_ = d, true) : false; }
    bool SetMaxDistance(float d) override { return positional_ ? (maxDistance_ = d, true) : false; }
    bool SetDistanceFactor(float f) override { return positional_ ? (distanceFactor_ = f, true) : false; }

    // Asks the player directly and stores nothing, so the answer can be ahead of the last Update.
    // A looping voice at its end still counts as playing, because Update will restart it.
    int32_t GetState() override {
        if (!player_) return kVoiceIdle;
        if (state_ == kVoicePreparing || state_ == kVoicePlaying) {
            switch (player_->GetStatus()) {
            case kAdxStatusHeader:
            case kAdxStatusPreparing: return kVoicePreparing;
            case kAdxStatusPlaying: return kVoicePlaying;
            case kAdxStatusPlayEnd: return (playFlags_ & kPlayLoop) ? kVoicePlaying : kVoiceEnded;
            case kAdxStatusError: return kVoiceError;
            default: return state_;
            }
        }
        return state_;
    }

    StreamVoiceKitView View() const {
        StreamVoiceKitView v = view_;
        v.hasPlayer = player_ != nullptr;
        v.baseAttenuation = baseAttenuation_;
        v.distanceAttenuation = distanceAttenuation_;
        v.positional = positional_;
        return v;
    }

private:
    bool CreatePlayer() {
        const int size = positional_ ? kAdxWorkSizePositional : kAdxWorkSizeStereo;
        // One work area serves every later creation, so it never shrinks below a request.
        if (!work_ || workSize_ < size) {
            work_ = std::make_unique<uint8_t[]>(std::size_t(size));
            workSize_ = size;
        }
        player_ = AdxStream::Create(2, work_.get(), size);
        if (player_) {
            // A new player is given the volume and pan recorded while there was none.
            player_->SetOutVolume(view_.outVolume);
            player_->SetOutPan(0, view_.outPan);
        }
        return player_ != nullptr;
    }

    // Each open starts at full volume and centred, dropping earlier settings, but the distance
    // limits and factor are kept.
    bool FinishOpen() {
        if (!player_ && !CreatePlayer()) return false;
        pan_ = 0.0f;
        baseAttenuation_ = 0;
        distanceAttenuation_ = 0;
        volume_ = 1.0f;
        SendVolume(0);
        view_.outPan = 0;
        player_->SetOutPan(0, 0);
        state_ = kVoiceOpened;
        return true;
    }

    void SendVolume(int att) {
        view_.outVolume = att;
        if (player_) player_->SetOutVolume(att);
    }

    float KitDuration() const {
        const int rate = player_ ? player_->GetSampleRate() : 0;
        // With no rate known yet the result is -1, so Update tries again on its next call while
        // playing.
        if (rate <= 0) return -1.0f;
        return float(double(player_->GetNumSamples()) * 1000.0 / rate);
    }

    uint32_t playFlags_ = 0;
    int32_t state_ = kVoiceIdle;
    AdxStream* player_ = nullptr;
    std::string name_;
    std::unique_ptr<uint8_t[]> work_;
    int workSize_ = 0;
    float duration_ = -1.0f;
    const void* data_ = nullptr;
    int32_t dataSize_ = 0;
    float pan_ = 0.0f;
    float volume_ = 1.0f;
    int32_t baseAttenuation_ = 0;
    bool positional_ = false;
    // Kept between calls so that SetVolume can combine a new volume with the last position.
    int32_t distanceAttenuation_ = 0;
    float minDistance_ = 1.0f;
    float maxDistance_ = 1000000000.0f;
    float distanceFactor_ = 1.0f;
    StreamVoiceKitView view_;
};

} // namespace

// Gives tenths of a decibel: 0.5 becomes -60. Volumes just above zero can fall below -960 here, so
// SetVolume clamps afterwards.
int32_t VolumeToAttenuation(float v) {
    if (v >= 1.0f) return 0;
    if (v <= 0.0f) return -960;
    // Single precision, as the volume arrives: 0.1 gives exactly -200.
    return int32_t(200.0f * std::log10(v));
}

// A null pointer or another kind of voice fails the cast and yields a default view.
StreamVoiceKitView InspectStreamVoice(StreamVoice* voice) {
    auto* impl = dynamic_cast<StreamVoiceImpl*>(voice);
    return impl ? impl->View() : StreamVoiceKitView{};
}

StreamVoice* NewStreamVoice() { return new StreamVoiceImpl(); }

} // namespace Runix::Sound
