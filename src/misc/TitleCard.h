#pragma once
// The stage title card: before play the stage's name slides in from the right in two
// lines while decorations built from the playing character's mission pictures move
// across the screen, the mission text is shown, and the card slides away. The in-game
// state machine starts it and waits for StageEndRequest 6, which the card posts while
// its name still stands; the card's tasks then finish their exit on their own.
#include "graphics/kw/KwObject.h"

#include <cstdint>
#include <string>

struct Task;

// The title archive's two digits of a stage ("" when the stage has no card).
std::string TitleCardDigits(int stage, int character);
// The character code of the mission pictures ("TK", "OC", "RS", "VX", "GB", "ZR").
const char* TitleCardCharacterCode(int stage, int character, bool twoPlayer);

// 1 when the card runs, 0 when the stage has none or it cannot be made.
int StageNameDisplayStart();

// The card's main task while it exists, and its texture lists: the stage title list
// (made from "stg_titleNN", null when none) and the two fixed lists of the playing
// character's mission pictures ("MISSIONTEX_xx" and "MISSIONTEX_xx2"). The mission
// window of the mission text draws from the first mission list.
extern Task* TitleCardTask;
extern KwTexList* TitleCardList;
inline constexpr std::uint32_t TitleMissionListCapacity = 8;
extern KwTexList TitleMissionList1;
extern KwTexList TitleMissionList2;
