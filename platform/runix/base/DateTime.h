#pragma once
// Local date and time, and byte-order reversal for big-endian console data.
#include <cstdint>

namespace Runix::Base {

struct DateTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;       // 1..12
    std::uint16_t dayOfWeek = 0;   // 0 Sunday
    std::uint16_t day = 0;         // day of month
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0; // not filled

    // The current local time.
    static DateTime Now();
};

int CurrentHour();
int CurrentMinute();
int CurrentSecond();

// Reverses the bytes of each of `count` elements of `size` bytes. With
// destination == source the elements are reversed in place; otherwise each
// destination element gets its source element reversed. Does nothing when a
// pointer is null or size or count is not positive.
void ReverseBytes(void* destination, const void* source, int size, int count);

} // namespace Runix::Base
