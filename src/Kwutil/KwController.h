#pragma once
// The four console-style controller records of the library, refreshed once per
// frame from the platform's raw pad records (RawPadRecords, filled by PcPadRead).
//
// Each frame kwReadControllers keeps a copy of last frame's raw records, lets
// PcPadRead refresh the current four and converts them: buttons through the
// remap table into library bits, held / not held / pressed / released, the
// triggers, and the main stick scaled from the raw -128..127 range to the
// console's +-225 range with y turned to point down.
//
// Public for other subsystems: everything in this header. The game's pad code
// copies the records into its own PadState records.
#include <cstdint>

// One record per console port. The layout matches the game's PadState.
struct KwControllerRecord {
    std::uint32_t id;        // not written by the reader
    std::uint32_t support;   // 0x001F07FE while the port reads without error, else 0
    std::uint32_t held;      // library button bits
    std::uint32_t notHeld;   // complement of held
    std::uint32_t pressed;   // went down this frame
    std::uint32_t released;  // went up this frame
    std::uint16_t triggerR;
    std::uint16_t triggerL;
    std::int16_t stickX;     // raw x * 128 / 72, truncated toward zero
    std::int16_t stickY;     // -raw y * 128 / 72: down positive
    std::int16_t stick2X;
    std::int16_t stick2Y;
    void* name;              // not written by the reader
    void* extension;         // not written by the reader
    std::uint32_t previous;  // not written by the reader
    void* info;              // a status word: 0x101 while the port reads, else 0
};

inline constexpr int kKwControllerPortCount = 4;
inline constexpr std::uint32_t kKwControllerSupported = 0x001F07FEu;
inline constexpr std::uint32_t kKwControllerStatusReady = 0x101u;

struct RawPadRecord;

// Refreshes the four records (once per frame): keeps last frame's raw records,
// runs PcPadRead and converts.
void kwReadControllers();
// The conversion step alone: the four records from four current raw records and
// the four of the previous frame.
void kwConvertControllerRecords(const RawPadRecord* current, const RawPadRecord* previousFrame);
// The record of port 1, 2, 3 or 4 for the port codes 0, 6, 12 and 18; null for
// any other code.
KwControllerRecord* kwGetControllerRecord(int portCode);
// Library button word of a raw button word (only the low 16 raw bits count).
std::uint32_t kwRemapButtons(std::uint32_t raw);
// The converted main-stick axes of a raw value.
std::int16_t kwConvertStickX(std::int32_t raw);
std::int16_t kwConvertStickY(std::int32_t raw);
