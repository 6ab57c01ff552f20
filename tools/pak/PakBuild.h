#pragma once
// Builds .pak archive images from entries in memory. Used by the `pak`
// command-line tool, by the sample-tree builders and by tests (which can also
// write deliberately damaged images through the overrides).
//
// Layout written: order mark (1 = native little-endian words; 0 with
// big-endian words), 32-byte zero-padded tag, reserved word, five header
// words {file count, total size, total stored size, 0, 0}, entry count, the
// entry records {name length, name, source length, source, size, stored
// size}, then every entry's bytes in entry order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pakbuild {

struct PakImageEntry {
    std::string name;        // lookup name, e.g. "shader\\win32\\a.vsh"
    std::string sourcePath;  // second lookup key; often the same as name
    std::string bytes;       // payload
    // Overrides of the recorded size fields (damaged archives); by default
    // both are the payload's length.
    std::optional<std::uint32_t> sizeField;
    std::optional<std::uint32_t> storedSizeField;
};

struct PakImageOptions {
    bool bigEndian = false;                           // order mark 0 and byte-reversed words
    std::string tag = "pak";                          // cut to 32 bytes
    std::optional<std::uint32_t> entryCountOverride;  // damaged archives
};

// The archive's form of a name: lower-case, '/' and '\' made '\', runs of
// separators made one.
std::string NormalisePakName(const std::string& name);

std::string BuildPakImage(const std::vector<PakImageEntry>& entries, const PakImageOptions& options = {});

// Writes bytes to a temporary file beside `path` and renames it into place.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);

// Every regular file below `root`, named by its path relative to `root`
// (normalised), in sorted order; the source path is the same name.
bool CollectFolder(const std::filesystem::path& root, std::vector<PakImageEntry>* entries,
                   std::string* error = nullptr);

} // namespace pakbuild
