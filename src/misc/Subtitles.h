#pragma once
// The subtitle files of the cut scenes and the mini events ("EVENT/evmes[HDL]%1d.prs"
// by event range and text language). Both expand them into one shared buffer the
// console kept at a fixed address, so their pointer words are console addresses of
// that buffer (ConsoleAddressOffset, platform/runix/base/ByteOrder.h).
//
// Layout (big-endian): 12-byte records {i32 event, address of the line table,
// i32 line count}, ended by a record whose event number is negative; each line is
// 8 bytes {u32 word, address of its zero-terminated text}.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t SubtitleBufferBase = 0x817AFE60u;
constexpr std::size_t SubtitleBufferSize = 49152;

struct SubtitleLine {
    std::uint32_t word;  // kept as read (the player does not use it)
    std::string text;    // in the message text encoding
};

enum class SubtitleFind { Found, Absent, Damaged };

// Finds the record of `event` in an expanded subtitle file of `size` bytes and
// fills `lines`. Absent: the list ends first (no lines). Damaged: a record, line
// table or text lies outside the file or off its alignment, a count is negative or
// beyond the file, or the list runs past the file without its end record; one
// diagnostic names `file`, and no line is given.
SubtitleFind SubtitleFileFind(const std::uint8_t* data, std::size_t size, int event,
                              std::vector<SubtitleLine>* lines, const char* file);

// The subtitle file name of an event in a text language ("evmesH1.prs"), without
// its folder.
std::string SubtitleFileName(int event, int language);
