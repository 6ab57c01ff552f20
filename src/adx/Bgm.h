#pragma once
// Music, jingles and voices: background music and jingles streamed on the stream
// system's channel 0 ("./resource/gd_PC/ADX/" + name), voices by number from the
// voice archive of the current voice language on three voice channels. The music
// task ADX_TaskLoop starts pending music after a short delay, runs the fades and
// starts requested voices. Main thread only.
#include <cstdint>

namespace Runix::Sound {
class AdxStream;
class StreamVoice;
} // namespace Runix::Sound
struct Task;

struct VoiceChannel {
    std::uint8_t state;        // 1 ready, 4 paused
    std::uint8_t priority;     // of the voice it plays (0 cannot be interrupted)
    std::int32_t requested;    // voice number, -1 none
    std::int32_t lastStatus;   // the stream player's status, -1 never started
    Runix::Sound::AdxStream* handle;
    void* work;
    void* readBuffer;
};

struct BgmWork {
    std::uint8_t state;        // 0 start pending, 1 playing, 2 fading in, 3 fading out, 4 paused
    std::int16_t countdown;
    std::int32_t queuedState;  // 2 or 3 from BgmFadeIn / BgmFadeOut, 0 none
    std::int32_t targetVolume; // tenths of a decibel
    std::int32_t lastStatus;
    Runix::Sound::StreamVoice* player; // stream channel 0
    char* musicName;
    char* queuedName;
    char* interruptName;
    VoiceChannel voices[3];
};

// The music work (null while the music task does not exist) and its task.
extern BgmWork* MusicWork;
extern Task* BgmTask;
// The voice language whose archive is in partition 30 (-1 none).
extern std::int8_t VoiceLanguageLoaded;
extern int VoiceLastChannel;
// The name BgmPlayOrDefer keeps while a story event opens the stage.
extern char BgmDeferredName[64];

// Task.
int BgmTaskCreate();
void BgmTaskInit();
void BgmTaskEnd();
void BgmTaskDestroy(Task* task);
// Frees the music task's stream player to make room for a block that could not
// be allocated; the music stays silent until the task is made again.
void BgmStreamFree();
void ADX_TaskLoop(Task* task);

// Music. Names are file names of the ADX folder: a name holding "/", "\" or ".."
// is refused with a diagnostic.
void BgmSetName(const char* name);
void BgmPlay();
void BgmPlayIfNew(const char* name);
void BgmPlayOrDefer(const char* name);
void BgmChange(const char* name);
void BgmJingleCancel();
void BgmStop();
int BgmStatus();
void BgmPause();
void BgmResume();
void BgmPauseAll();
void BgmResumeAll();
void BgmFadeIn(int target);
void BgmFadeOut();
void BgmSetVolume(int volume);
// The music target volume (the mono setting's -55 or 0), applied at once in state 0 or 1.
void BgmSetTargetVolume(int volume);
void BgmSetState(int state);
void JinglePlay(const char* name);
void JingleTask(Task* task);
void JingleEnd(Task* task);

// Voices.
int VoiceRequest(int priority, int voiceNumber);
int VoicePlay(int voiceNumber);
void VoiceStop(int channel);
void VoiceStopAll();
void VoicePause();
void VoiceResume();
// At game shut-down: the next music task start loads the voice archive again.
void VoiceLanguageReset();

// Stream channels of the platform's stream system.
Runix::Sound::StreamVoice* StreamOpen(const char* name, int channel);
void StreamPlayFile(const char* name);
void StreamStartChannel(int channel);
inline void StreamRestartAtVolume(int channel) { StreamStartChannel(channel); }
void StreamStop(int channel);
void StreamClose(int channel);
void StreamDestroy(int channel);
void StreamPauseChannel(int channel);
void StreamResumeChannel(int channel);
// 0 stopped, 2 preparing, 3 playing (or paused), 5 ended, -1 error or no player.
int StreamStatus(Runix::Sound::StreamVoice* player);

// True when the name may become part of a stream path.
bool BgmNameIsSafe(const char* name);

// The heard-music bits.
void BgmMarkHeard(const char* name);
int BgmWasHeard(const char* name);
