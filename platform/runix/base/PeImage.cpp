/*
 * Checks a 32-bit x86 PE file held in memory and turns it into section, export and relocation
 * lists that can be queried by relative virtual address (RVA). Parsing runs from the headers to
 * the section table and then to the two directories, whose contents are reached through the
 * sections found before. The first inconsistency empties the parsed state and leaves only an error
 * text, so a failed parse yields no partial image. Lookups see only bytes present in the file, not
 * the zero-filled remainder of a section.
 */
#include "platform/runix/base/PeImage.h"

#include <algorithm>
#include <cstring>

#include "platform/runix/base/ByteOrder.h"

namespace Runix::Base {

namespace {
// Neither reader checks bounds; callers first prove that the field lies inside the vector.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::uint64_t at) { return ReadLe16(b.data() + at); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::uint64_t at) { return ReadLe32(b.data() + at); }
} // namespace

// Emptying the bytes invalidates pointers obtained from At, so callers return at once. Returning
// false lets them report and leave in one statement.
bool PeImage::Fail(const char* why, std::uint64_t at) {
    error_ = std::string(why) + " (at byte " + std::to_string(at) + ")";
    bytes_.clear();
    sections_.clear();
    exports_.clear();
    relocations_.clear();
    imageBase_ = imageSize_ = 0;
    valid_ = false;
    return false;
}

bool PeImage::Parse(std::vector<std::uint8_t> bytes) {
    bytes_ = std::move(bytes);
    sections_.clear();
    exports_.clear();
    relocations_.clear();
    error_.clear();
    valid_ = false;
    const std::uint64_t size = bytes_.size();
    // Comparing n with the remaining size, instead of adding it to the offset, keeps huge offsets
    // from wrapping past the check.
    auto has = [size](std::uint64_t at, std::uint64_t n) { return at <= size && n <= size - at; };

    if (!has(0, 64) || bytes_[0] != 'M' || bytes_[1] != 'Z') return Fail("no DOS header", 0);
    const std::uint32_t pe = U32(bytes_, 0x3C);
    // The 24 bytes are the 4-byte signature and the 20-byte file header, which covers the fields
    // read up to the optional header.
    if (!has(pe, 24) || std::memcmp(bytes_.data() + pe, "PE\0\0", 4) != 0) return Fail("no PE signature", 0x3C);
    if (U16(bytes_, pe + 4) != kPeMachineI386) return Fail("not a 32-bit x86 image", pe + 4);
    const std::uint32_t sectionCount = U16(bytes_, pe + 6);
    const std::uint32_t optionalSize = U16(bytes_, pe + 20);
    const std::uint64_t optional = pe + 24;
    // The fixed PE32 fields take 96 bytes, and the data directories follow them.
    if (optionalSize < 96 || !has(optional, optionalSize)) return Fail("optional header cut short", optional);
    if (U16(bytes_, optional) != kPeMagic32) return Fail("not a PE32 optional header", optional);
    imageBase_ = U32(bytes_, optional + 28);
    imageSize_ = U32(bytes_, optional + 56);
    const std::uint32_t directoryCount = U32(bytes_, optional + 92);
    // Each directory entry takes 8 bytes, so 16 entries need an optional header of at least 96 +
    // 128 = 224 bytes.
    if (directoryCount > 16 || 96 + std::uint64_t{directoryCount} * 8 > optionalSize)
        return Fail("data directories past the optional header", optional + 92);
    // The sum is taken in 64 bits, since a high base plus the size could wrap in 32.
    if (std::uint64_t{imageBase_} + imageSize_ > 0xFFFFFFFFull) return Fail("image past the address space", optional + 28);

    if (sectionCount == 0 || sectionCount > kPeMaxSections) return Fail("section count out of range", pe + 6);
    const std::uint64_t table = optional + optionalSize;
    if (!has(table, std::uint64_t{sectionCount} * 40)) return Fail("section table cut short", table);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = table + i * 40ull;
        PeSection s{};
        std::memcpy(s.name, bytes_.data() + at, 8);
        s.virtualSize = U32(bytes_, at + 8);
        s.rva = U32(bytes_, at + 12);
        s.rawSize = U32(bytes_, at + 16);
        s.fileOffset = U32(bytes_, at + 20);
        // A section without file bytes, such as one for uninitialised data, may carry any file
        // offset.
        if (s.rawSize != 0 && !has(s.fileOffset, s.rawSize)) return Fail("section data past the end of the file", at + 16);
        const std::uint64_t span = std::max(s.virtualSize, s.rawSize);
        if (s.rva == 0 || s.rva + span > imageSize_) return Fail("section outside the image", at + 12);
        for (const PeSection& other : sections_) {
            const std::uint64_t otherSpan = std::max(other.virtualSize, other.rawSize);
            // Ranges are half-open, so a section may start exactly where another ends. Without
            // overlaps, an RVA belongs to at most one section and the lookups can stop at the
            // first match.
            if (s.rva < other.rva + otherSpan && other.rva < s.rva + span) return Fail("sections overlap", at + 12);
        }
        // Only bytes the file holds are data; the rest of a section reads as
        // absent rather than as zeros.
        if (s.virtualSize != 0 && s.virtualSize < s.rawSize) s.rawSize = s.virtualSize;
        sections_.push_back(s);
    }

    // Directories are parsed only after the section loop, because At and Avail search the finished
    // section list.
    const std::uint64_t dirs = optional + 96;
    if (directoryCount > kPeDirectoryExport) {
        const std::uint32_t rva = U32(bytes_, dirs), length = U32(bytes_, dirs + 4);
        if (rva != 0 && !ParseExports(rva, length)) return false;
    }
    if (directoryCount > kPeDirectoryBaseReloc) {
        // The relocation directory is entry 5, hence 5 * 8 = 40 bytes into the table. An RVA of
        // zero means the directory is absent.
        const std::uint32_t rva = U32(bytes_, dirs + 40), length = U32(bytes_, dirs + 44);
        if (rva != 0 && !ParseRelocations(rva, length)) return false;
    }
    valid_ = true;
    return true;
}

// Finds the file bytes behind an RVA, or null unless the whole range lies in one section's file
// data. With a section at 0x1000 holding 0x200 bytes, 4 bytes at 0x11FC fit, but 4 at 0x11FD do
// not. The pointer refers into bytes_ and lasts only while that vector is unchanged.
const std::uint8_t* PeImage::At(std::uint32_t rva, std::uint64_t bytes) const {
    for (const PeSection& s : sections_) {
        if (rva < s.rva || rva - s.rva >= s.rawSize) continue;
        const std::uint32_t into = rva - s.rva;
        if (bytes > s.rawSize - into) return nullptr;
        return bytes_.data() + s.fileOffset + into;
    }
    return nullptr;
}

// Counts the file bytes from the RVA to the end of its section's data, which bounds scans of
// unknown length; zero means no section holds it.
std::uint32_t PeImage::Avail(std::uint32_t rva) const {
    for (const PeSection& s : sections_)
        if (rva >= s.rva && rva - s.rva < s.rawSize) return s.rawSize - (rva - s.rva);
    return 0;
}

// Converts an absolute address at the preferred base to an RVA: with base 0x400000, 0x401000
// becomes 0x1000. After a failed parse the image size is zero, so no word qualifies. The output is
// left untouched on false.
bool PeImage::RvaOfPointer(std::uint32_t word, std::uint32_t* rva) const {
    if (word < imageBase_ || word - imageBase_ >= imageSize_) return false;
    *rva = word - imageBase_;
    return true;
}

// Joins three tables: name i selects ordinal entry i, and that entry indexes the address table.
bool PeImage::ParseExports(std::uint32_t rva, std::uint32_t size) {
    const std::uint8_t* dir = At(rva, 40);
    if (!dir || size < 40) return Fail("export directory outside every section", rva);
    const std::uint32_t functionCount = ReadLe32(dir + 20), nameCount = ReadLe32(dir + 24);
    const std::uint32_t functionsRva = ReadLe32(dir + 28), namesRva = ReadLe32(dir + 32),
                        ordinalsRva = ReadLe32(dir + 36);
    if (functionCount > kPeMaxExports || nameCount > kPeMaxExports) return Fail("export count out of range", rva + 20);
    // Only named exports are kept, so without names the tables need not even resolve.
    if (nameCount == 0) return true;
    const std::uint8_t* functions = At(functionsRva, std::uint64_t{functionCount} * 4);
    const std::uint8_t* names = At(namesRva, std::uint64_t{nameCount} * 4);
    const std::uint8_t* ordinals = At(ordinalsRva, std::uint64_t{nameCount} * 2);
    if (!functions) return Fail("export address table outside every section", rva + 28);
    if (!names) return Fail("export name table outside every section", rva + 32);
    if (!ordinals) return Fail("export ordinal table outside every section", rva + 36);
    exports_.reserve(nameCount);
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        const std::uint32_t nameRva = ReadLe32(names + 4 * i);
        const std::uint32_t avail = std::min<std::uint32_t>(Avail(nameRva), kPeMaxExportName);
        const std::uint8_t* text = At(nameRva, 1);
        if (!text) return Fail("export name outside every section", namesRva + 4ull * i);
        // The search stops at the section's data or the length limit, whichever comes first, so an
        // unterminated name cannot lead it past the file.
        const void* end = std::memchr(text, 0, avail);
        if (!end) return Fail("export name without its end", nameRva);
        // This value is a direct index into the address table, without the directory's ordinal
        // base added.
        const std::uint16_t ordinal = ReadLe16(ordinals + 2 * i);
        if (ordinal >= functionCount) return Fail("export ordinal past the address table", ordinalsRva + 2ull * i);
        const std::uint32_t target = ReadLe32(functions + 4 * ordinal);
        if (!At(target, 1)) return Fail("export address outside every section", functionsRva + 4ull * ordinal);
        exports_.push_back({std::string(reinterpret_cast<const char*>(text), static_cast<const std::uint8_t*>(end) - text),
                            target});
    }
    // FindExport's binary search depends on this order, which also places equal names side by side
    // for the duplicate check.
    std::sort(exports_.begin(), exports_.end(), [](const PeExport& a, const PeExport& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < exports_.size(); ++i)
        if (exports_[i].name == exports_[i - 1].name) return Fail("export name given twice", namesRva);
    return true;
}

// Walks variable-sized blocks, each with an 8-byte header of page and size followed by 2-byte
// entries. Fewer than 8 bytes left at the end are ignored.
bool PeImage::ParseRelocations(std::uint32_t rva, std::uint32_t size) {
    const std::uint8_t* blocks = At(rva, size);
    if (!blocks) return Fail("relocation blocks outside every section", rva);
    std::uint32_t at = 0;
    while (at + 8 <= size) {
        const std::uint32_t page = ReadLe32(blocks + at), blockSize = ReadLe32(blocks + at + 4);
        // The minimum of 8 guarantees progress; a size of zero would repeat the same block
        // forever.
        if (blockSize < 8 || blockSize % 2 != 0) return Fail("relocation block size out of range", rva + at + 4);
        if (blockSize > size - at) return Fail("relocation block past its directory", rva + at + 4);
        for (std::uint32_t e = at + 8; e + 2 <= at + blockSize; e += 2) {
            const std::uint16_t entry = ReadLe16(blocks + e);
            const std::uint16_t type = entry >> 12;
            // Absolute entries only pad a block and patch nothing.
            if (type == kPeRelocAbsolute) continue;
            if (type != kPeRelocHighLow) return Fail("relocation of an unknown kind", rva + e);
            // The top 4 bits hold the kind and the low 12 the offset: entry 0x3004 under page
            // 0x1000 has kind 3 and target 0x1004.
            const std::uint64_t target = std::uint64_t{page} + (entry & 0x0FFFu);
            // Four bytes must be present because this kind adjusts a whole 32-bit word.
            if (target > 0xFFFFFFFFull || !At(static_cast<std::uint32_t>(target), 4))
                return Fail("relocation outside every section", rva + e);
            relocations_.push_back(static_cast<std::uint32_t>(target));
        }
        at += blockSize;
    }
    std::sort(relocations_.begin(), relocations_.end());
    return true;
}

// Zero can stand for "not found" because no section may start at RVA 0, so no accepted export has
// that address.
std::uint32_t PeImage::FindExport(const char* name) const {
    if (!name) return 0;
    auto it = std::lower_bound(exports_.begin(), exports_.end(), name,
                               [](const PeExport& e, const char* n) { return e.name < n; });
    return it != exports_.end() && it->name == name ? it->rva : 0;
}

} // namespace Runix::Base
