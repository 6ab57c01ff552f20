// pak: builds .pak archives from a folder.
//
//   pak build OUT.pak FOLDER [--big-endian]   every file below FOLDER, named by
//                                             its path relative to FOLDER
#include "tools/pak/PakBuild.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int PakUsage() {
    std::fprintf(stderr, "usage: pak build OUT.pak FOLDER [--big-endian]\n");
    return 2;
}

int PakBuildCommand(int argc, char** argv) {
    if (argc < 4) return PakUsage();
    pakbuild::PakImageOptions options;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--big-endian") == 0) options.bigEndian = true;
        else return PakUsage();
    }
    std::vector<pakbuild::PakImageEntry> entries;
    std::string error;
    if (!pakbuild::CollectFolder(argv[3], &entries, &error) ||
        !pakbuild::WriteFileAtomically(argv[2], pakbuild::BuildPakImage(entries, options), &error)) {
        std::fprintf(stderr, "pak: %s\n", error.c_str());
        return 1;
    }
    std::printf("pak: %s: %zu files\n", argv[2], entries.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return PakUsage();
    if (std::strcmp(argv[1], "build") == 0) return PakBuildCommand(argc, argv);
    return PakUsage();
}
