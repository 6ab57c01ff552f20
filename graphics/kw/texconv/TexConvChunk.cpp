// Chunk framing of console texture images and the two texture chunk heads.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "graphics/kw/texconv/TexConv.h"
#include "graphics/kw/texconv/TexConvInternal.h"
#include "src/misc/Diagnostic.h"

namespace texconv_detail {

// Walks a console texture image chunk by chunk and turns the head of its first texture chunk into
// a surface record and a bounded texel span; no texel is converted here. TextureChunkParse steps
// with TexConvReadChunkHead, keeps a global index it passes and hands the chunk to PvrHeaderRead
// or GvrHeaderRead. Both test the head with TexChunkHeadOk before writing a field, then take the
// span from TexChunkTexels. The only shared state is the converter target, which must be set
// before the converter forms without a target argument are used.
void Diagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DiagnosticV(DiagnosticChannel::TexConv, format, args);
    va_end(args);
}

} // namespace texconv_detail

namespace {

// Borrowed pointer: setting another target replaces it and deletes nothing.
TexConvTarget* gTexConvTarget = nullptr;

constexpr std::size_t kTexChunkHeadBytes = 8;
constexpr std::size_t kTexTextureHeadBytes = 16;

// Texture type of a PVRT head; the format word may be rewritten for the two
// special words that stand for other formats.
std::uint32_t TexChunkPvrType(std::uint32_t& formatWord) {
    const std::uint32_t pixelFormat = (formatWord >> 16) & 0xFF;
    const std::uint32_t dataFormat = (formatWord >> 24) & 0xFF;
    // The data format alone decides a palette type, so this test comes before the pixel format is
    // looked at.
    if (dataFormat == 5 || dataFormat == 6) return kPvrTypePal4;
    if (dataFormat == 7 || dataFormat == 8) return kPvrTypePal8;
    if (formatWord == 0x0E000000) {
        // The new word has pixel format 0 although the type is RGB565, so later code must take the
        // colour format from textureType, not from this word.
        formatWord = 0x01000000;  // square twiddled
        return kPvrTypeRgb565;
    }
    if (formatWord == 0x0E080000) {
        formatWord = 0x03000000;  // vector-quantised
        return kPvrTypeArgb1555;
    }
    // The types are spaced 0x08000000 apart in pixel format order: 2 gives 0x10000000, ARGB4444.
    if (pixelFormat <= 4) return pixelFormat * 0x08000000u;
    return kPvrTypeUnknown;
}

// The texel span of a texture chunk whose readable part is chunkSize bytes.
TexConvTexels TexChunkTexels(const std::uint8_t* chunk, std::size_t chunkSize,
                             std::uint32_t length) {
    TexConvTexels texels;
    texels.data = chunk + kTexTextureHeadBytes;
    // The recorded length includes the 8 bytes of format and size fields. TexChunkHeadOk has
    // already refused lengths below 8, so this cannot wrap. With length 2056 but only 1040
    // readable bytes, the span is 1024, not 2048.
    const std::size_t recorded = length - 8;
    texels.size = std::min(recorded, chunkSize - kTexTextureHeadBytes);
    return texels;
}

bool TexChunkHeadOk(const char* tag, const std::uint8_t* chunk, std::size_t chunkSize) {
    // The null and size tests must come first, since the length is read from bytes 4 to 7 of the
    // chunk.
    if (chunk == nullptr || chunkSize < kTexTextureHeadBytes || ReadLe32(chunk + 4) < 8) {
        texconv_detail::Diagnostic("%s chunk head is cut short (%zu bytes); no texture", tag,
                                   chunk == nullptr ? std::size_t(0) : chunkSize);
        return false;
    }
    return true;
}

} // namespace

void TexConvSetTarget(TexConvTarget* target) { gTexConvTarget = target; }
TexConvTarget* TexConvGetTarget() { return gTexConvTarget; }

bool TexConvReadChunkHead(const std::uint8_t* image, std::size_t imageSize, std::size_t offset,
                          TexConvChunkHead& head) {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (image == nullptr || offset > imageSize || imageSize - offset < kTexChunkHeadBytes)
        return false;
    const std::uint8_t* p = image + offset;
    head.tag = ReadLe32(p);
    head.length = ReadLe32(p + 4);
    head.available = std::min<std::size_t>(head.length, imageSize - offset - kTexChunkHeadBytes);
    return true;
}

bool PvrHeaderRead(KwTexSurface& description, TexConvTexels& texels, const std::uint8_t* chunk,
                   std::size_t chunkSize) {
    using namespace texconv_detail;
    if (!TexChunkHeadOk("PVRT", chunk, chunkSize)) return false;
    const std::uint32_t length = ReadLe32(chunk + 4);
    // The shift drops the upper half of the word: byte 8 becomes the pixel format and byte 9 the
    // data format.
    std::uint32_t formatWord = ReadLe32(chunk + 8) << 16;
    // Must run before formatWord is stored, because it may rewrite the word.
    description.textureType = TexChunkPvrType(formatWord);
    description.formatWord = formatWord;
    description.reserved = 0;
    description.width = ReadLe16(chunk + 12);
    description.height = ReadLe16(chunk + 14);
    // The recorded size, which can exceed texels.size when the image is cut short.
    description.memorySize = length - 8;
    description.flags = 0;
    description.texture = nullptr;
    texels = TexChunkTexels(chunk, chunkSize, length);
    return true;
}

bool GvrHeaderRead(KwTexSurface& description, TexConvTexels& texels, const std::uint8_t* chunk,
                   std::size_t chunkSize) {
    using namespace texconv_detail;
    if (!TexChunkHeadOk("GVRT", chunk, chunkSize)) return false;
    const std::uint32_t length = ReadLe32(chunk + 4);
    const std::uint8_t flagsByte = chunk[10];
    const std::uint8_t dataFormat = chunk[11];
    description.formatWord = dataFormat;
    description.reserved = 0;
    description.textureType = (dataFormat == kGvrFormatRgb5a3 || dataFormat == kGvrFormatI4 ||
                               dataFormat == kGvrFormatCmpr)
                                  ? dataFormat
                                  : 0;
    // The sides are big-endian here, while the chunk length above is little-endian.
    description.width = ReadBe16(chunk + 12);
    description.height = ReadBe16(chunk + 14);
    description.memorySize = length - 8;
    description.flags = (flagsByte & 0x02) ? 0x80008000u : 0x80000000u;
    description.texture = nullptr;
    texels = TexChunkTexels(chunk, chunkSize, length);
    return true;
}

std::uint32_t TextureChunkParse(KwTexSurface& description, TexConvTexels& texels,
                                const std::uint8_t* image, std::size_t imageSize) {
    if (image == nullptr || imageSize == 0) return 0;
    std::size_t offset = 0;
    TexConvChunkHead head;
    while (TexConvReadChunkHead(image, imageSize, offset, head)) {
        const std::uint8_t* chunk = image + offset;
        // Limited to the bytes inside the image, so a header reader given this size stays within
        // it even when the recorded length is too large.
        const std::size_t readable = kTexChunkHeadBytes + head.available;
        if (head.tag == kTexChunkPvrt)
            return PvrHeaderRead(description, texels, chunk, readable) ? head.tag : 0;
        if (head.tag == kTexChunkGvrt)
            return GvrHeaderRead(description, texels, chunk, readable) ? head.tag : 0;
        if (head.tag == kTexChunkGbix) {
            if (head.available < 4) {
                texconv_detail::Diagnostic("GBIX chunk at offset %zu is cut short; no texture",
                                           offset);
                return 0;
            }
            // The walk ends at the first texture chunk, so an index counts only if it comes before
            // that chunk. Without one, the description keeps the index it came with.
            description.globalIndex = std::int32_t(ReadBe32(chunk + 8));
        }
        // Summed in 64 bits so that a huge length cannot wrap round to an earlier offset. Each
        // step moves at least 8 bytes, so the walk ends.
        const std::uint64_t next = std::uint64_t(offset) + kTexChunkHeadBytes + head.length;
        if (next > imageSize) break;
        offset = std::size_t(next);
    }
    texconv_detail::Diagnostic("no PVRT or GVRT chunk in a texture image of %zu bytes", imageSize);
    return 0;
}

std::uint64_t TexConvTwiddledIndex(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                   std::uint32_t height) {
    // Puts a zero bit above each bit of a 32-bit value, making room for the other coordinate: 3
    // (binary 11) becomes 5 (binary 101).
    auto spread = [](std::uint64_t v) {
        v = (v | v << 16) & 0x0000FFFF0000FFFFull;
        v = (v | v << 8) & 0x00FF00FF00FF00FFull;
        v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Full;
        v = (v | v << 2) & 0x3333333333333333ull;
        v = (v | v << 1) & 0x5555555555555555ull;
        return v;
    };
    const std::uint32_t side = std::min(width, height);
    const std::uint32_t mask = side - 1;
    const std::uint64_t block = width > height ? x / side : y / side;
    // For x 5, y 2 in an 8 x 4 texture: side 4, block 1, x & 3 = 1 gives 2, y & 3 = 2 gives 4, so
    // the index is 16 + 6 = 22.
    return block * side * side + (spread(x & mask) << 1 | spread(y & mask));
}

std::uint32_t PvrLevelCount(std::uint32_t width) {
    if (width == 0 || width > 1024 || !texconv_detail::IsPowerOfTwo(width)) return 0;
    // Stops when 2 to the power count - 1 reaches the width: 8 gives 4 levels (8, 4, 2, 1).
    std::uint32_t count = 1;
    while ((1u << (count - 1)) < width) ++count;
    return count;
}
