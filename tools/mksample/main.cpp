// Writes the sample resource tree: mksample <folder that will hold "resource/">.
#include "tools/mksample/SampleTree.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample <output folder>\n");
        return 2;
    }
    return mksample::BuildSampleTree(argv[1]) ? 0 : 1;
}
