/*
 * Turns a folder or a list of entries into one archive image held wholly in memory. CollectFolder
 * reads the files and names them through NormalisePakName, BuildPakImage lays out header, records
 * and payloads, and WriteFileAtomically puts the result on disk. The functions share no state, so
 * entries can just as well be made by hand.
 */
#include "tools/pak/PakBuild.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pakbuild {

namespace {

// Shifts pick the bytes, so the host's own byte order has no effect: 0x01020304 becomes 01 02 03
// 04 big-endian and 04 03 02 01 otherwise.
void PutWord(std::string* out, std::uint32_t value, bool bigEndian) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? (24 - 8 * i) : (8 * i);
        b[i] = static_cast<unsigned char>((value >> shift) & 0xFFu);
    }
    out->append(reinterpret_cast<const char*>(b), 4);
}

void PutText(std::string* out, const std::string& text, bool bigEndian) {
    PutWord(out, static_cast<std::uint32_t>(text.size()), bigEndian);
    out->append(text);
}

} // namespace

std::string NormalisePakName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '/' || c == '\\') {
            // Only a separator right after another is dropped, so a leading or trailing one
            // survives: "//A/b/" becomes "\a\b\".
            if (!out.empty() && out.back() == '\\') continue;
            out.push_back('\\');
        } else {
            // The unsigned char cast is needed because tolower is undefined for negative char
            // values.
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

std::string BuildPakImage(const std::vector<PakImageEntry>& entries, const PakImageOptions& options) {
    const bool be = options.bigEndian;
    // The totals add up the recorded sizes, overrides included, so they agree with the records
    // rather than with the payloads.
    std::uint32_t totalSize = 0;
    std::uint32_t totalStored = 0;
    for (const PakImageEntry& e : entries) {
        totalSize += e.sizeField.value_or(static_cast<std::uint32_t>(e.bytes.size()));
        totalStored += e.storedSizeField.value_or(static_cast<std::uint32_t>(e.bytes.size()));
    }
    std::string out;
    out.push_back(be ? '\0' : '\1');
    // A tag of 32 bytes or more fills the field and leaves no terminating zero.
    std::string tag = options.tag.substr(0, 32);
    tag.resize(32, '\0');
    out.append(tag);
    PutWord(&out, 0, be);
    PutWord(&out, static_cast<std::uint32_t>(entries.size()), be);
    PutWord(&out, totalSize, be);
    PutWord(&out, totalStored, be);
    PutWord(&out, 0, be);
    PutWord(&out, 0, be);
    // The override changes this count alone; the earlier file count and the records written still
    // follow entries.
    PutWord(&out, options.entryCountOverride.value_or(static_cast<std::uint32_t>(entries.size())), be);
    for (const PakImageEntry& e : entries) {
        PutText(&out, e.name, be);
        PutText(&out, e.sourcePath, be);
        PutWord(&out, e.sizeField.value_or(static_cast<std::uint32_t>(e.bytes.size())), be);
        PutWord(&out, e.storedSizeField.value_or(static_cast<std::uint32_t>(e.bytes.size())), be);
    }
    // No offsets are recorded: a payload's place follows from the lengths of those before it, so
    // this order must match the records'.
    for (const PakImageEntry& e : entries) out.append(e.bytes);
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
    return toolfiles::WriteWhole(path, bytes, error);
}

bool CollectFolder(const std::filesystem::path& root, std::vector<PakImageEntry>* entries, std::string* error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
        if (error) *error = "cannot list " + root.string() + ": " + ec.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting gives the same tree the same archive.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            if (error) *error = "cannot read " + file.string();
            return false;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string name = NormalisePakName(file.lexically_relative(root).generic_string());
        // Entries are appended to what the caller passed, and those read before a failure remain.
        entries->push_back({name, name, bytes.str(), std::nullopt, std::nullopt});
    }
    return true;
}

} // namespace pakbuild
