#pragma once
// The surface record of one distinct texture. The texture-memory table owns a
// pool of these; texture-list entries reach them through their memory entry.
#include <cstdint>

namespace Runix::RenderCore {
class Texture;
}

struct KwTexSurface {
    // From the "GBIX" chunk; -1 marks a free record.
    std::int32_t globalIndex = -1;
    // PVRT: the little-endian word at chunk offset 8 shifted left by 16 (bits
    // 16-23 pixel format, 24-31 data format). GVRT: the data format byte.
    std::uint32_t formatWord = 0;
    std::uint32_t reserved = 0;
    // PVRT: one of the kPvrType* values. GVRT: the data format when it is 5, 8
    // or 14, else 0.
    std::uint32_t textureType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The header readers store the texel byte count; the converters replace it
    // with width x height x bytes per texel.
    std::uint32_t memorySize = 0;
    // GVRT: 0x80000000, or 0x80008000 with a palette. Bit 31 asks for a
    // generated mipmap chain; bit 15 binds the entry's palette bank.
    std::uint32_t flags = 0;
    // The engine texture. The texel data found by the header readers travels
    // beside the record (TexConvTexels), never in this field.
    Runix::RenderCore::Texture* texture = nullptr;
    // Texture-list entries that use this surface.
    std::uint32_t referenceCount = 0;
};
