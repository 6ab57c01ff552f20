#pragma once
// The sound kit shared by the engine's sound and stream managers: the audio output
// (SDL2; its callback thread is the sound output thread), our mixer, the stream
// decode thread, AFS partitions and the stream players (`AdxStream`).
//
// Main-thread API; the output callback and the decode thread are internal.
#include "platform/sound/Mixer.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace Runix::Sound {

class AfsArchive;

// Status codes of a stream player.
enum AdxStatus : int {
    kAdxStatusStopped = 0,
    kAdxStatusHeader = 1,     // reading the header
    kAdxStatusPreparing = 2,  // decoding ahead before output starts
    kAdxStatusPlaying = 3,
    kAdxStatusDecodeEnd = 4,  // all decoded, the tail still plays
    kAdxStatusPlayEnd = 5,
    kAdxStatusError = 6,
};

// Work-area sizes the voices pass to AdxStream::Create.
inline constexpr int kAdxWorkSizePositional = 88548;
inline constexpr int kAdxWorkSizeStereo = 143844;

namespace Kit {

// Shared state of the managers (process-wide).
int& KitUsers();     // managers that called Init and not yet Finish
int& MovieUsers();   // sound managers that initialised the movie layer
uint32_t& ServerTick();

bool IsUp();
// Opens the output (48,000 Hz stereo 16-bit, else 44,100) and starts the decode
// thread. When the device cannot be opened after one retry, reports
// "DirectSound Create Failed!" (once per process) and stays down.
bool SetUp(SDL_Window* window);
void ShutDown();

// The shared per-frame server step: runs the kit's server only when this manager's
// lastServerTick equals ServerTick (then advances it); lastServerTick follows it.
void ServerStep(uint32_t& lastServerTick);
// How many times the kit's own server ran (for tests).
uint64_t ServerRuns();

Mixer& GetMixer();
int OutputRate();

// The rate kept after asking the output for 48,000 Hz: the read-back rate when the
// request succeeded and gave 48,000, else 44,100.
int ChoosePrimaryRate(bool setSucceeded, int readBackRate);

// Test and headless hooks. Manual output: no device is opened and the mix is pulled
// with Pull (stereo float frames at OutputRate).
enum class OutputMode { Device, Manual };
void SetOutputMode(OutputMode mode);
void Pull(float* stereo, int frames);
// Replaces the message box shown when the device cannot be created (null restores it).
using ErrorReporter = void (*)(const char* text, const char* caption);
void SetErrorReporter(ErrorReporter reporter);
// Lets the next failure show its message again.
void ResetErrorShown();

// AFS partitions: archives whose numbered files streams can start from.
// Status: 3 loaded, 4 failed, 0 empty.
bool LoadAfsPartition(int partition, const std::string& path);
int AfsPartitionStatus(int partition);
const AfsArchive* AfsPartition(int partition);
inline constexpr int kAfsPartitionCount = 64;

} // namespace Kit

// A stream player of the kit: decodes an ADX or AHX file, a memory image or an AFS
// entry ahead on the decode thread into a mixer voice.
class AdxStream {
public:
    // Null when the kit is down, maxChannels is not 1 or 2, or there is no work area.
    static AdxStream* Create(int maxChannels, void* work, int workSize);
    static void Destroy(AdxStream* stream);

    void StartFile(const std::string& path);      // header loop points honoured
    void StartFileLoop(const std::string& path);  // and without them, restart at the end
    void StartMemory(const void* data, int size); // the memory must outlive the playback
    void StartAfs(int partition, int fileId);
    void Stop();
    void Pause(int on);                           // 1 pause, 0 resume

    int GetStatus();                              // AdxStatus
    int GetNumSamples();                          // 0 until the header is read
    int GetSampleRate();
    int GetTimeHundredths();                      // playback time in 1/100 s
    bool IsPaused();
    // Frames of decoded sound the player can hold now: none while it is stopped
    // or once it has played out.
    std::size_t QueueFrames();

    void SetOutVolume(int tenthsDb);              // 0 .. -960
    void SetOutPan(int channel, int pan);         // -15 .. 15
    void SetPitch(int semitones, int cents);
    void Set3DPan(int x, int z);                  // -128 .. 128
    // What the setters above left on the voice (tests and diagnostics).
    struct Settings {
        int attenuation = 0, pitchCents = 0, pan3dX = 0, pan3dZ = 0;
    };
    Settings GetSettings();

    struct Core;
private:
    AdxStream() = default;
    ~AdxStream() = default;
    std::shared_ptr<Core> core_;
};

} // namespace Runix::Sound
