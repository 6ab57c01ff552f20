#pragma once
// The message window: the one on-screen text box of the game, a translucent band
// across the lower screen with a text picture on it and a dark shade behind the
// letters. Opening a window replaces the one shown. A text may hold pages
// (each starting with byte 12 and a header: A<n> voice base + n, S<n> voice n,
// W<n> frames, D a flag for two-player code; ended by a blank or a colon); each
// page shows for its time, or waits for a player's confirm button when the page
// time is negative (-(p + 1) for player p, at least 15 frames).
//
// Variants: 0 opaque, ended by its owner; 1 fades in and out; 2 as 1 with a
// short text moved down; 3 band as measured; 4 opens with an animation; 5 not
// drawn (voice only).
#include "src/Text/MsgFont.h"

#include <cstdint>
#include <string>

struct Task;

struct EfMsgWnd {
    EfMsgTex picture;
    std::int32_t frames = 0;       // > 0 showing, 0 page over, < 0 closing
    std::int32_t language = 0;
    std::int32_t pageTime = 0;
    char* text = nullptr;          // own copy of the whole text
    std::size_t nextPage = 0;      // index of the byte 12 of the next page, 0: last page
    Task** ownerSlot = nullptr;
    std::int16_t letterSpacing = -1, lineSpacing = -1;
    std::int32_t variant = 1;
    std::int32_t voiceChannel = -1;
};

// The window shown now, or null.
extern Task* EfMsgWndCurrent;

Task* EfMsgWnd0Create(int variant, const char* text, std::int32_t pageTime, int language);
inline Task* EfMsgWnd0Create(int variant, const std::string& text, std::int32_t pageTime, int language) {
    return EfMsgWnd0Create(variant, text.c_str(), pageTime, language);
}
// The same; exec kind 1 draws the page marker of the level-up pedestal; the owner
// slot gets the task and is cleared when the window ends.
Task* EfMsgWnd0CreateEx(int variant, const char* text, std::int32_t pageTime, int language, Task** ownerSlot,
                        int execKind);
// The module hook of slot 0 (same arguments as EfMsgWnd0Create).
Task* EfMsgWndHook(int variant, const char* text, std::int32_t pageTime, int language);
// The window record of a window task (null for another task).
EfMsgWnd* EfMsgWndOf(Task* task);
// The opacity 0-255 of a window task.
int EfMsgWndOpacity(const Task* task);

// 1 when the text starts with a page header holding D or d.
int EfMsgHeaderHasD(const char* text);

// Band, shade and text of any text picture in the 640 x 480 screen.
void EfMsgWndFrameDraw(const EfMsgTex* picture);
// The same layers at a depth (band at depth - 0.1, shade and text at depth
// values 1 / -depth and 1 / (-depth - 0.1)), with a projection of their own
// while -depth is below 1.0; no two-player shift, no text shader switch.
void EfMsgWndFrameDrawAt(const EfMsgTex* picture, float depth);
