#pragma once
// ============================================================================
// HOOKS of the PC pages (leaderboard screen, credits, interview, how-to-play,
// controls) towards services other parts of the game own. The front end's
// menus, backdrop, text printer and prompts are called directly (src/FrontEnd.h).
//
//   - Game runtime services that exist (sound effects, pad refresh, music
//     channels) are reached through the hooks below so tests can watch them;
//     the defaults call the real services.
//
// Every sound effect and music request through the hooks is appended to
// CallLog so tests can see what a page asked for. Main thread only.
// ============================================================================
#include <cstdint>
#include <string>
#include <vector>

namespace pages {

// ---- call log ----------------------------------------------------------------------------
extern std::vector<std::string> CallLog;
void Log(const std::string& entry);
// The number of log entries equal to `entry`.
int LogCount(const std::string& entry);

// ---- game runtime: hooks onto real services -----------------------------------------------
// System sound effect (0x8000 move, 0x8001 confirm, 0x8009 leave, 0x800A
// blocked). Logged as "se 8009" etc. Default: SeRequest with no owner.
extern void (*SoundEffect)(int id);
// The pads' refresh a page makes in game, where the game's frame step is held.
// Default: PadStateRefreshLite.
extern void (*PadRefresh)();
// Music of a page opened from the title menu: stop the music channel when it
// plays, and with `freeTask` also stop the voices and free the music task
// ("music stop" / "music stop all"); create the music task and play `file`
// unless it already plays ("music <file>"). Default: the game runtime's music task.
extern void (*MusicStopForPage)(bool freeTask);
extern void (*MusicPlayForPage)(const char* file);
// The second music channel of a page opened in game: open `file` on it,
// start it at volume 0.65 ("stream2 open <file>"); restart ("stream2 restart");
// stop, close and destroy its player ("stream2 close").
extern void (*SecondChannelOpen)(const char* file);
extern void (*SecondChannelRestart)();
extern void (*SecondChannelClose)();
// Resets every hook above to its default and clears the log.
void ResetHooks();

// Newly pressed buttons of the first pad, or of either of the first two when
// two-player mode or the second-pad flag is set (bits of src/main_gc/Game.h).
std::uint32_t MenuPadPressed();
// Newly pressed buttons of the first pad only.
std::uint32_t FirstPadPressed();

} // namespace pages
