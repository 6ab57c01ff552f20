/*
 * Defines the storage for the pad state shared through the header; nothing is computed here, and
 * what has no initial value of its own still starts as zero.
 */
#include "src/main_gc/PadRecords.h"

PadState PadStates[PadRecordCount] = {};
// Null until filled in, and the frame code dereferences entries 0 and 1 untested, so they must be
// set first.
PadState* PadPortRecord[PadPortCount] = {};
std::uint32_t PadPortConnected[PadPortCount] = {};
// Starts at -1 because 0 would already name a port.
std::int32_t PadPlayerPort[PadPortCount] = {-1, -1, -1, -1};
std::uint32_t MenuHeld[PadPortCount] = {};
std::uint32_t MenuPressed[PadPortCount] = {};
std::uint32_t MenuRepeatCounter[PadPortCount] = {};
std::uint32_t GameMenuHeld[PadPortCount] = {};
std::uint32_t GameMenuPressed[PadPortCount] = {};
std::uint32_t StickAngle[PadRecordCount] = {};
float StickStrength[PadRecordCount] = {};
std::uint32_t RawStickAngle[PadRecordCount] = {};
float RawStickStrength[PadRecordCount] = {};
std::uint8_t StickPushed[PadRecordCount] = {};
std::uint8_t JumpHeld[2], JumpPressed[2], JumpReleased[2];
std::uint8_t ActionHeld[2], ActionPressed[2], ActionReleased[2];
std::uint8_t PadExtension[PadPortCount][PadExtensionSize] = {};
std::uint8_t GameInputActive = 0;
