#include "tools/mksample/SetFiles.h"

#include "tools/setfile/SetFileBuild.h"

#include <cstdio>

namespace mksample {

namespace {

setfile::Row SampleSetRow(std::uint16_t id, float x, float y, float z, float px = 0, float py = 0, float pz = 0) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = px;
    r.param[1] = py;
    r.param[2] = pz;
    return r;
}

} // namespace

bool BuildSetFiles(const std::filesystem::path& gd) {
    // A line of rings along +z, a spring and an item box in the "_s" file; a far
    // object that only the first pass places, in the "_u" file.
    std::vector<setfile::Row> rowsS;
    for (int i = 0; i < 5; ++i) rowsS.push_back(SampleSetRow(0, 0.0f, 10.0f, 50.0f + 100.0f * i));
    rowsS.push_back(SampleSetRow(1, 30.0f, 0.0f, 250.0f, 1, 1, 1));
    rowsS.push_back(SampleSetRow(2, -30.0f, 0.0f, 300.0f, 3, 0, 0));
    std::vector<setfile::Row> rowsU = {SampleSetRow(3, 0.0f, 0.0f, 3000.0f)};
    std::vector<setfile::Row> rows2p = rowsS;
    rows2p.push_back(SampleSetRow(0, 40.0f, 10.0f, 50.0f));
    if (!setfile::WritePair(gd, "set0001", "", rowsS, rowsU) || !setfile::WritePair(gd, "set0001", "_2p", rows2p, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample set files\n");
        return false;
    }
    return true;
}

} // namespace mksample
