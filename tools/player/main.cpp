// playerbuild models OUTPUT
// playerbuild motions OUTPUT
// playerbuild common OUTPUT
// playerbuild sample FOLDER
// Writes PRS-packed player files: the sample character's model file (a boxed
// body of 31 nodes, one entry per node), its motion file, the motions every
// character shares, or all of them with the character's texture archive into
// a folder of the resource tree.
#include <cstdio>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/player/PlayerFileBuild.h"

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    std::string image;
    if (kind == "models") {
        image = playerbuild::ModelFileImage(playerbuild::SampleLeadModels());
    } else if (kind == "motions") {
        image = playerbuild::MotionFileImage(playerbuild::SampleLeadMotions());
    } else if (kind == "common") {
        image = playerbuild::MotionFileImage(playerbuild::SampleCommonMotions());
    } else if (kind == "sample") {
        std::string error;
        if (!playerbuild::WriteSampleFiles(argv[2], &error)) {
            std::fprintf(stderr, "playerbuild: %s\n", error.c_str());
            return 1;
        }
        return 0;
    } else {
        std::fprintf(stderr, "usage: playerbuild models|motions|common OUTPUT, or playerbuild sample FOLDER\n");
        return 2;
    }
    std::string error;
    if (!toolfiles::WriteWhole(argv[2], playerbuild::Packed(image), &error)) {
        std::fprintf(stderr, "playerbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
