// Writes the sample resource tree: mksample <folder that will hold "resource/">.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/mksample/SampleTree.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample <output folder>\n");
        return 2;
    }
    if (!mksample::BuildSampleTree(argv[1])) return 1;
    // The data library, from the records of tools/datalib.
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "resource/gd_PC/DLL/Win32";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return datalib::WriteLibrary(datalib::SampleExports(), (folder / "Data_DLL.dll").string()) ? 0 : 1;
}
