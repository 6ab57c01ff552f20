// pak: builds, lists and extracts .pak archives.
//
//   pak build OUT.pak FOLDER [--big-endian]   every file below FOLDER, named by
//                                             its path relative to FOLDER
//   pak list FILE.pak                          name, source path and size of each entry
//   pak extract FILE.pak FOLDER                each entry below FOLDER under its source path
#include "platform/runix/resource/PakArchive.h"
#include "tools/pak/PakBuild.h"

#include <memory>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int PakUsage() {
    std::fprintf(stderr,
                 "usage: pak build OUT.pak FOLDER [--big-endian]\n"
                 "       pak list FILE.pak\n"
                 "       pak extract FILE.pak FOLDER\n");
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

int PakListCommand(int argc, char** argv, bool extract) {
    if (argc != (extract ? 4 : 3)) return PakUsage();
    std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
    if (!archive) return 1;
    Runix::Resource::PakData* data = archive->OpenFile(argv[2]);
    if (!data || data->Entries().empty()) {
        std::fprintf(stderr, "pak: %s: no entries\n", argv[2]);
        return 1;
    }
    if (extract) {
        archive->Extract(argv[3]);
        return 0;
    }
    for (const Runix::Resource::PakEntry& entry : data->Entries()) {
        std::printf("%10u  %s  (%s)\n", entry.size, entry.name.c_str(), entry.sourcePath.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return PakUsage();
    if (std::strcmp(argv[1], "build") == 0) return PakBuildCommand(argc, argv);
    if (std::strcmp(argv[1], "list") == 0) return PakListCommand(argc, argv, false);
    if (std::strcmp(argv[1], "extract") == 0) return PakListCommand(argc, argv, true);
    return PakUsage();
}
