#pragma once
// The small animals' model files ("MINIMAL_<kind>.PRS" unpacked): a 32-byte
// big-endian header {word, model size, archive size, five words}, a chunk
// object tree, a console texture archive of `textures` one-colour 8 x 8
// textures and a chunk motion. Header-only: the sample tree's builder and the
// tests share it.
#include "tools/chunk/ChunkBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mksample {

inline void MinimalPutBe32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The parts of one animal file, so that tests can damage each.
struct MinimalFileParts {
    std::string model, archive, motion;
};

inline MinimalFileParts MinimalFilePartsOf(int textures, std::uint32_t argb) {
    MinimalFileParts parts;
    chunkbuild::TreeDesc tree = chunkbuild::CubeTree(1.5f);
    parts.model = chunkbuild::ObjectTreeChunk(tree);
    std::vector<texbuild::GvmArchiveTexture> list;
    const std::vector<std::uint16_t> texels(8 * 8, texbuild::Rgb5a3FromArgb(argb));
    for (int i = 0; i < textures; ++i)
        list.push_back({static_cast<std::uint16_t>(i), "minimal_" + std::to_string(i), 0x5500u + i, std::nullopt,
                        texbuild::GvrtChunk(0, 5, 8, 8, texbuild::Rgb5a3Tiles(texels, 8, 8))});
    parts.archive = texbuild::GvmArchiveImage(list);
    chunkbuild::MotionDesc hop;
    hop.frameCount = 30;
    hop.typeBits = 0x0001;  // positions
    hop.trackWord = 1;
    hop.tracks = {{{{0, {0, 0, 0, 0}}, {15, {0, 1, 0, 0}}, {29, {0, 0, 0, 0}}}}};
    parts.motion = chunkbuild::MotionChunk(hop);
    return parts;
}

// The unpacked file; the sizes may be overridden to make broken headers.
inline std::string MinimalFileImage(const MinimalFileParts& parts, std::int64_t modelSize = -1,
                                    std::int64_t archiveSize = -1) {
    std::string out;
    MinimalPutBe32(out, 0);
    MinimalPutBe32(out, static_cast<std::uint32_t>(modelSize >= 0 ? modelSize : parts.model.size()));
    MinimalPutBe32(out, static_cast<std::uint32_t>(archiveSize >= 0 ? archiveSize : parts.archive.size()));
    for (int i = 0; i < 5; ++i) MinimalPutBe32(out, 0);
    return out + parts.model + parts.archive + parts.motion;
}

} // namespace mksample
