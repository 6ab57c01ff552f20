#pragma once
// Mission texts and the mission window: during the stage title card the mission of
// the stage is shown under the card in a small window, a badge with the mission
// number and one line of text from the mission text file of the player's language.
//
//   MissionTextLocate   which file and entry hold the text of a stage and mission
//   MissionTextLoad     reads the file and makes the text picture (MissionTextPicture)
//   MissionTextShow     opens the window and the displayer task for a fixed time
//   MissionTextFree     releases the picture (does nothing the second time)
#include "src/OBJECT/Object.h"

#include <cstdint>
#include <string>

struct Task;

struct MissionTextPlace {
    bool valid = false;
    std::string file;   // "Message/MISSIONE.PRS", ...
    std::int32_t row = 0;
    std::int32_t index = 0; // row x 5 + mission
};

// keyboardPrompts nonzero reads "Message/", zero "MessageK/".
MissionTextPlace MissionTextLocate(int stage, int mission, int language, int keyboardPrompts, int character);

extern EfMsgTex* MissionTextPicture;
extern std::uint16_t MissionTextWidth, MissionTextHeight;

void MissionTextLoad();
void MissionTextShow();
void MissionTextFree();
Task* MissionWindowOpen(float right, float left, float bottom, float top);
