/*
 * Reads the directory of an AFS archive and looks entries up by name. Parse checks the table of
 * contents and takes names when the given bytes reach the name table. Open loads just the table
 * from disk, passes it to Parse, then fetches the names with a separate read, so the entries' data
 * is not loaded. Missing or unreachable names are no error: the entries stay usable by index.
 * Entries are replaced as a whole, so a failed load leaves none behind.
 */
#include "platform/sound/AfsArchive.h"
#include "platform/runix/base/ByteOrder.h"

#include "platform/sound/ByteSource.h"

#include <strings.h>

#include <algorithm>

namespace Runix::Sound {

namespace {


bool AfsFail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Bounds the memory a bad count can demand: at most 8 MB of table, at 8 bytes an entry.
constexpr uint32_t kAfsMaxEntries = 1u << 20;
constexpr uint32_t kAfsNameRecord = 48;

} // namespace

bool AfsArchive::Parse(const uint8_t* data, std::size_t size, uint64_t fileSize, std::string* why) {
    entries_.clear();
    if (!data || size < 8) return AfsFail(why, "too short for an archive header");
    if (!(data[0] == 'A' && data[1] == 'F' && data[2] == 'S' && data[3] == 0))
        return AfsFail(why, "no archive signature");
    const uint32_t count = ReadLe32(data + 4);
    if (count > kAfsMaxEntries) return AfsFail(why, "entry count out of range");
    // Worked out in 64 bits so that the count cannot wrap it. Three entries end the table at 8 +
    // 24 = 32.
    const uint64_t tocEnd = 8 + uint64_t(count) * 8;
    if (tocEnd > size) return AfsFail(why, "table of contents cut short");
    // Filled aside and moved into the member at the end, so an early return leaves the archive
    // empty.
    std::vector<AfsEntry> entries(count);
    uint64_t firstData = fileSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = data + 8 + 8 * std::size_t(i);
        entries[i].offset = ReadLe32(rec);
        entries[i].size = ReadLe32(rec + 4);
        // Offset and size can each be close to 4 GB, so the sum is widened before it is compared
        // with the file size.
        if (uint64_t(entries[i].offset) + entries[i].size > fileSize)
            return AfsFail(why, "entry " + std::to_string(i) + " reaches past the end of the archive");
        // Entries of size zero may carry any offset within the file, so they take no part in this
        // test or in the search for the first file.
        if (entries[i].size && entries[i].offset < tocEnd)
            return AfsFail(why, "entry " + std::to_string(i) + " overlaps the table of contents");
        if (entries[i].size && entries[i].offset < firstData) firstData = entries[i].offset;
    }
    // The name table pointer follows the entries, or sits just before the first file.
    uint32_t namesAt = 0, namesSize = 0;
    // Skipped when the buffer stops at the table; namesAt then stays 0 and the second place is
    // tried.
    if (tocEnd + 8 <= size) {
        namesAt = ReadLe32(data + tocEnd);
        namesSize = ReadLe32(data + tocEnd + 4);
    }
    if (namesAt == 0 && firstData >= 8 && firstData <= size) {
        namesAt = ReadLe32(data + firstData - 8);
        namesSize = ReadLe32(data + firstData - 4);
    }
    const uint64_t namesEnd = uint64_t(namesAt) + uint64_t(count) * kAfsNameRecord;
    // The bound is the buffer, not the file: given the table alone, as from Open, Parse normally
    // leaves the names to its caller.
    if (namesAt != 0 && namesSize >= uint64_t(count) * kAfsNameRecord && namesEnd <= size) {
        for (uint32_t i = 0; i < count; ++i) {
            const char* rec = reinterpret_cast<const char*>(data + namesAt + std::size_t(i) * kAfsNameRecord);
            std::size_t len = 0;
            while (len < 32 && rec[len] != 0) ++len;
            entries[i].name.assign(rec, len);
        }
    }
    entries_ = std::move(entries);
    return true;
}

bool AfsArchive::Open(const std::string& path, std::string* why) {
    path_ = path;
    entries_.clear();
    auto src = OpenFileSource(path);
    if (!src) return AfsFail(why, "cannot open " + path);
    uint8_t head[8];
    if (src->ReadAt(0, head, 8) != 8) return AfsFail(why, "too short for an archive header");
    // The count is needed before the table can be sized; the signature is checked later, in Parse.
    const uint32_t count = ReadLe32(head + 4);
    if (count > kAfsMaxEntries) return AfsFail(why, "entry count out of range");
    // Table of contents plus the name-table pointer after it, never past the file.
    const std::size_t tocBytes = std::size_t(std::min<uint64_t>(src->Size(), 8 + uint64_t(count) * 8 + 8));
    std::vector<uint8_t> toc(tocBytes);
    if (src->ReadAt(0, toc.data(), tocBytes) != tocBytes) return AfsFail(why, "cannot read the table of contents");
    if (!Parse(toc.data(), toc.size(), src->Size(), why)) return false;

    // Names: read only the name table, wherever the archive points at it.
    uint64_t namesAt = 0;
    // The pointer is read only if the shortened table still holds all of it.
    if (tocBytes >= 8 + uint64_t(count) * 8 + 8) namesAt = ReadLe32(toc.data() + 8 + std::size_t(count) * 8);
    if (namesAt == 0) {
        uint64_t firstData = src->Size();
        for (const auto& e : entries_)
            if (e.size && e.offset < firstData) firstData = e.offset;
        uint8_t ptr[8];
        if (firstData >= 8 && src->ReadAt(firstData - 8, ptr, 8) == 8) namesAt = ReadLe32(ptr);
    }
    const uint64_t namesBytes = uint64_t(count) * kAfsNameRecord;
    if (namesAt != 0 && namesAt + namesBytes <= src->Size()) {
        std::vector<char> names(static_cast<std::size_t>(namesBytes));
        // A short read leaves the names as they were, and Open still succeeds.
        if (src->ReadAt(namesAt, names.data(), names.size()) == names.size()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const char* rec = names.data() + i * kAfsNameRecord;
                std::size_t len = 0;
                while (len < 32 && rec[len] != 0) ++len;
                entries_[i].name.assign(rec, len);
            }
        }
    }
    return true;
}

// Linear search in entry order. Unnamed entries are skipped, so an empty name finds nothing.
int AfsArchive::Find(const std::string& name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].name.empty() && strcasecmp(entries_[i].name.c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

} // namespace Runix::Sound
