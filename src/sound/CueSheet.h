#pragma once
// Our cue-sheet files: the numbered sound-effect cues of one cue sheet of a bank.
//
// Layout (big-endian; written by tools/cuesheet/CueSheetBuild.h):
//   0   "CSB1"
//   4   u16 cue count N
//   6   u16 0
//   8   N entries of 12 bytes: u16 cue number, u8 flags (0x01 loops), u8 0,
//       u32 offset of the cue's ADX stream from the file start, u32 its size
//   ... the ADX streams (a looping cue carries its loop points in its ADX header)
// The decoder checks the count, every offset and size and each stream's ADX header
// against the file; a bad file is refused whole (one diagnostic).
#include <cstddef>
#include <cstdint>
#include <vector>

struct CueSheetEntry {
    std::uint16_t number = 0;
    std::uint8_t flags = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

constexpr std::uint8_t CueFlagLoop = 0x01;

struct CueSheetIndex {
    std::vector<CueSheetEntry> entries;
    // The first entry with this cue number, or null.
    const CueSheetEntry* Find(int number) const;
};

// Decodes the table of a cue-sheet file. False (and one diagnostic naming `what`)
// when anything does not fit the buffer.
bool CueSheetDecode(const std::uint8_t* data, std::size_t size, CueSheetIndex& out, const char* what);
