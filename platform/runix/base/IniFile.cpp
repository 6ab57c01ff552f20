/*
 * Turns settings text into a map from section and key to value text, then answers lookups from
 * that map. Load reads the file and hands it to Parse, which cuts it into lines, and ParseLine
 * either changes the current section or stores an entry. GetInt needs a successful Load, while
 * Find looks only at the map. Loading again does not empty the map: new entries replace those with
 * the same section and key, and the others stay.
 */
#include "platform/runix/base/IniFile.h"

#include <vector>

#include "platform/runix/base/FileStream.h"

namespace Runix::Base {

namespace {

constexpr const char* kIniBlanks = " \t\r\n";

std::string IniTrim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kIniBlanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(kIniBlanks);
    return text.substr(first, last - first + 1);
}

bool IniOnlyBlanksAndTabs(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Section "Video" and key "Width" are stored under "Video&Width"; storing and finding must both
// build the name here.
std::string IniEntryKey(const std::string& section, const std::string& key) {
    return section + "&" + key;
}

} // namespace

IniFile::Result IniFile::Load(const std::string& path) {
    if (path.empty()) return kFileMissing;
    FileStream file;
    loaded_ = file.Open(path, FileStream::kModeRead);
    if (!loaded_) return kFileMissing;
    path_ = path;
    const std::int64_t size = file.GetSize();
    if (size < 0 || !file.Rewind()) {
        loaded_ = false;
        return kFileMissing;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (size > 0) file.Read(text.data(), text.size(), &got);
    text.resize(got); // a read error ends the text
    Parse(text);
    return kOk;
}

void IniFile::Parse(const std::string& text) {
    std::string section;
    std::string line;
    for (char c : text) {
        // A "\r\n" pair ends the line twice; the second time the line is empty and ParseLine
        // ignores it.
        if (c == '\r' || c == '\n' || c == '\0') {
            ParseLine(line, section);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    ParseLine(line, section); // the end of the text ends the last line
}

// `section` is carried from line to line by Parse, so a header applies to the entries after it
// until the next header. Entries before the first header get an empty section name, which Find
// accepts and GetInt refuses.
void IniFile::ParseLine(const std::string& line, std::string& section) {
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']');
    if (open != std::string::npos && close != std::string::npos && open != close + 1) {
        // Like substr with a length of (close - open - 1): a closing bracket
        // before the opening one takes the rest of the line.
        const std::size_t length = close > open ? close - open - 1 : std::string::npos;
        section = IniTrim(line.substr(open + 1, length));
        return;
    }
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) return;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    const std::string key = IniTrim(line.substr(0, equals));
    std::string value = IniTrim(line.substr(equals + 1));
    if (IniOnlyBlanksAndTabs(key) || IniOnlyBlanksAndTabs(value)) return;
    const std::size_t hash = value.find(" #");
    const std::size_t slashes = value.find(" //");
    // npos is the largest value, so the smaller of the two is the first marker present. "5 # a //
    // b" is cut at the "#" and leaves "5"; "a#b" has no blank before the marker and stays whole.
    const std::size_t comment = hash < slashes ? hash : slashes;
    if (comment != std::string::npos) value = IniTrim(value.substr(0, comment));
    entries_[IniEntryKey(section, key)] = value;
}

const std::string* IniFile::Find(const std::string& section, const std::string& key) const {
    auto it = entries_.find(IniEntryKey(section, key));
    return it == entries_.end() ? nullptr : &it->second;
}

IniFile::Result IniFile::GetInt(const std::string& section, const std::string& key, int defaultValue,
                                int& out) const {
    out = defaultValue;
    if (!loaded_) return kNotLoaded;
    if (section.empty() || key.empty()) return kEmptyName;
    const std::string* value = Find(section, key);
    if (value == nullptr) return kKeyNotFound;
    // Five characters allow at most 99999, so the sum below cannot overflow.
    if (value->size() > 5 || value->find_first_of("0123456789") == std::string::npos) return kNotInteger;
    // Read as "%d" would: blanks, an optional sign, then digits.
    std::size_t at = 0;
    while (at < value->size() && std::string(" \t\r\n\v\f").find((*value)[at]) != std::string::npos) ++at;
    bool negative = false;
    if (at < value->size() && ((*value)[at] == '+' || (*value)[at] == '-')) {
        negative = (*value)[at] == '-';
        ++at;
    }
    // A digit exists but does not come first, as in "x1": the default stays in `out` and the
    // result is still kOk. "12px" does start with digits and gives 12.
    if (at >= value->size() || (*value)[at] < '0' || (*value)[at] > '9') return kOk;
    long number = 0;
    while (at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9') {
        number = number * 10 + ((*value)[at] - '0');
        ++at;
    }
    out = static_cast<int>(negative ? -number : number);
    return kOk;
}

} // namespace Runix::Base
