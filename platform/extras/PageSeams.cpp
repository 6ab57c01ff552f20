/*
 * Gives the pages their sound, music and pad services through replaceable function pointers, and
 * keeps a log of what was asked for. The default sound and music hooks write their log entry first
 * and then call the game's service, so a hook that a test installs must call Log itself if the
 * entry is wanted. ResetHooks puts the defaults back and empties the log. The two pad reads at the
 * end take PadStates directly and are neither hooked nor logged.
 */
#include "platform/extras/PageSeams.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRenderer.h"
#include "platform/resource/Resource.h"
#include "platform/sound/MoviePlayer.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"

namespace pages {

std::vector<std::string> CallLog;

void Log(const std::string& entry) {
    // Bounded: a page left running for hours must not grow it without end.
    if (CallLog.size() >= 4096) CallLog.erase(CallLog.begin(), CallLog.begin() + 2048);
    CallLog.push_back(entry);
}

// Counts exact matches among the entries still kept; those that Log has already dropped are no
// longer counted.
int LogCount(const std::string& entry) {
    return static_cast<int>(std::count(CallLog.begin(), CallLog.end(), entry));
}

namespace {

std::string FeSeamHex(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "se %X", static_cast<unsigned>(id));
    return text;
}

void FeSeamSoundEffect(int id) {
    Log(FeSeamHex(id));
    SeRequest(id, nullptr, 0, 0);
}

void FeSeamPadRefresh() {
    PadStateRefreshLite();
}

void FeSeamMusicStop(bool freeTask) {
    Log(freeTask ? "music stop all" : "music stop");
    if (MusicWork && MusicWork->state == 1) StreamStop(0);
    if (!freeTask) return;
    VoiceStopAll();
    if (BgmTask) TaskFree(BgmTask);
}

void FeSeamMusicPlay(const char* file) {
    Log(std::string("music ") + file);
    // An earlier full stop may have freed the music task, so it is created before the file is
    // requested.
    BgmTaskCreate();
    BgmPlayIfNew(file);
}

void FeSeamSecondOpen(const char* file) {
    Log(std::string("stream2 open ") + file);
    StreamOpen(file, 1);
    StreamStartChannel(1);
}

void FeSeamSecondRestart() {
    Log("stream2 restart");
    StreamStartChannel(1);
}

void FeSeamSecondClose() {
    Log("stream2 close");
    StreamStop(1);
    StreamDestroy(1);
}

} // namespace

void (*SoundEffect)(int id) = FeSeamSoundEffect;
void (*PadRefresh)() = FeSeamPadRefresh;
void (*MusicStopForPage)(bool freeTask) = FeSeamMusicStop;
void (*MusicPlayForPage)(const char* file) = FeSeamMusicPlay;
void (*SecondChannelOpen)(const char* file) = FeSeamSecondOpen;
void (*SecondChannelRestart)() = FeSeamSecondRestart;
void (*SecondChannelClose)() = FeSeamSecondClose;

void ResetHooks() {
    SoundEffect = FeSeamSoundEffect;
    PadRefresh = FeSeamPadRefresh;
    MusicStopForPage = FeSeamMusicStop;
    MusicPlayForPage = FeSeamMusicPlay;
    SecondChannelOpen = FeSeamSecondOpen;
    SecondChannelRestart = FeSeamSecondRestart;
    SecondChannelClose = FeSeamSecondClose;
    CallLog.clear();
}

std::uint32_t FirstPadPressed() {
    return PadStates[0].pressed;
}

std::uint32_t MenuPadPressed() {
    std::uint32_t bits = PadStates[0].pressed;
    // Either flag alone lets the second pad in; with both at 0 its presses are ignored.
    if (TwoPlayerMode != 0 || GardenFromMenu != 0) bits |= PadStates[1].pressed;
    return bits;
}

} // namespace pages
