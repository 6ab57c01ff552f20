#pragma once
// Streamed voice: an ADX/AHX stream opened by file name or from memory and
// controlled by state, volume, pan, pitch and 3D position. Main thread only.
#include <cstdint>
#include <string>

namespace Runix::Sound {

// Voice states.
enum StreamVoiceState : int32_t {
    kVoiceIdle = 0,
    kVoiceOpened = 1,
    kVoiceStopped = 2,
    kVoicePreparing = 3,
    kVoicePlaying = 4,
    kVoiceEnded = 5,
    kVoicePaused = 6,
    kVoiceError = -1,
};

// Play flags.
inline constexpr uint32_t kPlayLoop = 1u;        // restart at the end
inline constexpr uint32_t kPlayAutoRelease = 2u; // the manager destroys it once ended

class StreamVoice {
public:
    virtual ~StreamVoice() = default;
    virtual void Init() = 0;
    virtual void Destroy() = 0;
    virtual void Update() = 0;
    // params: null or a pointer to a word; nonzero makes the voice positional.
    virtual bool OpenFile(const std::string& path, const int32_t* params, bool skipHeader) = 0;
    virtual bool OpenMemory(const void* data, int32_t size, const int32_t* params) = 0;
    virtual void Close() = 0;
    virtual bool Play(uint32_t flags) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual float GetPosition() = 0;   // milliseconds
    virtual float GetDuration() = 0;   // milliseconds, -1 while unknown
    virtual float GetVolume() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetPan(float pan) = 0;
    virtual float GetPan() = 0;
    virtual void SetPitch(float ratio) = 0;
    virtual bool SetPosition3D(float x, float y, float z) = 0;
    virtual bool SetMinDistance(float d) = 0;
    virtual bool SetMaxDistance(float d) = 0;
    virtual bool SetDistanceFactor(float f) = 0;
    virtual int32_t GetState() = 0;
    virtual uint32_t GetPlayFlags() = 0;
};

// Attenuation in tenths of a decibel for a linear volume: 0 at 1.0 and above,
// -960 at 0.0 and below, else 200 x log10(v) truncated toward zero.
int32_t VolumeToAttenuation(float volume);

// What the voice hands the stream player; read back by tests.
struct StreamVoiceKitView {
    bool hasPlayer = false;
    int outVolume = 0;      // tenths of a decibel
    int outPan = 0;         // -15 .. 15
    int pitchSemitones = 0;
    int pitchCents = 0;
    int pan3dX = 0, pan3dZ = 0;
    int32_t baseAttenuation = 0;
    int32_t distanceAttenuation = 0;
    bool positional = false;
};
StreamVoiceKitView InspectStreamVoice(StreamVoice* voice);

// A new voice of the one implementation (not yet initialised).
StreamVoice* NewStreamVoice();

} // namespace Runix::Sound
