/*
 * Keeps one work record for music, jingles and voices, driven by a task. Most music calls only
 * store names, a state and a countdown in MusicWork; ADX_TaskLoop later starts the stream through
 * BgmStartStep, moves the volume for fades and hands waiting voice numbers to their players. A
 * jingle is queued beside the music name, and its own task brings the music back when it ends.
 * BgmTaskCreate has to run first, since without MusicWork the music and voice calls do nothing or
 * return -1. Music names are checked before they become a path.
 */
#include "src/adx/Bgm.h"

#include "platform/resource/ResourceReader.h"
#include "platform/runix/base/FileStream.h"
#include "platform/runix/base/Path.h"
#include "platform/sound/AfsArchive.h"
#include "platform/sound/SoundKit.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/StreamVoice.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SoundHooks.h"
#include "src/task/Task.h"

#include <cmath>
#include <cstring>
#include <string>

BgmWork* MusicWork = nullptr;
Task* BgmTask = nullptr;
std::int8_t VoiceLanguageLoaded = -1;
int VoiceLastChannel = 0;
char BgmDeferredName[64] = {};

namespace {

constexpr int BgmVoicePartition = 30;
constexpr int BgmVoiceWorkSize = 80164;
constexpr int BgmVoiceReadSize = 8192;
constexpr const char* BgmSource = "..\\..\\src\\adx\\adx.c";

using Runix::Sound::StreamVoice;

// Gives the stream system only when it is initialised and has a stream manager, so callers need to
// test just this one pointer before they use either.
StreamSoundSystem* BgmStreams() {
    StreamSoundSystem* s = StreamSoundSystem::GetInstance();
    return s && s->initialised && s->streamManager ? s : nullptr;
}

std::string BgmStreamPath(const char* name) {
    return Runix::Base::NormalizePath(std::string(kResourceRoot) + "gd_PC/" + "ADX/" + name);
}

// The caller owns the copy and releases it with BgmFreeName or MemFree. When the allocation fails
// the result is null, which the name fields treat as no name.
char* BgmCopyName(const char* name) {
    const std::size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MemAlloc(n, BgmSource, 1));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

void BgmFreeName(char*& name) {
    if (name) MemFree(name, BgmSource, 2); // deferred: a reader this frame still sees it
    name = nullptr;
}

bool BgmNamesEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Preparing or playing (mapped status 2 or 3).
bool BgmStreamBusy(StreamVoice* player) {
    const int s = StreamStatus(player);
    return s == 2 || s == 3;
}

// Counts the start delay down and then opens the stream. With a countdown of 5, five calls only
// decrement and the sixth starts the file. A queued name goes before the music name, so a jingle
// wins when both are set. With neither name the state stays 0 and nothing happens.
void BgmStartStep() {
    BgmWork* w = MusicWork;
    if (w->queuedName) {
        if (w->countdown <= 0) {
            w->state = 1;
            w->countdown = 0;
            StreamPlayFile(w->queuedName);
            StreamStartChannel(0);
            // Ownership of the queued name moves to interruptName without a copy. The old
            // interruptName must be freed first, and queuedName must be cleared afterwards, or two
            // fields would own one block.
            BgmFreeName(w->interruptName);
            w->interruptName = w->queuedName;
            w->queuedName = nullptr;
        } else {
            --w->countdown;
        }
    } else if (w->musicName) {
        if (w->countdown <= 0) {
            w->state = 1;
            w->countdown = 0;
            StreamPlayFile(w->musicName);
            StreamStartChannel(0);
            // The music itself starts, so no jingle is in front of it any more. musicName is kept,
            // which lets BgmPlay start it again later.
            BgmFreeName(w->interruptName);
        } else {
            --w->countdown;
        }
    }
}

// Letter case is ignored the game's way: bytes above 0x60 lowered by 0x20.
bool BgmNamesEqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        // 'a' (0x61) becomes 'A' (0x41), but the folding is not limited to letters: '{' (0x7b)
        // also matches '[' (0x5b).
        if (x > 0x60) x = static_cast<unsigned char>(x - 0x20);
        if (y > 0x60) y = static_cast<unsigned char>(y - 0x20);
        if (x != y) return false;
        if (!x) return true;
    }
}

// The position in the list is also the number of the heard bit. The second bound keeps it inside
// the HeardMusicBytes field; names beyond it, unknown names and a missing list give -1.
int BgmMusicIndex(const char* name) {
    if (!name || !BgmMusicFileList) return -1;
    for (int i = 0; i < BgmMusicFileCount && i < HeardMusicBytes * 8; ++i)
        if (BgmMusicFileList[i] && BgmNamesEqualNoCase(BgmMusicFileList[i], name)) return i;
    return -1;
}

// Language 0 takes one archive and every other value takes the other. A failed load leaves
// VoiceLanguageLoaded at -1, so the next BgmTaskInit tries again.
void BgmVoiceArchiveLoad() {
    const std::string path = Runix::Base::NormalizePath(std::string(kResourceRoot) + "gd_PC/" +
                                                        (VoiceLanguage == 0 ? "event_adx.afs" : "event_adx_e.afs"));
    Runix::Sound::Kit::LoadAfsPartition(BgmVoicePartition, path);
    // The partition load finishes before it returns: 3 loaded, 4 failed.
    VoiceLanguageLoaded = Runix::Sound::Kit::AfsPartitionStatus(BgmVoicePartition) == 3
                              ? std::int8_t(VoiceLanguage) : std::int8_t(-1);
}

// Whether the loaded voice archive holds the voice. A voice it lacks stays silent
// (as every voice does without an archive) instead of reaching the stream player,
// which would report it as a read error.
bool BgmVoiceInArchive(int voiceNumber) {
    const Runix::Sound::AfsArchive* archive = Runix::Sound::Kit::AfsPartition(BgmVoicePartition);
    if (!archive) return false;
    if (archive->Entry(std::size_t(voiceNumber))) return true;
    RuntimeDiagnostic("voice %d is not in the voice archive: it stays silent", voiceNumber);
    return false;
}

} // namespace

// Accepts a plain file name of 1 to 255 characters. Two dots in a row are refused anywhere, so
// "a..b" fails as well as "..".
bool BgmNameIsSafe(const char* name) {
    if (!name || !*name || std::strlen(name) > 255) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) return false;
    return true;
}

namespace {
bool BgmCheckName(const char* name) {
    if (BgmNameIsSafe(name)) return true;
    RuntimeDiagnostic("music name \"%s\" refused: not a file name of the ADX folder", name ? name : "(null)");
    return false;
}
} // namespace

// ---- stream channels -------------------------------------------------------

int StreamStatus(StreamVoice* player) {
    // Folds the player's raw states into fewer values: 0, 1 and 2 all count as stopped, and 6
    // counts as playing together with 4. Compare the result only with mapped values, not with what
    // GetState returns.
    if (!player) return -1;
    switch (player->GetState()) {
    case 0: case 1: case 2: return 0;
    case 3: return 2;
    case 4: case 6: return 3;
    case 5: return 5;
    default: return -1;
    }
}

StreamVoice* StreamOpen(const char* name, int channel) {
    StreamSoundSystem* s = BgmStreams();
    if (!s || channel < 0 || channel >= StreamSoundSystem::kChannelCount) return nullptr;
    StreamVoice* v = nullptr;
    // A null or refused name skips the file and falls through to the empty player, so the channel
    // still gets a voice that StreamPlayFile can open a file on later.
    if (name && BgmCheckName(name)) v = s->streamManager->CreateVoiceFromFile(BgmStreamPath(name), nullptr);
    if (!v) v = s->streamManager->CreateVoice(); // missing file: an empty player
    s->SetChannel(channel, v);
    return v;
}

void StreamPlayFile(const char* name) {
    StreamSoundSystem* s = BgmStreams();
    StreamVoice* v = s ? s->Channel(0) : nullptr;
    if (!v || !BgmCheckName(name)) return;
    const std::string path = BgmStreamPath(name);
    // A music file that is not there is missing data, not a failing read: the
    // channel is left empty (silent, so the start that follows plays nothing) rather
    // than handing the stream player a file it would report as a read error.
    if (!Runix::Base::FileStream::Exists(path)) {
        RuntimeDiagnostic("music file \"%s\" not found: the music stays silent", name);
        v->Close();
        return;
    }
    v->OpenFile(path, nullptr, true);
}

void StreamStartChannel(int channel) {
    StreamSoundSystem* s = BgmStreams();
    StreamVoice* v = s ? s->Channel(channel) : nullptr;
    if (!v) return;
    v->Play(0);
    // 0.65 is the gain BgmSetVolume gives for volume 0, the top of its range.
    v->SetVolume(0.65f);
}

void StreamStop(int channel) {
    StreamSoundSystem* s = BgmStreams();
    if (StreamVoice* v = s ? s->Channel(channel) : nullptr) v->Stop();
}

void StreamClose(int channel) {
    StreamSoundSystem* s = BgmStreams();
    if (StreamVoice* v = s ? s->Channel(channel) : nullptr) v->Close();
}

void StreamDestroy(int channel) {
    StreamSoundSystem* s = BgmStreams();
    StreamVoice* v = s ? s->Channel(channel) : nullptr;
    if (!v) return;
    // The voice is closed before it is released, and the channel is cleared last so that it does
    // not keep a pointer to a released voice.
    v->Close();
    s->streamManager->ReleaseVoice(v);
    s->SetChannel(channel, nullptr);
}

void StreamPauseChannel(int channel) {
    StreamSoundSystem* s = BgmStreams();
    if (StreamVoice* v = s ? s->Channel(channel) : nullptr) v->Pause();
}

void StreamResumeChannel(int channel) {
    StreamSoundSystem* s = BgmStreams();
    if (StreamVoice* v = s ? s->Channel(channel) : nullptr) v->Resume();
}

// ---- the task --------------------------------------------------------------

int BgmTaskCreate() {
    if (BgmTask) return 1;
    Task* task = TaskCreate(0, ADX_TaskLoop, "ADX_TaskLoop");
    if (!task) return 0;
    auto* w = static_cast<BgmWork*>(MemCalloc(1, sizeof(BgmWork), BgmSource, 10));
    if (!w) {
        TaskFree(task);
        return 0;
    }
    // The globals and the destructor are set before the buffers are allocated, because
    // BgmTaskDestroy finds the work through MusicWork. The work is zeroed, so it can also clean up
    // when only some buffers exist.
    MusicWork = w;
    BgmTask = task;
    task->destructor = BgmTaskDestroy;
    for (auto& v : w->voices) {
        v.work = MemAlloc(BgmVoiceWorkSize, BgmSource, 11);
        v.readBuffer = MemAlloc(BgmVoiceReadSize, BgmSource, 12);
        if (!v.work || !v.readBuffer) {
            TaskFree(task);
            return 0;
        }
    }
    BgmTaskInit();
    return 1;
}

void BgmTaskInit() {
    BgmWork* w = MusicWork;
    if (!w) return;
    // (The kit forgets its partitions when it goes down; load again then too.)
    if (VoiceLanguageLoaded != std::int8_t(VoiceLanguage) ||
        Runix::Sound::Kit::AfsPartitionStatus(BgmVoicePartition) != 3)
        BgmVoiceArchiveLoad();
    // Each voice player works in the buffer of its channel. An existing handle is kept, so calling
    // this again does not make a second player on the same memory.
    for (auto& v : w->voices)
        if (!v.handle) v.handle = Runix::Sound::AdxStream::Create(1, v.work, BgmVoiceWorkSize);
    w->player = StreamOpen(nullptr, 0);
    w->lastStatus = -1;
    if (w->player) {
        w->targetVolume = MonoSound ? -55 : 0;
        BgmSetVolume(w->targetVolume);
    }
    for (auto& v : w->voices) {
        if (v.handle) v.handle->SetOutVolume(0);
        v.state = 1;
        v.requested = -1;
        v.lastStatus = -1;
    }
    w->state = 0;
}

void BgmTaskEnd() {
    if (BgmTask) TaskFree(BgmTask);
}

void BgmTaskDestroy(Task*) {
    BgmWork* w = MusicWork;
    if (w) {
        if (w->player) w->player->Stop();
        BgmFreeName(w->musicName);
        BgmFreeName(w->queuedName);
        BgmFreeName(w->interruptName);
        StreamSoundSystem* s = BgmStreams();
        // StreamDestroy releases whatever voice is in the channel, so it runs only while channel 0
        // still holds this task's player.
        if (w->player && s && s->Channel(0) == w->player) StreamDestroy(0);
        w->player = nullptr;
        // VoiceStopAll reaches the handles through MusicWork, so it must come before the handles
        // are destroyed and the pointer is cleared. Below, each player is destroyed before the
        // work memory it was created with is freed.
        VoiceStopAll();
        for (auto& v : w->voices) {
            Runix::Sound::AdxStream::Destroy(v.handle);
            v.handle = nullptr;
            if (v.work) MemFree(v.work, BgmSource, 20);
            if (v.readBuffer) MemFree(v.readBuffer, BgmSource, 21);
            v.work = v.readBuffer = nullptr;
        }
        MemFree(w, BgmSource, 22);
    }
    MusicWork = nullptr;
    BgmTask = nullptr;
}

void BgmStreamFree() {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    // With player null, ADX_TaskLoop skips its whole music part, while the voice channels carry
    // on.
    w->player->Stop();
    StreamSoundSystem* s = BgmStreams();
    if (s && s->Channel(0) == w->player) StreamDestroy(0);
    w->player = nullptr;
}

void ADX_TaskLoop(Task*) {
    BgmReadErrorCheckHook();
    BgmWork* w = MusicWork;
    if (!w) return;
    if (w->player) {
        // A requested fade waits while a start is pending (0) or the music is paused (4), and is
        // taken over once the state is another one.
        if (w->queuedState && w->state != 0 && w->state != 4) {
            w->state = std::uint8_t(w->queuedState);
            w->queuedState = 0;
        }
        StreamSoundSystem* s = BgmStreams();
        // The fade continues from the volume kept in the stream system, moving 8 units per update.
        // From -960 to a target of 0 that takes 120 updates: at -8 the next step would no longer
        // be below 0, so the target is set exactly and the state returns to 1.
        const int c = s ? s->musicVolume : -999;
        switch (w->state) {
        case 0: BgmStartStep(); break;
        case 2:
            if (c + 8 < w->targetVolume) BgmSetVolume(c + 8);
            else {
                BgmSetVolume(w->targetVolume);
                w->state = 1;
            }
            break;
        // BgmSetVolume stops the descent at -960. The state remains 3 there until another call
        // changes it.
        case 3: BgmSetVolume(c - 8); break;
        default: break;
        }
        const int status = w->player->GetState();
        // This is the raw player state, not the value of StreamStatus. lastStatus keeps -1 while a
        // fresh player is still in state 2, so "never started" stays distinct.
        if (!(status == 2 && w->lastStatus == -1)) w->lastStatus = status;
    }
    for (auto& v : w->voices) {
        if (!v.handle || v.state != 1) continue;
        if (v.requested >= 0) {
            if (BgmVoiceInArchive(v.requested)) v.handle->StartAfs(BgmVoicePartition, v.requested);
            // The request is cleared even when the archive lacks the voice, so it is tried and
            // reported once rather than on every update.
            v.requested = -1;
        }
        const int status = v.handle->GetStatus();
        // An idle player does not overwrite the initial -1. VoiceRequest reads this stored status,
        // not the live one.
        if (!(status == 0 && v.lastStatus == -1)) v.lastStatus = status;
        v.handle->SetOutVolume(0);
    }
}

// ---- music -----------------------------------------------------------------

void BgmSetName(const char* name) {
    BgmWork* w = MusicWork;
    if (!w || !BgmCheckName(name)) return;
    BgmFreeName(w->musicName);
    w->musicName = BgmCopyName(name);
}

// Restarts the music name from its beginning after the delay and marks it as heard. Without a
// music name the stream is still stopped, but the state and countdown stay as they were.
void BgmPlay() {
    BgmWork* w = MusicWork;
    if (!w) return;
    BgmMarkHeard(nullptr);
    if (w->player && BgmStreamBusy(w->player)) w->player->Stop();
    if (w->musicName) {
        w->state = 0;
        w->countdown = 5;
    }
}

void BgmPlayIfNew(const char* name) {
    BgmWork* w = MusicWork;
    // The comparison is with the chosen name, not with what is sounding: the same name does
    // nothing even when the stream has stopped or a jingle is playing.
    if (!w || !name || BgmNamesEqual(w->musicName, name)) return;
    if (!BgmCheckName(name)) return;
    BgmSetName(name);
    BgmPlay();
}

void BgmPlayOrDefer(const char* name) {
    if (!name) return;
    if (BgmStoryIntroStageHook()) {
        std::strncpy(BgmDeferredName, name, sizeof BgmDeferredName - 1);
        BgmDeferredName[sizeof BgmDeferredName - 1] = '\0';
        return;
    }
    if (!BgmCheckName(name)) return;
    BgmSetName(name);
    BgmPlay();
}

void BgmChange(const char* name) {
    BgmWork* w = MusicWork;
    if (!w || !w->player || !BgmCheckName(name)) return;
    if (BgmStreamBusy(w->player)) w->player->Stop();
    BgmFreeName(w->queuedName);
    // Only the queue changes. musicName stays, so a later BgmPlay returns to the music that was
    // interrupted.
    w->queuedName = BgmCopyName(name);
    w->state = 0;
    w->countdown = 5;
}

void BgmJingleCancel() {
    BgmWork* w = MusicWork;
    if (!w) return;
    BgmFreeName(w->interruptName);
    BgmPlay();
}

void BgmStop() {
    // Neither the names nor the state are touched, so a start that is still pending goes ahead
    // afterwards.
    if (MusicWork && MusicWork->player) MusicWork->player->Stop();
}

int BgmStatus() { return MusicWork && MusicWork->player ? StreamStatus(MusicWork->player) : -1; }

void BgmPause() {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    // A pending start is carried out at once, because otherwise there would be no stream to pause
    // and ADX_TaskLoop would start it during the pause. If no name is set the state stays 0 and
    // the pause below is skipped.
    if (w->state == 0) {
        w->countdown = 0;
        BgmStartStep();
    }
    if (w->state == 1) {
        StreamPauseChannel(0);
        StreamPauseChannel(1);
        w->state = 4;
    }
}

void BgmResume() {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    StreamResumeChannel(0);
    w->state = 1;
}

void BgmPauseAll() {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    if (w->state == 0) {
        w->countdown = 0;
        BgmStartStep();
    }
    // Unlike BgmPause this does not ask for state 1, so a running fade is paused too; resuming
    // then goes to state 1 and not back into the fade.
    StreamPauseChannel(0);
    w->state = 4;
    VoicePause();
}

void BgmResumeAll() {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    StreamResumeChannel(0);
    w->state = 1;
    VoiceResume();
}

void BgmFadeIn(int target) {
    BgmWork* w = MusicWork;
    if (!w || !w->player) return;
    BgmSetVolume(-960);
    w->queuedState = 2;
    // A target above 0 counts as 0, and mono sound lowers it by 55, so 0 becomes -55. In state 0
    // or 1 the next line sets that volume at once; the gradual rise from -960 is seen when coming
    // from another state, such as a fade-out.
    w->targetVolume = (target > 0 ? 0 : target) - (MonoSound ? 55 : 0);
    if (w->state == 0 || w->state == 1) BgmSetVolume(w->targetVolume);
}

void BgmFadeOut() {
    if (MusicWork) MusicWork->queuedState = 3;
}

void BgmSetVolume(int volume) {
    StreamSoundSystem* s = BgmStreams();
    // The range is -960 to 0 in tenths of a decibel, turned into a linear gain below: 0 gives
    // 0.65, and -55 gives 10^(-0.275) x 0.65, about 0.345.
    if (volume < -960) volume = -960;
    if (volume > 0) volume = 0;
    if (s) s->musicVolume = volume;
    if (MusicWork && MusicWork->player)
        MusicWork->player->SetVolume(float(std::pow(10.0, volume / 200.0) * 0.65));
}

void BgmSetTargetVolume(int volume) {
    BgmWork* w = MusicWork;
    if (!w) return;
    w->targetVolume = volume;
    if ((w->state == 0 || w->state == 1) && w->player) BgmSetVolume(volume);
}

void BgmSetState(int state) {
    if (MusicWork) MusicWork->state = std::uint8_t(state);
}

void JinglePlay(const char* name) {
    if (!BgmCheckName(name)) return;
    // Marked before the task check, so the jingle counts as heard even when there is no music task
    // to play it.
    BgmMarkHeard(name);
    if (!BgmTask) return;
    Task* task = TaskCreate(2, JingleTask, "JingleTask");
    if (!task) return;
    task->destructor = JingleEnd;
    // The task owns its own copy of the name, apart from the queued one, and uses it to recognise
    // its jingle in queuedName and interruptName. JingleEnd frees it.
    task->userData.pointer = BgmCopyName(name);
    if (!task->userData.pointer) {
        TaskMarkFree(task);
        return;
    }
    BgmChange(name);
}

void JingleTask(Task* task) {
    BgmWork* w = MusicWork;
    const char* name = static_cast<const char*>(task->userData.pointer);
    if (!w || !name) {
        TaskFree(task);
        return;
    }
    const int status = BgmStatus();
    // With the stream idle, the jingle is either still waiting in the queue, and the task stays,
    // or it is over. While the stream plays in state 1, a different interruptName means something
    // else has replaced it.
    if (status != 2 && status != 3) {
        if (!BgmNamesEqual(w->queuedName, name)) TaskFree(task);
    } else if (status == 3) {
        if (w->state == 1 && !BgmNamesEqual(w->interruptName, name)) TaskFree(task);
    }
}

void JingleEnd(Task* task) {
    char* name = static_cast<char*>(task->userData.pointer);
    task->userData.pointer = nullptr;
    BgmWork* w = MusicWork;
    if (w && name) {
        // The music returns only if this jingle was the last one started or is still queued; a
        // queued one is dropped first so that it cannot start. If a newer jingle is already
        // queued, BgmPlay merely restarts the delay, since BgmStartStep takes the queued name
        // first.
        if (BgmNamesEqual(w->interruptName, name)) {
            BgmPlay();
        } else if (BgmNamesEqual(w->queuedName, name)) {
            BgmFreeName(w->queuedName);
            BgmPlay();
        }
    }
    if (name) MemFree(name, BgmSource, 30);
}

// ---- voices ----------------------------------------------------------------

int VoiceRequest(int p, int voiceNumber) {
    BgmWork* w = MusicWork;
    if (!w) return -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Channels 0 and 1 take turns, so three attempts cover both and the first one again. The
        // result is the channel, or -1 when neither can be taken.
        const int ch = (VoiceLastChannel + 1) % 2;
        VoiceLastChannel = ch;
        VoiceChannel& v = w->voices[ch];
        // A channel that never started, is idle or has ended is free whatever its priority.
        // Otherwise the priority of its voice decides: 1 yields to 0, 2 yields to 0 to 2, and 3
        // yields to 0, 1 and 3 but not to 2.
        bool take = v.lastStatus == -1 || v.lastStatus == 0 || v.lastStatus == 5;
        if (!take) {
            switch (v.priority) {
            case 0: take = false; break;
            case 1: take = p == 0; break;
            case 2: take = p == 0 || p == 1 || p == 2; break;
            case 3: take = p == 0 || p == 1 || p == 3; break;
            default: take = true; break;
            }
        }
        if (take) {
            // Only the number is stored; ADX_TaskLoop starts it on its next pass. Until then
            // another request that takes this channel replaces it.
            v.requested = voiceNumber;
            v.state = 1;
            v.priority = std::uint8_t(p);
            return ch;
        }
    }
    return -1;
}

int VoicePlay(int voiceNumber) { return VoiceRequest(2, voiceNumber); }

void VoiceStop(int channel) {
    BgmWork* w = MusicWork;
    if (!w || channel < 0 || channel > 2) return;
    Runix::Sound::AdxStream* h = w->voices[channel].handle;
    if (h && h->GetStatus() != 0) h->Stop();
}

void VoiceStopAll() {
    for (int ch = 0; ch < 3; ++ch) VoiceStop(ch);
}

void VoicePause() {
    if (!MusicWork) return;
    for (auto& v : MusicWork->voices) {
        if (!v.handle) continue;
        v.handle->Pause(1);
        // ADX_TaskLoop skips channels that are not in state 1, so a waiting request and the last
        // status are held until VoiceResume.
        v.state = 4;
    }
}

void VoiceResume() {
    if (!MusicWork) return;
    for (auto& v : MusicWork->voices) {
        if (!v.handle) continue;
        v.handle->Pause(0);
        v.state = 1;
    }
}

void VoiceLanguageReset() { VoiceLanguageLoaded = -1; }

// ---- heard music -----------------------------------------------------------

// The field lives in the persistent state, so every save carries it.
void BgmMarkHeard(const char* name) {
    if (!name) name = MusicWork ? MusicWork->musicName : nullptr;
    const int i = BgmMusicIndex(name);
    if (i < 0) return;
    // Index 11, for example, is bit 3 (mask 8) of byte 1 of the field.
    std::uint8_t& byte = PersistentState[HeardMusicOffset + (i >> 3)];
    byte = std::uint8_t(byte | (1u << (i & 7)));
}

int BgmWasHeard(const char* name) {
    const int i = BgmMusicIndex(name);
    if (i < 0) return 0;
    return (PersistentState[HeardMusicOffset + (i >> 3)] >> (i & 7)) & 1;
}
