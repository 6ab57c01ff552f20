#pragma once
// The byte-swap registry: while a swap pass is open, loaders that convert
// big-endian console data ask AlreadySwapped before converting a field, so a
// structure reached twice in one pass is converted once. One thread at a time.
#include <cstdint>
#include <set>

struct SwapRegistry {
    std::int32_t depth = 0;            // open passes; 0 = none
    std::set<std::uintptr_t> addresses; // addresses seen in the open pass
};

// The one registry of the program.
SwapRegistry& GetSwapRegistry();
// Opens a pass: depth + 1, set emptied.
void SwapPassOpen();
// Closes a pass: depth - 1, set emptied.
void SwapPassClose();
// False with no pass open (nothing recorded). Otherwise true when the address
// was seen in this pass, else records it and returns false.
bool AlreadySwapped(const void* address);
