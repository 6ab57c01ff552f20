#include "src/Lumo/GardenChecksum.h"

#include <array>

namespace {

// The garden's own generator polynomial (reflected form), start and end values.
constexpr std::uint32_t GardenCrcPolynomial = 0x9A6C9329u;
constexpr std::uint32_t GardenCrcStart = 0x6B3D2A91u;
constexpr std::uint32_t GardenCrcEnd = 0xC4E1F07Au;

constexpr std::array<std::uint32_t, 256> GardenCrcTableMake() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) r = (r & 1u) ? (r >> 1) ^ GardenCrcPolynomial : r >> 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> GardenCrcTable = GardenCrcTableMake();

} // namespace

std::uint32_t AL_GardenChecksum(const std::uint8_t* block) {
    std::uint32_t r = GardenCrcStart;
    for (std::size_t i = 0; i < GardenBlockSize; ++i) r = (r >> 8) ^ GardenCrcTable[(r ^ block[i]) & 0xFFu];
    return r ^ GardenCrcEnd;
}

std::uint32_t GardenChecksumStored(const std::uint8_t* block) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(block[GardenChecksumField + GardenChecksumBytePlace[i]]) << (8 * i);
    return v;
}

void GardenChecksumStore(std::uint8_t* block, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        block[GardenChecksumField + GardenChecksumBytePlace[i]] = static_cast<std::uint8_t>(value >> (8 * i));
}
