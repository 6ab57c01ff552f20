#pragma once
// Header of an ADX or AHX stream file: what the players need to decode it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Runix::Sound {

struct AdxHeaderInfo {
    uint8_t encoding = 0;        // 3 standard ADPCM, 4 exponential scale, 0x10/0x11 AHX
    uint8_t blockSize = 0;       // bytes per channel block (18 for 4-bit ADX)
    uint8_t bitDepth = 0;        // bits per sample in a block (4)
    uint8_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t sampleCount = 0;    // samples per channel
    uint16_t highPassCutoff = 0;
    uint8_t version = 0;
    uint8_t flags = 0;
    uint32_t dataOffset = 0;     // first byte of the sample data
    bool hasLoop = false;
    uint32_t loopStartSample = 0;
    uint32_t loopEndSample = 0;  // first sample after the loop

    bool IsAhx() const { return encoding == 0x10 || encoding == 0x11; }
};

// Encoding codes of the header's fifth byte.
inline constexpr uint8_t kAdxEncodingStandard = 3;
inline constexpr uint8_t kAdxEncodingExponential = 4;
inline constexpr uint8_t kAdxEncodingAhx = 0x10;
inline constexpr uint8_t kAdxEncodingAhxAlt = 0x11;

// Reads the header from the first bytes of a file (big-endian fields). Checks the
// signature, the copyright mark before the data and every field against `size`.
// On failure returns false and says why in `why` (when given).
bool ParseAdxHeader(const uint8_t* data, std::size_t size, AdxHeaderInfo& out,
                    std::string* why = nullptr);

} // namespace Runix::Sound
