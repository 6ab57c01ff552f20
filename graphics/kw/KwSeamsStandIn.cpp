// STAND-IN definitions of the seams in KwSeams.h (weak: a real definition
// elsewhere replaces each of them). Delete each one when its owner builds it.
#include "graphics/kw/KwSeams.h"

#include <cstdlib>

#define KW_STAND_IN __attribute__((weak))

KW_STAND_IN float KwBackBufferWidth() { return 640.0f; }
KW_STAND_IN float KwBackBufferHeight() { return 480.0f; }

// Nothing records swapped addresses yet, so there is no pass to open.
KW_STAND_IN void SwapRegistryOpenPass() {}

// Guarded block: a guard word in front of the caller's bytes (16-byte header
// keeps the caller's address aligned), freed at once for want of the
// deferred-free list.
KW_STAND_IN void* MemAlloc(std::size_t size, const char*, int) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + 16));
    if (!block) return nullptr;
    *reinterpret_cast<std::uint32_t*>(block + 12) = 0x12345678u;
    return block + 16;
}

KW_STAND_IN void MemFree(void* pointer, const char*, int) {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - 16;
    *reinterpret_cast<std::uint32_t*>(block + 12) = 0x89ABCDEFu;
    std::free(block);
}

// No land is loaded: nothing is gathered and nothing is hit.
KW_STAND_IN int LandPolygonsGather(LandSphereQuery*) { return 0; }
KW_STAND_IN int LandModelSphereHit(KwObject*, LandSphereQuery*, std::int32_t) { return 0; }

KW_STAND_IN KwVector* LandSphereTestOrigin() {
    static KwVector origin = {0.0f, 0.0f, 0.0f};
    return &origin;
}

KW_STAND_IN const LandCandidate* LandCandidateList() { return nullptr; }
KW_STAND_IN int LandCandidateCount() { return 0; }
KW_STAND_IN KwVector GravityDirection() { return {0.0f, -1.0f, 0.0f}; }
KW_STAND_IN bool LandOwnerPlacement(const Task*, KwVector*, KwAngles*) { return false; }
