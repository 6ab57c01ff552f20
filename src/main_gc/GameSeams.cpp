#include "src/main_gc/GameSeams.h"

#include "platform/steam/SteamApi.h"

uint8_t TextLanguage = 1;
uint8_t VoiceLanguage = 1;
uint8_t PictureLanguage = 1;
int32_t InputWay[4] = {1, 1, 1, 1};

// STAND-IN: the game's start-up (allocator table, pools, graphics-library state,
// sound banks, pad records, effect buffers, fog table, fonts) comes with the
// game-runtime issues.
void GameStartup() {}

// STAND-IN: the game's frame. Until the game runtime and the Steam client take
// over, it only pumps the online-service callbacks, as the client's frame step will.
int GameRunFrame() {
    SteamAPI_RunCallbacks();
    return 0;
}

// STAND-IN: the game's shut-down; for now it only releases the data library.
void GameShutdown() {
    DataLibraryRelease();
}

// STAND-INS: sound-effect slots, sound pause and resume, vibration.
void SeUpdate() {}
void SoundPause() {}
void SoundResumeOnFocus() {}
void VibStopAll() {}
