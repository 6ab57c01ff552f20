#pragma once
// The action window: the small framed text in the top right corner of a
// player's screen that says what the action button does now, with the button
// icon at its right end. It shows the context actions the player's action
// machine offered this update (the action-icon queue of the CharacterWork);
// the switch button cycles through several of them.
//
// Every character loader makes one for its player; the kart module makes its
// own variant over a work record it keeps.
#include <cstdint>

struct Task;
struct EfMsgTex;
struct KwTexList;

struct ActionWindowWork {
    std::int8_t player;
    std::uint8_t switched;    // the player cycled: the next text opens at once
    std::int16_t timer;       // updates since the text was made; frame and text after 40
    std::int16_t openWidth;   // grows by 8 per update up to the text width x 0.7
    std::uint16_t textWidth, textHeight;
    std::int32_t message;     // message number of the text picture
    EfMsgTex* picture;        // null until made
    float x, y;               // the kart variant's position
};

// The window of a player, a child of the player's task; null for player 1 on
// the battle stages (19, 20, 29, 33, 42) or without a player task.
Task* CreateActionWindow(int player);
// The kart variant over the kart code's own work (mode 1: y 200; 0 and 2: y 400).
Task* CreateCartActionWindow(int mode, ActionWindowWork* work);
void cartAWindowExec(Task* task);

// Module hooks the window asks: the garden's area hook (answers 1..3 let the
// window run there; no hook counts as yes) and the kart module's icon style,
// called with an ActionWindowIconStyle* that it fills.
constexpr int ActionWindowGardenHookSlot = 6;
constexpr int ActionWindowKartHookSlot = 4;
struct ActionWindowIconStyle {
    float u0, v0, u1, v1; // the button picture's texture coordinates
    KwTexList* list;      // its texture list (texture 0)
};

// A 640 x 480 x of the window on the current screen: on screens that are not
// 4 : 3 (aspectK = (width / 640) / (height / 480) not 1) moved by
// (x - 320) x (aspectK - 1) and pulled in by a margin (32 on a single screen
// wider than 1.6, else 16) so the window stays at the right side.
float ActionWindowScreenX(float x, float aspectK, bool twoPlayer);

// The message number an icon shows for a model kind; -1: no window.
int ActionWindowMessage(int icon, int modelKind);
// The window's work (null for another task).
ActionWindowWork* ActionWindowWorkOf(Task* task);
