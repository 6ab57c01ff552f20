// The small animals' sample model files: the penguin (every stage without a
// row of its own) and the sample stage's first two kinds; and two broken
// copies for the tests: one cut short, one with seventeen textures.
#include "tools/common/ToolFiles.h"
#include "tools/mksample/MinimalFileBuild.h"
#include "tools/player/PlayerFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace mksample {

bool BuildMinimalFiles(const std::filesystem::path& gd) {
    struct File {
        const char* kind;
        int textures;
        std::uint32_t colour;
        bool cut;
    };
    const File files[] = {
        {"PEN", 1, 0xFF202040u, false}, {"USA", 2, 0xFFF0E0D0u, false}, {"CHIT", 1, 0xFFE0B040u, false},
        {"KUMA", 1, 0xFF604020u, true}, {"TORA", 17, 0xFFF08020u, false},
    };
    for (const File& f : files) {
        std::string image = MinimalFileImage(MinimalFilePartsOf(f.textures, f.colour));
        if (f.cut) image.resize(image.size() / 2);
        const std::string packed = playerbuild::Packed(image);
        std::string error;
        if (!toolfiles::WriteWhole(gd / (std::string("MINIMAL_") + f.kind + ".PRS"), packed.data(), packed.size(),
                                   &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace mksample
