#pragma once
// What the sound code reads of the layers above it, each through a plain hook with
// a default. The camera, the story openings, the read-error warning, the game's
// state machine, the player, the pages and the front end sit above the sound and
// fill their hooks at their own start-up (the camera at CameraInit, the story
// openings at the game start-up's mini-event reset, the warning at
// ReadErrorInstall, the game state at the game start, GameConnectLowerLayers,
// the character banks at PlayerConnect, the how-to-play word when the pages
// register, ExtraPagesRegister).
#include <cstdint>

// One screen's listener: the camera view's position and direction vector.
struct SeListener {
    float position[3];
    float direction[3];
};

// The camera's view of screen 0 or 1 (CameraView): fills it and returns true when
// that view exists. Set by the camera at CameraInit; before that no view exists.
extern bool (*SeListenerViewHook)(int screen, SeListener* out);

// The current GameState of the in-game state machine: the game start points it
// there (GameConnectLowerLayers); 0 before. Tests may point it elsewhere.
extern int (*SoundGameStateHook)();

// Nonzero while the how-to-play pages are open: the pages point it at their own
// HowToPlayOpenWord when they register (ExtraPagesRegister); 0 before. Tests
// may point it elsewhere.
extern std::uint32_t (*SoundHowToPlayOpenHook)();

// Nonzero when the stage opens with a story event (StoryIntroStage). Set by the
// story openings at the game start-up; before that 0.
extern int (*BgmStoryIntroStageHook)();

// The read-error check the music task runs every update (ReadErrorCheck). Set by
// ReadErrorInstall at the game start-up; before that nothing is checked.
extern void (*BgmReadErrorCheckHook)();

// Loads the current characters' sound-effect bank into table 2 and voice bank
// into table 3 (withVoices: only the voice bank, for SeBankLoadWithVoices with
// its variant). Set by the player (PlayerConnect) at the program's start;
// before that nothing is loaded.
extern void (*SeCharacterBanksHook)(int withVoicesOnly, int variant);

// The front end's sound-test list of music file names (MusicFileList); its order
// fixes the bit numbers of the heard-music field. The front end points it at its
// table when its sound test is built; empty before, so no music counts as heard.
extern const char* const* BgmMusicFileList;
extern int BgmMusicFileCount;

// The clock the event sequence steps by, in milliseconds. Default: the frame timer's
// clock. Tests set their own.
extern double (*SeqClockMsHook)();
