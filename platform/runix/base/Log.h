#pragma once
// The engine's time-stamped debug log, written to standard error.
#include <string>

namespace Runix::Base {

class Log {
public:
    enum Level : int {
        kTrace = 0,
        kWarning1 = 1,
        kWarning2 = 2,
        kWarning3 = 3,
        kWarning4 = 4,
        kError = 5,
    };
    // "Trace", "Warning_1" ... "Error"; null for a level out of range.
    static const char* LevelName(int level);
    // "PC", "PSP", "XBOX360", "PS3", "WII", "IOS", "ANDROID"; this program is "PC".
    static const char* PlatformName(int platform);

    // Messages below this level are dropped (0 at start: every level passes).
    static int threshold;

    // Writes "[hh:mm:ss][PC.category][level]" and the formatted message, then a
    // line feed. The message is not limited in length.
    static void LogWrite(int level, const char* category, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // The line LogWrite writes, without the line feed (also used by tests).
    static std::string FormatLine(int hour, int minute, int second, int level, const char* category,
                                  const std::string& message);
};

} // namespace Runix::Base
