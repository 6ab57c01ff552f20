#pragma once
// Pieces shared by the texture-list loaders' files.
#include <cstdint>

#include "graphics/kw/KwTexTable.h"

namespace texlist_detail {

// One line on the log under "TexList".
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint16_t ReadBe16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline std::uint32_t ReadBe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// The entry found for the global index with its old engine texture deleted, or
// a newly claimed one; null when the tables are full.
KwTexMemEntry* EntryForGlobalIndex(std::int32_t globalIndex);

} // namespace texlist_detail
