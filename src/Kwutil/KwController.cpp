// The library's controller records.
#include "src/Kwutil/KwController.h"

#include "platform/input/Controllers.h"

#include <cstring>

namespace {

// The records persist between frames, and kwGetControllerRecord hands out pointers into this
// array, so a caller may keep one and see it change at each conversion.
KwControllerRecord kwControllerRecords[kKwControllerPortCount] = {};
RawPadRecord kwControllerPreviousRaw[RawPadPortCount] = {};

// Raw bit (the platform's button) to library bit; all pairs apply, results ORed.
const std::uint32_t kKwControllerRemap[12][2] = {
    {0x0001, 0x0040},  {0x0002, 0x0080},  {0x0004, 0x0020}, {0x0008, 0x0010},
    {0x0040, 0x20000}, {0x0020, 0x10000}, {0x0010, 0x0100}, {0x0100, 0x0004},
    {0x0200, 0x0002},  {0x0400, 0x0400},  {0x0800, 0x0200}, {0x1000, 0x0008},
};

// A null `info` means nobody receives the status; otherwise it must point at four writable bytes.
void kwControllerSetStatus(KwControllerRecord& record, std::uint32_t value) {
    if (record.info) std::memcpy(record.info, &value, sizeof value);
}

} // namespace

// One port index runs over the records and both raw arrays in the conversion.
static_assert(kKwControllerPortCount == RawPadPortCount, "one controller record per raw pad record");

// Raw 0x0101 matches two pairs and gives 0x0040 | 0x0004 = 0x0044; a raw bit without a pair drops
// out.
std::uint32_t kwRemapButtons(std::uint32_t raw) {
    raw &= 0xFFFFu;
    std::uint32_t out = 0;
    for (const auto& pair : kKwControllerRemap) {
        if (raw & pair[0]) out |= pair[1];
    }
    return out;
}

// The product is formed in 64 bits so that a large raw value cannot overflow before the division:
// 127 gives 16256 / 72 = 225.
std::int16_t kwConvertStickX(std::int32_t raw) {
    return static_cast<std::int16_t>(static_cast<std::int64_t>(raw) * 128 / 72);
}

std::int16_t kwConvertStickY(std::int32_t raw) {
    return static_cast<std::int16_t>(-static_cast<std::int64_t>(raw) * 128 / 72);
}

void kwConvertControllerRecords(const RawPadRecord* current, const RawPadRecord* previousFrame) {
    for (int port = 0; port < kKwControllerPortCount; ++port) {
        const RawPadRecord& raw = current[port];
        KwControllerRecord& record = kwControllerRecords[port];
        if (raw.error != 0) {
            // The port keeps its last buttons and axes.
            record.support = 0;
            kwControllerSetStatus(record, 0);
            continue;
        }
        const std::uint32_t now = raw.buttons & 0xFFFFu;
        const std::uint32_t before = previousFrame[port].buttons & 0xFFFFu;
        // Edges are found on raw bits, then remapped: before 0x0001 and now 0x0003 leave 0x0002
        // changed, so `pressed` is 0x0080 and `held` 0x00C0.
        const std::uint32_t changed = now ^ before;
        record.support = kKwControllerSupported;
        record.held = kwRemapButtons(now);
        record.notHeld = ~record.held;
        record.pressed = kwRemapButtons(changed & now);
        record.released = kwRemapButtons(changed & before);
        record.triggerR = static_cast<std::uint16_t>(raw.triggerR);
        record.triggerL = static_cast<std::uint16_t>(raw.triggerL);
        record.stickX = kwConvertStickX(raw.stickX);
        record.stickY = kwConvertStickY(raw.stickY);
        record.stick2X = static_cast<std::int16_t>(raw.substickX);
        record.stick2Y = static_cast<std::int16_t>(raw.substickY);
        kwControllerSetStatus(record, kKwControllerStatusReady);
    }
}

void kwReadControllers() {
    // The copy must come before PcPadRead, which overwrites RawPadRecords; afterwards both frames
    // would be equal and no press or release would show.
    std::memcpy(kwControllerPreviousRaw, RawPadRecords, sizeof kwControllerPreviousRaw);
    PcPadRead();
    kwConvertControllerRecords(RawPadRecords, kwControllerPreviousRaw);
}

KwControllerRecord* kwGetControllerRecord(int portCode) {
    // Code 6 gives index 1, 7 is no multiple of 6, and 24 would be index 4, past the end.
    if (portCode < 0 || portCode % 6 != 0 || portCode / 6 >= kKwControllerPortCount) return nullptr;
    return &kwControllerRecords[portCode / 6];
}
