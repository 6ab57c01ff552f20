#pragma once
// One frame of stage play and the displays used while the logic is held.
#include "graphics/kw/KwObject.h"

#include <cstdint>

// Frames left to show the two-player banner (120 at stage start).
extern std::int16_t TwoPlayerBannerCounter;
// The banner's pictures ("GAME2PTEX"): loaded by a two-player stage start, released
// by the teardown. The winner screen loads the archive into a list of its own.
inline constexpr std::uint32_t TwoPlayerBannerListCapacity = 4;
extern KwTexList TwoPlayerBannerList;
// 1 while the demo's press-start prompt may be drawn.
extern std::uint8_t PressStartPromptEnabled;
// The press-start picture of text languages 0 and 1 ("PRESSSTART"): loaded by the
// stage init, released by the stage exit.
inline constexpr std::uint32_t PressStartListCapacity = 1;
extern KwTexList PressStartList;
// The lone player: player slot + 1 while only that player's task runs (0: all run).
// The stage start clears it.
extern std::int32_t LonePlayerIndex;
// The front end's press-start picture of text languages 2 to 5, which demo play
// shows: the stage init loads it, the demo prompt draws it and the stage exit
// releases it. The front end installs the three functions; an empty slot does
// nothing.
struct PressStartPictureHooks {
    void (*load)();
    void (*draw)();
    void (*release)();
};
extern PressStartPictureHooks PressStartPictureFunctions;

// Runs the frame's logic updates (one; two every fifth frame at the 50 Hz option) and
// draws it. 0 no pause, 1 player 1 asked to pause, 2 player 2.
std::int32_t GameFrame();
void LonePlayerFrame();
// Draws the frame without logic (pads are still read).
void PausedDisplay();
void DisplayOnlyFrame();
// The demo's press-start prompt: the first picture of its list at its own size,
// centred across the screen with its top at y 272, with fog off.
void PressStartDraw();
// The two-player banner: the first picture of its list at its own pixel size in the
// middle of the screen, with fog off (unless fog changes are locked).
void TwoPlayerBannerDraw();
// The picture of the save message on show (null while none is): the in-game
// states' save-message operations own it.
struct EfMsgTex;
extern EfMsgTex* SaveMessagePicture;
// The save message over the held display: its picture in the message window's
// translucent band across the screen, with fog off (unless fog changes are
// locked); nothing without a picture.
void SaveMessageDraw();
