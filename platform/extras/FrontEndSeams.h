#pragma once
// ============================================================================
// SEAMS of the PC pages (leaderboard screen, credits, interview, how-to-play,
// controls) towards services other parts of the game own.
//
//   - Front end (menus, backdrop effect, text printer, button prompts): not
//     built yet. Every entry marked STAND-IN below is a placeholder with the
//     behaviour the pages rely on. The issue that builds the front end points
//     the pages at its own service and deletes the entry here and its body in
//     FrontEndSeams.cpp.
//   - Cut-scene player's movie calls (MovieOpen, MovieClose, MovieDraw): built
//     here for real on the movie player and kwDrawScreenQuad, but they belong
//     to the cut-scene player; when it is built, delete them here and call its.
//   - Game runtime services that exist (sound effects, pad refresh, music
//     channels) are reached through the hooks below so tests can watch them;
//     the defaults call the real services.
//
// Every call into a stand-in (and every sound effect) is appended to CallLog
// so tests can see what a page asked for. Main thread only.
// ============================================================================
#include <cstdint>
#include <string>
#include <vector>

namespace feseam {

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
// two-player mode or the second-pad flag is set (bits of src/main_gc/Pad.h).
std::uint32_t MenuPadPressed();
// Newly pressed buttons of the first pad only.
std::uint32_t FirstPadPressed();

// ---- front end ------------------------------------------------------------------------------
// STAND-IN: the front end's module table {active; load; unload}. The pages own
// rows 22 (controls) and 24 (how-to-play) and put their hooks there
// (ExtraPages.cpp); rows 11 and 17 (shared data, backdrop effect) have no
// functions yet.
struct MenuModuleRow {
    std::uint32_t active;
    void (*load)();
    void (*unload)();
};
inline constexpr int kMenuModuleRows = 25;
inline constexpr int kMenuRowShared = 11;
inline constexpr int kMenuRowBackdrop = 17;
inline constexpr int kMenuRowControls = 22;
inline constexpr int kMenuRowHowToPlay = 24;
extern MenuModuleRow MenuModule[kMenuModuleRows];
// Makes the rows in `active` (and no others) active: the unload function of
// every inactive row, then the load function of every active row.
void MenuModulesActivate(const std::vector<int>& active);

// STAND-IN: the front-end screen number (1 main menu; 21 controls, 22
// interview, 23 how-to-play) and the current screen's sub-state word.
extern std::int32_t MenuScreenId;
extern std::int32_t MenuSubState;
// STAND-IN: the main menu's module set made active (every row inactive here,
// the leaderboard screen reset). Logged "MainMenuModulesActivate".
void MainMenuModulesActivate();
// STAND-IN: the main-menu hub's return entry. Logged "NewMenuSetReturnState <n>".
extern std::int32_t MenuReturnEntry;
void NewMenuSetReturnState(std::int32_t entry);

// STAND-IN: draws a text with the front end's printer for two frames. Logged
// "MenuTextDraw <x> <y> <text without printer codes>".
void MenuTextDraw(const char* text, const float position[3]);

// Moves *value toward target by step without overshooting; 0 when it already
// equals the target, else 1. (The front end's own helper; a plain function.)
int ApproachValue(float* value, float target, float step);

// STAND-IN: the three button-prompt strips of the leaderboard screen in
// `colour`. Draws nothing. Logged "DrawButtonPromptsBoard".
void DrawButtonPromptsBoard(std::uint32_t colour);
// The x of the "back" prompt strip for a text language (0..5; others as 1).
float MenuPromptBackX(int language);
// STAND-IN: the "back" prompt strip of the front end's menu picture at
// (x, y), 256 x 30, texture rows 120/1024 to 178/1024. Draws nothing.
// Logged "DrawBackPrompt <x> <y>".
void DrawBackPrompt(float x, float y, std::uint32_t colour);

// STAND-IN: the animated backdrop. Shown word (1 fades in, 0 fades out) and
// fade value (0..1); screenEffectExec moves the fade by 1/30 a frame. Loading,
// drawing and freeing the picture only log ("backdrop load <n>", "backdrop
// draw", "backdrop free").
extern std::uint32_t ScreenEffectShown;
extern float ScreenEffectFade;
void ScreenEffectLoadBackdrop(int number);
void ScreenEffectDrawBackdrop();
void ScreenEffectFreeBackdrop();
void screenEffectExec();

// ---- cut-scene player's movie calls (real; owned by the cut-scene player) -----------------
// Opens a movie file of the resource folder on the sound system's movie player
// (".m1v" names open the ".sfd" file). Nothing happens without a player.
// False when nothing was opened.
bool MovieOpen(const char* name, int width, int height);
// Closes the sound system's movie player's movie (the player stays; its owner
// hands it back).
void MovieClose();
// The current movie frame as a screen quad in 640 x 480 units; nothing while
// there is no frame texture.
void MovieDraw(float x, float y, float width, float height, float depth, std::uint32_t colour);

} // namespace feseam
