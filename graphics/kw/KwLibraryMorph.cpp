// The morph work buffer: allocated once through the game's allocator with the
// live guard word in front, handed to the motion code.
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwMotion.h"
#include "graphics/kw/KwLibrarySeams.h"

#include <cstring>

namespace {
void* kwLibraryMorphBlock = nullptr;
const char kwLibraryMorphSource[] = "..\\..\\src\\kwlib.c";
} // namespace

void* kwAllocateMorphBuffer(KwLibraryAllocate allocate) {
    if (kwLibraryMorphBlock) return static_cast<std::uint8_t*>(kwLibraryMorphBlock) + 4;
    if (!allocate) return nullptr;
    void* block = allocate(kKwMorphBufferBytes + 4, kwLibraryMorphSource, 0);
    if (!block) return nullptr;
    const std::uint32_t guard = 0x12345678u;
    std::memcpy(block, &guard, sizeof guard);
    kwLibraryMorphBlock = block;
    void* buffer = static_cast<std::uint8_t*>(block) + 4;
    kwLibraryServices().setMorphBuffer(buffer, kKwMorphBufferBytes);
    return buffer;
}
