#pragma once
// Where stage 32's sample files put things: the land's heights and bands,
// the placed objects, for the builders and the tests.
#include <cstdint>

namespace mksample::stage32 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowSwitch = 9, RowGem = 15, RowTank = 65, RowAirCont = 66, RowMeteo = 67,
                               RowContBox = 68, RowMeteoBig = 69, RowBline = 73, RowBoring = 72, RowBigShutter = 74,
                               RowMeteoShut = 76, RowIron3 = 79, RowPic = 81, RowHazBomb = 82, RowContWood = 88;

// The ground at y 0 from -600 to 600 in tiles of 200; the tiles of the low
// band (size-classed, solid only for a low player outside the centre) run
// along x 200..600; the high band is a platform at HighY over x -600..-200.
inline constexpr float GroundY = 0.0f, HighY = 240.0f;
inline constexpr float LowBandX0 = 200.0f, HighBandX1 = -200.0f;

// The placed objects.
inline constexpr float MeteoBigX = 0.0f, MeteoBigZ = 260.0f;
// The meteor gate stands across the rock's way east (turned a quarter).
inline constexpr float MeteoShutX = 200.0f, MeteoShutZ = 260.0f;
inline constexpr std::int16_t MeteoShutHeading = 0x4000;
inline constexpr float ContWoodX = -120.0f, ContWoodZ = -120.0f, ContWoodY = 12.0f;
// A second wooden container floating higher, its silhouette on the ground below.
inline constexpr float ShadeBoxX = 120.0f, ShadeBoxZ = 100.0f, ShadeBoxY = 30.0f;
inline constexpr float GemX = -150.0f, GemZ = -200.0f;
inline constexpr float BombX = 150.0f, BombZ = -150.0f;

} // namespace mksample::stage32
