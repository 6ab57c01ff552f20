#pragma once
// Pieces shared by the texture-list loaders' files.
#include <cstdint>

#include "graphics/kw/KwTexTable.h"
#include "platform/runix/base/ByteOrder.h"

namespace texlist_detail {

// One line on the log under "TexList".
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The entry found for the global index with its old engine texture deleted, or
// a newly claimed one; null when the tables are full.
KwTexMemEntry* EntryForGlobalIndex(std::int32_t globalIndex);

} // namespace texlist_detail
