/*
 * Lays out the sample stage's road objects as set rows and writes them in one go. Positions and
 * priorities of the parts and cylinders come from the header's constants, so code that includes it
 * can find the same objects.
 */
#include "tools/mksample/RoadObjectSetFiles.h"

#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <vector>

namespace mksample {

bool BuildRoadObjectSetFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    const auto row = [&](int id, float x, float y, float z, std::int16_t rx, std::int16_t ry, float p0 = 0.0f,
                         float p1 = 0.0f, float p2 = 0.0f) {
        setfile::Row r;
        r.id = static_cast<std::uint16_t>(id);
        r.rotX = rx;
        r.rotY = ry;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        r.param[0] = p0;
        r.param[1] = p1;
        r.param[2] = p2;
        rows.push_back(r);
    };
    row(RoadRowSignS, -120.0f, 0.0f, -60.0f, 2, 0);
    row(RoadRowSignS, -80.0f, 0.0f, -60.0f, 3, 0);
    for (int i = 0; i < 3; ++i) row(RoadRowSignboards, -40.0f + 50.0f * static_cast<float>(i), 0.0f, -100.0f, static_cast<std::int16_t>(i), 0);
    // Parameter 0 is k + 0.5, from 0.5 to 9.5, and x runs from -180 to 180. Only the last part
    // sets the other two parameters.
    for (int k = 0; k < 10; ++k)
        row(RoadRowParts, RoadPartsX0 + 40.0f * static_cast<float>(k), 0.0f, RoadPartsZ, 0, 0, static_cast<float>(k) + 0.5f,
            k == 9 ? 0.5f : 0.0f, k == 9 ? 0.5f : 0.0f);
    // Rotation y carries the priority. With axes at x 150 and 230 and field radius 120, the fields
    // overlap from x 110 to 270, while the solid cores stay apart.
    for (int i = 0; i < 2; ++i)
        row(RoadRowCylinder, RoadCylX[i], RoadCylY, RoadCylZ, 0x0200, static_cast<std::int16_t>(RoadCylPriority[i]), 10.0f,
            60.0f, 120.0f);
    if (!setfile::WritePair(gd, "set0002_rob", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's road-object set file\n");
        return false;
    }
    return true;
}

} // namespace mksample
