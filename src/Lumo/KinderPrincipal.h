#pragma once
// The principal's room (kindergarten room 6), the kindergarten's reading room:
// a greeting, a menu to listen or leave, a list of 27 topics about raising the
// pets, and a reader that pages through a topic with buttons to the previous
// topic, the next one, or back to the list. Nothing of the garden changes here.
#include "src/Lumo/Kinder.h"

#include <cstdint>

inline constexpr int KinderTopicRows = 28, KinderTopicCount = 27, KinderTopicShown = 5;
inline constexpr int KinderTopicScrollLast = KinderTopicRows - KinderTopicShown; // 23
// The title message of each row; row 27 (message 182) is the way back.
extern const std::int16_t KinderTopicTable[KinderTopicRows];
// The message after topic t's last page.
int AL_KinderPrTopicEnd(int topic);
// Topic t's pages: its first page, then every later one that is not empty.
// Returns how many were written (at most `capacity`).
int AL_KinderPrTopicPages(int topic, const AL_MsgTable* file, int* pages, int capacity);
// The navigation texts (previous, next, exit) of a text language, as stored bytes.
const char* AL_KinderPrNavText(int language, int button);
// Whether navigation button b (0 previous, 1 next, 2 exit) is on a row.
bool AL_KinderPrHasNav(int row, int button);
// The navigation choice after left (-1) or right (+1).
int AL_KinderPrNavMove(int row, int choice, int direction);

// The topic list's cursor and scroll: up, down, and back (which jumps to the
// last row first); each returns whether the row moved. Back on the last row
// returns false (it chooses that row).
struct KinderTopicCursor {
    std::int8_t cursor, scroll;
    int Row() const { return scroll + cursor; }
};
bool AL_KinderPrListUp(KinderTopicCursor* c);
bool AL_KinderPrListDown(KinderTopicCursor* c);
bool AL_KinderPrListBack(KinderTopicCursor* c);

struct PrincipalRoomWork {
    std::uint32_t state; // 0..8
    Task* task;
    AL_MsgTable* file;
    std::uint8_t windowShown;
    AL_MsgWin* window;
    std::uint8_t menuDone;
    std::uint8_t menuChoice; // 0 listen, 1 leave; 0xFF unset
    Task* menuWindow;
    Task* menuButtons[2];
    Task* menuLabels[2];
    std::uint8_t topicChosen;
    std::uint8_t listCursor; // visible row 0..4; 0xFF unset
    std::int8_t listScroll;  // first row shown, 0..23
    std::int8_t savedCursor;
    std::int8_t labelScroll; // the scroll the labels were made for
    Task* listWindow;
    Task* listButtons[KinderTopicShown];
    Task* listLabels[KinderTopicShown];
    std::uint8_t noTopic;
    std::uint8_t topicStep;  // 0..4
    std::uint8_t navChoice;  // 0 previous, 1 next, 2 exit; 0xFF none
    AL_MsgWin* title;
    AL_MsgWin* page;
    Task* holder;
    std::int32_t cameraLevel; // -1: none taken
};
extern PrincipalRoomWork* AL_KinderPrincipal;
// One frame of the room: the states, the message window, the menu, the list, the reader.
void AlgKinderPrStep(PrincipalRoomWork* w);
void AlgKinderPrDest(Task* task);
void AlgKinderPrOverlay(Task* task);
void AlgKinderPrPageDisp(Task* task);
