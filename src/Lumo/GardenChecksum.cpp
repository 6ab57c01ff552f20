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
// The same CRC eight bytes a step ("slicing by eight"): table k holds what a
// byte followed by k zero bytes adds. A byte-wise loop waits on each table read
// before the next: over the 51,820-byte block, several times a garden load,
// that chain was most of the load's work.
using GardenCrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr GardenCrcTables GardenCrcTablesMake() {
    GardenCrcTables t{};
    t[0] = GardenCrcTableMake();
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}
constexpr GardenCrcTables GardenCrcTable = GardenCrcTablesMake();

[[gnu::always_inline]] inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::uint32_t AL_GardenChecksum(const std::uint8_t* block) {
    // Through the tables' plain pointers: a build that does not inline the
    // array's index operator made a call of each read.
    const std::uint32_t* t[8];
    for (std::size_t k = 0; k < 8; ++k) t[k] = GardenCrcTable[k].data();
    std::uint32_t r = GardenCrcStart;
    const std::uint8_t* p = block;
    std::size_t n = GardenBlockSize;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = r ^ Le32(p);
        const std::uint32_t hi = Le32(p + 4);
        r = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p) r = (r >> 8) ^ t[0][(r ^ *p) & 0xFFu];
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
