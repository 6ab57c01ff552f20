#pragma once
#include <cstdint>
#include <filesystem>

namespace mksample {

// The sample stage's road-object corner ("set0002_rob"): a small signboard
// in each look, a signboard with each picture, the ten road-side parts in a
// row and two overlapping gravity cylinders of priorities 3 and 7.
bool BuildRoadObjectSetFiles(const std::filesystem::path& gd);

enum RoadObjectRow : int { RoadRowSignS = 0, RoadRowSignboards = 1, RoadRowParts = 2, RoadRowCylinder = 3, RoadRowCount = 4 };

// The parts stand on z = RoadPartsZ from x = RoadPartsX0, 40 apart (part k at x0 + 40 k).
inline constexpr float RoadPartsZ = -150.0f, RoadPartsX0 = -180.0f;
// The cylinders: axes at (CylX[i], CylY, CylZ), solid radius 10, half
// height 60, field radius 120; priorities 3 and 7.
inline constexpr float RoadCylX[2] = {150.0f, 230.0f};
inline constexpr float RoadCylY = 60.0f, RoadCylZ = 60.0f;
inline constexpr int RoadCylPriority[2] = {3, 7};

} // namespace mksample
