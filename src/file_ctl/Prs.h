#pragma once
// PRS: the LZ77 format with inline control bits that most data files use.
//
// The stream has no header; its expanded size is known only at the end mark.
// The expander is always given the room it may write to and refuses a stream
// that would run past it, read past the packed bytes, or copy from before the
// start of its output.
#include <cstddef>
#include <cstdint>

enum class PrsStatus {
    Ok,
    InputOverrun,   // the packed bytes ended before the end mark
    OutputOverrun,  // the expansion would not fit in the output room
    BadDistance,    // a copy reached back before the start of the output
};

struct PrsResult {
    PrsStatus status;
    std::size_t size; // bytes written (the expanded size when status is Ok)
};

// Expands without printing anything.
PrsResult PrsExpand(const std::uint8_t* source, std::size_t sourceSize,
                    std::uint8_t* destination, std::size_t destinationCapacity);

// Expands and returns the expanded size, or -1 after one diagnostic naming `what`
// (a file name or other label; may be null).
std::ptrdiff_t PrsDecode(const std::uint8_t* source, std::size_t sourceSize,
                         std::uint8_t* destination, std::size_t destinationCapacity,
                         const char* what = nullptr);

const char* PrsStatusText(PrsStatus status);
