/*
 * Remembers addresses while a pass is open, so that AlreadySwapped can tell a repeat from a first
 * visit; the set is emptied at each open and close.
 */
#include "platform/resource/SwapRegistry.h"

SwapRegistry& GetSwapRegistry() {
    static SwapRegistry registry;
    return registry;
}

void SwapPassOpen() {
    SwapRegistry& registry = GetSwapRegistry();
    registry.depth += 1;
    registry.addresses.clear();
}

void SwapPassClose() {
    SwapRegistry& registry = GetSwapRegistry();
    registry.depth -= 1;
    registry.addresses.clear();
}

bool AlreadySwapped(const void* address) {
    SwapRegistry& registry = GetSwapRegistry();
    if (registry.depth == 0) return false;
    // insert reports true for a new address, so the first call answers false and a repeat true.
    return !registry.addresses.insert(reinterpret_cast<std::uintptr_t>(address)).second;
}
