#pragma once
// SEAMS: what the sound code reads of subsystems that are not built yet.
//
// Each is a plain hook with a stand-in default (SoundGameStateHook's default
// already reads the game's own state word); the owning subsystem (or a test)
// points it at the real thing. When that subsystem lands, it sets the hook at its
// start-up (or the hook is replaced by a direct call) and the stand-in goes.
#include <cstdint>

// One screen's listener: the camera view's position and direction vector.
struct SeListener {
    float position[3];
    float direction[3];
};

// STAND-IN (camera, CameraView per screen): fills the view of screen 0 or 1 and
// returns true when that view exists. Default: no view exists.
extern bool (*SeListenerViewHook)(int screen, SeListener* out);

// The current GameState of the in-game state machine (the default reads it; tests
// may point it elsewhere).
extern int (*SoundGameStateHook)();

// Nonzero while the how-to-play pages are open. Default: the pages' own
// HowToPlayOpenWord (platform/extras/ExtraPages.h); tests may point it elsewhere.
extern std::uint32_t (*SoundHowToPlayOpenHook)();

// STAND-IN (story openings): nonzero when the stage opens with a story event
// (StoryIntroStage). Default 0.
extern int (*BgmStoryIntroStageHook)();

// STAND-IN (player): a player's ring count and current position, for the ring sound.
// Defaults: 0 rings, the origin.
extern int (*SePlayerRingCountHook)(int player);
extern void (*SePlayerPositionHook)(int player, float out[3]);

// STAND-IN (player): loads the current characters' sound-effect bank into table 2
// and voice bank into table 3 (withVoices: only the voice bank, for
// SeBankLoadWithVoices with its variant). Default: nothing.
extern void (*SeCharacterBanksHook)(int withVoicesOnly, int variant);

// STAND-IN (front end): the sound test's list of music file names (MusicFileList);
// its order fixes the bit numbers of the heard-music field. Default: empty.
extern const char* const* BgmMusicFileList;
extern int BgmMusicFileCount;

// The clock the event sequence steps by, in milliseconds. Default: the frame timer's
// clock. Tests set their own.
extern double (*SeqClockMsHook)();
