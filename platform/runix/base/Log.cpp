/*
 * Formats printf-style messages into one stamped line each and writes them to stderr. LogWrite
 * drops levels below the threshold before doing any formatting, then passes the finished message
 * to FormatLine, which adds time, platform, category and level.
 */
#include "platform/runix/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/runix/base/DateTime.h"

namespace Runix::Base {

int Log::threshold = 0;

namespace {
// Indexed by level; the bound in LevelName must change together with this list.
constexpr const char* kLogLevelNames[] = {"Trace", "Warning_1", "Warning_2", "Warning_3", "Warning_4", "Error"};
constexpr const char* kLogPlatformNames[] = {"PC", "PSP", "XBOX360", "PS3", "WII", "IOS", "ANDROID"};
} // namespace

const char* Log::LevelName(int level) {
    return level >= 0 && level < 6 ? kLogLevelNames[level] : nullptr;
}

const char* Log::PlatformName(int platform) {
    return platform >= 0 && platform < 7 ? kLogPlatformNames[platform] : nullptr;
}

// At 9:05:07, level 1 and category "Audio" give "[09:05:07][PC.Audio][Warning_1]" followed by the
// message. A level without a name is printed as its number, so 9 shows as "[9]".
std::string Log::FormatLine(int hour, int minute, int second, int level, const char* category,
                            const std::string& message) {
    const char* levelName = LevelName(level);
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "[%02d:%02d:%02d][%s.", hour, minute, second, PlatformName(0));
    std::string line = prefix;
    line += category != nullptr ? category : "";
    line += "][";
    line += levelName != nullptr ? levelName : std::to_string(level);
    line += "]";
    line += message;
    return line;
}

void Log::LogWrite(int level, const char* category, const char* format, ...) {
    if (level < threshold || format == nullptr) return;
    const int hour = CurrentHour();
    const int minute = CurrentMinute();
    const int second = CurrentSecond();

    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf only measures, and it uses up its argument list, so it works on a copy
    // and leaves `args` for the second.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (length > 0) {
        // The measured length leaves out the terminating zero that vsnprintf also writes, hence
        // the extra byte.
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        message.assign(text.data(), static_cast<std::size_t>(length));
    }
    va_end(args);

    // One write per line, so lines from two threads never interleave.
    const std::string line = FormatLine(hour, minute, second, level, category, message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace Runix::Base
