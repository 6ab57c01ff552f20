/*
 * Walks the format once, copying plain characters and replacing each conversion with the next
 * argument's text. The first mismatch returns nullopt and drops what was built so far; arguments
 * left over at the end are accepted.
 */
#include "src/Text/SafeFormat.h"

#include <cstdio>

std::optional<std::string> SafeFormat(const char* format, const std::vector<SafeFormatArg>& args) {
    if (!format) return std::nullopt;
    std::string out;
    std::size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool zero = false;
        if (*p == '0') {
            zero = true;
            ++p;
        }
        int width = 0, digits = 0;
        while (*p >= '0' && *p <= '9') {
            // Two digits keep the width at 99 or less, so data can't ask for huge padding.
            if (++digits > 2) return std::nullopt;
            width = width * 10 + (*p - '0');
            ++p;
        }
        const char conversion = *p;
        // A format ending in '%' leaves here, before the loop could step past the terminator.
        if (conversion == '\0' || next >= args.size()) return std::nullopt;
        const SafeFormatArg& arg = args[next++];
        std::string piece;
        if (conversion == 'd' || conversion == 'i' || conversion == 'u') {
            if (arg.kind != 'i') return std::nullopt;
            piece = conversion == 'u' ? std::to_string(static_cast<std::uint32_t>(arg.value)) : std::to_string(arg.value);
        } else if (conversion == 'c') {
            if (arg.kind != 'c' || zero) return std::nullopt;
            piece.assign(1, static_cast<char>(arg.value));
        } else {
            return std::nullopt;
        }
        if (static_cast<int>(piece.size()) < width) {
            const std::size_t pad = static_cast<std::size_t>(width) - piece.size();
            // Zeros go behind the sign: -5 with "%04d" becomes "-005".
            if (zero && !piece.empty() && piece[0] == '-')
                piece.insert(1, pad, '0');
            else
                piece.insert(0, pad, zero ? '0' : ' ');
        }
        out += piece;
    }
    return out;
}
