#pragma once
// The settings reader: "[section]" headers and "key = value" lines.
#include <map>
#include <string>

namespace Runix::Base {

class IniFile {
public:
    // Result codes of Load and GetInt.
    enum Result : int {
        kNotInteger = 0,   // the value is not an integer (GetInt)
        kNotLoaded = 1,    // nothing was loaded (GetInt)
        kKeyNotFound = 2,  // no such section and key (GetInt)
        kEmptyName = 3,    // empty section or key name (GetInt)
        kOk = 4,           // loaded / integer found
        kFileMissing = 5,  // the file is missing or unreadable (Load)
    };

    IniFile() = default;

    // Reads the file (through the path resolver). kOk or kFileMissing.
    Result Load(const std::string& path);
    // out = default first. An integer value has at most 5 characters and at
    // least one digit; it is then read as "%d" reads it (a value not starting
    // with a number leaves the default) and kOk is returned.
    Result GetInt(const std::string& section, const std::string& key, int defaultValue, int& out) const;

    // The raw value text, or null when absent.
    const std::string* Find(const std::string& section, const std::string& key) const;
    bool IsLoaded() const { return loaded_; }
    bool IsModified() const { return modified_; }
    const std::string& GetPath() const { return path_; }
    // Every entry, keyed "section&key".
    const std::map<std::string, std::string>& Entries() const { return entries_; }

    // Reads the settings from text (what Load does after reading the file).
    void Parse(const std::string& text);

private:
    void ParseLine(const std::string& line, std::string& section);

    std::map<std::string, std::string> entries_;
    std::string path_;
    bool loaded_ = false;
    bool modified_ = false;
};

} // namespace Runix::Base
