#pragma once
// Writes the sample data library in the form the game reads: a Windows PE32
// image (headers, one data section, an export section with its names sorted,
// a base-relocation section) whose data section holds the records in their
// stored 32-bit layouts (src/main_gc/DataRecords.h).
//
// A record file of tools/datalib builds its records natively, as the game
// holds them, and exports each under the name the game looks up:
//
//   LandTable objLandTable0005 = {...};
//   const datalib::Exported Stg05Table{"objLandTable0005", &objLandTable0005, DataKind::LandTable};
//
// mksample encodes every exported record (and everything it points at) into
// the library; records several exports share are written once.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/main_gc/DataRecords.h"

namespace datalib {

// One exported record: `count` records of `kind` from `record` (context as the kind wants it).
struct Export {
    std::string name;
    const void* record;
    DataKind kind;
    std::uint32_t count;
    std::uint32_t context;
};

// Adds an export to the sample library's list at static initialisation.
struct Exported {
    Exported(const char* name, const void* record, DataKind kind, std::uint32_t count = 1,
             std::uint32_t context = 0);
};

// Every export the record files made.
const std::vector<Export>& SampleExports();

inline constexpr std::uint32_t ImageBase = 0x10000000u;
inline constexpr std::uint32_t DataRva = 0x1000u;

// The pieces of an image: the data section's bytes (at DataRva), the exports
// (name, RVA) and the RVAs of the pointer words.
struct PeLayout {
    std::vector<std::uint8_t> data;
    std::vector<std::pair<std::string, std::uint32_t>> exports;
    std::vector<std::uint32_t> relocations;
};

// Where WritePe put things (file offsets), for tests that damage an image.
struct PeWritten {
    std::uint32_t peHeader = 0;
    std::uint32_t sectionTable = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t exportDirectory = 0;
    std::uint32_t relocations = 0;
};

// The records encoded into a layout. False (error says why) when a record
// cannot be written (a measured list without its end).
bool EncodeRecords(const std::vector<Export>& exports, PeLayout* layout, std::string* error);
// The PE32 file of a layout (exports sorted by name).
std::vector<std::uint8_t> WritePe(const PeLayout& layout, PeWritten* written = nullptr);
// EncodeRecords and WritePe into a file; false with one line on standard error.
bool WriteLibrary(const std::vector<Export>& exports, const std::string& path);

} // namespace datalib
