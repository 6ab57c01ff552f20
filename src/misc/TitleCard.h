#pragma once
// The stage title card: before play the stage's name slides in from the right in two
// lines while decorations built from the playing character's mission pictures move
// across the screen, the mission text is shown, and the card slides away. The in-game
// state machine starts it and waits for StageEndRequest 6, which the card posts while
// its name still stands; the card's tasks then finish their exit on their own.
#include "src/misc/DressingDrawSeams.h"

#include <string>

struct Task;

// The title archive's two digits of a stage ("" when the stage has no card).
std::string TitleCardDigits(int stage, int character);
// The character code of the mission pictures ("TK", "OC", "RS", "VX", "GB", "ZR").
const char* TitleCardCharacterCode(int stage, int character, bool twoPlayer);

// 1 when the card runs, 0 when the stage has none or it cannot be made.
int StageNameDisplayStart();

// The card's main task while it exists, and its texture lists.
extern Task* TitleCardTask;
extern dseam::TexListToken* TitleCardList;
extern dseam::TexListToken* TitleMissionList1;
extern dseam::TexListToken* TitleMissionList2;
