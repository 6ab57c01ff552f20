#include "graphics/rendercore/TextureFiles.h"
#include "platform/runix/base/ByteOrder.h"

#include "graphics/rendercore/RenderTypes.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Runix::RenderCore {

namespace {



constexpr uint32_t TexFileFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

void TexFileFail(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// DDS header field offsets from the start of the file (after the magic).
constexpr size_t kDdsHeaderEnd = 128;
constexpr uint32_t kDdsFlagMipCount = 0x20000;
constexpr uint32_t kDdsPfAlphaPixels = 0x1;
constexpr uint32_t kDdsPfAlpha = 0x2;
constexpr uint32_t kDdsPfFourCC = 0x4;
constexpr uint32_t kDdsPfRgb = 0x40;
constexpr uint32_t kDdsPfLuminance = 0x20000;
constexpr uint32_t kDdsCaps2Cube = 0x200;
constexpr uint32_t kDdsCaps2AllFaces = 0xFC00;
constexpr uint32_t kDdsCaps2Volume = 0x200000;

uint32_t TexFileDdsFormat(uint32_t pfFlags, uint32_t fourCC, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                          uint32_t a) {
    if (pfFlags & kDdsPfFourCC) {
        switch (fourCC) {
        case TexFileFourCC('D', 'X', 'T', '1'): return kFormatDXT1;
        case TexFileFourCC('D', 'X', 'T', '2'): return kFormatDXT2;
        case TexFileFourCC('D', 'X', 'T', '3'): return kFormatDXT3;
        case TexFileFourCC('D', 'X', 'T', '4'): return kFormatDXT4;
        case TexFileFourCC('D', 'X', 'T', '5'): return kFormatDXT5;
        default: return kFormatNone;
        }
    }
    if (!(pfFlags & kDdsPfAlphaPixels)) a = 0;
    if (pfFlags & kDdsPfRgb) {
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return a ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
        if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000 && a == 0xFF000000u) return kFormatA8B8G8R8;
        if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return kFormatR8G8B8;
        if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return kFormatR5G6B5;
        if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return a == 0x8000 ? kFormatA1R5G5B5 : kFormatX1R5G5B5;
        if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF && a == 0xF000) return kFormatA4R4G4B4;
        return kFormatNone;
    }
    if ((pfFlags & kDdsPfAlpha) && bits == 8) return kFormatA8;
    if ((pfFlags & kDdsPfLuminance) && bits == 8) return kFormatL8;
    return kFormatNone;
}

struct TexFileRgb {
    uint8_t r, g, b;
};

TexFileRgb TexFileExpand565(uint16_t c) {
    uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2))};
}

// Decodes a colour block into 16 RGBA texels; alpha is 255 except for the
// transparent entry of a three-colour DXT1 block.
void TexFileColourBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4]) {
    uint16_t c0 = ReadLe16(block), c1 = ReadLe16(block + 2);
    uint32_t indices = ReadLe32(block + 4);
    TexFileRgb p0 = TexFileExpand565(c0), p1 = TexFileExpand565(c1);
    uint8_t palette[4][4] = {{p0.r, p0.g, p0.b, 255}, {p1.r, p1.g, p1.b, 255}, {}, {}};
    if (!dxt1 || c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            palette[2][k] = static_cast<uint8_t>((2 * palette[0][k] + palette[1][k]) / 3);
            palette[3][k] = static_cast<uint8_t>((palette[0][k] + 2 * palette[1][k]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) palette[2][k] = static_cast<uint8_t>((palette[0][k] + palette[1][k]) / 2);
        palette[2][3] = 255;
        palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0;
    }
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[(indices >> (2 * i)) & 3], 4);
}

void TexFileExplicitAlpha(const uint8_t* block, uint8_t out[16][4]) {
    for (int i = 0; i < 16; ++i) {
        uint8_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
        out[i][3] = static_cast<uint8_t>(nibble * 17);
    }
}

void TexFileInterpolatedAlpha(const uint8_t* block, uint8_t out[16][4]) {
    uint8_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    if (a[0] > a[1]) {
        for (int i = 2; i < 8; ++i) a[i] = static_cast<uint8_t>(((8 - i) * a[0] + (i - 1) * a[1]) / 7);
    } else {
        for (int i = 2; i < 6; ++i) a[i] = static_cast<uint8_t>(((6 - i) * a[0] + (i - 1) * a[1]) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = a[(bits >> (3 * i)) & 7];
}

} // namespace

uint32_t LevelRowPitch(uint32_t format, uint32_t width) {
    if (IsBlockCompressed(format)) return std::max(1u, (width + 3) / 4) * (format == kFormatDXT1 ? 8u : 16u);
    return width * ((FormatBitsPerPixel(format) + 7) / 8);
}

uint32_t LevelRowCount(uint32_t format, uint32_t height) {
    return IsBlockCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

uint32_t FullMipChain(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++n;
    }
    return n;
}

bool IsDdsFile(const uint8_t* data, size_t size) {
    return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool ParseDds(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
    if (!IsDdsFile(data, size)) return TexFileFail(error, "not a DDS file"), false;
    if (size < kDdsHeaderEnd || ReadLe32(data + 4) != 124)
        return TexFileFail(error, "DDS header truncated or of the wrong size"), false;
    uint32_t flags = ReadLe32(data + 8);
    uint32_t height = ReadLe32(data + 12);
    uint32_t width = ReadLe32(data + 16);
    uint32_t mips = (flags & kDdsFlagMipCount) ? std::max(1u, ReadLe32(data + 28)) : 1u;
    uint32_t pfFlags = ReadLe32(data + 80);
    uint32_t fourCC = ReadLe32(data + 84);
    uint32_t format = TexFileDdsFormat(pfFlags, fourCC, ReadLe32(data + 88), ReadLe32(data + 92),
                                       ReadLe32(data + 96), ReadLe32(data + 100),
                                       ReadLe32(data + 104));
    uint32_t caps2 = ReadLe32(data + 112);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return TexFileFail(error, "DDS size out of range"), false;
    if (format == kFormatNone) return TexFileFail(error, "DDS pixel format not supported"), false;
    if (caps2 & kDdsCaps2Volume) return TexFileFail(error, "DDS volume textures not supported"), false;
    uint32_t faces = 1;
    if (caps2 & kDdsCaps2Cube) {
        if ((caps2 & kDdsCaps2AllFaces) != kDdsCaps2AllFaces || width != height)
            return TexFileFail(error, "DDS cube map without all six square faces"), false;
        faces = 6;
    }
    mips = std::min(mips, FullMipChain(width, height));

    // Walk the faces and levels; a chain cut short by the end of the file
    // keeps the levels that are complete (level 0 of every face must be).
    size_t offset = kDdsHeaderEnd;
    uint32_t completeLevels = mips;
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = width, h = height;
        for (uint32_t level = 0; level < mips; ++level) {
            size_t bytes = LevelByteSize(format, w, h);
            if (offset > size || bytes > size - offset) {
                if (level == 0) return TexFileFail(error, "DDS data truncated"), false;
                completeLevels = std::min(completeLevels, level);
                bytes = 0;
            }
            if (level < completeLevels) levels.emplace_back(data + offset, data + offset + bytes);
            else levels.emplace_back();
            offset += bytes;
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    out->format = format;
    out->width = width;
    out->height = height;
    out->faces = faces;
    out->mipCount = completeLevels;
    out->levels.clear();
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < completeLevels; ++level)
            out->levels.push_back(std::move(levels[face * mips + level]));
    return true;
}

namespace {

// Raw pixel data of a PNG above this are refused (four times a 4096 x 4096
// picture of 32-bit pixels, far beyond any picture of the game).
constexpr uint64_t kPngRawLimit = uint64_t{256} << 20;
// The other formats are not checked against their data, so their 32-bit
// pixels are held to one 4096 x 4096 picture, the largest the game has room for.
constexpr uint64_t kPictureByteLimit = uint64_t{64} << 20;
// Deflate expands a byte to at most this many.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Bytes of raw (filtered) pixel data a PNG header calls for: one filter byte
// a row, of each of the seven passes when interlaced.
uint64_t TexFilePngRawBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool interlaced) {
    auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };
    if (!interlaced) return rows(width, height);
    static const uint8_t start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const uint8_t step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const uint64_t w = width > start[pass][0] ? (width - start[pass][0] + step[pass][0] - 1) / step[pass][0] : 0;
        const uint64_t h = height > start[pass][1] ? (height - start[pass][1] + step[pass][1] - 1) / step[pass][1] : 0;
        total += rows(w, h);
    }
    return total;
}

// A PNG's compressed pixel data must expand to exactly what its header calls
// for. The picture decoder reads a cut-off stream as if zeros followed it and
// makes its output as large as the header says before it looks at the data,
// so a damaged file of a hundred bytes could claim hundreds of megabytes; the
// data are expanded here first, into room of the header's size, and a header
// the data cannot fill is refused before anything that large is made.
// True for a picture that is not a PNG (the decoder judges it).
bool TexFilePngFitsItsHeader(const uint8_t* data, size_t size, std::string* error) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return true;
    ByteCursor cursor(data, size, ByteOrder::Big);
    cursor.Skip(8);
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colourType = 0, interlace = 0;
    std::vector<char> packed;
    while (cursor.Left() >= 12) {
        uint32_t length = 0, tag = 0;
        cursor.U32(&length);
        cursor.U32(&tag);
        const uint8_t* body = cursor.Take(length);
        if (!body || !cursor.Skip(4)) return TexFileFail(error, "PNG chunk runs past the end of the file"), false;
        if (tag == 0x49484452u && length >= 13) {  // IHDR
            width = ReadBe32(body);
            height = ReadBe32(body + 4);
            depth = body[8];
            colourType = body[9];
            interlace = body[12];
        } else if (tag == 0x49444154u) {  // IDAT
            packed.insert(packed.end(), body, body + length);
        } else if (tag == 0x49454E44u) {  // IEND
            break;
        }
    }
    static const uint8_t channelsOfType[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint32_t channels = colourType < 7 ? channelsOfType[colourType] : 0;
    if (width == 0 || height == 0 || channels == 0 || depth == 0 || depth > 16 || packed.empty())
        return TexFileFail(error, "PNG without a usable header or pixel data"), false;
    const uint64_t raw = TexFilePngRawBytes(width, height, channels * depth, interlace != 0);
    if (raw > kPngRawLimit) return TexFileFail(error, "PNG larger than any picture"), false;
    if (packed.size() > 0x7FFFFFFF || raw > packed.size() * kDeflateMaxRatio)
        return TexFileFail(error, "PNG pixel data too short for its header"), false;
    // Left unfilled: only what the data expand to is ever touched.
    const std::unique_ptr<char[]> room(new char[static_cast<size_t>(raw)]);
    const int expanded =
        stbi_zlib_decode_buffer(room.get(), static_cast<int>(raw), packed.data(), static_cast<int>(packed.size()));
    if (expanded < 0) return TexFileFail(error, "PNG pixel data do not expand to the size of its header"), false;
    if (static_cast<uint64_t>(expanded) < raw) return TexFileFail(error, "PNG pixel data too short for its header"), false;
    return true;
}

// The fewest bytes of file the other formats need for a picture of this
// many pixels: their best compression, as their encodings allow it, over the
// whole file. A header that claims more pixels than its file could hold is
// refused before the decoder makes room for them (it reads a short file as if
// zeros followed, so sixty bytes could have it fill a picture of millions of
// pixels). True when the file could hold the picture.
bool TexFilePictureFitsItsFile(const uint8_t* data, size_t size, uint64_t pixels) {
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    uint64_t pixelsPerByte = 1;
    if (starts("\xFF\xD8", 2)) {
        // JPEG: one bit of DC difference an 8 x 8 block of one channel.
        pixelsPerByte = 512;
    } else if (starts("GIF8", 4)) {
        // GIF: an LZW code of twelve bits stands for at most 4096 pixels.
        pixelsPerByte = 4096;
    } else if (starts("BM", 2)) {
        pixelsPerByte = 8;  // one bit a pixel, uncompressed
    } else if (starts("8BPS", 4) || starts("#?", 2) || starts("\x53\x80\xF6\x34", 4)) {
        pixelsPerByte = 64;  // PSD, Radiance and Softimage runs: 128 pixels in two bytes
    } else if (starts("P", 1) && size >= 2 && data[1] >= '1' && data[1] <= '7') {
        pixelsPerByte = 8;  // PNM, one bit a pixel at best
    } else if (size >= 18) {
        // TGA: uncompressed one byte a pixel at least; run-length packets
        // hold 128 pixels in one byte more than a pixel.
        const uint8_t type = data[2];
        const uint32_t pixelBytes = std::max(1u, static_cast<uint32_t>((data[16] + 7) / 8));
        if (type & 8) return pixels * (1 + pixelBytes) <= static_cast<uint64_t>(size) * 128;
        return pixels * pixelBytes <= size;
    }
    return pixels <= static_cast<uint64_t>(size) * pixelsPerByte;
}

} // namespace

bool DecodePicture(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
    if (!data || size == 0 || size > 0x7FFFFFFF) return TexFileFail(error, "empty picture data"), false;
    if (!TexFilePngFitsItsHeader(data, size, error)) return false;
    int w = 0, h = 0, comp = 0;
    // The other formats (TGA, BMP, JPEG, ...) are sized from their header
    // before any pixel is decoded: a few bytes can claim a picture of
    // gigabytes, which the decoder would reserve and fill.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp))
        return TexFileFail(error, std::string("picture not decoded: ") + stbi_failure_reason()), false;
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > kPictureByteLimit)
        return TexFileFail(error, "picture larger than any picture"), false;
    if (!TexFilePictureFitsItsFile(data, size, static_cast<uint64_t>(w) * static_cast<uint64_t>(h)))
        return TexFileFail(error, "picture larger than its file can hold"), false;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    if (!pixels) return TexFileFail(error, std::string("picture not decoded: ") + stbi_failure_reason()), false;
    out->format = kFormatA8R8G8B8;
    out->width = static_cast<uint32_t>(w);
    out->height = static_cast<uint32_t>(h);
    out->faces = 1;
    out->mipCount = 1;
    out->levels.assign(1, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4));
    uint8_t* dst = out->levels[0].data();
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        dst[i * 4 + 0] = pixels[i * 4 + 2];
        dst[i * 4 + 1] = pixels[i * 4 + 1];
        dst[i * 4 + 2] = pixels[i * 4 + 0];
        dst[i * 4 + 3] = pixels[i * 4 + 3];
    }
    stbi_image_free(pixels);
    return true;
}

bool DecodeTextureFile(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
    if (IsDdsFile(data, size)) return ParseDds(data, size, out, error);
    return DecodePicture(data, size, out, error);
}

bool DecodeBlockCompressed(uint32_t format, const uint8_t* blocks, size_t size, uint32_t width, uint32_t height,
                           std::vector<uint8_t>* rgba) {
    if (!IsBlockCompressed(format) || !blocks || !rgba || width == 0 || height == 0) return false;
    if (size < LevelByteSize(format, width, height)) return false;
    rgba->assign(static_cast<size_t>(width) * height * 4, 0);
    uint32_t blockBytes = format == kFormatDXT1 ? 8 : 16;
    uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* block = blocks + (static_cast<size_t>(by) * bw + bx) * blockBytes;
            uint8_t texels[16][4];
            if (format == kFormatDXT1) {
                TexFileColourBlock(block, true, texels);
            } else {
                TexFileColourBlock(block + 8, false, texels);
                if (format == kFormatDXT2 || format == kFormatDXT3) TexFileExplicitAlpha(block, texels);
                else TexFileInterpolatedAlpha(block, texels);
            }
            for (uint32_t py = 0; py < 4; ++py) {
                uint32_t y = by * 4 + py;
                if (y >= height) break;
                for (uint32_t px = 0; px < 4; ++px) {
                    uint32_t x = bx * 4 + px;
                    if (x >= width) break;
                    std::memcpy(rgba->data() + (static_cast<size_t>(y) * width + x) * 4, texels[py * 4 + px], 4);
                }
            }
        }
    }
    return true;
}

bool WritePictureFile(const char* path, uint32_t imageFormat, uint32_t width, uint32_t height, const uint8_t* rgba) {
    if (!path || !rgba || width == 0 || height == 0) return false;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    switch (imageFormat) {
    case kImagePNG: return stbi_write_png(path, w, h, 4, rgba, w * 4) != 0;
    case kImageBMP:
    case kImageDIB: return stbi_write_bmp(path, w, h, 4, rgba) != 0;
    case kImageTGA: return stbi_write_tga(path, w, h, 4, rgba) != 0;
    case kImageJPG: return stbi_write_jpg(path, w, h, 4, rgba, 90) != 0;
    default: return false;
    }
}

} // namespace Runix::RenderCore
