#pragma once
// The cue manager: 16 cue sheets and 59 cue players over the engine's sound kit,
// with one command record per player applied once per frame (SoundCueFrame).
//
// Players 0..42 sound the sound-effect slots (same index), players 43..58 the
// sixteen channels of the event sound sequence. Each player is a stream player of
// the kit (AdxStream) started on the cue's ADX data in the loaded cue sheet.
// Main thread only.
#include "platform/sound/SoundKit.h"
#include "src/sound/CueSheet.h"

#include <cstddef>
#include <cstdint>

constexpr int SoundCuePlayerCount = 59;
constexpr int SoundCueSheetCount = 16;
constexpr int SoundCueSePlayers = 43;        // players 0..42: the sound-effect slots
constexpr int SoundCueSeqFirstPlayer = 43;   // players 43..58: the event sequence

// Change flags of a CueCommand.
enum : std::uint8_t {
    CueChangeSheet = 0x01,
    CueChangeCue = 0x02,
    CueChangeVolume = 0x04,
    CueChangePan = 0x08,
    CueChangePitch = 0x10,
    CueChangeStart = 0x20,
    CueChangeStop = 0x40,
};

struct CueCommand {
    std::int8_t cueSheet;
    std::int8_t cue;
    float panAngle;    // degrees, -90..90
    float pitch;       // cents
    float volume;      // fraction
    std::uint8_t velocity;
    std::uint8_t stopMark;
    std::uint8_t changeFlags;
};

// One loaded cue sheet: its file bytes (a game block) and their index.
struct SoundCueSheet {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    CueSheetIndex index;
};

class SoundCuePlayer;

struct SoundCueManager {
    SoundCueSheet cueSheets[SoundCueSheetCount];
    SoundCuePlayer* players[SoundCuePlayerCount] = {};
    CueCommand commands[SoundCuePlayerCount] = {};
    std::uint8_t ready = 0;
    float level = 0.0f;            // effect-send level of players on cue sheets 4..6
    std::uint8_t sequenceActive = 0;
    std::uint8_t mono = 0;
    std::uint32_t lastServerTick = 0;
    bool kitUser = false;
};

// The one manager (null before SoundInit and after SoundShutdown).
extern SoundCueManager* SoundCueManagerInstance;

// Creates the players and cue sheets on the kit (brings the kit up when it is down;
// without an output everything works silently).
void SoundCueManagerInit(SoundCueManager* manager);
void SoundCueManagerEnd(SoundCueManager* manager);

// Loads cue sheet `number` (0..15) from a resource file (path below the data folder).
// A file that cannot be read or decoded leaves that cue sheet empty.
void SoundCueSheetLoad(int number, const char* path);

// Player commands: recorded, applied by SoundCueFrame. Indices above 58 are ignored.
void SoundCueSet(int cueSheet, int player, int cue);
void SoundCuePan(int pan, int player);
void SoundCuePitch(int pitch, int player);
void SoundCuePitchLimited(int pitch, int player);
void SoundCueVolume(int player, int volume);
void SoundCueStop(int player);
void SoundCueStart(int player, int cueSheet, int cue);
// True unless a player 35..42 is preparing or playing.
bool SoundCueFinished(int player);
// At once on the player: pan angle and spread |angle|/90 (0 with mono), then an update.
void SoundCuePanDirect(int player, float angle);
// Immediate stop of a player (the slot system's "stop at once").
void SoundCueStopNow(int player);
// Pause on/off and query, then the player's update.
void SoundCuePauseNow(int player, bool on);
bool SoundCueIsPaused(int player);

// Once per frame at the end of SeUpdate.
void SoundCueFrame();

// Mono: the settings screen's switch.
void SoundMonoToggle();
void SoundMonoApply();

// What a player is doing (tests and diagnostics).
struct SoundCuePlayerView {
    int cueSheet = -1;
    int cue = -1;
    float volume = 0.0f;      // fraction handed to the kit
    float pitchCents = 0.0f;
    float panAngle = 0.0f;
    float panSpread = 0.0f;
    float sendLevel = 0.0f;
    bool paused = false;
    int status = 0;           // 0 stopped, 1 preparing, 2 playing
    int starts = 0;           // starts since the manager was made
    Runix::Sound::AdxStream::Settings stream; // what the kit's stream was handed
};
SoundCuePlayerView SoundCueInspect(int player);
