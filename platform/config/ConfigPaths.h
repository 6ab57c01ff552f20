#pragma once
// File-system access of the launcher settings. The settings paths are written
// Windows-style ("<working folder>\Config\UserConfig.cfg"); these helpers take
// them to the operating system.
#include <string>

// The current working folder; false when it cannot be read.
bool ConfigWorkingFolder(std::string* out);
// The path as the operating system sees it.
std::string ConfigOsPath(const std::string& path);
bool ConfigPathExists(const std::string& path);
bool ConfigCreateFolder(const std::string& path);
