#pragma once
// The pause menu (in-game state 17) and the message boxes it shares with the
// platform's own pause machine: a framed list of items with a cursor, yes/no
// confirmations for quitting and restarting, a help sub-menu and its sub-screens.
#include <cstdint>
#include <string>

extern std::int8_t PauseCursorPos;     // the highlighted item (mirrored into PauseCursor)
extern std::int8_t PauseItemCount;     // 6, 5 (no restart) or 4 (help sub-menu)
extern std::uint32_t PauseMenuLevel;   // 1 main, 2 help
extern std::uint32_t PauseQuitQuestion, PauseRestartQuestion;
extern std::uint32_t PauseYes;         // 1 when "Yes" is highlighted
extern std::int16_t PauseStickRelease; // counts while the stick was held at opening
extern std::int8_t PauseHidden;        // -1 while player 1 holds X and Y
extern std::uint32_t PauseSettingsOpenFlag;
extern std::uint8_t PausePlatformPage;
// 1 while the pause menu runs a PC page or the leaderboard screen (the pages
// then take the in-game paths: their music on the second stream channel, pads
// read by themselves); 0 again once it is back in the menu.
extern std::uint32_t PauseExtrasFlag;
// 1 while a front-end menu runs from the pause menu; an extras page opened
// from the title path then leaves the music alone.
extern std::uint32_t InGameMenuFlag;

// The sub-screens' first states (each runs up to two states after it).
inline constexpr std::int16_t PauseStateSettings = 35;  // the front end's options screen
inline constexpr std::int16_t PauseStateBoards = 38;    // the leaderboard screen (one state)
inline constexpr std::int16_t PauseStateCredits = 39;
inline constexpr std::int16_t PauseStateControls = 42;
inline constexpr std::int16_t PauseStateHowToPlay = 45;

// Texts by language (0 Japanese .. 5 Italian). Items are stored with the centring
// mark (byte 7) and a blank before the words.
const char* PauseItemText(int language, int item);      // items 0..9
const char* PauseConfirmText(int language, int entry);  // entries 0..7
const char* PauseBoxText(int language, int entry);      // 0 notice, 1 first button, 2 second button

// Stage init / exit: the pause pictures of "/VKC/PauseMenu.pak" (the three
// frames of the language group and the message box), the pause texts and the
// message-box texts. A leftover picture is destroyed before a new load.
void PauseTextsMake();
void PauseTextsFree();
// The message-box picture (loaded when missing) and the message-box texts; the
// free releases both.
void MessageBoxTextsMake();
void MessageBoxTextsFree();

// ---- the pause screen of the online client's pause machine ----------------------------
// Nonzero while the message-box picture is loaded: only then does the machine
// hold the game and draw its pause.
extern std::uint32_t PauseScreenReady;
// The notice that the connection to the online services was lost.
void PauseScreenDrawNotice();
// The pictures PauseScreenDrawChoice knows.
inline constexpr int PauseChoiceControllerChange = 0;
// A two-answer pause picture with answer `choice` highlighted (1 upper, 0
// lower); the controller change asks about a restart for the new control scheme.
void PauseScreenDrawChoice(int picture, int choice);

// The PC pages the pause menu opens (leaderboards, achievements, and in the help
// level how to play, controls and credits). They sit above the game, with the
// front end they draw with, and fill this table when they register
// (ExtraPagesRegister). A page whose slots are empty is done at once.
struct PausePage {
    void (*open)();          // the page's first frame
    std::int32_t (*step)();  // one frame; nonzero when the page is done
    void (*close)();         // after the last frame
};
struct PausePageTable {
    PausePage boards;        // open: when the item is chosen
    PausePage credits;
    PausePage controls;
    PausePage howToPlay;
    void (*achievements)();
};
extern PausePageTable PausePages;

// State 16 -> 17: the menu opens with this many items.
void PauseMenuOpen(int items);
// One frame of state 17 (input, drawing and the actions) or of a sub-screen (35..47).
void PauseMenuStep();
void PauseMenuDraw();

void MessageBoxDrawOk();
void MessageBoxDrawYesNo(const std::string& message, int choice);
