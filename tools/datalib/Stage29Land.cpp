// Stage 29's arena in the data library: "objLandTable0029", a floor about
// (15, -50, -20) reaching past the rim of 130 (so that a walker held on the rim
// stands on it), in 50-unit cells of two steel greys, as four solid pieces.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/BastrelSampleLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

std::vector<std::unique_ptr<bastrelsample::Piece>> ArenaBuild() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    constexpr float Floor = -50.0f;
    pieces.push_back(bastrelsample::Floor(-185.0f, 15.0f, 180.0f, -20.0f, Floor, 0xFF8890A0u));
    pieces.push_back(bastrelsample::Floor(15.0f, 215.0f, 180.0f, -20.0f, Floor, 0xFF606878u));
    pieces.push_back(bastrelsample::Floor(-185.0f, 15.0f, -20.0f, -220.0f, Floor, 0xFF606878u));
    pieces.push_back(bastrelsample::Floor(15.0f, 215.0f, -20.0f, -220.0f, Floor, 0xFF8890A0u));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> ArenaPieces = ArenaBuild();
std::vector<LandEntry> ArenaEntries = bastrelsample::Entries(ArenaPieces);

} // namespace

LandTable objLandTable0029 = {static_cast<std::int16_t>(ArenaEntries.size()), -1, 0, 0, 0, 0, 3000.0f,
                              ArenaEntries.data(), nullptr, nullptr, nullptr};

const datalib::Exported objLandTable0029Export{"objLandTable0029", &objLandTable0029, DataKind::LandTable};
