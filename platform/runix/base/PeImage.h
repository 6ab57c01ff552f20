#pragma once
// A Windows PE32 image read as data: the headers, the section table, the
// export directory (names, ordinals, addresses) and the base relocation
// blocks, every offset, count, address and range checked against the file.
// Nothing in it is ever run: the game's data library is a file of records
// whose exports name them and whose pointer words are image addresses.
//
// Addresses: an RVA is relative to the image base; a pointer word inside the
// data holds the image base plus an RVA. At() maps an RVA range to the file's
// bytes when one section's raw data holds all of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Runix::Base {

struct PeSection {
    char name[9];
    std::uint32_t rva;
    std::uint32_t virtualSize;
    std::uint32_t fileOffset;
    std::uint32_t rawSize;
};

struct PeExport {
    std::string name;
    std::uint32_t rva;
};

class PeImage {
public:
    // Takes the file's bytes and checks them. False (error() says why, with
    // the byte offset where it applies) when they are not a sound PE32 image;
    // the image then holds nothing.
    bool Parse(std::vector<std::uint8_t> bytes);
    const std::string& error() const { return error_; }
    bool valid() const { return valid_; }

    std::uint32_t imageBase() const { return imageBase_; }
    const std::vector<PeSection>& sections() const { return sections_; }
    // Exports in name order (names are unique).
    const std::vector<PeExport>& exports() const { return exports_; }
    // RVAs of the 32-bit words the loader would relocate, ascending.
    const std::vector<std::uint32_t>& relocations() const { return relocations_; }

    // The RVA of the named export, or 0 when there is none.
    std::uint32_t FindExport(const char* name) const;
    // The file's bytes of [rva, rva + bytes) when one section's raw data holds
    // them all, else null.
    const std::uint8_t* At(std::uint32_t rva, std::uint64_t bytes) const;
    // Bytes of the section holding rva from rva to the end of its raw data
    // (0 when no section holds it).
    std::uint32_t Avail(std::uint32_t rva) const;
    // The RVA a pointer word names (false for a word below the image base or
    // past the image).
    bool RvaOfPointer(std::uint32_t word, std::uint32_t* rva) const;

private:
    bool Fail(const char* why, std::uint64_t at);
    bool ParseExports(std::uint32_t rva, std::uint32_t size);
    bool ParseRelocations(std::uint32_t rva, std::uint32_t size);

    std::vector<std::uint8_t> bytes_;
    std::vector<PeSection> sections_;
    std::vector<PeExport> exports_;
    std::vector<std::uint32_t> relocations_;
    std::uint32_t imageBase_ = 0;
    std::uint32_t imageSize_ = 0;
    bool valid_ = false;
    std::string error_;
};

// PE32 constants shared by the reader and the tools that write the sample.
inline constexpr std::uint16_t kPeMachineI386 = 0x014C;
inline constexpr std::uint16_t kPeMagic32 = 0x010B;
inline constexpr std::uint32_t kPeDirectoryExport = 0;
inline constexpr std::uint32_t kPeDirectoryBaseReloc = 5;
inline constexpr std::uint16_t kPeRelocHighLow = 3;
inline constexpr std::uint16_t kPeRelocAbsolute = 0;
// Limits the reader holds any image to.
inline constexpr std::uint32_t kPeMaxSections = 96;
inline constexpr std::uint32_t kPeMaxExports = 1u << 20;
inline constexpr std::size_t kPeMaxExportName = 4096;

} // namespace Runix::Base
