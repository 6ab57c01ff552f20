#pragma once
// Builders of the texture containers the texture-list loaders read:
//   - texture packs "prs\<name>.pak": "<name>\<name>.inf" (60-byte records:
//     28-byte name, little-endian global index, seven little-endian surface
//     words) and one ".dds" picture per texture;
//   - console texture archives: a "GVMH" (or "PVMH") header chunk with its
//     entries, then one texture chunk per texture, with optional "GBIX"
//     chunks between them;
//   - loose texture files (".GVR"): TextureImage of TexBuild.h.
// Used by the sample-tree builders and the tests.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace texbuild {

// An uncompressed one-level DDS picture: 32-bit A8R8G8B8, colours in row order.
std::string DdsArgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb);

struct PakTextureRecord {
    std::string name;                      // cut to 27 bytes, zero padded to 28
    std::uint32_t globalIndex = 0;
    std::array<std::uint32_t, 7> words{};  // surface words 1 to 7
};
// The ".inf" table: 60 bytes per record.
std::string PakTextureInfoTable(const std::vector<PakTextureRecord>& records);

struct TexturePackFile {
    std::string fileName;  // inside the pack's folder, e.g. "ring.dds" or "matome01K.dds"
    std::string bytes;
};
// The image of the pack "prs\<name>.pak": the ".inf" table (left out when
// `inf` is empty) and the files, all below the folder <name>.
std::string TexturePackImage(const std::string& name, const std::string& inf,
                             const std::vector<TexturePackFile>& files);

struct GvmArchiveTexture {
    std::uint16_t id = 0;
    std::string name;                          // written when flag bit 0 is set
    std::uint32_t globalIndex = 0;             // the entry's last word
    std::optional<std::uint32_t> gbixBefore;   // a GBIX chunk before the texture chunk
    std::string chunk;                         // the GVRT or PVRT chunk
};

struct GvmArchiveOptions {
    std::string tag = "GVMH";
    // Bit 0 names, bit 1 format, bit 2 dimension code, bit 3 global indices valid.
    std::uint16_t flags = 0x0009;
    std::optional<std::uint16_t> countOverride;  // damaged or partial archives
    std::string trailer;                         // bytes after the last texture
};
// A whole console archive image.
std::string GvmArchiveImage(const std::vector<GvmArchiveTexture>& textures,
                            const GvmArchiveOptions& options = {});

} // namespace texbuild
