/*
 * Wraps the file access of the launcher settings: the working folder comes from std::filesystem,
 * the rest goes through the Runix path helpers.
 */
#include "platform/config/ConfigPaths.h"

#include "platform/runix/base/PathResolver.h"

#include <filesystem>
#include <system_error>

bool ConfigWorkingFolder(std::string* out) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // On failure *out keeps its old value.
    if (ec) return false;
    *out = cwd.string();
    return true;
}

std::string ConfigOsPath(const std::string& path) {
    return Runix::Base::ResolvePath(path);
}

bool ConfigPathExists(const std::string& path) {
    return Runix::Base::PathEntryExists(path);
}

bool ConfigCreateFolder(const std::string& path) {
    return Runix::Base::MakeDirectory(path);
}
