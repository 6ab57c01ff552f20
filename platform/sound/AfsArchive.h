#pragma once
// AFS archives: numbered files (voices) packed in one file, with an optional name table.
#include <cstdint>
#include <string>
#include <vector>

namespace Runix::Sound {

struct AfsEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string name; // empty when the archive has no name table
};

class AfsArchive {
public:
    // Reads the table of contents of an archive file. False (with a reason) on a
    // missing file or a table that does not fit the file.
    bool Open(const std::string& path, std::string* why = nullptr);
    // The same from archive bytes (whole archive, or at least its table and name table).
    bool Parse(const uint8_t* data, std::size_t size, uint64_t fileSize, std::string* why = nullptr);

    const std::string& Path() const { return path_; }
    std::size_t Count() const { return entries_.size(); }
    const AfsEntry* Entry(std::size_t index) const {
        return index < entries_.size() ? &entries_[index] : nullptr;
    }
    // Index of the first entry with this name (case ignored), or -1.
    int Find(const std::string& name) const;

private:
    std::string path_;
    std::vector<AfsEntry> entries_;
};

} // namespace Runix::Sound
