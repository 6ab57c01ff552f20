#pragma once
// The garden block's checksum: a table-driven 32-bit CRC in the right-shifting
// (reflected) form over the whole 51,820-byte GardenBuffer, its checksum field
// included. The table, start and end values and the places of the checksum's
// bytes inside the last eight bytes are the garden's own and must never change:
// every garden file written and read, by the game and by the sample builders,
// depends on them. It sits at the bottom of the layers so tools can share it.
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t GardenBlockSize = 51820;
inline constexpr std::size_t GardenChecksumField = 51812;
// Field offsets (from GardenChecksumField) of the checksum's bytes, lowest byte first.
inline constexpr std::size_t GardenChecksumBytePlace[4] = {5, 1, 7, 2};
// Filler bytes the checksum covers, and the one cleared before computing it.
inline constexpr std::size_t GardenChecksumCoveredFiller[3] = {0, 3, 6};
inline constexpr std::size_t GardenChecksumClearedFiller = 4;

// The CRC over `GardenBlockSize` bytes of `block` as they stand.
std::uint32_t AL_GardenChecksum(const std::uint8_t* block);
// The 32-bit value stored at the four checksum places.
std::uint32_t GardenChecksumStored(const std::uint8_t* block);
// Stores `value` at the four checksum places.
void GardenChecksumStore(std::uint8_t* block, std::uint32_t value);
