#pragma once
// Text helpers for the game's Windows-style paths. These only rewrite text;
// the file system is reached through PathResolver.h.
#include <string>

namespace Runix::Base {

// Every '/' and '\' becomes `separator` ('\' when it is '\0'), and each run of
// separators becomes one. Paths of any length are handled.
std::string NormalizeSeparators(const std::string& path, char separator);
// NormalizeSeparators with '\': the form archive keys and resource names use.
std::string NormalizePath(const std::string& path);
// The part after the last '/' or '\', or the whole path when there is none.
std::string FileNameOf(const std::string& path);
// The part before the last '/' or '\', normalised and ending in one '\';
// a lone '\' for a path without a separator.
std::string DirectoryOf(const std::string& path);
// The value printed as "%d".
std::string IntToString(int value);

} // namespace Runix::Base
