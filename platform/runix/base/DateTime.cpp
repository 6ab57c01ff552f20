/*
 * Reads the system clock into local calendar fields and reverses byte order for console data. The
 * hour, minute and second helpers are each a fresh Now() call, so code that needs fields of the
 * same instant should take one DateTime and read them from it.
 */
#include "platform/runix/base/DateTime.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace Runix::Base {

DateTime DateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    DateTime t;
    // The C library counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes
    // 2024, month 1.
    t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    t.day = static_cast<std::uint16_t>(local.tm_mday);
    t.hour = static_cast<std::uint16_t>(local.tm_hour);
    t.minute = static_cast<std::uint16_t>(local.tm_min);
    t.second = static_cast<std::uint16_t>(local.tm_sec);
    return t;
}

int CurrentHour() { return DateTime::Now().hour; }
int CurrentMinute() { return DateTime::Now().minute; }
int CurrentSecond() { return DateTime::Now().second; }

void ReverseBytes(void* destination, const void* source, int size, int count) {
    if (destination == nullptr || source == nullptr || size <= 0 || count <= 0) return;
    auto* dst = static_cast<std::uint8_t*>(destination);
    const auto* src = static_cast<const std::uint8_t*>(source);
    const auto n = static_cast<std::size_t>(size);
    if (dst == src) {
        // With size 2 and count 2, bytes 1 2 3 4 become 2 1 4 3: each element is turned round
        // within itself and the order of the elements stays.
        for (int i = 0; i < count; ++i) std::reverse(dst + i * n, dst + (i + 1) * n);
        return;
    }
    // Through a copy of each element, so overlapping buffers stay correct.
    std::vector<std::uint8_t> element(n);
    for (int i = 0; i < count; ++i) {
        std::memcpy(element.data(), src + i * n, n);
        std::reverse_copy(element.begin(), element.end(), dst + i * n);
    }
}

} // namespace Runix::Base
