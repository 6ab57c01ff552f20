/*
 * Assembles texture containers as byte strings in memory; nothing here touches the disk. For a
 * pack, PakTextureInfoTable can supply the table and DdsArgb the pictures, which TexturePackImage
 * hands to the pak builder under one folder. GvmArchiveImage stands apart and writes a header
 * chunk with one entry per texture, then the texture chunks in the same order. Byte order varies
 * by field, so each write must pick the matching helper.
 */
#include "tools/texture/TexArchiveBuild.h"

#include "tools/pak/PakBuild.h"

namespace texbuild {
namespace {

void TexArcPutLe32(std::string& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}
void TexArcPutBe16(std::string& out, std::uint32_t v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}
void TexArcPutBe32(std::string& out, std::uint32_t v) {
    TexArcPutBe16(out, v >> 16);
    TexArcPutBe16(out, v & 0xFFFF);
}
std::string TexArcFixedName(const std::string& name) {
    // Cutting at 27 leaves at least one zero byte at the end of the 28-byte field.
    std::string out = name.substr(0, 27);
    out.resize(28, '\0');
    return out;
}

} // namespace

std::string DdsArgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
    std::string out = "DDS ";
    std::string header(124, '\0');
    // Offsets count from the end of the 4-byte magic, so put(8, height) lands at byte 12 of the
    // file. Pixels begin at byte 128.
    auto put = [&header](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) header[at + b] = char((v >> (8 * b)) & 0xFF);
    };
    put(0, 124);              // header size
    put(4, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    put(8, height);
    put(12, width);
    put(16, width * 4);       // pitch
    put(72, 32);              // pixel format size
    put(76, 0x40 | 0x1);      // RGB with alpha
    put(84, 32);              // bits
    put(88, 0x00FF0000);
    put(92, 0x0000FF00);
    put(96, 0x000000FF);
    put(100, 0xFF000000);
    put(104, 0x1000);         // texture
    out += header;
    // Missing colours become zero and surplus ones are ignored, so the pixel data matches the size
    // in the header.
    for (std::uint32_t i = 0; i < width * height; ++i) TexArcPutLe32(out, i < argb.size() ? argb[i] : 0);
    return out;
}

std::string PakTextureInfoTable(const std::vector<PakTextureRecord>& records) {
    std::string out;
    for (const PakTextureRecord& r : records) {
        out += TexArcFixedName(r.name);
        TexArcPutLe32(out, r.globalIndex);
        for (std::uint32_t w : r.words) TexArcPutLe32(out, w);
    }
    return out;
}

std::string TexturePackImage(const std::string& name, const std::string& inf,
                             const std::vector<TexturePackFile>& files) {
    std::vector<pakbuild::PakImageEntry> entries;
    auto add = [&entries, &name](const std::string& file, const std::string& bytes) {
        // File names are given relative to the pack's folder; the folder prefix is added here,
        // before normalising.
        const std::string stored = pakbuild::NormalisePakName(name + "\\" + file);
        entries.push_back({stored, stored, bytes, {}, {}});
    };
    if (!inf.empty()) add(name + ".inf", inf);
    for (const TexturePackFile& f : files) add(f.fileName, f.bytes);
    return pakbuild::BuildPakImage(entries);
}

std::string GvmArchiveImage(const std::vector<GvmArchiveTexture>& textures, const GvmArchiveOptions& options) {
    const std::uint16_t flags = options.flags;
    // The body is built first because its length must be written ahead of it.
    std::string body;
    TexArcPutBe16(body, flags);
    // An override changes only the recorded count; every texture still gets its entry and chunk.
    TexArcPutBe16(body, options.countOverride.value_or(std::uint16_t(textures.size())));
    for (const GvmArchiveTexture& t : textures) {
        TexArcPutBe16(body, t.id);
        if (flags & 1) body += TexArcFixedName(t.name);
        if (flags & 2) TexArcPutBe16(body, 0);
        if (flags & 4) TexArcPutBe16(body, 0);
        // The index is written whatever the flags say. With flags 0x0009 an entry takes 2 + 28 + 4
        // = 34 bytes, so one texture makes a 38-byte body.
        TexArcPutBe32(body, t.globalIndex);
    }
    std::string out = options.tag.substr(0, 4);
    out.resize(4, ' ');
    // This length is little-endian, unlike the body's fields, and covers neither the texture
    // chunks nor the trailer.
    TexArcPutLe32(out, std::uint32_t(body.size()));
    out += body;
    for (const GvmArchiveTexture& t : textures) {
        if (t.gbixBefore) {
            out += "GBIX";
            TexArcPutLe32(out, 8);
            TexArcPutBe32(out, *t.gbixBefore);
            TexArcPutBe32(out, 0);
        }
        out += t.chunk;
    }
    return out + options.trailer;
}

} // namespace texbuild
