#pragma once
// Where stage 54's sample files put things, for the builders and the tests.
#include <cstdint>

namespace mksample::stage54 {

inline constexpr std::uint16_t RowShip = 70;
// A solid ship (scale z 0) and one that is not (scale z 1) in the yard, the
// solid one rocking at the usual speed.
inline constexpr float ShipX = 200.0f, ShipZ = -200.0f;
inline constexpr float GhostShipX = -200.0f, GhostShipZ = -200.0f;
// The gate hall's floor by the walls.
inline constexpr float HallY = -29000.0f;

} // namespace mksample::stage54
