#include "tools/mksample/ObjectSetFiles.h"

namespace mksample {

namespace {

enum : std::uint16_t { RowSwitch = 1, RowSolidBox = 2, RowContWood = 3, RowMinimal = 4 };

setfile::Row ObjectRow(std::uint16_t id, float x, float y, float z) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

} // namespace

void AppendObjectRows(std::vector<setfile::Row>& rows) {
    // Three crates; the bottom one always frees an animal of group 2 (contents 0xA2).
    setfile::Row bottom = ObjectRow(RowContWood, -130.0f, 0.0f, -60.0f);
    bottom.rotZ = 0xA2;
    rows.push_back(bottom);
    rows.push_back(ObjectRow(RowContWood, -130.0f, 20.0f, -60.0f));
    rows.push_back(ObjectRow(RowContWood, -130.0f, 40.0f, -60.0f));
    rows.push_back(ObjectRow(RowSolidBox, -130.0f, 60.0f, -60.0f));
    // A latch switch (kind 3) of id 5.
    setfile::Row latch = ObjectRow(RowSwitch, -60.0f, 0.0f, -60.0f);
    latch.param[0] = 3.0f;
    latch.param[1] = 5.0f;
    rows.push_back(latch);
    // A standing animal (mode bits 0x100) of group 2, slot 0.
    setfile::Row animal = ObjectRow(RowMinimal, -60.0f, 0.0f, 40.0f);
    animal.rotX = 0x120;
    rows.push_back(animal);
}

} // namespace mksample
