/*
 * Turns the controller ports into the input the game reads, and loads, replays and saves demo
 * recordings. A full refresh runs from ports to game records, sticks, demo input, button flags and
 * menu bits. Demo input comes after the stick analysis because playback overwrites its results,
 * and before the button flags so that jump and action follow the recording. Menu bits are taken
 * from the port records instead, so real controllers still work the menus during a demo. Demo
 * files are big-endian and pass through a raw area before being decoded into DemoRecords.
 */
#include "src/main_gc/Game.h"
#include "platform/runix/base/ByteOrder.h"

#include "src/Camera/Camera.h"

#include "platform/runix/base/PathResolver.h"
#include "src/Kwutil/KwController.h"
#include "src/file_ctl/FileCtl.h"
#include "src/OBJECT/Object.h"
#include "src/score/Score.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Both the target of recording and the source of playback, so loading a demo discards a recording
// that has not been written out.
DemoRecord DemoRecords[DemoRecordCount] = {};

namespace {

// Stands in for a port without a usable controller, so PadPortRecord can be read without a null
// check once the ports have been read.
PadState PadEmptyRecord = {};
// The game's copies of the four controller records, refreshed by every port read.
PadState PadPortCopy[PadPortCount] = {};

// Copies field by field between two separate types; a field added to both needs a line here as
// well.
void PadCopyPortRecord(const KwControllerRecord& from, PadState& to) {
    to.id = from.id;
    to.support = from.support;
    to.held = from.held;
    to.notHeld = from.notHeld;
    to.pressed = from.pressed;
    to.released = from.released;
    to.triggerR = from.triggerR;
    to.triggerL = from.triggerL;
    to.stickX = from.stickX;
    to.stickY = from.stickY;
    to.stick2X = from.stick2X;
    to.stick2Y = from.stick2Y;
    to.name = from.name;
    to.extension = from.extension;
    to.previous = from.previous;
    to.info = from.info;
}
// The raw demo area: file images are read here, then decoded into DemoRecords.
alignas(16) std::uint8_t PadDemoArea[DemoAreaSize];

void PadClearRecord(PadState& record) {
    // Keeps the last held buttons as previous but reports no release, so losing control while
    // holding A does not set JumpReleased.
    record.previous = record.held;
    record.held = 0;
    record.notHeld = 0xFFFFFFFFu;
    record.pressed = 0;
    record.released = 0;
    record.triggerR = record.triggerL = 0;
    record.stickX = record.stickY = record.stick2X = record.stick2Y = 0;
}

void PadReadPorts() {
    for (int port = 0; port < PadPortCount; ++port) {
        const KwControllerRecord* record = kwGetControllerRecord(port * 6);
        // Every bit of PadSupportMask must be present; a controller with only some of them is
        // treated as not connected.
        if (!record || (record->support & PadSupportMask) != PadSupportMask) {
            PadPortRecord[port] = &PadEmptyRecord;
            PadPortConnected[port] = 0;
            PadPlayerPort[port] = -1;
        } else {
            PadCopyPortRecord(*record, PadPortCopy[port]);
            PadPortRecord[port] = &PadPortCopy[port];
            PadPortConnected[port] = 1;
            PadPlayerPort[port] = port;
        }
    }
}

void PadFillGameRecords() {
    for (int i = 0; i < PadRecordCount; ++i) {
        // Only the first two records can receive input, and i < 2 is tested before PlayerControl
        // is indexed. The remaining records are cleared on each refresh.
        if (GameInputActive == 1 && i < 2 && PlayerControl[i] == 1) {
            // Copied by value, so demo playback can change PadStates without touching the port
            // records that PadMenuBits reads.
            PadStates[i] = *PadPortRecord[i];
        } else {
            PadClearRecord(PadStates[i]);
        }
    }
}

void PadAnalyseSticks() {
    for (int i = 0; i < PadRecordCount; ++i) {
        int x = i < 2 ? PadStates[i].stickX : 0;
        int y = i < 2 ? PadStates[i].stickY : 0;
        std::uint32_t angle = 0;
        float strength = 0.0f;
        // The dead zone is a square: both axes must lie within -14 to 14 for the stick to count as
        // centred. Past this test at least one axis stays nonzero after the subtraction below.
        if (!(x >= -14 && x <= 14 && y >= -14 && y <= 14)) {
            // Taking the dead zone off each axis makes the strength grow from near zero instead of
            // jumping at the edge: 15 becomes 1, while an axis still inside becomes 0.
            x = x > 14 ? x - 14 : (x < -14 ? x + 14 : 0);
            y = y > 14 ? y - 14 : (y < -14 ? y + 14 : 0);
            std::int64_t raw;
            if (x == 0) {
                raw = y > 0 ? 0x4000 : 0xC000;
            } else if (y == 0) {
                raw = x > 0 ? 0 : 0x8000;
            } else {
                // Converts radians to 65536 units per turn, the factor being about 65536 / 2π.
                // Equal positive x and y give π/4, which comes out as 0x2000.
                raw = static_cast<std::int64_t>(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                                                10430.38043493439);
            }
            std::uint32_t yaw = 0;
            if (CameraRelativeYaw(i, &yaw)) raw -= yaw;
            // The mask wraps negative results into one turn: 0x1000 less a yaw of 0x3000 becomes
            // 0xE000.
            angle = static_cast<std::uint32_t>(raw) & 0xFFFFu;
            const double s = static_cast<double>(x) * x + static_cast<double>(y) * y;
            // This is the cube of the deflection divided by 50, capped at 1. A stick at x 39, y 0
            // leaves 25 and gives 0.125; x 64 leaves 50 and gives 1.0.
            const double value = std::sqrt(s) * s / 125000.0;
            strength = value > 1.0 ? 1.0f : static_cast<float>(value);
        }
        RawStickAngle[i] = angle;
        RawStickStrength[i] = strength;
        // Must be read before StickStrength is overwritten, because StickPushed marks only the
        // update in which the strength reaches 0.5. Going from 0.47 to 0.51 sets it, and staying
        // at 0.51 clears it again.
        const float before = StickStrength[i];
        const bool controlled = GameInputActive == 1 && i < 2 && PlayerControl[i] == 1;
        StickAngle[i] = controlled ? angle : 0;
        StickStrength[i] = controlled ? strength : 0.0f;
        StickPushed[i] = StickStrength[i] >= 0.5f && before < 0.5f ? 1 : 0;
    }
}

void PadDemoInput() {
    // The clock picks the record, not a counter of calls, so two refreshes at the same frame count
    // use the same record.
    const std::uint32_t index = ClockFrameCount;
    if (DemoMode == 2) {
        if (index >= static_cast<std::uint32_t>(DemoRecordCount)) return; // the buffer is full
        DemoRecord& record = DemoRecords[index];
        for (int p = 0; p < 2; ++p) {
            record.held[p] = PadStates[p].held;
            record.pressed[p] = PadStates[p].pressed;
            record.stickX[p] = PadStates[p].stickX;
            record.stickY[p] = PadStates[p].stickY;
            record.stickPushed[p] = StickPushed[p];
        }
        record.padding[0] = record.padding[1] = 0;
        // The angle is stored after the camera yaw was taken off, so playback does not have to
        // work out the camera again.
        record.angle1 = StickAngle[0];
        record.strength1 = StickStrength[0];
        record.angle2 = StickAngle[1];
        record.strength2 = StickStrength[1];
    } else if (DemoMode == 1) {
        // Past the end of the recording the players get no input.
        static const DemoRecord none = {};
        const DemoRecord& record = index < static_cast<std::uint32_t>(DemoRecordCount) ? DemoRecords[index] : none;
        for (int p = 0; p < 2; ++p) {
            PadState& pad = PadStates[p];
            pad.previous = pad.held;
            if (PlayerControl[p] == 1) {
                pad.held = record.held[p];
                pad.pressed = record.pressed[p];
                pad.stickX = record.stickX[p];
                pad.stickY = record.stickY[p];
                pad.notHeld = ~pad.held;
                pad.released = pad.previous ^ pad.held;
            }
            // The recording has no triggers or second stick, so the live values are cleared to
            // keep them out of the replay.
            pad.triggerL = pad.triggerR = 0;
            pad.stick2X = pad.stick2Y = 0;
            StickPushed[p] = record.stickPushed[p];
        }
        StickAngle[0] = record.angle1;
        StickStrength[0] = record.strength1;
        StickAngle[1] = record.angle2;
        StickStrength[1] = record.strength2;
    }
}

void PadButtonFlags() {
    for (int p = 0; p < 2; ++p) {
        const PadState& pad = PadStates[p];
        JumpHeld[p] = (pad.held & PadA) ? 1 : 0;
        JumpPressed[p] = (pad.pressed & PadA) ? 1 : 0;
        JumpReleased[p] = (pad.released & PadA) ? 1 : 0;
        constexpr std::uint32_t action = PadB | PadX;
        ActionHeld[p] = (pad.held & action) ? 1 : 0;
        // B and X act as one button: pressing X while previous already shows B held is not a new
        // action press. Jump has a single button and needs no such test.
        ActionPressed[p] = ((pad.pressed & action) && !(pad.previous & action)) ? 1 : 0;
        ActionReleased[p] = (pad.released & action) ? 1 : 0;
    }
}

void PadMenuBits() {
    constexpr std::uint32_t directions = PadUp | PadDown | PadLeft | PadRight;
    for (int port = 0; port < PadPortCount; ++port) {
        const PadState& record = *PadPortRecord[port];
        std::uint32_t stick = 0;
        // Positive y is down. The stick counts as a direction from 40 on, well outside the dead
        // zone used for movement.
        if (record.stickY > 39) stick |= PadDown;
        if (record.stickY < -39) stick |= PadUp;
        if (record.stickX > 39) stick |= PadRight;
        if (record.stickX < -39) stick |= PadLeft;
        const std::uint32_t before = MenuHeld[port];
        // Must run before MenuHeld is replaced. The old value also contains the pad's own
        // directions, so pushing the stick up while pad up is already held gives no second press.
        MenuPressed[port] = (stick & ~before) | record.pressed;
        MenuHeld[port] = record.held | stick;
        const std::uint32_t heldDirections = MenuHeld[port] & directions;
        if ((MenuPressed[port] & directions) == 0 && heldDirections != 0) {
            // A new press sets the counter to 0, and each further held refresh adds one. The first
            // repeat comes at 31; the counter then drops to 25, so the next ones follow every 6
            // refreshes. A newly pressed direction starts the wait again.
            if (++MenuRepeatCounter[port] >= 31) {
                MenuRepeatCounter[port] -= 6;
                MenuPressed[port] |= heldDirections;
            }
        } else {
            MenuRepeatCounter[port] = 0;
        }
        // Only the game's copies go quiet while game input is off; MenuHeld, MenuPressed and the
        // repeat counter carry on for other readers.
        GameMenuHeld[port] = GameInputActive == 1 ? MenuHeld[port] : 0;
        GameMenuPressed[port] = GameInputActive == 1 ? MenuPressed[port] : 0;
    }
}

void PadWriteBig32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
} // namespace

// Meant to run once per logic update: a second call would compare the stick with the strength just
// stored and so lose the StickPushed mark.
void PadStateRefresh() {
    PadReadPorts();
    PadFillGameRecords();
    PadAnalyseSticks();
    PadDemoInput();
    PadButtonFlags();
    PadMenuBits();
}

// Leaves the stick values and the jump and action flags as the last full refresh set them. Demo
// input is not applied, so PadStates holds live input even during playback.
void PadStateRefreshLite() {
    PadReadPorts();
    PadFillGameRecords();
    PadMenuBits();
}

std::uint8_t* DemoArea() { return PadDemoArea; }

// The file keeps each record as eleven big-endian 32-bit words; the 16-bit pairs of
// words 4 and 5 sit as they would after a 32-bit swap of two native halves.
void DemoDecode(const std::uint8_t* image, std::size_t size) {
    std::memset(DemoRecords, 0, sizeof DemoRecords);
    // Counts whole records only: a 100-byte image gives 2 records and its last 12 bytes are
    // ignored. A full demo area holds 20852 records with 16 bytes left over.
    const std::size_t count = std::min<std::size_t>(size / DemoFileRecordSize, DemoRecordCount);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image + i * DemoFileRecordSize;
        DemoRecord& r = DemoRecords[i];
        r.held[0] = ReadBe32(p + 0);
        r.held[1] = ReadBe32(p + 4);
        r.pressed[0] = ReadBe32(p + 8);
        r.pressed[1] = ReadBe32(p + 12);
        const std::uint32_t sticksX = ReadBe32(p + 16);
        const std::uint32_t sticksY = ReadBe32(p + 20);
        const std::uint32_t pushed = ReadBe32(p + 24);
        // The low half belongs to the first player and the high half to the second: 0x0005FFFB
        // decodes to -5 and 5.
        r.stickX[0] = static_cast<std::int16_t>(sticksX & 0xFFFF);
        r.stickX[1] = static_cast<std::int16_t>(sticksX >> 16);
        r.stickY[0] = static_cast<std::int16_t>(sticksY & 0xFFFF);
        r.stickY[1] = static_cast<std::int16_t>(sticksY >> 16);
        r.stickPushed[0] = static_cast<std::uint8_t>(pushed & 0xFF);
        r.stickPushed[1] = static_cast<std::uint8_t>((pushed >> 8) & 0xFF);
        r.angle1 = ReadBe32(p + 28);
        std::uint32_t bits = ReadBe32(p + 32);
        // Copies the bit pattern rather than converting the number, so 0x3F800000 becomes 1.0.
        std::memcpy(&r.strength1, &bits, 4);
        r.angle2 = ReadBe32(p + 36);
        bits = ReadBe32(p + 40);
        std::memcpy(&r.strength2, &bits, 4);
    }
}

// Must mirror DemoDecode offset for offset. The count may not exceed DemoRecordCount, as nothing
// here checks it.
void DemoEncode(std::uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t* p = out + static_cast<std::size_t>(i) * DemoFileRecordSize;
        const DemoRecord& r = DemoRecords[i];
        PadWriteBig32(p + 0, r.held[0]);
        PadWriteBig32(p + 4, r.held[1]);
        PadWriteBig32(p + 8, r.pressed[0]);
        PadWriteBig32(p + 12, r.pressed[1]);
        // The casts to 16 bits stop sign extension: without them a first-player value of -5 would
        // fill the upper half with ones and destroy the second player's value.
        PadWriteBig32(p + 16, static_cast<std::uint16_t>(r.stickX[0]) | (std::uint32_t(static_cast<std::uint16_t>(r.stickX[1])) << 16));
        PadWriteBig32(p + 20, static_cast<std::uint16_t>(r.stickY[0]) | (std::uint32_t(static_cast<std::uint16_t>(r.stickY[1])) << 16));
        PadWriteBig32(p + 24, r.stickPushed[0] | (std::uint32_t(r.stickPushed[1]) << 8));
        PadWriteBig32(p + 28, r.angle1);
        std::uint32_t bits;
        std::memcpy(&bits, &r.strength1, 4);
        PadWriteBig32(p + 32, bits);
        PadWriteBig32(p + 36, r.angle2);
        std::memcpy(&bits, &r.strength2, 4);
        PadWriteBig32(p + 40, bits);
    }
}

void DemoFileName(char* out, std::size_t size, int stage, bool twoPlayer, const char* extension) {
    // Stage 5 with two players and "bin" gives "demo05_2p.bin".
    std::snprintf(out, size, "demo%02d%s.%s", stage, twoPlayer ? "_2p" : "", extension);
}

bool DemoLoad(int stage, bool twoPlayer) {
    char name[32];
    DemoFileName(name, sizeof name, stage, twoPlayer, "bin");
    std::size_t size = 0;
    // A result of 0 means success for both readers. The plain file is tried first, so it takes
    // precedence over a packed one for the same stage.
    if (FileRead(name, PadDemoArea, DemoAreaSize, &size) == 0) {
        DemoDecode(PadDemoArea, size);
        return true;
    }
    DemoFileName(name, sizeof name, stage, twoPlayer, "prs");
    if (PrsLoadTo(name, PadDemoArea, DemoAreaSize, &size) == 0) {
        DemoDecode(PadDemoArea, size);
        return true;
    }
    // Clears whatever an earlier stage left behind, so playback after a failed load gives no input
    // instead of the wrong demo.
    std::memset(DemoRecords, 0, sizeof DemoRecords);
    return false;
}

bool DemoRecordWrite(const char* name) {
    const std::uint32_t last = ClockFrameCount;
    // The current index is included, hence the plus one: frame count 99 writes 100 records, 4400
    // bytes. The limit is tested while still unsigned, so a huge count is capped before it is
    // turned into an int.
    const int count = last >= static_cast<std::uint32_t>(DemoRecordCount) ? DemoRecordCount : static_cast<int>(last) + 1;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(count) * DemoFileRecordSize);
    DemoEncode(image.data(), count);
    const std::string path = std::string("./resource/gd_PC/") + name;
    if (!Runix::Base::WriteFileAtomic(path, image.data(), image.size())) {
        RuntimeDiagnostic("Open file %s error.\n", path.c_str());
        return false;
    }
    return true;
}
