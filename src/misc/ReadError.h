#pragma once
// The read-error warning: when a music or voice stream reports a read error, or the
// running cut scene reports its error state, the game stops vibration and sound,
// pauses the cut scene, draws the warning text from the card-warning texts, and then
// restores sound and the cut scene, all within one check.
#include <cstdint>

extern std::uint8_t ReadErrorCode;     // 0 none; 236 while a warning is shown
extern std::uint32_t GameStartedFlag;  // set by the game start-up
extern std::uint8_t DiscWarnFlags[2];  // while either is set the warning does not refresh pads

void ReadErrorInstall();               // start-up
void ReadErrorKindSet(int request);
std::int32_t StreamErrorTest();
void ReadErrorCheck();                 // every update, from the music task
void ReadErrorScreenDraw();
