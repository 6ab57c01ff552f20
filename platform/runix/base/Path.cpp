/*
 * Treats both slashes as separators throughout, and builds the directory form on the same pass
 * that collapses separator runs.
 */
#include "platform/runix/base/Path.h"

namespace Runix::Base {

std::string NormalizeSeparators(const std::string& path, char separator) {
    if (separator == '\0') separator = '\\';
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' || c == '\\') {
            // The test looks at the output, so a mixed run such as "a/\b" also collapses.
            if (!out.empty() && out.back() == separator) continue;
            out.push_back(separator);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string NormalizePath(const std::string& path) { return NormalizeSeparators(path, '\\'); }

std::string FileNameOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    const std::string head = at == std::string::npos ? std::string() : path.substr(0, at);
    // For "a/b/c.txt" the head is "a/b" and the result "a\b\"; a slash already ending the head
    // merges with the added one.
    return NormalizePath(head + "/");
}

std::string IntToString(int value) { return std::to_string(value); }

} // namespace Runix::Base
