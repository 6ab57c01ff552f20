#pragma once
// A small formatter for format strings that come from data files (mission texts,
// system messages). Only the conversions the caller names are accepted, in order:
// 'i' an integer (%d, %i or %u, with an optional '0' flag and a width of at most two
// digits), 'c' one letter (%c); "%%" is a percent sign. Any other conversion, a
// conversion beyond the given arguments or one of the wrong kind rejects the whole
// format. The output is sized from the result; data never reaches printf as a format.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SafeFormatArg {
    char kind;           // 'i' or 'c'
    std::int32_t value;  // the integer, or the letter's code
};

std::optional<std::string> SafeFormat(const char* format, const std::vector<SafeFormatArg>& args);
