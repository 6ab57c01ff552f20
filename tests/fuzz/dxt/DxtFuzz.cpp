// The CPU decoder of block-compressed pictures, which stands in where the
// driver takes no compressed textures: a format byte, width and height (one
// byte each, so a picture stays small and every input runs fast), then blocks.
#include "graphics/rendercore/RenderTypes.h"
#include "graphics/rendercore/TextureFiles.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const std::uint32_t kFormats[] = {
        Runix::RenderCore::kFormatDXT1, Runix::RenderCore::kFormatDXT2, Runix::RenderCore::kFormatDXT3,
        Runix::RenderCore::kFormatDXT4, Runix::RenderCore::kFormatDXT5, Runix::RenderCore::kFormatA8R8G8B8};
    const std::uint32_t format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const std::uint32_t width = data[1], height = data[2];
    std::vector<std::uint8_t> rgba;
    if (Runix::RenderCore::DecodeBlockCompressed(format, data + 3, size - 3, width, height, &rgba) &&
        rgba.size() != static_cast<std::size_t>(width) * height * 4)
        __builtin_trap();
    return 0;
}
