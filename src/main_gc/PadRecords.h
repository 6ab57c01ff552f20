#pragma once
// The game's pad records: what PadStateRefresh (Game.h) writes once per logic
// update and every part of the game reads, the camera among them.
#include <cstddef>
#include <cstdint>

// One game pad record; also the layout of a controller port record.
struct PadState {
    std::uint32_t id;
    std::uint32_t support;  // a port counts as connected when all bits of PadSupportMask are set
    std::uint32_t held;
    std::uint32_t notHeld;
    std::uint32_t pressed;
    std::uint32_t released;
    std::uint16_t triggerR;
    std::uint16_t triggerL;
    std::int16_t stickX;    // left negative
    std::int16_t stickY;    // up negative
    std::int16_t stick2X;
    std::int16_t stick2Y;
    void* name;
    void* extension;
    std::uint32_t previous; // held of the previous update
    void* info;             // the port's 120-byte extension record
};

constexpr std::uint32_t PadSupportMask = 0xF060E;

// Button bits.
enum : std::uint32_t {
    PadB = 0x02,
    PadA = 0x04,
    PadStart = 0x08,
    PadUp = 0x10,
    PadDown = 0x20,
    PadLeft = 0x40,
    PadRight = 0x80,
    PadY = 0x200,
    PadX = 0x400,
    PadR = 0x10000,
    PadL = 0x20000,
};

constexpr int PadPortCount = 4;
constexpr int PadRecordCount = 8;
constexpr std::size_t PadExtensionSize = 120;

extern PadState PadStates[PadRecordCount];          // 0 and 1 are players 1 and 2
extern PadState* PadPortRecord[PadPortCount];       // the port's record, or the empty record
extern std::uint32_t PadPortConnected[PadPortCount];
extern std::int32_t PadPlayerPort[PadPortCount];    // the port index, or -1
extern std::uint32_t MenuHeld[PadPortCount];
extern std::uint32_t MenuPressed[PadPortCount];
extern std::uint32_t MenuRepeatCounter[PadPortCount];
extern std::uint32_t GameMenuHeld[PadPortCount];
extern std::uint32_t GameMenuPressed[PadPortCount];
extern std::uint32_t StickAngle[PadRecordCount];    // 0x4000 down, 0xC000 up, 0 right, 0x8000 left
extern float StickStrength[PadRecordCount];         // 0.0 .. 1.0
extern std::uint32_t RawStickAngle[PadRecordCount];
extern float RawStickStrength[PadRecordCount];
extern std::uint8_t StickPushed[PadRecordCount];
extern std::uint8_t JumpHeld[2], JumpPressed[2], JumpReleased[2];       // A
extern std::uint8_t ActionHeld[2], ActionPressed[2], ActionReleased[2]; // B or X

// The extension records the start-up links to the four port records.
extern std::uint8_t PadExtension[PadPortCount][PadExtensionSize];

// 1 while the pads feed the game (set when a stage's fade-in ends).
extern std::uint8_t GameInputActive;
