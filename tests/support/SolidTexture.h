#pragma once
// A one-colour 4 x 4 console texture entered in the library's texture tables,
// for pixel tests that bind textures by list entry.
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"
#include "tools/texture/TexBuild.h"

#include <cstdint>
#include <string>
#include <vector>

namespace odytest {

// The surface (with its texture made on the current device) under the given
// global index; null when it could not be made.
inline KwTexSurface* SolidTextureSurface(std::int32_t globalIndex, std::uint32_t argb) {
    const std::vector<std::uint32_t> texels(16, argb);
    const std::string image = texbuild::ImageFromArgb("pvrt-565", 4, 4, texels, static_cast<std::uint32_t>(globalIndex));
    KwTexSurface* surface = kwAllocTextureSurface(globalIndex);
    if (image.empty() || !surface) return nullptr;
    TexConvTexels converted;
    if (TextureChunkParse(*surface, converted, reinterpret_cast<const std::uint8_t*>(image.data()), image.size()) !=
            kTexChunkPvrt ||
        PvrTextureConvert(*surface, converted) != TexConvResult::kConverted)
        return nullptr;
    return surface;
}

} // namespace odytest
