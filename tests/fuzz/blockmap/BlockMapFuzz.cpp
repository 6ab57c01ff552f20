// Land block maps (bitmaps whose colours name block bits), read as the land
// manager reads them, then looked up across their area.
#include "src/land/Land.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const LandColourRow colours[] = {{0xFF0000u, 1}, {0x00FF00u, 2}, {0x0000FFu, 4}, {0xFFFFFFu, 8}};
    const KwVector origin{0.0f, 0.0f, 0.0f};
    const KwVector cell{1.0f, 0.0f, 1.0f};
    if (LandBlockMapFromImage(data, size, colours, 4, &origin, &cell)) {
        volatile std::uint32_t bits = 0;
        for (int z = 0; z > -70; z -= 3)
            for (int x = -2; x < 70; x += 3) bits = bits | LandBlockLookup(0, float(x) + 0.5f, float(z) - 0.5f);
    }
    LandBlockMapFree();
    fuzzsupport::EndInput();
    return 0;
}
